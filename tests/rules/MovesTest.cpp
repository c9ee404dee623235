// Moves and captures: the player's and the computer's move lists, hasHit, counting,
// mobility and both end tests.
#include <gtest/gtest.h>

#include "TestBoards.h"

namespace {

// Row 4 is the middle row; (4,4) is the centre.
GameGridController captureBoard() {
    // The top line is row 8 and the bottom line row 0. Below the middle, row r starts at column 4
    // - r; from the middle up, rows start at column 0. The fourth cell of row 3 is thus (3,4) and
    // the fourth of row 5 is (5,3). In cell values b is 1, w is 2 and a dot is 0.
    return boardFromText(R"(
        . . . . .
       . . . . . .
      . . . . . . .
     . . . b . . . .
    . . . w . . . . .
     . . . b . . . .
      . . . . . . .
       . . . . . .
        . . . . .
    )");
}

// The player's piece w at (4,3) touches the computer's pieces at (3,4) and (5,3).
TEST(PlayerMove, CopyConvertsTheComputerPiecesAroundTheTargetInRingOrder) {
    GameGridController g = captureBoard();
    const int from = at(g, 4, 3), to = at(g, 4, 4);
    // A value no move can give, so the test sees that the call sets it.
    int gained = -7;
    const auto list = g.processPlayerMoveTo(from, to, gained);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (MoveList{{to, 2}, {at(g, 3, 4), 2}, {at(g, 5, 3), 2}}));
    // A copy adds a piece: one placed and two converted make 3.
    EXPECT_EQ(gained, 3);
    // create() takes no copy flag, so it is set apart before the whole records are compared.
    LWFindIndexItem expected = LWFindIndexItem::create(from, to, 3);
    expected.isCopy = true;
    EXPECT_EQ(g.lastPlayerMove, expected);
    EXPECT_EQ(g.getValueAtIndex(to), 0) << "the board is not changed by the rules";
}

TEST(PlayerMove, JumpEmptiesTheSourceLastAndGainsOnlyTheConversions) {
    GameGridController g = captureBoard();
    const int from = at(g, 4, 3);
    int gained = -7;
    // (4,5) is two rings from the source and touches neither computer piece, so this jump converts
    // nothing.
    const auto plain = g.processPlayerMoveTo(from, at(g, 4, 5), gained);
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (MoveList{{at(g, 4, 5), 2}, {from, 0}}));
    EXPECT_EQ(gained, 0);
    // count covers the landing piece and the conversions but not the emptied source, so it is 1
    // here although the list has two records.
    EXPECT_EQ(g.lastPlayerMove->count, 1);
    EXPECT_FALSE(g.lastPlayerMove->isCopy);

    // The first call only listed its changes, so the piece is still at (4,3) and can jump again.
    // The landing cell (2,4) touches (3,4), which gives one conversion.
    const auto capture = g.processPlayerMoveTo(from, at(g, 2, 4), gained);
    ASSERT_TRUE(capture);
    EXPECT_EQ(*capture, (MoveList{{at(g, 2, 4), 2}, {at(g, 3, 4), 2}, {from, 0}}));
    EXPECT_EQ(gained, 1);
    EXPECT_EQ(g.lastPlayerMove->count, 2);
}

TEST(PlayerMove, IllegalTargetsGiveNullAndChangeNothing) {
    GameGridController g = captureBoard();
    // An arbitrary earlier move, which a refused move must leave in place, just as it must leave
    // the 42 in gained.
    const LWFindIndexItem before = LWFindIndexItem::create(1, 2, 3);
    g.lastPlayerMove = before;
    const int from = at(g, 4, 3);
    struct Case {
        const char* what;
        int to;
    } cases[] = {
        {"three rings away", at(g, 4, 6)},
        {"a computer piece", at(g, 3, 4)},
        {"its own cell", from},
        {"outside the hexagon", at(g, 0, 0)},
        {"off the board", -1},
        {"past the end", g.getCellCount()},
    };
    const std::vector<int> cells = g.getCells();
    for (const Case& c : cases) {
        int gained = 42;
        EXPECT_FALSE(g.processPlayerMoveTo(from, c.to, gained)) << c.what;
        EXPECT_EQ(gained, 42) << c.what;
        EXPECT_EQ(g.lastPlayerMove, before) << c.what;
    }
    EXPECT_EQ(g.getCells(), cells);
}

