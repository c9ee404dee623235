#include "AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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

// A save killed half-way leaves its temporary file behind. After a save, such leftovers of
// the same file older than kStaleTemporarySeconds are removed: a save in progress in
// another process is seconds old at most, so it is never touched.
constexpr time_t kStaleTemporarySeconds = 10 * 60;

void removeStaleTemporaries(const std::string& path) {
    const std::string directory = directoryOf(path);
    const size_t slash = path.rfind('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp.";
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string full = directory + "/" + name;
        struct stat info {};
        if (::lstat(full.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (now - info.st_mtime >= kStaleTemporarySeconds) ::unlink(full.c_str());
    }
    ::closedir(listing);
}

SavedFileHook& savedFileHook() {
    static SavedFileHook hook = nullptr;
    return hook;
}

}  // namespace

std::string temporaryNamePrefix(const std::string& path) { return path + ".tmp."; }

AtomicWriteResult writeFileAtomically(const std::string& path, std::string_view contents) {
    std::string pattern = temporaryNamePrefix(path) + "XXXXXX";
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
    removeStaleTemporaries(path);
    if (SavedFileHook hook = savedFileHook()) hook(path);
    return result;
}

void setSavedFileHook(SavedFileHook hook) { savedFileHook() = hook; }

}  // namespace dravolin::store
