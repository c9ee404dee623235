// Fuzz target: TrueType fonts (TrueTypeFace::open, the loader of the text-button font), then
// one line rendered at a small pixel size: whatever the bytes, a failure has a reason, a
// rendered line's coverage matches its size, and no glyph bitmap (nor any allocation
// FreeType makes while rendering one) is larger than the bound of the size asked.
#include "FuzzSupport.h"

#include "../../engine/src/TrueType.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using dravolin::fuzz::require;
    std::string error;
    auto face = dv::TrueTypeFace::open(std::vector<unsigned char>(data, data + size), error);
    if (!face) {
        require(!error.empty(), "a failure without a reason");
        return 0;
    }
    dv::TrueTypeLine line;
    const std::vector<uint32_t> text = {'Q', 'u', 'i', 't', ' ', 0xE9, 0x4E2D, 0xFFFD};
    constexpr int px = 24;
    const bool rendered = face->render(text, px, line, error);
    const int bound = dv::TrueTypeFace::maxGlyphSide(px);
    require(face->asked().glyphWidth <= bound && face->asked().glyphHeight <= bound, "a glyph bitmap over the bound");
    // A grey bitmap's rows are padded to 4 bytes.
    require(face->asked().renderAllocation <= static_cast<size_t>(bound + 4) * bound,
            "a glyph allocation over the bound");
    if (rendered) {
        require(line.width > 0 && line.height > 0 && line.width <= dv::TrueTypeFace::kMaxLinePixels + 2,
                "a line size out of range");
        require(line.alpha.size() == static_cast<size_t>(line.width) * line.height, "coverage does not match the size");
    } else {
        require(!error.empty(), "a failure without a reason");
    }
    return 0;
}
