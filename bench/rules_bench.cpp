// The computer opponent's search on level-4 positions from sparse to dense: the fast
// findSolution beside the step-by-step oracle on the same positions.
//
//   rules_bench [--benchmark_filter=...]
// Each position is a level-4 board (331 cells) with the given share of occupied cells, half
// of them the computer's, in one phase: 0 approach before the tenth move, 1 approach from
// the tenth move, 2 gain. The approach phases are the costlier ones: they need every
// candidate's distance to the player.
#include <benchmark/benchmark.h>

#include <random>

#include "GameGridController.h"
#include "LiteralOpponent.h"

namespace {

GameGridController position(int occupiedPercent, int phase) {
    std::mt19937 rng(static_cast<unsigned>(occupiedPercent * 31 + phase));
    GameGridController g;
    g.loadEmptyBoard(4);
    std::uniform_int_distribution<int> percent(0, 99);
    for (int i = 0; i < g.getCellCount(); ++i) {
        if (g.getValueAtIndex(i) != 0) continue;
        if (percent(rng) < occupiedPercent) g.setValueAtIndex(i, percent(rng) < 50 ? 1 : 2);
    }
    g.countStep = phase == 0 ? 6 : phase == 1 ? 12 : 20;
    g.hasHit = phase == 2;
    g.lastAIMove = LWFindIndexItem::create(0, 0, 1);
    return g;
}

void FindSolutionFast(benchmark::State& state) {
    GameGridController g = position(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    const int countStep = g.countStep;
    const auto lastAIMove = g.lastAIMove;
    for (auto _ : state) {
        // findSolution leaves the board alone; only the match state needs resetting.
        g.countStep = countStep;
        g.lastAIMove = lastAIMove;
        benchmark::DoNotOptimize(g.findSolution());
    }
}

void FindSolutionLiteral(benchmark::State& state) {
    const GameGridController start = position(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(oracle::literalFindSolution(start));
}

void positions(benchmark::internal::Benchmark* b) {
    b->ArgNames({"occupied%", "phase"});
    for (int occupied : {5, 20, 40, 60, 80, 95}) {
        for (int phase : {0, 1, 2}) b->Args({occupied, phase});
    }
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(FindSolutionFast)->Apply(positions);
BENCHMARK(FindSolutionLiteral)->Apply(positions);

}  // namespace

BENCHMARK_MAIN();
