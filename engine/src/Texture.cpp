// Texture.cpp: textures (pictures decoded into pixels, handed to the backend on first draw)
// and the texture cache.
#include <algorithm>
#include <string>
#include <vector>

#include "Core.h"
#include "PictureCodec.h"
#include "dv/Director.h"
#include "dv/Services.h"
#include "dv/Sprite.h"

namespace dv {

// --- Texture2D --------------------------------------------------------------------------
int Texture2D::getPixelsWide() const { return width_; }
int Texture2D::getPixelsHigh() const { return height_; }
// Divides the pixels by both scales: a 200 pixel wide picture of scale 2 is 100 wide at a content
// scale factor of 1.
Size Texture2D::getContentSize() const {
    float s = Director::getInstance()->getContentScaleFactor() * scale_;
    return Size(width_ / s, height_ / s);
}
// Only stores the values; a changed magnifying filter reaches the backend when handleFor next
// runs.
void Texture2D::setTexParameters(Filter minF, Filter magF, Wrap ws, Wrap wt) {
    minFilter_ = minF;
    magFilter_ = magF;
    wrapS_ = ws;
    wrapT_ = wt;
    markFrameDirty();
}
void Texture2D::setDefaultAlphaPixelFormat(PixelFormat f) { core().defaultPixelFormat = f; }
PixelFormat Texture2D::getDefaultAlphaPixelFormat() { return core().defaultPixelFormat; }

// Without a backend, or with one that reports no positive limit, kMaxSize alone decides. Otherwise
// the smaller of the two wins.
int Texture2D::getMaxSize() {
    int side = kMaxSize;
    if (RenderBackend* b = backend_state::current()) {
        const int backendMax = b->maxTextureSize();
        if (backendMax > 0) side = std::min(side, backendMax);
    }
    return side;
}

// Needs exactly four bytes per pixel, so 2x3 takes 24 bytes; anything else gives null. The cast
// comes first so the product is computed in size_t rather than int. No backend is needed here, as
// the upload waits for handleFor.
Ptr<Texture2D> Texture2D::createWithPixels(int w, int h, std::vector<uint8_t> rgba) {
    if (w <= 0 || h <= 0 || rgba.size() != static_cast<size_t>(w) * h * 4) return nullptr;
    Ptr<Texture2D> t(new Texture2D());
    t->width_ = w;
    t->height_ = h;
    t->pixels_ = std::move(rgba);
    return t;
}

namespace {
// Logs its own failures, so callers just pass the result on. The size limit is the one in force at
// the time of the call.
bool decodeFile(const std::string& file, int& w, int& h, std::vector<uint8_t>& rgba) {
    std::vector<unsigned char> bytes;
    std::string why;
    if (!FileUtils::getInstance()->readFile(file, bytes, &why)) {
        log("Texture2D: cannot read picture \"%s\": %s", file.c_str(), why.c_str());
        return false;
    }
    std::string err;
    if (!decodeImage(bytes, w, h, rgba, err, Texture2D::getMaxSize())) {
        log("Texture2D: cannot decode picture \"%s\": %s", file.c_str(), err.c_str());
        return false;
    }
    return true;
}
}  // namespace

Ptr<Texture2D> Texture2D::createWithFile(const std::string& name) {
    int scale = 1;
    const std::string file =
        FileUtils::getInstance()->variantFor(name, Director::getInstance()->getAssetScale(), scale);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!decodeFile(file, w, h, rgba)) return nullptr;
    Ptr<Texture2D> t = createWithPixels(w, h, std::move(rgba));
    if (!t) return nullptr;
    // Keeps the resolved variant, not the requested name, so a later decode reads the same file
    // even if the asset scale has changed. A non-empty file_ also tells handleFor that the pixels
    // may be let go.
    t->file_ = file;
    t->scale_ = static_cast<float>(scale);
    return t;
}

// Uploads ahead of the first draw; false means there is no backend or no handle could be made.
bool Texture2D::prepare() { return handleFor(backend_state::current()) != 0; }

