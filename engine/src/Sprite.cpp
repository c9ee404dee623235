// Sprite.cpp: textures, sprite frames (plist sheets), sprites and batches.
#include "dv/Sprite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// stb_image_write's implementation, private to this file (STB_IMAGE_WRITE_STATIC): the core
// writes its PNG and JPEG files with it on every platform and needs no library's copy.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <pugixml.hpp>

#include "AtomicFile.h"
#include "Core.h"
#include "Internal.h"
#include "dv/Director.h"
#include "dv/Services.h"

namespace dv {

// --- image encoding -------------------------------------------------------------------
namespace {
// The write callback handed to stb_image_write: the encoder calls it as often as it has output, so
// every call appends to the std::string that `context` points to.
void appendBytes(void* context, void* data, int size) {
    if (size > 0) static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Encoded pictures go to disk whole or not at all: a temporary file, fsync, rename.
bool writeEncoded(const std::string& path, const std::string& bytes, const char* kind, std::string& problem) {
    // Both writers below signal a failed encode by passing empty bytes. Stopping here means a file
    // already at `path` is left alone.
    if (bytes.empty()) {
        problem = std::string("the ") + kind + " encoder failed";
        return false;
    }
    auto saved = dravolin::store::writeFileAtomically(path, bytes);
    problem = std::move(saved.problem);
    return saved.saved;
}
}  // namespace

// Encodes into memory first and touches the disk only through writeEncoded. The buffer must hold
// at least w * h * 4 bytes of tightly packed RGBA, so 2 x 2 pixels need 16; bytes beyond that are
// ignored.
bool writePng(const std::string& path, int w, int h, const std::vector<uint8_t>& rgba, std::string& problem) {
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) {
        problem = "no pixels";
        return false;
    }
    std::string bytes;
    // The last argument is the row stride in bytes. A return of 0 means failure, and clearing
    // drops whatever the callback had collected so that writeEncoded reports it.
    if (stbi_write_png_to_func(appendBytes, &bytes, w, h, 4, rgba.data(), w * 4) == 0) bytes.clear();
    return writeEncoded(path, bytes, "PNG", problem);
}

// Like writePng, but with three bytes a pixel and no alpha. The result is checked for its start
// and end markers as well, because a truncated JPEG can still be a non-empty buffer.
bool writeJpegRgb(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, int quality,
                  std::string& problem) {
    if (w <= 0 || h <= 0 || rgb.size() < static_cast<size_t>(w) * h * 3) {
        problem = "no pixels";
        return false;
    }
    std::string bytes;
    if (stbi_write_jpg_to_func(appendBytes, &bytes, w, h, 3, rgb.data(), quality) == 0) bytes.clear();
    // A complete JPEG opens with SOI (FF D8) and closes with EOI (FF D9).
    const bool whole = bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                       static_cast<unsigned char>(bytes[1]) == 0xD8 &&
                       static_cast<unsigned char>(bytes[bytes.size() - 2]) == 0xFF &&
                       static_cast<unsigned char>(bytes.back()) == 0xD9;
    // Anything without both markers goes down the same path as a failed encode, and no file is
    // written.
    if (!whole) bytes.clear();
    return writeEncoded(path, bytes, "JPEG", problem);
}

// Clamps before scaling, since converting an out-of-range float to uint8_t is undefined. Adding
// 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5, cut to 255.
Color4B toColor4B(const Color4F& c) {
    auto ch = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

// --- Texture2D --------------------------------------------------------------------------
int Texture2D::getPixelsWide() const { return width_; }
int Texture2D::getPixelsHigh() const { return height_; }
// Size in points: pixels over the content scale factor times the picture's own variant scale. With
// a content scale of 1, a 200-pixel-wide picture of scale 2 measures 100 points.
Size Texture2D::getContentSize() const {
    float s = Director::getInstance()->getContentScaleFactor() * scale_;
    return Size(width_ / s, height_ / s);
}
// Only stores the values and marks the frame dirty. A changed magnification filter reaches the
// backend at the next handleFor call, which compares it with the one last applied.
void Texture2D::setTexParameters(Filter minF, Filter magF, Wrap ws, Wrap wt) {
    minFilter_ = minF;
    magFilter_ = magF;
    wrapS_ = ws;
    wrapT_ = wt;
    markFrameDirty();
}
void Texture2D::setDefaultAlphaPixelFormat(PixelFormat f) { core().defaultPixelFormat = f; }
PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return core().defaultPixelFormat; }

// The engine's own limit, lowered to the backend's when there is one and it reports a positive
// value. The answer can therefore change once a backend is set.
int Texture2D::getMaxSize() {
    int side = kMaxSize;
    if (RenderBackend* b = backend_state::current()) {
        const int backendMax = b->maxTextureSize();
        if (backendMax > 0) side = std::min(side, backendMax);
    }
    return side;
}

Ptr<Texture2D> Texture2D::createWithPixels(int w, int h, std::vector<uint8_t> rgba) {
    // The size must match exactly here: the buffer becomes the texture's own pixels and is later
    // given to the backend with just a width and a height.
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) return nullptr;
    Ptr<Texture2D> t(new Texture2D());
    t->width_ = w;
    t->height_ = h;
    t->pixels_ = std::move(rgba);
    return t;
}

