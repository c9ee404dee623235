// TrueType text through FreeType: damaged fonts (empty, cut short, broken metrics) give one
// log line and labels without text; a sound font draws at the frame's pixel size.
#include <cstring>
#include <fstream>
#include <iterator>

#include "../../engine/src/TrueType.h"
#include "TestSupport.h"

namespace {

using namespace dv;

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<unsigned char> fontBytes() {
    std::ifstream in(kFont, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Offset of a table in an sfnt file, or 0.
size_t tableOffset(const std::vector<unsigned char>& f, const char tag[4]) {
    auto be16 = [&](size_t at) { return static_cast<size_t>(f[at] << 8 | f[at + 1]); };
    auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
    for (size_t i = 0, n = be16(4); i < n; ++i) {
        size_t rec = 12 + 16 * i;
        if (std::memcmp(&f[rec], tag, 4) == 0) return be32(rec + 8);
    }
    return 0;
}
void put16(std::vector<unsigned char>& f, size_t at, int v) {
    f[at] = static_cast<unsigned char>((v >> 8) & 0xff);
    f[at + 1] = static_cast<unsigned char>(v & 0xff);
}

class TrueTypeText : public dvtest::EngineTest {
protected:
    void SetUp() override {
        // fonts-dejavu-core is a build dependency (the configure checks for it).
        ASSERT_TRUE(static_cast<bool>(std::ifstream(kFont))) << "no DejaVu font at " << kFont << " (fonts-dejavu-core)";
        dvtest::EngineTest::SetUp();
    }
    int linesNaming(const std::string& file) {
        int n = 0;
        for (auto& l : dvtest::logLines()) n += l.find(file) != std::string::npos;
        return n;
    }
};

TEST_F(TrueTypeText, DamagedFontsGiveOneLogLineAndLabelsWithoutText) {
    const std::vector<unsigned char> whole = fontBytes();
    ASSERT_GT(whole.size(), 200000u);
    struct Cut {
        const char* name;
        size_t length;
    };
    const Cut cuts[] = {
        {"empty", 0},   {"one byte", 1},  {"header only", 12},        {"directory", 200},
        {"1 KB", 1024}, {"64 KB", 65536}, {"half", whole.size() / 2}, {"all but one byte", whole.size() - 1}};
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.name);
        const std::string file = std::string("cut_") + std::to_string(cut.length) + ".ttf";
        writeBytes(assets + "/" + file, std::vector<unsigned char>(whole.begin(), whole.begin() + cut.length));
        dvtest::logLines().clear();
        auto scene = Scene::create();
        for (const char* text : {"Quit", "Leaderboard", "Quit"}) {
            auto label = Label::createWithTTF(text, file, 40);
            ASSERT_NE(label, nullptr);
            const Size s = label->getContentSize();
            EXPECT_TRUE(std::isfinite(s.width) && std::isfinite(s.height));
            EXPECT_GE(s.height, 0);
            scene->addChild(label);
        }
        Director::getInstance()->replaceScene(scene);
        frames(2);  // drawing the labels reads nothing of the broken file
        // A file that opens but has broken glyphs may still draw the good ones; either way
        // the file is named at most once, however many labels use it.
        EXPECT_LE(linesNaming(file), 1);
        if (cut.length < 1024) {
            EXPECT_EQ(linesNaming(file), 1);
        }
    }
}

TEST_F(TrueTypeText, DegenerateMetricsKeepFiniteSizes) {
    const std::vector<unsigned char> whole = fontBytes();
    const size_t hhea = tableOffset(whole, "hhea"), os2 = tableOffset(whole, "OS/2"), head = tableOffset(whole, "head");
    ASSERT_NE(hhea, 0u);
    ASSERT_NE(os2, 0u);
    ASSERT_NE(head, 0u);
    struct Case {
        const char* name;
        int ascender, descender, unitsPerEm;  // hhea and OS/2 (typo and win) alike
    };
    const Case cases[] = {{"zero height", 0, 0, 2048},
                          {"upside down", -800, 900, 2048},
                          {"huge", 32767, -32768, 2048},
                          {"no units per em", 1900, -500, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> f = whole;
        put16(f, hhea + 4, c.ascender);
        put16(f, hhea + 6, c.descender);
        put16(f, os2 + 68, c.ascender);
        put16(f, os2 + 70, c.descender);
        put16(f, os2 + 74, c.ascender < 0 ? 0 : c.ascender);
        put16(f, os2 + 76, c.descender > 0 ? 0 : -c.descender);
        put16(f, head + 18, c.unitsPerEm);
        std::string err;
        auto face = TrueTypeFace::open(f, err);
        if (!face) {
            EXPECT_FALSE(err.empty());
            continue;
        }
        TrueTypeLine line;
        if (!face->render({'Q', 'u', 'i', 't'}, 40, line, err)) continue;
        EXPECT_GT(line.width, 2);
        EXPECT_GE(line.height, 40);  // the fallback box: the pixel size plus margins
        EXPECT_LE(line.height, 4 * 40 * 2 + 2);
        EXPECT_EQ(line.alpha.size(), static_cast<size_t>(line.width) * line.height);
    }
}

TEST_F(TrueTypeText, TextIsRasterisedAtThePixelSize) {
    writeBytes(assets + "/font.ttf", fontBytes());
    // At 0.5 pixels per design unit (this fixture's 320 x 568 frame) and at 2 (1280 x 2272)
    // the label keeps its design size; its texture follows the pixels.
    struct Drawn {
        Size size;
        int texelsHigh;
    };
    auto draw = [] {
        auto l = Label::createWithTTF("Quit", "font.ttf", 40);
        if (!l || !l->getTextTexture()) return Drawn{};
        return Drawn{l->getContentSize(), l->getTextTexture()->getPixelsHigh()};
    };
    const Drawn half = draw();
    stop();
    start(1280, 2272);
    const Drawn two = draw();
    EXPECT_NEAR(half.size.width, two.size.width, 8);    // hinting and the one-pixel margins
    EXPECT_NEAR(half.size.height, two.size.height, 6);  // whole-pixel line metrics at 20 px
    EXPECT_NEAR(two.size.height, 40 + 1, 2);            // the size is the line's height (+ the margins)
    EXPECT_NEAR(half.texelsHigh, half.size.height * 0.5f, 1);
    EXPECT_NEAR(two.texelsHigh, two.size.height * 2, 2);
}

}  // namespace
