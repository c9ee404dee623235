/*
 * Turns a map of integers and booleans into a checksummed text record and back, and keeps that map
 * in step with one file. serializeEntries and parse mirror each other through encodeKey, decodeKey
 * and crcHex, while salvage reads line by line what parse turns down. load fills the map from
 * disk; save hands mergeWithStored to saveMerged, which calls it back with the freshly read file,
 * and then takes the bytes written as the new map. The last load result steers later saves: after
 * Unreadable they are refused until another load ends differently.
 */
#include "KeyValueFile.h"

#include "AtomicFile.h"
#include "MergedSave.h"
#include "ReadFile.h"

#include <zlib.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace dravolin::store {

namespace {

constexpr std::string_view kHeader = "dravolin-kv 1";
constexpr std::string_view kTrailerWord = "end ";
// Shared by load and by the re-read inside save, so both treat a longer file alike: as TooLarge,
// with its first 1048576 bytes.
constexpr size_t kMaxFileSize = 1 << 20;  // a settings record is a few hundred bytes

// encodeKey and decodeKey must agree on this set. The ranges are spelled out, so the locale has no
// say in which bytes stay plain.
bool isPlainKeyByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-';
}

// Works byte by byte: "a b" gives "a%20b", since the space is 0x20, c >> 4 is 2 and c & 0xF is 0.
// '%' is not plain itself and becomes "%25", so a '%' in the result always starts an escape.
std::string encodeKey(std::string_view key) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // unsigned char matters: a byte above 0x7F held in a signed char would be negative and index
    // before kHex.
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

// Lower-case digits give -1: encodeKey writes upper case, and "%2f" beside "%2F" would be a second
// spelling of one key.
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
        // An escape needs two more characters. In "a%2" the '%' is at i = 1, and i + 2 = 3 equals
        // the size, so the key is refused before text[i + 2] is touched.
        if (c != '%' || i + 2 >= text.size()) return std::nullopt;
        const int hi = hexValue(text[i + 1]);
        const int lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const auto decoded = static_cast<unsigned char>(hi * 16 + lo);
        // "%41" is refused because 'A' would have been written plain. This leaves each key a
        // single spelling.
        if (isPlainKeyByte(decoded)) return std::nullopt;
        out.push_back(static_cast<char>(decoded));
        // Steps over the two digits; the loop's ++i steps over the '%'.
        i += 2;
    }
    // setInt and setBool ignore empty keys, so no written record holds one.
    if (out.empty()) return std::nullopt;
    return out;
}

// Gives eight digits, padded with zeros, because parse compares the checksum as text. The mask
// keeps 32 bits where unsigned long is wider, so the digits and the final NUL fit the nine bytes.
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
    // from_chars reports a value outside int, such as 2147483648, through ec. It stops at the
    // first character that is no digit, so ptr != end catches "12x".
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    // Only the canonical form written by serialize(): no leading zeros, no "-0", no '+'.
    if (std::to_string(value) != text) return std::nullopt;
    return value;
}

using Entries = KeyValueFile::Entries;

using Entry = std::pair<std::string, std::variant<int, bool>>;

// One entry line, or why it is none.
std::variant<Entry, std::string> parseLine(std::string_view line) {
    const size_t firstSpace = line.find(' ');
    // The second search is skipped when there is no first space, as npos + 1 would wrap round to
    // 0. The value is all that follows the second space: "int a 1 2" hands "1 2" to parseInt,
    // which refuses it.
    const size_t secondSpace = firstSpace == std::string_view::npos ? firstSpace : line.find(' ', firstSpace + 1);
    if (secondSpace == std::string_view::npos) return std::string("malformed line");
    const std::string_view type = line.substr(0, firstSpace);
    auto key = decodeKey(line.substr(firstSpace + 1, secondSpace - firstSpace - 1));
    const std::string_view valueText = line.substr(secondSpace + 1);
    if (!key) return std::string("bad key");
    if (type == "int") {
        const auto value = parseInt(valueText);
        if (!value) return std::string("bad integer");
        return Entry{std::move(*key), *value};
    }
    if (type == "bool" && (valueText == "0" || valueText == "1")) return Entry{std::move(*key), valueText == "1"};
    return std::string("malformed line");
}

