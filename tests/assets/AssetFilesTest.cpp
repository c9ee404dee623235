// Checks the generated asset folder: every file the game asks for by name is there and is
// well-formed (pictures decode, the sprite sheet's plist describes the five frames inside its
// texture, the bitmap font covers printable ASCII, the sounds are short, clean and normalised).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <stb_image.h>

#include "GameAssets.h"

namespace fs = std::filesystem;

namespace {

using asset_test::gameAssets;

// The folder comes from the build as a macro; every asset path in these tests is built from it.
const fs::path kDir = DRAVOLIN_ASSET_DIR;

// Binary mode keeps the bytes exact, which the WAV reader's size checks depend on. A file that
// can't be opened yields an empty string, and the plist and WAV readers then reject that text
// instead of failing here.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Pixels are stored row by row from the top, four bytes each in the order red, green, blue, alpha.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    // There is no bounds check, so the caller must keep x and y inside the picture. With width 8,
    // at(3, 2) points at byte (2 * 8 + 3) * 4 = 76. The cast makes the product a size_t before it
    // can overflow an int.
    const std::uint8_t* at(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

std::optional<Picture> decode(const fs::path& path) {
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so the tests can index
    // alpha at offset 3 in any picture; n receives the file's own channel count and is not used.
    // The deleter frees the decoder's buffer on both return paths.
    std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(path.c_str(), &w, &h, &n, 4), stbi_image_free);
    if (!data) return std::nullopt;
    Picture p{w, h, {}};
    p.rgba.assign(data.get(), data.get() + static_cast<std::size_t>(w) * h * 4);
    return p;
}

// ---- a small XML property-list reader (dict, key, string, integer, true, false) ----

struct PlistValue {
    // The kind says which of the fields below carries the value. An Integer stays as text and is
    // not converted.
    enum Kind { String, Integer, Bool, Dict } kind = String;
    std::string text;
    bool flag = false;
    std::map<std::string, PlistValue> dict;
};

class PlistReader {
public:
    explicit PlistReader(std::string text) : s_(std::move(text)) {}

    // Searching for the plist element first skips the XML declaration and any DOCTYPE. Reading
    // starts just after that tag's closing bracket, so its attributes don't matter, and what
    // follows the first value is not looked at.
    std::optional<PlistValue> root() {
        std::size_t p = s_.find("<plist");
        if (p == std::string::npos) return std::nullopt;
        pos_ = s_.find('>', p);
        if (pos_ == std::string::npos) return std::nullopt;
        ++pos_;
        return value();
    }

private:
    // Returns what stands between the next pair of angle brackets, so "<true/>" gives "true/" and
    // "</dict>" gives "/dict". Text in front of the tag, such as indentation, is skipped. When no
    // tag is left the result is empty, which value() matches with nothing and so treats as an
    // error.
    std::string nextTag() {
        std::size_t open = s_.find('<', pos_);
        if (open == std::string::npos) return "";
        std::size_t close = s_.find('>', open);
        if (close == std::string::npos) return "";
        pos_ = close + 1;
        return s_.substr(open + 1, close - open - 1);
    }
    // Takes the text up to the given end tag and moves past that tag. The text is returned raw:
    // entities such as &amp; are not decoded.
    std::optional<std::string> textUntil(const std::string& end) {
        std::size_t e = s_.find(end, pos_);
        if (e == std::string::npos) return std::nullopt;
        std::string t = s_.substr(pos_, e - pos_);
        pos_ = e + end.size();
        return t;
    }
    // Reads one value at pos_ and recurses for nested dictionaries. Element types without a branch
    // here, such as array or real, make the whole parse fail, because every level passes the
    // nullopt upward.
    std::optional<PlistValue> value() {
        std::string tag = nextTag();
        PlistValue v;
        if (tag == "string" || tag == "integer") {
            v.kind = tag == "string" ? PlistValue::String : PlistValue::Integer;
            auto t = textUntil("</" + tag + ">");
            if (!t) return std::nullopt;
            v.text = *t;
        } else if (tag == "true/" || tag == "false/") {
            v.kind = PlistValue::Bool;
            v.flag = tag == "true/";
        } else if (tag == "dict") {
            v.kind = PlistValue::Dict;
            // Keys and values must alternate until the closing tag. A nested dictionary consumes
            // its own "/dict" inside the recursive call, so the one seen here always belongs to
            // this level. If the text ends early, nextTag() returns an empty string, which is not
            // "key", and the loop stops with a failure.
            while (true) {
                std::size_t save = pos_;
                std::string t = nextTag();
                if (t == "/dict") break;
                if (t != "key") {
                    pos_ = save;
                    return std::nullopt;
                }
                auto key = textUntil("</key>");
                // No value is read when the key was not terminated; both cases end in the return
                // below. A repeated key keeps its last value.
                auto item = key ? value() : std::nullopt;
                if (!item) return std::nullopt;
                v.dict[*key] = *item;
            }
        } else {
            return std::nullopt;
        }
        return v;
    }

