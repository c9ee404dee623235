// Sprite.h: textures, the texture cache, sprite frames and their cache, sprites, batches.
//
// Contract
// - Files are looked up in the asset folder (FileUtils). A missing, undecodable or oversized
//   picture (pictures are PNG, at most Texture2D::getMaxSize() a side) writes one debug-log
//   line naming the file and yields null (create returns null).
// - Pictures, sheets and bitmap fonts come in variants of 1, 2 and 3 pixels per design unit
//   ("name.png", "name@2x.png", "name@3x.png"); the loaders take the one FileUtils::variantFor
//   picks for the frame's asset scale (Director::getAssetScale) and keep the design size:
//   a 58-unit piece is 58 units wide whichever variant draws it.
// - A Sprite's content size is its frame's size; its anchor is (0.5, 0.5).
// - SpriteFrameCache::addSpriteFramesWithFile reads an XML property list with a "frames"
//   dictionary (keys frame/offset/rotated/sourceSize/sourceColorRect, or the older
//   x/y/width/height form) and the texture named by metadata.textureFileName (or the
//   plist's name with .png). A malformed plist (a number that is not finite or lies outside
//   the largest texture among them) is rejected with one clear log line.
// - A SpriteBatchNode draws all its sprite children in one draw call; its children must
//   use its texture.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dv/Node.h"
#include "dv/Render.h"

namespace dv {

enum class PixelFormat { RGBA8888, RGB888 };

class Texture2D : public Ref {
public:
    int getPixelsWide() const;
    int getPixelsHigh() const;
    Size getContentSize() const;  // in points (pixels / (content scale factor x scale))
    // Pixels per design unit of the picture itself: 2 for "name@2x.png", 3 for "@3x", else 1.
    float getScale() const { return scale_; }
    void setScale(float scale) { scale_ = scale > 0 ? scale : 1; }
    enum class Wrap { Clamp, Repeat };
    enum class Filter { Linear, Nearest };
    void setTexParameters(Filter minFilter, Filter magFilter, Wrap wrapS, Wrap wrapT);
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();

