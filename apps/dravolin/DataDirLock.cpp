/*
 * Guards a data directory in three steps: create it, take a lock on a file inside it, then ask
 * whether it can be written. Each step runs only when the one before succeeded, and a failure
 * leaves its reason in problem_. The lock belongs to the descriptor in fd_, which the destructor
 * closes.
 */
#include "DataDirLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dravolin::app {

namespace {

bool makeDirectories(const std::string& dir, std::string& problem) {
    std::string path;
    size_t at = 0;
    // Each pass makes one more leading part: "/a/b" gives an empty part, which is skipped, then
    // "/a", then "/a/b".
    while (at <= dir.size()) {
        size_t slash = dir.find('/', at);
        if (slash == std::string::npos) slash = dir.size();
        path = dir.substr(0, slash);
        if (!path.empty() && ::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
            problem = "cannot create " + path + " (" + std::strerror(errno) + ")";
            return false;
        }
        at = slash + 1;
    }
    struct stat info {};
    // mkdir also reports EEXIST for a plain file, so the final path is checked here.
    if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        problem = dir + " is not a directory";
        return false;
    }
    return true;
}

}  // namespace

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

DataDirLock::Outcome DataDirLock::acquire(const std::string& directory, Mode mode) {
    busy_ = false;
    problem_.clear();
    if (!makeDirectories(directory, problem_)) return Outcome::SavingOff;
    const Outcome locked = lockFile(directory, mode);
    if (locked != Outcome::Owned) return locked;
    // Still needed after locking, because a read-only descriptor may hold the lock.
    if (::access(directory.c_str(), W_OK) != 0) {
        problem_ = "the data directory " + directory + " is read-only (" + std::strerror(errno) + ")";
        return Outcome::SavingOff;
    }
    return Outcome::Owned;
}

DataDirLock::Outcome DataDirLock::lockFile(const std::string& directory, Mode mode) {
    std::string path = directory;
    if (path.back() != '/') path += '/';
    path += kFileName;
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        // Another user's lock file, or a read-only one: a read-only descriptor locks too.
        const int writeError = errno;
        fd = ::open(path.c_str(), O_RDONLY | kFlags);
        // ENOENT here only means there was no file to fall back on; the first error tells why none
        // could be created.
        if (fd < 0) errno = errno == ENOENT ? writeError : errno;
    }
    if (fd < 0) {
        problem_ = "cannot open the lock file " + path + " (" + std::strerror(errno) + ")";
        return Outcome::SavingOff;
    }
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Saved because close may change errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            busy_ = true;
            problem_ = "the data directory " + directory + " is in use by another Dravolin game";
            return Outcome::InUse;
        }
        problem_ = "cannot lock " + path + " (" + std::strerror(error) + ")";
        return Outcome::SavingOff;
    }
    // An earlier lock is dropped only once the new one is held.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Outcome::Owned;
}

}  // namespace dravolin::app
