// The stored progress as the game finds it at launch (damaged, unreadable, not to be saved),
// told once in the game window, and two games on one data directory, each saving while the
// other runs: neither loses the other's progress.
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>

#include "AtomicFile.h"
#include "KeyValueFile.h"
#include "MatchHelpers.h"

extern char** environ;

namespace scenes_test {
namespace {

using dravolin::store::KeyValueFile;

class StoredProgressTest : public MatchSceneTest {
protected:
    void TearDown() override {
        dravolin::store::setSavingOff({}, {});
        MatchSceneTest::TearDown();
    }
    std::string settingsFile() const { return writable + dv::UserDefault::kFileName; }
    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    struct Progress {
        int bestLevel, bestScore;
        bool firstRun;
        bool operator==(const Progress&) const = default;
        friend std::ostream& operator<<(std::ostream& out, const Progress& p) {
            return out << "bestlevel " << p.bestLevel << ", bestscore " << p.bestScore << ", first run "
                       << (p.firstRun ? "to come" : "done");
        }
    };
    Progress stored() const {
        KeyValueFile file(settingsFile(), [](const std::string&) {});
        return {file.getInt("bestlevel").value_or(1), file.getInt("bestscore").value_or(0),
                file.getBool("runatfirsttime").value_or(true)};
    }
    // The game as another process on this data directory, playing `script`; its status.
    int otherGame(const std::string& script) const {
        const std::string scriptPath = writable + "other-game.txt";
        write(scriptPath, script);
        std::vector<std::string> args = {DRAVOLIN_APP, "--headless", "--settings",
                                         writable,     "--assets",   DRAVOLIN_TEST_ASSET_DIR,
                                         "--script",   scriptPath};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
        int status = 0;
        ::waitpid(child, &status, 0);
        std::filesystem::remove(scriptPath);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The committed whole-game run: level 1 played to a win from a fresh start ("all"), or
    // its first move only; without its screenshots.
    static std::string wholeGameScript(bool all) {
        std::ifstream in(DRAVOLIN_WHOLE_GAME_SCRIPT);
        std::string line, script;
        bool moved = false;
        while (std::getline(in, line)) {
            if (line.rfind("shot ", 0) == 0) continue;
            script += line + "\n";
            if (line.rfind("down ", 0) == 0 && line != "down 0 210.00 678.00") moved = true;
            if (!all && moved && line.rfind("frames 1", 0) == 0 && line.size() > 8) break;  // after the move
        }
        return script;
    }
};

// Each game starts with the defaults in memory; the other saves while it plays; then it saves.
TEST_F(StoredProgressTest, TwoGamesOnOneDirectoryKeepTheBetterProgressInBothOrders) {
    struct Case {
        const char* what;
        bool otherWins;                 // the other game wins level 1, else makes its first move
        std::function<void()> thisRun;  // what this game saves after that
        Progress expected;              // the better progress of both
    };
    const Case cases[] = {
        {"the other wins, this one moves first",
         true,
         [] { GameManager::getInstance()->gameRunAtFirstTime(); },
         {2, -1, false}},
        {"the other moves first, this one wins", false, [this] { endMatch(true, 30); }, {2, 30, false}},
    };
    for (const auto& c : cases) {
        stop();
        start(640, 1136);
        ASSERT_NE(openMatch(1), nullptr) << c.what;
        EXPECT_EQ(GameManager::getInstance()->getHighestLevel(), 1) << c.what;
        EXPECT_TRUE(GameManager::getInstance()->gameFirstRun()) << c.what;

        ASSERT_EQ(otherGame(wholeGameScript(c.otherWins)), 0) << c.what;
        const Progress theirs = stored();
        EXPECT_EQ(theirs.bestLevel, c.otherWins ? 2 : 1) << c.what;
        EXPECT_FALSE(theirs.firstRun) << c.what;

        c.thisRun();
        Progress expected = c.expected;
        if (expected.bestScore < 0) expected.bestScore = theirs.bestScore;  // the other's win
        EXPECT_EQ(stored(), expected) << c.what;
        EXPECT_GT(stored().bestScore, 0) << c.what;
    }
}

// What the store found at launch: said once in the game window, not again at the next save.
TEST_F(StoredProgressTest, WhatTheStoreFoundAtLaunchIsToldOnceInTheGame) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* notice;  // the "notice: TITLE: TEXT" line's start
        int bestLevel;       // what the game plays from
        bool mended;         // the file is whole afterwards
    };
    const Case cases[] = {
        {"damaged", [this] { write(settingsFile(), "dravolin-kv 1\nint bestlevel 3\nint bestscore 2"); },
         "notice: Progress mended: Your progress file was damaged (truncated (no final line end)). Everything that "
         "could still be read is kept; the damaged file is kept as UserDefault.dat.bad-",
         3, true},
        {"unreadable", [this] { std::filesystem::create_directories(settingsFile() + "/x"); },
         "notice: Progress not saved: Your progress can't be read: is a directory, not a regular file. This game "
         "will not save.",
         1, false},
        {"saving off",
         [this] {
             storeProgress(2);
             dravolin::store::setSavingOff(writable, "the data directory is read-only");
         },
         "notice: Progress not saved: Your progress can't be saved: the data directory is read-only. This game will "
         "not save.",
         2, true},
    };
    for (const auto& c : cases) {
        stop();
        start(640, 1136);
        c.make();
        clearLines();
        launch();
        EXPECT_EQ(countPrefix("notice: "), 1) << c.what;
        EXPECT_EQ(countPrefix(c.notice), 1) << c.what;
        EXPECT_EQ(countPrefix("dialog: \""), 1) << c.what << ": shown in the game window";
        EXPECT_EQ(GameManager::getInstance()->getHighestLevel(), c.bestLevel) << c.what;
        GameManager::getInstance()->setHighestScore(99);  // saves, or fails again quietly
        EXPECT_EQ(countPrefix("notice: "), 1) << c.what;
        EXPECT_EQ(KeyValueFile(settingsFile(), [](const std::string&) {}).lastLoadResult() ==
                      KeyValueFile::LoadResult::Loaded,
                  c.mended)
            << c.what;
        dravolin::store::setSavingOff({}, {});
    }
}

}  // namespace
}  // namespace scenes_test
