// Focus.cpp: keyboard mode, the one focus, focus groups and their ring.
#include "dv/Focus.h"

#include <algorithm>
#include <cmath>

#include "Core.h"
#include "dv/Director.h"
#include "dv/Draw.h"
#include "dv/Event.h"
#include "dv/Menu.h"

namespace dv {
namespace {

constexpr int kRingZ = 1 << 16;  // above the item's siblings
constexpr float kPlainRingMargin = 8;

// One focus state for all groups, kept in the core: the owner, the earlier owners, the keyboard
// mode and the ring maker.
CoreState::FocusState& state() { return core().focus; }

// The ring without the application's look: a white outline a little larger than the item.
Ptr<Node> plainRing(Size size) {
    auto ring = DrawNode::create();
    const float w = size.width + 2 * kPlainRingMargin, h = size.height + 2 * kPlainRingMargin;
    const Vec2 corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    // The margin goes on both sides, so an item of 100 x 40 gets an outline of 116 x 56. Zero
    // alpha leaves out the fill and keeps the item visible beneath the ring.
    ring->drawPolygon(corners, 4, Color4F{0, 0, 0, 0}, 3, Color4F{1, 1, 1, 1});
    ring->setContentSize(Size(w, h));
    // Anchored in the middle, because setShown places the ring at the centre of the item's box.
    ring->setAnchorPoint({0.5f, 0.5f});
    return ring;
}

// Visible with all its parents (a node entering the scene may not be running yet).
bool visibleInScene(const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) return false;
    // A node without a parent is not in a scene, even if its own visible flag is set.
    return node->getParent() != nullptr;
}

// Takes the group out of the list of earlier owners, which holds plain pointers.
void forget(FocusGroup* group) {
    auto& prev = state().previous;
    prev.erase(std::remove(prev.begin(), prev.end(), group), prev.end());
}

// Makes `group` the owner and puts the old owner at the end of the earlier ones. The two forget
// calls keep a group from being listed twice and the owner from being listed at all.
void setOwner(FocusGroup* group) {
    auto& s = state();
    if (s.owner == group) return;
    FocusGroup* before = s.owner;
    if (before) {
        forget(before);
        s.previous.push_back(before);
    }
    forget(group);
    s.owner = group;
    // Runs after the owner has changed, since refresh asks who owns the focus: the old group now
    // removes its ring and the new one may draw its own.
    if (before) before->refresh();
    if (group) group->refresh();
    markFrameDirty();
}

}  // namespace

namespace focus {
void setRingMaker(FocusRingMaker maker) { state().ringMaker = std::move(maker); }
bool isKeyboardMode() { return state().keyboard; }
FocusGroup* owner() { return state().owner; }

// The keys that groups react to; handleKey passes other codes on to the remaining key listeners.
bool isNavigationKey(int code) {
    switch (code) {
        case KeyCode::TAB:
        case KeyCode::BACKTAB:
        case KeyCode::LEFT:
        case KeyCode::RIGHT:
        case KeyCode::UP:
        case KeyCode::DOWN:
        case KeyCode::ENTER:
        case KeyCode::SPACE: return true;
        default: return false;
    }
}

// Hides the focus without giving it up. The owner and its current entry stay, so the next
// navigation key shows it in the same place.
void touchedDown() {
    auto& s = state();
    if (!s.keyboard) return;
    s.keyboard = false;
    if (s.owner) s.owner->refresh();
    markFrameDirty();
}

void reset() {
    auto& s = state();
    s.keyboard = false;
    s.owner = nullptr;
    s.previous.clear();
    s.ringMaker = nullptr;
}
}  // namespace focus

// --- FocusGroup ---------------------------------------------------------------------------
Ptr<FocusGroup> FocusGroup::create() {
    Ptr<FocusGroup> g(new FocusGroup());
    return g->init() ? g : nullptr;
}

