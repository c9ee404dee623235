// The options beyond the plain game: their dialog and file, the hint, the strong opponent,
// two players on one screen, honest records, "How to play" and the level-2 placement line.
#include <filesystem>
#include <fstream>

#include "GameFixture.h"
#include "KeyValueFile.h"
#include "MatchHelpers.h"
#include "StrongOpponent.h"
#include "game/GameDialogs.h"
#include "game/GameOptions.h"
#include "game/GameServices.h"

namespace {

std::string optionsPath(const std::string& writable) { return writable + options::kFileName; }

void setOptions(void (*edit)(GameOptions&)) {
    GameOptions o = options::current();
    edit(o);
    EXPECT_TRUE(options::change(o));
}

std::string rowLabel(dv::MenuItem* row) {
    auto* sprite = dynamic_cast<dv::MenuItemSprite*>(row);
    if (sprite == nullptr || sprite->getNormalImage() == nullptr) return "<none>";
    for (const auto& child : sprite->getNormalImage()->getChildren()) {
        if (auto* label = dynamic_cast<dv::Label*>(child.get())) return label->getString();
    }
    return "<none>";
}

}  // namespace

namespace scenes_test {
namespace {

class OptionsDialogTest : public ScenesTest {};

TEST_F(OptionsDialogTest, SwitchesStartOffAreSavedAtOnceAndKeptAcrossLaunches) {
    launch();
    EXPECT_EQ(options::current(), GameOptions{});
    EXPECT_FALSE(std::filesystem::exists(optionsPath(writable)));
    auto* levels = runningAs<LevelScene>();
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(levels->getOptionsItem(), nullptr);
    levels->getOptionsItem()->activate();
    frames(30);
    dv::Dialog* dialog = nullptr;
    for (const auto& child : running()->getChildren()) {
        if (auto* d = dynamic_cast<dv::Dialog*>(child.get())) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    std::vector<dv::MenuItem*> rows = dravolin::game::optionRows(dialog);
    ASSERT_EQ(rows.size(), 5u);
    const char* off[] = {"Undo: Off", "Hint: Off", "Opponent: Standard", "Two players: Off", "How to play"};
    const char* on[] = {"Undo: On", "Hint: On", "Opponent: Strong", "Two players: On", "How to play"};
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rowLabel(rows[i]), off[i]) << i;

    // A tap on a row (touch down and up on it) switches it and saves the file.
    for (size_t i = 0; i < 4; ++i) {
        tap(rows[i]->getParent()->convertToWorldSpace(rows[i]->getPosition()));
        EXPECT_EQ(rowLabel(rows[i]), on[i]) << i;
        EXPECT_TRUE(std::filesystem::exists(optionsPath(writable)));
    }
    const GameOptions all{true, true, Opponent::Strong, true, false};
    EXPECT_EQ(options::current(), all);
    EXPECT_TRUE(has("options: opponent strong"));
    // The progress store's keys stay as they are.
    EXPECT_FALSE(dv::UserDefault::getInstance()->getBoolForKey("undo", false));

    // What the next launch reads: the file on its own, and the services installed anew.
    dravolin::store::KeyValueFile file(optionsPath(writable));
    EXPECT_EQ(file.getBool("undo"), true);
    EXPECT_EQ(file.getInt("opponent"), 1);
    dravolin::game::uninstallGameServices();
    EXPECT_EQ(options::current(), GameOptions{});
    dravolin::game::installGameServices();
    EXPECT_EQ(options::current(), all);
}

struct BadFileCase {
    const char* name;
    std::string text;
    bool logged;
};

class OptionsFileTest : public ScenesTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(OptionsFileTest, ABadFileGivesEveryOptionOff) {
    launch();
    setOptions([](GameOptions& o) { o.hint = true; });
    { std::ofstream(optionsPath(writable)) << GetParam().text; }
    clearLines();
    dravolin::game::uninstallGameServices();
    dravolin::game::installGameServices();  // what the next launch reads
    EXPECT_EQ(options::current(), GameOptions{});
    int named = 0;
    for (const auto& line : lines()) named += line.find(options::kFileName) != std::string::npos ? 1 : 0;
    EXPECT_EQ(named, GetParam().logged ? 1 : 0);
    // The next change saves a whole file again (a bad one set aside first).
    setOptions([](GameOptions& o) { o.undo = true; });
    EXPECT_EQ(dravolin::store::KeyValueFile(optionsPath(writable)).getBool("undo"), true);
}

std::string wellFormed(int opponent) {
    dravolin::store::KeyValueFile::Entries entries;
    entries["opponent"] = opponent;
    return dravolin::store::KeyValueFile::serializeEntries(entries);
}

INSTANTIATE_TEST_SUITE_P(Files, OptionsFileTest,
                         ::testing::Values(BadFileCase{"Foreign", "<html>options</html>\n", true},
                                           BadFileCase{"Truncated", "dravolin-kv 1\nbool und", true},
                                           BadFileCase{"OpponentOutOfRange", wellFormed(7), false}),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- honest records -----------------------------------------------------------------------

struct RecordCase {
    const char* name;
    GameOptions options;
    bool useHint;
    bool records;
};

class HonestRecordTest : public MatchSceneTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(HonestRecordTest, AWinWithHelpRecordsNothingAndSaysSo) {
    const RecordCase& c = GetParam();
    storeProgress(1, 12, false);
    ASSERT_TRUE(options::change(c.options));
    MainScene* scene = openMatch(1);
    ASSERT_NE(scene, nullptr);
    if (c.useHint) {
        ASSERT_TRUE(scene->mainGameLayer->showHint());
    }
    clearLines();
    GameOverLayer* overlay = endMatch(true, 30);
    ASSERT_NE(overlay, nullptr);

    auto* store = dv::UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("bestlevel", 1), c.records ? 2 : 1);
    EXPECT_EQ(store->getIntegerForKey("bestscore", 0), c.records ? 30 : 12);
    EXPECT_EQ(countPrefix("host submitScore"), c.records ? 1 : 0);
    EXPECT_EQ(overlay->isNextEnabled(), c.records);
    auto* best = overlay->getChildByName<dv::Label>("score_text");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->getString(), c.records ? "Best Score 30" : "Best Score 12");
    auto* note = overlay->getChildByName<dv::Label>("no_record_text");
    if (c.records) {
        EXPECT_EQ(note, nullptr);
    } else {
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->getString(), "Played with help: no record");
        EXPECT_EQ(note->getOpacity(), 255);  // faded in with the buttons
    }
}

