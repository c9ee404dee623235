// Event.cpp: touches, keys, listeners, the dispatcher and the input queue.
#include "dv/Event.h"

#include <algorithm>
#include <map>
#include <memory>

#include "Core.h"
#include "NodeImpl.h"
#include "dv/Director.h"

namespace dv {

// --- Touch ------------------------------------------------------------------------------
namespace {
// Flips y between an origin at the bottom and one at the top. At a visible height of 480, y = 100
// becomes 380, and a second flip gives 100 again.
Vec2 toView(Vec2 p) { return {p.x, Director::getInstance()->getVisibleSize().height - p.y}; }
}  // namespace

int Touch::getId() const { return id_; }
Vec2 Touch::getLocation() const { return location_; }
Vec2 Touch::getPreviousLocation() const { return previous_; }
Vec2 Touch::getStartLocation() const { return start_; }
Vec2 Touch::getLocationInView() const { return toView(location_); }
Vec2 Touch::getPreviousLocationInView() const { return toView(previous_); }
Vec2 Touch::getStartLocationInView() const { return toView(start_); }
Vec2 Touch::getDelta() const { return location_ - previous_; }
void Touch::setPreviousLocation(const Vec2& l) { previous_ = l; }
// The first call sets start, previous and current location to the same point, so getDelta is zero
// on a press. Later calls move the current location to previous: a press at (10,10) and a move to
// (15,10) give a delta of (5,0). The start stays put.
void Touch::setTouchInfo(int id, const Vec2& p) {
    id_ = id;
    if (!started_) {
        start_ = previous_ = p;
        started_ = true;
    } else {
        previous_ = location_;
    }
    location_ = p;
}

// --- listeners --------------------------------------------------------------------------
void EventListener::setEnabled(bool e) { enabled_ = e; }
bool EventListener::isEnabled() const { return enabled_; }

Ptr<EventListenerTouchOneByOne> EventListenerTouchOneByOne::create() {
    return Ptr<EventListenerTouchOneByOne>(new EventListenerTouchOneByOne());
}
void EventListenerTouchOneByOne::setSwallowTouches(bool s) { swallow_ = s; }
bool EventListenerTouchOneByOne::isSwallowTouches() const { return swallow_; }
// True between a press this listener accepted and the end of that touch; touchOneByOne uses it to
// pick who hears the later events.
bool EventListenerTouchOneByOne::hasClaimed(int id) const { return claimed_.count(id) != 0; }
Ptr<EventListenerTouchAllAtOnce> EventListenerTouchAllAtOnce::create() {
    return Ptr<EventListenerTouchAllAtOnce>(new EventListenerTouchAllAtOnce());
}
Ptr<EventListenerKeyboard> EventListenerKeyboard::create() {
    return Ptr<EventListenerKeyboard>(new EventListenerKeyboard());
}
Ptr<EventListenerMouseWheel> EventListenerMouseWheel::create() {
    return Ptr<EventListenerMouseWheel>(new EventListenerMouseWheel());
}

// --- input queue (kept by the core) ------------------------------------------------------
namespace {
std::vector<QueuedInput>& queue() { return core().input; }
// The touches now down, by id. The map owns each Touch from its Down event until Up or Cancel, so
// a listener sees one object for the whole gesture.
std::map<int, std::unique_ptr<Touch>>& touches() { return core().touches; }
}  // namespace

namespace input {
// The functions here just append to the queue; listeners run later, in dispatchQueued, in the
// order of the calls.
void touchDown(int id, Vec2 p) { queue().push_back({QueuedInput::Down, id, p, 0, {}}); }
void touchMove(int id, Vec2 p) { queue().push_back({QueuedInput::Move, id, p, 0, {}}); }
void touchUp(int id, Vec2 p) { queue().push_back({QueuedInput::Up, id, p, 0, {}}); }
// Carries no position, which is why dispatchTouch leaves the touch where it was last seen.
void touchCancel(int id) { queue().push_back({QueuedInput::Cancel, id, {}, 0, {}}); }
// For key events the id field holds the key code.
void keyPress(int code) { queue().push_back({QueuedInput::KeyDown, code, {}, 0, {}}); }
void keyRelease(int code) { queue().push_back({QueuedInput::KeyUp, code, {}, 0, {}}); }
void key(int code) {
    keyPress(code);
    keyRelease(code);
}
// Accessible events name their goal by string id instead of a position; dispatchAccessible finds
// the group that holds it.
void accessibleFocus(const std::string& id) { queue().push_back({QueuedInput::AccessibleFocus, 0, {}, 0, id}); }
void accessiblePress(const std::string& id) { queue().push_back({QueuedInput::AccessiblePress, 0, {}, 0, id}); }
void keyBack() {
    keyPress(KeyCode::BACK);
    keyRelease(KeyCode::BACK);
}
void wheel(Vec2 p, float steps) { queue().push_back({QueuedInput::Wheel, 0, p, steps, {}}); }
}  // namespace input

// --- dispatcher -------------------------------------------------------------------------
void EventDispatcher::addEventListenerWithSceneGraphPriority(Ptr<EventListener> l, Node* node) {
    // Ties the listener to a node, whose place in the scene decides when it hears an event. A
    // listener can be registered once at a time and has to be removed before it can go to another
    // node.
    if (!l || !node) return;
    if (l->registered_) {
        log("EventDispatcher: listener already registered; ignored");
        return;
    }
    l->registered_ = true;
    l->node_ = node;
    // collectNodes skips nodes whose count is zero, so this number must match the entries for the
    // node wherever entries are added or removed.
    NodeAccess::impl(node).listenerCount++;
    // Appending keeps the entries in registration order, which collectInOrder relies on for
    // listeners of the same node.
    entries_.push_back({l, node, nextOrder_++});
}

void EventDispatcher::removeEventListener(EventListener* l) {
    if (!l) return;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->listener.get() != l) continue;
        // Holds the listener past the erase, so if this was the last reference, it and whatever
        // its callbacks captured are destroyed after the entry list is in order again.
        Ptr<EventListener> keep = it->listener;
        NodeAccess::impl(it->node).listenerCount--;
        l->registered_ = false;
        l->node_ = nullptr;
        entries_.erase(it);
        return;
    }
}

