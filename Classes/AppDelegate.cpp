/*
 * Brings the game up at launch and ties its frame loop to whether the application is in the
 * foreground. Launch runs in a fixed order: game services, sound effects, the view and its design
 * size, the scale factors, the text font, then the level scene, over which a saved match may open.
 * The later steps work on the one shared Director, which the background and foreground calls also
 * stop and start.
 */
#include "AppDelegate.h"

#include "GameManager.h"
#include "Scenes/LevelScene.h"
#include "Scenes/MainScene.h"
#include "SoundManager.h"
#include "dv/Director.h"
#include "dv/Menu.h"
#include "dv/Sprite.h"
#include "game/GameConfig.h"
#include "game/GameServices.h"

namespace {

constexpr float kDesignWidth = static_cast<float>(dravolin::game::kDesignWidth);
constexpr float kDesignHeight = static_cast<float>(dravolin::game::kDesignHeight);
constexpr const char* kViewName = "Maingamea";
constexpr const char* kMenuFont = dravolin::game::kTextButtonFont;

}  // namespace

// The platform's default colour, depth and stencil sizes are right for a 2D game.
void AppDelegate::configureWindow() {}

bool AppDelegate::applicationDidFinishLaunching() {
    // Logs, host platform and settings store must be in place before the first
    // GameManager::getInstance, which loads the saved progress.
    dravolin::game::installGameServices();

    SoundManager::getInstance();

    dv::Director* director = dv::Director::getInstance();
    dv::View* view = director->getView();
    // A view that the director already has is kept and only given the design size. After a
    // creation the pointer is read again, because the test below must see what the director really
    // holds.
    if (view == nullptr) {
        director->setView(dv::View::create(kViewName));
        view = director->getView();
    }
    if (view != nullptr) {
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight, dv::ResolutionPolicy::FIXED_WIDTH);
    }

    // Read after the design resolution is set, so that the size reflects it.
    const dv::Size visible = director->getVisibleSize();
    // A visible width of 320 against the design width of 640 gives scale 2, and the progress store
    // receives the reciprocal, 0.5. A width of zero or less falls back to 1, which keeps both
    // divisions finite.
    const float scale = visible.width > 0 ? kDesignWidth / visible.width : 1.0f;
    GameManager::getInstance()->setScaleFactor(1.0f / scale);

    dv::Texture2D::setDefaultAlphaPixelFormat(dv::PixelFormat::RGBA8888);
    director->setContentScaleFactor(scale);
    director->setDisplayStats(false);
    director->setAnimationInterval(1.0 / 60.0);
    dv::MenuItemFont::setFontName(kMenuFont);

    auto levels = LevelScene::create();
    director->runWithScene(levels);
    // Runs after runWithScene, so that the match opens over a level scene already handed to the
    // director. A null result sends the launch notices to the level scene instead.
    MainScene* resumed = levels ? levels->resumeSavedMatch() : nullptr;
    // What the progress store found at launch, on the scene in front.
    dravolin::game::showPendingNotices(resumed != nullptr ? static_cast<dv::Node*>(resumed) : levels.get());
    return true;
}

void AppDelegate::applicationDidEnterBackground() { dv::Director::getInstance()->stopAnimation(); }

void AppDelegate::applicationWillEnterForeground() { dv::Director::getInstance()->startAnimation(); }

const std::vector<std::string>& AppDelegate::assetNames() {
    // Built on the first call and kept until the process ends, so callers may hold the reference.
    // An asset newly loaded by name has to be added here too, or a folder check will not notice
    // that it is absent.
    static const std::vector<std::string> names = {"Marker Felt.ttf",
                                                   "defaultfont.fnt",
                                                   "defaultfont.png",
                                                   "img_char_frame_sheet.plist",
                                                   "img_char_frame_sheet.png",
                                                   "img_forcusing_hexnode.png",
                                                   "img_point_to_guide.png",
                                                   "bg_pattern_1.png",
                                                   "img_lv_item_1.png",
                                                   "img_lv_item_2.png",
                                                   "img_lv_item_3.png",
                                                   "img_lv_item_4.png",
                                                   "img_small_logo.png",
                                                   "img_year2018.png",
                                                   "gameover_button_bg.png",
                                                   "btn_hight_score.png",
                                                   "btn_next.png",
                                                   "btn_next_disable.png",
                                                   "btn_rate.png",
                                                   "btn_replay.png",
                                                   "btn_share.png",
                                                   "btn_yes.png",
                                                   "btn_no.png",
                                                   "crack.wav",
                                                   "getdoublepoint.wav",
                                                   "getpoint.wav",
                                                   "hitwall.wav",
                                                   "jump.wav",
                                                   "tap.wav"};
    return names;
}
