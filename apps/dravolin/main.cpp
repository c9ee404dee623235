// main.cpp: the dravolin app shell — a desktop window, or a headless run driven by a script.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../common/ShownInput.h"
#include "AppDelegate.h"
#include "AssetLocation.h"
#include "AtomicFile.h"
#include "DataDirLock.h"
#include "DemoScene.h"
#include "Scenes/BaseScene.h"
#include "ScriptRunner.h"
#include "SizeOption.h"
#include "WindowStateFile.h"
#include "dv/dv.h"
#include "game/GameConfig.h"
#include "game/GameDialogs.h"

#ifndef DRAVOLIN_VERSION
#error "DRAVOLIN_VERSION (the CMake project version) comes from cmake/app.cmake"
#endif

namespace {

constexpr int kHeadlessFrames = 600;  // a headless run without a script: 10 s of game time

void usage(FILE* out, const std::string& defaultAssets) {
    std::fprintf(out,
                 "dravolin %s: a hex-board strategy game against the computer\n"
                 "usage: dravolin [options]\n"
                 "  --headless         no window and no audio device; every frame is exactly 1/60 s\n"
                 "                     of game time, with no waiting. Without --script the run lasts\n"
                 "                     %d frames or until the game quits.\n"
                 "  --script FILE      timed input, one command a line ('#' starts a comment):\n"
                 "                       wait SECONDS | frames N | tap X Y | down ID X Y |\n"
                 "                       move ID X Y | up ID X Y | cancel ID | key back |\n"
                 "                       key enter | background | foreground | shot FILE.png |\n"
                 "                       quit\n"
                 "                     X, Y in design units from the lower-left corner. The file is\n"
                 "                     checked first; a malformed line stops with status 2.\n"
                 "  --settings DIR     the writable directory (settings, shared screenshot);\n"
                 "                     default: $XDG_DATA_HOME/dravolin or ~/.local/share/dravolin\n"
                 "  --size WxH[@S]     window size in points, or offscreen size (headless default\n"
                 "                     640x1136); @S (headless only, 1 to 4) draws S pixels a point,\n"
                 "                     as a high-density screen does: 640x1136@2 gives 1280x2272\n"
                 "                     screenshots. The window defaults to a portrait size that fits\n"
                 "                     the screen and draws at the screen's own pixel scale.\n"
                 "  --assets DIR       the game's assets (default: found from the program's own\n"
                 "                     folder; here %s)\n"
                 "  --demo             run the engine's demo scene instead of the game\n"
                 "  --help             this text\n"
                 "  --version          the version\n",
                 DRAVOLIN_VERSION, kHeadlessFrames, defaultAssets.c_str());
}

std::string defaultSettingsDir() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return std::string(x) + "/dravolin";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/dravolin";
    return "./dravolin-data";
}

// The asset folder must be a readable directory and, for the game, hold the game's assets.
// Returns why not (empty: usable). Single missing files are only warned about: the game
// plays on without any one of them.
std::string checkAssetFolder(const std::string& dir, bool game) {
    using dravolin::app::kShownPathCharacters;
    using dravolin::app::shownInput;
    const std::string shown = shownInput(dir, kShownPathCharacters);
    struct stat info {};
    if (::stat(dir.c_str(), &info) != 0) {
        if (errno == ENOENT) return "--assets " + shown + ": no such directory";
        return "--assets " + shown + ": cannot be used (" + std::strerror(errno) + ")";  // a symlink loop: ELOOP
    }
    if (!S_ISDIR(info.st_mode)) return "--assets " + shown + ": not a directory";
    DIR* listing = ::opendir(dir.c_str());
    if (listing == nullptr) return "--assets " + shown + ": cannot be read (" + std::strerror(errno) + ")";
    ::closedir(listing);
    if (game) {
        std::vector<std::string> missing;
        for (const std::string& name : AppDelegate::assetNames()) {
            struct stat file {};
            const std::string path = dir + "/" + name;
            if (::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) missing.push_back(name);
        }
        std::string list;
        for (const auto& name : missing) list += (list.empty() ? "" : ", ") + name;
        if (missing.size() == AppDelegate::assetNames().size())
            return "--assets " + shown + " holds none of the game's assets (missing: " + list + ")";
        if (!missing.empty())
            std::fprintf(stderr, "dravolin: warning: --assets %s lacks %s\n", shown.c_str(), list.c_str());
    }
    return {};
}

