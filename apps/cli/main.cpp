// dravolin-cli — the text protocol over the rules core.
//
// Reads one command per line from standard input and answers each with exactly one line
// of JSON on standard output (see the usage text below). Rows and columns are grid
// coordinates (row 0 is the lowest row); indices in answers are board indices. A
// malformed or illegal command gets {"error":"..."} and leaves the state as it was. The
// rules' debug-log lines go to standard error. The tool makes no random draws of its own:
// level 1's start cell comes from the game's generator, so the first `new 1` of a process
// uses its first draw.
#include <nlohmann/json.hpp>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "../common/ShownInput.h"
#include "GameGridController.h"
#include "StrongOpponent.h"
#include "TextBoard.h"

#ifndef DRAVOLIN_VERSION
#error "DRAVOLIN_VERSION (the CMake project version) comes from cmake/cli.cmake"
#endif

namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kUsage =
    "commands: new LEVEL (1 to 4) | new 1 ROW COL | place ROW COL | move R1 C1 R2 C2 | ai | ai strong | board | "
    "set ROW COL VALUE | state COUNTSTEP HASHIT | lastplayer R1 C1 R2 C2 COUNT copy|jump | "
    "lastplayer none | lastai R1 C1 R2 C2 COUNT copy|jump | lastai none | quit";

constexpr int kLevelCount = 4;

struct CommandError {
    std::string message;
};

