// Application start: the launch sequence on screens of several shapes, and the frame loop
// stopped while the application is in the background.
#include "GameGridController.h"
#include "MatchHelpers.h"

namespace scenes_test {
namespace {

// One screen size in pixels, the parameter of each run below.
struct Screen {
    int width, height;
};

class AppStartTest : public ScenesTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(AppStartTest, LaunchSetsUpTheViewAndShowsTheLevelSelection) {
    // The engine is restarted here because the screen size must be in place before the launch sets
    // up the view.
    stop();
    start(GetParam().width, GetParam().height);
    launch();
    dv::Director* director = dv::Director::getInstance();
    ASSERT_NE(director->getView(), nullptr);
    const dv::Size design = director->getView()->getDesignResolutionSize();
    EXPECT_EQ(design, dv::Size(640, 1136));
    const dv::Size visible = director->getVisibleSize();
    EXPECT_FLOAT_EQ(visible.width, 640.0f);
    // FIXED_WIDTH keeps 640 units across and lets the visible height follow the screen's shape:
    // 750x1334 gives 640 * 1334 / 750 = 1138.35, and landscape 1136x640 gives 360.56. The design
    // size stays 640x1136 throughout.
    EXPECT_NEAR(visible.height, 640.0 * GetParam().height / GetParam().width, 0.01);
    EXPECT_EQ(director->getView()->getResolutionPolicy(), dv::ResolutionPolicy::FIXED_WIDTH);
    EXPECT_FLOAT_EQ(GameManager::getInstance()->getScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 1.0f);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(dv::MenuItemFont::getFontName(), "Marker Felt.ttf");
    EXPECT_EQ(dv::Texture2D::getDefaultAlphaPixelFormat(), dv::PixelFormat::RGBA8888);
    EXPECT_NE(runningAs<LevelScene>(), nullptr);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

// The first screen has exactly the design shape; the others are taller, squarer or landscape, so
// the visible height falls on both sides of 1136.
INSTANTIATE_TEST_SUITE_P(Screens, AppStartTest,
                         ::testing::Values(Screen{640, 1136}, Screen{750, 1334}, Screen{1080, 2400}, Screen{768, 1024},
                                           Screen{480, 800}, Screen{1136, 640}),
                         [](const ::testing::TestParamInfo<Screen>& p) {
                             // Yields names such as 750x1334; googletest accepts only letters,
                             // digits and underscores here, and each name must be unique.
                             return std::to_string(p.param.width) + "x" + std::to_string(p.param.height);
                         });

TEST_F(ScenesTest, LaunchReusesTheViewOrMakesOneNamedMaingamea) {
    dv::Director* director = dv::Director::getInstance();
    // Held so that the view can be put back after the director's is cleared below.
    dv::Ptr<dv::View> platformView(director->getView());
    ASSERT_NE(platformView, nullptr);
    launch();
    EXPECT_EQ(director->getView(), platformView.get());

    director->setView(nullptr);
    // With no view set, this second launch has to make its own.
    AppDelegate second;
    EXPECT_TRUE(second.applicationDidFinishLaunching());
    ASSERT_NE(director->getView(), nullptr);
    EXPECT_EQ(director->getView()->getViewName(), "Maingamea");
    EXPECT_EQ(director->getView()->getDesignResolutionSize(), dv::Size(640, 1136));
    director->setView(platformView);
}

TEST_F(ScenesTest, BackgroundHoldsAPendingComputerTurn) {
    storeProgress(2, 0, false);
    launch();
    auto* levels = runningAs<LevelScene>();
    ASSERT_NE(levels, nullptr);
    levels->openLevel(2);  // starts empty: the first tap places a piece
    frames(kFadeFrames);
    ASSERT_NE(runningAs<MainScene>(), nullptr);

    GameGridController* grid = GameGridController::getInstance();
    tap({320, 568});
    // The counts are indexed by cell value: 2 is the player's piece, 1 the computer's.
    ASSERT_EQ(grid->countItems()[2], 1) << "the tap placed the first piece";
    frames(10);
    runtime->enterBackground();
    EXPECT_TRUE(dv::Director::getInstance()->isAnimationStopped());
    // 300 frames would be 5 s, far beyond the 0.8 s delay, so an unchanged step count shows that
    // the delay stood still.
    frames(300);
    EXPECT_EQ(grid->getCountStep(), 0);
    runtime->enterForeground();
    frames(30);  // 42 frames after the tap have run: the 0.8 s delay is not over yet
    EXPECT_EQ(grid->getCountStep(), 0);
    // At 60 frames a second the delay takes 48 frames; these bring the total to 52, so the
    // computer has moved.
    frames(10);
    EXPECT_EQ(grid->getCountStep(), 1);
    EXPECT_EQ(grid->countItems()[1], 1);
}

}  // namespace
}  // namespace scenes_test
