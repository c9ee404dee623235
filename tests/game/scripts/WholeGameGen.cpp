// whole_game_gen — writes the scripts of the scripted whole-game runs of the `dravolin` app.
//
// The game is deterministic (lrand48 is never seeded, frames are exactly 1/60 s), so the
// generator plays each run here first, in a headless engine with the real scenes, and
// records the input it gave as a script. Board taps are found from the board layer's
// transform; the player's moves come from a one-move search that looks at the computer's
// (deterministic) answer, playing to win or, for the loss, to lose.
//
//   whole_game_gen ASSET_DIR OUT_DIR
//
// writes OUT_DIR/run1.txt (first launch: level 1 won by taps, share, replay, a lost match,
// next level, quit, back key), OUT_DIR/run2.txt (relaunch on run 1's settings: level 2 is
// open) and OUT_DIR/run3.txt with the settings directory OUT_DIR/settings3 prepared so that
// level 4 is unlocked (a level-4 match in progress). Screenshots are named shot lines whose
// paths the scripts take relative to OUT_DIR.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "DebugLog.h"
#include "FreshRandom.h"
#include "GameFrames.h"
#include "GameGridController.h"
#include "GameManager.h"
#include "HeadlessGameRuntime.h"
#include "Layers/GameOverLayer.h"
#include "Layers/MainGameLayer.h"
#include "PlayerSearch.h"
#include "Scenes/LevelScene.h"
#include "Scenes/MainScene.h"
#include "SoundManager.h"
#include "dv/dv.h"
#include "game/GameConfig.h"
#include "game/GameServices.h"

namespace {

namespace fs = std::filesystem;

using testsupport::kFadeFrames;
using testsupport::kOverlayFrames;
using testsupport::kTurnFrames;
constexpr dv::Vec2 kLevelItem[5] = {{0, 0}, {210, 678}, {430, 678}, {210, 458}, {430, 458}};
constexpr dv::Vec2 kShareButton{320, 584};
constexpr dv::Vec2 kReplayButton{230, 478};
constexpr dv::Vec2 kNextButton{410, 478};

// Where the pixel checks of the screenshots go (shot_check reads them): OUT_DIR/shots.txt.
std::ofstream& probes() {
    static std::ofstream file;
    return file;
}

// The checks of one screenshot: the app's picture matches the generator's, and, in a match
// without the overlay, the centre of every board cell clear of the score bar, the mini map and the screen edges
// shows what the board model holds there.
void writeProbes(const std::string& name) {
    probes() << name << " same\n";
    auto* scene = dynamic_cast<MainScene*>(dv::Director::getInstance()->getRunningScene());
    if (scene == nullptr || scene->mainGameLayer == nullptr) return;
    for (const auto& child : scene->getChildren()) {
        if (dynamic_cast<GameOverLayer*>(child.get()) != nullptr) return;  // the overlay covers the board
    }
    const GameGridController* grid = scene->mainGameLayer->getGrid();
    const dv::Size frame = dv::Director::getInstance()->getView()->getFrameSize();
    const dv::Size visible = dv::Director::getInstance()->getVisibleSize();
    const float perUnit = frame.width / visible.width;
    for (int i = 0; i < grid->getCellCount(); ++i) {
        const int value = grid->getValueAtIndex(i);
        if (value == cell::kOutside) continue;
        const BoardPoint p = grid->pointFromIndex(i);
        const dv::Vec2 at = scene->mainGameLayer->convertToWorldSpace(dv::Vec2(p.x, p.y));
        const bool clear = at.x > 40 && at.x < visible.width - 40 && at.y > 40 && at.y < visible.height - 140 &&
                           !(at.x > visible.width - 200 && at.y < 220);
        if (!clear) continue;
        const char* kind = value == cell::kPlayer ? "white" : value == cell::kComputer ? "black" : "empty";
        probes() << name << ' ' << static_cast<int>(at.x * perUnit) << ' '
                 << static_cast<int>(frame.height - at.y * perUnit) << ' ' << kind << '\n';
    }
}

// ---------------------------------------------------------------------------------------
// Recording: every input goes to the engine here and into the script.
// ---------------------------------------------------------------------------------------
class Recorder {
public:
    Recorder(dv::Runtime& runtime, std::string shotPrefix) : runtime_(runtime), shotPrefix_(std::move(shotPrefix)) {
        out_ << "# Written by whole_game_gen, which played this run first; the game.whole_game test\n"
                "# writes it afresh and runs it: dravolin --headless --script FILE --settings DIR\n";
    }

