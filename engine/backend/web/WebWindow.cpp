// WebWindow.cpp: the browser backend's window — the page's canvas with its WebGL context,
// touch, mouse, wheel and keys from the page (html5.h), and a frame loop driven by the
// browser's animation frames; and createBackends, which gives the Runtime this window with
// the GLES2 renderer (engine/backend/gles2) and the Web Audio sound effects (WebAudio.h).
// The JavaScript it calls is dvweb_library.js's (WebPage.h).
//
// - The canvas is the drawable: its pixel size (CSS size x devicePixelRatio, set by the
//   page) is outputSizePx(), its CSS size windowSize(). The core fits the frame into it
//   (setFrameRect) and draws straight into WebGL's default framebuffer with that rectangle
//   as the viewport; present() has nothing to copy (the browser shows what a frame drew
//   once the callback returns).
// - The loop: emscripten_set_main_loop on requestAnimationFrame. After a frame in which the
//   Runtime wants no further frame, the loop pauses: a page at rest runs and presents no
//   frames. Input, a resize, a return to the foreground or a hook resumes it.
// - A resize or a new devicePixelRatio (the page calls dv_web_resized) refits the frame:
//   the design size stays (the scenes are laid out for it), letterboxed at the new pixels.
// - Touch events are taken (preventDefault) so the browser emulates no mouse events from
//   them and scrolls nothing; the mouse is touch 0, fingers 1, 2, ...
// - Escape and Backspace are the back key; the page's history entry gives the browser's
//   back button the same key (dv_web_back). Enter, Space, Tab, Shift+Tab and the arrows go
//   to the engine as its own keys; Enter and Space keep their default (a button of the
//   page's own; the mirror keeps its own elements from clicking, a11y.js).
// - The game's quit (Runtime::quitRequested) stops the loop and hands the page to app.js
//   (Module.dvQuit), which leaves it.
// - Accessibility: the engine's accessible tree goes to the page's mirror
//   (WebAccessibleMirror.h); the mirror hands focus and presses back (dv_web_a11y_focus,
//   dv_web_a11y_press).
// - A hidden tab is the background, a visible one the foreground.
// - A lost WebGL context (phones drop those of background tabs) is kept restorable
//   (preventDefault); the loop waits and input is dropped meanwhile. Once the browser
//   restores it, the renderer starts again and the Runtime makes every texture anew
//   (rendererRestarted: pictures decoded again from their files), and the scene is drawn
//   as it stands: the game's state never depended on the context. Module.dvGraphicsLost
//   tells the page (app.js) while it is gone.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "Gles2Renderer.h"
#include "WebAccessibleMirror.h"
#include "WebAudio.h"
#include "WebPage.h"
#include "dv/Backend.h"
#include "dv/Director.h"
#include "dv/Event.h"
#include "dv/Runtime.h"

namespace dv {
namespace {

constexpr const char* kCanvas = "#game";

// --- the window: the page's canvas ------------------------------------------------------------
class WebWindow;
WebWindow* g_window = nullptr;  // the html5 callbacks' way back (one canvas per page)
bool g_mouseHeld = false;       // the left button went down on the canvas

class WebWindow final : public WindowBackend {
public:
    explicit WebWindow(const RuntimeConfig& config) {
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        frameW_ = w > 0 ? w : std::max(16, config.widthPx);
        frameH_ = h > 0 ? h : std::max(16, config.heightPx);
        EmscriptenWebGLContextAttributes attrs;
        emscripten_webgl_init_context_attributes(&attrs);
        attrs.alpha = EM_FALSE;
        attrs.depth = EM_FALSE;
        attrs.stencil = EM_FALSE;
        attrs.antialias = EM_FALSE;
        attrs.premultipliedAlpha = EM_FALSE;
        attrs.preserveDrawingBuffer = EM_FALSE;
        attrs.majorVersion = 1;
        // The triangles need WebGL 1 alone; enabling every extension costs a software GPU
        // some 50 ms at the start.
        attrs.enableExtensionsByDefault = EM_FALSE;
        context_ = emscripten_webgl_create_context(kCanvas, &attrs);
        if (context_ <= 0) {
            log("Runtime: this browser gives the page no WebGL (error %d)", static_cast<int>(context_));
            return;
        }
        emscripten_webgl_make_context_current(context_);
        if (!gl_.start(frameW_, frameH_)) return;
        gl_.setFrameRect(frameW_, frameH_, FrameRect{0, 0, frameW_, frameH_});
        started_ = true;
        log("Runtime: WebGL canvas %dx%d px", frameW_, frameH_);
    }
    ~WebWindow() override {
        if (g_window == this) g_window = nullptr;
        emscripten_cancel_main_loop();
        if (context_ > 0) emscripten_webgl_destroy_context(context_);
    }

