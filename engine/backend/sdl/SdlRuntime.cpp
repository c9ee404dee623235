// SdlRuntime.cpp: the SDL2 backend — rendering (window or software surface), input,
// sound effects (SDL2_mixer), message boxes — and the Runtime that drives the engine.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include "../../src/Internal.h"
#include "dv/Label.h"
#include "dv/Menu.h"
#include "dv/Runtime.h"
#include "dv/Sprite.h"


namespace dv {

// Puts the engine's drawing, touch, key, sound and dialog calls onto SDL2. Building a Runtime
// makes a renderer, on a window or on a memory surface when headless, and hands the Director a
// backend that draws into an off-screen frame texture. In a window, runWindowLoop turns SDL events
// into input calls, steps the Director and copies the frame to the window; frames does the same
// with fixed steps and no input. The globals here are shared by the whole process, so one Runtime
// at a time owns them and its destructor puts them back.
void clearLabelCaches();

// --- runtime flags ----------------------------------------------------------------------
namespace {
// Starts true, and the Runtime destructor sets it back, so a message raised while no Runtime is
// alive goes to the log instead of a dialog.
bool g_headless = true;
bool g_quit = false;
}  // namespace
namespace runtime_state {
bool headless() { return g_headless; }
void requestQuit() { g_quit = true; }
bool quitRequested() { return g_quit; }
}  // namespace runtime_state

// --- rendering --------------------------------------------------------------------------
namespace {

// Textures are known outside by number. Handle 0 is reserved: as a target it means the frame
// texture, in drawTriangles it means plain vertex colours.
class SdlRenderBackend final : public RenderBackend {
public:
    // A failed frame texture is not reported here; the caller must check ok(). Blending is off for
    // the frame, so present() copies its pixels as they are, whatever alpha the drawing left in
    // them.
    SdlRenderBackend(SDL_Renderer* r, int frameW, int frameH) : renderer_(r) {
        frame_ = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, frameW, frameH);
        if (frame_) SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);
    }
    // The textures belong to the renderer, so this must run before SDL_DestroyRenderer, which
    // would free them itself.
    ~SdlRenderBackend() override {
        for (auto& [id, t] : textures_) SDL_DestroyTexture(t);
        if (frame_) SDL_DestroyTexture(frame_);
    }
    bool ok() const { return frame_ != nullptr; }
    SDL_Texture* frame() const { return frame_; }

