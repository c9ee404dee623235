// PngDecode.cpp: the picture decoder of the desktop and of headless runs (libpng), behind
// PictureCodec.h. The page has its own (engine/backend/web/WebPictures.cpp): the browser decodes there.
#include <cstring>
#include <utility>

#include <png.h>

#include "PictureCodec.h"

namespace dv {

namespace {
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
}  // namespace

bool pictureSize(const std::vector<unsigned char>& bytes, int& w, int& h, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return false;
    }
    // Only PNG: the signature, then the IHDR chunk (length 13) with the width and height.
    if (bytes.size() < sizeof kPngSignature || std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) != 0) {
        error = "not a PNG file";
        return false;
    }
    if (bytes.size() < 24 || bigEndian32(&bytes[8]) != 13 || std::memcmp(&bytes[12], "IHDR", 4) != 0) {
        error = "PNG header (IHDR) missing or cut short";
        return false;
    }
    const uint32_t pw = bigEndian32(&bytes[16]), ph = bigEndian32(&bytes[20]);
    if (pw == 0 || ph == 0 || pw > 0x7fffffffu || ph > 0x7fffffffu) {
        error = "PNG header gives an impossible size " + std::to_string(pw) + "x" + std::to_string(ph);
        return false;
    }
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}

bool readPicturePixels(const std::vector<unsigned char>& bytes, int w, int h, std::vector<uint8_t>& rgba,
                       std::string& error) {
    // libpng's simplified reader: checks every chunk (CRCs included) and the data's length.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("damaged PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    if (image.width != static_cast<png_uint_32>(w) || image.height != static_cast<png_uint_32>(h)) {
        error = "decoded size differs from the header";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;  // 8 bits a channel, straight alpha
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = std::string("damaged PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    rgba = std::move(pixels);
    return true;
}

}  // namespace dv
