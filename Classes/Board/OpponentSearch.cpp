// The standard opponent's search (GameGridController::findSolution): the same move as the
// named steps of GameGridController.cpp, computed in a few passes over the board.
#include <algorithm>
#include <array>
#include <cstdint>

#include "DebugLog.h"
#include "GameGridController.h"

// ---- Computer opponent: the search -----------------------------------------------------
//
// findSolution computes per call, once: the player pieces touching every cell, the
// occupied cells around every cell (a jump's aiAround: the jump's own conversions turn
// every touching player piece into a computer piece, and its vacated source is two rings
// away) and, in the approach phase, every cell's distance to the nearest player piece by
// a breadth-first pass over the grid (the grid is convex in axial coordinates, so the
// pass gives exactly the hex distance).
//
// Candidate order: the ranked list is "count descending, stable" over the concatenation of
// every source's count-ranked targets, which is the same as count descending over the
// candidates in (source order, copies in ring-1 order, then jumps in ring-2 order). Each
// phase's choice over that order reduces to one pass with a running best, so no list of
// candidates is built or sorted.

namespace {

using Grid = GameGridController;

// What the search reads of the controller.
struct BoardTables {
    const std::vector<int>& cells;
    const std::vector<Ring1>& ring1;
    const std::vector<Ring2>& ring2;
    const std::vector<std::int16_t>& inside;
};

// Per-call tables, indexed by cell. Slot `cells.size()` is the off-grid neighbour the
// ring tables name: it reads as a cell outside the hexagon, so the loops need no bounds
// tests or branches for it.
struct SearchTables {
    std::array<std::int8_t, Grid::kMaxCells + 1> board{};
    // Counts around every cell (the off-grid slot collects junk that is never read: it is
    // never empty). Unsigned, so that junk wraps instead of overflowing.
    std::array<std::uint8_t, Grid::kMaxCells + 1> friendsAround{};
    std::array<std::uint8_t, Grid::kMaxCells + 1> occupiedAround{};
    // Approach phase only: the distance to the nearest player piece (1000: none).
    std::array<std::int16_t, Grid::kMaxCells + 1> distance{};
};

struct RankedSources {
    std::array<std::int16_t, Grid::kMaxCells> index{};
    int count = 0;
};

struct Pick {
    int from = -1, to = -1, count = 0;
    bool isCopy = false;
    int distance = 0, aiAround = 0;
};

// Phase rule of the choice (see findSolution in the header).
enum class Rule { Gain, Nearest, LastJump };

// 1. Precompute: the board with its off-grid slot, the counts around every cell and, in
// the approach phase, every cell's distance to the nearest player piece.
void precomputeSearch(const BoardTables& t, bool attach, SearchTables& s) {
    const auto total = t.cells.size();
    for (size_t i = 0; i < total; ++i) s.board[i] = static_cast<std::int8_t>(t.cells[i]);
    s.board[total] = static_cast<std::int8_t>(cell::kOutside);

    for (const int i : t.inside) {
        const int value = s.board[static_cast<size_t>(i)];
        const auto occupied = static_cast<std::uint8_t>(value == cell::kComputer || value == cell::kPlayer);
        const auto player = static_cast<std::uint8_t>(value == cell::kPlayer);
        for (int n : t.ring1[static_cast<size_t>(i)]) {
            const auto at = static_cast<size_t>(n);
            s.occupiedAround[at] = static_cast<std::uint8_t>(s.occupiedAround[at] + occupied);
            s.friendsAround[at] = static_cast<std::uint8_t>(s.friendsAround[at] + player);
        }
    }
    if (!attach) return;

    // Cells outside the hexagon and the off-grid slot stay at 0, so the pass never enters
    // them; the hexagon is convex in axial coordinates, so paths inside it still give the
    // exact hex distance.
    std::array<std::int16_t, Grid::kMaxCells> queue{};
    int head = 0, tail = 0;
    for (const int i : t.inside) {
        if (s.board[static_cast<size_t>(i)] == cell::kPlayer) {
            s.distance[static_cast<size_t>(i)] = 0;
            queue[static_cast<size_t>(tail++)] = static_cast<std::int16_t>(i);
        } else {
            s.distance[static_cast<size_t>(i)] = LWFindIndexItem::kNoDistance;
        }
    }
    while (head < tail) {
        const int at = queue[static_cast<size_t>(head++)];
        const auto next = static_cast<std::int16_t>(s.distance[static_cast<size_t>(at)] + 1);
        for (int n : t.ring1[static_cast<size_t>(at)]) {
            if (s.distance[static_cast<size_t>(n)] > next) {
                s.distance[static_cast<size_t>(n)] = next;
                queue[static_cast<size_t>(tail++)] = static_cast<std::int16_t>(n);
            }
        }
    }
}

// 2. Rank the sources: every computer piece with a positive best gain, keyed by its
// distance (approach phase, ascending; no player piece: dropped) or its best gain (gain
// phase, descending), in a stable counting pass.
void rankSources(const BoardTables& t, const SearchTables& s, bool attach, RankedSources& out) {
    struct Source {
        std::int16_t index;
        std::int16_t key;
    };
    std::array<Source, Grid::kMaxCells> found{};
    int foundCount = 0;
    int maxKey = 0;
    for (const int i : t.inside) {
        if (s.board[static_cast<size_t>(i)] != cell::kComputer) continue;
        int earn = 0;
        for (int v : t.ring1[static_cast<size_t>(i)]) {
            const auto at = static_cast<size_t>(v);
            earn = std::max(earn, s.board[at] == cell::kEmpty ? s.friendsAround[at] + 1 : 0);
        }
        for (int v : t.ring2[static_cast<size_t>(i)]) {
            const auto at = static_cast<size_t>(v);
            earn = std::max(earn, s.board[at] == cell::kEmpty ? static_cast<int>(s.friendsAround[at]) : 0);
        }
        if (earn <= 0) continue;
        const int key = attach ? s.distance[static_cast<size_t>(i)] : earn;
        if (key >= LWFindIndexItem::kNoDistance) continue;
        found[static_cast<size_t>(foundCount++)] = {static_cast<std::int16_t>(i), static_cast<std::int16_t>(key)};
        maxKey = std::max(maxKey, key);
    }
    out.count = 0;
    if (foundCount == 0) return;

    // Keys are below 1000 and, on a 21 x 21 grid, distances below 42 and gains below 8.
    std::array<int, 64> bucketStart{};
    for (int k = 0; k < foundCount; ++k) ++bucketStart[static_cast<size_t>(found[static_cast<size_t>(k)].key)];
    // Turn counts into start offsets in ranking order.
    int offset = 0;
    auto place = [&](int key) {
        const int n = bucketStart[static_cast<size_t>(key)];
        bucketStart[static_cast<size_t>(key)] = offset;
        offset += n;
    };
    if (attach) {
        for (int key = 0; key <= maxKey; ++key) place(key);
    } else {
        for (int key = maxKey; key >= 0; --key) place(key);
    }
    for (int k = 0; k < foundCount; ++k) {
        const Source& source = found[static_cast<size_t>(k)];
        out.index[static_cast<size_t>(bucketStart[static_cast<size_t>(source.key)]++)] = source.index;
    }
    out.count = foundCount;
}

// 3. Choose: one pass over the candidates in ranked order with a running best per rule.
// `attach` is the phase of the collection (whether distances were computed).
std::optional<Pick> chooseMove(const BoardTables& t, const SearchTables& s, const RankedSources& sources, bool attach,
                               Rule rule) {
    Pick best;      // Gain: first of top count with least aiAround; Nearest: see below
    Pick firstTop;  // LastJump: first candidate of top count
    Pick lastJump;  // LastJump: last jump of top count
    bool any = false;

    auto consider = [&](const Pick& c) {
        switch (rule) {
            case Rule::Gain:
                if (!any || c.count > best.count || (c.count == best.count && c.aiAround < best.aiAround)) best = c;
                break;
            case Rule::Nearest:
                // The last, in ranked order, of the candidates at the smallest distance: the
                // smallest distance, then the lowest count, then the latest candidate.
                if (!any || c.distance < best.distance || (c.distance == best.distance && c.count <= best.count)) {
                    best = c;
                }
                break;
            case Rule::LastJump:
                if (!any || c.count > firstTop.count) {
                    firstTop = c;
                    lastJump = Pick{};
                }
                if (c.count == firstTop.count && !c.isCopy) lastJump = c;
                break;
        }
        any = true;
    };

    for (int k = 0; k < sources.count; ++k) {
        const int from = sources.index[static_cast<size_t>(k)];
        for (int v : t.ring1[static_cast<size_t>(from)]) {
            const auto at = static_cast<size_t>(v);
            if (s.board[at] != cell::kEmpty) continue;
            consider(Pick{from, v, s.friendsAround[at] + 1, true,
                          attach ? static_cast<int>(s.distance[at]) : LWFindIndexItem::kNoDistance, 0});
        }
        for (int v : t.ring2[static_cast<size_t>(from)]) {
            const auto at = static_cast<size_t>(v);
            if (s.board[at] != cell::kEmpty) continue;
            const int friends = s.friendsAround[at];
            if (friends <= 0) continue;
            consider(Pick{from, v, friends, false, LWFindIndexItem::kNoDistance, s.occupiedAround[at]});
        }
    }
    if (!any) return std::nullopt;
    return rule == Rule::LastJump ? (lastJump.from >= 0 ? lastJump : firstTop) : best;
}

}  // namespace

