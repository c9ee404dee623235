// Headless runs: every host call writes its one "host NAME [ARG]" line and nothing else.
#include <gtest/gtest.h>

#include <functional>

#include "AdmobHelper.h"
#include "GameCenterHelper.h"
#include "TestSupport.h"
#include "host/HostRouter.h"

namespace {

using hosttest::FakePlatform;
using hosttest::LogCapture;

// Pairs one host call with the complete log line it must produce, so a single loop can check the
// whole table.
struct Call {
    std::function<void()> call;
    std::string line;
};

// The share rows fix the edge cases: an empty and a null path both give the line with its trailing
// space, and control bytes are escaped, so a newline in a path becomes the four characters \x0A
// and cannot start a second log line. The lowest int is written as -2147483647 - 1 because
// 2147483648 does not fit an int literal.
const std::vector<Call>& calls() {
    static const std::vector<Call> table = {
        {[] { AdmobHelper::showAd(); }, "host showAd"},
        {[] { AdmobHelper::hideAd(); }, "host hideAd"},
        {[] { AdmobHelper::showFullAd(); }, "host showFullAd"},
        {[] { GameCenterHelper::showShareOption("/home/p/.local/share/dravolin/Dravolin_Score.jpg"); },
         "host showShareImagePath /home/p/.local/share/dravolin/Dravolin_Score.jpg"},
        {[] { GameCenterHelper::showShareOption(""); }, "host showShareImagePath "},
        {[] { GameCenterHelper::showShareOption(nullptr); }, "host showShareImagePath "},
        {[] { GameCenterHelper::showShareOption("/tmp/a\nhost fake\x7F.jpg"); },
         "host showShareImagePath /tmp/a\\x0Ahost fake\\x7F.jpg"},
        {[] { GameCenterHelper::submitScore(37); }, "host submitScore 37"},
        {[] { GameCenterHelper::submitScore(-2147483647 - 1); }, "host submitScore -2147483648"},
        {[] { GameCenterHelper::showLeaderBoard(); }, "host showLeaderBoard"},
        {[] { GameCenterHelper::confirmQuit(); }, "host confirmQuitApp"},
        {[] { GameCenterHelper::openRatePage(); }, "host openRatePage"},
    };
    return table;
}

void expectOneLinePerCall() {
    for (const auto& c : calls()) {
        // A fresh capture per call lets the comparison of the whole vector catch a missing line as
        // well as an extra one.
        LogCapture log;
        c.call();
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
    }
}

TEST(HeadlessHost, WithoutPlatformEachCallWritesOnlyItsLine) {
    dravolin::host::setHostPlatform(nullptr);
    expectOneLinePerCall();
}

TEST(HeadlessHost, HeadlessPlatformIsNeverAskedAnything) {
    hosttest::TempDir dir;
    FakePlatform platform;
    platform.isHeadless = true;
    // Points at a real, empty directory, so a file written by mistake would show up in the
    // is_empty check below.
    platform.writable = dir.writable();
    dravolin::host::setHostPlatform(&platform);
    expectOneLinePerCall();
    // The platform is a local object, so the router must drop its pointer before the test returns.
    dravolin::host::setHostPlatform(nullptr);
    EXPECT_TRUE(platform.untouched());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
