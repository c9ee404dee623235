/*
 * Shows the hexagonal board and runs the match on it. Touches and the keyboard cursor both end in
 * tapAtIndex, where phase decides whether the cell is a first piece, a selection, a move or
 * nothing. The grid settles each move and returns the changed cells, and the piece sprites are
 * then animated to match. The turn passes either to the computer, through AiWillContinuePlay and
 * AiDoRun, or to the second player, and each completed turn is tested for the end of the match.
 * Undo and saving both work on whole snapshots made by turnState, so phase and answerApplied must
 * be right before one is taken.
 */
#include "Layers/MainGameLayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "AdmobHelper.h"
#include "GameManager.h"
#include "Layers/BoardAccess.h"
#include "Layers/HexaDrawNode.h"
#include "SoundManager.h"
#include "StrongOpponent.h"
#include "dv/Action.h"
#include "dv/Draw.h"

namespace {

constexpr const char* kFrameWhite = "white";
constexpr const char* kFrameBlack = "black";
constexpr const char* kFrameEmpty = "empty";
constexpr const char* kFrameRing1 = "lv1";
constexpr const char* kFrameRing2 = "lv2";
constexpr int kBatchCapacity = 29;
constexpr float kHintGlow = 0.9f;  // the hint's cells glow as a flash does at this point of it

// The name ties a cell's hexagon to its index; flashes and hints find the node by it. The longest
// int gives 8 + 11 characters and the terminator, which fits in 24.
std::string cellNodeName(int index) {
    char name[24];
    std::snprintf(name, sizeof name, "hexframe%d", index);
    return name;
}

}  // namespace

// Values other than the two sides' pieces, negative ones included, get the empty frame.
const char* MainGameLayer::frameForValue(int value) {
    if (value == cell::kComputer) return kFrameBlack;
    if (value == cell::kPlayer) return kFrameWhite;
    return kFrameEmpty;
}

dv::Ptr<MainGameLayer> MainGameLayer::create(MatchEvents events, GameGridController* board,
                                             std::optional<MatchState> resume) {
    // The fields are filled before init because init reads them: the saved match decides how the
    // board is loaded, and the grid must be known by then.
    auto layer = dv::make<MainGameLayer>();
    layer->events = std::move(events);
    layer->resumeFrom = std::move(resume);
    layer->grid = board != nullptr ? board : GameGridController::getInstance();
    if (!layer->init()) return nullptr;
    return layer;
}

MainGameLayer::~MainGameLayer() = default;

// Null means an index outside the board or a sprite that could not be made, so callers test the
// result. The negative check has to come before the cast to size_t.
dv::Sprite* MainGameLayer::getPieceSprite(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= pieceSprites.size()) return nullptr;
    return pieceSprites[static_cast<size_t>(index)].get();
}

// ---- board view ------------------------------------------------------------------------

bool MainGameLayer::init() {
    if (!PanZoomLayer::init()) return false;

    phase = MatchPhase::Player;
    answerApplied = false;
    hitAnimations.clear();
    pieceSprites.clear();
    pieceSprites.reserve(GameGridController::kMaxCells);
    highlightedTargets.clear();
    highlightedTargets.reserve(18);
    computerMoveCells.clear();
    computerMoveCells.reserve(18);
    flashingCells.clear();
    flashingCells.reserve(7);
    guidePointer.reset();
    guideActive = false;
    selectedIndex = -1;
    guideShowCount = 0;
    // Must run while resumeFrom still holds the saved match, and before the code below that tests
    // twoPlayers.
    resetOptionsState();

    if (grid == nullptr) grid = GameGridController::getInstance();
    if (resumeFrom) {
        resumeFrom->applyTo(*grid);  // no opening, no draw
    } else {
        grid->loadDataLevel(GameManager::getInstance()->getLevel());
    }

    pieceScale = kPieceScale;
    // A selected or moving piece is shown a fifth larger, for example 0.6 instead of 0.5.
    selectedPieceScale = pieceScale + pieceScale / 5;

    // The origin is set before the extent is read and the cells are placed, since those positions
    // come from the grid.
    grid->setCornerPos({0.0f, 0.0f});
    const BoardExtent extent = grid->getBoardExtent();
    setupGameGrid();

    // Makes the board as wide as the visible area: 640 points for a board of 800 gives 0.8. An
    // empty extent falls back to 1 instead of dividing by zero.
    const float s = extent.width > 0.0f ? visibleWidth / extent.width : 1.0f;
    setScale(s);

    // The hexagon's left corner cell's left edge touches the left screen edge; the board is
    // centred vertically. Placed directly, not through the limited setter.
    const dv::Vec2 corner = toVec(extent.leftCorner);
    // Half of the height left over goes below the board. With 960 visible, a board 700 high and a
    // scale of 0.8, y is (960 - 560) / 2 = 200.
    const float y = (visibleHeight - extent.height * s) / 2;
    // Shifts the layer left by the scaled distance from its origin to the left edge of the corner
    // cell. With the corner at 50, cells 60 wide and a scale of 0.8, x is -(50 - 30) * 0.8 = -16.
    const float x = -(corner.x - grid->getGridSize().width / 2) * s;
    BaseLayer::setPosition(dv::Vec2(x, y));
    setPanBounds(dv::Size(extent.width, extent.height));
    setXCornerMoving(corner.x);

    if (resumeFrom) {
        resumeGuide();
        // Puts the random sequence back where it was saved, before the computer's turn can be
        // scheduled, so that later draws continue from there.
        GameManager::setRandomState(resumeFrom->random);
        // Such a state was saved before the computer's answer reached the grid, so the turn is
        // started again from its delay. A turn that does not fit the number of players leaves the
        // phase at Player.
        if (resumeFrom->turn == MatchState::Turn::Computer && !matchOptions.twoPlayers) {
            phase = MatchPhase::Computer;
            scheduleComputerTurn();
        } else if (resumeFrom->turn == MatchState::Turn::Black && matchOptions.twoPlayers) {
            phase = MatchPhase::SecondPlayer;
        }
        // The saved match is used up here; later snapshots come from the live state.
        resumeFrom.reset();
    } else if (GameManager::getInstance()->gameFirstRun() && grid->lastPlayerMove) {
        // The guide's turns and draws follow the match, not its picture: a missing picture
        // (logged by the texture cache) shows no pointer and changes nothing else.
        guideActive = true;
        guidePointer = dv::Sprite::create(kGuidePicture);
        if (guidePointer) {
            guidePointer->setPosition(toVec(grid->pointFromIndex(grid->lastPlayerMove->toIndex)));
            guidePointer->runAction(dv::Blink::create(kGuideBlinkSeconds, kGuideBlinks));
            addChild(guidePointer, kGuidePointerZ);
        }
    }

    // With undo on, the match as this turn begins: what an undo of the next move goes back to.
    turnStart = undoStep();

    // The per-frame update drives the flash of gained cells; it is switched on while a
    // flash runs (addFlashFocusAnimation) and off when it ends, so that a board waiting
    // for the player asks for no frames at all. An update with no flash does nothing, so
    // every frame of the game is the same as with the update always on.
    return true;
}