    // Returns 0 on failure, which no real texture gets because next_ starts at 1. The pixels must
    // be tightly packed, 4 bytes each with no row padding; with a null rgba the content stays
    // undefined until something is drawn.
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
        // A texture that is still the render target is swapped for the frame first, so later
        // drawing has a live target.
        if (SDL_GetRenderTarget(renderer_) == it->second) setTarget(0);
        SDL_DestroyTexture(it->second);
        textures_.erase(it);
    }
    void setTextureNearest(TextureHandle h, bool nearest) override {
        if (SDL_Texture* t = find(h)) SDL_SetTextureScaleMode(t, nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }
    // Both 0 and an unknown handle select the frame, so a stale handle never leads to drawing
    // straight on the window.
    void setTarget(TextureHandle h) override {
        SDL_Texture* t = h ? find(h) : frame_;
        SDL_SetRenderTarget(renderer_, t ? t : frame_);
    }
    void clear(Color4B c) override {
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderClear(renderer_);
    }
    void drawTriangles(const Vertex* v, int nv, const int* idx, int ni, TextureHandle tex, BlendMode blend) override {
        SDL_Texture* t = tex ? find(tex) : nullptr;
        // SDL takes the blend mode from the texture when there is one and from the renderer
        // otherwise, hence the two setters below. The mode stays set afterwards, so each call sets
        // it anew.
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
        // Indices left over after the last full triple are ignored: with ni = 7, two triangles are
        // looked at and the seventh index is dropped.
        for (int i = 0; i + 2 < ni; i += 3) {
            const Vertex& a = v[idx[i]];
            const Vertex& b = v[idx[i + 1]];
            const Vertex& c = v[idx[i + 2]];
            // Twice the signed area. Points (0,0), (10,0), (0,10) give 100 and are kept; (0,0),
            // (5,5), (10,10) give 5*10 - 10*5 = 0 and are dropped. The sign only tells the
            // winding, so the test uses the absolute value.
            const float area2 = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
            if (std::fabs(area2) > 1e-6f) keptIndices_.insert(keptIndices_.end(), {idx[i], idx[i + 1], idx[i + 2]});
        }
        if (keptIndices_.empty()) return;
        idx = keptIndices_.data();
        ni = static_cast<int>(keptIndices_.size());
        const char* base = reinterpret_cast<const char*>(v);
        // Position, colour and texture coordinates are read in place from the Vertex array, with
        // sizeof(Vertex) as the stride. Only indices were filtered, so nv still counts all
        // vertices and the kept indices remain valid.
        SDL_RenderGeometryRaw(renderer_, t, reinterpret_cast<const float*>(base + offsetof(Vertex, x)), sizeof(Vertex),
                              reinterpret_cast<const SDL_Color*>(base + offsetof(Vertex, color)), sizeof(Vertex),
                              reinterpret_cast<const float*>(base + offsetof(Vertex, u)), sizeof(Vertex), nv, idx, ni,
                              sizeof(int));
    }
    // Reads from whichever target is current, so the caller selects the frame with setTarget(0)
    // first. The buffer is resized here to w * h * 4 bytes, rows from the top without padding.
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
    // Scratch list for drawTriangles, kept as a member so its memory is reused from one draw to
    // the next.
    std::vector<int> keptIndices_;
    SDL_Texture* frame_ = nullptr;
    std::unordered_map<TextureHandle, SDL_Texture*> textures_;
    TextureHandle next_ = 1;
};

// drawTriangles hands the vertex colours to SDL by reinterpreting their memory, so a differing
// size must stop the build.
static_assert(sizeof(SDL_Color) == sizeof(Color4B), "vertex colour layout");

}  // namespace

// --- audio ------------------------------------------------------------------------------
namespace {
// Becomes true only when a windowed Runtime has opened the mixer. Headless runs leave it false,
// and then play() returns -1 and preload() returns false.
bool g_audioOpen = false;
// Loaded sounds by path. The map owns the chunks until freeAll().
std::map<std::string, Mix_Chunk*>& chunks() {
    static std::map<std::string, Mix_Chunk*> c;
    return c;
}
// A failed load is stored as null too, so a missing file is tried and logged once, not on every
// play. It is tried again only after freeAll() has emptied the map.
Mix_Chunk* chunkFor(const std::string& path) {
    auto it = chunks().find(path);
    if (it != chunks().end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(path.c_str());
    if (!c) log("AudioEngine: cannot load \"%s\": %s", path.c_str(), Mix_GetError());
    chunks()[path] = c;
    return c;
}
}  // namespace

namespace audio_backend {
bool available() { return g_audioOpen; }
bool preload(const std::string& p) { return g_audioOpen && chunkFor(p) != nullptr; }
// Returns the mixer channel, or -1 when sound is off, the file cannot be loaded or no channel is
// free.
int play(const std::string& p, bool loop, float volume, float pan, float /*pitch: not supported*/) {
    if (!g_audioOpen) return -1;
    Mix_Chunk* c = chunkFor(p);
    if (!c) return -1;
    // The first -1 asks for any free channel. The last argument counts extra repeats: 0 plays
    // once, -1 loops until halted.
    int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0) return -1;
    // A channel keeps the volume of its previous sound, so it is set on every play. With 128 as
    // the mixer's maximum, a volume of 0.5 becomes 64.
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    pan = std::clamp(pan, -1.0f, 1.0f);
    // Panning only lowers the far side: pan 0.5 gives left 127 and right 255, pan -1 gives left
    // 255 and right 0, and the centre leaves both at 255.
    auto left = static_cast<Uint8>(pan > 0 ? 255 * (1 - pan) : 255);
    auto right = static_cast<Uint8>(pan < 0 ? 255 * (1 + pan) : 255);
    Mix_SetPanning(ch, left, right);
    return ch;
}
void stopAll() {
    if (g_audioOpen) Mix_HaltChannel(-1);
}
void freeAll() {
    // Playback stops first because a playing channel still reads from its chunk.
    if (g_audioOpen) Mix_HaltChannel(-1);
    for (auto& [p, c] : chunks())
        if (c) Mix_FreeChunk(c);
    chunks().clear();
}
}  // namespace audio_backend