// Drops the listeners of this one node and leaves its children alone;
// removeEventListenersForTarget handles the tree.
void EventDispatcher::removeOwnListeners(Node* node) {
    // Keeps the removed listeners alive until the method ends, so their destruction cannot disturb
    // the loop over entries_.
    std::vector<Ptr<EventListener>> dropped;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->node == node) {
            it->listener->registered_ = false;
            it->listener->node_ = nullptr;
            dropped.push_back(it->listener);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    NodeAccess::impl(node).listenerCount = 0;
}

// Takes away the node's keyboard listeners and leaves its touch and wheel listeners registered.
// The count goes down one by one, because others may remain.
void EventDispatcher::removeKeyListenersOf(Node* node) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->node == node && dynamic_cast<EventListenerKeyboard*>(it->listener.get())) {
            it->listener->registered_ = false;
            it->listener->node_ = nullptr;
            NodeAccess::impl(node).listenerCount--;
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void EventDispatcher::removeEventListenersForTarget(Node* node) {
    if (!node) return;
    // The count spares a search through all entries for nodes that have no listeners.
    if (NodeAccess::impl(node).listenerCount > 0) removeOwnListeners(node);
    for (auto& c : node->getChildren()) removeEventListenersForTarget(c.get());
}

size_t EventDispatcher::getListenerCount() const { return entries_.size(); }

void EventDispatcher::compact() {}

// Besides the listeners, this drops queued input and the touches still down. Clearing registered_
// lets a listener that is held elsewhere be added again afterwards.
void EventDispatcher::reset() {
    for (auto& e : entries_) {
        e.listener->registered_ = false;
        e.listener->node_ = nullptr;
        NodeAccess::impl(e.node).listenerCount = 0;
    }
    entries_.clear();
    queue().clear();
    touches().clear();
}

namespace {
// Lists nodes with listeners in drawing order: children with negative z, the node, then the other
// children. With children at z -1, 0 and 5 the node comes second. The first loop stops at the
// first z of zero or more, so the children must be sorted by z.
void collectNodes(Node* n, std::vector<Node*>& out) {
    auto& kids = n->getChildren();
    size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) collectNodes(kids[i].get(), out);
    if (NodeAccess::impl(n).listenerCount > 0) out.push_back(n);
    for (; i < kids.size(); ++i) collectNodes(kids[i].get(), out);
}
}  // namespace

void EventDispatcher::collectInOrder(Node* scene, std::vector<EventListener*>& out) {
    std::vector<Node*> nodes;
    collectNodes(scene, nodes);
    // Drawn last hears first; a node's own listeners in registration order.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        // A node that is in the tree but not running hears nothing.
        if (!(*it)->isRunning()) continue;
        for (auto& e : entries_)
            if (e.node == *it) out.push_back(e.listener.get());
    }
}

