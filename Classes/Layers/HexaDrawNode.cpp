/*
 * Draws one board cell as a filled hexagon and, for a cell with an opaque outline, holds a flash
 * sprite that callers grow and hide. Both factories go through init, which stores colours, radius
 * and centre, adds the drawing child and lets drawHexagon fill it from hexagonPoints. The children
 * are found again by name, and a child that could not be created makes the later calls do nothing.
 * The flash texture is shared by the cells through the texture cache.
 */
#include "Layers/HexaDrawNode.h"

#include <cmath>
#include <string>

#include "dv/Draw.h"
#include "dv/Sprite.h"

namespace {

constexpr const char* kDrawerName = "drawer";
constexpr const char* kFlashName = "flashbg";
constexpr double kDegreesToRadians = 0.017453292519943295;

constexpr dv::Color4F kPlainBorder{0, 0, 0, 1};
constexpr dv::Color4F kPlainFill{0.65f, 0.6f, 0.65f, 0.7f};
constexpr dv::Color4F kHighlightBorder{1, 1, 1, 0.2f};
constexpr dv::Color4F kHighlightFill{1, 1, 1, 0.6f};
constexpr dv::Color4F kNoBorder{0, 0, 0, 0};

// The flash picture, loaded once per engine run. A picture that cannot be read is logged
// once (by the texture cache) and then remembered as missing through a placeholder key in
// the same cache, which the engine's teardown clears with everything else.
dv::Texture2D* flashTexture() {
    dv::TextureCache* cache = dv::TextureCache::getInstance();
    static const std::string missingKey = std::string(HexaDrawNode::kFlashPicture) + "#missing";
    // The order matters: first the loaded picture, then the mark of an earlier failure, and only
    // then the file. Without the middle test each new cell would try to load the missing picture
    // again.
    if (dv::Texture2D* loaded = cache->getTextureForKey(HexaDrawNode::kFlashPicture)) return loaded;
    if (cache->getTextureForKey(missingKey) != nullptr) return nullptr;
    if (dv::Texture2D* loaded = cache->addImage(HexaDrawNode::kFlashPicture)) return loaded;
    const uint8_t clear[4] = {0, 0, 0, 0};
    // One transparent pixel stored under the second key; its presence is what counts, and it is
    // not drawn.
    cache->addImageFromPixels(missingKey, 1, 1, clear);
    return nullptr;
}

}  // namespace

dv::Ptr<HexaDrawNode> HexaDrawNode::create(const dv::Vec2& position, float radius, bool highlighted) {
    auto node = dv::make<HexaDrawNode>();
    // The highlighted form is a tenth smaller, so a radius of 40 becomes 36.
    const bool ok = highlighted ? node->init(position, radius - radius / 10, kHighlightBorder, kHighlightFill)
                                : node->init(position, radius, kPlainBorder, kPlainFill);
    if (!ok) return nullptr;
    return node;
}

dv::Ptr<HexaDrawNode> HexaDrawNode::create(const dv::Vec2& position, float radius, const dv::Color4F& fill) {
    auto node = dv::make<HexaDrawNode>();
    if (!node->init(position, radius, kNoBorder, fill)) return nullptr;
    return node;
}

HexaDrawNode::~HexaDrawNode() = default;

bool HexaDrawNode::init(const dv::Vec2& position, float r, const dv::Color4F& border, const dv::Color4F& fill) {
    fillColor = fill;
    borderColor = border;
    radius = r;
    center = position;

    auto drawer = dv::DrawNode::create();
    if (drawer) addChild(drawer, 0, kDrawerName);
    drawHexagon();

    // The outline's alpha decides about the flash: 1 for the plain cell gives a sprite, 0.2 and 0
    // give none. An exact comparison works because the constants are exact.
    if (borderColor.a == 1.0f) {
        dv::Texture2D* texture = flashTexture();
        if (auto flash = texture != nullptr ? dv::Sprite::createWithTexture(texture) : nullptr) {
            flash->setPosition(center);
            flash->setName(kFlashName);
            // Scale 0 hides the sprite until runFlashWithScale is called.
            flash->setScale(0.0f);
            addChild(flash);
        }
    }
    return true;
}

std::array<dv::Vec2, 7> HexaDrawNode::hexagonPoints() const {
    std::array<dv::Vec2, 7> points;
    for (int i = 0; i < 6; ++i) {
        // Corner i lies at 60 * i - 30 degrees, which puts a corner straight above the centre. For
        // centre (100, 100) and radius 40, corner 0 is about (134.6, 80) and corner 2, at 90
        // degrees, is (100, 140).
        const float angle = static_cast<float>((60.0 * i - 30.0) * kDegreesToRadians);
        const double x =
            static_cast<double>(center.x) + static_cast<double>(radius) * std::cos(static_cast<double>(angle));
        const double y =
            static_cast<double>(center.y) + static_cast<double>(radius) * std::sin(static_cast<double>(angle));
        points[static_cast<size_t>(i)] = dv::Vec2(static_cast<float>(x), static_cast<float>(y));
    }
    points[6] = points[0];
    return points;
}

void HexaDrawNode::drawHexagon() {
    auto* drawer = getChildByName<dv::DrawNode>(kDrawerName);
    if (drawer == nullptr) return;
    // Drops the previous shape; otherwise updatePosition would leave the old hexagon beside the
    // new one.
    drawer->clear();
    const auto points = hexagonPoints();
    drawer->drawPolygon(points.data(), static_cast<int>(points.size()), fillColor, kOutlineWidth, borderColor);
}

void HexaDrawNode::updatePosition(const dv::Vec2& position) {
    center = position;
    drawHexagon();
}

void HexaDrawNode::runFlashWithScale(float progress) {
    dv::Node* flash = getChildByName(kFlashName);
    if (flash == nullptr) return;
    // Passing 1.0 is therefore the way to hide the flash.
    flash->setScale(progress < 1.0f ? progress : 0.0f);
}