// --- platform services ------------------------------------------------------------------
namespace {
// Parent window for the dialogs, null when there is none. Runtime::Impl owns the window; this is
// only a borrowed pointer.
SDL_Window* g_window = nullptr;
}

namespace platform {
bool isHeadless() { return g_headless; }
void showMessage(const std::string& title, const std::string& text) {
    if (g_headless) {
        log("message: %s: %s", title.c_str(), text.c_str());
        return;
    }
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), text.c_str(), g_window);
}
// Blocks until the user answers. Headless runs and dialogs that cannot be shown count as "no", so
// callers should make "no" the harmless answer.
bool askYesNo(const std::string& title, const std::string& text) {
    if (g_headless) {
        log("ask: %s: %s -> no (headless)", title.c_str(), text.c_str());
        return false;
    }
    // The second field is the id that comes back in chosen: Escape gives 0, Return gives 1. Only
    // id 1 is taken as yes, so closing the dialog any other way means no.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = g_window;
    data.title = title.c_str();
    data.message = text.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    int chosen = 0;
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        log("ask: cannot show a dialog: %s", SDL_GetError());
        return false;
    }
    return chosen == 1;
}
void requestQuit() { g_quit = true; }
}  // namespace platform

// --- Runtime ----------------------------------------------------------------------------
namespace {
bool g_runtimeAlive = false;
}

// Filled step by step by the constructor, which may stop halfway. The destructor therefore tests
// each handle before it frees it.
struct Runtime::Impl {
    RuntimeConfig config;
    bool ok = false;
    // True only for the Runtime that claimed g_runtimeAlive. A second one must not tear down the
    // globals of the first.
    bool owner = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;
    SdlRenderBackend* backend = nullptr;
    Application* app = nullptr;
    bool background = false;
    // Records that SDL_Init succeeded, so that SDL_Quit is called only in that case.
    bool sdlVideo = false;
    // Size of the frame texture in pixels. It stays fixed after construction; resizing the window
    // only changes how the frame is scaled.
    int frameW = 640, frameH = 1136;
    // Maps SDL finger ids to the engine's small touch ids. Touch 0 belongs to the mouse, so
    // fingers count from 1.
    std::map<SDL_FingerID, int> fingers;
    bool mouseDown = false;

    // A button or finger held when the window goes away may be released unseen (an
    // unmapped window loses its pointer grab): its touch is cancelled, as phones do.
    void cancelHeldTouches() {
        // Forgetting the button and the fingers matters as much as the cancel: a release that
        // arrives later finds nothing held and is ignored, so no touch ends twice.
        if (mouseDown) input::touchCancel(0);
        mouseDown = false;
        for (auto& [finger, id] : fingers) input::touchCancel(id);
        fingers.clear();
    }
    // Undoes the scaling and centring of present(), then flips y, since window y runs down and
    // design y runs up. With a 640x1136 frame in a 1000x1136 window, s is 1 and ox is 180, so wx =
    // 180 is the left edge of the frame. Points on the black bars give values outside the frame.
    Vec2 windowToDesign(float wx, float wy) const {
        int ww = 0, wh = 0;
        if (window) SDL_GetWindowSize(window, &ww, &wh);
        if (ww <= 0 || wh <= 0) return {};
        float s = std::min(static_cast<float>(ww) / frameW, static_cast<float>(wh) / frameH);
        float ox = (ww - frameW * s) / 2, oy = (wh - frameH * s) / 2;
        float fx = (wx - ox) / s, fy = (wy - oy) / s;
        Director* d = Director::getInstance();
        float ps = d->getFramePixelScale();
        return {fx / ps, d->getVisibleSize().height - fy / ps};
    }
    // Copies the frame to the window, as large as fits with its proportions kept and black bars
    // around it. The window is left as the render target, so drawing into the frame needs
    // setTarget again.
    void present() {
        if (!window || !backend) return;
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        int ow = 0, oh = 0;
        // This size is in pixels and can exceed the window size on high-density displays.
        // windowToDesign uses the window size because mouse positions come in those units.
        SDL_GetRendererOutputSize(renderer, &ow, &oh);
        float s = std::min(static_cast<float>(ow) / frameW, static_cast<float>(oh) / frameH);
        SDL_Rect dst{static_cast<int>((ow - frameW * s) / 2), static_cast<int>((oh - frameH * s) / 2),
                     static_cast<int>(frameW * s + 0.5f), static_cast<int>(frameH * s + 0.5f)};
        SDL_RenderCopy(renderer, backend->frame(), nullptr, &dst);
        SDL_RenderPresent(renderer);
    }
};

