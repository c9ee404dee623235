// WebTrueType.cpp: the page's TrueType text (TrueType.h's contract) drawn by the browser: the
// font file becomes a FontFace of the document, and a line is drawn with a 2D canvas's
// fillText in white; its alpha is the coverage. Same line box as the desktop's: the pixel
// size is the height from ascender to descender, one pixel of margin all round.
#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "TrueType.h"

// clang-format off
// Makes a FontFace of the bytes; its id (> 0), or 0 when the browser cannot read the font.
EM_JS(int, dvweb_ttf_open, (const unsigned char* bytes, int size), {
    var t = Module.dvText || (Module.dvText = {next : 1, faces : {}, canvas : null});
    var id = t.next++;
    var family = 'dravolin-ttf-' + id;
    try {
        var face = new FontFace(family, HEAPU8.slice(bytes, bytes + size).buffer);
        if (face.status === 'error') return 0;
        document.fonts.add(face);
        face.load().catch(function() { console.log('Label: the browser cannot use the font ' + family); });
        t.faces[id] = {family : family, ratio : 0};
    } catch (e) {
        return 0;
    }
    return id;
});
// Lays out one line at a pixel size: out[0..2] = width, height, baseline (pixels).
EM_JS(void, dvweb_ttf_measure, (int id, const char* text, double pixelSize, int* out), {
    var t = Module.dvText;
    var face = t.faces[id];
    if (!t.canvas) t.canvas = document.createElement('canvas');
    var ctx = t.canvas.getContext('2d', {willReadFrequently : true});
    if (!face.ratio) {
        // The line's height per pixel of font size, from the font's own line metrics.
        ctx.font = '100px "' + face.family + '"';
        var m = ctx.measureText('Hg');
        var h = (m.fontBoundingBoxAscent || 80) + (m.fontBoundingBoxDescent || 20);
        face.ascentShare = (m.fontBoundingBoxAscent || 80) / h;
        face.ratio = h / 100;
    }
    var size = pixelSize / face.ratio;
    ctx.font = size + 'px "' + face.family + '"';
    var s = UTF8ToString(text);
    var ascent = Math.round(pixelSize * face.ascentShare);
    var descent = Math.round(pixelSize) - ascent;
    var width = Math.min(4096, Math.ceil(ctx.measureText(s).width)) + 2;
    t.line = {text : s, font : ctx.font, width : width, height : ascent + descent + 2, baseline : ascent + 1};
    HEAP32[out >> 2] = t.line.width;
    HEAP32[(out >> 2) + 1] = t.line.height;
    HEAP32[(out >> 2) + 2] = t.line.baseline;
});
// Draws the measured line's coverage into alpha (width x height bytes, top row first).
EM_JS(void, dvweb_ttf_draw, (unsigned char* alpha), {
    var t = Module.dvText;
    var l = t.line;
    t.canvas.width = l.width;
    t.canvas.height = l.height;
    var ctx = t.canvas.getContext('2d', {willReadFrequently : true});
    ctx.clearRect(0, 0, l.width, l.height);
    ctx.font = l.font;
    ctx.fillStyle = '#fff';
    ctx.textBaseline = 'alphabetic';
    ctx.fillText(l.text, 1, l.baseline);
    var px = ctx.getImageData(0, 0, l.width, l.height).data;
    for (var i = 0, n = l.width * l.height; i < n; ++i) HEAPU8[alpha + i] = px[i * 4 + 3];
});
// clang-format on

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
