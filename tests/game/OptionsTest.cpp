// The options beyond the plain game: their dialog and file, the hint, the strong opponent,
// two players on one screen, honest records, "How to play" and the level-2 placement line.
#include <filesystem>
#include <fstream>

#include "GameFixture.h"
#include "KeyValueFile.h"
#include "Layers/HexaDrawNode.h"
#include "Layers/MiniMapLayer.h"
#include "MatchHelpers.h"
#include "StrongOpponent.h"
#include "TextBoard.h"
#include "game/GameDialogs.h"
#include "game/GameOptions.h"
#include "game/GameServices.h"

namespace {

// Drives the options through real scenes with taps and stepped time, then reads the outcome back
// from the option values, their file, the board model, the sprites and the overlay. Dialog and
// record tests stand on the launched scenes, while match tests open a match directly and play it
// on the shared board instance. A typical match step has a fixed order: ask the search for the
// expected move, tap it, let enough time pass for the answer, then compare. The search must be
// asked first, because a tap changes the position it reads. Setting an option goes through the
// same change call as the game, so it is saved too.
std::string optionsPath(const std::string& writable) { return writable + options::kFileName; }

// Takes a plain function pointer, so the lambda passed in must capture nothing. The edit starts
// from the current options, which leaves the fields it does not touch as they were; a second call
// adds to the first.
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
    // A launch by itself leaves the defaults in force and writes no file. The later checks that
    // the file exists depend on this starting point.
    EXPECT_EQ(options::current(), GameOptions{});
    EXPECT_FALSE(std::filesystem::exists(optionsPath(writable)));
    auto* levels = runningAs<LevelScene>();
    ASSERT_NE(levels, nullptr);
    ASSERT_NE(levels->getOptionsItem(), nullptr);
    levels->getOptionsItem()->activate();
    frames(30);
    // The dialog is looked for among the direct children of the running scene only; if there were
    // several, the last one would be taken.
    dv::Dialog* dialog = nullptr;
    for (const auto& child : running()->getChildren()) {
        if (auto* d = dynamic_cast<dv::Dialog*>(child.get())) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    std::vector<dv::MenuItem*> rows = dravolin::game::optionRows(dialog);
    ASSERT_EQ(rows.size(), 5u);
    // Both arrays follow the order of the rows. The fifth text is the same in both, because that
    // row opens a dialog and has no on or off state.
    const char* off[] = {"Undo: Off", "Hint: Off", "Opponent: Standard", "Two players: Off", "How to play"};
    const char* on[] = {"Undo: On", "Hint: On", "Opponent: Strong", "Two players: On", "How to play"};
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rowLabel(rows[i]), off[i]) << i;

    // A tap on a row (touch down and up on it) switches it and saves the file.
    for (size_t i = 0; i < 4; ++i) {
        // The row's position is relative to its parent, so the parent converts it to world space;
        // converting with the row itself would add its offset twice. The loop stops before the
        // fifth row, which would open another dialog.
        tap(rows[i]->getParent()->convertToWorldSpace(rows[i]->getPosition()));
        EXPECT_EQ(rowLabel(rows[i]), on[i]) << i;
        EXPECT_TRUE(std::filesystem::exists(optionsPath(writable)));
    }
    // The values are positional: undo, hint, opponent, two players, then a field that none of the
    // four tapped rows switches, which therefore stays false.
    const GameOptions all{true, true, Opponent::Strong, true, false};
    EXPECT_EQ(options::current(), all);
    EXPECT_TRUE(has("options: opponent strong"));
    // The progress store's keys stay as they are.
    EXPECT_FALSE(dv::UserDefault::getInstance()->getBoolForKey("undo", false));