    bool ok() const override { return started_; }
    RenderBackend* renderer() override { return &gl_; }
    Size frameSizePx() const override { return Size(static_cast<float>(frameW_), static_cast<float>(frameH_)); }
    // Input arrives in CSS pixels of the canvas (from its top-left corner).
    Size windowSize() const override { return Size(static_cast<float>(cssW_), static_cast<float>(cssH_)); }
    Size outputSizePx() const override {
        int w = 0, h = 0;
        emscripten_get_canvas_element_size(kCanvas, &w, &h);
        return Size(static_cast<float>(std::max(1, w)), static_cast<float>(std::max(1, h)));
    }
    void setFrameRect(const FrameRect& r) override {
        const Size out = outputSizePx();
        frameW_ = std::max(1, r.width);
        frameH_ = std::max(1, r.height);
        gl_.setFrameRect(static_cast<int>(out.width), static_cast<int>(out.height), r);
    }
    void present() override {
        ++presented_;
        if (presented_ == 1) dvweb_mark_first_frame();
        dvweb_presented(presented_, afterRest_ ? 1 : 0);
        afterRest_ = false;
    }
    int runLoop(Runtime& rt) override;

    // --- from the page and the html5 callbacks ---
    void resized() {
        readCssBox();
        if (rt_) rt_->outputResized();
        wake(true);
    }
    void wake(bool dirty) {
        if (!rt_ || lost_) return;
        if (dirty) rt_->markDirty();
        if (paused_ && !rt_->inBackground()) {
            paused_ = false;
            dvweb_set_rest(0);
            lastFrame_ = 0;  // after a rest the next frame steps one frame interval
            afterRest_ = true;
            emscripten_resume_main_loop();
        }
    }
    void tick();
    bool lost() const { return lost_; }
    void contextLost() {
        if (lost_) return;
        lost_ = true;
        dvweb_set_graphics_lost(1);
        log("Runtime: the WebGL context was lost; the game waits for it");
        g_mouseHeld = false;
        if (rt_) rt_->touches().cancelAll();
        if (!paused_) {
            emscripten_pause_main_loop();
            paused_ = true;
        }
    }
    void contextRestored() {
        if (!lost_) return;
        emscripten_webgl_make_context_current(context_);
        if (!gl_.restart()) {
            log("Runtime: the WebGL context came back, but the renderer cannot start on it");
            return;
        }
        lost_ = false;
        dvweb_set_graphics_lost(0);
        log("Runtime: the WebGL context is back; every picture is made again");
        if (rt_) {
            rt_->rendererRestarted();
            rt_->outputResized();
        }
        wake(true);
    }
    Vec2 toDesign(double clientX, double clientY) const {
        // Client coordinates -> the canvas's CSS pixels; the Runtime knows the frame in it.
        const double x = clientX - cssLeft_;
        const double y = clientY - cssTop_;
        return rt_ ? rt_->windowToDesign({static_cast<float>(x), static_cast<float>(y)}) : Vec2();
    }
    Runtime* runtime() const { return rt_; }

private:
    void readCssBox() {
        double r[4] = {};
        dvweb_canvas_rect(r);
        cssLeft_ = r[0];
        cssTop_ = r[1];
        cssW_ = std::max(1.0, r[2]);
        cssH_ = std::max(1.0, r[3]);
    }
    void installInput();

