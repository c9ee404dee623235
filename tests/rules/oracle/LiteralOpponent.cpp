#include "LiteralOpponent.h"

#include <algorithm>
#include <vector>

namespace oracle {

namespace {

// The ranking of the choice: highest count first, the earlier of equal counts first, and
// entries with a count of 0 or less dropped.
std::vector<LWFindIndexItem> rankDescendingCount(const std::vector<LWFindIndexItem>& in) {
    std::vector<LWFindIndexItem> out;
    for (const auto& r : in) {
        if (r.count > 0) out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.count > b.count; });
    return out;
}

}  // namespace

Outcome literalFindSolution(const GameGridController& grid) {
    Outcome out;
    out.countStep = grid.countStep;
    out.lastAIMove = grid.lastAIMove;

    // 1-3: the ranked sources, or the start cell of the computer's first move.
    std::vector<LWFindIndexItem> sources = grid.collectBestSourceIndex();
    if (sources.empty()) {
        if (grid.lastAIMove) {
            out.logged = true;
        } else {
            const int g = grid.getBestIndexFromStart();
            sources.push_back(LWFindIndexItem::create(g, g, 1));
        }
    }
    if (sources.empty()) return out;

    // 4: every source's ranked targets, in the order of the sources.
    std::vector<LWFindIndexItem> candidates;
    for (const auto& s : sources) {
        const auto targets = grid.findBestIndesesAndCount(s.fromIndex);
        candidates.insert(candidates.end(), targets.begin(), targets.end());
    }
    if (candidates.empty()) return out;

    // 5
    const std::vector<LWFindIndexItem> ranked = rankDescendingCount(candidates);
    if (ranked.empty()) return out;

    // 6: the choice below sees the phase of the raised count.
    GameGridController after = grid;
    after.countStep = grid.countStep + 1;
    const int step = after.countStep;

    // 7
    const bool attach = after.shouldAttachPlayer();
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