    // What the next launch reads: the file on its own, and the services installed anew.
    dravolin::store::KeyValueFile file(optionsPath(writable));
    // A separate reader opens the file, so a change held only in memory would fail here. The
    // strong opponent is stored as the integer 1.
    EXPECT_EQ(file.getBool("undo"), true);
    EXPECT_EQ(file.getInt("opponent"), 1);
    // With the services uninstalled the options fall back to their defaults. That step shows that
    // the values seen after the reinstall were read from the file and were not left over in
    // memory.
    dravolin::game::uninstallGameServices();
    EXPECT_EQ(options::current(), GameOptions{});
    dravolin::game::installGameServices();
    EXPECT_EQ(options::current(), all);
}

// One damaged or odd options file. The name becomes the suffix of the test's name, so it may hold
// only letters, digits and underscores; the last field tells whether loading must log a line that
// names the file.
struct BadFileCase {
    const char* name;
    std::string text;
    bool logged;
};

// Only the parameter interface is added, because the scenes fixture already brings the test base
// class; TestWithParam would bring in a second one.
class OptionsFileTest : public ScenesTest, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(OptionsFileTest, ABadFileGivesEveryOptionOff) {
    launch();
    // Turning the hint on first puts a value in force that differs from the defaults, so getting
    // the defaults later proves something. The stream below is a temporary, closed at the end of
    // its statement, so the text is on disk before the services read it.
    setOptions([](GameOptions& o) { o.hint = true; });
    { std::ofstream(optionsPath(writable)) << GetParam().text; }
    // Drops the log of the launch and of the save, so that the count below covers the reload
    // alone.
    clearLines();
    dravolin::game::uninstallGameServices();
    dravolin::game::installGameServices();  // what the next launch reads
    EXPECT_EQ(options::current(), GameOptions{});
    int named = 0;
    // Adds 1 for each log line containing the file name. The total must match exactly: two lines
    // about one bad file fail as surely as none.
    for (const auto& line : lines()) named += line.find(options::kFileName) != std::string::npos ? 1 : 0;
    EXPECT_EQ(named, GetParam().logged ? 1 : 0);
    // The next change saves a whole file again (a bad one set aside first).
    setOptions([](GameOptions& o) { o.undo = true; });
    EXPECT_EQ(dravolin::store::KeyValueFile(optionsPath(writable)).getBool("undo"), true);
}

// Builds the text with the store's own serializer, so the file parses and only the value is wrong.
// With 7 the line is readable but names no known opponent, which must give the defaults without a
// log line.
std::string wellFormed(int opponent) {
    dravolin::store::KeyValueFile::Entries entries;
    entries["opponent"] = opponent;
    return dravolin::store::KeyValueFile::serializeEntries(entries);
}

// The last argument turns each case's name into the test suffix, as in
// ABadFileGivesEveryOptionOff/Truncated. The truncated text stops in the middle of an entry, after
// a valid first line.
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
    // Whether the win is expected to count. This one flag decides the best level, the best score,
    // the submitted score, the Next button and the note on the overlay.
    bool records;
    // Last and with a default, so the cases without an undo can leave it out of their initializer.
    bool useUndo = false;
};

// White's move as the standard search would make it, by taps on the board layer.
void playWhiteMove(MainGameLayer* layer) {
    GameGridController* grid = GameGridController::getInstance();
    const auto move = findSolutionForPlayer(*grid, layer->getPlayerMovesMade());
    // A failed assertion returns from this helper only; the calling test goes on and fails at its
    // own checks.
    ASSERT_TRUE(move);
    // Two taps make the move: the first selects the piece, the second picks its target.
    for (int index : {move->fromIndex, move->toIndex}) {
        const BoardPoint p = grid->pointFromIndex(index);
        // Turns a board point into the point the layer is touched at: scaled first, then shifted
        // by the layer's position. With a scale of 0.5 and a position of (20, 100), the board
        // point (80, 40) is touched at (60, 120).
        layer->didTouchAtPoint(layer->getPosition() + dv::Vec2(p.x, p.y) * layer->getScale());
    }
}

