// Damaged assets in a whole scripted run of the app: each case copies the generated assets,
// damages one file, and plays the whole first-launch script (level 1 won, the overlay, share,
// replay, next level, the back key) headless. The run must end normally and stay within a
// few hundred MB, and its log must be that of the undamaged run plus exactly one line, the
// one naming the damaged file, however often the file is used (a sheet lacking frames
// gets one line for each frame it lacks): the same wins, losses and screens, and no
// follow-on lines. A sound that cannot play loses its "sound FILE" lines.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The first 24 bytes of a PNG claiming w x h, then filler: a few KB that would decode huge.
std::string pngClaiming(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<char>((v >> shift) & 0xff));
    return s + std::string("\x08\x06\0\0\0", 5) + std::string(8000, '\x55');
}

// The first match of `pattern` replaced by `to`.
std::string replaceFirst(const std::string& text, const std::string& pattern, const std::string& to) {
    const std::regex re(pattern);
    EXPECT_TRUE(std::regex_search(text, re)) << "no \"" << pattern << "\" to damage";
    return std::regex_replace(text, re, to, std::regex_constants::format_first_only);
}

// An Ogg Vorbis file of `seconds` at 44.1 kHz as its pages declare it: the identification
// header's page and a last page with its granule position (no audio: nothing decodes it).
std::string oggDeclaring(uint64_t seconds) {
    auto le = [](std::string& s, uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) s.push_back(i < 8 ? static_cast<char>((v >> (8 * i)) & 0xff) : 0);
    };
    auto page = [&](uint8_t flags, uint64_t granule, const std::string& packet) {
        std::string p("OggS\0", 5);
        p.push_back(static_cast<char>(flags));
        le(p, granule, 8);
        le(p, 1, 4);  // serial
        le(p, 0, 8);  // sequence, checksum
        p.push_back(1);
        p.push_back(static_cast<char>(packet.size()));
        return p + packet;
    };
    std::string ident("\x01vorbis", 7);
    le(ident, 0, 4);
    ident.push_back(2);
    le(ident, 44100, 4);
    le(ident, 0, 12);
    ident += "\xb8\x01";
    return page(2, 0, ident) + page(4, 44100 * seconds, std::string(64, '\0'));
}

struct Damage {
    const char* name;                                       // test name
    const char* file;                                       // asset damaged
    std::function<std::string(const std::string&)> damage;  // original bytes -> damaged bytes
    const char* reason;                                     // part of the one log line
    std::uintmax_t growTo = 0;                              // then made this long (sparse), if set
    std::vector<std::string> lost = {};  // lines of the undamaged run this one rightly lacks, in a row
    bool removed = false;                // the file is taken away instead
    bool silenced = false;               // a sound that no longer plays: its "sound FILE" lines go
    const char* named = nullptr;         // what the run's new lines name, when not the file
    size_t lines = 1;                    // how many new lines there are
};

