// SdlBackend.cpp: the SDL2 backend — the window or offscreen surface, rendering with
// SDL_RenderGeometry, input and SDL2_mixer. Only SDL lives here; the
// engine's state and the Runtime are the core's (engine/src).
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "X11Desktop.h"
#include "dv/Backend.h"
#include "dv/Director.h"
#include "dv/Event.h"
#include "dv/Runtime.h"

namespace dv {

// --- rendering --------------------------------------------------------------------------
namespace {

// Draws into the main frame: an offscreen texture of the frame's size (headless), or the
// window's own drawable with the frame's rectangle as the viewport (no copy, no second
// frame-sized buffer).
class SdlRenderBackend final : public RenderBackend {
public:
    // Offscreen frame target of frameW x frameH pixels.
    SdlRenderBackend(SDL_Renderer* r, int frameW, int frameH) : renderer_(r) {
        frame_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, frameW, frameH);
        if (frame_) SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(r, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
            maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
    }
    int maxTextureSize() const override { return maxTexture_; }
    // The window's drawable, at `viewport`.
    SdlRenderBackend(SDL_Renderer* r, const SDL_Rect& viewport) : renderer_(r), drawable_(true), viewport_(viewport) {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(r, &info) == 0 && info.max_texture_width > 0 && info.max_texture_height > 0)
            maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
    }
    ~SdlRenderBackend() override {
        for (auto& [id, t] : textures_) SDL_DestroyTexture(t);
        if (frame_) SDL_DestroyTexture(frame_);
    }
    bool ok() const { return drawable_ || frame_ != nullptr; }
    void setViewport(const SDL_Rect& r) { viewport_ = r; }

    TextureHandle createTexture(int w, int h, const uint8_t* rgba, bool target) override {
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                           target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, w, h);
        if (!t) {
            log("render: cannot create a %dx%d texture: %s", w, h, SDL_GetError());
            return 0;
        }
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        if (rgba) SDL_UpdateTexture(t, nullptr, rgba, w * 4);
        TextureHandle id = next_++;
        textures_[id] = t;
        return id;
    }
    void destroyTexture(TextureHandle h) override {
        auto it = textures_.find(h);
        if (it == textures_.end()) return;
        if (SDL_GetRenderTarget(renderer_) == it->second) setTarget(0);
        SDL_DestroyTexture(it->second);
        textures_.erase(it);
    }
    void setTextureNearest(TextureHandle h, bool nearest) override {
        if (SDL_Texture* t = find(h)) SDL_SetTextureScaleMode(t, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    void setTarget(TextureHandle h) override {
        SDL_Texture* t = h ? find(h) : nullptr;
        SDL_SetRenderTarget(renderer_, t ? t : frame_);
        // The drawable's viewport is reset by every target switch.
        if (!t && drawable_) SDL_RenderSetViewport(renderer_, &viewport_);
    }
    void clear(Color4B c) override {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderClear(renderer_);
    }
    void drawTriangles(const Vertex* v, int nv, const int* idx, int ni, TextureHandle tex, BlendMode blend) override {
        SDL_Texture* t = tex ? find(tex) : nullptr;
        SDL_BlendMode mode = blend == BlendMode::Additive ? SDL_BLENDMODE_ADD
                             : blend == BlendMode::Opaque ? SDL_BLENDMODE_NONE
                                                          : SDL_BLENDMODE_BLEND;
        if (t)
            SDL_SetTextureBlendMode(t, mode);
        else
            SDL_SetRenderDrawBlendMode(renderer_, mode);
        // SDL's software rasterizer mishandles zero-area triangles (it can drop the
        // neighbouring ones of the batch with them), and they draw nothing anyway.
        keptIndices_.clear();
        for (int i = 0; i + 2 < ni; i += 3) {
            const Vertex& a = v[idx[i]];
            const Vertex& b = v[idx[i + 1]];
            const Vertex& c = v[idx[i + 2]];
            const float area2 = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
            if (std::fabs(area2) > 1e-6f) keptIndices_.insert(keptIndices_.end(), {idx[i], idx[i + 1], idx[i + 2]});
        }
        if (keptIndices_.empty()) return;
        idx = keptIndices_.data();
        ni = static_cast<int>(keptIndices_.size());
        const char* base = reinterpret_cast<const char*>(v);
        SDL_RenderGeometryRaw(renderer_, t, reinterpret_cast<const float*>(base + offsetof(Vertex, x)), sizeof(Vertex),
                              reinterpret_cast<const SDL_Color*>(base + offsetof(Vertex, color)), sizeof(Vertex),
                              reinterpret_cast<const float*>(base + offsetof(Vertex, u)), sizeof(Vertex), nv, idx, ni,
                              sizeof(int));
    }
    bool readPixels(int w, int h, std::vector<uint8_t>& out) override {
        out.assign(static_cast<size_t>(w) * h * 4, 0);
        return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), w * 4) == 0;
    }

private:
    SDL_Texture* find(TextureHandle h) const {
        auto it = textures_.find(h);
        return it == textures_.end() ? nullptr : it->second;
    }
    SDL_Renderer* renderer_;
    bool drawable_ = false;
    SDL_Rect viewport_{0, 0, 0, 0};
    std::vector<int> keptIndices_;
    SDL_Texture* frame_ = nullptr;
    int maxTexture_ = 0;
    std::unordered_map<TextureHandle, SDL_Texture*> textures_;
    TextureHandle next_ = 1;
};

