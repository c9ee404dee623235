// AtomicFile.h — crash-safe replacement of a whole file.
//
// The new contents go to a temporary file of a unique name in the same directory
// ("<file>.tmp.<pid>.XXXXXX", made by mkstemp, with the writer's process id), which is flushed to disk (fsync), renamed
// over the target, and then the directory is synced so the rename itself survives a power loss. A crash or a failure at
// any step leaves either the old file or the new one, never a mix; on failure the temporary file is removed. One left
// by a killed save is removed by a later save once its writer is gone; each save spends a bounded amount of work on
// that (a few dozen directory entries, taking up where the last save stopped), however many leftovers there are. Two
// processes saving the same file at once each write their own temporary file, so neither can rename the other's
// half-written one into place: the last rename wins, and both results are whole files.
//
//   const auto r = dravolin::store::writeFileAtomically(path, text);
//   if (!r.saved) log("not saved: " + r.problem);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace dravolin::store {

struct [[nodiscard]] AtomicWriteResult {
    bool saved = false;   // the new contents are in place
    std::string problem;  // why not, or a warning when saved (the directory sync failed)
};

// The new file has mode 0644 (less the umask).
[[nodiscard]] AtomicWriteResult writeFileAtomically(const std::string& path, std::string_view contents);

// The pattern of the temporary names writeFileAtomically uses for `path` (for tests and
// clean-up tools): `path` + ".tmp." + the writer's process id + "." + six characters.
std::string temporaryNamePrefix(const std::string& path);              // `path` + ".tmp."
std::string temporaryNamePrefixOf(const std::string& path, long pid);  // ... + pid + "."

// One save's clean-up step on its own: looks at the next `entries` entries of the directory
// of `path` and removes the temporary files of dead writers among them (of any file there).
// Returns how many it removed. Every successful save runs it with a small budget.
std::size_t removeLeftoverTemporaries(const std::string& path, std::size_t entries);

// Turns this process's saves into `directory` off (a data directory that cannot be written
// or locked): writeFileAtomically of a file there then fails at once, with "saving is off: "
// + `reason`, and touches nothing; files elsewhere (a script's screenshot) are written as
// ever. An empty reason turns saving on again.
void setSavingOff(const std::string& directory, std::string reason);
const std::string& savingOffReason();        // empty while saving is on
bool savingOffFor(const std::string& path);  // true when a save of `path` is refused

// Where files live in memory until pushed to lasting storage (a web page's files, pushed
// to the browser's IndexedDB), the platform installs a hook that starts the push of each
// file once it is in place. It runs after every successful writeFileAtomically, with the
// target path. Null (the default) removes it.
using SavedFileHook = void (*)(const std::string& path);
void setSavedFileHook(SavedFileHook hook);

}  // namespace dravolin::store
