#include "Layers/MiniMapLayer.h"

#include <cstdio>

#include "GameGridController.h"
#include "Layers/HexaDrawNode.h"
#include "dv/Action.h"

namespace {

constexpr double kMapWidthShare = 0.2;  // of the visible width, taken in double precision
constexpr float kRightMargin = 10.0f;
constexpr float kBottomRowY = 30.0f;
constexpr dv::Color4F kMarkerFill{0, 0, 0, 1};

dv::Vec2 toVec(BoardPoint p) { return {p.x, p.y}; }

}  // namespace

dv::Ptr<MiniMapLayer> MiniMapLayer::create() {
    auto layer = dv::make<MiniMapLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

MiniMapLayer::~MiniMapLayer() = default;

bool MiniMapLayer::init() {
    if (!BaseLayer::init()) return false;

    const GameGridController* board = GameGridController::getInstance();
    const int columns = board->getColumn();
    const int rows = board->getRow();
    const BoardSize cell = board->getGridSize();
    const float mapW = static_cast<float>(columns) * cell.width;
    const float mapH = static_cast<float>(rows) * cell.height * 3 / 4;
    const float W = visibleWidth;
    const float H = visibleHeight;

    // 0.2 W is formed in double precision and rounded once to float: a float 0.2 would be
    // off by one unit in the last place for many widths.
    const float share = static_cast<float>(kMapWidthShare * static_cast<double>(W));
    const float s = mapW > 0.0f ? share / mapW : 1.0f;
    setScale(s);

    setupGameGrid();

    const dv::Vec2 p = toVec(board->pointFromIndex((rows / 2) * columns));
    mapOffset = dv::Vec2(-p.x - mapW / 2 - (mapW - W), H - mapH) * (s / 2);
    const dv::Vec2 base(W / 2 - mapW * s / 2 - kRightMargin, mapH * s / 2 - H / 2 + kBottomRowY);
    setPosition(mapOffset + base);
    return true;
}

void MiniMapLayer::setupGameGrid() {
    const GameGridController* board = GameGridController::getInstance();
    const int cellCount = board->getRow() * board->getColumn();
    char name[24];
    for (int i = 0; i < cellCount; ++i) {
        const BoardPoint p = board->pointFromIndex(i);
        if (p.x == 0.0f && p.y == 0.0f) continue;
        auto node = HexaDrawNode::create(toVec(p), kCellRadius, true);
        if (!node) continue;
        std::snprintf(name, sizeof name, "hex%d", i);
        addChild(node, 0, name);
    }

    const float s = getScale();
    hitMarker = HexaDrawNode::create(dv::Vec2(0, 0), kMarkerScreenRadius / s, kMarkerFill);
    if (hitMarker) {
        addChild(hitMarker);
        hitMarker->setVisible(false);
    }
}

dv::Vec2 MiniMapLayer::getCenterMap() const {
    return getPosition() - mapOffset + dv::Vec2(visibleWidth / 2 - 20, visibleHeight / 2 - 10);
}

void MiniMapLayer::hitAtIndex(int index) {
    if (!hitMarker) return;
    // A blink still running from the last hit is dropped before the next one starts.
    hitMarker->stopAllActions();
    hitMarker->updatePosition(toVec(GameGridController::getInstance()->pointFromIndex(index)));
    hitMarker->setVisible(true);
    hitMarker->runAction(dv::Blink::create(kMarkerBlinkSeconds, kMarkerBlinks));
}
