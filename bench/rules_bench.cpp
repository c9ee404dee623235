// The computer opponent's search on level-4 positions from sparse to dense: the fast
// findSolution beside the step-by-step oracle on the same positions.
//
//   rules_bench [--benchmark_filter=...]
// Each position is a mid-game level-4 board (331 cells) with the given share of occupied
// cells, half of them the computer's, in the approach phase (the costlier one: it needs
// every candidate's distance to the player) unless the name says "gain".
#include <benchmark/benchmark.h>

#include <random>

#include "GameGridController.h"
#include "LiteralOpponent.h"

namespace {

GameGridController position(int occupiedPercent, bool gainPhase) {
    std::mt19937 rng(static_cast<unsigned>(occupiedPercent * 31 + gainPhase));
    GameGridController g;
    g.loadEmptyBoard(4);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int i = 0; i < g.getCellCount(); ++i) {
        if (g.getValueAtIndex(i) != 0) continue;
        if (percent(rng) < occupiedPercent) g.setValueAtIndex(i, percent(rng) < 50 ? 1 : 2);
    }
    g.countStep = gainPhase ? 20 : 6;
    g.hasHit = gainPhase;
    g.lastAIMove = LWFindIndexItem::create(0, 0, 1);
    return g;
}

void fast(benchmark::State& state) {
    GameGridController g = position(static_cast<int>(state.range(0)), state.range(1) != 0);
    const int countStep = g.countStep;
    const auto lastAIMove = g.lastAIMove;
    for (auto _ : state) {
        // findSolution leaves the board alone; only the match state needs resetting.
        g.countStep = countStep;
        g.lastAIMove = lastAIMove;
        benchmark::DoNotOptimize(g.findSolution());
    }
}

void literal(benchmark::State& state) {
    const GameGridController start = position(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) benchmark::DoNotOptimize(oracle::literalFindSolution(start));
}

void positions(benchmark::internal::Benchmark* b) {
    b->ArgNames({"occupied%", "gain"});
    for (int occupied : {5, 20, 40, 60, 80, 95}) {
        b->Args({occupied, 0});
        b->Args({occupied, 1});
    }
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(fast)->Apply(positions);
BENCHMARK(literal)->Apply(positions);

}  // namespace

BENCHMARK_MAIN();
