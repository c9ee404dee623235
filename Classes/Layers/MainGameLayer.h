// MainGameLayer.h — the board layer of a match: its view (cells, piece sprites, move
// animations, the flash of gained cells, the first-run guide pointer) and its turn logic
// (taps to selection and moves, the computer's two-step turn, the end of the match).
//
// The player plays white (2), the computer black (1). The match takes the options
// (GameOptions.h) as they are when it starts: the strong opponent plays the computer's
// turns with playStrongComputerTurn; with two players the second player plays black by
// taps (MatchPhase::SecondPlayer) and the computer never moves; a hint (showHint) lights
// the move the standard search would make for the side to move; undo (undo) takes moves
// back. A resumed match is played as it was saved (two players, opponent, help, white's
// moves, undo's history); undo and hint are the options of today: with undo on, its moves
// are taken back past the resume as far as the saved history goes (a file without one:
// back to the resume), with undo off the history is dropped. A match records its result (best
// score, unlock, leaderboard) only when it is played alone against the standard opponent
// without help (recordsResult). The layer knows nothing of the scene
// that hosts it: it reports through the MatchEvents it is created with, and skips an event
// that is empty (a layer on its own, as in the board tests).
//
// The match's phase (MatchPhase) says whose move it waits for: Player (taps act), Computer
// (from the player's move or first placement until AiDoRun gives the turn back),
// SecondPlayer (two players: black's taps act, from white's move until black's) or Over
// (from stopGameWithCode on). `playerTurn` of the match controller is phase == Player.
//
// The view draws from the board model: redrawBoard() puts every piece sprite back to the
// frame of its cell's value, at its cell, at rest; runHitAnimation animates from the value
// before a move to the one after it.
//
// The keyboard (focusTarget(), an entry of the scene's focus group, dv/Focus.h): a cursor on
// one cell, drawn only while the focus shows. Left/Right change its column, Up/Down its row
// (Up: the row drawn above, row + 1); a step off the hexagon does nothing, and the board pans
// to keep the cursor's cell on the screen. It starts on the player's piece of the lowest
// index, or on the centre cell of an empty board. Enter or Space on it is a tap on its cell
// (tapAtIndex, the tap's own path). The back key first drops a selected piece. For a screen
// reader the board is a grid of named cells ("board/INDEX"), and each exchange, the first
// pieces and the result are announced (BoardAccess.h).
//
// The match is saved (GameManager::matchStore) after each settled turn: once the computer's
// answer is applied to the board model (AiWillContinuePlay) and the match goes on; with two
// players after each move that does not end the match; after an undo and a hint. It is
// cleared when the match ends (stopGameWithCode). A layer created with a saved match
// (`resume`) builds its board from that value instead of a new one and draws it as it
// stood: the guide's state and the random generator's state come back with it, so the
// rest of the match goes exactly as it would have.
//
// Timeline from the tap that moves a white piece (t = 0, 60 frames a second):
//   0      model updated, moved piece slides 0.25 s, conversions fade in 0.5 s, scores
//   0.8 s  AiWillContinuePlay: the computer's move applied to the model, hit shown, target
//          previewed, source piece grows to 1.32 over 0.1 s, then 0.3 s delay
//   1.2 s  AiDoRun: the computer's move animated, turn back to the player, end test
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "GameGridController.h"
#include "Layers/PanZoomLayer.h"
#include "MatchState.h"
#include "dv/Focus.h"
#include "dv/Sprite.h"
#include "game/GameOptions.h"

class HexaDrawNode;

// What the board layer tells the scene that hosts it.
struct MatchEvents {
    std::function<void(int index, int count)> hit;                 // the computer struck `index`, gaining `count`
    std::function<void(int white, int black)> scores;              // the piece counts to show
    std::function<void(bool won, int score, int level)> gameOver;  // the match has ended
    std::function<void()> leave;                                   // the player asked to leave the match (the back key)
    std::function<void()> firstPiecePlaced;                        // the player's first piece is on the board
    std::function<void(bool whiteToMove)> turn;                    // two players: whose move it is now
    std::function<void()> restored;  // an undo put the match back to an earlier turn, drawn at rest
};

// Whose move the match waits for.
enum class MatchPhase { Player, Computer, SecondPlayer, Over };