// `arg` is shown escaped, cut at `limit` characters.
int badUsage(const std::string& defaultAssets, const char* why, const char* arg,
             std::size_t limit = dravolin::app::kShownPathCharacters) {
    const std::string shown = arg ? dravolin::app::shownInput(arg, limit) : "";
    std::fprintf(stderr, "dravolin: %s%s%s\n", why, arg ? ": " : "", shown.c_str());
    usage(stderr, defaultAssets);
    return 2;
}

// Says in a window of its own, in the game's look, why this game does not start; the
// notice's button, Escape or Enter ends it (or the end of a script given to the window).
void showInUse(dv::Runtime& runtime, const std::string& settings,
               const std::vector<dravolin::app::ScriptCommand>& script) {
    auto scene = dv::make<BaseScene>();
    if (!scene->init()) return;
    dv::Director::getInstance()->runWithScene(scene);
    dv::DialogContent notice;
    notice.title = "Dravolin";
    notice.message = "This game's data directory is in use by another Dravolin window.\n" + settings;
    dv::Dialog::showOn(scene.get(), dravolin::game::gameDialogStyle(), notice,
                       [](bool) { dv::platform::requestQuit(); });
    if (script.empty())
        runtime.runWindowLoop();
    else
        dravolin::app::runScript(runtime, script);
}

struct Options {
    std::string defaultAssets;  // where the assets are looked for without --assets
    bool headless = false;
    bool demo = false;
    std::string script;
    std::string settings = defaultSettingsDir();
    std::string assets;
    dravolin::app::SizeOption size;
};

// Reads the command line into `options`. A status when the run ends here: --help and
// --version (0) or a bad command line (2, with the usage).
std::optional<int> readOptions(int argc, char** argv, Options& options) {
    const std::string& defaultAssets = options.defaultAssets;
    std::vector<std::string> given;  // each option once: a second value would silently win
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (std::find(given.begin(), given.end(), a) != given.end())
            return badUsage(defaultAssets, "an option may be given only once", a.c_str(),
                            dravolin::app::kShownInputCharacters);
        given.push_back(a);
        // A value that looks like an option is one: "--settings --headless" has lost its value
        // (a file whose name starts with '-' is given as ./-name).
        std::string refusedValue;
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            if (argv[i + 1][0] == '-') {
                refusedValue = argv[i + 1];
                return false;
            }
            out = argv[++i];
            return !out.empty();
        };
        auto needs = [&](const char* what) {
            if (refusedValue.empty()) return badUsage(defaultAssets, (a + " needs " + what).c_str(), nullptr);
            return badUsage(defaultAssets, (a + " needs " + what + ", not something that looks like an option").c_str(),
                            refusedValue.c_str());
        };
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--demo") {
            options.demo = true;
        } else if (a == "--help") {
            usage(stdout, defaultAssets);
            return 0;
        } else if (a == "--version") {
            std::printf("dravolin %s\n", DRAVOLIN_VERSION);
            return 0;
        } else if (a == "--script") {
            if (!value(options.script)) return needs("a file");
        } else if (a == "--settings") {
            if (!value(options.settings)) return needs("a directory");
        } else if (a == "--assets") {
            if (!value(options.assets)) return needs("a directory");
        } else if (a == "--size") {
            std::string text, error;
            if (!value(text)) return needs("WxH or WxH@S");
            if (!dravolin::app::parseSizeOption(text, options.size, error))
                return badUsage(defaultAssets, error.c_str(), nullptr);
        } else {
            return badUsage(defaultAssets, "unknown option", a.c_str(), dravolin::app::kShownInputCharacters);
        }
    }
    if (options.size.scaleGiven && !options.headless)
        return badUsage(defaultAssets,
                        "--size WxH@S is for --headless runs; a window draws at its screen's pixel scale", nullptr);
    return std::nullopt;
}

