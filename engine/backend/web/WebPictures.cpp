// WebPictures.cpp: the page's picture decoder, behind PictureCodec.h. The browser decodes each picture of the
// assets (PNG or lossless WebP) off the main thread before the program reads it, and the page
// (web/shell/app.js) puts the decoded pixels in place of the file:
//
//   "DVPX", width and height (32-bit little-endian), then width x height straight RGBA pixels.
//
// A file in any other form (a picture the browser could not decode, a damaged package) is
// refused with a message, as the desktop's decoder refuses a damaged PNG.
#include <cstring>

#include "PictureCodec.h"

namespace dv {
namespace {
constexpr unsigned char kMagic[4] = {'D', 'V', 'P', 'X'};
constexpr size_t kHeader = 12;
uint32_t littleEndian32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
}  // namespace

bool pictureSize(const std::vector<unsigned char>& bytes, int& w, int& h, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return false;
    }
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a picture the browser decoded";
        return false;
    }
    const uint32_t pw = littleEndian32(&bytes[4]), ph = littleEndian32(&bytes[8]);
    if (pw == 0 || ph == 0 || pw > 0x7fffu || ph > 0x7fffu) {
        error = "impossible size " + std::to_string(pw) + "x" + std::to_string(ph);
        return false;
    }
    if (bytes.size() != kHeader + size_t{pw} * ph * 4) {
        error = "the pixels are cut short or too many";
        return false;
    }
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}

bool readPicturePixels(const std::vector<unsigned char>& bytes, int w, int h, std::vector<uint8_t>& rgba,
                       std::string& error) {
    if (w <= 0 || h <= 0 || bytes.size() != kHeader + static_cast<size_t>(w) * static_cast<size_t>(h) * 4) {
        error = "the pixels do not match the header's size";
        return false;
    }
    // Megabytes: one block copy, which a range of plain pointers gets. (Not resize() and a copy:
    // resize() first sets every byte; nor vector iterators: in the page's size-optimised build
    // either costs a call per byte, tens of milliseconds for a picture.)
    rgba.assign(bytes.data() + kHeader, bytes.data() + bytes.size());
    return true;
}

}  // namespace dv
