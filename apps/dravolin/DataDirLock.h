// DataDirLock.h — one windowed game per data directory.
//
// The lock is an flock on "dravolin.lock" in the data directory, held until the process
// ends (the descriptor is close-on-exec, so a picture viewer the game starts does not keep
// it). A windowed game takes it exclusively: a second window on the same directory is
// refused. Headless (scripted) runs take it shared: any number of them may run on one
// directory at once (the test suite runs many, each on its own folder), but not beside a
// window that owns it, whose progress they would overwrite.
//
//   DataDirLock lock;
//   if (!lock.acquire(dir, DataDirLock::Mode::Exclusive)) fail(lock.problem());
#pragma once

#include <string>

namespace dravolin::app {

class DataDirLock {
public:
    enum class Mode { Exclusive, Shared };
    static constexpr const char* kFileName = "dravolin.lock";

    DataDirLock() = default;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

    // Creates the directory when missing. False with problem() set when the lock is held
    // elsewhere (inUse() is then true) or the lock file cannot be made.
    [[nodiscard]] bool acquire(const std::string& directory, Mode mode);
    bool inUse() const { return busy_; }
    const std::string& problem() const { return problem_; }

private:
    int fd_ = -1;
    bool busy_ = false;
    std::string problem_;
};

}  // namespace dravolin::app
