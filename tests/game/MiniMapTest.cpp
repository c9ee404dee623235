// The mini map: its size and place on the screen, its cells, the gain-label point and the
// hit marker.
#include <cstdio>

#include "GameFixture.h"
#include "Layers/HexaDrawNode.h"
#include "Layers/MiniMapLayer.h"

namespace game_test {
namespace {

class MiniMapTest : public GameTest {
protected:
    // A map of the board model's instance, loaded empty for `level` with its corner at
    // `corner` (the board layer puts it at (0, 0); the map must not depend on that).
    MiniMapLayer* makeMap(int level, BoardPoint corner = {0, 0}) {
        grid()->loadEmptyBoard(level);
        grid()->setCornerPos(corner);
        return showMap(MiniMapLayer::create());
    }
    MiniMapLayer* showMap(dv::Ptr<MiniMapLayer> map) {
        auto scene = dv::Scene::create();
        EXPECT_NE(map, nullptr);
        if (!map) return nullptr;
        MiniMapLayer* raw = map.get();
        scene->addChild(map, 0, "maplayer");
        show(scene);
        return raw;
    }
    static std::string cellName(int index) {
        char name[24];
        std::snprintf(name, sizeof name, "hex%d", index);
        return name;
    }
};

// One fifth of the screen width wide, the bottom row's centres 30 units above the bottom
// edge, the gain label 30 units plus half the map left of the right edge and 20 units
// plus half the map above the bottom, on every board and screen height.
TEST_F(MiniMapTest, Geometry) {
    struct Case {
        int level;
        int heightPx;
        BoardPoint corner{0, 0};
    };
    for (const Case c : {Case{1, 1136}, Case{2, 1136}, Case{3, 1136}, Case{4, 1136}, Case{1, 960}, Case{4, 960},
                         Case{2, 1136, {300, -70}}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", height " << c.heightPx << ", corner " << c.corner.x
                                        << "," << c.corner.y);
        restart(640, c.heightPx);
        MiniMapLayer* map = makeMap(c.level, c.corner);
        ASSERT_NE(map, nullptr);
        const int columns = grid()->getColumn(), rows = grid()->getRow();
        const float s = map->getScale();
        const float mapW = static_cast<float>(columns) * GameGridController::kCellWidth;
        const float mapH = static_cast<float>(rows) * 66.0f;
        EXPECT_NEAR(mapW * s, 128.0f, 1e-3f);

        int cells = 0;
        float minX = 1e9f, maxX = -1e9f;
        for (int i = 0; i < columns * rows; ++i) {
            auto* node = map->getChildByName<HexaDrawNode>(cellName(i));
            if (grid()->getValueAtIndex(i) == cell::kOutside) {
                EXPECT_EQ(node, nullptr) << i;
                continue;
            }
            ASSERT_NE(node, nullptr) << i;
            ++cells;
            EXPECT_FLOAT_EQ(node->radius, 39.6f);
            const dv::Vec2 onScreen = map->convertToWorldSpace(node->center);
            if (i / columns == 0) {
                EXPECT_NEAR(onScreen.y, 30.0f, 1e-3f) << i;
            }
            EXPECT_LT(onScreen.y, 30.0f + mapH * s) << i;
            minX = std::min(minX, onScreen.x);
            maxX = std::max(maxX, onScreen.x);
        }
        EXPECT_EQ(cells, grid()->countItems()[0]);
        EXPECT_LT(maxX, 640.0f);  // lower-right corner, inside the screen
        EXPECT_GT(minX, 640.0f - 128.0f - 30.0f);

        const dv::Vec2 gain = map->getCenterMap();
        EXPECT_NEAR(gain.x, 640.0f - 30.0f - mapW * s / 2, 1e-3f);
        EXPECT_NEAR(gain.y, mapH * s / 2 + 20.0f, 1e-3f);
    }
}

// The scale is a fifth of the visible width, formed in double precision and rounded once,
// over the board's width: on a 601-unit-wide screen a float fifth would differ.
TEST_F(MiniMapTest, ScaleTakesAFifthOfTheWidthInDoublePrecision) {
    dv::Director::getInstance()->getView()->setDesignResolutionSize(601, 1136, dv::ResolutionPolicy::FIXED_WIDTH);
    ASSERT_FLOAT_EQ(dv::Director::getInstance()->getVisibleSize().width, 601.0f);
    MiniMapLayer* map = makeMap(4);
    ASSERT_NE(map, nullptr);
    const float mapW = static_cast<float>(grid()->getColumn()) * GameGridController::kCellWidth;
    const float fifth = static_cast<float>(0.2 * 601.0);
    ASSERT_NE(fifth, static_cast<float>(static_cast<double>(0.2f) * 601.0));
    EXPECT_EQ(map->getScale(), fifth / mapW);
}

// The map shows the board it is given (here one of its own; the instance holds another).
TEST_F(MiniMapTest, MarkerBlinksOverTheLastHit) {
    grid()->loadEmptyBoard(4);
    GameGridController board;
    board.loadEmptyBoard(2);
    MiniMapLayer* map = showMap(MiniMapLayer::create(&board));
    ASSERT_NE(map, nullptr);
    EXPECT_NE(map->getChildByName(cellName(6 * 13 + 6)), nullptr);
    HexaDrawNode* marker = map->getHitMarker();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getParent(), map);
    EXPECT_FALSE(marker->isVisible());
    EXPECT_NEAR(marker->radius * map->getScale(), 10.0f, 1e-4f);
    EXPECT_EQ(marker->fillColor, (dv::Color4F{0, 0, 0, 1}));
    EXPECT_EQ(marker->borderColor.a, 0.0f);

    const int first = 6 * 13 + 6, second = 3 * 13 + 9;
    map->hitAtIndex(first);
    frames(20);
    map->hitAtIndex(second);
    const BoardPoint p = board.pointFromIndex(second);
    EXPECT_EQ(marker->center, dv::Vec2(p.x, p.y));
    EXPECT_EQ(marker->getNumberOfRunningActions(), 1u);
    frames(61);  // the 1.0 s blink is over; the marker stays
    EXPECT_TRUE(marker->isVisible());
    EXPECT_EQ(marker->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace game_test
