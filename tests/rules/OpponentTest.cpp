// The computer opponent: openings, first moves, the phases and their tie-breaks, and the
// searches that find nothing.
#include <gtest/gtest.h>

#include <algorithm>

#include "DebugLogCapture.h"
#include "TestBoards.h"

namespace {

using LogCapture = testsupport::DebugLogCapture;

// A board of the level with pieces at the given (row, column) cells.
struct Piece {
    int row, column, value;
};
GameGridController boardWith(int level, std::initializer_list<Piece> pieces) {
    GameGridController g;
    g.loadEmptyBoard(level);
    for (const Piece& p : pieces) EXPECT_TRUE(g.setValueAtIndex(at(g, p.row, p.column), p.value));
    return g;
}

struct Move {
    int fromRow, fromColumn, toRow, toColumn;
};

// Runs findSolution on a copy of the position, checks the chosen move and its effects on
// the match state, and returns the position after the call.
GameGridController expectChoice(GameGridController g, Move expected, const char* why) {
    SCOPED_TRACE(why);
    const int step = g.countStep;
    const auto list = g.findSolution();
    EXPECT_TRUE(list);
    EXPECT_TRUE(g.lastAIMove);
    if (!list || !g.lastAIMove) return g;
    EXPECT_EQ(g.lastAIMove->fromIndex, at(g, expected.fromRow, expected.fromColumn)) << textboard::render(g);
    EXPECT_EQ(g.lastAIMove->toIndex, at(g, expected.toRow, expected.toColumn)) << textboard::render(g);
    EXPECT_EQ(g.countStep, step + 1);
    EXPECT_EQ(*list, g.moveTo(g.lastAIMove->fromIndex, g.lastAIMove->toIndex));
    return g;
}

struct Opening {
    int startRow, startColumn;
    std::vector<std::pair<int, int>> computer;
};

TEST(Opponent, LevelOneOpenings) {
    const Opening openings[] = {
        {0, 4, {{3, 8}, {2, 8}}},
        {0, 8, {{4, 0}, {3, 1}}},
        {8, 4, {{0, 4}, {0, 5}}},
    };
    for (const Opening& o : openings) {
        GameGridController g;
        ASSERT_TRUE(g.loadLevelOneWithStart(o.startRow * 9 + o.startColumn));
        std::vector<int> expected;
        for (auto [r, c] : o.computer) expected.push_back(r * 9 + c);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(cellsHolding(g, 1), expected) << "start (" << o.startRow << "," << o.startColumn << ")\n"
                                                << textboard::render(g);
        EXPECT_EQ(cellsHolding(g, 2), std::vector<int>{o.startRow * 9 + o.startColumn});
        EXPECT_EQ(g.getCountStep(), 2);
        EXPECT_FALSE(g.hasHit);
    }
}

TEST(Opponent, FirstMoveOfLevelTwoGoesToTheFarthestStartCell) {
    GameGridController g = boardWith(2, {{0, 6, 2}});
    const int s = at(g, 0, 6);
    g.lastPlayerMove = LWFindIndexItem::create(s, s, 1);
    // (7,0) (6,12) (0,7) (12,6) (12,0) lie at 7, 12, 1, 12, 12: the first of the farthest.
    EXPECT_EQ(g.getBestIndexFromStart(), at(g, 6, 12));
    const auto list = g.findSolution();
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (MoveList{{at(g, 5, 12), 1}})) << "(5,12) (6,11) (7,11) all gain 1; ring order";
    LWFindIndexItem expected = LWFindIndexItem::create(at(g, 6, 12), at(g, 5, 12), 1);
    expected.isCopy = true;
    EXPECT_EQ(g.lastAIMove, expected);
    EXPECT_EQ(g.countStep, 1);
    g.updatePlayerHit(list);
    EXPECT_EQ(g.getValue(6, 12), 0) << "the start cell itself stays empty";
}

