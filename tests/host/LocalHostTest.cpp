/*
 * Drives LocalHost against real files in a temporary directory and a FakePlatform that records
 * dialogs, tables, opened targets and quit requests. The fixture points the platform's writable
 * path at that directory and gives the host a date function that reads a string the test can
 * change, so saved dates are predictable. Tests call the host, then compare the board file's
 * bytes, the debug log and the platform's records. Cases that need file permissions, read errors
 * or a file size limit are skipped under Emscripten. The router test reaches a host through
 * GameCenterHelper instead of the fixture's own.
 */
#include "host/LocalHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "FullDisk.h"
#include "GameCenterHelper.h"
#include "SetAside.h"
#include "TestSupport.h"
#ifndef __EMSCRIPTEN__
#include "PlainUser.h"
#endif
#include "host/HostRouter.h"

namespace {

using dravolin::host::LocalHost;
using hosttest::FakePlatform;
using hosttest::LogCapture;
using hosttest::readFile;
using hosttest::TempDir;
using hosttest::writeFile;

// Member order matters: the host is built from the platform and a function reading today, so both
// are declared before it. Destruction runs in reverse, so the directory is deleted after the host
// is gone.
class LocalHostTest : public ::testing::Test {
protected:
    // This body runs after the members are built, so the host is constructed while
    // platform.writable is still empty. The tests work because the host asks for the path later,
    // when it needs the file.
    LocalHostTest() { platform.writable = dir.writable(); }

    std::filesystem::path boardFile() const { return dir.path() / "leaderboard.txt"; }

    TempDir dir;
    FakePlatform platform;
    std::string today = "2026-12-22";
    // The function reads today at each call, so a test that assigns today between two submissions
    // gets a different date for each.
    LocalHost host{platform, [this] { return today; }};
};

TEST_F(LocalHostTest, AdvertisementsAreOneLogLineEach) {
    LogCapture log;
    host.showAd();
    host.hideAd();
    host.showFullAd();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"host showAd", "host hideAd", "host showFullAd"}));
    // The log lines are the whole effect of an advertisement call: no dialog, table, opened target
    // or quit request may reach the platform.
    EXPECT_TRUE(platform.untouched());
}

TEST_F(LocalHostTest, SubmittedScoresFormTheTenBestWithTheirDates) {
    // The repeated 30 has a later date, so the expected file also shows that the first entry,
    // 2026-01-01, stays. With 25 the board reaches ten scores, the lowest being 5. Then 1 is below
    // that and falls off, while 45 is above it and takes its place.
    const std::pair<int, const char*> submissions[] = {
        {30, "2026-01-01"}, {10, "2026-01-02"}, {50, "2026-01-03"}, {30, "2026-01-04"},  // repeat: ignored
        {20, "2026-01-05"}, {60, "2026-01-06"}, {5, "2026-01-07"},  {70, "2026-01-08"},
        {15, "2026-01-09"}, {40, "2026-01-10"}, {25, "2026-01-11"}, {1, "2026-01-12"},  // eleventh: dropped
        {45, "2026-01-13"}};                                                            // pushes out 5
    for (const auto& [score, date] : submissions) {
        today = date;
        host.submitScore(score);
    }
    // The file format is one entry per line, best score first: score, one space, ISO date,
    // newline, with the newline after the last entry too.
    EXPECT_EQ(readFile(boardFile()),
              "70 2026-01-08\n60 2026-01-06\n50 2026-01-03\n45 2026-01-13\n40 2026-01-10\n"
              "30 2026-01-01\n25 2026-01-11\n20 2026-01-05\n15 2026-01-09\n10 2026-01-02\n");
    // Only the file was written; nothing else is left in the directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    host.showLeaderBoard();
    ASSERT_EQ(platform.tables.size(), 1u);
    EXPECT_EQ(platform.tables[0].title, "Leaderboard");
    const auto& rows = platform.tables[0].rows;
    ASSERT_EQ(rows.size(), 10u);
    // A table row is rank with a dot, score and date, all as text, in the same order as the file.
    EXPECT_EQ(rows.front(), (std::vector<std::string>{"1.", "70", "2026-01-08"}));
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"10.", "10", "2026-01-02"}));
}

TEST_F(LocalHostTest, DefaultDateIsTodaysIsoDate) {
    // Built without a date function, so the constructor's default supplies the date.
    LocalHost plain(platform);
    plain.submitScore(8);
    EXPECT_EQ(readFile(boardFile()), "8 " + dravolin::host::localIsoDate() + "\n");
}

TEST_F(LocalHostTest, EmptyBoardSaysSo) {
    // An empty board still opens a table, with no rows and a text to show in their place. Looking
    // at it must not create the file.
    host.showLeaderBoard();
    ASSERT_EQ(platform.tables.size(), 1u);
    EXPECT_TRUE(platform.tables[0].rows.empty());
    EXPECT_EQ(platform.tables[0].emptyText, "No scores yet.");
    EXPECT_FALSE(std::filesystem::exists(boardFile()));
}

