/*
 * Keeps the cells of a hexagonal board and plays a match of copying and jumping pieces on it.
 * Loading a level sizes the grid, marks the cells inside the hexagon and fills the neighbour
 * tables; every later step relies on that. A move is worked out as a list of cell changes first,
 * and updatePlayerHit then writes the list into the cells and notes the first conversion. The turn
 * methods do both steps, while processPlayerMoveTo and moveTo leave the writing to their caller.
 * The step counter, the conversion flag and the last moves are shared state that steers the
 * opponent's choices.
 */
#include "GameGridController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "RandomDraw.h"

namespace {

// With axial coordinates the six neighbours are not symmetric in row and column: (1, -1) keeps row
// + column unchanged and is at distance 1, while (1, 1) changes the sum by 2 and so belongs to
// ring 2.
constexpr std::array<std::array<int, 2>, 6> kRing1Offsets{{
    {-1, 0},
    {-1, 1},
    {0, -1},
    {0, 1},
    {1, -1},
    {1, 0},
}};
constexpr std::array<std::array<int, 2>, 12> kRing2Offsets{{
    {-2, 0},
    {-2, 1},
    {-2, 2},
    {-1, -1},
    {-1, 2},
    {0, -2},
    {0, 2},
    {1, 1},
    {1, -2},
    {2, 0},
    {2, -1},
    {2, -2},
}};

// Tests only the sum, so row and column must already lie within the grid. Size 9 admits sums 4 to
// 12: row 0 keeps columns 4 to 8, row 4 keeps all nine, and row 8 keeps columns 0 to 4.
bool insideHexagon(int row, int column, int size) {
    const int sum = row + column;
    return sum >= size / 2 && sum <= (3 * size) / 2 - 1;
}

// Stable ranking by descending count; records with count <= 0 are dropped.
void rankByCount(std::vector<LWFindIndexItem>& records) {
    std::erase_if(records, [](const LWFindIndexItem& r) { return r.count <= 0; });
    std::stable_sort(records.begin(), records.end(),
                     [](const LWFindIndexItem& a, const LWFindIndexItem& b) { return a.count > b.count; });
}

// Stable ranking by ascending enemyDistance; records not below 1000 are dropped.
void rankByDistance(std::vector<LWFindIndexItem>& records) {
    std::erase_if(records, [](const LWFindIndexItem& r) { return r.enemyDistance >= LWFindIndexItem::kNoDistance; });
    std::stable_sort(records.begin(), records.end(), [](const LWFindIndexItem& a, const LWFindIndexItem& b) {
        return a.enemyDistance < b.enemyDistance;
    });
}

}  // namespace

// ---- Board model -----------------------------------------------------------------------

GameGridController* GameGridController::getInstance() {
    static GameGridController* instance = new GameGridController();
    return instance;
}

// The sizes are all odd, which gives the hexagon a middle row and six equal sides. Size 9 has
// sides of five cells and 61 cells inside; size 21 has sides of eleven and 331 inside.
int GameGridController::gridSizeForLevel(int level) {
    switch (level) {
        case 1: return 9;
        case 2: return 13;
        case 3: return 17;
        default: return kMaxGridSize;
    }
}

void GameGridController::loadDataLevel(int level) {
    loadedLevel = level;
    // The grid size must be set before init, because buildEmptyBoard sizes the cell array and both
    // ring tables from it.
    rowCount = columnCount = gridSizeForLevel(level);
    init();
}

void GameGridController::loadEmptyBoard(int level) {
    loadedLevel = level;
    rowCount = columnCount = gridSizeForLevel(level);
    buildEmptyBoard();
}

std::vector<int> GameGridController::levelOneStartCandidates() {
    const int size = gridSizeForLevel(1);
    std::vector<int> candidates;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            // Rim here means the edge of the square grid, which covers four of the hexagon's six
            // sides. Cells between the corners of the two slanted sides, such as (1, 3) with sum 4
            // on the 9 x 9 grid, are not candidates; that leaves 18 of the 24 border cells.
            const bool rim = row == 0 || row == size - 1 || column == 0 || column == size - 1;
            if (rim && insideHexagon(row, column, size)) candidates.push_back(row * size + column);
        }
    }
    return candidates;
}

