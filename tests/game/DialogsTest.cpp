// The game's dialogs on the real assets: the desktop host's quit question and leaderboard
// reached from the level selection as in the window, and the notice. The headless engine
// draws them; the screenshots go to dialog-shots/ beside the generated assets.
#include <filesystem>

#include "MatchHelpers.h"
#include "game/GameDialogs.h"
#include "host/HostRouter.h"
#include "host/LocalHost.h"

namespace scenes_test {
namespace {

constexpr dv::Vec2 kLevel1{210, 678};
constexpr dv::Vec2 kLeaderboard{220, 268};
constexpr int kSettleFrames = 40;  // the dialog's pop-in, a fade

// The game's engine platform, but taken for a window: host calls show their dialogs.
struct WindowedPlatform final : dravolin::host::HostPlatform {
    dravolin::game::EngineHostPlatform engine;
    bool headless() const override { return false; }
    std::string writablePath() const override { return engine.writablePath(); }
    void showMessage(const std::string& title, const std::string& text) override { engine.showMessage(title, text); }
    void askYesNo(const std::string& title, const std::string& text, std::function<void(bool)> answer) override {
        engine.askYesNo(title, text, std::move(answer));
    }
    void showTable(const std::string& title, const std::vector<std::vector<std::string>>& rows,
                   const std::string& emptyText) override {
        engine.showTable(title, rows, emptyText);
    }
    void requestQuit() override { engine.requestQuit(); }
    bool openExternal(const std::string&) override { return true; }
};

// The game's dialogs through the desktop host, on the scenes of `Base`.
template <class Base>
class WithDialogs : public Base {
protected:
    void TearDown() override {
        dravolin::host::setHostPlatform(nullptr);
        Base::TearDown();
    }
    // Routes host calls to the desktop host on the windowed platform.
    void takeForAWindow() {
        dravolin::host::setHostPlatform(&platform);
        this->frames(1);
    }

    static dv::Dialog* openDialog() {
        dv::Dialog* found = nullptr;
        for (auto& child : Base::running()->getChildren())
            if (auto* d = dynamic_cast<dv::Dialog*>(child.get()); d && !d->isAnswered()) found = d;
        return found;
    }
    void key(int code) {
        dv::input::keyPress(code);
        dv::input::keyRelease(code);
        this->frames(1);
    }
    void shot(const std::string& name) {
        const auto dir = std::filesystem::path(DRAVOLIN_TEST_ASSET_DIR).parent_path() / "dialog-shots";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(this->runtime->saveScreenshot((dir / name).string()));
    }
    // The look's pictures and fonts all loaded.
    static void expectNoLoadFailure() {
        for (const auto& line : Base::lines()) {
            EXPECT_EQ(line.find("cannot"), std::string::npos) << line;
            EXPECT_EQ(line.find("missing"), std::string::npos) << line;
        }
    }

    WindowedPlatform platform;
};

class GameDialogsTest : public WithDialogs<ScenesTest> {
protected:
    void SetUp() override {
        ScenesTest::SetUp();
        launch();
        takeForAWindow();
    }
};

class MatchDialogsTest : public WithDialogs<MatchSceneTest> {};

TEST_F(GameDialogsTest, BackKeyAsksInTheGameEscapeGoesOnEnterQuits) {
    clearLines();
    key(dv::KeyCode::BACK);
    dv::Dialog* question = openDialog();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getContent().title, "Quit Dravolin");
    EXPECT_TRUE(question->isQuestion());
    frames(kSettleFrames);
    shot("quit-question.png");
    expectNoLoadFailure();

    // Beneath the question the level items and the back key do nothing.
    clearLines();
    tap(kLevel1);
    frames(kSettleFrames);
    EXPECT_NE(runningAs<LevelScene>(), nullptr);
    EXPECT_EQ(lines(), std::vector<std::string>{});

    key(dv::KeyCode::BACK);  // no
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_FALSE(runtime->quitRequested());
    EXPECT_EQ(count("host confirmQuitApp"), 0);  // the Escape went to the question only

    // The game goes on: the level selection hears taps again.
    tap(kLevel1);
    frames(kSettleFrames);
    EXPECT_NE(runningAs<MainScene>(), nullptr);
    key(dv::KeyCode::BACK);  // back to the level selection
    frames(kSettleFrames);
    ASSERT_NE(runningAs<LevelScene>(), nullptr);