bool FocusGroup::init() {
    auto keys = EventListenerKeyboard::create();
    // Stopping the event keeps one key press from also moving the focus in a group further down.
    // With listens_ off, keys pass this group by.
    keys->onKeyPressed = [this](int code, Event* event) {
        if (listens_ && handleKey(code)) event->stopPropagation();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    // The entries are described when asked for, so the list reflects what is in the group at that
    // moment.
    setAccessible([this](std::vector<AccessibleNode>& out) { describeEntries(out); });
    return true;
}

// The shared state holds plain pointers to groups, so a destroyed group must be taken out of both
// places.
FocusGroup::~FocusGroup() {
    auto& s = state();
    forget(this);
    if (s.owner == this) s.owner = nullptr;
}

void FocusGroup::addItem(MenuItem* item, const std::string& id, const std::string& name, std::function<void()> press) {
    if (!item) return;
    Entry e;
    e.id = id;
    e.name = name;
    e.item = item;
    e.press = std::move(press);
    entries_.push_back(std::move(e));
    // Restores the focus after a rebuild: clear remembers the id of the current entry, and the new
    // entry with that id becomes current again. An entry that is already current is left alone.
    if (current_ < 0 && id == rememberedId_) current_ = static_cast<int>(entries_.size()) - 1;
    refresh();
}

// Adds an entry without a menu item. It draws its own cursor through the target's callbacks and
// may hold inner parts with ids of the form "id/part".
void FocusGroup::addTarget(const std::string& id, FocusTarget target) {
    Entry e;
    e.id = id;
    e.target = std::move(target);
    entries_.push_back(std::move(e));
    if (current_ < 0 && id == rememberedId_) current_ = static_cast<int>(entries_.size()) - 1;
    refresh();
}

void FocusGroup::clear() {
    // Comes before entries_ is emptied, because hiding a target's cursor needs its entry.
    setShown(-1, false);
    // Skipped when nothing is current, so clearing twice in a row keeps the id from the first
    // time.
    if (current_ >= 0) rememberedId_ = entries_[static_cast<size_t>(current_)].id;
    current_ = -1;
    entries_.clear();
}

// Hidden items are passed over; a target has no node to look at and counts as usable.
bool FocusGroup::usable(const Entry& e) const {
    if (e.item) return visibleInScene(e.item.get());
    return true;
}

int FocusGroup::indexOf(const std::string& id) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        const std::string& own = entries_[i].id;
        if (id == own) return static_cast<int>(i);
        // A target also answers for its inner ids: "list" holds "list/3" but not "listing",
        // because the character after the name must be a slash. Items match by their full id.
        if (!entries_[i].item && id.size() > own.size() && id.compare(0, own.size(), own) == 0 && id[own.size()] == '/')
            return static_cast<int>(i);
    }
    return -1;
}

bool FocusGroup::holdsId(const std::string& id) const { return indexOf(id) >= 0; }

// Prefers the entry with the initial id, then the first usable one in the order they were added.
// With none usable it returns -1.
int FocusGroup::firstUsable() const {
    const int initial = initialId_.empty() ? -1 : indexOf(initialId_);
    if (initial >= 0 && usable(entries_[static_cast<size_t>(initial)])) return initial;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (usable(entries_[i])) return static_cast<int>(i);
    return -1;
}

bool FocusGroup::ownsFocus() const { return state().owner == this; }
bool FocusGroup::isFocusShown() const { return ownsFocus() && state().keyboard && current_ >= 0; }

std::string FocusGroup::focusedId() const {
    if (current_ < 0) return {};
    const Entry& e = entries_[static_cast<size_t>(current_)];
    if (!e.item && e.target.focusedId) {
        // A target can name the part inside it that has the focus; an empty answer falls back to
        // the entry's own id.
        std::string inner = e.target.focusedId();
        if (!inner.empty()) return inner;
    }
    return e.id;
}

MenuItem* FocusGroup::focusedItem() const {
    return current_ >= 0 ? entries_[static_cast<size_t>(current_)].item.get() : nullptr;
}

void FocusGroup::claim() {
    // Keeps the current entry as long as it can be used, so a group that gets the focus back
    // continues where it was.
    if (current_ < 0 || !usable(entries_[static_cast<size_t>(current_)])) current_ = firstUsable();
    setOwner(this);
    // Needed even after setOwner, which returns early when this group was the owner already.
    refresh();
}

void FocusGroup::take() {
    // Set before claim, because the refresh inside it draws the ring in keyboard mode alone.
    state().keyboard = true;
    claim();
}

bool FocusGroup::focus(const std::string& id) {
    const int i = indexOf(id);
    if (i < 0) return false;
    const int before = current_;
    current_ = i;
    Entry& e = entries_[static_cast<size_t>(i)];
    // Passes an inner id such as "list/3" on to the target; the entry's own id needs no further
    // step.
    if (!e.item && e.target.focusOn && id != e.id) e.target.focusOn(id);
    if (before != current_) setShown(-1, false);
    take();
    return true;
}

