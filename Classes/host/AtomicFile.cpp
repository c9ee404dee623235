/*
 * Replaces a file in one step by writing a temporary neighbour and renaming it over the target.
 * The steps run in a fixed order: write, fsync, close, rename, then a sync of the directory. The
 * first step that fails is remembered with its errno, and the later ones that depend on it are
 * skipped.
 */
#include "host/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "DebugLog.h"

namespace dravolin::host {
namespace {

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // write() may take only part of the data: if it accepts 4 of 10 bytes, the next round sends
    // the remaining 6. An interrupted call is repeated.
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

void syncDirectoryOf(const std::string& path) {
  // "/data/a.txt" gives "/data", "/a.txt" gives "/" and "a.txt" gives ".".
  const size_t slash = path.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view contents) {
  // The temporary file sits beside the target because rename() cannot cross file systems.
  // mkstemp() overwrites the six X's in place, hence the writable, null-terminated copy.
  std::string pattern = path + ".tmp-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    dravolinLog("host: cannot create a temporary file for %s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  const char* step = nullptr;
  int error = 0;
  if (!writeAll(fd, contents)) {
    step = "write";
    // errno is copied at once, since close() and unlink() below may change it before it is logged.
    error = errno;
  } else if (::fsync(fd) != 0) {
    step = "fsync";
    error = errno;
  }
  // Closes the descriptor whatever happened before, but reports its own failure only if no earlier
  // step failed.
  if (::close(fd) != 0 && step == nullptr) {
    step = "close";
    error = errno;
  }
  if (step == nullptr && std::rename(name.data(), path.c_str()) != 0) {
    step = "rename";
    error = errno;
  }
  if (step != nullptr) {
    ::unlink(name.data());
    dravolinLog("host: cannot save %s (%s failed: %s)", path.c_str(), step, std::strerror(error));
    return false;
  }
  // The new file is already in place here, so the result of the directory sync does not change the
  // return value.
  syncDirectoryOf(path);
  return true;
}

}  // namespace dravolin::host
