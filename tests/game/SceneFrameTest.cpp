// The scene and layer bases: screen-shape tests, recorded sizes, the tiled background,
// the transitions and the back key.
#include "GameFixture.h"
#include "Layers/BaseLayer.h"
#include "Scenes/BaseScene.h"

namespace game_test {
namespace {

// The director decides when a scene dies, so the destructor reports through an optional flag. That
// lets a test tell a scene that was dropped from one that is merely covered by another.
class PlainScene : public BaseScene {
public:
    // The flag is attached before init, so a scene whose init fails still reports its destruction.
    // Null comes back in that case. The flag belongs to the caller and must outlive the scene,
    // because the destructor writes through the pointer.
    static dv::Ptr<PlainScene> create(bool* destroyed = nullptr) {
        auto scene = dv::make<PlainScene>();
        scene->destroyed = destroyed;
        if (!scene->init()) return nullptr;
        return scene;
    }
    ~PlainScene() override {
        if (destroyed != nullptr) *destroyed = true;
    }
    bool* destroyed = nullptr;
};

// Counts the calls that reach the back operation, so a test can tell one delivery from none or
// from two.
class BackCounter : public BaseLayer {
public:
    void onBackmenuButton() override { ++backs; }
    int backs = 0;
};

using SceneFrameTest = GameTest;

TEST(SceneFrameShapes, TabletScreens) {
    struct Case {
        dv::Size frame;
        bool tablet;
    };
    // Orientation matters: 768x1024 is a tablet, 1024x768 is not. A fraction of a pixel does not
    // matter, so 768.9 x 1024.7 still counts. The cases with a zero side make sure that one
    // matching side is not enough.
    for (const Case c :
         {Case{{768, 1024}, true}, Case{{1536, 2048}, true}, Case{{1024, 768}, false}, Case{{640, 1136}, false},
          Case{{0, 0}, false}, Case{{768.9f, 1024.7f}, true}, Case{{0, 1024}, false}, Case{{768, 0}, false}}) {
        EXPECT_EQ(BaseScene::isIpadScreen(c.frame), c.tablet) << c.frame.width << "x" << c.frame.height;
    }
}

TEST(SceneFrameShapes, ShortScreens) {
    struct Case {
        dv::Size frame, visible;
        bool shortScreen;
    };
    // The height to width ratio decides: 960/640 = 1.5 is short, 1024/640 = 1.6 is not. The
    // 768x1024 frame has a visible ratio of only 1.33 and is still not short, because it is a
    // tablet; 1080x1500 with about 1.39 is no tablet and is short.
    for (const Case c : {Case{{640, 960}, {640, 960}, true}, Case{{640, 1024}, {640, 1024}, false},
                         Case{{640, 1136}, {640, 1136}, false}, Case{{768, 1024}, {640, 853.3f}, false},
                         Case{{1080, 1500}, {640, 888.9f}, true}}) {
        EXPECT_EQ(BaseScene::isSmallRatioScreen(c.frame, c.visible), c.shortScreen)
            << c.visible.width << "x" << c.visible.height;
    }
}

TEST_F(SceneFrameTest, RecordsSizesAndAsksTheDeviceScreen) {
    struct Case {
        int widthPx, heightPx;
        float visibleHeight;
        bool tablet, shortScreen;
    };
    // The visible width stays 640 and the height follows the screen: 768x1024 pixels give 640 *
    // 1024 / 768 = 853.33 units.
    for (const Case c : {Case{768, 1024, 640.0f * 1024 / 768, true, false}, Case{640, 960, 960, false, true},
                         Case{640, 1136, 1136, false, false}}) {
        SCOPED_TRACE(c.heightPx);
        restart(c.widthPx, c.heightPx);
        // Set after the restart and before the scene and the layer are built, since both are
        // expected to hold this value without being told again.
        GameManager::getInstance()->setScaleFactor(2.0f);
        auto scene = PlainScene::create();
        ASSERT_NE(scene, nullptr);
        EXPECT_FLOAT_EQ(scene->visibleWidth, 640.0f);
        EXPECT_FLOAT_EQ(scene->visibleHeight, c.visibleHeight);
        EXPECT_FLOAT_EQ(scene->halfVisibleWidth, 320.0f);
        EXPECT_FLOAT_EQ(scene->halfVisibleHeight, c.visibleHeight / 2);
        EXPECT_FLOAT_EQ(scene->scaleFactor, 2.0f);
        EXPECT_EQ(scene->isIpadDevice(), c.tablet);
        EXPECT_EQ(scene->isSmallRatioDevice(), c.shortScreen);
        // The layer gets no init call, so its sizes and scale factor have to be there from
        // construction alone.
        auto layer = dv::make<BackCounter>();
        EXPECT_FLOAT_EQ(layer->visibleHeight, c.visibleHeight);
        EXPECT_FLOAT_EQ(layer->scaleFactor, 2.0f);
    }
}

// The pattern covers the visible area and repeats upright from the lower-left corner:
// every sampled screen pixel shows the texel the tiling puts there.
TEST_F(SceneFrameTest, BackgroundTilesTheVisibleAreaFromTheLowerLeftCorner) {
    for (int heightPx : {1136, 960}) {
        SCOPED_TRACE(heightPx);
        restart(640, heightPx);
        PlainScene* scene = show(PlainScene::create());
        ASSERT_EQ(scene->getChildrenCount(), 1u);
        auto* background = dynamic_cast<dv::PRFilledPolygon*>(scene->getChildren().front().get());
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->getLocalZOrder(), 0);
        // Texture rows count from the top, so v = 1 is the bottom edge of the pattern. With it at
        // the lower-left vertex the pattern stands upright.
        EXPECT_EQ(background->texCoordForVertex({0, 0}), dv::Vec2(0, 1));

        auto pattern = dv::Texture2D::createWithFile(std::string(DRAVOLIN_TEST_ASSET_DIR) + "/bg_pattern_1.png");
        ASSERT_NE(pattern, nullptr);
        const int tile = pattern->getPixelsWide();
        // The tiling below wraps x and y by the same length, which needs a square pattern.
        ASSERT_EQ(pattern->getPixelsHigh(), tile);

        frames(1);
        const std::string shot = writable + "background.png";
        ASSERT_TRUE(runtime->saveScreenshot(shot));
        auto image = dv::Texture2D::createWithFile(shot);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->getPixelsHigh(), heightPx);

