// Label.cpp: BMFont (.fnt text format) and TrueType labels.
#include "dv/Label.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "Core.h"
#include "Internal.h"
#include "TrueType.h"
#include "dv/Director.h"
#include "dv/Services.h"

namespace dv {

struct Label::BMFont {
    struct Char {
        float x = 0, y = 0, w = 0, h = 0, xoff = 0, yoff = 0, advance = 0;
        int page = 0;
    };
    float lineHeight = 0;
    float base = 0;
    std::vector<std::string> pageFiles;
    std::unordered_map<uint32_t, Char> chars;
    std::map<std::pair<uint32_t, uint32_t>, float> kerning;
    bool pagesChecked = false;  // glyphs outside their page dropped (once, with the first label)
};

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

// UTF-8 to code points; invalid bytes become U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = len == 1 ? c : c & (0x7F >> len);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? len : 1;
    }
    return out;
}

std::unordered_map<std::string, std::shared_ptr<Label::BMFont>>& fontCache() { return core().bitmapFonts; }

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

// Glyphs whose rectangle does not lie inside their page (in the page's pixels) are dropped,
// with one line for the font; the others still draw.
void dropGlyphsOutsidePages(Label::BMFont& font, const std::vector<Ptr<Texture2D>>& pages, const std::string& file) {
    int outside = 0;
    uint32_t first = 0;
    for (auto it = font.chars.begin(); it != font.chars.end();) {
        const Label::BMFont::Char& c = it->second;
        const Texture2D* page = pages[static_cast<size_t>(c.page)].get();
        const float w = static_cast<float>(page->getPixelsWide()), h = static_cast<float>(page->getPixelsHigh());
        if (c.x + c.w <= w && c.y + c.h <= h) {
            ++it;
            continue;
        }
        if (outside++ == 0 || it->first < first) first = it->first;
        it = font.chars.erase(it);
    }
    if (outside > 0)
        log("Label: bitmap font \"%s\": dropped %d glyph(s) outside their page (the first: char %u)", file.c_str(),
            outside, first);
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

Ptr<Label> Label::createWithBMFont(const std::string& fntName, const std::string& text, TextHAlignment alignment,
                                   int maxLineWidth, const Vec2& imageOffset) {
    int fontScale = 1;
    const std::string fntFile =
        FileUtils::getInstance()->variantFor(fntName, Director::getInstance()->getAssetScale(), fontScale);
    std::shared_ptr<BMFont> font;
    auto it = fontCache().find(fntFile);
    if (it != fontCache().end()) {
        font = it->second;  // a font that failed stays failed (and logged once) until the caches are cleared
        if (!font) return nullptr;
    } else {
        std::vector<unsigned char> bytes;
        std::string why;
        if (!FileUtils::getInstance()->readFile(fntFile, bytes, &why)) {
            log("Label: cannot read bitmap font \"%s\": %s", fntFile.c_str(), why.c_str());
            fontCache()[fntFile] = nullptr;
            return nullptr;
        }
        std::string err, dropped;
        font = parseBMFont(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), err, &dropped);
        fontCache()[fntFile] = font;
        if (!font) {
            log("Label: rejected bitmap font \"%s\": %s", fntFile.c_str(), err.c_str());
            return nullptr;
        }
        if (!dropped.empty()) log("Label: bitmap font \"%s\": %s", fntFile.c_str(), dropped.c_str());
    }
    std::string dir;
    auto slash = fntFile.find_last_of('/');
    if (slash != std::string::npos) dir = fntFile.substr(0, slash + 1);
    std::vector<Ptr<Texture2D>> pages;
    for (auto& p : font->pageFiles) {
        // A font whose page is missing or broken stays failed, like an unreadable one.
        if (!FileUtils::getInstance()->isFileExist(dir + p)) {
            log("Label: rejected bitmap font \"%s\": its page \"%s\" is missing", fntFile.c_str(), p.c_str());
            fontCache()[fntFile] = nullptr;
            return nullptr;
        }
        Texture2D* t = TextureCache::getInstance()->addImage(dir + p);
        if (!t) {  // the picture's own log line says why
            fontCache()[fntFile] = nullptr;
            return nullptr;
        }
        if (t->getScale() != static_cast<float>(fontScale)) {
            log("Label: rejected bitmap font \"%s\": its page \"%s\" is drawn at another scale than the font (@%dx)",
                fntFile.c_str(), p.c_str(), fontScale);
            fontCache()[fntFile] = nullptr;
            return nullptr;
        }
        pages.push_back(t);
    }
    if (!font->pagesChecked) {
        font->pagesChecked = true;
        dropGlyphsOutsidePages(*font, pages, fntFile);
    }
    Ptr<Label> l(new Label());
    if (!l->init()) return nullptr;
    l->font_ = font;
    l->fontScale_ = static_cast<float>(fontScale);
    l->pages_ = std::move(pages);
    l->alignment_ = alignment;
    l->width_ = static_cast<float>(std::max(0, maxLineWidth));
    l->imageOffset_ = imageOffset;
    l->text_ = text;
    l->setCascadeOpacityEnabled(true);
    l->setCascadeColorEnabled(true);
    l->layout();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    layout();
}
const std::string& Label::getString() const { return text_; }
void Label::setAlignment(TextHAlignment a) {
    alignment_ = a;
    layout();
}
TextHAlignment Label::getAlignment() const { return alignment_; }
void Label::setWidth(float w) {
    width_ = std::max(0.0f, w);
    layout();
}