// At a settled turn the guide's pointer is hidden (the player's move hid it); the next
// selections place it as they would have.
void MainGameLayer::resumeGuide() {
    // The guide's state is taken over even if the picture turns out to be missing, because
    // processSelectionAtIndex counts and draws by it.
    guideActive = resumeFrom->guideActive;
    guideShowCount = resumeFrom->guideShowCount;
    if (!guideActive) return;
    guidePointer = dv::Sprite::create(kGuidePicture);
    if (!guidePointer) return;
    guidePointer->setVisible(false);
    addChild(guidePointer, kGuidePointerZ);
}

void MainGameLayer::setupGameGrid() {
    // Without the sheet (logged by the frame cache) the board shows its cells only.
    const bool sheet = dv::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheetPlist);
    if (auto batch = sheet ? dv::SpriteBatchNode::create(kSheetPicture, kBatchCapacity) : nullptr) {
        spriteBatch = batch.get();
        addChild(batch, kSpriteBatchZ);
    }

    // Walks the full rectangle of rows and columns, including places that hold no cell, so that
    // pieceSprites can be indexed directly by cell.
    const int cellCount = grid->getRow() * grid->getColumn();
    for (int i = 0; i < cellCount; ++i) {
        const dv::Vec2 pos = toVec(grid->pointFromIndex(i));
        // A position of exactly (0, 0) stands for a place without a cell: it gets no hexagon, but
        // still its entry in pieceSprites.
        if (pos != dv::Vec2(0, 0)) {
            if (auto node = HexaDrawNode::create(pos, kCellRadius, false)) addChild(node, kCellZ, cellNodeName(i));
        }
        // Entry i is always the sprite of cell i; it stays empty when the sheet is missing.
        auto sprite = sheet ? dv::Sprite::createWithSpriteFrameName(frameForValue(grid->getValueAtIndex(i)))
                            : dv::Ptr<dv::Sprite>();
        if (sprite) {
            // The sheet can be there without the batch; the sprites then go straight into the
            // layer at the same depth.
            if (spriteBatch != nullptr) {
                spriteBatch->addChild(sprite);
            } else {
                addChild(sprite, kSpriteBatchZ);
            }
            sprite->setPosition(pos);
            sprite->setScale(pieceScale);
        }
        pieceSprites.push_back(sprite);
    }
}

void MainGameLayer::scaleSpriteIfNeed(dv::Sprite* sprite) {
    if (sprite != nullptr) sprite->setScale(pieceScale);
}

// Brings the whole view back in line with the grid after an undo, whatever animation was under
// way.
void MainGameLayer::redrawBoard() {
    clearHint();
    // These run on the layer and act on the sprites from outside, so stopping each sprite's own
    // actions below would not end them. Left running, they would go on moving and fading sprites
    // that have just been reset.
    for (const auto& action : hitAnimations) stopAction(action.get());
    hitAnimations.clear();
    for (const auto& node : flashingCells) node->runFlashWithScale(1.0f);
    flashingCells.clear();
    flashProgress = 0.0f;
    // The list can simply be emptied, since the loop below sets the frame of every sprite anyway.
    highlightedTargets.clear();
    selectedIndex = -1;
    for (size_t i = 0; i < pieceSprites.size(); ++i) {
        dv::Sprite* sprite = pieceSprites[i].get();
        if (sprite == nullptr) continue;
        const int index = static_cast<int>(i);
        // Ends what runs on the sprite itself, such as the computer's growing piece or the
        // preview's fade. Position, scale and opacity are then all reset, because any of them may
        // have been caught halfway.
        sprite->stopAllActions();
        sprite->setSpriteFrame(frameForValue(grid->getValueAtIndex(index)));
        sprite->setPosition(toVec(grid->pointFromIndex(index)));
        sprite->setScale(pieceScale);
        sprite->setOpacity(255);
    }
}

