// ReadFile.h — reading a small file of outside input whole, safely.
//
// Only a regular file is read: a FIFO, a device (/dev/zero), a directory or a socket is
// refused without blocking (the file is opened non-blocking, checked with fstat, and only
// then read). At most `maxBytes` bytes are taken; a longer file is refused as too large,
// so a huge or endless input costs no more than that much memory. With
// OverLimit::KeepPrefix such a file still reads as TooLarge, but `bytes` holds its first
// `maxBytes` bytes (a text file whose good lines are worth keeping).
//
//   auto r = dravolin::store::readRegularFile(path, 64 * 1024);
//   if (r.status == ReadStatus::Read) use(r.bytes);
//   else if (r.status != ReadStatus::Missing) log(path + ": " + r.problem);
#pragma once

#include <cstddef>
#include <string>

namespace dravolin::store {

enum class ReadStatus {
    Read,        // `bytes` holds the whole file
    Missing,     // no such file (ENOENT)
    Failed,      // exists but cannot be opened or read; `problem` says why
    NotRegular,  // a directory, FIFO, device or socket
    TooLarge,    // longer than the limit
};

enum class OverLimit { Refuse, KeepPrefix };

struct ReadFileResult {
    ReadStatus status = ReadStatus::Failed;
    std::string bytes;
    std::string problem;  // for every status but Read: what went wrong, in words
};

ReadFileResult readRegularFile(const std::string& path, std::size_t maxBytes, OverLimit overLimit = OverLimit::Refuse);

// True for the statuses of a file that is there but cannot be read at all (as opposed to
// one that reads but holds too much).
inline bool cannotBeRead(ReadStatus status) { return status == ReadStatus::Failed || status == ReadStatus::NotRegular; }

}  // namespace dravolin::store
