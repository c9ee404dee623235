// Crash-safe replacement of a whole file.
//
// The new contents go to a temporary file in the same directory, which is flushed to disk
// (fsync) and then renamed over the target, and the directory is synced. A crash or a
// failed write at any point leaves either the old file or the new one, never a mix, and
// a failure removes the temporary file.
#pragma once

#include <string>
#include <string_view>

namespace dravolin::host {

// Returns false (and logs one line) when the file could not be replaced.
bool writeFileAtomically(const std::string& path, std::string_view contents);

}  // namespace dravolin::host
