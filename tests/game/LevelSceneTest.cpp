// The level selection: locked items, tap versus drag, the command buttons, the back key
// and the refresh on return from a match.
#include "KeyValueFile.h"
#include "Scenes/LevelScene.h"
#include "Scenes/MainScene.h"
#include "ScenesFixture.h"
#include "game/GameServices.h"

namespace scenes_test {
namespace {

// Item centres on a 640 x 1136 screen: the grid is 110 points around (320, 568).
constexpr dv::Vec2 kLevel1{210, 678};
// Second column of the top row: x is 320 + 110, y the same 568 + 110 as level 1.
constexpr dv::Vec2 kLevel2{430, 678};
constexpr dv::Vec2 kLevel4{430, 458};
// The two command buttons sit 300 points below the centre, 568 - 300 = 268, and 100 to either side
// of x 320, so a tap on one lands well below the grid.
constexpr dv::Vec2 kLeaderboard{220, 268};
constexpr dv::Vec2 kRate{420, 268};

// Shared lookups for the tests below. Both go through the running scene at the time of the call,
// so they stay valid after the items are rebuilt or a match has come and gone.
class LevelSceneTest : public ScenesTest {
protected:
    LevelScene* levelScene() { return runningAs<LevelScene>(); }
    // Finds the item by its tag, which is the level number counted from 1. The level selection
    // must be the running scene, since its pointer is used unchecked.
    dv::MenuItem* item(int level) {
        return dynamic_cast<dv::MenuItem*>(levelScene()->getLevelMenu()->getChildByTag(level));
    }
};

TEST_F(LevelSceneTest, BuildsTitleGridAndCommandButtons) {
    launch();
    LevelScene* scene = levelScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(has("host showAd"));

    dv::Label* title = nullptr;
    // The title has no name to look up, so it is found by type among the direct children; if there
    // were several labels, the last would be taken.
    for (const auto& child : scene->getChildren()) {
        if (auto* label = dynamic_cast<dv::Label*>(child.get())) title = label;
    }
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getString(), "Dravolin");
    // 310 points above the centre of the screen, 568 + 310 = 878.
    EXPECT_EQ(title->getPosition(), dv::Vec2(320, 878));
    EXPECT_FLOAT_EQ(title->getScale(), 1.6f);
    EXPECT_EQ(title->getColor(), (dv::Color3B{0, 107, 0}));
    EXPECT_EQ(title->getLocalZOrder(), 1);

    const dv::Vec2 expected[4] = {kLevel1, kLevel2, {210, 458}, kLevel4};
    ASSERT_EQ(scene->getLevelMenu()->getChildrenCount(), 4u);
    // Tags count from 1 and the array from 0: level 3 is compared with expected[2], which is (210,
    // 458).
    for (int level = 1; level <= 4; ++level) {
        ASSERT_NE(item(level), nullptr) << level;
        EXPECT_EQ(item(level)->getPosition(), expected[level - 1]) << level;
    }
    EXPECT_TRUE(scene->getLevelMenu()->isFlexibleMode());
    EXPECT_FLOAT_EQ(scene->getLevelLayer()->getScale(), 1.0f);  // not a tablet screen

