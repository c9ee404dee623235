#include "AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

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

mode_t processUmask() {
    // umask can only be read by setting it back: done once, on the first save.
    static const mode_t mask = [] {
        const mode_t previous = ::umask(022);
        ::umask(previous);
        return previous;
    }();
    return mask;
}

// A save killed half-way leaves its temporary file "<file>.tmp.<pid>.XXXXXX" behind. Each
// save looks at the next few entries of its directory, going on from where the previous
// save stopped (and starting over at the end), and removes the leftovers of writers that
// are gone: a directory of 100,000 leftovers costs one save no more than a few small reads,
// and all of them are gone after a while of saving. A leftover of a live process (another
// game saving right now) is never touched. Names of the older form "<file>.tmp.XXXXXX",
// which carry no writer, are removed once they are kStaleTemporarySeconds old.
constexpr size_t kEntriesLookedAtPerSave = 64;
constexpr time_t kStaleTemporarySeconds = 10 * 60;

// The writer of a temporary name, or 0 when the name is of the older form, -1 when it is
// no temporary name at all.
long temporaryWriter(std::string_view name) {
    const size_t at = name.rfind(".tmp.");
    if (at == std::string_view::npos || at == 0) return -1;
    std::string_view rest = name.substr(at + 5);
    if (rest.size() == 6) return rest.find('.') == std::string_view::npos ? 0 : -1;
    const size_t dot = rest.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 9 || rest.size() - dot - 1 != 6) return -1;
    long pid = 0;
    for (char c : rest.substr(0, dot)) {
        if (c < '0' || c > '9') return -1;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0 ? pid : -1;
}

bool writerIsGone(long pid) { return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH; }

struct TemporarySweep {
    std::string directory;
    DIR* listing = nullptr;

    void restart(const std::string& dir) {
        if (listing != nullptr) ::closedir(listing);
        directory = dir;
        listing = ::opendir(dir.c_str());
    }
};

TemporarySweep& sweep() {
    static TemporarySweep state;
    return state;
}

size_t sweepTemporaries(const std::string& directory, size_t budget) {
    TemporarySweep& state = sweep();
    if (state.listing == nullptr || state.directory != directory) state.restart(directory);
    size_t removed = 0;
    bool restarted = false;
    while (state.listing != nullptr && budget > 0) {
        const dirent* entry = ::readdir(state.listing);
        if (entry == nullptr) {
            // The end: the next save starts over (at most once in one save).
            ::closedir(state.listing);
            state.listing = nullptr;
            if (restarted) break;
            restarted = true;
            state.restart(directory);
            continue;
        }
        --budget;
        const long writer = temporaryWriter(entry->d_name);
        if (writer < 0) continue;
        const std::string full = directory + "/" + entry->d_name;
        struct stat info {};
        if (writer > 0) {
            if (!writerIsGone(writer)) continue;
            if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        } else if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
                   ::time(nullptr) - info.st_mtime < kStaleTemporarySeconds) {
            continue;
        }
        if (::unlink(full.c_str()) == 0) ++removed;
    }
    return removed;
}

struct SavingOff {
    std::string directory;  // without a trailing '/'
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;  // the directory existed when saving was turned off
    std::string reason;
};

SavingOff& savingOff() {
    static SavingOff state;
    return state;
}

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool isSavingOffFor(const std::string& path) {
    const SavingOff& off = savingOff();
    if (off.reason.empty()) return false;
    const std::string directory = withoutTrailingSlashes(directoryOf(path));
    if (directory == off.directory) return true;
    struct stat info {};
    return off.known && ::stat(directory.c_str(), &info) == 0 && info.st_dev == off.device && info.st_ino == off.inode;
}

SavedFileHook& savedFileHook() {
    static SavedFileHook hook = nullptr;
    return hook;
}

}  // namespace

std::string temporaryNamePrefix(const std::string& path) { return path + ".tmp."; }

std::string temporaryNamePrefixOf(const std::string& path, long pid) {
    return temporaryNamePrefix(path) + std::to_string(pid) + ".";
}

size_t removeLeftoverTemporaries(const std::string& path, size_t entries) {
    return sweepTemporaries(directoryOf(path), entries);
}

void setSavingOff(const std::string& directory, std::string reason) {
    SavingOff& off = savingOff();
    off = SavingOff{};
    if (reason.empty()) return;
    off.directory = withoutTrailingSlashes(directory);
    struct stat info {};
    if (::stat(off.directory.c_str(), &info) == 0) {
        off.device = info.st_dev;
        off.inode = info.st_ino;
        off.known = true;
    }
    off.reason = std::move(reason);
}
const std::string& savingOffReason() { return savingOff().reason; }
bool savingOffFor(const std::string& path) { return isSavingOffFor(path); }

AtomicWriteResult writeFileAtomically(const std::string& path, std::string_view contents) {
    if (isSavingOffFor(path)) return AtomicWriteResult{false, "saving is off: " + savingOff().reason};
    std::string pattern = temporaryNamePrefixOf(path, static_cast<long>(::getpid())) + "XXXXXX";
    std::vector<char> tempName(pattern.begin(), pattern.end());
    tempName.push_back('\0');
    const char* tempPath = tempName.data();

    auto fail = [&](const std::string& what, int error, bool removeTemp) {
        if (removeTemp) ::unlink(tempPath);
        return AtomicWriteResult{false, because(what, error)};
    };

    const int fd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) return fail("cannot create a temporary file beside '" + path + "'", errno, false);
    // mkstemp makes the file 0600; a saved file is readable like any other the program
    // writes, and always by its owner: a umask that clears the owner's bits (Emscripten
    // reports 0777) must not leave a file that the next run cannot read.
    if (::fchmod(fd, (0644 & ~processUmask()) | 0600) != 0) {
        const int error = errno;
        ::close(fd);
        return fail("chmod of the temporary file failed", error, true);
    }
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
    if (::rename(tempPath, path.c_str()) != 0) return fail("rename failed", errno, true);

    // Make the rename itself durable. The new contents are in place either way, so a
    // failure here is a warning, not a failed save.
    AtomicWriteResult result{true, {}};
    const int dirFd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        if (::fsync(dirFd) != 0 && errno != EINVAL) result.problem = because("directory fsync failed", errno);
        ::close(dirFd);
    }
    sweepTemporaries(directoryOf(path), kEntriesLookedAtPerSave);
    if (SavedFileHook hook = savedFileHook()) hook(path);
    return result;
}

void setSavedFileHook(SavedFileHook hook) { savedFileHook() = hook; }

}  // namespace dravolin::store