class HonestRecordTest : public MatchSceneTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(HonestRecordTest, AWinWithHelpRecordsNothingAndSaysSo) {
    const RecordCase& c = GetParam();
    // Stores best level 1 and best score 12. The win below scores 30, which beats 12, so a result
    // recorded by mistake would show in both values.
    storeProgress(1, 12, false);
    ASSERT_TRUE(options::change(c.options));
    MainScene* scene = openMatch(1);
    ASSERT_NE(scene, nullptr);
    if (c.useHint) {
        // Showing the hint is enough to count as help; no hinted move is played here.
        ASSERT_TRUE(scene->mainGameLayer->showHint());
    }
    if (c.useUndo) {
        playWhiteMove(scene->mainGameLayer);
        // The wait covers the computer's whole answer, which ends 1.2 s after the move. An undo
        // asked for earlier would only be noted and carried out later.
        seconds(1.5);
        ASSERT_TRUE(scene->mainGameLayer->undo());
    }
    clearLines();
    // The overlay is brought up directly with a win and 30 points, so the cases differ only in
    // their options and in the help used, not in how a match was played.
    GameOverLayer* overlay = endMatch(true, 30);
    ASSERT_NE(overlay, nullptr);

    auto* store = dv::UserDefault::getInstance();
    // A recorded win on level 1 unlocks level 2; an unrecorded one leaves the stored 1 in place.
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

// An option that is merely switched on does not cost the record, but using the hint or the undo
// does. The strong opponent and two players cost it from the start, without any help being used.
INSTANTIATE_TEST_SUITE_P(
    Matches, HonestRecordTest,
    ::testing::Values(RecordCase{"EveryOptionOff", {}, false, true},
                      RecordCase{"UndoAndHintOnButUnused", {true, true, Opponent::Standard, false, false}, false, true},
                      RecordCase{"HintUsed", {false, true, Opponent::Standard, false, false}, true, false},
                      RecordCase{"UndoUsed", {true, false, Opponent::Standard, false, false}, false, false, true},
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
    // The same log line is expected a second time below; without clearing, the first one would
    // satisfy that check.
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
    // Leaves 0.3 s of margin after the turn has been given back.
    static constexpr double kComputerTurnSeconds = 1.5;  // AiDoRun comes 1.2 s after the move
    // The blink runs from 0.8 s to 1.8 s after the move. Reading the marker sooner could catch it
    // in a hidden phase and make equal positions look different.
    static constexpr double kMarkerRestSeconds = 2.0;    // the mini map's 1 s blink from 0.8 s has ended

    // A new match scene of `level` in place of the running one.
    MainGameLayer* reopen(int level) {
        // The level has to be chosen before the scene is created, because the create call is not
        // given one.
        GameManager::getInstance()->selectCurrentLevel(level);
        auto scene = MainScene::create();
        if (!scene) return nullptr;
        dv::Director::getInstance()->replaceScene(scene);
        // Lets the director make the switch before the new match is used. Layer pointers taken
        // from the earlier match must not be used after this.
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
    // A refused hint must not count as help, which the next line checks.
    EXPECT_FALSE(layer->showHint());  // nothing on the board yet: no move to show
    EXPECT_FALSE(layer->helpWasUsed());
    tapCell(layer, indexAt(6, 3));
    EXPECT_FALSE(layer->showHint());  // the computer's turn
    seconds(kComputerTurnSeconds);

    for (int turn = 0; turn < 6 && layer->getPhase() == MatchPhase::Player; ++turn) {
        // Asked before the hint and with the same count of white's moves, so both searches start
        // from the same input.
        const auto expected = findSolutionForPlayer(*grid(), layer->getPlayerMovesMade());
        ASSERT_TRUE(expected) << turn;
        ASSERT_TRUE(layer->showHint()) << turn;
        EXPECT_EQ(layer->getHintSource(), expected->fromIndex) << turn;
        EXPECT_EQ(layer->getHintTarget(), expected->toIndex) << turn;
        // A target more than one step away is a jump and is lit as ring two; a neighbour is a copy
        // and is lit as ring one.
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
    // The flag outlives the hint: each one went out when its move was played, yet the match still
    // does not record.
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
        // The copy has to be taken here, after white's move and before the computer's is applied
        // at 0.8 s. The strong turn is then played on the copy alone, and the live board must
        // arrive at the same cells.
        GameGridController expected = *grid();
        ASSERT_TRUE(playStrongComputerTurn(expected));
        seconds(kComputerTurnSeconds);
        EXPECT_EQ(grid()->getCells(), expected.getCells()) << turn;
        // Equal cells are not enough: copies from two different neighbours to the same target
        // leave the same board, and only the stored move tells them apart.
        EXPECT_EQ(grid()->lastAIMove, expected.lastAIMove) << turn;
    }
}

// Every piece sprite shows its cell's value, at rest.
void expectDrawnFromTheModel(MainGameLayer* layer) {
    GameGridController* grid = GameGridController::getInstance();
    for (int i = 0; i < grid->getCellCount(); ++i) {
        dv::Sprite* sprite = layer->getPieceSprite(i);
        // Cells without a sprite are skipped, so nothing is checked for them.
        if (sprite == nullptr) continue;
        EXPECT_EQ(sprite->getSpriteFrameName(), MainGameLayer::frameForValue(grid->getValueAtIndex(i))) << i;
        // Catches a piece left enlarged by a selection, a hint or an interrupted computer move.
        EXPECT_FLOAT_EQ(sprite->getScale(), MainGameLayer::kPieceScale) << i;
    }
}

// The mini map's marker: shown and where, or hidden.
std::pair<bool, dv::Vec2> markerOf(MainScene* scene) {
    HexaDrawNode* marker = scene->getChildByName<MiniMapLayer>("maplayer")->getHitMarker();
    // A hidden marker is reported with a zero position, so two hidden states compare equal
    // wherever the node was last put.
    return {marker->isVisible(), marker->isVisible() ? marker->getPosition() : dv::Vec2()};
}

// Level 1 with the first-run guide on: its picks draw from the random generator too. Each
// undo gives the turn as it began (board, random state, white's moves, every sprite at rest,
// the mini map's marker as the match showed it then); forward again, the same answers.
TEST_F(OptionsMatchTest, UndoBackToTheFirstMoveAndForwardAgainGivesTheSameAnswers) {
    restart(640, 1136, /*firstRun=*/true);
    setOptions([](GameOptions& o) { o.undo = true; });
    MainGameLayer* layer = openMatchScene(1);
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(match->getUndoItem(), nullptr);
    EXPECT_FALSE(layer->undo());  // nothing to take back yet

    // The first four fields are taken before white's taps, the rest during and after the turn. An
    // undo is compared with the first group, the replay with the second.
    struct Turn {
        std::vector<int> before;
        MatchState::RandomState random;
        int movesMade;
        std::pair<bool, dv::Vec2> marker;
        int from, to;
        std::vector<int> after;
        std::optional<LWFindIndexItem> answer;
    };
    std::vector<Turn> played;
    for (int t = 0; t < 6 && layer->getPhase() == MatchPhase::Player; ++t) {
        Turn turn{grid()->getCells(),
                  GameManager::randomState(),
                  layer->getPlayerMovesMade(),
                  markerOf(match),
                  -1,
                  -1,
                  {},
                  {}};
        const auto white = findSolutionForPlayer(*grid(), layer->getPlayerMovesMade());
        ASSERT_TRUE(white);
        turn.from = white->fromIndex;
        turn.to = white->toIndex;
        playerMove(layer, turn.from, turn.to);
        // Waits for the end of the blink and not just for the turn, because the marker read at the
        // start of the next turn has to be stable.
        seconds(kMarkerRestSeconds);
        turn.after = grid()->getCells();
        turn.answer = grid()->lastAIMove;
        played.push_back(turn);
    }
    ASSERT_GE(played.size(), 4u);
    ASSERT_EQ(layer->getPhase(), MatchPhase::Player);
    // The marker is hidden before the first hit and shown later, so the undos below must restore
    // both states.
    EXPECT_FALSE(played.front().marker.first);
    EXPECT_TRUE(played.back().marker.first);

    // Goes from the newest turn to the oldest. One undo takes back white's move together with the
    // computer's answer, so six turns need six undos.
    for (auto it = played.rbegin(); it != played.rend(); ++it) {
        ASSERT_TRUE(layer->undo());
        EXPECT_EQ(grid()->getCells(), it->before) << textboard::render(*grid());
        // The picks draw from this generator, so restoring the board alone would not be enough for
        // the same answers to come again.
        EXPECT_EQ(GameManager::randomState(), it->random);
        EXPECT_EQ(layer->getPlayerMovesMade(), it->movesMade);
        EXPECT_EQ(layer->getPhase(), MatchPhase::Player);
        EXPECT_EQ(markerOf(match), it->marker);
        expectDrawnFromTheModel(layer);
    }
    EXPECT_FALSE(layer->undo());  // back at the first move

    // Replays the recorded moves without asking the search for white, so a difference can only
    // come from the state the undos restored or from the answers.
    for (const Turn& turn : played) {
        playerMove(layer, turn.from, turn.to);
        seconds(kMarkerRestSeconds);
        EXPECT_EQ(grid()->getCells(), turn.after) << textboard::render(*grid());
        EXPECT_EQ(grid()->lastAIMove, turn.answer);
    }
    EXPECT_FALSE(layer->recordsResult());
}

// What a resumed match is given: the saved match (the store's) after a hint and an undo.
TEST_F(OptionsMatchTest, HelpAndWhitesMovesComeBackWithAResumedMatch) {
    setOptions([](GameOptions& o) {
        o.hint = true;
        o.undo = true;
    });
    MainGameLayer* layer = openMatch(2);
    ASSERT_NE(layer, nullptr);
    tapCell(layer, indexAt(6, 3));
    seconds(kComputerTurnSeconds);
    for (int turn = 0; turn < 3; ++turn) {
        const auto white = findSolutionForPlayer(*grid(), layer->getPlayerMovesMade());
        ASSERT_TRUE(white);
        playerMove(layer, white->fromIndex, white->toIndex);
        seconds(kComputerTurnSeconds);
    }
    ASSERT_EQ(layer->getPhase(), MatchPhase::Player);
    ASSERT_FALSE(layer->helpWasUsed());
    // The match is already in the store at this point, with no help noted, so the flag found later
    // must come from the calls in the loop.
    EXPECT_FALSE(GameManager::matchStore().load()->helpUsed);

    struct Help {
        const char* name;
        bool (MainGameLayer::*use)();
    };
    // The order matters: the hint has already set the flag when the undo runs, so the second round
    // mainly shows that the saved cells and move count follow the board back.
    for (const Help help : {Help{"hint", &MainGameLayer::showHint}, Help{"undo", &MainGameLayer::undo}}) {
        SCOPED_TRACE(help.name);
        // The inner parentheses are needed, because a call binds more tightly than the member
        // pointer operator.
        ASSERT_TRUE((layer->*help.use)());
        const std::optional<MatchState> saved = GameManager::matchStore().load();
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->helpUsed);
        EXPECT_EQ(saved->playerMovesMade, layer->getPlayerMovesMade());

        // The game closed and started again on the saved match.
        auto resumed = MainGameLayer::create({}, nullptr, saved);
        ASSERT_NE(resumed, nullptr);
        EXPECT_TRUE(resumed->helpWasUsed());
        EXPECT_FALSE(resumed->recordsResult());
        EXPECT_EQ(resumed->getPlayerMovesMade(), layer->getPlayerMovesMade());
        // Compares the whole state, so a field lost on the way into the resumed layer fails here
        // even if no check above names it.
        EXPECT_EQ(resumed->currentMatch(), *saved);
    }
    // Opened without a saved match, the layer starts with no help used, though both options are
    // still on.
    auto fresh = MainGameLayer::create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->recordsResult());
}

TEST_F(OptionsMatchTest, UndoPressedDuringTheComputersTurnWaitsUntilItIsSettled) {
    setOptions([](GameOptions& o) { o.undo = true; });
    MainGameLayer* layer = openMatch(1);
    ASSERT_NE(layer, nullptr);
    const std::vector<int> before = grid()->getCells();
    const auto white = findSolutionForPlayer(*grid(), layer->getPlayerMovesMade());
    ASSERT_TRUE(white);
    playerMove(layer, white->fromIndex, white->toIndex);
    ASSERT_EQ(layer->getPhase(), MatchPhase::Computer);
    // True means that the request was accepted; the board is unchanged until the computer's turn
    // has ended.
    EXPECT_TRUE(layer->undo());
    EXPECT_TRUE(layer->isUndoPending());
    EXPECT_NE(grid()->getCells(), before);  // nothing taken back in the middle of the turn
    // Passes the moment when the turn is given back. The waiting undo then takes back both moves,
    // which is why the board equals the one before white's.
    seconds(kComputerTurnSeconds);
    EXPECT_FALSE(layer->isUndoPending());
    EXPECT_EQ(layer->getPhase(), MatchPhase::Player);
    EXPECT_EQ(grid()->getCells(), before);
    expectDrawnFromTheModel(layer);
}

// Black's move as the standard opponent would choose it, made by taps.
std::optional<LWFindIndexItem> blackChoice() {
    // The search leaves its result in the board's last move, so it runs on a copy to keep the live
    // match untouched.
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
    // The limit makes a match that never ends fail at the check after the loop, where it would
    // otherwise hang.
    for (int ply = 0; ply < 400 && layer->getPhase() != MatchPhase::Over; ++ply) {
        if (layer->getPhase() == MatchPhase::Player) {
            const auto white = findSolutionForPlayer(*grid(), layer->getPlayerMovesMade());
            ASSERT_TRUE(white) << ply;
            playerMove(layer, white->fromIndex, white->toIndex);
            // White's move can end the match, and then there is no black turn to check.
            if (layer->getPhase() == MatchPhase::Over) break;
            ASSERT_EQ(layer->getPhase(), MatchPhase::SecondPlayer) << ply;
            EXPECT_EQ(turnText->getString(), "Black's turn");
            // Time passes and nothing moves: the turn waits for black's taps.
            const std::vector<int> before = grid()->getCells();
            const int stepBefore = grid()->getCountStep();
            // The early plies wait past the 0.8 s at which a computer would move. The later ones
            // pass only 0.1 s, enough to step the scene but too short to reveal such a move.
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
            // Black's tapped move is kept in the same field as a computer's move.
            EXPECT_EQ(grid()->lastAIMove->toIndex, black->toIndex);
            if (layer->getPhase() != MatchPhase::Over) {
                EXPECT_EQ(turnText->getString(), "White's turn");
            }
        }
    }
    ASSERT_EQ(layer->getPhase(), MatchPhase::Over);
    EXPECT_GT(blackMoves, 10);
    // White's moves do not raise the step count: 12 black moves after the opening give 14.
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
    // The title goes by the piece counts alone: on the 61 cells of level 1, 31 white against 30
    // black reads "White Wins", and equal counts read "Draw".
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
    // Only black's placement counts as a step, so the opening is over at 1 although two pieces
    // were placed.
    EXPECT_EQ(grid()->getCountStep(), 1);
}

// With two players an undo takes back one move, the last player's, and a hint lights the
// move of the side to move; the match is saved after every move.
TEST_F(OptionsMatchTest, TwoPlayersUndoOneMoveAtATimeAndHintForTheSideToMove) {
    setOptions([](GameOptions& o) {
        o.twoPlayers = true;
        o.undo = true;
        o.hint = true;
    });
    MainGameLayer* layer = openMatchScene(1);
    ASSERT_NE(layer, nullptr);
    auto* turnText = match->getChildByName<dv::Label>("turntext");
    ASSERT_NE(turnText, nullptr);
    ASSERT_NE(match->getUndoItem(), nullptr);
    ASSERT_NE(match->getHintItem(), nullptr);
    // Under the bar, clear of the buttons beside Quit.
    EXPECT_LT(turnText->getBoundingBox().getMaxY(),
              match->getHintItem()->getParent()->convertToWorldSpace(match->getHintItem()->getBoundingBox().origin).y);

    // The phase is kept as well, because an undo of a single move also has to hand the turn back
    // to the side that made it.
    struct Ply {
        std::vector<int> before;
        MatchPhase phase;
        std::pair<bool, dv::Vec2> marker;
    };
    std::vector<Ply> plies;
    for (int ply = 0; ply < 6; ++ply) {
        SCOPED_TRACE(ply);
        plies.push_back({grid()->getCells(), layer->getPhase(), markerOf(match)});
        const bool white = layer->getPhase() == MatchPhase::Player;
        const auto move = white ? findSolutionForPlayer(*grid(), layer->getPlayerMovesMade()) : blackChoice();
        ASSERT_TRUE(move);
        ASSERT_TRUE(layer->showHint());
        EXPECT_EQ(layer->getHintSource(), move->fromIndex);
        EXPECT_EQ(layer->getHintTarget(), move->toIndex);
        playerMove(layer, move->fromIndex, move->toIndex);
        // The turn passes within the tap itself; no time has been stepped since.
        ASSERT_EQ(layer->getPhase(), white ? MatchPhase::SecondPlayer : MatchPhase::Player);
        const std::optional<MatchState> saved = GameManager::matchStore().load();
        ASSERT_TRUE(saved);
        EXPECT_TRUE(saved->twoPlayers);
        // The saved match calls white's turn Player and the second player's Black.
        EXPECT_EQ(saved->turn, white ? MatchState::Turn::Black : MatchState::Turn::Player);
        EXPECT_EQ(saved->cells, grid()->getCells());
        seconds(kMarkerRestSeconds);
    }
    EXPECT_TRUE(plies.back().marker.first);
    // Six plies need six undos here, and each one flips the turn, unlike the match against the
    // computer where one undo covers both sides.
    for (auto it = plies.rbegin(); it != plies.rend(); ++it) {
        ASSERT_TRUE(layer->undo());
        EXPECT_EQ(grid()->getCells(), it->before) << textboard::render(*grid());
        EXPECT_EQ(layer->getPhase(), it->phase);
        EXPECT_EQ(turnText->getString(), it->phase == MatchPhase::Player ? "White's turn" : "Black's turn");
        EXPECT_EQ(markerOf(match), it->marker);
        expectDrawnFromTheModel(layer);
    }
    EXPECT_FALSE(layer->undo());
}

// A two-player match left on black's turn opens as it stood and is played by two players,
// whatever the options say at the next launch.
TEST_F(OptionsMatchTest, ATwoPlayerMatchIsResumedOnBlacksTurn) {
    setOptions([](GameOptions& o) { o.twoPlayers = true; });
    MainGameLayer* layer = openMatchScene(2);
    ASSERT_NE(layer, nullptr);
    tapCell(layer, indexAt(6, 3));
    std::optional<MatchState> saved = GameManager::matchStore().load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->turn, MatchState::Turn::Black);
    saved = parseMatch(formatMatch(*saved));  // as match.txt keeps it
    ASSERT_TRUE(saved);