// The sprites keep their cells. The target's sprite takes the new frame, jumps back to the
// source's place and slides home, while the source's sprite turns empty unless the move is a copy.
void MainGameLayer::runHitAnimation(const MoveList& cells, const LWFindIndexItem& move, bool isComputer) {
    const char* frame = isComputer ? kFrameBlack : kFrameWhite;
    dv::Sprite* src = getPieceSprite(move.fromIndex);
    dv::Sprite* dst = getPieceSprite(move.toIndex);
    // The computer's first move of a match starts on an empty cell: shown in place.
    const bool slide = !(isComputer && grid->getCountStep() <= 1);

    std::vector<dv::Ptr<dv::FiniteTimeAction>> actions;
    if (dst != nullptr) {
        // Read before the sprite is moved to the source, as it is where the slide has to end.
        const dv::Vec2 targetPosition = dst->getPosition();
        dst->setSpriteFrame(frame);
        if (slide && src != nullptr) dst->setPosition(src->getPosition());
        actions.push_back(dv::TargetedAction::create(dst, dv::MoveTo::create(kSlideSeconds, targetPosition)));
    }
    // A first piece has equal indices and must not be blanked again after its frame has just been
    // set.
    if (!move.isCopy && src != nullptr && move.fromIndex != move.toIndex) src->setSpriteFrame(kFrameEmpty);

    for (const LWItem& item : cells) {
        // Both ends of the move are already dealt with above; fading them in here would hide the
        // slide.
        if (item.index == move.fromIndex || item.index == move.toIndex) continue;
        dv::Sprite* sprite = getPieceSprite(item.index);
        if (sprite == nullptr) continue;
        if (item.value != cell::kEmpty) {
            sprite->setSpriteFrame(frame);
            sprite->setOpacity(0);
            actions.push_back(dv::TargetedAction::create(sprite, dv::FadeIn::create(kConvertFadeSeconds)));
        } else {
            sprite->setSpriteFrame(kFrameEmpty);
        }
    }
    if (!actions.empty()) {
        // Drops finished actions so that the list does not grow with the match. The rest are kept
        // for redrawBoard, which has to be able to stop them.
        std::erase_if(hitAnimations, [](const dv::Ptr<dv::Action>& action) { return action->isDone(); });
        hitAnimations.emplace_back(runAction(dv::Spawn::create(std::move(actions))));
    }

    if (move.count > 1) SoundManager::getInstance()->swipeSound();
}

void MainGameLayer::addFlashFocusAnimation(const MoveList& cells, int value) {
    // An interrupted flash does not leave its sprites half grown.
    for (const auto& node : flashingCells) node->runFlashWithScale(1.0f);
    flashProgress = 0.0f;
    flashingCells.clear();
    for (const LWItem& item : cells) {
        // Cells the mover does not hold, such as one left empty by a jump, do not flash.
        if (item.value != value) continue;
        if (auto* node = getChildByName<HexaDrawNode>(cellNodeName(item.index))) flashingCells.emplace_back(node);
    }
    // Update frames are requested only when there is something to grow; update switches itself off
    // again.
    if (!flashingCells.empty()) scheduleUpdate();
}

void MainGameLayer::update(float) {
    if (flashingCells.empty()) {
        unscheduleUpdate();
        return;
    }
    // The flash advances by a fixed step per frame, not by elapsed time. A step of 0.25, for
    // instance, would show scales of 0.25, 0.5 and 0.75, and the fourth frame reaches 1.0, which
    // hides the sprites before the list is emptied.
    flashProgress += kFlashStep;
    for (const auto& node : flashingCells) node->runFlashWithScale(flashProgress);
    if (flashProgress >= 1.0f) {
        flashingCells.clear();
        unscheduleUpdate();
    }
}

// ---- match controller ------------------------------------------------------------------

void MainGameLayer::didTouchAtPoint(dv::Vec2 point) {
    // Only the layer's offset is removed here; the scale goes to indexFromPoint with the point. A
    // touch at (300, 500) on a layer at (-16, 200) becomes (316, 300).
    const dv::Vec2 local = point - getPosition();
    tapAtIndex(grid->indexFromPoint(local.x, local.y, getScale()));
}

void MainGameLayer::tapAtIndex(int index) {
    // -1 stands for a touch that hit no cell.
    if (index == -1) return;
    if (phase == MatchPhase::SecondPlayer) {
        clearHint();
        secondPlayerTouch(index);
        return;
    }
    // Taps during the computer's turn and after the end stop here, which is what keeps the grid
    // from changing under a running answer.
    if (phase != MatchPhase::Player) return;
    clearHint();
    // With no step counted yet there is nothing to select, so the tap places the first piece.
    if (grid->getCountStep() == 0) {
        placeFirstPiece(index);
        return;
    }

    const int value = grid->getValueAtIndex(index);
    // A tap on an opposing piece changes nothing, and the current selection stays.
    if (value == cell::kComputer) return;
    if (value == cell::kPlayer) {
        // The earlier selection shrinks back first. Tapping the selected piece again just selects
        // it anew.
        if (selectedIndex >= 0) scaleSpriteIfNeed(getPieceSprite(selectedIndex));
        selectedIndex = index;
        if (dv::Sprite* sprite = getPieceSprite(index)) sprite->setScale(selectedPieceScale);
        processSelectionAtIndex(index);
        return;
    }
    if (selectedIndex < 0) return;
    // Whether the cell can be reached is left to the grid. If it refuses, the selection and its
    // highlights stay for another try.
    playerMoveTo(index);
}

// Blanks the marked cells, so it has to run before a move's new frames are set; afterwards it
// would wipe the piece that has just landed on one of them.
void MainGameLayer::clearHighlightedTargets() {
    for (const auto& sprite : highlightedTargets) sprite->setSpriteFrame(kFrameEmpty);
    highlightedTargets.clear();
}

// Returns the targets even where no sprite exists, because the guide draws its random pick from
// this list and that draw must not depend on pictures.
std::vector<int> MainGameLayer::highlightTargets(int index) {
    clearHighlightedTargets();
    std::vector<int> targets;  // the near ring, then the far one
    auto highlight = [this, &targets](int target, const char* frame) {
        // The rings can hold negative entries, which stand for no cell.
        if (target < 0) return;
        targets.push_back(target);
        dv::Sprite* sprite = getPieceSprite(target);
        if (sprite == nullptr) return;
        sprite->setSpriteFrame(frame);
        highlightedTargets.emplace_back(sprite);
    };
    for (int target : grid->getRound1(index)) highlight(target, kFrameRing1);
    for (int target : grid->getRound2(index)) highlight(target, kFrameRing2);
    return targets;
}

