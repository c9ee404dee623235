// AtomicFile.h — crash-safe replacement of a whole file.
//
// The new contents go to a temporary file in the same directory, which is flushed to disk
// (fsync), renamed over the target, and then the directory is synced so the rename itself
// survives a power loss. A crash or a failure at any step leaves either the old file or
// the new one, never a mix; on failure the temporary file is removed.
#pragma once

#include <string>
#include <string_view>

namespace dravolin::store {

struct AtomicWriteResult {
    bool saved = false;    // the new contents are in place
    std::string problem;   // why not, or a warning when saved (the directory sync failed)
};

// `tempPath` must be in the same directory as `path` (rename does not cross file systems).
AtomicWriteResult writeFileAtomically(const std::string& path, std::string_view contents,
                                      const std::string& tempPath);

}  // namespace dravolin::store
