// main.cpp: the game as a web page. The page (web/shell/app.js) has mounted the progress
// folder /data from IndexedDB and the assets package at /assets before this runs.
//
// The Runtime and the application live as long as the page: the browser calls the frame
// loop after main has returned, so both are made once and never destroyed.
#include <emscripten.h>

#include <string>

#include "AppDelegate.h"
#include "AtomicFile.h"
#include "dv/dv.h"
#include "game/GameConfig.h"

namespace {

// Every line of the engine and the game goes to the console as the same text.
// clang-format off
EM_JS(void, dravolin_console_line, (const char* line), { console.log(UTF8ToString(line)); });
// clang-format on

void consoleSink(const std::string& line) { dravolin_console_line(line.c_str()); }

// Each saved file is pushed from memory to IndexedDB (app.js's dvPersist); the page
// reports the save once the push has finished, or that it failed.
// clang-format off
EM_JS(void, dravolin_persist, (const char* name), {
    if (typeof Module.dvPersist === 'function') Module.dvPersist(UTF8ToString(name));
    else console.log('storage: no IndexedDB push for ' + UTF8ToString(name));
});
// clang-format on

void pushSavedFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    dravolin_persist((slash == std::string::npos ? path : path.substr(slash + 1)).c_str());
}

// For the benchmark's timeline (performance marks "dravolin-NAME").
// clang-format off
EM_JS(void, dravolin_mark, (const char* name), {
    if (window.performance && performance.mark) performance.mark('dravolin-' + UTF8ToString(name));
});
// clang-format on

}  // namespace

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
        return 1;
    }
    dravolin_mark("engine");
    auto* app = new AppDelegate();
    runtime->setApplication(app);
    app->initGLContextAttrs();
    if (!app->applicationDidFinishLaunching()) {
        dv::log("page: the game did not start");
        return 1;
    }
    dravolin_mark("launched");
    return runtime->runWindowLoop();
}
