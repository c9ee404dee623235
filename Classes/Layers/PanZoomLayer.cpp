/*
 * Turns touch and wheel events into changes of the layer's position and scale. Listeners exist
 * from onEnter to onExit and feed the touch handlers, which keep their own list of followed
 * fingers: one finger pans, two also scale, and a lift without notable movement becomes a tap.
 * Drag, pinch and wheel all go through the overridden setScale and setPosition, so the limits
 * apply to each. The scale is set before the position, because the pan limits are computed from
 * the scale in force.
 */
#include "Layers/PanZoomLayer.h"

#include <cmath>

#include "dv/Director.h"

namespace {

dv::EventDispatcher* dispatcher() { return dv::Director::getInstance()->getEventDispatcher(); }

dv::Vec2 midpoint(dv::Vec2 a, dv::Vec2 b) { return (a + b) * 0.5f; }

// `p` where both its coordinates are finite, else `fallback` for the one that is not.
dv::Vec2 finiteOr(dv::Vec2 p, dv::Vec2 fallback) {
    return {std::isfinite(p.x) ? p.x : fallback.x, std::isfinite(p.y) ? p.y : fallback.y};
}

}  // namespace

dv::Ptr<PanZoomLayer> PanZoomLayer::create() {
    auto layer = dv::make<PanZoomLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

PanZoomLayer::~PanZoomLayer() = default;

bool PanZoomLayer::init() {
    if (!BaseLayer::init()) return false;
    setAnchorPoint(dv::Vec2(0, 0));
    activeTouches.clear();
    activeTouches.reserve(4);
    minScale = kMinScale;
    maxScale = kMaxScale;
    xCornerMoving = 0.0f;
    return true;
}

void PanZoomLayer::onEnter() {
    BaseLayer::onEnter();
    // A layer that enters again gets fresh listeners rather than a second set.
    if (touchListener) dispatcher()->removeEventListener(touchListener.get());
    if (wheelListener) dispatcher()->removeEventListener(wheelListener.get());

    touchListener = dv::EventListenerTouchAllAtOnce::create();
    touchListener->onTouchesBegan = [this](const std::vector<dv::Touch*>& t, dv::Event* e) { onTouchesBegan(t, e); };
    touchListener->onTouchesMoved = [this](const std::vector<dv::Touch*>& t, dv::Event* e) { onTouchesMoved(t, e); };
    touchListener->onTouchesEnded = [this](const std::vector<dv::Touch*>& t, dv::Event* e) { onTouchesEnded(t, e); };
    touchListener->onTouchesCancelled = [this](const std::vector<dv::Touch*>& t, dv::Event* e) {
        onTouchesCancelled(t, e);
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(touchListener, this);

    wheelListener = dv::EventListenerMouseWheel::create();
    wheelListener->onWheel = [this](dv::Vec2 location, float steps) { onMouseWheel(location, steps); };
    dispatcher()->addEventListenerWithSceneGraphPriority(wheelListener, this);
}

// The list is emptied because, with the listener gone, the lifts of these fingers are no longer
// reported; one left over would make the next single finger look like a pinch.
void PanZoomLayer::onExit() {
    BaseLayer::onExit();
    if (touchListener) dispatcher()->removeEventListener(touchListener.get());
    if (wheelListener) dispatcher()->removeEventListener(wheelListener.get());
    touchListener.reset();
    wheelListener.reset();
    activeTouches.clear();
}

PanZoomLayer::TrackedTouch* PanZoomLayer::findTracked(int id) {
    for (auto& tracked : activeTouches) {
        if (tracked.id == id) return &tracked;
    }
    return nullptr;
}

void PanZoomLayer::onTouchesBegan(const std::vector<dv::Touch*>& touches, dv::Event*) {
    touchMoved = false;
    for (dv::Touch* touch : touches) {
        if (touch == nullptr || findTracked(touch->getId()) != nullptr) continue;
        TrackedTouch tracked;
        tracked.id = touch->getId();
        tracked.location = touch->getLocation();
        tracked.pressed = convertToNodeSpace(tracked.location);
        tracked.resetPreviousLocation();
        activeTouches.push_back(tracked);
        // Checked after the push: three new fingers on an empty list add two, while an event
        // arriving with two already followed still adds one. Moves read just the first two
        // entries.
        if (activeTouches.size() > 1) break;
    }
    for (auto& tracked : activeTouches) tracked.resetPreviousLocation();
}

void PanZoomLayer::onTouchesMoved(const std::vector<dv::Touch*>& touches, dv::Event*) {
    // Each followed touch moves from where it was to where the event puts it; a finger
    // that is not part of this event has not moved.
    for (auto& tracked : activeTouches) tracked.resetPreviousLocation();
    for (dv::Touch* touch : touches) {
        if (touch == nullptr) continue;
        if (TrackedTouch* tracked = findTracked(touch->getId())) tracked->location = touch->getLocation();
    }

    if (activeTouches.size() == 1) {
        const dv::Vec2 delta = activeTouches[0].location - activeTouches[0].previous;
        // The slop is measured per event, not in total, and a step of exactly 2 points still
        // allows a tap. The layer pans either way.
        if (std::fabs(delta.x) > kTapSlop || std::fabs(delta.y) > kTapSlop) touchMoved = true;
        setPosition(getPosition() + delta);
        return;
    }
    if (activeTouches.size() < 2) return;

    const dv::Vec2 c0 = activeTouches[0].location;
    const dv::Vec2 c1 = activeTouches[1].location;
    const dv::Vec2 p0 = activeTouches[0].previous;
    const dv::Vec2 p1 = activeTouches[1].previous;
    const dv::Vec2 cm = midpoint(c0, c1);
    const dv::Vec2 pm = midpoint(p0, p1);

    const float oldScale = getScale();
    const float previousGap = p0.distance(p1);
    // Fingers going from 100 to 150 apart at scale 1 ask for 1.5. Coinciding fingers give no
    // ratio, so the scale is then left alone.
    if (previousGap > 0.0f) setScale(oldScale * c0.distance(c1) / previousGap);
    // Read back, as the limits may have cut the request: asking for 3 under the default limits
    // gives 2.
    const float newScale = getScale();
    if (newScale != oldScale) {
        const dv::Vec2 local = convertToNodeSpace(cm);
        setPosition(getPosition() - local * (newScale - oldScale));
    }
    if (cm != pm) setPosition(getPosition() + (cm - pm));
}

void PanZoomLayer::onTouchesEnded(const std::vector<dv::Touch*>& touches, dv::Event*) {
    // Runs before the erase below, while the finger's pressed point is still on record. A lift
    // with two followed fingers is no tap.
    if (!touchMoved && activeTouches.size() == 1 && touches.size() == 1 && touches[0] != nullptr) {
        const TrackedTouch* tracked = findTracked(touches[0]->getId());
        didTouchAtPoint(tracked != nullptr ? convertToWorldSpace(tracked->pressed) : touches[0]->getLocation());
    }
    // Keeps the second finger of a pinch from tapping: the first lift sees two followed fingers,
    // and the next finds this flag set unless a new touch has begun since.
    touchMoved = true;
    for (dv::Touch* touch : touches) {
        if (touch == nullptr) continue;
        const int id = touch->getId();
        // Order is kept, so a remaining finger moves up to the front and goes on as a drag.
        std::erase_if(activeTouches, [id](const TrackedTouch& tracked) { return tracked.id == id; });
    }
}

void PanZoomLayer::onTouchesCancelled(const std::vector<dv::Touch*>&, dv::Event*) { activeTouches.clear(); }

void PanZoomLayer::setPosition(const dv::Vec2& position) {
    // Touches far off the screen (finite, but near the float's limits) make differences of
    // infinities: a coordinate that is not a number keeps where the layer is.
    const dv::Vec2 current = getPosition();
    const dv::Vec2 asked(std::isnan(position.x) ? current.x : position.x,
                         std::isnan(position.y) ? current.y : position.y);
    if (!panBounds) {
        BaseLayer::setPosition(finiteOr(asked, current));
        return;
    }
    const float halfW = halfVisibleWidth;
    const float halfH = halfVisibleHeight;
    const float s = getScale();
    const float c = xCornerMoving * s;
    const float boardW = panBounds->width * s;
    const float boardH = panBounds->height * s;

    dv::Vec2 p = asked;
    // The content's left edge may not pass the screen centre, nor its right edge fall short of it.
    // With halfW = 400, width 1000, xCornerMoving -50 and scale 1, x is held between -550 and 450.
    // The vertical limits have no corner offset.
    if (p.x + c > halfW) p.x = halfW - c;
    if (p.y > halfH) p.y = halfH;
    if (p.x + boardW + c < halfW) p.x = halfW - boardW - c;
    if (p.y + boardH < halfH) p.y = halfH - boardH;
    BaseLayer::setPosition(finiteOr(p, current));
}

void PanZoomLayer::setScale(float scale) {
    if (std::isnan(scale)) return;  // a pinch of infinite spans: the zoom stays as it is
    float clamped = scale;
    if (clamped < minScale) clamped = minScale;
    if (clamped > maxScale) clamped = maxScale;
    BaseLayer::setScale(clamped);
}

void PanZoomLayer::didTouchAtPoint(dv::Vec2) {}

void PanZoomLayer::onMouseWheel(dv::Vec2 location, float steps) {
    if (steps == 0.0f || !std::isfinite(steps)) return;
    const float oldScale = getScale();
    const dv::Vec2 local = convertToNodeSpace(location);
    setScale(oldScale * std::pow(kWheelZoomPerStep, steps));
    if (getScale() == oldScale) return;
    // The content point under the pointer was noted before zooming, and the layer shifts back by
    // how far it has strayed. At position (0, 0), pointer x 150 and scale 1 to 1.1, it lands at
    // 165, so the layer moves by -15.
    const dv::Vec2 moved = convertToWorldSpace(local);
    setPosition(getPosition() + (location - moved));
}
