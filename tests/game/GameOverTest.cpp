// The game-over overlay: progress recorded at construction, the next-level rule, the
// buttons, the share lock and the appearance.
#include <filesystem>

#include "MatchHelpers.h"

namespace scenes_test {
namespace {

// One row gives the stored progress, the level played and its outcome, then what must follow: the
// overlay's title, the next-button rule, the progress kept afterwards and the score sent to the
// host. The test body reads the fields in that order, so a new rule needs just a new row, not new
// code.
struct ProgressCase {
    const char* name;
    int bestLevel, bestScore, level;
    bool won;
    int score;
    const char* title;
    bool nextEnabled;
    int bestLevelAfter, bestScoreAfter;
    int submitted;  // -1: nothing submitted
};

class OverlayProgressTest : public MatchSceneTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(OverlayProgressTest, RecordsTheProgressOfTheMatch) {
    const ProgressCase& c = GetParam();
    // The progress has to be stored before the match opens, since the overlay works out its result
    // from what was there beforehand.
    storeProgress(c.bestLevel, c.bestScore, false);
    ASSERT_NE(openMatch(c.level), nullptr);
    // Lines logged while the match opened are dropped here, so the submitScore count below covers
    // only the end of the match.
    clearLines();
    GameOverLayer* overlay = endMatch(c.won, c.score);
    ASSERT_NE(overlay, nullptr);

    auto* title = overlay->getChildByName<dv::Label>("text_gameover");
    auto* best = overlay->getChildByName<dv::Label>("score_text");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(title->getString(), c.title);
    EXPECT_EQ(best->getString(), "Best Score " + std::to_string(c.bestScoreAfter));
    EXPECT_EQ(overlay->isNextEnabled(), c.nextEnabled);

