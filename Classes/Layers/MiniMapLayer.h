// MiniMapLayer.h — a small fixed overview of the board in the lower-right corner of the
// match scene: every board cell as a pale hexagon ("hex%d"), the whole board one fifth of
// the screen width wide, and a black marker that blinks over the computer's last target.
// The map is given the board it shows; it draws the cells about the board's own corner, so
// it does not depend on the corner position any other view has set.
#pragma once

#include "Layers/BaseLayer.h"

class GameGridController;
class HexaDrawNode;

class MiniMapLayer : public BaseLayer {
public:
    static constexpr float kCellRadius = 44.0f;
    static constexpr float kMarkerScreenRadius = 10.0f;
    static constexpr float kMarkerBlinkSeconds = 1.0f;
    static constexpr int kMarkerBlinks = 3;

    // `board` (not owned, outlives the layer); null means the process-wide instance.
    static dv::Ptr<MiniMapLayer> create(const GameGridController* board = nullptr);
    ~MiniMapLayer() override;

    // Scales and places the layer from its board and builds the cells and the marker. False only when the layer base's
    // init fails.
    bool init() override;
    void setupGameGrid();

    // Where the match scene shows its "+N" gain label, in the scene's coordinates.
    dv::Vec2 getCenterMap() const;
    // Moves the marker over the cell `index`, shows it and blinks it (1.0 s, 3 blinks).
    void hitAtIndex(int index);
    // The marker over the cell `index` as a finished blink leaves it: shown, at rest (a
    // resumed match shows the computer's last target so).
    void showHitAt(int index);
    // No marker (a match taken back to before the computer's first answer).
    void hideHit();

    HexaDrawNode* getHitMarker() const { return hitMarker.get(); }

    // True when `scenePoint` lies on the map: the rectangle around its cells. The map takes
    // every touch that begins there and every wheel step there (swallowing listeners), so
    // the board below never acts on a tap or a drag that lands on the map, nor zooms.
    bool coversPoint(dv::Vec2 scenePoint) const;

private:
    dv::Vec2 cellCentre(int index) const;  // about the board's own corner

    const GameGridController* board = nullptr;
    dv::Ptr<HexaDrawNode> hitMarker;  // also a child of the layer
    dv::Vec2 mapOffset;
    dv::Vec2 cellsMin, cellsMax;  // the cells' extent in the layer's own coordinates
};
