/*
 * Reads a file into memory up to a byte limit, and gives failures as a status with a phrase for
 * messages instead of throwing them. readRegularFile opens first and then checks the open
 * descriptor, so the kind and size belong to the very file that is read. Every return after the
 * open closes the descriptor first.
 */
#include "ReadFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace dravolin::store {

namespace {

ReadFileResult failure(ReadStatus status, std::string problem) {
    ReadFileResult result;
    result.status = status;
    result.problem = std::move(problem);
    return result;
}

// Uses a larger unit only when it divides evenly: 65536 gives "64 KiB", 1536 gives "1536 bytes".
std::string sizeText(std::size_t bytes) {
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0) return std::to_string(bytes / (1024 * 1024)) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KiB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

ReadFileResult readRegularFile(const std::string& path, std::size_t maxBytes, OverLimit overLimit) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, since later calls may change errno; the same holds before each close
        // below.
        const int error = errno;
        // A missing parent directory gives ENOENT too and so counts as Missing.
        if (error == ENOENT) return failure(ReadStatus::Missing, "no such file");
        return failure(ReadStatus::Failed, std::string("cannot open (") + std::strerror(error) + ")");
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return failure(ReadStatus::Failed, std::string("cannot stat (") + std::strerror(error) + ")");
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        const char* kind = S_ISDIR(info.st_mode)                            ? "a directory"
                           : S_ISFIFO(info.st_mode)                         ? "a FIFO"
                           : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                                                                            : "not a regular file";
        return failure(ReadStatus::NotRegular, std::string("is ") + kind + ", not a regular file");
    }
    // Refuses early, without reading. With KeepPrefix the loop below does the cutting.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes && overLimit == OverLimit::Refuse) {
        ::close(fd);
        return failure(ReadStatus::TooLarge, "is larger than " + sizeText(maxBytes));
    }

    ReadFileResult result;
    // The reported size is only a hint for the allocation, capped so that a huge file reserves no
    // more than the limit.
    result.bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), maxBytes));
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return failure(ReadStatus::Failed, std::string("read failed (") + std::strerror(error) + ")");
        }
        // Reached also when the file holds exactly maxBytes bytes, which is still within the
        // limit.
        if (got == 0) break;
        // The file may grow while it is read: the limit holds for what is read, too.
        if (result.bytes.size() + static_cast<std::size_t>(got) > maxBytes) {
            ::close(fd);
            if (overLimit == OverLimit::Refuse)
                return failure(ReadStatus::TooLarge, "is larger than " + sizeText(maxBytes));
            // Fills up to the limit exactly. With maxBytes 20000 and 16384 bytes held, a further
            // 8000 would make 24384, so 3616 of them are taken.
            result.bytes.append(buffer, maxBytes - result.bytes.size());
            result.status = ReadStatus::TooLarge;
            result.problem = "is larger than " + sizeText(maxBytes);
            return result;
        }
        result.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    result.status = ReadStatus::Read;
    return result;
}

}  // namespace dravolin::store
