// main.cpp: the game as a web page. The page (web/shell/app.js) has put the stored progress
// files into /data (from IndexedDB) and the assets packages at /assets before this runs.
//
// What the page calls in here (exported):
// - dv_web_merge_progress: the game's own merge of a stored progress file with this page's
//   (ProgressMerge.h), which the page runs inside each save's IndexedDB transaction;
// - dv_web_progress_changed: another page stored progress that is now in /data: the game
//   takes it up (takeUpStoredProgress);
// - dv_web_storage_failed: the browser keeps nothing (IndexedDB blocked, failing or full):
//   the game's own notice tells the player once; the game plays on;
// - dv_web_leave_match: another page has taken over the match this page was playing (app.js
//   holds a stored match for one page at a time): the match scene goes back to the level
//   selection at once, as Quit does, and nothing that scene saves from then on (the clear of
//   leaving, a last save while it is still in front) reaches the page's storage: the stored
//   match is the other page's now. A match opened later is this page's again;
// - dv_web_picture_replaced: a later package brought the whole of a picture the page first had
//   a part of (the font page's glyphs of the level selection): the texture reads it again.
//
// What this calls in the page: Module.dvPersist(name) for each saved file, and
// Module.dvMatchOpened() when the level selection opens the stored match (LevelScene::
// openLevel): the page then takes it over from the page playing it.
//
// The Runtime and the application live as long as the page: the browser calls the frame
// loop after main has returned, so both are made once and never destroyed.
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AppDelegate.h"
#include "AtomicFile.h"
#include "GameManager.h"
#include "ProgressMerge.h"
#include "Scenes/MainScene.h"
#include "dv/dv.h"
#include "game/GameConfig.h"
#include "game/GameDialogs.h"
#include "game/GameServices.h"
#include "game/MatchFileStore.h"

extern "C" void dv_web_wake();  // the web backend's: draw the next frame

namespace {

// Every line of the engine and the game goes to the console as the same text.
// clang-format off
EM_JS(void, dravolin_console_line, (const char* line), { console.log(UTF8ToString(line)); });
// clang-format on

void consoleSink(const std::string& line) { dravolin_console_line(line.c_str()); }

// Each saved file goes from memory to IndexedDB, merged with what is stored there (app.js's
// dvPersist); the page reports the save once it is stored, or that it failed.
// clang-format off
EM_JS(void, dravolin_persist, (const char* name), {
    if (typeof Module.dvPersist === 'function') Module.dvPersist(UTF8ToString(name));
    else console.log('storage: no IndexedDB push for ' + UTF8ToString(name));
});
// clang-format on

// The match scene handed over to another page (dv_web_leave_match). It is kept (one scene at
// most) so that no later scene can have its address while the check below compares it.
dv::Ptr<dv::Scene> g_handedOverMatch;

void pushSavedFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (g_handedOverMatch && dv::Director::getInstance()->getRunningScene() == g_handedOverMatch.get() &&
        name == dravolin::game::MatchFileStore::kFileName) {
        dv::log("storage: %s stays in this page: another page plays the match", name.c_str());
        return;
    }
    dravolin_persist(name.c_str());
}

// The game's match store (match.txt in /data) that tells the page of each stored match the
// level selection opens. (The start's own resume has been taken over by the page already.)
// clang-format off
EM_JS(void, dravolin_match_opened, (), {
    if (typeof Module.dvMatchOpened === 'function') Module.dvMatchOpened();
});
// clang-format on

class PageMatchStore final : public MatchStore {
public:
    std::optional<MatchState> load() override {
        std::optional<MatchState> state = file.load();
        if (state) dravolin_match_opened();
        return state;
    }
    bool save(const MatchState& state) override { return file.save(state); }
    bool clear() override { return file.clear(); }
    void refuse(const std::string& why) override { file.refuse(why); }

private:
    dravolin::game::MatchFileStore file{dv::FileUtils::getInstance()->getWritablePath()};
};

// The page shows its message in plain words ("webgl": no drawing; "stopped"); the detail
// is in the log line before.
// clang-format off
EM_JS(void, dravolin_page_failed, (const char* kind), {
    if (typeof Module.dvFailed === 'function') Module.dvFailed(UTF8ToString(kind));
});
// clang-format on

// For the benchmark's timeline (performance marks "dravolin-NAME").
// clang-format off
EM_JS(void, dravolin_mark, (const char* name), {
    if (window.performance && performance.mark) performance.mark('dravolin-' + UTF8ToString(name));
});
// clang-format on

bool g_launched = false;

void launch(dv::Runtime& runtime);

// The start-up in steps of a task each, so that the page's thread is never held long (a
// held thread delays the page's own paints and input): after the engine's start, each
// picture the page has put at /assets by now (the level selection's; the rest comes after
// the first frame) is decoded in a task of its own and handed to the GPU in the next, then
// each bitmap font is read; the game then launches on those caches, and its first frame draws what they
// hold. A file that fails here fails as it would at its first use, with the same line.
struct StartUp {
    dv::Runtime* runtime = nullptr;
    std::vector<std::string> files;  // pictures first, then fonts
    size_t next = 0;
    dv::Texture2D* toUpload = nullptr;  // decoded in the step before
};