static_assert(sizeof(SDL_Color) == sizeof(Color4B), "vertex colour layout");

}  // namespace

// --- audio ------------------------------------------------------------------------------
namespace {

class SdlAudio final : public AudioBackend {
public:
    // Opens the default device; null when there is none (logged: the game runs silent).
    static std::unique_ptr<SdlAudio> open() {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log("Runtime: no sound: %s", SDL_GetError());
            return nullptr;
        }
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
            log("Runtime: no sound: %s", Mix_GetError());
            // A started audio subsystem keeps a device-watching thread awake (ALSA's looks
            // for new cards ten times a second): a silent game stops it.
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return nullptr;
        }
        Mix_AllocateChannels(16);
        return std::unique_ptr<SdlAudio>(new SdlAudio());
    }
    ~SdlAudio() override {
        freeAll();
        Mix_CloseAudio();
    }
    bool preload(const std::string& p) override { return chunkFor(p) != nullptr; }
    int play(const std::string& p, bool loop, float volume, float pan, float /*pitch: not supported*/) override {
        Mix_Chunk* c = chunkFor(p);
        if (!c) return -1;
        int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
        if (ch < 0) return -1;
        Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
        pan = std::clamp(pan, -1.0f, 1.0f);
        auto left = static_cast<Uint8>(pan > 0 ? 255 * (1 - pan) : 255);
        auto right = static_cast<Uint8>(pan < 0 ? 255 * (1 + pan) : 255);
        Mix_SetPanning(ch, left, right);
        return ch;
    }
    void stopAll() override { Mix_HaltChannel(-1); }
    void freeAll() override {
        Mix_HaltChannel(-1);
        for (auto& [p, c] : chunks_)
            if (c) Mix_FreeChunk(c);
        chunks_.clear();
    }

private:
    SdlAudio() = default;
    Mix_Chunk* chunkFor(const std::string& path) {
        auto it = chunks_.find(path);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* c = Mix_LoadWAV(path.c_str());
        if (!c) log("AudioEngine: cannot load \"%s\": %s", path.c_str(), Mix_GetError());
        chunks_[path] = c;
        return c;
    }
    std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace

// --- window -----------------------------------------------------------------------------
namespace {

// The keys the engine knows (dv/Event.h); -1 for the rest.
int engineKeyCode(const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_ESCAPE:
        case SDLK_BACKSPACE:
        case SDLK_AC_BACK: return KeyCode::BACK;
        case SDLK_MENU:
        case SDLK_APPLICATION: return KeyCode::MENU;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::ENTER;
        case SDLK_SPACE: return KeyCode::SPACE;
        case SDLK_TAB: return (key.mod & KMOD_SHIFT) != 0 ? KeyCode::BACKTAB : KeyCode::TAB;
        case SDLK_LEFT: return KeyCode::LEFT;
        case SDLK_RIGHT: return KeyCode::RIGHT;
        case SDLK_UP: return KeyCode::UP;
        case SDLK_DOWN: return KeyCode::DOWN;
        default: return -1;
    }
}