// The folders and the script named on the command line, checked before anything starts;
// the script's commands into `commands`. A status (2) when one is unusable.
std::optional<int> checkInputs(const Options& options, std::vector<dravolin::app::ScriptCommand>& commands) {
    if (const std::string problem = checkAssetFolder(options.assets, !options.demo); !problem.empty()) {
        std::fprintf(stderr, "dravolin: %s\n", problem.c_str());
        return 2;
    }
    if (struct stat info{}; ::stat(options.settings.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            return badUsage(options.defaultAssets, "--settings is not a directory", options.settings.c_str());
    } else if (errno != ENOENT) {  // a missing one is made at start-up
        const std::string why = std::string("--settings cannot be used (") + std::strerror(errno) + ")";
        return badUsage(options.defaultAssets, why.c_str(), options.settings.c_str());
    }
    if (!options.script.empty()) {
        std::string error;
        if (!dravolin::app::loadScript(options.script, commands, error)) {
            std::fprintf(stderr, "dravolin: %s\n", error.c_str());
            return 2;
        }
    }
    return std::nullopt;
}

dv::RuntimeConfig runtimeConfigFor(const Options& options) {
    dv::RuntimeConfig config = dravolin::game::runtimeConfig();
    config.headless = options.headless;
    config.assetRoot = options.assets;
    config.writablePath = options.settings;
    if (options.size.width > 0) {
        config.widthPx = options.size.width;
        config.heightPx = options.size.height;
        config.pixelScale = options.size.pixelScale;
    } else if (!options.headless) {
        config.fitWindowToScreen = true;
    }
    // The window opens where it was (window.txt); --size asks for a size of its own.
    if (!options.headless && options.size.width <= 0)
        config.windowPlacement = dravolin::app::loadWindowState(options.settings);
    return config;
}

// A window's place is kept for the next run once the game has ended (exit status `status`).
int keepWindowPlace(const dv::Runtime& runtime, const Options& options, int status) {
    if (const auto placement = runtime.windowPlacement()) dravolin::app::saveWindowState(options.settings, *placement);
    return status;
}

// One windowed game owns its data directory; headless runs share it with each other. A
// status when the directory cannot be had: 1 when another window holds it (a window first
// says so in a notice of its own). A directory this game cannot write or lock is no reason
// to stop: the game plays from what it can read, with saving off, and says so once in the
// game (GameManager's progress notice).
std::optional<int> lockDataDir(dravolin::app::DataDirLock& lock, const Options& options, dv::Runtime& runtime,
                               const std::vector<dravolin::app::ScriptCommand>& commands) {
    using LockMode = dravolin::app::DataDirLock::Mode;
    using Outcome = dravolin::app::DataDirLock::Outcome;
    switch (lock.acquire(options.settings, options.headless ? LockMode::Shared : LockMode::Exclusive)) {
        case Outcome::Owned: return std::nullopt;
        case Outcome::SavingOff:
            std::fprintf(stderr, "dravolin: %s; playing without saving\n", lock.problem().c_str());
            dravolin::store::setSavingOff(options.settings, lock.problem());
            return std::nullopt;
        case Outcome::InUse: break;
    }
    std::fprintf(stderr, "dravolin: %s\n", lock.problem().c_str());
    if (!options.headless) {
        showInUse(runtime, options.settings, commands);
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    options.defaultAssets = dravolin::app::defaultAssetDir(argc > 0 ? argv[0] : nullptr);
    options.assets = options.defaultAssets;
    if (const auto status = readOptions(argc, argv, options)) return *status;
    std::vector<dravolin::app::ScriptCommand> commands;
    if (const auto status = checkInputs(options, commands)) return *status;

    dv::Runtime runtime(runtimeConfigFor(options));
    if (!runtime.ok()) return 1;
    dravolin::app::DataDirLock lock;
    if (const auto status = lockDataDir(lock, options, runtime, commands)) return *status;

    std::unique_ptr<dv::Application> app;
    if (options.demo)
        app = std::make_unique<dravolin::app::DemoApplication>();
    else
        app = std::make_unique<AppDelegate>();
    runtime.setApplication(app.get());
    app->configureWindow();
    if (!app->applicationDidFinishLaunching()) return 1;

    if (!options.script.empty()) return keepWindowPlace(runtime, options, dravolin::app::runScript(runtime, commands));
    if (options.headless) {
        for (int i = 0; i < kHeadlessFrames && !runtime.quitRequested(); ++i) runtime.frames(1);
        return 0;
    }
    return keepWindowPlace(runtime, options, runtime.runWindowLoop());
}