    auto* store = dv::UserDefault::getInstance();
    // The saved file and the manager are checked separately: a value changed in memory alone would
    // pass the GameManager line but not these two. The fallbacks 1 and 0 are what a player without
    // stored progress would read.
    EXPECT_EQ(store->getIntegerForKey("bestlevel", 1), c.bestLevelAfter);
    EXPECT_EQ(store->getIntegerForKey("bestscore", 0), c.bestScoreAfter);
    EXPECT_EQ(GameManager::getInstance()->getHighestLevel(), c.bestLevelAfter);
    // The prefix count proves there was a single submission whatever its number, and the
    // whole-line match below then proves the number. With a stored best of 50 and a win at 30, the
    // line must say 50.
    EXPECT_EQ(countPrefix("host submitScore"), c.submitted < 0 ? 0 : 1);
    if (c.submitted >= 0) {
        EXPECT_TRUE(has("host submitScore " + std::to_string(c.submitted)));
    }
}

// The rows cover each side of the rules. A win on the highest level raises it by one (1 to 2),
// while a win on level 1 with level 3 open leaves 3. A loss records nothing, even when 40 beats
// the old best of 20, and allows next only if the following level is already open. The row names
// become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Results, OverlayProgressTest,
    ::testing::Values(ProgressCase{"WinAtHighestUnlocks", 1, 12, 1, true, 30, "You Win", true, 2, 30, 30},
                      ProgressCase{"WinBelowOldBestSubmitsTheBest", 1, 50, 1, true, 30, "You Win", true, 2, 50, 50},
                      ProgressCase{"WinOfAPassedLevelKeepsBestLevel", 3, 0, 1, true, 7, "You Win", true, 3, 7, 7},
                      ProgressCase{"WinScoringNothingSubmitsNothing", 1, 0, 1, true, 0, "You Win", true, 2, 0, -1},
                      ProgressCase{"LossAtHighestChangesNothing", 1, 20, 1, false, 40, "You Lose", false, 1, 20, -1},
                      ProgressCase{"LossOfAPassedLevelAllowsNext", 3, 20, 2, false, 5, "You Lose", true, 3, 20, -1}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(MatchSceneTest, AFailedSaveIsShownOnceAndTheMatchGoesOn) {
    storeProgress(1, 0, false);
    // The settings file cannot be replaced any more: a full directory has taken its place.
    const std::filesystem::path file = writable + dv::UserDefault::kFileName;
    std::filesystem::remove(file);
    // This one call makes both the directory with the settings file's name and a child inside it.
    // The child keeps the directory from being empty, so a plain remove cannot clear it away.
    std::filesystem::create_directories(file / "in-the-way");
    ASSERT_NE(openMatch(1), nullptr);
    clearLines();
    GameOverLayer* overlay = endMatch(true, 30);
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isNextEnabled()) << "level 2 is open for this run all the same";
    EXPECT_EQ(countPrefix("notice: Progress not saved: Your progress could not be saved: the stored file cannot be "
                          "read (is a directory, not a regular file) and is not saved over"),
              1);
    EXPECT_EQ(countPrefix("dialog: \"Progress not saved\" shown"), 1);  // in the game window

    // How many saves one win attempts is left open. The number is taken here as a baseline, so the
    // check after the next failure can ask for exactly one more.
    const int failures = countPrefix("progress not saved: the stored file cannot be read");
    EXPECT_GE(failures, 1);
    // 31 is above the 30 just reached, so it counts as a new best and triggers another save.
    GameManager::getInstance()->setHighestScore(31);  // fails again: only logged now
    EXPECT_EQ(countPrefix("notice: Progress not saved"), 1);
    EXPECT_EQ(countPrefix("progress not saved: the stored file cannot be read"), failures + 1);
}

// A loss on level 1 with nothing further open leaves next disabled. The press still reaches the
// handler, which logs its name and then stops before the sound and the scene change.
TEST_F(MatchSceneTest, DisabledNextDoesNothingNotEvenASound) {
    MainScene* scene = openMatch(1);
    ASSERT_NE(scene, nullptr);
    GameOverLayer* overlay = endMatch(false, 3);
    ASSERT_NE(overlay, nullptr);
    ASSERT_FALSE(overlay->isNextEnabled());
    clearLines();
    tap(kNextButton);
    // A wait as long as a scene change gives a wrongly started one time to show up in the checks
    // below.
    frames(kFadeFrames);
    EXPECT_EQ(lines(), std::vector<std::string>{"onNextMenu"});
    EXPECT_EQ(running(), scene);
    EXPECT_EQ(GameManager::getInstance()->getLevel(), 1);
}

// Both buttons are tried after a win, because next is open only then. Replay must stay on level 1
// and next must move to level 2, each in a new scene without an overlay.
TEST_F(MatchSceneTest, NextAndReplayReplaceTheMatchScene) {
    struct Case {
        dv::Vec2 button;
        const char* log;
        int levelAfter;
    };
    for (const Case& c : {Case{kReplayButton, "onReplayMenu", 1}, Case{kNextButton, "onNextMenu", 2}}) {
        MainScene* scene = openMatch(1);
        ASSERT_NE(scene, nullptr);
        ASSERT_NE(endMatch(true, 25), nullptr);
        clearLines();
        tap(c.button);
        frames(kFadeFrames);
        // The handler's name comes first and the sound second. at() throws when a line is missing,
        // which fails the test instead of reading past the end.
        EXPECT_EQ(lines().at(0), c.log);
        EXPECT_EQ(lines().at(1), "sound tap.wav");
        auto* fresh = runningAs<MainScene>();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, scene);
        EXPECT_EQ(overlayOf(fresh), nullptr);
        EXPECT_EQ(GameManager::getInstance()->getLevel(), c.levelAfter);
        EXPECT_EQ(dv::Director::getInstance()->getSceneStackSize(), 2u);  // the level selection stays below
        // The engine is started again for the second button, so that the scene stack and the
        // running match of the first round do not carry over.
        stop();
        start(640, 1136);
    }
}

TEST_F(MatchSceneTest, LeaderboardAndRateButtonsCallTheHost) {
    ASSERT_NE(openMatch(1), nullptr);
    ASSERT_NE(endMatch(false, 3), nullptr);
    clearLines();
    tap(kHighScoreButton);
    tap(kRateButton);
    // Comparing the whole list fixes the order for each button (handler, sound, host call) and
    // also shows that nothing else was logged.
    EXPECT_EQ(lines(), (std::vector<std::string>{"onHighScoreMenu", "sound tap.wav", "host showLeaderBoard",
                                                 "onRateMenu", "sound tap.wav", "host openRatePage"}));
}

// The times straddle the one-second lock: the second tap comes after about 0.5 s, and the button
// is checked again after about 1.1 s. If the ignored tap restarted the lock, the button would
// still be locked then, only some 0.6 s later.
TEST_F(MatchSceneTest, ShareIsLockedForOneSecondAfterAPress) {
    ASSERT_NE(openMatch(1), nullptr);
    GameOverLayer* overlay = endMatch(true, 9);
    ASSERT_NE(overlay, nullptr);
    dv::MenuItem* share = buttonAt(overlay, kShareButton);
    ASSERT_NE(share, nullptr);

    clearLines();
    tap(kShareButton);
    EXPECT_EQ(share->getOpacity(), 128);
    EXPECT_FALSE(share->isEnabled());
    seconds(0.5);
    tap(kShareButton);  // within the second: ignored
    EXPECT_EQ(count("onShareMenu"), 1);

    seconds(0.6);
    EXPECT_EQ(share->getOpacity(), 255);
    EXPECT_TRUE(share->isEnabled());
    tap(kShareButton);
    EXPECT_EQ(count("onShareMenu"), 2);
}

TEST_F(MatchSceneTest, OverlayAppearsInThreeSteps) {
    MainScene* scene = openMatch(1);
    ASSERT_NE(scene, nullptr);
    // The scene is asked for the overlay directly and no frame runs before the checks, so they see
    // the state before the appearance has begun.
    scene->showGameOverLayer(true, 10, 1);
    GameOverLayer* overlay = overlayOf(scene);
    ASSERT_NE(overlay, nullptr);
    // The order matters: the list is compared with the overlay's children one by one further down.
    // A new child needs its place here as well.
    const std::string names[] = {"text_gameover", "button_bg", "smalllogo", "text_year", "score_text", "menu"};
    for (const std::string& name : names) {
        ASSERT_NE(overlay->getChildByName(name), nullptr) << name;
        EXPECT_EQ(overlay->getChildByName(name)->getOpacity(), 0) << name;
    }
    // The title starts at the top edge and drops 318 points to y 818. The background starts 40
    // points left of the centre and slides to x 320. Both end positions are checked at the bottom
    // of this test.
    EXPECT_EQ(overlay->getChildByName("text_gameover")->getPosition(), dv::Vec2(320, 1136));
    EXPECT_EQ(overlay->getChildByName("button_bg")->getPosition(), dv::Vec2(280, 568));

    // Children in the order added; the logo and the badge placed from bounding boxes.
    // The keyboard's focus group comes last (z 1) and draws nothing of its own.
    const auto& children = overlay->getChildren();
    ASSERT_EQ(children.size(), std::size(names) + 1);
    for (size_t i = 0; i < std::size(names); ++i) EXPECT_EQ(children[i]->getName(), names[i]) << i;
    EXPECT_NE(dynamic_cast<dv::FocusGroup*>(overlay->getChildByName("focus")), nullptr);
    // The boxes are taken before any frame has run, while the background is still at x 280. The
    // logo lines up with that shifted left edge, whereas the badge is already centred on 320.
    const dv::Rect bg = overlay->getChildByName("button_bg")->getBoundingBox();
    const dv::Rect logo = overlay->getChildByName("smalllogo")->getBoundingBox();
    const dv::Rect year = overlay->getChildByName("text_year")->getBoundingBox();
    EXPECT_FLOAT_EQ(logo.getMinX(), bg.getMinX());
    EXPECT_FLOAT_EQ(logo.getMidY(), bg.getMaxY());
    EXPECT_FLOAT_EQ(year.getMidX(), 320.0f);
    EXPECT_FLOAT_EQ(year.getMaxY(), bg.getMinY());
    EXPECT_EQ(overlay->getChildByName("score_text")->getPosition(), dv::Vec2(320, 668));
    EXPECT_FLOAT_EQ(overlay->getChildByName("score_text")->getScale(), 0.8f);
    EXPECT_FLOAT_EQ(overlay->getChildByName("text_gameover")->getScale(), 1.4f);

    // The buttons: next (scale 0.9), replay, high score, rate, share.
    auto* menu = overlay->getChildByName("menu");
    EXPECT_EQ(menu->getPosition(), dv::Vec2(0, 0));
    // The menu sits at the origin, so its children's positions are also the points the other tests
    // tap. The array follows the order in which the buttons are added, and index 0 is the smaller
    // next button.
    const dv::Vec2 buttons[] = {kNextButton, kReplayButton, kHighScoreButton, kRateButton, kShareButton};
    ASSERT_EQ(menu->getChildrenCount(), std::size(buttons));
    for (size_t i = 0; i < std::size(buttons); ++i) {
        EXPECT_EQ(menu->getChildren()[i]->getPosition(), buttons[i]) << i;
        EXPECT_FLOAT_EQ(menu->getChildren()[i]->getScale(), i == 0 ? 0.9f : 1.0f) << i;
    }

    // The 0.2 s delay ends on frame 12; the title moves from frame 13 on.
    frames(12);
    EXPECT_EQ(overlay->getChildByName("text_gameover")->getOpacity(), 0);
    frames(1);
    EXPECT_GT(overlay->getChildByName("text_gameover")->getOpacity(), 0);
    EXPECT_EQ(overlay->getChildByName("button_bg")->getOpacity(), 0);
    // This reaches frame 25. The three steps become visible on frames 13, 25 and 37, 12 frames or
    // 0.2 s apart, and each is checked one frame before or at its start.
    frames(12);  // 0.2 s later: logo, background and year badge start
    EXPECT_GT(overlay->getChildByName("button_bg")->getOpacity(), 0);
    EXPECT_EQ(overlay->getChildByName("menu")->getOpacity(), 0);
    frames(11);  // 0.2 s after that: the buttons and the best score
    EXPECT_EQ(overlay->getChildByName("menu")->getOpacity(), 0);
    frames(1);
    EXPECT_GT(overlay->getChildByName("menu")->getOpacity(), 0);
    EXPECT_GT(overlay->getChildByName("score_text")->getOpacity(), 0);

    // Another 60 frames are enough for all the fades and moves to finish, so only end values are
    // compared from here on.
    seconds(1.0);
    for (const std::string& name : names) EXPECT_EQ(overlay->getChildByName(name)->getOpacity(), 255) << name;
    EXPECT_EQ(overlay->getChildByName("text_gameover")->getPosition(), dv::Vec2(320, 818));
    EXPECT_EQ(overlay->getChildByName("button_bg")->getPosition(), dv::Vec2(320, 568));
    EXPECT_FLOAT_EQ(overlay->getChildByName("text_year")->getScale(), 2.0f);
}

}  // namespace
}  // namespace scenes_test