namespace {
// Reads and decodes one picture, and logs the reason for either failure, so callers return without
// logging again. Shared by the first load and by handleFor's reload.
bool decodeFile(const std::string& file, int& w, int& h, std::vector<uint8_t>& rgba) {
    std::vector<unsigned char> bytes;
    std::string why;
    if (!FileUtils::getInstance()->readFile(file, bytes, &why)) {
        log("Texture2D: cannot read picture \"%s\": %s", file.c_str(), why.c_str());
        return false;
    }
    std::string err;
    // The side limit is passed into the decoder, so it follows the current backend at the moment
    // of decoding.
    if (!decodeImage(bytes, w, h, rgba, err, Texture2D::getMaxSize())) {
        log("Texture2D: cannot decode picture \"%s\": %s", file.c_str(), err.c_str());
        return false;
    }
    return true;
}
}  // namespace

// Resolves the name to the variant for the current asset scale and remembers both that file and
// its scale. handleFor decodes the same file again later, and sizes in points are divided by the
// scale. Returns null on failure, after decodeFile has logged why.
Ptr<Texture2D> Texture2D::createWithFile(const std::string& name) {
    int scale = 1;
    const std::string file =
        FileUtils::getInstance()->variantFor(name, Director::getInstance()->getAssetScale(), scale);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!decodeFile(file, w, h, rgba)) return nullptr;
    Ptr<Texture2D> t = createWithPixels(w, h, std::move(rgba));
    if (!t) return nullptr;
    t->file_ = file;
    t->scale_ = static_cast<float>(scale);
    return t;
}

// Uploads ahead of the first draw by asking for the handle; false when there is no backend or it
// gave no texture.
bool Texture2D::prepare() { return handleFor(backend_state::current()) != 0; }

// Returns the texture's handle in the given backend and creates it on first use. A handle counts
// only for the backend generation it was made in; after a change of backend the picture is
// uploaded again, from the pixels still held or else from the file. Once uploaded, pixels that
// came from a file are released unless keepPixels_ is set, while a texture made from pixels keeps
// them, having no other source.
TextureHandle Texture2D::handleFor(RenderBackend* backend) {
    if (!backend) return 0;
    if (handle_ && handleGeneration_ == backend_state::generation()) {
        // Only a filter that differs from the last one applied costs a backend call.
        bool nearest = magFilter_ == Filter::Nearest;
        if (nearest != nearestApplied_) {
            backend->setTextureNearest(handle_, nearest);
            nearestApplied_ = nearest;
        }
        return handle_;
    }
    if (pixels_.empty() && !file_.empty()) {
        // A new backend after the pixels were let go: decode the file again.
        int w = 0, h = 0;
        std::vector<uint8_t> rgba;
        // A file whose size has changed since the first load is refused: frames and content sizes
        // were worked out from width_ and height_, and the upload below uses those numbers too.
        if (!decodeFile(file_, w, h, rgba) || w != width_ || h != height_) {
            handle_ = 0;
            handleGeneration_ = backend_state::generation();
            return 0;
        }
        pixels_ = std::move(rgba);
    }
    // The handle, its generation and the applied filter are set together, since the early return
    // above relies on all three agreeing.
    handle_ = backend->createTexture(width_, height_, pixels_.empty() ? nullptr : pixels_.data(), false);
    handleGeneration_ = backend_state::generation();
    nearestApplied_ = magFilter_ == Filter::Nearest;
    if (handle_) backend->setTextureNearest(handle_, nearestApplied_);
    // The backend holds the picture now; a picture from a file can be decoded again.
    if (handle_ && !file_.empty() && !keepPixels_) std::vector<uint8_t>().swap(pixels_);
    return handle_;
}

