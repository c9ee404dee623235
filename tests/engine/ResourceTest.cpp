// Sprite sheets, bitmap fonts, pictures, settings and sounds — and their bad inputs.
#include <fstream>

#include "TestSupport.h"

using namespace dv;
using dvtest::EngineTest;

namespace {

class Resources : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // sheet.png / old.png: left half red, right half blue (64 x 32).
        std::vector<uint8_t> px(64 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                uint8_t* p = &px[(y * 64 + x) * 4];
                p[0] = x < 32 ? 255 : 0;
                p[2] = x < 32 ? 0 : 255;
                p[3] = 255;
            }
        dvtest::writePng(assets + "/sheet.png", 64, 32, px);
        dvtest::writePng(assets + "/old.png", 64, 32, px);
        dvtest::writeSolidPng(assets + "/font.png", 64, 64, {255, 255, 255, 255});
    }
};

TEST_F(Resources, SpriteSheetsGiveFramesAndSprites) {
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("old.plist"));
    SpriteFrame* blue = cache->getSpriteFrameByName("blue");
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue->getRect().origin.x, 32);
    EXPECT_EQ(blue->getOriginalSize(), Size(32, 32));
    EXPECT_TRUE(cache->getSpriteFrameByName("tall")->isRotated());
    ASSERT_NE(cache->getSpriteFrameByName("left"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("nope"), nullptr);

    auto s = Sprite::createWithSpriteFrameName("red");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(32, 32));
    EXPECT_EQ(s->getSpriteFrameName(), "red");
    s->setSpriteFrame("blue");
    EXPECT_EQ(s->getSpriteFrameName(), "blue");
    s->setSpriteFrame("nope");   // unknown: unchanged, one log line
    EXPECT_EQ(s->getSpriteFrameName(), "blue");
    EXPECT_TRUE(dvtest::logContains("nope"));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope"), nullptr);

    // Drawn: the blue frame shows blue; the rotated frame lies sideways in the sheet.
    auto scene = Scene::create();
    s->setPosition(100, 100);
    scene->addChild(s);
    auto tall = Sprite::createWithSpriteFrameName("tall");
    EXPECT_EQ(tall->getContentSize(), Size(32, 16));
    Director::getInstance()->runWithScene(scene);
    frames(1);
    ASSERT_TRUE(rt->saveScreenshot(writable + "/s.png"));
    int w, h, n;
    unsigned char* p = stbi_load((writable + "/s.png").c_str(), &w, &h, &n, 4);
    int cx = 50, cy = h - 50;   // design (100, 100) at half scale
    EXPECT_EQ(p[(cy * w + cx) * 4 + 2], 255);
    EXPECT_EQ(p[(cy * w + cx) * 4 + 0], 0);
    stbi_image_free(p);
}

TEST_F(Resources, MalformedSheetsAreRejectedWithOneClearLine) {
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
    const std::string meta = "<key>metadata</key><dict><key>format</key><integer>2</integer>"
                             "<key>textureFileName</key><string>sheet.png</string></dict>";
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"not XML", "<plist><dict><key>frames", "not valid XML"},
        {"empty", "", "not valid XML"},
        {"no dict", "<?xml version=\"1.0\"?><plist/>", "no <plist><dict>"},
        {"no frames", head + meta + "</dict></plist>", "no \"frames\""},
        {"bad rect", head + "<key>frames</key><dict><key>a</key><dict><key>frame</key><string>{{0,0},{x,1}}</string>"
                            "</dict></dict>" + meta + "</dict></plist>", "frame"},
        {"outside texture", head + "<key>frames</key><dict><key>a</key><dict><key>frame</key>"
                                   "<string>{{40,0},{32,32}}</string></dict></dict>" + meta + "</dict></plist>",
         "outside its texture"},
        {"missing texture", head + "<key>frames</key><dict></dict><key>metadata</key><dict><key>format</key>"
                                   "<integer>2</integer><key>textureFileName</key><string>gone.png</string></dict>"
                                   "</dict></plist>", "gone.png"},
        {"frame not a dict", head + "<key>frames</key><dict><key>a</key><string>x</string></dict>" + meta +
                                 "</dict></plist>", "not a dictionary"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        dvtest::logLines().clear();
        dvtest::writeFile(assets + "/bad.plist", c.text);
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("bad.plist"));
        EXPECT_TRUE(dvtest::logContains("bad.plist")) << (dvtest::logLines().empty() ? "" : dvtest::logLines()[0]);
        EXPECT_TRUE(dvtest::logContains(c.reason)) << (dvtest::logLines().empty() ? "" : dvtest::logLines().back());
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("a"), nullptr);
    }
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("absent.plist"));
}

