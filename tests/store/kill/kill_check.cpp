// kill_check — kills saving processes at random moments and checks the file after each kill.
//
//   kill_check SAVE_LOOP DIR KILLS WRITERS [MAX_DELAY_US]
//
// Each round starts WRITERS save_loop processes on DIR/settings.dat (two or more: several
// writers on one directory), lets them run for a random time of up to MAX_DELAY_US
// microseconds (default 20000), SIGKILLs them at once and then reads the file: it must be
// a whole record (header, entries and checksum all right, every key carrying the same
// sequence number) from one of the writers, never torn, empty or missing. With one writer
// the sequence never goes back. Prints one summary line; exits 1 on the first bad file
// (kept as DIR/bad-record), 2 on a bad command line.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "AtomicFile.h"
#include "KeyValueFile.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using dravolin::store::KeyValueFile;

struct Check {
    bool whole = false;
    int writer = 0, sequence = 0;
    std::string problem;
};

Check check(const std::string& path) {
    Check result;
    std::string logged;
    KeyValueFile file(path, [&](const std::string& line) { logged += line; });
    if (file.lastLoadResult() != KeyValueFile::LoadResult::Loaded) {
        result.problem = file.lastLoadResult() == KeyValueFile::LoadResult::Missing ? "missing" : logged;
        return result;
    }
    const auto sequence = file.getInt("sequence");
    const auto writer = file.getInt("writer");
    if (!sequence || !writer) {
        result.problem = "no sequence or writer";
        return result;
    }
    for (int k = 0;; ++k) {
        const auto value = file.getInt("key" + std::to_string(k));
        if (!value) {
            if (k == 0) result.problem = "no keys";
            break;
        }
        if (*value != *sequence) {
            result.problem = "key" + std::to_string(k) + " holds " + std::to_string(*value) + ", the record " +
                             std::to_string(*sequence);
            return result;
        }
    }
    if (!result.problem.empty()) return result;
    result.whole = true;
    result.writer = *writer;
    result.sequence = *sequence;
    return result;
}

pid_t spawn(const std::string& program, const std::string& file, int writer) {
    std::string id = std::to_string(writer);
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(file.c_str()), id.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: kill_check SAVE_LOOP DIR KILLS WRITERS [MAX_DELAY_US]\n");
        return 2;
    }
    const std::string program = argv[1];
    const fs::path dir = argv[2];
    const int kills = std::atoi(argv[3]);
    const int writers = std::atoi(argv[4]);
    const int maxDelay = argc == 6 ? std::atoi(argv[5]) : 20000;
    if (kills < 1 || writers < 1 || maxDelay < 1) {
        std::fprintf(stderr, "kill_check: KILLS, WRITERS and MAX_DELAY_US must be positive\n");
        return 2;
    }
    std::error_code error;
    fs::remove_all(dir, error);
    fs::create_directories(dir);
    const std::string path = (dir / "settings.dat").string();

    // The first record, so that a missing file after a kill is a fault too.
    {
        KeyValueFile first(path, [](const std::string&) {});
        first.setInt("writer", 1);
        first.setInt("sequence", 0);
        first.setInt("key0", 0);
        if (!first.save()) {
            std::fprintf(stderr, "kill_check: cannot write the first record: %s\n", first.lastSaveProblem().c_str());
            return 1;
        }
    }

    std::mt19937 random(20261224u);
    std::uniform_int_distribution<int> delay(0, maxDelay);
    int lastSequence = 0, advanced = 0;
    const auto started = std::chrono::steady_clock::now();
    for (int round = 1; round <= kills; ++round) {
        std::vector<pid_t> children;
        for (int w = 1; w <= writers; ++w) {
            const pid_t pid = spawn(program, path, w);
            if (pid < 0) {
                std::fprintf(stderr, "kill_check: cannot start %s\n", program.c_str());
                return 1;
            }
            children.push_back(pid);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
        for (pid_t pid : children) ::kill(pid, SIGKILL);
        for (pid_t pid : children) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
                std::fprintf(stderr, "kill_check: round %d: a writer ended by itself (status %d)\n", round, status);
                return 1;
            }
        }
        const Check c = check(path);
        const bool known = c.whole && c.writer >= 1 && c.writer <= writers;
        const bool backwards = writers == 1 && c.sequence < lastSequence;
        if (!known || backwards) {
            fs::copy_file(path, dir / "bad-record", fs::copy_options::overwrite_existing, error);
            std::fprintf(stderr, "kill_check: round %d: the file is not a whole record of one writer: %s\n", round,
                         backwards ? "its sequence went back" : c.problem.c_str());
            return 1;
        }
        if (c.sequence > lastSequence) ++advanced;
        lastSequence = c.sequence;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    int leftovers = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().rfind("settings.dat.tmp.", 0) == 0) ++leftovers;
    }
    std::printf(
        "kill_check: %d kills of %d writer(s) in %.1f s: every file a whole record; %d rounds saw a newer "
        "record; %d temporary files left by killed saves\n",
        kills, writers, seconds, advanced, leftovers);
    fs::remove_all(dir, error);
    return 0;
}