Texture2D::~Texture2D() {
    // A handle from an earlier generation belongs to a backend that is gone, and the same number
    // may name another texture in the current one, so it is not destroyed here.
    if (handle_ && handleGeneration_ == backend_state::generation() && backend_state::current())
        backend_state::current()->destroyTexture(handle_);
}

// --- TextureCache -----------------------------------------------------------------------
TextureCache* TextureCache::getInstance() { return &core().textures; }
namespace {
// The cache keeps a picture under the variant it loaded, so "sheet.png" and the
// "sheet@2x.png" a plist names are one texture.
std::string variantKey(const std::string& name) {
    // variantFor needs somewhere to put the scale, but the key does not use it; the texture gets
    // its own scale in createWithFile.
    int scale = 1;
    return FileUtils::getInstance()->variantFor(name, Director::getInstance()->getAssetScale(), scale);
}
}  // namespace
// Returns the cached texture or loads it. The cache holds the reference and the caller gets a
// plain pointer, so whoever needs the texture beyond removeAllTextures must hold a Ptr of its own.
Texture2D* TextureCache::addImage(const std::string& name) {
    const std::string file = variantKey(name);
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second.get();
    // A file that failed is not tried again on later calls, which spares a read and a log line
    // each time, until removeAllTextures forgets it or addImageFromPixels supplies a picture under
    // that key.
    if (failed_.count(file)) return nullptr;  // logged when it failed
    Ptr<Texture2D> t = Texture2D::createWithFile(file);
    if (!t) {
        failed_.insert(file);
        return nullptr;
    }
    textures_[file] = t;
    return t.get();
}
Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(variantKey(file));
    // Textures from addImageFromPixels are stored under the key exactly as given, so the plain
    // name is tried after the variant.
    if (it == textures_.end()) it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second.get();
}
// Copies w * h * 4 bytes from `rgba`, which must hold at least that many; the caller keeps its
// buffer. A texture already under the key is replaced in the cache.
Texture2D* TextureCache::addImageFromPixels(const std::string& key, int w, int h, const uint8_t* rgba) {
    if (!rgba || w <= 0 || h <= 0) return nullptr;
    Ptr<Texture2D> t =
        Texture2D::createWithPixels(w, h, std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(w) * h * 4));
    if (!t) return nullptr;
    textures_[key] = t;
    failed_.erase(key);
    return t.get();
}
void TextureCache::removeAllTextures() {
    textures_.clear();
    // Forgetting the failures lets files that were missing or broken be tried again.
    failed_.clear();
}

// --- SpriteFrame ------------------------------------------------------------------------
Texture2D* SpriteFrame::getTexture() const { return texture_.get(); }
const Rect& SpriteFrame::getRect() const { return rect_; }
bool SpriteFrame::isRotated() const { return rotated_; }
const Vec2& SpriteFrame::getOffset() const { return offset_; }
const Size& SpriteFrame::getOriginalSize() const { return originalSize_; }
Ptr<SpriteFrame> SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                     const Size& originalSize) {
    if (!texture) return nullptr;
    Ptr<SpriteFrame> f(new SpriteFrame());
    f->texture_ = texture;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    // Without a usable original size the frame counts as untrimmed and its rectangle's size is
    // used. One zero side is enough: 64 x 0 falls back to the rectangle as well.
    f->originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    return f;
}