    int frameW_ = 0, frameH_ = 0;
    double cssLeft_ = 0, cssTop_ = 0, cssW_ = 1, cssH_ = 1;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
    Gles2Renderer gl_;
    bool started_ = false;
    bool lost_ = false;
    bool quitTold_ = false;
    bool paused_ = false;
    double lastFrame_ = 0;
    bool afterRest_ = true;
    int presented_ = 0;
    Runtime* rt_ = nullptr;
};

void WebWindow::tick() {
    if (!rt_) return;
    if (rt_->quitRequested() && !quitTold_) {
        quitTold_ = true;
        dvweb_quit();
    }
    if (rt_->quitRequested() || rt_->inBackground() || !rt_->wantsFrame()) {
        // At rest (or hidden, or done): no more animation frames until something wakes
        // the loop.
        emscripten_pause_main_loop();
        paused_ = true;
        dvweb_set_rest(1);
        return;
    }
    const double now = emscripten_get_now();
    const double dt = lastFrame_ > 0 ? (now - lastFrame_) / 1000.0 : Director::getInstance()->getAnimationInterval();
    lastFrame_ = now;
    const int drawnBefore = presented_;
    rt_->frame(dt);
    dvweb_played(rt_->playedSeconds());
    if (presented_ != drawnBefore) dvweb_frame_work(emscripten_get_now() - now);
}

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    WebWindow* w = g_window;
    if (!w || !w->runtime() || w->lost()) return EM_TRUE;
    TouchTracker& touches = w->runtime()->touches();
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        const Vec2 p = w->toDesign(static_cast<double>(t.clientX), static_cast<double>(t.clientY));
        const long long finger = t.identifier;
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART: touches.fingerDown(finger, p); break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE: touches.fingerMove(finger, p); break;
            case EMSCRIPTEN_EVENT_TOUCHEND: touches.fingerUp(finger, p); break;
            default: touches.fingerUp(finger, p); break;  // cancel: released where it was
        }
    }
    w->wake(false);
    return EM_TRUE;  // taken: no emulated mouse events, no scrolling or zooming
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    WebWindow* w = g_window;
    if (!w || !w->runtime() || w->lost()) return EM_FALSE;
    TouchTracker& touches = w->runtime()->touches();
    const Vec2 p = w->toDesign(static_cast<double>(e->clientX), static_cast<double>(e->clientY));
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e->button != 0) return EM_FALSE;
            g_mouseHeld = true;
            touches.mouseDown(p);
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (!g_mouseHeld) return EM_FALSE;
            touches.mouseMove(p);
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e->button != 0 || !g_mouseHeld) return EM_FALSE;
            g_mouseHeld = false;
            touches.mouseUp(p);
            break;
        default: return EM_FALSE;
    }
    w->wake(false);
    return EM_TRUE;
}

EM_BOOL onWheel(int, const EmscriptenWheelEvent* e, void*) {
    WebWindow* w = g_window;
    if (!w || !w->runtime() || w->lost()) return EM_FALSE;
    // One notch: 100 pixels, 3 lines or 1 page; up (negative delta) zooms in.
    const double per = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
    const float steps = static_cast<float>(-e->deltaY / per);
    if (steps != 0) input::wheel(w->toDesign(e->mouse.clientX, e->mouse.clientY), steps);
    w->wake(false);
    return EM_TRUE;
}

// The keys the engine knows (dv/Event.h), by the DOM's key names; -1 for the rest.
int engineKeyCode(const EmscriptenKeyboardEvent* e) {
    static const struct {
        const char* key;
        int code;
    } keys[] = {{"Escape", KeyCode::BACK},    {"Backspace", KeyCode::BACK},   {"BrowserBack", KeyCode::BACK},
                {"GoBack", KeyCode::BACK},    {"Enter", KeyCode::ENTER},      {" ", KeyCode::SPACE},
                {"ArrowLeft", KeyCode::LEFT}, {"ArrowRight", KeyCode::RIGHT}, {"ArrowUp", KeyCode::UP},
                {"ArrowDown", KeyCode::DOWN}};
    if (std::strcmp(e->key, "Tab") == 0) return e->shiftKey ? KeyCode::BACKTAB : KeyCode::TAB;
    for (const auto& k : keys)
        if (std::strcmp(e->key, k.key) == 0) return k.code;
    return -1;
}

