// SpriteSheetParser.cpp: a sprite sheet's XML property list into its frames
// (SpriteFrameCache::parseSheet). Text in, frames out: no files, no textures, no engine state,
// so it builds alone (the sheet fuzz target links just this file).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "dv/Sprite.h"

namespace dv {

namespace {

// The dictionaries of a sheet that are no frame (the top, the frames', the metadata's), with
// room to spare.
constexpr size_t kSheetDictsBesideFrames = 64;

// A frame's numbers lie within the largest texture.
constexpr float kMaxSheetCoordinate = static_cast<float>(Texture2D::kMaxSize);

bool inRange(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// "{a,b}" or "{{a,b},{c,d}}" -> finite numbers; false when malformed.
bool parseNumbers(const char* s, float* out, int count) {
    int found = 0;
    const char* p = s;
    while (*p && found < count) {
        while (*p == '{' || *p == '}' || *p == ',' || *p == ' ') ++p;
        if (!*p) break;
        char* end = nullptr;
        float v = std::strtof(p, &end);
        if (end == p || !std::isfinite(v)) return false;
        out[found++] = v;
        p = end;
    }
    while (*p == '}' || *p == ' ') ++p;
    return found == count && *p == 0;
}

// A plist <dict> as key -> value node.
pugi::xml_node dictValue(pugi::xml_node dict, const char* key) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::strcmp(k.text().get(), key) == 0) {
            pugi::xml_node v = k.next_sibling();
            return v;
        }
    return {};
}

// An <integer> or <real> holding a finite number.
bool numberOf(pugi::xml_node v, float& out) {
    if (!v || (std::strcmp(v.name(), "integer") != 0 && std::strcmp(v.name(), "real") != 0)) return false;
    const char* t = v.text().get();
    char* end = nullptr;
    float n = std::strtof(t, &end);
    if (end == t || *end != 0 || !std::isfinite(n)) return false;
    out = n;
    return true;
}

using ParsedFrame = SpriteFrameCache::SheetFrame;

bool parseFrame(pugi::xml_node fd, int format, ParsedFrame& f, std::string& err) {
    if (std::strcmp(fd.name(), "dict") != 0) {
        err = "frame \"" + f.name + "\" is not a dictionary";
        return false;
    }
    auto str = [&](const char* key) -> const char* {
        pugi::xml_node v = dictValue(fd, key);
        return (v && std::strcmp(v.name(), "string") == 0) ? v.text().get() : nullptr;
    };
    auto flag = [&](const char* key) {
        pugi::xml_node v = dictValue(fd, key);
        return v && std::strcmp(v.name(), "true") == 0;
    };
    float n[4];
    if (format == 0) {
        float x, y, w, h, ox = 0, oy = 0, ow = 0, oh = 0;
        if (!numberOf(dictValue(fd, "x"), x) || !numberOf(dictValue(fd, "y"), y) ||
            !numberOf(dictValue(fd, "width"), w) || !numberOf(dictValue(fd, "height"), h)) {
            err = "frame \"" + f.name + "\" lacks finite x/y/width/height";
            return false;
        }
        for (const char* key : {"offsetX", "offsetY", "originalWidth", "originalHeight"}) {
            pugi::xml_node v = dictValue(fd, key);
            float value = 0;
            if (v && !numberOf(v, value)) {
                err = "frame \"" + f.name + "\" has a malformed " + key;
                return false;
            }
        }
        numberOf(dictValue(fd, "offsetX"), ox);
        numberOf(dictValue(fd, "offsetY"), oy);
        numberOf(dictValue(fd, "originalWidth"), ow);
        numberOf(dictValue(fd, "originalHeight"), oh);
        f.rect = Rect(x, y, w, h);
        f.offset = Vec2(ox, oy);
        f.original = Size(std::abs(ow), std::abs(oh));
    } else {
        const char* rectKey = format == 3 ? "textureRect" : "frame";
        const char* offKey = format == 3 ? "spriteOffset" : "offset";
        const char* sizeKey = format == 3 ? "spriteSourceSize" : "sourceSize";
        const char* rs = str(rectKey);
        if (!rs || !parseNumbers(rs, n, 4)) {
            err = "frame \"" + f.name + "\" has no valid " + rectKey;
            return false;
        }
        f.rect = Rect(n[0], n[1], n[2], n[3]);
        if (const char* os = str(offKey)) {
            if (!parseNumbers(os, n, 2)) {
                err = "frame \"" + f.name + "\" has a malformed " + offKey;
                return false;
            }
            f.offset = Vec2(n[0], n[1]);
        }
        if (const char* ss = str(sizeKey)) {
            if (!parseNumbers(ss, n, 2)) {
                err = "frame \"" + f.name + "\" has a malformed " + sizeKey;
                return false;
            }
            f.original = Size(n[0], n[1]);
        }
        f.rotated = flag(format == 3 ? "textureRotated" : "rotated");
    }
    if (f.rect.size.width < 0 || f.rect.size.height < 0) {
        err = "frame \"" + f.name + "\" has a negative size";
        return false;
    }
    // Every number within the largest texture (a NaN or infinity never gets here).
    const float m = kMaxSheetCoordinate;
    if (!inRange(f.rect.origin.x, 0, m) || !inRange(f.rect.origin.y, 0, m) || !inRange(f.rect.size.width, 0, m) ||
        !inRange(f.rect.size.height, 0, m) || !inRange(f.offset.x, -m, m) || !inRange(f.offset.y, -m, m) ||
        !inRange(f.original.width, 0, m) || !inRange(f.original.height, 0, m)) {
        err = "frame \"" + f.name + "\" has a number out of range (0 to 4096, offsets -4096 to 4096)";
        return false;
    }
    return true;
}

}  // namespace