        // Pixels are four bytes each, stored row by row from the top; alpha is left out of the
        // comparison.
        auto rgb = [](const dv::Texture2D& t, int column, int rowFromTop) {
            const size_t at = (static_cast<size_t>(rowFromTop) * static_cast<size_t>(t.getPixelsWide()) +
                               static_cast<size_t>(column)) *
                              4;
            return std::array<int, 3>{t.getPixels()[at], t.getPixels()[at + 1], t.getPixels()[at + 2]};
        };
        // Only the pattern's motif is compared: texels that differ from its plain ground.
        const auto ground = rgb(*pattern, 0, 0);
        auto near = [](std::array<int, 3> a, std::array<int, 3> b, int tolerance) {
            for (int k = 0; k < 3; ++k) {
                if (std::abs(a[k] - b[k]) > tolerance) return false;
            }
            return true;
        };
        // Share of motif samples that show the texel of the tiling shifted by (dx, dy).
        auto agreement = [&](int dx, int dy) {
            int samples = 0, matching = 0;
            for (int y = 0; y < heightPx; y += 3) {
                for (int x = 0; x < 640; x += 3) {
                    // x and y count from the lower-left corner while image rows count from the
                    // top, so both lookups flip y. On the 1136 screen, y = 0 compares screen row
                    // 1135 with the pattern's last row.
                    const int tx = (x + dx) % tile, ty = (y + dy) % tile;
                    const auto expected = rgb(*pattern, tx, tile - 1 - ty);
                    // Ground texels look alike under many shifts, so counting them would raise the
                    // agreement of a misplaced tiling too.
                    if (near(expected, ground, 8)) continue;
                    ++samples;
                    matching += near(expected, rgb(*image, x, heightPx - 1 - y), 3) ? 1 : 0;
                }
            }
            // Guards against a share computed from hardly any motif. The check does not stop the
            // test, hence the max with 1 in the division.
            EXPECT_GT(samples, 1000);
            return static_cast<double>(matching) / std::max(samples, 1);
        };
        const double anchored = agreement(0, 0);
        EXPECT_GT(anchored, 0.8);  // motif edges may round to the neighbouring texel
        // A high share proves the position only if shifted tilings score clearly lower, so each
        // shift, upward, sideways and diagonal, must lose more than 0.25.
        for (const auto& [dx, dy] : {std::pair{0, 16}, std::pair{16, 0}, std::pair{3, 3}}) {
            EXPECT_LT(agreement(dx, dy), anchored - 0.25) << dx << "," << dy;
        }
    }
}

