// NodeImpl.h: a node's state (Node::Impl) and the one door through which the engine's files
// reach into nodes (NodeAccess). Game code sees nodes only through dv/Node.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dv/Action.h"
#include "dv/Node.h"

namespace dv {

struct Node::Impl {
    std::vector<Ptr<Node>> children;
    bool childrenDirty = false;
    std::string name;
    int tag = Node::INVALID_TAG;
    int z = 0;
    uint64_t arrival = 0;
    Vec2 position;
    Vec2 anchor{0.5f, 0.5f};
    bool ignoreAnchor = false;
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    Size contentSize;
    bool visible = true;
    uint8_t opacity = 255;
    Color3B color;
    bool cascadeOpacity = false;
    bool cascadeColor = false;
    bool running = false;
    bool updateScheduled = false;
    int listenerCount = 0;
    std::vector<Ptr<Action>> actions;
    Node::AccessibleDescriber describe;
    bool describeHolds = false;
};

struct NodeAccess {
    static Node::Impl& impl(Node* n) { return *n->impl_; }
    static const Node::Impl& impl(const Node* n) { return *n->impl_; }
    static void sortChildren(const Node* n);
    // Every running node under (and including) root, parents before children.
    static void collectRunning(Node* root, std::vector<Ptr<Node>>& out);
    // Advances the node's actions by dt (those started in this frame wait). True when the
    // node still has actions afterwards.
    static bool stepActions(Node* n, double dt, uint64_t frame);
};

}  // namespace dv
