// Sprite.h: textures, the texture cache, sprite frames and their cache, sprites, batches.
//
// Contract
// - Files are looked up in the asset folder (FileUtils). A missing or undecodable picture
//   writes one debug-log line naming the file and yields null (create returns null).
// - A Sprite's content size is its frame's size; its anchor is (0.5, 0.5).
// - SpriteFrameCache::addSpriteFramesWithFile reads an XML property list with a "frames"
//   dictionary (keys frame/offset/rotated/sourceSize/sourceColorRect, or the older
//   x/y/width/height form) and the texture named by metadata.textureFileName (or the
//   plist's name with .png). A malformed plist is rejected with one clear log line.
// - A SpriteBatchNode draws all its sprite children in one draw call; its children must
//   use its texture.
#pragma once

#include <string>

#include "dv/Node.h"

namespace dv {

enum class PixelFormat { RGBA8888, RGB888 };

class Texture2D : public Ref {
public:
    int getPixelsWide() const;
    int getPixelsHigh() const;
    Size getContentSize() const;           // in points (pixels / content scale factor)
    enum class Wrap { Clamp, Repeat };
    enum class Filter { Linear, Nearest };
    void setTexParameters(Filter minFilter, Filter magFilter, Wrap wrapS, Wrap wrapT);
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
};

class TextureCache {
public:
    static TextureCache* getInstance();
    Texture2D* addImage(const std::string& file);   // loads on first use; null on failure
    Texture2D* getTextureForKey(const std::string& file) const;
    void removeAllTextures();
};

class SpriteFrame : public Ref {
public:
    Texture2D* getTexture() const;
    const Rect& getRect() const;           // in the texture, pixels
    bool isRotated() const;
    const Vec2& getOffset() const;
    const Size& getOriginalSize() const;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    bool addSpriteFramesWithFile(const std::string& plist);   // false (and a log line) on failure
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;  // null when unknown
    void removeSpriteFrames();
};

class Sprite : public Node {
public:
    static Ptr<Sprite> create(const std::string& file);
    static Ptr<Sprite> createWithTexture(Texture2D* texture);
    static Ptr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    static Ptr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);   // unknown name: log line, unchanged
    SpriteFrame* getSpriteFrame() const;
    const std::string& getSpriteFrameName() const;        // "" when made from a file
    Texture2D* getTexture() const;
};

class SpriteBatchNode : public Node {
public:
    static Ptr<SpriteBatchNode> create(const std::string& textureFile, int capacity = 29);
    Texture2D* getTexture() const;
};

}  // namespace dv
