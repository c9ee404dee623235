// Resuming a match: saved after each settled turn in match.txt, opened at the next launch
// as it stood and played on exactly as the match played through; cleared by Quit, the back
// key and the match's end; a damaged, foreign or locked saved match is set aside.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "GameFrames.h"
#include "Layers/HexaDrawNode.h"
#include "Layers/MainGameLayer.h"
#include "Layers/MiniMapLayer.h"
#include "MatchHelpers.h"
#include "PlayerSearch.h"
#include "SealedFile.h"
#include "SetAside.h"
#include "TextBoard.h"
#include "game/GameOptions.h"
#include "game/MatchFileStore.h"

namespace scenes_test {
namespace {

namespace fs = std::filesystem;
using dravolin::game::MatchFileStore;

constexpr MatchState::RandomState kStartRandom{0x330e, 0x5eed, 0x0042};
using testsupport::kTurnBackFrames;
constexpr int kMarkerRestFrames = 30;  // then the mini map's 1 s blink of the answer's target has ended

// What a match did from some point on: the computer's answers, the guide pointer's place
// after each selection, the end, and the draws that follow it (a next level-1 opening).
struct Played {
    std::vector<LWFindIndexItem> answers;
    std::vector<dv::Vec2> guidePlaces;
    std::string board;  // the last board, in text form
    int turns = 0;
    bool over = false;
    std::vector<int> drawsAfter;
};

class ResumeTest : public MatchSceneTest {
protected:
    // A fresh engine on a new, empty data directory.
    void restart() {
        stop();
        start(640, 1136);
    }
    std::string matchPath() const { return writable + MatchFileStore::kFileName; }
    std::string fileText(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    void putFile(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    std::optional<MatchState> savedMatch() const {
        const dravolin::store::SealedRead read =
            dravolin::store::readSealedFile(matchPath(), MatchFileStore::kMagic, MatchFileStore::kMaxFileSize);
        if (read.status != dravolin::store::SealedRead::Status::Read) return std::nullopt;
        return parseMatch(read.body);
    }

    // A new process on the same data directory: the engine, the singletons and the random
    // generator start again (another process's generator state), then the game launches.
    void relaunch() {
        app.reset();
        testsupport::stopHeadlessGame(runtime);
        testsupport::releaseEngineLog();
        GameGridController::getInstance()->loadEmptyBoard(1);
        GameManager::setRandomState({1, 2, 3});
        start(640, 1136);
        launch();
    }

    MainGameLayer* board() {
        auto* scene = runningAs<MainScene>();
        return scene != nullptr ? scene->mainGameLayer : nullptr;
    }
    void tapCell(MainGameLayer* layer, int index) {
        const BoardPoint p = layer->getGrid()->pointFromIndex(index);
        tap(layer->convertToWorldSpace(dv::Vec2(p.x, p.y)));
    }

    // Plays `turns` of the player's turns (all of them when negative) on the running match:
    // the first piece in the middle, then the search's best move.
    void play(int turns, Played& out) {
        for (int t = 0; turns < 0 || t < turns; ++t) {
            MainGameLayer* layer = board();
            ASSERT_NE(layer, nullptr);
            if (layer->getPhase() == MatchPhase::Over) break;
            GameGridController* grid = layer->getGrid();
            const int stepsBefore = grid->getCountStep();
            if (grid->countItems()[cell::kPlayer] == 0) {
                tapCell(layer, (grid->getRow() / 2) * grid->getColumn() + grid->getColumn() / 2);
            } else {
                const std::optional<testsupport::PlayerMove> move = testsupport::choosePlayerMove(true);
                ASSERT_TRUE(move) << "white cannot move in a match that goes on";
                tapCell(layer, move->from);
                if (dv::Sprite* guide = layer->getGuidePointer(); guide != nullptr && guide->isVisible())
                    out.guidePlaces.push_back(guide->getPosition());
                tapCell(layer, move->to);
            }
            frames(kTurnBackFrames);
            ++out.turns;
            if (grid->getCountStep() > stepsBefore && grid->lastAIMove) out.answers.push_back(*grid->lastAIMove);
        }
        MainGameLayer* layer = board();
        out.over = layer != nullptr && layer->getPhase() == MatchPhase::Over;
        if (layer != nullptr) out.board = textboard::render(*layer->getGrid());
        if (out.over)
            for (int i = 0; i < 3; ++i) out.drawsAfter.push_back(GameManager::RamdomNumber(1000));
    }

    // Launches with the given progress and opens `level` with the random generator at a
    // known state.
    void openFresh(int level, bool firstRun) {
        storeProgress(4, 0, firstRun);
        GameManager::setRandomState(kStartRandom);
        openMatch(level);
        ASSERT_NE(board(), nullptr);
    }
};

// A match left after some turns (the process gone, another generator state) and resumed
// at the next launch goes on exactly like the same match played through: the board drawn
// as it stood, the computer's answers, the guide's random picks, the end and the draws
// after it. Level 1 with the first-run guide (its picks are draws), level 2 from the
// placement on.
TEST_F(ResumeTest, ResumedMatchGoesOnLikeTheMatchPlayedThrough) {
    struct Case {
        int level;
        bool firstRun;
        int turnsBefore;
    };
    for (const Case c : {Case{1, true, 1}, Case{1, true, 3}, Case{2, false, 1}, Case{2, false, 5}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " after " + std::to_string(c.turnsBefore));
        restart();
        openFresh(c.level, c.firstRun);
        Played before, through;
        play(c.turnsBefore, before);
        frames(kMarkerRestFrames);
        play(-1, through);
        ASSERT_TRUE(through.over);
        ASSERT_GT(through.turns, 1) << "too short a match to resume in";

        restart();
        openFresh(c.level, c.firstRun);
        Played first;
        play(c.turnsBefore, first);
        frames(kMarkerRestFrames);  // the mini map's blink over the last hit has ended
        const std::string stoodAs = first.board;
        HexaDrawNode* marker = runningAs<MainScene>()->getChildByName<MiniMapLayer>("maplayer")->getHitMarker();
        const bool markerShown = marker->isVisible();
        const dv::Vec2 markerAt = marker->getPosition();
        const std::optional<MatchState> saved = savedMatch();
        ASSERT_TRUE(saved) << "no match saved after a settled turn";
        EXPECT_EQ(saved->turn, MatchState::Turn::Player);

        relaunch();
        MainGameLayer* layer = board();
        ASSERT_NE(layer, nullptr) << "the launch did not open the saved match";
        EXPECT_EQ(layer->getPhase(), MatchPhase::Player);
        EXPECT_EQ(textboard::render(*layer->getGrid()), stoodAs);
        for (int i = 0; i < layer->getGrid()->getCellCount(); ++i) {
            EXPECT_EQ(layer->getPieceSprite(i)->getSpriteFrameName(),
                      MainGameLayer::frameForValue(layer->getGrid()->getValueAtIndex(i)))
                << i;
        }
        auto* white = runningAs<MainScene>()->getChildByName<dv::Label>("whitescore");
        ASSERT_NE(white, nullptr);
        EXPECT_EQ(white->getString(), std::to_string(saved->white));
        marker = runningAs<MainScene>()->getChildByName<MiniMapLayer>("maplayer")->getHitMarker();
        EXPECT_EQ(marker->isVisible(), markerShown) << "the mini map's marker of the last hit";
        EXPECT_EQ(marker->getPosition(), markerAt);

        Played resumed;
        play(-1, resumed);
        EXPECT_TRUE(resumed.over);
        EXPECT_EQ(resumed.answers, through.answers);
        EXPECT_EQ(resumed.guidePlaces, through.guidePlaces);
        EXPECT_EQ(resumed.board, through.board);
        EXPECT_EQ(resumed.drawsAfter, through.drawsAfter);
        EXPECT_FALSE(savedMatch()) << "the finished match is still saved";
    }
}

// ---- undo past a resume ------------------------------------------------------------------

// What a match shows on a turn: what an undo back to that turn must give back.
struct Stood {
    std::string board;
    MatchState::RandomState random{};
    int whiteMoves = 0;
    MatchPhase phase = MatchPhase::Player;
    bool markerShown = false;
    dv::Vec2 markerAt;
    bool drawnFromTheModel = false;  // every piece sprite shows its cell's value, at rest
    bool operator==(const Stood&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stood& s) {
    return out << "\n"
               << s.board << "white's moves " << s.whiteMoves << ", phase " << static_cast<int>(s.phase) << ", marker "
               << s.markerShown << " at " << s.markerAt.x << "," << s.markerAt.y << ", drawn " << s.drawnFromTheModel;
}

// A match with undo on, played some plies, undone back to its first move and played forward
// again: what it stood as at each step.
struct UndoRun {
    std::vector<Stood> beforeEachPly;
    std::vector<Stood> afterEachUndo;
    std::vector<std::string> forwardBoards;
    std::vector<std::optional<LWFindIndexItem>> forwardAnswers;
};

class UndoResumeTest : public ResumeTest {
protected:
    struct Case {
        const char* name;
        int level;
        bool firstRun;
        bool twoPlayers;
        int plies;                // moves played before the undos
        int resumeAt;             // the game is killed and relaunched after this many plies (0: never)
        bool historyCut = false;  // match.txt of the earlier form: its undo lines removed
    };

    Stood stood() {
        MainGameLayer* layer = board();
        Stood s;
        if (layer == nullptr) return s;
        const GameGridController* grid = layer->getGrid();
        s.board = textboard::render(*grid);
        s.random = GameManager::randomState();
        s.whiteMoves = layer->getPlayerMovesMade();
        s.phase = layer->getPhase();
        HexaDrawNode* marker = runningAs<MainScene>()->getChildByName<MiniMapLayer>("maplayer")->getHitMarker();
        s.markerShown = marker->isVisible();
        if (s.markerShown) s.markerAt = marker->getPosition();
        s.drawnFromTheModel = true;
        for (int i = 0; i < grid->getCellCount(); ++i) {
            dv::Sprite* sprite = layer->getPieceSprite(i);
            if (sprite == nullptr) continue;
            s.drawnFromTheModel =
                s.drawnFromTheModel &&
                sprite->getSpriteFrameName() == MainGameLayer::frameForValue(grid->getValueAtIndex(i)) &&
                sprite->getScale() == MainGameLayer::kPieceScale && sprite->getOpacity() == 255;
        }
        return s;
    }

    // One move by taps for the side to move: white's first piece in the middle, then the
    // search's move; black's (two players) the standard opponent's choice. Then the
    // computer's answer, if any, and the mini map's blink.
    void ply() {
        MainGameLayer* layer = board();
        ASSERT_NE(layer, nullptr);
        GameGridController* grid = layer->getGrid();
        if (layer->getPhase() == MatchPhase::SecondPlayer) {
            GameGridController copy = *grid;
            ASSERT_TRUE(copy.findSolution());
            tapCell(layer, copy.lastAIMove->fromIndex);
            if (copy.lastAIMove->fromIndex != copy.lastAIMove->toIndex) tapCell(layer, copy.lastAIMove->toIndex);
        } else if (grid->countItems()[cell::kPlayer] == 0) {
            tapCell(layer, (grid->getRow() / 2) * grid->getColumn() + grid->getColumn() / 2);
        } else {
            const std::optional<testsupport::PlayerMove> move = testsupport::choosePlayerMove(true);
            ASSERT_TRUE(move);
            tapCell(layer, move->from);
            tapCell(layer, move->to);
        }
        frames(kTurnBackFrames + kMarkerRestFrames);
    }

    void openWithUndo(const Case& c) {
        restart();
        storeProgress(4, 0, c.firstRun);
        launch();
        GameOptions o;
        o.undo = true;
        o.twoPlayers = c.twoPlayers;
        ASSERT_TRUE(options::change(o));
        GameManager::setRandomState(kStartRandom);
        runningAs<LevelScene>()->openLevel(c.level);
        frames(kFadeFrames + kMarkerRestFrames);
        ASSERT_NE(board(), nullptr);
    }

    UndoRun run(const Case& c, bool killed) {
        UndoRun out;
        openWithUndo(c);
        for (int p = 0; p < c.plies; ++p) {
            if (killed && p == c.resumeAt) {
                if (c.historyCut) cutHistory();
                relaunch();
                frames(kMarkerRestFrames);
                EXPECT_NE(board(), nullptr) << "the launch did not open the saved match";
                if (board() == nullptr) return out;
            }
            out.beforeEachPly.push_back(stood());
            ply();
            EXPECT_NE(board()->getPhase(), MatchPhase::Over) << "too short a match";
        }
        while (board()->undo()) out.afterEachUndo.push_back(stood());
        for (int p = 0; p < static_cast<int>(out.afterEachUndo.size()); ++p) {
            ply();
            out.forwardBoards.push_back(textboard::render(*board()->getGrid()));
            out.forwardAnswers.push_back(board()->getGrid()->lastAIMove);
        }
        return out;
    }

    // Takes the undo lines out of match.txt, resealed: a file of the earlier form.
    void cutHistory() {
        std::optional<MatchState> saved = savedMatch();
        ASSERT_TRUE(saved);
        EXPECT_FALSE(saved->undoSteps.empty());
        saved->undoSteps.clear();
        putFile(matchPath(), dravolin::store::sealText(MatchFileStore::kMagic, formatMatch(*saved)));
    }
};

// Killed and relaunched after k plies, a match with undo on is taken back to its first move
// as one played through: at every undo the same board, random state, white's moves, marker
// and sprites as the turn stood when played; forward again, the same answers and boards. A
// file without undo lines goes back to the resume only.
TEST_F(UndoResumeTest, UndoGoesBackPastAResumeToTheFirstMove) {
    const Case cases[] = {
        {"level 1 with the guide, resumed after 1", 1, true, false, 5, 1},
        {"level 1 with the guide, resumed after 4", 1, true, false, 5, 4},
        {"level 2, resumed after its first piece", 2, false, false, 4, 1},
        {"level 2, resumed after 3", 2, false, false, 4, 3},
        {"two players, level 2, resumed on black's turn", 2, false, true, 6, 3},
        {"two players, level 1, resumed on white's turn", 1, false, true, 6, 4},
        {"level 2, a file without undo lines", 2, false, false, 4, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UndoRun through = run(c, false);
        ASSERT_EQ(through.afterEachUndo.size(), static_cast<size_t>(c.plies));
        for (size_t i = 0; i < through.afterEachUndo.size(); ++i) {
            EXPECT_EQ(through.afterEachUndo[i], through.beforeEachPly[c.plies - 1 - i]) << "undo " << i + 1;
        }

        const UndoRun resumed = run(c, true);
        EXPECT_EQ(resumed.beforeEachPly, through.beforeEachPly);
        const size_t undone = static_cast<size_t>(c.historyCut ? c.plies - c.resumeAt : c.plies);
        ASSERT_EQ(resumed.afterEachUndo.size(), undone);
        EXPECT_EQ(resumed.afterEachUndo,
                  std::vector<Stood>(through.afterEachUndo.begin(), through.afterEachUndo.begin() + undone));
        EXPECT_EQ(resumed.forwardBoards,
                  std::vector<std::string>(through.forwardBoards.end() - undone, through.forwardBoards.end()));
        EXPECT_EQ(resumed.forwardAnswers, std::vector<std::optional<LWFindIndexItem>>(
                                              through.forwardAnswers.end() - undone, through.forwardAnswers.end()));
    }
}

// A match whose undo lines do not read goes on without them: one log line, the file kept in
// place (a copy aside) until the next save, nothing to undo from before the launch.
TEST_F(UndoResumeTest, ABadUndoHistoryLosesOnlyTheHistory) {
    const Case c{"level 2", 2, false, false, 3, 0};
    openWithUndo(c);
    for (int p = 0; p < c.plies; ++p) ply();
    const std::optional<MatchState> saved = savedMatch();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->undoSteps.size(), 3u);
    std::string text = formatMatch(*saved);
    const size_t undo = text.rfind("undo player ");
    ASSERT_NE(undo, std::string::npos);
    text.replace(undo, 12, "undo computer ");
    const std::string bytes = dravolin::store::sealText(MatchFileStore::kMagic, text);
    putFile(matchPath(), bytes);

    relaunch();
    ASSERT_NE(board(), nullptr) << "the match itself was lost";
    EXPECT_EQ(board()->getGrid()->getCells(), saved->cells);
    EXPECT_EQ(countPrefix("match file '" + matchPath() + "' has an undo history that is not valid"), 1);
    EXPECT_EQ(fileText(matchPath()), bytes) << "the file stays until the next save";
    const std::vector<std::string> aside = dravolin::store::damagedCopiesOf(matchPath());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(fileText(aside[0]), bytes);
    EXPECT_FALSE(board()->undo());
    ply();
    EXPECT_TRUE(board()->undo()) << "the moves after the launch are taken back";
    EXPECT_FALSE(board()->undo());
}

// Quit, the back key and the end of the match clear the saved match; the next launch
// opens the level selection.
TEST_F(ResumeTest, QuitBackKeyAndTheEndClearTheSavedMatch) {
    enum class Way { Quit, BackKey, End };
    for (const Way way : {Way::Quit, Way::BackKey, Way::End}) {
        SCOPED_TRACE(static_cast<int>(way));
        restart();
        openFresh(2, false);
        Played played;
        play(2, played);
        ASSERT_TRUE(savedMatch());
        if (way == Way::Quit) tap(quitButtonCentre(runningAs<MainScene>()));
        if (way == Way::BackKey) dv::input::keyBack();
        if (way == Way::End) board()->stopGameWithCode(result::kPlayerWins);
        frames(kFadeFrames);
        EXPECT_FALSE(savedMatch());
        EXPECT_TRUE(fs::exists(matchPath())) << "cleared by a save, which a page's storage hears of";
        relaunch();
        EXPECT_NE(runningAs<LevelScene>(), nullptr);
        EXPECT_EQ(countPrefix("match file"), 0);
    }
}

// A saved match that cannot be used is set aside (match.txt.bad-<time>), bytes unchanged, with
// one log line; the game starts at the level selection, and the next launch says nothing.
TEST_F(ResumeTest, ABadSavedMatchIsSetAside) {
    GameGridController level3;
    level3.loadEmptyBoard(3);
    level3.setValueAtIndex(8 * 17 + 8, cell::kPlayer);
    level3.setValueAtIndex(8 * 17 + 10, cell::kComputer);
    level3.countStep = 1;
    const std::string good = dravolin::store::sealText(MatchFileStore::kMagic, formatMatch(MatchState::of(level3)));
    std::string changed = good;
    changed[changed.find('w')] = 'b';
    struct Case {
        const char* name;
        std::string bytes;
        int bestLevel;
    };
    const std::vector<Case> cases = {
        {"garbage", "\x01\x02 not a match at all", 4},
        {"cut", good.substr(0, good.size() / 2), 4},
        {"changed", changed, 4},
        {"foreign", "dravolin-kv 1\nint bestlevel 4\nend 00000000\n", 4},
        {"sealed but no match", dravolin::store::sealText(MatchFileStore::kMagic, "level 9\n"), 4},
        {"a level not unlocked", good, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        storeProgress(c.bestLevel, 0, false);
        putFile(matchPath(), c.bytes);
        launch();
        EXPECT_NE(runningAs<LevelScene>(), nullptr);
        EXPECT_EQ(countPrefix("match file '" + matchPath() + "'"), 1);
        EXPECT_FALSE(fs::exists(matchPath()));
        const std::vector<std::string> aside = dravolin::store::damagedCopiesOf(matchPath());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(fileText(aside[0]), c.bytes);
        relaunch();
        EXPECT_NE(runningAs<LevelScene>(), nullptr);
        EXPECT_EQ(countPrefix("match file"), 0);
    }
    // The same good file with its level unlocked opens.
    restart();
    storeProgress(3, 0, false);
    putFile(matchPath(), good);
    launch();
    ASSERT_NE(board(), nullptr);
    EXPECT_EQ(textboard::render(*board()->getGrid()), textboard::render(level3));
}

// A match stored while the level selection is in front (another page of the web game left it
// there): a tap on its level goes on with it as it stands; a tap on another level starts a
// new match, and the stored one stays until that match's first save.
TEST_F(ResumeTest, ATapOnTheLevelOfAStoredMatchGoesOnWithIt) {
    GameGridController level3;
    level3.loadEmptyBoard(3);
    level3.setValueAtIndex(8 * 17 + 8, cell::kPlayer);
    level3.setValueAtIndex(8 * 17 + 10, cell::kComputer);
    level3.countStep = 1;
    const std::string stored = dravolin::store::sealText(MatchFileStore::kMagic, formatMatch(MatchState::of(level3)));
    struct Case {
        int tapped;
        bool goesOn;
    };
    for (const Case c : {Case{3, true}, Case{2, false}}) {
        SCOPED_TRACE(c.tapped);
        restart();
        storeProgress(3, 0, false);
        launch();
        auto* levels = runningAs<LevelScene>();
        ASSERT_NE(levels, nullptr);
        putFile(matchPath(), stored);  // saved by the other page after this one started
        levels->openLevel(c.tapped);
        frames(kFadeFrames);
        ASSERT_NE(board(), nullptr);
        EXPECT_EQ(GameManager::getInstance()->getLevel(), c.tapped);
        if (c.goesOn) {
            EXPECT_EQ(textboard::render(*board()->getGrid()), textboard::render(level3));
        } else {
            EXPECT_EQ(board()->getGrid()->getCountStep(), 0) << "a new match";
            EXPECT_EQ(fileText(matchPath()), stored);
        }
    }
}

}  // namespace
}  // namespace scenes_test
