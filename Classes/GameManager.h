// GameManager.h — the player's progress and the in-memory state shared by the scenes.
//
// A process-wide singleton (getInstance) created on first use, which reads the progress
// from the settings store:
//   "bestlevel"      integer, default 1    -> highest unlocked level
//   "runatfirsttime" boolean, default true -> first-run guide not yet used
//   "bestscore"      integer, default 0    -> best score
// The best level is 1 to 5 (5 once level 4 is won); a stored one outside that is read as
// the nearest of the two ends, with one log line.
// The store is set with setSettingsStore before the first getInstance (default: an
// in-memory store). Every change of a stored value is saved and flushed at once. When a
// flush fails, the game goes on with the progress in memory (the next change tries to save
// again), and the first failure of a run is told to the player through the progress notice
// (setProgressNotice) with the store's reason; later ones only reach the log.
// How the store found its record is told once, at construction, through the same notice:
//   Unreadable  "Your progress can't be read: <why>. This game will not save."
//   ReadOnly    "Your progress can't be saved: <why>. This game will not save."
//   Damaged     the good entries are played; the record is saved at once, which mends the
//               file and keeps the damaged copy aside, and the notice names that copy.
// A run told that it will not save is not told again when its saves fail.
// level, playCount and scaleFactor live only in memory.
//
// RamdomNumber(n) is the game's only random draw, randomState() and setRandomState() its
// generator's whole state: the rules core's (Board/RandomDraw.h) under the game's names.
//
// The match in progress is kept through the MatchStore set with setMatchStore (default:
// in memory, MatchStore.h); the game saves it after each settled turn and clears it when
// the match ends or is left. A run that will not save (its settings store found the record
// Unreadable or ReadOnly) keeps no match either: matchStore() is then a store that reads
// and writes nothing, so no stored file is touched.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "MatchState.h"
#include "MatchStore.h"
#include "RandomDraw.h"
#include "SettingsStore.h"

class GameManager {
public:
    virtual ~GameManager() = default;

    static GameManager* getInstance();
    // The store used by the instance created next (the current one keeps its store until
    // resetForTesting). Null restores the in-memory default.
    static void setSettingsStore(std::shared_ptr<SettingsStore> store);
    static std::shared_ptr<SettingsStore> getSettingsStore();
    // Drops the instance; the next getInstance builds a new one from the store (a relaunch).
    static void resetForTesting();

    // Receives the player's message (a title and a text) when the stored progress was found
    // damaged or unreadable, or could not be saved: once per run (per instance: a relaunch
    // in the tests is a new run). Empty: the problem is only logged.
    using ProgressNotice = std::function<void(const std::string& title, const std::string& message)>;
    static void setProgressNotice(ProgressNotice notice);
    static constexpr const char* kNotSavedTitle = "Progress not saved";
    static constexpr const char* kMendedTitle = "Progress mended";

    void loadConfig();
    // Writes the three stored values and flushes the store; false when that failed.
    bool saveConfig();

    void selectCurrentLevel(int newLevel) { level = newLevel; }
    int getLevel() const { return level; }
    void comeToNextLevel() { ++level; }
    // Unlocks level + 1: -1 when it is already unlocked, else the new highest level.
    int levelUpAuto();
    bool passedCurrentLevel() const { return level < highestLevel; }
    int getHighestLevel() const { return highestLevel; }
    // Raises the best score when `score` beats it; returns the best score.
    int setHighestScore(int score);
    int getHighestScore() const { return highestScore; }
    bool gameFirstRun() const { return firstRun; }
    // The stored record could not be read or cannot be written: this run saves nothing.
    bool willNotSave() const { return savesNothing; }
    void gameRunAtFirstTime();  // clears and saves the first-run flag
    int increasePlayCount() { return ++playCount; }
    int getPlayCountForAd() const { return playCount; }
    void setScaleFactor(float factor) { scaleFactor = factor; }
    float getScaleFactor() const { return scaleFactor; }

    // A draw in [0, n). For n < 1 the result is 0 and no draw is made.
    static int RamdomNumber(int n) { return randomDraw(n); }
    static MatchState::RandomState randomState() { return randomDrawState(); }
    static void setRandomState(const MatchState::RandomState& state) { setRandomDrawState(state); }

    // The keeper of the match in progress (null restores the in-memory default).
    static void setMatchStore(std::shared_ptr<MatchStore> store);
    static MatchStore& matchStore();

private:
    explicit GameManager(std::shared_ptr<SettingsStore> store);
    void tellStoredState();
    void tell(const char* title, const std::string& message);

    std::shared_ptr<SettingsStore> settings;
    float scaleFactor = 1.0f;
    int level = 1;
    int highestLevel = 1;
    int highestScore = 0;
    bool firstRun = true;
    int playCount = 0;
    bool saveFailureShown = false;
    bool savesNothing = false;
};