INSTANTIATE_TEST_SUITE_P(
    Matches, HonestRecordTest,
    ::testing::Values(RecordCase{"EveryOptionOff", {}, false, true},
                      RecordCase{"UndoAndHintOnButUnused", {true, true, Opponent::Standard, false, false}, false, true},
                      RecordCase{"HintUsed", {false, true, Opponent::Standard, false, false}, true, false},
                      RecordCase{"StrongOpponent", {false, false, Opponent::Strong, false, false}, false, false},
                      RecordCase{"TwoPlayers", {false, false, Opponent::Standard, true, false}, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MatchSceneTest, HowToPlayOpensFromTheLevelSelectionAndFromTheOptions) {
    launch();
    auto* levels = runningAs<LevelScene>();
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(levels->getHowToPlayItem(), nullptr);
    levels->getHowToPlayItem()->activate();
    EXPECT_TRUE(has("dialog: \"How to play\" shown"));
    clearLines();
    dv::Dialog* dialog = dravolin::game::showOptions();
    ASSERT_NE(dialog, nullptr);
    const auto rows = dravolin::game::optionRows(dialog);
    ASSERT_EQ(rows.size(), 5u);
    rows[4]->activate();
    EXPECT_TRUE(has("dialog: \"How to play\" shown"));
    EXPECT_EQ(options::current(), GameOptions{});  // opening it changes no option
}

}  // namespace
}  // namespace scenes_test

// ---- the match with options -------------------------------------------------------------------

namespace game_test {
namespace {

class OptionsMatchTest : public GameTest {
protected:
    static constexpr double kComputerTurnSeconds = 1.5;  // AiDoRun comes 1.2 s after the move

    // A new match scene of `level` in place of the running one.
    MainGameLayer* reopen(int level) {
        GameManager::getInstance()->selectCurrentLevel(level);
        auto scene = MainScene::create();
        if (!scene) return nullptr;
        dv::Director::getInstance()->replaceScene(scene);
        frames(2);
        match = scene.get();
        return match->mainGameLayer;
    }

