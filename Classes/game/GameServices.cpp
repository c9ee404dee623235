#include "game/GameServices.h"

#include <memory>
#include <utility>

#include "DebugLog.h"
#include "GameManager.h"
#include "Scenes/LevelScene.h"
#include "dv/Director.h"
#include "dv/Services.h"
#include "game/GameDialogs.h"
#include "host/HostRouter.h"
#include "host/SystemOpen.h"

namespace dravolin::game {

int UserDefaultSettingsStore::getIntegerForKey(const char* key, int defaultValue) {
    return dv::UserDefault::getInstance()->getIntegerForKey(key, defaultValue);
}

bool UserDefaultSettingsStore::getBoolForKey(const char* key, bool defaultValue) {
    return dv::UserDefault::getInstance()->getBoolForKey(key, defaultValue);
}

void UserDefaultSettingsStore::setIntegerForKey(const char* key, int value) {
    dv::UserDefault::getInstance()->setIntegerForKey(key, value);
}

void UserDefaultSettingsStore::setBoolForKey(const char* key, bool value) {
    dv::UserDefault::getInstance()->setBoolForKey(key, value);
}

bool UserDefaultSettingsStore::flush() {
    // The engine's store writes its file crash-safe and logs a failed write itself.
    return dv::UserDefault::getInstance()->flush();
}

std::string UserDefaultSettingsStore::lastFlushProblem() const {
    return dv::UserDefault::getInstance()->lastSaveProblem();
}

bool EngineHostPlatform::headless() const { return dv::platform::isHeadless(); }

std::string EngineHostPlatform::writablePath() const { return dv::FileUtils::getInstance()->getWritablePath(); }

void EngineHostPlatform::showMessage(const std::string& title, const std::string& text) { showNotice(title, text); }

void EngineHostPlatform::askYesNo(const std::string& title, const std::string& text, std::function<void(bool)> answer) {
    dravolin::game::askYesNo(title, text, std::move(answer));
}

void EngineHostPlatform::showTable(const std::string& title, const std::vector<std::vector<std::string>>& rows,
                                   const std::string& emptyText) {
    dravolin::game::showTable(title, rows, emptyText);
}

void EngineHostPlatform::requestQuit() { dv::platform::requestQuit(); }

bool EngineHostPlatform::openExternal(const std::string& urlOrPath) {
    // xdg-open without a shell, its standard input on /dev/null, the child reaped later.
    return dravolin::host::openWithSystem(urlOrPath);
}

namespace {

// Every message the game itself has for the player goes through here: a notice in the game
// window (GameDialogs.h), with its "notice: TITLE: TEXT" log line.
void showPlayerNotice(const std::string& title, const std::string& text) { showNotice(title, text); }

EngineHostPlatform& enginePlatform() {
    static EngineHostPlatform platform;
    return platform;
}

}  // namespace

void installGameServices() {
    setDebugLogSink([](const std::string& line) { dv::log("%s", line.c_str()); });
    dravolin::host::setHostPlatform(&enginePlatform());
    GameManager::setSettingsStore(std::make_shared<UserDefaultSettingsStore>());
    GameManager::setSaveFailureNotice(
        [](const std::string& message) { showPlayerNotice("Progress not saved", message); });
}

void takeUpStoredProgress() {
    dv::UserDefault::getInstance()->reload();
    GameManager::getInstance()->loadConfig();
    dravolinLog("progress taken up: level %d, best score %d", GameManager::getInstance()->getHighestLevel(),
                GameManager::getInstance()->getHighestScore());
    // Under a match the level selection refreshes when the match pops back to it.
    if (auto* levels = dynamic_cast<LevelScene*>(dv::Director::getInstance()->getRunningScene()))
        levels->reloadLevelList();
}

void uninstallGameServices() {
    dravolin::host::setHostPlatform(nullptr);
    setDebugLogSink({});
    GameManager::setSettingsStore(nullptr);
    GameManager::setSaveFailureNotice({});
}

}  // namespace dravolin::game