    // A texture from RGBA8 pixels (top row first); null when the size is not positive or
    // the pixel count does not match.
    static Ptr<Texture2D> createWithPixels(int width, int height, std::vector<uint8_t> rgba);
    // Decodes a PNG file (absolute path or asset name; recognised by its signature, whatever
    // its name). A picture wider or higher than getMaxSize() is refused from its header,
    // before anything is decoded. Null (and a log line) on failure. Its decoded pixels are
    // let go once the backend holds the texture (a later backend decodes the file again),
    // unless setKeepPixels(true) asks for them to stay.
    static Ptr<Texture2D> createWithFile(const std::string& file);
    // The largest picture side accepted: 4096, or the renderer's largest texture if smaller.
    static constexpr int kMaxSize = 4096;
    static int getMaxSize();
    // The decoded RGBA8 pixels; empty once let go after the upload.
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    void setKeepPixels(bool keep) { keepPixels_ = keep; }
    Wrap getWrapS() const { return wrapS_; }
    Filter getMagFilter() const { return magFilter_; }
    // (engine internal) the backend texture, created on first use with the current backend.
    TextureHandle handleFor(RenderBackend* backend);
    // Makes the backend texture now rather than at its first draw (a page spreads its
    // start-up over several tasks). False without a renderer or when the backend refused it.
    bool prepare();
    // Reads its picture file again (the file changed: a page that had only a part of the
    // picture at first and now has all of it): the new pixels show from the next frame, in
    // every sprite and font that draws this texture. False (the old pixels stay) for a texture
    // made from pixels, or when the file cannot be read, does not decode or has another size
    // (one log line).
    bool readFileAgain();
    ~Texture2D() override;

private:
    Texture2D() = default;
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> pixels_;
    std::string file_;  // source of a texture made from a file
    float scale_ = 1;
    bool keepPixels_ = false;
    Wrap wrapS_ = Wrap::Clamp, wrapT_ = Wrap::Clamp;
    Filter minFilter_ = Filter::Linear, magFilter_ = Filter::Linear;
    TextureHandle handle_ = 0;
    uint64_t handleGeneration_ = 0;
    bool nearestApplied_ = false;
};

class TextureCache {
public:
    static TextureCache* getInstance();
    // Loads on first use; null on failure. A file that failed stays failed (its one log line
    // is not repeated) until removeAllTextures.
    Texture2D* addImage(const std::string& file);
    Texture2D* getTextureForKey(const std::string& file) const;
    // Registers a texture made from pixels under a key (replacing an older one).
    Texture2D* addImageFromPixels(const std::string& key, int width, int height, const uint8_t* rgba);
    // The cached picture of this file (as addImage names it, or its variant's own name) reads
    // its file again (Texture2D::readFileAgain). False when none is cached or it failed.
    bool reloadImage(const std::string& file);
    void removeAllTextures();

private:
    std::unordered_map<std::string, Ptr<Texture2D>> textures_;
    std::unordered_set<std::string> failed_;
};

class SpriteFrame : public Ref {
public:
    Texture2D* getTexture() const;
    const Rect& getRect() const;  // in the texture, pixels
    bool isRotated() const;
    const Vec2& getOffset() const;
    const Size& getOriginalSize() const;
    // A frame covering `rect` (texture pixels) of `texture`.
    static Ptr<SpriteFrame> create(Texture2D* texture, const Rect& rect, bool rotated = false,
                                   const Vec2& offset = Vec2(), const Size& originalSize = Size());

private:
    Ptr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    // False (and one log line) on failure; a sheet that failed stays failed, without another
    // log line, until removeSpriteFrames.
    bool addSpriteFramesWithFile(const std::string& plist);
    // One frame of a sheet as written (texture pixels).
    struct SheetFrame {
        std::string name;
        Rect rect;
        bool rotated = false;
        Vec2 offset;
        Size original;
    };
    // The most frames a sheet may hold: far more than a game's sheet, and a bound on what
    // a damaged one costs.
    static constexpr size_t kMaxFrames = 4096;
    // Parses a property list's text: its frames and metadata.textureFileName ("" when absent).
    // Every number must be finite; positions and sizes lie in 0-4096 and offsets in
    // -4096-4096 (the largest texture); format is 0, 1, 2 or 3; at most kMaxFrames frames.
    // On failure returns false, empties `frames` and sets `error` (one line, no file name).
    static bool parseSheet(const std::string& text, std::vector<SheetFrame>& frames, std::string& textureFile,
                           std::string& error);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;  // null when unknown
    void addSpriteFrame(Ptr<SpriteFrame> frame, const std::string& name);
    void removeSpriteFrames();

private:
    std::unordered_map<std::string, Ptr<SpriteFrame>> frames_;
    std::unordered_set<std::string> failed_;
};

class Sprite : public Node {
public:
    static Ptr<Sprite> create(const std::string& file);
    static Ptr<Sprite> createWithTexture(Texture2D* texture);
    static Ptr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    static Ptr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    void setSpriteFrame(SpriteFrame* frame);
    // An unknown name leaves the sprite unchanged (and createWithSpriteFrameName gives null),
    // with one log line a run for each unknown name.
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const;
    const std::string& getSpriteFrameName() const;  // "" when made from a file
    Texture2D* getTexture() const;
    void setBlendMode(BlendMode mode) { blend_ = mode; }

    void draw(Renderer& renderer, const Mat3& transform, const Tint& tint) override;

private:
    Ptr<SpriteFrame> frame_;
    std::string frameName_;
    BlendMode blend_ = BlendMode::Alpha;
};

class SpriteBatchNode : public Node {
public:
    static Ptr<SpriteBatchNode> create(const std::string& textureFile, int capacity = 29);
    Texture2D* getTexture() const;

private:
    Ptr<Texture2D> texture_;
};

}  // namespace dv
