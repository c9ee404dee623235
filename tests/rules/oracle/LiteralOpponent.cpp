#include "LiteralOpponent.h"

#include <algorithm>

namespace oracle {

namespace {

// "Taken out of the list in descending order of count, earlier first among equals;
// count <= 0 dropped."
std::vector<LWFindIndexItem> rankDescendingCount(const std::vector<LWFindIndexItem>& in) {
    std::vector<LWFindIndexItem> out;
    for (const auto& r : in) {
        if (r.count > 0) out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
    return out;
}

std::vector<LWFindIndexItem> rankAscendingDistance(const std::vector<LWFindIndexItem>& in) {
    std::vector<LWFindIndexItem> out;
    for (const auto& r : in) {
        if (r.enemyDistance < 1000) out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) { return a.enemyDistance < b.enemyDistance; });
    return out;
}

int countFriend(const GameGridController& grid, int index) {
    int n = 0;
    for (int v : grid.getRound1IncludeFriend(index)) n += v != -1;
    return n;
}

// countAIItem on a trial board, written out here again so the oracle owns every step.
int countAIOnBoard(const GameGridController& grid, int index, const std::vector<int>& board) {
    const int columns = grid.getColumn(), rows = grid.getRow();
    const int row = index / columns, column = index % columns;
    static constexpr int kOffsets[6][2] = {{-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}};
    int n = 0;
    for (const auto& o : kOffsets) {
        const int r = row + o[0], c = column + o[1];
        if (r < 0 || r >= rows || c < 0 || c >= columns) continue;
        if (board[static_cast<size_t>(r * columns + c)] == 1) ++n;
    }
    return n;
}

}  // namespace

bool shouldAttachPlayer(const GameGridController& grid, int countStep) { return !(grid.hasHit && countStep > 4); }

float calculateClosestDistanceToEnemyFromIndex(const GameGridController& grid, int index) {
    float best = 1000.0f;
    for (int j = 0; j < grid.getCellCount(); ++j) {
        if (grid.getValueAtIndex(j) == 2) {
            const float d = grid.calculateDistance(index, j);
            if (d < best) best = d;
        }
    }
    return best;
}

int getBestCountEarnFromIndex(const GameGridController& grid, int index) {
    int best = 0;
    for (int v : grid.getRound1(index)) {
        if (v != -1) best = std::max(best, countFriend(grid, v) + 1);
    }
    for (int v : grid.getRound2(index)) {
        if (v != -1) best = std::max(best, countFriend(grid, v));
    }
    return best;
}

std::vector<LWFindIndexItem> collectBestSourceIndex(const GameGridController& grid) {
    const bool attach = shouldAttachPlayer(grid, grid.countStep);
    std::vector<LWFindIndexItem> records;
    for (int i = 0; i < grid.getCellCount(); ++i) {
        if (grid.getValueAtIndex(i) != 1) continue;
        const int e = getBestCountEarnFromIndex(grid, i);
        if (e > 0) {
            LWFindIndexItem r = LWFindIndexItem::create(i, i, e);
            if (attach) r.enemyDistance = static_cast<int>(calculateClosestDistanceToEnemyFromIndex(grid, i));
            records.push_back(r);
        }
    }
    return attach ? rankAscendingDistance(records) : rankDescendingCount(records);
}

std::vector<LWFindIndexItem> collectBestTargetIndexFromIndex(const GameGridController& grid, int source) {
    const bool attach = shouldAttachPlayer(grid, grid.countStep);
    std::vector<LWFindIndexItem> list;
    for (int v : grid.getRound1(source)) {
        if (v == -1) continue;
        LWFindIndexItem r = LWFindIndexItem::create(source, v, countFriend(grid, v) + 1);
        r.isCopy = true;
        if (attach) r.enemyDistance = static_cast<int>(calculateClosestDistanceToEnemyFromIndex(grid, v));
        list.push_back(r);
    }
    for (int v : grid.getRound2(source)) {
        if (v == -1) continue;
        const int f = countFriend(grid, v);
        if (f <= 0) continue;
        LWFindIndexItem r = LWFindIndexItem::create(source, v, f);
        r.isCopy = false;
        std::vector<int> trial = grid.getCells();
        for (const LWItem& item : grid.moveTo(source, v)) trial[static_cast<size_t>(item.index)] = item.value;
        r.aiAround = countAIOnBoard(grid, v, trial);
        list.push_back(r);
    }
    return list;
}

std::vector<LWFindIndexItem> findBestIndesesAndCount(const GameGridController& grid, int source) {
    return rankDescendingCount(collectBestTargetIndexFromIndex(grid, source));
}

int getBestIndexFromStart(const GameGridController& grid) {
    const int n = grid.getRow(), h = n / 2;
    const int cellsToTry[5][2] = {{h + 1, 0}, {h, n - 1}, {0, h + 1}, {n - 1, h}, {n - 1, 0}};
    const int first = cellsToTry[0][0] * grid.getColumn() + cellsToTry[0][1];
    if (!grid.lastPlayerMove) return first;
    const int s = grid.lastPlayerMove->toIndex;
    int taken = -1;
    float largest = 0.0f;
    for (const auto& c : cellsToTry) {
        const int index = grid.getIndex(c[0], c[1]);
        if (index == -1) continue;
        const float d = grid.calculateDistance(index, s);
        if (d > largest) {
            largest = d;
            taken = index;
        }
    }
    return taken == -1 ? first : taken;
}

Outcome literalFindSolution(const GameGridController& grid) {
    Outcome out;
    out.countStep = grid.countStep;
    out.lastAIMove = grid.lastAIMove;

    // 1-3
    std::vector<LWFindIndexItem> sources = collectBestSourceIndex(grid);
    if (sources.empty()) {
        if (grid.lastAIMove) {
            out.logged = true;
        } else {
            const int g = getBestIndexFromStart(grid);
            sources.push_back(LWFindIndexItem::create(g, g, 1));
        }
    }
    if (sources.empty()) return out;

    // 4
    std::vector<LWFindIndexItem> candidates;
    for (const auto& s : sources) {
        const auto targets = findBestIndesesAndCount(grid, s.fromIndex);
        candidates.insert(candidates.end(), targets.begin(), targets.end());
    }
    if (candidates.empty()) return out;

    // 5
    const std::vector<LWFindIndexItem> ranked = rankDescendingCount(candidates);
    if (ranked.empty()) return out;

    // 6
    const int step = grid.countStep + 1;

    // 7
    const bool attach = shouldAttachPlayer(grid, step);
    LWFindIndexItem best = ranked[0];
    for (size_t k = 1; k < ranked.size(); ++k) {
        const LWFindIndexItem& r = ranked[k];
        if (!attach) {
            if (r.count >= best.count && r.aiAround < best.aiAround) best = r;
        } else if (step > 9) {
            if (r.enemyDistance <= best.enemyDistance) best = r;
        } else {
            if (r.count >= best.count && !r.isCopy) best = r;
        }
    }

    // 8-9
    LWFindIndexItem record = LWFindIndexItem::create(best.fromIndex, best.toIndex, best.count);
    record.isCopy = best.isCopy;
    out.lastAIMove = record;
    out.countStep = step;
    out.list = grid.moveTo(best.fromIndex, best.toIndex);
    return out;
}

}  // namespace oracle
