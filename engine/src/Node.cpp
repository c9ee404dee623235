// Node.cpp: the scene graph.
#include <algorithm>
#include <cmath>

#include "Core.h"
#include "NodeImpl.h"
#include "VertexColor.h"
#include "dv/Director.h"
#include "dv/Event.h"

namespace dv {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Setters mark the frame dirty only on a real change, so a game that sets the same value
// every frame still lets the window rest.
template <class T>
void setIfChanged(T& field, const T& value) {
    if (field == value) return;
    field = value;
    markFrameDirty();
}
}  // namespace

Node::Node() : impl_(new Impl) {}

Node::~Node() {
    for (auto& a : impl_->actions) a->stop();
    impl_->actions.clear();
    if (impl_->listenerCount > 0) {
        // Only this node's own listeners: children unregister themselves when they go.
        Director::getInstance()->getEventDispatcher()->removeOwnListeners(this);
    }
    // Children held elsewhere outlive this node, so their parent link is cleared before impl_ and
    // its list go. Otherwise they would point at freed memory.
    for (auto& c : impl_->children) c->parent_ = nullptr;
    delete impl_;
}

Ptr<Node> Node::create() {
    Ptr<Node> n(new Node());
    return n->init() ? n : nullptr;
}

// --- hierarchy --------------------------------------------------------------------------
void Node::addChild(Ptr<Node> child) { addChild(child, child ? child->impl_->z : 0); }
void Node::addChild(Ptr<Node> child, int localZOrder, int tag) {
    if (child) child->impl_->tag = tag;
    addChild(child, localZOrder);
}
void Node::addChild(Ptr<Node> child, int localZOrder, const std::string& name) {
    if (child) child->impl_->name = name;
    addChild(child, localZOrder);
}
void Node::addChild(Ptr<Node> child, int localZOrder) {
    if (!child || child.get() == this) return;
    if (child->parent_) {
        log("addChild: node already has a parent; ignored");
        return;
    }
    child->impl_->z = localZOrder;
    // The counter only grows, so among children with equal z the one added later sorts later and
    // is drawn on top.
    child->impl_->arrival = ++core().nodeArrival;
    child->parent_ = this;
    impl_->children.push_back(child);
    impl_->childrenDirty = true;
    markFrameDirty();
    // A child added to a node that is not running waits: it enters when this node's own onEnter
    // walks the list.
    if (impl_->running) child->onEnter();
}

void Node::removeChild(Node* child, bool cleanupChild) {
    if (!child || child->parent_ != this) return;
    // The list may hold the last reference to the child, so this one keeps it alive through
    // onExit, cleanup and the erase.
    Ptr<Node> keep(child);
    markFrameDirty();
    if (child->impl_->running) child->onExit();
    if (cleanupChild) child->cleanup();
    child->parent_ = nullptr;
    auto& v = impl_->children;
    v.erase(std::find_if(v.begin(), v.end(), [&](const Ptr<Node>& p) { return p.get() == child; }));
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }
// Passing false keeps the actions, the scheduled update and the listeners, which suits a node that
// will be added again.
void Node::removeFromParentAndCleanup(bool c) {
    if (parent_) parent_->removeChild(this, c);
}
void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }
void Node::removeAllChildrenWithCleanup(bool c) {
    // The list is moved out first, so onExit and cleanup see a node without children and cannot
    // disturb this loop by adding or removing some.
    auto kids = std::move(impl_->children);
    impl_->children.clear();
    if (!kids.empty()) markFrameDirty();
    for (auto& k : kids) {
        if (k->impl_->running) k->onExit();
        if (c) k->cleanup();
        k->parent_ = nullptr;
    }
}

