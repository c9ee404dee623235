// PlayerSearch.h — the player's side of a scripted match: the move that does best for
// white, or worst, one computer answer ahead, searched on copies of the board model.
// The whole-game script generator and the browser tests' match plans both play with it, so
// their matches are chosen by one search. The search's own "no solution" lines are kept
// out of the log; the log goes back to the engine's afterwards.
//
//   if (auto move = testsupport::choosePlayerMove(true)) tap(cellAt(move->from)), tap(cellAt(move->to));
#pragma once

#include <optional>
#include <vector>

#include "GameGridController.h"

class MainGameLayer;

namespace testsupport {

struct PlayerMove {
    int from = -1, to = -1;
};

// White minus black after the move and the computer's answer; a match the move ends, or
// that the answer ends, weighs 10000 either way. Empty when the move is not legal.
std::optional<int> scorePlayerMove(const GameGridController& start, PlayerMove move);

// On the board singleton: the best move for white (toWin) or the worst; the first of equal
// scores in cell order. Empty when white cannot move.
std::optional<PlayerMove> choosePlayerMove(bool toWin);

// The arrow keys (dv::KeyCode) that take the board's cursor from cell `from` to cell `to` by
// its own steps (a shortest way over the hexagon); empty when from == to or there is none.
std::vector<int> arrowKeysBetween(const MainGameLayer& layer, int from, int to);

}  // namespace testsupport
