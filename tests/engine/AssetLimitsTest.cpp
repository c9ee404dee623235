// Limits on what assets may cost, and one log line a run for what is damaged or missing:
// sound files (size, format, length, cut WAVs), floods of repeated lines (unknown sprite
// frames, repeated touch-downs, sounds that cannot play), sheets and fonts of too many
// frames or glyphs, bitmap-font glyphs outside their page, and a TrueType face that asks
// for glyph bitmaps far larger than the size asked.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "../../engine/src/TrueType.h"
#include "TestSupport.h"

namespace {

using namespace dv;
using dvtest::EngineTest;

// --- sound files ------------------------------------------------------------------------

void putLe(std::string& s, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(i < 8 ? static_cast<char>((v >> (8 * i)) & 0xff) : 0);
}

// A PCM WAV whose data chunk declares `declared` bytes and holds `present` of them.
std::string wav(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t declared, uint32_t present) {
    std::string s = "RIFF";
    putLe(s, 36 + declared, 4);
    s += "WAVEfmt ";
    putLe(s, 16, 4);
    putLe(s, 1, 2);  // PCM
    putLe(s, channels, 2);
    putLe(s, rate, 4);
    putLe(s, uint64_t{rate} * channels * bits / 8, 4);
    putLe(s, channels * bits / 8, 2);
    putLe(s, bits, 2);
    s += "data";
    putLe(s, declared, 4);
    return s + std::string(present, '\x80');
}

// One Ogg page of `packets` one-segment packets (the first one `first`, the rest `filler`).
std::string oggPage(uint32_t serial, uint8_t flags, uint64_t granule, const std::string& first, int packets,
                    const std::string& filler = std::string(16, '\0')) {
    std::string s = "OggS";
    s.push_back('\0');
    s.push_back(static_cast<char>(flags));
    putLe(s, granule, 8);
    putLe(s, serial, 4);
    putLe(s, 0, 4);  // sequence
    putLe(s, 0, 4);  // checksum (not checked before decoding)
    s.push_back(static_cast<char>(packets));
    std::string body = first;
    s.push_back(static_cast<char>(first.size()));
    for (int i = 1; i < packets; ++i) {
        s.push_back(static_cast<char>(filler.size()));
        body += filler;
    }
    return s + body;
}

std::string vorbisHeader(uint32_t rate) {
    std::string h("\x01vorbis", 7);
    putLe(h, 0, 4);  // version
    h.push_back(1);  // channels
    putLe(h, rate, 4);
    putLe(h, 0, 12);      // bit rates
    h.push_back('\xb8');  // block sizes 256 / 2048
    h.push_back(1);
    return h;
}

// A Vorbis stream at 44.1 kHz: its header page, then `pages` pages of `packets` packets,
// the last one claiming `lastGranule`.
std::string ogg(uint64_t lastGranule, int pages, int packets) {
    std::string s = oggPage(7, 2, 0, vorbisHeader(44100), 1);
    for (int i = 0; i < pages; ++i)
        s += oggPage(7, i + 1 == pages ? 4 : 0, i + 1 == pages ? lastGranule : 0, std::string(16, '\0'), packets);
    return s;
}

// An Opus stream: its header page, then `pages` pages of 200 packets of `packet` bytes
// (the first its table-of-contents byte), the last page claiming `lastGranule`.
std::string opus(uint64_t lastGranule, int pages, const std::string& packet) {
    std::string head = "OpusHead";
    head += std::string("\x01\x01\0\0", 4);  // version, channels, pre-skip 0
    putLe(head, 48000, 4);
    head += std::string(3, '\0');
    std::string s = oggPage(9, 2, 0, head, 1);
    for (int i = 0; i < pages; ++i)
        s += oggPage(9, i + 1 == pages ? 4 : 0, i + 1 == pages ? lastGranule : 0, packet, 200, packet);
    return s;
}

// MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz: 417 bytes, 1152 samples (26 ms) each.
std::string mp3(int frames) {
    std::string frame("\xff\xfb\x90\x64", 4);
    frame += std::string(413, '\0');
    std::string s("ID3\x03\0\0\0\0\0\x0a", 10);
    s += std::string(10, '\0');
    for (int i = 0; i < frames; ++i) s += frame;
    return s;
}

struct SoundCase {
    const char* what;
    std::string bytes;
    std::uintmax_t growTo;  // then made this long (sparse), if set
    const char* line;       // what its one line says; null: no line
    bool plays;
};

class SoundLimits : public EngineTest {};

TEST_F(SoundLimits, EachFileIsCheckedOnceAndToldAboutInOneLine) {
    const std::vector<SoundCase> cases = {
        {"a short WAV", wav(22050, 1, 16, 8820, 8820), 0, nullptr, true},
        {"a WAV of 80 MiB", wav(44100, 2, 16, 1000, 1000), std::uintmax_t{80} << 20, "larger than 64 MiB", false},
        {"a WAV of 20 s", wav(8000, 1, 8, 160000, 160000), 0, "lasts 20.0 s, longer than the 10.0 s", false},
        {"a WAV at 1 Hz", wav(1, 1, 8, 3600, 3600), 0, "lasts 3600.0 s", false},
        {"a WAV with no sample rate", wav(0, 1, 8, 100, 100), 0, "no channels, sample rate or sample size", false},
        {"a WAV cut short", wav(22050, 1, 16, 40000, 1000), 0,
         "cut short: its data chunk declares 40000 bytes, the "
         "file holds 1000; it plays what there is",
         true},
        // The decoder allocates what the data chunk declares: a cut file is judged by that.
        {"a WAV declaring 20 s, cut to 1 s", wav(8000, 1, 8, 160000, 8000), 0, "lasts 20.0 s", false},
        {"a WAV declaring 4 GB, cut to 42 bytes", wav(44100, 1, 16, 4032375569u, 42), 0,
         "its data chunk declares 4032375569 bytes, more than the 16 MiB", false},
        {"an Ogg of 20 minutes", ogg(44100ull * 1200, 3, 4), 0, "lasts 1200.0 s", false},
        {"an Ogg whose last granule lies", ogg(44100, 40, 250), 0, "its packets hold up to", false},
        {"a short Ogg", ogg(44100, 2, 40), 0, nullptr, true},
        // 900 packets of one 10 ms frame (TOC 0x90): 9 s; 1,000 of six 20 ms frames: 120 s.
        {"an Opus of 9 s in 10 ms frames", opus(48000 * 9, 5, std::string("\x90\0\0\0", 4)), 0, nullptr, true},
        {"an Opus whose last granule lies", opus(48000, 5, std::string("\xfb\x06\0\0", 4)), 0,
         "its packets hold up to 120.1 s", false},
        {"an Ogg of another codec",
         oggPage(7, 2, 0,
                 "\x7f"
                 "FLAC" +
                     std::string(40, '\0'),
                 1),
         0, "neither Vorbis nor Opus", false},
        {"an MP3 of 20 s", mp3(766), 0, "lasts more than 10.0 s", false},
        {"a short MP3", mp3(40), 0, nullptr, true},
        {"a MIDI file", "MThd" + std::string(100, '\0'), 0, "not a WAV, Ogg or MP3 file", false},
        {"an empty file", "", 0, "the file is empty", false},
        {"a missing file", "", 0, "not found", false},
    };
    for (const SoundCase& c : cases) {
        stop();
        start();
        const std::string name = "effect.wav";
        std::filesystem::remove(assets + "/" + name);
        if (std::strcmp(c.what, "a missing file") != 0) {
            dvtest::writeFile(assets + "/" + name, c.bytes);
            if (c.growTo) std::filesystem::resize_file(assets + "/" + name, c.growTo);
        }
        dvtest::logLines().clear();
        auto* audio = AudioEngine::getInstance();
        audio->preloadEffect(name);
        for (int i = 0; i < 5; ++i) audio->playEffect(name);
        int told = 0, played = 0;
        for (const std::string& line : dvtest::logLines()) {
            if (line == "sound " + name) {
                ++played;
                continue;
            }
            ++told;
            if (c.line) {
                EXPECT_NE(line.find(c.line), std::string::npos) << c.what << ": " << line;
            }
        }
        EXPECT_EQ(told, c.line ? 1 : 0) << c.what;
        EXPECT_EQ(played, c.plays ? 5 : 0) << c.what;
    }
}

// --- floods -------------------------------------------------------------------------------

class Floods : public EngineTest {};

TEST_F(Floods, ARepeatedProblemIsToldOnceARun) {
    struct Case {
        const char* what;
        std::function<void()> repeat;  // one use of the missing or repeated thing
        const char* line;
    };
    Ptr<Sprite> sprite;
    const std::vector<Case> cases = {
        {"an unknown sprite frame made into sprites", [] { (void)Sprite::createWithSpriteFrameName("gone"); },
         "unknown sprite frame \"gone\""},
        {"an unknown sprite frame set on a sprite",
         [&] {
             if (!sprite) sprite = Sprite::create("font.png");
             sprite->setSpriteFrame("gone");
         },
         "unknown sprite frame \"gone\""},
        {"a touch pressed again and again",
         [this] {
             input::touchDown(0, {10, 10});
             frames(1);
         },
         "touch 0 is already down"},
        {"a missing sound played", [] { AudioEngine::getInstance()->playEffect("gone.wav"); },
         "sound \"gone.wav\" not found"},
    };
    dvtest::writeSolidPng(assets + "/font.png", 8, 8, {255, 255, 255, 255});
    for (const Case& c : cases) {
        stop();
        start();
        sprite.reset();
        Director::getInstance()->runWithScene(Scene::create());
        frames(1);
        dvtest::logLines().clear();
        for (int i = 0; i < 300; ++i) c.repeat();
        ASSERT_EQ(dvtest::logLines().size(), 1u) << c.what;
        EXPECT_NE(dvtest::logLines()[0].find(c.line), std::string::npos) << c.what << ": " << dvtest::logLines()[0];
        // A new run tells it again.
        stop();
        start();
        sprite.reset();
        Director::getInstance()->runWithScene(Scene::create());
        frames(1);
        dvtest::logLines().clear();
        c.repeat();
        c.repeat();
        EXPECT_EQ(dvtest::logLines().size(), 1u) << c.what << " in the next run";
    }
    sprite.reset();
}

// A sheet of `frames` frames of 1 x 1 pixel, and a font of `glyphs` glyphs.
std::string sheetOf(size_t frames) {
    std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (size_t i = 0; i < frames; ++i)
        s += "<key>f" + std::to_string(i) + "</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>";
    return s +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
           "<key>textureFileName</key><string>font.png</string></dict></dict></plist>";
}
std::string fontOf(size_t glyphs) {
    std::string s = "common lineHeight=8 base=6 pages=1\npage id=0 file=\"font.png\"\n";
    for (size_t i = 0; i < glyphs; ++i)
        s += "char id=" + std::to_string(i) + " x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0\n";
    return s;
}

TEST_F(Floods, SheetsAndFontsHoldAtMostTheirLimit) {
    dvtest::writeSolidPng(assets + "/font.png", 8, 8, {255, 255, 255, 255});
    struct Case {
        const char* file;
        std::string text;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"full.plist", sheetOf(SpriteFrameCache::kMaxFrames), true},
        {"over.plist", sheetOf(SpriteFrameCache::kMaxFrames + 1), false},
        {"far-over.plist", sheetOf(20000), false},  // refused before it is parsed
        {"full.fnt", fontOf(65536), true},
        {"over.fnt", fontOf(65537), false},
    };
    for (const Case& c : cases) {
        dvtest::writeFile(assets + "/" + c.file, c.text);
        dvtest::logLines().clear();
        const bool sheet = std::string(c.file).ends_with(".plist");
        for (int i = 0; i < 3; ++i) {
            const bool loaded = sheet ? SpriteFrameCache::getInstance()->addSpriteFramesWithFile(c.file)
                                      : Label::createWithBMFont(c.file, "A") != nullptr;
            EXPECT_EQ(loaded, c.loads) << c.file;
        }
        if (c.loads) {
            EXPECT_TRUE(dvtest::logLines().empty()) << c.file << ": " << dvtest::logLines()[0];
        } else {
            ASSERT_EQ(dvtest::logLines().size(), 1u) << c.file;
            EXPECT_NE(dvtest::logLines()[0].find(sheet ? "more than 4096 frames" : "more than 65536 glyphs"),
                      std::string::npos)
                << dvtest::logLines()[0];
        }
    }
}