    std::string s_;
    std::size_t pos_ = 0;
};

struct Rect {
    // The -1 defaults mark a rectangle that was never filled in, which the size checks on frames
    // then refuse.
    int x = -1, y = -1, w = -1, h = -1;
};

// "{{2,2},{40,44}}" gives x 2, y 2, w 40, h 44. sscanf returns the number of values it converted,
// so anything short of four, including an empty string, counts as a failure.
std::optional<Rect> parseRect(const std::string& s) {
    Rect r;
    if (std::sscanf(s.c_str(), "{{%d,%d},{%d,%d}}", &r.x, &r.y, &r.w, &r.h) != 4) return std::nullopt;
    return r;
}

// ---- BMFont text format ----

std::map<std::string, std::string> fields(const std::string& line) {
    // Splits one line of the font description into key and value pairs after dropping its first
    // word. "char id=65 x=2 width=30" gives id "65", x "2" and width "30". Values stay strings,
    // and callers convert them.
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::string word;
    in >> word;  // the line's tag
    std::string rest;
    std::getline(in, rest);
    std::size_t p = 0;
    while (p < rest.size()) {
        while (p < rest.size() && rest[p] == ' ') ++p;
        std::size_t eq = rest.find('=', p);
        // Trailing spaces also end up here, since no further equals sign follows them.
        if (eq == std::string::npos) break;
        std::string key = rest.substr(p, eq - p);
        std::size_t v = eq + 1, end;
        std::string value;
        // A quoted value may contain spaces, as in face="Two Words", so it runs to the next quote
        // instead of the next space. The quotes are not part of the result, and end is moved past
        // the closing one.
        if (v < rest.size() && rest[v] == '"') {
            end = rest.find('"', v + 1);
            value = rest.substr(v + 1, end - v - 1);
            ++end;
        } else {
            end = rest.find(' ', v);
            if (end == std::string::npos) end = rest.size();
            value = rest.substr(v, end - v);
        }
        out[key] = value;
        p = end;
    }
    return out;
}

// ---- WAV ----

struct Wav {
    // The samples are decoded as 16-bit numbers whatever bits says, so they mean something only
    // once the caller has checked format and bits.
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::vector<std::int16_t> samples;
};

// Needs four bytes from p on. Each byte goes through unsigned char because plain char may be
// signed, and a byte such as 0xAC would otherwise extend its sign over the higher bits. The bytes
// 44 AC 00 00 (hex) give 68 + 172 * 256 = 44100.
std::uint32_t le32(const std::string& s, std::size_t p) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[p])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[p + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[p + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[p + 3])) << 24;
}
std::uint16_t le16(const std::string& s, std::size_t p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[p]) | static_cast<unsigned char>(s[p + 1]) << 8);
}

