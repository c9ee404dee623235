// dravolin-cli end to end: the built binary driven through its standard input.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "FreshRandom.h"
#include "GameGridController.h"
#include "StrongOpponent.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// The outcome of one run of the tool. A default-made value, with no lines and status -1, is also
// what runCli returns when it cannot make its temporary directory.
struct CliRun {
    std::vector<std::string> lines;  // standard output, line by line
    std::string err;
    // The exit code, or -1 when there was no normal exit, so a check for 0, 1 or 2 cannot pass by
    // accident.
    int status = -1;
};

// A file that cannot be opened reads as an empty string. runCli relies on this when the output
// goes elsewhere and no "out" file is made: the lines are then simply empty.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the tool with `arguments` (already quoted for the shell) on `input`; standard output
// goes to `output` when given (e.g. /dev/full), else it is collected. `inputRedirection`
// (for the shell, e.g. "<&-") replaces the input.
CliRun runCli(const std::string& input, const std::string& arguments = "", const std::string& output = "",
              const std::string& inputRedirection = "") {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string. Each run
    // gets a directory of its own, and parallel runs do not share files.
    std::string pattern = (fs::temp_directory_path() / "dravolin-cli-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    const fs::path dir = pattern;
    // The stream is a temporary that is closed at the end of this statement, so the input is
    // complete on disk before the tool starts. Binary mode keeps carriage returns and control
    // bytes as the test wrote them.
    std::ofstream(dir / "in", std::ios::binary) << input;
    // A given redirection goes in unquoted, because the shell has to interpret it; the path of the
    // input file is quoted.
    const std::string stdinFrom = inputRedirection.empty() ? "< '" + (dir / "in").string() + "'" : inputRedirection;
    const std::string command = std::string("'") + DRAVOLIN_CLI_PATH + "' " + arguments + " " + stdinFrom + " > '" +
                                (output.empty() ? (dir / "out").string() : output) + "' 2> '" + (dir / "err").string() +
                                "'";
    CliRun run;
    // system waits for the shell to end, so both output files are complete when they are read
    // below. It returns a wait status and not an exit code, hence the macros on the next line.
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream out(slurp(dir / "out"));
    // getline drops the line end and adds no empty entry after the last one, so the number of
    // entries is the number of answers.
    for (std::string line; std::getline(out, line);) run.lines.push_back(line);
    run.err = slurp(dir / "err");
    fs::remove_all(dir);
    return run;
}

// Runs the commands and parses every answer; expects one answer per command.
std::vector<Json> answers(const std::vector<std::string>& commands) {
    std::string input;
    // Every command gets its own line end, so an empty string becomes an empty line and still
    // counts as a command that needs an answer.
    for (const auto& c : commands) input += c + "\n";
    const CliRun run = runCli(input);
    // These are EXPECTs because the fatal ASSERTs of GoogleTest only work in functions that return
    // void.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines.size(), commands.size()) << input;
    std::vector<Json> out;
    // Text that is not JSON makes parse throw, which GoogleTest reports as a failure of the
    // calling test.
    for (const auto& line : run.lines) out.push_back(Json::parse(line));
    return out;
}

// The game's draw on this process's own generator. Nothing else in this test program
// draws, so this process's sequence is the one a fresh tool process sees.
int gameDraw(int n) {
    // lrand48 gives 0 to 2^31 - 1. The value is scaled to a fraction, multiplied by 1000, cut to a
    // whole number and reduced modulo n. For 2116118 the fraction is about 0.000985, so the
    // product 0.985 is cut to 0 and the draw is 0 for every n. The float and double steps matter:
    // other rounding could choose another cell.
    const long r = lrand48();
    const float f = static_cast<float>(r) / 2147483648.0f;
    return static_cast<int>(static_cast<double>(f) * 1000.0) % n;
}

TEST(Cli, NewBuildsEveryLevel) {
    const auto a = answers({"new 2", "new 3", "new 4"});
    // The boards are hexagons of radius r = 6, 8 and 10 stored in squares of side 2r + 1. The
    // cells inside number 3r(r + 1) + 1, so r = 6 gives side 13 and 3 * 6 * 7 + 1 = 127.
    const int sizes[] = {13, 17, 21};
    const int inside[] = {127, 217, 331};
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k]["ok"], "new");
        EXPECT_EQ(a[k]["size"], sizes[k]);
        const std::string board = a[k]["board"];
        EXPECT_EQ(board.size(), static_cast<size_t>(sizes[k] * sizes[k]));
        // All inside cells are '.', so these levels start with no piece on the board.
        EXPECT_EQ(std::count(board.begin(), board.end(), '.'), inside[k]);
        EXPECT_EQ(a[k]["countStep"], 0);
    }
}

