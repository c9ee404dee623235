#include "host/SystemOpen.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "DebugLog.h"

extern char** environ;

namespace dravolin::host {
namespace {

// Waits for the child in a thread of its own: an opener may run for as long as the program it
// starts (xdg-open without a desktop runs the browser itself), and the game waits for nothing.
// Only this child's status is taken (waitpid on its pid), never another's.
void reapWhenItEnds(pid_t pid) {
    try {
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error& e) {
        dravolinLog("host: cannot watch opener %d: %s", static_cast<int>(pid), e.what());
    }
}

}  // namespace

pid_t spawnOpener(const char* program, const std::string& target) {
    if (target.empty() || target.front() == '-') {
        dravolinLog("host: refusing to open \"%s\"", target.c_str());
        return -1;
    }
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    std::vector<char> programArg(program, program + std::strlen(program) + 1);
    std::vector<char> targetArg(target.begin(), target.end());
    targetArg.push_back('\0');
    char* argv[] = {programArg.data(), targetArg.data(), nullptr};

    pid_t pid = -1;
    const int error = posix_spawnp(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        dravolinLog("host: cannot start %s: %s", program, std::strerror(error));
        return -1;
    }
    return pid;
}

bool openWithSystem(const std::string& target) {
    const pid_t pid = spawnOpener("xdg-open", target);
    if (pid < 0) return false;
    reapWhenItEnds(pid);
    return true;
}

}  // namespace dravolin::host
