// Core.cpp: the engine core's state, its start and its shutdown.
#include "Core.h"

namespace dv {

void clearLabelCaches();

namespace {

// Reads render, headless, window and config from the core, so start() must have set them before
// this call.
void startDirector(CoreState& c) {
    Director::State& d = c.director;
    d.renderer.setBackend(c.render);
    d.renderer.setDeferMainFrame(true);
    d.drawEveryFrame = c.headless;
    d.dirty = true;
    // Without a window the view gets a default Size as its frame.
    const Size frame = c.window ? c.window->frameSizePx() : Size();
    auto view = View::create(c.config.windowTitle);
    view->setFrameSize(frame.width, frame.height);
    view->setDesignResolutionSize(static_cast<float>(c.config.designWidth), static_cast<float>(c.config.designHeight),
                                  ResolutionPolicy::FIXED_WIDTH);
    d.view = view;
}

// Runs at both start and shutdown. The text button defaults come from config, so config has to
// hold its new value before the call.
void resetCaches(CoreState& c) {
    c.spriteFrames.removeSpriteFrames();
    c.textures.removeAllTextures();
    clearLabelCaches();
    c.textButtonFont = c.config.textButtonFont;
    c.textButtonFontSize = c.config.textButtonFontSize;
    c.defaultPixelFormat = PixelFormat::RGBA8888;
}

}  // namespace

void CoreState::start(const RuntimeConfig& cfg, WindowBackend* win, AudioBackend* aud) {
    config = cfg;
    started = true;
    headless = cfg.headless;
    quit = false;
    window = win;
    render = win ? win->renderer() : nullptr;
    ++renderGeneration;
    files.setAssetRoot(cfg.assetRoot);
    // An empty path leaves the one that files already has.
    if (!cfg.writablePath.empty()) files.setWritablePath(cfg.writablePath);

    startDirector(*this);
    resetCaches(*this);
    input.clear();
    touches.clear();
    if (cfg.logSink) {
        // Must be read before setLogSink replaces it, or shutdown() would have nothing to go back
        // to.
        logSinkBefore = logSink;
        logSinkInstalled = true;
        setLogSink(cfg.logSink);
    }
    settings.reset();  // read on first use, from the writable path above
    audio = aud;
    audioEngine.reset();
}

void CoreState::shutdown() {
    // A second shutdown, or one without a start, changes nothing, not even the render generation.
    if (!started) return;
    Director::getInstance()->reset();
    director.renderer.setDeferMainFrame(false);
    director.drawEveryFrame = true;

    config = RuntimeConfig();
    resetCaches(*this);
    input.clear();
    touches.clear();
    focus::reset();
    accessibility::reset();
    reported.clear();
    if (logSinkInstalled) {
        setLogSink(logSinkBefore);
        logSinkInstalled = false;
    }
    // Comes before files.reset(), so the flush happens while files still has this run's writable
    // path.
    userDefault.reset();  // flushes pending changes
    // The audio pointer is cleared only afterwards, so the backend is still attached while effects
    // are freed.
    audioEngine.reset();  // frees every loaded effect
    audio = nullptr;

    files.reset();
    render = nullptr;
    // From the initial 1, the first start gives 2 and its shutdown 3, so a handle made under 2 no
    // longer matches.
    ++renderGeneration;
    window = nullptr;
    headless = true;
    quit = false;
    started = false;
}

// insert() yields true only for a new key; shutdown() empties the set, so the next run reports
// again.
bool firstReport(const std::string& key) { return core().reported.insert(key).second; }

// --- the backend state the engine's files share ------------------------------------------
namespace backend_state {
RenderBackend* current() { return core().render; }
uint64_t generation() { return core().renderGeneration; }
uint64_t currentFrame() { return core().frame; }
}  // namespace backend_state

namespace runtime_state {
bool headless() { return core().headless; }
// Only raises a flag, which start() and shutdown() both lower.
void requestQuit() { core().quit = true; }
bool quitRequested() { return core().quit; }
}  // namespace runtime_state

// --- platform services -------------------------------------------------------------------
namespace platform {
bool isHeadless() { return core().headless; }
void requestQuit() { core().quit = true; }
}  // namespace platform

}  // namespace dv