bool FocusGroup::press(const std::string& id) {
    if (!focus(id)) return false;
    return pressFocused();
}

void FocusGroup::pressEntry(const Entry& e) {
    Ptr<FocusGroup> keep(this);  // a press may close the group's scene or dialog
    if (e.press) {
        // Calls a copy, so the function stays alive even if the press clears or replaces the
        // group's entries.
        auto fn = e.press;
        fn();
    } else if (e.item) {
        Ptr<MenuItem> item = e.item;
        item->activate();
    } else if (e.target.press) {
        auto fn = e.target.press;
        fn();
    }
}

bool FocusGroup::pressFocused() {
    if (current_ < 0) return false;
    // A copy for the same reason: a reference into entries_ could dangle once the press rebuilds
    // the list.
    const Entry e = entries_[static_cast<size_t>(current_)];
    pressEntry(e);
    return true;
}

void FocusGroup::moveBy(int step) {
    const int n = static_cast<int>(entries_.size());
    if (n == 0) return;
    // With nothing current, forward starts at -1 so that entry 0 is tried first, and backward
    // starts at 0 so that the last one is.
    int i = current_ < 0 ? (step > 0 ? -1 : 0) : current_;
    for (int tries = 0; tries < n; ++tries) {
        // Wraps in both directions. With n = 4, going back from 0 gives (-1 + 4) % 4 = 3; the
        // extra + n is needed because % keeps the sign in C++.
        i = ((i + step) % n + n) % n;
        if (usable(entries_[static_cast<size_t>(i)])) break;
    }
    // Reached when the current entry is the only usable one: the walk comes round to it and its
    // ring stays.
    if (i == current_) return;
    setShown(-1, false);
    current_ = i;
    refresh();
}

// The arrows go to the nearest item in their direction on the screen (what lies straight
// on counts more than what lies aside); with none that way, to the next or previous entry.
void FocusGroup::moveToward(Vec2 direction, int fallbackStep) {
    // Needs a current entry, which handleKey makes sure of by testing isFocusShown first.
    const Entry& from = entries_[static_cast<size_t>(current_)];
    // A target has no item whose place on the screen could be compared, so the arrow steps through
    // the list instead.
    if (!from.item) {
        moveBy(fallbackStep);
        return;
    }
    const Rect a = screenBoundsOf(from.item.get());
    const Vec2 origin(a.getMidX(), a.getMidY());
    int best = -1;
    float bestScore = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (static_cast<int>(i) == current_ || !e.item || !usable(e)) continue;
        const Rect b = screenBoundsOf(e.item.get());
        const Vec2 d(b.getMidX() - origin.x, b.getMidY() - origin.y);
        const float along = d.x * direction.x + d.y * direction.y;
        // Leaves out what lies behind or level with the current item; the centre must be more than
        // one unit ahead.
        if (along <= 1) continue;
        const float aside = std::abs(d.x * direction.y - d.y * direction.x);
        // The smallest score wins, and sideways distance counts double. Going right, an item at
        // (100, 0) scores 100 and one at (50, 40) scores 50 + 80 = 130, so the one straight ahead
        // is taken. On a tie the earlier entry stays.
        const float score = along + 2 * aside;
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    if (best < 0) {
        moveBy(fallbackStep);
        return;
    }
    setShown(-1, false);
    current_ = best;
    refresh();
}

// Returns true when the group has used the key, which makes the listener from init stop the event.
bool FocusGroup::handleKey(int code) {
    if (!focus::isNavigationKey(code)) return false;
    if (entries_.empty()) return false;
    if (!ownsFocus()) {
        FocusGroup* other = focus::owner();
        if (other && other->isRunning()) return false;  // its own listener takes the key
    }
    // Holds for Enter and Space as well: while no focus is shown they bring it up without pressing
    // anything.
    if (!isFocusShown()) {
        take();  // the first key only shows where the focus is
        return true;
    }
    Entry& e = entries_[static_cast<size_t>(current_)];
    // The focused target has the first say, so it can move its own cursor with the arrows. If it
    // returns false, the key moves the group's focus as usual.
    if (!e.item && e.target.key && e.target.key(code)) return true;
    switch (code) {
        case KeyCode::TAB: moveBy(1); return true;
        case KeyCode::BACKTAB: moveBy(-1); return true;
        case KeyCode::RIGHT: moveToward({1, 0}, 1); return true;
        // y grows upward, so down is -1. The last argument is the step through the list when
        // nothing lies in that direction.
        case KeyCode::DOWN: moveToward({0, -1}, 1); return true;
        case KeyCode::LEFT: moveToward({-1, 0}, -1); return true;
        case KeyCode::UP: moveToward({0, 1}, -1); return true;
        case KeyCode::ENTER:
        case KeyCode::SPACE: pressFocused(); return true;
        default: return false;
    }
}