bool GameGridController::loadLevelOneWithStart(int startIndex) {
    const std::vector<int> candidates = levelOneStartCandidates();
    if (std::find(candidates.begin(), candidates.end(), startIndex) == candidates.end()) return false;
    loadedLevel = 1;
    rowCount = columnCount = gridSizeForLevel(1);
    buildEmptyBoard();
    makeLevelOneOpening(startIndex);
    return true;
}

void GameGridController::init() {
    buildEmptyBoard();
    if (loadedLevel != 1) return;
    const std::vector<int> candidates = levelOneStartCandidates();
    // The draw indexes the list directly, so randomDraw has to deliver a number from 0 to one less
    // than its argument, here 0 to 17.
    const int drawn = randomDraw(static_cast<int>(candidates.size()));
    makeLevelOneOpening(candidates[static_cast<size_t>(drawn)]);
}

void GameGridController::buildEmptyBoard() {
    countStep = 0;
    lastAIMove.reset();
    lastPlayerMove.reset();
    hasHit = false;
    const int total = rowCount * columnCount;
    // Everything starts as outside, and the loop below opens the cells that belong to the hexagon.
    // Assigning afresh also clears the pieces of an earlier match and fits the arrays to a new
    // grid size.
    cells.assign(static_cast<size_t>(total), cell::kOutside);
    ring1Table.assign(static_cast<size_t>(total), Ring1{});
    ring2Table.assign(static_cast<size_t>(total), Ring2{});
    insideCells.clear();
    for (int row = 0; row < rowCount; ++row) {
        for (int column = 0; column < columnCount; ++column) {
            const auto index = static_cast<size_t>(row * columnCount + column);
            if (insideHexagon(row, column, rowCount)) {
                cells[index] = cell::kEmpty;
                insideCells.push_back(static_cast<std::int16_t>(index));
            }
            for (size_t k = 0; k < kRing1Offsets.size(); ++k) {
                const int r = row + kRing1Offsets[k][0], c = column + kRing1Offsets[k][1];
                // The bounds test cannot be replaced by index arithmetic. On the 9 x 9 grid the
                // left neighbour of (4, 0) would come out as 35, which is (3, 8) at the far end of
                // another row; the table stores 81 instead. Entries within the grid may still be
                // cells outside the hexagon.
                ring1Table[index][k] = inGrid(r, c) ? r * columnCount + c : total;
            }
            for (size_t k = 0; k < kRing2Offsets.size(); ++k) {
                const int r = row + kRing2Offsets[k][0], c = column + kRing2Offsets[k][1];
                ring2Table[index][k] = inGrid(r, c) ? r * columnCount + c : total;
            }
        }
    }
}

void GameGridController::makeLevelOneOpening(int startIndex) {
    // The player's piece goes first because its record in lastPlayerMove is what
    // getBestIndexFromStart measures from. The placement is accepted since buildEmptyBoard has
    // just reset countStep and removed all pieces.
    placeFirstPiece(startIndex);
    for (int move = 0; move < kLevelOneOpeningMoves; ++move) playComputerTurn();
}

BoardPoint GameGridController::pointFromIndex(int index) const {
    if (getValueAtIndex(index) == cell::kOutside) return {0.0f, 0.0f};
    const auto row = static_cast<float>(rowOf(index));
    const auto column = static_cast<float>(columnOf(index));
    // Each row adds half a cell width, and rows rise by three quarters of the cell height because
    // the hexagons interlock. With cornerPos (0, 0), index 36 of the 9 x 9 grid is row 4, column
    // 0, and its centre is about (152.42, 264).
    return {cornerPos.x + kCellWidth * column + (kCellWidth * row) / 2, cornerPos.y + kCellHeight * row * 0.75f};
}

