/*
 * Takes its measurements from the director and the game manager at construction, so both must be
 * usable before a layer is built. The half sizes rely on the full sizes being declared first in
 * the class.
 */
#include "Layers/BaseLayer.h"

#include "GameManager.h"
#include "dv/Director.h"
#include "dv/Event.h"

namespace {

dv::Size visibleSizeNow() { return dv::Director::getInstance()->getVisibleSize(); }

}  // namespace

BaseLayer::BaseLayer()
    : visibleHeight(visibleSizeNow().height),
      visibleWidth(visibleSizeNow().width),
      halfVisibleHeight(visibleHeight / 2),
      halfVisibleWidth(visibleWidth / 2),
      scaleFactor(GameManager::getInstance()->getScaleFactor()) {}

bool BaseLayer::init() {
    if (!dv::Layer::init()) return false;
    setKeyboardEnabled(true);
    return true;
}

void BaseLayer::onKeyReleased(int keyCode, dv::Event*) {
    if (keyCode == dv::KeyCode::BACK) onBackmenuButton();
}

void BaseLayer::onBackmenuButton() {}