// --- SpriteFrameCache (XML property lists) ----------------------------------------------
namespace {

// The dictionaries of a sheet that are no frame (the top, the frames', the metadata's), with
// room to spare.
constexpr size_t kSheetDictsBesideFrames = 64;

// A frame's numbers lie within the largest texture.
constexpr float kMaxSheetCoordinate = static_cast<float>(Texture2D::kMaxSize);

// The bounds are inclusive, and NaN or infinity fails whatever the bounds are.
bool inRange(float v, float lo, float hi) { return std::isfinite(v) && v >= lo && v <= hi; }

// "{a,b}" or "{{a,b},{c,d}}" -> finite numbers; false when malformed.
bool parseNumbers(const char* s, float* out, int count) {
    // Braces, commas and spaces are all skipped as separators, so nesting does not matter:
    // "{{2,4},{30,16}}" with count 4 gives 2, 4, 30, 16. The string must hold exactly `count`
    // numbers; a fifth one is left unread, and the end check then fails.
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
    // In a plist a key and its value are neighbouring siblings, so the value is the node right
    // after the matching key. The first match wins, and an absent key gives an empty node, which
    // tests false.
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
    // The whole text must be the number: "12px" stops at 'p' and is refused. `out` is written only
    // on success, so a caller's default survives a failure.
    if (end == t || *end != 0 || !std::isfinite(n)) return false;
    out = n;
    return true;
}

using ParsedFrame = SpriteFrameCache::SheetFrame;

// Fills one frame from its dictionary in the layout of the given format; the caller has already
// set f.name, which the messages quote. Format 0 keeps each number under its own key, while the
// others pack them into strings. Both layouts then pass the same range checks at the end.
bool parseFrame(pugi::xml_node fd, int format, ParsedFrame& f, std::string& err) {
    if (std::strcmp(fd.name(), "dict") != 0) {
        err = "frame \"" + f.name + "\" is not a dictionary";
        return false;
    }
    // Gives null for a value of another type as well as for an absent key. A required rectangle is
    // then refused, while an optional offset or size keeps its default.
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
        // These four keys may be absent but not malformed. The loop only checks them; the reads
        // below then leave the zeros in place for absent keys.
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
        // A negative original size is taken by its magnitude in this layout, so -64 becomes 64. In
        // the string layouts it stays negative and the range check refuses it.
        f.original = Size(std::abs(ow), std::abs(oh));
    } else {
        // Format 3 names the same values differently; formats 1 and 2 share the older keys.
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
    // Tested ahead of the general range check so that a negative size gets its own message.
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

// Keeps the trailing slash, so a file name can be appended directly: "ui/hud.plist" gives "ui/",
// and a path without a slash gives an empty string.
std::string dirOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() { return &core().spriteFrames; }

// Turns the text of a sheet into frames without touching the cache, the disk or a texture.
// `frames` is filled only when it returns true; one bad frame refuses the whole sheet.
// `textureFile` stays empty when the metadata names no texture, and the caller then picks one.
bool SpriteFrameCache::parseSheet(const std::string& text, std::vector<SheetFrame>& frames, std::string& textureFile,
                                  std::string& error) {
    frames.clear();
    textureFile.clear();
    // Drops the frames parsed so far, so a refused sheet never leaves a partial list behind.
    auto fail = [&](const std::string& why) {
        error = why;
        frames.clear();
        return false;
    };
    // Every frame is a <dict>: a text with far more of them than frames may be is refused
    // before the parser builds a tree of it (850,000 frames took 550 MB).
    size_t dicts = 0;
    // A plain text search that needs no tree. It is a coarse limit with 64 dictionaries to spare;
    // the exact one is kept in the frame loop below.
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
        // A sheet without metadata or without a format entry counts as format 0; an entry that is
        // present but not a number is refused.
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
        // Checked before the push, so exactly kMaxFrames frames pass and the next key is refused.
        if (frames.size() == kMaxFrames) return fail("more than " + std::to_string(kMaxFrames) + " frames");
        SheetFrame f;
        f.name = k.text().get();
        pugi::xml_node v = k.next_sibling();
        int fmt = format;
        // Decided for each entry from its own keys: a "frame" key switches that entry to the
        // string layout, while `format` itself stays 0 for the next one.
        if (fmt == 0 && v && dictValue(v, "frame")) fmt = 2;
        std::string err;
        // `err` is empty here only when the key had no value, because parseFrame was then never
        // called.
        if (!v || !parseFrame(v, fmt, f, err)) return fail(err.empty() ? "frame without a value" : err);
        frames.push_back(std::move(f));
    }
    return true;
}

// Loads a sheet, its texture and its frames in that order, and adds frames only after every check
// has passed, so a refused sheet adds none. A refusal is remembered under the variant's name and
// not tried again until removeSpriteFrames.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) {
    int sheetScale = 1;
    const std::string plist =
        FileUtils::getInstance()->variantFor(plistName, Director::getInstance()->getAssetScale(), sheetScale);
    if (failed_.count(plist)) return false;  // logged when it failed
    auto fail = [&](const std::string& why) {
        log("SpriteFrameCache: rejected \"%s\": %s", plist.c_str(), why.c_str());
        failed_.insert(plist);
        return false;
    };
    std::vector<unsigned char> bytes;
    std::string why;
    if (!FileUtils::getInstance()->readFile(plist, bytes, &why)) {
        log("SpriteFrameCache: cannot read \"%s\": %s", plist.c_str(), why.c_str());
        failed_.insert(plist);
        return false;
    }
    std::vector<SheetFrame> parsed;
    std::string textureName;
    if (!parseSheet(std::string(bytes.begin(), bytes.end()), parsed, textureName, why)) return fail(why);
    if (textureName.empty()) {
        textureName = plist;
        auto dot = textureName.find_last_of('.');
        if (dot != std::string::npos) textureName.erase(dot);
        textureName += ".png";
    } else if (textureName.find('/') == std::string::npos) {
        // A bare file name is taken relative to the sheet's directory; a name that contains a
        // slash is used as it stands.
        textureName = dirOf(plist) + textureName;
    }
    if (!FileUtils::getInstance()->isFileExist(textureName))
        return fail("its texture \"" + textureName + "\" is missing");
    Texture2D* tex = TextureCache::getInstance()->addImage(textureName);
    if (!tex) {  // the picture's own log line says why
        failed_.insert(plist);
        return false;
    }
    // The frames are in the pixels of the sheet's own variant.
    if (tex->getScale() != static_cast<float>(sheetScale))
        return fail("its texture \"" + textureName + "\" is drawn at another scale than the sheet (@" +
                    std::to_string(sheetScale) + "x)");
    for (auto& f : parsed) {
        Rect r = f.rect;
        // The rectangle holds the upright size, but a rotated frame lies on its side in the
        // texture. A 30 x 10 frame at x = 90 covers 90 to 100 across and 30 pixels down, so it
        // fits a texture 100 wide.
        float rw = f.rotated ? r.size.height : r.size.width;
        float rh = f.rotated ? r.size.width : r.size.height;
        if (r.origin.x < 0 || r.origin.y < 0 || r.origin.x + rw > tex->getPixelsWide() + 0.5f ||
            r.origin.y + rh > tex->getPixelsHigh() + 0.5f)
            return fail("frame \"" + f.name + "\" lies outside its texture");
    }
    // Runs after the loop above has accepted every frame. A name already in the cache is replaced,
    // whichever sheet it came from.
    for (auto& f : parsed) frames_[f.name] = SpriteFrame::create(tex, f.rect, f.rotated, f.offset, f.original);
    return true;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}