// Draws (or takes away) the ring or cursor of entry `index`; -1 with false takes away any.
void FocusGroup::setShown(int index, bool shown) {
    if (!shown) {
        // The size check covers a shown index that no longer fits the list.
        if (shownIndex_ >= 0 && static_cast<size_t>(shownIndex_) < entries_.size()) {
            Entry& old = entries_[static_cast<size_t>(shownIndex_)];
            if (!old.item && old.target.show) old.target.show(false);
        }
        if (ring_) {
            ring_->removeFromParent();
            ring_.reset();
        }
        shownIndex_ = -1;
        markFrameDirty();
        return;
    }
    // The entry is already marked, so an existing ring is kept instead of being built again. An
    // item whose ring could not be made falls through and gets another try.
    if (shownIndex_ == index && (ring_ || !entries_[static_cast<size_t>(index)].item)) {
        Entry& e = entries_[static_cast<size_t>(index)];
        if (!e.item && e.target.show) e.target.show(true);  // a cursor may have moved within
        return;
    }
    // Takes the old mark away first, so a group shows at most one ring or cursor.
    setShown(-1, false);
    Entry& e = entries_[static_cast<size_t>(index)];
    shownIndex_ = index;
    if (!e.item) {
        if (e.target.show) e.target.show(true);
        return;
    }
    // The ring becomes a sibling of the item, so the item's box can be used for its position as it
    // is, and the ring moves with the parent.
    Node* parent = e.item->getParent();
    if (!parent) return;
    const Rect box = e.item->getBoundingBox();
    const FocusRingMaker& maker = state().ringMaker;
    ring_ = maker ? maker(box.size) : plainRing(box.size);
    if (!ring_) return;
    // Puts the ring's anchor at the centre of the box, so a ring from the application's maker
    // lines up when it is anchored in its middle.
    ring_->setPosition(box.getMidX(), box.getMidY());
    parent->addChild(ring_, kRingZ);
}

// Brings the mark in line with the state: owner, keyboard mode and a usable current entry together
// show it, and anything else hides it. Callers can repeat it freely after a change.
void FocusGroup::refresh() {
    if (isFocusShown() && usable(entries_[static_cast<size_t>(current_)]))
        setShown(current_, true);
    else
        setShown(-1, false);
}

// The newest group on the screen owns the focus (shown only in keyboard mode).
void FocusGroup::onEnter() {
    Node::onEnter();
    claim();
}

void FocusGroup::onExit() {
    auto& s = state();
    // The ring hangs on the item's parent, not on this group, so it would stay behind if it were
    // not removed here.
    setShown(-1, false);
    forget(this);
    if (s.owner == this) {
        s.owner = nullptr;
        // The focus goes back to the last owner still on the screen.
        while (!s.previous.empty()) {
            FocusGroup* back = s.previous.back();
            // Popped whether it is running or not: groups off the screen drop out of the list, and
            // the one that becomes owner must not stay in it. If A, B and C took the focus in turn
            // and C leaves while B runs, B owns it and A remains listed.
            s.previous.pop_back();
            if (back->isRunning()) {
                s.owner = back;
                back->refresh();
                break;
            }
        }
    }
    Node::onExit();
}

void FocusGroup::describeEntries(std::vector<AccessibleNode>& out) const {
    for (const Entry& e : entries_) {
        // Hidden items are left out, so the description matches what the keyboard can reach.
        if (!usable(e)) continue;
        if (e.item) {
            out.push_back(AccessibleNode::button(e.id, e.name, screenBoundsOf(e.item.get())));
        } else if (e.target.describe) {
            // A target adds its own parts, possibly several; one without a describe callback adds
            // nothing.
            e.target.describe(out);
        }
    }
}

}  // namespace dv
