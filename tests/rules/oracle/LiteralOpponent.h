// LiteralOpponent.h — the computer opponent written step by step as the rules state it,
// with the whole-board scan per distance and a board copy per jump. It is the oracle for
// GameGridController::findSolution in the tests and the baseline in the benchmark.
//
// It reads the controller through its board and ring operations only and never changes
// it; the outcome says what findSolution must do to the match state.
#pragma once

#include <optional>
#include <vector>

#include "GameGridController.h"

namespace oracle {

struct Outcome {
    std::optional<MoveList> list;              // null when no move is found
    std::optional<LWFindIndexItem> lastAIMove;  // the record findSolution must leave
    int countStep = 0;                          // countStep after the call
    bool logged = false;                        // "###### No found solution STOP" written
};

Outcome literalFindSolution(const GameGridController& grid);

// The named steps, literally (exposed for tests of the steps themselves).
bool shouldAttachPlayer(const GameGridController& grid, int countStep);
int getBestIndexFromStart(const GameGridController& grid);
std::vector<LWFindIndexItem> collectBestSourceIndex(const GameGridController& grid);
std::vector<LWFindIndexItem> collectBestTargetIndexFromIndex(const GameGridController& grid, int source);
std::vector<LWFindIndexItem> findBestIndesesAndCount(const GameGridController& grid, int source);
int getBestCountEarnFromIndex(const GameGridController& grid, int index);
float calculateClosestDistanceToEnemyFromIndex(const GameGridController& grid, int index);

}  // namespace oracle
