// Event.h: touches, keys and their listeners.
//
// Contract
// - Touch locations are scene coordinates in design units, origin lower-left.
//   getLocationInView() is the same point in view coordinates (origin top-left, y down,
//   design units).
// - Input is queued and dispatched in the input phase of a frame (after actions and
//   updates, before drawing).
// - Dispatch order: listeners bound to nodes are ordered by the nodes' drawing order,
//   the one drawn last (on top) first. One-touch listeners see each touch first; a
//   listener whose onTouchBegan returns true claims the touch and alone receives its moves,
//   end and cancel; with swallowing on, later listeners don't see a claimed touch at all.
//   All-at-once listeners then get the touches nobody swallowed, in one list per event.
// - Only nodes of the running scene (not during a transition) receive events.
// - Key events: every key listener of the running scene, in the same order, until one stops
//   the event; key code 6 is the back key (Escape, Backspace and the platform back key map to
//   it). The backends also deliver Enter, Space, Tab, Shift+Tab (BACKTAB) and the arrows.
// - A touch going down ends keyboard mode (dv/Focus.h). Accessible focus and press (from a
//   screen reader's mirror) go to the focus group of the running scene that holds the id.
// - A move, end or cancel of a touch that is not down is ignored; a second touch-down of
//   an id that is down is ignored with a log line. Input queued during a transition is
//   dropped (touches that were down are forgotten).
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "dv/Node.h"

namespace dv {

struct QueuedInput;  // an input event waiting for the input phase (engine internal)

class Touch {
public:
    int getId() const;
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getLocationInView() const;
    Vec2 getPreviousLocationInView() const;
    Vec2 getStartLocationInView() const;
    Vec2 getDelta() const;
    void setPreviousLocation(const Vec2& location);  // scene coordinates
    // (engine internal) set by the dispatcher
    void setTouchInfo(int id, const Vec2& sceneLocation);
    Touch() = default;

private:
    int id_ = 0;
    Vec2 location_, previous_, start_;
    bool started_ = false;
};

class Event {
public:
    enum class Type { TOUCH, KEYBOARD };
    explicit Event(Type t) : type_(t) {}
    Type getType() const { return type_; }
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }

private:
    Type type_;
    bool stopped_ = false;
};

namespace KeyCode {
constexpr int BACK = 6;  // the back key; the escape key shares it
constexpr int MENU = 15;
constexpr int LEFT = 26;
constexpr int RIGHT = 27;
constexpr int UP = 28;
constexpr int DOWN = 29;
constexpr int ENTER = 35;  // Return and the keypad's Enter
constexpr int TAB = 37;
constexpr int BACKTAB = 38;  // Tab with Shift
constexpr int SPACE = 59;
}  // namespace KeyCode

class EventListener : public Ref {
public:
    void setEnabled(bool enabled);
    bool isEnabled() const;
    Node* getAssociatedNode() const { return node_; }

private:
    bool enabled_ = true;
    Node* node_ = nullptr;
    bool registered_ = false;
    friend class EventDispatcher;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static Ptr<EventListenerTouchOneByOne> create();
    void setSwallowTouches(bool swallow);
    bool isSwallowTouches() const;
    bool hasClaimed(int touchId) const;
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

private:
    bool swallow_ = false;
    std::unordered_set<int> claimed_;  // a set: many touches down at once cost each one O(1)
    friend class EventDispatcher;
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static Ptr<EventListenerTouchAllAtOnce> create();
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;
};

class EventListenerKeyboard : public EventListener {
public:
    static Ptr<EventListenerKeyboard> create();
    std::function<void(int keyCode, Event*)> onKeyPressed;
    std::function<void(int keyCode, Event*)> onKeyReleased;
};

class EventDispatcher {
public:
    // The listener is active while `node` is running; removed with the node's cleanup.
    void addEventListenerWithSceneGraphPriority(Ptr<EventListener> listener, Node* node);
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node);  // also its children's, recursively
    void removeOwnListeners(Node* node);             // the node's own only
    void removeKeyListenersOf(Node* node);

    // (engine internal) the input phase of a frame; listeners of `scene`'s nodes only.
    void dispatchQueued(Node* scene, bool deliver);
    void reset();  // drops every listener, queued event and touch (Runtime teardown)
    size_t getListenerCount() const;

private:
    struct Entry {
        Ptr<EventListener> listener;
        Node* node = nullptr;
        uint64_t order = 0;  // registration order
    };
    std::vector<Entry> entries_;
    uint64_t nextOrder_ = 1;
    int dispatching_ = 0;
    bool dirty_ = false;
    void compact();
    void collectInOrder(Node* scene, std::vector<EventListener*>& out);
    void dispatchKey(const QueuedInput& q, const std::vector<Ptr<EventListener>>& order);
    void dispatchWheel(const QueuedInput& q, const std::vector<Ptr<EventListener>>& order);
    void dispatchAccessible(const QueuedInput& q, Node* scene);
    void dispatchTouch(const QueuedInput& q, const std::vector<Ptr<EventListener>>& order);
    bool touchOneByOne(const QueuedInput& q, Touch* touch, Event& ev, const std::vector<Ptr<EventListener>>& order);
    void touchAllAtOnce(const QueuedInput& q, Touch* touch, Event& ev, const std::vector<Ptr<EventListener>>& order);
    friend class Director;
};

// Input injection: what the desktop backend, the script runner and tests call. Points are
// scene coordinates in design units. Events are queued and dispatched in the next frame's
// input phase, in order.
namespace input {
void touchDown(int id, Vec2 location);
void touchMove(int id, Vec2 location);
void touchUp(int id, Vec2 location);
void touchCancel(int id);
void keyPress(int keyCode);
void keyRelease(int keyCode);
void keyBack();         // press and release of the back key
void key(int keyCode);  // press and release
// An assistive technology focused or pressed the accessible item `id` (dv/Accessibility.h).
void accessibleFocus(const std::string& id);
void accessiblePress(const std::string& id);
// Mouse wheel over a point: positive steps zoom in. Delivered to wheel listeners.
void wheel(Vec2 location, float steps);
}  // namespace input

// Desktop extra: a mouse-wheel listener (the board zooms about the pointer). A swallowing
// one is the last to hear a wheel step (a modal dialog keeps it from what lies beneath).
// With `covers` set, the listener hears only the steps over a point it covers: a swallowing
// overlay keeps the steps over it from what lies beneath and lets the others pass.
//
//   auto wheel = EventListenerMouseWheel::create();
//   wheel->setSwallowWheel(true);
//   wheel->covers = [bar](Vec2 p) { return bar->getBoundingBox().containsPoint(p); };
//   dispatcher->addEventListenerWithSceneGraphPriority(wheel, bar);   // no onWheel: it only takes them
class EventListenerMouseWheel : public EventListener {
public:
    static Ptr<EventListenerMouseWheel> create();
    std::function<void(Vec2 location, float steps)> onWheel;
    std::function<bool(Vec2 location)> covers;  // unset: every point
    void setSwallowWheel(bool swallow) { swallow_ = swallow; }
    bool isSwallowWheel() const { return swallow_; }

private:
    bool swallow_ = false;
};

}  // namespace dv
