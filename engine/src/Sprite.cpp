// Sprite.cpp: sprites (one frame of a texture, drawn as a quad) and sprite batches.
#include <string>

#include "Core.h"
#include "VertexColor.h"
#include "dv/Director.h"
#include "dv/Sprite.h"

namespace dv {

// --- Sprite -----------------------------------------------------------------------------
Ptr<Sprite> Sprite::create(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return nullptr;
    return createWithTexture(t);
}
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
    if (s) s->frameName_ = name;
    return s;
}
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    if (frame_.get() != frame) markFrameDirty();
    frame_ = frame;
    frameName_.clear();
    float s = Director::getInstance()->getContentScaleFactor() * frame->getTexture()->getScale();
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
    frameName_ = name;
}
SpriteFrame* Sprite::getSpriteFrame() const { return frame_.get(); }
const std::string& Sprite::getSpriteFrameName() const { return frameName_; }
Texture2D* Sprite::getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

void Sprite::draw(Renderer& r, const Mat3& m, const Tint& t) {
    if (!frame_ || t.a <= 0) return;
    Texture2D* tex = frame_->getTexture();
    float cs = Director::getInstance()->getContentScaleFactor() * tex->getScale();
    const Rect& fr = frame_->getRect();
    const Size& orig = frame_->getOriginalSize();
    float w = fr.size.width, h = fr.size.height;  // untrimmed part, pixels
    // Quad of the trimmed picture inside the content box, in points.
    float x0 = ((orig.width - w) / 2 + frame_->getOffset().x) / cs;
    float y0 = ((orig.height - h) / 2 + frame_->getOffset().y) / cs;
    float x1 = x0 + w / cs, y1 = y0 + h / cs;
    float tw = static_cast<float>(tex->getPixelsWide()), th = static_cast<float>(tex->getPixelsHigh());
    Color4B c = tintToColor(t);
    int* idx = nullptr;
    int base = 0;
    Vertex* v = r.beginShape(tex, blend_, 4, 6, idx, base);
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
