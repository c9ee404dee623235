// Runtime.h: starting and driving the engine — the desktop window, headless runs and tests.
//
// Typical test:
//     dv::Runtime rt(dv::RuntimeConfig{.headless = true, .widthPx = 320, .heightPx = 568,
//                                      .designWidth = 640, .designHeight = 1136,
//                                      .assetRoot = DIR, .writablePath = TMP});
//     dv::Director::getInstance()->runWithScene(MyScene::create());
//     rt.frames(1);
//     dv::input::touchDown(0, {100, 200}); rt.frames(1); dv::input::touchUp(0, {100, 200});
//     rt.frames(48);
//     rt.saveScreenshot("/tmp/x.png");
// Only one Runtime exists at a time. It starts the backend (dv/Backend.h), then the engine
// core, in this order: the director (view, renderer), the caches (textures, sprite frames,
// fonts, the text-button defaults, the default pixel format), the input queue, the log
// sink, the user settings and the audio. Its destructor shuts the core down in the same
// order — the director first, because the scenes' onExit may still read settings and play
// sounds — and then the backend, so the next Runtime starts clean (tests make one per test).
// Pending settings are flushed on the way.
// The game's constants come in through RuntimeConfig: the design resolution (fixed
// width), the window title and the text-button font; the engine holds none of its own.
// Headless: an offscreen frame, no window, no audio device; frames() steps exactly 1/60 s.
// Desktop: a resizable window (the picture keeps its aspect, letterboxed), mouse = touch
// 0 (left button), fingers = touches 1, 2, ...; the wheel reaches wheel listeners;
// Escape, Backspace and AC_BACK are the back key; F11 and Alt+Enter switch between the window
// and desktop fullscreen (the frame fitted and letterboxed the same way) and reach no key
// listener; minimise/restore call the application's
// background/foreground hooks (without an application: stop/start the animation).
// The first click on a window that has no focus acts like any other (it focuses the window
// and is a touch). The window carries RuntimeConfig::appId as its class and the icons of
// RuntimeConfig::windowIcons; on X11 it completes the launcher's startup notification
// (DESKTOP_STARTUP_ID) once it is shown. Its placement (windowPlacement()) is the caller's
// to keep between runs.
// A window at rest draws nothing: a frame is drawn and presented only when something can
// have changed (a running action or update, a scene change, input, a change to a node,
// label or texture, a resize or expose); otherwise the loop sleeps until the next event.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dv/Director.h"
#include "dv/Services.h"

namespace dv {

class TouchTracker;
class WindowBackend;
struct Backends;

// Where a desktop window is: its top-left corner in screen coordinates and its size, both
// in points, as it was last shown as a window (not fullscreen), and whether it is fullscreen.
struct WindowPlacement {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool fullscreen = false;
    bool operator==(const WindowPlacement&) const = default;
};

struct RuntimeConfig {
    bool headless = true;
    int widthPx = 0;   // window size in points / offscreen size at pixel scale 1;
    int heightPx = 0;  // 0: the design size
    // Headless: pixels per point of the offscreen frame (a 640 x 1136 run at 2 draws
    // 1280 x 2272 pixels), as a high-density screen would. A window takes its screen's.
    float pixelScale = 1;
    int designWidth = 0;  // design resolution (fixed width); required
    int designHeight = 0;
    std::string assetRoot;     // folder of the game's assets
    std::string writablePath;  // settings and screenshots; created when missing
    std::string windowTitle;
    std::string textButtonFont;  // MenuItemFont's font file until the game sets one
    float textButtonFontSize = 32;
    // Desktop: pick the largest portrait window of the design's aspect that fits the screen
    // (widthPx/heightPx are then only the aspect ratio).
    bool fitWindowToScreen = false;
    // Desktop: the window's class (X11 WM_CLASS, Wayland app id), the name a dock pairs with
    // the desktop entry (its StartupWMClass); empty: SDL's default, the program's name.
    // SDL_VIDEO_X11_WMCLASS / SDL_VIDEO_WAYLAND_WMCLASS in the environment still win.
    std::string appId;
    // Desktop: the window icon as asset pictures, one per size offered to the window manager
    // (square PNGs, say 16 to 256 pixels); one that cannot be read is left out (logged).
    std::vector<std::string> windowIcons;
    // Desktop: where the window was (windowPlacement() of an earlier run). It is put back
    // only when its top-left corner lies on a screen that exists now (shrunk to fit that
    // screen); otherwise the window gets the default placement.
    std::optional<WindowPlacement> windowPlacement;
    // Installed while the Runtime lives (the previous sink comes back); null: keep the
    // sink that is set.
    void (*logSink)(const std::string& line) = nullptr;
};

class Runtime {
public:
    explicit Runtime(const RuntimeConfig& config);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    bool ok() const;                                  // false when the backend could not start (message logged)
    void frames(int n);                               // n steps of exactly 1/60 s, no waiting
    void seconds(double s);                           // rounds to whole frames
    bool saveScreenshot(const std::string& pngPath);  // the last drawn frame, PNG (opaque)
    // Platform hooks, as the desktop window (minimise/restore) or a script triggers them.
    void enterBackground();
    void enterForeground();
    bool inBackground() const;
    void setApplication(Application* app);  // receives the hooks

    // Desktop: runs the backend's event loop with real time until quit. Returns the exit
    // status. Headless: returns 0 at once (the caller drives frames()).
    int runWindowLoop();

    // Desktop: where the window is now (its last position and size as a window, and whether
    // it is fullscreen); nothing headless or when the platform cannot tell.
    std::optional<WindowPlacement> windowPlacement() const;

    // True once the game asked to quit (popScene of the last scene, Director::end,
    // platform::requestQuit).
    bool quitRequested() const;

    // --- for window loops (dv/Backend.h) ---------------------------------------------
    // True when a frame should run: an action, update or transition is running, a scene
    // change or input is queued, or something visible changed since the last frame. A
    // loop that gets false sleeps until the next platform event.
    bool wantsFrame() const;
    // One real-time frame: steps the world by the seconds since the previous frame (one
    // frame interval after a rest, at most 0.25 s) and presents the picture if one was drawn.
    void frame(double secondsSinceLastFrame);
    // The game time frame() has stepped so far, in seconds: what an animation has had, which
    // falls behind the wall clock when frames come slower than four a second. Tests that
    // wait for the game to get somewhere wait on this, not on the wall clock.
    double playedSeconds() const;
    void markDirty();  // resize, expose: draw the next frame
    // The drawable changed size (or density): the frame is fitted into it again, in pixels.
    void outputResized();
    // The backend lost every texture it held (a browser's GPU context was lost and came
    // back) and has started its renderer again: each texture is made anew at its next draw,
    // from its file (decoded again) or its kept pixels, and the next frame is drawn. The
    // scenes, their actions and the game's state are untouched.
    void rendererRestarted();
    // A point in window coordinates (what windowSize() measures) -> design units.
    Vec2 windowToDesign(Vec2 windowPoint) const;
    TouchTracker& touches();
    WindowBackend* window() const;  // null when the backend did not start

private:
    void loadWindowIcons(const std::vector<std::string>& files);
    void present();  // a window: rasterises the kept frame and shows it; headless: keeps it as a draw list
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dv
