/*
 * Answers one line of text with one JSON object, working on the board that the session keeps
 * between calls. handle passes the line to dispatch, which splits it into words and picks a
 * command function by the first one. The functions check the words and then act on the shared
 * grid. Refusals travel as a thrown CommandError, which dispatch turns into an error answer;
 * handle does the same for standard exceptions. The commands that name cells or play a turn need a
 * board, so a `new` has to come first.
 */
#include "Session.h"

#include <charconv>
#include <exception>
#include <limits>
#include <vector>

#include "../common/ShownInput.h"
#include "StrongOpponent.h"
#include "TextBoard.h"

namespace dravolin::cli {
namespace {

using dravolin::app::shownInput;
using Words = std::vector<std::string_view>;

constexpr int kLevelCount = 4;

// Not derived from std::exception, so the catch in handle does not take it: it must be thrown
// inside dispatch's try block, or it would leave the session.
struct CommandError {
    std::string message;
};

// The words are views into `line`, which must outlive them. Runs of blanks give no empty words: "
// new   2 " yields "new" and "2".
Words split(std::string_view line) {
    Words words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word has to be the number: for "4x" from_chars stops at the x, so ptr differs from end
// and the word is refused. An empty word, a leading plus sign and a value too large for int fail
// through ec.
int parseInt(std::string_view word, const char* what) {
    int value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end) {
        throw CommandError{std::string(what) + " must be a whole number, not '" + shownInput(word) + "'"};
    }
    return value;
}

Json error(const std::string& message) { return Json{{"error", message}}; }

// `count` leaves out the command word itself. The list must not be empty, or size() - 1 would wrap
// round; dispatch turns away empty lines first.
void expectArguments(const Words& words, size_t count) {
    if (words.size() - 1 != count) {
        throw CommandError{"'" + std::string(words[0]) + "' takes " + std::to_string(count) + " argument" +
                           (count == 1 ? "" : "s") + ", got " + std::to_string(words.size() - 1)};
    }
}

// Called ahead of cellAt, so that a missing board is reported as such and not as a bad cell.
void requireBoard(const GameGridController& grid) {
    if (grid.getCellCount() == 0) throw CommandError{"no board yet: start with 'new LEVEL'"};
}

// A cell inside the hexagon, from its row and column words.
int cellAt(const GameGridController& grid, std::string_view rowWord, std::string_view columnWord) {
    const int row = parseInt(rowWord, "ROW");
    const int column = parseInt(columnWord, "COL");
    std::string where = "(";  // appended, not prepended: GCC 12 -O3 misreports the insert
    where += std::to_string(row) + ", " + std::to_string(column) + ")";
    // Row and column are checked before they are joined, because a column too large would land in
    // the next row: with 5 columns, row 0 column 7 would give index 7, which is row 1 column 2.
    if (row < 0 || row >= grid.getRow() || column < 0 || column >= grid.getColumn()) {
        throw CommandError{"cell " + where + " is off the grid"};
    }
    const int index = row * grid.getColumn() + column;
    if (grid.getValueAtIndex(index) == cell::kOutside) throw CommandError{"cell " + where + " is outside the hexagon"};
    return index;
}

// Each entry becomes a pair [index, value], in the order of the list; an empty list gives [].
Json listJson(const MoveList& list) {
    Json out = Json::array();
    for (const LWItem& item : list) out.push_back(Json::array({item.index, item.value}));
    return out;
}

Json moveJson(const std::optional<LWFindIndexItem>& move) {
    if (!move) return nullptr;
    return Json{{"from", move->fromIndex}, {"to", move->toIndex}, {"count", move->count}, {"isCopy", move->isCopy}};
}

Json countsJson(const PieceCounts& counts) { return Json::array({counts[0], counts[1], counts[2]}); }

Json commandNew(GameGridController& grid, const Words& words) {
    // The count includes the command word: two words are `new LEVEL`, four are `new 1 ROW COL`.
    if (words.size() != 2 && words.size() != 4) {
        throw CommandError{"'new' takes LEVEL, or 1 ROW COL"};
    }
    const int level = parseInt(words[1], "LEVEL");
    // The game has four levels; the rules core would build a size-21 board for any other.
    if (level < 1 || level > kLevelCount) {
        throw CommandError{"LEVEL must be 1 to " + std::to_string(kLevelCount) + ", not " + std::to_string(level)};
    }
    if (words.size() == 4) {
        if (level != 1) throw CommandError{"a start cell can only be given for level 1"};
        // The start cell is tried on a separate board, loaded empty first so that cellAt has level
        // 1's shape to check against. The session's grid is replaced only once the start is
        // accepted, so a refused one leaves the current game alone.
        GameGridController fresh;
        fresh.loadEmptyBoard(1);
        const int start = cellAt(fresh, words[2], words[3]);
        if (!fresh.loadLevelOneWithStart(start)) {
            throw CommandError{"the start cell must be one of the rim cells of the hexagon"};
        }
        grid = fresh;
    } else {
        grid.loadDataLevel(level);
    }
    return Json{{"ok", "new"},
                {"level", level},
                {"size", grid.getRow()},
                {"board", textboard::flat(grid)},
                {"countStep", grid.countStep}};
}

Json commandPlace(GameGridController& grid, const Words& words) {
    expectArguments(words, 2);
    requireBoard(grid);
    const int index = cellAt(grid, words[1], words[2]);
    // Only Placed leaves the switch normally; the other cases throw. A new Placement value without
    // a case here would be answered as ok.
    switch (grid.placeFirstPiece(index)) {
        case GameGridController::Placement::Placed: break;
        case GameGridController::Placement::NotBeforeComputer:
            throw CommandError{"the first piece is placed only before the computer's first move"};
        case GameGridController::Placement::PlayerHasPiece: throw CommandError{"the player already has a piece"};
        case GameGridController::Placement::CellNotEmpty: throw CommandError{"the cell is not empty"};
    }
    return Json{{"ok", "place"}, {"counts", countsJson(grid.countItems())}};
}

Json commandMove(GameGridController& grid, const Words& words) {
    expectArguments(words, 4);
    requireBoard(grid);
    const int from = cellAt(grid, words[1], words[2]);
    const int to = cellAt(grid, words[3], words[4]);
    if (grid.getValueAtIndex(from) != cell::kPlayer) throw CommandError{"the source cell holds no player piece"};
    int gained = 0;
    // An empty optional means the move was refused, and nothing below may run then, as *list needs
    // a value.
    const std::optional<MoveList> list = grid.processPlayerMoveTo(from, to, gained);
    if (!list) throw CommandError{"illegal move: the target must be empty and at most two cells away"};
    grid.updatePlayerHit(*list);
    // Counted once, after the move is processed, and used for both fields, so that `counts` and
    // `result` describe the same position.
    const PieceCounts counts = grid.countItems();
    return Json{{"ok", "move"},
                {"list", listJson(*list)},
                {"gained", gained},
                {"counts", countsJson(counts)},
                {"result", grid.checkUseWinWithCount(counts)}};
}

// `ai` is the game's computer turn; `ai strong` the strong opponent's.
Json commandAi(GameGridController& grid, const Words& words) {
    // True for exactly two words. `ai strong now` has three, so it is refused below, with "and
    // more" added to the message.
    const bool strong = words.size() == 2 && words[1] == "strong";
    if (!strong && words.size() > 1) {
        throw CommandError{"'ai' takes nothing or 'strong', not '" + shownInput(words[1]) + "'" +
                           (words.size() > 2 ? " and more" : "")};
    }
    requireBoard(grid);
    const std::optional<MoveList> list = strong ? playStrongComputerTurn(grid) : grid.playComputerTurn();
    const PieceCounts counts = grid.countItems();
    // lastAIMove is shown only when this turn returned a list. Without one it could still hold an
    // earlier move, so the answer gives null and an empty list.
    return Json{{"ok", "ai"},
                {"move", list ? moveJson(grid.lastAIMove) : Json(nullptr)},
                {"list", list ? listJson(*list) : Json::array()},
                {"counts", countsJson(counts)},
                {"result", grid.checkAIWinWithCount(counts)}};
}

// Does not call requireBoard, so it can be asked before the first `new`.
Json commandBoard(const GameGridController& grid, const Words& words) {
    expectArguments(words, 0);
    return Json{{"ok", "board"},
                {"size", grid.getRow()},
                {"board", textboard::flat(grid)},
                {"countStep", grid.countStep},
                {"hasHit", grid.hasHit},
                {"lastPlayerMove", moveJson(grid.lastPlayerMove)},
                {"lastAIMove", moveJson(grid.lastAIMove)}};
}

// Changes one cell's value only; countStep, hasHit and the last moves have commands of their own.
// cellAt refuses positions outside the hexagon, so they cannot be filled from here.
Json commandSet(GameGridController& grid, const Words& words) {
    expectArguments(words, 3);
    requireBoard(grid);
    const int index = cellAt(grid, words[1], words[2]);
    const int value = parseInt(words[3], "VALUE");
    if (value < 0 || value > 2) throw CommandError{"VALUE must be 0, 1 or 2"};
    grid.setValueAtIndex(index, value);
    return Json{{"ok", "set"}};
}

Json commandState(GameGridController& grid, const Words& words) {
    expectArguments(words, 2);
    const int countStep = parseInt(words[1], "COUNTSTEP");
    const int hasHit = parseInt(words[2], "HASHIT");
    // The computer's next move raises countStep by one, so the largest int is refused.
    if (countStep < 0 || countStep == std::numeric_limits<int>::max()) {
        throw CommandError{"COUNTSTEP must be 0 or more and below " + std::to_string(std::numeric_limits<int>::max())};
    }
    if (hasHit != 0 && hasHit != 1) throw CommandError{"HASHIT must be 0 or 1"};
    // Both values are stored only after both passed their checks: `state 5 2` fails on HASHIT and
    // leaves countStep unchanged.
    grid.countStep = countStep;
    grid.hasHit = hasHit == 1;
    return Json{{"ok", "state"}};
}

// `lastplayer` and `lastai`: `slot` is the grid's record of that side's last move.
Json commandLast(const GameGridController& grid, const Words& words, std::optional<LWFindIndexItem>& slot) {
    // `slot` refers to a member of the same grid that comes in as const: the grid is read to check
    // the cells, and the one write goes through `slot`.
    const std::string name(words[0]);
    // Handled before requireBoard, since clearing the record names no cell.
    if (words.size() == 2 && words[1] == "none") {
        slot.reset();
        return Json{{"ok", name}};
    }
    if (words.size() != 7) throw CommandError{"'" + name + "' takes R1 C1 R2 C2 COUNT copy|jump, or none"};
    requireBoard(grid);
    const int from = cellAt(grid, words[1], words[2]);
    const int to = cellAt(grid, words[3], words[4]);
    const int count = parseInt(words[5], "COUNT");
    if (count < 0) throw CommandError{"COUNT must be 0 or more"};
    if (words[6] != "copy" && words[6] != "jump") throw CommandError{"the kind must be 'copy' or 'jump'"};
    LWFindIndexItem move = LWFindIndexItem::create(from, to, count);
    // The kind is taken from the word given; the distance between the two cells is not compared
    // with it here.
    move.isCopy = words[6] == "copy";
    slot = move;
    return Json{{"ok", name}};
}

}  // namespace

std::optional<Json> Session::handle(std::string_view line) {
    try {
        return dispatch(line);
    } catch (const std::exception& e) {
        return error(std::string("internal error: ") + e.what());
    }
}

std::optional<Json> Session::dispatch(std::string_view line) {
    const Words words = split(line);
    // Must stay ahead of the first use of words[0], here and in the command functions.
    if (words.empty()) return error("empty command; " + std::string(kCommandUsage));
    try {
        const std::string_view command = words[0];
        if (command == "quit") {
            // `quit now` is answered with an error and does not end the session; only the bare
            // word gives nullopt.
            expectArguments(words, 0);
            return std::nullopt;
        }
        if (command == "new") return commandNew(grid, words);
        if (command == "place") return commandPlace(grid, words);
        if (command == "move") return commandMove(grid, words);
        if (command == "ai") return commandAi(grid, words);
        if (command == "board") return commandBoard(grid, words);
        if (command == "set") return commandSet(grid, words);
        if (command == "state") return commandState(grid, words);
        if (command == "lastplayer") return commandLast(grid, words, grid.lastPlayerMove);
        if (command == "lastai") return commandLast(grid, words, grid.lastAIMove);
        return error("unknown command '" + shownInput(command) + "'; " + kCommandUsage);
    } catch (const CommandError& e) {
        return error(e.message);
    }
}

// Indent -1 keeps the answer on one line, and line breaks inside strings are written as escapes.
// The replace handler matters because messages can repeat the user's input: the default one throws
// on bytes that are not UTF-8, and this call is outside handle's catch.
std::string answerLine(const Json& answer) { return answer.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace dravolin::cli