// --- damaged and unreadable leaderboards ----------------------------------------------------

TEST_F(LocalHostTest, ADamagedBoardKeepsItsGoodEntriesAndGoesAsideAtTheNextSave) {
    // The two good entries come first and filler follows until the size is strictly above the
    // limit, so both still lie in the part that is expected to be kept.
    std::string huge = "70 2026-01-08\n15 2026-01-09\n";
    while (huge.size() <= dravolin::host::kLeaderboardMaxBytes) huge += "not an entry at all\n";
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // in the player's notice
    };
    // The first text also holds a CR LF ending and a blank line, yet the expected reason counts 1
    // line. Neither of those counts as damage, and 70 and 15 both survive.
    const Case cases[] = {
        {"bad lines", "70 2026-01-08\r\n\r\n\x89PNG not a leaderboard\n15 2026-01-09\n", "1 line is no entry"},
        {"over 64 KiB", huge, "larger than 64 KiB"},
    };
    for (const auto& c : cases) {
        // The directory is emptied for each case, or the copy set aside by the case before would
        // be counted below.
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        writeFile(boardFile(), c.bytes);
        // A new host per case starts without what the last one had read or already told the
        // player.
        LocalHost game{platform, [this] { return today; }};
        platform.messages.clear();
        game.showLeaderBoard();
        ASSERT_FALSE(platform.tables.empty());
        EXPECT_EQ(platform.tables.back().rows.size(), 2u) << c.what;
        // Loading leaves the damaged file alone. The move aside waits for a save, which is when
        // the original bytes would otherwise be lost.
        EXPECT_EQ(readFile(boardFile()), c.bytes) << c.what << ": reading changes nothing";

        game.submitScore(12);
        // The new file holds the entries that could be read plus the new score; the bad lines live
        // on in the copy alone.
        EXPECT_EQ(readFile(boardFile()), "70 2026-01-08\n15 2026-01-09\n12 2026-12-22\n") << c.what;
        // One copy with the original bytes must exist, and the notice must give both the reason
        // and the copy's bare file name, so that the player can find it.
        const auto copies = dravolin::store::damagedCopiesOf(boardFile().string());
        ASSERT_EQ(copies.size(), 1u) << c.what;
        EXPECT_EQ(readFile(copies[0]), c.bytes) << c.what;
        ASSERT_EQ(platform.messages.size(), 1u) << c.what;
        EXPECT_NE(platform.messages[0].text.find(c.reason), std::string::npos) << platform.messages[0].text;
        EXPECT_NE(platform.messages[0].text.find(std::filesystem::path(copies[0]).filename().string()),
                  std::string::npos)
            << platform.messages[0].text;

        // A clean file is replaced in place, with nothing moved aside, and nothing more is told.
        game.submitScore(13);
        EXPECT_EQ(dravolin::store::damagedCopiesOf(boardFile().string()).size(), 1u) << c.what;
        EXPECT_EQ(platform.messages.size(), 1u) << c.what;
    }
}

TEST_F(LocalHostTest, AnUnreadableBoardIsNeverMovedNorSavedOverAndToldOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "wasm's in-memory files have no permissions or read errors";
#else
    const std::string board = "70 2026-01-08\n";
    // The flag asPlayer says whether the submissions run inside an AsPlainUser scope. Root ignores
    // permission bits, so the first case would not fail for a test run as root.
    struct Case {
        const char* what;
        std::function<void()> make;
        bool asPlayer;
    };
    // Three ways to exist and yet not be readable. /proc/self/mem can be opened, but a read from
    // its start fails because nothing is mapped at address 0. The directory holds a child, so it
    // is not empty either.
    const Case cases[] = {
        {"no read permission",
         [&] {
             writeFile(boardFile(), board);
             std::filesystem::permissions(boardFile(), std::filesystem::perms::none);
         },
         true},
        {"a read error", [&] { std::filesystem::create_symlink("/proc/self/mem", boardFile()); }, false},
        {"a directory", [&] { std::filesystem::create_directories(boardFile() / "full"); }, true},
    };
    for (const auto& c : cases) {
        // Clears whichever kind the last case left. For the symbolic link this removes the link
        // and not its target.
        std::filesystem::remove_all(boardFile());
        c.make();
        dravolin::test::makePlayers(dir.path());
        LocalHost game{platform, [this] { return today; }};
        platform.messages.clear();
        // Counted after the setup, so an equal count later means that no copy, temporary file or
        // new board was added.
        const auto before = std::distance(std::filesystem::directory_iterator(dir.path()), {});
        {
            // The optional enters the scope for some rows and skips it for others. It ends at the
            // closing brace, before the checks below look at the directory.
            std::optional<dravolin::test::AsPlainUser> player;
            if (c.asPlayer) player.emplace();
            game.submitScore(9);
            game.submitScore(10);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), before) << c.what;
        // Two submissions, one notice: the second failure is not told again.
        ASSERT_EQ(platform.messages.size(), 1u) << c.what;
        EXPECT_NE(platform.messages[0].text.find("Your scores can't be read"), std::string::npos)
            << platform.messages[0].text;
        // is_regular_file follows links, so the link is ruled out first. What remains is the
        // permission case, whose file has no permission bits left and needs owner_read back before
        // its bytes can be compared.
        if (!std::filesystem::is_symlink(boardFile()) && std::filesystem::is_regular_file(boardFile())) {
            std::filesystem::permissions(boardFile(), std::filesystem::perms::owner_read);
            EXPECT_EQ(readFile(boardFile()), board) << c.what;
        }
    }
