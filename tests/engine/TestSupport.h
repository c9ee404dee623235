// TestSupport.h: a fresh headless runtime per test, a scratch asset folder and the log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <stb_image.h>

#include "dv/dv.h"

namespace dvtest {

// Every debug-log line since the last clear.
std::vector<std::string>& logLines();
bool logContains(const std::string& piece);

// Writes an RGBA8 PNG of one colour (or a pattern given as pixels) into `dir`.
void writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba);
void writeSolidPng(const std::string& path, int w, int h, dv::Color4B c);
void writeFile(const std::string& path, const std::string& text);
// The RGBA8 pixels of a PNG (a screenshot), top row first, with its size; none (and 0 x 0)
// when the file does not read.
std::vector<uint8_t> readPng(const std::string& path, int& w, int& h);

// A test with its own asset and writable folders and a fresh headless Runtime.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Starts the runtime (SetUp does it; tests that restart call stop() then start()).
    void start(int w = 320, int h = 568);  // visible size 640 x 1136 either way
    void stop();
    void frames(int n) { rt->frames(n); }
    std::string assets;  // folder with the fixtures and generated pictures
    std::string writable;
    std::unique_ptr<dv::Runtime> rt;
};

// Pixel (x, y) of RGBA8 pixels, top row first.
inline dv::Color4B pixel(const std::vector<uint8_t>& px, int w, int x, int y) {
    size_t i = (static_cast<size_t>(y) * w + x) * 4;
    return {px[i], px[i + 1], px[i + 2], px[i + 3]};
}

}  // namespace dvtest