TEST_F(Resources, BitmapFontLabelsLayOutWithKerningWrappingAndAlignment) {
    auto l = Label::createWithBMFont("font.fnt", "AB");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->getContentSize(), Size(11 - 1 + 12, 16));   // advances with the kerning pair
    l->setString("A B\nA");
    EXPECT_EQ(l->getContentSize().height, 32);
    l->setWidth(15);   // "A B" no longer fits: wraps at the space
    EXPECT_EQ(l->getContentSize(), Size(15, 48));
    l->setWidth(0);
    l->setString("");
    EXPECT_EQ(l->getContentSize().width, 0);
    l->setString("A\xff" "B");   // a stray byte is skipped, not a crash
    EXPECT_GT(l->getContentSize().width, 0);
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(Resources, MalformedFontsAreRejectedWithOneClearLine) {
    const std::string common = "common lineHeight=16 base=13\n";
    const std::string page = "page id=0 file=\"font.png\"\n";
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"empty", "", "no common line"},
        {"no page", common, "no page"},
        {"bad number", common + page + "char id=65 x=0 y=0 width=ten height=12 xoffset=0 yoffset=0 xadvance=1\n",
         "line 3"},
        {"missing field", common + page + "char id=65 x=0 y=0\n", "char needs"},
        {"unterminated quote", common + "page id=0 file=\"font.png\n", "malformed"},
        {"zero line height", "common lineHeight=0 base=1\n" + page, "lineHeight"},
        {"unknown line", common + page + "glyph id=1\n", "unknown line"},
        {"missing page file", common + "page id=0 file=\"gone.png\"\n", "gone.png"},
        {"char on a missing page", common + page +
                                       "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=3\n",
         "missing page"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        dvtest::logLines().clear();
        std::string file = std::string("bad_") + std::to_string(&c - cases.data()) + ".fnt";
        dvtest::writeFile(assets + "/" + file, c.text);
        EXPECT_EQ(Label::createWithBMFont(file, "A"), nullptr);
        ASSERT_EQ(dvtest::logLines().size(), 1u);
        EXPECT_NE(dvtest::logLines()[0].find(file), std::string::npos) << dvtest::logLines()[0];
        EXPECT_NE(dvtest::logLines()[0].find(c.reason), std::string::npos) << dvtest::logLines()[0];
    }
    EXPECT_EQ(Label::createWithBMFont("absent.fnt", "A"), nullptr);
}

TEST_F(Resources, BrokenPicturesGiveNullAndALogLine) {
    dvtest::writeFile(assets + "/broken.png", "\x89PNG\r\n\x1a\nnot really");
    EXPECT_EQ(Sprite::create("broken.png"), nullptr);
    EXPECT_TRUE(dvtest::logContains("broken.png"));
    EXPECT_EQ(Sprite::create("absent.png"), nullptr);
    EXPECT_TRUE(dvtest::logContains("absent.png"));
    EXPECT_EQ(TextureCache::getInstance()->addImage("absent.png"), nullptr);
}

TEST_F(Resources, SettingsSurviveARestart) {
    auto* u = UserDefault::getInstance();
    EXPECT_EQ(u->getIntegerForKey("bestlevel", 1), 1);
    EXPECT_TRUE(u->getBoolForKey("runatfirsttime", true));
    u->setIntegerForKey("bestlevel", 3);
    u->setBoolForKey("runatfirsttime", false);
    ASSERT_TRUE(u->flush());
    stop();   // a new process, as far as the engine can tell
    start();
    EXPECT_EQ(u->getIntegerForKey("bestlevel", 1), 3);
    EXPECT_FALSE(u->getBoolForKey("runatfirsttime", true));
    EXPECT_TRUE(std::filesystem::exists(writable + "/" + UserDefault::kFileName));

    // A damaged file gives defaults and a log line, and the next flush repairs it.
    stop();
    dvtest::writeFile(writable + "/" + UserDefault::kFileName, "garbage\n");
    start();
    dvtest::logLines().clear();
    EXPECT_EQ(u->getIntegerForKey("bestlevel", 1), 1);
    EXPECT_FALSE(dvtest::logLines().empty());
    u->setIntegerForKey("bestlevel", 2);
    ASSERT_TRUE(u->flush());
    u->reload();
    EXPECT_EQ(u->getIntegerForKey("bestlevel", 1), 2);
}

