#include "game/GameServices.h"

#include <memory>

#include "DebugLog.h"
#include "GameManager.h"
#include "dv/Services.h"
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
    dv::UserDefault::getInstance()->flush();
    return true;
}

bool EngineHostPlatform::headless() const { return dv::platform::isHeadless(); }

std::string EngineHostPlatform::writablePath() const {
    return dv::FileUtils::getInstance()->getWritablePath();
}

void EngineHostPlatform::showMessage(const std::string& title, const std::string& text) {
    dv::platform::showMessage(title, text);
}

bool EngineHostPlatform::askYesNo(const std::string& title, const std::string& text) {
    return dv::platform::askYesNo(title, text);
}

void EngineHostPlatform::requestQuit() { dv::platform::requestQuit(); }

bool EngineHostPlatform::openExternal(const std::string& urlOrPath) {
    // xdg-open without a shell, its standard input on /dev/null, the child reaped later.
    return dravolin::host::openWithSystem(urlOrPath);
}

namespace {

EngineHostPlatform& enginePlatform() {
    static EngineHostPlatform platform;
    return platform;
}

}  // namespace

void installGameServices() {
    setDebugLogSink([](const std::string& line) { dv::log("%s", line.c_str()); });
    dravolin::host::setHostPlatform(&enginePlatform());
    GameManager::setSettingsStore(std::make_shared<UserDefaultSettingsStore>());
}

void uninstallGameServices() {
    dravolin::host::setHostPlatform(nullptr);
    setDebugLogSink({});
    GameManager::setSettingsStore(nullptr);
}

}  // namespace dravolin::game
