// Fuzz target: TrueType fonts (TrueTypeFace::open, the loader of the text-button font), then
// one line rendered at a small pixel size: whatever the bytes, a failure has a reason and a
// rendered line's coverage matches its size.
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
    if (face->render(text, 24, line, error)) {
        require(line.width > 0 && line.height > 0 && line.width <= dv::TrueTypeFace::kMaxLinePixels + 2,
                "a line size out of range");
        require(line.alpha.size() == static_cast<size_t>(line.width) * line.height, "coverage does not match the size");
    } else {
        require(!error.empty(), "a failure without a reason");
    }
    return 0;
}