// Failures are logged and leave ok false; no exception is thrown for them. What was built so far
// stays in Impl for the destructor to release.
Runtime::Runtime(const RuntimeConfig& config) : impl_(new Impl) {
    Impl& im = *impl_;
    im.config = config;
    if (g_runtimeAlive) {
        log("Runtime: another Runtime is running; this one does nothing");
        return;
    }
    g_runtimeAlive = true;
    im.owner = true;
    g_headless = config.headless;
    // Clears a quit request left from before, which would otherwise end the new window loop at
    // once.
    g_quit = false;
    FileUtils::getInstance()->setAssetRoot(config.assetRoot);
    if (!config.writablePath.empty()) FileUtils::getInstance()->setWritablePath(config.writablePath);
    im.frameW = std::clamp(config.widthPx, 16, 8192);
    im.frameH = std::clamp(config.heightPx, 16, 8192);

    if (config.headless) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        // The software renderer draws into this memory surface, so the headless path needs neither
        // SDL_Init nor a display.
        im.surface = SDL_CreateRGBSurfaceWithFormat(0, im.frameW, im.frameH, 32, SDL_PIXELFORMAT_RGBA32);
        if (im.surface) im.renderer = SDL_CreateSoftwareRenderer(im.surface);
        if (!im.renderer) {
            log("Runtime: cannot create the software renderer: %s", SDL_GetError());
            return;
        }
    } else {
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            log("Runtime: cannot start SDL video: %s", SDL_GetError());
            return;
        }
        // Set before the checks below that may return, so the destructor still shuts SDL down.
        im.sdlVideo = true;
        // Without a display SDL falls back to its invisible drivers: a window nobody sees,
        // running for ever. Those only when asked for by name (SDL_VIDEODRIVER).
        const char* driver = SDL_GetCurrentVideoDriver();
        const bool invisible = driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
        // SDL_GetHint also sees the environment variable, so null here means nobody chose the
        // driver.
        if (invisible && SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr) {
            log("Runtime: no display to open a window on (SDL found only its \"%s\" video driver); "
                "set DISPLAY or WAYLAND_DISPLAY, or run with --headless",
                driver);
            return;
        }
        // Keeps SDL from reporting mouse clicks as finger events as well, which would make two
        // touches of one click.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        int ww = im.frameW, wh = im.frameH;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            // Leaves 8 percent of the usable desktop free for window borders. With 1920x1040
            // usable, a 640x1136 frame is limited by height: the scale is about 0.84 and the
            // window about 538x956.
            int maxH = static_cast<int>(usable.h * 0.92), maxW = static_cast<int>(usable.w * 0.92);
            if (config.fitWindowToScreen || wh > maxH || ww > maxW) {
                float s = std::min(static_cast<float>(maxH) / im.frameH, static_cast<float>(maxW) / im.frameW);
                // Without fitWindowToScreen the window may shrink but not grow past the configured
                // size.
                if (!config.fitWindowToScreen) s = std::min(s, 1.0f);
                ww = std::max(16, static_cast<int>(im.frameW * s));
                wh = std::max(16, static_cast<int>(im.frameH * s));
            }
        }
        // The frame takes the window's size, so at first it is rendered at that size and not at
        // the configured one.
        im.frameW = ww;
        im.frameH = wh;
        im.window = SDL_CreateWindow(config.windowTitle.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh,
                                     SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!im.window) {
            log("Runtime: cannot open a window: %s", SDL_GetError());
            return;
        }
        g_window = im.window;
        im.renderer = SDL_CreateRenderer(im.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC |
                                                            SDL_RENDERER_TARGETTEXTURE);
        // Second try without acceleration or vsync; the delay at the end of runWindowLoop then
        // does the pacing.
        if (!im.renderer) im.renderer = SDL_CreateRenderer(im.window, -1, SDL_RENDERER_SOFTWARE);
        if (!im.renderer) {
            log("Runtime: cannot create a renderer: %s", SDL_GetError());
            return;
        }
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(im.renderer, &info) == 0)
            log("Runtime: %s video, %s renderer%s", SDL_GetCurrentVideoDriver(), info.name,
                (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 ? ", vsync" : "");
        // Sound is optional: a failure is logged and the Runtime carries on silently. With 16
        // channels, a seventeenth sound at the same time gets -1 from play().
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
            Mix_AllocateChannels(16);
            g_audioOpen = true;
        } else {
            log("Runtime: no sound: %s", Mix_GetError());
        }
    }
    im.backend = new SdlRenderBackend(im.renderer, im.frameW, im.frameH);
    if (!im.backend->ok()) {
        log("Runtime: cannot create the frame target: %s", SDL_GetError());
        return;
    }
    backend_state::set(im.backend);
    Director::getInstance()->getRenderer().setBackend(im.backend);
    Director::getInstance()->getRenderer().setDeferMainFrame(config.headless);
    auto view = GLView::create(config.windowTitle);
    view->setFrameSize(static_cast<float>(im.frameW), static_cast<float>(im.frameH));
    // Layout always works in a design space 640 units wide, whatever the frame size;
    // windowToDesign divides by the pixel scale to get back to it.
    view->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_WIDTH);
    Director::getInstance()->setOpenGLView(view);
    im.ok = true;
}

