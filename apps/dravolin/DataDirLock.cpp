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

bool DataDirLock::acquire(const std::string& directory, Mode mode) {
    busy_ = false;
    problem_.clear();
    if (!makeDirectories(directory, problem_)) return false;
    std::string path = directory;
    if (path.back() != '/') path += '/';
    path += kFileName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) {
        problem_ = "cannot open the lock file " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            busy_ = true;
            problem_ = "the data directory " + directory + " is in use by another Dravolin game";
        } else {
            problem_ = "cannot lock " + path + " (" + std::strerror(error) + ")";
        }
        return false;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return true;
}

}  // namespace dravolin::app
