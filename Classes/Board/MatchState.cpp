/*
 * Turns a running match into a value, the value into lines of text, and the text back into a
 * checked value. Writer and parser walk the fields in one fixed order, so a change to either needs
 * the matching change in the other. Parsing shares a Reader that holds the position and the first
 * problem; after a failure the helpers return harmless placeholders, and the result is thrown away
 * at the end. The level comes first because the empty board loaded for it supplies the size and
 * shape that move indexes, rows and undo cells are checked against. Undo lines go through a second
 * Reader, which keeps their errors apart from the match.
 */
#include "MatchState.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// whole() applies this as an upper bound only, so parseMatch has to turn away level 0 separately.
constexpr int kMaxLevel = 4;

// Any value other than the three playable ones becomes '#'. If that happens on a cell inside the
// hexagon, the reader refuses the text, because '#' is accepted only where the level's board is
// outside.
char cellChar(int value) {
    switch (value) {
        case cell::kEmpty: return '.';
        case cell::kComputer: return 'b';
        case cell::kPlayer: return 'w';
        default: return '#';
    }
}

// The result -2 means the character is no cell at all. It is kept apart from kOutside, which is a
// valid answer for '#', and the callers test for both.
int cellValue(char c) {
    switch (c) {
        case '.': return cell::kEmpty;
        case 'b': return cell::kComputer;
        case 'w': return cell::kPlayer;
        case '#': return cell::kOutside;
        default: return -2;
    }
}

// Single spaces matter here because Reader::line splits at every space. A copy from 30 to 31 with
// count 2 and the other fields at their defaults gives "30 31 2 1 1000 0". Negative fields would
// be written but not read back, since whole() takes no sign.
std::string moveText(const std::optional<LWFindIndexItem>& move) {
    if (!move) return "none";
    return std::to_string(move->fromIndex) + " " + std::to_string(move->toIndex) + " " + std::to_string(move->count) +
           (move->isCopy ? " 1 " : " 0 ") + std::to_string(move->enemyDistance) + " " + std::to_string(move->aiAround);
}

// Reads the lines of a match one by one; the first problem is kept and every later read fails.
class Reader {
public:
    // The text is viewed, not copied, so it must outlive the reader and the words it hands out.
    // linesBefore lets a reader that starts in the middle of a text report line numbers counted
    // from the top of the whole text.
    explicit Reader(std::string_view text, int linesBefore = 0) : rest(text), number(linesBefore) {}

    // A non-empty message is the failure flag itself, so fail() must be given a non-empty reason.
    bool failed() const { return !problem.empty(); }
    const std::string& why() const { return problem; }
    void fail(const std::string& reason) {
        if (problem.empty()) problem = reason;
    }

    // The words of the next line, which must start with `key`.
    std::vector<std::string_view> line(std::string_view key) {
        std::vector<std::string_view> words;
        if (failed()) return words;
        // The final line end is required because a cut line can still look valid: "whitemoves 123"
        // shortened to "whitemoves 12" would otherwise be read as 12.
        const size_t end = rest.find('\n');
        if (end == std::string_view::npos) {
            fail(rest.empty() ? "no '" + std::string(key) + "' line" : "truncated (no final line end)");
            return words;
        }
        const std::string_view text = rest.substr(0, end);
        // The line is consumed and counted before its key is checked, so the error names the
        // offending line. To look at a key without consuming anything, use nextIs.
        rest.remove_prefix(end + 1);
        ++number;
        size_t start = 0;
        // With <=, an empty line or a trailing space still yields an empty word: "row " gives
        // "row" and "". Extra spaces are therefore not skipped, and show up as a wrong word count
        // or a bad value.
        while (start <= text.size()) {
            const size_t space = text.find(' ', start);
            const size_t stop = space == std::string_view::npos ? text.size() : space;
            words.push_back(text.substr(start, stop - start));
            start = stop + 1;
        }
        if (words.empty() || words.front() != key) {
            fail("line " + std::to_string(number) + ": expected '" + std::string(key) + "'");
            words.clear();
            return words;
        }
        // Callers see only the values, so words[0] is the first word after the key.
        words.erase(words.begin());
        return words;
    }

