// Sprite sheets, bitmap fonts, pictures, settings and sounds — and their bad inputs.
#include <fstream>

#include "TestSupport.h"

using namespace dv;
using dvtest::EngineTest;

namespace {

// Each test starts from three freshly written pictures and then drives the engine's loaders
// through the singletons, Sprite or Label. The tests on bad input share one pattern: a table of
// file contents, a file written per row, two load attempts, and a check that exactly one log line
// names both the file and the reason. The drawing tests run a scene for a frame, save a screenshot
// and read single pixels back. Some tests also stop and start the engine, or restart its renderer,
// to see what is kept and what is read again from disk.
class Resources : public EngineTest {
protected:
    // The base SetUp has to come first, because the pictures are written into its assets
    // directory. Tests overwrite these files freely, as SetUp writes them again before the next
    // test.
    void SetUp() override {
        EngineTest::SetUp();
        // sheet.png / old.png: left half red, right half blue (64 x 32).
        std::vector<uint8_t> px(64 * 32 * 4);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                // Rows are packed with four bytes per pixel, so pixel (32, 1) starts at byte (64 +
                // 32) * 4 = 384. Green is never assigned and stays at the vector's zero.
                uint8_t* p = &px[(y * 64 + x) * 4];
                p[0] = x < 32 ? 255 : 0;
                p[2] = x < 32 ? 0 : 255;
                p[3] = 255;
            }
        dvtest::writePng(assets + "/sheet.png", 64, 32, px);
        dvtest::writePng(assets + "/old.png", 64, 32, px);
        // A fully white page makes any part of a glyph take the label's own colour, so tests can
        // compare exact channel values.
        dvtest::writeSolidPng(assets + "/font.png", 64, 64, {255, 255, 255, 255});
    }
};

TEST_F(Resources, SpriteSheetsGiveFramesAndSprites) {
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sheet.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("old.plist"));
    SpriteFrame* blue = cache->getSpriteFrameByName("blue");
    ASSERT_NE(blue, nullptr);
    // The sheet is split at x = 32, so a frame starting there covers only blue pixels. The
    // screenshot check further down relies on this.
    EXPECT_EQ(blue->getRect().origin.x, 32);
    EXPECT_EQ(blue->getOriginalSize(), Size(32, 32));
    EXPECT_TRUE(cache->getSpriteFrameByName("tall")->isRotated());
    ASSERT_NE(cache->getSpriteFrameByName("left"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameByName("nope"), nullptr);

    auto s = Sprite::createWithSpriteFrameName("red");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(32, 32));
    EXPECT_EQ(s->getSpriteFrameName(), "red");
    // An unknown name must leave the sprite as it was, so it is first moved from "red" to "blue";
    // the check after "nope" then shows that the last good frame stays.
    s->setSpriteFrame("blue");
    EXPECT_EQ(s->getSpriteFrameName(), "blue");
    s->setSpriteFrame("nope");  // unknown: unchanged, one log line
    EXPECT_EQ(s->getSpriteFrameName(), "blue");
    EXPECT_TRUE(dvtest::logContains("nope"));
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nope"), nullptr);

    // Drawn: the blue frame shows blue; the rotated frame lies sideways in the sheet.
    auto scene = Scene::create();
    s->setPosition(100, 100);
    scene->addChild(s);
    auto tall = Sprite::createWithSpriteFrameName("tall");
    // The size is that of the upright picture, 32 wide and 16 high, although the frame is stored
    // turned in the sheet.
    EXPECT_EQ(tall->getContentSize(), Size(32, 16));
    Director::getInstance()->runWithScene(scene);
    // The screenshot shows what was drawn, so a frame has to run between starting the scene and
    // saving it.
    frames(1);
    ASSERT_TRUE(rt->saveScreenshot(writable + "/s.png"));
    int w, h;
    std::vector<uint8_t> shot = dvtest::readPng(writable + "/s.png", w, h);
    ASSERT_FALSE(shot.empty());
    // Design y runs upwards and picture rows run downwards, hence h - 50 for the row. Blue and red
    // are both checked, since blue alone would also be 255 on white.
    Color4B c = dvtest::pixel(shot, w, 50, h - 50);  // design (100, 100) at half scale
    EXPECT_EQ(c.b, 255);
    EXPECT_EQ(c.r, 0);
}