TEST(ComputerMove, ListsPutTheVacatedSourceFirst) {
    GameGridController g = boardFromText(R"(
        . . . . .
       . . . . . .
      . . . . . . .
     . . . . . . . .
    . . b . . w . . .
     . . . . . . . .
      . . . . . . .
       . . . . . .
        . . . . .
    )");
    const int a = at(g, 4, 2), p = at(g, 4, 5);
    // A jump of two rings that lands beside the player's piece: source emptied, target filled,
    // neighbour converted. The player's list has the source last instead.
    EXPECT_EQ(g.moveTo(a, at(g, 4, 4)), (MoveList{{a, 0}, {at(g, 4, 4), 1}, {p, 1}}));
    // A copy leaves its source alone, and (4,3) does not touch the piece at (4,5), so one record
    // is enough.
    EXPECT_EQ(g.moveTo(a, at(g, 4, 3)), (MoveList{{at(g, 4, 3), 1}}));
    EXPECT_TRUE(g.moveTo(a, at(g, 4, 5)).empty()) << "an occupied target";
    EXPECT_TRUE(g.moveTo(a, at(g, 4, 6)).empty()) << "four rings away";
    EXPECT_TRUE(g.moveTo(a, at(g, 4, 2)).empty()) << "its own cell";
    // A refused computer move is an empty list, where the player's is a missing one.
    EXPECT_TRUE(g.moveTo(a, -1).empty());
}

TEST(ApplyMoves, HasHitMarksTheFirstConversionOnly) {
    GameGridController g;
    g.loadEmptyBoard(1);
    // The records are applied in order, each against what the cell holds at that moment: 40 goes
    // from 0 to 2 and back to 0, 41 from 0 to 1. No cell passes from one side to the other.
    g.updatePlayerHit(MoveList{{40, 2}, {41, 1}, {40, 0}});
    EXPECT_FALSE(g.hasHit) << "filling and emptying cells is no hit";
    // A missing list, as a refused player move returns, is accepted as no change.
    g.updatePlayerHit(std::nullopt);
    g.updatePlayerHit(MoveList{{41, 2}});
    EXPECT_TRUE(g.hasHit) << "a computer piece became the player's";
    EXPECT_EQ(g.getValueAtIndex(41), 2);

    // hasHit is already set on g, so the opposite direction needs a board of its own.
    GameGridController h;
    h.loadEmptyBoard(1);
    h.updatePlayerHit(MoveList{{40, 2}});
    h.updatePlayerHit(MoveList{{40, 1}});
    EXPECT_TRUE(h.hasHit) << "a player piece became the computer's";

    const std::vector<int> before = h.getCells();
    // The board has 9 x 9 = 81 cells, so 81 is the first index past the end.
    h.updatePlayerHit(MoveList{{-1, 2}, {81, 1}, {100000, 2}});
    EXPECT_EQ(h.getCells(), before) << "records off the board are skipped";
}

