// Node.h: the scene graph — Node, Scene, Layer, LayerColor.
//
// Contract
// - Local z-order, then arrival order, decide drawing order among siblings (lower first);
//   children with negative z draw before their parent's own content.
// - Position is the anchor point's place in the parent. Scale and rotation apply about the
//   anchor. A node whose `ignoreAnchorPointForPosition` is true (Layer, Scene) places its
//   lower-left corner at its position but still scales about its anchor (the centre).
// - Colour and opacity multiply the node's own drawing. With cascading on, a node's
//   displayed opacity/colour also multiplies its children's (Menu, MenuItem, Label enable it).
// - A node is "running" between onEnter and onExit: only running nodes get update(),
//   advance their actions and receive events.
// - removeChild(child, cleanup=true) stops the child's actions and update and unregisters
//   its listeners, recursively.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dv/Base.h"

namespace dv {

class Action;
class EventListener;
class Renderer;
struct AccessibleNode;
struct Mat3;
struct Tint;

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;
    static Ptr<Node> create();
    virtual bool init() { return true; }
    ~Node() override;

    // --- hierarchy -------------------------------------------------------------------
    void addChild(Ptr<Node> child);
    void addChild(Ptr<Node> child, int localZOrder);
    void addChild(Ptr<Node> child, int localZOrder, int tag);
    void addChild(Ptr<Node> child, int localZOrder, const std::string& name);
    void removeChild(Node* child, bool cleanup = true);
    void removeFromParent();  // with cleanup
    void removeFromParentAndCleanup(bool cleanup);
    void removeAllChildren();  // with cleanup
    void removeAllChildrenWithCleanup(bool cleanup);
    Node* getParent() const { return parent_; }
    const std::vector<Ptr<Node>>& getChildren() const;  // sorted by (z, arrival)
    size_t getChildrenCount() const;
    Node* getChildByName(const std::string& name) const;  // direct children only
    Node* getChildByTag(int tag) const;
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }

    void setName(const std::string& name);
    const std::string& getName() const;
    void setTag(int tag);
    int getTag() const;
    void setLocalZOrder(int z);
    int getLocalZOrder() const;

    // --- transform -------------------------------------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const;
    float getPositionX() const;
    float getPositionY() const;
    void setPositionX(float x);
    void setPositionY(float y);
    virtual void setAnchorPoint(const Vec2& anchor);  // normalised, (0.5,0.5) default
    const Vec2& getAnchorPoint() const;
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const;
    virtual void setScale(float scale);  // sets x and y
    void setScaleX(float s);
    void setScaleY(float s);
    float getScale() const;  // x scale (== y when uniform)
    float getScaleX() const;
    float getScaleY() const;
    void setRotation(float degreesClockwise);
    float getRotation() const;
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const;
    Rect getBoundingBox() const;  // in the parent's coordinates

    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;

    // --- appearance ------------------------------------------------------------------
    virtual void setVisible(bool visible);
    bool isVisible() const;
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const;
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const;
    void setCascadeOpacityEnabled(bool on);
    void setCascadeColorEnabled(bool on);

    // --- life cycle ------------------------------------------------------------------
    virtual void onEnter();
    virtual void onExit();
    bool isRunning() const;
    void cleanup();  // stops actions, update and listeners, recursively

    // Per-frame update: after scheduleUpdate(), update(dt) runs once per frame while running.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float dt);

    // --- accessibility (dv/Accessibility.h) -----------------------------------------------
    // What the node tells assistive technology: `describe` appends its items; with
    // `holdsChildren` its children's items go into the last one it appended.
    using AccessibleDescriber = std::function<void(std::vector<AccessibleNode>& out)>;
    void setAccessible(AccessibleDescriber describe, bool holdsChildren = false);

    // --- actions ---------------------------------------------------------------------
    Action* runAction(Ptr<Action> action);
    void stopAllActions();
    void stopAction(Action* action);
    size_t getNumberOfRunningActions() const;

    // --- drawing (engine internal; subclasses emit triangles, see dv/Render.h) ---------
    // `transform` maps the node's own coordinates to target pixels; `tint` is the node's
    // displayed colour and opacity (its own times what its parent cascades).
    virtual void draw(Renderer& renderer, const Mat3& transform, const Tint& tint);
    virtual void visit(Renderer& renderer, const Mat3& parentTransform, const Tint& parentTint);
    Mat3 getNodeToParentTransform() const;
    Mat3 getNodeToWorldTransform() const;  // to scene coordinates
    Color3B getDisplayedColor() const;

protected:
    Node();

private:
    Node* parent_ = nullptr;
    struct Impl;
    Impl* impl_ = nullptr;  // engine-private state (children, transform, actions, ...)
    friend class Director;
    friend struct NodeAccess;
};

// A full-screen root of the graph. Content size = visible size; ignores the anchor point
// for its position.
class Scene : public Node {
public:
    static Ptr<Scene> create();
    bool init() override;
};

// A full-screen container: content size = visible size, anchor (0.5, 0.5), position is
// its lower-left corner (ignores anchor for position), scales about its centre.
// Layers can receive keyboard events (setKeyboardEnabled) and call onKeyReleased.
class Layer : public Node {
public:
    static Ptr<Layer> create();
    bool init() override;
    void setKeyboardEnabled(bool enabled);  // registers a key listener at graph priority
    virtual void onKeyPressed(int keyCode, class Event* event);
    virtual void onKeyReleased(int keyCode, class Event* event);
};

// A solid-colour rectangle; anchor (0,0) for its position like every layer.
class LayerColor : public Layer {
public:
    static Ptr<LayerColor> create(const Color4B& color);
    static Ptr<LayerColor> create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const Mat3& transform, const Tint& tint) override;
};

}  // namespace dv
