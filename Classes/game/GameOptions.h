// GameOptions.h — the player's options beyond the plain game, and their file.
//
// Every option starts off: undo and hint not offered, the standard opponent, one player.
// With every option off the game is the plain one, screen for screen and draw for draw.
//   undo        an Undo button in the match's top bar
//   hint        a Hint button in the match's top bar
//   opponent    Standard (findSolution) or Strong (StrongOpponent.h)
//   twoPlayers  the second player plays black on the same screen; the computer never moves
// and one remembered fact that is no choice:
//   levelTwoTipShown  the line that asks for the first piece on level 2 has done its work
//
// The options live in "options.txt" in the data directory, a KeyValueFile of their own
// (crash-safe, store/KeyValueFile.h), apart from the progress store's keys:
//   bool undo, bool hint, int opponent (0 Standard, 1 Strong), bool twoplayers,
//   bool tip.level2
// A missing file gives every option off; of a damaged one the options the store can still
// read (KeyValueFile.h, with its log line; the bad file is set aside at the next save), the
// rest off; an opponent number out of range reads as Standard. Every change is saved at once (the page pushes the saved
// file to its lasting storage through store::setSavedFileHook). A failed save keeps the
// choice in memory for this run and writes one log line "options not saved: WHY".
//
// Which file: useFile(path) loads it and saves there from then on (installGameServices
// gives writable path + "options.txt"); useMemory() keeps the options in memory only, all
// off (the default, and between tests).
//
//   GameOptions o = options::current();
//   o.hint = true;
//   options::change(o);        // saved
#pragma once

#include <string>

enum class Opponent { Standard = 0, Strong = 1 };

struct GameOptions {
    bool undo = false;
    bool hint = false;
    Opponent opponent = Opponent::Standard;
    bool twoPlayers = false;
    bool levelTwoTipShown = false;

    friend bool operator==(const GameOptions&, const GameOptions&) = default;
};

namespace options {

inline constexpr const char* kFileName = "options.txt";

const GameOptions& current();
// Replaces the options and saves them; false when the save failed (the new options are
// kept in memory all the same).
bool change(const GameOptions& next);
void useFile(const std::string& path);
void useMemory();
// The file in use; empty in memory.
const std::string& filePath();

// The names the options dialog shows.
const char* opponentName(Opponent opponent);

}  // namespace options
