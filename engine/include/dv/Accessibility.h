// Accessibility.h: what assistive technology can be told about the running scene — a small
// tree of named items — and the announcements of a polite live region.
//
// Contract
// - A node describes itself with Node::setAccessible(describe, holdsChildren): `describe`
//   appends the node's items to a list. A node with holdsChildren puts what its children
//   describe into the children of the last item it appended (a dialog holds its buttons).
// - After every frame the engine steps, and only while an observer is installed, the running
//   scene is asked in drawing order (what is drawn first comes first); an invisible node hides
//   its whole subtree. The observer hears the tree when it differs from the last one it heard,
//   then the frame's announcements, in the order they were made. Without an observer nothing
//   is collected or kept: a platform with no screen reader pays nothing.
// - Items are plain values: an ARIA role ("button", "grid", "row", "gridcell", "dialog",
//   "text"), a name, a stable id for every item that can take the focus (an observer keys
//   its elements by it), and the item's rectangle on the screen in design units (origin at the
//   lower-left corner). `focused` names the item that holds the focus while the keyboard
//   drives it (dv/Focus.h), else it is empty.
// - From outside, dv::input::accessibleFocus / accessiblePress (dv/Event.h) act in the input
//   phase on the focus group that holds the id, as the keys would: one focus for both.
//
// Usage (a score line that a screen reader can read):
//     label->setAccessible([label](std::vector<dv::AccessibleNode>& out) {
//         out.push_back(dv::AccessibleNode::text("score", "White " + label->getString()));
//     });
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dv/Base.h"

namespace dv {

class Node;

struct AccessibleNode {
    std::string role;  // "button", "grid", "row", "gridcell", "dialog", "text"
    std::string id;    // stable; required for what can take the focus
    std::string name;
    Rect bounds;  // on the screen, design units; empty when unknown
    std::vector<AccessibleNode> children;

    static AccessibleNode text(std::string id, std::string name);
    static AccessibleNode button(std::string id, std::string name, Rect bounds = {});
    bool operator==(const AccessibleNode& other) const;
    bool operator!=(const AccessibleNode& other) const { return !(*this == other); }
};

struct AccessibleTree {
    std::vector<AccessibleNode> items;
    std::string focused;  // id, or empty
    bool operator==(const AccessibleTree& other) const;
    bool operator!=(const AccessibleTree& other) const { return !(*this == other); }
};

// A node's rectangle on the screen (its bounding box in scene coordinates).
Rect screenBoundsOf(const Node* node);

namespace accessibility {

struct Observer {
    std::function<void(const AccessibleTree& tree)> tree;
    std::function<void(const std::string& text)> announce;
};

// Installs (or, with an empty observer, removes) the one observer: a backend that mirrors the
// tree, or a test. The next frame reports the whole tree again.
void setObserver(Observer observer);
bool isObserved();

// Queues a text for the live region; dropped at once when nobody observes.
void announce(const std::string& text);

// The running scene's tree now (what the observer hears after a frame).
AccessibleTree collect();

// (engine internal) after each stepped frame: report a changed tree and the announcements.
void afterFrame();
void reset();

}  // namespace accessibility
}  // namespace dv