namespace {
// Asked again right before each callback, because an earlier callback for the same event may have
// disabled or removed this listener or taken its node off the scene.
bool active(EventListener* l) {
    return l->isEnabled() && l->getAssociatedNode() && l->getAssociatedNode()->isRunning();
}
}  // namespace

// Works through the queued input in order. With deliver false or no scene the listener list stays
// empty, yet touch events still update the table of touches, so a finger lifted meanwhile is not
// left as down.
void EventDispatcher::dispatchQueued(Node* scene, bool deliver) {
    // Takes the whole queue first, so input added by a callback waits for the next call instead of
    // growing the list during the loop.
    auto events = std::move(queue());
    queue().clear();
    if (events.empty()) return;
    ++dispatching_;
    for (auto& q : events) {
        // Listeners in order again for every event: an earlier one may have changed the graph.
        std::vector<Ptr<EventListener>> order;
        if (deliver && scene) {
            std::vector<EventListener*> raw;
            collectInOrder(scene, raw);
            // The copies hold references, so a listener removed by a callback stays alive until
            // this event is done.
            order.assign(raw.begin(), raw.end());
        }
        if (q.kind == QueuedInput::KeyDown || q.kind == QueuedInput::KeyUp)
            dispatchKey(q, order);
        else if (q.kind == QueuedInput::AccessibleFocus || q.kind == QueuedInput::AccessiblePress)
            dispatchAccessible(q, deliver ? scene : nullptr);
        else if (q.kind == QueuedInput::Wheel)
            dispatchWheel(q, order);
        else
            dispatchTouch(q, order);
    }
    --dispatching_;
}

// Passes the key from the topmost listener down until one stops the event. q.id is the key code.
void EventDispatcher::dispatchKey(const QueuedInput& q, const std::vector<Ptr<EventListener>>& order) {
    Event ev(Event::Type::KEYBOARD);
    for (auto& l : order) {
        auto* k = dynamic_cast<EventListenerKeyboard*>(l.get());
        if (!k || !active(k)) continue;
        if (q.kind == QueuedInput::KeyDown && k->onKeyPressed) k->onKeyPressed(q.id, &ev);
        if (q.kind == QueuedInput::KeyUp && k->onKeyReleased) k->onKeyReleased(q.id, &ev);
        if (ev.isStopped()) break;
    }
}

void EventDispatcher::dispatchAccessible(const QueuedInput& q, Node* scene) {
    if (!scene) return;
    // References keep the nodes alive through the call, even when a press closes the scene they
    // belong to.
    std::vector<Ptr<Node>> nodes;
    NodeAccess::collectRunning(scene, nodes);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        auto* group = dynamic_cast<FocusGroup*>(it->get());
        // The first group from the end of the list that knows the id takes the event, and no other
        // group is asked.
        if (!group || !group->holdsId(q.target)) continue;
        if (q.kind == QueuedInput::AccessiblePress)
            group->press(q.target);
        else
            group->focus(q.target);
        return;
    }
}

void EventDispatcher::dispatchWheel(const QueuedInput& q, const std::vector<Ptr<EventListener>>& order) {
    Event ev(Event::Type::TOUCH);
    for (auto& l : order) {
        auto* w = dynamic_cast<EventListenerMouseWheel*>(l.get());
        if (!w || !active(w)) continue;
        // A listener without a `covers` test hears the wheel wherever the pointer is.
        if (w->covers && !w->covers(q.p)) continue;
        if (w->onWheel) w->onWheel(q.p, q.steps);
        // A swallowing listener ends the search as soon as it covers the point, even with no
        // onWheel set.
        if (w->isSwallowWheel() || ev.isStopped()) break;
    }
}

