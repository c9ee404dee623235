// Drawing: batching into draw calls, the render target's JPEG, the tiled polygon fill.
#include <cmath>

#include "TestSupport.h"

using namespace dv;
using dvtest::EngineTest;
using dvtest::pixel;

namespace {

class Rendering : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        Director::getInstance()->runWithScene(scene);
    }
    Texture2D* solid(const char* key, Color4B c, int w = 8, int h = 8) {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < px.size(); i += 4) px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
        return TextureCache::getInstance()->addImageFromPixels(key, w, h, px.data());
    }
    Ptr<Scene> scene;
};

TEST_F(Rendering, ConsecutiveDrawsOfOneTextureAreOneDrawCall) {
    Texture2D* t = solid("t", {255, 255, 255, 255});
    Texture2D* u = solid("u", {255, 0, 0, 255});
    auto batch = SpriteBatchNode::create("t");
    ASSERT_NE(batch, nullptr);
    for (int i = 0; i < 441; ++i) {
        auto s = Sprite::createWithTexture(t);
        s->setPosition(static_cast<float>(i % 21) * 30, static_cast<float>(i / 21) * 30);
        batch->addChild(s);
    }
    scene->addChild(batch);
    frames(1);
    EXPECT_EQ(Director::getInstance()->getLastDrawCallCount(), 1u);
    // Draw nodes share the untextured batch; another texture in between splits it.
    auto d1 = DrawNode::create(), d2 = DrawNode::create();
    d1->drawSolidRect({0, 0}, {10, 10}, {1, 0, 0, 1});
    d2->drawSolidRect({20, 0}, {30, 10}, {0, 1, 0, 1});
    scene->addChild(d1, 1);
    scene->addChild(d2, 2);
    frames(1);
    EXPECT_EQ(Director::getInstance()->getLastDrawCallCount(), 2u);
    auto other = Sprite::createWithTexture(u);
    scene->addChild(other, 3);
    auto d3 = DrawNode::create();
    d3->drawSolidRect({0, 0}, {5, 5}, {0, 0, 1, 1});
    scene->addChild(d3, 4);
    frames(1);
    EXPECT_EQ(Director::getInstance()->getLastDrawCallCount(), 4u);
    other->setVisible(false);  // hidden nodes draw nothing
    frames(1);
    EXPECT_EQ(Director::getInstance()->getLastDrawCallCount(), 2u);
}

TEST_F(Rendering, RenderTargetJpegHasNoAlphaAndShowsItsClearColour) {
    // A half-transparent red square over a white clear, saved as JPEG and read back.
    auto content = Node::create();
    auto red = LayerColor::create({255, 0, 0, 128}, 40, 40);
    red->setPosition(10, 10);
    content->addChild(red);
    scene->addChild(content);
    frames(1);
    auto rtex = RenderTexture::create(64, 64);
    ASSERT_NE(rtex, nullptr);
    rtex->beginWithClear(1, 1, 1, 1);
    Director::getInstance()->visitNode(content);
    rtex->end();
    ASSERT_TRUE(rtex->saveToFile("shot.jpg", ImageFormat::JPEG, false));
    std::string path = FileUtils::getInstance()->getWritablePath() + "shot.jpg";
    int w, h, n;
    unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    EXPECT_EQ(n, 3);  // no alpha channel
    auto at = [&](int x, int y) {
        return Color4B{p[(y * w + x) * 3], p[(y * w + x) * 3 + 1], p[(y * w + x) * 3 + 2], 255};
    };
    Color4B inside = at(30, 64 - 30), outside = at(60, 4);
    EXPECT_NEAR(inside.r, 255, 6);
    EXPECT_NEAR(inside.g, 127, 10);  // half red over white
    EXPECT_NEAR(outside.r, 255, 4);
    EXPECT_NEAR(outside.g, 255, 4);
    EXPECT_NEAR(outside.b, 255, 4);
    stbi_image_free(p);
    // The main frame is untouched by the off-screen pass and the next frame still draws.
    frames(1);
    EXPECT_EQ(Director::getInstance()->getLastDrawCallCount(), 1u);
    // An unwritable place is refused with a log line.
    FileUtils::getInstance()->setWritablePath("/proc/no-such-dir");
    EXPECT_FALSE(rtex->saveToFile("shot.jpg", ImageFormat::JPEG, false));
}

