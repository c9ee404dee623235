#include "AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dravolin::store {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string because(const std::string& what, int error) { return what + " (" + std::strerror(error) + ")"; }

}  // namespace

AtomicWriteResult writeFileAtomically(const std::string& path, std::string_view contents,
                                      const std::string& tempPath) {
    auto fail = [&](const std::string& what, int error, bool removeTemp) {
        if (removeTemp) ::unlink(tempPath.c_str());
        return AtomicWriteResult{false, because(what, error)};
    };

    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create '" + tempPath + "'", errno, false);
    if (!writeAll(fd, contents)) {
        const int error = errno;
        ::close(fd);
        return fail("write failed", error, true);
    }
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return fail("fsync failed", error, true);
    }
    if (::close(fd) != 0) return fail("close failed", errno, true);
    if (::rename(tempPath.c_str(), path.c_str()) != 0) return fail("rename failed", errno, true);

    // Make the rename itself durable. The new contents are in place either way, so a
    // failure here is a warning, not a failed save.
    AtomicWriteResult result{true, {}};
    const int dirFd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        if (::fsync(dirFd) != 0 && errno != EINVAL) result.problem = because("directory fsync failed", errno);
        ::close(dirFd);
    }
    return result;
}

}  // namespace dravolin::store
