// GameGridController.h — the board, the rules and the computer opponent of one match.
//
// Plain C++ value type with no engine dependency. The game uses the
// process-wide instance (getInstance()); tests, the protocol tool and benchmarks may also
// make their own instances and copy them freely.
//
// Board layout. The hexagon lives in a square grid of axial coordinates:
//   board index = row * columnCount + column, row 0 is the lowest row on screen, -1 = none.
//   Grid size by level: 1 -> 9, 2 -> 13, 3 -> 17, any other level -> 21.
//   Cell (r, c) is inside when N/2 <= r + c <= (3N)/2 - 1 (integer division).
//   Cell values: -1 outside the hexagon, 0 empty, 1 computer piece, 2 player piece.
//   Each row is shifted half a cell to the right of the row below; cells are
//   76.21024 x 88, rows 66 apart.
//
// Ring lists have a fixed length and a fixed order (callers skip -1 entries, and the
// opponent's tie-breaks depend on the order):
//   ring 1 (dr, dc): (-1,0) (-1,+1) (0,-1) (0,+1) (+1,-1) (+1,0)
//   ring 2 (dr, dc): (-2,0) (-2,+1) (-2,+2) (-1,-1) (-1,+2) (0,-2) (0,+2) (+1,+1) (+1,-2)
//                    (+2,0) (+2,-1) (+2,-2)
//
// Move lists (MoveList, see LWItem.h):
//   player (processPlayerMoveTo): [target->2, converted->2..., source->0 for a jump only]
//   computer (moveTo, findSolution): [source->0 for a jump only, target->1, converted->1...]
// Piece counts are {empty, computer, player}; cells outside the hexagon are not counted.
// Result codes: -1 the match goes on, 0 draw, 1 the computer wins, 2 the player wins.
//
// Computer opponent (findSolution): a one-move search over every move of every computer
// piece that gains at least one piece, ranked by gain, with the phase rules documented at
// findSolution. It is deterministic: the same board and match state (countStep, hasHit,
// lastAIMove, lastPlayerMove) give the same move.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "LWFindIndexItem.h"
#include "LWItem.h"

// A position in board-layer coordinates (the game converts it to the engine's vector).
struct BoardPoint {
    float x = 0.0f;
    float y = 0.0f;
    friend constexpr bool operator==(const BoardPoint&, const BoardPoint&) = default;
};

// The size of one cell.
struct BoardSize {
    float width = 0.0f;
    float height = 0.0f;
    friend constexpr bool operator==(const BoardSize&, const BoardSize&) = default;
};

// How much room the board takes in board-layer units, unscaled: `width` is the columns
// times the cell width and `height` the rows times three quarters of the cell height (the
// rows overlap); `leftCorner` is the centre of the hexagon's left corner cell, the first
// cell of the middle row.
struct BoardExtent {
    float width = 0.0f;
    float height = 0.0f;
    BoardPoint leftCorner;
};

using Ring1 = std::array<int, 6>;
using Ring2 = std::array<int, 12>;
using PieceCounts = std::array<int, 3>;  // {empty, computer, player}

namespace cell {
inline constexpr int kOutside = -1;
inline constexpr int kEmpty = 0;
inline constexpr int kComputer = 1;
inline constexpr int kPlayer = 2;
}  // namespace cell

namespace result {
inline constexpr int kGoesOn = -1;
inline constexpr int kDraw = 0;
inline constexpr int kComputerWins = 1;
inline constexpr int kPlayerWins = 2;
}  // namespace result

// Hex distance between grid cells (r1, c1) and (r2, c2):
// (|r1-r2| + |(r1+c1)-(r2+c2)| + |c1-c2|) / 2 in whole numbers, delivered as a float.
constexpr float hex_distance(int r1, int c1, int r2, int c2) {
    auto abs = [](int v) { return v < 0 ? -v : v; };
    return static_cast<float>((abs(r1 - r2) + abs((r1 + c1) - (r2 + c2)) + abs(c1 - c2)) / 2);
}

class GameGridController {
public:
    static constexpr float kCellWidth = 76.21024f;  // 88 * sqrt(3) / 2 in single precision
    static constexpr float kCellHeight = 88.0f;
    static constexpr int kMaxGridSize = 21;
    static constexpr int kMaxCells = kMaxGridSize * kMaxGridSize;

    // An empty controller: no cells, cornerPos (0, 0).
    GameGridController() = default;
    virtual ~GameGridController() = default;
    GameGridController(const GameGridController&) = default;
    GameGridController& operator=(const GameGridController&) = default;

    // The process-wide instance, created empty on first use and never destroyed.
    static GameGridController* getInstance();

    // ---- Board model ---------------------------------------------------------------

    // Sets loadedLevel and the grid size of the level, then builds the board (init).
    // Level 1 then gets its opening: one player piece on a rim cell drawn with
    // randomDraw (RandomDraw.h; the game's GameManager::RamdomNumber), and two computer moves.
    void loadDataLevel(int level);
    // Like loadDataLevel(1) but with the given start cell instead of a draw. Returns false
    // (and changes nothing) when startIndex is not one of levelOneStartCandidates().
    bool loadLevelOneWithStart(int startIndex);
    // The rim cells a level-1 match may start from, in ascending index order (for the
    // 9 x 9 board: 18 cells). Independent of the current board.
    static std::vector<int> levelOneStartCandidates();