class SdlWindow final : public WindowBackend {
public:
    explicit SdlWindow(const RuntimeConfig& config) : frameW_(config.widthPx), frameH_(config.heightPx) {
        bool started = config.headless ? startHeadless() : startWindow(config);
        if (!started) return;
        if (window_)
            backend_ = std::make_unique<SdlRenderBackend>(renderer_, SDL_Rect{0, 0, frameW_, frameH_});
        else
            backend_ = std::make_unique<SdlRenderBackend>(renderer_, frameW_, frameH_);
        if (!backend_->ok()) {
            log("Runtime: cannot create the frame target: %s", SDL_GetError());
            backend_.reset();
        }
    }
    ~SdlWindow() override {
        backend_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        if (window_) SDL_DestroyWindow(window_);
        if (sdlVideo_) SDL_Quit();
    }
    bool hasWindow() const { return window_ != nullptr; }

    bool ok() const override { return backend_ != nullptr; }
    RenderBackend* renderer() override { return backend_.get(); }
    Size frameSizePx() const override { return Size(static_cast<float>(frameW_), static_cast<float>(frameH_)); }
    Size windowSize() const override {
        int ww = 0, wh = 0;
        if (window_) SDL_GetWindowSize(window_, &ww, &wh);
        return Size(static_cast<float>(ww), static_cast<float>(wh));
    }
    Size outputSizePx() const override {
        if (!window_) return frameSizePx();
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) return frameSizePx();
        return Size(static_cast<float>(ow), static_cast<float>(oh));
    }
    void setFrameRect(const FrameRect& r) override {
        if (!window_ || !backend_) return;
        frameW_ = r.width;
        frameH_ = r.height;
        backend_->setViewport(SDL_Rect{r.x, r.y, r.width, r.height});
    }
    void present() override;
    void discardEvents() override {
        if (!window_) return;
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    int runLoop(Runtime& rt) override;
    void setIcons(const std::vector<IconImage>& icons) override;
    std::optional<WindowPlacement> placement() const override;

private:
    bool startHeadless();
    bool startWindow(const RuntimeConfig& config);
    void fitToScreen(const RuntimeConfig& config);
    bool placeAsBefore(const RuntimeConfig& config, int& x, int& y);
    void rememberNormalPlacement();
    void moveToCornerWanted();
    void toggleFullscreen();
    int waitTimeoutMs(const Runtime& rt, Uint64 lastFrame) const;
    void handleEvent(Runtime& rt, const SDL_Event& e);
    void handleWindowEvent(Runtime& rt, const SDL_WindowEvent& e);
    void handleMouse(Runtime& rt, const SDL_Event& e);
    void handleFinger(Runtime& rt, const SDL_TouchFingerEvent& e);
    void handleKey(const SDL_KeyboardEvent& e);

    int frameW_, frameH_;
    // Where the window was last as a window (not fullscreen, maximised or minimised).
    WindowPlacement normal_;
    bool restoreFullscreen_ = false;
    // The corner of an earlier run's window, moved to once the window manager has framed
    // the window: a new window's position places the frame there, not the window itself.
    std::optional<SDL_Point> cornerWanted_;
    // The launcher's startup id (DESKTOP_STARTUP_ID), completed at the first present.
    std::string startupId_;
    // The key-up of a fullscreen shortcut reaches no listener either.
    SDL_Keycode swallowedKeyUp_ = SDLK_UNKNOWN;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool sdlVideo_ = false;
    std::unique_ptr<SdlRenderBackend> backend_;
};

// Headless: SDL's software renderer on a surface, no window, no audio device.
bool SdlWindow::startHeadless() {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, frameW_, frameH_, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        log("Runtime: cannot create the software renderer: %s", SDL_GetError());
        return false;
    }
    return true;
}