bool SpriteFrameCache::parseSheet(const std::string& text, std::vector<SheetFrame>& frames, std::string& textureFile,
                                  std::string& error) {
    frames.clear();
    textureFile.clear();
    auto fail = [&](const std::string& why) {
        error = why;
        frames.clear();
        return false;
    };
    // Every frame is a <dict>: a text with far more of them than frames may be is refused
    // before the parser builds a tree of it (850,000 frames took 550 MB).
    size_t dicts = 0;
    for (size_t at = text.find("<dict"); at != std::string::npos; at = text.find("<dict", at + 5))
        if (++dicts > kMaxFrames + kSheetDictsBesideFrames)
            return fail("more than " + std::to_string(kMaxFrames) + " frames");
    pugi::xml_document doc;
    pugi::xml_parse_result res = doc.load_buffer(text.data(), text.size());
    if (!res) return fail(std::string("not valid XML (") + res.description() + ")");
    pugi::xml_node root = doc.child("plist").child("dict");
    if (!root) return fail("no <plist><dict> at the top");
    pugi::xml_node framesDict = dictValue(root, "frames");
    if (!framesDict || std::strcmp(framesDict.name(), "dict") != 0) return fail("no \"frames\" dictionary");
    int format = 0;
    pugi::xml_node meta = dictValue(root, "metadata");
    if (meta && std::strcmp(meta.name(), "dict") == 0) {
        pugi::xml_node fv = dictValue(meta, "format");
        float fmt = 0;
        if (fv && !numberOf(fv, fmt)) return fail("format is not a finite number");
        // Range-checked as a number before it becomes an integer.
        if (fmt < 0 || fmt > 3 || fmt != std::floor(fmt))
            return fail("unknown format " + std::string(fv.text().get()).substr(0, 32));
        format = static_cast<int>(fmt);
        pugi::xml_node tn = dictValue(meta, "textureFileName");
        if (tn) textureFile = tn.text().get();
    }
    // Frames in format 0 may also use the newer keys: detect per file by the first frame.
    for (pugi::xml_node k = framesDict.child("key"); k; k = k.next_sibling("key")) {
        if (frames.size() == kMaxFrames) return fail("more than " + std::to_string(kMaxFrames) + " frames");
        SheetFrame f;
        f.name = k.text().get();
        pugi::xml_node v = k.next_sibling();
        int fmt = format;
        if (fmt == 0 && v && dictValue(v, "frame")) fmt = 2;
        std::string err;
        if (!v || !parseFrame(v, fmt, f, err)) return fail(err.empty() ? "frame without a value" : err);
        frames.push_back(std::move(f));
    }
    return true;
}

}  // namespace dv