namespace {

// Parsed faces by file name; null remembers a file that could not be used (one log line).
std::unordered_map<std::string, std::shared_ptr<TrueTypeFace>>& ttfCache() { return core().ttfFonts; }
// Fonts whose damaged glyphs have been reported (once per file).
std::unordered_set<std::string>& ttfWarned() { return core().ttfWarned; }
std::shared_ptr<TrueTypeFace> loadTtf(const std::string& file) {
    auto it = ttfCache().find(file);
    if (it != ttfCache().end()) return it->second;
    auto& slot = ttfCache()[file];
    std::vector<unsigned char> bytes;
    std::string why;
    if (!FileUtils::getInstance()->readFile(file, bytes, &why)) {
        log("Label: cannot read font \"%s\": %s", file.c_str(), why.c_str());
        return nullptr;
    }
    std::string err;
    std::unique_ptr<TrueTypeFace> face = TrueTypeFace::open(std::move(bytes), err);
    if (!face) {
        log("Label: font \"%s\" is unusable, its labels show no text: %s", file.c_str(), err.c_str());
        return nullptr;
    }
    slot = std::move(face);
    return slot;
}

}  // namespace

Ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    Ptr<Label> l(new Label());
    if (!l->init()) return nullptr;
    l->ttfFile_ = fontFile;
    l->ttfSize_ = fontSize > 0 ? fontSize : 12;
    l->text_ = text;
    l->setCascadeOpacityEnabled(true);
    l->setCascadeColorEnabled(true);
    l->layout();
    return l;
}

struct Label::TextLine {
    std::vector<uint32_t> cps;
    float width = 0;
};

namespace {

float kerningOf(const Label::BMFont& f, uint32_t a, uint32_t b) {
    auto it = f.kerning.find({a, b});
    return it == f.kerning.end() ? 0.0f : it->second;
}

float advanceOf(const Label::BMFont& f, uint32_t cp) {
    auto it = f.chars.find(cp);
    return it == f.chars.end() ? 0.0f : it->second.advance;
}

float measure(const Label::BMFont& f, const std::vector<uint32_t>& v) {
    float w = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        w += advanceOf(f, v[i]);
        if (i + 1 < v.size()) w += kerningOf(f, v[i], v[i + 1]);
    }
    return w;
}

void pushLine(const Label::BMFont& f, std::vector<uint32_t> v, std::vector<Label::TextLine>& lines) {
    while (!v.empty() && v.back() == ' ') v.pop_back();
    Label::TextLine l;
    l.width = measure(f, v);
    l.cps = std::move(v);
    lines.push_back(std::move(l));
}