void MainGameLayer::processSelectionAtIndex(int index) {
    const std::vector<int> targets = highlightTargets(index);

    // The guide's pick is a draw of the game's one random sequence, so it is drawn over the
    // targets whether or not the sheet or the pointer's picture could be shown: a damaged
    // picture must not change the computer's later moves.
    if (!guideActive) return;
    // Counts selections rather than moves. Once the count passes kGuideShowings, selecting a piece
    // takes nothing more from the random sequence.
    ++guideShowCount;
    if (guideShowCount > kGuideShowings || targets.empty()) return;
    const int r = GameManager::RamdomNumber(static_cast<int>(targets.size()));
    if (!guidePointer) return;
    guidePointer->stopAllActions();
    guidePointer->setPosition(toVec(grid->pointFromIndex(targets[static_cast<size_t>(r)])));
    guidePointer->setVisible(true);
    guidePointer->runAction(dv::Blink::create(kGuideBlinkSeconds, kGuideBlinks));
}

// Tries to move the selected piece to the given cell and then closes the player's turn. Nothing
// returned by the grid means the move was refused, and everything stays as it was.
void MainGameLayer::playerMoveTo(int index) {
    int gained = 0;
    const std::optional<MoveList> cells = grid->processPlayerMoveTo(selectedIndex, index, gained);
    if (!cells) return;
    // Comes after the refusal test, so that a refused move leaves no undo step. What it stores is
    // turnStart, taken before the move, so calling it after the grid has accepted is no loss.
    keepUndoStep();

    if (guideActive) {
        if (guidePointer) {
            guidePointer->stopAllActions();
            guidePointer->setVisible(false);
        }
        GameManager::getInstance()->gameRunAtFirstTime();
    }
    if (gained > kFlashGainThreshold) addFlashFocusAnimation(*cells, cell::kPlayer);
    // Must come before runHitAnimation, as the target is itself one of the marked cells.
    clearHighlightedTargets();
    scaleSpriteIfNeed(getPieceSprite(selectedIndex));
    // The grid has to be up to date before reportScores counts its pieces below.
    grid->updatePlayerHit(*cells);
    if (grid->lastPlayerMove) {
        runHitAnimation(*cells, *grid->lastPlayerMove, false);
        // Only kept for now; announceExchange speaks it together with the computer's answer, so
        // that one announcement does not cut off another.
        narration = board_access::moveSentence(board_access::Side::Player, *grid->lastPlayerMove, false,
                                               board_access::takenBy(*cells, *grid->lastPlayerMove), grid->getColumn());
    }
    selectedIndex = -1;
    // Closes the board to taps. With answerApplied false, a snapshot taken from here until the
    // answer is applied says that the computer is to move.
    phase = MatchPhase::Computer;
    answerApplied = false;
    ++playerMovesMade;

    const PieceCounts counts = reportScores();
    const int code = grid->checkUseWinWithCount(counts);
    // Codes from 0 up are results; a negative one means that the match goes on.
    if (code >= 0) {
        announceExchange("");
        stopGameWithCode(code);
    } else {
        passTurnFromPlayer();
    }
}

void MainGameLayer::placeFirstPiece(int index) {
    if (grid->placeFirstPiece(index) != GameGridController::Placement::Placed) return;
    keepUndoStep();
    phase = MatchPhase::Computer;
    answerApplied = false;
    selectedIndex = -1;
    ++playerMovesMade;
    if (dv::Sprite* sprite = getPieceSprite(index)) sprite->setSpriteFrame(kFrameWhite);
    LWFindIndexItem placed;
    // Equal indices mark a placement rather than a move from one cell to another.
    placed.fromIndex = placed.toIndex = index;
    narration = board_access::moveSentence(board_access::Side::Player, placed, true, 0, grid->getColumn());
    reportScores();
    if (events.firstPiecePlaced) events.firstPiecePlaced();
    passTurnFromPlayer();
}

// Against the computer there is no snapshot or save at this point: both wait for the answer, so
// one undo takes back the player's move and the reply together. With two players each side's move
// is a step of its own.
void MainGameLayer::passTurnFromPlayer() {
    if (!matchOptions.twoPlayers) {
        scheduleComputerTurn();
        return;
    }
    phase = MatchPhase::SecondPlayer;
    if (events.turn) events.turn(false);
    turnStart = undoStep();
    saveMatch();
}

// The counterpart of tapAtIndex for black: here kComputer marks the side's own pieces and kPlayer
// the opposing ones. The guide takes no part, so selecting a piece draws no random number.
void MainGameLayer::secondPlayerTouch(int index) {
    if (grid->getCountStep() == 0) {
        // Black's first piece of a match that starts empty.
        if (grid->placeSecondPlayerFirstPiece(index) != GameGridController::Placement::Placed) return;
        keepUndoStep();
        // Shown as the computer's first piece is: the marker stands over it, as a resumed
        // or undone match draws it (MainScene::showMarkerAsPlayed).
        if (events.hit) events.hit(index, grid->lastAIMove ? grid->lastAIMove->count : 1);
        if (dv::Sprite* sprite = getPieceSprite(index)) sprite->setSpriteFrame(kFrameBlack);
        finishSecondPlayerTurn();
        return;
    }
    const int value = grid->getValueAtIndex(index);
    if (value == cell::kPlayer) return;
    if (value == cell::kComputer) {
        if (selectedIndex >= 0) scaleSpriteIfNeed(getPieceSprite(selectedIndex));
        selectedIndex = index;
        if (dv::Sprite* sprite = getPieceSprite(index)) sprite->setScale(selectedPieceScale);
        highlightTargets(index);
        return;
    }
    if (selectedIndex < 0) return;
    const std::optional<MoveList> cells = grid->playSecondPlayerMove(selectedIndex, index);
    // A refused move returns before keepUndoStep, as in playerMoveTo, and leaves the selection
    // alone.
    if (!cells || !grid->lastAIMove) return;
    keepUndoStep();
    const LWFindIndexItem move = *grid->lastAIMove;
    if (events.hit) events.hit(move.toIndex, move.count);
    if (move.count > kFlashGainThreshold) addFlashFocusAnimation(*cells, cell::kComputer);
    clearHighlightedTargets();
    scaleSpriteIfNeed(getPieceSprite(selectedIndex));
    runHitAnimation(*cells, move, true);
    selectedIndex = -1;
    finishSecondPlayerTurn();
}

