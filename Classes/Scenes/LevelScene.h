// LevelScene.h — the level selection, the first scene and the bottom of the scene stack.
//
// The title "Dravolin", the four levels in a 2x2 grid (locked ones dimmed to 128 and
// disabled), a leaderboard and a rate button; in the top right corner the options gear
// (GameDialogs.h showOptions) and, beside it, "?" for "How to play" (showHowToPlay).
// The scene's own one-touch listener decides between a tap and a drag (more than 10 points
// from the touch-down cancels) and drives the level menu, which runs in flexible mode.
// reloadLevelList rebuilds the items from the progress store and requests the banner; it
// is the way back that openLevel hands the match scene, run before the match pops back.
// The back key (through VisibleLevelLayer) asks the host to confirm quitting. At start the
// application opens a saved match over it (resumeSavedMatch).
// The keyboard's focus (dv/Focus.h) goes over level 1 to 4, then the leaderboard and the
// rate button; a locked level takes the focus too, and pressing it only says that it is
// locked (to a screen reader; the screen does not change). Their accessible names are
// "Level 1, best score 31" (or "Level 1" before any score), "Level 2, locked",
// "Leaderboard" and "Rate Dravolin".
#pragma once

#include <string>
#include <vector>

#include "Layers/BaseLayer.h"
#include "Scenes/BaseScene.h"

class MainScene;

namespace dv {
class FocusGroup;
class Layer;
class Menu;
class MenuItem;
class Touch;
class Event;
}  // namespace dv

class LevelScene : public BaseScene {
public:
    static dv::Ptr<LevelScene> create();
    LevelScene() = default;

    bool init() override;
    void reloadLevelList();
    void setupGesture();
    void setUpCmdMenu();
    // The four level items in level order; the argument has no effect.
    std::vector<dv::Ptr<dv::MenuItem>> makeLevelItemInfoForLevel(int unused);
    dv::Ptr<dv::MenuItem> createItemUnlockPageAtPosition(const dv::Vec2& position, int level);

    void Menu_Handler(dv::Ref* sender);
    // Opens a match of `level` over this scene behind the fade (Menu_Handler, for an
    // unlocked level); the match comes back here through reloadLevelList. A match of that
    // level in the match store (GameManager::matchStore), which another page of the web game
    // left there, goes on as it stands; otherwise (the store is cleared whenever a match is
    // left or ends) a new match starts.
    void openLevel(int level);
    // Opens the saved match (GameManager::matchStore) over this scene at once, drawn as it
    // stood, when there is one of an unlocked level; a match of a locked level is refused
    // (set aside with a log line). The match scene, or null when no match opened.
    MainScene* resumeSavedMatch();
    void onRateButton(dv::Ref* sender);
    void onHighScoreButton(dv::Ref* sender);
    void onOptionsButton(dv::Ref* sender);
    void onHowToPlayButton(dv::Ref* sender);
    dv::MenuItem* getOptionsItem() const { return optionsItem; }
    dv::MenuItem* getHowToPlayItem() const { return howToPlayItem; }

    bool onTouchBegan(dv::Touch* touch, dv::Event* event);
    void onTouchMoved(dv::Touch* touch, dv::Event* event);
    void onTouchEnded(dv::Touch* touch, dv::Event* event);
    void onTouchCancelled(dv::Touch* touch, dv::Event* event);

    dv::Menu* getLevelMenu() const { return levelMenu; }
    dv::Layer* getLevelLayer() const { return levelLayer; }
    dv::FocusGroup* getFocusGroup() const { return focusGroup; }
    // The accessible name of a level's item.
    static std::string levelName(int level, int unlockedLevel, int bestScore);
    int getUnlockedLevel() const { return unlockedLevel; }

    static constexpr int kLevelCount = 4;
    static constexpr float kTapSlop = 10.0f;  // points of movement that cancel a tap

private:
    dv::Vec2 touchStartPoint;
    int unlockedLevel = 1;
    dv::Layer* levelLayer = nullptr;  // children of the scene; references only
    dv::Menu* levelMenu = nullptr;
    dv::MenuItem* optionsItem = nullptr;  // items of the command menu; references only
    dv::MenuItem* howToPlayItem = nullptr;
    dv::MenuItem* highScoreItem = nullptr;
    dv::MenuItem* rateItem = nullptr;
    dv::FocusGroup* focusGroup = nullptr;
    bool touchMoved = false;
    void fillFocusOrder();
};

// The level selection's key layer: the back key asks the host to confirm quitting.
class VisibleLevelLayer : public BaseLayer {
public:
    static dv::Ptr<VisibleLevelLayer> create();
    VisibleLevelLayer() = default;
    void onBackmenuButton() override;
};