class MainGameLayer : public PanZoomLayer {
public:
    static constexpr float kPieceScale = 1.1f;
    static constexpr float kCellRadius = 44.0f;
    static constexpr float kComputerDelay = 0.8f;  // player's move -> AiWillContinuePlay
    static constexpr float kComputerGrowSeconds = 0.1f;
    static constexpr float kComputerPauseSeconds = 0.3f;
    static constexpr float kPreviewFadeSeconds = 0.2f;
    static constexpr float kSlideSeconds = 0.25f;
    static constexpr float kConvertFadeSeconds = 0.5f;
    static constexpr float kGuideBlinkSeconds = 2.0f;
    static constexpr int kGuideBlinks = 5;
    static constexpr int kGuideShowings = 2;       // selections that place the pointer
    static constexpr int kFlashGainThreshold = 5;  // a gain above this flashes
    static constexpr float kFlashStep = 0.03f;     // flash progress per frame
    static constexpr int kSpriteBatchZ = 1999;
    static constexpr int kGuidePointerZ = 2000;
    static constexpr int kCellZ = 1;
    static constexpr const char* kSheetPlist = "img_char_frame_sheet.plist";
    static constexpr const char* kSheetPicture = "img_char_frame_sheet.png";
    static constexpr const char* kGuidePicture = "img_point_to_guide.png";

    // `board` is the board model the layer loads the current level into and plays on (not
    // owned; it outlives the layer); null means the process-wide instance. `resume`: a saved
    // match of the current level to go on with instead of a new one.
    static dv::Ptr<MainGameLayer> create(MatchEvents events = {}, GameGridController* board = nullptr,
                                         std::optional<MatchState> resume = std::nullopt);
    MainGameLayer() = default;
    ~MainGameLayer() override;

    // ---- board view ------------------------------------------------------------------
    bool init() override;
    void setupGameGrid();
    void update(float dt) override;  // advances the flash of gained cells
    void scaleSpriteIfNeed(dv::Sprite* sprite);
    // The piece frame that shows a cell value: "white", "black", else "empty".
    static const char* frameForValue(int value);
    // Draws every piece from the board model: each sprite gets the frame of its cell's
    // value, its cell's position, the piece scale and full opacity, and its running
    // animations (slides, fades, the selection's scale, the gained cells' flash) stop at
    // once. The selection and its targets are dropped. For a board the player is to move
    // on, or one that is over (a resumed match, a position set from outside): during the
    // computer's turn its pending step runs on the moving piece, which this stops.
    void redrawBoard();
    // Shows a move the board model has already applied (slide, conversions, swipe sound).
    void runHitAnimation(const MoveList& cells, const LWFindIndexItem& move, bool isComputer);
    // Starts the flash of the cells of `cells` whose value is `value`.
    void addFlashFocusAnimation(const MoveList& cells, int value);

    // ---- match controller -----------------------------------------------------------
    void didTouchAtPoint(dv::Vec2 point) override;
    // What a tap on cell `index` does (didTouchAtPoint's path once it has found the cell).
    void tapAtIndex(int index);
    void processSelectionAtIndex(int index);
    void AiWillContinuePlay();
    void AiDoRun();
    void stopGameWithCode(int code);
    void updateScores(int white, int black);
    void forceUpdateScores();
    void onBackmenuButton() override;
    void menuQuitCallback(dv::Ref* sender);
    // With undo on: takes back white's last move and the computer's answer together, to
    // white's turn before that move (with two players: the last move, white's or black's, to
    // its player's turn): the board, the match's state, white's moves, the guide's and the
    // random generator's state as they were, every piece drawn at rest (redrawBoard), the
    // scores reported, MatchEvents::restored told and the match saved. Again and again, back
    // to the first move. Pressed during the computer's turn it waits until that turn is
    // settled (AiDoRun) and is dropped if the turn ends the match. False when there is
    // nothing to take back or the match is over. Counts as help.
    bool undo();
    bool canUndo() const { return !undoSteps.empty() && phase != MatchPhase::Over; }
    bool isUndoPending() const { return undoPending; }
    // The match as a value (board, whose turn, guide, random state, undo's history): what
    // the store saves. The turn is the computer's from the player's move until its answer
    // is applied.
    MatchState currentMatch() const;
    // Saves currentMatch() unless the match is over (a page being hidden saves at once).
    void saveMatch();
    // On the player's turn: lights the source and target of the standard search's move for
    // white (findSolutionForPlayer; with two players on black's turn, the standard
    // opponent's move for black) and counts as help (the match is saved with it); the next
    // tap puts them out. False (nothing shown, no help counted) when it is not a player's
    // turn or there is no move (a first piece to place included).
    bool showHint();
    void clearHint();

    // ---- keyboard and screen reader ----------------------------------------------------
    dv::FocusTarget focusTarget();
    int getCursorIndex() const { return cursorIndex; }
    bool isCursorShown() const { return cursorNode != nullptr; }
    // Where the cursor starts on this board.
    int startCursorIndex() const;
    // The cell one step from `index` by an arrow key, or -1 off the hexagon.
    int cursorStep(int index, int keyCode) const;
    static constexpr float kTopBarHeight = 100.0f;  // the scene's score bar, kept clear of the cursor

