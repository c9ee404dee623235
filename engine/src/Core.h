// Core.h: the engine core — the one object that owns every piece of engine-wide state.
//
// Contract
// - core() is the only engine-wide state there is: the singletons (Director, TextureCache,
//   SpriteFrameCache, FileUtils, UserDefault, AudioEngine) are views onto its members, and
//   no engine file keeps a static of its own.
// - start() and shutdown() run in one fixed order: files, then the director, the caches,
//   the input queue, the log sink, the user settings and the audio. Shutdown keeps that
//   order (the director first: the scenes' onExit may still read settings and play sounds,
//   so those go last), then detaches the backends; the Runtime destroys them afterwards.
// - Between a shutdown and the next start the core is as a fresh process would have it,
//   apart from what outlives runs on purpose: the log sink set with setLogSink.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KeyValueFile.h"
#include "dv/Accessibility.h"
#include "dv/Backend.h"
#include "dv/Director.h"
#include "dv/Event.h"
#include "dv/Focus.h"
#include "dv/Label.h"
#include "dv/Render.h"
#include "dv/Runtime.h"
#include "dv/Services.h"
#include "dv/Sprite.h"

namespace dv {

struct Director::State {
    Ptr<View> view;
    // Pixels per design unit of the frame target as the window has it now (0: from the
    // view's frame size, as at start).
    float framePixelScale = 0;
    float contentScale = 1;
    bool displayStats = false;
    double interval = 1.0 / 60;
    bool stopped = false;
    std::vector<Ptr<Scene>> stack;
    Ptr<Scene> running;  // the scene in front
    Ptr<TransitionScene> transition;
    enum class Op { Run, Push, Pop, Replace };
    struct Pending {
        Op op;
        Ptr<Scene> scene;
    };
    std::vector<Pending> pending;
    EventDispatcher dispatcher;
    Renderer renderer;
    uint64_t frames = 0;
    double total = 0;
    size_t lastDrawCalls = 0;
    bool ended = false;
    // Rest: a frame redraws only when something visible changed since the last drawing
    // (`dirty`), unless every frame is drawn (headless runs, for exact draw-call counts).
    bool drawEveryFrame = true;
    bool dirty = true;
    bool drewLastFrame = false;
    // Whether the last step left anything that advances by itself (actions, updates); set
    // again by runAction/scheduleUpdate between steps.
    bool animating = false;
};

struct QueuedInput {
    enum Kind { Down, Move, Up, Cancel, KeyDown, KeyUp, Wheel, AccessibleFocus, AccessiblePress } kind;
    int id = 0;
    Vec2 p;
    float steps = 0;
    std::string target;  // the accessible item's id
};

class TrueTypeFace;  // TrueType.h

using LogSink = void (*)(const std::string& line);

struct CoreState {
    // --- run -----------------------------------------------------------------------------
    RuntimeConfig config;
    bool runtimeAlive = false;  // one Runtime at a time
    bool started = false;
    bool headless = true;
    bool quit = false;
    WindowBackend* window = nullptr;

    // --- director and rendering ------------------------------------------------------------
    Director::State director;
    RenderBackend* render = nullptr;
    uint64_t renderGeneration = 1;  // changes every time a backend starts or stops
    uint64_t frame = 0;             // frame number being stepped
    uint64_t nodeArrival = 0;       // sibling order of addChild

    // --- caches ----------------------------------------------------------------------------
    TextureCache textures;
    SpriteFrameCache spriteFrames;
    std::unordered_map<std::string, std::shared_ptr<Label::BMFont>> bitmapFonts;
    std::unordered_map<std::string, std::shared_ptr<TrueTypeFace>> ttfFonts;
    std::unordered_set<std::string> ttfWarned;  // fonts whose damaged glyphs were reported
    std::string textButtonFont;
    float textButtonFontSize = 32;
    PixelFormat defaultPixelFormat = PixelFormat::RGBA8888;

    // --- input queue -------------------------------------------------------------------------
    std::vector<QueuedInput> input;
    std::map<int, std::unique_ptr<Touch>> touches;

    // --- keyboard focus and accessibility (Focus.h, Accessibility.h) ----------------------
    struct FocusState {
        bool keyboard = false;
        FocusGroup* owner = nullptr;
        std::vector<FocusGroup*> previous;  // owners to give the focus back to, oldest first
        FocusRingMaker ringMaker;
    } focus;
    struct AccessibilityState {
        accessibility::Observer observer;
        std::unique_ptr<AccessibleTree> last;  // what the observer heard last
        std::vector<std::string> announcements;
    } accessibility;

    // --- log sink ----------------------------------------------------------------------------
    LogSink logSink = nullptr;        // null: standard error
    LogSink logSinkBefore = nullptr;  // restored at shutdown when the config installed one
    bool logSinkInstalled = false;
    // Problems already logged this run (firstReport): a missing thing is told once, not at
    // every use.
    std::unordered_set<std::string> reported;

    // --- files and user settings -------------------------------------------------------------
    FileUtils files;
    UserDefault userDefault;
    std::unique_ptr<dravolin::store::KeyValueFile> settings;

    // --- audio -------------------------------------------------------------------------------
    AudioEngine audioEngine;
    AudioBackend* audio = nullptr;

    void start(const RuntimeConfig& config, WindowBackend* window, AudioBackend* audio);
    void shutdown();
    // The backend's textures are gone (a lost GPU context): a new generation, so that every
    // texture and render target makes its handle again instead of using or freeing the old.
    void renderBackendRestarted() { ++renderGeneration; }
};

// Never destroyed: nodes, textures and listeners that a program still holds at exit reach
// into the core from their destructors, whatever order statics go in.
inline CoreState& core() {
    static CoreState* const state = new CoreState();
    return *state;
}

// Something visible changed: the next frame draws (cheap enough for every setter).
inline void markFrameDirty() { core().director.dirty = true; }
// Something that advances by itself started (an action, an update): frames run again.
inline void markAnimating() { core().director.animating = true; }

// True the first time a run reports the problem `key` ("sprite frame NAME", ...): a
// missing or damaged thing gets one log line a run, however often it is used.
bool firstReport(const std::string& key);

// The backend state the engine's files share.
namespace backend_state {
RenderBackend* current();
uint64_t generation();    // changes every time a backend starts or stops
uint64_t currentFrame();  // frame number being stepped (Director)
}  // namespace backend_state

namespace runtime_state {
bool headless();
void requestQuit();
bool quitRequested();
}  // namespace runtime_state

}  // namespace dv
