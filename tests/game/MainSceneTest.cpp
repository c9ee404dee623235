// The match scene: its score bar and labels, the gain label, the advertisements and the
// way back to the level selection.
#include "Layers/MainGameLayer.h"
#include "Layers/MiniMapLayer.h"
#include "MatchHelpers.h"

namespace scenes_test {
namespace {

// Checks the match scene as it stands right after opening. Pieces are looked up by name, tag or
// type first, and the same pointers are then used to check the drawing order.
TEST_F(MatchSceneTest, BuildsScoreBarCountsQuitAndMiniMap) {
    MainScene* scene = openMatch(1);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->mainGameLayer, nullptr);
    EXPECT_NE(scene->getChildByName("maplayer"), nullptr);

    auto* white = scene->getChildByName<dv::Label>("whitescore");
    auto* black = scene->getChildByName<dv::Label>("blackscore");
    ASSERT_NE(white, nullptr);
    ASSERT_NE(black, nullptr);
    // With the anchor at the left edge, x is where the text begins, however many digits it has: 30
    // points right of each piece icon, 320 + 30 and 480 + 30.
    EXPECT_EQ(white->getPosition(), dv::Vec2(350, 1081));
    EXPECT_EQ(black->getPosition(), dv::Vec2(510, 1081));
    EXPECT_EQ(white->getAnchorPoint(), dv::Vec2(0, 0.5f));
    EXPECT_FLOAT_EQ(white->getScale(), 0.7f);
    EXPECT_EQ(white->getColor(), dv::Color3B::black());
    // The level-1 opening: one white piece and the computer's two moves.
    EXPECT_EQ(white->getString(), "1");
    // Only a count other than zero is required, so the test doesn't depend on which moves the
    // computer picks.
    EXPECT_NE(black->getString(), "0");

    auto* gain = scene->getChildByName<dv::Label>("blinktext");
    ASSERT_NE(gain, nullptr);
    // The label exists from the start but is fully transparent; its first text "-0" serves below
    // as the sign that no gain has been shown yet.
    EXPECT_EQ(gain->getOpacity(), 0);
    EXPECT_EQ(gain->getString(), "-0");

    dv::LayerColor* bar = nullptr;
    for (const auto& child : scene->getChildren()) {
        if (auto* layer = dynamic_cast<dv::LayerColor*>(child.get())) bar = layer;
    }
    ASSERT_NE(bar, nullptr);
    // The bar fills the top of the screen: 1036 + 100 = 1136.
    EXPECT_EQ(bar->getPosition(), dv::Vec2(0, 1036));
    EXPECT_EQ(bar->getContentSize(), dv::Size(640, 100));
    EXPECT_EQ(bar->getColor(), (dv::Color3B{166, 166, 166}));

    auto* quitMenu = scene->getChildByTag(999);
    ASSERT_NE(quitMenu, nullptr);
    EXPECT_EQ(quitMenu->getLocalZOrder(), 1);
    // The menu sits at the middle of the bar's height, 1036 + 50 = 1086.
    EXPECT_EQ(quitMenu->getPosition(), dv::Vec2(320, 1086));
    ASSERT_EQ(quitMenu->getChildrenCount(), 1u);
    auto* quit = dynamic_cast<dv::MenuItemFont*>(quitMenu->getChildren().front().get());
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->getLabel()->getString(), "Quit");
    // The item's box is relative to the menu at x 320, so the menu's x is added to get the screen
    // position. The button's left edge must be 10 points from the screen's edge, which makes its
    // own minimum x -310.
    EXPECT_FLOAT_EQ(quitMenu->getPosition().x + quit->getBoundingBox().getMinX(), 10.0f);

    // Drawing order: the background, then the children in the order they were added; the
    // quit menu (z 1), then the keyboard's focus group (which draws nothing of its own).
    const auto& children = scene->getChildren();
    // Must hold before the children are indexed up to 9 below.
    ASSERT_EQ(children.size(), 10u);
    EXPECT_NE(dynamic_cast<dv::PRFilledPolygon*>(children[0].get()), nullptr);
    EXPECT_EQ(children[1].get(), static_cast<dv::Node*>(scene->mainGameLayer));
    EXPECT_EQ(children[2]->getName(), "maplayer");
    EXPECT_EQ(children[3]->getName(), "blinktext");
    EXPECT_EQ(children[4].get(), static_cast<dv::Node*>(bar));
    // The icons hang in this batch node and not directly in the scene, which is why they are
    // checked through it further down.
    auto* batch = dynamic_cast<dv::SpriteBatchNode*>(children[5].get());
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(children[6]->getName(), "whitescore");
    EXPECT_EQ(children[7]->getName(), "blackscore");
    EXPECT_EQ(children[8].get(), quitMenu);
    EXPECT_NE(dynamic_cast<dv::FocusGroup*>(children[9].get()), nullptr);

    // The piece icons in the batch, white at (cx, H - 50) and black 160 to its right.
    ASSERT_EQ(batch->getChildrenCount(), 2u);
    EXPECT_EQ(batch->getChildren()[0]->getPosition(), dv::Vec2(320, 1086));
    EXPECT_EQ(batch->getChildren()[1]->getPosition(), dv::Vec2(480, 1086));

