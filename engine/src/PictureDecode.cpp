// PictureDecode.cpp: what every build's picture decoding shares (PictureCodec.h): the header's
// size, the bound on it, and the check of the decoder's pixels against that size.
#include "PictureCodec.h"

#include <utility>

namespace dv {

bool decodeImage(const std::vector<unsigned char>& bytes, int& w, int& h, std::vector<uint8_t>& rgba,
                 std::string& error, int maxSide) {
    int hw = 0, hh = 0;
    if (!pictureSize(bytes, hw, hh, error)) return false;
    if (hw > maxSide || hh > maxSide) {
        error = std::to_string(hw) + "x" + std::to_string(hh) + " is larger than the largest texture (" +
                std::to_string(maxSide) + "x" + std::to_string(maxSide) + ")";
        return false;
    }
    std::vector<uint8_t> pixels;
    if (!readPicturePixels(bytes, hw, hh, pixels, error)) return false;
    if (pixels.size() != static_cast<size_t>(hw) * static_cast<size_t>(hh) * 4) {
        error = "the decoded pixels do not fill the header's size";
        return false;
    }
    w = hw;
    h = hh;
    rgba = std::move(pixels);
    return true;
}

}  // namespace dv