std::optional<MoveList> GameGridController::findSolution() {
    const BoardTables tables{cells, ring1Table, ring2Table, insideCells};
    const bool attach = shouldAttachPlayer();
    SearchTables search;
    precomputeSearch(tables, attach, search);

    RankedSources sources;
    rankSources(tables, search, attach, sources);
    if (sources.count == 0) {
        if (!lastAIMove) {
            // The computer's first move of the match starts from an empty cell.
            const int start = getBestIndexFromStart();
            if (start >= 0 && start < getCellCount())
                sources.index[static_cast<size_t>(sources.count++)] = static_cast<std::int16_t>(start);
        } else {
            dravolinLog("###### No found solution STOP");
        }
    }
    if (sources.count == 0) return std::nullopt;

    // The choice is made after countStep is raised, so its phase may differ from the
    // collection's.
    const int stepAfter = nextCountStep();
    const bool attachAfter = !(hasHit && stepAfter > 4);
    const Rule rule = !attachAfter ? Rule::Gain : (stepAfter > 9 ? Rule::Nearest : Rule::LastJump);
    const std::optional<Pick> chosen = chooseMove(tables, search, sources, attach, rule);
    if (!chosen) return std::nullopt;

    countStep = stepAfter;
    LWFindIndexItem record = LWFindIndexItem::create(chosen->from, chosen->to, chosen->count);
    record.isCopy = chosen->isCopy;
    lastAIMove = record;
    return moveTo(chosen->from, chosen->to);
}
