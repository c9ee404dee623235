/*
 * Builds the level selection and carries the player from a chosen level into a match and back.
 * init lays out the fixed parts (listener, command menu, title, focus group) and then lets
 * reloadLevelList fill the part that changes with progress. The scene's own touch handlers feed
 * the level menu, whose items end in Menu_Handler and openLevel. The match gets a callback that
 * runs reloadLevelList again, so the grid and the focus order follow the progress store.
 * unlockedLevel, read at each reload, is what presses and accessible names are checked against,
 * and an item's tag is its level number throughout.
 */
#include "Scenes/LevelScene.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "AdmobHelper.h"
#include "GameCenterHelper.h"
#include "GameManager.h"
#include "Scenes/MainScene.h"
#include "SoundManager.h"
#include "dv/Director.h"
#include "dv/Draw.h"
#include "dv/Event.h"
#include "dv/Focus.h"
#include "dv/Label.h"
#include "dv/Menu.h"
#include "dv/Sprite.h"
#include "game/GameDialogs.h"

namespace {

constexpr const char* kFont = "defaultfont.fnt";
constexpr const char* kTitle = "Dravolin";
constexpr dv::Color3B kTitleColor{0, 107, 0};
constexpr float kTitleScale = 1.6f;
// Distance of the title above the middle of the screen, as y grows upwards here.
constexpr int kTitleRise = 310;
constexpr float kGridOffset = 110.0f;
constexpr uint8_t kLockedOpacity = 128;
constexpr float kTabletLevelScale = 0.9f;
constexpr float kCmdButtonDrop = 300.0f;
constexpr float kCmdButtonSpread = 100.0f;
// Size given to a level item whose picture is missing, so that the level stays usable.
constexpr dv::Size kFallbackItemSize{200.0f, 200.0f};
// The options gear and the "?" of "How to play", in the top right corner, which the title
// and the level grid leave free.
constexpr float kCornerButtonSize = 72.0f;
constexpr float kCornerMargin = 20.0f;
constexpr float kCornerGap = 20.0f;
constexpr dv::Color4F kButtonColor{0.0f, 107.0f / 255, 0.0f, 1.0f};  // the title's green
constexpr dv::Color4F kButtonLight{1.0f, 1.0f, 1.0f, 1.0f};
constexpr dv::Color3B kPressedTint{170, 170, 170};

// Walks the circle from angle 0 in equal steps and returns one point per side. The first point is
// not repeated at the end: four sides with radius 1 give the offsets (1,0), (0,1), (-1,0) and
// (0,-1). With no sides the result is empty.
std::vector<dv::Vec2> circlePoints(dv::Vec2 centre, float radius, int sides) {
    std::vector<dv::Vec2> points;
    for (int i = 0; i < sides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
        points.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
    }
    return points;
}

// A gear of eight teeth drawn in the title's green, with a light hub.
dv::Ptr<dv::Node> makeGearFace(bool pressed) {
    auto gear = dv::DrawNode::create();
    const float size = kCornerButtonSize;
    const dv::Vec2 c(size / 2, size / 2);
    // With a size of 72 the body has a radius of about 25.9, the teeth reach 34.6 and each is
    // about 10 wide. Even a tooth's outer corners, some 34.9 from the centre, stay inside the half
    // size of 36, so the gear never sticks out of its content size.
    const float body = size * 0.36f;
    const float toothOut = size * 0.48f;
    const float toothHalf = size * 0.07f;
    constexpr int kTeeth = 8;
    for (int t = 0; t < kTeeth; ++t) {
        const float a = 6.2831853f * static_cast<float>(t) / kTeeth;
        const dv::Vec2 along(std::cos(a), std::sin(a));
        // The direction turned by a quarter circle. Stepping along it by toothHalf to either side
        // gives the tooth its width at every angle.
        const dv::Vec2 across(-along.y, along.x);
        // The inner edge starts at 0.8 of the body's radius, inside the disc. A straight edge
        // placed right on the rim would leave slivers open between the tooth and the round body.
        // The corners run in order around the quad so that its outline does not cross itself.
        const dv::Vec2 quad[4] = {c + along * (body * 0.8f) - across * toothHalf,
                                  c + along * toothOut - across * toothHalf, c + along * toothOut + across * toothHalf,
                                  c + along * (body * 0.8f) + across * toothHalf};
        gear->drawPolygon(quad, 4, kButtonColor, 0, kButtonColor);
    }
    // Drawing order matters: the disc covers the inner ends of the teeth, and the light hub has to
    // come after the disc or it would be hidden.
    const auto disc = circlePoints(c, body, 32);
    gear->drawPolygon(disc.data(), static_cast<int>(disc.size()), kButtonColor, 0, kButtonColor);
    const auto hub = circlePoints(c, size * 0.14f, 24);
    gear->drawPolygon(hub.data(), static_cast<int>(hub.size()), kButtonLight, 0, kButtonLight);
    gear->setContentSize(dv::Size(size, size));
    if (pressed) gear->setColor(kPressedTint);
    return gear;
}

// A green disc with a white "?".
dv::Ptr<dv::Node> makeHelpFace(bool pressed) {
    auto face = dv::DrawNode::create();
    const float size = kCornerButtonSize;
    const auto disc = circlePoints({size / 2, size / 2}, size * 0.44f, 40);
    face->drawPolygon(disc.data(), static_cast<int>(disc.size()), kButtonColor, 0, kButtonColor);
    face->setContentSize(dv::Size(size, size));
    // Without the font the face stays a plain disc, so the button is still there to press.
    if (auto mark = dv::Label::createWithBMFont(kFont, "?", dv::TextHAlignment::CENTER, 0)) {
        mark->setAnchorPoint({0.5f, 0.5f});
        mark->setPosition(size / 2, size / 2);
        const float h = mark->getContentSize().height;
        // Fits the mark to 0.7 of the button, about 50 points, whatever size the font has. The
        // test keeps a label without height from causing a division by zero.
        if (h > 0) mark->setScale(size * 0.7f / h);
        face->addChild(mark);
    }
    // The "?" is a child of the disc, so the pressed tint reaches it only when colours are passed
    // down.
    face->setCascadeColorEnabled(true);
    if (pressed) face->setColor(kPressedTint);
    return face;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// VisibleLevelLayer
// ---------------------------------------------------------------------------------------
dv::Ptr<VisibleLevelLayer> VisibleLevelLayer::create() {
    auto layer = dv::make<VisibleLevelLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

void VisibleLevelLayer::onBackmenuButton() { GameCenterHelper::confirmQuit(); }

// ---------------------------------------------------------------------------------------
// LevelScene
// ---------------------------------------------------------------------------------------
dv::Ptr<LevelScene> LevelScene::create() {
    auto scene = dv::make<LevelScene>();
    if (!scene->init()) return nullptr;
    return scene;
}

// Only a failing base initialiser makes this fail; a key layer, title or focus group that cannot
// be created is left out and the scene opens without it. setUpCmdMenu and the focus group have to
// come before reloadLevelList, because fillFocusOrder uses the command items and the group.
bool LevelScene::init() {
    if (!BaseScene::init()) return false;

    if (auto keyLayer = VisibleLevelLayer::create()) addChild(keyLayer, 0);

    const dv::Size visible = dv::Director::getInstance()->getVisibleSize();
    // The sizes are cut to whole numbers and halved as integers, so the title stands on whole
    // points: a width of 641 puts it at x 320.
    const int width = static_cast<int>(visible.width);
    const int height = static_cast<int>(visible.height);

    setupGesture();
    setUpCmdMenu();

    if (auto title = dv::Label::createWithBMFont(kFont, kTitle, dv::TextHAlignment::LEFT, 0, dv::Vec2())) {
        title->setAlignment(dv::TextHAlignment::CENTER);
        title->setScale(kTitleScale);
        title->setColor(kTitleColor);
        title->setPosition(static_cast<float>(width / 2), static_cast<float>(height / 2 + kTitleRise));
        title->setAccessible(
            [](std::vector<dv::AccessibleNode>& out) { out.push_back(dv::AccessibleNode::text("title", kTitle)); });
        addChild(title, 1);
    }

    // The keyboard's focus order, drawn last (it draws nothing but the ring, in the items' menus).
    if (auto group = dv::FocusGroup::create()) {
        // A borrowed pointer: the scene keeps the group alive as its child.
        focusGroup = group.get();
        addChild(group, 1, "focus");
    }

    levelMenu = nullptr;
    reloadLevelList();
    return true;
}

// One listener on the scene takes single touches and hands them to the onTouch methods below. It
// swallows what it claims, and onTouchBegan claims every touch it is given.
void LevelScene::setupGesture() {
    auto listener = dv::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](dv::Touch* t, dv::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](dv::Touch* t, dv::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](dv::Touch* t, dv::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](dv::Touch* t, dv::Event* e) { onTouchCancelled(t, e); };
    dv::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
}

// Places the command items in screen coordinates, which works because the menu itself sits at (0,
// 0). The two picture buttons are skipped when their pictures are missing; the other items keep
// their places, since no position depends on another item having been created.
void LevelScene::setUpCmdMenu() {
    const dv::Size visible = dv::Director::getInstance()->getVisibleSize();
    const dv::Vec2 c(visible.width / 2, visible.height / 2 - kCmdButtonDrop);

    auto highScore = dv::MenuItemImage::create("btn_hight_score.png", "btn_hight_score.png",
                                               [this](dv::Ref* sender) { onHighScoreButton(sender); });
    auto rate =
        dv::MenuItemImage::create("btn_rate.png", "btn_rate.png", [this](dv::Ref* sender) { onRateButton(sender); });

    std::vector<dv::Ptr<dv::MenuItem>> items;
    if (rate) {
        rate->setPosition(c.x + kCmdButtonSpread, c.y);
        items.push_back(rate);
    }
    if (highScore) {
        highScore->setPosition(c.x - kCmdButtonSpread, c.y);
        items.push_back(highScore);
    }
    // The corner buttons are drawn, not pictures: they are there even without assets.
    const float cornerY = visible.height - kCornerMargin - kCornerButtonSize / 2;
    // Positions are item centres, hence the half button size. On a screen 640 wide the gear is
    // centred at 584 and the "?" at 584 - 72 - 20 = 492, which leaves 20 points between them.
    const float gearX = visible.width - kCornerMargin - kCornerButtonSize / 2;
    auto gear = dv::MenuItemSprite::create(makeGearFace(false), makeGearFace(true),
                                           [this](dv::Ref* sender) { onOptionsButton(sender); });
    if (gear) {
        gear->setAnchorPoint({0.5f, 0.5f});
        gear->setPosition(gearX, cornerY);
        optionsItem = gear.get();
        items.push_back(gear);
    }
    auto help = dv::MenuItemSprite::create(makeHelpFace(false), makeHelpFace(true),
                                           [this](dv::Ref* sender) { onHowToPlayButton(sender); });
    if (help) {
        help->setAnchorPoint({0.5f, 0.5f});
        help->setPosition(gearX - kCornerButtonSize - kCornerGap, cornerY);
        howToPlayItem = help.get();
        items.push_back(help);
    }

    auto menu = dv::Menu::createWithArray(items);
    if (!menu) return;
    menu->setPosition(0, 0);
    addChild(menu, 1);
    // Null when the picture was missing. fillFocusOrder passes these pointers on at every reload.
    highScoreItem = highScore.get();
    rateItem = rate.get();
}

// A locked level returns before the score is looked at, so its name never carries one. A score of
// 0 counts as no score.
std::string LevelScene::levelName(int level, int unlocked, int bestScore) {
    std::string name = "Level " + std::to_string(level);
    if (level > unlocked) return name + ", locked";
    if (bestScore > 0) name += ", best score " + std::to_string(bestScore);
    return name;
}

// Rebuilds the whole keyboard order, since the level items are new after each reload and entries
// for the old ones must not stay. It expects levelMenu and unlockedLevel to be up to date, so
// reloadLevelList calls it last.
void LevelScene::fillFocusOrder() {
    if (focusGroup == nullptr) return;
    focusGroup->clear();
    const int best = GameManager::getInstance()->getHighestScore();
    for (int level = 1; level <= kLevelCount; ++level) {
        // Looks the item up by its tag rather than by its place among the children, so an item
        // that could not be created does not shift the others. It is null when there is no such
        // item.
        auto* item = levelMenu != nullptr ? dynamic_cast<dv::MenuItem*>(levelMenu->getChildByTag(level)) : nullptr;
        std::function<void()> press;
        if (level > unlockedLevel) {
            // Only locked levels get an action of their own; for the others press stays empty.
            // With one level unlocked, pressing level 3 announces "Level 3 is locked. Win level 2
            // to unlock it."
            press = [level] {
                dv::accessibility::announce("Level " + std::to_string(level) + " is locked. Win level " +
                                            std::to_string(level - 1) + " to unlock it.");
            };
        }
        focusGroup->addItem(item, "level-" + std::to_string(level), levelName(level, unlockedLevel, best),
                            std::move(press));
    }
    focusGroup->addItem(highScoreItem, "leaderboard", "Leaderboard");
    focusGroup->addItem(rateItem, "rate", "Rate Dravolin");
    focusGroup->addItem(howToPlayItem, "how-to-play", "How to play");
    focusGroup->addItem(optionsItem, "options", "Options");
}

void LevelScene::onOptionsButton(dv::Ref*) {
    dv::log("onOptionsMenu");
    SoundManager::getInstance()->tabSound();
    dravolin::game::showOptions();
}

void LevelScene::onHowToPlayButton(dv::Ref*) {
    dv::log("onHowToPlayMenu");
    SoundManager::getInstance()->tabSound();
    dravolin::game::showHowToPlay();
}

void LevelScene::onHighScoreButton(dv::Ref*) {
    dv::log("onHighScoreMenu");
    SoundManager::getInstance()->tabSound();
    GameCenterHelper::showLeaderBoard();
}

void LevelScene::onRateButton(dv::Ref*) {
    dv::log("onRateMenu");
    SoundManager::getInstance()->tabSound();
    GameCenterHelper::openRatePage();
}

// Runs once from init and again each time a match hands control back. The ad is asked for every
// time because MainScene::init hides it.
void LevelScene::reloadLevelList() {
    AdmobHelper::showAd();

    // The pointers do not own the menu and the layer, so they are set to null as soon as the nodes
    // are removed. The touch handlers test levelMenu for null and would otherwise reach into a
    // node that may be gone.
    if (levelMenu != nullptr) {
        levelMenu->removeAllChildrenWithCleanup(true);
        levelMenu->removeFromParentAndCleanup(true);
        levelMenu = nullptr;
    }
    if (levelLayer != nullptr) {
        levelLayer->removeAllChildrenWithCleanup(true);
        levelLayer->removeFromParentAndCleanup(true);
        levelLayer = nullptr;
    }

    // Refreshed before anything is built, since a match may have unlocked a level in the meantime.
    // Menu_Handler and the accessible names rely on this value until the next reload.
    unlockedLevel = GameManager::getInstance()->getHighestLevel();

    auto menu = dv::Menu::createWithArray(makeLevelItemInfoForLevel(unlockedLevel));
    auto layer = dv::Layer::create();
    if (!menu || !layer) return;
    menu->setFlexibleMode(true);
    menu->setPosition(0, 0);
    layer->setPosition(0, 0);
    layer->addChild(menu, 0);
    addChild(layer, 0);
    levelMenu = menu.get();
    levelLayer = layer.get();

    if (isIpadDevice()) levelLayer->setScale(kTabletLevelScale);
    fillFocusOrder();
}

std::vector<dv::Ptr<dv::MenuItem>> LevelScene::makeLevelItemInfoForLevel(int) {
    const dv::Size visible = dv::Director::getInstance()->getVisibleSize();
    const dv::Vec2 p(visible.width / 2, visible.height / 2);
    // Reading order: upper left, upper right, lower left, lower right. On a 640 by 960 screen
    // level 1 lands at (210, 590) and level 4 at (430, 370).
    const dv::Vec2 offsets[kLevelCount] = {{-kGridOffset, kGridOffset},
                                           {kGridOffset, kGridOffset},
                                           {-kGridOffset, -kGridOffset},
                                           {kGridOffset, -kGridOffset}};

    std::vector<dv::Ptr<dv::MenuItem>> items;
    for (int i = 0; i < kLevelCount; ++i) {
        if (auto item = createItemUnlockPageAtPosition(p + offsets[i], i + 1)) items.push_back(item);
    }
    return items;
}

dv::Ptr<dv::MenuItem> LevelScene::createItemUnlockPageAtPosition(const dv::Vec2& position, int level) {
    char picture[32];
    // Level 2 gives "img_lv_item_2.png". Even the longest 32-bit number needs only 28 bytes with
    // the terminator, so the buffer cannot cut the name short.
    std::snprintf(picture, sizeof picture, "img_lv_item_%d.png", level);
    const bool locked = level > GameManager::getInstance()->getHighestLevel();

    dv::Ptr<dv::Node> image = dv::Sprite::create(picture);
    if (!image) {
        // The engine has logged the missing picture; keep an invisible item of the usual
        // size so that the level can still be chosen.
        image = dv::Node::create();
        if (!image) return nullptr;
        image->setContentSize(kFallbackItemSize);
    }
    image->setPosition(0, 0);

    auto item = dv::MenuItemSprite::create(image, nullptr, nullptr, [this](dv::Ref* sender) { Menu_Handler(sender); });
    if (!item) return nullptr;
    item->setPosition(position);
    // The tag ties the item to its level: Menu_Handler reads it to know what was chosen and
    // fillFocusOrder finds the item by it.
    item->setTag(level);
    if (locked) {
        item->setOpacity(kLockedOpacity);
        item->setEnabled(false);
    }
    return item;
}

void LevelScene::Menu_Handler(dv::Ref* sender) {
    SoundManager::getInstance()->tabSound();
    auto* node = dynamic_cast<dv::Node*>(sender);
    if (node == nullptr) return;
    const int level = node->getTag();
    dv::log("On menu button %d", level);

    // A second guard beside the disabled item, for a press that arrives by another way. The
    // highest unlocked level itself passes.
    if (level > unlockedLevel) return;
    openLevel(level);
}

void LevelScene::openLevel(int level) {
    // Selected before the match is created, because MainScene reads the level from GameManager
    // while it initialises.
    GameManager::getInstance()->selectCurrentLevel(level);
    // A stored match of this level (left by another page of the game sharing the store) goes
    // on as it stands; leaving a match clears the store, so otherwise a new match starts.
    std::optional<MatchState> stored = GameManager::matchStore().load();
    // Drops only the loaded copy; the store is left as it is. An empty value makes MainScene start
    // a new match.
    if (stored && stored->level != level) stored.reset();
    // The match holds this scene until it pops back to it.
    dv::Ptr<LevelScene> self(this);
    if (auto match = MainScene::create([self] { self->reloadLevelList(); }, std::move(stored))) moveToNewScene(match);
}

MainScene* LevelScene::resumeSavedMatch() {
    MatchStore& store = GameManager::matchStore();
    std::optional<MatchState> saved = store.load();
    if (!saved) return nullptr;
    GameManager* manager = GameManager::getInstance();
    // openLevel is reached from Menu_Handler after its own lock test, but here the level comes out
    // of the store, so it has to be checked before it is selected.
    if (saved->level > manager->getHighestLevel()) {
        store.refuse("level " + std::to_string(saved->level) + " is not unlocked");
        return nullptr;
    }
    manager->selectCurrentLevel(saved->level);
    dv::Ptr<LevelScene> self(this);
    auto match = MainScene::create([self] { self->reloadLevelList(); }, std::move(saved));
    if (!match) return nullptr;
    dv::Director::getInstance()->pushScene(match);  // no fade: the match is there at once
    return match.get();
}

// Claims the touch even when there is no level menu, so the later events of the same touch still
// arrive. The flag is cleared first, or a drag before this touch would cancel the new tap.
bool LevelScene::onTouchBegan(dv::Touch* touch, dv::Event* event) {
    touchMoved = false;
    if (levelMenu != nullptr) levelMenu->onTouchBegan(touch, event);
    touchStartPoint = touch->getLocationInView();
    return true;
}

// Measures the straight distance from the touch-down point, and once set the flag stays set until
// the next touch: a finger that slides away and comes back is still a drag. From (100, 100),
// moving to (106, 108) is exactly 10 and still a tap; (107, 108) is not.
void LevelScene::onTouchMoved(dv::Touch* touch, dv::Event*) {
    if (touch->getLocationInView().distance(touchStartPoint) > kTapSlop) touchMoved = true;
}

// The menu has already seen the touch begin, so a drag must be closed with a cancel; simply
// ignoring it would leave the menu waiting for the end of that touch.
void LevelScene::onTouchEnded(dv::Touch* touch, dv::Event* event) {
    if (levelMenu == nullptr) return;
    if (touchMoved) {
        levelMenu->onTouchCancelled(touch, event);
    } else {
        levelMenu->onTouchEnded(touch, event);
    }
}

void LevelScene::onTouchCancelled(dv::Touch* touch, dv::Event* event) {
    if (levelMenu != nullptr) levelMenu->onTouchCancelled(touch, event);
}
