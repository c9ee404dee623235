// RandomPositions.h — reproducible random positions and match states for the rules tests.
#pragma once

#include <random>

#include "GameGridController.h"

namespace testpos {

enum class Phase {
    FirstMove,      // no computer piece, no computer move yet, the player's first piece on record
    EarlyApproach,  // no hit yet or few computer moves; the choice made with countStep <= 9
    LateApproach,   // no hit yet, the choice made with countStep > 9
    PhaseChange,    // a hit happened, the computer has made exactly 4 moves
    Gain,           // a hit happened, more than 4 computer moves
    Stuck,          // a dense board on which no computer piece has a move
};

inline constexpr Phase kAllPhases[] = {Phase::FirstMove,   Phase::EarlyApproach, Phase::LateApproach,
                                       Phase::PhaseChange, Phase::Gain,          Phase::Stuck};

// A board of `level` where each inside cell is empty, computer or player with the given
// weights, and match state for the phase.
GameGridController randomPosition(std::mt19937& rng, int level, Phase phase);

}  // namespace testpos
