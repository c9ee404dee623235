// The fast opponent against the step-by-step oracle (the controller's named steps put
// together as the rules state them): random positions of every level and phase, and
// whole random matches.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "DebugLogCapture.h"
#include "LiteralOpponent.h"
#include "RandomPositions.h"
#include "TextBoard.h"

namespace {

using LogCapture = testsupport::DebugLogCapture;

std::string describe(const GameGridController& g) {
    // The board text lacks the match state that the search also depends on, so it follows on one
    // line, such as "countStep 3 hasHit 1 lastAIMove 12->20 lastPlayerMove none".
    std::string s = textboard::render(g);
    s += "countStep " + std::to_string(g.countStep) + " hasHit " + std::to_string(g.hasHit) + " lastAIMove " +
         (g.lastAIMove ? std::to_string(g.lastAIMove->fromIndex) + "->" + std::to_string(g.lastAIMove->toIndex)
                       : std::string("none")) +
         " lastPlayerMove " + (g.lastPlayerMove ? std::to_string(g.lastPlayerMove->toIndex) : std::string("none")) +
         "\n";
    return s;
}

// Runs both on a copy of the position; returns false (with a failure) when they differ.
bool agree(const GameGridController& position) {
    const oracle::Outcome expected = oracle::literalFindSolution(position);
    GameGridController fast = position;
    // The capture starts after the oracle has run, so it holds only what the fast search logs.
    LogCapture log;
    const std::optional<MoveList> got = fast.findSolution();
    const bool logged = !log.lines.empty();
    // EXPECT rather than ASSERT, so that one bad position shows its differences together, and
    // because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(got, expected.list) << describe(position);
    EXPECT_EQ(fast.lastAIMove, expected.lastAIMove) << describe(position);
    EXPECT_EQ(fast.countStep, expected.countStep) << describe(position);
    EXPECT_EQ(logged, expected.logged) << describe(position);
    if (logged) {
        EXPECT_EQ(log.lines, std::vector<std::string>{"###### No found solution STOP"});
    }
    EXPECT_EQ(fast.getCells(), position.getCells()) << "findSolution changed the board";
    // The four comparisons of the outcome are repeated because EXPECT itself returns nothing;
    // callers use the result to stop at the first position that differs.
    return got == expected.list && fast.lastAIMove == expected.lastAIMove && fast.countStep == expected.countStep &&
           logged == expected.logged;
}

const char* phaseName(testpos::Phase p) {
    switch (p) {
        case testpos::Phase::FirstMove: return "first move";
        case testpos::Phase::EarlyApproach: return "approach, before the tenth move";
        case testpos::Phase::LateApproach: return "approach, from the tenth move";
        case testpos::Phase::PhaseChange: return "phase change at the fifth move";
        case testpos::Phase::Gain: return "gain";
        case testpos::Phase::Stuck: return "no move";
    }
    return "?";
}

// 600 positions of each phase for each level (one test per level, so they run in parallel).
class OracleAgreementOnLevel : public ::testing::TestWithParam<int> {};

TEST_P(OracleAgreementOnLevel, RandomPositionsOfEveryPhase) {
    const int level = GetParam();
    // A fixed seed per level makes a failure repeatable. The phases share this generator, so a
    // change to one phase's draws also changes the positions of the phases after it.
    std::mt19937 rng(20261222u + static_cast<unsigned>(level));
    for (testpos::Phase phase : testpos::kAllPhases) {
        int moves = 0, nulls = 0;
        for (int k = 0; k < 600; ++k) {
            const GameGridController position = testpos::randomPosition(rng, level, phase);
            if (!agree(position)) {
                ADD_FAILURE() << "level " << level << ", " << phaseName(phase);
                return;
            }
            // agree works on its own copies and returns only a verdict, so the search runs once
            // more here to sort the position into moves or nulls.
            GameGridController copy = position;
            LogCapture quiet;
            (copy.findSolution() ? moves : nulls)++;
        }
        // Each phase family produces the outcome it is meant to exercise.
        if (phase == testpos::Phase::Stuck) {
            EXPECT_GT(nulls, 0) << "level " << level;
        } else {
            // Two searches that both find nothing agree too, so without these counts a generator
            // that stopped producing moves would go unnoticed. One in 600 is enough, since random
            // boards may also give the other outcome.
            EXPECT_GT(moves, 0) << "level " << level << ", " << phaseName(phase);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, OracleAgreementOnLevel, ::testing::Values(1, 2, 3, 4),
                         [](const ::testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); });

// Whole matches: the player plays random legal moves, the computer answers with the fast
// search, and every computer turn is checked against the oracle.
TEST(OracleAgreement, RandomMatches) {
    std::mt19937 rng(99);
    int turns = 0;
    for (int match = 0; match < 60; ++match) {
        const int level = 1 + match % 4;
        GameGridController g;
        if (level == 1) {
            const auto starts = GameGridController::levelOneStartCandidates();
            ASSERT_TRUE(g.loadLevelOneWithStart(starts[static_cast<size_t>(match) % starts.size()]));
        } else {
            g.loadEmptyBoard(level);
            std::vector<int> inside;
            for (int i = 0; i < g.getCellCount(); ++i) {
                if (g.getValueAtIndex(i) == 0) inside.push_back(i);
            }
            const int first = inside[std::uniform_int_distribution<size_t>(0, inside.size() - 1)(rng)];
            // The first answer is measured from this record, so it must be set before the search;
            // updatePlayerHit then puts the piece on the board.
            g.lastPlayerMove = LWFindIndexItem::create(first, first, 1);
            g.updatePlayerHit(MoveList{{first, 2}});
            if (!agree(g)) return;
            // agree left g untouched: the search here advances countStep and lastAIMove, and
            // updatePlayerHit then changes the cells.
            g.updatePlayerHit(g.findSolution());
        }
        // Each round is one player move and one computer reply; the limit stops a match that would
        // otherwise go on without a result.
        for (int ply = 0; ply < 400; ++ply) {
            // The player's random move.
            std::vector<std::pair<int, int>> legal;
            for (int i = 0; i < g.getCellCount(); ++i) {
                if (g.getValueAtIndex(i) != 2) continue;
                for (int v : g.getRound1(i))
                    if (v != -1) legal.emplace_back(i, v);
                for (int v : g.getRound2(i))
                    if (v != -1) legal.emplace_back(i, v);
            }
            if (legal.empty()) break;
            const auto [from, to] = legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)];
            int gained = 0;
            g.updatePlayerHit(g.processPlayerMoveTo(from, to, gained));
            if (g.checkUseWinWithCount(g.countItems()) != -1) break;
            ++turns;
            if (!agree(g)) return;
            const auto reply = g.findSolution();
            if (!reply) break;
            g.updatePlayerHit(reply);
            if (g.checkAIWinWithCount(g.countItems()) != -1) break;
        }
    }
    // Sixty matches must average about 17 compared turns, so that matches breaking off early
    // cannot let the test pass nearly empty. The opening replies of levels 2 to 4 are not counted.
    EXPECT_GT(turns, 1000);
}

}  // namespace
