#include "KeyValueFile.h"

#include "AtomicFile.h"
#include "ReadFile.h"

#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace dravolin::store {

namespace {

constexpr std::string_view kHeader = "dravolin-kv 1";
constexpr std::string_view kTrailerWord = "end ";
constexpr size_t kMaxFileSize = 1 << 20;  // a settings record is a few hundred bytes

bool isPlainKeyByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

std::string encodeKey(std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        if (isPlainKeyByte(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0xF]);
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Strict inverse of encodeKey: anything encodeKey would not have written is rejected.
std::optional<std::string> decodeKey(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isPlainKeyByte(c)) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        if (c != '%' || i + 2 >= text.size()) return std::nullopt;
        const int hi = hexValue(text[i + 1]);
        const int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const auto decoded = static_cast<unsigned char>(hi * 16 + lo);
        if (isPlainKeyByte(decoded)) return std::nullopt;
        out.push_back(static_cast<char>(decoded));
        i += 2;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::string crcHex(std::string_view bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
    char buffer[9];
    std::snprintf(buffer, sizeof buffer, "%08lx", static_cast<unsigned long>(crc & 0xFFFFFFFFUL));
    return buffer;
}

std::optional<int> parseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    // Only the canonical form written by serialize(): no leading zeros, no "-0", no '+'.
    if (std::to_string(value) != text) return std::nullopt;
    return value;
}

using Entries = KeyValueFile::Entries;

// Parses a whole file; on failure returns the reason.
std::variant<Entries, std::string> parse(std::string_view content) {
    if (content.empty() || content.back() != '\n') return std::string("truncated (no final line end)");
    std::vector<std::string_view> lines;
    std::string_view rest(content);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || lines.front() != kHeader) return std::string("bad header");
    const std::string_view trailer = lines.back();
    if (trailer.substr(0, kTrailerWord.size()) != kTrailerWord) return std::string("truncated (no end line)");
    const size_t bodySize = content.size() - trailer.size() - 1;
    if (trailer.substr(kTrailerWord.size()) != crcHex(content.substr(0, bodySize))) {
        return std::string("checksum mismatch");
    }
    Entries entries;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const size_t firstSpace = line.find(' ');
        const size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
        if (secondSpace == std::string_view::npos) return "malformed line " + std::to_string(i + 1);
        const std::string_view type = line.substr(0, firstSpace);
        const auto key = decodeKey(line.substr(firstSpace + 1, secondSpace - firstSpace - 1));
        const std::string_view valueText = line.substr(secondSpace + 1);
        if (!key) return "bad key on line " + std::to_string(i + 1);
        if (entries.count(*key) != 0) return "duplicate key on line " + std::to_string(i + 1);
        if (type == "int") {
            const auto value = parseInt(valueText);
            if (!value) return "bad integer on line " + std::to_string(i + 1);
            entries.emplace(*key, *value);
        } else if (type == "bool" && (valueText == "0" || valueText == "1")) {
            entries.emplace(*key, valueText == "1");
        } else {
            return "malformed line " + std::to_string(i + 1);
        }
    }
    return entries;
}

}  // namespace

KeyValueFile::KeyValueFile(std::string path, LogFunction log) : filePath(std::move(path)), logger(std::move(log)) {
    load();
}

void KeyValueFile::logLine(const std::string& line) const {
    if (logger) {
        logger(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

KeyValueFile::LoadResult KeyValueFile::load() {
    entries.clear();
    dirty = false;
    // Only a regular file is read, at most kMaxFileSize bytes: a FIFO or a device in its
    // place neither blocks the game nor fills its memory.
    ReadFileResult file = readRegularFile(filePath, kMaxFileSize);
    switch (file.status) {
        case ReadStatus::Missing: return loadResult = LoadResult::Missing;
        case ReadStatus::Read: break;
        case ReadStatus::TooLarge:
            logLine("settings file '" + filePath + "' is damaged (too large); using defaults");
            return loadResult = LoadResult::Invalid;
        case ReadStatus::Failed:
        case ReadStatus::NotRegular:
            logLine("settings file '" + filePath + "' cannot be read (" + file.problem + "); using defaults");
            return loadResult = LoadResult::Invalid;
    }
    const std::string content = std::move(file.bytes);
    auto parsed = parse(content);
    if (auto* reason = std::get_if<std::string>(&parsed)) {
        logLine("settings file '" + filePath + "' is damaged (" + *reason + "); using defaults");
        return loadResult = LoadResult::Invalid;
    }
    entries = std::move(std::get<Entries>(parsed));
    return loadResult = LoadResult::Loaded;
}

std::optional<int> KeyValueFile::getInt(std::string_view key) const {
    const auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    if (const int* value = std::get_if<int>(&it->second)) return *value;
    return std::nullopt;
}

std::optional<bool> KeyValueFile::getBool(std::string_view key) const {
    const auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    if (const bool* value = std::get_if<bool>(&it->second)) return *value;
    return std::nullopt;
}

void KeyValueFile::setInt(std::string_view key, int value) {
    if (key.empty()) return;
    entries.insert_or_assign(std::string(key), value);
    dirty = true;
}

void KeyValueFile::setBool(std::string_view key, bool value) {
    if (key.empty()) return;
    entries.insert_or_assign(std::string(key), value);
    dirty = true;
}

bool KeyValueFile::contains(std::string_view key) const { return entries.find(key) != entries.end(); }

std::variant<Entries, std::string> KeyValueFile::parseText(std::string_view text) { return parse(text); }

std::string KeyValueFile::serialize() const { return serializeEntries(entries); }

std::string KeyValueFile::serializeEntries(const Entries& entries) {
    std::string body(kHeader);
    body.push_back('\n');
    for (const auto& [key, value] : entries) {
        if (const int* number = std::get_if<int>(&value)) {
            body += "int " + encodeKey(key) + " " + std::to_string(*number) + "\n";
        } else {
            body += "bool " + encodeKey(key) + (std::get<bool>(value) ? " 1\n" : " 0\n");
        }
    }
    const std::string crc = crcHex(body);
    body += std::string(kTrailerWord) + crc + "\n";
    return body;
}

bool KeyValueFile::save() {
    if (loadResult == LoadResult::Invalid) {
        // The file there could not be read: it may still hold the player's progress (a
        // transient read error, a damage a person can mend). Keep it beside the new one.
        const std::string aside = filePath + ".bad";
        if (::rename(filePath.c_str(), aside.c_str()) != 0 && errno != ENOENT) {
            saveProblem = "cannot move the unreadable file aside to '" + aside + "' (" + std::strerror(errno) + ")";
            logLine("settings file '" + filePath + "' not saved: " + saveProblem);
            return false;
        }
        logLine("settings file '" + filePath + "': the unreadable file is kept as '" + aside + "'");
        loadResult = LoadResult::Missing;
    }
    const AtomicWriteResult result = writeFileAtomically(filePath, serialize());
    saveProblem = result.problem;
    if (!result.saved) {
        logLine("settings file '" + filePath + "' not saved: " + result.problem);
        return false;
    }
    if (!result.problem.empty()) logLine("settings file '" + filePath + "': " + result.problem);
    dirty = false;
    loadResult = LoadResult::Loaded;
    return true;
}

}  // namespace dravolin::store
