// The hex cell node: its three variants, its corners, the flash sprite and moving it.
#include <cmath>

#include "GameFixture.h"
#include "Layers/HexaDrawNode.h"

namespace game_test {
namespace {

using HexCellTest = GameTest;

// Names come back in child order, so comparing the result checks which children exist and also
// their order.
std::vector<std::string> childNames(const dv::Node* node) {
    std::vector<std::string> names;
    for (const auto& child : node->getChildren()) names.push_back(child->getName());
    return names;
}

TEST_F(HexCellTest, Variants) {
    const dv::Vec2 at(100, 200);
    struct Case {
        const char* what;
        dv::Ptr<HexaDrawNode> node;
        float radius;
        dv::Color4F border, fill;
        std::vector<std::string> children;
    };
    // The second case asks for a radius of 44 and gets 39.6: a highlighted cell is drawn at nine
    // tenths of its size. Of the three, only the plain board cell has a flash sprite.
    const Case cases[] = {
        {"board cell",
         HexaDrawNode::create(at, 44, false),
         44,
         {0, 0, 0, 1},
         {0.65f, 0.6f, 0.65f, 0.7f},
         {"drawer", "flashbg"}},
        {"highlighted", HexaDrawNode::create(at, 44, true), 39.6f, {1, 1, 1, 0.2f}, {1, 1, 1, 0.6f}, {"drawer"}},
        {"filled", HexaDrawNode::create(at, 10, dv::Color4F{0, 0, 0, 1}), 10, {0, 0, 0, 0}, {0, 0, 0, 1}, {"drawer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.node, nullptr);
        EXPECT_FLOAT_EQ(c.node->radius, c.radius);
        EXPECT_EQ(c.node->borderColor, c.border);
        EXPECT_EQ(c.node->fillColor, c.fill);
        EXPECT_EQ(c.node->center, at);
        // The node itself stays at the origin and the hexagon is drawn around `center`, so cell
        // coordinates are the parent's coordinates.
        EXPECT_EQ(c.node->getPosition(), dv::Vec2(0, 0));
        EXPECT_EQ(childNames(c.node.get()), c.children);
        auto* drawer = c.node->getChildByName<dv::DrawNode>("drawer");
        ASSERT_NE(drawer, nullptr);
        EXPECT_EQ(drawer->getPolygonCount(), 1u);
    }
    dv::Node* flash = cases[0].node->getChildByName("flashbg");
    EXPECT_EQ(flash->getPosition(), at);
    // At scale 0 the flash cannot be seen until runFlashWithScale gives it a size.
    EXPECT_FLOAT_EQ(flash->getScale(), 0.0f);
}

// A corner straight up and one straight down; the seventh point closes the outline.
TEST_F(HexCellTest, Corners) {
    auto node = HexaDrawNode::create(dv::Vec2(50, 60), 44, false);
    const auto points = node->hexagonPoints();
    const float half = 44 * std::sqrt(3.0f) / 2;
    // The corners run counterclockwise from the lower right one. With radius 44 the sides lie 38.1
    // to the left and right of x 50, and the heights are 60 plus or minus 22 and 44.
    const dv::Vec2 expected[] = {{50 + half, 38}, {50 + half, 82}, {50, 104},
                                 {50 - half, 82}, {50 - half, 38}, {50, 16}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-4f) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-4f) << i;
    }
    EXPECT_EQ(points[6], points[0]);
}

TEST_F(HexCellTest, FlashScale) {
    auto cellNode = HexaDrawNode::create(dv::Vec2(0, 0), 44, false);
    dv::Node* flash = cellNode->getChildByName("flashbg");
    // Below 1 the progress is used as the scale; at 1 and beyond the flash goes back to 0. The 0.5
    // after the 1.0 shows that a finished flash can start again.
    for (const auto& [progress, scale] : std::vector<std::pair<float, float>>{
             {0.03f, 0.03f}, {0.99f, 0.99f}, {1.0f, 0.0f}, {0.5f, 0.5f}, {1.02f, 0.0f}}) {
        cellNode->runFlashWithScale(progress);
        EXPECT_FLOAT_EQ(flash->getScale(), scale) << progress;
    }
    auto highlighted = HexaDrawNode::create(dv::Vec2(0, 0), 44, true);
    highlighted->runFlashWithScale(0.5f);  // no flash sprite: nothing changes
    EXPECT_EQ(childNames(highlighted.get()), std::vector<std::string>{"drawer"});
}

TEST_F(HexCellTest, UpdatePositionRedrawsAroundTheNewCentreOnly) {
    auto node = HexaDrawNode::create(dv::Vec2(10, 10), 44, false);
    node->updatePosition(dv::Vec2(300, 400));
    EXPECT_EQ(node->center, dv::Vec2(300, 400));
    // Still one polygon: the old drawing has to be cleared first, or the cell would show at both
    // places.
    EXPECT_EQ(node->getChildByName<dv::DrawNode>("drawer")->getPolygonCount(), 1u);
    // Point 2 is the top corner, so it must lie one radius above the new centre: 400 + 44.
    EXPECT_NEAR(node->hexagonPoints()[2].y, 444.0f, 1e-4f);
    EXPECT_EQ(node->getChildByName("flashbg")->getPosition(), dv::Vec2(10, 10));  // not moved
}

// What a player sees: the cell's fill under its centre, its outline on its edge.
TEST_F(HexCellTest, DrawsTheFilledHexagon) {
    auto scene = dv::Scene::create();
    // The cell's fill is translucent, so a white layer goes in first to give the blended colours a
    // known background.
    scene->addChild(dv::LayerColor::create(dv::Color4B{255, 255, 255, 255}));
    scene->addChild(HexaDrawNode::create(dv::Vec2(320, 568), 100, false));
    show(scene);
    frames(1);
    const std::string shot = writable + "hex.png";
    ASSERT_TRUE(runtime->saveScreenshot(shot));
    auto image = dv::Texture2D::createWithFile(shot);
    ASSERT_NE(image, nullptr);
    const int w = image->getPixelsWide(), h = image->getPixelsHigh();
    auto pixel = [&](float x, float y) {
        // Image rows count from the top while the scene's y counts from the bottom, hence the
        // flip: in a shot 1136 pixels high, y 568 is row 567. Each pixel takes four bytes, of
        // which the first three are read.
        const int px = static_cast<int>(x), py = h - 1 - static_cast<int>(y);
        const size_t at = (static_cast<size_t>(py) * static_cast<size_t>(w) + static_cast<size_t>(px)) * 4;
        return dv::Color3B{image->getPixels()[at], image->getPixels()[at + 1], image->getPixels()[at + 2]};
    };
    // Grey fill (0.65, 0.6, 0.65 at 0.7 over white) everywhere inside, the bottom third too.
    const dv::Color3B grey{193, 184, 193};
    // Red is 0.65 * 0.7 + 0.3 of white, about 193, and green 0.6 * 0.7 + 0.3, about 184. The
    // tolerance of 3 absorbs rounding in the blending.
    for (const dv::Vec2 p : {dv::Vec2(320, 568), dv::Vec2(320, 480), dv::Vec2(290, 500), dv::Vec2(350, 640)}) {
        const dv::Color3B c = pixel(p.x, p.y);
        EXPECT_NEAR(c.r, grey.r, 3) << p.x << "," << p.y;
        EXPECT_NEAR(c.g, grey.g, 3) << p.x << "," << p.y;
    }
    // With radius 100 the upright sides are 86.6 from the centre (100 times half the root of 3),
    // and the bottom corner is 100 below it, so 110 down is already outside.
    EXPECT_LT(pixel(320 + 86.6f, 568).r, 60);  // the black outline on the right edge
    EXPECT_EQ(pixel(320, 568 - 110).r, 255);   // outside: the white behind
}

}  // namespace
}  // namespace game_test