#endif
}

TEST_F(LocalHostTest, AScoreThatCannotBeKeptIsToldOnce) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "wasm's in-memory files have no permissions";
#else
    // A damaged board in a read-only directory: it cannot go aside, so nothing is written.
    const std::string damaged = "70 2026-01-08\ngarbage\n";
    writeFile(boardFile(), damaged);
    dravolin::test::makePlayers(dir.path());
    // Read and execute without write: the board can still be opened, but no file in the directory
    // can be created, renamed or removed.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        dravolin::test::AsPlainUser player;
        LogCapture log;
        host.submitScore(10);
        host.submitScore(11);
        EXPECT_NE(log.lines.back().find("not kept"), std::string::npos) << log.lines.back();
    }
    // Write permission has to come back, or TempDir could not delete the board file at the end.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(readFile(boardFile()), damaged);
    EXPECT_TRUE(dravolin::store::damagedCopiesOf(boardFile().string()).empty());
    // The one notice names 10, the first score that failed; 11 adds no second notice.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_NE(platform.messages[0].text.find("Your score 10 could not be kept on the leaderboard"), std::string::npos)
        << platform.messages[0].text;
#endif
}

// Two games on one directory: each one's save lands between the other's reading of the
// board and its writing (through the date it asks for in between), in both orders.
TEST_F(LocalHostTest, TwoGamesOnOneDirectoryKeepTheWholeLeaderboard) {
    // Both hosts are built in the same order each round; the flag swaps which of them is
    // interrupted, so the result may not depend on construction order.
    for (const bool firstInterrupts : {true, false}) {
        std::filesystem::remove(boardFile());
        LocalHost* other = nullptr;
        int otherScore = 0;
        // Runs when a host asks for the date. The pointer is cleared before the nested submitScore
        // because that call asks for the date through this same function, and would otherwise
        // start itself again without end.
        auto interrupting = [&] {
            if (other != nullptr) {
                LocalHost* once = other;
                other = nullptr;
                once->submitScore(otherScore);
            }
            return today;
        };
        // Each host gets a copy of the function, but the captures are references, so both see the
        // same other and otherScore.
        LocalHost a{platform, interrupting}, b{platform, interrupting};
        LocalHost& late = firstInterrupts ? b : a;
        LocalHost& early = firstInterrupts ? a : b;
        // In round 1, late submits 1 and asks for the date, and early saves 101 before late
        // writes. Both must be on the board afterwards. Six rounds give twelve scores, 1 to 6 and
        // 101 to 106, of which the ten best leave out 1 and 2.
        for (int i = 1; i <= 6; ++i) {
            other = &early;
            otherScore = 100 + i;  // saved while `late` is between its read and its write
            late.submitScore(i);
        }
        const auto board = late.loadLeaderboard().entries();
        std::vector<int> scores;
        for (const auto& entry : board) scores.push_back(entry.score);
        EXPECT_EQ(scores, (std::vector<int>{106, 105, 104, 103, 102, 101, 6, 5, 4, 3})) << firstInterrupts;
    }
}

TEST_F(LocalHostTest, FailedSaveKeepsThePreviousBoard) {
#ifdef __EMSCRIPTEN__
    // GTEST_SKIP returns from the test, so the code below may still be compiled here. The tests
    // above use #else because PlainUser.h is not included under Emscripten.
    GTEST_SKIP() << "wasm has no file size limit to make a write fail";
#endif
    host.submitScore(10);
    const std::string before = readFile(boardFile());

    // Let no file grow beyond a few bytes: the write of the new board fails half-way.
    LogCapture log;
    {
        // The limit lasts for this block alone. The check of ok() comes first, so that a limit
        // that was not set stops the test before the save is tried.
        const FullDisk full;
        ASSERT_TRUE(full.ok());
        host.submitScore(20);
    }

    // The old board must be intact byte for byte, which a save writing straight into the file
    // could not ensure when it fails half-way.
    EXPECT_EQ(readFile(boardFile()), before);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "temporary file left";
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].find("cannot save"), std::string::npos) << log.lines[1];
    ASSERT_EQ(platform.messages.size(), 1u) << "the player hears of it";
    EXPECT_NE(platform.messages[0].text.find("Your score 20 could not be kept"), std::string::npos);
}