// Picks the window size: the configured one, shrunk to fit the screen, or the largest of
// the design's aspect that fits when asked for.
void SdlWindow::fitToScreen(const RuntimeConfig& config) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    int maxH = static_cast<int>(usable.h * 0.92), maxW = static_cast<int>(usable.w * 0.92);
    if (!config.fitWindowToScreen && frameH_ <= maxH && frameW_ <= maxW) return;
    float s = std::min(static_cast<float>(maxH) / frameH_, static_cast<float>(maxW) / frameW_);
    if (!config.fitWindowToScreen) s = std::min(s, 1.0f);
    frameW_ = std::max(16, static_cast<int>(frameW_ * s));
    frameH_ = std::max(16, static_cast<int>(frameH_ * s));
}

// Puts the environment variable `name` while the window is made, unless the user has set it.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (!value.empty() && std::getenv(name) == nullptr) set_ = ::setenv(name, value.c_str(), 0) == 0;
    }
    ~ScopedEnv() {
        if (set_) ::unsetenv(name_);  // children (xdg-open) get the user's environment
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool set_ = false;
};

// The placement of an earlier run, when its corner lies on a screen there is now.
bool SdlWindow::placeAsBefore(const RuntimeConfig& config, int& x, int& y) {
    if (!config.windowPlacement) return false;
    std::vector<ScreenRect> screens;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect b;
        if (SDL_GetDisplayBounds(i, &b) == 0) screens.push_back({b.x, b.y, b.w, b.h});
    }
    const auto put = restorablePlacement(*config.windowPlacement, screens);
    if (!put) {
        log("Runtime: the window's last place (%d,%d) is on no screen now; it opens in the default place",
            config.windowPlacement->x, config.windowPlacement->y);
        return false;
    }
    x = put->x;
    y = put->y;
    cornerWanted_ = SDL_Point{x, y};
    frameW_ = put->width;
    frameH_ = put->height;
    restoreFullscreen_ = put->fullscreen;
    return true;
}

bool SdlWindow::startWindow(const RuntimeConfig& config) {
    // The launcher's id is ours alone: a program started from the game (xdg-open) must not
    // take it for its own. Read and cleared before SDL starts any thread.
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) {
        startupId_ = id;
        ::unsetenv("DESKTOP_STARTUP_ID");
    }
    // SDL 2.26 takes the window's class from these when it makes the window.
    // SDL 2.26 takes the window's class from these when it makes the window; they are gone
    // again before the renderer starts any thread.
    std::optional<ScopedEnv> x11Class(std::in_place, "SDL_VIDEO_X11_WMCLASS", config.appId);
    std::optional<ScopedEnv> waylandClass(std::in_place, "SDL_VIDEO_WAYLAND_WMCLASS", config.appId);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("Runtime: cannot start SDL video: %s", SDL_GetError());
        return false;
    }
    sdlVideo_ = true;
    // Without a display SDL falls back to its invisible drivers: a window nobody sees,
    // running for ever. Those only when asked for by name (SDL_VIDEODRIVER).
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
    if (invisible && SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
        log("Runtime: no display to open a window on (SDL found only its \"%s\" video driver); "
            "set DISPLAY or WAYLAND_DISPLAY, or run with --headless",
            driver);
        return false;
    }
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // A click that focuses the window is a touch too (SDL drops it otherwise on X11).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (!placeAsBefore(config, x, y)) fitToScreen(config);
    window_ = SDL_CreateWindow(config.windowTitle.c_str(), x, y, frameW_, frameH_,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    x11Class.reset();
    waylandClass.reset();
    if (!window_) {
        log("Runtime: cannot open a window: %s", SDL_GetError());
        return false;
    }
    SDL_GetWindowPosition(window_, &normal_.x, &normal_.y);
    SDL_GetWindowSize(window_, &normal_.width, &normal_.height);
    if (restoreFullscreen_) SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    renderer_ = SDL_CreateRenderer(window_, -1,
                                   SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        log("Runtime: cannot create a renderer: %s", SDL_GetError());
        return false;
    }
    // On the window as it stays: making an OpenGL renderer makes the X11 window anew.
    x11::markStartup(window_, startupId_);
    // The frame is drawn at the drawable's pixels (more than the window's points on a
    // high-density screen); the core fits it in (setFrameRect).
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) == 0 && ow > 0 && oh > 0) {
        frameW_ = ow;
        frameH_ = oh;
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0)
        log("Runtime: %s video, %s renderer%s, %dx%d pixels", SDL_GetCurrentVideoDriver(), info.name,
            (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 ? ", vsync" : "", frameW_, frameH_);
    return true;
}

