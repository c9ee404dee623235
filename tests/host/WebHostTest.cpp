#include "host/WebHost.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace {

using dravolin::host::WebHost;
using hosttest::FakePlatform;
using hosttest::LogCapture;
using hosttest::readFile;
using hosttest::TempDir;

class WebHostTest : public ::testing::Test {
protected:
    WebHostTest() { platform.writable = dir.writable(); }

    TempDir dir;
    FakePlatform platform;
    WebHost host{platform, [] { return std::string("2026-12-24"); }};
};

// The back button on the level selection: the game's own question; only Yes leaves.
TEST_F(WebHostTest, QuitAsksAndLeavesOnlyOnYes) {
    LogCapture log;
    host.confirmQuitApp();
    host.confirmQuitApp();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"host confirmQuitApp", "host confirmQuitApp"}));
    ASSERT_EQ(platform.pendingAnswers.size(), 2u);
    EXPECT_EQ(platform.questions[0].title, "Quit Dravolin");
    platform.pendingAnswers[0](false);
    EXPECT_EQ(platform.quitRequests, 0);
    platform.pendingAnswers[1](true);
    EXPECT_EQ(platform.quitRequests, 1);
}

// The board, the rate page and the picture go the desktop's way, through the platform
// (the page's openExternal opens a new tab or shares).
TEST_F(WebHostTest, BoardRateAndShareGoThroughThePlatform) {
    host.submitScore(42);
    EXPECT_EQ(readFile(dir.path() / "leaderboard.txt"), "42 2026-12-24\n");
    host.openRatePage();
    const std::string picture = (dir.path() / "Dravolin_Score.jpg").string();
    hosttest::writeFile(picture, "jpeg");
    host.showShareImagePath(picture);
    EXPECT_EQ(platform.opened, (std::vector<std::string>{dravolin::host::kStoreRatePageUrl, picture}));
    EXPECT_TRUE(platform.messages.empty());  // the browser shows where the picture went
}

}  // namespace
