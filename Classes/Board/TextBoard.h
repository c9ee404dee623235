// TextBoard.h — the rules core's readable text form of a board: test fixtures, failure
// messages, and the protocol tool's board string (flat).
//
// One line per grid row, the highest row first. Cell (row, column) sits at character
// position row + 2 * column (plus a common indentation, ignored when parsing), so the
// half-cell shift of the rows shows and the board looks like the hexagon it is:
//   '.' empty, 'b' computer piece, 'w' player piece, ' ' or '#' outside the hexagon.
// Blank lines are ignored; the number of rows (9, 13, 17 or 21) gives the level.
//
//         . . . . .
//        . . . . . .
//       . . . b . . .
//      . . . . . . . .
//     . . . . w . . . .
//      . . . . . . . .
//       . . . . . . .
//        . . . . . .
//         . . . . .
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "GameGridController.h"

namespace textboard {

// A board of the level with the given cells; countStep 0, hasHit false, no move records.
// Null (with the reason in *error when given) for a malformed text.
std::optional<GameGridController> parse(std::string_view text, std::string* error = nullptr);

// The text form of a board, as shown above with the widest row starting in column 0.
std::string render(const GameGridController& grid);

// The level whose grid has this many rows, 0 for none.
int levelForSize(int size);

// Cell characters of the protocol's board string: N x N in index order, '#' outside.
std::string flat(const GameGridController& grid);

}  // namespace textboard
