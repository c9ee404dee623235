// Touches on the overlays of the match scene: the grey score bar and the mini map are drawn
// over the board and take the touches that land on them, so the board never acts on a
// cell hidden beneath them, while the same tap beside them still plays.
#include <cmath>

#include "GameFixture.h"
#include "Layers/MiniMapLayer.h"

namespace game_test {
namespace {

// Level 4: one white piece at the centre, (10, 10), of the 21 x 21 board.
constexpr const char* kCentrePiece = R"(
                  . . . . . . . . . . .
                 . . . . . . . . . . . .
                . . . . . . . . . . . . .
               . . . . . . . . . . . . . .
              . . . . . . . . . . . . . . .
             . . . . . . . . . . . . . . . .
            . . . . . . . . . . . . . . . . .
           . . . . . . . . . . . . . . . . . .
          . . . . . . . . . . . . . . . . . . .
         . . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . w . . . . . . . . . .
         . . . . . . . . . . . . . . . . . . . .
          . . . . . . . . . . . . . . . . . . .
           . . . . . . . . . . . . . . . . . .
            . . . . . . . . . . . . . . . . .
             . . . . . . . . . . . . . . . .
              . . . . . . . . . . . . . . .
               . . . . . . . . . . . . . .
                . . . . . . . . . . . . .
                 . . . . . . . . . . . .
                  . . . . . . . . . . .
    )";

class OverlayTouchTest : public GameTest {
protected:
    // Pans the board so that the centre of cell `index` lies at `at` on the screen (past
    // the pan bounds where need be: what counts is what lies beneath the overlay).
    static void bringCellTo(MainGameLayer* layer, int index, dv::Vec2 at) {
        layer->BaseLayer::setPosition(layer->getPosition() + (at - screenPoint(layer, index)));
    }
    static int cellUnder(MainGameLayer* layer, dv::Vec2 at) {
        const dv::Vec2 local = at - layer->getPosition();
        return grid()->indexFromPoint(local.x, local.y, layer->getScale());
    }
};

TEST_F(OverlayTouchTest, TheScoreBarAndTheMiniMapTakeTheirTouches) {
    MainGameLayer* layer = openMatchScene(4);
    ASSERT_NE(layer, nullptr);
    auto* map = match->getChildByName<MiniMapLayer>("maplayer");
    ASSERT_NE(map, nullptr);
    const float H = dv::Director::getInstance()->getVisibleSize().height;
    const dv::Vec2 mapCentre = map->getCenterMap();
    ASSERT_TRUE(map->coversPoint(mapCentre));

    struct Case {
        const char* where;
        dv::Vec2 at;
    };
    // The bar is the top 100 units (Quit sits on its left end); the map is lower right.
    for (const Case& c : {Case{"score bar, middle", {320, H - 50}}, Case{"score bar, right end", {620, H - 8}},
                          Case{"score bar, lower edge", {250, H - 98}}, Case{"mini map", mapCentre}}) {
        SCOPED_TRACE(c.where);
        setBoard(layer, kCentrePiece);
        layer->BaseLayer::setPosition(dv::Vec2(0, 0));
        const int piece = indexAt(10, 10);
        tapCell(layer, piece);
        ASSERT_EQ(layer->getSelectedIndex(), piece);

        // A target of the selected piece, panned under the overlay: the tap moves nothing.
        const int target = indexAt(10, 11);
        bringCellTo(layer, target, c.at);
        ASSERT_EQ(cellUnder(layer, c.at), target) << "the board would act on this tap";
        tap(c.at);
        frames(2);
        EXPECT_EQ(grid()->getValueAtIndex(target), cell::kEmpty);
        EXPECT_EQ(grid()->getValueAtIndex(piece), cell::kPlayer);
        EXPECT_EQ(layer->getSelectedIndex(), piece);
        EXPECT_TRUE(layer->isPlayerTurn());

        // A white piece hidden there is not selected either.
        setCell(layer, target, cell::kPlayer);
        tap(c.at);
        EXPECT_EQ(layer->getSelectedIndex(), piece);

        // A drag that begins on the overlay does not pan the board.
        const dv::Vec2 before = layer->getPosition();
        drag(c.at, c.at + dv::Vec2(-60, -60), 6);
        EXPECT_EQ(layer->getPosition(), before);
    }

    // Beside the overlays the same board plays: the target just below the bar is taken.
    setBoard(layer, kCentrePiece);
    layer->BaseLayer::setPosition(dv::Vec2(0, 0));
    const int piece = indexAt(10, 10);
    tapCell(layer, piece);
    const int target = indexAt(10, 11);
    const dv::Vec2 below(320, H - 130);
    bringCellTo(layer, target, below);
    ASSERT_FALSE(map->coversPoint(below));
    tap(below);
    EXPECT_EQ(grid()->getValueAtIndex(target), cell::kPlayer) << "a copy to the target";
}

// The mouse wheel over the bar or the map zooms nothing (the overlay takes the step, as it
// takes a touch); beside them it zooms the board about the pointer.
TEST_F(OverlayTouchTest, TheScoreBarAndTheMiniMapTakeTheWheel) {
    MainGameLayer* layer = openMatchScene(4);
    ASSERT_NE(layer, nullptr);
    auto* map = match->getChildByName<MiniMapLayer>("maplayer");
    ASSERT_NE(map, nullptr);
    const float H = dv::Director::getInstance()->getVisibleSize().height;
    struct Case {
        const char* where;
        dv::Vec2 at;
        bool zooms;
    };
    for (const Case& c : {Case{"score bar", {320, H - 50}, false}, Case{"score bar, lower edge", {250, H - 99}, false},
                          Case{"mini map", map->getCenterMap(), false}, Case{"the board", {320, H / 2}, true},
                          Case{"just below the bar", {320, H - 102}, true}}) {
        SCOPED_TRACE(c.where);
        layer->setScale(1.0f);
        const dv::Vec2 before = layer->getPosition();
        dv::input::wheel(c.at, 3);
        frames(1);
        if (c.zooms) {
            EXPECT_GT(layer->getScale(), 1.0f);
        } else {
            EXPECT_EQ(layer->getScale(), 1.0f);
            EXPECT_EQ(layer->getPosition(), before);
        }
    }
}

// A touch that begins on the board may end on the bar and still act: on the cell it
// pressed. Small moves drag the board along, so that cell stays under the finger; when the
// pan limit holds the board still, a touch that creeps onto the bar in moves too small to
// drag still acts on the cell it pressed, never on one hidden beneath the bar.
TEST_F(OverlayTouchTest, ATouchFromTheBoardActsOnTheCellItPressed) {
    MainGameLayer* layer = openMatchScene(4);
    ASSERT_NE(layer, nullptr);
    const float H = dv::Director::getInstance()->getVisibleSize().height;
    struct Case {
        const char* name;
        bool heldByPanLimit;  // the board at its upper pan limit: moving up drags nothing
        float endY;           // where the touch is released (it begins at H - 101)
    };
    for (const Case& c : {Case{"released 1.5 above the bar's edge", false, H - 99.5f},
                          Case{"crept far onto the bar, the board held", true, H - 40}}) {
        SCOPED_TRACE(c.name);
        clearBoard(layer);
        layer->setScale(1.0f);
        layer->setPosition(layer->getPosition() + dv::Vec2(0, c.heldByPanLimit ? 10000.0f : 0.0f));
        const dv::Vec2 from(320, H - 101), to(320, c.endY);
        const int pressed = cellUnder(layer, from);
        ASSERT_NE(pressed, -1);
        const int beneath = cellUnder(layer, to);
        if (c.heldByPanLimit) {
            ASSERT_NE(beneath, -1);
            ASSERT_NE(beneath, pressed) << "no other cell beneath the bar";
            setCell(layer, beneath, cell::kPlayer);
        }
        setCell(layer, pressed, cell::kPlayer);
        const dv::Vec2 start = layer->getPosition();
        const int steps = static_cast<int>(std::ceil((to.y - from.y) / 1.5f));
        drag(from, to, steps);  // every move below the 2-point slop: a tap
        if (c.heldByPanLimit) {
            EXPECT_EQ(layer->getPosition(), start) << "the board was not held";
        } else {
            EXPECT_NE(layer->getPosition(), start) << "the board did not follow";
        }
        EXPECT_EQ(layer->getSelectedIndex(), pressed);
    }
}

}  // namespace
}  // namespace game_test