    // ---- state, read by tests --------------------------------------------------------
    MatchPhase getPhase() const { return phase; }
    bool isPlayerTurn() const { return playerTurn(); }
    int getSelectedIndex() const { return selectedIndex; }
    int getGuideShowCount() const { return guideShowCount; }
    float getFlashProgress() const { return flashProgress; }
    dv::Sprite* getGuidePointer() const { return guidePointer.get(); }
    dv::Sprite* getPieceSprite(int index) const;
    const std::vector<dv::Ptr<dv::Sprite>>& getPieceSprites() const { return pieceSprites; }
    const std::vector<dv::Ptr<dv::Sprite>>& getHighlightedTargets() const { return highlightedTargets; }
    const std::vector<dv::Ptr<HexaDrawNode>>& getFlashingCells() const { return flashingCells; }
    const MoveList& getComputerMoveCells() const { return computerMoveCells; }
    const GameOptions& getMatchOptions() const { return matchOptions; }
    bool helpWasUsed() const { return helpUsed; }
    // Alone, against the standard opponent, no undo or hint used.
    bool recordsResult() const;
    int getPlayerMovesMade() const { return playerMovesMade; }
    // The lit hint's cells (source, target), or -1 each.
    int getHintSource() const { return hintSource; }
    int getHintTarget() const { return hintTarget; }
    GameGridController* getGrid() const { return grid; }

private:
    void playerMoveTo(int index);
    void placeFirstPiece(int index);
    void scheduleComputerTurn();
    // After white's move or first piece: the computer's turn, or black's with two players.
    void passTurnFromPlayer();
    void secondPlayerTouch(int index);
    void finishSecondPlayerTurn();
    // Lights the empty cells of ring 1 and 2 of `index`; the cells, near ring first.
    std::vector<int> highlightTargets(int index);
    void clearHighlightedTargets();
    void showCursor(bool shown);
    void keepCursorInView();
    void describeBoard(std::vector<dv::AccessibleNode>& out) const;
    void announceExchange(const std::string& last);
    // Counts the pieces and reports them to the host (white, black); returns the counts.
    PieceCounts reportScores();
    bool playerTurn() const { return phase == MatchPhase::Player; }
    void resumeGuide();
    static dv::Vec2 toVec(BoardPoint p) { return {p.x, p.y}; }

    MatchEvents events;

    // board view
    GameGridController* grid = nullptr;             // the board model, not owned
    std::vector<dv::Ptr<dv::Sprite>> pieceSprites;  // entry i: the sprite of board index i
    dv::SpriteBatchNode* spriteBatch = nullptr;     // child of the layer
    float pieceScale = kPieceScale;
    std::vector<dv::Ptr<dv::Action>> hitAnimations;  // run on the layer; kept to stop them
    std::vector<dv::Ptr<HexaDrawNode>> flashingCells;
    float flashProgress = 0.0f;
    dv::Ptr<dv::Sprite> guidePointer;  // null without its picture, even while the guide is on
    bool guideActive = false;          // the first-run guide is on in this match

    // match controller
    MatchPhase phase = MatchPhase::Player;
    bool answerApplied = false;  // in the computer's phase: its move is on the board model
    std::optional<MatchState> resumeFrom;
    int selectedIndex = -1;
    std::vector<dv::Ptr<dv::Sprite>> highlightedTargets;
    MoveList computerMoveCells;
    float selectedPieceScale = kPieceScale + kPieceScale / 5;
    int guideShowCount = 0;

    // options and help
    GameOptions matchOptions;  // as they were when the match started
    bool helpUsed = false;
    int playerMovesMade = 0;  // white's moves, its first piece included (not level 1's opening)
    int hintSource = -1;
    int hintTarget = -1;

    // undo: the match as each undoable move's turn began, newest last (at most
    // MatchState::kMaxUndoSteps, the oldest dropped first)
    MatchState turnState() const;                // currentMatch() without the history
    std::optional<MatchState> undoStep() const;  // the match now, when undo is on
    // A move is made: the match as its turn began becomes the newest step.
    void keepUndoStep();
    // The turn is white's again after the computer's: keeps it as it begins, then takes a
    // pending undo.
    void runPendingUndo();
    // The options as the match starts (how a resumed match is played comes with it), its
    // help and white's moves, nothing to undo or lit.
    void resetOptionsState();
    // The move a hint shows: the standard search's for the side to move.
    std::optional<LWFindIndexItem> hintMove() const;
    std::vector<MatchState> undoSteps;
    std::optional<MatchState> turnStart;  // this turn as it began (before any selection's draw)
    bool undoPending = false;
    // keyboard and screen reader
    int cursorIndex = -1;
    dv::Ptr<dv::Node> cursorNode;  // child of the layer while the cursor shows
    std::string narration;         // the player's part of the exchange being played
};
