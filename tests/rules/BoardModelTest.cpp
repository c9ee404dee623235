// The board model: sizes and hexagon of every level, index/point conversions, ring lists,
// distance, and the level-1 start.
#include <gtest/gtest.h>

#include <algorithm>

#include "DebugLog.h"
#include "TestBoards.h"

namespace {

// What a level's empty board must look like; inside is the number of cells in the hexagon, the sum
// of rowLengths.
struct LevelShape {
    int level;
    int size;
    int inside;
    std::vector<int> rowLengths;  // row 0 first
};

// On a grid of n by n the rows grow from n / 2 + 1 cells to n and shrink again: for 13 that is 7
// up to 13 and back to 7, 127 in all. Levels 7 and 0 expect the same board as level 4. Level 1 is
// missing because it starts with pieces and has its own test.
const LevelShape kShapes[] = {
    {2, 13, 127, {7, 8, 9, 10, 11, 12, 13, 12, 11, 10, 9, 8, 7}},
    {3, 17, 217, {9, 10, 11, 12, 13, 14, 15, 16, 17, 16, 15, 14, 13, 12, 11, 10, 9}},
    {4, 21, 331, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11}},
    {7, 21, 331, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11}},
    {0, 21, 331, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11}},
};

TEST(BoardModel, EveryLevelBuildsAnEmptyHexagon) {
    for (const LevelShape& shape : kShapes) {
        SCOPED_TRACE("level " + std::to_string(shape.level));
        GameGridController g;
        // Leaves traces of an earlier game, so the checks below show that loading a level resets
        // them.
        g.countStep = 5;
        g.hasHit = true;
        g.lastAIMove = LWFindIndexItem::create(1, 2, 3);
        g.loadDataLevel(shape.level);
        EXPECT_EQ(g.getRow(), shape.size);
        EXPECT_EQ(g.getColumn(), shape.size);
        EXPECT_EQ(g.getLoadedLevel(), shape.level);
        EXPECT_EQ(g.countItems(), (PieceCounts{shape.inside, 0, 0}));
        EXPECT_EQ(g.getCountStep(), 0);
        EXPECT_FALSE(g.hasHit);
        EXPECT_FALSE(g.lastAIMove);
        EXPECT_FALSE(g.lastPlayerMove);
        for (int row = 0; row < shape.size; ++row) {
            int inRow = 0;
            for (int column = 0; column < shape.size; ++column) {
                // The hexagon is the square grid with two opposite corners cut off by the sum of
                // row and column. For size 13 the sum must lie between 6 and 18, so row 0 keeps
                // columns 6 to 12, seven cells.
                const bool inside = row + column >= shape.size / 2 && row + column <= 3 * shape.size / 2 - 1;
                EXPECT_EQ(g.getValue(row, column), inside ? 0 : -1) << row << "," << column;
                inRow += inside;
            }
            EXPECT_EQ(inRow, shape.rowLengths[static_cast<size_t>(row)]) << "row " << row;
        }
        EXPECT_EQ(g.getValue(0, 0), -1);
        EXPECT_EQ(g.getValue(shape.size - 1, shape.size - 1), -1);
    }
}

TEST(BoardModel, LevelOneStartsWithOnePlayerPieceOnARimCellAndTwoComputerMoves) {
    const std::vector<int> rim = GameGridController::levelOneStartCandidates();
    // These are 18 of the 24 rim cells. (1,3), (2,2), (3,1), (5,7), (6,6) and (7,5) also lie on
    // the rim but are not start cells. The index is row * 9 + column.
    const std::vector<int> expected = {4, 5, 6, 7, 8, 17, 26, 35, 36, 44, 45, 54, 63, 72, 73, 74, 75, 76};
    EXPECT_EQ(rim, expected);  // (0,4)..(0,8) (1,8) (2,8) (3,8) (4,0) (4,8) (5,0) (6,0) (7,0) (8,0)..(8,4)

    // Swallows the debug log while the loop loads level 1 again and again.
    setDebugLogSink([](const std::string&) {});
    // The start may be any of the candidates, so the load is repeated and each result is checked
    // against the list instead of one fixed cell.
    for (int k = 0; k < 30; ++k) {
        GameGridController g;
        g.loadDataLevel(1);
        const std::vector<int> white = cellsHolding(g, 2);
        ASSERT_EQ(white.size(), 1u);
        EXPECT_NE(std::find(rim.begin(), rim.end(), white[0]), rim.end());
        EXPECT_EQ(cellsHolding(g, 1).size(), 2u);
        EXPECT_EQ(g.getCountStep(), 2);
        ASSERT_TRUE(g.lastPlayerMove);
        // The placed piece is recorded as a player move from the cell onto itself with a count of
        // 1. The two computer pieces account for the step count of 2.
        EXPECT_EQ(g.lastPlayerMove->fromIndex, white[0]);
        EXPECT_EQ(g.lastPlayerMove->toIndex, white[0]);
        EXPECT_EQ(g.lastPlayerMove->count, 1);
    }
    setDebugLogSink({});
}