// Sorting is lazy: addChild and setLocalZOrder only set the flag, and the list is sorted when
// getChildren or visit needs it. Ten z changes in a row cost one sort.
void NodeAccess::sortChildren(const Node* n) {
    auto& im = *n->impl_;
    if (!im.childrenDirty) return;
    std::stable_sort(im.children.begin(), im.children.end(), [](const Ptr<Node>& a, const Ptr<Node>& b) {
        // Lower z comes first, then earlier arrival. Children with z 0, 0 and -1 and arrivals 7, 9
        // and 12 end up in the order 12, 7, 9. A change of z keeps the arrival, so a child set to
        // 5 and back to 0 returns to its old place.
        if (a->impl_->z != b->impl_->z) return a->impl_->z < b->impl_->z;
        return a->impl_->arrival < b->impl_->arrival;
    });
    im.childrenDirty = false;
}

// This is the live list, not a copy. Adding or removing children while looping over it can
// invalidate the iterators, so copy it before such a loop.
const std::vector<Ptr<Node>>& Node::getChildren() const {
    NodeAccess::sortChildren(this);
    return impl_->children;
}
size_t Node::getChildrenCount() const { return impl_->children.size(); }
Node* Node::getChildByName(const std::string& name) const {
    for (auto& c : impl_->children)
        if (c->impl_->name == name) return c.get();
    return nullptr;
}
Node* Node::getChildByTag(int tag) const {
    for (auto& c : impl_->children)
        if (c->impl_->tag == tag) return c.get();
    return nullptr;
}
void Node::setName(const std::string& name) { impl_->name = name; }
const std::string& Node::getName() const { return impl_->name; }
void Node::setTag(int tag) { impl_->tag = tag; }
int Node::getTag() const { return impl_->tag; }
void Node::setLocalZOrder(int z) {
    if (impl_->z == z) return;
    impl_->z = z;
    markFrameDirty();
    if (parent_) parent_->impl_->childrenDirty = true;
}
int Node::getLocalZOrder() const { return impl_->z; }

// --- transform --------------------------------------------------------------------------
void Node::setPosition(const Vec2& p) { setIfChanged(impl_->position, p); }
const Vec2& Node::getPosition() const { return impl_->position; }
float Node::getPositionX() const { return impl_->position.x; }
float Node::getPositionY() const { return impl_->position.y; }
void Node::setPositionX(float x) { setPosition(Vec2(x, impl_->position.y)); }
void Node::setPositionY(float y) { setPosition(Vec2(impl_->position.x, y)); }
void Node::setAnchorPoint(const Vec2& a) { setIfChanged(impl_->anchor, a); }
const Vec2& Node::getAnchorPoint() const { return impl_->anchor; }
void Node::setIgnoreAnchorPointForPosition(bool i) { setIfChanged(impl_->ignoreAnchor, i); }
bool Node::isIgnoreAnchorPointForPosition() const { return impl_->ignoreAnchor; }
void Node::setScale(float s) {
    setIfChanged(impl_->scaleX, s);
    setIfChanged(impl_->scaleY, s);
}
void Node::setScaleX(float s) { setIfChanged(impl_->scaleX, s); }
void Node::setScaleY(float s) { setIfChanged(impl_->scaleY, s); }
float Node::getScale() const { return impl_->scaleX; }
float Node::getScaleX() const { return impl_->scaleX; }
float Node::getScaleY() const { return impl_->scaleY; }
void Node::setRotation(float deg) { setIfChanged(impl_->rotation, deg); }
float Node::getRotation() const { return impl_->rotation; }
void Node::setContentSize(const Size& s) { setIfChanged(impl_->contentSize, s); }
const Size& Node::getContentSize() const { return impl_->contentSize; }

