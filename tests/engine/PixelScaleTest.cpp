// Drawing at the screen's pixels: the variant a pixel scale loads, design sizes that stay
// put whichever variant draws, the headless frame of a WxH@S run, fitting the frame into a
// window's drawable and mapping window points back to design units.
#include <cmath>
#include <fstream>
#include <limits>

#include "TestSupport.h"
#include "dv/Backend.h"

namespace {

using namespace dv;

TEST(AssetScale, SmallestVariantNotBelowThePixelScale) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float pixelScale;
        int variant;
    } cases[] = {{0.5f, 1},   {1, 1}, {1.0001f, 1}, {1.2f, 2}, {1.5f, 2}, {2, 2},  {2.01f, 3},
                 {2.625f, 3}, {3, 3}, {4, 3},       {0, 1},    {-2, 1},   {nan, 1}};
    for (const auto& c : cases) EXPECT_EQ(Director::assetScaleFor(c.pixelScale), c.variant) << c.pixelScale;
}

TEST(AssetScale, FitFrameKeepsTheAspectCentredInWholePixels) {
    const struct {
        Size visible, output;
        FrameRect expected;
    } cases[] = {
        {{640, 1136}, {640, 1136}, {0, 0, 640, 1136}},     // the design's own window
        {{640, 1136}, {1280, 2272}, {0, 0, 1280, 2272}},   // the same at two pixels a point
        {{640, 1136}, {1000, 1136}, {180, 0, 640, 1136}},  // wider: bars left and right
        {{640, 1136}, {640, 2000}, {0, 432, 640, 1136}},   // taller: bars above and below
        {{640, 960}, {321, 481}, {0, 0, 321, 481}},        // odd sizes round, never overflow
        {{640, 1136}, {0, 0}, {0, 0, 0, 0}},               // minimised: nothing
    };
    for (const auto& c : cases) {
        const FrameRect r = fitFrame(c.visible, c.output);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
        EXPECT_LE(r.x + r.width, static_cast<int>(c.output.width));
        EXPECT_LE(r.y + r.height, static_cast<int>(c.output.height));
    }
}

class PixelScale : public dvtest::EngineTest {
protected:
    void startAt(int w, int h, float scale) {
        stop();
        RuntimeConfig c;
        c.headless = true;
        c.widthPx = w;
        c.heightPx = h;
        c.pixelScale = scale;
        c.designWidth = 640;
        c.designHeight = 1136;
        c.assetRoot = assets;
        c.writablePath = writable;
        rt = std::make_unique<Runtime>(c);
        ASSERT_TRUE(rt->ok());
    }
    void png(const std::string& name, int w, int h) {
        dvtest::writeSolidPng(assets + "/" + name, w, h, {9, 9, 9, 255});
    }
    static int pngWidth(const std::string& path) {
        int w = 0, h = 0, n = 0;
        if (!stbi_info(path.c_str(), &w, &h, &n)) return -1;
        return w;
    }
};

TEST_F(PixelScale, PicturesLoadTheirVariantAtTheSameDesignSize) {
    // "a": every variant; "b": 1x and 3x; "c": 2x only beside the 1x.
    png("a.png", 8, 8);
    png("a@2x.png", 16, 16);
    png("a@3x.png", 24, 24);
    png("b.png", 8, 8);
    png("b@3x.png", 24, 24);
    png("c.png", 8, 8);
    png("c@2x.png", 16, 16);
    const struct {
        int w, h;
        float scale;
        int a, b, c;                             // texture widths in pixels
    } screens[] = {{320, 568, 1, 8, 8, 8},       // half a pixel a unit: the 1x pictures
                   {640, 1136, 1, 8, 8, 8},      // one pixel a unit
                   {640, 1136, 2, 16, 24, 16},   // two: b has no 2x, its 3x is the smallest above
                   {640, 1136, 3, 24, 24, 16},   // three: c has nothing above, its largest below
                   {768, 1024, 1, 16, 24, 16}};  // a tablet at 1.2 pixels a unit takes the 2x
    for (const auto& s : screens) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + "@" + std::to_string(s.scale));
        startAt(s.w, s.h, s.scale);
        const char* names[] = {"a.png", "b.png", "c.png"};
        const int widths[] = {s.a, s.b, s.c};
        for (int i = 0; i < 3; ++i) {
            auto sprite = Sprite::create(names[i]);
            ASSERT_NE(sprite, nullptr);
            EXPECT_EQ(sprite->getTexture()->getPixelsWide(), widths[i]) << names[i];
            EXPECT_EQ(sprite->getContentSize(), Size(8, 8)) << names[i];
        }
        // One texture per variant: the plain name and the variant's own name meet in the cache.
        EXPECT_EQ(TextureCache::getInstance()->addImage("a.png"),
                  TextureCache::getInstance()->addImage(s.a == 8    ? "a.png"
                                                        : s.a == 16 ? "a@2x.png"
                                                                    : "a@3x.png"));
    }
}

