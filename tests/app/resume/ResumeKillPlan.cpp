// resume_kill_plan — the match that the resume kill test plays, kills and resumes.
//
// The game is deterministic, so the plan plays one match here first, in a headless engine
// with the real scenes, exactly as the app will run the scripts:
//
//   resume_kill_plan ASSET_DIR OUT_DIR LEVEL
//
// writes
//   OUT_DIR/template/           the data directory to start from (LEVEL unlocked, no guide)
//   OUT_DIR/full.txt            the whole run: open LEVEL, every turn, then the tail
//   OUT_DIR/from-N.txt          the run resumed before turn N: turns N.. and the tail
//   OUT_DIR/state-N.txt         the saved match (the body of match.txt) after turn N settled
//   OUT_DIR/data-N/             the whole data directory then (what a kill at that moment leaves)
//   OUT_DIR/turns               the number of turns
// The tail waits for the result overlay, takes "end.png", taps replay, quits and opens the
// level again (a level-1 opening draws from the random generator) and takes "replay.png".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "FreshRandom.h"
#include "GameFrames.h"
#include "GameGridController.h"
#include "HeadlessGameRuntime.h"
#include "Layers/MainGameLayer.h"
#include "PlayerSearch.h"
#include "Scenes/MainScene.h"
#include "SealedFile.h"
#include "dv/dv.h"
#include "game/MatchFileStore.h"

namespace {

namespace fs = std::filesystem;

using testsupport::kFadeFrames;
using testsupport::kOverlayFrames;
using testsupport::kTurnBackFrames;
constexpr dv::Vec2 kLevelItem[5] = {{0, 0}, {210, 678}, {430, 678}, {210, 458}, {430, 458}};
constexpr dv::Vec2 kReplayButton{230, 478};
constexpr dv::Vec2 kQuitButton{39, 1086};

int fail(const std::string& what) {
    std::fprintf(stderr, "resume_kill_plan: %s\n", what.c_str());
    return 1;
}

bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

class Plan {
public:
    explicit Plan(dv::Runtime& runtime) : runtime_(runtime) {}