    // A whole non-negative number written canonically (no sign, no leading zero).
    int whole(std::string_view word, int max = 1 << 30) {
        int value = -1;
        const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
        // Printing the value back enforces one spelling per number: "007" parses as 7 but prints
        // as "7", so it is refused, and so is "-0". A number too large for int is reported through
        // ec.
        if (word.empty() || ec != std::errc() || ptr != word.data() + word.size() || value < 0 || value > max ||
            std::to_string(value) != word) {
            fail("line " + std::to_string(number) + ": bad number '" + std::string(word) + "'");
            // Zero is a placeholder that fits every range used here. An empty word left by an
            // earlier failure also ends up here, and fail() then keeps the earlier reason.
            return 0;
        }
        return value;
    }

    bool atEnd() const { return rest.empty(); }
    // Handed to a second reader together with linesRead(), so that it continues where this one
    // stopped.
    std::string_view remaining() const { return rest; }
    int linesRead() const { return number; }
    // Names the line taken last, so it suits problems found in the words after line() has
    // returned.
    std::string where() const { return "line " + std::to_string(number); }
    // The next line starts with the word `key` (nothing is read).
    bool nextIs(std::string_view key) const {
        // The space after the key must be there, so a longer word that merely begins with the key
        // does not match, nor does the key alone on its line. The size test comes before the index
        // to keep it in bounds.
        return !failed() && rest.substr(0, key.size()) == key && rest.size() > key.size() && rest[key.size()] == ' ';
    }

private:
    std::string_view rest;
    int number = 0;
    std::string problem;
};

// 12 lower-case hex digits, high word first.
MatchState::RandomState readRandom(Reader& in, std::string_view word) {
    MatchState::RandomState random{};
    if (in.failed()) return random;
    std::uint64_t value = 0;
    const auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    bool lower = true;
    // from_chars accepts hex digits in either case, so capitals have to be looked for separately
    // to keep one spelling per state.
    for (char c : word) lower = lower && !(c >= 'A' && c <= 'F');
    if (word.size() != 12 || ec != std::errc() || ptr != word.data() + word.size() || !lower) {
        in.fail(in.where() + ": 'random': 12 hex digits expected");
    }
    // The lowest 16 bits go to element 0: "00001a2b3c4d" gives random[0] = 0x3c4d, random[1] =
    // 0x1a2b and random[2] = 0.
    for (size_t i = 0; i < 3; ++i) random[i] = static_cast<std::uint16_t>(value >> (16 * i));
    return random;
}

// Element 2 is printed first, which undoes the order used by readRandom. The zero padding keeps
// the length at the 12 digits the reader insists on, and with the terminator that fits the 16-byte
// buffer.
std::string randomText(const MatchState::RandomState& random) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x%04x%04x", random[2], random[1], random[0]);
    return text;
}

// These words serve both directions, because turnOf compares against them. Changing one makes
// texts already written with the old word unreadable.
const char* turnWord(MatchState::Turn turn) {
    switch (turn) {
        case MatchState::Turn::Computer: return "computer";
        case MatchState::Turn::Black: return "black";
        default: return "player";
    }
}

// A new Turn value must be added to this list as well as to turnWord, or it could be written but
// not read back.
std::optional<MatchState::Turn> turnOf(std::string_view word) {
    for (MatchState::Turn turn : {MatchState::Turn::Player, MatchState::Turn::Computer, MatchState::Turn::Black})
        if (word == turnWord(turn)) return turn;
    return std::nullopt;
}

