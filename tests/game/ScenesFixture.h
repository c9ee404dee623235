// ScenesFixture.h — the fixture of the scene, overlay and start-up tests: the headless
// game of HeadlessGame.h, launched the way the platform launches it.
#pragma once

#include <memory>
#include <string>

#include "AppDelegate.h"
#include "GameFrames.h"
#include "GameManager.h"
#include "HeadlessGame.h"
#include "dv/dv.h"

namespace scenes_test {

using testsupport::kFadeFrames;  // a scene change behind the game's fade

class ScenesTest : public game_test::HeadlessGame {
protected:
    void SetUp() override { start(640, 1136); }
    void TearDown() override { stop(); }

    // (Re)starts the engine with a screen of the given pixel size. The writable directory
    // survives a restart, so a second start is a relaunch with the saved progress.
    void start(int widthPx, int heightPx) { bootEngine(widthPx, heightPx, assetRoot()); }

    void stop() {
        app.reset();
        shutdownEngine();
    }

    virtual std::string assetRoot() const { return DRAVOLIN_TEST_ASSET_DIR; }

    // Launches the game the way the platform does; the level selection comes up.
    void launch() {
        app = std::make_unique<AppDelegate>();
        runtime->setApplication(app.get());
        ASSERT_TRUE(app->applicationDidFinishLaunching());
        frames(2);
    }

    // Stored progress as a previous run would have left it (read at the next launch).
    void storeProgress(int bestLevel, int bestScore = 0, bool firstRun = true) {
        auto* store = dv::UserDefault::getInstance();
        store->setIntegerForKey("bestlevel", bestLevel);
        store->setIntegerForKey("bestscore", bestScore);
        store->setBoolForKey("runatfirsttime", firstRun);
        ASSERT_TRUE(store->flush());
        GameManager::resetForTesting();
    }

    std::unique_ptr<AppDelegate> app;
};

}  // namespace scenes_test