// Order matters: the engine's caches and singletons are cleared while the backend still exists,
// then the backend goes, then the renderer, and last the surface or window it drew on. A Runtime
// that is not the owner deletes only its Impl.
Runtime::~Runtime() {
    Impl& im = *impl_;
    if (im.owner) {
        Director::getInstance()->reset();
        Director::getInstance()->getRenderer().setDeferMainFrame(false);
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        clearLabelCaches();
        AudioEngine::getInstance()->reset();
        UserDefault::getInstance()->reset();
        MenuItemFont::resetDefaults();
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
        FileUtils::getInstance()->reset();
        backend_state::set(nullptr);
        delete im.backend;
        if (g_audioOpen) {
            Mix_CloseAudio();
            g_audioOpen = false;
        }
        if (im.renderer) SDL_DestroyRenderer(im.renderer);
        if (im.surface) SDL_FreeSurface(im.surface);
        if (im.window) SDL_DestroyWindow(im.window);
        g_window = nullptr;
        if (im.sdlVideo) SDL_Quit();
        // Back to the starting values, so another Runtime can be created later in the same
        // process.
        g_headless = true;
        g_quit = false;
        g_runtimeAlive = false;
    }
    delete impl_;
}

bool Runtime::ok() const { return impl_->ok; }

// Either source ends the loop: the quit flag set here or the Director having ended.
bool Runtime::quitRequested() const { return g_quit || Director::getInstance()->isEnded(); }

// Advances the engine by exactly 1/60 s per frame, whatever time really passes, so runs are
// repeatable. Does nothing if start-up failed.
void Runtime::frames(int n) {
    if (!impl_->ok) return;
    for (int i = 0; i < n; ++i) {
        if (impl_->window) {
            // Pumping keeps the window responsive to the desktop; flushing throws the events away,
            // so real input cannot disturb the scripted frames.
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        }
        Director::getInstance()->step(1.0f / 60.0f);
        impl_->present();
    }
}

