/*
 * Keeps the player's progress in one lazily built manager and writes it through a settings store.
 * Construction loads the values first and then reports the store's condition, which may itself
 * trigger a save. Later changes go through saveConfig, which writes all three values together. The
 * stores, the notice and the instance live in function-local statics outside the object, so they
 * can be set before the manager exists and outlast its reset.
 */
#include "GameManager.h"

#include "DebugLog.h"

namespace {
constexpr const char* kBestLevelKey = "bestlevel";
constexpr const char* kFirstRunKey = "runatfirsttime";
constexpr const char* kBestScoreKey = "bestscore";
// Four levels; the game stores 5 once level 4 is won ("everything unlocked").
constexpr int kLowestStoredLevel = 1;
constexpr int kHighestStoredLevel = 5;

std::shared_ptr<SettingsStore>& configuredStore() {
    static std::shared_ptr<SettingsStore> store;
    return store;
}

GameManager::ProgressNotice& progressNotice() {
    static GameManager::ProgressNotice notice;
    return notice;
}

std::string fileNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::shared_ptr<MatchStore>& configuredMatchStore() {
    static std::shared_ptr<MatchStore> store;
    return store;
}

// Returns a reference to the pointer itself, so getInstance and resetForTesting can assign it, and
// matchStore can look at it without creating a manager.
GameManager*& instanceSlot() {
    static GameManager* instance = nullptr;
    return instance;
}
}  // namespace

// loadConfig must come first: for a damaged record tellStoredState saves at once, and would
// otherwise write the member defaults over the player's values.
GameManager::GameManager(std::shared_ptr<SettingsStore> store) : settings(std::move(store)) {
    loadConfig();
    playCount = 0;
    level = 1;
    tellStoredState();
}

// The flag is set even when no notice is installed, so later save failures go only to the log.
// During construction the notice runs before getInstance has stored the pointer, so it must not
// call getInstance itself.
void GameManager::tell(const char* title, const std::string& message) {
    saveFailureShown = true;
    if (progressNotice()) progressNotice()(title, message);
}

void GameManager::tellStoredState() {
    using State = SettingsStore::StoredState;
    const State state = settings->storedState();
    if (state == State::Clean) return;
    std::string why = settings->storedProblem();
    if (why.empty()) why = "the settings store gave no reason";
    // saveConfig does not look at this flag and still tries to flush; the flag is what makes
    // matchStore hand out the store that keeps nothing.
    savesNothing = state == State::Unreadable || state == State::ReadOnly;
    if (state == State::Unreadable) {
        tell(kNotSavedTitle, "Your progress can't be read: " + why + ". This game will not save.");
        return;
    }
    if (state == State::ReadOnly) {
        tell(kNotSavedTitle, "Your progress can't be saved: " + why + ". This game will not save.");
        return;
    }
    // Damaged: what could be read is played, and saved now, which mends the file.
    saveFailureShown = true;  // this notice says it all
    // The outcome decides which single notice the player sees: not mended, with both reasons, or
    // mended, with the name of the copy if there is one.
    if (!saveConfig()) {
        std::string flushWhy = settings->lastFlushProblem();
        if (flushWhy.empty()) flushWhy = "the settings store gave no reason";
        tell(kNotSavedTitle, "Your progress file is damaged (" + why + ") and could not be mended: " + flushWhy +
                                 ". What could still be read is played.");
        return;
    }
    std::string message = "Your progress file was damaged (" + why + "). Everything that could still be read is kept";
    const std::string aside = settings->keptAside();
    message += aside.empty() ? "." : "; the damaged file is kept as " + fileNameOf(aside) + ".";
    tell(kMendedTitle, message);
}

GameManager* GameManager::getInstance() {
    GameManager*& instance = instanceSlot();
    if (instance == nullptr) instance = new GameManager(getSettingsStore());
    return instance;
}

void GameManager::setSettingsStore(std::shared_ptr<SettingsStore> store) { configuredStore() = std::move(store); }

std::shared_ptr<SettingsStore> GameManager::getSettingsStore() {
    std::shared_ptr<SettingsStore>& store = configuredStore();
    if (!store) store = std::make_shared<MemorySettingsStore>();
    return store;
}

// Pointers obtained from getInstance dangle after this. The configured stores and the notice stay
// in place for the next instance.
void GameManager::resetForTesting() {
    GameManager*& instance = instanceSlot();
    delete instance;
    instance = nullptr;
}

void GameManager::loadConfig() {
    highestLevel = settings->getIntegerForKey(kBestLevelKey, kLowestStoredLevel);
    // A file that parses can still hold a level the game never wrote: 0 or less opens no
    // level at all. Read it as the nearest one the game knows; the next save stores that.
    if (highestLevel < kLowestStoredLevel || highestLevel > kHighestStoredLevel) {
        // Kept for the log, since the member is overwritten next: a stored 9 becomes 5, a stored
        // -2 becomes 1.
        const int stored = highestLevel;
        highestLevel = highestLevel < kLowestStoredLevel ? kLowestStoredLevel : kHighestStoredLevel;
        dravolinLog("progress: stored best level %d is out of range; level %d is used", stored, highestLevel);
    }
    firstRun = settings->getBoolForKey(kFirstRunKey, true);
    highestScore = settings->getIntegerForKey(kBestScoreKey, 0);
}

void GameManager::setProgressNotice(ProgressNotice notice) { progressNotice() = std::move(notice); }

// On failure the members keep their values, so a later call writes them again.
bool GameManager::saveConfig() {
    settings->setIntegerForKey(kBestLevelKey, highestLevel);
    settings->setBoolForKey(kFirstRunKey, firstRun);
    settings->setIntegerForKey(kBestScoreKey, highestScore);
    if (settings->flush()) return true;

    std::string why = settings->lastFlushProblem();
    if (why.empty()) why = "the settings store gave no reason";
    dravolinLog("progress not saved: %s", why.c_str());
    if (!saveFailureShown) tell(kNotSavedTitle, "Your progress could not be saved: " + why);
    return false;
}

// With level 2 and highest level 2 this unlocks and returns 3; a second call returns -1 without
// saving. The current level itself does not move.
int GameManager::levelUpAuto() {
    const int next = level + 1;
    if (highestLevel >= next) return -1;
    highestLevel = next;
    saveConfig();  // a failure is told to the player; the level stays open in memory
    return highestLevel;
}

int GameManager::setHighestScore(int score) {
    // An equal score changes nothing and causes no save.
    if (highestScore < score) {
        highestScore = score;
        saveConfig();
    }
    return highestScore;
}

void GameManager::gameRunAtFirstTime() {
    firstRun = false;
    saveConfig();
}

void GameManager::setMatchStore(std::shared_ptr<MatchStore> store) { configuredMatchStore() = std::move(store); }

// The instance is checked on each call, not created. The returned reference does not own the
// store, so it should not be held across setMatchStore, which may release the object behind it.
MatchStore& GameManager::matchStore() {
    if (instanceSlot() != nullptr && instanceSlot()->willNotSave()) {
        static NoMatchStore none;
        return none;
    }
    std::shared_ptr<MatchStore>& store = configuredMatchStore();
    if (!store) store = std::make_shared<MemoryMatchStore>();
    return *store;
}
