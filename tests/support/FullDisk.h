// FullDisk.h — a full disk for the length of a scope, for tests of failed writes.
//
// No file may grow beyond a few bytes (RLIMIT_FSIZE), and SIGXFSZ, which would end the
// process at the limit, is ignored: a write then fails half-way, as on a full disk. Unlike a
// read-only directory this holds for root too. Both are put back when the scope ends.
//
//   {
//       const FullDisk full;
//       ASSERT_TRUE(full.ok());
//       saved = file.save();   // fails
//   }
#pragma once

#include <sys/resource.h>

#include <csignal>

class FullDisk {
public:
    FullDisk() {
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = saved_;
        tiny.rlim_cur = 8;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    ~FullDisk() {
        if (ok_) ::setrlimit(RLIMIT_FSIZE, &saved_);
        if (previousHandler_ != SIG_ERR) std::signal(SIGXFSZ, previousHandler_);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

    bool ok() const { return ok_; }  // false: the limit could not be set, nothing was changed

private:
    struct rlimit saved_ {};
    void (*previousHandler_)(int) = SIG_ERR;
    bool ok_ = false;
};
