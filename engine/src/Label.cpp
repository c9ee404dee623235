// Label.cpp: bitmap-font and TrueType labels: line breaking, glyph placement, drawing.
// The bitmap fonts themselves are BMFont.h's.
#include "dv/Label.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "BMFont.h"
#include "Core.h"
#include "TrueType.h"
#include "VertexColor.h"
#include "dv/Director.h"
#include "dv/Services.h"

namespace dv {

namespace {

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

}  // namespace

Ptr<Label> Label::createWithBMFont(const std::string& fntName, const std::string& text, TextHAlignment alignment,
                                   int maxLineWidth, const Vec2& imageOffset) {
    LoadedBMFont loaded;
    if (!loadBMFont(fntName, loaded)) return nullptr;
    Ptr<Label> l(new Label());
    if (!l->init()) return nullptr;
    l->font_ = std::move(loaded.font);
    l->fontScale_ = static_cast<float>(loaded.scale);
    l->pages_ = std::move(loaded.pages);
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
    clearBMFontCache();
    ttfCache().clear();
    ttfWarned().clear();
}

}  // namespace dv
