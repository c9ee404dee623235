// Fuzz target: picture decoding (the header check, then the PNG decoder), with the largest
// texture side the engine allows.
#include "FuzzSupport.h"

#include "../../engine/src/PictureCodec.h"
#include "dv/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using dravolin::fuzz::require;
    const std::vector<unsigned char> bytes(data, data + size);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    std::string error;
    if (dv::decodeImage(bytes, w, h, rgba, error, dv::Texture2D::kMaxSize)) {
        require(w > 0 && h > 0 && w <= dv::Texture2D::kMaxSize && h <= dv::Texture2D::kMaxSize, "a size out of range");
        require(rgba.size() == static_cast<size_t>(w) * h * 4, "pixels do not match the size");
        int hw = 0, hh = 0;
        std::string headerError;
        require(dv::pictureSize(bytes, hw, hh, headerError) && hw == w && hh == h, "header and pixels disagree");
    } else {
        require(!error.empty(), "a failure without a reason");
    }
    return 0;
}
