/*
 * Writes and reads a text whose last line carries a CRC-32 of everything before it. On the way
 * out, the sealed text is built in memory and handed to writeFileAtomically. On the way in, the
 * file is read whole under a size limit, then its first line, final line end, seal line and
 * checksum are checked in that order.
 */
#include "SealedFile.h"

#include <zlib.h>

#include <cstdio>

#include "ReadFile.h"

namespace dravolin::store {

namespace {

constexpr std::string_view kSealWord = "end ";

std::string crcHex(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08lx", static_cast<unsigned long>(crc & 0xFFFFFFFFUL));
    return buffer;
}

}  // namespace

std::string sealText(std::string_view magic, std::string_view body) {
    std::string text(magic);
    text.push_back('\n');
    text.append(body);
    // Taken before the seal word goes in, so it covers the magic line and body with their line
    // ends. A body lacking its final '\n' would run into "end " and could not be opened again.
    const std::string crc = crcHex(text);
    text.append(kSealWord);
    text.append(crc);
    text.push_back('\n');
    return text;
}

bool openSealedText(std::string_view text, std::string_view magic, std::string& body, std::string& problem) {
    if (text.size() < magic.size() + 1 || text.substr(0, magic.size()) != magic || text[magic.size()] != '\n') {
        problem = "not a file of this kind (its first line is not \"" + std::string(magic) + "\")";
        return false;
    }
    if (text.back() != '\n') {
        problem = "cut short (no final line end)";
        return false;
    }
    // With magic "m 1" and body "a\n" the text is 19 bytes: the search from index 17 finds the
    // '\n' at 5, so the seal starts at 6 and the body is the 2 bytes from index 4. If only the
    // magic line is there, this wraps to 0 and the next check refuses it.
    const size_t sealStart = text.rfind('\n', text.size() - 2) + 1;  // the magic line's end is one
    const std::string_view seal = text.substr(sealStart, text.size() - 1 - sealStart);
    if (sealStart <= magic.size() || seal.substr(0, kSealWord.size()) != kSealWord) {
        problem = "cut short (no end line)";
        return false;
    }
    if (seal.substr(kSealWord.size()) != crcHex(text.substr(0, sealStart))) {
        problem = "checksum mismatch";
        return false;
    }
    body.assign(text.substr(magic.size() + 1, sealStart - magic.size() - 1));
    return true;
}

SealedRead readSealedFile(const std::string& path, std::string_view magic, std::size_t maxBytes) {
    SealedRead result;
    ReadFileResult file = readRegularFile(path, maxBytes);
    switch (file.status) {
        // The default status is already Missing, with no problem text.
        case ReadStatus::Missing: return result;
        case ReadStatus::Read: break;
        case ReadStatus::TooLarge:
        case ReadStatus::Failed:
        case ReadStatus::NotRegular:
            result.status = SealedRead::Status::Invalid;
            result.problem = file.problem;
            return result;
    }
    if (openSealedText(file.bytes, magic, result.body, result.problem)) {
        result.status = SealedRead::Status::Read;
    } else {
        result.status = SealedRead::Status::Invalid;
    }
    return result;
}

AtomicWriteResult writeSealedFile(const std::string& path, std::string_view magic, std::string_view body) {
    return writeFileAtomically(path, sealText(magic, body));
}

}  // namespace dravolin::store
