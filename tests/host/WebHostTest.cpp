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

// A page cannot close itself: the quit question is a log line and nothing else.
TEST_F(WebHostTest, QuitAsksNothingAndQuitsNothing) {
    LogCapture log;
    host.confirmQuitApp();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"host confirmQuitApp"}));
    EXPECT_TRUE(platform.untouched());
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
