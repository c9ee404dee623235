// GameServices.h — wiring of the game's services onto the engine.
//
// - UserDefaultSettingsStore: the progress store's key-value interface on dv::UserDefault.
// - EngineHostPlatform: what the desktop host needs on the engine: the game's dialogs in
//   the game window (GameDialogs.h), the writable directory (dv::FileUtils), quitting
//   (dv::platform); opening files and pages with the host's openWithSystem().
// - installGameServices(): routes the game's debug-log hook (rules core, host bridge) into
//   dv::log, gives the engine the game's focus ring (GameDialogs.h), gives the host bridge
//   the engine platform, gives GameManager the settings store and the match store
//   (match.txt in the writable directory, MatchFileStore.h) and takes the options from
//   "options.txt" in the writable directory (GameOptions.h). Run it before the first
//   GameManager::getInstance (the application start does).
//   uninstallGameServices() undoes it (tests, between two engine runtimes). It also makes
//   every save of the settings merge with what another game stored meanwhile
//   (ProgressMerge.h).
// - takeUpStoredProgress(): another writer (another page of the game) has stored progress
//   that this run's settings file now holds (merged with this run's own, so it only grows):
//   the engine's settings read the file again, GameManager takes the values up, and the
//   level selection, when it is in front, lays out its locks again.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "SettingsStore.h"
#include "dv/Node.h"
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
    StoredState storedState() override;
    std::string storedProblem() override;
    std::string keptAside() override;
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
void takeUpStoredProgress();

// Shows on `scene` the player's notices that came before any scene ran (at launch); the
// application start calls it with its first scene.
void showPendingNotices(dv::Node* scene);

}  // namespace dravolin::game