// The answers are compared as raw text here, because nlohmann::json sorts the keys of a parsed
// object and would hide a change of order.
TEST(Cli, AnswersKeepTheirFieldOrder) {
    const CliRun run = runCli("new 2\nplace 0 6\nai\nboard\nset 0 0 1\n");
    ASSERT_EQ(run.lines.size(), 5u);
    EXPECT_EQ(run.lines[0].substr(0, 40), R"({"ok":"new","level":2,"size":13,"board":)");
    EXPECT_EQ(run.lines[1], R"({"ok":"place","counts":[126,0,1]})");
    // A cell index is row * size + column: 90 is (6,12) and 77 is (5,12) on the board of side 13.
    // The counts are empty, computer and player cells, and 125 + 1 + 1 = 127. A result of -1 means
    // the match goes on.
    EXPECT_EQ(run.lines[2], R"({"ok":"ai","move":{"from":90,"to":77,"count":1,"isCopy":true},"list":[[77,1]],)"
                            R"("counts":[125,1,1],"result":-1})");
    // Starts the comparison after the long board string, at the fields that follow it.
    EXPECT_EQ(run.lines[3].substr(run.lines[3].find(",\"countStep\"")),
              R"(,"countStep":1,"hasHit":false,"lastPlayerMove":{"from":6,"to":6,"count":1,"isCopy":false},)"
              R"("lastAIMove":{"from":90,"to":77,"count":1,"isCopy":true}})");
    EXPECT_EQ(run.lines[4].substr(0, 10), R"({"error":")");
}

TEST(Cli, LevelOneDrawsFromTheGamesGeneratorInOrder) {
    // All three openings come from one tool process, so each continues the draws of the one
    // before. The loop below draws once per answer to stay in step; an extra draw on either side
    // would shift every later start.
    const auto a = answers({"new 1", "new 1", "new 1"});
    const std::vector<int> rim = GameGridController::levelOneStartCandidates();
    for (const Json& answer : a) {
        const int start = rim[static_cast<size_t>(gameDraw(static_cast<int>(rim.size())))];
        const std::string board = answer["board"];
        EXPECT_EQ(board.find('w'), static_cast<size_t>(start));
        // Exactly one 'w' makes the position found above the only player piece.
        EXPECT_EQ(std::count(board.begin(), board.end(), 'w'), 1);
        EXPECT_EQ(std::count(board.begin(), board.end(), 'b'), 2);
        EXPECT_EQ(answer["countStep"], 2);
    }
}

TEST(Cli, TheGeneratorsFreshStateIsTheOneOfAFreshProcess) {
    // The tool is a fresh process: its level-1 openings are what restoreFreshRandom gives here.
    const auto a = answers({"new 1", "new 1", "new 1", "new 1", "new 1"});
    // The generator is put back before the two known first values are checked, and again after
    // them, since those two checks use up draws that the openings need.
    restoreFreshRandom();
    EXPECT_EQ(lrand48(), 0);
    EXPECT_EQ(lrand48(), 2116118);
    restoreFreshRandom();
    for (const Json& answer : a) {
        // The controller is new for each answer but the generator runs on, so the five openings
        // are compared as one sequence.
        GameGridController grid;
        grid.loadDataLevel(1);
        std::string board;
        // Turns the cell values into the characters of the protocol. Whatever is neither empty nor
        // a piece becomes '#', the cells outside the hexagon.
        for (int value : grid.getCells())
            board.push_back(value == cell::kEmpty      ? '.'
                            : value == cell::kComputer ? 'b'
                            : value == cell::kPlayer   ? 'w'
                                                       : '#');
        EXPECT_EQ(answer["board"], board);
    }
    restoreFreshRandom();  // other tests here expect this process's draws to start fresh
}

