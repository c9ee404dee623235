// MatchHelpers.h — opening a match scene over the level selection, finding the overlay and
// its buttons, for the match-scene, overlay and sharing tests.
#pragma once

#include "Layers/GameOverLayer.h"
#include "Scenes/LevelScene.h"
#include "Scenes/MainScene.h"
#include "ScenesFixture.h"

namespace scenes_test {

// Overlay buttons on a 640 x 1136 screen (cx 320, cy 568).
constexpr dv::Vec2 kHighScoreButton{180, 584};
constexpr dv::Vec2 kShareButton{320, 584};
constexpr dv::Vec2 kRateButton{460, 584};
constexpr dv::Vec2 kReplayButton{230, 478};
constexpr dv::Vec2 kNextButton{410, 478};

class MatchSceneTest : public ScenesTest {
protected:
    // Launches, then opens `level` as a tap on its item would (the item may be locked).
    MainScene* openMatch(int level) {
        launch();
        auto* levels = runningAs<LevelScene>();
        EXPECT_NE(levels, nullptr);
        if (levels != nullptr) levels->openLevel(level);
        frames(kFadeFrames);
        return runningAs<MainScene>();
    }

    static GameOverLayer* overlayOf(dv::Node* scene) {
        GameOverLayer* found = nullptr;
        for (const auto& child : scene->getChildren()) {
            if (auto* overlay = dynamic_cast<GameOverLayer*>(child.get())) found = overlay;
        }
        return found;
    }

    // The match ends: the overlay comes up and has finished appearing.
    GameOverLayer* endMatch(bool won, int score) {
        auto* scene = runningAs<MainScene>();
        EXPECT_NE(scene, nullptr);
        if (scene == nullptr) return nullptr;
        scene->showGameOverLayer(won, score, GameManager::getInstance()->getLevel());
        seconds(1.5);
        return overlayOf(scene);
    }

    static dv::MenuItem* buttonAt(GameOverLayer* overlay, dv::Vec2 at) {
        auto* menu = overlay->getChildByName("menu");
        if (menu == nullptr) return nullptr;
        for (const auto& child : menu->getChildren()) {
            if (child->getPosition() == at) return dynamic_cast<dv::MenuItem*>(child.get());
        }
        return nullptr;
    }

    static dv::Vec2 quitButtonCentre(MainScene* scene) {
        auto* menu = scene->getChildByTag(999);
        if (menu == nullptr || menu->getChildrenCount() == 0) return {};
        return menu->getChildren().front()->getBoundingBox().origin + menu->getPosition() +
               dv::Vec2(menu->getChildren().front()->getBoundingBox().size.width / 2,
                        menu->getChildren().front()->getBoundingBox().size.height / 2);
    }
};

}  // namespace scenes_test
