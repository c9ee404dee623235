// KeyValueFile.h — a crash-safe key-value file: integers and booleans by string key.
//
// File format (UTF-8 text, '\n' line ends):
//   dravolin-kv 1                       header: magic and format version
//   int <key> <decimal int32>           one line per entry, keys in sorted order
//   bool <key> 0|1
//   end <crc32 of every byte above, 8 lowercase hex digits>
// Keys are percent-encoded: bytes other than [A-Za-z0-9_.-] are written as %XX, so any
// key round-trips and no key can break a line.
//
// Loading: a missing file gives an empty store silently. A file that cannot be read (or is
// no regular file: a FIFO or a device is never opened for a blocking read), is over 1 MiB,
// or whose header, entries or trailer are wrong (truncation, garbling, a stray byte), gives
// an empty store and exactly one log line naming the file; the bad file stays on disk
// untouched until the next save, which first renames it to "<file>.bad" (replacing an older
// one; when that rename fails, the save fails and the file stays).
//
// Saving (save): the whole record is written to a temporary file of a unique name in the
// same directory (AtomicFile.h), fsync'ed, renamed over the file, and the directory is
// fsync'ed. A crash or power loss at any moment leaves either the old or the new record,
// also with two processes saving the same file. On failure the old file stays, the
// temporary file is removed, one log line is written, save() returns false and
// lastSaveProblem() says why.
//
// Empty keys are ignored. Not thread-safe; one writer object per file in a process.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace dravolin::store {

using LogFunction = std::function<void(const std::string& line)>;

class KeyValueFile {
public:
    enum class LoadResult { Loaded, Missing, Invalid };

    // Reads the file at `path` (see Loading). `log` receives diagnostics; when empty
    // they go to stderr.
    explicit KeyValueFile(std::string path, LogFunction log = {});

    // Re-reads the file, replacing the contents in memory.
    LoadResult load();
    LoadResult lastLoadResult() const { return loadResult; }

    std::optional<int> getInt(std::string_view key) const;    // nullopt: absent or a bool
    std::optional<bool> getBool(std::string_view key) const;  // nullopt: absent or an int
    void setInt(std::string_view key, int value);
    void setBool(std::string_view key, bool value);
    bool contains(std::string_view key) const;

    // Writes the record atomically (see Saving). True on success.
    [[nodiscard]] bool save();
    // Why the last save failed (or its warning when it worked); empty after a clean save.
    const std::string& lastSaveProblem() const { return saveProblem; }
    bool isDirty() const { return dirty; }  // changed since the last load or save

    const std::string& path() const { return filePath; }

    // The exact bytes save() would write; exposed for tests.
    std::string serialize() const;

    using Entries = std::map<std::string, std::variant<int, bool>, std::less<>>;
    // The entries of a record's text in the file format above, or why it does not parse.
    static std::variant<Entries, std::string> parseText(std::string_view text);
    // The file text of `entries`, as save() writes it.
    static std::string serializeEntries(const Entries& entries);

private:
    void logLine(const std::string& line) const;

    std::string filePath;
    LogFunction logger;
    Entries entries;
    LoadResult loadResult = LoadResult::Missing;
    bool dirty = false;
    std::string saveProblem;
};

}  // namespace dravolin::store