TEST_F(Rendering, FilledPolygonTilesItsTextureUprightFromTheLowerLeft) {
    // A 16 x 16 pattern: lower half (in the picture: bottom rows) green, upper half magenta.
    std::vector<uint8_t> px(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* q = &px[(y * 16 + x) * 4];
            bool top = y < 8;  // rows are stored top first
            q[0] = top ? 255 : 0;
            q[1] = top ? 0 : 255;
            q[2] = top ? 255 : 0;
            q[3] = 255;
        }
    Texture2D* t = TextureCache::getInstance()->addImageFromPixels("pattern", 16, 16, px.data());
    auto poly = PRFilledPolygon::filledPolygonWithPointsAndTexture({{0, 0}, {640, 0}, {640, 1136}, {0, 1136}}, t);
    ASSERT_NE(poly, nullptr);
    // u = x s / W, v = 1 - y s / W with W the texture width, both axes.
    EXPECT_EQ(poly->texCoordForVertex({0, 0}), Vec2(0, 1));
    EXPECT_EQ(poly->texCoordForVertex({32, 8}), Vec2(2, 0.5f));
    Director::getInstance()->setContentScaleFactor(2);
    EXPECT_EQ(poly->texCoordForVertex({8, 8}), Vec2(1, 0));
    Director::getInstance()->setContentScaleFactor(1);
    scene->addChild(poly);
    stop();
    start(640, 1136);  // one pixel per design unit for exact reading
    scene = Scene::create();
    t = TextureCache::getInstance()->addImageFromPixels("pattern", 16, 16, px.data());
    scene->addChild(PRFilledPolygon::filledPolygonWithPointsAndTexture({{0, 0}, {640, 0}, {640, 1136}, {0, 1136}}, t));
    Director::getInstance()->runWithScene(scene);
    frames(1);
    ASSERT_TRUE(rt->saveScreenshot(writable + "/tiles.png"));
    int w, h;
    std::vector<uint8_t> shot = dvtest::readPng(writable + "/tiles.png", w, h);
    ASSERT_FALSE(shot.empty());
    auto designAt = [&](int x, int y) { return pixel(shot, w, x, h - 1 - y); };
    Color4B green{0, 255, 0, 255}, magenta{255, 0, 255, 255};
    for (int tile : {0, 1, 17, 39}) {
        SCOPED_TRACE(tile);
        EXPECT_EQ(designAt(tile * 16 + 3, tile * 16 + 2), green);      // lower part of each tile
        EXPECT_EQ(designAt(tile * 16 + 12, tile * 16 + 13), magenta);  // upper part
    }
}

TEST_F(Rendering, FilledPolygonLeavesNoSeamsWhenTilesEndBetweenPixels) {
    // At 768 px for 640 design units a 16-unit tile is 19.2 px wide: tile edges fall
    // between pixels, and no pixel of the fill may be left uncovered there.
    stop();
    start(768, 1024);
    scene = Scene::create();
    Texture2D* t = solid("white", {255, 255, 255, 255}, 16, 16);
    Size v = Director::getInstance()->getVisibleSize();
    scene->addChild(PRFilledPolygon::filledPolygonWithPointsAndTexture(
        {{0, 0}, {v.width, 0}, {v.width, v.height}, {0, v.height}}, t));
    Director::getInstance()->runWithScene(scene);
    frames(1);
    ASSERT_TRUE(rt->saveScreenshot(writable + "/seams.png"));
    int w, h;
    std::vector<uint8_t> shot = dvtest::readPng(writable + "/seams.png", w, h);
    ASSERT_FALSE(shot.empty());
    int uncovered = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (pixel(shot, w, x, y) != Color4B{255, 255, 255, 255}) ++uncovered;
    EXPECT_EQ(uncovered, 0);
}

TEST_F(Rendering, ScreenshotShowsColourAndOpacityOfLayers) {
    auto back = LayerColor::create({0, 0, 255, 255});
    auto half = LayerColor::create({255, 255, 255, 255}, 200, 200);
    half->setOpacity(128);
    scene->addChild(back);
    scene->addChild(half);
    frames(1);
    ASSERT_TRUE(rt->saveScreenshot(writable + "/layers.png"));
    int w, h;
    std::vector<uint8_t> shot = dvtest::readPng(writable + "/layers.png", w, h);
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 568);
    Color4B mix = pixel(shot, w, 20, h - 20), blue = pixel(shot, w, 300, 20);
    EXPECT_NEAR(mix.r, 128, 3);
    EXPECT_NEAR(mix.b, 255, 3);
    EXPECT_EQ(blue, (Color4B{0, 0, 255, 255}));
}

TEST_F(Rendering, VisibleSizeFollowsTheFrameAspectAtAFixedWidth) {
    for (auto [fw, fh] : {std::pair{640, 1136}, std::pair{768, 1024}, std::pair{320, 480}}) {
        stop();
        start(fw, fh);
        Size v = Director::getInstance()->getVisibleSize();
        EXPECT_FLOAT_EQ(v.width, 640);
        EXPECT_FLOAT_EQ(v.height, 640.0f * fh / fw);
        EXPECT_EQ(Director::getInstance()->getView()->getFrameSize(), Size(fw, fh));
    }
}

}  // namespace
