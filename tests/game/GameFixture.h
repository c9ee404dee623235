// GameFixture.h — the fixture of the board, pan-and-zoom, mini-map and scene-frame tests:
// the headless game of HeadlessGame.h with helpers that drag and pinch at design points and
// set up positions on the board layer of a match.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "GameGridController.h"
#include "GameManager.h"
#include "HeadlessGame.h"
#include "Layers/MainGameLayer.h"
#include "Scenes/MainScene.h"
#include "TextBoard.h"
#include "dv/dv.h"

namespace game_test {

// Level 1: a white piece at the centre (row 4, column 4), one black piece far away at (8, 4).
constexpr const char* kCentreAndFarBlack = R"(
            . . . . b
           . . . . . .
          . . . . . . .
         . . . . . . . .
        . . . . w . . . .
         . . . . . . . .
          . . . . . . .
           . . . . . .
            . . . . .
    )";

class GameTest : public HeadlessGame {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    // Starts the engine on a screen of the given pixel size. `firstRun` is the stored
    // first-run flag the progress store reads (false: no guide pointer).
    // `assets` replaces the generated asset folder (tests of missing files).
    void start(int widthPx = 640, int heightPx = 1136, bool firstRun = false,
               const std::string& assets = DRAVOLIN_TEST_ASSET_DIR) {
        bootEngine(widthPx, heightPx, assets);
        auto* store = dv::UserDefault::getInstance();
        store->setBoolForKey("runatfirsttime", firstRun);
        ASSERT_TRUE(store->flush());
        GameManager::resetForTesting();
    }

    void stop() { shutdownEngine(); }

    // Restarts on another screen size (a fresh engine and writable directory).
    void restart(int widthPx, int heightPx, bool firstRun = false,
                 const std::string& assets = DRAVOLIN_TEST_ASSET_DIR) {
        stop();
        start(widthPx, heightPx, firstRun, assets);
    }

    // Runs `scene` as the first scene and draws one frame.
    template <class T>
    T* show(dv::Ptr<T> scene) {
        T* raw = scene.get();
        dv::Director::getInstance()->runWithScene(scene);
        frames(1);
        return raw;
    }

    // One finger from `from` to `to` in `steps` equal move events, a frame after each.
    void drag(dv::Vec2 from, dv::Vec2 to, int steps, bool lift = true, int id = 0) {
        dv::input::touchDown(id, from);
        frames(1);
        for (int i = 1; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            dv::input::touchMove(id, from + (to - from) * t);
            frames(1);
        }
        if (lift) {
            dv::input::touchUp(id, to);
            frames(1);
        }
    }
    // Two fingers about `centre`, their distance going from `fromGap` to `toGap` in `steps`
    // move events (both fingers move in each), then lifted: `firstUp` first.
    void pinch(dv::Vec2 centre, float fromGap, float toGap, int steps, int firstUp = 0) {
        auto at = [&](int finger, float gap) {
            const float side = finger == 0 ? -0.5f : 0.5f;
            return centre + dv::Vec2(gap * side, 0);
        };
        dv::input::touchDown(0, at(0, fromGap));
        dv::input::touchDown(1, at(1, fromGap));
        frames(1);
        float gap = fromGap;
        for (int i = 1; i <= steps; ++i) {
            gap = fromGap + (toGap - fromGap) * static_cast<float>(i) / static_cast<float>(steps);
            dv::input::touchMove(0, at(0, gap));
            dv::input::touchMove(1, at(1, gap));
            frames(1);
        }
        const int secondUp = 1 - firstUp;
        dv::input::touchUp(firstUp, at(firstUp, gap));
        frames(1);
        dv::input::touchUp(secondUp, at(secondUp, gap));
        frames(1);
    }

    static GameGridController* grid() { return GameGridController::getInstance(); }

    // ---- a match on the board layer ------------------------------------------------

    // What the board layer reported to its host, as the match scene would receive it.
    struct GameOverReport {
        bool won;
        int score;
        int level;
        bool operator==(const GameOverReport&) const = default;
    };
    struct Reported {
        std::vector<std::pair<int, int>> hits;  // (index, count) of each computer move
        int white = -1;                         // the last piece counts reported
        int black = -1;
        std::vector<GameOverReport> gameOvers;
        int leaves = 0;
    };