    // Sets loadedLevel and the grid size like loadDataLevel but leaves every inside cell
    // empty, even for level 1 (no opening, no draw). For tests, tools and benchmarks.
    void loadEmptyBoard(int level);

    // The computer's moves of a level's opening (level 1: two; the others start empty).
    static constexpr int kLevelOneOpeningMoves = 2;
    int openingComputerMoves() const { return loadedLevel == 1 ? kLevelOneOpeningMoves : 0; }
    // The computer has moved in this match beyond its opening: lastAIMove is its last answer.
    bool computerHasAnswered() const { return lastAIMove.has_value() && countStep > openingComputerMoves(); }

    // Builds the board of loadedLevel: resets countStep, both move records and hasHit,
    // sets inside cells to 0 and the rest to -1; for level 1 also makes the opening.
    void init();

    int getColumn() const { return columnCount; }
    int getRow() const { return rowCount; }
    int getCountStep() const { return countStep; }
    int getLoadedLevel() const { return loadedLevel; }
    int getCellCount() const { return static_cast<int>(cells.size()); }
    BoardSize getGridSize() const { return {kCellWidth, kCellHeight}; }
    void setCornerPos(BoardPoint pos) { cornerPos = pos; }
    // The board's extent; the left corner moves with cornerPos, the size does not.
    BoardExtent getBoardExtent() const;
    BoardPoint getCornerPos() const { return cornerPos; }

    // Centre of the cell in board-layer coordinates; (0, 0) for a cell outside the hexagon.
    BoardPoint pointFromIndex(int index) const;
    // Cell under a point of the board scaled by `scale` (band test); -1 off the grid. The
    // result may be a cell outside the hexagon (value -1).
    int indexFromPoint(float x, float y, float scale) const;

    // Value at row * columnCount + column when that number lies within the cell array,
    // else -1 (row and column are not checked one by one).
    int getValue(int row, int column) const;
    // The index when (row, column) is inside the grid and the cell is empty; else -1.
    int getIndex(int row, int column) const;
    // The index when (row, column) is inside the grid and holds `value`; else -1.
    int getIndexEqualValue(int row, int column, int value) const;
    // The cell value for 0 <= index < cell count, else -1.
    int getValueAtIndex(int index) const;
    // Writes a value (-1..2) into a cell; false (nothing written) for an index outside the
    // cell array or a value outside -1..2. For tests and position set-up only.
    bool setValueAtIndex(int index, int value);
    const std::vector<int>& getCells() const { return cells; }

    Ring1 getRound1(int index) const;  // empty ring-1 cells, -1 elsewhere
    Ring2 getRound2(int index) const;  // empty ring-2 cells, -1 elsewhere
    Ring1 getRound1OfValue(int index, int value) const;
    Ring1 getRound1IncludeFriend(int index) const { return getRound1OfValue(index, cell::kPlayer); }
    Ring1 getRound1IncludeAI(int index) const { return getRound1OfValue(index, cell::kComputer); }

    // hex_distance of the (row, column) pairs of two indices.
    float calculateDistance(int a, int b) const;

    // ---- Moves and captures --------------------------------------------------------

    // The player's move from `fromIndex` (a player piece) to `toIndex`. Null when the target
    // is not empty or farther than 2; then nothing changes. Otherwise sets lastPlayerMove
    // (count = 1 + conversions, isCopy) and `gained` (1 + conversions for a copy,
    // conversions for a jump). The board is not changed.
    std::optional<MoveList> processPlayerMoveTo(int fromIndex, int toIndex, int& gained);
    // The computer's move list from `fromIndex` to `toIndex`; empty when `toIndex` is not
    // an empty cell of ring 1 or 2 of `fromIndex`. The board is not changed.
    MoveList moveTo(int fromIndex, int toIndex) const;
    // Applies a move list in order; sets hasHit at the first record that turns a piece of
    // one side into the other. Records whose index is outside the board are skipped.
    void updatePlayerHit(const MoveList& list);
    void updatePlayerHit(const std::optional<MoveList>& list);

    PieceCounts countItems() const;
    bool canMoveFromIndex(int index) const;  // an empty cell within distance 2
    bool checkFriendCanMove() const;
    bool checkAICanMove() const;
    int checkUseWinWithCount(const PieceCounts& counts) const;  // after the player's move
    int checkAIWinWithCount(const PieceCounts& counts) const;   // after the computer's move
    int getCountFriendFromIndex(int index) const;               // player pieces touching the cell

    // ---- Turns: the game, the protocol tool and the script generator play through these

