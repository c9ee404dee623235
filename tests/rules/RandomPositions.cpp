/*
 * Builds a random board and match state for one phase of the computer's play. The cells inside the
 * board are collected once, filled by a rule that depends on the phase, and then joined by a hit
 * flag, step count and last moves; first-move positions return before that last part. Every draw
 * comes from the caller's generator, so adding or reordering draws changes the positions that
 * follow.
 */
#include "RandomPositions.h"

#include <vector>

namespace testpos {

namespace {
int uniform(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

std::vector<int> insideCells(const GameGridController& g) {
    std::vector<int> out;
    for (int i = 0; i < g.getCellCount(); ++i) {
        if (g.getValueAtIndex(i) != -1) out.push_back(i);
    }
    return out;
}

std::optional<LWFindIndexItem> someMove(std::mt19937& rng, const std::vector<int>& inside) {
    if (uniform(rng, 0, 4) == 0) return std::nullopt;
    const int a = inside[static_cast<size_t>(uniform(rng, 0, static_cast<int>(inside.size()) - 1))];
    const int b = inside[static_cast<size_t>(uniform(rng, 0, static_cast<int>(inside.size()) - 1))];
    LWFindIndexItem m = LWFindIndexItem::create(a, b, uniform(rng, 1, 7));
    m.isCopy = uniform(rng, 0, 1) == 1;
    return m;
}
}  // namespace

GameGridController randomPosition(std::mt19937& rng, int level, Phase phase) {
    GameGridController g;
    g.loadEmptyBoard(level);
    const std::vector<int> inside = insideCells(g);

    if (phase == Phase::FirstMove) {
        // A few player pieces (usually one), nothing of the computer.
        const int pieces = uniform(rng, 0, 3) == 0 ? uniform(rng, 2, 6) : 1;
        int last = -1;
        for (int k = 0; k < pieces; ++k) {
            // Draws can repeat a cell, so pieces is an upper limit; last always names a cell that
            // holds a player piece.
            last = inside[static_cast<size_t>(uniform(rng, 0, static_cast<int>(inside.size()) - 1))];
            g.setValueAtIndex(last, 2);
        }
        g.lastPlayerMove = LWFindIndexItem::create(last, last, 1);
        if (uniform(rng, 0, 9) == 0) g.lastPlayerMove.reset();
        return g;
    }

    if (phase == Phase::Stuck) {
        // Every cell occupied except a few holes with no computer piece within two rings:
        // the computer has no move at all.
        for (int i : inside) g.setValueAtIndex(i, uniform(rng, 0, 1) ? 1 : 2);
        const int holes = uniform(rng, 0, 4);
        for (int k = 0; k < holes; ++k) {
            const int i = inside[static_cast<size_t>(uniform(rng, 0, static_cast<int>(inside.size()) - 1))];
            g.setValueAtIndex(i, 0);
            for (int j : inside) {
                // No computer piece is added after the fill, so a hole cleared earlier stays out
                // of reach while later ones are made.
                if (g.getValueAtIndex(j) == 1 && g.calculateDistance(i, j) <= 2) g.setValueAtIndex(j, 2);
            }
        }
    } else {
        // The empty weight starts at 1 so the weights never sum to zero, while a 0 for either side
        // leaves it without pieces. The drawn index 0, 1 or 2 is itself the cell value.
        const int empty = uniform(rng, 1, 10), computer = uniform(rng, 0, 10), player = uniform(rng, 0, 10);
        std::discrete_distribution<int> pick({double(empty), double(computer), double(player)});
        for (int i : inside) g.setValueAtIndex(i, pick(rng));
    }

    switch (phase) {
        case Phase::EarlyApproach:
            g.hasHit = uniform(rng, 0, 1) == 1;
            // The search raises countStep before it chooses: 3 becomes 4 with a hit and 8 becomes
            // 9 without one, the last values of the early rule.
            g.countStep = g.hasHit ? uniform(rng, 0, 3) : uniform(rng, 0, 8);
            break;
        case Phase::LateApproach:
            g.hasHit = false;
            g.countStep = uniform(rng, 9, 40);
            break;
        case Phase::PhaseChange:
            g.hasHit = true;
            g.countStep = 4;
            break;
        case Phase::Gain:
        case Phase::Stuck:
            g.hasHit = uniform(rng, 0, 4) != 0;
            g.countStep = uniform(rng, 0, 60);
            break;
        case Phase::FirstMove: break;
    }
    g.lastAIMove = someMove(rng, inside);
    g.lastPlayerMove = someMove(rng, inside);
    return g;
}

}  // namespace testpos