    // Switched off before the match is reopened, so two-player play can only come from the saved
    // match.
    setOptions([](GameOptions& o) { o.twoPlayers = false; });
    auto scene = MainScene::create({}, saved);
    ASSERT_NE(scene, nullptr);
    dv::Director::getInstance()->replaceScene(scene);
    frames(2);
    layer = scene->mainGameLayer;
    EXPECT_EQ(layer->getPhase(), MatchPhase::SecondPlayer);
    EXPECT_TRUE(layer->getMatchOptions().twoPlayers);
    auto* turnText = scene->getChildByName<dv::Label>("turntext");
    ASSERT_NE(turnText, nullptr);
    EXPECT_EQ(turnText->getString(), "Black's turn");
    // Long enough for a computer's first piece, had one been playing.
    seconds(kComputerTurnSeconds);
    EXPECT_EQ(grid()->countItems()[cell::kComputer], 0);  // no computer
    tapCell(layer, indexAt(6, 9));
    EXPECT_EQ(grid()->getValueAtIndex(indexAt(6, 9)), cell::kComputer);
    EXPECT_EQ(layer->getPhase(), MatchPhase::Player);
    EXPECT_EQ(turnText->getString(), "White's turn");
    EXPECT_EQ(GameManager::matchStore().load()->turn, MatchState::Turn::Player);
}