TEST_F(Resources, MalformedSheetsAreRejectedWithOneClearLine) {
    const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
    const std::string meta =
        "<key>metadata</key><dict><key>format</key><integer>2</integer>"
        "<key>textureFileName</key><string>sheet.png</string></dict>";
    // The text is the whole file, and the reason is a fragment that the log line must contain. The
    // name appears only in the trace of a failing row.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // Apart from the rows about broken structure, each text is well formed up to the one fault it
    // tests. In "outside texture" the rectangle starts at 40 and is 32 wide, so it ends at 72 in a
    // picture 64 wide.
    std::vector<Case> cases = {
        {"not XML", "<plist><dict><key>frames", "not valid XML"},
        {"empty", "", "not valid XML"},
        {"no dict", "<?xml version=\"1.0\"?><plist/>", "no <plist><dict>"},
        {"no frames", head + meta + "</dict></plist>", "no \"frames\""},
        {"bad rect",
         head +
             "<key>frames</key><dict><key>a</key><dict><key>frame</key><string>{{0,0},{x,1}}</string>"
             "</dict></dict>" +
             meta + "</dict></plist>",
         "frame"},
        {"outside texture",
         head +
             "<key>frames</key><dict><key>a</key><dict><key>frame</key>"
             "<string>{{40,0},{32,32}}</string></dict></dict>" +
             meta + "</dict></plist>",
         "outside its texture"},
        {"missing texture",
         head + "<key>frames</key><dict></dict><key>metadata</key><dict><key>format</key>"
                "<integer>2</integer><key>textureFileName</key><string>gone.png</string></dict>"
                "</dict></plist>",
         "gone.png"},
        {"frame not a dict",
         head + "<key>frames</key><dict><key>a</key><string>x</string></dict>" + meta + "</dict></plist>",
         "not a dictionary"},
    };
    // Numbers that are not finite or lie outside the largest texture (4096).
    auto frame = [&](const std::string& rect, const std::string& extra = "") {
        // The extra keys land inside frame "a" beside its rectangle, so a row can pair a good
        // rectangle with a bad offset or source size.
        return head + "<key>frames</key><dict><key>a</key><dict><key>frame</key><string>" + rect + "</string>" + extra +
               "</dict></dict>" + meta + "</dict></plist>";
    };
    auto withFormat = [&](const std::string& format) {
        // The frames dictionary is left empty, so nothing but the format value can cause the
        // rejection.
        return head + "<key>frames</key><dict></dict><key>metadata</key><dict><key>format</key>" + format +
               "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";
    };
    auto oldStyle = [&](const std::string& x) {
        // Format 0 gives x, y, width and height as separate keys instead of one rectangle string,
        // so numbers take another route through the loader and need a row of their own.
        return head + "<key>frames</key><dict><key>a</key><dict><key>x</key><integer>" + x +
               "</integer><key>y</key><integer>0</integer><key>width</key><integer>8</integer><key>height</key>"
               "<integer>8</integer></dict></dict><key>metadata</key><dict><key>format</key><integer>0</integer>"
               "<key>textureFileName</key><string>sheet.png</string></dict></dict></plist>";
    };
    // A size of 1e10 and an offset of -5000 are finite but beyond 4096 in magnitude, so they must
    // fail on range, whereas nan and inf must fail as not being numbers that can be used.
    std::vector<Case> numbers = {
        {"NaN rect", frame("{{nan,0},{32,32}}"), "no valid frame"},
        {"infinite size", frame("{{0,0},{inf,32}}"), "no valid frame"},
        {"NaN offset", frame("{{0,0},{32,32}}", "<key>offset</key><string>{nan,0}</string>"), "malformed offset"},
        {"infinite source size", frame("{{0,0},{32,32}}", "<key>sourceSize</key><string>{32,-inf}</string>"),
         "malformed sourceSize"},
        {"huge source size", frame("{{0,0},{32,32}}", "<key>sourceSize</key><string>{1e10,32}</string>"),
         "out of range"},
        {"huge offset", frame("{{0,0},{32,32}}", "<key>offset</key><string>{0,-5000}</string>"), "out of range"},
        {"NaN x (format 0)", oldStyle("nan"), "finite"},
        {"format 1e10", withFormat("<integer>1e10</integer>"), "unknown format 1e10"},
        {"format NaN", withFormat("<real>nan</real>"), "format is not a finite number"},
        {"format 2.5", withFormat("<real>2.5</real>"), "unknown format 2.5"},
        {"format -1", withFormat("<integer>-1</integer>"), "unknown format -1"},
    };
    // The rows are joined before the loop because file names come from a row's position in this
    // one vector. The first table has eight rows, so "NaN rect" becomes bad_8.plist.
    cases.insert(cases.end(), numbers.begin(), numbers.end());
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing per row makes the later count of one line cover this row alone.
        dvtest::logLines().clear();
        // The address difference gives the row's index, which works because a vector's elements
        // are contiguous and the loop does not resize it. A new name per row matters, as a file
        // that has failed once is not logged again.
        const std::string file = "bad_" + std::to_string(&c - cases.data()) + ".plist";
        dvtest::writeFile(assets + "/" + file, c.text);
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(file));
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(file));  // logged once
        // This has to be an ASSERT: the lines below index element 0, which does not exist if
        // nothing was logged.
        ASSERT_EQ(dvtest::logLines().size(), 1u);
        EXPECT_NE(dvtest::logLines()[0].find(file), std::string::npos) << dvtest::logLines()[0];
        EXPECT_NE(dvtest::logLines()[0].find(c.reason), std::string::npos) << dvtest::logLines()[0];
        // A rejected sheet must leave nothing behind, not even frames read before the fault was
        // found. The rows that define a frame call it "a" for this check.
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("a"), nullptr);
    }
    EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("absent.plist"));
}

