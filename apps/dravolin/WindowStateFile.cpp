/*
 * Turns a window placement into a small text file and back. One table of keys, ranges and member
 * pointers drives both directions, so the writer and the parser agree on the format. Saving
 * formats the placement and replaces the file atomically; loading reads a bounded file and accepts
 * it only if every field is present and valid, otherwise the caller gets no placement at all.
 */
#include "WindowStateFile.h"

#include <array>
#include <charconv>
#include <cstddef>

#include "AtomicFile.h"
#include "ReadFile.h"
#include "dv/Base.h"

namespace dravolin::app {
namespace {

constexpr std::string_view kHeader = "dravolin-window 1";
constexpr std::size_t kMaxBytes = 4096;
constexpr int kMaxCoordinate = 1 << 20;  // far beyond any desktop, well inside int
constexpr int kMinSide = 16, kMaxSide = 16384;

struct Field {
    std::string_view key;
    int min, max;
    // Fullscreen has no int member to point to, so null makes both directions convert it to and
    // from 0 or 1.
    int dv::WindowPlacement::*member;  // null: the fullscreen flag
};

constexpr std::array<Field, 5> kFields = {{{"x", -kMaxCoordinate, kMaxCoordinate, &dv::WindowPlacement::x},
                                           {"y", -kMaxCoordinate, kMaxCoordinate, &dv::WindowPlacement::y},
                                           {"width", kMinSide, kMaxSide, &dv::WindowPlacement::width},
                                           {"height", kMinSide, kMaxSide, &dv::WindowPlacement::height},
                                           {"fullscreen", 0, 1, nullptr}}};

// An empty directory gives the bare file name, relative to the current directory; "/data" and
// "/data/" both give "/data/window.txt".
std::string pathIn(const std::string& dir) {
    return dir.empty() || dir.back() == '/' ? dir + kWindowStateFileName : dir + "/" + kWindowStateFileName;
}

}  // namespace

std::string formatWindowState(const dv::WindowPlacement& p) {
    std::string text(kHeader);
    text += "\n";
    for (const Field& f : kFields) {
        // Values are written as they are; ranges are checked only on reading.
        const int value = f.member ? p.*f.member : (p.fullscreen ? 1 : 0);
        text += std::string(f.key) + " " + std::to_string(value) + "\n";
    }
    return text;
}

std::optional<dv::WindowPlacement> parseWindowState(std::string_view text, std::string& problem) {
    dv::WindowPlacement p;
    std::array<bool, kFields.size()> seen{};
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Each line must end in a newline, as the writer leaves it. Otherwise "height 800" cut to
        // "height 80" would pass as a valid height.
        if (end == std::string_view::npos) {
            problem = "the last line is cut";
            return std::nullopt;
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (++lineNumber == 1) {
            if (line != kHeader) {
                problem = "not a window file (first line \"" + std::string(line.substr(0, 40)) + "\")";
                return std::nullopt;
            }
            continue;
        }
        const std::size_t space = line.find(' ');
        const std::string_view key = line.substr(0, space);
        std::size_t i = 0;
        while (i < kFields.size() && kFields[i].key != key) ++i;
        // Fields may come in any order, but each only once. The index test stands before seen[i]
        // to keep an unknown key from reading past the array.
        if (space == std::string_view::npos || i == kFields.size() || seen[i]) {
            problem = "line " + std::to_string(lineNumber) + ": " +
                      (i < kFields.size() && seen[i] ? "a second " + std::string(key) : "unknown line");
            return std::nullopt;
        }
        const std::string_view number = line.substr(space + 1);
        int value = 0;
        const auto [rest, error] = std::from_chars(number.data(), number.data() + number.size(), value);
        // The number must fill the rest of the line: "450px", an extra space or a trailing
        // carriage return is refused. A value too large for int comes back as an error from
        // from_chars.
        if (error != std::errc() || rest != number.data() + number.size() || value < kFields[i].min ||
            value > kFields[i].max) {
            problem = "line " + std::to_string(lineNumber) + ": bad " + std::string(key);
            return std::nullopt;
        }
        seen[i] = true;
        if (kFields[i].member)
            p.*kFields[i].member = value;
        else
            p.fullscreen = value == 1;
    }
    // Reports the first missing field in table order; a text with no lines at all is "empty".
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        if (!seen[i]) {
            problem = lineNumber == 0 ? "empty" : "no " + std::string(kFields[i].key);
            return std::nullopt;
        }
    }
    return p;
}

std::optional<dv::WindowPlacement> loadWindowState(const std::string& dataDir) {
    const std::string path = pathIn(dataDir);
    const auto file = dravolin::store::readRegularFile(path, kMaxBytes);
    // No file is normal on a first run, so nothing is logged.
    if (file.status == dravolin::store::ReadStatus::Missing) return std::nullopt;
    // Starts with the reader's reason; parseWindowState replaces it if the bytes were read but are
    // not valid.
    std::string problem = file.problem;
    std::optional<dv::WindowPlacement> placement;
    if (file.status == dravolin::store::ReadStatus::Read) placement = parseWindowState(file.bytes, problem);
    if (!placement)
        dv::log("window: %s ignored (%s); the window opens in its default place", path.c_str(), problem.c_str());
    return placement;
}

bool saveWindowState(const std::string& dataDir, const dv::WindowPlacement& placement) {
    const std::string path = pathIn(dataDir);
    const auto saved = dravolin::store::writeFileAtomically(path, formatWindowState(placement));
    if (!saved.saved) dv::log("window: cannot save %s: %s", path.c_str(), saved.problem.c_str());
    return saved.saved;
}

}  // namespace dravolin::app
