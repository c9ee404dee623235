/*
 * Runs one read-merge-write round on a file while holding a lock on its directory. DirectoryLock
 * takes the lock in its constructor and reports through problem(); saveMerged stops there if it is
 * set, and otherwise reads, asks the callback what to write, sets a damaged copy aside and writes.
 * Each step that fails returns at once with its reason, and the lock goes with the scope.
 */
#include "MergedSave.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "AtomicFile.h"
#include "SetAside.h"

namespace dravolin::store {

namespace {

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/a" the substr below would give an empty name, which open refuses.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// An exclusive flock on a directory, waited for a bounded time.
class DirectoryLock {
public:
    // Two copies would close the same descriptor, and the first close would end the lock for both.
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    explicit DirectoryLock(const std::string& directory) {
        fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) {
            problem_ = "cannot open the directory '" + directory + "' (" + std::strerror(errno) + ")";
            return;
        }
        constexpr int kStepMilliseconds = 5;
        // Tries at 0, 5, ... 2000 ms: up to 400 sleeps and 401 attempts. An interrupted attempt
        // counts as a step too, so signals cannot prolong the wait for ever.
        for (int waited = 0;; waited += kStepMilliseconds) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            const int error = errno;
            if (error == EINTR) continue;
            // problem_ stays empty, which is what tells saveMerged to go on.
            if (error != EWOULDBLOCK) return;  // no locks on this file system: go on unlocked
            if (waited >= kLockWaitMilliseconds) {
                problem_ = "another Dravolin game kept '" + directory + "' locked for " +
                           std::to_string(kLockWaitMilliseconds / 1000) + " s";
                return;
            }
            const struct timespec step = {0, kStepMilliseconds * 1000000L};
            ::nanosleep(&step, nullptr);
        }
    }
    ~DirectoryLock() {
        if (fd_ >= 0) ::close(fd_);  // releases the lock
    }
    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    std::string problem_;
};

}  // namespace

MergedSaveResult saveMerged(const std::string& path, std::size_t maxBytes, const MergeFunction& merge) {
    MergedSaveResult result;
    // Asked before locking, so a refused save neither waits nor sets a file aside.
    if (savingOffFor(path)) {
        result.problem = "saving is off: " + savingOffReason();
        return result;
    }
    // A named object, so the lock lasts until the function returns.
    const DirectoryLock lock(directoryOf(path));
    if (!lock.problem().empty()) {
        result.problem = lock.problem();
        return result;
    }
    const ReadFileResult stored = readRegularFile(path, maxBytes, OverLimit::KeepPrefix);
    MergeStep step = merge(stored);
    if (!step.bytes) {
        result.problem = step.problem.empty() ? "nothing to write" : step.problem;
        return result;
    }
    // Must come before the write, whose rename replaces the stored file.
    if (step.setStoredAside && stored.status != ReadStatus::Missing) {
        const SetAsideResult aside = setAsideDamagedFile(path, AsideMode::KeepInPlace);
        if (!aside.keptAside) {
            result.problem = "the damaged file is in the way: " + aside.problem;
            return result;
        }
        result.keptAside = aside.asidePath;
    }
    const AtomicWriteResult written = writeFileAtomically(path, *step.bytes);
    result.saved = written.saved;
    result.problem = written.problem;
    // Moved only now, because writeFileAtomically was given a view of these bytes.
    if (written.saved) result.written = std::move(*step.bytes);
    return result;
}

}  // namespace dravolin::store