TEST_F(LocalHostTest, QuitOnlyOnYes) {
    // The question returns at once; quitting waits for the answer.
    host.confirmQuitApp();
    // Two questions are open at once, so one can be answered No and the other Yes. The quit count
    // moves with the second answer alone.
    host.confirmQuitApp();
    ASSERT_EQ(platform.pendingAnswers.size(), 2u);
    EXPECT_EQ(platform.questions[0].title, "Quit Dravolin");
    EXPECT_EQ(platform.quitRequests, 0);
    platform.pendingAnswers[0](false);
    EXPECT_EQ(platform.quitRequests, 0);
    platform.pendingAnswers[1](true);
    EXPECT_EQ(platform.quitRequests, 1);
}

// By default the rate page is the game's home page as the build names it; a build that names
// none says so in a notice rather than open some other page.
TEST_F(LocalHostTest, RatePageOpensTheHomePageOrTheWebAddressSetting) {
    EXPECT_EQ(host.ratePageUrl(), dravolin::host::homePageUrl());
    host.setRatePageUrl("https://example.org/dravolin");
    host.openRatePage();
    {
        LogCapture log;
        host.setRatePageUrl("file:///usr/share/applications/evil.desktop");  // not a web page
        EXPECT_EQ(log.lines.size(), 1u);
    }
    // The refused address does not leave the earlier one in force: the setting falls back to the
    // home page, with one log line.
    EXPECT_EQ(host.ratePageUrl(), dravolin::host::homePageUrl());
    host.openRatePage();
    std::vector<std::string> opened = {"https://example.org/dravolin"};
    // The home page may be empty, depending on the build. The second call then opens nothing and
    // shows a notice, so the expected list has one address or two.
    if (!dravolin::host::homePageUrl().empty()) opened.push_back(dravolin::host::homePageUrl());
    EXPECT_EQ(platform.opened, opened);
    if (dravolin::host::homePageUrl().empty()) {
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].title, "Rate Dravolin");
        EXPECT_EQ(platform.messages[0].text, dravolin::host::kNoHomePageText);
    } else {
        EXPECT_TRUE(platform.messages.empty());
    }
    for (const char* store : {"play.google.com", "apps.apple.com"})
        EXPECT_EQ(dravolin::host::homePageUrl().find(store), std::string::npos);
}

TEST_F(LocalHostTest, SharedPictureIsLoggedOpenedAsIsAndWhereItIsSaid) {
    // Spaces, quotes, shell characters and a non-ASCII letter: the name would change if it went
    // through a shell or were escaped. It has to reach the log, the platform and the notice
    // unchanged.
    const std::string picture = dir.writable() + "a b;$(touch pwned)`id`'\"é.jpg";
    writeFile(picture, "jpeg");
    LogCapture log;
    host.showShareImagePath(picture);
    EXPECT_EQ(log.lines, std::vector<std::string>{"host showShareImagePath " + picture});
    EXPECT_EQ(platform.opened, std::vector<std::string>{picture});
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, "Share");
    EXPECT_EQ(platform.messages[0].text, "Saved to " + picture);

    platform.openSucceeds = false;  // no viewer: the notice still says where the picture is
    host.showShareImagePath(picture);
    EXPECT_EQ(platform.messages.size(), 2u);

    host.showShareImagePath(dir.writable() + "Dravolin_Score.jpg");  // never saved: nothing to say
    // Both counts stay at two, since a picture that does not exist is neither opened nor
    // announced.
    EXPECT_EQ(platform.opened.size(), 2u);
    EXPECT_EQ(platform.messages.size(), 2u);
}

TEST_F(LocalHostTest, RouterUsesTheLocalHostOfAWindowedPlatform) {
    dravolin::host::setHostPlatform(&platform);
    GameCenterHelper::submitScore(37);
    GameCenterHelper::confirmQuit();
    // The router was given a pointer to the fixture's platform, so it must be cleared before the
    // fixture is destroyed.
    dravolin::host::setHostPlatform(nullptr);
    GameCenterHelper::submitScore(99);         // headless again: no file change
    EXPECT_EQ(platform.questions.size(), 1u);  // the page's host asks too
    // Just the start is compared, because the router's host does not use the fixture's today. Had
    // 99 been saved, it would stand first in place of 37.
    EXPECT_EQ(readFile(boardFile()).substr(0, 3), "37 ");
    EXPECT_EQ(dravolin::host::localHost(), nullptr);
}

}  // namespace