TEST_F(SceneFrameTest, MoveToNewSceneKeepsTheOldOneAndReplaceDropsIt) {
    PlainScene* first = show(PlainScene::create());
    // The marked child shows later that the old scene came back with its contents, not as a fresh
    // one.
    first->addChild(dv::Node::create(), 0, "mark");
    first->moveToNewScene(PlainScene::create());
    // 0.5 s is 30 frames, so with the push the change takes 31: after 29 it is still running,
    // after two more it is over.
    frames(29);  // the push in the first frame, then 0.5 s of fade
    EXPECT_TRUE(dv::Director::getInstance()->isInTransition());
    frames(2);
    EXPECT_FALSE(dv::Director::getInstance()->isInTransition());
    // 31 frames have already run, so this fills up the full kFadeFrames.
    frames(kFadeFrames - 31);
    EXPECT_NE(running(), first);
    EXPECT_EQ(dv::Director::getInstance()->getSceneStackSize(), 2u);
    dv::Director::getInstance()->popScene();
    frames(2);
    ASSERT_EQ(running(), first);
    EXPECT_NE(first->getChildByName("mark"), nullptr);

    bool replacedGone = false;
    first->pushToNewScene(PlainScene::create(&replacedGone));
    frames(kFadeFrames);
    // The new scene was handed straight to the push, so the test gets its pointer back from the
    // director.
    auto* pushed = dynamic_cast<PlainScene*>(running());
    ASSERT_NE(pushed, nullptr);
    pushed->replaceToNewScene(PlainScene::create());
    // The replaced scene is destroyed during these frames, so `pushed` must not be used after
    // them.
    frames(kFadeFrames);
    EXPECT_TRUE(replacedGone);
    // The replacement takes the top place and `first` stays below it, so the depth is still 2.
    EXPECT_EQ(dv::Director::getInstance()->getSceneStackSize(), 2u);
    dv::Director::getInstance()->popScene();
    frames(2);
    EXPECT_EQ(running(), first);
}

TEST_F(SceneFrameTest, BackKeyReachesInitialisedLayersOnly) {
    auto scene = dv::Scene::create();
    auto listening = dv::make<BackCounter>();
    ASSERT_TRUE(listening->init());
    auto deaf = dv::make<BackCounter>();  // built without BaseLayer::init
    scene->addChild(listening);
    // Both layers hang in the same running scene, so a count of 0 here can only come from the
    // missing init.
    scene->addChild(deaf);
    show(scene);

    dv::input::keyPress(dv::KeyCode::BACK);
    frames(1);
    EXPECT_EQ(listening->backs, 0);  // a press alone does nothing
    dv::input::keyRelease(dv::KeyCode::BACK);
    frames(1);
    EXPECT_EQ(listening->backs, 1);
    // Another key, pressed and released in full, must not count as back.
    dv::input::keyPress(dv::KeyCode::MENU);
    dv::input::keyRelease(dv::KeyCode::MENU);
    frames(1);
    EXPECT_EQ(listening->backs, 1);
    EXPECT_EQ(deaf->backs, 0);

    // The base's own back-key operation does nothing.
    auto plain = dv::make<BaseLayer>();
    ASSERT_TRUE(plain->init());
    // An initialised layer without an override joins the listeners; the counting layer must still
    // get its one call, from 1 to 2.
    scene->addChild(plain);
    dv::input::keyBack();
    frames(1);
    EXPECT_EQ(listening->backs, 2);
}

}  // namespace
}  // namespace game_test