void SpriteFrameCache::addSpriteFrame(Ptr<SpriteFrame> frame, const std::string& name) {
    if (frame) frames_[name] = frame;
}
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    // Sheets that failed may be tried again after this.
    failed_.clear();
}

// --- Sprite -----------------------------------------------------------------------------
Ptr<Sprite> Sprite::create(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return nullptr;
    return createWithTexture(t);
}
// Wraps the whole texture in a frame of its own, so sprites from a file and from a sheet share one
// path through setSpriteFrame and draw.
Ptr<Sprite> Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithSpriteFrame(
        SpriteFrame::create(texture, Rect(0, 0, texture->getPixelsWide(), texture->getPixelsHigh())));
}
Ptr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return nullptr;
    Ptr<Sprite> s(new Sprite());
    if (!s->init()) return nullptr;
    s->setSpriteFrame(frame);
    return s;
}
Ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) {
        if (firstReport("sprite frame " + name)) log("Sprite: unknown sprite frame \"%s\"", name.c_str());
        return nullptr;
    }
    Ptr<Sprite> s = createWithSpriteFrame(f);
    // Set after creation, because setSpriteFrame clears the name.
    if (s) s->frameName_ = name;
    return s;
}
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Null is ignored and the sprite keeps the frame it has.
    if (!frame) return;
    if (frame_.get() != frame) markFrameDirty();
    frame_ = frame;
    // A frame given by pointer has no known name; the overload that takes a name sets it again
    // afterwards.
    frameName_.clear();
    float s = Director::getInstance()->getContentScaleFactor() * frame->getTexture()->getScale();
    // The content size comes from the untrimmed picture, so the frames of an animation trimmed by
    // different amounts keep the same box. An original of 64 x 64 at a combined scale of 2 gives
    // 32 x 32 points.
    Size o = frame->getOriginalSize();
    setContentSize(Size(o.width / s, o.height / s));
}
void Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) {
        if (firstReport("sprite frame " + name)) log("Sprite: unknown sprite frame \"%s\"", name.c_str());
        return;
    }
    setSpriteFrame(f);
    // Must follow the call above, which clears the name. An unknown name returns earlier and
    // changes neither the frame nor the name.
    frameName_ = name;
}
SpriteFrame* Sprite::getSpriteFrame() const { return frame_.get(); }
const std::string& Sprite::getSpriteFrameName() const { return frameName_; }
Texture2D* Sprite::getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

