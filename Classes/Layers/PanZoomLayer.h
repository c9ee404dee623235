// PanZoomLayer.h — a layer that follows touches: one finger drags it, two fingers zoom it
// about the point between them, the mouse wheel zooms it about the pointer, and a touch
// that neither moved by more than 2 points nor took part in a pinch is reported as a tap
// through didTouchAtPoint, at the point of the content it pressed (where the content lies
// now): small moves drag the content along, so that is the point under the finger unless
// the pan limits held the content still, and then it is still the point the player pressed
// on, never one the finger crept to, under an overlay.
//
// The layer scales about its lower-left corner (anchor (0, 0)). Once it is given the size
// of its content (setPanBounds) and the x of the content's left corner (setXCornerMoving),
// its position is limited so that the centre of the screen stays over the content: see
// setPosition. Before that it moves freely. Its scale is limited to [minScale, maxScale] =
// [0.4, 2.0]. A scale or a position that is not a number (a pinch with coordinates near
// the float's limits divides infinities) leaves the layer as it is, and an infinite one
// is held by the limits, so the layer's scale and position are always finite. The layer
// knows nothing of what it shows.
#pragma once

#include <optional>
#include <vector>

#include "Layers/BaseLayer.h"
#include "dv/Event.h"

class PanZoomLayer : public BaseLayer {
public:
    static constexpr float kMinScale = 0.4f;
    static constexpr float kMaxScale = 2.0f;
    static constexpr float kTapSlop = 2.0f;           // points per move event
    static constexpr float kWheelZoomPerStep = 1.1f;  // scale factor of one wheel step

    static dv::Ptr<PanZoomLayer> create();
    ~PanZoomLayer() override;

    // Clamps to [minScale, maxScale] (maxScale wins when the limits cross); NaN: unchanged.
    void setScale(float scale) override;
    void onEnter() override;
    void onExit() override;
    bool init() override;

    virtual void onTouchesBegan(const std::vector<dv::Touch*>& touches, dv::Event* event);
    virtual void onTouchesMoved(const std::vector<dv::Touch*>& touches, dv::Event* event);
    virtual void onTouchesEnded(const std::vector<dv::Touch*>& touches, dv::Event* event);
    virtual void onTouchesCancelled(const std::vector<dv::Touch*>& touches, dv::Event* event);

    // The limited position setter (keeps the screen centre over the content, when bounded).
    void setPosition(const dv::Vec2& position) override;
    using dv::Node::setPosition;

    // A tap on the content at `point` (scene coordinates). Nothing here.
    virtual void didTouchAtPoint(dv::Vec2 point);

    // Desktop: `steps` wheel steps at `location` (scene coordinates); positive zooms in.
    // The content under the pointer stays under it (as far as the pan limits allow).
    void onMouseWheel(dv::Vec2 location, float steps);

    // The unscaled size of the content the screen centre is kept over.
    void setPanBounds(dv::Size contentSize) { panBounds = contentSize; }
    void setXCornerMoving(float x) { xCornerMoving = x; }
    float getXCornerMoving() const { return xCornerMoving; }
    size_t getActiveTouchCount() const { return activeTouches.size(); }

protected:
    // A followed touch: its id and its current and previous scene locations. The layer keeps
    // its own copy, so it never holds on to the dispatcher's touch objects.
    struct TrackedTouch {
        int id = 0;
        dv::Vec2 location;
        dv::Vec2 previous;
        dv::Vec2 pressed;  // where it began, in the layer's own coordinates
        void resetPreviousLocation() { previous = location; }
    };

    std::vector<TrackedTouch> activeTouches;  // in the order they began
    bool touchMoved = false;
    float minScale = kMinScale;
    float maxScale = kMaxScale;
    float xCornerMoving = 0.0f;
    std::optional<dv::Size> panBounds;  // none: the position is not limited

private:
    TrackedTouch* findTracked(int id);
    dv::Ptr<dv::EventListenerTouchAllAtOnce> touchListener;
    dv::Ptr<dv::EventListenerMouseWheel> wheelListener;
};
