// MergedSave.h — saving a file that other processes save too: re-read, merge, write, under a lock.
//
// Two games on one data directory each hold their own copy of a stored record. A save that
// simply wrote its copy would undo what the other game saved since this one read the file.
// saveMerged therefore, while holding an exclusive lock on the file's directory:
//   1. reads what is stored now (a regular file, at most `maxBytes`; a longer one gives its
//      first `maxBytes` bytes, as TooLarge);
//   2. hands that to `merge`, which says what to write: its own copy merged with the stored
//      one, or nothing (a stored copy that cannot be read at all must not be overwritten),
//      and whether the stored copy is damaged and goes aside first (SetAside.h);
//   3. keeps the damaged copy aside when asked; when that fails nothing is written;
//   4. writes the result crash-safe (AtomicFile.h);
// and lets go of the lock. The lock is held for this read-merge-write only, never between
// saves, and is waited for at most kLockWaitMilliseconds (a game stopped mid-save by a
// debugger or SIGSTOP does not freeze the others for good: their save fails, and says so).
// The lock is an flock on the directory itself, so it needs no file of its own; where the
// file system has no such locks (a page's in-memory files), the save goes on unlocked.
//
//   auto r = dravolin::store::saveMerged(path, 64 * 1024, [&](const ReadFileResult& stored) {
//       return MergeStep{mergeTexts(stored.bytes, mine), false, {}};
//   });
//   if (!r.saved) log(r.problem);
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "ReadFile.h"

namespace dravolin::store {

inline constexpr int kLockWaitMilliseconds = 2000;

struct MergeStep {
    std::optional<std::string> bytes;  // what to write; none: write nothing (`problem` says why)
    bool setStoredAside = false;       // keep the stored copy aside before writing
    std::string problem;
};

struct MergedSaveResult {
    bool saved = false;
    std::string written;    // the bytes now stored, when saved
    std::string keptAside;  // where the damaged stored copy went, when it did
    std::string problem;    // why not saved (or a warning when saved)
};

using MergeFunction = std::function<MergeStep(const ReadFileResult& stored)>;

MergedSaveResult saveMerged(const std::string& path, std::size_t maxBytes, const MergeFunction& merge);

}  // namespace dravolin::store