// Walks the chunks of a RIFF file and keeps the format and the samples. Chunks with other names
// are skipped, and the result is nullopt unless both a format and a data chunk were found.
std::optional<Wav> readWav(const fs::path& path) {
    std::string s = readFile(path);
    if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return std::nullopt;
    // The RIFF size field counts the bytes after the first eight, so a file of 100 bytes must say
    // 92. A truncated file or one with extra bytes at its end is refused.
    if (le32(s, 4) + 8 != s.size()) return std::nullopt;
    Wav w;
    bool haveFormat = false, haveData = false;
    for (std::size_t p = 12; p + 8 <= s.size();) {
        std::string id = s.substr(p, 4);
        std::uint32_t size = le32(s, p + 4);
        // A chunk must end within the file. The reads below rely on this check together with the
        // size limit of 16 for the format chunk, whose last field used here ends at offset 16.
        if (p + 8 + size > s.size()) return std::nullopt;
        if (id == "fmt " && size >= 16) {
            w.format = le16(s, p + 8);
            w.channels = le16(s, p + 10);
            w.rate = static_cast<int>(le32(s, p + 12));
            w.bits = le16(s, p + 22);
            haveFormat = true;
        } else if (id == "data") {
            // The condition on i + 1 drops an odd last byte: a size of 5 yields two samples, from
            // offsets 0 and 2.
            for (std::size_t i = 0; i + 1 < size; i += 2) {
                w.samples.push_back(static_cast<std::int16_t>(le16(s, p + 8 + i)));
            }
            haveData = true;
        }
        // Chunks start at even offsets, so one of odd size is followed by a padding byte that its
        // size does not count. A size of 5 moves on by 8 + 5 + 1 = 14; without the last term the
        // next chunk name would be read one byte off.
        p += 8 + size + (size & 1);
    }
    if (!haveFormat || !haveData) return std::nullopt;
    return w;
}

// ---- the tests ----

TEST(AssetFiles, EveryNamedFileExists) {
    std::vector<std::string> names = gameAssets();
    // With an empty list the loop would check almost nothing and still pass.
    ASSERT_FALSE(names.empty());
    names.push_back("LICENSES.txt");
    for (const std::string& name : names) {
        // The overload with an error code does not throw, so the loop goes on and reports each
        // absent file by name.
        std::error_code ec;
        const std::uintmax_t size = fs::file_size(kDir / name, ec);  // (uintmax_t)-1 when missing
        EXPECT_TRUE(!ec && size > 0) << name << " is missing or empty";
    }
}

// Each picture decodes, fits the room its screen gives it and shows something.
TEST(AssetFiles, PicturesDecodeAndFitTheirLayout) {
    // Both limits are inclusive, in pixels of the file itself.
    struct Fit {
        std::string name;
        int minW, minH, maxW, maxH;
    };
    const std::vector<Fit> fits = {
        {"img_point_to_guide.png", 40, 40, 200, 240},
        {"img_forcusing_hexnode.png", 76, 88, 96, 108},  // covers a cell of radius 44
        {"bg_pattern_1.png", 32, 32, 512, 512},
        {"img_lv_item_1.png", 120, 120, 205, 205},  // grid centres are 220 apart
        {"img_lv_item_2.png", 120, 120, 205, 205},
        {"img_lv_item_3.png", 120, 120, 205, 205},
        {"img_lv_item_4.png", 120, 120, 205, 205},
        {"btn_hight_score.png", 60, 60, 125, 125},  // three in a row 140 apart
        {"btn_rate.png", 60, 60, 125, 125},
        {"btn_share.png", 60, 60, 125, 125},
        {"btn_replay.png", 60, 60, 125, 125},
        {"btn_next.png", 60, 60, 125, 125},
        {"btn_next_disable.png", 60, 60, 125, 125},
        {"btn_yes.png", 60, 60, 125, 125},  // the dialogs' round buttons
        {"btn_no.png", 60, 60, 125, 125},
        {"gameover_button_bg.png", 400, 260, 470, 340},  // holds the five buttons
        {"img_small_logo.png", 40, 20, 240, 80},
        {"img_year2018.png", 20, 8, 120, 40},  // shown at twice its size
    };
    for (const Fit& f : fits) {
        auto pic = decode(kDir / f.name);
        // This must be an ASSERT because pic is dereferenced below. The size checks are EXPECTs,
        // so several bad pictures can show up in one run.
        ASSERT_TRUE(pic) << f.name << " does not decode";
        EXPECT_GE(pic->width, f.minW) << f.name;
        EXPECT_GE(pic->height, f.minH) << f.name;
        EXPECT_LE(pic->width, f.maxW) << f.name;
        EXPECT_LE(pic->height, f.maxH) << f.name;
        std::size_t visible = 0;
        // Starting at 3 and stepping by 4 visits only the alpha bytes, and each comparison adds 0
        // or 1. More than a tenth of the pixels must pass: a 40 x 40 picture has 1600, so at least
        // 161.
        for (std::size_t i = 3; i < pic->rgba.size(); i += 4) visible += pic->rgba[i] > 32;
        EXPECT_GT(visible, pic->rgba.size() / 4 / 10) << f.name << " is nearly empty";
    }
}