// The anchor point lands on the position. With size 100x40, anchor (0.5, 0.5), position (200,
// 100), scale 2 and no rotation, a is (50, 20), tx is 200 - 100 = 100 and ty is 100 - 40 = 60, so
// the local point (50, 20) maps to (200, 100).
Mat3 Node::getNodeToParentTransform() const {
    const Impl& im = *impl_;
    Vec2 a{im.anchor.x * im.contentSize.width, im.anchor.y * im.contentSize.height};
    Vec2 pos = im.position;
    // This shift puts the node's origin at the position when it is neither scaled nor rotated,
    // while scaling and turning still happen about the anchor.
    if (im.ignoreAnchor) pos += a;
    float cs = 1, sn = 0;
    if (im.rotation != 0) {
        float r = im.rotation * kDegToRad;
        cs = std::cos(r);
        sn = std::sin(r);
    }
    // T(pos) * R(clockwise) * S * T(-a)
    Mat3 m;
    m.a = cs * im.scaleX;
    m.b = -sn * im.scaleX;
    m.c = sn * im.scaleY;
    m.d = cs * im.scaleY;
    m.tx = pos.x - (m.a * a.x + m.c * a.y);
    m.ty = pos.y - (m.b * a.x + m.d * a.y);
    return m;
}

Mat3 Node::getNodeToWorldTransform() const {
    Mat3 m = getNodeToParentTransform();
    // Each parent multiplies from the left, so a point goes through this node's transform first
    // and the root's last. Nothing is cached, so the result follows the latest setters.
    for (const Node* p = parent_; p; p = p->parent_) m = p->getNodeToParentTransform() * m;
    return m;
}

