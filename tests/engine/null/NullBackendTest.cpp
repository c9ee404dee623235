// The engine core on a backend of its own, with no SDL linked: a scene with a sprite runs,
// a touch reaches its listener, an action moves it, and the frame is drawn as triangles;
// sound files that the backend brings late play once they are in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "NullBackend.h"
#include "dv/dv.h"

namespace {

TEST(NullBackend, RunsASceneWithASpriteATouchAndAnAction) {
    dv::RuntimeConfig config;
    config.headless = false;  // the null platform's "window": each frame is drawn and presented
    config.designWidth = 640;
    config.designHeight = 1136;
    config.writablePath = ::testing::TempDir() + "null-backend";
    dv::Runtime runtime(config);
    ASSERT_TRUE(runtime.ok());

    auto scene = dv::Scene::create();
    auto sprite =
        dv::Sprite::createWithTexture(dv::Texture2D::createWithPixels(2, 2, std::vector<uint8_t>(16, 255)).get());
    ASSERT_TRUE(sprite);
    sprite->setScale(50);
    sprite->setPosition({100, 100});
    scene->addChild(sprite);
    bool touched = false;
    auto listener = dv::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](dv::Touch*, dv::Event*) {
        touched = true;
        sprite->runAction(dv::MoveTo::create(0.5f, {300, 400}));
        return true;
    };
    dv::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, sprite.get());
    dv::Director::getInstance()->runWithScene(scene);
    runtime.frames(2);
    const int drawnBefore = dvnull::counts().texturedDrawCalls;
    EXPECT_GT(drawnBefore, 0) << "the sprite is drawn through the backend";

    dv::input::touchDown(0, {100, 100});
    runtime.frames(1);
    dv::input::touchUp(0, {100, 100});
    EXPECT_TRUE(touched);
    runtime.frames(40);
    EXPECT_EQ(sprite->getPosition(), dv::Vec2(300, 400));
    EXPECT_GT(dvnull::counts().texturedDrawCalls, drawnBefore) << "the moving sprite is drawn again";
    EXPECT_GT(dvnull::counts().presents, 2);
}

std::vector<std::string>& logLines() {
    static std::vector<std::string> lines;
    return lines;
}

// A page fetches its sound files after its first frame, while the game has already preloaded
// its effects: a file that was not there yet is looked for again when it is played. A
// backend whose files are all there from the start (the desktop) keeps a missing file
// refused for the run. Steps: "pending" / "in" (the backend's files are on their way / all
// in), "arrive" (the file is written), "preload", "play".
TEST(NullBackend, SoundFilesThatArriveLatePlayOnceTheyAreIn) {
    struct Case {
        const char* what;
        const char* steps;
        int plays;  // plays that reached the backend
        int lines;  // log lines other than the plays'
    };
    const Case cases[] = {
        {"a page's file that arrives after the preload", "pending preload arrive in play play", 2, 0},
        {"a page's file played before it arrives, then after", "pending preload play arrive in play", 1, 0},
        {"a page's file that never comes", "pending preload play in play play", 0, 1},
        {"a desktop's file that appears after the preload", "in preload arrive play play", 0, 1},
        {"a desktop's file that is there", "in arrive preload play", 1, 0},
    };
    // 0.1 s of 8-bit mono silence at 8 kHz.
    const char header[] =
        "RIFF\x44\x03\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x40\x1f\0\0\x01\0\x08\0data\x20\x03\0\0";
    const std::string wav = std::string(header, sizeof header - 1) + std::string(800, '\x80');
    const std::string assets = ::testing::TempDir() + "null-backend-sounds";
    for (const Case& c : cases) {
        std::filesystem::remove_all(assets);
        std::filesystem::create_directories(assets);
        dvnull::sounds() = {};
        logLines().clear();
        dv::RuntimeConfig config;
        config.headless = false;
        config.designWidth = 640;
        config.designHeight = 1136;
        config.assetRoot = assets;
        config.writablePath = ::testing::TempDir() + "null-backend";
        config.logSink = [](const std::string& line) { logLines().push_back(line); };
        dv::Runtime runtime(config);
        ASSERT_TRUE(runtime.ok());
        auto* audio = dv::AudioEngine::getInstance();
        std::istringstream steps(c.steps);
        for (std::string step; steps >> step;) {
            if (step == "pending") dvnull::sounds().filesPending = true;
            if (step == "in") dvnull::sounds().filesPending = false;
            if (step == "arrive") std::ofstream(assets + "/tap.wav", std::ios::binary) << wav;
            if (step == "preload") audio->preloadEffect("tap.wav");
            if (step == "play") audio->playEffect("tap.wav");
        }
        EXPECT_EQ(static_cast<int>(dvnull::sounds().played.size()), c.plays) << c.what;
        for (const std::string& path : dvnull::sounds().played) EXPECT_EQ(path, assets + "/tap.wav") << c.what;
        int told = 0;
        for (const std::string& line : logLines()) {
            if (line.find("AudioEngine") == std::string::npos) continue;
            ++told;
            EXPECT_NE(line.find("sound \"tap.wav\" not found"), std::string::npos) << c.what << ": " << line;
        }
        EXPECT_EQ(told, c.lines) << c.what;
    }
}

}  // namespace