// The window icon comes at exactly each pixel size a window manager may ask for: square, the
// logo's hexagon filling most of it, its corners clear (no square box around the mark).
TEST(AssetFiles, WindowIconsAreTheLogoMarkAtEachSize) {
    for (int side : {16, 24, 32, 48, 64, 128, 256}) {
        const std::string name = "window_icon_" + std::to_string(side) + ".png";
        auto pic = decode(kDir / name);
        ASSERT_TRUE(pic) << name << " does not decode";
        EXPECT_EQ(pic->width, side) << name;
        EXPECT_EQ(pic->height, side) << name;
        std::size_t visible = 0;
        for (std::size_t i = 3; i < pic->rgba.size(); i += 4) visible += pic->rgba[i] > 128;
        // The picture must be more than half covered at an alpha above 128. For side 16 that is
        // over 128 of its 256 pixels.
        EXPECT_GT(visible, pic->rgba.size() / 4 / 2) << name << " shows too little of the mark";
        EXPECT_EQ(pic->rgba[3], 0) << name << ": the top-left corner is not clear";
        // This is the alpha byte of the last pixel. For side 16 it is (256 - 1) * 4 + 3 = 1023,
        // the final byte of the buffer.
        EXPECT_EQ(pic->rgba[(static_cast<std::size_t>(side) * side - 1) * 4 + 3], 0)
            << name << ": the bottom-right corner";
    }
}

// The tile is repeated edge to edge: it must be opaque and its opposite edges must match in
// tone, or seams show on every screen.
TEST(AssetFiles, BackgroundTileIsOpaqueAndSeamless) {
    auto tile = decode(kDir / "bg_pattern_1.png");
    ASSERT_TRUE(tile);
    for (std::size_t i = 3; i < tile->rgba.size(); i += 4) ASSERT_EQ(tile->rgba[i], 255) << "translucent texel";
    // Gives the mean difference per colour channel between two opposite edges: the first and last
    // column when horizontal is true, otherwise the first and last row. These are the lines that
    // meet when the tile repeats. If every channel differed by 6, the result would be 6.0, under
    // the limit of 12.
    auto edgeDiff = [&](bool horizontal) {
        double sum = 0;
        int n = horizontal ? tile->height : tile->width;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* a = horizontal ? tile->at(0, i) : tile->at(i, 0);
            const std::uint8_t* b = horizontal ? tile->at(tile->width - 1, i) : tile->at(i, tile->height - 1);
            for (int c = 0; c < 3; ++c) sum += std::abs(a[c] - b[c]);
        }
        return sum / (n * 3);
    };
    EXPECT_LT(edgeDiff(true), 12.0);
    EXPECT_LT(edgeDiff(false), 12.0);
}