TEST(Opponent, FirstMoveOfEveryLargerLevel) {
    struct Case {
        int level, playerRow, playerColumn;
        Move expected;
        const char* why;
    } cases[] = {
        {2, 0, 6, {6, 12, 5, 12}, "(6,12) is the first of the farthest"},
        {3, 8, 0, {8, 16, 7, 16}, "(8,16) at 16 beats (16,8) at 16 by order"},
        {4, 10, 10, {11, 0, 10, 0}, "all five at 10 from the centre: the first"},
        {4, 10, 20, {11, 0, 10, 0}, "the player's own cell (10,20) is not empty"},
    };
    for (const Case& c : cases) {
        GameGridController g = boardWith(c.level, {{c.playerRow, c.playerColumn, 2}});
        const int s = at(g, c.playerRow, c.playerColumn);
        g.lastPlayerMove = LWFindIndexItem::create(s, s, 1);
        const GameGridController after = expectChoice(g, c.expected, c.why);
        ASSERT_TRUE(after.lastAIMove);
        EXPECT_TRUE(after.lastAIMove->isCopy);
        EXPECT_EQ(after.lastAIMove->count, 1);
    }
}

TEST(Opponent, FirstMoveWithoutAPlayerPieceOnRecordUsesTheFirstStartCell) {
    GameGridController g = boardWith(2, {{0, 6, 2}});
    EXPECT_EQ(g.getBestIndexFromStart(), at(g, 7, 0));
    expectChoice(g, {7, 0, 6, 0}, "first empty ring-1 cell of (7,0)");
}

// Two computer pieces of best gain 3: (3,6), whose best move is the jump to (5,6), and
// (7,6), whose copy to (6,7) also gains 3.
GameGridController twoSourceBoard(bool hasHit, int countStep) {
    GameGridController g = boardWith(2, {{3, 6, 1}, {7, 6, 1}, {5, 5, 2}, {5, 7, 2}, {6, 6, 2}});
    g.hasHit = hasHit;
    g.countStep = countStep;
    g.lastAIMove = LWFindIndexItem::create(0, 0, 1);
    return g;
}

TEST(Opponent, GainPhasePrefersTheTopGainWithFewestComputerPiecesAround) {
    GameGridController g = twoSourceBoard(true, 7);
    EXPECT_FALSE(g.shouldAttachPlayer());
    // Ranked: jump (3,6)->(5,6) gain 3 with 3 pieces around, copy (7,6)->(6,7) gain 3, ...
    const auto first = g.findBestIndesesAndCount(at(g, 3, 6));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].toIndex, at(g, 5, 6));
    EXPECT_EQ(first[0].count, 3);
    EXPECT_EQ(first[0].aiAround, 3);
    EXPECT_FALSE(first[0].isCopy);
    expectChoice(g, {7, 6, 6, 7}, "the copy of gain 3");
}

TEST(Opponent, PhaseChangesBetweenCollectionAndChoice) {
    // A hit and 4 computer moves: collected in the approach phase (sources nearest first),
    // chosen by the gain rule once countStep is 5.
    GameGridController g = twoSourceBoard(true, 4);
    ASSERT_TRUE(g.shouldAttachPlayer());
    const auto sources = g.collectBestSourceIndex();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].fromIndex, at(g, 7, 6));
    EXPECT_EQ(sources[0].enemyDistance, 1);
    EXPECT_EQ(sources[1].enemyDistance, 2);
    expectChoice(g, {7, 6, 6, 7}, "gain rule: the first top-gain candidate, a copy");
    // One move earlier the approach rule takes the last jump of top gain.
    expectChoice(twoSourceBoard(true, 3), {3, 6, 5, 6}, "approach rule: last jump of gain 3");
}