std::vector<std::string> firstAssets() {
    std::vector<std::string> pictures, fonts;
    if (DIR* dir = opendir("/assets")) {
        while (const dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            auto endsWith = [&](std::string_view ext) {
                return name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0;
            };
            if (endsWith(".png")) pictures.push_back(name);
            if (endsWith(".fnt")) fonts.push_back(name);
        }
        closedir(dir);
    }
    std::sort(pictures.begin(), pictures.end());
    std::sort(fonts.begin(), fonts.end());
    pictures.insert(pictures.end(), fonts.begin(), fonts.end());
    return pictures;
}

void startUpStep(void* arg);

// The next step in a task of its own, at once: a posted message (a zero timeout waits 4 ms
// once timeouts nest, some 70 ms over the steps of the start).
void nextStep(StartUp* step) { emscripten_set_immediate(startUpStep, step); }

void startUpStep(void* arg) {
    auto* step = static_cast<StartUp*>(arg);
    if (step->toUpload) {
        (void)step->toUpload->prepare();
        step->toUpload = nullptr;
        nextStep(step);
        return;
    }
    if (step->next < step->files.size()) {
        const std::string& file = step->files[step->next++];
        if (file.ends_with(".fnt"))
            (void)dv::Label::createWithBMFont(file, "");  // its font and pages stay cached
        else
            step->toUpload = dv::TextureCache::getInstance()->addImage(file);  // the cache holds it
        nextStep(step);
        return;
    }
    dravolin_mark("warmed");
    dv::Runtime& runtime = *step->runtime;
    delete step;
    launch(runtime);
}

void launch(dv::Runtime& runtime) {
    auto* app = new AppDelegate();  // lives with the page
    runtime.setApplication(app);
    app->configureWindow();
    if (!app->applicationDidFinishLaunching()) {
        dv::log("page: the game did not start");
        dravolin_page_failed("stopped");
        return;
    }
    GameManager::setMatchStore(std::make_shared<PageMatchStore>());
    g_launched = true;
    dravolin_mark("launched");
    runtime.runWindowLoop();
}

}  // namespace

extern "C" {

// The merged bytes stay valid until the next call (the page copies them at once).
EMSCRIPTEN_KEEPALIVE const char* dv_web_merge_progress(const char* name, const char* stored, int storedLength,
                                                       const char* mine, int mineLength, int* mergedLength) {
    static std::string merged;
    merged = dravolin::mergeProgressFile(
        name ? name : "", std::string_view(stored, static_cast<size_t>(storedLength > 0 ? storedLength : 0)),
        std::string_view(mine, static_cast<size_t>(mineLength > 0 ? mineLength : 0)));
    *mergedLength = static_cast<int>(merged.size());
    return merged.data();
}

EMSCRIPTEN_KEEPALIVE void dv_web_progress_changed() {
    if (!g_launched) return;  // not started yet: the start reads the files anyway
    dravolin::game::takeUpStoredProgress();
    dv_web_wake();
}

EMSCRIPTEN_KEEPALIVE void dv_web_storage_failed() {
    static bool told = false;
    if (!g_launched || told) return;
    told = true;
    dravolin::game::showNotice("Progress not saved",
                               "This browser does not let the game keep your progress. You can play on, but "
                               "levels and scores are lost when the page closes.");
    dv_web_wake();
}

// 1: the match scene has left; 0: no match scene is in front; -1: a scene is fading in (the
// page asks again at its next frame).
EMSCRIPTEN_KEEPALIVE int dv_web_leave_match() {
    dv::Director* director = dv::Director::getInstance();
    if (!g_launched) return 0;
    if (director->isInTransition()) {
        dv_web_wake();
        return -1;
    }
    auto* scene = dynamic_cast<MainScene*>(director->getRunningScene());
    if (scene == nullptr) return 0;
    g_handedOverMatch = dv::Ptr<dv::Scene>(scene);
    dv::log("page: another page plays the match now; back to the level selection");
    scene->leaveWithoutSound();  // as Quit, with no tap: its clear stays in this page (pushSavedFile)
    dv_web_wake();
    return 1;
}

EMSCRIPTEN_KEEPALIVE void dv_web_picture_replaced(const char* name) {
    if (!name || !dv::TextureCache::getInstance()->reloadImage(name)) return;  // not drawn yet: read when it is
    dv_web_wake();
}

// The page calls this when it is hidden or left (app.js: visibilitychange, pagehide): the
// match being played is saved at once, and the saved-file hook pushes it to storage, so a
// tab the browser drops comes back to it.
EMSCRIPTEN_KEEPALIVE void dravolin_save_match() { MainScene::saveRunningMatch(); }

}  // extern "C"

int main() {
    dravolin_mark("main");  // every package is in place by now
    dravolin::store::setSavedFileHook(pushSavedFile);
    dv::RuntimeConfig config = dravolin::game::runtimeConfig();
    config.headless = false;
    config.assetRoot = "/assets";
    config.writablePath = "/data";
    config.logSink = consoleSink;
    auto* runtime = new dv::Runtime(config);  // lives with the page
    if (!runtime->ok()) {
        dv::log("page: the game cannot start here");
        dravolin_page_failed("webgl");  // the backend fails only for want of its WebGL renderer
        return 1;
    }
    dravolin_mark("engine");
    // The first scene's files, then the game's launch, each in a task of its own after the
    // engine's start.
    nextStep(new StartUp{runtime, firstAssets()});
    return 0;
}