// Rounds to the nearest whole frame: 0.5 s is 30 frames, 0.01 s is 1 and 0.005 s is none.
void Runtime::seconds(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }

// Works with and without a window. The main frame is rasterized first because headless runs defer
// it.
bool Runtime::saveScreenshot(const std::string& path) {
    if (!impl_->ok) return false;
    std::vector<uint8_t> px;
    Director::getInstance()->getRenderer().rasterizeMainFrame();
    // present() leaves the window as the target, so the frame must be selected before reading.
    impl_->backend->setTarget(0);
    if (!impl_->backend->readPixels(impl_->frameW, impl_->frameH, px)) {
        log("screenshot: cannot read the frame: %s", SDL_GetError());
        return false;
    }
    // Every fourth byte, from index 3, is alpha. Blending may have left it below 255, and the
    // picture should be opaque.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    std::string problem;
    if (!writePng(path, impl_->frameW, impl_->frameH, px, problem)) {
        log("screenshot: cannot write \"%s\": %s", path.c_str(), problem.c_str());
        return false;
    }
    return true;
}

// The pointer is borrowed and not deleted here. With null, going to the background simply stops
// and restarts the Director's animation.
void Runtime::setApplication(Application* app) { impl_->app = app; }

// Several events can report the same change, so a repeated call does nothing. Held touches are
// cancelled before the application is told, and with an application set, pausing the animation is
// left to its handler.
void Runtime::enterBackground() {
    if (impl_->background) return;
    impl_->background = true;
    impl_->cancelHeldTouches();
    if (impl_->app)
        impl_->app->applicationDidEnterBackground();
    else
        Director::getInstance()->stopAnimation();
}

void Runtime::enterForeground() {
    if (!impl_->background) return;
    impl_->background = false;
    if (impl_->app)
        impl_->app->applicationWillEnterForeground();
    else
        Director::getInstance()->startAnimation();
}