// Emits one quad: the trimmed picture is placed in the content box in points, its corners go
// through `m`, and each is paired with its place in the texture. The corner order top-left,
// top-right, bottom-right, bottom-left is the same for positions and texture coordinates.
void Sprite::draw(Renderer& r, const Mat3& m, const Tint& t) {
    if (!frame_ || t.a <= 0) return;
    Texture2D* tex = frame_->getTexture();
    float cs = Director::getInstance()->getContentScaleFactor() * tex->getScale();
    const Rect& fr = frame_->getRect();
    const Size& orig = frame_->getOriginalSize();
    float w = fr.size.width, h = fr.size.height;  // untrimmed part, pixels
    // Quad of the trimmed picture inside the content box, in points.
    float x0 = ((orig.width - w) / 2 + frame_->getOffset().x) / cs;
    // The trimmed part is centred in the original size and then moved by the offset. With an
    // original height of 100, h = 60, an offset of 5 and cs = 2, y0 = (20 + 5) / 2 = 12.5 and y1 =
    // 12.5 + 30 = 42.5.
    float y0 = ((orig.height - h) / 2 + frame_->getOffset().y) / cs;
    float x1 = x0 + w / cs, y1 = y0 + h / cs;
    float tw = static_cast<float>(tex->getPixelsWide()), th = static_cast<float>(tex->getPixelsHigh());
    Color4B c = tintToColor(t);
    int* idx = nullptr;
    int base = 0;
    // Reserves four vertices and six indices, all of which must be filled below. `base` is the
    // number of this quad's first vertex, so the indices are counted from it.
    Vertex* v = r.beginShape(tex, blend_, 4, 6, idx, base);
    // Points have y up, so the top corners take y1, while the texture's top edge has the smaller
    // coordinate.
    Vec2 p0 = m.apply({x0, y1}), p1 = m.apply({x1, y1}), p2 = m.apply({x1, y0}), p3 = m.apply({x0, y0});
    // Texture coordinates of the corners TL, TR, BR, BL (y down in the texture).
    float u[4], vv[4];
    if (!frame_->isRotated()) {
        float l = fr.origin.x / tw, rr = (fr.origin.x + w) / tw, tp = fr.origin.y / th, bt = (fr.origin.y + h) / th;
        u[0] = l, vv[0] = tp;
        u[1] = rr, vv[1] = tp;
        u[2] = rr, vv[2] = bt;
        u[3] = l, vv[3] = bt;
    } else {
        // Stored turned 90 degrees clockwise: the picture's top-left is the texture's top-right.
        float l = fr.origin.x / tw, rr = (fr.origin.x + h) / tw, tp = fr.origin.y / th, bt = (fr.origin.y + w) / th;
        u[0] = rr, vv[0] = tp;
        u[1] = rr, vv[1] = bt;
        u[2] = l, vv[2] = bt;
        u[3] = l, vv[3] = tp;
    }
    v[0] = {p0.x, p0.y, c, u[0], vv[0]};
    v[1] = {p1.x, p1.y, c, u[1], vv[1]};
    v[2] = {p2.x, p2.y, c, u[2], vv[2]};
    v[3] = {p3.x, p3.y, c, u[3], vv[3]};
    // Two triangles, 0-1-2 and 0-2-3, share the diagonal from top-left to bottom-right.
    idx[0] = base;
    idx[1] = base + 1;
    idx[2] = base + 2;
    idx[3] = base;
    idx[4] = base + 2;
    idx[5] = base + 3;
}

// --- SpriteBatchNode --------------------------------------------------------------------
Ptr<SpriteBatchNode> SpriteBatchNode::create(const std::string& file, int) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return nullptr;
    Ptr<SpriteBatchNode> b(new SpriteBatchNode());
    if (!b->init()) return nullptr;
    b->texture_ = t;
    b->setAnchorPoint({0, 0});
    return b;
}
Texture2D* SpriteBatchNode::getTexture() const { return texture_.get(); }

}  // namespace dv