BoardExtent GameGridController::getBoardExtent() const {
    BoardExtent extent;
    extent.width = static_cast<float>(columnCount) * kCellWidth;
    extent.height = static_cast<float>(rowCount) * kCellHeight * 3 / 4;
    // Row N/2, column 0 has the smallest sum that insideHexagon accepts, so this cell is always
    // inside on a loaded board; for size 9 it is index 36.
    extent.leftCorner = pointFromIndex(columnCount * (rowCount / 2));
    return extent;
}

int GameGridController::indexFromPoint(float x, float y, float scale) const {
    // Reverses pointFromIndex with rectangular bands. The origin lies half a cell before
    // cornerPos, so that cell centres fall within their bands. At scale 1 with cornerPos (0, 0),
    // the point (152.42, 264) gives dy 308 and 308 / 66 = 4.67, hence row 4; taking off that row's
    // shift of 152.42 leaves half a cell, hence column 0 and index 36.
    const float originX = (cornerPos.x - kCellWidth / 2) * scale;
    const float originY = (cornerPos.y - kCellHeight / 2) * scale;
    const float dx = x - originX;
    const float dy = y - originY;
    const float rowF = std::floor(dy / (kCellHeight * scale * 3 / 4));
    const float columnF = std::floor((dx - rowF * (kCellWidth * scale) / 2) / (kCellWidth * scale));
    // NaN and huge values (a zero or absurd scale) fall out of range here too.
    if (!(rowF >= 0.0f && rowF < static_cast<float>(rowCount))) return -1;
    if (!(columnF >= 0.0f && columnF < static_cast<float>(columnCount))) return -1;
    // The casts wait until both range tests have passed, because converting a NaN or an
    // out-of-range float to int is undefined in C++.
    return static_cast<int>(rowF) * columnCount + static_cast<int>(columnF);
}

int GameGridController::getValue(int row, int column) const {
    // Widened before multiplying, so that extreme arguments cannot overflow. A column off the grid
    // can land in the next row: (1, -1) with nine columns reads index 8, the cell (0, 8). Callers
    // that need a true grid test use getIndexEqualValue.
    const long long index = static_cast<long long>(row) * columnCount + column;
    if (index < 0 || index >= static_cast<long long>(cells.size())) return cell::kOutside;
    return cells[static_cast<size_t>(index)];
}

int GameGridController::getIndex(int row, int column) const { return getIndexEqualValue(row, column, cell::kEmpty); }

int GameGridController::getIndexEqualValue(int row, int column, int value) const {
    if (!inGrid(row, column)) return -1;
    const int index = row * columnCount + column;
    return cells[static_cast<size_t>(index)] == value ? index : -1;
}

int GameGridController::getValueAtIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(cells.size())) return cell::kOutside;
    return cells[static_cast<size_t>(index)];
}

bool GameGridController::setValueAtIndex(int index, int value) {
    if (index < 0 || index >= static_cast<int>(cells.size())) return false;
    if (value < cell::kOutside || value > cell::kPlayer) return false;
    cells[static_cast<size_t>(index)] = value;
    return true;
}

Ring1 GameGridController::getRound1(int index) const {
    Ring1 ring;
    const int row = rowOf(index), column = columnOf(index);
    for (size_t k = 0; k < ring.size(); ++k)
        ring[k] = getIndex(row + kRing1Offsets[k][0], column + kRing1Offsets[k][1]);
    return ring;
}

Ring2 GameGridController::getRound2(int index) const {
    Ring2 ring;
    const int row = rowOf(index), column = columnOf(index);
    for (size_t k = 0; k < ring.size(); ++k)
        ring[k] = getIndex(row + kRing2Offsets[k][0], column + kRing2Offsets[k][1]);
    return ring;
}

Ring1 GameGridController::getRound1OfValue(int index, int value) const {
    Ring1 ring;
    const int row = rowOf(index), column = columnOf(index);
    for (size_t k = 0; k < ring.size(); ++k) {
        ring[k] = getIndexEqualValue(row + kRing1Offsets[k][0], column + kRing1Offsets[k][1], value);
    }
    return ring;
}