struct Sheet {
    Picture texture;
    std::map<std::string, Rect> frames;
};

// Parses the plist and checks its metadata and frame entries while collecting the rectangles.
// Because it returns a value it cannot use ASSERT, which needs a void function. It records
// failures with EXPECT and may return a partly filled sheet, so callers must check HasFailure()
// before using it.
Sheet loadSheet() {
    Sheet sheet;
    auto root = PlistReader(readFile(kDir / "img_char_frame_sheet.plist")).root();
    EXPECT_TRUE(root && root->kind == PlistValue::Dict) << "plist does not parse";
    if (!root) return sheet;
    // The index operator inserts an empty value for an absent key, so a plist without metadata
    // fails the comparisons below instead of throwing. The reference stays valid when "frames" is
    // looked up later, because inserting into a std::map moves no elements.
    const auto& meta = root->dict["metadata"].dict;
    // The map is const here and at() throws on an absent key, hence the count() in front of each
    // lookup.
    EXPECT_EQ(meta.count("format") ? meta.at("format").text : "", "2");
    std::string textureName = meta.count("textureFileName") ? meta.at("textureFileName").text : "";
    EXPECT_EQ(textureName, "img_char_frame_sheet.png");
    auto texture = decode(kDir / "img_char_frame_sheet.png");
    EXPECT_TRUE(texture);
    if (!texture) return sheet;
    sheet.texture = *texture;
    int sw = 0, sh = 0;
    EXPECT_EQ(std::sscanf(meta.count("size") ? meta.at("size").text.c_str() : "", "{%d,%d}", &sw, &sh), 2);
    EXPECT_EQ(sw, texture->width);
    EXPECT_EQ(sh, texture->height);
    for (const auto& [name, frame] : root->dict["frames"].dict) {
        auto rect = parseRect(frame.dict.count("frame") ? frame.dict.at("frame").text : "");
        EXPECT_TRUE(rect) << name;
        if (!rect) continue;
        // A zero offset, no rotation and a source size equal to the frame mean the frame is stored
        // whole and upright, so its rectangle alone describes it. The comparison is on exact text:
        // a 40 x 44 frame must say "{40,44}" without spaces.
        EXPECT_EQ(frame.dict.count("offset") ? frame.dict.at("offset").text : "", "{0,0}") << name;
        EXPECT_TRUE(frame.dict.count("rotated") && frame.dict.at("rotated").kind == PlistValue::Bool &&
                    !frame.dict.at("rotated").flag)
            << name;
        EXPECT_EQ(frame.dict.count("sourceSize") ? frame.dict.at("sourceSize").text : "",
                  "{" + std::to_string(rect->w) + "," + std::to_string(rect->h) + "}")
            << name;
        EXPECT_TRUE(frame.dict.count("sourceColorRect")) << name;
        sheet.frames[name] = *rect;
    }
    return sheet;
}