TEST_F(Resources, HeadlessSoundEffectsAreLoggedOnly) {
    dvtest::writeFile(assets + "/tap.wav", "RIFF");
    auto* a = AudioEngine::getInstance();
    a->preloadEffect("tap.wav");
    a->preloadEffect("absent.wav");
    EXPECT_TRUE(dvtest::logContains("absent.wav"));
    a->setEffectsVolume(0.5f);
    EXPECT_EQ(a->getEffectsVolume(), 0.5f);
    dvtest::logLines().clear();
    a->playEffect("tap.wav", false, 1.0f, 0.0f, 1.0f);
    EXPECT_EQ(dvtest::logLines(), (std::vector<std::string>{"sound tap.wav"}));
}

TEST_F(Resources, BitmapLabelsDrawTheirGlyphsInTheirColour) {
    auto scene = Scene::create();
    auto l = Label::createWithBMFont("font.fnt", "AAAA");
    ASSERT_NE(l, nullptr);
    l->setColor({255, 0, 0});
    l->setScale(4);
    l->setPosition(320, 568);
    scene->addChild(l);
    Director::getInstance()->runWithScene(scene);
    frames(1);
    ASSERT_TRUE(rt->saveScreenshot(writable + "/label.png"));
    int w, h, n;
    unsigned char* p = stbi_load((writable + "/label.png").c_str(), &w, &h, &n, 4);
    // The centre of the label lies inside a glyph (the page is white): red on black.
    unsigned char* c = p + (h / 2 * w + w / 2) * 4;
    EXPECT_EQ(c[0], 255);
    EXPECT_EQ(c[1], 0);
    unsigned char* off = p + (10 * w + 10) * 4;
    EXPECT_EQ(off[0], 0);
    stbi_image_free(p);
}

// The decoded pixels of a picture go once the backend holds it; a later backend (a new
// Runtime) gets them decoded again from the file.
TEST_F(Resources, PicturesLetTheirPixelsGoOnceUploaded) {
    Ptr<Texture2D> tex = Texture2D::createWithFile("sheet.png");
    Ptr<Texture2D> kept = Texture2D::createWithFile("old.png");
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(kept, nullptr);
    kept->setKeepPixels(true);
    auto leftOfCentre = [&](Texture2D* t) {
        auto scene = Scene::create();
        auto sprite = Sprite::createWithTexture(t);
        sprite->setScale(8);   // 512 x 256 design units about the centre
        sprite->setPosition(320, 568);
        scene->addChild(sprite);
        Director::getInstance()->replaceScene(scene);
        frames(1);
        EXPECT_TRUE(rt->saveScreenshot(writable + "/sprite.png"));
        int w, h, n;
        unsigned char* p = stbi_load((writable + "/sprite.png").c_str(), &w, &h, &n, 4);
        Color4B c = p ? dvtest::pixel(std::vector<uint8_t>(p, p + w * h * 4), w, w / 4, h / 2) : Color4B{};
        stbi_image_free(p);
        return c;
    };
    EXPECT_EQ(tex->getPixels().size(), 64u * 32 * 4);
    EXPECT_EQ(leftOfCentre(tex.get()).r, 255);
    EXPECT_TRUE(tex->getPixels().empty());
    EXPECT_EQ(leftOfCentre(kept.get()).r, 255);
    EXPECT_EQ(kept->getPixels().size(), 64u * 32 * 4);

    stop();
    start();
    EXPECT_EQ(leftOfCentre(tex.get()).r, 255);
    EXPECT_EQ(leftOfCentre(tex.get()).b, 0);
}

TEST_F(Resources, HeadlessPlatformServicesOnlyLog) {
    EXPECT_TRUE(platform::isHeadless());
    dvtest::logLines().clear();
    platform::showMessage("Title", "Text");
    EXPECT_FALSE(platform::askYesNo("Quit?", "Really"));
    EXPECT_EQ(dvtest::logLines(), (std::vector<std::string>{"message: Title: Text", "ask: Quit?: Really -> no (headless)"}));
    platform::requestQuit();
    EXPECT_TRUE(rt->quitRequested());
}

TEST_F(Resources, WritablePathEndsWithASlashAndIsCreated) {
    std::string p = FileUtils::getInstance()->getWritablePath();
    EXPECT_EQ(p.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(p));
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist("font.fnt"));
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist("nothing.here"));
}

}  // namespace