// How the match is played: the four lines after "random", or none of them in a file of the
// earlier form (one player, the standard opponent, no help, white's moves from the board).
void readPlay(Reader& in, MatchState& state) {
    if (!in.nextIs("players")) {
        // playerMovesFrom uses the level, the turn and countStep, so parseMatch must have filled
        // those in before calling here.
        state.playerMovesMade = state.playerMovesFrom();
    } else {
        // After a failure this returns an empty view, and the checks below skip it through their
        // failed() tests, so the first reason stands.
        auto one = [&in](std::string_view key) {
            const std::vector<std::string_view> words = in.line(key);
            if (!in.failed() && words.size() != 1) in.fail("'" + std::string(key) + "': one value expected");
            return words.size() == 1 ? words[0] : std::string_view();
        };
        const std::string_view players = one("players");
        if (!in.failed() && players != "1" && players != "2") in.fail("'players': 1 or 2 expected");
        state.twoPlayers = players == "2";
        const std::string_view opponent = one("opponent");
        if (!in.failed() && opponent != "standard" && opponent != "strong") {
            in.fail("unknown opponent '" + std::string(opponent) + "'");
        }
        state.strongOpponent = opponent == "strong";
        state.playerMovesMade = in.whole(one("whitemoves"));
        state.helpUsed = in.whole(one("help"), 1) == 1;
    }
    if (in.failed()) return;
    // The turn is read several lines before the number of players, so the two can only be compared
    // here. In the earlier form twoPlayers stays false, which rules out black's turn there too.
    if (state.turn == MatchState::Turn::Black && !state.twoPlayers) in.fail("black to move without two players");
    if (state.turn == MatchState::Turn::Computer && state.twoPlayers) in.fail("the computer to move with two players");
}

// A move record: six numbers of `words` from `at` on, or the one word "none".
std::optional<LWFindIndexItem> moveFrom(Reader& in, const std::vector<std::string_view>& words, size_t& at,
                                        std::string_view key, int cellCount) {
    if (in.failed()) return std::nullopt;
    // `at` moves past exactly what was used, one word for "none" and six for a record, so readStep
    // can read two records in a row from the same words.
    if (at < words.size() && words[at] == "none") {
        ++at;
        return std::nullopt;
    }
    // This unsigned subtraction relies on `at` not exceeding words.size(). That holds because `at`
    // is advanced only over words already found to exist.
    if (words.size() - at < 6) {
        in.fail(in.where() + ": '" + std::string(key) + "': six numbers or 'none'");
        return std::nullopt;
    }
    LWFindIndexItem move;
    // The bound is the last index of the grid: with 100 cells, 99 passes and 100 is refused.
    move.fromIndex = in.whole(words[at], cellCount - 1);
    move.toIndex = in.whole(words[at + 1], cellCount - 1);
    move.count = in.whole(words[at + 2]);
    move.isCopy = in.whole(words[at + 3], 1) == 1;
    move.enemyDistance = in.whole(words[at + 4]);
    move.aiAround = in.whole(words[at + 5]);
    at += 6;
    return move;
}

std::optional<LWFindIndexItem> readMove(Reader& in, std::string_view key, int cellCount) {
    const std::vector<std::string_view> words = in.line(key);
    if (in.failed()) return std::nullopt;
    size_t at = 0;
    std::optional<LWFindIndexItem> move = moveFrom(in, words, at, key, cellCount);
    // Leftover words are an error: "none 5" stops with `at` at 1 while there are 2 words.
    if (!in.failed() && at != words.size()) in.fail(in.where() + ": '" + std::string(key) + "': six numbers or 'none'");
    return move;
}

