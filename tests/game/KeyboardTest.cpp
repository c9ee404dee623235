// The game by keyboard and screen reader: the board's cursor (start, steps, Enter as a tap,
// the back key, panning), the accessible names of the level selection and the board, the
// announcements of an exchange, and a whole level-1 match won with keys alone.
#include <map>

#include "GameFixture.h"
#include "Layers/BoardAccess.h"
#include "Layers/GameOverLayer.h"
#include "MatchHelpers.h"
#include "PlayerSearch.h"

namespace game_test {
namespace {

class BoardCursorTest : public GameTest {
protected:
    void key(int code) {
        dv::input::key(code);
        frames(1);
    }
    // A match scene of level 1 past its opening with the position `board` (TextBoard.h).
    MainGameLayer* boardWith(const char* board) {
        MainGameLayer* layer = openMatchScene(1);
        setBoard(layer, board);
        return layer;
    }
};

TEST_F(BoardCursorTest, NoCursorUntilAKeyThenOnTheLowestWhitePiece) {
    MainGameLayer* layer = boardWith(R"(
            . . . . .
           . . . . . .
          . . . w . . .
         . . . . . . . .
        . . . . . . . . .
         . . . . . . . .
          . . . w . . .
           . . . . . .
            . . . . .
    )");
    frames(2);
    EXPECT_FALSE(layer->isCursorShown());
    key(dv::KeyCode::RIGHT);  // the first key shows the cursor where it starts
    EXPECT_TRUE(layer->isCursorShown());
    EXPECT_EQ(layer->getCursorIndex(), indexAt(2, 5));
    EXPECT_EQ(layer->getSelectedIndex(), -1);

    tap({600, 150});  // off the board: the tap hides the cursor
    EXPECT_FALSE(layer->isCursorShown());
}

TEST_F(BoardCursorTest, EmptyBoardStartsOnTheCentre) {
    MainGameLayer* layer = openMatchScene(1);
    clearBoard(layer);
    EXPECT_EQ(layer->startCursorIndex(), indexAt(4, 4));
}

TEST_F(BoardCursorTest, ArrowsStepByRowAndColumnAndStopAtTheHexagon) {
    MainGameLayer* layer = boardWith(R"(
            . . . . .
           . . . . . .
          . . . . . . .
         . . . . . . . .
        . . . . w . . . .
         . . . . . . . .
          . . . . . . .
           . . . . . .
            . . . . .
    )");
    struct Step {
        int key;
        int row, column;  // where the cursor is after the key
    };
    // Up is the row drawn above (row + 1). The top row's cells are columns 0 to 4: from
    // (8, 4) a step right leaves the hexagon, and so does a step up.
    const Step steps[] = {{dv::KeyCode::TAB, 4, 4},  // shows it
                          {dv::KeyCode::UP, 5, 4},   {dv::KeyCode::UP, 6, 4},   {dv::KeyCode::UP, 7, 4},
                          {dv::KeyCode::UP, 8, 4},   {dv::KeyCode::UP, 8, 4},   {dv::KeyCode::RIGHT, 8, 4},
                          {dv::KeyCode::LEFT, 8, 3}, {dv::KeyCode::DOWN, 7, 3}, {dv::KeyCode::RIGHT, 7, 4}};
    for (const Step& s : steps) {
        key(s.key);
        EXPECT_EQ(layer->getCursorIndex(), indexAt(s.row, s.column)) << "key " << s.key;
    }
    EXPECT_TRUE(layer->isCursorShown());
}

TEST_F(BoardCursorTest, EnterActsAsATapAndTheBackKeyFirstDropsTheSelection) {
    // The black piece at (0, 8): the match goes on after the move.
    MainGameLayer* layer = boardWith(R"(
            . . . . .
           . . . . . .
          . . . . . . .
         . . . . . . . .
        . . . . w . . . .
         . . . . . . . .
          . . . . . . .
           . . . . . .
            . . . . b
    )");
    const int piece = indexAt(4, 4);
    key(dv::KeyCode::TAB);
    key(dv::KeyCode::ENTER);  // on the piece: selected, its targets lit
    EXPECT_EQ(layer->getSelectedIndex(), piece);
    EXPECT_EQ(layer->getHighlightedTargets().size(), 18u);
    EXPECT_EQ(layer->getCursorIndex(), piece);  // the cursor stays

    dv::input::keyBack();
    frames(2);
    EXPECT_EQ(layer->getSelectedIndex(), -1);
    EXPECT_TRUE(layer->getHighlightedTargets().empty());
    EXPECT_EQ(match, dynamic_cast<MainScene*>(running()));

    key(dv::KeyCode::SPACE);  // selected again; then a copy one cell right
    key(dv::KeyCode::RIGHT);
    key(dv::KeyCode::ENTER);
    EXPECT_EQ(grid()->getValueAtIndex(indexAt(4, 5)), cell::kPlayer);
    EXPECT_EQ(grid()->getValueAtIndex(piece), cell::kPlayer);
    EXPECT_EQ(layer->getPhase(), MatchPhase::Computer);
    EXPECT_EQ(layer->getCursorIndex(), indexAt(4, 5));
}

TEST_F(BoardCursorTest, TheBoardPansToKeepTheCursorOnTheScreen) {
    MainGameLayer* layer = boardWith(R"(
            . . . . .
           . . . . . .
          . . . . . . .
         . . . . . . . .
        w . . . . . . . .
         . . . . . . . .
          . . . . . . .
           . . . . . .
            . . . . .
    )");
    layer->setScale(2.0f);  // zoomed in: the left corner is off the screen
    layer->setPosition(layer->getPosition() + dv::Vec2(-300, 0));
    key(dv::KeyCode::TAB);
    const dv::Vec2 at = screenPoint(layer, indexAt(4, 0));
    EXPECT_GE(at.x, 0.0f);
    EXPECT_LE(at.x, 640.0f);
}

TEST_F(BoardCursorTest, TheGridNamesCellsAndTargets) {
    MainGameLayer* layer = boardWith(R"(
            . . . . .
           . . . . . .
          . . . . . . .
         . . . . . . . .
        . . . . w . b . .
         . . . . . . . .
          . . . . . . .
           . . . . . .
            . . . . .
    )");
    const int piece = indexAt(4, 4);
    tapCell(layer, piece);
    std::vector<dv::AccessibleNode> items;
    layer->focusTarget().describe(items);
    ASSERT_EQ(items.size(), 1u);
    const dv::AccessibleNode& board = items[0];
    EXPECT_EQ(board.role, "grid");
    ASSERT_EQ(board.children.size(), 9u);  // rows, the top one (row 9) first
    EXPECT_EQ(board.children[0].children.size(), 5u);
    std::map<std::string, std::string> names;  // id -> name
    for (const auto& row : board.children)
        for (const auto& c : row.children) names[c.id] = c.name;
    EXPECT_EQ(names.size(), 61u);
    EXPECT_EQ(names["board/" + std::to_string(piece)], "row 5, column 5: white, selected");
    EXPECT_EQ(names["board/" + std::to_string(indexAt(4, 5))], "row 5, column 6: empty, copy target");
    EXPECT_EQ(names["board/" + std::to_string(indexAt(4, 6))], "row 5, column 7: black");
    EXPECT_EQ(names["board/" + std::to_string(indexAt(2, 4))], "row 3, column 5: empty, jump target");
    EXPECT_EQ(names["board/" + std::to_string(indexAt(0, 4))], "row 1, column 5: empty");
}

TEST_F(BoardCursorTest, AnExchangeIsAnnouncedInOneSentence) {
    std::vector<std::string> said;
    dv::accessibility::setObserver(
        {[](const dv::AccessibleTree&) {}, [&](const std::string& t) { said.push_back(t); }});
    // The black piece at (2, 3) is next to the jump's target, the one at (0, 8) far away.
    MainGameLayer* layer = boardWith(R"(
            . . . . .
           . . . . . .
          . . . . . . .
         . . . . . . . .
        . . . . w . . . .
         . . . . . . . .
          . b . . . . .
           . . . . . .
            . . . . b
    )");
    tapCell(layer, indexAt(4, 4));
    tapCell(layer, indexAt(2, 4));  // a jump two rows down, taking the piece at (2, 3)
    seconds(2.0);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("You jumped to row 3, column 5 and took 1. The computer ", 0), 0u) << said[0];
    EXPECT_NE(said[0].find(". White "), std::string::npos) << said[0];
}

// The sentences, case by case.
TEST(BoardWords, MovesScoresAndResults) {
    LWFindIndexItem copy;
    copy.fromIndex = 20;
    copy.toIndex = 21;
    copy.isCopy = true;
    LWFindIndexItem jump = copy;
    jump.toIndex = 40;
    jump.isCopy = false;
    using board_access::Side;
    struct Case {
        std::string said, expected;
    };
    const Case cases[] = {
        {board_access::moveSentence(Side::Player, copy, false, 2, 9), "You copied to row 3, column 4 and took 2."},
        {board_access::moveSentence(Side::Computer, jump, false, 3, 9),
         "The computer jumped to row 5, column 5 and took 3."},
        {board_access::moveSentence(Side::Player, jump, true, 0, 9), "You placed your first piece on row 5, column 5."},
        {board_access::moveSentence(Side::Computer, copy, true, 0, 9),
         "The computer placed its first piece on row 3, column 4."},
        {board_access::scoresSentence(12, 10), "White 12, black 10."},
        {board_access::resultSentence(result::kPlayerWins, 31, 0), "You win. White 31, black 0."},
        {board_access::resultSentence(result::kComputerWins, 3, 40), "You lose. White 3, black 40."},
        {board_access::resultSentence(result::kDraw, 20, 20), "A draw. White 20, black 20."},
    };
    for (const Case& c : cases) EXPECT_EQ(c.said, c.expected);
}

}  // namespace
}  // namespace game_test

