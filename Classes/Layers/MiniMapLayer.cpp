/*
 * Builds a scaled-down copy of the board once and then moves a single marker over it. create picks
 * the board and runs init, which sets the scale, has setupGameGrid place the hexagons and the
 * marker, and then positions the layer from the board's extent. The box gathered around the cells
 * on the way later decides, through coversPoint, which touches and wheel steps the map takes. The
 * hit methods share the one marker and do nothing if it could not be made.
 */
#include "Layers/MiniMapLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "GameGridController.h"
#include "Layers/HexaDrawNode.h"
#include "dv/Action.h"
#include "dv/Director.h"
#include "dv/Event.h"

namespace {

constexpr double kMapWidthShare = 0.2;  // of the visible width, taken in double precision
constexpr float kRightMargin = 10.0f;
constexpr float kBottomRowY = 30.0f;
constexpr dv::Color4F kMarkerFill{0, 0, 0, 1};

}  // namespace

dv::Ptr<MiniMapLayer> MiniMapLayer::create(const GameGridController* board) {
    auto layer = dv::make<MiniMapLayer>();
    layer->board = board != nullptr ? board : GameGridController::getInstance();
    if (!layer->init()) return nullptr;
    return layer;
}

MiniMapLayer::~MiniMapLayer() = default;

dv::Vec2 MiniMapLayer::cellCentre(int index) const {
    const BoardPoint p = board->pointFromIndex(index);
    const BoardPoint corner = board->getCornerPos();
    return {p.x - corner.x, p.y - corner.y};
}

bool MiniMapLayer::init() {
    if (!BaseLayer::init()) return false;

    if (board == nullptr) board = GameGridController::getInstance();
    const BoardExtent extent = board->getBoardExtent();
    const float mapW = extent.width;
    const float mapH = extent.height;
    const float W = visibleWidth;
    const float H = visibleHeight;

    // 0.2 W is formed in double precision and rounded once to float: a float 0.2 would be
    // off by one unit in the last place for many widths.
    const float share = static_cast<float>(kMapWidthShare * static_cast<double>(W));
    // A board of no (or no finite) extent keeps the unit scale: the scale and the
    // position below are always finite.
    const float fitted = mapW > 0.0f ? share / mapW : 1.0f;
    // An infinite mapW passes the test above and gives 0, which the second condition turns into 1.
    // With W = 1000 and mapW = 2000, share is 200 and s is 0.1.
    const float s = std::isfinite(fitted) && fitted > 0.0f ? fitted : 1.0f;
    setScale(s);

    // Must follow setScale, because the marker's radius is divided by the scale in force here.
    setupGameGrid();

    const BoardPoint corner = board->getCornerPos();
    const dv::Vec2 p(extent.leftCorner.x - corner.x, extent.leftCorner.y - corner.y);
    mapOffset = dv::Vec2(-p.x - mapW / 2 - (mapW - W), H - mapH) * (s / 2);
    const dv::Vec2 base(W / 2 - mapW * s / 2 - kRightMargin, mapH * s / 2 - H / 2 + kBottomRowY);
    // With W = 1000, H = 600, a 2000 by 1500 extent and p = (0, 0), mapOffset is (-100, -45), base
    // is (390, -195) and the position becomes (290, -240).
    setPosition(mapOffset + base);

    auto touches = dv::EventListenerTouchOneByOne::create();
    touches->setSwallowTouches(true);
    touches->onTouchBegan = [this](dv::Touch* touch, dv::Event*) { return coversPoint(touch->getLocation()); };
    auto wheel = dv::EventListenerMouseWheel::create();  // the board does not zoom under the map
    wheel->setSwallowWheel(true);
    wheel->covers = [this](dv::Vec2 scenePoint) { return coversPoint(scenePoint); };
    auto* dispatcher = dv::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(touches, this);
    dispatcher->addEventListenerWithSceneGraphPriority(wheel, this);
    return true;
}

// Edges count as inside, and so do gaps between the hexagons, since the test is against one box. A
// hidden map or one without cells covers nothing.
bool MiniMapLayer::coversPoint(dv::Vec2 scenePoint) const {
    if (cellsMin.x > cellsMax.x || !isVisible()) return false;
    const dv::Vec2 local = convertToNodeSpace(scenePoint);
    return local.x >= cellsMin.x && local.x <= cellsMax.x && local.y >= cellsMin.y && local.y <= cellsMax.y;
}

void MiniMapLayer::setupGameGrid() {
    const int cellCount = board->getRow() * board->getColumn();
    char name[24];
    cellsMin = dv::Vec2(1.0f, 1.0f);  // empty until a cell is placed
    cellsMax = dv::Vec2(0.0f, 0.0f);
    for (int i = 0; i < cellCount; ++i) {
        if (board->getValueAtIndex(i) == cell::kOutside) continue;
        const dv::Vec2 centre = cellCentre(i);
        if (cellsMin.x > cellsMax.x) {
            cellsMin = cellsMax = centre;
        } else {
            cellsMin = dv::Vec2(std::min(cellsMin.x, centre.x), std::min(cellsMin.y, centre.y));
            cellsMax = dv::Vec2(std::max(cellsMax.x, centre.x), std::max(cellsMax.y, centre.y));
        }
        auto node = HexaDrawNode::create(centre, kCellRadius, true);
        if (!node) continue;
        std::snprintf(name, sizeof name, "hex%d", i);
        addChild(node, 0, name);
    }

    // Only a box with cells is padded: growing the empty one would turn 1 > 0 into -43 < 44 and
    // make it cover points. A lone cell at (100, 50) gives 56 to 144 by 6 to 94.
    if (cellsMin.x <= cellsMax.x) {
        cellsMin = cellsMin - dv::Vec2(kCellRadius, kCellRadius);
        cellsMax = cellsMax + dv::Vec2(kCellRadius, kCellRadius);
    }

    const float s = getScale();
    // Dividing by the scale cancels the layer's own: at 0.1 the radius is 100 here and 10 once
    // scaled.
    hitMarker = HexaDrawNode::create(dv::Vec2(0, 0), kMarkerScreenRadius / s, kMarkerFill);
    if (hitMarker) {
        addChild(hitMarker);
        hitMarker->setVisible(false);
    }
}

// Taking mapOffset off the position leaves the base from init. With the numbers given there the
// result is (390 + 480, -195 + 290) = (870, 95).
dv::Vec2 MiniMapLayer::getCenterMap() const {
    return getPosition() - mapOffset + dv::Vec2(visibleWidth / 2 - 20, visibleHeight / 2 - 10);
}

void MiniMapLayer::showHitAt(int index) {
    if (!hitMarker) return;
    hitMarker->stopAllActions();
    hitMarker->updatePosition(cellCentre(index));
    hitMarker->setVisible(true);
}

void MiniMapLayer::hideHit() {
    if (!hitMarker) return;
    // Stopped first, since a blink left running would go on switching the marker's visibility.
    hitMarker->stopAllActions();
    hitMarker->setVisible(false);
}

void MiniMapLayer::hitAtIndex(int index) {
    if (!hitMarker) return;
    // A blink still running from the last hit is dropped before the next one starts.
    hitMarker->stopAllActions();
    hitMarker->updatePosition(cellCentre(index));
    hitMarker->setVisible(true);
    hitMarker->runAction(dv::Blink::create(kMarkerBlinkSeconds, kMarkerBlinks));
}