// --- fonts --------------------------------------------------------------------------------

class FontLimits : public EngineTest {};

// Glyphs whose rectangle does not lie inside their 16 x 16 page are dropped with one line
// for the font; the others still draw.
TEST_F(FontLimits, BitmapGlyphsOutsideTheirPageAreDroppedWithOneLine) {
    dvtest::writeSolidPng(assets + "/page.png", 16, 16, {255, 255, 255, 255});
    const std::string head = "common lineHeight=8 base=6 pages=1\npage id=0 file=\"page.png\"\n";
    auto glyph = [](char id, int x, int y, int w, int h) {
        return "char id=" + std::to_string(static_cast<int>(id)) + " x=" + std::to_string(x) +
               " y=" + std::to_string(y) + " width=" + std::to_string(w) + " height=" + std::to_string(h) +
               " xoffset=0 yoffset=0 xadvance=5 page=0\n";
    };
    dvtest::writeFile(assets + "/page.fnt", head + glyph('A', 0, 0, 4, 4) + glyph('B', 12, 12, 4, 4) +
                                                glyph('C', 4096, 4096, 4096, 4096) + glyph('D', 14, 0, 4, 4) +
                                                glyph('E', 0, 13, 4, 4));
    dvtest::logLines().clear();
    for (int i = 0; i < 3; ++i) {
        auto inside = Label::createWithBMFont("page.fnt", "AB");
        ASSERT_NE(inside, nullptr);
        EXPECT_FLOAT_EQ(inside->getContentSize().width, 10);
        auto outside = Label::createWithBMFont("page.fnt", "ACDE");
        ASSERT_NE(outside, nullptr);
        // C, D and E draw nothing and advance nothing: only A is left.
        EXPECT_FLOAT_EQ(outside->getContentSize().width, 5);
    }
    ASSERT_EQ(dvtest::logLines().size(), 1u);
    EXPECT_NE(dvtest::logLines()[0].find("\"page.fnt\": dropped 3 glyph(s) outside their page (the first: char 67)"),
              std::string::npos)
        << dvtest::logLines()[0];
}

