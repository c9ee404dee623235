// dravolin-cli — the text protocol over the rules core, on standard input and output.
//
// The shell around one protocol session (Session.h, where the commands and their answers
// are): reads one command per line from standard input, answers each with exactly one line
// of JSON on standard output, and stops at the end of the input or at `quit`. The rules'
// debug-log lines go to standard error. A line over kMaxLineBytes is answered with an
// error and skipped, so no input can make the tool hold more. The exit status says whether
// the commands could be read and the answers written (see the usage text below).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "../common/ShownInput.h"
#include "Session.h"

#ifndef DRAVOLIN_VERSION
#error "DRAVOLIN_VERSION (the CMake project version) comes from cmake/cli.cmake"
#endif

namespace {

using dravolin::app::shownInput;
using dravolin::cli::Json;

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

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--version") {
            std::printf("dravolin-cli %s\n", DRAVOLIN_VERSION);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
        if (argument == "--help" || argument == "-h") {
            std::printf(kProgramUsage, DRAVOLIN_VERSION, kMaxLineBytes);
            std::printf("  %s\n", dravolin::cli::kCommandUsage);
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
    dravolin::cli::Session session;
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
            answer = session.handle(line);
        }
        if (!answer) break;
        std::cout << dravolin::cli::answerLine(*answer) << '\n' << std::flush;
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