TEST(Opponent, EarlyApproachTakesTheLastJumpOfTopGain) {
    GameGridController g = boardFromText(R"(
        . . . . .
       . w . . . .
      . w . . . . .
     w . . . . . . .
    b . . . . . . . .
     . . . . w . . .
      . . . . . . .
       . . . . . .
        . . . . .
    )");
    g.countStep = 3;
    g.lastAIMove = LWFindIndexItem::create(0, 0, 1);
    // Ranked: copy (4,0)->(4,1) gain 2, jumps to (5,1) and (6,0) gain 2, copy to (3,1) gain 1.
    const auto targets = g.findBestIndesesAndCount(at(g, 4, 0));
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_TRUE(targets[0].isCopy);
    EXPECT_FALSE(targets[1].isCopy);
    EXPECT_FALSE(targets[2].isCopy);
    EXPECT_EQ(targets[3].count, 1);
    expectChoice(g, {4, 0, 6, 0}, "the second jump of gain 2");
    g.countStep = 9;
    expectChoice(g, {4, 0, 4, 1}, "from the tenth move: the nearest, the copy at distance 1");
}

TEST(Opponent, LateApproachTakesTheLastOfTheNearest) {
    GameGridController g = boardWith(2, {{6, 6, 1}, {6, 8, 2}, {5, 8, 2}});
    g.countStep = 9;
    g.lastAIMove = LWFindIndexItem::create(0, 0, 1);
    // Copies to (6,7) gain 3 and (5,7) gain 2 are both at distance 1; the rest farther.
    expectChoice(g, {6, 6, 5, 7}, "the copy of gain 2, last of the nearest");
    g.countStep = 3;
    expectChoice(g, {6, 6, 6, 7}, "before the tenth move: the top gain (no jump of gain 3)");
}

TEST(Opponent, APieceWhoseOnlyMovesConvertNothingIsNoSource) {
    // (6,6) is walled in by its own pieces; its ring-2 cells are empty and touch no player.
    GameGridController g =
        boardWith(2, {{6, 6, 1}, {5, 6, 1}, {5, 7, 1}, {6, 5, 1}, {6, 7, 1}, {7, 5, 1}, {7, 6, 1}, {0, 6, 2}});
    g.lastAIMove = LWFindIndexItem::create(0, 0, 1);
    EXPECT_EQ(g.getBestCountEarnFromIndex(at(g, 6, 6)), 0);
    const auto sources = g.collectBestSourceIndex();
    EXPECT_EQ(sources.size(), 6u);
    for (const auto& s : sources) EXPECT_NE(s.fromIndex, at(g, 6, 6));
    EXPECT_TRUE(g.findBestIndesesAndCount(at(g, 6, 6)).empty());
}

TEST(Opponent, NoMoveFoundLogsOnceAndChangesNothing) {
    // The computer's only piece is boxed in; it has moved before in this match.
    GameGridController g = boxedInComputer();
    g.countStep = 6;
    g.hasHit = true;
    const LWFindIndexItem previous = LWFindIndexItem::create(4, 4, 1);
    g.lastAIMove = previous;
    LogCapture log;
    EXPECT_FALSE(g.findSolution());
    EXPECT_EQ(log.lines, std::vector<std::string>{"###### No found solution STOP"});
    EXPECT_EQ(g.countStep, 6);
    EXPECT_EQ(g.lastAIMove, previous);

    // Approach phase and no player piece at all: nothing to approach.
    GameGridController lonely = boardWith(1, {{4, 4, 1}});
    lonely.lastAIMove = previous;
    log.lines.clear();
    EXPECT_FALSE(lonely.findSolution());
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(Opponent, FirstMoveWithNowhereToGoIsNullWithoutTheLogLine) {
    GameGridController g;
    g.loadEmptyBoard(1);
    for (int i = 0; i < g.getCellCount(); ++i) {
        if (g.getValueAtIndex(i) == 0 && i != at(g, 5, 0)) g.setValueAtIndex(i, 2);
    }
    g.lastPlayerMove = LWFindIndexItem::create(at(g, 0, 8), at(g, 0, 8), 1);
    EXPECT_EQ(g.getBestIndexFromStart(), at(g, 5, 0)) << "the only empty start cell";
    LogCapture log;
    EXPECT_FALSE(g.findSolution());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(g.countStep, 0);
    EXPECT_FALSE(g.lastAIMove);
}

}  // namespace