// The views point into `content`, which must outlive them. A final line end adds no empty line:
// "a\nb\n" and "a\nb" both give two lines.
std::vector<std::string_view> splitLines(std::string_view content) {
    std::vector<std::string_view> lines;
    while (!content.empty()) {
        const size_t end = content.find('\n');
        lines.push_back(content.substr(0, end));
        if (end == std::string_view::npos) break;
        content.remove_prefix(end + 1);
    }
    return lines;
}

// Parses a whole file; on failure returns the reason.
std::variant<Entries, std::string> parse(std::string_view content) {
    // Past this check the last line is known to have its line end, which the - 1 in bodySize
    // counts on.
    if (content.empty() || content.back() != '\n') return std::string("truncated (no final line end)");
    const std::vector<std::string_view> lines = splitLines(content);
    if (lines.size() < 2 || lines.front() != kHeader) return std::string("bad header");
    const std::string_view trailer = lines.back();
    if (trailer.substr(0, kTrailerWord.size()) != kTrailerWord) return std::string("truncated (no end line)");
    // The checksum covers the header and the entries with their line ends. A record without
    // entries has 27 bytes: 27 - 12 for the end line - 1 for its line end leaves the 14 of the
    // header line.
    const size_t bodySize = content.size() - trailer.size() - 1;
    if (trailer.substr(kTrailerWord.size()) != crcHex(content.substr(0, bodySize))) {
        return std::string("checksum mismatch");
    }
    Entries entries;
    // Leaves out the header and the end line. lines[1] is the second line of the file, hence i + 1
    // in the messages.
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        auto parsed = parseLine(lines[i]);
        if (auto* reason = std::get_if<std::string>(&parsed)) return *reason + " on line " + std::to_string(i + 1);
        auto& [key, value] = std::get<Entry>(parsed);
        // Asked before emplace, which would silently keep the first copy.
        if (entries.count(key) != 0) return "duplicate key on line " + std::to_string(i + 1);
        entries.emplace(std::move(key), value);
    }
    return entries;
}

// The entries of a damaged file that still read: every line that is a whole, well-formed
// entry, whatever surrounds it. A key written twice is dropped (which copy is right cannot
// be told), and so is the last line when the file does not end with a line end (it may be
// cut short: "int bestscore 1" of "int bestscore 120").
Entries salvage(std::string_view content) {
    std::vector<std::string_view> lines = splitLines(content);
    if (!lines.empty() && (content.empty() || content.back() != '\n')) lines.pop_back();
    Entries entries;
    std::set<std::string, std::less<>> repeated;
    // The header and the end line need no special case: each has a single space, so parseLine
    // calls them malformed and they are passed over.
    for (const std::string_view line : lines) {
        auto parsed = parseLine(line);
        auto* entry = std::get_if<Entry>(&parsed);
        if (entry == nullptr) continue;
        if (!entries.emplace(entry->first, entry->second).second) repeated.insert(entry->first);
    }
    // Erased only after the loop: dropping a key at its second copy would let a third one back in.
    for (const auto& key : repeated) entries.erase(key);
    return entries;
}

}  // namespace

KeyValueFile::KeyValueFile(std::string path, LogFunction log) : filePath(std::move(path)), logger(std::move(log)) {
    // logger is set by now, so load can report through it. The merge function can come later,
    // since only save uses it.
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
    // Unsaved changes are lost here, and a missing or unreadable file leaves the map empty.
    entries.clear();
    dirty = false;
    loadProblem_.clear();
    // Only a regular file is read, at most kMaxFileSize bytes: a FIFO or a device in its
    // place neither blocks the game nor fills its memory.
    ReadFileResult file = readRegularFile(filePath, kMaxFileSize, OverLimit::KeepPrefix);
    if (file.status == ReadStatus::Missing) return loadResult = LoadResult::Missing;
    if (cannotBeRead(file.status)) {
        loadProblem_ = file.problem;
        logLine("settings file '" + filePath + "' cannot be read (" + file.problem +
                "); using defaults, and it is not saved over");
        return loadResult = LoadResult::Unreadable;
    }
    // The prefix of a file that is too large is not tried as a whole record; the reason set here
    // sends it straight to salvage.
    std::string reason = file.status == ReadStatus::TooLarge ? "too large" : std::string();
    if (reason.empty()) {
        auto parsed = parse(file.bytes);
        if (auto* whole = std::get_if<Entries>(&parsed)) {
            entries = std::move(*whole);
            return loadResult = LoadResult::Loaded;
        }
        reason = std::get<std::string>(parsed);
    }
    entries = salvage(file.bytes);
    loadProblem_ = reason;
    dirty = true;  // the next save mends the file
    logLine("settings file '" + filePath + "' is damaged (" + reason + "); " + std::to_string(entries.size()) +
            (entries.size() == 1 ? " entry" : " entries") + " still read");
    return loadResult = LoadResult::Damaged;
}