    void frames(int n, std::string& out) {
        runtime_.frames(n);
        out += "frames " + std::to_string(n) + "\n";
    }
    void tap(dv::Vec2 at, std::string& out) {
        char line[64];
        std::snprintf(line, sizeof line, "%.2f %.2f", at.x, at.y);
        const dv::Vec2 exact(std::strtof(line, nullptr), std::strtof(std::strchr(line, ' ') + 1, nullptr));
        dv::input::touchDown(0, exact);
        runtime_.frames(1);
        dv::input::touchUp(0, exact);
        runtime_.frames(1);
        out += std::string("down 0 ") + line + "\nframes 1\nup 0 " + line + "\nframes 1\n";
    }

private:
    dv::Runtime& runtime_;
};

MainGameLayer* board() {
    auto* scene = dynamic_cast<MainScene*>(dv::Director::getInstance()->getRunningScene());
    return scene != nullptr ? scene->mainGameLayer : nullptr;
}

dv::Vec2 cellOnScreen(MainGameLayer* layer, int index) {
    const BoardPoint p = layer->getGrid()->pointFromIndex(index);
    return layer->convertToWorldSpace(dv::Vec2(p.x, p.y));
}

int makeTemplate(const std::string& assets, const fs::path& dir, int level) {
    std::error_code error;
    fs::remove_all(dir, error);
    fs::create_directories(dir);
    restoreFreshRandom();
    auto runtime = testsupport::startHeadlessGame(assets, dir.string() + "/");
    if (!runtime) return fail("the headless engine does not start on " + assets);
    auto* store = dv::UserDefault::getInstance();
    store->setIntegerForKey("bestlevel", level);
    store->setBoolForKey("runatfirsttime", false);
    const bool saved = store->flush();
    testsupport::stopHeadlessGame(runtime);
    return saved ? 0 : fail("cannot save the template's settings");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return fail("usage: resume_kill_plan ASSET_DIR OUT_DIR LEVEL");
    const std::string assets = argv[1];
    const fs::path out = argv[2];
    const int level = std::atoi(argv[3]);
    if (level < 1 || level > 4) return fail("LEVEL is 1 to 4");
    fs::create_directories(out);
    if (const int status = makeTemplate(assets, out / "template", level)) return status;

    const fs::path played = out / "played";
    std::error_code error;
    fs::remove_all(played, error);
    fs::copy(out / "template", played, fs::copy_options::recursive);
    restoreFreshRandom();  // the app is a fresh process
    auto runtime = testsupport::startHeadlessGame(assets, played.string() + "/");
    if (!runtime) return fail("the headless engine does not start on " + assets);
    AppDelegate app;
    runtime->setApplication(&app);
    app.applicationDidFinishLaunching();
    Plan plan(*runtime);

    std::string head = "# Written by resume_kill_plan: dravolin --headless --script FILE --settings DIR\n";
    std::vector<std::string> turns;
    plan.frames(5, head);
    plan.tap(kLevelItem[level], head);
    plan.frames(kFadeFrames, head);
    const std::string matchPath = (played / dravolin::game::MatchFileStore::kFileName).string();
    for (int t = 0; t < 400; ++t) {
        MainGameLayer* layer = board();
        if (layer == nullptr) return fail("no match runs");
        if (layer->getPhase() == MatchPhase::Over) break;
        std::string turn = "# turn " + std::to_string(t) + "\n";
        GameGridController* grid = layer->getGrid();
        if (grid->countItems()[cell::kPlayer] == 0) {
            plan.tap({320, 568}, turn);
        } else {
            const auto move = testsupport::choosePlayerMove(true);
            if (!move) return fail("white cannot move in a match that goes on");
            plan.tap(cellOnScreen(layer, move->from), turn);
            plan.tap(cellOnScreen(layer, move->to), turn);
        }
        plan.frames(kTurnBackFrames, turn);
        turns.push_back(turn);
        const auto read = dravolin::store::readSealedFile(matchPath, dravolin::game::MatchFileStore::kMagic,
                                                          dravolin::game::MatchFileStore::kMaxFileSize);
        if (read.status != dravolin::store::SealedRead::Status::Read) return fail("no match.txt after a turn");
        if (!writeText(out / ("state-" + std::to_string(t) + ".txt"), read.body)) return fail("cannot write a state");
        const fs::path data = out / ("data-" + std::to_string(t));
        fs::remove_all(data, error);
        fs::copy(played, data, fs::copy_options::recursive, error);
        if (error) return fail("cannot copy the data directory: " + error.message());
    }
    if (board() == nullptr || board()->getPhase() != MatchPhase::Over) return fail("the match did not end");

    std::string tail = "# the result, then replay\n";
    plan.frames(kOverlayFrames, tail);
    tail += "shot end.png\n";
    plan.tap(kReplayButton, tail);
    plan.frames(kFadeFrames, tail);
    // Quit and open the level again: the third opening of the run. (The first draws of an
    // unseeded generator are so small that the first two level-1 openings are the same.)
    plan.tap(kQuitButton, tail);
    plan.frames(kFadeFrames, tail);
    plan.tap(kLevelItem[level], tail);
    plan.frames(kFadeFrames, tail);
    tail += "shot replay.png\nquit\n";
    testsupport::stopHeadlessGame(runtime);

    std::string full = head;
    for (const auto& turn : turns) full += turn;
    if (!writeText(out / "full.txt", full + tail)) return fail("cannot write full.txt");
    for (size_t from = 0; from <= turns.size(); ++from) {
        std::string resumed = "# resumed before turn " + std::to_string(from) + "\nframes 5\n";
        for (size_t t = from; t < turns.size(); ++t) resumed += turns[t];
        if (!writeText(out / ("from-" + std::to_string(from) + ".txt"), resumed + tail)) return fail("cannot write");
    }
    if (!writeText(out / "turns", std::to_string(turns.size()) + "\n")) return fail("cannot write turns");
    std::printf("resume_kill_plan: level %d, %zu turns\n", level, turns.size());
    return 0;
}
