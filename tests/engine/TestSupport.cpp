/*
 * Gives each engine test a scratch folder, a captured log and a headless runtime, plus helpers
 * that write and read its files. SetUp prepares the folders and the log before it starts the
 * runtime, which takes its paths from the fixture's fields. TearDown goes the other way, so the
 * runtime ends while the log is still captured.
 */
#include "TestSupport.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <fstream>

#include "EngineLog.h"

namespace dvtest {

std::vector<std::string>& logLines() { return testsupport::engineLogLines(); }
bool logContains(const std::string& piece) { return testsupport::engineLogContains(piece); }

// A failed ASSERT leaves only this function; the calling test carries on.
void writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba) {
    ASSERT_NE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4), 0) << path;
}
void writeSolidPng(const std::string& path, int w, int h, dv::Color4B c) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.r;
        px[i + 1] = c.g;
        px[i + 2] = c.b;
        px[i + 3] = c.a;
    }
    writePng(path, w, h, px);
}
// Asking for 4 channels gives RGBA whatever the file holds; n receives the file's own count and is
// not used.
std::vector<uint8_t> readPng(const std::string& path, int& w, int& h) {
    int n = 0;
    unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 4);
    if (p == nullptr) {
        w = h = 0;
        return {};
    }
    std::vector<uint8_t> px(p, p + static_cast<size_t>(w) * h * 4);
    stbi_image_free(p);
    return px;
}
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

void EngineTest::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests have slashes in their names, which would otherwise nest folders.
    for (char& c : name)
        if (c == '/') c = '_';
    std::filesystem::path root = std::filesystem::path(DV_TEST_TMP) / name;
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "assets");
    assets = (root / "assets").string();
    writable = (root / "writable").string();
    for (auto& e : std::filesystem::directory_iterator(DV_TEST_FIXTURES))
        std::filesystem::copy_file(e.path(), root / "assets" / e.path().filename());
    testsupport::captureEngineLog();
    start();
}

void EngineTest::TearDown() {
    stop();
    testsupport::releaseEngineLog();
}

void EngineTest::start(int w, int h) {
    dv::RuntimeConfig c;
    c.headless = true;
    c.designWidth = 640;
    c.designHeight = 1136;
    c.widthPx = w;
    c.heightPx = h;
    c.assetRoot = assets;
    c.writablePath = writable;
    // The new Runtime is built before the assignment drops the old one, so a restart must call
    // stop() first.
    rt = std::make_unique<dv::Runtime>(c);
    ASSERT_TRUE(rt->ok());
}

void EngineTest::stop() { rt.reset(); }

}  // namespace dvtest