namespace scenes_test {
namespace {

// A match-scene test on a copy of the generated assets, which `damage` changes before the
// engine starts on it.
class CopiedAssetsTest : public MatchSceneTest {
protected:
    // Called from SetUp and not from a constructor, because a subclass's override cannot be
    // reached while the base is still being constructed.
    virtual void damage(game_test::CopiedAssets& folder) = 0;
    void SetUp() override {
        damage(assets);
        MatchSceneTest::SetUp();
    }
    std::string assetRoot() const override { return assets.dir(); }
    // The copy is made when the fixture is constructed, before SetUp, and is removed when the
    // fixture is destroyed, after TearDown. The folder thus outlasts the engine that reads from
    // it.
    game_test::CopiedAssets assets;
};

// Pictures and the font missing from the assets: every screen still works.
class MissingAssetsTest : public CopiedAssetsTest {
protected:
    void damage(game_test::CopiedAssets& folder) override {
        folder.remove({"img_lv_item_1.png", "defaultfont.fnt", "gameover_button_bg.png", "btn_share.png"});
    }
};

TEST_F(MissingAssetsTest, LevelSelectionMatchAndOverlayGoOn) {
    launch();
    // Looks for the file name anywhere in a captured line, so the wording of the message can
    // change without breaking the test.
    const auto named = [](const char* file) {
        return std::any_of(game_test::capturedLogLines().begin(), game_test::capturedLogLines().end(),
                           [file](const std::string& l) { return l.find(file) != std::string::npos; });
    };
    EXPECT_TRUE(named("img_lv_item_1.png"));
    EXPECT_TRUE(named("defaultfont.fnt"));

    tap({210, 678});  // the level-1 item without its picture
    frames(kFadeFrames);
    MainScene* scene = runningAs<MainScene>();
    ASSERT_NE(scene, nullptr);
    // These two calls have no checks of their own: they must simply get through without the
    // missing font and pictures.
    scene->updateScores(3, 4);
    scene->hitAtIndex(40, 2);

    GameOverLayer* overlay = endMatch(true, 5);
    ASSERT_NE(overlay, nullptr);
    // The title is absent altogether, not an empty label, so code that looks it up has to cope
    // with null.
    EXPECT_EQ(overlay->getChildByName("text_gameover"), nullptr);
    auto* menu = overlay->getChildByName("menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getChildrenCount(), 4u);  // no share button
    EXPECT_EQ(menu->getOpacity(), 255);       // the appearance did not stall
    EXPECT_EQ(GameManager::getInstance()->getHighestLevel(), 2);
    tap(kReplayButton);
    frames(kFadeFrames);
    EXPECT_NE(runningAs<MainScene>(), scene);
}

// The text-button font empty or cut short: one log line, a Quit button without text, and
// the match and its way back work as before.
class DamagedMenuFontTest : public CopiedAssetsTest, public ::testing::WithParamInterface<double> {
protected:
    void damage(game_test::CopiedAssets& folder) override {
        const std::filesystem::path font = folder.file("Marker Felt.ttf");
        const auto size = std::filesystem::file_size(font);
        // Keeps the leading part of the copied file and drops the rest. The product is rounded
        // down: 0.0001 of a 50,000-byte font would leave 5 bytes.
        std::filesystem::resize_file(font, static_cast<std::uintmax_t>(static_cast<double>(size) * GetParam()));
    }
};

TEST_P(DamagedMenuFontTest, MatchOpensAndQuitStillWorks) {
    MainScene* scene = openMatch(1);
    ASSERT_NE(scene, nullptr);
    frames(2);
    const auto& lines = game_test::capturedLogLines();
    const auto naming = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Marker Felt.ttf") != std::string::npos;
    });
    // At most one line may name the font, however often it is asked for. The four smaller cuts
    // must be reported; the one that keeps 0.9 of the file may pass without a line.
    EXPECT_LE(naming, 1);
    if (GetParam() < 0.5) {
        EXPECT_EQ(naming, 1);
    }
    const dv::Vec2 quit = quitButtonCentre(scene);
    // A default point here would mean there is no button to tap, so the test stops before tapping
    // an empty spot.
    ASSERT_NE(quit, dv::Vec2());
    tap(quit);
    frames(kFadeFrames);
    EXPECT_NE(runningAs<LevelScene>(), nullptr);
}

// 0 bytes, the first few bytes, a cut inside the tables, and one inside the glyph data.
INSTANTIATE_TEST_SUITE_P(Cuts, DamagedMenuFontTest, ::testing::Values(0.0, 0.0001, 0.01, 0.2, 0.9),
                         [](const ::testing::TestParamInfo<double>& p) {
                             // Test names may not contain a dot, so the fraction is written as a
                             // whole number: 0.01 becomes Kept100PerTenThousand and 0.2 becomes
                             // Kept2000PerTenThousand.
                             return p.param == 0
                                        ? std::string("Empty")
                                        : "Kept" + std::to_string(static_cast<int>(p.param * 10000)) + "PerTenThousand";
                         });

}  // namespace
}  // namespace scenes_test
