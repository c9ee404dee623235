// The strong opponent: its search against a plain minimax over the rules core's own move
// lists, its end-of-match scoring, and its turn in the match state.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "RandomPositions.h"
#include "StrongOpponent.h"
#include "TestBoards.h"

namespace {

constexpr int kWinScore = 1000000;

// Every distinct move of `side` through the rules core (processPlayerMoveTo for the player,
// moveTo for the computer), as the boards after it.
std::vector<GameGridController> successors(const GameGridController& g, int side) {
    std::vector<GameGridController> out;
    for (int from = 0; from < g.getCellCount(); ++from) {
        if (g.getValueAtIndex(from) != side) continue;
        for (int to = 0; to < g.getCellCount(); ++to) {
            if (g.getValueAtIndex(to) != cell::kEmpty) continue;
            const float d = g.calculateDistance(from, to);
            if (d != 1.0f && d != 2.0f) continue;
            GameGridController next = g;
            if (side == cell::kPlayer) {
                int gained = 0;
                next.updatePlayerHit(next.processPlayerMoveTo(from, to, gained));
            } else {
                next.updatePlayerHit(next.moveTo(from, to));
            }
            out.push_back(std::move(next));
        }
    }
    return out;
}

// Plain minimax without pruning: material at the horizon, the rules' end test where the
// side to move has no move.
int minimax(const GameGridController& g, int side, int depth, int ply) {
    const PieceCounts counts = g.countItems();
    const int lead = counts[static_cast<size_t>(side)] - counts[static_cast<size_t>(3 - side)];
    if (depth == 0) return lead;
    const auto next = successors(g, side);
    if (next.empty()) return lead > 0 ? kWinScore - ply : lead < 0 ? -(kWinScore - ply) : 0;
    int best = -2 * kWinScore;
    for (const auto& position : next) best = std::max(best, -minimax(position, 3 - side, depth - 1, ply + 1));
    return best;
}

TEST(StrongOpponent, ScoresEveryPositionAsPlainMinimaxDoes) {
    std::mt19937 rng(20261226);
    const StrongSearchLimits exactlyTwo{2, std::numeric_limits<long>::max()};  // depth 2, whatever the work
    for (int round = 0; round < 40; ++round) {
        const GameGridController g = testpos::randomPosition(rng, 1, testpos::Phase::Gain);
        for (const int side : {cell::kComputer, cell::kPlayer}) {
            const auto answer = searchStrongMove(g, side, exactlyTwo);
            if (successors(g, side).empty()) {
                EXPECT_FALSE(answer) << textboard::render(g);
                continue;
            }
            ASSERT_TRUE(answer) << textboard::render(g);
            if (answer->depth == 0) continue;  // a single move: nothing was searched
            EXPECT_EQ(answer->depth, 2);
            EXPECT_EQ(answer->score, minimax(g, side, 2, 0)) << "side " << side << "\n" << textboard::render(g);
            // The move it names has that value.
            GameGridController after = g;
            if (side == cell::kPlayer) {
                int gained = 0;
                after.updatePlayerHit(after.processPlayerMoveTo(answer->fromIndex, answer->toIndex, gained));
            } else {
                after.updatePlayerHit(after.moveTo(answer->fromIndex, answer->toIndex));
            }
            EXPECT_EQ(-minimax(after, 3 - side, 1, 1), answer->score) << textboard::render(g);
        }
    }
}

// White can take the last black pieces now (a copy to (4,4)); the greedy-looking jump to
// (6,2) takes one piece more of the rim but leaves black a move.
TEST(StrongOpponent, TakesTheWinThatEndsTheMatch) {
    GameGridController g = boardFromText(R"(
        . . . . .
       . . . . . .
      . . . . . . .
     . . . b . . . .
    . . . w . b . . .
     . . . . . . . .
      . . . . . . .
       . . . . . .
        . . . . .
    )");
    const auto answer = searchStrongMove(g, cell::kPlayer);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->toIndex, at(g, 4, 4));
    EXPECT_TRUE(answer->isCopy);
    EXPECT_GE(answer->score, kWinScore - 10);
}

TEST(StrongOpponent, ItsTurnKeepsTheMatchStateAsTheStandardTurnDoes) {
    GameGridController g = boardFromText(R"(
        . . . . .
       . . . . . .
      . . . . . . .
     . . . b . . . .
    . . . w w . . . .
     . . . b . . . .
      . . b . . . .
       . . . . . .
        . . . . .
    )");
    g.countStep = 3;
    g.lastAIMove = LWFindIndexItem::create(at(g, 5, 3), at(g, 6, 2), 1);
    const auto list = playStrongComputerTurn(g);
    ASSERT_TRUE(list);
    EXPECT_EQ(g.countStep, 4);
    ASSERT_TRUE(g.lastAIMove);
    EXPECT_EQ(g.getValueAtIndex(g.lastAIMove->toIndex), cell::kComputer);
    const PieceCounts counts = g.countItems();
    EXPECT_EQ(counts[1], 3 + g.lastAIMove->count) << "the recorded gain is the pieces won\n" << textboard::render(g);
}

TEST(StrongOpponent, HasNoMoveForASideWithoutPiecesOrRoom) {
    GameGridController empty;
    empty.loadEmptyBoard(2);
    EXPECT_FALSE(searchStrongMove(empty, cell::kComputer));
    GameGridController g = boardFromText(R"(
        . . . . .
       . . . . . .
      . . . . . . .
     . . . . . . . .
    . . . . w . . . .
     . . . . . . . .
      . . . . . . .
       . . . . . .
        . . . . .
    )");
    EXPECT_FALSE(searchStrongMove(g, cell::kComputer));
    EXPECT_FALSE(searchStrongMove(g, 0));
}

}  // namespace