// One undo line: a step of the history of `match` (see MatchState.h for its words).
MatchState readStep(Reader& in, const MatchState& match, const GameGridController& board) {
    MatchState step;
    // These three settings are not in the undo line, so they are copied from the match, which must
    // be fully read by then.
    step.level = match.level;
    step.twoPlayers = match.twoPlayers;
    step.strongOpponent = match.strongOpponent;
    const std::vector<std::string_view> words = in.line("undo");
    if (in.failed()) return step;
    // Eleven is the shortest step: turn, countstep, hashit, two times "none", two guide numbers,
    // random, whitemoves, help and the cells. The check also covers the unchecked words[at++]
    // reads that follow.
    if (words.size() < 11) {
        in.fail(in.where() + ": too few words for an undo step");
        return step;
    }
    size_t at = 0;
    const std::optional<MatchState::Turn> turn = turnOf(words[at++]);
    if (!turn || *turn == MatchState::Turn::Computer) {
        in.fail(in.where() + ": an undo step's turn is 'player' or 'black'");
    } else if (*turn == MatchState::Turn::Black && !match.twoPlayers) {
        in.fail(in.where() + ": an undo step on black's turn without two players");
    }
    step.turn = turn.value_or(MatchState::Turn::Player);
    step.countStep = in.whole(words[at++]);
    step.hasHit = in.whole(words[at++], 1) == 1;
    step.lastAIMove = moveFrom(in, words, at, "lastai", board.getCellCount());
    step.lastPlayerMove = moveFrom(in, words, at, "lastplayer", board.getCellCount());
    // Whatever form the two records took, six words must remain: two guide numbers, random,
    // whitemoves, help and the cells. With both "none", `at` is 5 and 11 - 5 = 6; with two full
    // records, 21 - 15 = 6. The indexing below depends on it.
    if (!in.failed() && words.size() - at != 6) {
        in.fail(in.where() + ": an undo step has " + std::to_string(words.size()) + " words");
        return step;
    }
    if (in.failed()) return step;
    step.guideActive = in.whole(words[at++], 1) == 1;
    step.guideShowCount = in.whole(words[at++]);
    step.random = readRandom(in, words[at++]);
    step.playerMovesMade = in.whole(words[at++]);
    step.helpUsed = in.whole(words[at++], 1) == 1;
    const std::string_view cells = words[at];
    // Cells outside the hexagon keep this fill value because the text leaves them out. `index`
    // runs over the whole grid while `next` runs over the characters, so if the first three cells
    // are outside, the first character lands at index 3.
    step.cells.assign(static_cast<size_t>(board.getCellCount()), cell::kOutside);
    size_t next = 0;
    for (int index = 0; index < board.getCellCount() && !in.failed(); ++index) {
        if (board.getValueAtIndex(index) == cell::kOutside) continue;
        // Running out of characters gives the same -2 as a bad character, so a cell string that is
        // too short is refused rather than padded.
        const int value = next < cells.size() ? cellValue(cells[next]) : -2;
        if (value == -2 || value == cell::kOutside) {
            in.fail(in.where() + ": not the cells of level " + std::to_string(match.level));
            return step;
        }
        step.cells[static_cast<size_t>(index)] = value;
        ++next;
    }
    // The opposite case: characters left over after the last hexagon cell mean the string is too
    // long for this level.
    if (!in.failed() && next != cells.size())
        in.fail(in.where() + ": not the cells of level " + std::to_string(match.level));
    // An undo line carries no scores, so they are counted from its cells.
    for (int value : step.cells) {
        if (value == cell::kPlayer) ++step.white;
        if (value == cell::kComputer) ++step.black;
    }
    return step;
}

// The undo lines that follow the board; their first problem in `in`.
void readHistory(Reader& in, MatchState& state) {
    GameGridController board;
    board.loadEmptyBoard(state.level);
    while (!in.atEnd() && !in.failed()) {
        // Tested before a line is read, so exactly kMaxUndoSteps lines are accepted and one more
        // is an error.
        if (static_cast<int>(state.undoSteps.size()) == MatchState::kMaxUndoSteps) {
            in.fail("more than " + std::to_string(MatchState::kMaxUndoSteps) + " undo steps");
            break;
        }
        state.undoSteps.push_back(readStep(in, state, board));
    }
    // The history is kept whole or not at all: one bad line also drops the valid steps read before
    // it.
    if (in.failed()) state.undoSteps.clear();
}

// The board's rows and the checks of the whole value against the level's board.
void readBoard(Reader& in, MatchState& state) {
    GameGridController board;
    board.loadEmptyBoard(state.level);
    // The column count serves as the row count too, and cells are numbered row by row: with size
    // 9, row 2 and column 3 is index 21.
    const int size = board.getColumn();
    state.cells.assign(static_cast<size_t>(board.getCellCount()), cell::kOutside);
    for (int row = 0; row < size && !in.failed(); ++row) {
        const std::vector<std::string_view> words = in.line("row");
        if (in.failed()) return;
        if (words.size() != 1 || static_cast<int>(words[0].size()) != size) {
            in.fail("row " + std::to_string(row) + ": " + std::to_string(size) + " cells expected");
            return;
        }
        for (int column = 0; column < size; ++column) {
            const int index = row * size + column;
            const int value = cellValue(words[0][static_cast<size_t>(column)]);
            // Both mismatches are caught by comparing the two "outside" answers: a playable
            // character where the level has no cell, and a '#' where it has one.
            if (value == -2 || (value == cell::kOutside) != (board.getValueAtIndex(index) == cell::kOutside)) {
                in.fail("row " + std::to_string(row) + ": not the board of level " + std::to_string(state.level));
                return;
            }
            state.cells[static_cast<size_t>(index)] = value;
        }
    }
}

}  // namespace

