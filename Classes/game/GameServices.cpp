/*
 * Connects the game's settings, dialogs, logging and match storage to the engine, mostly by
 * forwarding calls to engine singletons. installGameServices() hands the adapters over, and
 * uninstallGameServices() detaches the stores, the platform and the log sink again. Messages
 * raised before a scene runs gather in a process-wide list, which showPendingNotices() empties
 * onto the scene it is given. takeUpStoredProgress() brings the running game in line with a
 * settings file that another writer has changed.
 */
#include "game/GameServices.h"

#include <memory>
#include <utility>

#include "AtomicFile.h"
#include "DebugLog.h"
#include "GameManager.h"
#include "ProgressMerge.h"
#include "Scenes/LevelScene.h"
#include "dv/Director.h"
#include "dv/Focus.h"
#include "dv/Services.h"
#include "game/GameDialogs.h"
#include "game/GameOptions.h"
#include "game/MatchFileStore.h"
#include "host/HostRouter.h"
#include "host/SystemOpen.h"

namespace dravolin::game {

// The store has no fields and asks for the engine's instance on each call, so it keeps no pointer
// that could outlive an engine runtime.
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

namespace {
// Why this run saves nothing into its writable directory; empty when it saves.
std::string dataSavingOffReason() {
    // The question is asked about the settings file, and the answer stands for the whole writable
    // directory.
    const std::string settings = dv::FileUtils::getInstance()->getWritablePath() + dv::UserDefault::kFileName;
    return dravolin::store::savingOffFor(settings) ? dravolin::store::savingOffReason() : std::string();
}
}  // namespace

SettingsStore::StoredState UserDefaultSettingsStore::storedState() {
    // Combines two facts: what the engine found in the file, and whether this run may save.
    // Unreadable wins over both; after that, a run that cannot save reports ReadOnly whether the
    // file was Damaged or Clean. So Damaged comes back only when this run can still write a mended
    // file.
    switch (dv::UserDefault::getInstance()->storedState()) {
        case dv::UserDefault::StoredState::Unreadable: return StoredState::Unreadable;
        case dv::UserDefault::StoredState::Damaged:
            // A run that cannot save cannot mend it either: that is what the player hears.
            return dataSavingOffReason().empty() ? StoredState::Damaged : StoredState::ReadOnly;
        case dv::UserDefault::StoredState::Clean: break;
    }
    return dataSavingOffReason().empty() ? StoredState::Clean : StoredState::ReadOnly;
}

std::string UserDefaultSettingsStore::storedProblem() {
    auto* settings = dv::UserDefault::getInstance();
    // Follows the same precedence as storedState(), so that the text fits the state: the file's
    // own problem when it is unreadable, then the reason saving is off, and otherwise whatever
    // problem the engine recorded. For a damaged file in a run that cannot save, the player reads
    // why saving is off and not what is damaged.
    if (settings->storedState() == dv::UserDefault::StoredState::Unreadable) return settings->storedProblem();
    return dataSavingOffReason().empty() ? settings->storedProblem() : dataSavingOffReason();
}

std::string UserDefaultSettingsStore::keptAside() { return dv::UserDefault::getInstance()->lastKeptAside(); }

bool EngineHostPlatform::headless() const { return dv::platform::isHeadless(); }

std::string EngineHostPlatform::writablePath() const { return dv::FileUtils::getInstance()->getWritablePath(); }

void EngineHostPlatform::showMessage(const std::string& title, const std::string& text) { showNotice(title, text); }

void EngineHostPlatform::askYesNo(const std::string& title, const std::string& text, std::function<void(bool)> answer) {
    // The qualified name is needed: inside this class a plain askYesNo means this method, which
    // hides the free function and would call itself. The same holds for showTable below.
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

// Keeps its own copies of the strings, since the caller's are gone by the time a scene can show
// them.
struct PendingNotice {
    std::string title;
    std::string text;
};
std::vector<PendingNotice>& pendingNotices() {
    static std::vector<PendingNotice> notices;
    return notices;
}

// Every message the game itself has for the player goes through here: a notice in the game
// window (GameDialogs.h), with its "notice: TITLE: TEXT" log line. One that comes before
// the first scene runs (the progress store's, at launch) waits for showPendingNotices.
void showPlayerNotice(const std::string& title, const std::string& text) {
    // The log line is written now, because a notice that waits is later shown without going
    // through showNotice(), which would log it. Either way each message is logged once, at the
    // time it was raised.
    if (dv::Director::getInstance()->getRunningScene() == nullptr) {
        dv::log("notice: %s: %s", title.c_str(), text.c_str());
        pendingNotices().push_back({title, text});
        return;
    }
    showNotice(title, text);
}

EngineHostPlatform& enginePlatform() {
    static EngineHostPlatform platform;
    return platform;
}

}  // namespace

// The log sink comes first so that lines logged by later steps reach dv::log, such as those from
// options::useFile() when it reads a damaged file. The platform is a function-local static and
// stays valid for as long as the host bridge holds its pointer.
void installGameServices() {
    setDebugLogSink([](const std::string& line) { dv::log("%s", line.c_str()); });
    dv::focus::setRingMaker(focusRing);
    dravolin::host::setHostPlatform(&enginePlatform());
    GameManager::setSettingsStore(std::make_shared<UserDefaultSettingsStore>());
    // No separator is added here, so the writable path has to end in '/'. MatchFileStore below
    // accepts it with or without one.
    options::useFile(dv::FileUtils::getInstance()->getWritablePath() + options::kFileName);
    GameManager::setProgressNotice(showPlayerNotice);
    GameManager::setMatchStore(std::make_shared<MatchFileStore>(dv::FileUtils::getInstance()->getWritablePath()));
    dv::UserDefault::getInstance()->setMerge([](std::string_view stored, std::string_view mine) {
        return dravolin::mergeProgressFile(dravolin::kSettingsFileName, stored, mine);
    });
}

void showPendingNotices(dv::Node* scene) {
    std::vector<PendingNotice> notices;
    // The swap empties the shared list before any dialog opens. Each notice is therefore shown
    // once, and one that is queued meanwhile does not disturb the loop.
    notices.swap(pendingNotices());
    for (const auto& notice : notices) {
        dv::DialogContent content;
        content.title = notice.title;
        content.message = notice.text;
        content.yesCaption = "OK";
        // Puts the dialog on the given scene directly, as that scene need not be running yet;
        // showNotice() needs a running one and would log the message a second time.
        dv::Dialog::showOn(scene, gameDialogStyle(), content, [](bool) {});
    }
}

void takeUpStoredProgress() {
    // The order matters: the engine has to read the file again before GameManager loads its
    // values, and the level list is laid out last, from the new values. The other way round, the
    // game would take up the old progress.
    dv::UserDefault::getInstance()->reload();
    GameManager::getInstance()->loadConfig();
    dravolinLog("progress taken up: level %d, best score %d", GameManager::getInstance()->getHighestLevel(),
                GameManager::getInstance()->getHighestScore());
    // Under a match the level selection refreshes when the match pops back to it.
    if (auto* levels = dynamic_cast<LevelScene*>(dv::Director::getInstance()->getRunningScene()))
        levels->reloadLevelList();
}

// Null and empty functions stand for "none". The options fall back to memory, all off, so a later
// change no longer touches the file, and notices still waiting are dropped so that the next
// runtime does not show them.
void uninstallGameServices() {
    dravolin::host::setHostPlatform(nullptr);
    setDebugLogSink({});
    GameManager::setSettingsStore(nullptr);
    GameManager::setProgressNotice({});
    options::useMemory();
    dv::UserDefault::getInstance()->setMerge({});
    pendingNotices().clear();
    GameManager::setMatchStore(nullptr);
}

}  // namespace dravolin::game