    void playerMove(MainGameLayer* layer, int from, int to) {
        tapCell(layer, from);
        tapCell(layer, to);
    }
};

TEST_F(OptionsMatchTest, HintLightsTheStandardSearchsMoveForWhiteTurnAfterTurn) {
    setOptions([](GameOptions& o) { o.hint = true; });
    MainGameLayer* layer = openMatch(2);
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->showHint());  // nothing on the board yet: no move to show
    EXPECT_FALSE(layer->helpWasUsed());
    tapCell(layer, indexAt(6, 3));
    EXPECT_FALSE(layer->showHint());  // the computer's turn
    seconds(kComputerTurnSeconds);

    for (int turn = 0; turn < 6 && layer->getPhase() == MatchPhase::Player; ++turn) {
        const auto expected = findSolutionForPlayer(*grid(), layer->getPlayerMovesMade());
        ASSERT_TRUE(expected) << turn;
        ASSERT_TRUE(layer->showHint()) << turn;
        EXPECT_EQ(layer->getHintSource(), expected->fromIndex) << turn;
        EXPECT_EQ(layer->getHintTarget(), expected->toIndex) << turn;
        const bool jump = grid()->calculateDistance(expected->fromIndex, expected->toIndex) > 1.0f;
        EXPECT_EQ(frameOf(layer, expected->toIndex), jump ? "lv2" : "lv1") << turn;
        EXPECT_GT(layer->getPieceSprite(expected->fromIndex)->getScale(), MainGameLayer::kPieceScale) << turn;
        EXPECT_EQ(grid()->getValueAtIndex(expected->toIndex), cell::kEmpty) << "the hint moves nothing";

        // The player makes the move: the hint goes out, the move is played.
        playerMove(layer, expected->fromIndex, expected->toIndex);
        EXPECT_EQ(layer->getHintSource(), -1);
        EXPECT_EQ(grid()->getValueAtIndex(expected->toIndex), cell::kPlayer) << turn;
        seconds(kComputerTurnSeconds);
    }
    EXPECT_TRUE(layer->helpWasUsed());
    EXPECT_FALSE(layer->recordsResult());
}

TEST_F(OptionsMatchTest, StrongOpponentAnswersWithTheStrongSearch) {
    setOptions([](GameOptions& o) { o.opponent = Opponent::Strong; });
    MainGameLayer* layer = openMatch(1);
    ASSERT_NE(layer, nullptr);
    for (int turn = 0; turn < 4 && layer->getPhase() == MatchPhase::Player; ++turn) {
        const auto white = findSolutionForPlayer(*grid(), layer->getPlayerMovesMade());
        ASSERT_TRUE(white);
        playerMove(layer, white->fromIndex, white->toIndex);
        ASSERT_EQ(layer->getPhase(), MatchPhase::Computer);
        GameGridController expected = *grid();
        ASSERT_TRUE(playStrongComputerTurn(expected));
        seconds(kComputerTurnSeconds);
        EXPECT_EQ(grid()->getCells(), expected.getCells()) << turn;
        EXPECT_EQ(grid()->lastAIMove, expected.lastAIMove) << turn;
    }
}

// Black's move as the standard opponent would choose it, made by taps.
std::optional<LWFindIndexItem> blackChoice() {
    GameGridController copy = *GameGridController::getInstance();
    if (!copy.findSolution()) return std::nullopt;
    return copy.lastAIMove;
}

TEST_F(OptionsMatchTest, TwoPlayersPlayAWholeMatchWithNoComputerMove) {
    setOptions([](GameOptions& o) { o.twoPlayers = true; });
    MainGameLayer* layer = openMatchScene(1);
    ASSERT_NE(layer, nullptr);
    auto* turnText = match->getChildByName<dv::Label>("turntext");
    ASSERT_NE(turnText, nullptr);
    EXPECT_EQ(turnText->getString(), "White's turn");
    EXPECT_EQ(match->getHintItem(), nullptr);

    int blackMoves = 0;
    for (int ply = 0; ply < 400 && layer->getPhase() != MatchPhase::Over; ++ply) {
        if (layer->getPhase() == MatchPhase::Player) {
            const auto white = findSolutionForPlayer(*grid(), layer->getPlayerMovesMade());
            ASSERT_TRUE(white) << ply;
            playerMove(layer, white->fromIndex, white->toIndex);
            if (layer->getPhase() == MatchPhase::Over) break;
            ASSERT_EQ(layer->getPhase(), MatchPhase::SecondPlayer) << ply;
            EXPECT_EQ(turnText->getString(), "Black's turn");
            // Time passes and nothing moves: the turn waits for black's taps.
            const std::vector<int> before = grid()->getCells();
            const int stepBefore = grid()->getCountStep();
            seconds(ply < 6 ? kComputerTurnSeconds : 0.1);
            EXPECT_EQ(grid()->getCells(), before) << ply;
            EXPECT_EQ(grid()->getCountStep(), stepBefore) << ply;
        } else {
            ASSERT_EQ(layer->getPhase(), MatchPhase::SecondPlayer);
            const auto black = blackChoice();
            ASSERT_TRUE(black) << ply;
            tapCell(layer, black->fromIndex);
            EXPECT_EQ(frameOf(layer, black->toIndex), black->isCopy ? "lv1" : "lv2");
            tapCell(layer, black->toIndex);
            ++blackMoves;
            EXPECT_EQ(grid()->lastAIMove->toIndex, black->toIndex);
            if (layer->getPhase() != MatchPhase::Over) {
                EXPECT_EQ(turnText->getString(), "White's turn");
            }
        }
    }
    ASSERT_EQ(layer->getPhase(), MatchPhase::Over);
    EXPECT_GT(blackMoves, 10);
    EXPECT_EQ(grid()->getCountStep(), 2 + blackMoves);  // level 1's opening, then black's taps
    EXPECT_FALSE(layer->recordsResult());
    seconds(1.5);
    GameOverLayer* overlay = nullptr;
    for (const auto& child : match->getChildren())
        if (auto* o = dynamic_cast<GameOverLayer*>(child.get())) overlay = o;
    ASSERT_NE(overlay, nullptr);
    const PieceCounts counts = grid()->countItems();
    auto* title = overlay->getChildByName<dv::Label>("text_gameover");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), counts[cell::kPlayer] > counts[cell::kComputer]   ? "White Wins"
                                  : counts[cell::kComputer] > counts[cell::kPlayer] ? "Black Wins"
                                                                                    : "Draw");
}

