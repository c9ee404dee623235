// HeadlessGame.h — the base of the game's test fixtures: a fresh headless engine per test
// on the generated assets, a new writable directory, fresh singletons, the game's services
// wired to the engine, every debug-log line captured, and frames of exactly 1/60 s.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "EngineLog.h"
#include "GameFrames.h"
#include "GameGridController.h"
#include "GameManager.h"
#include "HeadlessGameRuntime.h"
#include "SoundManager.h"
#include "dv/dv.h"
#include "game/GameConfig.h"
#include "game/GameServices.h"

namespace game_test {

using testsupport::kFadeFrames;  // a scene change behind the game's fade

inline std::vector<std::string>& capturedLogLines() { return testsupport::engineLogLines(); }

// An asset's name without its scale: "a@2x.png" and "a@3x.png" are variants of "a.png". A
// test that takes a picture away takes every variant of it.
inline std::string withoutScale(std::string name) {
    const auto dot = name.find_last_of('.');
    const auto end = dot == std::string::npos ? name.size() : dot;
    if (end >= 3 && name[end - 3] == '@' && name[end - 1] == 'x' && (name[end - 2] == '2' || name[end - 2] == '3'))
        name.erase(end - 3, 3);
    return name;
}

// A copy of the generated asset folder in a new folder under /tmp, removed with the object:
// the tests of missing or damaged files take files away from it (every scale of each) or
// change them before the engine starts on it.
class CopiedAssets {
public:
    CopiedAssets() {
        char pattern[] = "/tmp/dravolin-assets-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        if (made == nullptr) return;
        dir_ = made;
        std::error_code error;
        std::filesystem::copy(DRAVOLIN_TEST_ASSET_DIR, dir_, std::filesystem::copy_options::recursive, error);
        EXPECT_FALSE(error) << "copying the assets to " << dir_ << ": " << error.message();
    }
    ~CopiedAssets() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    CopiedAssets(const CopiedAssets&) = delete;
    CopiedAssets& operator=(const CopiedAssets&) = delete;

    // Removes each of `names` in every scale ("a.png" takes "a@2x.png" and "a@3x.png" with it);
    // a name with no file in the folder fails the test.
    void remove(const std::vector<std::string>& names) {
        std::vector<std::filesystem::path> gone;
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            const std::string name = withoutScale(entry.path().filename().string());
            if (std::find(names.begin(), names.end(), name) == names.end()) continue;
            gone.push_back(entry.path());
            found.push_back(name);
        }
        for (const std::string& name : names)
            EXPECT_NE(std::find(found.begin(), found.end(), name), found.end()) << name << " is not in " << dir_;
        for (const auto& path : gone) std::filesystem::remove(path);
    }

    const std::string& dir() const { return dir_; }
    std::filesystem::path file(const std::string& name) const { return std::filesystem::path(dir_) / name; }

private:
    std::string dir_;
};

class HeadlessGame : public ::testing::Test {
protected:
    // Starts the engine on a screen of the given pixel size, in the current writable
    // directory (a new one when there is none yet).
    void bootEngine(int widthPx, int heightPx, const std::string& assets) {
        if (writable.empty()) {
            char pattern[] = "/tmp/dravolin-game-XXXXXX";
            const char* made = ::mkdtemp(pattern);
            ASSERT_NE(made, nullptr);
            writable = std::string(made) + "/";
        }
        testsupport::captureEngineLog();
        runtime = testsupport::startHeadlessGame(assets, writable, widthPx, heightPx);
        ASSERT_NE(runtime, nullptr);
        dravolin::game::installGameServices();
        dv::UserDefault::getInstance()->reload();
    }

    // Tears everything down and removes the writable directory.
    void shutdownEngine() {
        testsupport::stopHeadlessGame(runtime);
        GameGridController::getInstance()->loadEmptyBoard(1);
        testsupport::releaseEngineLog();
        if (!writable.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(writable, ignored);
            writable.clear();
        }
    }

    void frames(int n) { runtime->frames(n); }
    void seconds(double s) { runtime->seconds(s); }

    // One finger down and up at the same point, a frame after each.
    void tap(dv::Vec2 at, int id = 0) {
        dv::input::touchDown(id, at);
        frames(1);
        dv::input::touchUp(id, at);
        frames(1);
    }

    static dv::Scene* running() { return dv::Director::getInstance()->getRunningScene(); }
    template <class T>
    static T* runningAs() {
        return dynamic_cast<T*>(running());
    }

    static const std::vector<std::string>& lines() { return capturedLogLines(); }
    static int count(const std::string& line) {
        const auto& all = capturedLogLines();
        return static_cast<int>(std::count(all.begin(), all.end(), line));
    }
    static bool has(const std::string& line) { return count(line) > 0; }
    static int countPrefix(const std::string& prefix) {
        int n = 0;
        for (const auto& l : capturedLogLines()) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    static void clearLines() { capturedLogLines().clear(); }

    std::string writable;
    std::unique_ptr<dv::Runtime> runtime;
};

}  // namespace game_test
