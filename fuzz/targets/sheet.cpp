// Fuzz target: the sprite sheet's property list (SpriteFrameCache::parseSheet).
#include "FuzzSupport.h"

#include <cmath>

#include "dv/Sprite.h"

// Parses the input as one sheet, checks that the result flag, error and frames agree, then checks
// the numbers of each frame.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using dravolin::fuzz::require;
    std::vector<dv::SpriteFrameCache::SheetFrame> frames;
    std::string texture, error;
    const bool ok = dv::SpriteFrameCache::parseSheet(dravolin::fuzz::text(data, size), frames, texture, error);
    require(ok || !error.empty(), "a failure without a reason");
    // After a failure the list must be empty, so the loop below has nothing to visit.
    require(ok || frames.empty(), "frames left after a failure");
    for (const auto& f : frames) {
        const float values[] = {f.rect.origin.x, f.rect.origin.y, f.rect.size.width, f.rect.size.height,
                                f.offset.x,      f.offset.y,      f.original.width,  f.original.height};
        for (float v : values) require(std::isfinite(v) && std::fabs(v) <= 4096, "a frame number out of range");
        // The check above bounds magnitudes, so a width of -5 passes it; the sign is tested here.
        require(f.rect.size.width >= 0 && f.rect.size.height >= 0, "a negative frame size");
    }
    return 0;
}