    // Drawing order: background, key layer, level layer (z 0), then command menu, title and
    // the keyboard's focus group (which draws nothing of its own).
    const auto& children = scene->getChildren();
    // Stops the test here on a wrong count, as the lines below index the children up to 5.
    ASSERT_EQ(children.size(), 6u);
    EXPECT_NE(dynamic_cast<dv::PRFilledPolygon*>(children[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<VisibleLevelLayer*>(children[1].get()), nullptr);
    // The cast to the node base makes both sides the same pointer type, so the comparison is about
    // identity and not just about the kind of child.
    EXPECT_EQ(children[2].get(), static_cast<dv::Node*>(scene->getLevelLayer()));
    EXPECT_EQ(children[4].get(), static_cast<dv::Node*>(title));
    EXPECT_EQ(children[5].get(), static_cast<dv::Node*>(scene->getFocusGroup()));
    auto* commands = dynamic_cast<dv::Menu*>(children[3].get());
    ASSERT_NE(commands, nullptr);
    EXPECT_EQ(commands->getLocalZOrder(), 1);
    ASSERT_EQ(commands->getChildrenCount(), 4u);  // rate, the leaderboard, the options gear, "?"
    EXPECT_EQ(commands->getChildren()[0]->getPosition(), kRate);
    EXPECT_EQ(commands->getChildren()[1]->getPosition(), kLeaderboard);
    EXPECT_EQ(commands->getChildren()[2].get(), static_cast<dv::Node*>(scene->getOptionsItem()));
    EXPECT_EQ(commands->getChildren()[3].get(), static_cast<dv::Node*>(scene->getHowToPlayItem()));
    // Both in the top right corner, clear of the title and of the level grid.
    for (dv::MenuItem* corner : {scene->getOptionsItem(), scene->getHowToPlayItem()}) {
        // The corner is the area above the title's top edge and within x 320..640, the right half
        // of the screen. The edges of the screen themselves still count as inside.
        const dv::Rect box = corner->getBoundingBox();
        EXPECT_GT(box.getMinY(), title->getBoundingBox().getMaxY());
        EXPECT_LE(box.getMaxY(), 1136.0f);
        EXPECT_GE(box.getMinX(), 320.0f);
        EXPECT_LE(box.getMaxX(), 640.0f);
    }
    // The "?" lies wholly to the left of the options gear, so the two touch areas can't overlap.
    EXPECT_LT(scene->getHowToPlayItem()->getBoundingBox().getMaxX(),
              scene->getOptionsItem()->getBoundingBox().getMinX());
    EXPECT_EQ(scene->getLevelMenu()->getParent(), scene->getLevelLayer());
}

// One stored best level and the first level expected to be locked for it. With 5 the check level
// >= firstLocked is false for levels 1 to 4, so no item counts as locked.
struct LockCase {
    int bestLevel;
    int firstLocked;  // 5: none
};

class LevelLockTest : public LevelSceneTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LevelLockTest, LevelsAboveTheHighestAreDimmedAndDisabled) {
    // The progress has to be stored before the launch, so that it is there when the scene lays out
    // its items.
    storeProgress(GetParam().bestLevel);
    launch();
    for (int level = 1; level <= 4; ++level) {
        // For the case {3, 4}, levels 1 to 3 must be enabled at opacity 255 and level 4 disabled
        // at 128.
        const bool locked = level >= GetParam().firstLocked;
        EXPECT_EQ(item(level)->isEnabled(), !locked) << level;
        EXPECT_EQ(item(level)->getOpacity(), locked ? 128 : 255) << level;
    }
}

// The cases cover the lowest progress, the last lock, and two values beyond the fourth level: 5
// and 9 must both open the whole grid and nothing else.
INSTANTIATE_TEST_SUITE_P(Progress, LevelLockTest,
                         ::testing::Values(LockCase{1, 2}, LockCase{3, 4}, LockCase{5, 5}, LockCase{9, 5}),
                         [](const ::testing::TestParamInfo<LockCase>& p) {
                             // The best level alone makes up the name, so each case needs a
                             // different one; test names within a suite must be unique.
                             return "BestLevel" + std::to_string(p.param.bestLevel);
                         });

TEST_F(LevelSceneTest, TapOnALockedLevelDoesNothingNotEvenASound) {
    launch();
    clearLines();
    tap(kLevel2);
    // Waits as long as an opening level would need, so a wrongly started change of scene would
    // have finished and be noticed.
    frames(kFadeFrames);
    EXPECT_NE(levelScene(), nullptr);
    EXPECT_EQ(countPrefix("sound "), 0);
    EXPECT_EQ(countPrefix("On menu button"), 0);
}

// One finger's path over the level grid. The finger goes down, passes through the moves one frame
// at a time and lifts; opens tells whether level 1 must start.
struct Gesture {
    const char* name;
    dv::Vec2 down;
    std::vector<dv::Vec2> moves;
    dv::Vec2 up;
    bool opens;
};

class LevelGestureTest : public LevelSceneTest, public ::testing::WithParamInterface<Gesture> {};

// The distance counts from the point of touch down, and ten itself is still a tap. In "lifted just
// outside" the finger goes from x 114 to 105, 9 points, so it opens although it ends off the
// picture. Once beyond ten the gesture is lost: "moves 10.5 and back" ends where it began and
// opens nothing.
TEST_P(LevelGestureTest, OnlyATapThatStaysWithinTenPointsOpensTheLevel) {
    const Gesture& g = GetParam();
    launch();
    clearLines();
    dv::input::touchDown(0, g.down);
    frames(1);
    for (const auto& move : g.moves) {
        dv::input::touchMove(0, move);
        frames(1);
    }
    dv::input::touchUp(0, g.up);
    // The same wait serves both outcomes, so a level that opened late would also fail the cases
    // that expect none.
    frames(kFadeFrames);

    EXPECT_EQ(count("On menu button 1"), g.opens ? 1 : 0);
    EXPECT_EQ(count("sound tap.wav"), g.opens ? 1 : 0);
    if (g.opens) {
        EXPECT_NE(runningAs<MainScene>(), nullptr);
        EXPECT_EQ(GameManager::getInstance()->getLevel(), 1);
        EXPECT_EQ(dv::Director::getInstance()->getSceneStackSize(), 2u) << "pushed over the level selection";
    } else {
        EXPECT_NE(levelScene(), nullptr);
        // A gesture that was given up must not leave its item selected.
        EXPECT_EQ(levelScene()->getLevelMenu()->getSelectedItem(), nullptr);
    }
}

// Item 1 spans x 112..308: a lift at x 105 is 7 points outside the picture.
INSTANTIATE_TEST_SUITE_P(
    Touches, LevelGestureTest,
    ::testing::Values(Gesture{"still", kLevel1, {}, kLevel1, true},
                      Gesture{
                          "moves exactly ten", kLevel1, {kLevel1 + dv::Vec2(10, 0)}, kLevel1 + dv::Vec2(10, 0), true},
                      Gesture{"lifted just outside", {114, 678}, {{105, 678}}, {105, 678}, true},
                      Gesture{"moves 10.5 and back", kLevel1, {kLevel1 + dv::Vec2(0, 10.5f), kLevel1}, kLevel1, false},
                      Gesture{"drag across",
                              kLevel1,
                              {kLevel1 + dv::Vec2(40, 0), kLevel1 + dv::Vec2(80, 0)},
                              kLevel1 + dv::Vec2(80, 0),
                              false},
                      Gesture{"begins outside ends on item", {320, 568 + 300}, {kLevel1}, kLevel1, false}),
    [](const auto& param) {
        // Turns the readable case name into one that GoogleTest accepts: "moves 10.5 and back"
        // becomes "moves_10_5_and_back".
        std::string name = param.param.name;
        // The cast in the predicate is needed because std::isalnum is undefined for negative
        // values, which a plain char may hold.
        std::replace_if(
            name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
        return name;
    });

TEST_F(LevelSceneTest, CommandButtonsCallTheHostAndNeverReachTheLevels) {
    launch();
    struct Case {
        dv::Vec2 at;
        const char* log;
        const char* host;
    };
    for (const Case& c : {Case{kLeaderboard, "onHighScoreMenu", "host showLeaderBoard"},
                          Case{kRate, "onRateMenu", "host openRatePage"}}) {
        clearLines();
        tap(c.at);
        frames(kFadeFrames);
        // The whole log is compared, so order and number matter: the command's own line, one tap
        // sound, then the call to the host. A line from a level button would make the vectors
        // differ.
        EXPECT_EQ(lines(), (std::vector<std::string>{c.log, "sound tap.wav", c.host})) << c.log;
        EXPECT_NE(levelScene(), nullptr);
        // The level menu must not have started tracking the touch that was meant for the command
        // menu.
        EXPECT_EQ(levelScene()->getLevelMenu()->getState(), dv::Menu::State::WAITING);
    }
}

TEST_F(LevelSceneTest, BackKeyAsksToQuitOnlyWhileTheLevelSceneIsShown) {
    launch();
    clearLines();
    dv::input::keyBack();
    frames(1);
    EXPECT_EQ(count("host confirmQuitApp"), 1);

    tap(kLevel1);
    frames(kFadeFrames);
    ASSERT_NE(runningAs<MainScene>(), nullptr);
    clearLines();
    dv::input::keyBack();  // leaves the match instead
    frames(2);
    EXPECT_EQ(count("host confirmQuitApp"), 0);
    EXPECT_NE(levelScene(), nullptr);
    // The count was just found to be 0 and the log isn't cleared again, so the single line
    // expected below can only come from this second press.
    dv::input::keyBack();
    frames(1);
    EXPECT_EQ(count("host confirmQuitApp"), 1);
}

TEST_F(LevelSceneTest, ReturningFromAMatchRebuildsTheItemsWithNewProgress) {
    launch();
    tap(kLevel1);
    frames(kFadeFrames);
    auto* match = runningAs<MainScene>();
    ASSERT_NE(match, nullptr);

    // A win at level 1 unlocks level 2 while the match is shown.
    GameManager::getInstance()->levelUpAuto();
    // Drops the advertisement line of the first launch; the one looked for below must come from
    // the return.
    clearLines();
    match->doNothingResetCallback(nullptr);
    frames(2);
    ASSERT_NE(levelScene(), nullptr);
    EXPECT_TRUE(has("host showAd"));
    EXPECT_EQ(levelScene()->getUnlockedLevel(), 2);
    EXPECT_TRUE(item(2)->isEnabled());
    EXPECT_EQ(item(2)->getOpacity(), 255);
    EXPECT_FALSE(item(3)->isEnabled());

    // Beyond looking enabled, the rebuilt item must also react: the tap has to report button 2 and
    // start the match at level 2.
    clearLines();
    tap(kLevel2);
    frames(kFadeFrames);
    EXPECT_TRUE(has("On menu button 2"));
    EXPECT_NE(runningAs<MainScene>(), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getLevel(), 2);
}

// Another page of the game stored more progress (the settings file now holds the merge):
// the level selection in front lays out its new locks at once; under a match, GameManager
// has it at once and the level selection when the match pops back.
TEST_F(LevelSceneTest, ProgressStoredByAnotherWriterIsTakenUp) {
    launch();
    // Writes the settings file through a separate KeyValueFile, past the running game. An ASSERT
    // inside a lambda returns from the lambda only, and needs it to return void.
    auto storeFromElsewhere = [&](int bestLevel, int bestScore) {
        dravolin::store::KeyValueFile other(writable + dv::UserDefault::kFileName);
        other.setInt("bestlevel", bestLevel);
        other.setInt("bestscore", bestScore);
        other.setBool("runatfirsttime", false);
        ASSERT_TRUE(other.save());
    };
    storeFromElsewhere(3, 120);
    // Writing the file alone changes nothing on screen; level 3 stays locked until
    // takeUpStoredProgress is called.
    EXPECT_FALSE(item(3)->isEnabled());
    dravolin::game::takeUpStoredProgress();
    frames(1);
    EXPECT_EQ(levelScene()->getUnlockedLevel(), 3);
    EXPECT_TRUE(item(3)->isEnabled());
    EXPECT_FALSE(item(4)->isEnabled());
    EXPECT_EQ(GameManager::getInstance()->getHighestScore(), 120);
    EXPECT_FALSE(GameManager::getInstance()->gameFirstRun());

    tap(kLevel1);
    frames(kFadeFrames);
    auto* match = runningAs<MainScene>();
    ASSERT_NE(match, nullptr);
    storeFromElsewhere(4, 150);
    dravolin::game::takeUpStoredProgress();
    // Checked before the match is left, to show that GameManager doesn't wait for the level
    // selection to come back.
    EXPECT_EQ(GameManager::getInstance()->getHighestLevel(), 4);
    match->doNothingResetCallback(nullptr);
    frames(2);
    ASSERT_NE(levelScene(), nullptr);
    EXPECT_TRUE(item(4)->isEnabled());
}

TEST_F(LevelSceneTest, TabletScreenShrinksTheGridAboutTheCentre) {
    // The fixture's game already runs with another screen size, so it is stopped and started anew
    // before the launch.
    stop();
    start(768, 1024);
    launch();
    ASSERT_NE(levelScene(), nullptr);
    EXPECT_FLOAT_EQ(levelScene()->getLevelLayer()->getScale(), 0.9f);

    // About the centre of the 640 x 853.33 screen: level 1 sits 0.9 x 110 up and left of it,
    // and a tap there opens it.
    const dv::Vec2 centre(320, 1024 * 640 / 768.0f / 2);
    // The item's own position is in the unscaled space of its parent; the conversion brings in the
    // layer's 0.9. The result should be about (221, 525.67), as the centre is (320, 426.67).
    const dv::Vec2 level1 = item(1)->getParent()->convertToWorldSpace(item(1)->getPosition());
    EXPECT_NEAR(level1.x, centre.x - 99, 0.01);
    EXPECT_NEAR(level1.y, centre.y + 99, 0.01);
    clearLines();
    // The log line is enough here, so no fade is waited for.
    tap(level1);
    EXPECT_TRUE(has("On menu button 1"));
}

}  // namespace
}  // namespace scenes_test