TEST(AssetFiles, SpriteSheetHasTheFiveFramesInsideItsTexture) {
    Sheet sheet = loadSheet();
    // Stops here if loadSheet() recorded a problem, since the sheet may then lack its texture or
    // frames.
    ASSERT_FALSE(HasFailure());
    std::set<std::string> names;
    for (const auto& [name, r] : sheet.frames) names.insert(name);
    // Comparing whole sets catches an extra frame as well as a missing one.
    EXPECT_EQ(names, (std::set<std::string>{"white", "black", "empty", "lv1", "lv2"}));
    std::vector<Rect> rects;
    for (const auto& [name, r] : sheet.frames) {
        EXPECT_GT(r.w, 0) << name;
        EXPECT_GT(r.h, 0) << name;
        EXPECT_GE(r.x, 0) << name;
        EXPECT_GE(r.y, 0) << name;
        EXPECT_LE(r.x + r.w, sheet.texture.width) << name;
        EXPECT_LE(r.y + r.h, sheet.texture.height) << name;
        // Each frame is compared with those already accepted, so every pair is tested once. A gap
        // of two pixels on one axis is enough: a frame at x 0 with width 40 is clear of one at x
        // 42, but not of one at x 41 unless they are apart vertically.
        for (const Rect& o : rects) {
            // frames are at least the padding apart
            bool apart = r.x + r.w + 2 <= o.x || o.x + o.w + 2 <= r.x || r.y + r.h + 2 <= o.y || o.y + o.h + 2 <= r.y;
            EXPECT_TRUE(apart) << name << " overlaps or touches another frame";
        }
        rects.push_back(r);
    }
    // Pieces: 1.1 times the frame must fit a cell 76.21 wide, and the selected 1.32 nearly so.
    for (const char* piece : {"white", "black", "lv1", "lv2"}) {
        // The width must lie between 40 and 69: 69 * 1.1 is 75.9 and fits, while 70 * 1.1 is 77
        // and does not.
        const Rect& r = sheet.frames[piece];
        EXPECT_LE(r.w * 1.1, 76.21) << piece;
        EXPECT_GE(r.w, 40) << piece;
    }
}

// Mean lightness and coverage of a frame's opaque pixels.
struct Tone {
    // Lightness runs from 0 to 255, while the other two fields run from 0 to 1.
    double lightness = 0;
    double coverage = 0;
    // Despite the name, a high value means that the centre is filled.
    double hollowCentre = 0;  // mean alpha of the central 5 x 5 pixels
};

// The frame must lie inside the sheet and be at least 5 x 5 pixels, or the centre sample would
// reach outside it.
Tone toneOf(const Picture& sheet, const Rect& r) {
    Tone t;
    double weight = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
            const std::uint8_t* p = sheet.at(x, y);
            double a = p[3] / 255.0;
            // The three factors add up to 1, so pure white gives 255 and black 0. Weighting by
            // alpha keeps the colour stored in transparent pixels out of the mean and lets soft
            // edges count only in part.
            t.lightness += a * (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]);
            weight += a;
        }
    // A fully transparent frame has no weight to divide by and gets lightness 0.
    t.lightness = weight > 0 ? t.lightness / weight : 0;
    // This is the share of the frame's area that is covered, with half-transparent pixels counting
    // half.
    t.coverage = weight / (r.w * r.h);
    double centre = 0;
    // For a frame 40 pixels wide this samples columns 18 to 22 of the frame.
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) centre += sheet.at(r.x + r.w / 2 + x, r.y + r.h / 2 + y)[3];
    t.hollowCentre = centre / 25 / 255.0;
    return t;
}

TEST(AssetFiles, PieceFramesAreToldApartByLightnessAndShape) {
    Sheet sheet = loadSheet();
    ASSERT_FALSE(HasFailure());
    Tone white = toneOf(sheet.texture, sheet.frames["white"]);
    Tone black = toneOf(sheet.texture, sheet.frames["black"]);
    Tone empty = toneOf(sheet.texture, sheet.frames["empty"]);
    Tone near = toneOf(sheet.texture, sheet.frames["lv1"]);
    Tone far = toneOf(sheet.texture, sheet.frames["lv2"]);
    // The difference is signed, so the white piece must be the lighter one, not merely different.
    EXPECT_GT(white.lightness - black.lightness, 120) << "the two sides must differ in lightness";
    // An exact comparison works here because a sum of zeros is exactly zero; one pixel with any
    // alpha would fail it.
    EXPECT_EQ(empty.coverage, 0.0) << "the empty frame must be fully transparent";
    EXPECT_GT(near.hollowCentre, 0.9) << "the one-ring target is a solid dot";
    EXPECT_LT(far.hollowCentre, 0.1) << "the two-ring target is a hollow ring";
    EXPECT_GT(white.coverage, 0.4);
    EXPECT_GT(black.coverage, 0.4);
}