// `cur` overflows the width with its last character: cut it at its last space (the rest
// starts the next line), else before that character. Returns the next line's start.
std::vector<uint32_t> wrap(const Label::BMFont& f, std::vector<uint32_t>& cur, std::vector<Label::TextLine>& lines) {
    size_t cut = cur.size();
    for (size_t k = cur.size() - 1; k-- > 0;)
        if (cur[k] == ' ') {
            cut = k;
            break;
        }
    std::vector<uint32_t> tail;
    if (cut < cur.size()) {
        for (size_t k = cut + 1; k < cur.size(); ++k) tail.push_back(cur[k]);
        cur.resize(cut);
    } else {
        tail.push_back(cur.back());
        cur.pop_back();
    }
    pushLine(f, cur, lines);
    return tail;
}

// Breaks at '\n' and, with a width, at spaces (or mid-word when a word is too long).
std::vector<Label::TextLine> breakLines(const Label::BMFont& f, const std::vector<uint32_t>& cps, float width) {
    std::vector<Label::TextLine> lines;
    std::vector<uint32_t> cur;
    for (size_t i = 0; i <= cps.size(); ++i) {
        if (i == cps.size() || cps[i] == '\n') {
            pushLine(f, cur, lines);
            cur.clear();
            continue;
        }
        if (width > 0 && cur.empty() && cps[i] == ' ' && !lines.empty()) continue;  // no leading space after a wrap
        cur.push_back(cps[i]);
        if (width > 0 && measure(f, cur) > width && cur.size() > 1) {
            if (cps[i] == ' ') {  // the space that overflows becomes the break
                cur.pop_back();
                pushLine(f, cur, lines);
                cur.clear();
                continue;
            }
            cur = wrap(f, cur, lines);
        }
    }
    return lines;
}

}  // namespace

void Label::layout() {
    markFrameDirty();
    glyphs_.clear();
    if (!font_) {
        // TrueType: one texture of the whole text, rasterised at the frame's pixel size
        // (pixels per design unit), so text is as sharp as the screen. A missing or broken
        // font leaves an empty label of a plausible size so that layouts and hit areas work.
        ttfTexture_.reset();
        auto f = loadTtf(ttfFile_);
        const float cs = Director::getInstance()->getContentScaleFactor();
        if (!f || text_.empty()) {
            setContentSize(
                Size(text_.empty() ? 0 : ttfSize_ * 0.6f * text_.size() / cs, text_.empty() ? 0 : ttfSize_ / cs));
            return;
        }
        float pixelScale = Director::getInstance()->getFramePixelScale();
        if (!std::isfinite(pixelScale) || pixelScale <= 0) pixelScale = 1;
        TrueTypeLine line;
        std::string err;
        if (!f->render(decodeUtf8(text_), ttfSize_ * pixelScale / cs, line, err)) {
            if (f->refused()) {  // no label of this font draws: said once, as for a damaged file
                log("Label: font \"%s\" is unusable, its labels show no text: %s", ttfFile_.c_str(), err.c_str());
                ttfCache()[ttfFile_] = nullptr;
            } else {
                log("Label: font \"%s\" cannot draw \"%s\": %s", ttfFile_.c_str(), text_.c_str(), err.c_str());
            }
            setContentSize(Size(ttfSize_ * 0.6f * text_.size() / cs, ttfSize_ / cs));
            return;
        }
        if (line.skippedGlyphs > 0 && ttfWarned().insert(ttfFile_).second) {
            log("Label: font \"%s\" has %d damaged glyph(s) in \"%s\"; they are left out", ttfFile_.c_str(),
                line.skippedGlyphs, text_.c_str());
        }
        std::vector<uint8_t> rgba(line.alpha.size() * 4);
        for (size_t i = 0; i < line.alpha.size(); ++i) {
            rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
            rgba[i * 4 + 3] = line.alpha[i];
        }
        ttfTexture_ = Texture2D::createWithPixels(line.width, line.height, std::move(rgba));
        setContentSize(Size(line.width / pixelScale, line.height / pixelScale));
        return;
    }
    // The font's numbers are pixels of its page; the wrap width and the image offset are
    // design units, taken into the page's pixels (fontScale_ per unit).
    const std::vector<TextLine> lines = breakLines(*font_, decodeUtf8(text_), width_ * fontScale_);
    placeGlyphs(lines);
}