TEST_F(Resources, BitmapFontLabelsLayOutWithKerningWrappingAndAlignment) {
    auto l = Label::createWithBMFont("font.fnt", "AB");
    ASSERT_NE(l, nullptr);
    // A advances 11, the pair A-B pulls back by 1 and B advances 12, which gives 22. The height is
    // one line of 16.
    EXPECT_EQ(l->getContentSize(), Size(11 - 1 + 12, 16));  // advances with the kerning pair
    l->setString("A B\nA");
    EXPECT_EQ(l->getContentSize().height, 32);
    // The advances of A and B alone come to 23, more than 15, so the first line splits in two.
    // With the explicit break that makes three lines, 3 * 16 = 48, and the reported width is the
    // one that was set.
    l->setWidth(15);  // "A B" no longer fits: wraps at the space
    EXPECT_EQ(l->getContentSize(), Size(15, 48));
    // With the width back at 0 the label reports its own measured width again, so the empty string
    // below can give 0.
    l->setWidth(0);
    l->setString("");
    EXPECT_EQ(l->getContentSize().width, 0);
    // The literal is split because a hex escape takes every hex digit that follows it, and B is
    // one; joined, it would read as a single escape that is too large for a char.
    l->setString(
        "A\xff"
        "B");  // a stray byte is skipped, not a crash
    EXPECT_GT(l->getContentSize().width, 0);
    EXPECT_EQ(l->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(Resources, MalformedFontsAreRejectedWithOneClearLine) {
    const std::string common = "common lineHeight=16 base=13\n";
    const std::string page = "page id=0 file=\"font.png\"\n";
    // The same roles as in the sheet test: a name for the trace, the file's text and a fragment of
    // the expected log line.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // These faults concern the font as a whole, so no label can be made at all. The id 4294967296
    // is 2^32, which would turn into the valid page 0 if it were cut to 32 bits, and 1e10 is
    // likewise too large for 32 bits. Pages 0 and 2 without a page 1 show that ids must run on
    // without a gap.
    std::vector<Case> cases = {
        {"empty", "", "no common line"},
        {"no page", common, "no page"},
        {"unterminated quote", common + "page id=0 file=\"font.png\n", "malformed"},
        {"zero line height", "common lineHeight=0 base=1\n" + page, "lineHeight"},
        {"infinite line height", "common lineHeight=inf base=1\n" + page, "lineHeight"},
        {"page id 1e10", common + "page id=1e10 file=\"font.png\"\n", "page needs"},
        {"page id 2^32", common + "page id=4294967296 file=\"font.png\"\n", "page needs"},
        {"pages with a gap", common + page + "page id=2 file=\"font.png\"\n", "contiguous"},
        {"missing page file", common + "page id=0 file=\"gone.png\"\n", "gone.png"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = std::string("bad_") + std::to_string(&c - cases.data()) + ".fnt";
        dvtest::writeFile(assets + "/" + file, c.text);
        dvtest::logLines().clear();
        // Both attempts must return null, but only the first may log, so a game that asks for the
        // same broken font repeatedly does not fill the log.
        EXPECT_EQ(Label::createWithBMFont(file, "A"), nullptr);
        EXPECT_EQ(Label::createWithBMFont(file, "A"), nullptr);  // the failure is logged once
        ASSERT_EQ(dvtest::logLines().size(), 1u);
        EXPECT_NE(dvtest::logLines()[0].find(file), std::string::npos) << dvtest::logLines()[0];
        EXPECT_NE(dvtest::logLines()[0].find(c.reason), std::string::npos) << dvtest::logLines()[0];
    }
    EXPECT_EQ(Label::createWithBMFont("absent.fnt", "A"), nullptr);
}

TEST_F(Resources, BadFontLinesAreDroppedWithOneLogLineAndTheRestIsUsed) {
    // 'A' is good; each case adds a bad line for 'B' (or a bad kerning pair): the label "AB"
    // is as wide as 'A' alone, and one log line names the file and the first bad line.
    const std::string good =
        "common lineHeight=16 base=13\npage id=0 file=\"font.png\"\n"
        "char id=65 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=11 page=0\n";
    // Only the fields vary between rows; the helper adds the keyword and the newline that ends the
    // line.
    auto charB = [](const std::string& fields) { return "char " + fields + "\n"; };
    // These fields are valid for B with an advance of 12. Rows that append them are therefore
    // wrong only in the id or the page.
    const std::string b = "x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=12";
    struct Case {
        const char* what;
        std::string line;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"page 1e10", charB("id=66 " + b + " page=1e10"), "line 4: char needs"},
        {"page on no page", charB("id=66 " + b + " page=3"), "char 66 names a missing page"},
        {"id 2^32 + 66", charB("id=4294967362 " + b), "char needs"},
        {"negative id", charB("id=-190 " + b), "char needs"},
        {"id past Unicode", charB("id=1114112 " + b), "char needs"},
        {"fractional id", charB("id=66.5 " + b), "char needs"},
        {"NaN x", charB("id=66 x=nan y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=12"), "char needs"},
        {"infinite width", charB("id=66 x=0 y=0 width=inf height=12 xoffset=0 yoffset=2 xadvance=12"), "char needs"},
        {"huge advance", charB("id=66 x=0 y=0 width=10 height=12 xoffset=0 yoffset=2 xadvance=1e30"), "char needs"},
        {"word for a number", charB("id=66 x=0 y=0 width=ten height=12 xoffset=0 yoffset=2 xadvance=12"), "char needs"},
        {"missing field", charB("id=66 x=0 y=0"), "char needs"},
        {"malformed pairs", "char id=66 x\n", "malformed"},
        {"negative kerning id", "kerning first=-1 second=66 amount=-1\n", "kerning needs"},
        {"huge kerning id", "kerning first=65 second=99999999999999999999 amount=-1\n", "kerning needs"},
        {"NaN kerning", "kerning first=65 second=66 amount=nan\n", "kerning needs"},
        {"unknown line", "glyph id=1\n", "unknown line \"glyph\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = std::string("drop_") + std::to_string(&c - cases.data()) + ".fnt";
        // The good part comes first, so A and page 0 are already defined when the bad line is
        // reached.
        dvtest::writeFile(assets + "/" + file, good + c.line);
        dvtest::logLines().clear();
        auto l = Label::createWithBMFont(file, "AB");
        ASSERT_NE(l, nullptr);
        // Only A's advance of 11 counts. If a B with its advance of 12 had slipped through, the
        // width would be 23.
        EXPECT_EQ(l->getContentSize().width, 11);
        // A font with dropped lines is still usable, so the second label must succeed too, and
        // without a second log line.
        EXPECT_NE(Label::createWithBMFont(file, "A"), nullptr);  // parsed (and logged) once
        ASSERT_EQ(dvtest::logLines().size(), 1u);
        EXPECT_NE(dvtest::logLines()[0].find(file), std::string::npos) << dvtest::logLines()[0];
        EXPECT_NE(dvtest::logLines()[0].find("dropped 1 bad line"), std::string::npos) << dvtest::logLines()[0];
        EXPECT_NE(dvtest::logLines()[0].find(c.reason), std::string::npos) << dvtest::logLines()[0];
    }
}

// The first 24 bytes of a PNG (signature, IHDR length, type, width, height) and some more.
std::string pngHeader(uint32_t w, uint32_t h, const std::string& rest = std::string(8000, 'x')) {
    // The length is given explicitly because the bytes contain zeros, at which a plain C string
    // would end. It counts 8 bytes of signature, 4 of chunk length and 4 of chunk type.
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    // PNG stores its integers with the highest byte first, so the shift runs from 24 down to 0. A
    // width of 4097, or 0x1001, is written as 00 00 10 01.
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xff));
    return s + "\x08\x06\0\0\0" + rest;
}

TEST_F(Resources, BrokenPicturesGiveNullAndOneLogLine) {
    // The rows below spell out 4096 in their expected messages and use 4097 as the first size
    // refused, so they depend on this limit.
    EXPECT_EQ(Texture2D::getMaxSize(), 4096);  // the software renderer sets no smaller limit
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The size rows carry no real picture, only a header that claims one, so the refusal must come
    // from the claimed numbers. A width of 2^31 is one more than PNG allows and 0 is not allowed
    // either; both count as impossible rather than too large. The JPEG bytes need an explicit
    // length because of the zeros among them.
    std::vector<Case> cases = {
        {"cut after the signature", "\x89PNG\r\n\x1a\nnot really", "IHDR"},
        {"empty", "", "empty file"},
        {"claims 16795x20363", pngHeader(16795, 20363), "16795x20363 is larger than the largest texture (4096x4096)"},
        {"claims 4097x1", pngHeader(4097, 1), "4097x1 is larger"},
        {"claims 2^31 wide", pngHeader(0x80000000u, 1), "impossible size"},
        {"claims 0 high", pngHeader(1, 0), "impossible size"},
        {"valid header, no data", pngHeader(8, 8, ""), "Texture2D"},
        {"JPEG under a .png name", std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + std::string(100, '\0'),
         "not a PNG file"},
        {"GIF under a .png name", "GIF89a\x01\0\x01\0\0\0\0;", "not a PNG file"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = "broken_" + std::to_string(&c - cases.data()) + ".png";
        dvtest::writeFile(assets + "/" + file, c.bytes);
        dvtest::logLines().clear();
        // The sprite and the texture cache are asked in turn for the same file. A single log line
        // for both shows that the refusal is remembered for the file, whichever way it is
        // requested.
        EXPECT_EQ(Sprite::create(file), nullptr);
        EXPECT_EQ(TextureCache::getInstance()->addImage(file), nullptr);  // refused once, logged once
        ASSERT_EQ(dvtest::logLines().size(), 1u);
        EXPECT_NE(dvtest::logLines()[0].find(file), std::string::npos) << dvtest::logLines()[0];
        EXPECT_NE(dvtest::logLines()[0].find(c.reason), std::string::npos) << dvtest::logLines()[0];
    }
    // An absent file is handled like a broken one: null and a log line that names it, not a crash.
    EXPECT_EQ(Sprite::create("absent.png"), nullptr);
    EXPECT_TRUE(dvtest::logContains("absent.png"));
    EXPECT_EQ(TextureCache::getInstance()->addImage("absent.png"), nullptr);

    // The largest picture still loads; one pixel more on a side is refused from its header.
    dvtest::writeSolidPng(assets + "/wide.png", 4096, 1, {255, 255, 255, 255});
    // Unlike the made-up headers above, this is a complete picture that differs from the accepted
    // one only by a single pixel of width.
    dvtest::writeSolidPng(assets + "/wider.png", 4097, 1, {255, 255, 255, 255});
    ASSERT_NE(TextureCache::getInstance()->addImage("wide.png"), nullptr);
    EXPECT_EQ(TextureCache::getInstance()->addImage("wide.png")->getPixelsWide(), 4096);
    EXPECT_EQ(TextureCache::getInstance()->addImage("wider.png"), nullptr);
    EXPECT_TRUE(dvtest::logContains("4097x1 is larger"));
}

TEST_F(Resources, SettingsSurviveARestart) {
    auto* u = UserDefault::getInstance();
    // The second argument is the answer for a key that has no stored value, so these two lines
    // also show that the test starts without saved settings.
    EXPECT_EQ(u->getIntegerForKey("bestlevel", 1), 1);
    EXPECT_TRUE(u->getBoolForKey("runatfirsttime", true));
    u->setIntegerForKey("bestlevel", 3);
    u->setBoolForKey("runatfirsttime", false);
    // The values have to be flushed before the stop, since the test is about what reaches the
    // file.
    ASSERT_TRUE(u->flush());
    stop();  // a new process, as far as the engine can tell
    start();
    // The defaults passed here differ from the stored values, 1 against 3 and true against false,
    // so a setting that was lost would show. The pointer from before the restart is still used, so
    // the object must outlive stop and start.
    EXPECT_EQ(u->getIntegerForKey("bestlevel", 1), 3);
    EXPECT_FALSE(u->getBoolForKey("runatfirsttime", true));
    EXPECT_TRUE(std::filesystem::exists(writable + "/" + UserDefault::kFileName));

    // A damaged file gives defaults and a log line, and the next flush repairs it.
    stop();
    // The file is damaged while the engine is stopped, so the next start finds it in that state.
    dvtest::writeFile(writable + "/" + UserDefault::kFileName, "garbage\n");
    start();
    // The log is cleared after the start and before the first read, so the line expected below
    // must come from that read: the file is looked at only when a value is asked for.
    dvtest::logLines().clear();
    EXPECT_EQ(u->getIntegerForKey("bestlevel", 1), 1);
    EXPECT_FALSE(dvtest::logLines().empty());
    u->setIntegerForKey("bestlevel", 2);
    ASSERT_TRUE(u->flush());
    // Reloading replaces the values in memory with those in the file, so the 2 below proves that
    // the flush wrote a file that can be read again.
    u->reload();
    EXPECT_EQ(u->getIntegerForKey("bestlevel", 1), 2);
}

TEST_F(Resources, HeadlessSoundEffectsAreLoggedOnly) {
    // 0.1 s of 8-bit mono silence at 8 kHz (the engine checks a WAV's header before it plays).
    const char header[] =
        "RIFF\x44\x03\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x20\x03\0\0";
    // The size minus one drops the literal's closing zero but keeps the zeros inside the header.
    // At 8000 one-byte samples a second, 0.1 s is 800 bytes, and 0x80 is the middle of the
    // unsigned 8-bit range, which is silence.
    dvtest::writeFile(assets + "/tap.wav", std::string(header, sizeof header - 1) + std::string(800, '\x80'));
    auto* a = AudioEngine::getInstance();
    a->preloadEffect("tap.wav");
    a->preloadEffect("absent.wav");
    EXPECT_TRUE(dvtest::logContains("absent.wav"));
    a->setEffectsVolume(0.5f);
    // An exact comparison is fine here, because 0.5 has an exact float representation.
    EXPECT_EQ(a->getEffectsVolume(), 0.5f);
    dvtest::logLines().clear();
    a->playEffect("tap.wav", false, 1.0f, 0.0f, 1.0f);
    // The whole log is compared, so playing a sound must add this one line and nothing else. The
    // lines from preloading were cleared just before.
    EXPECT_EQ(dvtest::logLines(), (std::vector<std::string>{"sound tap.wav"}));
}

TEST_F(Resources, BitmapLabelsDrawTheirGlyphsInTheirColour) {
    auto scene = Scene::create();
    auto l = Label::createWithBMFont("font.fnt", "AAAA");
    ASSERT_NE(l, nullptr);
    // The colour is multiplied with the white page, which leaves red at 255 and takes green to 0.
    l->setColor({255, 0, 0});
    l->setScale(4);
    // This is the middle of the 640 x 1136 design area, which is why the pixel is read at half the
    // screenshot's width and height.
    l->setPosition(320, 568);
    scene->addChild(l);
    Director::getInstance()->runWithScene(scene);
    frames(1);
    ASSERT_TRUE(rt->saveScreenshot(writable + "/label.png"));
    int w, h;
    std::vector<uint8_t> shot = dvtest::readPng(writable + "/label.png", w, h);
    ASSERT_FALSE(shot.empty());
    // The centre of the label lies inside a glyph (the page is white): red on black.
    Color4B c = dvtest::pixel(shot, w, w / 2, h / 2);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    // A corner far from the label must stay black; otherwise a screen that was red all over would
    // pass as well.
    EXPECT_EQ(dvtest::pixel(shot, w, 10, 10).r, 0);
}

// The decoded pixels of a picture go once the backend holds it; a later backend (a new
// Runtime) gets them decoded again from the file.
TEST_F(Resources, PicturesLetTheirPixelsGoOnceUploaded) {
    Ptr<Texture2D> tex = Texture2D::createWithFile("sheet.png");
    Ptr<Texture2D> kept = Texture2D::createWithFile("old.png");
    ASSERT_NE(tex, nullptr);
    ASSERT_NE(kept, nullptr);
    // This has to be set before the first draw, because that draw uploads the picture and would
    // let its pixels go.
    kept->setKeepPixels(true);
    // Draws the texture alone in a new scene and returns a pixel from its left half. The sprite
    // spans x = 64 to 576, and w / 4 stands for x = 160, well inside the red part that ends at
    // 320. The checks inside are EXPECT because ASSERT returns without a value, which a lambda
    // returning a colour cannot do.
    auto leftOfCentre = [&](Texture2D* t) {
        auto scene = Scene::create();
        auto sprite = Sprite::createWithTexture(t);
        sprite->setScale(8);  // 512 x 256 design units about the centre
        sprite->setPosition(320, 568);
        scene->addChild(sprite);
        Director::getInstance()->replaceScene(scene);
        frames(1);
        EXPECT_TRUE(rt->saveScreenshot(writable + "/sprite.png"));
        int w, h;
        const std::vector<uint8_t> px = dvtest::readPng(writable + "/sprite.png", w, h);
        return px.empty() ? Color4B{} : dvtest::pixel(px, w, w / 4, h / 2);
    };
    // Before any draw the decoded picture is still in memory: 64 * 32 pixels of 4 bytes, 8192 in
    // all.
    EXPECT_EQ(tex->getPixels().size(), 64u * 32 * 4);
    EXPECT_EQ(leftOfCentre(tex.get()).r, 255);
    // The draw just above is what released the pixels. The other texture goes through the same
    // draw and keeps all of its bytes.
    EXPECT_TRUE(tex->getPixels().empty());
    EXPECT_EQ(leftOfCentre(kept.get()).r, 255);
    EXPECT_EQ(kept->getPixels().size(), 64u * 32 * 4);

    stop();
    start();
    // The texture object outlives the restart through its Ptr but has no pixels left, so red can
    // only appear here if the file was decoded again.
    EXPECT_EQ(leftOfCentre(tex.get()).r, 255);
    EXPECT_EQ(leftOfCentre(tex.get()).b, 0);
}

// A lost GPU context: once the backend has started its renderer again, every texture is
// made anew at its next draw — a picture decoded again from its asset file (here changed on
// disk, so the new colour shows it was read again), a texture of pixels from its kept pixels.
TEST_F(Resources, TexturesAreMadeAgainAfterTheRendererRestarted) {
    Texture2D* picture = TextureCache::getInstance()->addImage("sheet.png");
    std::vector<uint8_t> green(4 * 4 * 4);
    // Sets green and alpha to 255 in each pixel and leaves red and blue at 0.
    for (size_t i = 0; i < green.size(); i += 4) green[i + 1] = green[i + 3] = 255;
    Texture2D* made = TextureCache::getInstance()->addImageFromPixels("green", 4, 4, green.data());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(made, nullptr);
    auto scene = Scene::create();
    auto left = Sprite::createWithTexture(picture);
    // At scale 4 the picture spans x = 72 to 328, with red up to 200. The square spans 460 to 540,
    // so the two do not overlap.
    left->setScale(4);
    left->setPosition(200, 568);
    auto right = Sprite::createWithTexture(made);
    right->setScale(20);
    right->setPosition(500, 568);
    scene->addChild(left);
    scene->addChild(right);
    Director::getInstance()->runWithScene(scene);
    // Runs one frame and reads both sprites from the same screenshot. The points are given in
    // design units and scaled by w / 640: x = 180 lies in the red half and x = 500 is the centre
    // of the square.
    auto colours = [&] {
        frames(1);
        EXPECT_TRUE(rt->saveScreenshot(writable + "/restart.png"));
        int w, h;
        const std::vector<uint8_t> px = dvtest::readPng(writable + "/restart.png", w, h);
        // The picture's red half (left of the sprite's centre) and the green square.
        return std::pair{dvtest::pixel(px, w, w * 180 / 640, h / 2), dvtest::pixel(px, w, w * 500 / 640, h / 2)};
    };
    auto [before, square] = colours();
    EXPECT_EQ(before.r, 255);
    EXPECT_EQ(square.g, 255);

    // The file now has white where red was; the uploaded texture still shows red...
    std::vector<uint8_t> white(64 * 32 * 4, 255);
    dvtest::writePng(assets + "/sheet.png", 64, 32, white);
    // The small move makes this a changed scene, so the frame is drawn with new content while the
    // sampled point at 180 stays inside the left half, which now ends at 201.
    left->setPosition(201, 568);
    // Blue tells the two pictures apart, since red is 255 in both the old red and the new white.
    EXPECT_EQ(colours().first.b, 0);
    // ...until the renderer starts again: then the picture is read from its file again.
    rt->rendererRestarted();
    auto [after, squareAfter] = colours();
    EXPECT_EQ(after.b, 255);
    // The square has no file to be read from, so it can only come back from the pixels its texture
    // kept.
    EXPECT_EQ(squareAfter.g, 255);
    EXPECT_EQ(squareAfter.r, 0);
}

// A picture file that changed under a cached texture (a page first has a part of a font page,
// then all of it): reloadImage reads it again into the same texture, which every sprite
// drawing it shows from the next frame. A file of another size, or one no texture was made
// from, changes nothing.
TEST_F(Resources, CachedPicturesReadTheirChangedFileAgain) {
    struct Case {
        const char* name;
        const char* reload;  // the name given to reloadImage
        int width, height;   // of the new file
        bool read;           // reloadImage's answer, and the new colour shows
        const char* line;    // the log line, if any
    };
    // Reloading succeeds only for a cached picture whose file still has the same size. In the last
    // row old.png exists on disk but is not in the cache, so it is refused without a log line even
    // though sheet.png has changed.
    const Case cases[] = {
        {"SameSize", "sheet.png", 64, 32, true, nullptr},
        {"OtherSize", "sheet.png", 32, 32, false, "is now 32x32, not 64x32"},
        {"NotCached", "old.png", 64, 32, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, addImage would return the texture from the previous row, already blue
        // after "SameSize", instead of reading the red file written below.
        TextureCache::getInstance()->removeAllTextures();
        std::vector<uint8_t> red(64 * 32 * 4, 0);
        for (size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
        dvtest::writePng(assets + "/sheet.png", 64, 32, red);
        Texture2D* picture = TextureCache::getInstance()->addImage("sheet.png");
        ASSERT_NE(picture, nullptr);
        auto scene = Scene::create();
        auto sprite = Sprite::createWithTexture(picture);
        sprite->setScale(4);
        sprite->setPosition(320, 568);
        scene->addChild(sprite);
        Director::getInstance()->replaceScene(scene);
        auto centre = [&] {
            frames(1);
            EXPECT_TRUE(rt->saveScreenshot(writable + "/reload.png"));
            int w, h;
            const std::vector<uint8_t> px = dvtest::readPng(writable + "/reload.png", w, h);
            return px.empty() ? Color4B{} : dvtest::pixel(px, w, w / 2, h / 2);
        };
        EXPECT_EQ(centre().r, 255);
        // With the pixels gone, the new colour cannot come from a copy in memory; the reload has
        // to read the file.
        EXPECT_TRUE(picture->getPixels().empty());  // uploaded and let go

        std::vector<uint8_t> blue(static_cast<size_t>(c.width) * c.height * 4, 0);
        for (size_t i = 0; i < blue.size(); i += 4) blue[i + 2] = blue[i + 3] = 255;
        // The file changes in every row, also where the reload is refused, so a picture that is
        // still red shows that the refusal left the texture alone.
        dvtest::writePng(assets + "/sheet.png", c.width, c.height, blue);
        const size_t linesBefore = dvtest::logLines().size();
        EXPECT_EQ(TextureCache::getInstance()->reloadImage(c.reload), c.read);
        // The pointer must be the same as before, because the sprite still holds it and nobody
        // gives it a new texture.
        EXPECT_EQ(TextureCache::getInstance()->addImage("sheet.png"), picture);  // the same texture
        const Color4B after = centre();
        EXPECT_EQ(after.b, c.read ? 255 : 0);
        EXPECT_EQ(after.r, c.read ? 0 : 255);
        // Only lines added since the reload are looked at, including those from the frame drawn
        // after it, so that frame must be silent too.
        const std::vector<std::string> lines(dvtest::logLines().begin() + static_cast<long>(linesBefore),
                                             dvtest::logLines().end());
        if (c.line) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
        } else {
            // Neither a successful reload nor a name that is not cached is worth a log line.
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST_F(Resources, HeadlessPlatformQuits) {
    EXPECT_TRUE(platform::isHeadless());
    // The request goes to the platform and is read back from the runtime, which shows that the two
    // are connected.
    platform::requestQuit();
    EXPECT_TRUE(rt->quitRequested());
}

TEST_F(Resources, WritablePathEndsWithASlashAndIsCreated) {
    std::string p = FileUtils::getInstance()->getWritablePath();
    // Callers can append a file name directly to this path, so the slash is part of the promise.
    EXPECT_EQ(p.back(), '/');
    EXPECT_TRUE(std::filesystem::is_directory(p));
    EXPECT_TRUE(FileUtils::getInstance()->isFileExist("font.fnt"));
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist("nothing.here"));
}

}  // namespace