TEST(AssetFiles, BitmapFontCoversPrintableAsciiInsideItsPage) {
    std::istringstream in(readFile(kDir / "defaultfont.fnt"));
    std::string line;
    std::map<std::string, std::string> info, common, page;
    // Keyed by character code, so a repeated character collapses into one entry and the declared
    // count no longer matches.
    std::map<int, std::map<std::string, std::string>> chars;
    // The kerning count starts at 0 so that a font without a kerning section passes, while the
    // character count starts at -1 so that a missing "chars" line fails.
    int declared = -1, kerningsDeclared = 0;
    std::vector<std::map<std::string, std::string>> kernings;
    while (std::getline(in, line)) {
        std::string tag = line.substr(0, line.find(' '));
        if (tag == "info")
            info = fields(line);
        else if (tag == "common")
            common = fields(line);
        else if (tag == "page")
            page = fields(line);
        else if (tag == "chars")
            declared = std::stoi(fields(line)["count"]);
        else if (tag == "char") {
            auto f = fields(line);
            chars[std::stoi(f["id"])] = f;
        } else if (tag == "kernings")
            kerningsDeclared = std::stoi(fields(line)["count"]);
        else if (tag == "kerning")
            kernings.push_back(fields(line));
    }
    EXPECT_EQ(kerningsDeclared, static_cast<int>(kernings.size()));
    for (auto& k : kernings) {
        EXPECT_TRUE(chars.count(std::stoi(k["first"])) && chars.count(std::stoi(k["second"])));
        EXPECT_LE(std::abs(std::stoi(k["amount"])), 20) << "implausible kerning";
    }
    ASSERT_FALSE(info.empty());
    ASSERT_FALSE(common.empty());
    ASSERT_EQ(page["id"], "0");
    EXPECT_EQ(declared, static_cast<int>(chars.size()));
    // An absent field reads as an empty string, on which stoi throws, and that also fails the
    // test.
    int lineHeight = std::stoi(common["lineHeight"]), base = std::stoi(common["base"]);
    EXPECT_GE(lineHeight, 56) << "labels are shown up to 1.6 times: the glyphs must be large";
    EXPECT_LE(lineHeight, 96);
    EXPECT_GT(base, 0);
    EXPECT_LE(base, lineHeight);
    EXPECT_EQ(common["pages"], "1");

    auto pagePic = decode(kDir / page["file"]);
    ASSERT_TRUE(pagePic) << page["file"];
    EXPECT_EQ(std::stoi(common["scaleW"]), pagePic->width);
    EXPECT_EQ(std::stoi(common["scaleH"]), pagePic->height);
    for (int c = 32; c <= 126; ++c) {
        ASSERT_TRUE(chars.count(c)) << "character " << c << " missing";
        auto& f = chars[c];
        int x = std::stoi(f["x"]), y = std::stoi(f["y"]), w = std::stoi(f["width"]), h = std::stoi(f["height"]);
        EXPECT_GT(std::stoi(f["xadvance"]), 0) << c;
        EXPECT_GE(x, 0);
        EXPECT_GE(y, 0);
        EXPECT_LE(x + w, pagePic->width) << c;
        EXPECT_LE(y + h, pagePic->height) << c;
        // A space needs only its advance, so it may have an empty rectangle and leaves before the
        // picture checks.
        if (c == ' ') continue;
        ASSERT_GT(w * h, 0) << "character " << c << " has no picture";
        // Glyphs are white where they are solid, so labels can be coloured.
        int solidWhite = 0;
        // Only pixels with full alpha count, so soft edges neither help nor hurt. One solid white
        // pixel in the glyph's rectangle is enough.
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) {
                const std::uint8_t* p = pagePic->at(xx, yy);
                solidWhite += p[3] == 255 && p[0] > 240 && p[1] > 240 && p[2] > 240;
            }
        EXPECT_GT(solidWhite, 0) << "character " << c;
    }
}

