// SizeOption.h: the --size option, "WxH" or "WxH@S".
//
// Contract
// - W and H are whole numbers of points from 16 to 8192; S is the pixel scale (pixels per
//   point) of a headless run, a decimal number from 1 to 4 with at most two decimals
//   ("2", "1.5"). Without "@S" the scale is 1. W x S and H x S must stay within 8192.
// - Anything else fails with one line that says what is wrong.
//
//     dravolin::app::SizeOption size;
//     std::string error;
//     if (!dravolin::app::parseSizeOption("640x1136@2", size, error)) ...   // 640, 1136, 2
#pragma once

#include <string>

namespace dravolin::app {

struct SizeOption {
    int width = 0, height = 0;  // points
    float pixelScale = 1;
    bool scaleGiven = false;  // "@S" was written
};

bool parseSizeOption(const std::string& text, SizeOption& out, std::string& error);

}  // namespace dravolin::app