TEST_F(PixelScale, SheetsAndBitmapFontsLoadTheirVariant) {
    // sheet@2x: the fixture's sheet at twice the pixels; font@2x: the fixture's font doubled.
    std::vector<uint8_t> px(128 * 64 * 4, 255);
    dvtest::writePng(assets + "/sheet.png", 64, 32, std::vector<uint8_t>(64 * 32 * 4, 255));
    dvtest::writePng(assets + "/sheet@2x.png", 128, 64, px);
    dvtest::writeFile(assets + "/sheet@2x.plist",
                      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>"
                      "<key>red</key><dict><key>frame</key><string>{{0,0},{64,64}}</string>"
                      "<key>sourceSize</key><string>{64,64}</string></dict></dict>"
                      "<key>metadata</key><dict><key>format</key><integer>2</integer>"
                      "<key>textureFileName</key><string>sheet@2x.png</string></dict></dict></plist>");
    dvtest::writeSolidPng(assets + "/font.png", 64, 64, {255, 255, 255, 255});
    dvtest::writeSolidPng(assets + "/font@2x.png", 128, 128, {255, 255, 255, 255});
    dvtest::writeFile(assets + "/font@2x.fnt",
                      "common lineHeight=32 base=26 scaleW=128 scaleH=128 pages=1\n"
                      "page id=0 file=\"font@2x.png\"\n"
                      "char id=65 x=0 y=0 width=20 height=24 xoffset=0 yoffset=4 xadvance=22 page=0\n"
                      "char id=66 x=20 y=0 width=20 height=24 xoffset=2 yoffset=4 xadvance=24 page=0\n"
                      "kerning first=65 second=66 amount=-2\n");
    Size sheetFrame[2], label[2];
    int sheetPixels[2];
    for (int i = 0; i < 2; ++i) {
        startAt(640, 1136, i == 0 ? 1.0f : 2.0f);
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
        auto s = Sprite::createWithSpriteFrameName("red");
        ASSERT_NE(s, nullptr);
        sheetFrame[i] = s->getContentSize();
        sheetPixels[i] = s->getTexture()->getPixelsWide();
        auto l = Label::createWithBMFont("font.fnt", "AB");
        ASSERT_NE(l, nullptr);
        label[i] = l->getContentSize();
    }
    EXPECT_EQ(sheetPixels[0], 64);
    EXPECT_EQ(sheetPixels[1], 128);
    EXPECT_EQ(sheetFrame[0], Size(32, 32));
    EXPECT_EQ(sheetFrame[1], Size(32, 32));
    EXPECT_EQ(label[0], label[1]);  // 11 + 12 - 1 units wide, 16 high, from either font
    EXPECT_EQ(label[0], Size(22, 16));
}

TEST_F(PixelScale, AHeadlessRunAtTwoPixelsAPointDrawsTwiceThePixels) {
    for (float scale : {1.0f, 2.0f, 1.5f}) {
        SCOPED_TRACE(scale);
        startAt(320, 568, scale);
        EXPECT_EQ(Director::getInstance()->getVisibleSize(), Size(640, 1136));
        EXPECT_FLOAT_EQ(Director::getInstance()->getFramePixelScale(), 0.5f * scale);
        Director::getInstance()->runWithScene(Scene::create());
        frames(1);
        const std::string shot = writable + "/shot.png";
        ASSERT_TRUE(rt->saveScreenshot(shot));
        EXPECT_EQ(pngWidth(shot), static_cast<int>(std::lround(320 * scale)));
    }
}

}  // namespace
