/*
 * Converts a hexagonal board to and from text. parse collects the non-blank lines, takes the level
 * from their number, loads an empty board of that level and checks each character against that
 * board's outline while filling it in; the first mismatch ends the parse with no board. render
 * writes the same slanted layout, while flat lists the cells in index order.
 */
#include "TextBoard.h"

#include <algorithm>
#include <vector>

namespace textboard {

int levelForSize(int size) {
    switch (size) {
        case 9: return 1;
        case 13: return 2;
        case 17: return 3;
        case 21: return 4;
        default: return 0;
    }
}

std::optional<GameGridController> parse(std::string_view text, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<GameGridController> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline: end is then text.size(), and the clamp keeps
        // remove_prefix within the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.find_first_not_of(" \t\r") != std::string_view::npos) lines.push_back(line);
    }
    const int size = static_cast<int>(lines.size());
    const int level = levelForSize(size);
    if (level == 0) return fail("a board has 9, 13, 17 or 21 rows, not " + std::to_string(size));

    size_t indent = std::string_view::npos;
    for (auto line : lines) indent = std::min(indent, line.find_first_not_of(' '));
    // The widest row (row size/2) starts at position size/2.
    const int shift = static_cast<int>(indent) - size / 2;

    GameGridController grid;
    grid.loadEmptyBoard(level);
    for (int i = 0; i < size; ++i) {
        const int row = size - 1 - i;
        const std::string_view line = lines[static_cast<size_t>(i)];
        for (int column = 0; column < size; ++column) {
            // With 9 rows and no common indentation, shift is 0 - 4 = -4, so row 8, column 0 is
            // read at 8 + 0 - 4 = 4, and row 0, column 4 at 0 + 8 - 4 = 4.
            const long position = static_cast<long>(row) + 2L * column + shift;
            // A position off either end reads as a space, so trailing spaces may be missing, while
            // a missing cell fails the check below.
            const char c =
                position >= 0 && position < static_cast<long>(line.size()) ? line[static_cast<size_t>(position)] : ' ';
            const int index = row * size + column;
            const bool inside = grid.getValueAtIndex(index) != -1;
            int value = -1;
            switch (c) {
                case '.': value = 0; break;
                case 'b': value = 1; break;
                case 'w': value = 2; break;
                case ' ':
                case '#':
                case '\r': value = -1; break;
                default: return fail("unexpected '" + std::string(1, c) + "' at row " + std::to_string(row));
            }
            if (inside != (value != -1)) {
                return fail("cell (" + std::to_string(row) + ", " + std::to_string(column) +
                            (inside ? ") is inside the hexagon" : ") is outside the hexagon"));
            }
            if (inside) grid.setValueAtIndex(index, value);
        }
        // Nothing may stand between or after the cells.
        for (size_t p = 0; p < line.size(); ++p) {
            // Inverts the position formula. In the 9-row example, position 5 of row 8 gives 5 - 8
            // + 4 = 1, which is odd and so between two cells: only a space or carriage return may
            // stand there.
            const long offset = static_cast<long>(p) - row - shift;
            const bool cellPosition = offset >= 0 && offset % 2 == 0 && offset / 2 < size;
            if (!cellPosition && line[p] != ' ' && line[p] != '\r') {
                return fail("stray '" + std::string(1, line[p]) + "' at row " + std::to_string(row));
            }
        }
    }
    return grid;
}

std::string render(const GameGridController& grid) {
    const int size = grid.getRow();
    std::string out;
    for (int row = size - 1; row >= 0; --row) {
        // The last column is written at row + 2 * size - 2, so this length leaves room for it.
        std::string line(static_cast<size_t>(row + 2 * size), ' ');
        for (int column = 0; column < size; ++column) {
            const int value = grid.getValueAtIndex(row * size + column);
            const char c = value == 0 ? '.' : value == 1 ? 'b' : value == 2 ? 'w' : ' ';
            line[static_cast<size_t>(row + 2 * column)] = c;
        }
        line.erase(line.find_last_not_of(' ') + 1);
        // Every row has a cell at or after position size / 2 (the widest row starts there).
        out += line.substr(static_cast<size_t>(size / 2)) + "\n";
    }
    return out;
}

std::string flat(const GameGridController& grid) {
    std::string out;
    for (int value : grid.getCells()) out.push_back(value == 0 ? '.' : value == 1 ? 'b' : value == 2 ? 'w' : '#');
    return out;
}

}  // namespace textboard
