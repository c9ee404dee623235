// TrueType.cpp: FreeType faces and one-line rasterising for TrueType labels.
#include "TrueType.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace dv {

struct TrueTypeFace::Impl {
    std::vector<unsigned char> bytes;  // FreeType reads the face from here: kept alive with it
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {

std::string freetypeError(const char* step, FT_Error e) {
    const char* why = FT_Error_String(e);
    return std::string(step) + " (FreeType error " + std::to_string(e) + (why ? std::string(": ") + why : "") + ")";
}

// 26.6 fixed point to whole pixels, rounded.
long pixels(FT_Pos v) { return (v + 32) >> 6; }

// A rendered glyph's grey bitmap into the line with its top left corner at (left, top),
// clipped to the line; overlapping glyphs keep the stronger coverage. A bitmap of another
// kind (FreeType renders grey for FT_RENDER_MODE_NORMAL) is left out.
void addGlyph(FT_GlyphSlot glyph, long left, long top, TrueTypeLine& out) {
    const FT_Bitmap& b = glyph->bitmap;
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY || !b.buffer || b.pitch < static_cast<int>(b.width)) return;
    for (unsigned row = 0; row < b.rows; ++row) {
        const long y = top + static_cast<long>(row);
        if (y < 0 || y >= out.height) continue;
        const unsigned char* src = b.buffer + static_cast<long>(row) * b.pitch;
        for (unsigned col = 0; col < b.width; ++col) {
            const long x = left + static_cast<long>(col);
            if (x < 0 || x >= out.width) continue;
            uint8_t& d = out.alpha[static_cast<size_t>(y) * out.width + static_cast<size_t>(x)];
            d = std::max(d, src[col]);
        }
    }
}

}  // namespace

std::unique_ptr<TrueTypeFace> TrueTypeFace::open(std::vector<unsigned char> bytes, std::string& error) {
    if (bytes.empty()) {
        error = "the file is empty";
        return nullptr;
    }
    std::unique_ptr<TrueTypeFace> f(new TrueTypeFace());
    f->impl_ = std::make_unique<Impl>();
    Impl& im = *f->impl_;
    im.bytes = std::move(bytes);
    if (FT_Error e = FT_Init_FreeType(&im.library)) {
        im.library = nullptr;
        error = freetypeError("cannot start FreeType", e);
        return nullptr;
    }
    if (FT_Error e =
            FT_New_Memory_Face(im.library, im.bytes.data(), static_cast<FT_Long>(im.bytes.size()), 0, &im.face)) {
        im.face = nullptr;
        error = freetypeError("not a font FreeType can read", e);
        return nullptr;
    }
    if (!FT_IS_SCALABLE(im.face)) {
        error = "the font has no outlines";
        return nullptr;
    }
    if (FT_Select_Charmap(im.face, FT_ENCODING_UNICODE) != 0) {
        error = "the font has no Unicode character map";
        return nullptr;
    }
    return f;
}

TrueTypeFace::~TrueTypeFace() = default;

bool TrueTypeFace::render(const std::vector<uint32_t>& cps, float pixelSize, TrueTypeLine& out, std::string& error) {
    out = TrueTypeLine();
    FT_Face face = impl_->face;
    if (!std::isfinite(pixelSize)) pixelSize = 12;
    const auto px = static_cast<FT_UInt>(std::lround(std::clamp(pixelSize, 1.0f, kMaxPixelSize)));
    // The pixel size is the line's height, ascender to descender (not the em), so a label
    // of size 40 is 40 pixels tall whatever the font's proportions. A font whose line
    // metrics cannot carry that falls back to the em size.
    FT_Size_RequestRec request{};
    request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
    request.height = static_cast<FT_Long>(px) << 6;
    if (FT_Request_Size(face, &request) != 0) {
        if (FT_Error e = FT_Set_Pixel_Sizes(face, 0, px)) {
            error = freetypeError("cannot set the size", e);
            return false;
        }
    }
    long ascent = pixels(face->size->metrics.ascender);
    long descent = -pixels(face->size->metrics.descender);  // below the baseline, positive
    const long limit = 4L * static_cast<long>(px);
    if (ascent <= 0 || descent < 0 || ascent + descent <= 0 || ascent > limit || descent > limit) {
        ascent = std::lround(px * 0.8);
        descent = static_cast<long>(px) - ascent;
    }

    // The pen moves in 26.6 fixed point (unhinted advances, as designed); each glyph is
    // rendered at its own fractional offset.
    struct Placed {
        FT_UInt glyph;
        FT_Pos pen;  // 26.6 from the line's left margin
    };
    std::vector<Placed> placed;
    placed.reserve(cps.size());
    const bool kerning = FT_HAS_KERNING(face);
    FT_Pos pen = 0;
    const FT_Pos limit26 = static_cast<FT_Pos>(limit) << 6;
    FT_UInt previous = 0;
    for (uint32_t cp : cps) {
        FT_UInt g = FT_Get_Char_Index(face, cp);
        if (kerning && previous && g) {
            FT_Vector k{};
            if (FT_Get_Kerning(face, previous, g, FT_KERNING_UNFITTED, &k) == 0)
                pen += std::clamp<FT_Pos>(k.x, -limit26, limit26);
        }
        if (FT_Load_Glyph(face, g, FT_LOAD_NO_HINTING) != 0) {
            ++out.skippedGlyphs;
            previous = 0;
            continue;
        }
        placed.push_back({g, pen});
        pen += std::clamp<FT_Pos>(face->glyph->linearHoriAdvance >> 10, 0, limit26);  // 16.16 -> 26.6
        previous = g;
        if (pen > (static_cast<FT_Pos>(kMaxLinePixels) << 6)) break;
    }
    out.width = static_cast<int>(std::clamp<long>(pixels(pen + 63) + 2, 1, kMaxLinePixels));
    out.height = static_cast<int>(ascent + descent + 2);
    out.baseline = static_cast<int>(ascent) + 1;
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (const Placed& p : placed) {
        if (FT_Load_Glyph(face, p.glyph, FT_LOAD_NO_HINTING) != 0) {
            ++out.skippedGlyphs;
            continue;
        }
        if (face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) FT_Outline_Translate(&face->glyph->outline, p.pen & 63, 0);
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) {
            ++out.skippedGlyphs;
            continue;
        }
        addGlyph(face->glyph, 1 + (p.pen >> 6) + face->glyph->bitmap_left, out.baseline - face->glyph->bitmap_top, out);
    }
    return true;
}

}  // namespace dv