void MainGameLayer::finishSecondPlayerTurn() {
    // Set first, because undoStep and saveMatch below read the phase to record whose turn it is.
    phase = MatchPhase::Player;
    const PieceCounts counts = reportScores();
    const int code = grid->checkAIWinWithCount(counts);
    if (code >= 0) {
        stopGameWithCode(code);
        return;
    }
    if (events.turn) events.turn(true);
    turnStart = undoStep();
    saveMatch();
}

void MainGameLayer::resetOptionsState() {
    matchOptions = options::current();
    // A new match starts without help and with no moves counted; a resumed one overrides both
    // below, so help used before the interruption still counts.
    helpUsed = false;
    playerMovesMade = 0;
    if (resumeFrom) {
        // How the match is played comes with it; undo and hint are the buttons of today.
        matchOptions.twoPlayers = resumeFrom->twoPlayers;
        matchOptions.opponent = resumeFrom->strongOpponent ? Opponent::Strong : Opponent::Standard;
        helpUsed = resumeFrom->helpUsed;
        playerMovesMade = resumeFrom->playerMovesMade;
    }
    undoSteps.clear();
    // Its history only while undo is on: a match played on without it keeps none, so a
    // history of a later launch would skip those moves.
    if (resumeFrom && matchOptions.undo) undoSteps = resumeFrom->undoSteps;
    turnStart.reset();
    undoPending = false;
    // A negative source means that no hint is showing, which is what clearHint tests.
    hintSource = -1;
    hintTarget = -1;
}

bool MainGameLayer::recordsResult() const {
    // Any one of the three is enough to spoil the record: a single hint, the strong opponent or a
    // second player.
    return !helpUsed && matchOptions.opponent == Opponent::Standard && !matchOptions.twoPlayers;
}

// Finds a move without playing it on the board. Nothing comes back outside the two human turns, or
// while black has no first piece yet, since there is no move from cell to cell to show.
std::optional<LWFindIndexItem> MainGameLayer::hintMove() const {
    if (phase == MatchPhase::Player) return findSolutionForPlayer(*grid, playerMovesMade);
    if (phase != MatchPhase::SecondPlayer || grid->getCountStep() == 0) return std::nullopt;
    // Black's move as the standard opponent would make it in black's place.
    GameGridController copy = *grid;
    // Plays on the copy, so the grid on screen keeps its pieces and its last move.
    if (!copy.playComputerTurn()) return std::nullopt;
    return copy.lastAIMove;
}

bool MainGameLayer::showHint() {
    clearHint();
    const std::optional<LWFindIndexItem> move = hintMove();
    // Equal indices would be a placement, which has no source and target to mark. No help is
    // counted in that case.
    if (!move || move->fromIndex == move->toIndex) return false;
    // The selection goes before the marks are set, otherwise its highlighted cells would mix with
    // the hint's target.
    if (selectedIndex >= 0) {
        scaleSpriteIfNeed(getPieceSprite(selectedIndex));
        clearHighlightedTargets();
        selectedIndex = -1;
    }
    helpUsed = true;
    hintSource = move->fromIndex;
    hintTarget = move->toIndex;
    if (dv::Sprite* source = getPieceSprite(hintSource)) source->setScale(selectedPieceScale);
    if (dv::Sprite* target = getPieceSprite(hintTarget))
        target->setSpriteFrame(grid->calculateDistance(hintSource, hintTarget) > 1.0f ? kFrameRing2 : kFrameRing1);
    // The glow is below 1.0, so it stays visible. No update is scheduled for it, and it stands
    // still until clearHint passes 1.0.
    for (int index : {hintSource, hintTarget}) {
        if (auto* node = getChildByName<HexaDrawNode>(cellNodeName(index))) node->runFlashWithScale(kHintGlow);
    }
    dv::log("hint %d -> %d", hintSource, hintTarget);
    saveMatch();  // with its help counted, so that a resumed match records nothing either
    return true;
}

// Takes the marks off again and does nothing when none are shown, so callers need not check. The
// target's frame is read back from the grid because showHint had covered it with a ring.
void MainGameLayer::clearHint() {
    if (hintSource < 0) return;
    for (int index : {hintSource, hintTarget}) {
        if (auto* node = getChildByName<HexaDrawNode>(cellNodeName(index))) node->runFlashWithScale(1.0f);
    }
    scaleSpriteIfNeed(getPieceSprite(hintSource));
    if (dv::Sprite* target = getPieceSprite(hintTarget))
        target->setSpriteFrame(frameForValue(grid->getValueAtIndex(hintTarget)));
    hintSource = -1;
    hintTarget = -1;
}

// Callers have already set the phase to Computer, which keeps taps out during the delay.
void MainGameLayer::scheduleComputerTurn() {
    runAction(dv::Sequence::create(
        {dv::DelayTime::create(kComputerDelay), dv::CallFunc::create([this] { AiWillContinuePlay(); })}));
}

