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
// audio, window) so the next Runtime starts clean (tests make one per test): the Director
// (scene stack, listeners, queued input, view, counters), texture, sprite-frame and font
// caches, the sound effects, UserDefault (pending changes are flushed), the text-item
// font, the default pixel format and the FileUtils folders.
// The Runtime creates the view (GLView) with the frame size in pixels and the design
// resolution 640 x 1136 at a fixed width; the application may set its own design size.
// Headless: SDL's software renderer on a surface, no window, no audio device.
// Desktop: a resizable window (the picture keeps its aspect, letterboxed), mouse = touch
// 0 (left button), fingers = touches 1, 2, ...; the wheel reaches wheel listeners;
// Escape, Backspace and AC_BACK are the back key; minimise/restore call the application's
// background/foreground hooks (without an application: stop/start the animation).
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
    void frames(int n);                  // n steps of exactly 1/60 s, no waiting
    void seconds(double s);              // rounds to whole frames
    bool saveScreenshot(const std::string& pngPath);  // the last drawn frame, PNG (opaque)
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