std::vector<std::string_view> split(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

using dravolin::app::shownInput;

int parseInt(std::string_view word, const char* what) {
    int value = 0;
    const char* end = word.data() + word.size();
    const auto [ptr, ec] = std::from_chars(word.data(), end, value);
    if (ec != std::errc() || ptr != end) {
        throw CommandError{std::string(what) + " must be a whole number, not '" + shownInput(word) + "'"};
    }
    return value;
}

class Session {
public:
    // Handles one line; returns the answer, or nullopt for `quit`.
    std::optional<Json> handle(std::string_view line) {
        const std::vector<std::string_view> words = split(line);
        if (words.empty()) return error("empty command; " + std::string(kUsage));
        try {
            const std::string_view command = words[0];
            if (command == "quit") {
                expectArguments(words, 0);
                return std::nullopt;
            }
            if (command == "new") return commandNew(words);
            if (command == "place") return commandPlace(words);
            if (command == "move") return commandMove(words);
            if (command == "ai") return commandAi(words);
            if (command == "board") return commandBoard(words);
            if (command == "set") return commandSet(words);
            if (command == "state") return commandState(words);
            if (command == "lastplayer") return commandLast(words, grid.lastPlayerMove);
            if (command == "lastai") return commandLast(words, grid.lastAIMove);
            return error("unknown command '" + shownInput(command) + "'; " + kUsage);
        } catch (const CommandError& e) {
            return error(e.message);
        }
    }

private:
    static Json error(const std::string& message) { return Json{{"error", message}}; }

    static void expectArguments(const std::vector<std::string_view>& words, size_t count) {
        if (words.size() - 1 != count) {
            throw CommandError{"'" + std::string(words[0]) + "' takes " + std::to_string(count) + " argument" +
                               (count == 1 ? "" : "s") + ", got " + std::to_string(words.size() - 1)};
        }
    }

    void requireBoard() const {
        if (grid.getCellCount() == 0) throw CommandError{"no board yet: start with 'new LEVEL'"};
    }

    // A cell inside the hexagon, from its row and column words.
    int cellAt(std::string_view rowWord, std::string_view columnWord) const {
        return cellAt(grid, rowWord, columnWord);
    }
    static int cellAt(const GameGridController& grid, std::string_view rowWord, std::string_view columnWord) {
        const int row = parseInt(rowWord, "ROW");
        const int column = parseInt(columnWord, "COL");
        std::string where = "(";  // appended, not prepended: GCC 12 -O3 misreports the insert
        where += std::to_string(row) + ", " + std::to_string(column) + ")";
        if (row < 0 || row >= grid.getRow() || column < 0 || column >= grid.getColumn()) {
            throw CommandError{"cell " + where + " is off the grid"};
        }
        const int index = row * grid.getColumn() + column;
        if (grid.getValueAtIndex(index) == cell::kOutside)
            throw CommandError{"cell " + where + " is outside the hexagon"};
        return index;
    }

    std::string boardString() const { return textboard::flat(grid); }

    static Json listJson(const MoveList& list) {
        Json out = Json::array();
        for (const LWItem& item : list) out.push_back(Json::array({item.index, item.value}));
        return out;
    }

    static Json moveJson(const std::optional<LWFindIndexItem>& move) {
        if (!move) return nullptr;
        return Json{{"from", move->fromIndex}, {"to", move->toIndex}, {"count", move->count}, {"isCopy", move->isCopy}};
    }

    static Json countsJson(const PieceCounts& counts) { return Json::array({counts[0], counts[1], counts[2]}); }

    Json commandNew(const std::vector<std::string_view>& words) {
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
                    {"board", boardString()},
                    {"countStep", grid.countStep}};
    }

    Json commandPlace(const std::vector<std::string_view>& words) {
        expectArguments(words, 2);
        requireBoard();
        const int index = cellAt(words[1], words[2]);
        switch (grid.placeFirstPiece(index)) {
            case GameGridController::Placement::Placed: break;
            case GameGridController::Placement::NotBeforeComputer:
                throw CommandError{"the first piece is placed only before the computer's first move"};
            case GameGridController::Placement::PlayerHasPiece: throw CommandError{"the player already has a piece"};
            case GameGridController::Placement::CellNotEmpty: throw CommandError{"the cell is not empty"};
        }
        return Json{{"ok", "place"}, {"counts", countsJson(grid.countItems())}};
    }

    Json commandMove(const std::vector<std::string_view>& words) {
        expectArguments(words, 4);
        requireBoard();
        const int from = cellAt(words[1], words[2]);
        const int to = cellAt(words[3], words[4]);
        if (grid.getValueAtIndex(from) != cell::kPlayer) throw CommandError{"the source cell holds no player piece"};
        int gained = 0;
        const std::optional<MoveList> list = grid.processPlayerMoveTo(from, to, gained);
        if (!list) throw CommandError{"illegal move: the target must be empty and at most two cells away"};
        grid.updatePlayerHit(*list);
        const PieceCounts counts = grid.countItems();
        return Json{{"ok", "move"},
                    {"list", listJson(*list)},
                    {"gained", gained},
                    {"counts", countsJson(counts)},
                    {"result", grid.checkUseWinWithCount(counts)}};
    }

    // `ai` is the game's computer turn; `ai strong` the strong opponent's.
    Json commandAi(const std::vector<std::string_view>& words) {
        const bool strong = words.size() == 2 && words[1] == "strong";
        if (!strong && words.size() > 1) {
            throw CommandError{"'ai' takes nothing or 'strong', not '" + shownInput(words[1]) + "'" +
                               (words.size() > 2 ? " and more" : "")};
        }
        requireBoard();
        const std::optional<MoveList> list = strong ? playStrongComputerTurn(grid) : grid.playComputerTurn();
        const PieceCounts counts = grid.countItems();
        return Json{{"ok", "ai"},
                    {"move", list ? moveJson(grid.lastAIMove) : Json(nullptr)},
                    {"list", list ? listJson(*list) : Json::array()},
                    {"counts", countsJson(counts)},
                    {"result", grid.checkAIWinWithCount(counts)}};
    }

    Json commandBoard(const std::vector<std::string_view>& words) {
        expectArguments(words, 0);
        return Json{{"ok", "board"},
                    {"size", grid.getRow()},
                    {"board", boardString()},
                    {"countStep", grid.countStep},
                    {"hasHit", grid.hasHit},
                    {"lastPlayerMove", moveJson(grid.lastPlayerMove)},
                    {"lastAIMove", moveJson(grid.lastAIMove)}};
    }

    Json commandSet(const std::vector<std::string_view>& words) {
        expectArguments(words, 3);
        requireBoard();
        const int index = cellAt(words[1], words[2]);
        const int value = parseInt(words[3], "VALUE");
        if (value < 0 || value > 2) throw CommandError{"VALUE must be 0, 1 or 2"};
        grid.setValueAtIndex(index, value);
        return Json{{"ok", "set"}};
    }

    Json commandState(const std::vector<std::string_view>& words) {
        expectArguments(words, 2);
        const int countStep = parseInt(words[1], "COUNTSTEP");
        const int hasHit = parseInt(words[2], "HASHIT");
        // The computer's next move raises countStep by one, so the largest int is refused.
        if (countStep < 0 || countStep == std::numeric_limits<int>::max()) {
            throw CommandError{"COUNTSTEP must be 0 or more and below " +
                               std::to_string(std::numeric_limits<int>::max())};
        }
        if (hasHit != 0 && hasHit != 1) throw CommandError{"HASHIT must be 0 or 1"};
        grid.countStep = countStep;
        grid.hasHit = hasHit == 1;
        return Json{{"ok", "state"}};
    }

    Json commandLast(const std::vector<std::string_view>& words, std::optional<LWFindIndexItem>& slot) {
        const std::string name(words[0]);
        if (words.size() == 2 && words[1] == "none") {
            slot.reset();
            return Json{{"ok", name}};
        }
        if (words.size() != 7) throw CommandError{"'" + name + "' takes R1 C1 R2 C2 COUNT copy|jump, or none"};
        requireBoard();
        const int from = cellAt(words[1], words[2]);
        const int to = cellAt(words[3], words[4]);
        const int count = parseInt(words[5], "COUNT");
        if (count < 0) throw CommandError{"COUNT must be 0 or more"};
        if (words[6] != "copy" && words[6] != "jump") throw CommandError{"the kind must be 'copy' or 'jump'"};
        LWFindIndexItem move = LWFindIndexItem::create(from, to, count);
        move.isCopy = words[6] == "copy";
        slot = move;
        return Json{{"ok", name}};
    }

    GameGridController grid;
};

}  // namespace

