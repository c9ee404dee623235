// GameServices.h — wiring of the game's services onto the engine.
//
// - UserDefaultSettingsStore: the progress store's key-value interface on dv::UserDefault.
// - EngineHostPlatform: what the desktop host needs on the engine: the game's dialogs in
//   the game window (GameDialogs.h), the writable directory (dv::FileUtils), quitting
//   (dv::platform); opening files and pages with the host's openWithSystem().
// - installGameServices(): routes the game's debug-log hook (rules core, host bridge) into
//   dv::log, gives the host bridge the engine platform, gives GameManager the settings
//   store and takes the options from "options.txt" in the writable directory
//   (GameOptions.h). Run it before the first GameManager::getInstance (the application
//   start does). uninstallGameServices() undoes it (tests, between two engine runtimes).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SettingsStore.h"
#include "host/HostPlatform.h"

namespace dravolin::game {

class UserDefaultSettingsStore final : public SettingsStore {
public:
    int getIntegerForKey(const char* key, int defaultValue) override;
    bool getBoolForKey(const char* key, bool defaultValue) override;
    void setIntegerForKey(const char* key, int value) override;
    void setBoolForKey(const char* key, bool value) override;
    [[nodiscard]] bool flush() override;
    std::string lastFlushProblem() const override;
};

class EngineHostPlatform final : public dravolin::host::HostPlatform {
public:
    bool headless() const override;
    std::string writablePath() const override;
    void showMessage(const std::string& title, const std::string& text) override;
    void askYesNo(const std::string& title, const std::string& text, std::function<void(bool)> answer) override;
    void showTable(const std::string& title, const std::vector<std::vector<std::string>>& rows,
                   const std::string& emptyText) override;
    void requestQuit() override;
    bool openExternal(const std::string& urlOrPath) override;
};

void installGameServices();
void uninstallGameServices();

}  // namespace dravolin::game