float GameGridController::calculateDistance(int a, int b) const {
    return hex_distance(rowOf(a), columnOf(a), rowOf(b), columnOf(b));
}

// ---- Moves and captures ----------------------------------------------------------------

std::optional<MoveList> GameGridController::processPlayerMoveTo(int fromIndex, int toIndex, int& gained) {
    if (getValueAtIndex(toIndex) != cell::kEmpty) return std::nullopt;
    const float distance = calculateDistance(fromIndex, toIndex);
    if (distance > 2) return std::nullopt;

    MoveList list{LWItem::create(toIndex, cell::kPlayer)};
    for (int neighbour : getRound1IncludeAI(toIndex)) {
        if (neighbour != -1) list.push_back(LWItem::create(neighbour, cell::kPlayer));
    }
    // Counted before the source record is appended, so it covers the target and the conversions. A
    // jump that converts two pieces is recorded with count 3, reports gained 2 and returns four
    // records; a copy with the same conversions reports 3 and returns three.
    const int count = static_cast<int>(list.size());
    LWFindIndexItem record = LWFindIndexItem::create(fromIndex, toIndex, count);
    gained = count;
    if (distance <= 1) {
        record.isCopy = true;
    } else {
        record.isCopy = false;
        gained -= 1;
        list.push_back(LWItem::create(fromIndex, cell::kEmpty));
    }
    lastPlayerMove = record;
    return list;
}

MoveList GameGridController::moveTo(int fromIndex, int toIndex) const {
    MoveList list;
    auto appendConversions = [&] {
        list.push_back(LWItem::create(toIndex, cell::kComputer));
        for (int neighbour : getRound1IncludeFriend(toIndex)) {
            if (neighbour != -1) list.push_back(LWItem::create(neighbour, cell::kComputer));
        }
    };
    // This test must come before the searches below: the ring lists hold -1 for every position
    // that is not an empty cell, so a target of -1 would be found there and taken for a real move.
    if (toIndex == -1) return list;
    const Ring1 ring1 = getRound1(fromIndex);
    if (std::find(ring1.begin(), ring1.end(), toIndex) != ring1.end()) {
        appendConversions();
        return list;
    }
    const Ring2 ring2 = getRound2(fromIndex);
    if (std::find(ring2.begin(), ring2.end(), toIndex) != ring2.end()) {
        list.push_back(LWItem::create(fromIndex, cell::kEmpty));
        appendConversions();
    }
    return list;
}

void GameGridController::updatePlayerHit(const MoveList& list) {
    for (const LWItem& item : list) {
        if (item.index < 0 || item.index >= static_cast<int>(cells.size())) continue;
        int& target = cells[static_cast<size_t>(item.index)];
        // The old and new values add up to more than 2 when a piece changes sides (1 + 2 or 2 +
        // 1), while filling an empty cell or clearing a source gives at most 2. The sum needs the
        // old value, so the test precedes the write. Writing a player piece over a player piece
        // would pass as well, but the move lists built here contain no such record.
        if (!hasHit && target + item.value > 2) hasHit = true;
        target = item.value;
    }
}

void GameGridController::updatePlayerHit(const std::optional<MoveList>& list) {
    if (list) updatePlayerHit(*list);
}

PieceCounts GameGridController::countItems() const {
    PieceCounts counts{0, 0, 0};
    for (int value : cells) {
        if (value >= cell::kEmpty && value <= cell::kPlayer) ++counts[static_cast<size_t>(value)];
    }
    return counts;
}

bool GameGridController::canMoveFromIndex(int index) const {
    for (int v : getRound1(index)) {
        if (v != -1) return true;
    }
    for (int v : getRound2(index)) {
        if (v != -1) return true;
    }
    return false;
}

bool GameGridController::checkFriendCanMove() const {
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        // canMoveFromIndex does not look at who owns the cell, so the value test before it is what
        // restricts the search to one side.
        if (cells[static_cast<size_t>(i)] == cell::kPlayer && canMoveFromIndex(i)) return true;
    }
    return false;
}

