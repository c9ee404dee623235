// BMFontParser.cpp: .fnt text into a bitmap font (Label::parseBMFont, BMFont.h).
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

#include "BMFont.h"

namespace dv {

namespace {

// key=value pairs of one .fnt line; values may be quoted.
bool splitPairs(const std::string& line, std::string& tag, std::map<std::string, std::string>& kv) {
    size_t i = 0, n = line.size();
    while (i < n && line[i] == ' ') ++i;
    size_t s = i;
    while (i < n && line[i] != ' ') ++i;
    tag = line.substr(s, i - s);
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= n) break;
        size_t ks = i;
        while (i < n && line[i] != '=' && line[i] != ' ') ++i;
        if (i >= n || line[i] != '=') return false;
        std::string key = line.substr(ks, i - ks);
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            size_t vs = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(vs, i - vs);
        }
        kv[key] = value;
    }
    return true;
}

// The largest coordinate, size or offset a glyph may have: the renderer's largest texture.
constexpr float kMaxGlyphCoordinate = 4096;
constexpr long kMaxCodePoint = 0x10FFFF;
constexpr long kMaxPages = 256;
// The most glyphs a font may have: every code point a game could show, and a bound on what
// a damaged font costs.
constexpr size_t kMaxGlyphs = 65536;

// A finite number in [lo, hi]; an absent optional key leaves `out` as it is.
bool number(const std::map<std::string, std::string>& kv, const char* key, float& out, float lo, float hi,
            bool required = true) {
    auto it = kv.find(key);
    if (it == kv.end()) return !required;
    const char* s = it->second.c_str();
    char* end = nullptr;
    float v = std::strtof(s, &end);
    if (end == s || *end != 0 || !std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

// A decimal whole number in [lo, hi].
bool integer(const std::map<std::string, std::string>& kv, const char* key, long& out, long lo, long hi,
             bool required = true) {
    auto it = kv.find(key);
    if (it == kv.end()) return !required;
    const char* s = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (end == s || *end != 0 || errno == ERANGE || v < lo || v > hi) return false;
    out = v;
    return true;
}

// The lines a font loses: how many, and why the first went.
struct DroppedLines {
    int count = 0;
    std::string first;
    void add(const std::string& why) {
        if (count++ == 0) first = why;
    }
};

// A char line into `font`: empty, or why the line is dropped.
std::string readChar(const std::map<std::string, std::string>& kv, Label::BMFont& font) {
    const float m = kMaxGlyphCoordinate;
    long id = 0, page = 0;
    Label::BMFont::Char c;
    if (!integer(kv, "id", id, 0, kMaxCodePoint) || !number(kv, "x", c.x, 0, m) || !number(kv, "y", c.y, 0, m) ||
        !number(kv, "width", c.w, 0, m) || !number(kv, "height", c.h, 0, m) || !number(kv, "xoffset", c.xoff, -m, m) ||
        !number(kv, "yoffset", c.yoff, -m, m) || !number(kv, "xadvance", c.advance, -m, m) ||
        !integer(kv, "page", page, 0, kMaxPages - 1, false))
        return "char needs an id (a code point) and x, y, width, height, xoffset, yoffset, xadvance (and page) in "
               "range";
    c.page = static_cast<int>(page);
    font.chars[static_cast<uint32_t>(id)] = c;
    return "";
}

// A kerning line into `font`: empty, or why the line is dropped.
std::string readKerning(const std::map<std::string, std::string>& kv, Label::BMFont& font) {
    const float m = kMaxGlyphCoordinate;
    long a = 0, b = 0;
    float amount = 0;
    if (!integer(kv, "first", a, 0, kMaxCodePoint) || !integer(kv, "second", b, 0, kMaxCodePoint) ||
        !number(kv, "amount", amount, -m, m))
        return "kerning needs first and second code points and an amount in range";
    font.kerning[{static_cast<uint32_t>(a), static_cast<uint32_t>(b)}] = amount;
    return "";
}

// After the last line: a font needs its pages numbered from 0 without a gap; a char on a
// page that does not exist is dropped. Empty, or why the font cannot work.
std::string checkPages(Label::BMFont& font, DroppedLines& dropped) {
    if (font.pageFiles.empty()) return "no page";
    for (auto& p : font.pageFiles)
        if (p.empty()) return "page ids are not contiguous";
    for (auto it = font.chars.begin(); it != font.chars.end();) {
        if (it->second.page >= static_cast<int>(font.pageFiles.size())) {
            dropped.add("char " + std::to_string(it->first) + " names a missing page");
            it = font.chars.erase(it);
        } else {
            ++it;
        }
    }
    return "";
}

}  // namespace

std::shared_ptr<Label::BMFont> Label::parseBMFont(const std::string& text, std::string& error, std::string* dropped) {
    auto font = std::make_shared<BMFont>();
    // Lines split by hand: a string stream would bring the whole of iostreams into the page's wasm.
    size_t next = 0;
    std::string line;
    int lineNo = 0;
    bool haveCommon = false;
    // A char, kerning or unknown line that is wrong loses only itself.
    DroppedLines lost;
    const float m = kMaxGlyphCoordinate;
    while (next < text.size()) {
        const size_t end = std::min(text.find('\n', next), text.size());
        line.assign(text, next, end - next);
        next = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        std::string tag;
        std::map<std::string, std::string> kv;
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return nullptr;
        };
        const bool pairsOk = splitPairs(line, tag, kv);
        if (tag == "info" || tag == "chars" || tag == "kernings") continue;
        if (tag == "common") {
            float lineHeight = 0;
            long pages = 1;
            if (!pairsOk) return bad("malformed key=value pairs");
            if (!number(kv, "lineHeight", lineHeight, 0, m) || lineHeight <= 0 ||
                !number(kv, "base", font->base, -m, m, false) || !integer(kv, "pages", pages, 0, kMaxPages, false))
                return bad("common needs a lineHeight in (0, 4096] (and a base and pages in range)");
            font->lineHeight = lineHeight;
            haveCommon = true;
        } else if (tag == "page") {
            long id = 0;
            if (!pairsOk) return bad("malformed key=value pairs");
            auto f = kv.find("file");
            if (!integer(kv, "id", id, 0, kMaxPages - 1) || f == kv.end() || f->second.empty())
                return bad("page needs an id from 0 to 255 and a file");
            size_t i = static_cast<size_t>(id);
            if (font->pageFiles.size() <= i) font->pageFiles.resize(i + 1);
            font->pageFiles[i] = f->second;
        } else {
            std::string why;
            if (tag != "char" && tag != "kerning")
                why = "unknown line \"" + tag.substr(0, 32) + "\"";
            else if (!pairsOk)
                why = "malformed key=value pairs";
            else if (tag == "char" && font->chars.size() >= kMaxGlyphs)
                return bad("more than " + std::to_string(kMaxGlyphs) + " glyphs");
            else
                why = tag == "char" ? readChar(kv, *font) : readKerning(kv, *font);
            if (!why.empty()) lost.add("line " + std::to_string(lineNo) + ": " + why);
        }
    }
    const std::string unusable = haveCommon ? checkPages(*font, lost) : "no common line";
    if (!unusable.empty()) {
        error = unusable;
        return nullptr;
    }
    if (dropped) {
        dropped->clear();
        if (lost.count > 0)
            *dropped = "dropped " + std::to_string(lost.count) + " bad line" + (lost.count == 1 ? "" : "s") + " (" +
                       lost.first + ")";
    }
    return font;
}

}  // namespace dv
