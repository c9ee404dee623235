// WebTrueType.cpp: the page's TrueType text (TrueType.h's contract) drawn by the browser: the
// font file becomes a FontFace of the document, and a line is drawn with a 2D canvas's
// fillText in white; its alpha is the coverage. Same line box as the desktop's: the pixel
// size is the height from ascender to descender, one pixel of margin all round. The
// JavaScript is dvweb_library.js's (WebPage.h).
#include <algorithm>
#include <cmath>

#include "TrueType.h"
#include "WebPage.h"

namespace dv {

struct TrueTypeFace::Impl {
    int id = 0;
};

std::unique_ptr<TrueTypeFace> TrueTypeFace::open(std::vector<unsigned char> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "the file is empty";
        return nullptr;
    }
    const int id = dvweb_ttf_open(bytes.data(), static_cast<int>(bytes.size()));
    if (id <= 0) {
        error = "not a font the browser can read";
        return nullptr;
    }
    std::unique_ptr<TrueTypeFace> f(new TrueTypeFace());
    f->impl_ = std::make_unique<Impl>();
    f->impl_->id = id;
    return f;
}

TrueTypeFace::~TrueTypeFace() = default;

// The browser's text has no glyph sizes of its own to bound: a face is never refused, and it
// asks for no FreeType memory.
bool TrueTypeFace::refused() const { return false; }
const TrueTypeFace::Asked& TrueTypeFace::asked() const {
    static const Asked none;
    return none;
}

bool TrueTypeFace::render(const std::vector<uint32_t>& cps, float pixelSize, TrueTypeLine& out, std::string&) {
    out = TrueTypeLine();
    if (!std::isfinite(pixelSize)) pixelSize = 12;
    const double px = std::lround(std::clamp(pixelSize, 1.0f, kMaxPixelSize));
    // The code points back to UTF-8 for the browser.
    std::string text;
    for (uint32_t c : cps) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else if (c < 0x800) {
            text += static_cast<char>(0xC0 | (c >> 6));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            text += static_cast<char>(0xE0 | (c >> 12));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (c >> 18));
            text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    int box[3] = {};
    dvweb_ttf_measure(impl_->id, text.c_str(), px, box);
    out.width = std::max(1, box[0]);
    out.height = std::max(1, box[1]);
    out.baseline = box[2];
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    dvweb_ttf_draw(out.alpha.data());
    return true;
}

}  // namespace dv
