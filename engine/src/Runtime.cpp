// Runtime.cpp: the platform-neutral Runtime — backend start, core start and shutdown,
// frames, screenshots, the platform hooks and what every window loop shares.
#include "dv/Runtime.h"

#include <algorithm>
#include <cmath>

#include "Core.h"
#include "PictureCodec.h"
#include "dv/Backend.h"

namespace dv {

// Starts the backends and the core, steps the game and shows its frames, whichever window loop
// drives it. The constructor claims core().runtimeAlive and sets ok only once the window backend
// works; without ok the stepping, drawing and mapping methods return early. frame steps the
// Director by game time and calls present, which draws the deferred main frame for a window.
// outputResized works out frameRect, which windowToDesign needs to turn window points into design
// units. TouchTracker gives mouse and fingers their touch ids, and enterBackground cancels those
// still down.
struct Runtime::Impl {
    Backends backends;
    bool ok = false;
    // Set once this Runtime has claimed core().runtimeAlive, even if its backend then fails. The
    // destructor cleans up only for an owner, so a refused second Runtime cannot shut down the
    // running one.
    bool owner = false;
    // Not owned: the object must live until it is replaced through setApplication or no more
    // background hooks can come.
    Application* app = nullptr;
    bool background = false;
    // The last frame left nothing running: the next one, whenever it comes, is one frame
    // interval of game time (the wall time in between was rest, not play).
    bool rested = true;
    double playedSeconds = 0;  // the game time frame() has stepped
    TouchTracker touches;
    FrameRect frameRect;  // where the frame lies in the drawable, pixels
};

Runtime::Runtime(const RuntimeConfig& given) : impl_(std::make_unique<Impl>()) {
    Impl& im = *impl_;
    if (core().runtimeAlive) {
        log("Runtime: another Runtime is running; this one does nothing");
        return;
    }
    RuntimeConfig config = given;
    if (config.designWidth <= 0 || config.designHeight <= 0) {
        log("Runtime: no design resolution (RuntimeConfig::designWidth and designHeight)");
        return;
    }
    // One missing side replaces both, so the shape never mixes a given side with a design side.
    if (config.widthPx <= 0 || config.heightPx <= 0) {
        config.widthPx = config.designWidth;
        config.heightPx = config.designHeight;
    }
    if (config.headless) {
        // The offscreen frame of a high-density screen: points times its pixel scale.
        const float ps = std::isfinite(config.pixelScale) ? std::clamp(config.pixelScale, 0.25f, 8.0f) : 1.0f;
        // 960 points at a scale of 2 become 1920 pixels.
        config.widthPx = static_cast<int>(std::lround(config.widthPx * ps));
        config.heightPx = static_cast<int>(std::lround(config.heightPx * ps));
    }
    // The headless size has the scale in it by now, and 1 keeps it from being counted twice. A
    // window start does not pass the given scale on either.
    config.pixelScale = 1;
    config.widthPx = std::clamp(config.widthPx, 16, 8192);
    config.heightPx = std::clamp(config.heightPx, 16, 8192);
    core().runtimeAlive = true;
    im.owner = true;
    im.backends = createBackends(config);
    // ok stays false but owner is already true, so the destructor still shuts the core down and
    // frees the claim.
    if (!im.backends.window || !im.backends.window->ok()) return;  // the backend said why
    core().start(config, im.backends.window.get(), im.backends.audio.get());
    im.ok = true;
    if (!config.headless && !config.windowIcons.empty()) loadWindowIcons(config.windowIcons);
    // Has to follow im.ok = true, because outputResized does nothing without it.
    outputResized();
}

// The icon pictures from the assets (the file system is up now), each size that decodes.
void Runtime::loadWindowIcons(const std::vector<std::string>& files) {
    constexpr int kMaxIconSide = 1024;
    std::vector<IconImage> icons;
    for (const std::string& file : files) {
        std::vector<unsigned char> bytes;
        std::string why;
        IconImage icon;
        if (!FileUtils::getInstance()->readFile(file, bytes, &why) ||
            !decodeImage(bytes, icon.width, icon.height, icon.rgba, why, kMaxIconSide)) {
            // A bad picture costs only its own size; the others still reach the window.
            log("Runtime: window icon \"%s\" left out: %s", file.c_str(), why.c_str());
            continue;
        }
        icons.push_back(std::move(icon));
    }
    if (!icons.empty()) impl_->backends.window->setIcons(icons);
}

std::optional<WindowPlacement> Runtime::windowPlacement() const {
    if (!impl_->ok) return std::nullopt;
    return impl_->backends.window->placement();
}

Runtime::~Runtime() {
    Impl& im = *impl_;
    if (!im.owner) return;
    // The core holds plain pointers to the window and audio backends, so it shuts down while both
    // still exist. The claim is released last, so a new Runtime cannot start in the middle of
    // this.
    core().shutdown();
    im.backends.audio.reset();
    im.backends.window.reset();
    core().runtimeAlive = false;
}

bool Runtime::ok() const { return impl_->ok; }

bool Runtime::quitRequested() const { return core().quit || Director::getInstance()->isEnded(); }

// Steps of a fixed 1/60 second, independent of the clock, with waiting window events thrown away
// so that they cannot change the outcome. playedSeconds does not count these steps.
void Runtime::frames(int n) {
    if (!impl_->ok) return;
    WindowBackend& w = *impl_->backends.window;
    for (int i = 0; i < n; ++i) {
        w.discardEvents();
        Director::getInstance()->step(1.0f / 60.0f);
        if (Director::getInstance()->drewLastFrame()) present();
    }
}

// Rounds to whole frames: 0.5 s gives 30, 0.01 s gives 1 and 0.005 s gives none.
void Runtime::seconds(double s) { frames(static_cast<int>(std::lround(s * 60.0))); }

bool Runtime::saveScreenshot(const std::string& path) {
    if (!impl_->ok) return false;
    WindowBackend& w = *impl_->backends.window;
    RenderBackend* r = w.renderer();
    const Size size = w.frameSizePx();
    const int fw = static_cast<int>(size.width), fh = static_cast<int>(size.height);
    std::vector<uint8_t> px;
    // A window has shown (and given up) the frame's pixels already: draw it once more.
    Director::getInstance()->getRenderer().rasterizeMainFrame(!core().headless);
    // Set here as well, since rasterizeMainFrame returns without touching the target when the kept
    // frame is already drawn.
    r->setTarget(0);
    if (!r->readPixels(fw, fh, px)) {
        log("screenshot: cannot read the frame");
        return false;
    }
    // Every fourth byte from index 3 is alpha. Blending may have left it below 255, which would
    // make the saved picture partly see-through.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    std::string problem;
    if (!writePng(path, fw, fh, px, problem)) {
        log("screenshot: cannot write \"%s\": %s", path.c_str(), problem.c_str());
        return false;
    }
    return true;
}

void Runtime::setApplication(Application* app) { impl_->app = app; }

void Runtime::enterBackground() {
    // Repeated calls are dropped, so the hooks run once for each switch and in pairs with
    // enterForeground.
    if (impl_->background) return;
    impl_->background = true;
    // Cancelled before the hook runs, so the game has no open touches when it hears of the switch.
    // Their release may never arrive.
    impl_->touches.cancelAll();
    if (impl_->app)
        impl_->app->applicationDidEnterBackground();
    else
        Director::getInstance()->stopAnimation();
}

void Runtime::enterForeground() {
    if (!impl_->background) return;
    impl_->background = false;
    markDirty();
    if (impl_->app)
        impl_->app->applicationWillEnterForeground();
    else
        Director::getInstance()->startAnimation();
}

bool Runtime::inBackground() const { return impl_->background; }

int Runtime::runWindowLoop() {
    if (!impl_->ok) return 1;
    return impl_->backends.window->runLoop(*this);
}

// frame itself does not look at the background state, so a window loop has to ask here before
// calling it.
bool Runtime::wantsFrame() const { return impl_->ok && !impl_->background && Director::getInstance()->needsFrame(); }

void Runtime::frame(double secondsSinceLastFrame) {
    if (!impl_->ok) return;
    Director* d = Director::getInstance();
    // A hitch of 3 s moves the game by 0.25 s only, and a clock that went backwards gives 0. After
    // a rest the measured time is ignored altogether.
    double dt = impl_->rested ? d->getAnimationInterval() : std::clamp(secondsSinceLastFrame, 0.0, 0.25);
    d->step(static_cast<float>(dt));
    impl_->playedSeconds += dt;
    if (d->drewLastFrame()) present();
    // Asked after the step, because the step may have started or ended what keeps the game
    // running.
    impl_->rested = !d->needsFrame();
}

double Runtime::playedSeconds() const { return impl_->playedSeconds; }

void Runtime::markDirty() { Director::getInstance()->setNeedsRedraw(); }

void Runtime::present() {
    // Headless frames stay draw lists until a screenshot reads them; a window shows each one.
    if (!core().headless) Director::getInstance()->getRenderer().rasterizeMainFrame();
    impl_->backends.window->present();
}

void Runtime::outputResized() {
    if (!impl_->ok) return;
    WindowBackend& w = *impl_->backends.window;
    Director* d = Director::getInstance();
    const Size visible = d->getVisibleSize();
    const FrameRect rect = fitFrame(visible, w.outputSizePx());
    if (rect.width <= 0 || rect.height <= 0) return;  // minimised to nothing: keep the last
    impl_->frameRect = rect;
    w.setFrameRect(rect);
    // Pixels for each design unit: a frame 1920 pixels wide over a visible width of 960 gives 2.
    // windowToDesign divides by it.
    d->setFramePixelScale(static_cast<float>(rect.width) / visible.width);
    markDirty();
}

void Runtime::rendererRestarted() {
    if (!impl_->ok) return;
    core().renderBackendRestarted();
    markDirty();
}

Vec2 Runtime::windowToDesign(Vec2 p) const {
    if (!impl_->ok) return {};
    const WindowBackend& w = *impl_->backends.window;
    const Size win = w.windowSize(), out = w.outputSizePx();
    const FrameRect& rect = impl_->frameRect;
    // Without a frame rectangle from outputResized there is nothing to map to, so the result is
    // the origin.
    if (win.width <= 0 || win.height <= 0 || rect.width <= 0) return {};
    // Window points -> drawable pixels -> the frame's pixels -> design units.
    const float px = p.x * out.width / win.width - static_cast<float>(rect.x);
    const float py = p.y * out.height / win.height - static_cast<float>(rect.y);
    Director* d = Director::getInstance();
    const float ps = d->getFramePixelScale();
    // Window y grows downwards and design y upwards, hence the subtraction. With an 800x600 point
    // window, a 1600x1200 drawable filled by the frame and a scale of 2, the point (100, 100) is
    // pixel (200, 200) and design (100, 500). Points in the bars beside the frame fall outside the
    // visible size.
    return {px / ps, d->getVisibleSize().height - py / ps};
}

// Largest centred rectangle with the visible size's shape. It tries the full width first and goes
// by the height if that is too tall: 960x640 in 1920x1080 would need 1280 rows, so it becomes
// 1620x1080 at x 150, y 0.
FrameRect fitFrame(Size visible, Size output) {
    FrameRect r;
    // Written as negated comparisons so that NaN fails them too. The empty rectangle returned here
    // makes outputResized keep the last one.
    if (!(visible.width > 0) || !(visible.height > 0) || !(output.width >= 1) || !(output.height >= 1)) return r;
    const double aspect = static_cast<double>(visible.height) / visible.width;
    r.width = static_cast<int>(output.width);
    r.height = static_cast<int>(std::lround(r.width * aspect));
    if (r.height > static_cast<int>(output.height)) {
        r.height = static_cast<int>(output.height);
        r.width = static_cast<int>(std::lround(r.height / aspect));
    }
    // Rounding can bring a very flat or narrow shape down to 0.
    r.width = std::max(r.width, 1);
    r.height = std::max(r.height, 1);
    r.x = (static_cast<int>(output.width) - r.width) / 2;
    r.y = (static_cast<int>(output.height) - r.height) / 2;
    return r;
}

// A saved place counts if its top left corner lies on one of the screens. The right and bottom
// edges are exclusive: on a screen at x 0 with width 1920, x 1919 fits and 1920 does not.
std::optional<WindowPlacement> restorablePlacement(const WindowPlacement& saved,
                                                   const std::vector<ScreenRect>& screens) {
    if (saved.width <= 0 || saved.height <= 0) return std::nullopt;
    for (const ScreenRect& s : screens) {
        const bool onScreen = saved.x >= s.x && saved.x - s.x < s.width && saved.y >= s.y && saved.y - s.y < s.height;
        if (!onScreen) continue;
        WindowPlacement put = saved;
        // Only the size is limited to the screen; the position stays, so the window may still
        // reach past an edge.
        put.width = std::min(put.width, s.width);
        put.height = std::min(put.height, s.height);
        return put;
    }
    return std::nullopt;
}

TouchTracker& Runtime::touches() { return impl_->touches; }

WindowBackend* Runtime::window() const { return impl_->backends.window.get(); }

// --- TouchTracker ----------------------------------------------------------------------------
void TouchTracker::mouseDown(Vec2 p) {
    // A second press while one is held is dropped, so touch 0 never goes down twice. Id 0 belongs
    // to the mouse; fingers start at 1.
    if (mouseDown_) return;
    mouseDown_ = true;
    input::touchDown(0, p);
}
void TouchTracker::mouseMove(Vec2 p) {
    // Without a press there is no touch to move, so plain hovering is not passed on.
    if (mouseDown_) input::touchMove(0, p);
}
void TouchTracker::mouseUp(Vec2 p) {
    if (!mouseDown_) return;
    mouseDown_ = false;
    input::touchUp(0, p);
}
void TouchTracker::fingerDown(long long finger, Vec2 p) {
    int id = 1;
    // Finds the lowest free id. After a clash it goes through the fingers again, because their
    // order says nothing about the order of ids. With 1 and 2 taken the result is 3; once 1 has
    // lifted, the next finger gets 1.
    for (bool taken = true; taken;) {
        taken = false;
        for (auto& [f, used] : fingers_)
            if (used == id) {
                taken = true;
                ++id;
            }
    }
    fingers_[finger] = id;
    input::touchDown(id, p);
}
void TouchTracker::fingerMove(long long finger, Vec2 p) {
    auto it = fingers_.find(finger);
    if (it != fingers_.end()) input::touchMove(it->second, p);
}
void TouchTracker::fingerUp(long long finger, Vec2 p) {
    auto it = fingers_.find(finger);
    // Fingers not known here, such as those dropped by cancelAll, end without a second release.
    if (it == fingers_.end()) return;
    input::touchUp(it->second, p);
    fingers_.erase(it);
}
void TouchTracker::cancelAll() {
    if (mouseDown_) input::touchCancel(0);
    mouseDown_ = false;
    for (auto& [finger, id] : fingers_) input::touchCancel(id);
    // Forgetting the touches means that late moves and releases of the same mouse press or fingers
    // are ignored.
    fingers_.clear();
}

}  // namespace dv
