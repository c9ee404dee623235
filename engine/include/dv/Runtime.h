// Runtime.h: starting and driving the engine — the desktop window, headless runs and tests.
//
// Typical test:
//     dv::Runtime rt(dv::RuntimeConfig{.headless = true, .assetRoot = DIR, .writablePath = TMP});
//     dv::Director::getInstance()->runWithScene(MyScene::create());
//     rt.frames(1);
//     dv::input::touchDown(0, {100, 200}); rt.frames(1); dv::input::touchUp(0, {100, 200});
//     rt.frames(48);
//     rt.saveScreenshot("/tmp/x.png");
// Only one Runtime exists at a time; its destructor tears everything down (scenes, caches,
// audio, window) so the next Runtime starts clean (tests make one per test).
#pragma once

#include <string>

#include "dv/Director.h"
#include "dv/Services.h"

namespace dv {

struct RuntimeConfig {
    bool headless = true;
    int widthPx = 640;          // window / offscreen size in pixels
    int heightPx = 1136;
    std::string assetRoot;      // folder of the game's assets
    std::string writablePath;   // settings and screenshots; created when missing
    std::string windowTitle = "Dravolin";
    // Desktop: pick the largest portrait window of the design's aspect that fits the screen
    // (widthPx/heightPx are then only the aspect ratio).
    bool fitWindowToScreen = false;
};

class Runtime {
public:
    explicit Runtime(const RuntimeConfig& config);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    bool ok() const;                     // false when the backend could not start (message logged)
    void frames(int n);                  // headless: n steps of exactly 1/60 s
    void seconds(double s);              // rounds to whole frames
    bool saveScreenshot(const std::string& pngPath);  // the last drawn frame, PNG
    // Platform hooks, as the desktop window (minimise/restore) or a script triggers them.
    void enterBackground();
    void enterForeground();
    void setApplication(Application* app);   // receives the hooks

    // Desktop: runs the event loop with real time until quit. Returns the exit status.
    int runWindowLoop();

    // True once the game asked to quit (popScene of the last scene, Director::end,
    // platform::requestQuit).
    bool quitRequested() const;

private:
    struct Impl;
    Impl* impl_ = nullptr;
};

}  // namespace dv