    key(dv::KeyCode::BACK);
    ASSERT_NE(openDialog(), nullptr);
    key(dv::KeyCode::ENTER);  // yes
    EXPECT_TRUE(runtime->quitRequested());
}

TEST_F(GameDialogsTest, TwiceThePixelsKeepTheLayoutInDesignUnits) {
    key(dv::KeyCode::BACK);
    frames(kSettleFrames);
    ASSERT_NE(openDialog(), nullptr);
    const dv::Rect atOne = openDialog()->getPanel()->getBoundingBox();
    const dv::Rect yesAtOne = openDialog()->getYesButton()->getBoundingBox();

    dravolin::host::setHostPlatform(nullptr);
    stop();
    start(1280, 2272);
    launch();
    takeForAWindow();
    key(dv::KeyCode::BACK);
    frames(kSettleFrames);
    dv::Dialog* question = openDialog();
    ASSERT_NE(question, nullptr);
    shot("quit-question@2.png");
    expectNoLoadFailure();
    const dv::Rect atTwo = question->getPanel()->getBoundingBox();
    const dv::Rect yesAtTwo = question->getYesButton()->getBoundingBox();
    for (auto [one, two] : {std::pair{atOne, atTwo}, std::pair{yesAtOne, yesAtTwo}}) {
        EXPECT_NEAR(one.origin.x, two.origin.x, 0.5f);
        EXPECT_NEAR(one.origin.y, two.origin.y, 0.5f);
        EXPECT_NEAR(one.size.width, two.size.width, 0.5f);
        EXPECT_NEAR(one.size.height, two.size.height, 1.0f);
    }
}

TEST_F(GameDialogsTest, LeaderboardShowsTheLocalTopTen) {
    auto* host = dravolin::host::localHost();
    ASSERT_NE(host, nullptr);
    for (int score : {12, 57, 31, 8, 44, 19, 61, 27, 35, 50, 3}) host->submitScore(score);

    clearLines();
    tap(kLeaderboard);
    dv::Dialog* board = openDialog();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->getContent().title, "Leaderboard");
    const auto& rows = board->getContent().table;
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows.front()[0], "1.");
    EXPECT_EQ(rows.front()[1], "61");
    EXPECT_EQ(rows.back()[1], "8");
    frames(kSettleFrames);
    shot("leaderboard.png");
    expectNoLoadFailure();
    // The panel stays on the screen.
    const dv::Rect panel = board->getPanel()->getBoundingBox();
    EXPECT_GE(panel.getMinY(), 0);
    EXPECT_LE(panel.getMaxY(), dv::Director::getInstance()->getVisibleSize().height);

    key(dv::KeyCode::ENTER);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_FALSE(runtime->quitRequested());
}

TEST_F(GameDialogsTest, NoticeClosesOnOkAndTellsItsCaller) {
    int closed = 0;
    clearLines();
    dv::Dialog* notice = dravolin::game::showNotice(
        "Progress not saved", "The game could not write its save file, so this run's progress will be lost.",
        [&] { ++closed; });
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isQuestion());
    EXPECT_TRUE(
        has("notice: Progress not saved: The game could not write its save file, so this run's progress "
            "will be lost."));
    frames(kSettleFrames);
    shot("notice.png");
    expectNoLoadFailure();

    const dv::Rect ok = notice->getYesButton()->getBoundingBox();
    tap(notice->getYesButton()->getParent()->convertToWorldSpace({ok.getMidX(), ok.getMidY()}));
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(openDialog(), nullptr);
}

TEST_F(MatchDialogsTest, LeaderboardOverTheGameOverOverlayKeepsTheMatchUntilClosed) {
    storeProgress(1, 0, false);
    ASSERT_NE(openMatch(1), nullptr);
    takeForAWindow();
    GameOverLayer* overlay = endMatch(true, 30);
    ASSERT_NE(overlay, nullptr);
    tap(kHighScoreButton);
    dv::Dialog* board = openDialog();
    ASSERT_NE(board, nullptr);
    ASSERT_FALSE(board->getContent().table.empty());
    EXPECT_EQ(board->getContent().table.front()[1], "30");
    frames(kSettleFrames);
    shot("leaderboard-over-game-over.png");

    // Neither the match's Quit button nor the back key reach the match beneath.
    auto* match = runningAs<MainScene>();
    tap(quitButtonCentre(match));
    frames(kSettleFrames);
    EXPECT_EQ(runningAs<MainScene>(), match);
    key(dv::KeyCode::BACK);  // closes the leaderboard only
    frames(kSettleFrames);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(runningAs<MainScene>(), match);
    key(dv::KeyCode::BACK);  // now leaves the match
    frames(kSettleFrames);
    EXPECT_NE(runningAs<LevelScene>(), nullptr);
}

}  // namespace
}  // namespace scenes_test