TEST(AssetFiles, TextButtonFontIsATrueTypeFontWithTheLettersOfQuit) {
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, (kDir / "Marker Felt.ttf").c_str(), 0, &face), 0);
    FT_ULong length = 0;
    EXPECT_TRUE(FT_IS_SFNT(face));
    // With a null buffer and a length of 0, FreeType only reports the size of the table. The glyf
    // table holds TrueType outlines, so finding it tells such a font from an SFNT file with
    // another kind of outline.
    EXPECT_EQ(FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &length), 0);
    EXPECT_GT(length, 0u);
    // Index 0 stands for a missing glyph.
    for (int c = 32; c <= 126; ++c) EXPECT_NE(FT_Get_Char_Index(face, static_cast<FT_ULong>(c)), 0u) << c;
    // Cut to the characters the game shows: the installed font's thousands of CJK glyphs
    // (6 MB) are not in it.
    EXPECT_EQ(FT_Get_Char_Index(face, 0x6CB9), 0u);
    EXPECT_LT(fs::file_size(kDir / "Marker Felt.ttf"), 256u * 1024);
    // The face belongs to the library object, so it is released first.
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST(AssetFiles, SoundsAreShortCleanAndNormalised) {
    const std::vector<std::string> sounds = gameAssets(".wav");
    ASSERT_FALSE(sounds.empty());
    for (const std::string& name : sounds) {
        SCOPED_TRACE(name);
        auto wav = readWav(kDir / name);
        ASSERT_TRUE(wav) << "not a RIFF/WAVE file with fmt and data chunks";
        EXPECT_EQ(wav->format, 1);  // PCM
        EXPECT_EQ(wav->bits, 16);
        EXPECT_EQ(wav->channels, 1);
        EXPECT_EQ(wav->rate, 44100);
        // Dividing by the rate alone is right only for one channel, which is checked above. At
        // 44100 the limits are about 1764 and 70560 samples.
        double seconds = static_cast<double>(wav->samples.size()) / wav->rate;
        EXPECT_GT(seconds, 0.04);
        EXPECT_LT(seconds, 1.6);
        int peak = 0;
        double sum = 0;
        for (std::int16_t s : wav->samples) {
            // Widening to int matters for -32768, whose absolute value does not fit in 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            sum += s;
        }
        // Full scale is 0 dB. A peak of 29205 gives about -1.0; the accepted range is roughly
        // 27255 to 31293. A silent file gives minus infinity and fails the first check.
        double peakDb = 20 * std::log10(peak / 32768.0);
        EXPECT_GT(peakDb, -1.6);
        EXPECT_LT(peakDb, -0.4);
        // The mean of all samples should be near zero; 200 is about 0.6 percent of full scale.
        EXPECT_LT(std::abs(sum / static_cast<double>(wav->samples.size())), 200.0) << "DC offset";
        // No click at either end: the sound starts and stops at silence and ramps no faster than
        // over 2 ms (88 samples) at both ends.
        ASSERT_GT(wav->samples.size(), 200u);
        EXPECT_LT(std::abs(wav->samples.front()), 64);
        EXPECT_LT(std::abs(wav->samples.back()), 64);
        for (std::size_t i = 0; i < 88; ++i) {
            // The limit rises in a straight line, with 64 added as slack: 436 for the first
            // sample, 16447 for i = 43 and above full scale at i = 87. The same limit applies
            // counting back from the last sample, and the minimum of 201 samples keeps the two
            // ramps from overlapping.
            int limit = static_cast<int>(32767 * (i + 1) / 88) + 64;
            EXPECT_LE(std::abs(wav->samples[i]), limit) << "sample " << i;
            EXPECT_LE(std::abs(wav->samples[wav->samples.size() - 1 - i]), limit) << "sample -" << i;
        }
    }
}

}  // namespace