TEST(BoardModel, LevelOneWithAGivenStartAcceptsOnlyRimCells) {
    GameGridController g;
    EXPECT_FALSE(g.loadLevelOneWithStart(40));  // the centre
    EXPECT_FALSE(g.loadLevelOneWithStart(0));   // outside the hexagon
    EXPECT_FALSE(g.loadLevelOneWithStart(-1));
    // No cells at all: the start is checked before a board is built, so a refusal leaves the
    // controller as it was.
    EXPECT_EQ(g.getCellCount(), 0) << "a refused start changes nothing";
    EXPECT_TRUE(g.loadLevelOneWithStart(8));
    EXPECT_EQ(cellsHolding(g, 2), std::vector<int>{8});
}

// Ring lists of cell (4, 4) of the empty 9 x 9 board, in the fixed order.
TEST(BoardModel, RingListsKeepTheirOrder) {
    GameGridController g;
    // loadEmptyBoard gives level 1's grid without the opening pieces that loadDataLevel(1) places.
    g.loadEmptyBoard(1);
    const int c = at(g, 4, 4);
    // The neighbours of (r, c) are (r-1, c), (r-1, c+1), (r, c-1), (r, c+1), (r+1, c-1) and (r+1,
    // c). The outer ring is not sorted: (5,5) comes before (5,2), and row 6 runs from right to
    // left. Code that picks the first match depends on this order.
    EXPECT_EQ(g.getRound1(c), (Ring1{at(g, 3, 4), at(g, 3, 5), at(g, 4, 3), at(g, 4, 5), at(g, 5, 3), at(g, 5, 4)}));
    EXPECT_EQ(g.getRound2(c), (Ring2{at(g, 2, 4), at(g, 2, 5), at(g, 2, 6), at(g, 3, 3), at(g, 3, 6), at(g, 4, 2),
                                     at(g, 4, 6), at(g, 5, 5), at(g, 5, 2), at(g, 6, 4), at(g, 6, 3), at(g, 6, 2)}));
    for (int v : g.getRound1(c)) EXPECT_EQ(g.calculateDistance(c, v), 1.0f);
    for (int v : g.getRound2(c)) EXPECT_EQ(g.calculateDistance(c, v), 2.0f);
}

TEST(BoardModel, RingListsHoldOnlyMatchingCellsAndKeepTheirLength) {
    // The top text line is the highest row, so the line under the middle one is row 3. That row
    // covers columns 1 to 8, which puts its fourth and fifth cells, b and w, at columns 4 and 5.
    GameGridController g = boardFromText(R"(
        . . . . .
       . . . . . .
      . . . . . . .
     . . . . . . . .
    . . . . . . . . .
     . . . b w . . .
      . . . . . . .
       . . . . . .
        . . . . .
    )");
    const int c = at(g, 4, 4);  // the centre; below it (3,4) holds b and (3,5) holds w
    ASSERT_EQ(g.getValue(3, 4), 1);
    ASSERT_EQ(g.getValue(3, 5), 2);
    // A neighbour that does not match leaves -1 in its slot and the others do not move up, so a
    // slot stands for the same direction in all three lists.
    EXPECT_EQ(g.getRound1(c), (Ring1{-1, -1, at(g, 4, 3), at(g, 4, 5), at(g, 5, 3), at(g, 5, 4)}));
    EXPECT_EQ(g.getRound1IncludeAI(c), (Ring1{at(g, 3, 4), -1, -1, -1, -1, -1}));
    EXPECT_EQ(g.getRound1IncludeFriend(c), (Ring1{-1, at(g, 3, 5), -1, -1, -1, -1}));
    EXPECT_EQ(g.getRound1OfValue(c, 0), g.getRound1(c));
    EXPECT_EQ(g.getCountFriendFromIndex(c), 1);

    // A rim cell: positions beyond the grid or outside the hexagon are -1.
    const int rim = at(g, 0, 4);
    EXPECT_EQ(g.getRound1(rim), (Ring1{-1, -1, -1, at(g, 0, 5), at(g, 1, 3), at(g, 1, 4)}));
    EXPECT_EQ(g.getRound2(rim),
              (Ring2{-1, -1, -1, -1, -1, -1, at(g, 0, 6), at(g, 1, 5), -1, at(g, 2, 4), at(g, 2, 3), at(g, 2, 2)}));
    // (1, 3) touches the square's cells (0, 3) and (1, 2), both outside the hexagon.
    EXPECT_EQ(g.getRound1(at(g, 1, 3)), (Ring1{-1, at(g, 0, 4), -1, at(g, 1, 4), at(g, 2, 2), at(g, 2, 3)}));
}

