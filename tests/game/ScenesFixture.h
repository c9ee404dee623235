// ScenesFixture.h — a fresh headless engine per test for the scene, overlay and start-up
// tests: a new writable directory, fresh singletons, the game's services wired to the
// engine, and every debug-log line captured.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "GameGridController.h"
#include "GameManager.h"
#include "SoundManager.h"
#include "dv/dv.h"
#include "game/GameServices.h"

namespace scenes_test {

inline std::vector<std::string>& capturedLines() {
    static std::vector<std::string> lines;
    return lines;
}

class ScenesTest : public ::testing::Test {
protected:
    void SetUp() override { start(640, 1136); }
    void TearDown() override { stop(); }

    // (Re)starts the engine with a screen of the given pixel size. The writable directory
    // survives a restart, so a second start is a relaunch with the saved progress.
    void start(int widthPx, int heightPx) {
        if (writable.empty()) {
            char pattern[] = "/tmp/dravolin-scenes-XXXXXX";
            const char* made = ::mkdtemp(pattern);
            ASSERT_NE(made, nullptr);
            writable = std::string(made) + "/";
        }
        capturedLines().clear();
        dv::setLogSink([](const std::string& line) { capturedLines().push_back(line); });
        GameManager::resetForTesting();
        SoundManager::resetForTesting();
        dv::RuntimeConfig config;
        config.headless = true;
        config.widthPx = widthPx;
        config.heightPx = heightPx;
        config.assetRoot = assetRoot();
        config.writablePath = writable;
        runtime = std::make_unique<dv::Runtime>(config);
        ASSERT_TRUE(runtime->ok());
        dravolin::game::installGameServices();
        dv::UserDefault::getInstance()->reload();
    }

    void stop() {
        app.reset();
        runtime.reset();
        dravolin::game::uninstallGameServices();
        GameManager::resetForTesting();
        SoundManager::resetForTesting();
        GameGridController::getInstance()->loadEmptyBoard(1);
        dv::setLogSink(nullptr);
        if (!writable.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(writable, ignored);
            writable.clear();
        }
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
        store->flush();
        GameManager::resetForTesting();
    }

    void frames(int n) { runtime->frames(n); }
    void seconds(double s) { runtime->seconds(s); }

    void tap(dv::Vec2 at) {
        dv::input::touchDown(0, at);
        frames(1);
        dv::input::touchUp(0, at);
        frames(1);
    }

    static dv::Scene* running() { return dv::Director::getInstance()->getRunningScene(); }
    template <class T> static T* runningAs() { return dynamic_cast<T*>(running()); }

    static std::vector<std::string> lines() { return capturedLines(); }
    static int count(const std::string& line) {
        const auto& all = capturedLines();
        return static_cast<int>(std::count(all.begin(), all.end(), line));
    }
    static bool has(const std::string& line) { return count(line) > 0; }
    static int countPrefix(const std::string& prefix) {
        int n = 0;
        for (const auto& l : capturedLines()) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    static void clearLines() { capturedLines().clear(); }

    std::string writable;
    std::unique_ptr<dv::Runtime> runtime;
    std::unique_ptr<AppDelegate> app;
};

}  // namespace scenes_test
