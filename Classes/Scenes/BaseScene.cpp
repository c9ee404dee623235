/*
 * Gives scenes a textured background, fading moves to another scene and tests of the screen's
 * shape. The constructor takes the visible size and scale factor once, and init uses those stored
 * sizes for the background; the device tests ask the director again on each call.
 */
#include "Scenes/BaseScene.h"

#include <vector>

#include "GameManager.h"
#include "dv/Director.h"
#include "dv/Draw.h"
#include "dv/Sprite.h"

namespace {

dv::Size visibleSizeNow() { return dv::Director::getInstance()->getVisibleSize(); }

dv::Size deviceFramePixels() {
    const dv::View* view = dv::Director::getInstance()->getView();
    return view != nullptr ? view->getFrameSize() : dv::Size();
}

}  // namespace

// Members are initialised in their declaration order, so the full sizes have to be declared before
// the halves computed from them.
BaseScene::BaseScene()
    : visibleHeight(visibleSizeNow().height),
      visibleWidth(visibleSizeNow().width),
      halfVisibleHeight(visibleHeight / 2),
      halfVisibleWidth(visibleWidth / 2),
      scaleFactor(GameManager::getInstance()->getScaleFactor()) {}

bool BaseScene::init() {
    if (!dv::Scene::init()) return false;

    // The whole visible rectangle, counter-clockwise from the lower-left corner; the
    // polygon fill repeats the pattern from that corner.
    const std::vector<dv::Vec2> points = {{0, 0}, {visibleWidth, 0}, {visibleWidth, visibleHeight}, {0, visibleHeight}};
    dv::Texture2D* texture = dv::TextureCache::getInstance()->addImage(kBackgroundPicture);
    if (texture == nullptr) return true;  // the cache has logged the missing picture
    if (auto background = dv::PRFilledPolygon::filledPolygonWithPointsAndTexture(points, texture)) {
        addChild(background);
    }
    return true;
}

// The current scene stays on the stack beneath the new one, unlike in replaceToNewScene; a null
// scene is ignored.
void BaseScene::moveToNewScene(dv::Ptr<dv::Scene> scene) {
    if (!scene) return;
    dv::Director::getInstance()->pushScene(dv::TransitionFade::create(kTransitionSeconds, scene));
}

void BaseScene::pushToNewScene(dv::Ptr<dv::Scene> scene) { moveToNewScene(scene); }

void BaseScene::replaceToNewScene(dv::Ptr<dv::Scene> scene) {
    if (!scene) return;
    dv::Director::getInstance()->replaceScene(dv::TransitionFade::create(kTransitionSeconds, scene));
}

bool BaseScene::isIpadScreen(const dv::Size& framePixels) {
    const int width = static_cast<int>(framePixels.width);
    const int height = static_cast<int>(framePixels.height);
    // 768 by 1024 and 1536 by 2048 pass, 1024 by 768 does not. Zero is excluded explicitly because
    // 0 % 1024 is 0.
    return height != 0 && height % 1024 == 0 && width != 0 && width % 768 == 0;
}

bool BaseScene::isSmallRatioScreen(const dv::Size& framePixels, const dv::Size& visible) {
    // Ruled out first, as a 768 by 1024 screen has a ratio of 1.33 and would count as small.
    if (isIpadScreen(framePixels)) return false;
    const float ratio = visible.height / visible.width;
    return static_cast<double>(ratio) < 1.6;
}

bool BaseScene::isIpadDevice() const { return isIpadScreen(deviceFramePixels()); }

bool BaseScene::isSmallRatioDevice() const { return isSmallRatioScreen(deviceFramePixels(), visibleSizeNow()); }
