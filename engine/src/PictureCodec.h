// PictureCodec.h: the engine's pictures in and out of files' bytes.
//
// Contract
// - Decoding is one frame and one decoder per build. decodeImage (PictureDecode.cpp, every
//   build) reads the size from the header alone (pictureSize), refuses a picture wider or
//   higher than maxSide before anything is decoded, then has the build's decoder read the
//   pixels (readPicturePixels) and checks that they fill the header's size. The decoder is
//   PngDecode.cpp on the desktop and in headless runs (libpng: PNG files only, recognised
//   by their signature) and backend/web/WebPictures.cpp in the page (the pixels the browser
//   decoded, which the page put in place of each picture file).
// - A decoder defines pictureSize and readPicturePixels and nothing else; both fail with a
//   one-line reason in `error` and never throw or abort, whatever the bytes.
// - Pixels are RGBA8, straight alpha, top row first.
// - Encoding (PictureEncode.cpp, stb_image_write) encodes in memory, then replaces the file
//   crash-safe (a temporary file and a rename), so a failed write (a full disk) leaves the
//   previous file or none, never a cut one. False with `problem` set when the picture is
//   not on disk whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dv {

// The picture's size from its header; false with `error` set when the bytes are no picture
// this build decodes.
bool pictureSize(const std::vector<unsigned char>& bytes, int& w, int& h, std::string& error);
// The pixels of a picture whose header gave w x h (the build's decoder; decodeImage calls it).
bool readPicturePixels(const std::vector<unsigned char>& bytes, int w, int h, std::vector<uint8_t>& rgba,
                       std::string& error);
// The whole decode: header, bound, pixels.
bool decodeImage(const std::vector<unsigned char>& bytes, int& w, int& h, std::vector<uint8_t>& rgba,
                 std::string& error, int maxSide);

[[nodiscard]] bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba,
                            std::string& problem);
[[nodiscard]] bool writeJpegRgb(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, int quality,
                                std::string& problem);

}  // namespace dv