std::vector<unsigned char> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A damaged 1,508-byte font (found by the TrueType fuzz target) asked FreeType for glyph
// bitmaps of up to 34,079 x 59,770 pixels at label sizes. Rendered at every size a label
// uses, it is refused before any glyph over 4 x the size asked is rendered.
TEST_F(FontLimits, AFaceAskingForHugeGlyphsIsRefusedBeforeRendering) {
    const std::vector<unsigned char> damaged = bytesOf(DV_TTF_CRASHERS "/ttf_1508_bytes.ttf");
    ASSERT_EQ(damaged.size(), 1508u);
    for (int px = 8; px <= 64; ++px) {
        std::string error;
        auto face = TrueTypeFace::open(damaged, error);
        ASSERT_NE(face, nullptr) << error;
        TrueTypeLine line;
        const std::vector<uint32_t> text = {'Q', 'u', 'i', 't', ' ', 'Y', 'e', 's'};
        const bool drawn = face->render(text, static_cast<float>(px), line, error);
        const int bound = 4 * px;  // 4 x the size asked, each direction
        EXPECT_LE(face->asked().glyphWidth, bound) << px;
        EXPECT_LE(face->asked().glyphHeight, bound) << px;
        EXPECT_LE(face->asked().renderAllocation, static_cast<size_t>(bound + 4) * bound) << px;
        if (!drawn) {
            EXPECT_TRUE(face->refused()) << px << ": " << error;
            EXPECT_NE(error.find("over the bound of " + std::to_string(bound)), std::string::npos) << error;
        }
    }
    // As the text buttons' font: one line, and labels without text.
    dvtest::writeFile(assets + "/damaged.ttf", std::string(damaged.begin(), damaged.end()));
    dvtest::logLines().clear();
    for (float size : {12.0f, 18.0f, 25.0f, 40.0f}) {
        auto label = Label::createWithTTF("Quit", "damaged.ttf", size);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getTextTexture(), nullptr);
        EXPECT_GT(label->getContentSize().width, 0);
    }
    ASSERT_EQ(dvtest::logLines().size(), 1u);
    EXPECT_NE(dvtest::logLines()[0].find("\"damaged.ttf\" is unusable"), std::string::npos) << dvtest::logLines()[0];
}

// A sound font is held to the same bound and draws as before.
TEST_F(FontLimits, ASoundFaceRendersWithinTheBound) {
    for (int px : {12, 24, 48}) {
        std::string error;
        auto face = TrueTypeFace::open(bytesOf("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), error);
        ASSERT_NE(face, nullptr) << error;
        TrueTypeLine line;
        ASSERT_TRUE(face->render({'W', 'g', 'j', '@', 0xE9}, static_cast<float>(px), line, error)) << error;
        EXPECT_FALSE(face->refused());
        EXPECT_GT(face->asked().glyphWidth, 0);
        EXPECT_LE(face->asked().glyphHeight, px * 2) << px;
    }
}

}  // namespace
