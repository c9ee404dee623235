// TrueType.cpp: FreeType faces and one-line rasterising for TrueType labels.
#include "TrueType.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H
#include FT_OUTLINE_H

namespace dv {

struct TrueTypeFace::Impl {
    std::vector<unsigned char> bytes;  // FreeType reads the face from here: kept alive with it
    // FreeType allocates through this, so the blocks a glyph's rendering takes are seen.
    FT_MemoryRec_ memory{};
    bool rendering = false;
    Asked asked;
    std::string refusal;  // why the face is refused; empty while it is not
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~Impl() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_Library(library);
    }
};

namespace {

void noteAllocation(FT_Memory memory, long size) {
    auto* im = static_cast<TrueTypeFace::Impl*>(memory->user);
    if (im->rendering && size > 0)
        im->asked.renderAllocation = std::max(im->asked.renderAllocation, static_cast<size_t>(size));
}
void* allocate(FT_Memory memory, long size) {
    noteAllocation(memory, size);
    return std::malloc(static_cast<size_t>(size));
}
void release(FT_Memory, void* block) { std::free(block); }
void* reallocate(FT_Memory memory, long, long size, void* block) {
    noteAllocation(memory, size);
    return std::realloc(block, static_cast<size_t>(size));
}

std::string freetypeError(const char* step, FT_Error e) {
    const char* why = FT_Error_String(e);
    return std::string(step) + " (FreeType error " + std::to_string(e) + (why ? std::string(": ") + why : "") + ")";
}

// Outlines only, unhinted: the size of a glyph's bitmap is known before it is rendered.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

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
    im.memory.user = &im;
    im.memory.alloc = allocate;
    im.memory.free = release;
    im.memory.realloc = reallocate;
    if (FT_Error e = FT_New_Library(&im.memory, &im.library)) {
        im.library = nullptr;
        error = freetypeError("cannot start FreeType", e);
        return nullptr;
    }
    FT_Add_Default_Modules(im.library);
    FT_Set_Default_Properties(im.library);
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
bool TrueTypeFace::refused() const { return !impl_->refusal.empty(); }
const TrueTypeFace::Asked& TrueTypeFace::asked() const { return impl_->asked; }

namespace {
// The bitmap FreeType makes of an outline: its control box rounded out to whole pixels.
void bitmapSize(const FT_Outline& outline, long& w, long& h) {
    FT_BBox box;
    FT_Outline_Get_CBox(&outline, &box);
    w = ((box.xMax + 63) >> 6) - (box.xMin >> 6);
    h = ((box.yMax + 63) >> 6) - (box.yMin >> 6);
}
std::string tooLarge(const char* what, long w, long h, FT_UInt px) {
    const long bound = TrueTypeFace::maxGlyphSide(static_cast<int>(px));
    return std::string(what) + " asks for " + std::to_string(w) + "x" + std::to_string(h) + " pixels at " +
           std::to_string(px) + " pixels, over the bound of " + std::to_string(bound) + "x" + std::to_string(bound);
}

struct PlacedGlyph {
    FT_UInt glyph;
    FT_Pos pen;  // 26.6 from the line's left margin
};

// Renders the placed glyphs into the line, each only once its bitmap's size is known to be
// within the bound of `px`. Empty, or why the face is refused.
std::string drawPlaced(TrueTypeFace::Impl& im, const std::vector<PlacedGlyph>& placed, FT_UInt px, TrueTypeLine& out) {
    FT_Face face = im.face;
    const long bound = TrueTypeFace::maxGlyphSide(static_cast<int>(px));
    for (const PlacedGlyph& p : placed) {
        if (FT_Load_Glyph(face, p.glyph, kLoadFlags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
            ++out.skippedGlyphs;
            continue;
        }
        FT_Outline_Translate(&face->glyph->outline, p.pen & 63, 0);
        long w = 0, h = 0;
        bitmapSize(face->glyph->outline, w, h);
        if (w > bound || h > bound) return tooLarge(("glyph " + std::to_string(p.glyph)).c_str(), w, h, px);
        im.rendering = true;
        const FT_Error rendered = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
        im.rendering = false;
        if (rendered != 0) {
            ++out.skippedGlyphs;
            continue;
        }
        im.asked.glyphWidth = std::max(im.asked.glyphWidth, static_cast<int>(face->glyph->bitmap.width));
        im.asked.glyphHeight = std::max(im.asked.glyphHeight, static_cast<int>(face->glyph->bitmap.rows));
        addGlyph(face->glyph, 1 + (p.pen >> 6) + face->glyph->bitmap_left, out.baseline - face->glyph->bitmap_top, out);
    }
    return "";
}
}  // namespace

bool TrueTypeFace::render(const std::vector<uint32_t>& cps, float pixelSize, TrueTypeLine& out, std::string& error) {
    out = TrueTypeLine();
    Impl& im = *impl_;
    if (!im.refusal.empty()) {
        error = im.refusal;
        return false;
    }
    auto refuse = [&](std::string why) {
        im.refusal = std::move(why);
        error = im.refusal;
        return false;
    };
    FT_Face face = im.face;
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
    const long bound = maxGlyphSide(static_cast<int>(px));
    if (face->size->metrics.x_ppem > bound || face->size->metrics.y_ppem > bound)
        return refuse(tooLarge("its em", face->size->metrics.x_ppem, face->size->metrics.y_ppem, px));
    long ascent = pixels(face->size->metrics.ascender);
    long descent = -pixels(face->size->metrics.descender);  // below the baseline, positive
    const long limit = 4L * static_cast<long>(px);
    if (ascent <= 0 || descent < 0 || ascent + descent <= 0 || ascent > limit || descent > limit) {
        ascent = std::lround(px * 0.8);
        descent = static_cast<long>(px) - ascent;
    }

    // The pen moves in 26.6 fixed point (unhinted advances, as designed); each glyph is
    // rendered at its own fractional offset.
    std::vector<PlacedGlyph> placed;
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
        if (FT_Load_Glyph(face, g, kLoadFlags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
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
    if (std::string why = drawPlaced(im, placed, px, out); !why.empty()) {
        out = TrueTypeLine();
        return refuse(std::move(why));
    }
    return true;
}

}  // namespace dv