MatchState MatchState::of(const GameGridController& grid) {
    MatchState state;
    state.level = grid.getLoadedLevel();
    state.cells = grid.getCells();
    state.countStep = grid.countStep;
    state.hasHit = grid.hasHit;
    state.lastAIMove = grid.lastAIMove;
    state.lastPlayerMove = grid.lastPlayerMove;
    // Counting from the cells keeps the scores equal to the board's counts, which parseMatch
    // demands when the text is read back.
    const PieceCounts counts = grid.countItems();
    state.white = counts[cell::kPlayer];
    state.black = counts[cell::kComputer];
    return state;
}

// On level 2 with countStep 4 the result is 4 on the player's turn and 5 on the computer's, whose
// answer to white's latest move is still due. The floor of 0 covers a level 1 countStep below the
// opening's moves.
int MatchState::playerMovesFrom() const {
    const int opening = level == 1 ? GameGridController::kLevelOneOpeningMoves : 0;
    const int due = turn == Turn::Player ? 0 : 1;
    return std::max(0, countStep - opening + due);
}

// The level's board is loaded before the cells are written because their indexes only make sense
// on that board. `cells` must therefore belong to `level`.
void MatchState::applyTo(GameGridController& grid) const {
    grid.loadEmptyBoard(level);
    for (size_t i = 0; i < cells.size(); ++i) grid.setValueAtIndex(static_cast<int>(i), cells[i]);
    grid.countStep = countStep;
    grid.hasHit = hasHit;
    grid.lastAIMove = lastAIMove;
    grid.lastPlayerMove = lastPlayerMove;
}

std::string formatMatch(const MatchState& state) {
    const std::string random = randomText(state.random);
    std::string text = "level " + std::to_string(state.level) + "\n";
    text += std::string("turn ") + turnWord(state.turn) + "\n";
    text += "countstep " + std::to_string(state.countStep) + "\n";
    text += state.hasHit ? "hashit 1\n" : "hashit 0\n";
    text += "lastai " + moveText(state.lastAIMove) + "\n";
    text += "lastplayer " + moveText(state.lastPlayerMove) + "\n";
    text += "scores " + std::to_string(state.white) + " " + std::to_string(state.black) + "\n";
    text += std::string("guide ") + (state.guideActive ? "1 " : "0 ") + std::to_string(state.guideShowCount) + "\n";
    text += std::string("random ") + random + "\n";
    text += state.twoPlayers ? "players 2\n" : "players 1\n";
    text += state.strongOpponent ? "opponent strong\n" : "opponent standard\n";
    text += "whitemoves " + std::to_string(state.playerMovesMade) + "\n";
    text += state.helpUsed ? "help 1\n" : "help 0\n";
    // Loaded only for the size and shape of the level, which the rows and the undo lines below are
    // laid out by.
    GameGridController board;
    board.loadEmptyBoard(state.level);
    const int size = board.getColumn();
    for (int row = 0; row < size; ++row) {
        text += "row ";
        for (int column = 0; column < size; ++column) {
            const size_t index = static_cast<size_t>(row * size + column);
            // If the value holds fewer cells than the grid, the missing ones are written as '#'
            // instead of being read out of bounds.
            text.push_back(cellChar(index < state.cells.size() ? state.cells[index] : cell::kOutside));
        }
        text.push_back('\n');
    }
    for (const MatchState& step : state.undoSteps) {
        // The space at the end of the help value separates it from the cells, which form the last
        // word of the line.
        text += std::string("undo ") + turnWord(step.turn) + " " + std::to_string(step.countStep) +
                (step.hasHit ? " 1 " : " 0 ") + moveText(step.lastAIMove) + " " + moveText(step.lastPlayerMove) +
                (step.guideActive ? " 1 " : " 0 ") + std::to_string(step.guideShowCount) + " " +
                randomText(step.random) + " " + std::to_string(step.playerMovesMade) + (step.helpUsed ? " 1 " : " 0 ");
        for (int index = 0; index < board.getCellCount(); ++index) {
            // The cells skipped here must be the same ones readStep skips, or each later character
            // would be read into the wrong cell.
            if (board.getValueAtIndex(index) == cell::kOutside) continue;
            const size_t i = static_cast<size_t>(index);
            // A missing cell is written as empty and not as '#', because readStep refuses '#' in
            // an undo line.
            text.push_back(cellChar(i < step.cells.size() ? step.cells[i] : cell::kEmpty));
        }
        text.push_back('\n');
    }
    return text;
}