namespace scenes_test {
namespace {

class KeyboardGameTest : public MatchSceneTest {
protected:
    void key(int code, int after = 1) {
        dv::input::key(code);
        frames(after);
    }
    void cursorTo(MainGameLayer* layer, int index) {
        for (int k : testsupport::arrowKeysBetween(*layer, layer->getCursorIndex(), index)) key(k);
        ASSERT_EQ(layer->getCursorIndex(), index);
    }
};

TEST_F(KeyboardGameTest, TheLevelSelectionIsNamedInItsFocusOrder) {
    storeProgress(2, 31);
    dv::AccessibleTree tree;
    dv::accessibility::setObserver({[&](const dv::AccessibleTree& t) { tree = t; }, {}});
    launch();
    std::vector<std::string> buttons;
    for (const auto& item : tree.items)
        if (item.role == "button") buttons.push_back(item.id + ": " + item.name);
    EXPECT_EQ(buttons, (std::vector<std::string>{"level-1: Level 1, best score 31", "level-2: Level 2, best score 31",
                                                 "level-3: Level 3, locked", "level-4: Level 4, locked",
                                                 "leaderboard: Leaderboard", "rate: Rate Dravolin",
                                                 "how-to-play: How to play", "options: Options"}));
    EXPECT_EQ(tree.focused, "");
    key(dv::KeyCode::TAB);
    EXPECT_EQ(tree.focused, "level-1");
    key(dv::KeyCode::DOWN);
    key(dv::KeyCode::RIGHT);
    EXPECT_EQ(tree.focused, "level-4");
    key(dv::KeyCode::DOWN);
    EXPECT_EQ(tree.focused, "rate");
}

TEST_F(KeyboardGameTest, AWholeLevelOneMatchWonWithKeysAlone) {
    std::vector<std::string> said;
    dv::accessibility::setObserver(
        {[](const dv::AccessibleTree&) {}, [&](const std::string& t) { said.push_back(t); }});
    launch();
    key(dv::KeyCode::TAB);    // level 1
    key(dv::KeyCode::ENTER);  // opens it
    frames(kFadeFrames);
    auto* scene = runningAs<MainScene>();
    ASSERT_NE(scene, nullptr);
    MainGameLayer* layer = scene->mainGameLayer;
    EXPECT_TRUE(layer->isCursorShown());  // the keyboard opened it: the cursor is there at once
    for (int moves = 0; moves < 200 && overlayOf(scene) == nullptr; ++moves) {
        auto move = testsupport::choosePlayerMove(true);
        ASSERT_TRUE(move.has_value());
        cursorTo(layer, move->from);
        key(dv::KeyCode::ENTER);
        cursorTo(layer, move->to);
        key(dv::KeyCode::SPACE);
        seconds(2.0);
    }
    ASSERT_NE(overlayOf(scene), nullptr);
    EXPECT_TRUE(has("user win"));
    EXPECT_EQ(GameManager::getInstance()->getHighestLevel(), 2);
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back().rfind("You win. White ", 0), 0u) << said.back();
    EXPECT_EQ(said.front().rfind("You copied to row ", 0), 0u) << said.front();

    // The overlay takes the focus; its next-level button opens level 2, whose empty board
    // takes the first piece on the centre cell where the cursor starts.
    seconds(1.5);
    auto* focus = dynamic_cast<dv::FocusGroup*>(overlayOf(scene)->getChildByName("focus"));
    ASSERT_NE(focus, nullptr);
    EXPECT_TRUE(focus->isFocusShown());
    EXPECT_FALSE(layer->isCursorShown());
    for (int tabs = 0; tabs < 5 && focus->focusedId() != "overlay-next"; ++tabs) key(dv::KeyCode::TAB);
    ASSERT_EQ(focus->focusedId(), "overlay-next");
    key(dv::KeyCode::ENTER);
    frames(kFadeFrames);
    auto* next = runningAs<MainScene>();
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, scene);
    EXPECT_EQ(next->mainGameLayer->getCursorIndex(), next->mainGameLayer->startCursorIndex());
    key(dv::KeyCode::ENTER);
    seconds(2.0);
    EXPECT_EQ(said.back().rfind("You placed your first piece on row 7, column 7. The computer placed its first piece "
                                "on row ",
                                0),
              0u)
        << said.back();
}

}  // namespace
}  // namespace scenes_test
