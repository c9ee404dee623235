// PictureEncode.cpp: PNG and JPEG files from pixels (PictureCodec.h), for screenshots and the
// shared picture.
#include <string>
#include <utility>

// stb_image_write's implementation, private to this file (STB_IMAGE_WRITE_STATIC): the core
// writes its PNG and JPEG files with it on every platform and needs no library's copy.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "AtomicFile.h"
#include "PictureCodec.h"

namespace dv {

namespace {
void appendBytes(void* context, void* data, int size) {
    if (size > 0) static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Encoded pictures go to disk whole or not at all: a temporary file, fsync, rename.
bool writeEncoded(const std::string& path, const std::string& bytes, const char* kind, std::string& problem) {
    if (bytes.empty()) {
        problem = std::string("the ") + kind + " encoder failed";
        return false;
    }
    auto saved = dravolin::store::writeFileAtomically(path, bytes);
    problem = std::move(saved.problem);
    return saved.saved;
}
}  // namespace

bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, std::string& problem) {
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) {
        problem = "no pixels";
        return false;
    }
    std::string bytes;
    if (stbi_write_png_to_func(appendBytes, &bytes, w, h, 4, rgba.data(), w * 4) == 0) bytes.clear();
    return writeEncoded(path, bytes, "PNG", problem);
}

bool writeJpegRgb(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, int quality,
                  std::string& problem) {
    if (w <= 0 || h <= 0 || rgb.size() < static_cast<size_t>(w) * h * 3) {
        problem = "no pixels";
        return false;
    }
    std::string bytes;
    if (stbi_write_jpg_to_func(appendBytes, &bytes, w, h, 3, rgb.data(), quality) == 0) bytes.clear();
    // A complete JPEG opens with SOI (FF D8) and closes with EOI (FF D9).
    const bool whole = bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                       static_cast<unsigned char>(bytes[1]) == 0xD8 &&
                       static_cast<unsigned char>(bytes[bytes.size() - 2]) == 0xFF &&
                       static_cast<unsigned char>(bytes.back()) == 0xD9;
    if (!whole) bytes.clear();
    return writeEncoded(path, bytes, "JPEG", problem);
}

}  // namespace dv
