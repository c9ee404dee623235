// Accessibility.cpp: the accessible tree of the running scene, its observer and the live
// region's announcements.
#include "dv/Accessibility.h"

#include <algorithm>

#include "Core.h"
#include "NodeImpl.h"
#include "dv/Director.h"
#include "dv/Focus.h"

namespace dv {

// Builds a tree of accessible entries from the running scene and hands it to one observer. Once a
// frame is done, afterFrame collects the tree afresh, compares it with the last one passed on and
// calls the observer only when they differ. Texts to announce wait in a queue and follow the tree
// of that same pass. The observer, the last tree and the queue live together in
// core().accessibility; nodes take part through the describer set with Node::setAccessible.
AccessibleNode AccessibleNode::text(std::string id, std::string name) {
    AccessibleNode n;
    n.role = "text";
    n.id = std::move(id);
    n.name = std::move(name);
    return n;
}

AccessibleNode AccessibleNode::button(std::string id, std::string name, Rect bounds) {
    AccessibleNode n;
    n.role = "button";
    n.id = std::move(id);
    n.name = std::move(name);
    n.bounds = bounds;
    return n;
}

namespace {
// Compares exactly, without a tolerance, so the smallest move of a node makes the tree count as
// changed.
bool sameRect(const Rect& a, const Rect& b) {
    return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
           a.size.height == b.size.height;
}
}  // namespace

bool AccessibleNode::operator==(const AccessibleNode& o) const {
    return role == o.role && id == o.id && name == o.name && sameRect(bounds, o.bounds) && children == o.children;
}

bool AccessibleTree::operator==(const AccessibleTree& o) const { return items == o.items && focused == o.focused; }

Rect screenBoundsOf(const Node* node) {
    if (!node) return {};
    const Size s = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace({0, 0});
    // Mirroring can swap the two corners, hence min and abs: (300, 200) and (100, 260) give origin
    // (100, 200) and size 200 x 60.
    const Vec2 b = node->convertToWorldSpace({s.width, s.height});
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

namespace accessibility {
namespace {

void collectNode(Node* node, std::vector<AccessibleNode>& out) {
    // A hidden node takes its whole subtree out of the tree.
    if (!node->isVisible()) return;
    const auto& im = NodeAccess::impl(node);
    std::vector<AccessibleNode>* into = &out;
    if (im.describe) {
        const size_t before = out.size();
        im.describe(out);
        // Children go under the last entry the describer added; if it added none, they join the
        // parent's list. The pointer stays valid because the recursion below then grows only that
        // entry's children, not `out`.
        if (im.describeHolds && out.size() > before) into = &out.back().children;
    }
    NodeAccess::sortChildren(node);
    for (const auto& child : node->getChildren()) collectNode(child.get(), *into);
}

}  // namespace

void setObserver(Observer observer) {
    auto& a = core().accessibility;
    a.observer = std::move(observer);
    // Forgetting the last tree makes the next afterFrame send the new observer a full one, even if
    // nothing changed.
    a.last.reset();
    a.announcements.clear();
}

// The tree callback alone decides: an observer with only an announce callback does not count, and
// announce() drops its texts.
bool isObserved() { return static_cast<bool>(core().accessibility.observer.tree); }

void announce(const std::string& text) {
    if (!isObserved() || text.empty()) return;
    core().accessibility.announcements.push_back(text);
    markFrameDirty();  // the next frame passes it on
}

AccessibleTree collect() {
    AccessibleTree tree;
    if (Scene* scene = Director::getInstance()->getRunningScene()) collectNode(scene, tree.items);
    if (FocusGroup* owner = focus::owner(); owner && owner->isFocusShown()) tree.focused = owner->focusedId();
    return tree;
}

void afterFrame() {
    auto& a = core().accessibility;
    if (!a.observer.tree) return;
    AccessibleTree tree = collect();
    if (!a.last || *a.last != tree) {
        a.last = std::make_unique<AccessibleTree>(tree);
        a.observer.tree(tree);
    }
    // The queue is taken over first, so a text announced from inside a callback waits for the next
    // pass and does not grow the list being walked.
    auto texts = std::move(a.announcements);
    a.announcements.clear();
    if (a.observer.announce)
        for (const auto& t : texts) a.observer.announce(t);
}

void reset() {
    auto& a = core().accessibility;
    a.observer = {};
    a.last.reset();
    a.announcements.clear();
}

}  // namespace accessibility

// An empty describer removes the node's own entry, while its children are still visited.
void Node::setAccessible(AccessibleDescriber describe, bool holdsChildren) {
    impl_->describe = std::move(describe);
    impl_->describeHolds = holdsChildren;
}

}  // namespace dv