// First half of the computer's turn: picks and applies the move, then lets the source piece grow
// and a ring fade in on the target. AiDoRun shows the move itself afterwards.
void MainGameLayer::AiWillContinuePlay() {
    // The move is applied to the model at once; the view follows in AiDoRun.
    const std::optional<MoveList> cells =
        matchOptions.opponent == Opponent::Strong ? playStrongComputerTurn(*grid) : grid->playComputerTurn();
    if (!cells || !grid->lastAIMove) {
        // The computer cannot move at all: the turn goes back and the end test decides.
        phase = MatchPhase::Player;
        announceExchange("The computer cannot move.");
        const PieceCounts counts = reportScores();
        const int code = grid->checkAIWinWithCount(counts);
        if (code >= 0) {
            stopGameWithCode(code);
        } else {
            saveMatch();
            runPendingUndo();
        }
        return;
    }

    const LWFindIndexItem move = *grid->lastAIMove;
    const int source = move.fromIndex;
    const int target = move.toIndex;
    int gained = static_cast<int>(cells->size());
    // A distance above 1.0 counts one cell less than the list holds: four changed cells give 3,
    // while the same four at distance 1.0 give 4. The flash and the hit event use this number.
    if (grid->calculateDistance(source, target) > 1.0f) gained -= 1;

    if (events.hit) events.hit(target, gained);
    if (gained > kFlashGainThreshold) addFlashFocusAnimation(*cells, cell::kComputer);

    // The first piece of a match has no source cell, so it gets no preview.
    if (target != source && grid->getCountStep() > 1) {
        if (dv::Sprite* preview = getPieceSprite(target)) {
            preview->setSpriteFrame(kFrameRing2);
            preview->setOpacity(0);
            preview->runAction(dv::FadeIn::create(kPreviewFadeSeconds));
        }
    }

    // Kept in a member because AiDoRun runs later, when the local result is gone.
    computerMoveCells.assign(cells->begin(), cells->end());
    // The turn is settled: saved now, unless AiDoRun is about to end the match.
    answerApplied = true;
    // The phase is still Computer, but with the answer applied turnState records the player's
    // turn, so a resumed match does not let the computer move twice.
    if (grid->checkAIWinWithCount(grid->countItems()) < 0) saveMatch();

    auto finish = dv::CallFunc::create([this] { AiDoRun(); });
    // Both branches take equally long. Without a sprite the pause runs on the layer, so that
    // AiDoRun is still reached and the turn can end.
    if (dv::Sprite* moving = getPieceSprite(source)) {
        moving->runAction(dv::Sequence::create({dv::ScaleTo::create(kComputerGrowSeconds, selectedPieceScale),
                                                dv::DelayTime::create(kComputerPauseSeconds), finish}));
    } else {
        runAction(dv::Sequence::create(
            {dv::DelayTime::create(kComputerGrowSeconds), dv::DelayTime::create(kComputerPauseSeconds), finish}));
    }
}

void MainGameLayer::AiDoRun() {
    if (grid->lastAIMove) {
        const LWFindIndexItem move = *grid->lastAIMove;
        scaleSpriteIfNeed(getPieceSprite(move.fromIndex));
        if (move.toIndex != move.fromIndex) {
            // Removes the ring before runHitAnimation puts the piece there.
            if (dv::Sprite* preview = getPieceSprite(move.toIndex)) preview->setSpriteFrame(kFrameEmpty);
        }
        runHitAnimation(computerMoveCells, move, true);
        // Its first move of a match puts a piece on an empty cell (shown in place).
        const bool placed = grid->getCountStep() <= 1;
        announceExchange(board_access::moveSentence(board_access::Side::Computer, move, placed,
                                                    board_access::takenBy(computerMoveCells, move), grid->getColumn()));
    }
    // Opens the board to taps again, and lets runPendingUndo carry out an undo asked for during
    // the answer.
    phase = MatchPhase::Player;

    const PieceCounts counts = reportScores();
    const int code = grid->checkAIWinWithCount(counts);
    if (code >= 0) {
        stopGameWithCode(code);
    } else {
        runPendingUndo();
    }
}

std::optional<MatchState> MainGameLayer::undoStep() const {
    // With undo off turnStart stays empty, and keepUndoStep then has nothing to store. The
    // snapshot comes from turnState and not currentMatch, so a step does not carry the whole
    // history inside it.
    if (!matchOptions.undo) return std::nullopt;
    return turnState();
}

void MainGameLayer::keepUndoStep() {
    if (turnStart) {
        // At the limit the oldest step makes room, so the most recent moves are the ones that can
        // be taken back.
        if (undoSteps.size() >= static_cast<size_t>(MatchState::kMaxUndoSteps)) undoSteps.erase(undoSteps.begin());
        undoSteps.push_back(std::move(*turnStart));
    }
    // Moving the value out leaves the optional engaged, so it is emptied explicitly; otherwise the
    // next call would store a moved-from state.
    turnStart.reset();
}

// Goes back to the start of the last human turn. True means that the undo was done or is queued;
// false means that the match is over or no step is left.
bool MainGameLayer::undo() {
    if (phase == MatchPhase::Over || undoSteps.empty()) return false;
    if (phase == MatchPhase::Computer) {
        undoPending = true;  // taken when the turn is settled (AiDoRun)
        return true;
    }
    // Taken out whole before the pop, since the steps below still read it.
    const MatchState step = std::move(undoSteps.back());
    undoSteps.pop_back();
    undoPending = false;
    step.applyTo(*grid);
    GameManager::setRandomState(step.random);
    guideActive = step.guideActive;
    guideShowCount = step.guideShowCount;
    if (guidePointer) {
        guidePointer->stopAllActions();
        guidePointer->setVisible(false);
    }
    playerMovesMade = step.playerMovesMade;
    // Set regardless of what the step recorded: going back to a state from before any help does
    // not make the match count again.
    helpUsed = true;
    phase = step.turn == MatchState::Turn::Black ? MatchPhase::SecondPlayer : MatchPhase::Player;
    answerApplied = false;
    narration.clear();
    // Reads the grid, so it has to follow applyTo.
    redrawBoard();
    const PieceCounts counts = reportScores();
    if (events.restored) events.restored();
    saveMatch();
    // Taken anew so that the stored state carries the help flag and the phase just set.
    turnStart = undoStep();
    if (phase == MatchPhase::SecondPlayer) {
        dv::log("undo: back to black's move");
    } else {
        // With three moves made, white is about to play move 4.
        dv::log("undo: back to white's move %d", playerMovesMade + 1);
    }
    dv::accessibility::announce("Move taken back. " +
                                board_access::scoresSentence(counts[cell::kPlayer], counts[cell::kComputer]));
    return true;
}

