// The progress record: defaults, unlocking, best score, first run, relaunch, and the draw.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "DebugLog.h"
#include "GameManager.h"

namespace {

// Each test gets an in-memory store of its own and reaches the game manager through gm(). Because
// the test holds the same store the manager saves to, it can plant values, make flushes fail and
// count writes.
class Progress : public ::testing::Test {
protected:
    // The store goes in before the reset, so the manager a test first meets starts from this empty
    // store and not from the state an earlier test left.
    void SetUp() override {
        store = std::make_shared<MemorySettingsStore>();
        GameManager::setSettingsStore(store);
        GameManager::resetForTesting();
    }
    void TearDown() override {
        GameManager::resetForTesting();
        GameManager::setSettingsStore(nullptr);
    }
    // Fetches the instance on every call instead of keeping a reference, since relaunch() resets
    // the manager between two uses.
    GameManager& gm() { return *GameManager::getInstance(); }
    // Stands for quitting and starting again: the state in memory is dropped while the store
    // stays, so only what was saved can come back.
    void relaunch() { GameManager::resetForTesting(); }

    std::shared_ptr<MemorySettingsStore> store;
};

TEST_F(Progress, FreshInstallation) {
    EXPECT_EQ(gm().getHighestLevel(), 1);
    EXPECT_EQ(gm().getHighestScore(), 0);
    EXPECT_TRUE(gm().gameFirstRun());
    EXPECT_EQ(gm().getLevel(), 1);
    EXPECT_EQ(gm().getPlayCountForAd(), 0);
    EXPECT_EQ(store->writeCount(), 0) << "reading the progress writes nothing";
}

// levelUpAuto() opens the level after the current one but does not move to it. The current level
// therefore stays 1 while the highest becomes 2, and passedCurrentLevel() turns true.
TEST_F(Progress, UnlockingOnlyFromTheHighestLevel) {
    EXPECT_FALSE(gm().passedCurrentLevel());
    EXPECT_EQ(gm().levelUpAuto(), 2);
    EXPECT_EQ(store->getIntegerForKey("bestlevel", 0), 2);
    EXPECT_EQ(store->flushCount(), 1);
    EXPECT_TRUE(gm().passedCurrentLevel()) << "level 1 is below the highest now";

    // Taken after the first unlock, so the refused call below must leave the number of writes as
    // it is.
    const int writes = store->writeCount();
    EXPECT_EQ(gm().levelUpAuto(), -1) << "level 1 again: 2 is already unlocked";
    EXPECT_EQ(store->writeCount(), writes);

    gm().comeToNextLevel();
    EXPECT_EQ(gm().getLevel(), 2);
    EXPECT_FALSE(gm().passedCurrentLevel());
    // Selecting level 4 jumps past the highest level, 2. The unlock gives 4 + 1 = 5 and the
    // highest goes straight from 2 to 5.
    gm().selectCurrentLevel(4);
    EXPECT_EQ(gm().levelUpAuto(), 5) << "winning level 4 unlocks everything";
    EXPECT_EQ(gm().getHighestLevel(), 5);
}

TEST_F(Progress, BestScoreOnlyRises) {
    EXPECT_EQ(gm().setHighestScore(30), 30);
    EXPECT_EQ(store->getIntegerForKey("bestscore", 0), 30);
    // A score that does not beat the best must cause no save at all, so both counters are compared
    // after the equal and the lower score.
    const int writes = store->writeCount(), flushes = store->flushCount();
    EXPECT_EQ(gm().setHighestScore(30), 30) << "equal";
    EXPECT_EQ(gm().setHighestScore(12), 30) << "lower";
    EXPECT_EQ(store->writeCount(), writes);
    EXPECT_EQ(store->flushCount(), flushes);
    EXPECT_EQ(gm().getHighestScore(), 30);
}

// The fallback passed to each read differs from the value expected (true against false, 0 against
// 1, -1 against 0), so a key that was never written fails the test.
TEST_F(Progress, SavingWritesTheThreeKeysThenFlushes) {
    gm().gameRunAtFirstTime();
    EXPECT_FALSE(gm().gameFirstRun());
    EXPECT_FALSE(store->getBoolForKey("runatfirsttime", true));
    EXPECT_EQ(store->getIntegerForKey("bestlevel", 0), 1);
    EXPECT_EQ(store->getIntegerForKey("bestscore", -1), 0);
    EXPECT_EQ(store->writeCount(), 3);
    EXPECT_EQ(store->flushCount(), 1);
}

TEST_F(Progress, AFailedSaveIsToldToThePlayerOncePerRun) {
    std::vector<std::string> notices;
    GameManager::setProgressNotice([&](const std::string&, const std::string& message) { notices.push_back(message); });
    store->failFlushes("no space left on device");

    // The new value is kept in memory even though its save fails; nothing is rolled back.
    EXPECT_EQ(gm().levelUpAuto(), 2) << "the level is open in memory all the same";
    gm().setHighestScore(40);
    gm().gameRunAtFirstTime();
    // Three saves have failed by now, for the level, the score and the first run, yet a single
    // notice was given.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Your progress could not be saved: no space left on device");
    EXPECT_EQ(gm().getHighestLevel(), 2);
    EXPECT_EQ(gm().getHighestScore(), 40);

    // Saving works again: nothing more is shown; a new run that fails is told again.
    store->failFlushes("");
    // 41 beats 40, so this call really saves.
    gm().setHighestScore(41);
    EXPECT_EQ(notices.size(), 1u);
    // The relaunch also ends the once-per-run silence. 50 is above the 41 saved before it, so the
    // next call tries to save and fails.
    relaunch();
    store->failFlushes("read-only file system");
    gm().setHighestScore(50);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1], "Your progress could not be saved: read-only file system");
    // The handler refers to the local vector, so it is taken off before the vector goes.
    GameManager::setProgressNotice({});
}