    // The answer to a first placement.
    enum class Placement { Placed, NotBeforeComputer, PlayerHasPiece, CellNotEmpty };
    // The player's first piece of a match that starts empty (levels 2 to 4, and the
    // opening of level 1): allowed before the computer's first move (countStep 0), while
    // the player has no piece, on an empty cell. Sets lastPlayerMove to (index, index, 1),
    // from which the computer places its first piece, and puts the piece on the board.
    // Anything but Placed changes nothing.
    Placement placeFirstPiece(int index);
    // The computer's turn: findSolution (or, failing it, the fallback documented in the
    // source), applied to the board with updatePlayerHit. Returns the applied list, with
    // countStep and lastAIMove updated; null when the computer cannot move at all, and then
    // nothing changes (the caller's end test decides the match).
    std::optional<MoveList> playComputerTurn();

    // Two players on one screen: the second player's turns on the computer's side (black),
    // chosen by a person, recorded as the computer's own (countStep, lastAIMove, hasHit).
    // The first black piece of a match that starts empty: after the player's first piece
    // (lastPlayerMove set) and before any black move (countStep 0), on an empty cell.
    // Anything but Placed changes nothing (NotBeforeComputer: not that moment,
    // PlayerHasPiece: black has a piece, CellNotEmpty).
    Placement placeSecondPlayerFirstPiece(int index);
    // Black's move from `fromIndex` (a black piece) to an empty cell of its ring 1 or 2:
    // applied and returned as the computer's move list; lastAIMove's count is the pieces
    // gained (the target for a copy, and the converted ones). Null, nothing changed, for
    // any other pair.
    std::optional<MoveList> playSecondPlayerMove(int fromIndex, int toIndex);

    // ---- Computer opponent ---------------------------------------------------------

    // The computer's move, or null when there is none. On a move: countStep + 1 and
    // lastAIMove := (from, to, count, isCopy) of the chosen candidate; the board is not
    // changed (apply the result with updatePlayerHit). On null nothing changes.
    // Phase (shouldAttachPlayer) and choice among the candidates ranked by gain:
    //   gain phase: the first candidate of top gain with the fewest computer pieces
    //     around its target (copies count 0);
    //   approach phase, countStep > 9 after the increase: the candidate nearest to the
    //     player, the last among equals (jumps count as distance 1000);
    //   approach phase otherwise: the last jump of top gain, else the first candidate.
    // Logs "###### No found solution STOP" when the computer has moved before in the
    // match and no piece can gain anything.
    std::optional<MoveList> findSolution();
    // True (approach phase) unless hasHit and countStep > 4.
    bool shouldAttachPlayer() const;
    // The cell near which the computer's first piece of a match goes, chosen among five
    // fixed cells as the farthest empty one from the player's first piece
    // (lastPlayerMove->toIndex); the first of the five when none qualifies or there is no
    // player piece on record.
    int getBestIndexFromStart() const;
    // Source records (i, i, best gain), ranked: by ascending enemyDistance in the approach
    // phase (pieces with no player piece on the board dropped), by descending gain in the
    // gain phase.
    std::vector<LWFindIndexItem> collectBestSourceIndex() const;
    // collectBestTargetIndexFromIndex ranked by descending count (stable).
    std::vector<LWFindIndexItem> findBestIndesesAndCount(int sourceIndex) const;
    // Copies to every empty ring-1 cell in ring order, then jumps to every empty ring-2
    // cell that converts at least one piece, in ring order.
    std::vector<LWFindIndexItem> collectBestTargetIndexFromIndex(int sourceIndex) const;
    int getBestCountEarnFromIndex(int index) const;
    float calculateClosestDistanceToEnemyFromIndex(int index) const;  // 1000 when none
    // Computer pieces (value 1) among the ring-1 positions of `index` on `board`, a cell
    // array of this board's size.
    int countAIItem(int index, const std::vector<int>& board) const;

    // ---- Match state (read and written directly by the match controller) -----------

    int countStep = 0;  // moves the computer has made in this match
    // countStep after one more computer move; it stays at the largest int (only a position
    // set from outside, such as the protocol tool's `state`, gets near it).
    int nextCountStep() const { return countStep == std::numeric_limits<int>::max() ? countStep : countStep + 1; }
    bool hasHit = false;  // a piece has been converted in this match
    std::optional<LWFindIndexItem> lastAIMove;
    std::optional<LWFindIndexItem> lastPlayerMove;

private:
    static int gridSizeForLevel(int level);
    void buildEmptyBoard();
    void makeLevelOneOpening(int startIndex);
    std::optional<MoveList> fallbackComputerMove();
    int rowOf(int index) const { return columnCount > 0 ? index / columnCount : 0; }
    int columnOf(int index) const { return columnCount > 0 ? index % columnCount : 0; }
    bool inGrid(int row, int column) const { return row >= 0 && row < rowCount && column >= 0 && column < columnCount; }

    BoardPoint cornerPos;
    int columnCount = 0;
    int rowCount = 0;
    int loadedLevel = 0;
    std::vector<int> cells;
    // Ring neighbours of every cell (grid bounds only; a neighbour off the grid is the
    // index one past the last cell), rebuilt with the grid size; they make the opponent's
    // search free of per-lookup bounds tests.
    std::vector<Ring1> ring1Table;
    std::vector<Ring2> ring2Table;
    // The cells inside the hexagon, in index order: the only cells the search visits.
    std::vector<std::int16_t> insideCells;
};
