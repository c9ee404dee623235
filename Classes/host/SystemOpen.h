// Opening a URL or a file with the system's default application, without a shell.
//
// Runs `xdg-open TARGET` through posix_spawnp with an argument vector, so no character of
// the target is ever interpreted. A target starting with '-' is refused (xdg-open would
// read it as an option). The caller does not wait for the child: a thread of its own waits
// for each one and reaps it as soon as it ends, so no finished opener stays a zombie.
#pragma once

#include <string>

#include <sys/types.h>

namespace dravolin::host {

// Starts `program target` (program looked up in PATH) with standard input from /dev/null.
// Returns the child's process id, or -1 when it could not be started.
pid_t spawnOpener(const char* program, const std::string& target);

// spawnOpener("xdg-open", target); the child is reaped when it ends.
bool openWithSystem(const std::string& target);

}  // namespace dravolin::host