bool GameGridController::checkAICanMove() const {
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        if (cells[static_cast<size_t>(i)] == cell::kComputer && canMoveFromIndex(i)) return true;
    }
    return false;
}

namespace {
int compareCounts(const PieceCounts& counts) {
    if (counts[1] > counts[2]) return result::kComputerWins;
    if (counts[1] < counts[2]) return result::kPlayerWins;
    return result::kDraw;
}
}  // namespace

// Asks about the computer because it moves next. A blocked computer ends the match even with empty
// cells left: {3, 20, 38} then goes to the player on pieces. The counts must describe the current
// board, since the move test reads the cells. It does not suit a first placement, where the
// computer has no piece yet and the first line would report a player win.
int GameGridController::checkUseWinWithCount(const PieceCounts& counts) const {
    if (counts[1] == 0) return result::kPlayerWins;
    if (checkAICanMove() && counts[0] != 0) return result::kGoesOn;
    return compareCounts(counts);
}

// The mirror of checkUseWinWithCount: the player moves next, so the player's lack of pieces or
// moves is what ends the match.
int GameGridController::checkAIWinWithCount(const PieceCounts& counts) const {
    if (counts[2] == 0) return result::kComputerWins;
    if (checkFriendCanMove() && counts[0] != 0) return result::kGoesOn;
    return compareCounts(counts);
}

int GameGridController::getCountFriendFromIndex(int index) const {
    int count = 0;
    for (int v : getRound1IncludeFriend(index)) count += v != -1 ? 1 : 0;
    return count;
}

// ---- Computer opponent: the named steps ------------------------------------------------
//
// These follow the rules step by step and serve callers that want one step on its own.
// findSolution (OpponentSearch.cpp) gives the same move without their per-candidate board scans.

bool GameGridController::shouldAttachPlayer() const { return !(hasHit && countStep > 4); }

int GameGridController::getBestIndexFromStart() const {
    const int size = rowCount;
    const int half = size / 2;
    const std::array<std::array<int, 2>, 5> places{{
        {half + 1, 0},
        {half, size - 1},
        {0, half + 1},
        {size - 1, half},
        {size - 1, 0},
    }};
    const int firstIndex = places[0][0] * columnCount + places[0][1];
    if (!lastPlayerMove) return firstIndex;
    const int start = lastPlayerMove->toIndex;
    const int startRow = rowOf(start), startColumn = columnOf(start);
    int best = -1;
    float bestDistance = 0.0f;
    for (const auto& place : places) {
        const int index = getIndex(place[0], place[1]);
        if (index == -1) continue;
        const float d = hex_distance(place[0], place[1], startRow, startColumn);
        // Strictly greater keeps the earlier place among equals. For a player start at (0, 4) on
        // the 9 x 9 grid the five distances are 5, 8, 1, 8 and 8, so the second place, (4, 8) with
        // index 44, is chosen.
        if (d > bestDistance) {
            bestDistance = d;
            best = index;
        }
    }
    return best == -1 ? firstIndex : best;
}

int GameGridController::getBestCountEarnFromIndex(int index) const {
    // A copy adds the new piece to the conversions, while a jump only moves one. Landing beside
    // two player pieces is therefore worth 3 by copy and 2 by jump. A result of 0 means that no
    // neighbouring cell is empty and no jump converts anything.
    int best = 0;
    for (int v : getRound1(index)) {
        if (v != -1) best = std::max(best, getCountFriendFromIndex(v) + 1);
    }
    for (int v : getRound2(index)) {
        if (v != -1) best = std::max(best, getCountFriendFromIndex(v));
    }
    return best;
}

float GameGridController::calculateClosestDistanceToEnemyFromIndex(int index) const {
    // Stands for no player piece found. Cells inside the largest hexagon are at most 20 apart, so
    // a real distance cannot be mistaken for it.
    float closest = 1000.0f;
    for (int j = 0; j < static_cast<int>(cells.size()); ++j) {
        if (cells[static_cast<size_t>(j)] == cell::kPlayer) closest = std::min(closest, calculateDistance(index, j));
    }
    return closest;
}

