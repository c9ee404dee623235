// The match controller of the board layer: selection and targets, the first placement,
// the computer's two-step turn, the end of a match by each rule and the first-run guide.
#include <gmock/gmock.h>

#include "GameFixture.h"
#include "Scenes/LevelScene.h"

namespace game_test {
namespace {

using ::testing::Contains;

class MatchControllerTest : public GameTest {
protected:
    // A match of level 1 past its opening with the position `board` (TextBoard.h).
    MainGameLayer* openBoard(const char* board) {
        MainGameLayer* layer = openMatch(1);
        setBoard(layer, board);
        return layer;
    }
    static int centre() { return indexAt(4, 4); }
};

TEST_F(MatchControllerTest, SelectionShowsRingOneAndRingTwoTargets) {
    MainGameLayer* layer = openBoard(R"(
            . . . . .
           . . . . . .
          . . . . . . .
         . . . . . . . .
        . . . . w b . . .
         . . . . . . . .
          . . b . . . .
           . . . . . .
            . . . . .
    )");
    const int blocker = indexAt(4, 5);   // ring 1, taken by a black piece
    const int farBlack = indexAt(2, 4);  // ring 2, taken too

    tapCell(layer, centre());
    EXPECT_EQ(layer->getSelectedIndex(), centre());
    EXPECT_FLOAT_EQ(layer->getPieceSprite(centre())->getScale(), 1.32f);
    ASSERT_EQ(layer->getHighlightedTargets().size(), 5u + 11u);
    for (int i : grid()->getRound1(centre())) {
        if (i >= 0) {
            EXPECT_EQ(frameOf(layer, i), "lv1") << i;
        }
    }
    for (int i : grid()->getRound2(centre())) {
        if (i >= 0) {
            EXPECT_EQ(frameOf(layer, i), "lv2") << i;
        }
    }
    EXPECT_EQ(frameOf(layer, blocker), "black");
    EXPECT_EQ(frameOf(layer, farBlack), "black");

    // A black piece and a cell three rings away change nothing.
    for (int ignored : {blocker, indexAt(1, 4)}) {
        tapCell(layer, ignored);
        EXPECT_EQ(layer->getSelectedIndex(), centre());
        EXPECT_EQ(layer->getHighlightedTargets().size(), 16u);
        EXPECT_EQ(frameOf(layer, indexAt(3, 4)), "lv1");
        EXPECT_TRUE(layer->isPlayerTurn());
    }

    // Another white piece takes the selection; the targets follow it.
    const int other = indexAt(6, 2);
    setCell(layer, other, cell::kPlayer);
    tapCell(layer, other);
    EXPECT_EQ(layer->getSelectedIndex(), other);
    EXPECT_FLOAT_EQ(layer->getPieceSprite(centre())->getScale(), 1.1f);
    EXPECT_FLOAT_EQ(layer->getPieceSprite(other)->getScale(), 1.32f);
    EXPECT_EQ(frameOf(layer, indexAt(3, 4)), "empty");  // a target of the old selection only
    EXPECT_EQ(frameOf(layer, indexAt(6, 3)), "lv1");
}

TEST_F(MatchControllerTest, CopyKeepsTheSourceAndJumpEmptiesIt) {
    struct Case {
        int targetColumn;  // on the centre's row
        int sourceValue;
    };
    for (const Case c : {Case{5, cell::kPlayer}, Case{6, cell::kEmpty}}) {
        SCOPED_TRACE(c.targetColumn);
        restart(640, 1136);
        MainGameLayer* layer = openBoard(kCentreAndFarBlack);  // the match goes on after the move
        const int target = indexAt(4, c.targetColumn);
        tapCell(layer, centre());
        tapCell(layer, target);
        EXPECT_EQ(grid()->getValueAtIndex(centre()), c.sourceValue);
        EXPECT_EQ(grid()->getValueAtIndex(target), cell::kPlayer);
        EXPECT_EQ(frameOf(layer, centre()), c.sourceValue == cell::kPlayer ? "white" : "empty");
        EXPECT_EQ(frameOf(layer, target), "white");
        EXPECT_FALSE(layer->isPlayerTurn());
        EXPECT_EQ(layer->getSelectedIndex(), -1);
        EXPECT_TRUE(layer->getHighlightedTargets().empty());
        EXPECT_FLOAT_EQ(layer->getPieceSprite(centre())->getScale(), 1.1f);
        EXPECT_EQ(reported.white, c.sourceValue ? 2 : 1);
    }
}

// The computer's move is applied at exactly 0.8 s (frame 48) and animated, with the turn
// given back, at 1.2 s (frame 72) after the player's move.
TEST_F(MatchControllerTest, ComputerTurnAtFrame48AndFrame72) {
    // The black piece at (1, 8) is too far to take both white pieces.
    MainGameLayer* layer = openBoard(R"(
            . . . . .
           . . . . . .
          . . . . . . .
         . . . . . . . .
        . . . . w . . . .
         . . . . . . . .
          . . . . . . .
           . . . . . b
            . . . . .
    )");
    tapCell(layer, centre());
    tapCell(layer, indexAt(3, 4));
    const int stepsBefore = grid()->getCountStep();

    frames(47);
    EXPECT_EQ(grid()->getCountStep(), stepsBefore);
    frames(1);
    ASSERT_EQ(grid()->getCountStep(), stepsBefore + 1);
    ASSERT_TRUE(grid()->lastAIMove);
    const LWFindIndexItem move = *grid()->lastAIMove;
    EXPECT_EQ(grid()->getValueAtIndex(move.toIndex), cell::kComputer);  // model updated at once
    EXPECT_EQ(frameOf(layer, move.toIndex), "lv2");                     // preview
    EXPECT_FALSE(layer->isPlayerTurn());
    EXPECT_EQ(layer->getComputerMoveCells().front().index, move.isCopy ? move.toIndex : move.fromIndex);

    frames(6);  // the source piece has grown over 0.1 s
    EXPECT_FLOAT_EQ(layer->getPieceSprite(move.fromIndex)->getScale(), 1.32f);
    frames(17);
    EXPECT_FALSE(layer->isPlayerTurn());
    frames(1);
    EXPECT_TRUE(layer->isPlayerTurn());
    EXPECT_FLOAT_EQ(layer->getPieceSprite(move.fromIndex)->getScale(), 1.1f);
    EXPECT_EQ(frameOf(layer, move.toIndex), "black");
    const PieceCounts counts = grid()->countItems();
    EXPECT_EQ(reported.black, counts[1]);
    const int gained = static_cast<int>(layer->getComputerMoveCells().size()) - (move.isCopy ? 0 : 1);
    EXPECT_EQ(reported.hits, (std::vector<std::pair<int, int>>{{move.toIndex, gained}}));
}

TEST_F(MatchControllerTest, TapsWaitWhileTheComputerPlays) {
    MainGameLayer* layer = openBoard(kCentreAndFarBlack);
    tapCell(layer, centre());
    tapCell(layer, indexAt(3, 4));
    tapCell(layer, centre());  // the computer's turn: ignored
    EXPECT_EQ(layer->getSelectedIndex(), -1);
    frames(80);
    tapCell(layer, centre());
    EXPECT_EQ(layer->getSelectedIndex(), centre());
}

// Levels 2 to 4 start empty: the first tap on an empty cell places a white piece, and the
// computer answers 0.8 s later with its first piece, shown in place.
TEST_F(MatchControllerTest, FirstPlacementOnLevelsTwoToFour) {
    for (int level : {2, 3, 4}) {
        SCOPED_TRACE(level);
        restart(640, 1136);
        MainGameLayer* layer = openMatch(level);
        ASSERT_EQ(grid()->getCountStep(), 0);
        const int size = grid()->getRow();
        ASSERT_EQ(grid()->countItems()[0], 3 * (size / 2 + 1) * (size / 2) + 1);

        // Outside the hexagon (row 0, column 0) nothing happens.
        tapCell(layer, indexAt(0, 0));
        EXPECT_TRUE(layer->isPlayerTurn());

        const int cellIndex = indexAt(size / 2, size / 2);
        tapCell(layer, cellIndex);
        EXPECT_EQ(grid()->getValueAtIndex(cellIndex), cell::kPlayer);
        EXPECT_EQ(frameOf(layer, cellIndex), "white");
        EXPECT_FALSE(layer->isPlayerTurn());
        ASSERT_TRUE(grid()->lastPlayerMove);
        EXPECT_EQ(*grid()->lastPlayerMove, LWFindIndexItem::create(cellIndex, cellIndex, 1));
        EXPECT_EQ(reported.white, 1);

        frames(47);
        EXPECT_EQ(grid()->getCountStep(), 0);
        frames(1);
        ASSERT_EQ(grid()->getCountStep(), 1);
        const LWFindIndexItem move = *grid()->lastAIMove;
        EXPECT_NE(frameOf(layer, move.toIndex), "lv2");  // no preview on the first move
        frames(24);
        EXPECT_TRUE(layer->isPlayerTurn());
        dv::Sprite* piece = layer->getPieceSprite(move.toIndex);
        EXPECT_EQ(piece->getSpriteFrameName(), "black");
        EXPECT_EQ(piece->getPosition(), boardPoint(move.toIndex));  // no slide
        EXPECT_EQ(reported.black, 1);
    }
}

TEST_F(MatchControllerTest, FirstTapOnAnOccupiedCellDoesNothing) {
    MainGameLayer* layer = openMatch(2);
    setBoard(layer, R"(
              . . . . . . .
             . . . . . . . .
            . . . . . . . . .
           . . . . . . . . . .
          . . . . . . . . . . .
         . . . . . . . . . . . .
        . . . . . . b . . . . . .
         . . . . . . . . . . . .
          . . . . . . . . . . .
           . . . . . . . . . .
            . . . . . . . . .
             . . . . . . . .
              . . . . . . .
    )",
             /*countStep=*/0);  // still the opening: the first tap places a piece
    const int taken = indexAt(6, 6);
    tapCell(layer, taken);
    EXPECT_TRUE(layer->isPlayerTurn());
    EXPECT_EQ(grid()->getValueAtIndex(taken), cell::kComputer);
    EXPECT_FALSE(grid()->lastPlayerMove);
}

// A layer given a board of its own loads the level into it and plays on it: the first
// placement and the computer's answer land there, and the instance keeps its position.
TEST_F(MatchControllerTest, PlaysOnTheBoardItIsGiven) {
    grid()->loadEmptyBoard(4);
    const std::vector<int> instance = grid()->getCells();
    GameManager::getInstance()->selectCurrentLevel(2);
    GameGridController board;
    auto layer = MainGameLayer::create({}, &board);
    ASSERT_NE(layer, nullptr);
    auto scene = dv::Scene::create();
    scene->addChild(layer);
    show(scene);
    ASSERT_EQ(layer->getGrid(), &board);
    ASSERT_EQ(board.getRow(), 13);  // level 2

    const int centre = 6 * 13 + 6;
    const BoardPoint p = board.pointFromIndex(centre);
    tap(layer->convertToWorldSpace({p.x, p.y}));
    EXPECT_EQ(board.getValueAtIndex(centre), cell::kPlayer);
    EXPECT_EQ(layer->getPieceSprite(centre)->getSpriteFrameName(), "white");
    frames(48);
    EXPECT_EQ(board.getCountStep(), 1);
    EXPECT_EQ(board.countItems(), (PieceCounts{board.countItems()[0], 1, 1}));
    EXPECT_EQ(grid()->getCells(), instance);
}

// The player takes the last black piece: code 2 at once, no computer turn.
TEST_F(MatchControllerTest, TakingTheLastBlackPieceWinsAtOnce) {
    MainGameLayer* layer = openBoard(R"(
            . . . . .
           . . . . . .
          . . . . . . .
         . . . . . . . .
        . . . . w . . . .
         . . . . . . . .
          . . b . . . .
           . . . . . .
            . . . . .
    )");
    tapCell(layer, centre());
    clearLines();
    tapCell(layer, indexAt(3, 4));  // converts the only black piece
    EXPECT_EQ(count("user win"), 1);
    EXPECT_TRUE(has("sound getpoint.wav"));
    EXPECT_TRUE(has("host showAd"));
    EXPECT_EQ(layer->getPhase(), MatchPhase::Over);
    EXPECT_FALSE(layer->isPlayerTurn());
    const int steps = grid()->getCountStep();
    frames(120);
    EXPECT_EQ(grid()->getCountStep(), steps);
    EXPECT_EQ(grid()->countItems()[1], 0);
    EXPECT_FALSE(layer->isPlayerTurn());
    const int white = grid()->countItems()[2];
    EXPECT_EQ(reported.gameOvers, (std::vector<GameOverReport>{{true, white, 1}}));
}

// A computer move that leaves the player without a move ends the match in AiDoRun, the
// result decided by the counts: the board is full after the computer's only move.
TEST_F(MatchControllerTest, ComputerMoveThatBlocksThePlayerIsDecidedByCounts) {
    struct Case {
        const char* line;  // the result
        bool won;
        const char* board;  // almost every cell of one side
    };
    // The player copies from (6, 2) to (6, 3); the computer's only moves fill (2, 6).
    const Case cases[] = {
        {"ai win", false, R"(
                b b b b b
               b b b b b b
              b b w . b b b
             b b b b b b b b
            b b b b b b b b b
             b b b b b b b b
              b b b b . b b
               b b b b b b
                b b b b b
        )"},
        {"user win", true, R"(
                w w w w w
               w w w w w w
              w w w . w w w
             w w w w w w w w
            w w w w w w w w w
             w w w w w w w w
              w w w b . w w
               w w w w w w
                w w w w w
        )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        restart(640, 1136);
        MainGameLayer* layer = openMatch(1);
        setBoard(layer, c.board, 5);
        const int from = indexAt(6, 2), to = indexAt(6, 3), last = indexAt(2, 6);
        grid()->lastAIMove = LWFindIndexItem::create(indexAt(1, 6), indexAt(1, 6), 1);

        tapCell(layer, from);
        clearLines();
        tapCell(layer, to);
        EXPECT_FALSE(has(c.line));
        EXPECT_EQ(layer->getPhase(), MatchPhase::Computer);
        frames(48 + 23);
        EXPECT_FALSE(has(c.line));
        EXPECT_EQ(grid()->getValueAtIndex(last), cell::kComputer);
        frames(1);
        EXPECT_EQ(count(c.line), 1);
        EXPECT_EQ(grid()->countItems()[0], 0);
        EXPECT_EQ(layer->getPhase(), MatchPhase::Over);
        EXPECT_FALSE(layer->isPlayerTurn());
        ASSERT_EQ(reported.gameOvers.size(), 1u);
        EXPECT_EQ(reported.gameOvers[0].won, c.won);
        EXPECT_EQ(reported.gameOvers[0].score, grid()->countItems()[2]);
    }
}

// Each result code: its log line, its sound, and "won" only for code 2 (a draw is a loss
// for the overlay: nothing is unlocked), with the white count and the level.
TEST_F(MatchControllerTest, StopGameWithEachCode) {
    struct Case {
        int code;
        const char* line;
        const char* sound;
        bool won;
    };
    for (const Case c : {Case{2, "user win", "sound getpoint.wav", true}, Case{1, "ai win", "sound hitwall.wav", false},
                         Case{0, "user draw", "sound hitwall.wav", false}}) {
        SCOPED_TRACE(c.code);
        restart(640, 1136);
        MainGameLayer* layer = openMatch(1);
        clearLines();
        layer->stopGameWithCode(c.code);
        EXPECT_EQ(count(c.line), 1);
        EXPECT_EQ(count(c.sound), 1);
        EXPECT_EQ(count("host showAd"), 1);
        EXPECT_FALSE(layer->isPlayerTurn());
        EXPECT_EQ(reported.gameOvers, (std::vector<GameOverReport>{{c.won, grid()->countItems()[2], 1}}));
    }
}

// A computer that cannot move at all gives the turn back instead of hanging.
TEST_F(MatchControllerTest, ComputerWithoutAnyMoveGivesTheTurnBack) {
    MainGameLayer* layer = openMatch(1);
    // Every cell within 2 of the computer's only piece, (0, 8), is taken.
    setBoard(layer, R"(
            w w w w w
           w w w w w .
          w w w w w w w
         w w w w w w w w
        w w w w . w w w w
         w w w w w w w w
          w w w w w w w
           w w w w w w
            w w w w b
    )");
    ASSERT_EQ(grid()->getValueAtIndex(indexAt(0, 8)), cell::kComputer);
    ASSERT_EQ(grid()->getValueAtIndex(indexAt(7, 5)), cell::kEmpty);
    grid()->lastAIMove = LWFindIndexItem::create(indexAt(0, 8), indexAt(0, 8), 1);
    clearLines();
    layer->AiWillContinuePlay();
    EXPECT_TRUE(has("###### No found solution STOP"));
    EXPECT_TRUE(layer->isPlayerTurn());
    EXPECT_EQ(grid()->getValueAtIndex(indexAt(0, 8)), cell::kComputer);
}

TEST_F(MatchControllerTest, GuidePointerOnAFirstRun) {
    restart(640, 1136, /*firstRun=*/true);
    MainGameLayer* layer = openMatch(1);
    dv::Sprite* pointer = layer->getGuidePointer();
    ASSERT_NE(pointer, nullptr);
    ASSERT_TRUE(grid()->lastPlayerMove);
    const int start = grid()->lastPlayerMove->toIndex;
    EXPECT_EQ(pointer->getPosition(), boardPoint(start));
    EXPECT_EQ(pointer->getLocalZOrder(), 2000);
    EXPECT_GT(pointer->getNumberOfRunningActions(), 0u);

    auto targetPositions = [&] {
        std::vector<dv::Vec2> positions;
        for (const auto& sprite : layer->getHighlightedTargets()) positions.push_back(sprite->getPosition());
        return positions;
    };
    for (int showing = 1; showing <= 2; ++showing) {
        tapCell(layer, start);
        EXPECT_EQ(layer->getGuideShowCount(), showing);
        EXPECT_THAT(targetPositions(), Contains(pointer->getPosition()));
        EXPECT_GT(pointer->getNumberOfRunningActions(), 0u);
    }
    // The third selection leaves the pointer where it is.
    const dv::Vec2 parked(-500, -500);
    pointer->setPosition(parked);
    tapCell(layer, start);
    EXPECT_EQ(layer->getGuideShowCount(), 3);
    EXPECT_EQ(pointer->getPosition(), parked);

    // The move hides it and clears the stored first-run flag.
    int moveTo = -1;
    for (int i : grid()->getRound1(start)) {
        if (moveTo < 0 && i >= 0) moveTo = i;
    }
    ASSERT_GE(moveTo, 0);
    tapCell(layer, moveTo);
    EXPECT_FALSE(pointer->isVisible());
    EXPECT_EQ(pointer->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(GameManager::getInstance()->gameFirstRun());
    EXPECT_FALSE(dv::UserDefault::getInstance()->getBoolForKey("runatfirsttime", true));
}

TEST_F(MatchControllerTest, NoGuidePointerAfterTheFirstRun) {
    MainGameLayer* layer = openMatch(1);
    EXPECT_EQ(layer->getGuidePointer(), nullptr);
    restart(640, 1136, /*firstRun=*/true);
    layer = openMatch(3);  // starts empty: nothing to point at
    EXPECT_EQ(layer->getGuidePointer(), nullptr);
}

TEST_F(MatchControllerTest, ReplayReplacesTheMatchSceneBehindAFade) {
    MainGameLayer* layer = openMatchScene(1);
    MainScene* first = match;
    ASSERT_NE(layer, nullptr);
    first->replayCurrentLevel();
    frames(14);
    EXPECT_TRUE(dv::Director::getInstance()->isInTransition());
    frames(26);
    auto* next = dynamic_cast<MainScene*>(running());
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, first);
    EXPECT_EQ(dv::Director::getInstance()->getSceneStackSize(), 1u);
    ASSERT_NE(next->mainGameLayer, nullptr);
    EXPECT_TRUE(next->mainGameLayer->isPlayerTurn());
    EXPECT_EQ(grid()->getCountStep(), 2);  // a fresh level-1 opening
}

// The back key asks the host to leave; the layer itself plays nothing and stays.
TEST_F(MatchControllerTest, BackKeyAsksToLeave) {
    MainGameLayer* layer = openMatch(1);
    ASSERT_NE(layer, nullptr);
    clearLines();
    dv::input::keyBack();
    frames(3);
    EXPECT_EQ(reported.leaves, 1);
    EXPECT_EQ(count("sound tap.wav"), 0);
}

}  // namespace
}  // namespace game_test