// Keys with a modifier (Ctrl, Alt, Meta) stay the browser's; Tab and the arrows are the
// game's (the page's mirror of the game follows the game's focus, dv/Accessibility.h).
EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    WebWindow* w = g_window;
    if (!w || w->lost()) return EM_FALSE;
    if (e->ctrlKey || e->altKey || e->metaKey) return EM_FALSE;
    const int code = engineKeyCode(e);
    if (code < 0) return EM_FALSE;
    if (!e->repeat) {
        if (type == EMSCRIPTEN_EVENT_KEYDOWN)
            input::keyPress(code);
        else
            input::keyRelease(code);
        w->wake(false);
    }
    // Backspace must not navigate, Tab not leave the game; Enter and Space keep their default.
    return code == KeyCode::ENTER || code == KeyCode::SPACE ? EM_FALSE : EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    WebWindow* w = g_window;
    if (!w || !w->runtime()) return EM_FALSE;
    if (e->hidden) {
        g_mouseHeld = false;
        w->runtime()->enterBackground();  // cancels held touches; the game stops its frames
    } else {
        w->runtime()->enterForeground();
        w->wake(true);
    }
    return EM_FALSE;
}

// Taken (preventDefault on the lost event), so that the browser may restore the context.
EM_BOOL onContextLost(int, const void*, void*) {
    if (g_window) g_window->contextLost();
    return EM_TRUE;
}
EM_BOOL onContextRestored(int, const void*, void*) {
    if (g_window) g_window->contextRestored();
    return EM_TRUE;
}

void WebWindow::installInput() {
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_FALSE, onTouch);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_FALSE, onMouse);
    // A drag may leave the canvas: its moves and release are heard on the whole page.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onMouse);
    emscripten_set_wheel_callback(kCanvas, nullptr, EM_FALSE, onWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, onKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_FALSE, onContextLost);
    emscripten_set_webglcontextrestored_callback(kCanvas, nullptr, EM_FALSE, onContextRestored);
}

// The browser calls the loop; this returns at once (Emscripten unwinds the caller's stack
// without running its destructors, so the caller's Runtime lives on with the page).
int WebWindow::runLoop(Runtime& rt) {
    rt_ = &rt;
    g_window = this;
    readCssBox();
    installInput();
    installAccessibleMirror(rt, *this);
    emscripten_set_main_loop_arg([](void* self) { static_cast<WebWindow*>(self)->tick(); }, this, 0, EM_TRUE);
    return 0;
}

}  // namespace

Backends createBackends(const RuntimeConfig& config) {
    Backends b;
    if (config.headless) {
        log("Runtime: a page has no headless mode");
        return b;
    }
    auto window = std::make_unique<WebWindow>(config);
    if (window->ok()) b.audio = std::make_unique<WebAudio>(config.assetRoot);
    b.window = std::move(window);
    return b;
}

}  // namespace dv

// The page (app.js) calls these.
extern "C" {
EMSCRIPTEN_KEEPALIVE void dv_web_resized() {
    if (dv::g_window) dv::g_window->resized();
}
EMSCRIPTEN_KEEPALIVE void dv_web_back() {
    if (!dv::g_window) return;
    dv::input::keyPress(dv::KeyCode::BACK);
    dv::input::keyRelease(dv::KeyCode::BACK);
    dv::g_window->wake(false);
}
// The page's mirror: a screen reader moved the focus to, or pressed, the item `id`.
EMSCRIPTEN_KEEPALIVE void dv_web_a11y_focus(const char* id) {
    if (!dv::g_window || !id) return;
    dv::input::accessibleFocus(id);
    dv::g_window->wake(false);
}
EMSCRIPTEN_KEEPALIVE void dv_web_a11y_press(const char* id) {
    if (!dv::g_window || !id) return;
    dv::input::accessiblePress(id);
    dv::g_window->wake(false);
}
EMSCRIPTEN_KEEPALIVE void dv_web_wake() {
    if (dv::g_window) dv::g_window->wake(true);
}
}

// The anchor the build asks the linker for, so that this file, and createBackends with it,
// is linked in although the engine core that calls it comes later on the link line.
extern "C" {
extern const int dv_backend_web;
const int dv_backend_web = 1;
}
