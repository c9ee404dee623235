// Backend.h: what a platform implements to run the engine — a window (or an offscreen
// surface) with its platform services, rendering through the triangle seam, and audio.
//
// Contract
// - A backend is these interfaces and one factory, createBackends(config), and nothing
//   else (tests/engine/null is a whole one in 60 lines, with no platform at all). It is a
//   library of its own beside the core (dravolin_backend_sdl, dravolin_backend_web), and a
//   program links exactly one: the engine core (Runtime, Director, caches, input queue, settings) is shared by
//   every backend and owns all engine-wide state. A backend keeps only its platform's
//   handles (window, GL context, mixer) and never reaches into the engine's state.
// - RenderBackend (dv/Render.h) draws the engine's triangles into the frame target of
//   frameSizePx() pixels; WindowBackend::present() shows it. Frames are presented only
//   when the core drew one (a window at rest shows the last).
// - Pixels, not points: a window draws at its drawable's size in pixels (outputSizePx(),
//   the window's points times the screen's density). The core fits the frame into it
//   (fitFrame: the visible area's aspect, as large as fits, centred) and hands the backend
//   the place with setFrameRect(); it calls Runtime::outputResized() when the drawable
//   changes size. The frame's pixels per design unit pick the picture variants
//   (Director::getAssetScale) and the size TrueType text is rasterised at.
// - The window loop belongs to the backend because platforms loop differently (SDL blocks
//   in its own loop, a browser is called back once per animation frame). Whatever its
//   shape, it calls the Runtime's loop methods (dv/Runtime.h): frame(dt) while
//   wantsFrame() says something moves (else it sleeps until the next event), markDirty()
//   on resize or expose,
//   enterBackground()/enterForeground() when the window is hidden or shown, and
//   dv::input::* for touches and keys (design coordinates: windowToDesign()).
// - Pointer ids: TouchTracker turns a platform's mouse button and fingers into the
//   engine's touch ids (0 = the mouse, 1, 2, ... = fingers, smallest free first) and
//   cancels whatever is held when the window goes away.
// - Headless: createBackends with config.headless gives an offscreen frame and no audio
//   device; runLoop returns at once and the caller drives Runtime::frames().
//
// A minimal backend (sketch):
//     class MyWindow final : public dv::WindowBackend {
//         bool ok() const override { return gl_ != nullptr; }
//         dv::RenderBackend* renderer() override { return &gl_; }
//         dv::Size frameSizePx() const override { return {w_, h_}; }
//         void present() override { /* blit the frame target, swap */ }
//         int runLoop(dv::Runtime& rt) override {
//             while (!rt.quitRequested()) {
//                 if (rt.wantsFrame()) pollEvents(); else waitForEvent();  // at rest: sleep
//                 for (auto& e : events()) handle(rt, e); // dv::input::touchDown(...), ...
//                 if (rt.wantsFrame()) rt.frame(secondsSinceLastFrame());
//             }
//             return 0;
//         }
//         ...
//     };
//     dv::Backends dv::createBackends(const dv::RuntimeConfig& c) {
//         dv::Backends b;
//         b.window = std::make_unique<MyWindow>(c);
//         b.audio = std::make_unique<MyAudio>();     // may stay null: no sound
//         return b;
//     }
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dv/Base.h"
#include "dv/Render.h"
#include "dv/Runtime.h"

namespace dv {

// A rectangle of the drawable in whole pixels, origin at the top-left corner.
struct FrameRect {
    int x = 0, y = 0, width = 0, height = 0;
};
// The frame of a visible area (design units) in a drawable of `output` pixels: the
// visible aspect, as large as fits, centred. Empty when either size is not positive.
FrameRect fitFrame(Size visible, Size output);

// A screen's area in the desktop's coordinates (points).
struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};
// The placement to put a window back at, given the screens there are now: `saved` when its
// top-left corner lies on one of them, its size shrunk to at most that screen's; nothing
// when the corner lies on none (that screen is gone) or the size is not positive.
std::optional<WindowPlacement> restorablePlacement(const WindowPlacement& saved,
                                                   const std::vector<ScreenRect>& screens);

// One size of the window icon: straight-alpha RGBA8 pixels, rows top to bottom.
struct IconImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

// Sound effects by full file path. Channels are small integers, -1 when nothing plays.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual bool preload(const std::string& fullPath) = 0;  // false: cannot be loaded (logged)
    // The same with the file's bytes, which the engine has read and checked (dv::AudioEngine):
    // a backend that decodes in-process decodes these, not the file again.
    virtual bool preloadChecked(const std::string& fullPath, const std::vector<unsigned char>& bytes) {
        (void)bytes;
        return preload(fullPath);
    }
    virtual int play(const std::string& fullPath, bool loop, float volume, float pan, float pitch) = 0;
    // True while the backend's sound files are still on their way (a page fetches them after
    // its first frame). Meanwhile the engine takes a missing file as not here yet: it looks
    // for it again at its next preload or play instead of refusing it for the run.
    virtual bool filesPending() const { return false; }
    virtual void stopAll() = 0;
    virtual void freeAll() = 0;  // stops and forgets every loaded effect
};

// The window (or offscreen surface) and the platform services that come with it.
class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    virtual bool ok() const = 0;                               // false: could not start (logged)
    virtual RenderBackend* renderer() = 0;                     // draws into the frame target
    virtual Size frameSizePx() const = 0;                      // the frame target's size in pixels
    virtual Size windowSize() const { return frameSizePx(); }  // what input coordinates are in
    // The drawable in pixels (a high-density screen: more than windowSize()).
    virtual Size outputSizePx() const { return frameSizePx(); }
    // Where the frame is drawn in the drawable from now on (frameSizePx() becomes its size).
    virtual void setFrameRect(const FrameRect& rect) { (void)rect; }
    virtual void present() = 0;  // shows the frame target (no-op offscreen)
    // Headless frames(): forget platform events nobody reads, so queues do not grow.
    virtual void discardEvents() {}
    // The window icon at every size given (a window manager picks the one it shows); no-op
    // offscreen.
    virtual void setIcons(const std::vector<IconImage>& icons) { (void)icons; }
    // Where the window is (dv/Runtime.h WindowPlacement); nothing offscreen.
    virtual std::optional<WindowPlacement> placement() const { return std::nullopt; }
    // Runs until rt.quitRequested(); returns the exit status. Offscreen: returns 0 at once.
    virtual int runLoop(Runtime& rt) = 0;
};

struct Backends {
    std::unique_ptr<WindowBackend> window;
    std::unique_ptr<AudioBackend> audio;  // null: no sound device
};

// Implemented once per backend (engine/backend/<name>/); the Runtime calls it first.
Backends createBackends(const RuntimeConfig& config);

// Platform pointers -> engine touch ids. The mouse's left button is touch 0; each finger
// gets the smallest free id from 1. Calls dv::input::* itself.
class TouchTracker {
public:
    void mouseDown(Vec2 designPoint);
    void mouseMove(Vec2 designPoint);  // ignored unless the button is down
    void mouseUp(Vec2 designPoint);
    void fingerDown(long long finger, Vec2 designPoint);
    void fingerMove(long long finger, Vec2 designPoint);
    void fingerUp(long long finger, Vec2 designPoint);
    // A button or finger held when the window goes away may be released unseen (an
    // unmapped window loses its pointer grab): its touch is cancelled, as phones do.
    void cancelAll();

private:
    bool mouseDown_ = false;
    std::map<long long, int> fingers_;
};

}  // namespace dv