int GameGridController::countAIItem(int index, const std::vector<int>& board) const {
    const int row = rowOf(index), column = columnOf(index);
    int count = 0;
    for (const auto& offset : kRing1Offsets) {
        const int r = row + offset[0], c = column + offset[1];
        if (!inGrid(r, c)) continue;
        const auto at = static_cast<size_t>(r * columnCount + c);
        // Reads the board passed in, not the current cells, so that a position after a trial move
        // can be examined. Cells beyond the end of a shorter array are not counted.
        if (at < board.size() && board[at] == cell::kComputer) ++count;
    }
    return count;
}

std::vector<LWFindIndexItem> GameGridController::collectBestSourceIndex() const {
    const bool attach = shouldAttachPlayer();
    std::vector<LWFindIndexItem> sources;
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        if (cells[static_cast<size_t>(i)] != cell::kComputer) continue;
        const int earn = getBestCountEarnFromIndex(i);
        if (earn <= 0) continue;
        LWFindIndexItem record = LWFindIndexItem::create(i, i, earn);
        // The cast loses nothing, because hex_distance halves in whole numbers before it converts
        // to float.
        if (attach) record.enemyDistance = static_cast<int>(calculateClosestDistanceToEnemyFromIndex(i));
        sources.push_back(record);
    }
    if (attach) {
        rankByDistance(sources);
    } else {
        rankByCount(sources);
    }
    return sources;
}

std::vector<LWFindIndexItem> GameGridController::findBestIndesesAndCount(int sourceIndex) const {
    std::vector<LWFindIndexItem> targets = collectBestTargetIndexFromIndex(sourceIndex);
    rankByCount(targets);
    return targets;
}

std::vector<LWFindIndexItem> GameGridController::collectBestTargetIndexFromIndex(int sourceIndex) const {
    const bool attach = shouldAttachPlayer();
    std::vector<LWFindIndexItem> targets;
    for (int v : getRound1(sourceIndex)) {
        if (v == -1) continue;
        LWFindIndexItem record = LWFindIndexItem::create(sourceIndex, v, getCountFriendFromIndex(v) + 1);
        record.isCopy = true;
        if (attach) record.enemyDistance = static_cast<int>(calculateClosestDistanceToEnemyFromIndex(v));
        targets.push_back(record);
    }
    for (int v : getRound2(sourceIndex)) {
        if (v == -1) continue;
        const int friends = getCountFriendFromIndex(v);
        // A jump without conversions gains nothing and is left out here; fallbackComputerMove is
        // where such jumps are considered.
        if (friends <= 0) continue;
        LWFindIndexItem record = LWFindIndexItem::create(sourceIndex, v, friends);
        record.isCopy = false;
        // The move is played on a copy, so that aiAround counts the pieces around the target after
        // the conversions. A landing beside two player pieces and one computer piece gives count 2
        // and aiAround 3.
        std::vector<int> trial = cells;
        for (const LWItem& item : moveTo(sourceIndex, v)) trial[static_cast<size_t>(item.index)] = item.value;
        record.aiAround = countAIItem(v, trial);
        targets.push_back(record);
    }
    return targets;
}

// ---- Turns -----------------------------------------------------------------------------

GameGridController::Placement GameGridController::placeFirstPiece(int index) {
    if (countStep != 0) return Placement::NotBeforeComputer;
    if (countItems()[2] != 0) return Placement::PlayerHasPiece;
    if (getValueAtIndex(index) != cell::kEmpty) return Placement::CellNotEmpty;
    lastPlayerMove = LWFindIndexItem::create(index, index, 1);
    // Goes through updatePlayerHit like any move. Filling an empty cell gives 0 + 2, which is not
    // above 2, so a placement does not count as a conversion.
    updatePlayerHit(MoveList{LWItem::create(index, cell::kPlayer)});
    return Placement::Placed;
}

