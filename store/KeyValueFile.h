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
// Loading: a missing file gives an empty store silently. Otherwise one log line names the
// file when it is not read whole:
//   - Unreadable: it is there but cannot be read (no permission, a read error, no regular
//     file: a FIFO or a device is never opened for a blocking read). The store is empty,
//     and this object never moves nor overwrites the file: every save() fails, saying so.
//   - Damaged: it reads but is not a whole record (truncation, garbling, a stray byte, a
//     bad header, trailer or entry, over 1 MiB: then its first 1 MiB is looked at). Every
//     line that is still a well-formed entry is kept (salvage: a key written twice and a
//     last line without its line end are dropped); the store counts as changed, so the next
//     save mends the file, keeping the damaged copy aside first (SetAside.h:
//     "<file>.bad-<UTC time>", never reused, the last few kept).
// loadProblem() says why, in words.
//
// Saving (save): under a lock on the directory, the stored record is read again and merged
// with this one by the merge function (setMerge; none: this record replaces it), so two
// processes saving one file lose neither's progress (MergedSave.h); the merged record is
// then the contents in memory too. A stored copy that has become damaged goes aside as
// above, first; one that cannot be read is not saved over. The record is written to a
// temporary file of a unique name in the same directory (AtomicFile.h), fsync'ed, renamed
// over the file, and the directory is fsync'ed. A crash or power loss at any moment leaves
// either the old or the new record, also with two processes saving the same file. On
// failure the old file stays, the temporary file is removed, one log line is written,
// save() returns false and lastSaveProblem() says why.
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
struct MergeStep;
struct ReadFileResult;

class KeyValueFile {
public:
    enum class LoadResult { Loaded, Missing, Damaged, Unreadable };
    using Entries = std::map<std::string, std::variant<int, bool>, std::less<>>;
    // Gives the bytes to store from the stored record's text and this one's (both whole
    // records in the format above).
    using Merge = std::function<std::string(std::string_view stored, std::string_view mine)>;

    // Reads the file at `path` (see Loading). `log` receives diagnostics; when empty
    // they go to stderr.
    explicit KeyValueFile(std::string path, LogFunction log = {});

    // Re-reads the file, replacing the contents in memory.
    LoadResult load();
    LoadResult lastLoadResult() const { return loadResult; }
    // Why the file was Damaged or Unreadable at the last load (empty when it was not).
    const std::string& loadProblem() const { return loadProblem_; }

    void setMerge(Merge merge) { merger = std::move(merge); }

    std::optional<int> getInt(std::string_view key) const;    // nullopt: absent or a bool
    std::optional<bool> getBool(std::string_view key) const;  // nullopt: absent or an int
    void setInt(std::string_view key, int value);
    void setBool(std::string_view key, bool value);
    bool contains(std::string_view key) const;

    // Writes the record atomically (see Saving). True on success.
    [[nodiscard]] bool save();
    // Why the last save failed (or its warning when it worked); empty after a clean save.
    const std::string& lastSaveProblem() const { return saveProblem; }
    // Where the last save kept the damaged stored file aside; empty when it did not.
    const std::string& lastKeptAside() const { return keptAside_; }
    bool isDirty() const { return dirty; }  // changed since the last load or save

    const std::string& path() const { return filePath; }

    // The exact bytes save() would write; exposed for tests.
    std::string serialize() const;

    // The entries of a record's text in the file format above, or why it does not parse.
    static std::variant<Entries, std::string> parseText(std::string_view text);
    // The file text of `entries`, as save() writes it.
    static std::string serializeEntries(const Entries& entries);

private:
    void logLine(const std::string& line) const;
    MergeStep mergeWithStored(const ReadFileResult& stored) const;

    std::string filePath;
    LogFunction logger;
    Entries entries;
    LoadResult loadResult = LoadResult::Missing;
    bool dirty = false;
    std::string saveProblem;
    std::string loadProblem_;
    std::string keptAside_;
    Merge merger;
};

}  // namespace dravolin::store