// A handle counts only within the backend generation that made it; after a change the picture is
// uploaded anew and the old handle is simply overwritten. Textures made from raw pixels keep
// pixels_ for this, having no file to decode again.
TextureHandle Texture2D::handleFor(RenderBackend* backend) {
    if (!backend) return 0;
    if (handle_ && handleGeneration_ == backend_state::generation()) {
        bool nearest = magFilter_ == Filter::Nearest;
        // The backend is told about the filter only when it differs from what was last applied.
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
        // The file may have changed on disk since it was first read. Another size is refused
        // because width_ and height_ are already in use, for example by sprite frames checked
        // against them.
        if (!decodeFile(file_, w, h, rgba) || w != width_ || h != height_) {
            handle_ = 0;
            handleGeneration_ = backend_state::generation();
            return 0;
        }
        pixels_ = std::move(rgba);
    }
    handle_ = backend->createTexture(width_, height_, pixels_.empty() ? nullptr : pixels_.data(), false);
    handleGeneration_ = backend_state::generation();
    nearestApplied_ = magFilter_ == Filter::Nearest;
    if (handle_) backend->setTextureNearest(handle_, nearestApplied_);
    // The backend holds the picture now; a picture from a file can be decoded again.
    if (handle_ && !file_.empty() && !keepPixels_) std::vector<uint8_t>().swap(pixels_);
    return handle_;
}

// Decodes into a local buffer first, so on failure the current picture, handle and pixels stay
// untouched. Textures without a file return false.
bool Texture2D::readFileAgain() {
    if (file_.empty()) return false;
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    if (!decodeFile(file_, w, h, rgba)) return false;
    if (w != width_ || h != height_) {
        log("Texture2D: picture \"%s\" is now %dx%d, not %dx%d; it stays as it was", file_.c_str(), w, h, width_,
            height_);
        return false;
    }
    // The backend gets the new pixels at the next draw (handleFor), as after a restart.
    if (handle_ && handleGeneration_ == backend_state::generation() && backend_state::current())
        backend_state::current()->destroyTexture(handle_);
    // A zero handle makes the next handleFor take the upload path, where the non-empty pixels_
    // spares it another decode.
    handle_ = 0;
    pixels_ = std::move(rgba);
    markFrameDirty();
    return true;
}

Texture2D::~Texture2D() {
    // A handle from an earlier generation is not passed on, since the same number could belong to
    // another texture in the current backend.
    if (handle_ && handleGeneration_ == backend_state::generation() && backend_state::current())
        backend_state::current()->destroyTexture(handle_);
}

// --- TextureCache -----------------------------------------------------------------------
TextureCache* TextureCache::getInstance() { return &core().textures; }
namespace {
// The cache keeps a picture under the variant it loaded, so "sheet.png" and the
// "sheet@2x.png" a plist names are one texture.
std::string variantKey(const std::string& name) {
    int scale = 1;
    return FileUtils::getInstance()->variantFor(name, Director::getInstance()->getAssetScale(), scale);
}
}  // namespace
// Each variant is decoded once while it stays cached. Failures are remembered as well, so a broken
// picture is not read and logged on every call. The returned pointer is lent by the cache.
Texture2D* TextureCache::addImage(const std::string& name) {
    const std::string file = variantKey(name);
    auto it = textures_.find(file);
    if (it != textures_.end()) return it->second.get();
    if (failed_.count(file)) return nullptr;  // logged when it failed
    Ptr<Texture2D> t = Texture2D::createWithFile(file);
    if (!t) {
        failed_.insert(file);
        return nullptr;
    }
    textures_[file] = t;
    return t.get();
}
// Tries the resolved variant first, as addImage stores it, then the plain name, because
// addImageFromPixels stores its key exactly as given.
Texture2D* TextureCache::getTextureForKey(const std::string& file) const {
    auto it = textures_.find(variantKey(file));
    if (it == textures_.end()) it = textures_.find(file);
    return it == textures_.end() ? nullptr : it->second.get();
}
// Copies the pixels, so the caller keeps its buffer, which must hold w * h * 4 bytes: 1024 for
// 16x16. A texture already under this key is replaced.
Texture2D* TextureCache::addImageFromPixels(const std::string& key, int w, int h, const uint8_t* rgba) {
    if (!rgba || w <= 0 || h <= 0) return nullptr;
    Ptr<Texture2D> t =
        Texture2D::createWithPixels(w, h, std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(w) * h * 4));
    if (!t) return nullptr;
    textures_[key] = t;
    failed_.erase(key);
    return t.get();
}
// Refreshes the same texture object in place, so pointers to it see the new picture. False if the
// name is not cached or the file cannot be taken again.
bool TextureCache::reloadImage(const std::string& file) {
    Texture2D* t = getTextureForKey(file);
    return t && t->readFileAgain();
}
// Forgets failures along with the textures, so addImage will try those files again.
void TextureCache::removeAllTextures() {
    textures_.clear();
    failed_.clear();
}

}  // namespace dv