GameGridController::Placement GameGridController::placeSecondPlayerFirstPiece(int index) {
    if (countStep != 0 || !lastPlayerMove) return Placement::NotBeforeComputer;
    if (countItems()[cell::kComputer] != 0) return Placement::PlayerHasPiece;
    if (getValueAtIndex(index) != cell::kEmpty) return Placement::CellNotEmpty;
    lastAIMove = LWFindIndexItem::create(index, index, 1);
    // Raising countStep also closes this opening step: a second call, or a late placeFirstPiece,
    // is refused by the countStep test.
    countStep = nextCountStep();
    updatePlayerHit(MoveList{LWItem::create(index, cell::kComputer)});
    return Placement::Placed;
}

std::optional<MoveList> GameGridController::playSecondPlayerMove(int fromIndex, int toIndex) {
    // moveTo does not check who owns the source, so that is done here. It returns an empty list
    // for an unreachable or occupied target, and both refusals come before any match state is
    // written.
    if (getValueAtIndex(fromIndex) != cell::kComputer) return std::nullopt;
    MoveList list = moveTo(fromIndex, toIndex);
    if (list.empty()) return std::nullopt;
    const bool copy = calculateDistance(fromIndex, toIndex) <= 1.0f;
    int gained = 0;
    // Counts the target and the conversions; the emptied source of a jump holds 0 and is passed
    // over. A jump converting two pieces has three such records and ends with 2, whereas
    // processPlayerMoveTo would record 3 for the same jump by the player.
    for (const LWItem& item : list) gained += item.value == cell::kComputer ? 1 : 0;
    if (!copy) gained -= 1;  // the target only moved there
    LWFindIndexItem record = LWFindIndexItem::create(fromIndex, toIndex, gained);
    record.isCopy = copy;
    countStep = nextCountStep();
    lastAIMove = record;
    updatePlayerHit(list);
    return list;
}

std::optional<MoveList> GameGridController::playComputerTurn() {
    std::optional<MoveList> list = findSolution();
    if (!list) list = fallbackComputerMove();
    // findSolution and the fallback both record countStep and lastAIMove but leave the cells
    // alone, so the list is applied once, here, for either of them.
    if (list) updatePlayerHit(*list);
    return list;
}

// The computer's move when findSolution finds none: the first jump that converts nothing,
// computer pieces in index order, targets in ring-2 order, counted like any computer move.
//
// No match ever gets here with a move to make. findSolution is null in two cases:
// - The computer's first move (no move on record): the computer has no piece yet, so
//   there is nothing to jump with.
// - No computer piece gains anything, or (approach phase) no piece is at a finite
//   distance from a player piece. The latter means the player has no piece, and the end
//   test after the computer's previous move has already ended the match. The former means
//   no computer piece p has an empty ring-1 cell (a copy always gains 1) and no empty
//   ring-2 cell v of p touches a player piece. Every such v shares one or two ring-1
//   cells n with p, and each n lies, in row, column and row + column, between p and v;
//   the hexagon is the set of cells with those three coordinates within bounds, so every
//   n is inside it. n is a ring-1 cell of p, so it is occupied, and it touches v, so it is
//   no player piece: n is a computer piece next to the empty v, a copy of gain 1. So no
//   such v exists, and the computer cannot move at all.
// Positions no match reaches (tests, the protocol tool's `set`) may still get here.
std::optional<MoveList> GameGridController::fallbackComputerMove() {
    for (int from = 0; from < getCellCount(); ++from) {
        if (getValueAtIndex(from) != cell::kComputer) continue;
        for (int to : getRound2(from)) {
            if (to < 0) continue;
            MoveList list = moveTo(from, to);
            if (list.size() != 2) continue;  // a jump list: source emptied, target taken
            // State is written only after a move has been chosen, so a search that ends without
            // one leaves countStep and lastAIMove as they were. The recorded gain is 0 because the
            // piece has merely changed its cell.
            countStep = nextCountStep();
            LWFindIndexItem move = LWFindIndexItem::create(from, to, 0);
            move.isCopy = false;
            lastAIMove = move;
            return list;
        }
    }
    return std::nullopt;
}