// Keeps the table of touches up to date and offers the event first to the one-touch listeners,
// then, if nobody swallowed or stopped it, to the all-at-once ones.
void EventDispatcher::dispatchTouch(const QueuedInput& q, const std::vector<Ptr<EventListener>>& order) {
    auto& tmap = touches();
    auto found = tmap.find(q.id);
    if (q.kind == QueuedInput::Down) {
        // Touching the screen ends keyboard mode and hides the focus ring. An empty order means
        // nothing can hear the touch, and the mode then stays.
        if (!order.empty()) focus::touchedDown();
        if (found != tmap.end()) {
            // A script or a platform that repeats a press would flood the log: told once a run.
            if (firstReport("touch already down")) log("input: touch %d is already down; ignored", q.id);
            // A second press with the same id leaves the first touch as it is, with its start
            // point and its claims.
            return;
        }
        // A new object for every press, so that setTouchInfo records a new start point even when
        // the id was used before.
        auto t = std::make_unique<Touch>();
        t->setTouchInfo(q.id, q.p);
        found = tmap.emplace(q.id, std::move(t)).first;
    } else {
        if (found == tmap.end()) return;  // never went down (or dropped): nothing to tell
        if (q.kind != QueuedInput::Cancel) found->second->setTouchInfo(q.id, q.p);
    }
    Touch* touch = found->second.get();
    Event ev(Event::Type::TOUCH);
    if (!touchOneByOne(q, touch, ev, order) && !ev.isStopped()) touchAllAtOnce(q, touch, ev, order);
    if (q.kind == QueuedInput::Up || q.kind == QueuedInput::Cancel) {
        // Goes over all entries, not just `order`, since a listener that claimed the touch may
        // have left the running scene meanwhile. A claim left behind would make it take part in
        // the next touch with the same id without being asked.
        for (auto& e : entries_)
            if (auto* o = dynamic_cast<EventListenerTouchOneByOne*>(e.listener.get())) o->claimed_.erase(q.id);
        // Destroys the Touch, so a listener must not keep the pointer after its ended or cancelled
        // callback.
        tmap.erase(q.id);
    }
}

// One-touch listeners: a down goes to each until one claims it with swallowing; a move,
// end or cancel goes to those that claimed it. True when the touch was swallowed.
bool EventDispatcher::touchOneByOne(const QueuedInput& q, Touch* touch, Event& ev,
                                    const std::vector<Ptr<EventListener>>& order) {
    bool swallowed = false;
    for (auto& l : order) {
        auto* o = dynamic_cast<EventListenerTouchOneByOne*>(l.get());
        if (!o) continue;
        if (q.kind == QueuedInput::Down) {
            if (!active(o) || !o->onTouchBegan) continue;
            // Returning true claims the touch. Without swallowing, several listeners can claim the
            // same one: if A claims without swallowing and B claims with it, both get the moves
            // and a listener C behind them is not asked.
            bool claimed = o->onTouchBegan(touch, &ev);
            // The callback may have removed its own listener; a claim is then not recorded.
            if (claimed && o->registered_) {
                o->claimed_.insert(q.id);
                if (o->swallow_) swallowed = true;
            }
        } else {
            if (!o->hasClaimed(q.id)) continue;
            // The claim ends before the callback runs, so hasClaimed is already false inside
            // onTouchEnded and onTouchCancelled.
            if (q.kind != QueuedInput::Move) o->claimed_.erase(q.id);
            if (active(o)) {
                if (q.kind == QueuedInput::Move && o->onTouchMoved) o->onTouchMoved(touch, &ev);
                if (q.kind == QueuedInput::Up && o->onTouchEnded) o->onTouchEnded(touch, &ev);
                if (q.kind == QueuedInput::Cancel && o->onTouchCancelled) o->onTouchCancelled(touch, &ev);
            }
            // A listener that claimed the touch and was disabled since then gets no callback but
            // still swallows, so the rest of the gesture does not suddenly reach listeners behind
            // it.
            if (o->swallow_) swallowed = true;
        }
        if (swallowed || ev.isStopped()) break;
    }
    return swallowed;
}

void EventDispatcher::touchAllAtOnce(const QueuedInput& q, Touch* touch, Event& ev,
                                     const std::vector<Ptr<EventListener>>& order) {
    // Events are handled one at a time, so the list holds the one touch that changed, not all the
    // fingers now down.
    std::vector<Touch*> list{touch};
    for (auto& l : order) {
        auto* a = dynamic_cast<EventListenerTouchAllAtOnce*>(l.get());
        // Nothing is claimed here: an active listener can get a move or an end without having had
        // the press, for example when it was added during the gesture.
        if (!a || !active(a)) continue;
        switch (q.kind) {
            case QueuedInput::Down:
                if (a->onTouchesBegan) a->onTouchesBegan(list, &ev);
                break;
            case QueuedInput::Move:
                if (a->onTouchesMoved) a->onTouchesMoved(list, &ev);
                break;
            case QueuedInput::Up:
                if (a->onTouchesEnded) a->onTouchesEnded(list, &ev);
                break;
            case QueuedInput::Cancel:
                if (a->onTouchesCancelled) a->onTouchesCancelled(list, &ev);
                break;
            default: break;
        }
        if (ev.isStopped()) break;
    }
}

}  // namespace dv
