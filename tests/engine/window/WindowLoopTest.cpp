// The desktop window loop on SDL's offscreen video driver: hiding the window runs the
// application's background hook and stops the frames, showing it again runs the
// foreground hook and resumes them; window events at start-up run neither. A mouse button
// held when the window goes is a cancelled touch.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dv/dv.h"

namespace {

struct HookApp final : dv::Application {
    std::vector<std::string> hooks;
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {
        hooks.push_back("background");
        dv::Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        hooks.push_back("foreground");
        dv::Director::getInstance()->startAnimation();
    }
};

SDL_Window* theWindow() {
    for (Uint32 id = 1; id < 64; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
    return nullptr;
}

void pushLeftButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// Counts frames; at frame 2 the left button goes down, at frame 3 it hides the window, and
// a moment later another thread shows it again and the button comes up; three frames after
// that it ends the loop. Its touch listener records what touch 0 told it.
class Probe final : public dv::Node {
public:
    void listen() {
        auto listener = dv::EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](dv::Touch*, dv::Event*) {
            touchLog.push_back("began");
            return true;
        };
        listener->onTouchEnded = [this](dv::Touch*, dv::Event*) { touchLog.push_back("ended"); };
        listener->onTouchCancelled = [this](dv::Touch*, dv::Event*) { touchLog.push_back("cancelled"); };
        dv::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    }
    ~Probe() override {
        if (comeBack_.joinable()) comeBack_.join();
    }
    void update(float) override {
        ++frames;
        if (frames == 2) pushLeftButton(SDL_MOUSEBUTTONDOWN, 10, 10);
        if (frames == 3) {
            SDL_Window* window = theWindow();
            SDL_HideWindow(window);
            comeBack_ = std::thread([this, window] {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                framesWhileHidden = frames.load() - 3;
                SDL_ShowWindow(window);
                pushLeftButton(SDL_MOUSEBUTTONUP, 20, 20);
            });
        }
        if (frames == 6) dv::platform::requestQuit();
    }
    std::atomic<int> frames{0};
    std::atomic<int> framesWhileHidden{-1};
    std::vector<std::string> touchLog;

private:
    std::thread comeBack_;
};

TEST(WindowLoop, HidingTheWindowStopsTheFramesCancelsTheHeldTouchAndShowingItResumes) {
    const auto dir = std::filesystem::temp_directory_path() / "dv-window-loop-test";
    std::filesystem::remove_all(dir);
    dv::RuntimeConfig config;
    config.headless = false;
    config.widthPx = 64;
    config.heightPx = 114;
    config.designWidth = 640;
    config.designHeight = 1136;
    config.writablePath = dir.string();
    dv::Runtime rt(config);
    ASSERT_TRUE(rt.ok());
    ASSERT_NE(theWindow(), nullptr);
    HookApp app;
    rt.setApplication(&app);

    auto scene = dv::Scene::create();
    auto probe = dv::make<Probe>();
    scene->addChild(probe);
    probe->scheduleUpdate();
    probe->listen();
    dv::Director::getInstance()->runWithScene(scene);

    // A loop stuck in the background must fail the test, not hang it.
    std::atomic<bool> done{false};
    std::thread watchdog([&done] {
        for (int i = 0; i < 100 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!done) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    EXPECT_EQ(rt.runWindowLoop(), 0);
    done = true;
    watchdog.join();

    EXPECT_EQ(app.hooks, (std::vector<std::string>{"background", "foreground"}));
    EXPECT_EQ(probe->framesWhileHidden, 0);
    EXPECT_EQ(probe->frames, 6) << "the frames did not resume";
    EXPECT_EQ(probe->touchLog, (std::vector<std::string>{"began", "cancelled"}));
}

}  // namespace
