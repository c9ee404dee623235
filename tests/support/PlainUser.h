// PlainUser.h — file permission checks as a plain user, also in a test run by root.
//
// Root passes every file mode check, so under root (CI, containers) a test of an unreadable
// file or a read-only directory would prove nothing. While an AsPlainUser lives, this
// thread's file-system user and group (setfsuid, setfsgid) are nobody's (65534): the kernel
// then checks every open, rename and unlink of this thread against the file modes, as for
// any player, and root's override of them is off. The destructor goes back. Run by a plain
// user it changes nothing: the modes already count.
//
// Files that belong to "the player" must be nobody's then: makePlayers(path) hands a file
// or folder (and what is in it) to that user when the test runs as root.
//
//   makePlayers(dir);
//   fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
//   { AsPlainUser player; EXPECT_FALSE(file.save()); }
#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

#include <filesystem>

namespace dravolin::test {

inline constexpr uid_t kPlainUser = 65534;

class AsPlainUser {
public:
    AsPlainUser() {
        if (::geteuid() != 0) return;
        switched_ = true;
        ::setfsgid(kPlainUser);
        ::setfsuid(kPlainUser);
    }
    ~AsPlainUser() {
        if (!switched_) return;
        ::setfsuid(0);
        ::setfsgid(0);
    }
    AsPlainUser(const AsPlainUser&) = delete;
    AsPlainUser& operator=(const AsPlainUser&) = delete;

    // True when the thread's file checks are a plain user's now (setfsuid(-1) reads it back).
    static bool inEffect() {
        if (::geteuid() != 0) return true;
        return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1))) == kPlainUser;
    }

private:
    bool switched_ = false;
};

inline void makePlayers(const std::filesystem::path& path) {
    if (::geteuid() != 0) return;
    (void)::lchown(path.c_str(), kPlainUser, kPlainUser);
    if (std::filesystem::is_directory(path) && !std::filesystem::is_symlink(path))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            (void)::lchown(entry.path().c_str(), kPlainUser, kPlainUser);
}

}  // namespace dravolin::test