void MainGameLayer::runPendingUndo() {
    // The new turn's snapshot is taken even if no undo is waiting; without it the next move could
    // not be taken back.
    turnStart = undoStep();
    if (undoPending && phase == MatchPhase::Player) undo();
}

void MainGameLayer::stopGameWithCode(int code) {
    // Set before anything else: from here on taps are ignored, undo refuses and saveMatch returns
    // at once, so the event handlers called below cannot revive the match.
    phase = MatchPhase::Over;
    if (code == result::kPlayerWins) {
        dv::log("user win");
    } else if (code == result::kComputerWins) {
        dv::log("ai win");
    } else {
        dv::log("user draw");
    }
    // A draw shares the losing sound, and gameOver also reports it as not won.
    if (code == result::kPlayerWins) {
        SoundManager::getInstance()->winSound();
    } else {
        SoundManager::getInstance()->failSound();
    }
    const PieceCounts counts = grid->countItems();
    // The final score is the number of the player's pieces on the board.
    const int score = counts[cell::kPlayer];
    dv::accessibility::announce(board_access::resultSentence(code, counts[cell::kPlayer], counts[cell::kComputer]));
    AdmobHelper::showAd();
    if (events.gameOver) events.gameOver(code == result::kPlayerWins, score, GameManager::getInstance()->getLevel());
    // Last: a process killed before this resumes the match before its last move, whose
    // result line is already in the log.
    GameManager::matchStore().clear();  // a failure is logged by the store
}

void MainGameLayer::updateScores(int white, int black) {
    if (events.scores) events.scores(white, black);
}

// Shows the current counts and hands the same ones back, so that the end test works with the
// numbers on screen.
PieceCounts MainGameLayer::reportScores() {
    const PieceCounts counts = grid->countItems();
    updateScores(counts[cell::kPlayer], counts[cell::kComputer]);
    return counts;
}

void MainGameLayer::forceUpdateScores() { reportScores(); }

// The state to be saved: the present turn together with the undo history, which turnState leaves
// out.
MatchState MainGameLayer::currentMatch() const {
    MatchState state = turnState();
    state.undoSteps = undoSteps;
    return state;
}

MatchState MainGameLayer::turnState() const {
    MatchState state = MatchState::of(*grid);
    // During the computer's phase answerApplied decides: before the answer the computer is to
    // move, after it the player is, even though the animation still runs.
    state.turn = phase == MatchPhase::Computer && !answerApplied ? MatchState::Turn::Computer
                 : phase == MatchPhase::SecondPlayer             ? MatchState::Turn::Black
                                                                 : MatchState::Turn::Player;
    state.guideActive = guideActive;
    state.guideShowCount = guideShowCount;
    state.random = GameManager::randomState();
    state.twoPlayers = matchOptions.twoPlayers;
    state.strongOpponent = matchOptions.opponent == Opponent::Strong;
    state.playerMovesMade = playerMovesMade;
    state.helpUsed = helpUsed;
    return state;
}

void MainGameLayer::saveMatch() {
    // Saving an ended match would fill the store again after stopGameWithCode has cleared it.
    if (phase == MatchPhase::Over) return;
    GameManager::matchStore().save(currentMatch());  // a failure is logged by the store
}

// The back key drops a selected piece first; otherwise it leaves the match.
void MainGameLayer::onBackmenuButton() {
    if (phase == MatchPhase::Player && selectedIndex >= 0) {
        clearHighlightedTargets();
        scaleSpriteIfNeed(getPieceSprite(selectedIndex));
        selectedIndex = -1;
        return;
    }
    menuQuitCallback(nullptr);
}

void MainGameLayer::menuQuitCallback(dv::Ref*) {
    if (events.leave) events.leave();
}

// ---- keyboard and screen reader --------------------------------------------------------

namespace {
// One above the guide's pointer, so the cursor is not covered by it.
constexpr int kCursorZ = MainGameLayer::kGuidePointerZ + 1;
constexpr dv::Color4F kCursorOuter{0.0f, 0.42f, 0.0f, 1.0f};  // the focus ring's colours (GameDialogs)
constexpr dv::Color4F kCursorInner{1.0f, 0.8f, 0.2f, 1.0f};
constexpr float kCursorInset = 5.0f;
}  // namespace

// Starts on the player's piece with the lowest index, or in the middle when there is none. On a
// board of 9 by 9 the middle is 4 * 9 + 4 = 40.
int MainGameLayer::startCursorIndex() const {
    const int cells = grid->getRow() * grid->getColumn();
    for (int i = 0; i < cells; ++i)
        if (grid->getValueAtIndex(i) == cell::kPlayer) return i;
    const int middle = grid->getRow() / 2;
    return middle * grid->getColumn() + grid->getColumn() / 2;
}

// Returns the neighbouring cell for an arrow key, or -1 when there is none. With 9 columns, 40
// goes to 41 with RIGHT, 49 with UP and 31 with DOWN.
int MainGameLayer::cursorStep(int index, int keyCode) const {
    const int size = grid->getColumn();
    if (size <= 0 || index < 0) return -1;
    int row = index / size, column = index % size;
    switch (keyCode) {
        case dv::KeyCode::LEFT: --column; break;
        case dv::KeyCode::RIGHT: ++column; break;
        case dv::KeyCode::UP: ++row; break;  // row 0 is the lowest on the screen
        case dv::KeyCode::DOWN: --row; break;
        default: return -1;
    }
    // Row and column are checked apart so that a step cannot wrap around: RIGHT from 8 gives
    // column 9 and is refused, instead of landing on cell 9 in the next row.
    if (row < 0 || column < 0 || row >= grid->getRow() || column >= size) return -1;
    const int next = row * size + column;
    // A negative value marks a place in the rectangle that is not part of the board.
    return grid->getValueAtIndex(next) < 0 ? -1 : next;
}

