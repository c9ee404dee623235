// The game's settings on the file store: the progress survives a relaunch, a damaged
// file means a fresh start with one log line, and saves happen only on change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DebugLog.h"
#include "FileSettingsStore.h"
#include "GameManager.h"

namespace fs = std::filesystem;

namespace {

// Runs the real GameManager on a settings file in a temporary directory made afresh for each test,
// collecting debug log lines in `log`. A test calls launch(), changes progress through the manager
// it gets, then calls launch() again and checks what came back from disk. The manager, its store
// and the log sink are set through static or free functions and outlive a test, so TearDown clears
// them before the directory is removed.
class GameSettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "dravolin-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        setDebugLogSink([this](const std::string& line) { log.push_back(line); });
    }
    void TearDown() override {
        GameManager::resetForTesting();
        GameManager::setSettingsStore(nullptr);
        setDebugLogSink({});
        fs::remove_all(dir);
    }
    // A launch of the game: a new store on the directory and a new manager on it.
    GameManager& launch() {
        // The old manager goes first and the store is installed before getInstance() is called, so
        // the manager handed out works on the new store. A reference from an earlier launch()
        // should not be used after this.
        GameManager::resetForTesting();
        GameManager::setSettingsStore(std::make_shared<FileSettingsStore>(dir.string()));
        return *GameManager::getInstance();
    }
    fs::path file() const { return dir / "settings.dat"; }

    fs::path dir;
    std::vector<std::string> log;
};

TEST_F(GameSettingsFile, ProgressSurvivesARelaunch) {
    GameManager& first = launch();
    EXPECT_EQ(first.getHighestLevel(), 1);
    EXPECT_FALSE(fs::exists(file())) << "nothing is written before progress is made";
    first.levelUpAuto();
    first.setHighestScore(64);
    first.gameRunAtFirstTime();

    GameManager& second = launch();
    EXPECT_EQ(second.getHighestLevel(), 2);
    EXPECT_EQ(second.getHighestScore(), 64);
    EXPECT_FALSE(second.gameFirstRun());
    EXPECT_TRUE(log.empty());
}

TEST_F(GameSettingsFile, ADamagedFileStartsFreshAndIsReplacedByTheNextSave) {
    launch().setHighestScore(64);
    std::string bytes;
    {
        std::ifstream in(file(), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Cuts the last five bytes, so the file still exists and is not empty but its end is missing.
    // The inner block above has closed the reader by now.
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() - 5);

    GameManager& gm = launch();
    EXPECT_EQ(gm.getHighestScore(), 0);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find(file().string()), std::string::npos) << log[0];
    gm.setHighestScore(10);
    EXPECT_EQ(launch().getHighestScore(), 10);
    // Still the one line from the damaged load: the launch after the save found a whole file and
    // logged nothing.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(GameSettingsFile, FlushWritesOnlyChanges) {
    // The trailing slash is deliberate: the path is built here with it and below without it, and
    // both must reach the same settings.dat.
    FileSettingsStore store(dir.string() + "/");
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(fs::exists(file()));
    store.setIntegerForKey("bestlevel", 3);
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(FileSettingsStore(dir.string()).getIntegerForKey("bestlevel", 1), 3);
    EXPECT_EQ(store.getBoolForKey("bestlevel", true), true) << "a key of the other type reads as the default";
}

}  // namespace