    void frames(int n) {
        runtime_.frames(n);
        out_ << "frames " << n << "\n";
    }
    void tap(dv::Vec2 at) {
        char line[64];
        std::snprintf(line, sizeof line, "%.2f %.2f", at.x, at.y);
        const dv::Vec2 exact(std::strtof(line, nullptr), std::strtof(std::strchr(line, ' ') + 1, nullptr));
        dv::input::touchDown(0, exact);
        runtime_.frames(1);
        dv::input::touchUp(0, exact);
        runtime_.frames(1);
        out_ << "down 0 " << line << "\nframes 1\nup 0 " << line << "\nframes 1\n";
    }
    void back() {
        dv::input::keyBack();
        runtime_.frames(1);
        out_ << "key back\nframes 1\n";
    }
    void shot(const std::string& name) {
        runtime_.saveScreenshot(shotPrefix_ + name);
        out_ << "shot " << name << "\n";
        writeProbes(name);
    }
    void comment(const std::string& text) { out_ << "# " << text << "\n"; }
    std::string text() const { return out_.str(); }

private:
    dv::Runtime& runtime_;
    std::string shotPrefix_;
    std::ostringstream out_;
};

// ---------------------------------------------------------------------------------------
// One run of the app.
// ---------------------------------------------------------------------------------------
class Run {
public:
    Run(const std::string& assets, const std::string& settings, const std::string& shotPrefix) {
        restoreFreshRandom();  // every run is a fresh process
        runtime = testsupport::startHeadlessGame(assets, settings);
        if (!runtime) {
            std::fprintf(stderr, "whole_game_gen: the headless engine does not start on %s\n", assets.c_str());
            std::exit(1);
        }
        runtime->setApplication(&app);
        app.applicationDidFinishLaunching();
        recorder = std::make_unique<Recorder>(*runtime, shotPrefix);
    }
    ~Run() {
        recorder.reset();
        testsupport::stopHeadlessGame(runtime);
    }

    MainScene* match() const { return dynamic_cast<MainScene*>(dv::Director::getInstance()->getRunningScene()); }

    bool overlayShown() const {
        MainScene* scene = match();
        if (scene == nullptr) return false;
        for (const auto& child : scene->getChildren()) {
            if (dynamic_cast<GameOverLayer*>(child.get()) != nullptr) return true;
        }
        return false;
    }

    dv::Vec2 cellOnScreen(int index) const {
        const BoardPoint p = GameGridController::getInstance()->pointFromIndex(index);
        return match()->mainGameLayer->convertToWorldSpace(dv::Vec2(p.x, p.y));
    }

    // Plays moves until the overlay shows; `shotAfter` moves in, a screenshot.
    bool playMatch(bool toWin, int shotAfter, const std::string& shotName, int maxMoves = 200) {
        for (int moves = 0; moves < maxMoves; ++moves) {
            if (overlayShown()) return true;
            if (match() == nullptr || match()->mainGameLayer == nullptr) return false;
            if (moves == shotAfter && !shotName.empty()) recorder->shot(shotName);
            GameGridController* grid = GameGridController::getInstance();
            if (grid->getCountStep() == 0) {
                // An empty board: the first piece goes in the middle.
                recorder->tap({320, 568});
            } else {
                auto move = testsupport::choosePlayerMove(toWin);
                if (!move) return false;
                recorder->tap(cellOnScreen(move->from));
                recorder->tap(cellOnScreen(move->to));
            }
            recorder->frames(kTurnFrames);
        }
        return overlayShown();
    }