const std::vector<Damage>& damages() {  // NOLINT(readability-function-size): a table of cases, one a damage
    static const std::vector<Damage> all = {
        {"FontCharOnPage1e10", "defaultfont.fnt",
         [](const std::string& s) {
             return s + "char id=9731 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4 page=1e10\n";
         },
         "dropped 1 bad line"},
        {"FontCharId2To32", "defaultfont.fnt",
         [](const std::string& s) { return replaceFirst(s, "char id=65 ", "char id=4294967361 "); },
         "dropped 1 bad line"},
        {"FontNegativeKerning", "defaultfont.fnt",
         [](const std::string& s) { return s + "kerning first=-1 second=99999999999 amount=-2\n"; },
         "dropped 1 bad line"},
        {"FontEmpty", "defaultfont.fnt", [](const std::string&) { return std::string(); }, "no common line"},
        {"TextButtonFontEmpty", "Marker Felt.ttf", [](const std::string&) { return std::string(); },
         "the file is empty"},
        {"TextButtonFontCutAt1KB", "Marker Felt.ttf", [](const std::string& s) { return s.substr(0, 1024); },
         "not a font FreeType can read"},
        {"TextButtonFontCutInHalf", "Marker Felt.ttf", [](const std::string& s) { return s.substr(0, s.size() / 2); },
         "not a font FreeType can read"},
        {"FontPageHuge", "defaultfont.png", [](const std::string&) { return pngClaiming(16795, 20363); },
         "16795x20363 is larger than the largest texture"},
        {"SheetNaNFrame", "img_char_frame_sheet.plist",
         [](const std::string& s) {
             return replaceFirst(s, R"(<key>frame</key>\s*<string>\{\{[0-9.]+,)", "<key>frame</key><string>{{nan,");
         },
         "no valid frame"},
        {"SheetInfiniteOffset", "img_char_frame_sheet.plist",
         [](const std::string& s) {
             return replaceFirst(s, R"(<key>offset</key>\s*<string>\{[^,]+,)", "<key>offset</key><string>{inf,");
         },
         "malformed offset"},
        {"SheetFormat1e10", "img_char_frame_sheet.plist",
         [](const std::string& s) {
             return replaceFirst(s, R"(<key>format</key>\s*<integer>[^<]*</integer>)",
                                 "<key>format</key><integer>1e10</integer>");
         },
         "unknown format 1e10"},
        {"SheetPictureIsAJpeg", "img_char_frame_sheet.png",
         [](const std::string&) { return std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + std::string(4000, '\0'); },
         "not a PNG file"},
        {"BackgroundClaims16795x20363", "bg_pattern_1.png",
         [](const std::string&) { return pngClaiming(16795, 20363); }, "is larger than the largest texture"},
        {"GuidePointerIsAJpeg", "img_point_to_guide.png",
         [](const std::string&) { return std::string("\xff\xd8\xff\xe0\0\x10JFIF\0", 11) + std::string(4000, '\0'); },
         "not a PNG file"},
        {"LevelPictureEmpty", "img_lv_item_1.png", [](const std::string&) { return std::string(); }, "empty file"},
        // With no share button the tap on it shares nothing.
        {"ShareButtonCutShort",
         "btn_share.png",
         [](const std::string& s) { return s.substr(0, s.size() / 2); },
         "damaged PNG",
         0,
         {"onShareMenu", "sound tap.wav", "host showShareImagePath <settings>/Dravolin_Score.jpg"}},
        {"OverlayPictureIsAGif", "gameover_button_bg.png",
         [](const std::string&) { return std::string("GIF89a\x01\0\x01\0\0\0\0;", 13); }, "not a PNG file"},
        {"PictureOf80MiB", "img_year2018.png", [](const std::string& s) { return s; }, "larger than 64 MiB",
         std::uintmax_t{80} << 20},
        {"FontOf80MiB", "defaultfont.fnt", [](const std::string& s) { return s; }, "larger than 64 MiB",
         std::uintmax_t{80} << 20},
        // Every glyph outside its 512 x 328 page: the bitmap-font texts are empty, with one line.
        {"FontGlyphsOutsideTheirPage", "defaultfont.fnt",
         [](const std::string& s) {
             return std::regex_replace(s, std::regex(R"(x=\d+ +y=\d+ +width=\d+ +height=\d+)"),
                                       "x=4096 y=4096 width=4096 height=4096");
         },
         "outside their page"},
        // A damaged 1,508-byte font that asked FreeType for glyphs of up to 34,079 x 59,770 pixels.
        {"TextButtonFontAsksForHugeGlyphs", "Marker Felt.ttf",
         [](const std::string&) { return readAll(DRAVOLIN_TTF_CRASHERS "/ttf_1508_bytes.ttf"); }, "over the bound of"},
        // A sheet whose frames are named otherwise: one line per missing frame, not per use.
        {"SheetLacksTwoFrames",
         "img_char_frame_sheet.plist",
         [](const std::string& s) {
             return replaceFirst(replaceFirst(s, "<key>white</key>", "<key>whitish</key>"), "<key>lv1</key>",
                                 "<key>lvl1</key>");
         },
         "unknown sprite frame",
         0,
         {},
         false,
         false,
         "unknown sprite frame",
         2},
        {"SoundOf80MiB",
         "jump.wav",
         [](const std::string& s) { return s; },
         "larger than 64 MiB",
         std::uintmax_t{80} << 20,
         {},
         false,
         true},
        {"SoundIsA20MinuteOgg",
         "tap.wav",
         [](const std::string&) { return oggDeclaring(1200); },
         "lasts 1200.0 s, longer than the 10.0 s of a sound effect",
         0,
         {},
         false,
         true},
        {"SoundCutInHalf", "tap.wav", [](const std::string& s) { return s.substr(0, s.size() / 2); }, "is cut short"},
        {"SoundMissing", "tap.wav", [](const std::string& s) { return s; }, "not found", 0, {}, true, true},
        // The dialogs draw plain discs without their buttons; only the start-up says so.
        {"DialogYesButtonMissing",
         "btn_yes.png",
         [](const std::string& s) { return s; },
         "",
         0,
         {},
         true,
         false,
         nullptr,
         0},
        {"DialogNoButtonMissing",
         "btn_no.png",
         [](const std::string& s) { return s; },
         "",
         0,
         {},
         true,
         false,
         nullptr,
         0},
    };
    return all;
}