void SdlWindow::present() {
    // The core has drawn the frame straight into the drawable (black around it).
    if (!window_ || !backend_) return;
    SDL_RenderPresent(renderer_);
    moveToCornerWanted();
    if (!startupId_.empty()) {
        // The window is up: the launcher's busy cursor can go.
        if (!x11::completeStartup(window_, startupId_)) log("Runtime: startup notification: not an X11 window");
        startupId_.clear();
    }
}

void SdlWindow::setIcons(const std::vector<IconImage>& icons) {
    if (!window_ || icons.empty()) return;
    // Every platform gets the largest through SDL; X11 gets every size.
    const IconImage& largest = *std::max_element(
        icons.begin(), icons.end(),
        [](const IconImage& a, const IconImage& b) { return a.width * a.height < b.width * b.height; });
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(largest.rgba.data()), largest.width, largest.height, 32,
                                           largest.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        log("Runtime: cannot make the window icon: %s", SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
    x11::setIconSizes(window_, icons);
}

std::optional<WindowPlacement> SdlWindow::placement() const {
    if (!window_) return std::nullopt;
    WindowPlacement p = normal_;
    p.fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    return p;
}

// Once shown as a window (at the first frame, or when a window that started fullscreen leaves
// it and the window manager has put it back where it framed it).
void SdlWindow::moveToCornerWanted() {
    if (!cornerWanted_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return;
    // SDL's move takes the frame's extents into account, which are known once it is shown.
    SDL_SetWindowPosition(window_, cornerWanted_->x, cornerWanted_->y);
    cornerWanted_.reset();
    rememberNormalPlacement();
}

void SdlWindow::rememberNormalPlacement() {
    if (cornerWanted_) return;  // not in its place yet
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0)
        return;
    SDL_GetWindowPosition(window_, &normal_.x, &normal_.y);
    SDL_GetWindowSize(window_, &normal_.width, &normal_.height);
}

void SdlWindow::toggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (!full) rememberNormalPlacement();
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        log("Runtime: cannot %s fullscreen: %s", full ? "leave" : "go", SDL_GetError());
        return;
    }
    log("Runtime: %s", full ? "windowed" : "fullscreen");
}

void SdlWindow::handleWindowEvent(Runtime& rt, const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            // Minimised or hidden = background. The window's state decides, not the event:
            // events may be stale (creating the renderer hides and shows the window once),
            // and leaving the minimised state may be reported as restored, maximized or
            // shown, depending on the platform.
            if ((SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0)
                rt.enterBackground();  // cancels the held touches
            else
                rt.enterForeground();
            rt.markDirty();
            break;
        case SDL_WINDOWEVENT_EXPOSED: rt.markDirty(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:  // also a change of density
            moveToCornerWanted();
            rememberNormalPlacement();
            rt.outputResized();
            break;
        case SDL_WINDOWEVENT_MOVED:
            moveToCornerWanted();
            rememberNormalPlacement();
            break;
        default: break;
    }
}

void SdlWindow::handleMouse(Runtime& rt, const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
            Vec2 p = rt.windowToDesign({static_cast<float>(e.button.x), static_cast<float>(e.button.y)});
            if (e.type == SDL_MOUSEBUTTONDOWN)
                rt.touches().mouseDown(p);
            else
                rt.touches().mouseUp(p);
            return;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return;
            rt.touches().mouseMove(rt.windowToDesign({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)}));
            return;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return;
            int mx = 0, my = 0;
            SDL_GetMouseState(&mx, &my);
            float steps = e.wheel.preciseY;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
            input::wheel(rt.windowToDesign({static_cast<float>(mx), static_cast<float>(my)}), steps);
            return;
        }
        default: return;
    }
}