// Returns 1 if the Runtime never started, otherwise 0. Each round handles all waiting events, then
// runs at most one engine step.
int Runtime::runWindowLoop() {
    Impl& im = *impl_;
    if (!im.ok) return 1;
    if (!im.window) {
        // Headless: no real time; the caller drives frames().
        return 0;
    }
    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (!quitRequested()) {
        SDL_Event e;
        // In the background this sleeps until an event comes, but at most 100 ms, so a quit
        // request made elsewhere is still noticed soon.
        bool any = im.background ? SDL_WaitEventTimeout(&e, 100) != 0 : SDL_PollEvent(&e) != 0;
        while (any) {
            switch (e.type) {
                case SDL_QUIT: g_quit = true; break;
                case SDL_WINDOWEVENT:
                    // Minimised or hidden = background. The window's state now decides,
                    // not the event: events may be stale (creating the renderer hides and
                    // shows the window once), and leaving the minimised state may be
                    // reported as restored, maximized or shown, depending on the platform.
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_MINIMIZED:
                        case SDL_WINDOWEVENT_HIDDEN:
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED:
                        case SDL_WINDOWEVENT_SHOWN:
                            if ((SDL_GetWindowFlags(im.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0)
                                enterBackground();
                            else
                                enterForeground();
                            break;
                        default: break;
                    }
                    break;
                case SDL_APP_WILLENTERBACKGROUND: enterBackground(); break;
                case SDL_APP_DIDENTERFOREGROUND: enterForeground(); break;
                case SDL_MOUSEBUTTONDOWN:
                    // Mouse events that SDL makes from touches are skipped here and below, because
                    // the finger events already deliver those touches.
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        im.mouseDown = true;
                        input::touchDown(0, im.windowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID && im.mouseDown)
                        input::touchMove(0, im.windowToDesign(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
                    break;
                case SDL_MOUSEBUTTONUP:
                    // mouseDown is false if the touch was cancelled meanwhile or the press was
                    // never seen; such a release is dropped.
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && im.mouseDown) {
                        im.mouseDown = false;
                        input::touchUp(0, im.windowToDesign(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
                    }
                    break;
                case SDL_MOUSEWHEEL:
                    if (e.wheel.which != SDL_TOUCH_MOUSEID) {
                        int mx = 0, my = 0;
                        // The position is asked for separately and decides where the scroll lands.
                        SDL_GetMouseState(&mx, &my);
                        float steps = e.wheel.preciseY;
                        // With reversed scrolling SDL negates the values; turning them back gives
                        // the same sign for the same wheel movement.
                        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
                        input::wheel(im.windowToDesign(static_cast<float>(mx), static_cast<float>(my)), steps);
                    }
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                    int ww = 0, wh = 0;
                    SDL_GetWindowSize(im.window, &ww, &wh);
                    // Finger positions run from 0 to 1 across the window, so 0.5 in a window 640
                    // wide is x = 320.
                    Vec2 p = im.windowToDesign(e.tfinger.x * ww, e.tfinger.y * wh);
                    if (e.type == SDL_FINGERDOWN) {
                        int id = 1;
                        // Finds the lowest free id from 1 up. The map is sorted by SDL finger id,
                        // not by touch id, so one pass is not enough: with 2 and 1 in use, the
                        // first pass stops at 2, the second finds 2 taken and moves to 3, and the
                        // third confirms 3.
                        for (bool taken = true; taken;) {
                            taken = false;
                            for (auto& [f, used] : im.fingers)
                                if (used == id) {
                                    taken = true;
                                    ++id;
                                }
                        }
                        im.fingers[e.tfinger.fingerId] = id;
                        input::touchDown(id, p);
                    } else {
                        auto it = im.fingers.find(e.tfinger.fingerId);
                        // The finger was cancelled by going to the background, or its press was
                        // never seen.
                        if (it == im.fingers.end()) break;
                        if (e.type == SDL_FINGERMOTION) {
                            input::touchMove(it->second, p);
                        } else {
                            input::touchUp(it->second, p);
                            im.fingers.erase(it);
                        }
                    }
                    break;
                }
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    SDL_Keycode k = e.key.keysym.sym;
                    int code = (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK) ? KeyCode::BACK
                               : (k == SDLK_MENU || k == SDLK_APPLICATION)                      ? KeyCode::MENU
                                                                                                 : -1;
                    // Other keys are ignored, and so are the repeats of a held key, so one press
                    // gives one keyPress.
                    if (code < 0 || e.key.repeat) break;
                    if (e.type == SDL_KEYDOWN)
                        input::keyPress(code);
                    else
                        input::keyRelease(code);
                    break;
                }
                default: break;
            }
            any = SDL_PollEvent(&e) != 0;
        }
        if (quitRequested()) break;
        Uint64 now = SDL_GetPerformanceCounter();
        double dt = static_cast<double>(now - last) / static_cast<double>(freq);
        // Updated even while in the background or stopped, so the first step afterwards does not
        // count the whole pause.
        last = now;
        if (im.background) continue;   // waited for events above
        if (Director::getInstance()->isAnimationStopped()) {
            // Nothing to step or draw, so a short sleep keeps the loop from using a full processor
            // core while events are still polled.
            SDL_Delay(10);
            continue;
        }
        // A long stall, say 2 s while a window is dragged, advances the engine by only 0.25 s, so
        // things do not jump far in one step.
        Director::getInstance()->step(static_cast<float>(std::clamp(dt, 0.0, 0.25)));
        im.present();
        // Keep to the frame interval, vsync or not: a renderer may claim vsync and still
        // present at once (an offscreen or composited surface). With real vsync the present
        // above has waited for the display, and what is left rounds down to no delay.
        double interval = Director::getInstance()->getAnimationInterval();
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
        // With an interval of 16.67 ms and 10 ms spent, the 6.67 ms left become a delay of 6 ms.
        // Rounding down avoids asking for more time than is left.
        if (spent < interval) SDL_Delay(static_cast<Uint32>((interval - spent) * 1000));
    }
    return 0;
}

}  // namespace dv
