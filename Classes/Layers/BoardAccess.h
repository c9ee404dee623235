// BoardAccess.h — the board in words: the names of its cells for a screen reader's grid and
// the sentences that announce moves, scores and the result.
//
// Cells are named by the board's own rows and columns (board index = row × grid size +
// column), counted from 1 in words: row 1 is the board's row 0, the lowest on the screen.
//
//   cellName(2, 3, cell::kPlayer, CellMark::None)   == "row 3, column 4: white"
//   cellName(2, 3, cell::kEmpty, CellMark::Copy)    == "row 3, column 4: empty, copy target"
//   moveSentence(Side::Player, move, false, 2, 9)          == "You copied to row 3, column 4 and took 2."
#pragma once

#include <string>
#include <vector>

#include "GameGridController.h"
#include "dv/Accessibility.h"

namespace board_access {

enum class CellMark { None, Selected, Copy, Jump };
enum class Side { Player, Computer };

std::string placeName(int index, int gridSize);  // "row 3, column 4"
std::string cellName(int row, int column, int value, CellMark mark);
// A move of `side` that turned `taken` pieces of the other side; `placed`: a first piece
// put on an empty board.
std::string moveSentence(Side side, const LWFindIndexItem& move, bool placed, int taken, int gridSize);
std::string scoresSentence(int white, int black);            // "White 12, black 10."
std::string resultSentence(int code, int white, int black);  // "You win. White 31, black 0."
// Pieces of the other side that a move list turned: every record but the source and target.
int takenBy(const MoveList& cells, const LWFindIndexItem& move);

// The board as an ARIA grid of its rows, the row drawn on top first, cells of the hexagon only;
// each cell's id is idPrefix + "/" + index, its rectangle `cellBounds(index)`.
struct GridView {
    const GameGridController* grid = nullptr;
    int selected = -1;
    std::vector<int> copyTargets, jumpTargets;
    std::string idPrefix = "board";
};
template <class Bounds>
dv::AccessibleNode describeGrid(const GridView& view, Bounds cellBounds);
dv::AccessibleNode describeGrid(const GridView& view, const std::vector<dv::Rect>& cellBounds);

template <class Bounds>
dv::AccessibleNode describeGrid(const GridView& view, Bounds cellBounds) {
    std::vector<dv::Rect> rects;
    const int cells = view.grid ? view.grid->getRow() * view.grid->getColumn() : 0;
    rects.reserve(static_cast<size_t>(cells));
    for (int i = 0; i < cells; ++i) rects.push_back(view.grid->getValueAtIndex(i) < 0 ? dv::Rect() : cellBounds(i));
    return describeGrid(view, rects);
}

}  // namespace board_access
