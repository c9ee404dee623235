// Focus.h: keyboard focus — a focus group moves one focus over its entries in the order the
// application gives, draws a ring around a focused menu item and presses it.
//
// Contract
// - Keyboard mode: a navigation key (Tab, Shift+Tab, the arrows, Enter, Space) turns it on;
//   a touch going down (a tap, a click) turns it off. Rings and custom cursors show only in
//   keyboard mode, so until the first such key the screen is exactly as without focus, and a
//   tap hides them again. The back key leaves the mode as it is.
// - One focus for the whole engine: at most one group owns it. A group takes it when it
//   enters the running scene (the newest group on the screen: a scene, then an overlay or a
//   dialog over it), when focus() is called, or when it hears a navigation key while no group
//   on the screen owns the focus; the owner it took it from gets it back when the group leaves
//   the scene (a dialog closing gives the focus back to what lay beneath).
// - Keys, on their press: when the group had no visible focus (it did not own it, or the
//   mode was off), the key only shows the focus, on the entry it remembers or on the first.
//   Otherwise a focused custom target hears the key first (true: used); then Tab moves to
//   the next entry and Shift+Tab to the previous one (round the end); an arrow moves to the
//   nearest item in its direction on the screen, or, with none that way, as Tab (Right,
//   Down) or Shift+Tab (Left, Up) does; Enter and Space press the focused entry. Keys the group uses stop there; others
//   (the back key) go on to the listeners beneath.
// - Entries: a menu item (pressed through its callback, or the given press function, which
//   also runs for a disabled item) or a custom target that draws its own cursor (a board).
//   Entries that are not visible (with their parents) are skipped.
// - The ring: made by the application's ring maker (focus::setRingMaker) at the item's size
//   and placed over the item's bounding box, in its parent, above its siblings; without a
//   maker, a plain white outline.
// - Accessibility: the group describes its entries in its order (menu items as buttons with
//   their names, targets by their own describe function), and names the focused entry's id
//   in the tree while it owns the focus in keyboard mode.
//
// Usage (the level selection's order):
//     auto group = dv::FocusGroup::create();
//     for (int level = 1; level <= 4; ++level)
//         group->addItem(levelItem[level], "level-" + std::to_string(level), levelName(level));
//     group->addItem(leaderboardItem, "leaderboard", "Leaderboard");
//     group->addItem(rateItem, "rate", "Rate the game");
//     scene->addChild(group);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dv/Accessibility.h"
#include "dv/Node.h"

namespace dv {

class MenuItem;
class FocusGroup;

// The look of the focus ring: a node of `size` (design units), anchored at its centre.
using FocusRingMaker = std::function<Ptr<Node>(Size size)>;

namespace focus {
void setRingMaker(FocusRingMaker maker);  // engine-wide; empty: the plain outline
bool isKeyboardMode();
bool isNavigationKey(int keyCode);
FocusGroup* owner();  // the group that owns the focus, or null
// (engine internal) a touch went down (keyboard mode off); the engine's teardown.
void touchedDown();
void reset();
}  // namespace focus

// An entry that draws and handles its own focus, like a cursor on a board.
struct FocusTarget {
    std::function<void(bool shown)> show;                // the focus is shown on it, or no longer
    std::function<bool(int keyCode)> key;                // a key while it is focused; true: used
    std::function<void()> press;                         // Enter or Space
    std::function<std::string()> focusedId;              // what within it has the focus ("board/37")
    std::function<bool(const std::string& id)> focusOn;  // one of its own ids, from outside
    std::function<void(std::vector<AccessibleNode>&)> describe;
};

class FocusGroup : public Node {
public:
    static Ptr<FocusGroup> create();

    // Entries, in focus order. `press` replaces the item's callback when given.
    void addItem(MenuItem* item, const std::string& id, const std::string& name, std::function<void()> press = {});
    // A target owns `id` and every id that starts with id + "/".
    void addTarget(const std::string& id, FocusTarget target);
    // Removes every entry; the focused id is remembered and found again among new entries.
    void clear();
    // The entry focused first when the group has none (default: the first entry).
    void setInitialId(const std::string& id) { initialId_ = id; }
    // Whether the group's own key listener acts (a dialog drives it through handleKey).
    void setListensToKeys(bool on) { listens_ = on; }

    // Takes the focus (keyboard mode on) on the entry that owns `id`; false when none does.
    bool focus(const std::string& id);
    // Focus `id` and press it.
    bool press(const std::string& id);
    // What a key press does here (see the contract); true when the group used it.
    bool handleKey(int keyCode);
    // Presses the focused entry; false when there is none.
    bool pressFocused();

    bool ownsFocus() const;
    bool isFocusShown() const;  // owns it in keyboard mode
    std::string focusedId() const;
    MenuItem* focusedItem() const;
    bool holdsId(const std::string& id) const;

    void onEnter() override;
    void onExit() override;
    ~FocusGroup() override;

    // (engine internal) the focus moved here or away, or the mode changed.
    void refresh();
    void describeEntries(std::vector<AccessibleNode>& out) const;

private:
    struct Entry {
        std::string id;
        std::string name;
        Ptr<MenuItem> item;  // or a target
        FocusTarget target;
        std::function<void()> press;
    };
    FocusGroup() = default;
    bool init() override;
    bool usable(const Entry& e) const;
    int indexOf(const std::string& id) const;
    int firstUsable() const;
    void moveBy(int step);
    void moveToward(Vec2 direction, int fallbackStep);
    void take();
    void claim();
    void setShown(int index, bool shown);
    void pressEntry(const Entry& e);

    std::vector<Entry> entries_;
    int current_ = -1;
    std::string rememberedId_;
    std::string initialId_;
    bool listens_ = true;
    int shownIndex_ = -1;  // the entry whose ring or cursor is drawn
    Ptr<Node> ring_;
};

}  // namespace dv
