#include "host/SystemOpen.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "DebugLog.h"

extern char** environ;

namespace dravolin::host {
namespace {

std::vector<pid_t>& pendingChildren() {
    static std::vector<pid_t> children;
    return children;
}

void reapFinishedChildren() {
    auto& children = pendingChildren();
    std::erase_if(children, [](pid_t pid) {
        int status = 0;
        const pid_t result = ::waitpid(pid, &status, WNOHANG);
        return result == pid || (result < 0 && errno == ECHILD);
    });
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
    reapFinishedChildren();
    const pid_t pid = spawnOpener("xdg-open", target);
    if (pid < 0) return false;
    pendingChildren().push_back(pid);
    return true;
}

}  // namespace dravolin::host
