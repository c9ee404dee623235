// The pan and zoom layer: tap versus drag, pinches, the zoom and pan limits, the mouse
// wheel, and the touches it follows.
#include <cmath>

#include "GameFixture.h"
#include "Layers/PanZoomLayer.h"

namespace game_test {
namespace {

class TapRecorder : public PanZoomLayer {
public:
    static dv::Ptr<TapRecorder> create() {
        auto layer = dv::make<TapRecorder>();
        if (!layer->init()) return nullptr;
        return layer;
    }
    void didTouchAtPoint(dv::Vec2 point) override { taps.push_back(point); }
    void setLimits(float low, float high) {
        minScale = low;
        maxScale = high;
    }
    std::vector<dv::Vec2> taps;
};

// The layer is bounded by the extent of a 9 x 9 board of its own (the board model's
// instance is left empty): at scale 1 it is 685.89 wide and 594 high; the screen centre
// is (320, 568).
class PanZoomTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        grid()->loadEmptyBoard(4);  // a larger board the layer must not look at
        GameGridController board;
        board.loadEmptyBoard(1);
        const BoardExtent extent = board.getBoardExtent();
        auto scene = dv::Scene::create();
        auto made = TapRecorder::create();
        ASSERT_NE(made, nullptr);
        layer = made.get();
        layer->setPanBounds(dv::Size(extent.width, extent.height));
        scene->addChild(made);
        show(scene);
        layer->setPosition(dv::Vec2(0, 200));
    }
    static constexpr float kBoardW = 9 * GameGridController::kCellWidth;
    static constexpr float kBoardH = 9 * 66.0f;
    TapRecorder* layer = nullptr;
};