    AppDelegate app;
    std::unique_ptr<dv::Runtime> runtime;
    std::unique_ptr<Recorder> recorder;
};

bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

int fail(const char* what) {
    std::fprintf(stderr, "whole_game_gen: %s\n", what);
    return 1;
}

// Run 1: a first launch; its settings folder is `settings1`.
int firstLaunch(const std::string& assets, const fs::path& out, const std::string& prefix, const fs::path& settings1) {
    std::error_code error;
    fs::remove_all(settings1, error);
    Run run(assets, settings1.string() + "/", prefix);
    Recorder& r = *run.recorder;
    r.comment("first launch: the level selection");
    r.frames(5);
    r.shot("level_select.png");
    r.comment("level 1, played to a win by taps on the board");
    r.tap(kLevelItem[1]);
    r.frames(kFadeFrames);
    if (run.match() == nullptr) return fail("level 1 did not open");
    if (!run.playMatch(true, 3, "match_level1.png")) return fail("the level-1 match did not end");
    r.frames(kOverlayFrames);
    if (GameManager::getInstance()->getHighestLevel() < 2) return fail("the level-1 match was not won");
    r.shot("overlay_win.png");
    r.comment("share the result");
    r.tap(kShareButton);
    r.frames(70);
    r.comment("replay level 1 and lose it");
    r.tap(kReplayButton);
    r.frames(kFadeFrames);
    if (!run.playMatch(false, -1, "")) return fail("the replayed match did not end");
    r.frames(kOverlayFrames);
    r.shot("overlay_loss.png");
    r.comment("next level (level 1 is passed), then quit to the level selection");
    r.tap(kNextButton);
    r.frames(kFadeFrames);
    if (run.match() == nullptr || GameManager::getInstance()->getLevel() != 2) return fail("next did not open level 2");
    r.tap({320, 568});
    r.frames(kTurnFrames);
    r.comment("the back key leaves the match, the Quit button");
    r.back();
    r.frames(5);
    r.tap(kLevelItem[2]);
    r.frames(kFadeFrames);
    {
        MainScene* scene = run.match();
        if (scene == nullptr) return fail("level 2 did not open from the level selection");
        auto* menu = scene->getChildByTag(999);
        const dv::Rect box = menu->getChildren().front()->getBoundingBox();
        r.tap(menu->getPosition() + dv::Vec2(box.getMidX(), box.getMidY()));
    }
    r.frames(5);
    r.shot("level_select_after.png");
    r.comment("the back key on the level selection asks to quit");
    r.back();
    r.frames(2);
    if (!writeText(out / "run1.txt", r.text())) return fail("cannot write run1.txt");
    return 0;
}

// Run 2: a relaunch on run 1's settings.
int relaunch(const std::string& assets, const fs::path& out, const std::string& prefix, const fs::path& settings1) {
    std::error_code error;
    const fs::path settings2 = out / "gen-settings2";
    fs::remove_all(settings2, error);
    fs::copy(settings1, settings2, fs::copy_options::recursive, error);
    Run run(assets, settings2.string() + "/", prefix);
    Recorder& r = *run.recorder;
    r.comment("relaunch: level 2 is unlocked by the first run");
    r.frames(5);
    r.shot("relaunch.png");
    r.tap(kLevelItem[2]);
    r.frames(kFadeFrames);
    if (run.match() == nullptr) return fail("level 2 did not open after the relaunch");
    r.tap({320, 568});
    r.frames(kTurnFrames);
    if (!writeText(out / "run2.txt", r.text())) return fail("cannot write run2.txt");
    return 0;
}

// Run 3: level 4 unlocked in a prepared settings directory.
int levelFourInProgress(const std::string& assets, const fs::path& out, const std::string& prefix) {
    std::error_code error;
    const fs::path settings3 = out / "settings3";
    fs::remove_all(settings3, error);
    {
        Run seed(assets, settings3.string() + "/", prefix);
        auto* store = dv::UserDefault::getInstance();
        store->setIntegerForKey("bestlevel", 4);
        store->setIntegerForKey("bestscore", 40);
        store->setBoolForKey("runatfirsttime", false);
        if (!store->flush()) {
            std::fprintf(stderr, "whole_game_gen: cannot save the settings of run 3: %s\n",
                         store->lastSaveProblem().c_str());
            return 1;
        }
    }
    const fs::path settings3run = out / "gen-settings3";
    fs::remove_all(settings3run, error);
    fs::copy(settings3, settings3run, fs::copy_options::recursive, error);
    Run run(assets, settings3run.string() + "/", prefix);
    Recorder& r = *run.recorder;
    r.comment("level 4, a few moves in");
    r.frames(5);
    r.tap(kLevelItem[4]);
    r.frames(kFadeFrames);
    if (run.match() == nullptr) return fail("level 4 did not open");
    run.playMatch(true, 6, "match_level4.png", 7);
    if (!writeText(out / "run3.txt", r.text())) return fail("cannot write run3.txt");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: whole_game_gen ASSET_DIR OUT_DIR\n");
        return 2;
    }
    const std::string assets = argv[1];
    const fs::path out = argv[2];
    std::error_code error;
    fs::create_directories(out, error);
    const std::string prefix = (out / "gen-").string();

    // The game's own log of the generating runs goes to a file, for a look after a failure.
    static std::ofstream log(out / "gen.log", std::ios::trunc);
    probes().open(out / "shots.txt", std::ios::trunc);
    if (!probes()) return fail("cannot write shots.txt");
    dv::setLogSink([](const std::string& line) { log << line << '\n'; });

    const fs::path settings1 = out / "gen-settings1";
    if (const int status = firstLaunch(assets, out, prefix, settings1); status != 0) return status;
    if (const int status = relaunch(assets, out, prefix, settings1); status != 0) return status;
    return levelFourInProgress(assets, out, prefix);
}