TEST(BoardModel, CellQueriesOffTheGridAnswerMinusOne) {
    GameGridController g;
    g.loadEmptyBoard(1);
    EXPECT_EQ(g.getIndex(-1, 4), -1);
    EXPECT_EQ(g.getIndex(4, 9), -1);
    EXPECT_EQ(g.getIndex(0, 0), -1);  // inside the grid, outside the hexagon
    // Row 4, column 4 on a grid 9 wide: 4 * 9 + 4 = 40.
    EXPECT_EQ(g.getIndex(4, 4), 40);
    EXPECT_EQ(g.getIndexEqualValue(4, 4, 0), 40);
    EXPECT_EQ(g.getIndexEqualValue(4, 4, 2), -1);
    EXPECT_EQ(g.getValueAtIndex(-1), -1);
    EXPECT_EQ(g.getValueAtIndex(81), -1);
    // getValue only checks the flat index: (1, -1) is index 8, the cell (0, 8).
    EXPECT_EQ(g.getValue(1, -1), 0);
    // Flat index 81, one past the last cell, 80.
    EXPECT_EQ(g.getValue(9, 0), -1);
}

TEST(BoardModel, AnEmptyControllerAnswersSafely) {
    // Nothing is loaded here. Each query must give its "no cell" answer without touching the empty
    // cell list, and findSolution must report false and leave the step count at 0.
    GameGridController g;
    EXPECT_EQ(g.getValueAtIndex(0), -1);
    EXPECT_EQ(g.indexFromPoint(10, 10, 1), -1);
    EXPECT_EQ(g.pointFromIndex(3), (BoardPoint{0, 0}));
    EXPECT_EQ(g.getRound1(0), (Ring1{-1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(g.countItems(), (PieceCounts{0, 0, 0}));
    EXPECT_FALSE(g.findSolution());
    EXPECT_EQ(g.countStep, 0);
}

// The room a board takes: columns x cell width by rows x 66, and the left corner cell
// (first of the middle row), which alone moves with the corner position.
TEST(BoardModel, ExtentOfEachLevel) {
    for (int level = 1; level <= 4; ++level) {
        SCOPED_TRACE(level);
        GameGridController g;
        g.loadEmptyBoard(level);
        const int n = g.getRow();
        const BoardExtent extent = g.getBoardExtent();
        EXPECT_FLOAT_EQ(extent.width, static_cast<float>(n) * GameGridController::kCellWidth);
        EXPECT_FLOAT_EQ(extent.height, static_cast<float>(n) * 66.0f);
        // First cell of the middle row: for n = 9 that is index 36, the cell (4, 0), at a height
        // of 4 * 66 = 264.
        EXPECT_EQ(extent.leftCorner, g.pointFromIndex(n * (n / 2)));
        EXPECT_FLOAT_EQ(extent.leftCorner.y, static_cast<float>(n / 2) * 66.0f);
        // Moving the corner shifts the left corner cell by the same amount and must leave width
        // and height alone.
        g.setCornerPos({10, -20});
        const BoardExtent moved = g.getBoardExtent();
        EXPECT_EQ(moved.width, extent.width);
        EXPECT_EQ(moved.height, extent.height);
        EXPECT_FLOAT_EQ(moved.leftCorner.x, extent.leftCorner.x + 10);
        EXPECT_FLOAT_EQ(moved.leftCorner.y, extent.leftCorner.y - 20);
    }
}

TEST(BoardModel, DistanceIsTheHexDistance) {
    GameGridController g;
    g.loadEmptyBoard(1);
    // The distance is the largest of the row difference, the column difference and their sum,
    // signs kept until the end. (4,4) to (5,5) gives 1, 1 and 2, so 2; (4,4) to (5,3) gives 1, -1
    // and 0, so 1.
    EXPECT_EQ(g.calculateDistance(at(g, 0, 4), at(g, 8, 4)), 8.0f);
    EXPECT_EQ(g.calculateDistance(at(g, 4, 4), at(g, 5, 5)), 2.0f);
    EXPECT_EQ(g.calculateDistance(at(g, 4, 4), at(g, 5, 3)), 1.0f);
    EXPECT_EQ(g.calculateDistance(at(g, 0, 8), at(g, 8, 0)), 8.0f);
    EXPECT_EQ(hex_distance(0, 4, 0, 4), 0.0f);
}

TEST(BoardModel, PointsAndIndicesRoundTripAtEveryScale) {
    GameGridController g;
    g.loadEmptyBoard(2);
    EXPECT_EQ(g.getGridSize(), (BoardSize{76.21024f, 88.0f}));
    EXPECT_EQ(g.pointFromIndex(at(g, 0, 6)), (BoardPoint{76.21024f * 6, 0.0f}));
    // Each row shifts right by half a cell: x is (5 + 2 / 2) cell widths and y is 2 * 66 = 132.
    // Rows are 66 apart although a cell is 88 high, so neighbouring rows overlap.
    EXPECT_EQ(g.pointFromIndex(at(g, 2, 5)), (BoardPoint{76.21024f * 5 + 76.21024f, 132.0f}));
    EXPECT_EQ(g.pointFromIndex(0), (BoardPoint{0, 0})) << "outside the hexagon";

    for (const BoardPoint corner : {BoardPoint{0, 0}, BoardPoint{37.5f, -12.0f}}) {
        g.setCornerPos(corner);
        for (const float scale : {1.0f, 0.5f, 2.0f, 1.37f}) {
            for (int i = 0; i < g.getCellCount(); ++i) {
                // Cells outside the hexagon have no point of their own, so they cannot make the
                // round trip.
                if (g.getValueAtIndex(i) == -1) continue;
                const BoardPoint p = g.pointFromIndex(i);
                // The centre of a cell, and a point a little off it, on the scaled board.
                EXPECT_EQ(g.indexFromPoint(p.x * scale, p.y * scale, scale), i) << "scale " << scale;
                // Twenty units off each way is still within the cell, whose half width is about
                // 38, so the index must not change. The offset is scaled along with the board.
                EXPECT_EQ(g.indexFromPoint((p.x + 20) * scale, (p.y - 20) * scale, scale), i);
            }
        }
    }
    // The checks below use points of an unshifted board.
    g.setCornerPos({0, 0});
    EXPECT_EQ(g.indexFromPoint(-50, 10, 1), -1) << "left of the grid";
    EXPECT_EQ(g.indexFromPoint(10, -50, 1), -1) << "below the grid";
    // A point can hit a cell of the square that is not on the board. The index alone does not
    // prove a playable cell; the caller must also look at the value, which is -1 here.
    EXPECT_EQ(g.indexFromPoint(10, 10, 1), 0) << "inside the square, outside the hexagon";
    EXPECT_EQ(g.getValueAtIndex(g.indexFromPoint(10, 10, 1)), -1);
    EXPECT_EQ(g.indexFromPoint(10, 10, 0), -1) << "a zero scale hits no cell";
}

}  // namespace

namespace {

// The fixture format reads back what it writes, and refuses boards that do not fit.
TEST(TextBoardFormat, RoundTripsAndRejectsMisfits) {
    for (int level = 1; level <= 4; ++level) {
        GameGridController g;
        g.loadEmptyBoard(level);
        for (int i = 0; i < g.getCellCount(); ++i) {
            // Since 7 leaves 1 when divided by 3, this equals i % 3 and spreads empty cells and
            // both kinds of piece over the hexagon.
            if (g.getValueAtIndex(i) == 0) g.setValueAtIndex(i, (i * 7) % 3);
        }
        const auto back = textboard::parse(textboard::render(g));
        ASSERT_TRUE(back) << textboard::render(g);
        EXPECT_EQ(back->getCells(), g.getCells());
        EXPECT_EQ(back->getLoadedLevel(), level);
    }
    std::string error;
    // Two rows match no level, and the message must mention the rows.
    EXPECT_FALSE(textboard::parse(". . .\n. . .\n", &error));
    EXPECT_NE(error.find("rows"), std::string::npos);
    GameGridController g;
    g.loadEmptyBoard(1);
    std::string text = textboard::render(g);
    // The shape still fits here; it is the unknown character that must be refused.
    text[text.find('.')] = 'x';
    EXPECT_FALSE(textboard::parse(text, &error));
    text = textboard::render(g);
    text.insert(text.begin(), '#');  // a stray character before the top row
    EXPECT_FALSE(textboard::parse(text, &error));
}

}  // namespace