void SdlWindow::handleFinger(Runtime& rt, const SDL_TouchFingerEvent& e) {
    if (e.touchId == SDL_MOUSE_TOUCHID) return;
    const Size win = windowSize();
    Vec2 p = rt.windowToDesign({e.x * win.width, e.y * win.height});
    if (e.type == SDL_FINGERDOWN)
        rt.touches().fingerDown(e.fingerId, p);
    else if (e.type == SDL_FINGERMOTION)
        rt.touches().fingerMove(e.fingerId, p);
    else
        rt.touches().fingerUp(e.fingerId, p);
}

void SdlWindow::handleKey(const SDL_KeyboardEvent& e) {
    const SDL_Keycode k = e.keysym.sym;
    const bool altEnter = (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.keysym.mod & KMOD_ALT) != 0;
    if (e.type == SDL_KEYDOWN && (k == SDLK_F11 || altEnter)) {
        if (!e.repeat) toggleFullscreen();
        swallowedKeyUp_ = k;
        return;
    }
    if (e.type == SDL_KEYUP && k == swallowedKeyUp_) {
        swallowedKeyUp_ = SDLK_UNKNOWN;
        return;
    }
    int code = engineKeyCode(e.keysym);
    if (code < 0 || e.repeat) return;
    if (e.type == SDL_KEYDOWN)
        input::keyPress(code);
    else
        input::keyRelease(code);
}

void SdlWindow::handleEvent(Runtime& rt, const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT: platform::requestQuit(); break;
        case SDL_WINDOWEVENT: handleWindowEvent(rt, e.window); break;
        case SDL_APP_WILLENTERBACKGROUND: rt.enterBackground(); break;
        case SDL_APP_DIDENTERFOREGROUND: rt.enterForeground(); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL: handleMouse(rt, e); break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: handleFinger(rt, e.tfinger); break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: handleKey(e.key); break;
        default: break;
    }
}

// How long the loop may sleep waiting for an event: until the next frame is due while
// something runs, without limit at rest. Background and a stopped animation poll slowly
// (a hook on another thread may start the frames again).
int SdlWindow::waitTimeoutMs(const Runtime& rt, Uint64 lastFrame) const {
    if (rt.inBackground() || Director::getInstance()->isAnimationStopped()) return 100;
    if (!rt.wantsFrame()) return -1;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double since = static_cast<double>(SDL_GetPerformanceCounter() - lastFrame) / freq;
    const double left = Director::getInstance()->getAnimationInterval() - since;
    return left <= 0 ? 0 : static_cast<int>(std::ceil(left * 1000));
}

int SdlWindow::runLoop(Runtime& rt) {
    if (!window_) return 0;  // headless: no real time; the caller drives frames()
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    while (!rt.quitRequested()) {
        const int timeout = waitTimeoutMs(rt, last);
        SDL_Event e;
        bool any = timeout < 0    ? SDL_WaitEvent(&e) != 0
                   : timeout == 0 ? SDL_PollEvent(&e) != 0
                                  : SDL_WaitEventTimeout(&e, timeout) != 0;
        for (; any; any = SDL_PollEvent(&e) != 0) handleEvent(rt, e);
        if (rt.quitRequested()) break;
        if (!rt.wantsFrame() || waitTimeoutMs(rt, last) != 0) continue;  // woken early: wait on
        const Uint64 now = SDL_GetPerformanceCounter();
        rt.frame(static_cast<double>(now - last) / freq);
        last = now;
    }
    return 0;
}

}  // namespace

Backends createBackends(const RuntimeConfig& config) {
    Backends b;
    auto window = std::make_unique<SdlWindow>(config);
    if (window->ok() && window->hasWindow()) b.audio = SdlAudio::open();
    b.window = std::move(window);
    return b;
}

}  // namespace dv

// The anchor the build asks the linker for, so that this file, and createBackends with it,
// is linked in although the engine core that calls it comes later on the link line.
extern "C" {
extern const int dv_backend_sdl;
const int dv_backend_sdl = 1;
}