std::optional<int> KeyValueFile::getInt(std::string_view key) const {
    // The map's std::less<> lets find take the string_view without building a string. A value of
    // the other type is not converted but reported as absent.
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
    // Replaces a value of either type under this key. dirty is set even when the value stays the
    // same.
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

// The map is walked in key order, so equal entries give equal bytes. {"a": 1} becomes the header,
// "int a 1" and the end line.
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
    // Taken before the end line is added, as parse checks the bytes above it.
    const std::string crc = crcHex(body);
    body += std::string(kTrailerWord) + crc + "\n";
    return body;
}

// Runs inside saveMerged while the directory lock is held, and changes nothing in this object.
// Returning a step without bytes means that nothing is written.
MergeStep KeyValueFile::mergeWithStored(const ReadFileResult& stored) const {
    MergeStep step;
    if (cannotBeRead(stored.status)) {
        step.problem = "the stored file cannot be read (" + stored.problem + ") and is not saved over";
        return step;
    }
    const std::string mine = serialize();
    if (stored.status == ReadStatus::Missing) {
        step.bytes = mine;
        return step;
    }
    std::string storedText = stored.bytes;
    // For a file that is too large, the string merely marks the text as not whole; its words are
    // not used.
    const auto parsed =
        stored.status == ReadStatus::Read ? parse(stored.bytes) : std::variant<Entries, std::string>(std::string());
    if (!std::holds_alternative<Entries>(parsed)) {
        // The merge function is promised whole records, so the salvaged entries get a fresh header
        // and checksum.
        storedText = serializeEntries(salvage(stored.bytes));
        step.setStoredAside = true;
    }
    step.bytes = merger ? merger(storedText, mine) : mine;
    return step;
}

bool KeyValueFile::save() {
    // Cleared before the first return, so a refused save does not name an earlier save's copy.
    keptAside_.clear();
    if (loadResult == LoadResult::Unreadable) {
        // It may still hold the player's progress (a transient read error, a permission a
        // person can mend): this run neither moves nor overwrites it.
        saveProblem = "the settings file cannot be read (" + loadProblem_ + "), so this game does not save";
        logLine("settings file '" + filePath + "' not saved: " + saveProblem);
        return false;
    }
    // dirty is not consulted: a save without changes still merges and writes.
    const MergedSaveResult result =
        saveMerged(filePath, kMaxFileSize, [this](const ReadFileResult& stored) { return mergeWithStored(stored); });
    saveProblem = result.problem;
    // Looked at before result.saved, since the copy may have been made although the write after it
    // failed.
    if (!result.keptAside.empty()) {
        keptAside_ = result.keptAside;
        logLine("settings file '" + filePath + "': the damaged file is kept as '" + keptAside_ + "'");
    }
    if (!result.saved) {
        logLine("settings file '" + filePath + "' not saved: " + result.problem);
        return false;
    }
    if (!result.problem.empty()) logLine("settings file '" + filePath + "': " + result.problem);
    // What is stored now may hold another game's progress too: that is the record from now on.
    auto stored = parse(result.written);
    // If the merge function gave text that does not parse, the map in memory stays as it was.
    if (auto* merged = std::get_if<Entries>(&stored)) entries = std::move(*merged);
    dirty = false;
    loadResult = LoadResult::Loaded;
    return true;
}

}  // namespace dravolin::store
