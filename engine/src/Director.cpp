// Director.cpp: the view, the scene stack, transitions and the frame step.
#include "dv/Director.h"

#include <algorithm>
#include <cmath>

#include "Core.h"
#include "NodeImpl.h"
#include "dv/Render.h"
#include "dv/Sprite.h"

namespace dv {

// --- View -----------------------------------------------------------------------------
Ptr<View> View::create(const std::string& name) {
    Ptr<View> v(new View());
    v->name_ = name;
    return v;
}
void View::setDesignResolutionSize(float w, float h, ResolutionPolicy p) {
    design_ = Size(w, h);
    policy_ = p;
}
Size View::getDesignResolutionSize() const { return design_; }
Size View::getFrameSize() const { return frame_; }
void View::setFrameSize(float w, float h) { frame_ = Size(w, h); }
const std::string& View::getViewName() const { return name_; }

// --- transitions ------------------------------------------------------------------------
Scene* TransitionScene::getInScene() const { return in_.get(); }

// Only the incoming scene is known here; out_ is filled in when the queued change is applied. A
// negative duration counts as 0, and such a fade switches and ends within a single step.
Ptr<TransitionFade> TransitionFade::create(float duration, Ptr<Scene> scene, const Color3B& color) {
    if (!scene) return nullptr;
    Ptr<TransitionFade> t(new TransitionFade());
    if (!t->init()) return nullptr;
    t->in_ = scene;
    t->duration_ = std::max(0.0f, duration);
    t->color_ = color;
    return t;
}

// --- Director ---------------------------------------------------------------------------
Director::State& Director::state() { return core().director; }

// The object holds no state of its own: everything is kept in core().director, which is why const
// methods can still reach and change it.
Director* Director::getInstance() {
    static Director d;
    return &d;
}

View* Director::getView() const { return state().view.get(); }
void Director::setView(Ptr<View> v) {
    state().view = v;
    markFrameDirty();
}
Size Director::getVisibleSize() const {
    const State& s = state();
    if (!s.view)
        return Size(static_cast<float>(core().config.designWidth), static_cast<float>(core().config.designHeight));
    Size d = s.view->getDesignResolutionSize();
    Size f = s.view->getFrameSize();
    // The design width is kept and the height follows the frame's shape: a design width of 320 on
    // a frame of 640 by 1136 gives 320 by 568. The design height plays no part here.
    if (s.view->getResolutionPolicy() == ResolutionPolicy::FIXED_WIDTH && f.width > 0)
        return Size(d.width, d.width * f.height / f.width);
    return d;
}
Vec2 Director::getVisibleOrigin() const { return Vec2(0, 0); }
Size Director::getWinSize() const { return getVisibleSize(); }
void Director::setContentScaleFactor(float s) {
    state().contentScale = s > 0 ? s : 1;
    markFrameDirty();
}
float Director::getContentScaleFactor() const { return state().contentScale; }
void Director::setDisplayStats(bool on) { state().displayStats = on; }
bool Director::isDisplayStats() const { return state().displayStats; }
void Director::setAnimationInterval(double s) { state().interval = s; }
double Director::getAnimationInterval() const { return state().interval; }
void Director::stopAnimation() { state().stopped = true; }
void Director::startAnimation() {
    state().stopped = false;
    markFrameDirty();
}
bool Director::isAnimationStopped() const { return state().stopped; }

// Like push, pop and replace, this only queues the change. The next step applies it, so
// getRunningScene still returns the old scene until then.
void Director::runWithScene(Ptr<Scene> s) {
    if (!s) return;
    state().pending.push_back({State::Op::Run, s});
}
void Director::pushScene(Ptr<Scene> s) {
    if (!s) return;
    state().pending.push_back({State::Op::Push, s});
}
void Director::popScene() { state().pending.push_back({State::Op::Pop, nullptr}); }
void Director::replaceScene(Ptr<Scene> s) {
    if (!s) return;
    state().pending.push_back({State::Op::Replace, s});
}
Scene* Director::getRunningScene() const { return state().running.get(); }
size_t Director::getSceneStackSize() const {
    const State& s = state();
    size_t n = s.stack.size();
    for (auto& p : s.pending) {
        // Run adds a scene only to an empty stack, because applyPendingSceneChanges refuses it
        // otherwise.
        if (p.op == State::Op::Push || (p.op == State::Op::Run && n == 0)) ++n;
        if (p.op == State::Op::Pop && n > 0) --n;
    }
    return n;
}
bool Director::isInTransition() const { return state().transition != nullptr; }
EventDispatcher* Director::getEventDispatcher() const { return &state().dispatcher; }
uint64_t Director::getFrameCount() const { return state().frames; }
double Director::getTotalTime() const { return state().total; }
size_t Director::getLastDrawCallCount() const { return state().lastDrawCalls; }
bool Director::isEnded() const { return state().ended; }
void Director::end() { state().ended = true; }
Renderer& Director::getRenderer() { return state().renderer; }
void Director::setSubmitDrawing(bool submit) { state().renderer.setSubmit(submit); }

// Tells whether another step has anything to do. Being stopped or ended overrides the rest;
// otherwise one reason is enough, be it a redraw, motion, a fade, a queued scene change or waiting
// input.
bool Director::needsFrame() const {
    const State& s = state();
    if (s.stopped || s.ended) return false;
    return s.dirty || s.animating || s.transition || !s.pending.empty() || !core().input.empty() || s.displayStats;
}
bool Director::drewLastFrame() const { return state().drewLastFrame; }
void Director::setNeedsRedraw() { markFrameDirty(); }

void Director::setFramePixelScale(float pixelsPerUnit) {
    // Zero stands for "not set": NaN, infinity and values of 0 or less all end up there, and
    // getFramePixelScale then works the scale out from the view.
    state().framePixelScale = std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0 ? pixelsPerUnit : 0;
    markFrameDirty();
}

float Director::getFramePixelScale() const {
    const State& s = state();
    if (s.framePixelScale > 0) return s.framePixelScale;
    if (!s.view) return 1;
    Size vis = getVisibleSize();
    Size f = s.view->getFrameSize();
    if (vis.width <= 0) return 1;
    // For example, a frame 640 wide showing 320 design units has 2 pixels per unit.
    return f.width / vis.width;
}

int Director::assetScaleFor(float pixelScale) {
    // The slack of 0.001 keeps a scale that is only a rounding error above 1 or 2 from asking for
    // the next larger assets: 1.0005 gives 1, 1.5 gives 2 and 2.5 gives 3.
    if (!(pixelScale > 1.0f + 1e-3f)) return 1;  // also NaN
    if (pixelScale <= 2.0f + 1e-3f) return 2;
    return 3;
}
int Director::getAssetScale() const { return assetScaleFor(getFramePixelScale()); }

namespace {
// Puts `in` in front in place of the current running scene, directly or through a fade.
void showScene(Director::State& s, Ptr<Scene> in) {
    markFrameDirty();
    // A fade is only recorded here. The running scene stays in place until advanceTransition swaps
    // the two halfway through.
    auto* fade = dynamic_cast<TransitionScene*>(in.get());
    Ptr<Scene> target = fade ? fade->getInScene() : in.get();
    if (fade) {
        // A transition already running is finished at once before the next one starts.
        s.transition = fade;
        return;
    }
    // The old scene leaves before the new one enters. Showing the scene that is already running
    // does neither.
    if (s.running && s.running != target) s.running->onExit();
    s.running = target;
    if (!target->isRunning()) target->onEnter();
}
}  // namespace

void Director::reset() {
    State& s = state();
    // The running scene may also be on the stack, so each onExit is guarded by isRunning; the loop
    // over the stack below then does not make it leave twice.
    if (s.running && s.running->isRunning()) s.running->onExit();
    if (s.transition && s.transition->isRunning()) s.transition->onExit();
    s.transition.reset();
    s.running.reset();
    s.pending.clear();
    // Emptied before the loop, so that code run by onExit already sees an empty stack.
    auto stack = std::move(s.stack);
    s.stack.clear();
    for (auto& sc : stack)
        if (sc->isRunning()) sc->onExit();
    stack.clear();
    s.dispatcher.reset();
    s.view.reset();
    s.framePixelScale = 0;
    s.contentScale = 1;
    s.displayStats = false;
    s.interval = 1.0 / 60;
    s.stopped = false;
    s.frames = 0;
    s.total = 0;
    s.lastDrawCalls = 0;
    s.ended = false;
    s.dirty = true;
    s.drewLastFrame = false;
    s.animating = false;
    // Whether the main frame is deferred is a setting that outlives a reset, so it is carried over
    // to the new renderer.
    bool defer = s.renderer.isDeferringMainFrame();
    s.renderer = Renderer();
    s.renderer.setDeferMainFrame(defer);
    core().frame = 0;
}

void Director::step(float dt) {
    State& s = state();
    // A stopped director counts neither frames nor time, so the total resumes where it left off.
    if (s.stopped || s.ended) return;
    ++s.frames;
    core().frame = s.frames;
    s.total += dt;

    applyPendingSceneChanges(s);  // 1. scene-stack changes asked for during the last frame
    // Popping the last scene ends the director, and then nothing is advanced or drawn in this
    // step.
    if (s.ended) return;
    advanceTransition(s, dt);  // 2. the transition's clock, then actions and updates
    advanceNodes(s, dt);
    // 3. Input (not during a transition).
    s.dispatcher.dispatchQueued(s.running.get(), !s.transition && s.running);
    drawFrame(s);                 // 4. draw
    accessibility::afterFrame();  // 5. what a screen reader's mirror hears (when one listens)
}

void Director::applyPendingSceneChanges(State& s) {
    // Taken out of the state first: a scene that asks for another change in its onEnter or onExit
    // adds to the fresh queue, which waits for the next step and does not disturb this loop.
    auto pending = std::move(s.pending);
    s.pending.clear();
    for (auto& p : pending) {
        if (s.transition) {
            // Finish the running transition before the next change.
            auto* t = s.transition.get();
            // Not yet halfway: the swap is made now, so that s.running is the scene the next
            // change has to replace. After halfway it has been made already.
            if (!t->switched_) {
                if (t->out_ && t->out_->isRunning()) t->out_->onExit();
                if (!t->in_->isRunning()) t->in_->onEnter();
                s.running = t->in_;
            }
            s.transition.reset();
        }
        auto* fade = dynamic_cast<TransitionScene*>(p.scene.get());
        // The stack holds the real scene and not the fade around it, so a later pop returns to the
        // scene itself.
        Ptr<Scene> in = fade ? Ptr<Scene>(fade->getInScene()) : p.scene;
        switch (p.op) {
            case State::Op::Run:
                if (!s.stack.empty()) {
                    log("Director: runWithScene with a scene already running; use replaceScene");
                    break;
                }
                [[fallthrough]];
            case State::Op::Push:
                s.stack.push_back(in);
                // Must come before showScene, while s.running is still the scene to be left;
                // advanceTransition calls its onExit halfway.
                if (fade) fade->out_ = s.running;
                showScene(s, p.scene);
                break;
            case State::Op::Replace:
                // Replacing on an empty stack acts like a push; otherwise the depth stays the
                // same.
                if (s.stack.empty())
                    s.stack.push_back(in);
                else
                    s.stack.back() = in;
                if (fade) fade->out_ = s.running;
                showScene(s, p.scene);
                break;
            case State::Op::Pop:
                // The last scene is not taken off the stack: the director is marked as ended and
                // reset clears the scene later.
                if (s.stack.size() <= 1) {
                    s.ended = true;
                    break;
                }
                s.stack.pop_back();
                showScene(s, s.stack.back());
                break;
        }
    }
}

void Director::advanceTransition(State& s, float dt) {
    auto t = s.transition;
    if (!t) return;
    markFrameDirty();  // the fade's colour changes every frame
    if (!t->isRunning()) t->onEnter();
    t->elapsed_ += dt;
    double half = t->duration_ / 2;
    // The tolerance absorbs the rounding of summed frame times. With a duration of 0.5 and steps
    // of 0.125, the second step swaps the scenes and the fourth ends the fade.
    if (!t->switched_ && t->elapsed_ >= half - 1e-6) {
        t->switched_ = true;
        // A fade from a scene to itself leaves it running, with neither onExit nor onEnter.
        if (t->out_ && t->out_->isRunning() && t->out_ != t->in_) t->out_->onExit();
        s.running = t->in_;
        if (!t->in_->isRunning()) t->in_->onEnter();
    }
    if (t->elapsed_ >= t->duration_ - 1e-6) {
        t->onExit();
        t->out_.reset();
        s.transition.reset();
    }
}

void Director::advanceNodes(State& s, float dt) {
    s.animating = false;  // runAction and scheduleUpdate set it again from here on
    // A list of owning pointers taken beforehand, so actions and updates may add or remove nodes
    // meanwhile. New nodes wait for the next frame, and the test of im.running skips those that
    // have left.
    std::vector<Ptr<Node>> nodes;
    nodes.reserve(256);
    if (s.running) NodeAccess::collectRunning(s.running.get(), nodes);
    const uint64_t frame = s.frames;
    bool moving = false;  // something still advances by itself after this frame
    // All actions run before the first update, so an update sees where the actions have moved the
    // nodes in this frame.
    for (auto& n : nodes) {
        const Node::Impl& im = NodeAccess::impl(n.get());
        if (im.running && !im.actions.empty()) moving |= NodeAccess::stepActions(n.get(), dt, frame);
    }
    for (auto& n : nodes) {
        const Node::Impl& im = NodeAccess::impl(n.get());
        if (im.running && im.updateScheduled) {
            n->update(dt);
            moving = true;
        }
    }
    // Only ever sets the flag: an action or update may have raised it during the loops, and
    // writing `moving` itself would lose that.
    if (moving) s.animating = true;
}

void Director::drawFrame(State& s) {
    s.drewLastFrame = false;
    if (!s.drawEveryFrame && !s.dirty) return;  // at rest: the frame target keeps its picture
    Renderer& r = s.renderer;
    r.setBackend(backend_state::current());
    r.resetDrawCallCount();
    RenderBackend* b = r.getBackend();
    r.beginMainFrame();
    // When the main frame is deferred, the target is not touched at this point.
    if (b && !r.isDeferringMainFrame()) {
        b->setTarget(0);
        b->clear({0, 0, 0, 255});
    }
    float scale = getFramePixelScale();
    Size vis = getVisibleSize();
    Mat3 proj;
    // Design units have y pointing up from the bottom, frame pixels down from the top. With a
    // height of 568 at scale 2, y = 0 maps to 1136 and y = 568 to 0.
    proj.a = scale;
    proj.d = -scale;
    proj.ty = vis.height * scale;
    r.setProjection(proj);
    if (s.running) s.running->visit(r, proj, Tint{});
    if (auto t = s.transition) {
        double half = t->duration_ / 2;
        // The opacity rises to full at the swap, which hides the change of scene, and falls again
        // after it: with a duration of 1 it is 0.5 both at 0.25 and at 0.75. A zero duration would
        // divide by zero and is given 0.
        double a = half <= 0 ? 0 : (t->switched_ ? 1.0 - (t->elapsed_ - half) / half : t->elapsed_ / half);
        a = std::clamp(a, 0.0, 1.0);
        Color4B c{t->color_.r, t->color_.g, t->color_.b, static_cast<uint8_t>(a * 255 + 0.5)};
        Vertex q[4];
        float w = vis.width * scale, h = vis.height * scale;
        q[0] = {0, 0, c, 0, 0};
        q[1] = {w, 0, c, 0, 0};
        q[2] = {w, h, c, 0, 0};
        q[3] = {0, h, c, 0, 0};
        r.addQuad(nullptr, BlendMode::Alpha, q);
    }
    r.flush();
    // Read after the flush, so that draw calls made by the flush itself are counted.
    s.lastDrawCalls = r.getDrawCallCount();
    s.dirty = false;
    s.drewLastFrame = true;
}

void Director::visitNode(Node* node) {
    if (!node) return;
    Renderer& r = state().renderer;
    r.setBackend(backend_state::current());
    Mat3 parent;
    // The parent's world transform puts the node where it stands in its scene, on top of the
    // projection the renderer currently has. A node without a parent is drawn straight in that
    // projection.
    if (node->getParent()) parent = node->getParent()->getNodeToWorldTransform();
    node->visit(r, r.getProjection() * parent, Tint{});
}

}  // namespace dv