void Label::placeGlyphs(const std::vector<TextLine>& lines) {
    const BMFont& f = *font_;
    float maxW = 0;
    for (auto& l : lines) maxW = std::max(maxW, l.width);
    float boxW = width_ > 0 ? width_ * fontScale_ : maxW;
    float totalH = f.lineHeight * lines.size();
    float cs = Director::getInstance()->getContentScaleFactor() * fontScale_;
    const Vec2 imageOffset = imageOffset_ * fontScale_;
    for (size_t li = 0; li < lines.size(); ++li) {
        auto& l = lines[li];
        float x = 0;
        if (alignment_ == TextHAlignment::CENTER) x = (boxW - l.width) / 2;
        if (alignment_ == TextHAlignment::RIGHT) x = boxW - l.width;
        float top = totalH - f.lineHeight * li;  // y up, top of this line
        for (size_t i = 0; i < l.cps.size(); ++i) {
            auto it = f.chars.find(l.cps[i]);
            if (it == f.chars.end()) continue;
            const auto& c = it->second;
            if (c.w > 0 && c.h > 0) {
                Glyph g;
                g.source = Rect(c.x, c.y, c.w, c.h);
                g.origin = Vec2(x + c.xoff + imageOffset.x, top - c.yoff - c.h + imageOffset.y);
                g.page = c.page;
                glyphs_.push_back(g);
            }
            x += c.advance;
            if (i + 1 < l.cps.size()) x += kerningOf(f, l.cps[i], l.cps[i + 1]);
        }
    }
    setContentSize(Size(boxW / cs, totalH / cs));
}

void Label::draw(Renderer& r, const Mat3& m, const Tint& t) {
    if (t.a <= 0) return;
    Color4B c = tintToColor(t);
    float cs = Director::getInstance()->getContentScaleFactor() * fontScale_;
    if (!font_) {
        if (!ttfTexture_) return;
        const Size& s = getContentSize();
        Vec2 p0 = m.apply({0, s.height}), p1 = m.apply({s.width, s.height}), p2 = m.apply({s.width, 0}),
             p3 = m.apply({0, 0});
        Vertex q[4] = {{p0.x, p0.y, c, 0, 0}, {p1.x, p1.y, c, 1, 0}, {p2.x, p2.y, c, 1, 1}, {p3.x, p3.y, c, 0, 1}};
        r.addQuad(ttfTexture_.get(), BlendMode::Alpha, q);
        return;
    }
    for (auto& g : glyphs_) {
        Texture2D* tex = pages_[g.page].get();
        float tw = static_cast<float>(tex->getPixelsWide()), th = static_cast<float>(tex->getPixelsHigh());
        float x0 = g.origin.x / cs, y0 = g.origin.y / cs;
        float x1 = x0 + g.source.size.width / cs, y1 = y0 + g.source.size.height / cs;
        float u0 = g.source.origin.x / tw, u1 = (g.source.origin.x + g.source.size.width) / tw;
        float v0 = g.source.origin.y / th, v1 = (g.source.origin.y + g.source.size.height) / th;
        Vec2 p0 = m.apply({x0, y1}), p1 = m.apply({x1, y1}), p2 = m.apply({x1, y0}), p3 = m.apply({x0, y0});
        Vertex q[4] = {
            {p0.x, p0.y, c, u0, v0}, {p1.x, p1.y, c, u1, v0}, {p2.x, p2.y, c, u1, v1}, {p3.x, p3.y, c, u0, v1}};
        r.addQuad(tex, BlendMode::Alpha, q);
    }
}

// Dropped by the Runtime's teardown.
void clearLabelCaches() {
    fontCache().clear();
    ttfCache().clear();
    ttfWarned().clear();
}

}  // namespace dv