void MainGameLayer::showCursor(bool shown) {
    // The old ring is always removed first, so calling this with true also redraws the cursor
    // after it has moved.
    if (cursorNode) {
        cursorNode->removeFromParent();
        cursorNode.reset();
    }
    if (!shown) return;
    if (cursorIndex < 0) cursorIndex = startCursorIndex();
    auto node = dv::DrawNode::create();
    if (!node) return;
    const dv::Vec2 c = toVec(grid->pointFromIndex(cursorIndex));
    dv::Vec2 points[6];
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(60 * i - 30) * 0.017453292f;
        points[i] = {c.x + (kCellRadius - kCursorInset) * std::cos(a),
                     c.y + (kCellRadius - kCursorInset) * std::sin(a)};
    }
    // The same outline twice: 9 wide, then 4 wide on top, which leaves about 2.5 of the outer
    // colour on each side of the inner line.
    node->drawPolygon(points, 6, dv::Color4F{0, 0, 0, 0}, 9, kCursorOuter);
    node->drawPolygon(points, 6, dv::Color4F{0, 0, 0, 0}, 4, kCursorInner);
    cursorNode = node;
    addChild(node, kCursorZ);
}

// Pans by as much as the cursor's cell lies outside the screen (the score bar kept clear).
void MainGameLayer::keepCursorInView() {
    if (cursorIndex < 0) return;
    const dv::Vec2 p = convertToWorldSpace(toVec(grid->pointFromIndex(cursorIndex)));
    // Half a cell at the current zoom, so the whole cell is kept in view and not just its centre.
    // With a margin of 32, a centre at x = 20 shifts the board right by 12.
    const float margin = kCellRadius * getScale();
    dv::Vec2 shift;
    if (p.x < margin) shift.x = margin - p.x;
    if (p.x > visibleWidth - margin) shift.x = visibleWidth - margin - p.x;
    if (p.y < margin) shift.y = margin - p.y;
    if (p.y > visibleHeight - kTopBarHeight - margin) shift.y = visibleHeight - kTopBarHeight - margin - p.y;
    if (shift.x != 0 || shift.y != 0) setPosition(getPosition() + shift);
}

// The callbacks hold a plain pointer to this layer, so the target must not be used once the layer
// is gone.
dv::FocusTarget MainGameLayer::focusTarget() {
    dv::FocusTarget target;
    target.show = [this](bool shown) {
        showCursor(shown);
        if (shown) keepCursorInView();
    };
    target.key = [this](int code) {
        if (code != dv::KeyCode::LEFT && code != dv::KeyCode::RIGHT && code != dv::KeyCode::UP &&
            code != dv::KeyCode::DOWN)
            return false;
        // Until the cursor has been placed, the step is counted from the starting cell. A refused
        // step leaves cursor and view as they are.
        const int next = cursorStep(cursorIndex < 0 ? startCursorIndex() : cursorIndex, code);
        if (next >= 0) {
            cursorIndex = next;
            showCursor(true);
            keepCursorInView();
        }
        return true;  // an arrow stays on the board, even against its edge
    };
    target.press = [this] {
        // Lets a press work before any arrow has been used.
        if (cursorIndex < 0) cursorIndex = startCursorIndex();
        tapAtIndex(cursorIndex);
    };
    // The id carries the cell index, for example "board/40", and focusOn reads it back.
    target.focusedId = [this] { return "board/" + std::to_string(cursorIndex < 0 ? startCursorIndex() : cursorIndex); };
    target.focusOn = [this](const std::string& id) {
        const size_t slash = id.find('/');
        if (slash == std::string::npos) return false;
        // Takes the number after the first slash, so "board/40" gives 40. The result is checked
        // against the board below, and places without a cell are refused.
        const int index = std::atoi(id.c_str() + slash + 1);
        if (index < 0 || index >= grid->getRow() * grid->getColumn() || grid->getValueAtIndex(index) < 0) return false;
        cursorIndex = index;
        // Redraws a visible cursor at its new cell; a hidden one just remembers the index.
        if (cursorNode) showCursor(true);
        return true;
    };
    target.describe = [this](std::vector<dv::AccessibleNode>& out) { describeBoard(out); };
    return target;
}

void MainGameLayer::describeBoard(std::vector<dv::AccessibleNode>& out) const {
    board_access::GridView view;
    view.grid = grid;
    // Targets are listed only for a piece selected in the Player phase: the near ring as copies,
    // the far ring as jumps.
    if (phase == MatchPhase::Player && selectedIndex >= 0) {
        view.selected = selectedIndex;
        for (int t : grid->getRound1(selectedIndex))
            if (t >= 0) view.copyTargets.push_back(t);
        for (int t : grid->getRound2(selectedIndex))
            if (t >= 0) view.jumpTargets.push_back(t);
    }
    // Each cell is reported as a square around its hexagon in screen coordinates. A radius of 40
    // at a scale of 0.8 gives a side of 64, so the area follows zoom and pan.
    const float side = 2 * kCellRadius * getScale();
    out.push_back(board_access::describeGrid(view, [this, side](int index) {
        const dv::Vec2 c = convertToWorldSpace(toVec(grid->pointFromIndex(index)));
        return dv::Rect(c.x - side / 2, c.y - side / 2, side, side);
    }));
}

// One announcement for an exchange: the player's move, the computer's answer, the scores.
void MainGameLayer::announceExchange(const std::string& last) {
    std::string text = narration;
    // Joins the parts with single spaces and none in front, so an exchange without a stored
    // player's move starts directly with the answer.
    if (!last.empty()) text += (text.empty() ? "" : " ") + last;
    // Emptied once it has been used, so the same move is not read out again with the next
    // exchange.
    narration.clear();
    const PieceCounts counts = grid->countItems();
    text += (text.empty() ? "" : " ") + board_access::scoresSentence(counts[cell::kPlayer], counts[cell::kComputer]);
    dv::accessibility::announce(text);
}