constexpr const char* kProgramUsage =
    "dravolin-cli %s: the rules of Dravolin as a line protocol\n"
    "usage: dravolin-cli [--help | --version]\n"
    "  Reads one command a line from standard input and answers each with one line of JSON\n"
    "  on standard output; the rules' log lines go to standard error. A line may be at most\n"
    "  %zu bytes; a longer one is answered with an error and skipped.\n"
    "  Exit status: 0 at the end of the input or after quit, 1 when the commands cannot be\n"
    "  read or the answers cannot be written, 2 for a bad command line.\n";

constexpr std::size_t kMaxLineBytes = 4096;

enum class LineRead { Line, TooLong, End, Failed };

// Standard input through read(2), so that a closed descriptor or a directory is an error
// with its reason, not an exception from the stream library.
class InputReader {
public:
    // Why standard input cannot be read at all (closed, a directory), or empty.
    static std::string problem() {
        struct stat info {};
        if (::fstat(STDIN_FILENO, &info) != 0)
            return errno == EBADF ? std::string("it is closed") : std::string(std::strerror(errno));
        if (S_ISDIR(info.st_mode)) return "it is a directory";
        return {};
    }
    // The next byte, or -1 at the end of the input or on a read error (then error() != 0).
    int next() {
        if (at == filled && !refill()) return -1;
        return static_cast<unsigned char>(buffer[at++]);
    }
    int error() const { return readError; }

private:
    bool refill() {
        for (;;) {
            const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) readError = errno;
            if (got <= 0) return false;
            at = 0;
            filled = static_cast<std::size_t>(got);
            return true;
        }
    }
    char buffer[65536];
    std::size_t at = 0, filled = 0;
    int readError = 0;
};

// One line of standard input without its '\n' (and a '\r' before it). A line longer than
// kMaxLineBytes is read to its end but not kept, so no input can make the tool hold more.
LineRead readLine(InputReader& in, std::string& line) {
    line.clear();
    bool tooLong = false;
    bool any = false;
    for (;;) {
        const int c = in.next();
        if (c < 0) {
            if (in.error() != 0) return LineRead::Failed;
            if (!any) return LineRead::End;
            break;
        }
        any = true;
        if (c == '\n') break;
        if (line.size() < kMaxLineBytes + 1) {
            line.push_back(static_cast<char>(c));
        } else {
            tooLong = true;
        }
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (tooLong || line.size() > kMaxLineBytes) return LineRead::TooLong;
    return LineRead::Line;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            std::printf("dravolin-cli %s\n", DRAVOLIN_VERSION);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
        if (argument == "--help" || argument == "-h") {
            std::printf(kProgramUsage, DRAVOLIN_VERSION, kMaxLineBytes);
            std::printf("  %s\n", kUsage);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
        std::fprintf(stderr, "dravolin-cli: unknown argument '%s'\n", shownInput(argument).c_str());
        std::fprintf(stderr, kProgramUsage, DRAVOLIN_VERSION, kMaxLineBytes);
        return 2;
    }

    if (const std::string why = InputReader::problem(); !why.empty()) {
        std::fprintf(stderr, "dravolin-cli: cannot read the commands from standard input: %s\n", why.c_str());
        return 1;
    }
    std::ios::sync_with_stdio(false);
    Session session;
    std::string line;
    InputReader input;
    for (;;) {
        const LineRead read = readLine(input, line);
        if (read == LineRead::Failed) {
            std::fprintf(stderr, "dravolin-cli: cannot read the commands from standard input: %s\n",
                         std::strerror(input.error()));
            if (std::cout) std::cout.flush();
            return 1;
        }
        if (read == LineRead::End) break;
        std::optional<Json> answer;
        if (read == LineRead::TooLong) {
            answer = Json{{"error", "line longer than " + std::to_string(kMaxLineBytes) + " bytes; skipped"}};
        } else {
            try {
                answer = session.handle(line);
            } catch (const std::exception& e) {
                answer = Json{{"error", std::string("internal error: ") + e.what()}};
            }
        }
        if (!answer) break;
        std::cout << answer->dump(-1, ' ', false, Json::error_handler_t::replace) << '\n' << std::flush;
        if (!std::cout) break;  // nobody gets the answers: stop reading
    }
    if (std::cout) std::cout.flush();
    if (!std::cout) {
        const int error = errno;  // of the failed write: nothing has run since
        std::fprintf(stderr, "dravolin-cli: cannot write the answers to standard output (%s)\n",
                     error != 0 ? std::strerror(error) : "write error");
        return 1;
    }
    return 0;
}
