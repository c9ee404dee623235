// SizeOption.cpp: parsing "WxH" and "WxH@S".
#include "SizeOption.h"

#include <cmath>
#include <cstdlib>

#include "../common/ShownInput.h"

namespace dravolin::app {

namespace {

bool digitsOnly(const std::string& t) {
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

bool side(const std::string& t, int& out) {
    // The length check comes before atoi so that the number always fits an int. Leading zeros
    // count as digits: "00640" is 640, "000640" is refused.
    if (!digitsOnly(t) || t.size() > 5) return false;
    out = std::atoi(t.c_str());
    return out >= 16 && out <= 8192;
}

// "2", "1.5", "2.25": digits, at most one point, at most two decimals.
bool scale(const std::string& t, float& out) {
    const auto dot = t.find('.');
    // Without a point, dot is npos and substr takes the whole text.
    const std::string whole = t.substr(0, dot);
    const std::string fraction = dot == std::string::npos ? "" : t.substr(dot + 1);
    if (!digitsOnly(whole) || whole.size() > 1) return false;
    // "2." is refused here because its fraction is empty; "4.5" passes and fails the range check
    // below.
    if (dot != std::string::npos && (!digitsOnly(fraction) || fraction.size() > 2)) return false;
    out = std::strtof(t.c_str(), nullptr);
    return out >= 1.0f && out <= 4.0f;
}

}  // namespace

bool parseSizeOption(const std::string& text, SizeOption& out, std::string& error) {
    out = SizeOption();
    const auto at = text.find('@');
    const std::string dims = text.substr(0, at);
    const auto x = dims.find('x');
    // The split is at the first 'x', so "640x480x2" leaves "480x2" as the height, which digitsOnly
    // refuses. Without '@', dims is the whole text.
    if (x == std::string::npos || !side(dims.substr(0, x), out.width) || !side(dims.substr(x + 1), out.height)) {
        error = "--size needs WxH or WxH@S, W and H from 16 to 8192: \"" + shownInput(text) + "\"";
        return false;
    }
    if (at != std::string::npos) {
        out.scaleGiven = true;
        if (!scale(text.substr(at + 1), out.pixelScale)) {
            error = "--size: the pixel scale after @ is a number from 1 to 4 (for example 2 or 1.5): \"" +
                    shownInput(text) + "\"";
            return false;
        }
        // The rounded pixel size is what counts: 5461 at 1.5 is 8191.5, rounds to 8192 and passes;
        // 4097 at 2 is 8194 and fails.
        if (std::lround(out.width * out.pixelScale) > 8192 || std::lround(out.height * out.pixelScale) > 8192) {
            error = "--size: " + shownInput(text) + " is more than 8192 pixels a side";
            return false;
        }
    }
    return true;
}

}  // namespace dravolin::app
