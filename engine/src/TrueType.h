// TrueType.h: one line of text rasterised with FreeType (engine internal).
//
// Contract
// - TrueTypeFace::open takes the whole font file. An empty, truncated or otherwise damaged
//   file gives null and one line in `error`; nothing is read outside the given bytes
//   (FreeType checks every table against the file's length).
// - render() draws one line at a pixel size (the line's height from ascender to descender)
//   into 8-bit coverage, top row first, with one
//   pixel of margin all round. The ascent and descent come from the font's integer
//   metrics (26.6 fixed point); when they are missing or absurd (zero height, more than
//   four times the pixel size) the line box falls back to 0.8 / 0.2 of the pixel size, so
//   no size is ever computed from a division by a degenerate value.
// - A glyph that FreeType cannot load or render is left out (its advance counts as 0) and
//   render() reports it through `skippedGlyphs`; the rest of the line still draws.
// - The coverage is at most kMaxLinePixels wide; glyphs beyond it are clipped.
// - Bounded by the size asked: before a glyph is rendered its bitmap's size is taken from
//   its outline, and a face whose size metrics (the em in pixels) or any glyph ask for more
//   than maxGlyphSide(px) = 4 x the pixel size in either direction is refused: render()
//   fails with the reason, refused() turns true and every later render() fails at once.
//   (A damaged 1.5 KB font asked for 34,079 x 59,770-pixel glyphs at 24 pixels.)
//   asked() tells the largest glyph bitmap rendered and FreeType's largest allocation
//   while rendering one, so a test or a fuzzer can hold the face to that bound.
// - Each face owns its FreeType library instance: no engine-wide FreeType state.
//
//     std::string err;
//     auto face = TrueTypeFace::open(std::move(bytes), err);   // null: err says why
//     TrueTypeLine line;
//     if (face && face->render("Quit", 48, line, err)) upload(line.width, line.height, line.alpha);
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dv {

struct TrueTypeLine {
    int width = 0, height = 0;   // pixels, margins included
    int baseline = 0;            // rows from the top to the baseline
    std::vector<uint8_t> alpha;  // width * height coverage values
    int skippedGlyphs = 0;
};

class TrueTypeFace {
public:
    static constexpr int kMaxLinePixels = 4096;
    static constexpr float kMaxPixelSize = 1024;

    static std::unique_ptr<TrueTypeFace> open(std::vector<unsigned char> bytes, std::string& error);
    ~TrueTypeFace();
    TrueTypeFace(const TrueTypeFace&) = delete;
    TrueTypeFace& operator=(const TrueTypeFace&) = delete;

    // False (and `error`) when the face cannot be set to the size or is refused; an empty
    // text gives a line of margins only.
    bool render(const std::vector<uint32_t>& codepoints, float pixelSize, TrueTypeLine& out, std::string& error);

    static constexpr int maxGlyphSide(int pixelSize) { return 4 * pixelSize; }
    bool refused() const;
    struct Asked {
        int glyphWidth = 0, glyphHeight = 0;  // the largest glyph bitmap rendered, pixels
        size_t renderAllocation = 0;          // FreeType's largest block while rendering a glyph
    };
    const Asked& asked() const;

    struct Impl;  // the FreeType state (TrueType.cpp)

private:
    TrueTypeFace() = default;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dv
