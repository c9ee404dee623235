// Game benchmarks, headless: one frame (update and draw) of a running level-4 match scene,
// the time from start (engine up, application launched) to the first drawn frame, and the
// save of a level-4 match in progress (match.txt: its size, and the time of one save, with
// and without the disk).
// Headless frames keep their draw list and rasterise it only when pixels are read; the
// "Pixels" variants also rasterise every frame, as a window would.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "AppDelegate.h"
#include "GameManager.h"
#include "HeadlessGameRuntime.h"
#include "PlayerSearch.h"
#include "Scenes/LevelScene.h"
#include "Scenes/MainScene.h"
#include "SealedFile.h"
#include "SoundManager.h"
#include "dv/Render.h"
#include "dv/dv.h"
#include "game/GameConfig.h"
#include "game/GameServices.h"
#include "game/MatchFileStore.h"

namespace {

std::string freshDirectory() {
    char pattern[] = "/tmp/dravolin-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made != nullptr ? std::string(made) + "/" : std::string("/tmp/");
}

struct Session {
    std::string writable = freshDirectory();
    std::unique_ptr<dv::Runtime> runtime;
    AppDelegate app;

    Session() {
        runtime = testsupport::startHeadlessGame(DRAVOLIN_TEST_ASSET_DIR, writable);
        if (!runtime) return;
        runtime->setApplication(&app);
        app.applicationDidFinishLaunching();
    }
    ~Session() {
        testsupport::stopHeadlessGame(runtime);
        std::error_code ignored;
        std::filesystem::remove_all(writable, ignored);
    }
};

void quietLog(const std::string&) {}

void rasterise() { dv::Director::getInstance()->getRenderer().rasterizeMainFrame(); }

void level4MatchFrame(benchmark::State& state, bool pixels) {
    dv::setLogSink(quietLog);
    Session session;
    if (!session.runtime) {
        state.SkipWithError("the headless engine does not start");
        return;
    }
    session.runtime->frames(1);
    auto* levels = dynamic_cast<LevelScene*>(dv::Director::getInstance()->getRunningScene());
    if (levels == nullptr) {
        state.SkipWithError("no level selection");
        return;
    }
    levels->openLevel(4);
    session.runtime->frames(40);
    // The first piece in the middle and the computer's answer: a match in progress.
    dv::input::touchDown(0, {320, 568});
    session.runtime->frames(1);
    dv::input::touchUp(0, {320, 568});
    session.runtime->frames(120);

    for (auto _ : state) {
        session.runtime->frames(1);
        if (pixels) rasterise();
    }
    state.counters["draw_calls"] = static_cast<double>(dv::Director::getInstance()->getLastDrawCallCount());
    dv::setLogSink(nullptr);
}
void BM_Level4MatchFrame(benchmark::State& state) { level4MatchFrame(state, false); }
void BM_Level4MatchFramePixels(benchmark::State& state) { level4MatchFrame(state, true); }
BENCHMARK(BM_Level4MatchFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Level4MatchFramePixels)->Unit(benchmark::kMicrosecond);

void startToFirstFrame(benchmark::State& state, bool pixels) {
    dv::setLogSink(quietLog);
    for (auto _ : state) {
        auto session = std::make_unique<Session>();
        if (!session->runtime) {
            state.SkipWithError("the headless engine does not start");
            break;
        }
        session->runtime->frames(1);
        if (pixels) rasterise();
        benchmark::DoNotOptimize(dv::Director::getInstance()->getFrameCount());
        state.PauseTiming();  // teardown is not part of the start
        session.reset();
        state.ResumeTiming();
    }
    dv::setLogSink(nullptr);
}
void BM_StartToFirstFrame(benchmark::State& state) { startToFirstFrame(state, false); }
void BM_StartToFirstFramePixels(benchmark::State& state) { startToFirstFrame(state, true); }
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartToFirstFramePixels)->Unit(benchmark::kMillisecond);

// A level-4 match 40 turns in: the player's best move each turn, the computer's answer.
MatchState level4MatchInProgress() {
    GameGridController* grid = GameGridController::getInstance();
    grid->loadEmptyBoard(4);
    grid->placeFirstPiece(10 * 21 + 10);
    grid->playComputerTurn();
    for (int turn = 0; turn < 40; ++turn) {
        const auto move = testsupport::choosePlayerMove(true);
        if (!move) break;
        int gained = 0;
        grid->updatePlayerHit(grid->processPlayerMoveTo(move->from, move->to, gained));
        if (!grid->playComputerTurn()) break;
    }
    MatchState match = MatchState::of(*grid);
    match.random = GameManager::randomState();
    return match;
}

// One save as the game makes it after a settled turn: the text form, sealed, written to a
// temporary file, fsync'ed, renamed over match.txt, the directory fsync'ed.
void BM_SaveLevel4Match(benchmark::State& state) {
    dv::setLogSink(quietLog);
    const MatchState match = level4MatchInProgress();
    const std::string dir = freshDirectory();
    dravolin::game::MatchFileStore store(dir);
    for (auto _ : state) {
        if (!store.save(match)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    std::error_code ignored;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(store.path(), ignored));
    state.counters["white"] = match.white;
    state.counters["black"] = match.black;
    std::filesystem::remove_all(dir, ignored);
    dv::setLogSink(nullptr);
}
BENCHMARK(BM_SaveLevel4Match)->Unit(benchmark::kMicrosecond);

// The same save's work in memory only: the text form and its seal.
void BM_FormatLevel4Match(benchmark::State& state) {
    const MatchState match = level4MatchInProgress();
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = dravolin::store::sealText(dravolin::game::MatchFileStore::kMagic, formatMatch(match));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FormatLevel4Match)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