TEST(Cli, CommandLine) {
    const CliRun help = runCli("", "--help");
    EXPECT_EQ(help.status, 0);
    ASSERT_GE(help.lines.size(), 2u);
    EXPECT_EQ(help.lines[0], "dravolin-cli " DRAVOLIN_VERSION ": the rules of Dravolin as a line protocol");
    EXPECT_EQ(help.lines[1], "usage: dravolin-cli [--help | --version]");
    const CliRun version = runCli("", "--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.lines, std::vector<std::string>{"dravolin-cli " DRAVOLIN_VERSION});
    // "2" is a plain word instead of an option, and "--help-me" begins like a known option, so
    // matching by prefix would be caught.
    for (const char* wrong : {"--frobnicate", "2", "--help-me"}) {
        // The input holds a command that would be answered if it were read. The empty output
        // therefore shows that the arguments are checked before any command.
        const CliRun run = runCli("board\n", std::string("'") + wrong + "'");
        EXPECT_EQ(run.status, 2) << wrong;
        EXPECT_TRUE(run.lines.empty()) << wrong << ": no command is run";
        EXPECT_NE(run.err.find("unknown argument"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("usage: dravolin-cli"), std::string::npos) << run.err;
    }
}

TEST(Cli, AnOverlongLineIsAnErrorAndTheNextLineIsRead) {
    const std::string longLine(100000, 'x');
    const std::string exactly(4096, ' ');  // blanks only: the longest line that is read
    // Four lines go in: one far too long, one of exactly 4096 bytes, one too long that begins like
    // a valid command and ends in a carriage return, and a good one. Had the rest of a long line
    // been read as new commands, more than four answers would come back.
    const CliRun run = runCli(longLine + "\n" + exactly + "\n" + "new 2 " + std::string(5000, '1') + "\r\nnew 2\n");
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 4u);
    EXPECT_EQ(Json::parse(run.lines[0])["error"], "line longer than 4096 bytes; skipped");
    EXPECT_EQ(Json::parse(run.lines[1])["error"].get<std::string>().substr(0, 13), "empty command");
    EXPECT_EQ(Json::parse(run.lines[2])["error"], "line longer than 4096 bytes; skipped");
    EXPECT_EQ(Json::parse(run.lines[3])["ok"], "new");
}

TEST(Cli, AnInputThatCannotBeReadGivesAFailureStatus) {
    // The first redirection closes standard input, so there is nothing to read from. The second
    // opens a directory, which succeeds, and only reading it fails.
    struct Case {
        const char* redirection;
        const char* says;
    } cases[] = {
        {"<&-", "cannot read the commands from standard input: it is closed"},
        {"< /", "cannot read the commands from standard input: it is a directory"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli("", "", "", c.redirection);
        EXPECT_EQ(run.status, 1) << c.redirection << ": " << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.redirection << ": " << run.err;
        EXPECT_TRUE(run.lines.empty()) << c.redirection;
    }
}

// Words of a bad line come back cut to a readable length, with control bytes escaped.
TEST(Cli, ErrorsShowTheInputCutAndEscaped) {
    // The cut is at 40 bytes of input, counted before escaping. In the last case the byte 0x7f and
    // 39 nines are shown, and the length given is 1 + 100 = 101. The 4000 letters stay below the
    // line limit of 4096, so the word itself is reported.
    struct Case {
        std::string line, error;
    } cases[] = {
        {std::string(4000, 'q'), "unknown command '" + std::string(40, 'q') + "... (4000 bytes)'"},
        {"\x01\x1b[2J\xff", "unknown command '\\x01\\x1b[2J\\xff'"},
        {"new \x7f" + std::string(100, '9'),
         "LEVEL must be a whole number, not '\\x7f" + std::string(39, '9') + "... (101 bytes)'"},
    };
    for (const Case& c : cases) {
        const CliRun run = runCli(c.line + "\n");
        ASSERT_EQ(run.lines.size(), 1u);
        const std::string error = Json::parse(run.lines[0])["error"];
        // Only the beginning is compared, so the message may go on with further text.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    }
}

TEST(Cli, AnAnswerThatCannotBeWrittenGivesAFailureStatus) {
    // /dev/full is a Linux device on which every write fails as if the disk were full.
    const CliRun run = runCli("new 2\nboard\n", "", "/dev/full");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot write the answers"), std::string::npos) << run.err;
}

TEST(Cli, LevelOneWithAStartCell) {
    // Level 1 has side 9, so the start (0,4) is index 4 and the computer's cells (3,8) and (2,8)
    // are 35 and 26. The three refused lines stand between two `board` commands, whose answers
    // must be equal.
    const auto a = answers({"new 1 0 4", "board", "new 1 4 4", "new 1 0 0", "new 2 0 4", "board"});
    const std::string board = a[0]["board"];
    EXPECT_EQ(board[4], 'w');
    EXPECT_EQ(board[3 * 9 + 8], 'b');
    EXPECT_EQ(board[2 * 9 + 8], 'b');
    // A placed piece is recorded as a move from a cell to itself that is not a copy.
    EXPECT_EQ(a[1]["lastPlayerMove"], (Json{{"from", 4}, {"to", 4}, {"count", 1}, {"isCopy", false}}));
    EXPECT_TRUE(a[2].contains("error")) << "the centre is no rim cell";
    EXPECT_TRUE(a[3].contains("error")) << "outside the hexagon";
    EXPECT_TRUE(a[4].contains("error")) << "only level 1 takes a start";
    EXPECT_EQ(a[5], a[1]) << "errors change nothing";
}

TEST(Cli, APlayedExchange) {
    const auto a = answers({"new 2", "place 0 6", "place 1 6", "ai", "move 0 6 1 6", "board"});
    EXPECT_EQ(a[1], (Json{{"ok", "place"}, {"counts", {126, 0, 1}}}));
    EXPECT_TRUE(a[2].contains("error")) << "the player already has a piece";
    // The first computer move of level 2 from (0,6): the copy from (6,12) to (5,12).
    EXPECT_EQ(a[3]["move"], (Json{{"from", 6 * 13 + 12}, {"to", 5 * 13 + 12}, {"count", 1}, {"isCopy", true}}));
    // The list holds pairs of a cell index and its new value, 1 for the computer and 2 for the
    // player.
    EXPECT_EQ(a[3]["list"], Json::parse("[[77,1]]"));
    EXPECT_EQ(a[3]["counts"], Json::parse("[125,1,1]"));
    EXPECT_EQ(a[3]["result"], -1);
    EXPECT_EQ(a[4]["ok"], "move");
    // The move from (0,6) to (1,6) ends on index 1 * 13 + 6 = 19. It is a copy, so the piece on 6
    // stays: one cell changes, the player gains 1 and the empty cells fall from 125 to 124.
    EXPECT_EQ(a[4]["list"], Json::parse("[[19,2]]"));
    EXPECT_EQ(a[4]["gained"], 1);
    EXPECT_EQ(a[4]["counts"], Json::parse("[124,1,2]"));
    EXPECT_EQ(a[4]["result"], -1);
    // The player's placement and move are not counted; the single step is the computer's turn.
    EXPECT_EQ(a[5]["countStep"], 1);
    EXPECT_EQ(a[5]["hasHit"], false);
    EXPECT_EQ(a[5]["lastPlayerMove"], (Json{{"from", 6}, {"to", 19}, {"count", 1}, {"isCopy", true}}));
}

TEST(Cli, StudyPositionsAndTheEndOfAMatch) {
    // Two positions in one session. In the first, a computer piece on (6,6) faces player pieces on
    // (6,8) and (5,8); the second starts at the `new 1 0 4` line and replaces the board.
    const auto a = answers({
        "new 2",
        "set 6 6 1",
        "set 6 8 2",
        "set 5 8 2",
        "state 9 0",
        "lastai 6 6 6 6 1 copy",
        "lastplayer 5 8 5 8 1 jump",
        "ai",
        "board",
        // Capture the last computer piece: the player wins at once.
        "new 1 0 4",
        "set 3 8 0",
        "set 2 6 2",
        "move 2 6 2 7",
    });
    // The copy goes from 84, (6,6), to 72, (5,7), and takes the neighbour 73, (5,8). The count of
    // 2 is the new piece plus the captured one; (6,8) is no neighbour of (5,7) and stays.
    EXPECT_EQ(a[7]["move"], (Json{{"from", 84}, {"to", 72}, {"count", 2}, {"isCopy", true}}));
    EXPECT_EQ(a[7]["list"], Json::parse("[[72,1],[73,1]]"));
    // `state 9 0` set the step to 9 and the hit flag to 0. The computer's turn adds one step, and
    // after its capture the flag is true.
    EXPECT_EQ(a[8]["countStep"], 10);
    EXPECT_EQ(a[8]["hasHit"], true);
    EXPECT_EQ(a[8]["lastPlayerMove"], (Json{{"from", 73}, {"to", 73}, {"count", 1}, {"isCopy", false}}));
    EXPECT_EQ(a[12]["ok"], "move");
    // The player copies from 24 to 25 and captures the last computer piece on 26. With the start
    // piece on 4 that makes 4 player cells, and 57 + 0 + 4 = 61, the whole board.
    EXPECT_EQ(a[12]["list"], Json::parse("[[25,2],[26,2]]"));
    EXPECT_EQ(a[12]["result"], 2);
    EXPECT_EQ(a[12]["counts"], Json::parse("[57,0,4]"));
}

TEST(Cli, NoComputerMove) {
    // Both opening pieces of the computer are removed with `set`, so it has nothing to move from.
    const auto a =
        answers({"new 1 0 4", "lastai none", "lastai 0 4 0 5 1 copy", "set 3 8 0", "set 2 8 0", "ai", "board"});
    EXPECT_EQ(a[1], (Json{{"ok", "lastai"}}));
    EXPECT_EQ(a[5]["ok"], "ai");
    EXPECT_TRUE(a[5]["move"].is_null());
    EXPECT_EQ(a[5]["list"], Json::array());
    EXPECT_EQ(a[5]["counts"], Json::parse("[60,0,1]"));
    EXPECT_EQ(a[5]["result"], -1) << "the end test on the unchanged board: the player can move";
    // A turn without a move adds no step: the count is still the 2 of the opening.
    EXPECT_EQ(a[6]["countStep"], 2);
}

// `ai strong` plays the strong opponent's turn on the tool's board, and `ai` anything else
// is refused with the board left as it was.
TEST(Cli, AiStrongPlaysTheStrongOpponentsTurn) {
    const auto a = answers({"new 1 0 4", "move 0 4 1 4", "ai strong", "ai weak", "ai strong now", "board"});
    // The same opening and player move are played here on a controller of this process, to give
    // the reference for the tool's answer. Target 9 + 4 is (1,4) on the board of side 9.
    GameGridController expected;
    ASSERT_TRUE(expected.loadLevelOneWithStart(4));
    int gained = 0;
    expected.updatePlayerHit(expected.processPlayerMoveTo(4, 9 + 4, gained));
    const auto list = playStrongComputerTurn(expected);
    // Checked fatally, because the lines below dereference the list and the last move.
    ASSERT_TRUE(list);
    ASSERT_EQ(a[2]["ok"], "ai") << a[2];
    EXPECT_EQ(a[2]["move"]["from"], expected.lastAIMove->fromIndex);
    EXPECT_EQ(a[2]["move"]["to"], expected.lastAIMove->toIndex);
    EXPECT_EQ(a[2]["list"].size(), list->size());
    EXPECT_TRUE(a[3].contains("error")) << a[3];
    EXPECT_TRUE(a[4].contains("error")) << a[4];
    EXPECT_EQ(a[5]["countStep"], 3) << "the refused lines changed nothing";
}

// `ai` plays the game's computer turn, its fallback included: with no player piece left
// (a position only `set` makes) the search finds nothing and the first plain jump is played.
TEST(Cli, AiPlaysTheFallbackJumpOfTheGame) {
    const auto a = answers({"new 2", "set 6 6 1", "lastai 6 6 6 6 1 copy", "ai"});
    EXPECT_EQ(a[3]["ok"], "ai");
    // From 84, (6,6), to 58, (4,6), two rows away. A jump empties its origin, so the list holds 84
    // with 0 beside 58 with 1.
    EXPECT_EQ(a[3]["move"], Json::parse(R"({"from":84,"to":58,"count":0,"isCopy":false})"));
    EXPECT_EQ(a[3]["list"], Json::parse("[[84,0],[58,1]]"));
}

TEST(Cli, BadCommandsAreRefusedAndChangeNothing) {
    // The lines cover bad words, missing or extra arguments, numbers out of range, and well-formed
    // commands the position forbids. With the setup below, "place 6 6" names an empty cell but the
    // player already has a piece, "move 0 6 0 9" goes too far, and "move 0 6 1 5" ends on the
    // computer's piece.
    const std::vector<std::string> bad = {
        "",
        "   ",
        "dance",
        "NEW 2",
        "new",
        "new x",
        "new 2 3",
        "new 99999999999",
        "new 0",
        "new -1",
        "new 5",
        "new 2147483647",
        "new 0 0 4",
        "board now",
        "ai 1",
        "place 0 6 7",
        "place -1 6",
        "place 13 6",
        "place 0 0",
        "place 6 6",
        "move 6 6 6 7",
        "move 0 6 0 9",
        "move 0 6 0 7 8",
        "move 0 6 12 12",
        "move 0 6 1 5",
        "set 0 0 1",
        "set 6 6 3",
        "set 6 6 -1",
        "set 6 6",
        "state -1 0",
        "state 2147483647 0",
        "state 1 2",
        "state 1",
        "state 1 0x1",
        "lastplayer",
        "lastplayer 0 6 0 6 1 hop",
        "lastplayer 0 6 0 6 -1 copy",
        "lastai 0 6 0 6 1",
        "lastai none now",
        "quit now",
        "place 6\t6 ",
        "\x01\x02\xff\xfe",
        std::string(100000, 'x'),
    };
    // The player's first piece on (0,6) and a computer piece on (1,5).
    std::vector<std::string> commands = {"new 2", "place 0 6", "set 1 5 1", "board"};
    // Each bad line is followed by `board`, so a change is pinned to the line that caused it.
    // After four setup answers, bad line k is answered at 4 + 2k and its board at 5 + 2k; k = 1
    // gives 6 and 7. Entry 3 is the reference board, so a new setup command shifts all these
    // indexes.
    for (const auto& b : bad) {
        commands.push_back(b);
        commands.push_back("board");
    }
    const auto a = answers(commands);
    ASSERT_EQ(a.size(), commands.size());
    for (size_t k = 0; k < bad.size(); ++k) {
        const Json& answer = a[4 + 2 * k];
        EXPECT_TRUE(answer.contains("error")) << "'" << bad[k] << "' gave " << answer.dump();
        EXPECT_EQ(answer.size(), 1u);
        EXPECT_EQ(a[5 + 2 * k], a[3]) << "'" << bad[k] << "' changed the state";
    }
}

TEST(Cli, TheLargestAcceptedCountStepStillPlays) {
    // 2147483646 is one below the largest 32-bit int, so the step added by `ai` still fits. The
    // next higher value is among the refused lines of the test above.
    const auto a = answers({"new 2", "place 0 6", "state 2147483646 1", "ai", "board"});
    EXPECT_EQ(a[2], (Json{{"ok", "state"}}));
    EXPECT_EQ(a[3]["ok"], "ai");
    EXPECT_EQ(a[4]["countStep"], 2147483647);
}

TEST(Cli, ErrorsBeforeAnyBoard) {
    // `state` is accepted without a board and its value is kept, while `ai` and `move` need one.
    const auto a = answers({"ai", "move 0 0 0 1", "board", "state 3 1", "board"});
    EXPECT_TRUE(a[0].contains("error"));
    EXPECT_TRUE(a[1].contains("error"));
    EXPECT_EQ(a[2]["size"], 0);
    EXPECT_EQ(a[2]["board"], "");
    EXPECT_EQ(a[4]["countStep"], 3);
}

TEST(Cli, QuitAndEndOfInputStopReading) {
    // `quit` ends the run without an answer of its own, and the line after it is not read, so one
    // answer remains.
    CliRun run = runCli("new 2\nquit\nnew 3\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines.size(), 1u);
    run = runCli("board");  // no final line end
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 1u);
    EXPECT_EQ(Json::parse(run.lines[0])["ok"], "board");
    // A carriage return before the line end is not taken as part of the command.
    run = runCli("board\r\nboard\r\n");
    EXPECT_EQ(run.lines.size(), 2u);
    EXPECT_FALSE(Json::parse(run.lines[1]).contains("error"));
}

TEST(Cli, DebugLogGoesToStandardError) {
    // A computer turn with no piece left is used because it writes a log message. Standard output
    // must still hold one answer per command, or a reader of the protocol would lose count.
    const CliRun run = runCli("new 1 0 4\nset 3 8 0\nset 2 8 0\nai\n");
    EXPECT_EQ(run.lines.size(), 4u);
    EXPECT_NE(run.err.find("###### No found solution STOP"), std::string::npos);
    for (const auto& line : run.lines) EXPECT_EQ(line.find("######"), std::string::npos);
}

// Random lines, built from the protocol's own words and from raw bytes, never crash the
// tool, and each gets exactly one line of JSON.
TEST(Cli, SurvivesRandomInput) {
    // The seed is fixed, so a failing input comes back on the next run with the same standard
    // library.
    std::mt19937 rng(4242);
    // `quit` is not in the list: it would end the reading early and the number of answers would
    // fall short. 2147483648 is one more than a 32-bit int holds.
    const std::vector<std::string> words = {"new",        "place",  "move",       "ai",   "board", "set", "state",
                                            "lastplayer", "lastai", "none",       "copy", "jump",  "0",   "1",
                                            "2",          "3",      "4",          "6",    "8",     "12",  "20",
                                            "-1",         "99",     "2147483648", "x",    "",      "\t"};
    std::string input;
    int lines = 0;
    for (int k = 0; k < 3000; ++k) {
        std::string line;
        if (k % 7 == 0) {
            const int n = std::uniform_int_distribution<int>(0, 40)(rng);
            for (int i = 0; i < n; ++i) {
                char c = static_cast<char>(std::uniform_int_distribution<int>(1, 255)(rng));
                // A line end inside the random bytes would split one line into two and break the
                // count of expected answers.
                if (c == '\n') c = ' ';
                line.push_back(c);
            }
        } else {
            // Gives some lines a likely valid beginning, with levels 1 to 4: k = 11 gives "new 4
            // ". Up to eight random words follow it.
            if (k % 11 == 0) line = "new " + std::to_string(1 + k % 4) + " ";
            const int n = std::uniform_int_distribution<int>(0, 8)(rng);
            for (int i = 0; i < n; ++i) {
                line += words[std::uniform_int_distribution<size_t>(0, words.size() - 1)(rng)] + " ";
            }
        }
        input += line + "\n";
        ++lines;
    }
    const CliRun run = runCli(input);
    EXPECT_EQ(run.status, 0);
    ASSERT_EQ(static_cast<int>(run.lines.size()), lines);
    for (const auto& line : run.lines) {
        const Json answer = Json::parse(line);
        EXPECT_TRUE(answer.contains("ok") || answer.contains("error")) << line;
    }
}

}  // namespace
