// SpriteSheet.cpp: sprite frames and the sprite-frame cache, which loads a sheet's frames
// (parsed by SpriteSheetParser.cpp) onto its texture.
#include <string>
#include <vector>

#include "Core.h"
#include "dv/Director.h"
#include "dv/Services.h"
#include "dv/Sprite.h"

namespace dv {

// --- SpriteFrame ------------------------------------------------------------------------
Texture2D* SpriteFrame::getTexture() const { return texture_.get(); }
const Rect& SpriteFrame::getRect() const { return rect_; }
bool SpriteFrame::isRotated() const { return rotated_; }
const Vec2& SpriteFrame::getOffset() const { return offset_; }
const Size& SpriteFrame::getOriginalSize() const { return originalSize_; }
// Gives null without a texture. If either side of the original size is not above zero, the rect's
// size stands in: a 32x16 frame whose sheet names no original size gets 32x16.
Ptr<SpriteFrame> SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                     const Size& originalSize) {
    if (!texture) return nullptr;
    Ptr<SpriteFrame> f(new SpriteFrame());
    f->texture_ = texture;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    return f;
}

// --- SpriteFrameCache --------------------------------------------------------------------
namespace {
// Keeps the trailing slash so a file name can be appended directly: "ui/hero.plist" gives "ui/",
// and "hero.plist" gives an empty string.
std::string dirOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() { return &core().spriteFrames; }

// Checks all the parsed frames before storing one, so a rejected sheet leaves frames_ as it was.
// Only failures are remembered here; a sheet that loaded is read and parsed again on the next
// call.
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
        textureName = dirOf(plist) + textureName;
    }
    if (!FileUtils::getInstance()->isFileExist(textureName))
        return fail("its texture \"" + textureName + "\" is missing");
    // The cache resolves the variant again for the picture, so its scale need not match the
    // sheet's and is compared below.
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
        // The rect holds the upright size, and a rotated frame occupies it with the sides swapped:
        // 30x50 at x 100 reaches across to 150, not 130. The half pixel of slack below lets
        // fractional edges pass.
        float rw = f.rotated ? r.size.height : r.size.width;
        float rh = f.rotated ? r.size.width : r.size.height;
        if (r.origin.x < 0 || r.origin.y < 0 || r.origin.x + rw > tex->getPixelsWide() + 0.5f ||
            r.origin.y + rh > tex->getPixelsHigh() + 0.5f)
            return fail("frame \"" + f.name + "\" lies outside its texture");
    }
    // A name already in the cache, even from another sheet, now leads to the new frame.
    for (auto& f : parsed) frames_[f.name] = SpriteFrame::create(tex, f.rect, f.rotated, f.offset, f.original);
    return true;
}

// The pointer is lent from the cache's entry, which can be replaced or cleared later; null means
// the name is unknown.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}
// A null frame is ignored, so it cannot displace an existing entry.
void SpriteFrameCache::addSpriteFrame(Ptr<SpriteFrame> frame, const std::string& name) {
    if (frame) frames_[name] = frame;
}
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    // Lets rejected sheets be tried again. TextureCache keeps its own failures, so a sheet whose
    // picture failed to decode needs those cleared too.
    failed_.clear();
}

}  // namespace dv