Rect Node::getBoundingBox() const {
    Mat3 m = getNodeToParentTransform();
    const Size& s = impl_->contentSize;
    // Rotation can make any corner the extreme one, so all four are compared. A 100x40 node
    // centred on (200, 100) and turned by 90 degrees gives a 40x100 box starting at (180, 50).
    Vec2 pts[4] = {m.apply({0, 0}), m.apply({s.width, 0}), m.apply({s.width, s.height}), m.apply({0, s.height})};
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (auto& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Vec2 Node::convertToNodeSpace(const Vec2& w) const { return getNodeToWorldTransform().inverse().apply(w); }
Vec2 Node::convertToWorldSpace(const Vec2& p) const { return getNodeToWorldTransform().apply(p); }

// --- appearance -------------------------------------------------------------------------
void Node::setVisible(bool v) { setIfChanged(impl_->visible, v); }
bool Node::isVisible() const { return impl_->visible; }
void Node::setOpacity(uint8_t o) { setIfChanged(impl_->opacity, o); }
uint8_t Node::getOpacity() const { return impl_->opacity; }
uint8_t Node::getDisplayedOpacity() const {
    float o = impl_->opacity;
    // The walk stops at the first ancestor that does not cascade, matching visit. The product
    // stays a float until the end: opacity 128 under a cascading parent at 128 gives 64.25,
    // returned as 64.
    for (const Node* p = parent_; p && p->impl_->cascadeOpacity; p = p->parent_) o *= p->impl_->opacity / 255.0f;
    return static_cast<uint8_t>(o + 0.5f);
}
Color3B Node::getDisplayedColor() const {
    float r = impl_->color.r, g = impl_->color.g, b = impl_->color.b;
    for (const Node* p = parent_; p && p->impl_->cascadeColor; p = p->parent_) {
        r *= p->impl_->color.r / 255.0f;
        g *= p->impl_->color.g / 255.0f;
        b *= p->impl_->color.b / 255.0f;
    }
    return {static_cast<uint8_t>(r + 0.5f), static_cast<uint8_t>(g + 0.5f), static_cast<uint8_t>(b + 0.5f)};
}
void Node::setColor(const Color3B& c) { setIfChanged(impl_->color, c); }
const Color3B& Node::getColor() const { return impl_->color; }
void Node::setCascadeOpacityEnabled(bool on) { setIfChanged(impl_->cascadeOpacity, on); }
void Node::setCascadeColorEnabled(bool on) { setIfChanged(impl_->cascadeColor, on); }

// --- life cycle -------------------------------------------------------------------------
void Node::onEnter() {
    // Set before the children enter, so a node added here during a child's onEnter enters at once
    // through addChild. The loop skips children that were removed or have already entered in the
    // meantime.
    impl_->running = true;
    auto kids = impl_->children;  // a child's onEnter may change the list
    for (auto& c : kids)
        if (c->parent_ == this && !c->impl_->running) c->onEnter();
}
void Node::onExit() {
    auto kids = impl_->children;
    for (auto& c : kids)
        if (c->parent_ == this && c->impl_->running) c->onExit();
    // Cleared last, so this node still counts as running while its children leave.
    impl_->running = false;
}
bool Node::isRunning() const { return impl_->running; }

void Node::cleanup() {
    stopAllActions();
    impl_->updateScheduled = false;
    if (impl_->listenerCount > 0) {
        Director::getInstance()->getEventDispatcher()->removeOwnListeners(this);
    }
    auto kids = impl_->children;
    for (auto& c : kids) c->cleanup();
}

void Node::scheduleUpdate() {
    impl_->updateScheduled = true;
    markAnimating();
}
void Node::unscheduleUpdate() { impl_->updateScheduled = false; }
void Node::update(float) {}

// --- actions ----------------------------------------------------------------------------
Action* Node::runAction(Ptr<Action> action) {
    if (!action) return nullptr;
    // stepActions passes over an action in the frame that started it: started in frame 10, it gets
    // its first step in frame 11. Clearing done_ lets a finished action run again.
    action->startFrame_ = backend_state::currentFrame();
    action->done_ = false;
    action->startWithTarget(this);
    impl_->actions.push_back(action);
    markAnimating();
    return action.get();
}
void Node::stopAllActions() {
    auto acts = std::move(impl_->actions);
    impl_->actions.clear();
    for (auto& a : acts) a->stop();
}
void Node::stopAction(Action* action) {
    auto& v = impl_->actions;
    auto it = std::find_if(v.begin(), v.end(), [&](const Ptr<Action>& p) { return p.get() == action; });
    if (it == v.end()) return;
    // The list may have held the last reference, and stop still needs the action after the erase.
    Ptr<Action> keep = *it;
    v.erase(it);
    keep->stop();
}
size_t Node::getNumberOfRunningActions() const { return impl_->actions.size(); }

bool NodeAccess::stepActions(Node* n, double dt, uint64_t frame) {
    auto& im = *n->impl_;
    if (im.actions.empty()) return false;
    Ptr<Node> keepNode(n);
    // A step can start or stop actions on this same node, so the loop runs over a copy and checks
    // each entry against the live list.
    auto snapshot = im.actions;
    for (auto& a : snapshot) {
        // A step may take the node out of the running scene; the remaining actions then do not
        // advance in this pass.
        if (!im.running) break;
        auto& v = im.actions;
        if (std::find(v.begin(), v.end(), a) == v.end()) continue;  // stopped meanwhile
        if (a->startFrame_ >= frame) continue;                      // started this frame
        a->step(dt);
        if (a->isDone()) {
            // Searched again because the step may have changed the list. An action no longer in it
            // was taken out by stopAction or stopAllActions, which stop it themselves.
            auto it = std::find(v.begin(), v.end(), a);
            if (it != v.end()) {
                v.erase(it);
                a->stop();
            }
        }
    }
    return im.running && !im.actions.empty();
}

void NodeAccess::collectRunning(Node* root, std::vector<Ptr<Node>>& out) {
    if (!root || !root->impl_->running) return;
    out.push_back(root);
    for (auto& c : root->impl_->children) collectRunning(c.get(), out);
}

// --- drawing ----------------------------------------------------------------------------
void Node::draw(Renderer&, const Mat3&, const Tint&) {}

void Node::visit(Renderer& r, const Mat3& parentTransform, const Tint& parentTint) {
    Impl& im = *impl_;
    if (!im.visible) return;
    // A node scaled to nothing covers no pixel, and neither do its children. Skipping it
    // also keeps it from splitting the batches of its neighbours (the board's flash
    // sprites rest at scale 0 between the cells).
    if (im.scaleX == 0.0f || im.scaleY == 0.0f) return;
    Mat3 m = parentTransform * getNodeToParentTransform();
    Tint t{parentTint.r * im.color.r / 255.0f, parentTint.g * im.color.g / 255.0f, parentTint.b * im.color.b / 255.0f,
           parentTint.a * im.opacity / 255.0f};
    // Colour and opacity reach the children only through a cascading parent.
    Tint childTint{im.cascadeColor ? t.r : 1.0f, im.cascadeColor ? t.g : 1.0f, im.cascadeColor ? t.b : 1.0f,
                   im.cascadeOpacity ? t.a : 1.0f};
    NodeAccess::sortChildren(this);
    // One index runs through both loops and relies on the sort above: children with negative z are
    // drawn behind the node, the rest in front. With z -1, 0 and 2, the order is -1, the node
    // itself, 0, 2.
    size_t i = 0;
    auto& kids = im.children;
    for (; i < kids.size() && kids[i]->impl_->z < 0; ++i) kids[i]->visit(r, m, childTint);
    draw(r, m, t);
    for (; i < kids.size(); ++i) kids[i]->visit(r, m, childTint);
}

// --- Scene, Layer, LayerColor -----------------------------------------------------------
Ptr<Scene> Scene::create() {
    Ptr<Scene> s(new Scene());
    return s->init() ? s : nullptr;
}
bool Scene::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    // Together with the centred anchor, this keeps the scene's origin at its position while
    // scaling and rotation work about its middle.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

Ptr<Layer> Layer::create() {
    Ptr<Layer> l(new Layer());
    return l->init() ? l : nullptr;
}
bool Layer::init() {
    setContentSize(Director::getInstance()->getVisibleSize());
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint({0.5f, 0.5f});
    return true;
}
void Layer::setKeyboardEnabled(bool enabled) {
    auto* d = Director::getInstance()->getEventDispatcher();
    if (!enabled) {
        d->removeKeyListenersOf(this);
        return;
    }
    // Dropping the old listener first keeps a repeated call from registering a second one, which
    // would deliver each key twice.
    d->removeKeyListenersOf(this);
    auto l = EventListenerKeyboard::create();
    l->onKeyPressed = [this](int code, Event* e) { onKeyPressed(code, e); };
    l->onKeyReleased = [this](int code, Event* e) { onKeyReleased(code, e); };
    d->addEventListenerWithSceneGraphPriority(l, this);
}
void Layer::onKeyPressed(int, Event*) {}
void Layer::onKeyReleased(int, Event*) {}

Ptr<LayerColor> LayerColor::create(const Color4B& color) {
    Size s = Director::getInstance()->getVisibleSize();
    return create(color, s.width, s.height);
}
Ptr<LayerColor> LayerColor::create(const Color4B& color, float w, float h) {
    Ptr<LayerColor> l(new LayerColor());
    return l->initWithColor(color, w, h) ? l : nullptr;
}
bool LayerColor::initWithColor(const Color4B& color, float w, float h) {
    if (!Layer::init()) return false;
    // Replaces the visible size that Layer::init has just set, so it must come after that call.
    setContentSize(Size(w, h));
    setColor({color.r, color.g, color.b});
    // The colour's alpha becomes the node's opacity, so a later setOpacity replaces it, and draw
    // gets it back through the tint.
    setOpacity(color.a);
    return true;
}
void LayerColor::draw(Renderer& r, const Mat3& m, const Tint& t) {
    const Size& s = getContentSize();
    Color4B c = tintToColor(t);
    Vertex q[4];
    // The corners are transformed here, so a scaled or rotated layer draws correctly as one quad.
    // It has no texture, so the texture coordinates stay 0.
    Vec2 p[4] = {m.apply({0, s.height}), m.apply({s.width, s.height}), m.apply({s.width, 0}), m.apply({0, 0})};
    for (int i = 0; i < 4; ++i) q[i] = Vertex{p[i].x, p[i].y, c, 0, 0};
    r.addQuad(nullptr, BlendMode::Alpha, q);
}

}  // namespace dv
