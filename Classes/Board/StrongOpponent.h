// StrongOpponent.h — a deeper opponent than findSolution, for either side.
//
// searchStrongMove looks ahead with a negamax alpha-beta search over the side's copies and
// jumps, scored by material (own pieces minus the other side's, from the mover's side):
//   - a copy to an empty cell is one move per target, whichever piece makes it (the board
//     after it is the same); a jump is one move per source and target;
//   - jumps that convert nothing are searched only where the side has no other move;
//   - iterative deepening from depth 1; each depth tries the previous depth's best move
//     first, then the rest by their immediate gain (copies before jumps on equal gain);
//   - a position whose side to move cannot move is over: the side with more pieces wins
//     (the rules' end test), scored beyond any material so that a sooner win and a later
//     loss are preferred.
// The search is bounded by work, not by time, so the same position always gives the same
// move on every machine: the work is the cells examined, one board's inside cells for every
// position whose moves are listed or weighed, so a budget costs about the same time on every
// level. It stops at the first depth that would exceed the budget and answers with the best
// move of the last depth it finished.
//
// The board is read, not changed. The answer names the move (from, to, copy or jump);
// turn it into the board's move list with GameGridController::moveTo (the computer) or
// processPlayerMoveTo (the player). No answer when the side has no move or no piece, and
// for a side that has not placed its first piece (placement is the levels' own rule).
//
//   StrongSearchLimits limits;                       // the game's and the tool's budget
//   if (const auto best = searchStrongMove(grid, cell::kComputer, limits)) {
//       grid.updatePlayerHit(grid.moveTo(best->fromIndex, best->toIndex));
//   }
#pragma once

#include <optional>

#include "GameGridController.h"

struct StrongSearchLimits {
    int maxDepth = 12;
    // Cells examined: a level-4 middle game reaches depth 3 within it; a level-4 move takes at
    // most about 14 ms of processor time natively and 32 ms in the page (bench/strong_vs_standard).
    long maxWork = 750000;
};

struct StrongMove {
    int fromIndex = -1;
    int toIndex = -1;
    bool isCopy = false;
    int depth = 0;   // the deepest search finished
    int score = 0;   // material from the mover's side at that depth
    long nodes = 0;  // positions visited, over every depth
};

// `side` is cell::kComputer or cell::kPlayer.
std::optional<StrongMove> searchStrongMove(const GameGridController& grid, int side,
                                           const StrongSearchLimits& limits = {});

// The computer's turn with the strong search, as GameGridController::playComputerTurn is
// with findSolution: the move applied to the board and returned, countStep raised and
// lastAIMove set. The computer's first piece of a match that starts empty is placed by the
// levels' own rule (playComputerTurn). Null when the computer cannot move; nothing changes.
std::optional<MoveList> playStrongComputerTurn(GameGridController& grid, const StrongSearchLimits& limits = {});

// The standard opponent's choice (findSolution) made for the player's side: the board seen
// with the sides swapped, the player's last move as the mover's own and `playerMovesMade`
// as its countStep. `grid` is not changed. Null where findSolution and its fallback have no
// move for the player (no piece, no move, or no first piece placed yet).
std::optional<LWFindIndexItem> findSolutionForPlayer(const GameGridController& grid, int playerMovesMade);