// Keyboard and screen reader: Undo and Hint follow Quit in the bar's order, as buttons.
TEST_F(OptionsMatchTest, UndoAndHintFollowQuitInTheKeyboardsOrder) {
    setOptions([](GameOptions& o) {
        o.undo = true;
        o.hint = true;
    });
    MainGameLayer* layer = openMatchScene(1);
    ASSERT_NE(layer, nullptr);
    auto* focus = match->getChildByName<dv::FocusGroup>("focus");
    ASSERT_NE(focus, nullptr);
    std::vector<dv::AccessibleNode> entries;
    focus->describeEntries(entries);
    std::vector<std::string> buttons;
    for (const auto& e : entries)
        if (e.role == "button") buttons.push_back(e.id + ":" + e.name);
    EXPECT_EQ(buttons, (std::vector<std::string>{"quit:Quit", "undo:Undo", "hint:Hint"}));

    const std::vector<int> before = grid()->getCells();
    const auto white = findSolutionForPlayer(*grid(), layer->getPlayerMovesMade());
    ASSERT_TRUE(white);
    playerMove(layer, white->fromIndex, white->toIndex);
    seconds(kComputerTurnSeconds);
    // Starting from a known button makes each Tab below land on a predictable one.
    ASSERT_TRUE(focus->focus("quit"));
    dv::input::key(dv::KeyCode::TAB);
    frames(1);
    EXPECT_EQ(focus->focusedId(), "undo");
    dv::input::key(dv::KeyCode::ENTER);
    frames(1);
    EXPECT_EQ(grid()->getCells(), before);
    dv::input::key(dv::KeyCode::TAB);
    frames(1);
    EXPECT_EQ(focus->focusedId(), "hint");
    dv::input::key(dv::KeyCode::SPACE);
    frames(1);
    // The undo restored both the position and the count of white's moves, so the search finds the
    // move it found before the turn was played.
    EXPECT_EQ(layer->getHintSource(), white->fromIndex);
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
    // Showing the line does not mark it as done; only placing the first piece does.
    layer = reopen(2);  // left before placing: the line comes again
    ASSERT_NE(match->getChildByName("placementtip"), nullptr);
    tapCell(layer, indexAt(6, 3));
    // The line is gone within the tap, before any frame has passed.
    EXPECT_EQ(match->getChildByName("placementtip"), nullptr);
    EXPECT_TRUE(options::current().levelTwoTipShown);
    EXPECT_TRUE(std::filesystem::exists(optionsPath(writable)));

    reopen(2);
    EXPECT_EQ(match->getChildByName("placementtip"), nullptr);
}

}  // namespace
}  // namespace game_test