struct GameRun {
    bool exited = false;
    int status = 0;  // the exit status, or the signal
    long maxRssKb = 0;
    std::vector<std::string> lines;  // the log, the settings directory written as <settings>
    std::string output;
};

// The whole script, headless, on the assets of `dir`/assets, settings in `dir`/settings.
GameRun runWholeGame(const fs::path& dir) {
    GameRun run;
    const fs::path log = dir / "run.log";
    const std::string script = DRAVOLIN_WHOLE_GAME_SCRIPT, settings = (dir / "settings").string(),
                      assets = (dir / "assets").string(), app = DRAVOLIN_APP;
    std::vector<std::string> args = {app, "--headless", "--script", script, "--settings", settings, "--assets", assets};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, app.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << app;
    if (spawned != 0) return run;
    int status = 0;
    struct rusage usage {};
    EXPECT_EQ(wait4(pid, &status, 0, &usage), pid);
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    run.maxRssKb = usage.ru_maxrss;
    run.output = readAll(log);
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        for (size_t at; (at = line.find(settings)) != std::string::npos;)
            line.replace(at, settings.size(), "<settings>");
        run.lines.push_back(line);
    }
    return run;
}

// The log of the whole run on the undamaged assets, run once per test process (in a
// directory of its own: ctest runs the cases in parallel).
const std::vector<std::string>& undamagedLog() {
    static const std::vector<std::string> lines = [] {
        const fs::path dir = fs::path(DRAVOLIN_DAMAGED_TEST_DIR) / ("Undamaged-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy(DRAVOLIN_ASSET_DIR, dir / "assets", fs::copy_options::recursive);
        const GameRun run = runWholeGame(dir);
        EXPECT_TRUE(run.exited && run.status == 0) << run.output.substr(0, 4000);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        return run.lines;
    }();
    return lines;
}

class DamagedAsset : public ::testing::TestWithParam<size_t> {};

TEST_P(DamagedAsset, WholeRunEndsNormallyWithOneLogLine) {
    const Damage& d = damages()[GetParam()];
    const std::vector<std::string>& undamaged = undamagedLog();
    ASSERT_FALSE(undamaged.empty());
    const fs::path dir = fs::path(DRAVOLIN_DAMAGED_TEST_DIR) / d.name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(DRAVOLIN_ASSET_DIR, dir / "assets", fs::copy_options::recursive);
    const fs::path victim = dir / "assets" / d.file;
    if (d.removed) {
        fs::remove(victim);
    } else {
        writeAll(victim, d.damage(readAll(victim)));
        if (d.growTo) fs::resize_file(victim, d.growTo);
    }

    const GameRun run = runWholeGame(dir);
    ASSERT_TRUE(run.exited) << "killed by signal " << run.status << "\n" << run.output.substr(0, 4000);
    EXPECT_EQ(run.status, 0) << run.output.substr(0, 4000);
    // The new lines name the file (or what is named instead); a sound's own play lines
    // ("sound FILE") are the run's usual lines.
    const std::string named = d.named ? d.named : d.file, played = std::string("sound ") + d.file;
    std::vector<std::string> naming, others;
    for (const std::string& line : run.lines)
        (line != played && line.find(named) != std::string::npos ? naming : others).push_back(line);
    // A file taken away is first named by the start-up's warning about a partial folder.
    if (d.removed) {
        ASSERT_FALSE(naming.empty()) << "no warning about the missing " << d.file;
        EXPECT_NE(naming[0].find(std::string("lacks ") + d.file), std::string::npos) << naming[0];
        naming.erase(naming.begin());
    }
    ASSERT_EQ(naming.size(), d.lines) << (naming.empty() ? "no line names " + named : naming.back());
    for (const std::string& line : naming) EXPECT_NE(line.find(d.reason), std::string::npos) << line;
    // Apart from those lines, the run played and logged as the undamaged one did.
    std::vector<std::string> expected = undamaged;
    if (d.silenced) std::erase(expected, played);
    if (!d.lost.empty()) {
        const auto block = std::search(expected.begin(), expected.end(), d.lost.begin(), d.lost.end());
        ASSERT_NE(block, expected.end()) << "the undamaged run has no such lines";
        expected.erase(block, block + static_cast<std::ptrdiff_t>(d.lost.size()));
    }
    EXPECT_EQ(others, expected);
    // The largest resident size, in KB: a few hundred MB at most (the sanitizers included).
    EXPECT_LT(run.maxRssKb, 400 * 1024) << "max RSS " << run.maxRssKb / 1024 << " MB";
    RecordProperty("max_rss_kb", std::to_string(run.maxRssKb));
}

INSTANTIATE_TEST_SUITE_P(WholeGame, DamagedAsset, ::testing::Range<size_t>(0, damages().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) { return damages()[param.param].name; });

}  // namespace
