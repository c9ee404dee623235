// MatchState.h — one match in progress as a value, and its text form.
//
// What continuing a match exactly needs: the level, every cell, whose turn it is, the
// opponent's match state (countStep, hasHit, both last moves), the scores, the first-run
// guide's state in this match, the 48-bit state of the random generator (lrand48's,
// GameManager::randomState), and how the match is played: one player or two, the opponent,
// white's moves so far (what a hint searches with) and whether undo or hint was used. of() and applyTo() move the board
// part between the value and a GameGridController; the game fills in the rest. Saving a match is saving this value and
// resuming it is loading the value and drawing it.
//
// Text form (formatMatch / parseMatch), one field a line in this order, '\n' line ends:
//   level 2                                   1 to 4
//   turn player                               player | computer | black (two players: black to move)
//   countstep 7                               0 or more
//   hashit 1                                  0 | 1
//   lastai 120 121 3 1 1000 0                 from to count copy enemyDistance aiAround, or "none"
//   lastplayer 100 101 2 0 1000 0             the same, or "none"
//   scores 5 4                                white black: the board's piece counts
//   guide 1 2                                 the guide is on in this match (0 | 1), times shown
//   random 00001a2b3c4d                       the generator's state, 12 hex digits, high word first
//   players 1                                 1 | 2 (two players on one screen)
//   opponent standard                         standard | strong
//   whitemoves 3                              white's moves, its first piece counted (not level 1's opening)
//   help 0                                    0 | 1: undo or hint was used in this match
//   row ###..bw..                             one line per grid row, row 0 first, one character a
//   ...                                       cell: '#' outside the hexagon, '.', 'b', 'w'
//   undo player 4 0 none none 1 1 00001a2b3c4d 1 0 ..w..   optional, one line per undo step, oldest first
// An undo line is one step of the history (undoSteps): turn (player | black), countstep, hashit,
// lastai and lastplayer (six numbers or "none" each), guide (two numbers), random, whitemoves,
// help, then the hexagon's cells in board index order (the cells outside it left out). Its
// level, players and opponent are the match's; its scores are its cells' counts. A match
// kept without undo has no history, so its file has no undo line.
// parseMatch accepts exactly that (canonical numbers, lower-case hex) and checks the value:
// the rows have the shape of the level's hexagon, the scores are the board's counts, move
// records name cells of the board, black is to move only with two players and the computer
// only with one. Anything else is refused with the reason. A file of the earlier form, with
// none of the four lines from "players" to "help", is a one-player match against the
// standard opponent with no help, and its white moves are counted from the board's state
// (playerMovesFrom).
// The history is read on its own: a history that is not valid (a bad undo line, a step on the
// computer's turn or black's without two players, more than kMaxUndoSteps lines) is left out
// and the match read without it; the reason goes to *historyError. A line after the board
// that is not an undo line refuses the whole text, as before.
//
//   const std::string text = formatMatch(state);
//   std::string why;
//   if (auto back = parseMatch(text, &why)) assert(*back == state);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "GameGridController.h"

struct MatchState {
    enum class Turn { Player, Computer, Black };
    using RandomState = std::array<std::uint16_t, 3>;  // seed48's order: the low word first

    int level = 1;
    std::vector<int> cells;  // in board index order, as GameGridController::getCells
    Turn turn = Turn::Player;
    int countStep = 0;
    bool hasHit = false;
    std::optional<LWFindIndexItem> lastAIMove;
    std::optional<LWFindIndexItem> lastPlayerMove;
    int white = 0;  // the scores: the player's and the computer's piece counts
    int black = 0;
    bool guideActive = false;  // the first-run guide is on in this match
    int guideShowCount = 0;    // selections the guide has counted
    RandomState random{};
    bool twoPlayers = false;  // the second player plays black; the computer never moves
    bool strongOpponent = false;
    int playerMovesMade = 0;  // white's moves, its first piece included (not level 1's opening)
    bool helpUsed = false;    // undo or hint was used: the match records nothing
    // Undo's history: the match as each undoable move's turn began, oldest first, at most
    // kMaxUndoSteps (the oldest goes first). Each step's own history is empty.
    std::vector<MatchState> undoSteps;

    // Enough for the longest matches of the largest board: on level 4 against the standard
    // opponent, white played at most 208 moves by the hint's search and 246 by random moves
    // (220 matches), so two players take some 500 steps at most; a longer match keeps its
    // last 512 moves. A step is a line of about 400 bytes on level 4.
    static constexpr int kMaxUndoSteps = 512;

    // The board part of `grid` (level, cells, the opponent's state, the scores); the rest
    // keeps its defaults.
    static MatchState of(const GameGridController& grid);
    // Puts the board part into `grid`: the empty board of the level (no opening, no draw),
    // then the cells and the opponent's state.
    void applyTo(GameGridController& grid) const;

    // White's moves as the board's state counts them: the computer's moves beyond the
    // level's opening, one more while the computer's answer is due. Exact unless a turn
    // passed without a move; the count of a file of the earlier form.
    int playerMovesFrom() const;

    friend bool operator==(const MatchState&, const MatchState&) = default;
};

std::string formatMatch(const MatchState& state);
// Null (with the reason in *error when given) for a text that is not exactly a match.
// A history that is not valid is left out, its reason in *historyError (empty when none).
std::optional<MatchState> parseMatch(std::string_view text, std::string* error = nullptr,
                                     std::string* historyError = nullptr);
