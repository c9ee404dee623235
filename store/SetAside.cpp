/*
 * Gives a damaged file a second, time-stamped name in its own directory, then prunes the older
 * copies. Names are tried in turn until one is free, and errno from the rename helpers decides
 * whether to try the next or give up. Pruning relies on the names alone: they are listed, parsed
 * and sorted by stamp and number, so the name format and its parser must change together.
 */
#include "SetAside.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace dravolin::store {

namespace {

constexpr const char* kAsideWord = ".bad-";

std::pair<std::string, std::string> splitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// Fixed width with the largest unit first, so comparing two stamps as text compares their times.
std::string utcStamp(std::time_t now) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// Renames without ever replacing a file already at `to`.
int renameNoReplace(const std::string& from, const std::string& to) {
    // A hard link never replaces anything either; then the old name goes.
    if (::link(from.c_str(), to.c_str()) == 0) return ::unlink(from.c_str()) == 0 || errno == ENOENT ? 0 : -1;
    // These two are final: the name is taken or there is nothing to rename. Other errors, such as
    // a file system without hard links, go on to the next way.
    if (errno == EEXIST || errno == ENOENT) return -1;
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;  // else: a file system without the flag
#endif
    // lstat, so that even a dangling symbolic link counts as a taken name. EEXIST tells
    // setAsideDamagedFile to try the next number.
    struct stat info {};
    if (::lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

// The order of copies: by their time, then by their number ("-2" after none, "-10" after "-9").
struct CopyName {
    std::string stamp;
    long number = 1;
    std::string name;
};

// After the prefix, "20261226T071547Z-2" gives that stamp and number 2; without a dash the number
// is 1, which sorts before "-2". `out` may be partly filled when this returns false.
bool parseCopyName(const std::string& name, const std::string& prefix, CopyName& out) {
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    out.stamp = rest.substr(0, dash);
    out.number = 1;
    if (dash != std::string::npos) {
        const std::string digits = rest.substr(dash + 1);
        // At most nine digits, so std::stol cannot overflow even a 32-bit long.
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        out.number = std::stol(digits);
    }
    out.name = name;
    return !out.stamp.empty();
}

}  // namespace

// A directory that cannot be opened gives an empty list, the same as no copies.
std::vector<std::string> damagedCopiesOf(const std::string& path) {
    const auto [directory, base] = splitPath(path);
    const std::string prefix = base + kAsideWord;
    std::vector<CopyName> copies;
    if (DIR* listing = ::opendir(directory.c_str())) {
        while (const dirent* entry = ::readdir(listing)) {
            CopyName copy;
            if (parseCopyName(entry->d_name, prefix, copy)) copies.push_back(std::move(copy));
        }
        ::closedir(listing);
    }
    std::sort(copies.begin(), copies.end(), [](const CopyName& a, const CopyName& b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.number < b.number;
    });
    std::vector<std::string> paths;
    for (const auto& copy : copies) paths.push_back(directory + "/" + copy.name);
    return paths;
}

namespace {

// A second name for the file where the file system has hard links; else a move.
int keepCopy(const std::string& from, const std::string& to) {
    if (::link(from.c_str(), to.c_str()) == 0) return 0;
    if (errno == EEXIST || errno == ENOENT) return -1;
    return renameNoReplace(from, to);
}

}  // namespace

SetAsideResult setAsideDamagedFile(const std::string& path, AsideMode mode, std::time_t now) {
    SetAsideResult result;
    const std::string first = path + kAsideWord + utcStamp(now);
    constexpr int kTries = 100;
    int error = 0;
    for (int n = 1; n <= kTries; ++n) {
        const std::string aside = n == 1 ? first : first + "-" + std::to_string(n);
        if ((mode == AsideMode::Move ? renameNoReplace(path, aside) : keepCopy(path, aside)) == 0) {
            result.keptAside = true;
            result.asidePath = aside;
            break;
        }
        // Saved at once, since later calls may change errno before the message is built.
        error = errno;
        if (error != EEXIST && error != ENOTEMPTY) break;
    }
    if (!result.keptAside) {
        result.problem = "cannot rename it aside to '" + first + "' (" + std::strerror(error) + ")";
        return result;
    }
    const std::vector<std::string> copies = damagedCopiesOf(path);
    // The copy just made is counted too: with five copies, indexes 0 and 1 go and the last three
    // stay. Adding on the left avoids an unsigned subtraction that would wrap when there are fewer
    // than three.
    for (size_t i = 0; i + kDamagedCopiesKept < copies.size(); ++i) ::unlink(copies[i].c_str());
    return result;
}

}  // namespace dravolin::store