    // The gain label waits, hidden, on the mini map's centre.
    EXPECT_EQ(gain->getPosition(), scene->getChildByName<MiniMapLayer>("maplayer")->getCenterMap());
    EXPECT_FLOAT_EQ(gain->getScale(), 0.5f);
    EXPECT_EQ(gain->getColor(), dv::Color3B::black());
}

// Calls the scene's methods directly instead of playing moves, so the numbers are known exactly.
TEST_F(MatchSceneTest, ScoresAndGainLabel) {
    MainScene* scene = openMatch(1);
    ASSERT_NE(scene, nullptr);
    scene->updateScores(12, 0);
    EXPECT_EQ(scene->getChildByName<dv::Label>("whitescore")->getString(), "12");
    EXPECT_EQ(scene->getChildByName<dv::Label>("blackscore")->getString(), "0");

    auto* gain = scene->getChildByName<dv::Label>("blinktext");
    scene->hitAtIndex(40, 0);  // no gain: the label stays hidden
    EXPECT_EQ(gain->getOpacity(), 0);
    // The text is untouched too, so a hit without gain is ignored and not shown as "+0".
    EXPECT_EQ(gain->getString(), "-0");

    scene->hitAtIndex(40, 3);
    // No frame has run since the hit: the label must be fully visible at once.
    EXPECT_EQ(gain->getOpacity(), 255);
    EXPECT_EQ(gain->getString(), "+3");
    // Half a second later the label may have begun to fade but must still be visible, so that the
    // next hit really interrupts a running fade.
    seconds(0.5);
    EXPECT_GT(gain->getOpacity(), 0);
    scene->hitAtIndex(41, 2);  // a second gain restarts the label
    EXPECT_EQ(gain->getOpacity(), 255);
    EXPECT_EQ(gain->getString(), "+2");
    // Counted from the second gain, one second is enough for the label to vanish. The fade thus
    // takes more than half a second and at most one.
    seconds(1.0);
    EXPECT_EQ(gain->getOpacity(), 0);
}

TEST_F(MatchSceneTest, EveryFourthMatchSceneShowsAFullScreenAdReplaysIncluded) {
    MainScene* scene = openMatch(1);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(has("host hideAd"));
    // Holds the number of full-screen advertisements so far, first for the opened match and then
    // after each replay. The log isn't cleared in between, so the numbers add up.
    std::vector<int> fullAds{countPrefix("host showFullAd")};
    for (int replay = 0; replay < 7; ++replay) {
        // The match has to be finished before each tap, as the replay button belongs to the end of
        // a match.
        ASSERT_NE(endMatch(false, 1), nullptr);
        tap(kReplayButton);
        frames(kFadeFrames);
        ASSERT_NE(runningAs<MainScene>(), nullptr);
        fullAds.push_back(countPrefix("host showFullAd"));
    }
    // Eight match scenes, one opened and seven replayed: the number rises at the fourth and at the
    // eighth.
    EXPECT_EQ(fullAds, (std::vector<int>{0, 0, 0, 1, 1, 1, 1, 2}));
    // The banner is hidden first, then the full-screen advertisement asked for.
    const std::vector<std::string> all = lines();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == "host showFullAd") {
            EXPECT_EQ(i > 0 ? all[i - 1] : "", "host hideAd");
        }
    }
    EXPECT_EQ(GameManager::getInstance()->getPlayCountForAd(), 8);
}

enum class Leave { QuitButton, BackKey };

class LeaveMatchTest : public MatchSceneTest, public ::testing::WithParamInterface<std::tuple<Leave, bool>> {};

// Runs both ways out, each during the match and after its end, and expects the same result from
// all four.
TEST_P(LeaveMatchTest, QuitAndBackKeyReturnToTheRefreshedLevelSelection) {
    const auto [how, afterTheEnd] = GetParam();
    MainScene* scene = openMatch(1);
    ASSERT_NE(scene, nullptr);
    if (afterTheEnd) {
        ASSERT_NE(endMatch(false, 2), nullptr);
    }
    // From here on the log holds only what leaving causes, so it can be compared as a whole.
    clearLines();
    if (how == Leave::QuitButton) {
        tap(quitButtonCentre(scene));
    } else {
        dv::input::keyBack();
        frames(1);
    }
    frames(2);
    // One tap sound, then the banner again, and nothing else; the back key sounds just like the
    // button.
    EXPECT_EQ(lines(), (std::vector<std::string>{"sound tap.wav", "host showAd"}));
    EXPECT_NE(runningAs<LevelScene>(), nullptr);
    EXPECT_EQ(dv::Director::getInstance()->getSceneStackSize(), 1u);
}

// Builds names such as "BackKeyAfterTheEnd" from letters only, one for each of the four
// combinations.
std::string leaveName(const ::testing::TestParamInfo<std::tuple<Leave, bool>>& param) {
    const auto [how, afterTheEnd] = param.param;
    return std::string(how == Leave::QuitButton ? "QuitButton" : "BackKey") +
           (afterTheEnd ? "AfterTheEnd" : "DuringTheMatch");
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveMatchTest,
                         ::testing::Combine(::testing::Values(Leave::QuitButton, Leave::BackKey), ::testing::Bool()),
                         leaveName);

