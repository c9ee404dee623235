// MiniMapLayer.h — a small fixed overview of the board in the lower-right corner of the
// match scene: every board cell as a pale hexagon ("hex%d"), the whole board one fifth of
// the screen width wide, and a black marker that blinks over the computer's last target.
#pragma once

#include "Layers/BaseLayer.h"

class HexaDrawNode;

class MiniMapLayer : public BaseLayer {
public:
    static constexpr float kCellRadius = 44.0f;
    static constexpr float kMarkerScreenRadius = 10.0f;
    static constexpr float kMarkerBlinkSeconds = 1.0f;
    static constexpr int kMarkerBlinks = 3;

    static dv::Ptr<MiniMapLayer> create();
    ~MiniMapLayer() override;

    // Scales and places the layer from the board of GameGridController and builds the
    // cells and the marker. False only when the layer base's init fails.
    bool init() override;
    void setupGameGrid();

    // Where the match scene shows its "+N" gain label, in the scene's coordinates.
    dv::Vec2 getCenterMap() const;
    // Moves the marker over the cell `index`, shows it and blinks it (1.0 s, 3 blinks).
    void hitAtIndex(int index);

    HexaDrawNode* getHitMarker() const { return hitMarker.get(); }

private:
    dv::Ptr<HexaDrawNode> hitMarker;  // also a child of the layer
    dv::Vec2 mapOffset;
};
