// The strong opponent against the standard one: whole matches from the levels' own openings,
// with the time and depth of every strong move.
//
//   strong_vs_standard [MATCHES_PER_LEVEL=200] [MAX_WORK] [LEVEL]     (no LEVEL: levels 1 to 4)
// Level 1 opens as the game does (a white piece on one of the 18 rim cells, two computer
// moves); levels 2 to 4 open with white's first piece on an inside cell, spread over the
// board, and black's first piece by the level's own rule. Strong plays white in even
// matches and black in odd ones; the standard player's white moves are the computer's
// choice on the board with the sides swapped (findSolutionForPlayer). Level 1 has 36
// distinct matches (18 openings, two colours), cycled; every match of levels 2 to 4 is
// distinct. A match that runs past 2,000 moves counts as a draw.
// Each strong move is timed twice: by the wall clock and by the process's processor time
// (std::clock; under node, process.cpuUsage, as emscripten's clock is the wall's), which a
// loaded machine does not stretch while the process waits for a core.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include "StrongOpponent.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The node process's processor time, user and system, in milliseconds.
EM_JS(double, nodeProcessorMs, (), {
    const used = process.cpuUsage();
    return (used.user + used.system) / 1000;
});
#endif

namespace {

double processorMs() {
#ifdef __EMSCRIPTEN__
    return nodeProcessorMs();
#else
    return 1000.0 * static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

struct Tally {
    int strongWins = 0, standardWins = 0, draws = 0;
    long strongMoves = 0;
    long depthSum = 0;
    int minDepth = 1000, maxDepth = 0;
    double maxMs = 0, sumMs = 0;
    double maxCpuMs = 0, sumCpuMs = 0;

    void add(int depth, double ms, double cpuMs) {
        ++strongMoves;
        depthSum += depth;
        minDepth = std::min(minDepth, depth);
        maxDepth = std::max(maxDepth, depth);
        maxMs = std::max(maxMs, ms);
        sumMs += ms;
        maxCpuMs = std::max(maxCpuMs, cpuMs);
        sumCpuMs += cpuMs;
    }
};

// One strong search, timed: the answer, and its wall and processor milliseconds.
std::optional<StrongMove> timedSearch(const GameGridController& g, int side, const StrongSearchLimits& limits,
                                      double& ms, double& cpuMs) {
    const double c0 = processorMs();
    const auto t0 = std::chrono::steady_clock::now();
    auto best = searchStrongMove(g, side, limits);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    cpuMs = processorMs() - c0;
    return best;
}

bool whiteMove(GameGridController& g, bool strong, int whiteMoves, const StrongSearchLimits& limits, Tally& tally) {
    int from = -1, to = -1;
    if (strong) {
        double ms = 0, cpuMs = 0;
        const auto best = timedSearch(g, cell::kPlayer, limits, ms, cpuMs);
        if (!best) return false;
        if (best->depth > 0) tally.add(best->depth, ms, cpuMs);
        from = best->fromIndex;
        to = best->toIndex;
    } else {
        const auto choice = findSolutionForPlayer(g, whiteMoves);
        if (!choice) return false;
        from = choice->fromIndex;
        to = choice->toIndex;
    }
    int gained = 0;
    const auto list = g.processPlayerMoveTo(from, to, gained);
    if (!list) return false;
    g.updatePlayerHit(*list);
    return true;
}

bool blackMove(GameGridController& g, bool strong, const StrongSearchLimits& limits, Tally& tally) {
    if (!strong || !g.lastAIMove) return g.playComputerTurn().has_value();
    double ms = 0, cpuMs = 0;
    const auto best = timedSearch(g, cell::kComputer, limits, ms, cpuMs);
    if (best && best->depth > 0) tally.add(best->depth, ms, cpuMs);
    return playStrongComputerTurn(g, limits).has_value();
}

// The result code of one match (result::k...).
int playMatch(int level, int opening, int strongSide, const StrongSearchLimits& limits, Tally& tally) {
    GameGridController g;
    int whiteMoves = 0;
    if (level == 1) {
        g.loadLevelOneWithStart(opening);
    } else {
        g.loadEmptyBoard(level);
        g.placeFirstPiece(opening);
        whiteMoves = 1;
        if (!g.playComputerTurn()) return result::kPlayerWins;
    }
    for (int ply = 0; ply < 2000; ++ply) {
        if (!whiteMove(g, strongSide == cell::kPlayer, whiteMoves, limits, tally)) {
            return g.checkAIWinWithCount(g.countItems()) == result::kGoesOn ? result::kDraw
                                                                            : g.checkAIWinWithCount(g.countItems());
        }
        ++whiteMoves;
        int code = g.checkUseWinWithCount(g.countItems());
        if (code != result::kGoesOn) return code;
        if (!blackMove(g, strongSide == cell::kComputer, limits, tally)) return g.checkUseWinWithCount(g.countItems());
        code = g.checkAIWinWithCount(g.countItems());
        if (code != result::kGoesOn) return code;
    }
    return result::kDraw;
}

}  // namespace

int main(int argc, char** argv) {
    // Numbers only: scripts/bench hands every benchmark the same flags, meant for the others.
    std::vector<long> numbers;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        const long value = std::strtol(argv[i], &end, 10);
        if (end != argv[i] && *end == '\0' && value > 0) numbers.push_back(value);
    }
    const int matches = numbers.size() > 0 ? static_cast<int>(numbers[0]) : 200;
    StrongSearchLimits limits;
    if (numbers.size() > 1) limits.maxWork = numbers[1];
    const int onlyLevel = numbers.size() > 2 && numbers[2] <= 4 ? static_cast<int>(numbers[2]) : 0;
    std::printf("strong (work budget %ld cells) against standard, %d matches per level\n", limits.maxWork, matches);
    std::printf(
        "level  strong-wins  standard-wins  draws  win-rate  depth(min/mean/max)  strong-move-ms(mean/max)"
        "  cpu-ms(mean/max)\n");
    int failures = 0;
    for (int level = 1; level <= 4; ++level) {
        if (onlyLevel != 0 && level != onlyLevel) continue;
        std::vector<int> openings;
        if (level == 1) {
            openings = GameGridController::levelOneStartCandidates();
        } else {
            GameGridController board;
            board.loadEmptyBoard(level);
            for (int i = 0; i < board.getCellCount(); ++i) {
                if (board.getValueAtIndex(i) == cell::kEmpty) openings.push_back(i);
            }
        }
        Tally tally;
        for (int m = 0; m < matches; ++m) {
            const int strongSide = m % 2 == 0 ? cell::kPlayer : cell::kComputer;
            const size_t pick = level == 1 ? static_cast<size_t>(m / 2) % openings.size()
                                           : (static_cast<size_t>(m) * 7919u) % openings.size();
            const int code = playMatch(level, openings[pick], strongSide, limits, tally);
            if (code == result::kDraw) {
                ++tally.draws;
            } else if ((code == result::kPlayerWins) == (strongSide == cell::kPlayer)) {
                ++tally.strongWins;
            } else {
                ++tally.standardWins;
            }
        }
        const double rate = 100.0 * tally.strongWins / std::max(matches, 1);
        std::printf(
            "%5d  %11d  %13d  %5d  %7.1f%%  %4d / %4.1f / %3d      %6.2f / %6.2f           %6.2f / %6.2f\n", level,
            tally.strongWins, tally.standardWins, tally.draws, rate, tally.strongMoves ? tally.minDepth : 0,
            tally.strongMoves ? static_cast<double>(tally.depthSum) / static_cast<double>(tally.strongMoves) : 0.0,
            tally.maxDepth, tally.strongMoves ? tally.sumMs / static_cast<double>(tally.strongMoves) : 0.0, tally.maxMs,
            tally.strongMoves ? tally.sumCpuMs / static_cast<double>(tally.strongMoves) : 0.0, tally.maxCpuMs);
        std::fflush(stdout);
        if (rate < 90.0) ++failures;
    }
    return failures == 0 ? 0 : 1;
}
