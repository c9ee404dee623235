#include "GameManager.h"

#include <cstdlib>

#include "DebugLog.h"

namespace {
constexpr const char* kBestLevelKey = "bestlevel";
constexpr const char* kFirstRunKey = "runatfirsttime";
constexpr const char* kBestScoreKey = "bestscore";

std::shared_ptr<SettingsStore>& configuredStore() {
    static std::shared_ptr<SettingsStore> store;
    return store;
}

GameManager::SaveFailureNotice& saveFailureNotice() {
    static GameManager::SaveFailureNotice notice;
    return notice;
}

GameManager*& instanceSlot() {
    static GameManager* instance = nullptr;
    return instance;
}
}  // namespace

GameManager::GameManager(std::shared_ptr<SettingsStore> store) : settings(std::move(store)) {
    loadConfig();
    playCount = 0;
    level = 1;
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

void GameManager::resetForTesting() {
    GameManager*& instance = instanceSlot();
    delete instance;
    instance = nullptr;
}

void GameManager::loadConfig() {
    highestLevel = settings->getIntegerForKey(kBestLevelKey, 1);
    firstRun = settings->getBoolForKey(kFirstRunKey, true);
    highestScore = settings->getIntegerForKey(kBestScoreKey, 0);
}

void GameManager::setSaveFailureNotice(SaveFailureNotice notice) { saveFailureNotice() = std::move(notice); }

bool GameManager::saveConfig() {
    settings->setIntegerForKey(kBestLevelKey, highestLevel);
    settings->setBoolForKey(kFirstRunKey, firstRun);
    settings->setIntegerForKey(kBestScoreKey, highestScore);
    if (settings->flush()) return true;

    std::string why = settings->lastFlushProblem();
    if (why.empty()) why = "the settings store gave no reason";
    dravolinLog("progress not saved: %s", why.c_str());
    if (!saveFailureShown) {
        saveFailureShown = true;
        if (saveFailureNotice()) saveFailureNotice()("Your progress could not be saved: " + why);
    }
    return false;
}

int GameManager::levelUpAuto() {
    const int next = level + 1;
    if (highestLevel >= next) return -1;
    highestLevel = next;
    saveConfig();  // a failure is told to the player; the level stays open in memory
    return highestLevel;
}

int GameManager::setHighestScore(int score) {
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

int GameManager::RamdomNumber(int n) {
    if (n < 1) return 0;
    const long r = lrand48();
    const float f = static_cast<float>(r) / 2147483648.0f;
    const int k = static_cast<int>(static_cast<double>(f) * 1000.0);
    return std::abs(k) % n;
}