TEST(EndTests, DecideByMobilityThenByCounts) {
    // A full 9 x 9 board, 31 computer pieces against 30.
    GameGridController full;
    full.loadEmptyBoard(1);
    int placed = 0;
    for (int i = 0; i < full.getCellCount(); ++i) {
        // Cells outside the hexagon do not hold 0 and are passed over. The 61 inside are filled in
        // index order, the first 31 for the computer and the other 30 for the player.
        if (full.getValueAtIndex(i) == 0) full.setValueAtIndex(i, placed++ < 31 ? 1 : 2);
    }
    EXPECT_EQ(full.countItems(), (PieceCounts{0, 31, 30}));
    // 1 means the computer has won, 2 the player, 0 a draw, and -1 that the match goes on.
    EXPECT_EQ(full.checkUseWinWithCount(full.countItems()), 1);
    EXPECT_EQ(full.checkAIWinWithCount(full.countItems()), 1);
    // Neither side can move: equal counts are a draw (the tests decide on the counts given).
    EXPECT_EQ(full.checkUseWinWithCount({0, 20, 20}), 0);
    EXPECT_EQ(full.checkAIWinWithCount({0, 20, 20}), 0);
    EXPECT_EQ(full.checkAIWinWithCount({0, 20, 21}), 2);

    // The computer's pieces (rows 0-2) are walled in by the player's (rows 3-4) while
    // rows 5-8 are empty: after the player's move the counts decide at once.
    GameGridController walled = boardFromText(R"(
        . . . . .
       . . . . . .
      . . . . . . .
     . . . . . . . .
    w w w w w w w w w
     w w w w w w w w
      b b b b b b b
       b b b b b b
        b b b b b
    )");
    // The computer's nearest row is 2 and the first empty row is 5, three rings off and out of
    // reach even for a jump.
    EXPECT_FALSE(walled.checkAICanMove());
    EXPECT_TRUE(walled.checkFriendCanMove());
    EXPECT_EQ(walled.countItems(), (PieceCounts{26, 18, 17}));
    EXPECT_EQ(walled.checkUseWinWithCount(walled.countItems()), 1);
    // After the computer's move it is the player's mobility that matters, and the player can still
    // move, so the same counts do not end the match.
    EXPECT_EQ(walled.checkAIWinWithCount(walled.countItems()), -1);
    // Turning two computer pieces changes 18 against 17 into 16 against 19 and leaves the rest
    // walled in, so the winner changes sides.
    walled.setValueAtIndex(at(walled, 2, 2), 2);
    walled.setValueAtIndex(at(walled, 2, 3), 2);
    EXPECT_EQ(walled.checkUseWinWithCount(walled.countItems()), 2) << "16 against 19";

    // A side without pieces loses whatever else is on the board.
    GameGridController lone = captureBoard();
    // The counts come from the argument and mobility from the board, so counts that do not match
    // the board can be tried.
    EXPECT_EQ(lone.checkAIWinWithCount({58, 2, 0}), 1);
    EXPECT_EQ(lone.checkUseWinWithCount({58, 0, 1}), 2);
    EXPECT_EQ(lone.checkUseWinWithCount(lone.countItems()), -1);
    EXPECT_EQ(lone.checkAIWinWithCount(lone.countItems()), -1);
    // Both sides can move on this board, but counts with no empty cell end the match.
    EXPECT_EQ(lone.checkUseWinWithCount({0, 2, 1}), 1);
    EXPECT_EQ(lone.checkAIWinWithCount({0, 1, 2}), 2);
    EXPECT_EQ(lone.checkAIWinWithCount({0, 2, 2}), 0);
}

// Two rings is the reach of a jump, so a piece is stuck only when no empty cell lies within that
// distance.
TEST(EndTests, MobilityLooksTwoRingsOut) {
    GameGridController g = boxedInComputer();
    const int b = at(g, 0, 4);
    EXPECT_FALSE(g.canMoveFromIndex(b));
    EXPECT_TRUE(g.canMoveFromIndex(at(g, 5, 0))) << "(6,0) is the next cell up";
    EXPECT_TRUE(g.canMoveFromIndex(at(g, 4, 4))) << "(6,3) is two rings from (4,4)";
    EXPECT_FALSE(g.canMoveFromIndex(at(g, 3, 4))) << "three rings from row 6";
    EXPECT_FALSE(g.checkAICanMove());
    // Opening one cell two rings away is enough to free the piece and, with it, the whole side.
    g.setValueAtIndex(at(g, 2, 4), 0);
    EXPECT_TRUE(g.canMoveFromIndex(b)) << "(2,4) is two rings from (0,4)";
    EXPECT_TRUE(g.checkAICanMove());
}

}  // namespace
