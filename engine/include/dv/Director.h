// Director.h: the display controller, the scene stack and transitions, the frame step.
//
// Contract
// - Design resolution with the fixed-width policy: the design width stays as given
//   and the design height follows the frame's aspect ratio; visible size = that design
//   size, visible origin (0, 0).
// - The scene stack: runWithScene (first scene), pushScene, popScene, replaceScene. A
//   scene given as a TransitionFade is shown through a fade to black and back over its
//   duration (half out, half in); the new scene becomes the running scene (onEnter) at the
//   midpoint and the outgoing one leaves (onExit) then. During a transition no input is
//   dispatched. popScene with a single scene on the stack ends the main loop.
// - step(dt) advances the world by one frame, in this order: scene-stack changes asked for
//   since the last step; the transition's clock; the actions of every running node, then
//   update(dt) of every running node that asked for it; dispatch of queued input; visit
//   and draw the running scene (and the fade) into the frame. So scene-stack changes made
//   during a frame take effect at the start of the next frame's step.
// - A transition starts in that next step and advances by its dt at once: at 60 fps a
//   0.5 s fade makes the new scene the running scene on its 15th frame and ends on its
//   30th. A scene-stack change asked for while a fade runs first completes the fade.
// - Headless runs keep each frame's draw list and rasterise it only when its pixels are
//   read (Runtime::saveScreenshot); getLastDrawCallCount counts the batches either way.
// - stopAnimation()/startAnimation(): while stopped, step() does nothing (the main loop
//   keeps reading platform events).
// - Rest: in a window, the draw phase runs only when something visible changed since the
//   last drawing (a node, label or texture setter, a scene change, a resize or expose);
//   the frame target keeps the last picture. needsFrame() is false when nothing would
//   change in a frame: no action, update or transition runs, no scene change or input is
//   queued and nothing is dirty. Headless runs draw every frame.
#pragma once

#include <string>
#include <vector>

#include "dv/Event.h"
#include "dv/Node.h"

namespace dv {

enum class ResolutionPolicy { FIXED_WIDTH, SHOW_ALL, EXACT_FIT };

// The rendering view the Director draws through: its name, the frame's size in pixels (the
// window's or the offscreen frame's) and the design resolution with its policy laid over it.
class View : public Ref {
public:
    static Ptr<View> create(const std::string& name);
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    Size getDesignResolutionSize() const;
    Size getFrameSize() const;  // device screen (window/offscreen) size in pixels
    void setFrameSize(float width, float height);
    const std::string& getViewName() const;
    ResolutionPolicy getResolutionPolicy() const { return policy_; }

private:
    std::string name_;
    Size frame_;
    Size design_;
    ResolutionPolicy policy_ = ResolutionPolicy::FIXED_WIDTH;
};

class TransitionScene : public Scene {
public:
    Scene* getInScene() const;
    double getDuration() const { return duration_; }
    double getElapsed() const { return elapsed_; }

protected:
    Ptr<Scene> in_;
    Ptr<Scene> out_;
    double duration_ = 0;
    double elapsed_ = 0;
    bool switched_ = false;
    Color3B color_ = Color3B::black();
    friend class Director;
};

class TransitionFade : public TransitionScene {
public:
    static Ptr<TransitionFade> create(float duration, Ptr<Scene> scene, const Color3B& color = Color3B::black());
};

class Director {
public:
    static Director* getInstance();

    View* getView() const;
    void setView(Ptr<View> view);
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    Size getWinSize() const;
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const;
    void setDisplayStats(bool show);
    bool isDisplayStats() const;
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const;
    void stopAnimation();
    void startAnimation();
    bool isAnimationStopped() const;

    void runWithScene(Ptr<Scene> scene);
    void pushScene(Ptr<Scene> scene);
    void popScene();
    void replaceScene(Ptr<Scene> scene);
    Scene* getRunningScene() const;  // the scene in front (not the transition)
    size_t getSceneStackSize() const;
    bool isInTransition() const;

    EventDispatcher* getEventDispatcher() const;

    void step(float dt);  // one frame (see the contract above)
    uint64_t getFrameCount() const;
    double getTotalTime() const;          // sum of the dt of every stepped frame
    size_t getLastDrawCallCount() const;  // draw calls of the last drawn frame
    bool isEnded() const;                 // popScene of the last scene, or end()
    void end();

    // Draws a node tree (and everything under it) into the current render target.
    void visitNode(Node* node);

    // --- engine internal ---------------------------------------------------------------
    class Renderer& getRenderer();
    // Pixels per design unit of the frame target: the view's frame size over the visible
    // size, or what the window set since (setFramePixelScale, after a resize).
    float getFramePixelScale() const;
    void setFramePixelScale(float pixelsPerUnit);
    // The scale of the picture variants to load (file@2x.png, file@3x.png): the smallest
    // of 1, 2 and 3 that is not below the frame's pixel scale (3 above that).
    int getAssetScale() const;
    static int assetScaleFor(float pixelScale);
    void reset();  // Runtime teardown: every scene released, counters back to zero
    // Benchmarks: when false, draw lists are built and counted but not submitted.
    void setSubmitDrawing(bool submit);
    bool needsFrame() const;     // see "Rest" above
    bool drewLastFrame() const;  // the last step drew (and the window should present)
    void setNeedsRedraw();       // resize, expose: the next step draws
    struct State;

private:
    Director() = default;
    static State& state();
    void applyPendingSceneChanges(State& s);
    void advanceTransition(State& s, float dt);
    void advanceNodes(State& s, float dt);
    void drawFrame(State& s);
};

}  // namespace dv