TEST_F(PanZoomTest, SmallMovesStillTapAndOneLargeMoveDrags) {
    struct Case {
        dv::Vec2 step;  // every move event
        int moves;
        dv::Vec2 last;  // one more move event at the end (zero: none)
        bool tap;
    };
    const Case cases[] = {
        {{2, 0}, 20, {0, 0}, true},  // 40 points in steps of 2
        {{0, -2}, 20, {0, 0}, true},   {{2, 2}, 10, {0, 0}, true},
        {{1, 0}, 5, {2.5f, 0}, false},  // one step of more than 2 points
        {{0, 0}, 0, {0, -3}, false},   {{-2, 1}, 8, {0, 2.01f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.step.x << "," << c.step.y << " x" << c.moves);
        layer->setPosition(dv::Vec2(0, 200));
        layer->taps.clear();
        dv::Vec2 at(300, 500);
        dv::input::touchDown(0, at);
        frames(1);
        for (int i = 0; i < c.moves; ++i) {
            at += c.step;
            dv::input::touchMove(0, at);
            frames(1);
        }
        if (c.last != dv::Vec2(0, 0)) {
            at += c.last;
            dv::input::touchMove(0, at);
            frames(1);
        }
        dv::input::touchUp(0, at);
        frames(1);
        ASSERT_EQ(layer->taps.size(), c.tap ? 1u : 0u);
        if (c.tap) {
            EXPECT_EQ(layer->taps[0], at);
        }
        // The layer followed every move, small or large.
        const dv::Vec2 moved = layer->getPosition() - dv::Vec2(0, 200);
        EXPECT_NEAR(moved.x, at.x - 300, 1e-3f);
        EXPECT_NEAR(moved.y, at.y - 500, 1e-3f);
    }
}

TEST_F(PanZoomTest, PinchNeverTapsAndTheRemainingFingerDrags) {
    for (int firstUp : {0, 1}) {
        SCOPED_TRACE(firstUp);
        layer->setScale(1.0f);
        layer->setPosition(dv::Vec2(0, 200));
        layer->taps.clear();
        const dv::Vec2 a(300, 500), b(340, 500);
        dv::input::touchDown(0, a);
        dv::input::touchDown(1, b);
        frames(1);
        EXPECT_EQ(layer->getActiveTouchCount(), 2u);
        dv::input::touchUp(firstUp, firstUp == 0 ? a : b);  // lifted without moving
        frames(1);
        const int other = 1 - firstUp;
        const dv::Vec2 start = other == 0 ? a : b;
        const dv::Vec2 before = layer->getPosition();
        dv::input::touchMove(other, start + dv::Vec2(1, 1));
        frames(1);
        EXPECT_EQ(layer->getPosition(), before + dv::Vec2(1, 1));
        dv::input::touchUp(other, start + dv::Vec2(1, 1));
        frames(1);
        EXPECT_TRUE(layer->taps.empty());
        EXPECT_EQ(layer->getActiveTouchCount(), 0u);
    }
}

TEST_F(PanZoomTest, PinchZoomsAboutTheMidpointWithinTheLimits) {
    // One finger moves the gap from 200 to 220: scale 1.1; the position moves by the new
    // midpoint's local point (taken at the new scale) times the change, then by the
    // midpoint's movement.
    const dv::Vec2 centre(320, 400);
    dv::input::touchDown(0, {220, 400});
    dv::input::touchDown(1, {420, 400});
    frames(1);
    dv::input::touchMove(1, {440, 400});
    frames(1);
    EXPECT_NEAR(layer->getScale(), 1.1f, 1e-5f);
    const dv::Vec2 midpoint(330, 400), local = (midpoint - dv::Vec2(0, 200)) / 1.1f;
    EXPECT_NEAR(layer->getPositionX(), 0 - local.x * 0.1f + 10, 1e-3f);
    EXPECT_NEAR(layer->getPositionY(), 200 - local.y * 0.1f, 1e-3f);
    dv::input::touchUp(0, {220, 400});
    dv::input::touchUp(1, {440, 400});
    frames(1);

    pinch(centre, 100, 1000, 20);
    EXPECT_FLOAT_EQ(layer->getScale(), 2.0f);
    // At the limit only the midpoint's movement moves the layer: here it stays put.
    const dv::Vec2 atLimit = layer->getPosition();
    pinch(centre, 100, 300, 5);
    EXPECT_FLOAT_EQ(layer->getScale(), 2.0f);
    EXPECT_EQ(layer->getPosition(), atLimit);

    pinch(centre, 600, 10, 30);
    EXPECT_FLOAT_EQ(layer->getScale(), 0.4f);
    EXPECT_TRUE(layer->taps.empty());
}

TEST_F(PanZoomTest, SetScaleClamps) {
    struct Case {
        float low, high, asked, expected;
    };
    for (const Case c : {Case{0.4f, 2.0f, 0.1f, 0.4f}, Case{0.4f, 2.0f, 3.0f, 2.0f}, Case{0.4f, 2.0f, 1.3f, 1.3f},
                         Case{1.5f, 1.0f, 0.2f, 1.0f}, Case{1.5f, 1.0f, 1.2f, 1.0f}}) {
        layer->setLimits(c.low, c.high);
        layer->setScale(c.asked);
        EXPECT_FLOAT_EQ(layer->getScale(), c.expected) << c.low << " " << c.high << " " << c.asked;
    }
}

// The screen centre stays over the board: the left corner cell's centre (xCornerMoving)
// and the bottom row's centre line may not pass it; the far limits lie one scaled board
// width or height further.
TEST_F(PanZoomTest, PanLimits) {
    const float corner = 152.42f;
    layer->setXCornerMoving(corner);
    struct Case {
        float scale;
        dv::Vec2 asked;
        dv::Vec2 expected;
    };
    auto cases = [&](float s) {
        // The other coordinate lies in the middle of its allowed range.
        const float midX = 320 - corner * s - kBoardW * s / 2, midY = 568 - kBoardH * s / 2;
        return std::vector<Case>{
            {s, {5000, midY}, {320 - corner * s, midY}},
            {s, {-5000, midY}, {320 - kBoardW * s - corner * s, midY}},
            {s, {midX, 5000}, {midX, 568}},
            {s, {midX, -5000}, {midX, 568 - kBoardH * s}},
        };
    };
    for (float s : {1.0f, 0.5f, 2.0f}) {
        for (const Case& c : cases(s)) {
            layer->setScale(c.scale);
            layer->setPosition(c.asked);
            EXPECT_NEAR(layer->getPositionX(), c.expected.x, 1e-3f) << s << " " << c.asked.x << "," << c.asked.y;
            EXPECT_NEAR(layer->getPositionY(), c.expected.y, 1e-3f) << s << " " << c.asked.x << "," << c.asked.y;
        }
    }
    // A real drag far to the right and up stops at the same limits.
    layer->setScale(1.0f);
    layer->setPosition(dv::Vec2(-100, 100));
    drag({100, 300}, {1100, 1300}, 50);
    EXPECT_NEAR(layer->getPositionX(), 320 - corner, 1e-3f);
    EXPECT_NEAR(layer->getPositionY(), 568, 1e-3f);
}

// A pan and zoom layer that has not been given bounds goes wherever it is put.
TEST_F(PanZoomTest, WithoutBoundsThePositionIsNotLimited) {
    auto unbounded = TapRecorder::create();
    ASSERT_NE(unbounded, nullptr);
    for (const dv::Vec2 p : {dv::Vec2(5000, 5000), dv::Vec2(-5000, -5000)}) {
        unbounded->setPosition(p);
        EXPECT_EQ(unbounded->getPosition(), p);
    }
}

// Fingers at finite but huge coordinates (near the float's limits) make distances and
// midpoints infinite and their ratios and differences NaN: the scale and the position stay
// finite and within their limits, and the layer still pinches normally afterwards.
TEST_F(PanZoomTest, PinchesAtTheFloatsLimitsKeepScaleAndPositionFinite) {
    constexpr float big = 3e38f;
    struct Case {
        const char* what;
        dv::Vec2 down0, down1, move0, move1;
    };
    const std::vector<Case> cases = {
        {"both fingers flung apart to opposite corners", {300, 500}, {340, 540}, {-big, -big}, {big, big}},
        {"from infinite span to infinite span", {-big, -big}, {big, big}, {big, -big}, {-big, big}},
        {"a finite pinch moved far off by its midpoint", {300, 500}, {340, 540}, {big, big}, {big, big}},
        {"one finger far off", {300, 500}, {340, 540}, {300, 500}, {big, -big}},
    };
    for (const Case& c : cases) {
        layer->setScale(1.0f);
        layer->setPosition(dv::Vec2(0, 200));
        dv::input::touchDown(0, c.down0);
        dv::input::touchDown(1, c.down1);
        frames(1);
        dv::input::touchMove(0, c.move0);
        dv::input::touchMove(1, c.move1);
        frames(1);
        const float scale = layer->getScale();
        const dv::Vec2 at = layer->getPosition();
        EXPECT_TRUE(std::isfinite(scale) && scale >= 0.4f && scale <= 2.0f) << c.what << ": scale " << scale;
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y)) << c.what << ": at " << at.x << "," << at.y;
        dv::input::touchUp(0, c.move0);
        dv::input::touchUp(1, c.move1);
        frames(1);
    }
    // Scale and position asked directly: NaN changes nothing, infinities are held.
    layer->setScale(1.5f);
    layer->setPosition(dv::Vec2(0, 200));
    layer->setScale(std::nanf(""));
    EXPECT_FLOAT_EQ(layer->getScale(), 1.5f);
    layer->setScale(INFINITY);
    EXPECT_FLOAT_EQ(layer->getScale(), 2.0f);
    layer->setPosition(dv::Vec2(std::nanf(""), -INFINITY));
    EXPECT_FLOAT_EQ(layer->getPositionX(), 0);
    EXPECT_TRUE(std::isfinite(layer->getPositionY()));
    // A normal pinch still zooms.
    layer->setScale(1.0f);
    pinch(dv::Vec2(320, 400), 100, 150, 5);
    EXPECT_GT(layer->getScale(), 1.2f);
}