// The touch goes down a frame earlier, so that the lift and the back key reach the game together
// with no frame between them.
TEST_F(MatchSceneTest, QuitAndBackKeyInOneFrameLeaveOnce) {
    MainScene* scene = openMatch(1);
    ASSERT_NE(scene, nullptr);
    const dv::Vec2 quit = quitButtonCentre(scene);
    dv::input::touchDown(0, quit);
    frames(1);
    dv::input::touchUp(0, quit);
    dv::input::keyBack();
    frames(3);
    EXPECT_NE(runningAs<LevelScene>(), nullptr);
    // Two scenes are on the stack, the match and the level selection. If both inputs popped one,
    // the stack would be empty and the director would end.
    EXPECT_FALSE(dv::Director::getInstance()->isEnded());
}

// Two ways out of a finished match pressed in one frame: the first one wins, the level
// selection stays at the bottom of the stack, and the match shown afterwards still leaves
// back to it (a pop followed by a replace used to release the level selection).
enum class Way { Quit, BackKey, Replay, Next };

// The order matters: first is sent before second within the same frame and decides where the game
// goes.
struct TwoWays {
    const char* name;
    Way first, second;
};

class TwoWaysOutTest : public MatchSceneTest, public ::testing::WithParamInterface<TwoWays> {};

TEST_P(TwoWaysOutTest, OnlyTheFirstLeaves) {
    const TwoWays& c = GetParam();
    MainScene* scene = openMatch(1);
    ASSERT_NE(scene, nullptr);
    // The match is ended as a win, since one of the ways tested leads on to the next level.
    ASSERT_NE(endMatch(true, 20), nullptr);
    // Has no position for the back key, which would fall through to the Next button; both loops
    // below therefore sort it out before asking.
    const auto buttonOf = [&](Way way) {
        return way == Way::Quit ? quitButtonCentre(scene) : way == Way::Replay ? kReplayButton : kNextButton;
    };
    int id = 0;
    // The fingers go down first, each with its own id. The ids count buttons only: in
    // "BackKeyThenNext" the Next button gets id 0.
    for (Way way : {c.first, c.second}) {
        if (way != Way::BackKey) dv::input::touchDown(id++, buttonOf(way));
    }
    frames(1);
    // Starting again at 0 gives every lift the id its finger went down with. No frame runs inside
    // this loop, so both ways out arrive in one frame.
    id = 0;
    for (Way way : {c.first, c.second}) {
        if (way == Way::BackKey)
            dv::input::keyBack();
        else
            dv::input::touchUp(id++, buttonOf(way));
    }
    frames(kFadeFrames);

    const bool toLevels = c.first == Way::Quit || c.first == Way::BackKey;
    dv::Director* director = dv::Director::getInstance();
    // Quit and the back key leave just the level selection; Replay and Next put a new match in
    // place of the old one, above it.
    EXPECT_EQ(director->getSceneStackSize(), toLevels ? 1u : 2u);
    EXPECT_EQ(GameManager::getInstance()->getLevel(), c.first == Way::Next ? 2 : 1);
    if (auto* match = runningAs<MainScene>()) {
        EXPECT_FALSE(toLevels);
        EXPECT_NE(match, scene);
        // Leaves the new match as well, to prove that the level selection beneath it is still
        // there to return to.
        match->doNothingResetCallback(nullptr);
        frames(2);
    }
    EXPECT_NE(runningAs<LevelScene>(), nullptr);
    EXPECT_EQ(director->getSceneStackSize(), 1u);
}

// Each of the four ways comes first once and second once.
INSTANTIATE_TEST_SUITE_P(Frames, TwoWaysOutTest,
                         ::testing::Values(TwoWays{"QuitThenReplay", Way::Quit, Way::Replay},
                                           TwoWays{"BackKeyThenNext", Way::BackKey, Way::Next},
                                           TwoWays{"ReplayThenQuit", Way::Replay, Way::Quit},
                                           TwoWays{"NextThenBackKey", Way::Next, Way::BackKey}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(MatchSceneTest, QuitWithoutAWayBackOnlyPlaysTheTap) {
    launch();
    auto* levels = runningAs<LevelScene>();
    ASSERT_NE(levels, nullptr);
    // Brings up the match directly instead of by a tap on a level, so that there is no level
    // selection under it to go back to.
    levels->moveToNewScene(MainScene::create());
    frames(kFadeFrames);
    MainScene* scene = runningAs<MainScene>();
    ASSERT_NE(scene, nullptr);
    clearLines();
    scene->doNothingResetCallback(nullptr);
    frames(2);
    // The missing "host showAd" tells that no return took place; the same match must still be
    // running.
    EXPECT_EQ(lines(), std::vector<std::string>{"sound tap.wav"});
    EXPECT_EQ(running(), scene);
}

}  // namespace
}  // namespace scenes_test