// Level, best score and first-run flag come back from the store. The selected level 3 and the play
// count 2 are kept in memory only and return to 1 and 0.
TEST_F(Progress, RelaunchRestoresTheStoredKeysOnly) {
    gm().selectCurrentLevel(3);
    gm().levelUpAuto();
    gm().setHighestScore(77);
    gm().gameRunAtFirstTime();
    gm().increasePlayCount();
    EXPECT_EQ(gm().increasePlayCount(), 2);
    gm().setScaleFactor(1.5f);

    relaunch();
    EXPECT_EQ(gm().getHighestLevel(), 4);
    EXPECT_EQ(gm().getHighestScore(), 77);
    EXPECT_FALSE(gm().gameFirstRun());
    EXPECT_EQ(gm().getLevel(), 1);
    EXPECT_EQ(gm().getPlayCountForAd(), 0);
}

// A settings file that parses but holds a best level the game never writes.
TEST_F(Progress, AStoredBestLevelOutOfRangeIsReadAsTheNearestOne) {
    // Stored values are brought into the range 1 to 5, and a log line is due only when that
    // changes the value: 6 is read as 5 and logged, 5 is read as 5 silently.
    struct Case {
        int stored, read;
        bool logged;
    } cases[] = {
        {0, 1, true},  {-5, 1, true}, {-2147483647 - 1, 1, true}, {1, 1, false}, {4, 4, false},
        {5, 5, false}, {6, 5, true},  {2147483647, 5, true},
    };
    std::vector<std::string> lines;
    setDebugLogSink([&](const std::string& line) { lines.push_back(line); });
    for (const Case& c : cases) {
        store->setIntegerForKey("bestlevel", c.stored);
        // Emptied for each case, so a line logged for one stored value is not counted for the
        // next.
        lines.clear();
        relaunch();
        EXPECT_EQ(gm().getHighestLevel(), c.read) << "stored " << c.stored;
        if (c.logged) {
            ASSERT_EQ(lines.size(), 1u) << "stored " << c.stored;
            EXPECT_EQ(lines[0], "progress: stored best level " + std::to_string(c.stored) + " is out of range; level " +
                                    std::to_string(c.read) + " is used");
        } else {
            EXPECT_TRUE(lines.empty()) << "stored " << c.stored << ": " << (lines.empty() ? "" : lines[0]);
        }
    }
    setDebugLogSink({});
    store->setIntegerForKey("bestlevel", -5);
    relaunch();
    // A new best score saves the level along with it, which replaces the stored -5 by the 1 in
    // use.
    gm().setHighestScore(10);
    EXPECT_EQ(store->getIntegerForKey("bestlevel", 0), 1) << "the next save stores the level in use";
}

