// Opening a URL or a file with the system's default application, without a shell.
//
// Runs `xdg-open TARGET` through posix_spawnp with an argument vector, so no character of
// the target is ever interpreted. A target starting with '-' is refused (xdg-open would
// read it as an option). The child is not waited for; finished children are reaped on the
// next call.
#pragma once

#include <string>

#include <sys/types.h>

namespace dravolin::host {

// Starts `program target` (program looked up in PATH) with standard input from /dev/null.
// Returns the child's process id, or -1 when it could not be started.
pid_t spawnOpener(const char* program, const std::string& target);

// spawnOpener("xdg-open", target), remembering the child so that it is reaped later.
bool openWithSystem(const std::string& target);

}  // namespace dravolin::host