TEST_F(PanZoomTest, ThreeFingersAreFollowedButTwoDriveThePinch) {
    dv::input::touchDown(0, {200, 400});
    frames(1);
    dv::input::touchDown(1, {400, 400});
    frames(1);
    dv::input::touchDown(2, {300, 600});
    frames(1);
    EXPECT_EQ(layer->getActiveTouchCount(), 3u);
    const dv::Vec2 before = layer->getPosition();
    dv::input::touchMove(2, {350, 700});
    frames(1);
    EXPECT_FLOAT_EQ(layer->getScale(), 1.0f);
    EXPECT_EQ(layer->getPosition(), before);
    dv::input::touchMove(1, {420, 400});  // the first two fingers pinch
    frames(1);
    EXPECT_GT(layer->getScale(), 1.0f);
    dv::input::touchCancel(0);
    frames(1);
    EXPECT_EQ(layer->getActiveTouchCount(), 0u);
}

TEST_F(PanZoomTest, MouseWheelZoomsAboutThePointerWithinTheLimits) {
    const dv::Vec2 pointer(250, 350);
    const dv::Vec2 under = layer->convertToNodeSpace(pointer);
    dv::input::wheel(pointer, 3);
    frames(1);
    EXPECT_NEAR(layer->getScale(), 1.331f, 1e-4f);
    const dv::Vec2 still = layer->convertToWorldSpace(under);
    EXPECT_NEAR(still.x, pointer.x, 1e-2f);
    EXPECT_NEAR(still.y, pointer.y, 1e-2f);

    dv::input::wheel(pointer, -2);
    frames(1);
    EXPECT_NEAR(layer->getScale(), 1.1f, 1e-4f);

    dv::input::wheel(pointer, 40);
    frames(1);
    EXPECT_FLOAT_EQ(layer->getScale(), 2.0f);
    dv::input::wheel(pointer, -80);
    frames(1);
    EXPECT_FLOAT_EQ(layer->getScale(), 0.4f);
    EXPECT_TRUE(layer->taps.empty());
}

}  // namespace
}  // namespace game_test
