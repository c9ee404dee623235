// DataDirLock.h — one windowed game per data directory, and whether this game may save there.
//
// The lock is an flock on "dravolin.lock" in the data directory, held until the process
// ends (the descriptor is close-on-exec, so a picture viewer the game starts does not keep
// it). A windowed game takes it exclusively: a second window on the same directory is
// refused. Headless (scripted) runs take it shared: any number of them may run on one
// directory at once (the test suite runs many, each on its own folder), but not beside a
// window that owns it, whose progress they would overwrite.
//
// A directory the player cannot write never stops the game: a lock file that cannot be
// opened for writing (another user's, after one `sudo dravolin`; a read-only file system)
// is opened read-only, which locks all the same. The outcome is SavingOff, with problem()
// saying why, when the directory cannot be made or written, or the lock cannot be had at
// all: the game then plays from what it can read and saves nothing.
//
//   DataDirLock lock;
//   switch (lock.acquire(dir, DataDirLock::Mode::Exclusive)) { ... }
#pragma once

#include <string>

namespace dravolin::app {

class DataDirLock {
public:
    enum class Mode { Exclusive, Shared };
    enum class Outcome {
        Owned,      // locked, and the directory can be written
        InUse,      // another game holds it (a window, or a window asking beside headless runs)
        SavingOff,  // this game may play but must not save (problem() says why)
    };
    static constexpr const char* kFileName = "dravolin.lock";

    DataDirLock() = default;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;
    ~DataDirLock();

    // Creates the directory when missing.
    [[nodiscard]] Outcome acquire(const std::string& directory, Mode mode);
    bool inUse() const { return busy_; }
    const std::string& problem() const { return problem_; }

private:
    Outcome lockFile(const std::string& directory, Mode mode);

    int fd_ = -1;
    bool busy_ = false;
    std::string problem_;
};

}  // namespace dravolin::app
