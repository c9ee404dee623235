// SealedFile.h — a small text file whose first line names its format and whose last line
// seals every byte above it with a checksum: the match in progress (match.txt) is one.
//
// File form (UTF-8 text, '\n' line ends):
//   <magic>                    e.g. "dravolin-match 1": the format and its version
//   <body lines>               whatever the format holds
//   end <crc32 of every byte above, 8 lowercase hex digits>
//
// readSealedFile takes only a regular file (ReadFile.h) of at most `maxBytes` and hands back
// the body; a file with another first line, a cut or changed one (the checksum) is Invalid
// with the reason. writeSealedFile replaces the file crash-safe (AtomicFile.h), so the
// saved-file hook hears of it. A file that cannot be used is kept aside by the caller
// (SetAside.h), so it is neither read again nor lost.
//
//   auto r = readSealedFile(path, "dravolin-match 1", 64 * 1024);
//   if (r.status == SealedRead::Status::Invalid) setAsideDamagedFile(path);
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "AtomicFile.h"

namespace dravolin::store {

struct SealedRead {
    enum class Status { Read, Missing, Invalid };
    Status status = Status::Missing;
    std::string body;     // Read: the lines between the magic line and the seal
    std::string problem;  // Invalid: why, in words
};

// The whole file text for `body` (which is empty or ends with '\n').
std::string sealText(std::string_view magic, std::string_view body);
// The body of a whole file text, or the reason it is not one (in *problem).
bool openSealedText(std::string_view text, std::string_view magic, std::string& body, std::string& problem);

SealedRead readSealedFile(const std::string& path, std::string_view magic, std::size_t maxBytes);
[[nodiscard]] AtomicWriteResult writeSealedFile(const std::string& path, std::string_view magic, std::string_view body);

}  // namespace dravolin::store