TEST_F(OptionsMatchTest, TwoPlayersBlackPlacesItsOwnFirstPiece) {
    setOptions([](GameOptions& o) { o.twoPlayers = true; });
    MainGameLayer* layer = openMatch(2);
    ASSERT_NE(layer, nullptr);
    tapCell(layer, indexAt(6, 3));
    ASSERT_EQ(layer->getPhase(), MatchPhase::SecondPlayer);
    seconds(kComputerTurnSeconds);
    EXPECT_EQ(grid()->countItems()[cell::kComputer], 0);  // the computer placed nothing
    tapCell(layer, indexAt(6, 3));                        // white's own cell: refused
    EXPECT_EQ(layer->getPhase(), MatchPhase::SecondPlayer);
    tapCell(layer, indexAt(6, 9));
    EXPECT_EQ(grid()->getValueAtIndex(indexAt(6, 9)), cell::kComputer);
    EXPECT_EQ(frameOf(layer, indexAt(6, 9)), "black");
    EXPECT_EQ(layer->getPhase(), MatchPhase::Player);
    EXPECT_EQ(grid()->getCountStep(), 1);
}

TEST_F(OptionsMatchTest, TheLevelTwoPlacementLineShowsOnceUntilTheFirstPiece) {
    // Level 1 starts with its opening: no line.
    openMatchScene(1);
    EXPECT_EQ(match->getChildByName("placementtip"), nullptr);

    MainGameLayer* layer = reopen(2);
    ASSERT_NE(layer, nullptr);
    auto* tip = match->getChildByName<dv::Label>("placementtip");
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->getString(), "Tap a cell to place your first piece");
    layer = reopen(2);  // left before placing: the line comes again
    ASSERT_NE(match->getChildByName("placementtip"), nullptr);
    tapCell(layer, indexAt(6, 3));
    EXPECT_EQ(match->getChildByName("placementtip"), nullptr);
    EXPECT_TRUE(options::current().levelTwoTipShown);
    EXPECT_TRUE(std::filesystem::exists(optionsPath(writable)));

    reopen(2);
    EXPECT_EQ(match->getChildByName("placementtip"), nullptr);
}

}  // namespace
}  // namespace game_test