std::optional<MatchState> parseMatch(std::string_view text, std::string* error, std::string* historyError) {
    Reader in(text);
    MatchState state;
    auto one = [&in](std::string_view key) {
        const std::vector<std::string_view> words = in.line(key);
        if (!in.failed() && words.size() != 1) in.fail("'" + std::string(key) + "': one value expected");
        return words.size() == 1 ? words[0] : std::string_view();
    };
    state.level = in.whole(one("level"), kMaxLevel);
    if (!in.failed() && state.level < 1) in.fail("level 0");
    const std::string_view turn = one("turn");
    if (!in.failed() && !turnOf(turn)) in.fail("unknown turn '" + std::string(turn) + "'");
    state.turn = turnOf(turn).value_or(MatchState::Turn::Player);
    state.countStep = in.whole(one("countstep"), 1 << 30);
    state.hasHit = in.whole(one("hashit"), 1) == 1;
    GameGridController board;
    // The level has to pass its checks before a board is loaded for it. After a failure the board
    // stays unloaded, and its cell count goes unused because readMove returns at the failed line.
    if (!in.failed()) board.loadEmptyBoard(state.level);
    state.lastAIMove = readMove(in, "lastai", board.getCellCount());
    state.lastPlayerMove = readMove(in, "lastplayer", board.getCellCount());
    const std::vector<std::string_view> scores = in.line("scores");
    if (!in.failed() && scores.size() != 2) in.fail("'scores': two numbers expected");
    // line() returns no words after a failure, so this test also protects the two index reads.
    if (!in.failed()) {
        state.white = in.whole(scores[0]);
        state.black = in.whole(scores[1]);
    }
    const std::vector<std::string_view> guide = in.line("guide");
    if (!in.failed() && guide.size() != 2) in.fail("'guide': two numbers expected");
    if (!in.failed()) {
        state.guideActive = in.whole(guide[0], 1) == 1;
        state.guideShowCount = in.whole(guide[1]);
    }
    const std::string_view random = one("random");
    state.random = readRandom(in, random);
    if (!in.failed()) readPlay(in, state);
    if (!in.failed()) readBoard(in, state);
    // Only the start of the next line is looked at here: anything but "undo " refuses the whole
    // text, while the contents of undo lines are judged later, by the history reader.
    if (!in.failed() && !in.atEnd() && !in.nextIs("undo")) in.fail("more lines after the board");
    if (!in.failed()) {
        board.loadEmptyBoard(state.level);
        state.applyTo(board);
        // The parsed cells are put on a real board and counted there, so "scores 5 4" needs
        // exactly five 'w' and four 'b' in the rows.
        const PieceCounts counts = board.countItems();
        if (counts[cell::kPlayer] != state.white || counts[cell::kComputer] != state.black) {
            in.fail("the scores are not the board's counts");
        }
    }
    if (in.failed()) {
        // Written only on refusal. After a successful parse the caller's string still holds
        // whatever it held before.
        if (error != nullptr) *error = in.why();
        return std::nullopt;
    }
    // The history on its own reader: its problem leaves the match as it is.
    Reader history(in.remaining(), in.linesRead());
    readHistory(history, state);
    // Set on every successful parse, to an empty string when the history was fine, but left
    // untouched when the whole text is refused.
    if (historyError != nullptr) *historyError = history.why();
    return state;
}
