// LiteralOpponent.h — the computer opponent's move as the rules state it, step by step,
// built from the controller's named steps (collectBestSourceIndex, getBestIndexFromStart,
// findBestIndesesAndCount and the operations below them: the whole-board scan per distance
// and a board copy per jump). It is the oracle for GameGridController::findSolution, whose
// fast search shares none of that code, in the tests, and the baseline in the benchmark.
//
// It never changes the controller it is given; the outcome says what findSolution must do
// to the match state.
#pragma once

#include <optional>

#include "GameGridController.h"

namespace oracle {

struct Outcome {
    std::optional<MoveList> list;               // null when no move is found
    std::optional<LWFindIndexItem> lastAIMove;  // the record findSolution must leave
    int countStep = 0;                          // countStep after the call
    bool logged = false;                        // "###### No found solution STOP" written
};

Outcome literalFindSolution(const GameGridController& grid);

}  // namespace oracle
