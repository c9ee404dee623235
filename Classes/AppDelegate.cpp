#include "AppDelegate.h"

#include "GameManager.h"
#include "Scenes/LevelScene.h"
#include "SoundManager.h"
#include "dv/Director.h"
#include "dv/Menu.h"
#include "dv/Sprite.h"
#include "game/GameServices.h"

namespace {

constexpr float kDesignWidth = 640.0f;
constexpr float kDesignHeight = 1136.0f;
constexpr const char* kViewName = "Maingamea";
constexpr const char* kMenuFont = "Marker Felt.ttf";

}  // namespace

// The platform's default colour, depth and stencil sizes are right for a 2D game.
void AppDelegate::initGLContextAttrs() {}

bool AppDelegate::applicationDidFinishLaunching() {
    // Logs, host platform and settings store must be in place before the first
    // GameManager::getInstance, which loads the saved progress.
    dravolin::game::installGameServices();

    SoundManager::getInstance();

    dv::Director* director = dv::Director::getInstance();
    dv::GLView* view = director->getOpenGLView();
    if (view == nullptr) {
        director->setOpenGLView(dv::GLView::create(kViewName));
        view = director->getOpenGLView();
    }
    if (view != nullptr) {
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, dv::ResolutionPolicy::FIXED_WIDTH);
    }

    const dv::Size visible = director->getVisibleSize();
    const float scale = visible.width > 0 ? kDesignWidth / visible.width : 1.0f;
    GameManager::getInstance()->setScaleFactor(1.0f / scale);

    dv::Texture2D::setDefaultAlphaPixelFormat(dv::PixelFormat::RGBA8888);
    director->setContentScaleFactor(scale);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    dv::MenuItemFont::setFontName(kMenuFont);

    director->runWithScene(LevelScene::create());
    return true;
}

void AppDelegate::applicationDidEnterBackground() { dv::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { dv::Director::getInstance()->startAnimation(); }