TEST(RandomNumber, FollowsTheFourStepsOnLrand48) {
    EXPECT_EQ(GameManager::RamdomNumber(0), 0) << "no draw for an empty range";
    EXPECT_EQ(GameManager::RamdomNumber(-3), 0);
    // The generator's state at process start (lrand48 unseeded); a mirror generator on
    // the same state gives the raw draws.
    unsigned short start[3] = {0x330E, 0xABCD, 0x1234};
    unsigned short mirror[3] = {0x330E, 0xABCD, 0x1234};
    // Both generators start from the same three words, so the k-th nrand48(mirror) equals the k-th
    // lrand48() as long as RamdomNumber() draws exactly once per call.
    seed48(start);
    for (int k = 0; k < 3000; ++k) {
        const int n = 1 + k % 40;
        const long r = nrand48(mirror);
        // The steps are draw, divide by 2^31 in float, multiply by 1000 in double and cut, then
        // take the remainder. A draw of 1073741824 gives 0.5, then 500, and for n = 7 the result
        // 3.
        const float f = static_cast<float>(r) / 2147483648.0f;
        const int expected = static_cast<int>(static_cast<double>(f) * 1000.0) % n;
        ASSERT_EQ(GameManager::RamdomNumber(n), expected) << "draw " << k;
    }
}

// Sets lrand48's state so that its next draw is r (r < 2^31): the state after the step is
// r << 17, and the step X' = a X + c (mod 2^48) is inverted.
void seedSoNextDrawIs(unsigned long long r) {
    // lrand48 returns the top 31 of the 48 state bits, which is why the wanted state is the draw
    // shifted left by 17.
    constexpr unsigned long long kMask = (1ULL << 48) - 1, kA = 0x5DEECE66DULL, kC = 0xB;
    unsigned long long inverse = kA;  // Newton's iteration for the inverse of an odd number
    // An odd number is its own inverse modulo 8, so the start has 3 correct bits. Each round
    // doubles them (6, 12, 24, 48), so six rounds are more than enough for 48 bits.
    for (int k = 0; k < 6; ++k) inverse *= 2 - kA * inverse;
    // For r = 0 the subtraction wraps below zero. That does no harm: unsigned arithmetic is modulo
    // 2^64, a multiple of 2^48, and the mask keeps the right low bits.
    const unsigned long long state = (inverse * ((r << 17) - kC)) & kMask;
    // seed48 expects the lowest 16 bits in the first word.
    unsigned short words[3] = {static_cast<unsigned short>(state), static_cast<unsigned short>(state >> 16),
                               static_cast<unsigned short>(state >> 32)};
    seed48(words);
}

// Draws where the single-precision division and the double-precision product matter.
TEST(RandomNumber, KeepsTheFloatDivisionAndTheDoubleProduct) {
    // With n = 1001 a scaled value of 1000 shows as it is, while n = 1000 would fold it to 0 and n
    // = 18 leaves 1000 - 55 * 18 = 10.
    struct Case {
        unsigned long long r;
        int n, expected;
        const char* why;
    } cases[] = {
        {2147483647ULL, 1001, 1000, "rounds up to 1.0 in single precision (exactly: 999.99...)"},
        {2147483647ULL, 18, 10, "1000 mod 18"},
        {1073741823ULL, 1000, 500, "rounds up to 0.5 in single precision (exactly: 499.99...)"},
        {10737418ULL, 1000, 4, "0.004999999888 times 1000 in double precision (in single: 5)"},
        {0ULL, 7, 0, "the lowest draw"},
    };
    for (const Case& c : cases) {
        seedSoNextDrawIs(c.r);
        EXPECT_EQ(GameManager::RamdomNumber(c.n), c.expected) << c.why;
    }
    // Checks the helper against lrand48 directly, so a wrong seed can be told from wrong
    // arithmetic in RamdomNumber().
    seedSoNextDrawIs(12345);
    EXPECT_EQ(lrand48(), 12345) << "the seeding helper itself";
}

TEST(RandomNumber, StaysInRange) {
    // Nothing is seeded here, as the bounds must hold from whatever state the generator is in.
    for (int n : {1, 2, 7, 18, 1000, 1001, 2147483647}) {
        for (int k = 0; k < 300; ++k) {
            const int v = GameManager::RamdomNumber(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            // The value before the remainder lies between 0 and 1000, so a larger n does not widen
            // the result.
            if (n > 1000) {
                ASSERT_LE(v, 1000) << "a resolution of one thousandth";
            }
        }
    }
}

}  // namespace