    // Runs the board layer of a match of `level` alone in a plain scene (no match scene:
    // its events are recorded in `reported`); returns the layer.
    MainGameLayer* openMatch(int level) {
        GameManager::getInstance()->selectCurrentLevel(level);
        reported = Reported{};
        MatchEvents events;
        events.hit = [this](int index, int count) { reported.hits.emplace_back(index, count); };
        events.scores = [this](int white, int black) {
            reported.white = white;
            reported.black = black;
        };
        events.gameOver = [this](bool won, int score, int lvl) { reported.gameOvers.push_back({won, score, lvl}); };
        events.leave = [this] { ++reported.leaves; };
        auto layer = MainGameLayer::create(std::move(events));
        EXPECT_NE(layer, nullptr);
        if (!layer) return nullptr;
        auto scene = dv::Scene::create();
        scene->addChild(layer);
        show(scene);
        layer->forceUpdateScores();
        return layer.get();
    }

    // Runs a whole match scene of `level` as the first scene; returns its board layer.
    MainGameLayer* openMatchScene(int level) {
        GameManager::getInstance()->selectCurrentLevel(level);
        auto scene = MainScene::create();
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        match = show(scene);
        return match->mainGameLayer;
    }

    static int indexAt(int row, int column) { return row * grid()->getColumn() + column; }
    static dv::Vec2 boardPoint(int index) {
        const BoardPoint p = grid()->pointFromIndex(index);
        return {p.x, p.y};
    }
    // Where the centre of cell `index` is on the screen.
    static dv::Vec2 screenPoint(MainGameLayer* layer, int index) {
        return layer->convertToWorldSpace(boardPoint(index));
    }
    void tapCell(MainGameLayer* layer, int index) { tap(screenPoint(layer, index)); }

    // Changes one cell in the middle of a test (a position is set up with setBoard): the
    // board model's cell, shown on its piece sprite (the layer's own value-to-frame
    // mapping); the rest of the view, a selection included, stays.
    static void setCell(MainGameLayer* layer, int index, int value) {
        grid()->setValueAtIndex(index, value);
        if (dv::Sprite* sprite = layer->getPieceSprite(index))
            sprite->setSpriteFrame(MainGameLayer::frameForValue(value));
    }
    // Empties every cell of the hexagon and redraws the board from it; the match is past
    // its opening (`countStep`).
    static void clearBoard(MainGameLayer* layer, int countStep = 2) {
        emptyModel(countStep);
        layer->redrawBoard();
    }
    // Puts a position in the rules core's text form (TextBoard.h) on the board layer: every
    // cell of the board model, then the board redrawn from it. Like clearBoard, the match is
    // past its opening (`countStep`) with no move on record.
    static void setBoard(MainGameLayer* layer, const char* text, int countStep = 2) {
        std::string error;
        const std::optional<GameGridController> position = textboard::parse(text, &error);
        ASSERT_TRUE(position) << error;
        ASSERT_EQ(position->getRow(), grid()->getRow()) << "a board of another level";
        emptyModel(countStep);
        for (int i = 0; i < grid()->getCellCount(); ++i) {
            if (grid()->getValueAtIndex(i) != cell::kOutside) grid()->setValueAtIndex(i, position->getValueAtIndex(i));
        }
        layer->redrawBoard();
    }
    static void emptyModel(int countStep) {
        for (int i = 0; i < grid()->getCellCount(); ++i) {
            if (grid()->getValueAtIndex(i) != cell::kOutside) grid()->setValueAtIndex(i, cell::kEmpty);
        }
        grid()->countStep = countStep;
        grid()->lastAIMove.reset();
        grid()->lastPlayerMove.reset();
    }
    static std::string frameOf(MainGameLayer* layer, int index) {
        dv::Sprite* sprite = layer->getPieceSprite(index);
        return sprite != nullptr ? sprite->getSpriteFrameName() : std::string("<none>");
    }

    Reported reported;
    MainScene* match = nullptr;  // set by openMatchScene
};

}  // namespace game_test
