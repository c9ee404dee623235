/*
 * Puts the board into words for screen readers and announcements. The small naming functions build
 * on each other: moveSentence uses placeName, resultSentence uses scoresSentence, and describeGrid
 * names its cells with cellName. describeGrid turns a view of the board into a tree of grid, rows
 * and cells. No state is kept between calls.
 */
#include "Layers/BoardAccess.h"

#include <algorithm>

namespace board_access {

namespace {
std::string valueWord(int value) {
    if (value == cell::kPlayer) return "white";
    if (value == cell::kComputer) return "black";
    return "empty";
}
bool contains(const std::vector<int>& list, int index) {
    return std::find(list.begin(), list.end(), index) != list.end();
}
}  // namespace

// For index 21 on a grid of 9, 21 / 9 = 2 and 21 % 9 = 3, which gives "row 3, column 4".
std::string placeName(int index, int gridSize) {
    if (gridSize <= 0 || index < 0) return "nowhere";
    return "row " + std::to_string(index / gridSize + 1) + ", column " + std::to_string(index % gridSize + 1);
}

std::string cellName(int row, int column, int value, CellMark mark) {
    std::string name =
        "row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1) + ": " + valueWord(value);
    switch (mark) {
        case CellMark::Selected: name += ", selected"; break;
        case CellMark::Copy: name += ", copy target"; break;
        case CellMark::Jump: name += ", jump target"; break;
        case CellMark::None: break;
    }
    return name;
}

std::string moveSentence(Side side, const LWFindIndexItem& move, bool placed, int taken, int gridSize) {
    const std::string who = side == Side::Player ? "You" : "The computer";
    const std::string where = placeName(move.toIndex, gridSize);
    // A first piece has no source and takes nothing, so isCopy and taken are ignored here.
    if (placed) {
        return who + " placed " + (side == Side::Player ? "your" : "its") + " first piece on " + where + ".";
    }
    return who + (move.isCopy ? " copied to " : " jumped to ") + where + " and took " + std::to_string(taken) + ".";
}

std::string scoresSentence(int white, int black) {
    return "White " + std::to_string(white) + ", black " + std::to_string(black) + ".";
}

std::string resultSentence(int code, int white, int black) {
    // Any code other than the two wins is announced as a draw.
    const char* result = code == result::kPlayerWins     ? "You win. "
                         : code == result::kComputerWins ? "You lose. "
                                                         : "A draw. ";
    return result + scoresSentence(white, black);
}

// A jump from 10 to 12 with records for 10, 12, 13 and 21 counts 2, provided 13 and 21 hold
// pieces; records of emptied cells are skipped.
int takenBy(const MoveList& cells, const LWFindIndexItem& move) {
    int taken = 0;
    for (const LWItem& item : cells)
        if (item.index != move.fromIndex && item.index != move.toIndex && item.value != cell::kEmpty) ++taken;
    return taken;
}

dv::AccessibleNode describeGrid(const GridView& view, const std::vector<dv::Rect>& cellBounds) {
    dv::AccessibleNode grid;
    grid.role = "grid";
    grid.id = view.idPrefix;
    grid.name = "Board";
    // Without a board the result is still a named grid, just with no rows.
    if (view.grid == nullptr) return grid;
    const int size = view.grid->getColumn();
    for (int row = view.grid->getRow() - 1; row >= 0; --row) {  // the row drawn on top first
        dv::AccessibleNode line;
        line.role = "row";
        for (int column = 0; column < size; ++column) {
            const int index = row * size + column;
            const int value = view.grid->getValueAtIndex(index);
            // Negative values lie outside the hexagon. Skipping them leaves index unchanged, so
            // ids and names keep the true board position.
            if (value < 0) continue;
            CellMark mark = CellMark::None;
            // A cell gets one mark at most: selection wins over copy, and copy over jump, if an
            // index appears in several places.
            if (index == view.selected)
                mark = CellMark::Selected;
            else if (contains(view.copyTargets, index))
                mark = CellMark::Copy;
            else if (contains(view.jumpTargets, index))
                mark = CellMark::Jump;
            dv::AccessibleNode cellItem;
            cellItem.role = "gridcell";
            cellItem.id = view.idPrefix + "/" + std::to_string(index);
            cellItem.name = cellName(row, column, value, mark);
            // A list shorter than the board is allowed; cells beyond its end keep their default
            // bounds.
            if (static_cast<size_t>(index) < cellBounds.size())
                cellItem.bounds = cellBounds[static_cast<size_t>(index)];
            line.children.push_back(std::move(cellItem));
        }
        if (!line.children.empty()) grid.children.push_back(std::move(line));
    }
    return grid;
}

}  // namespace board_access
