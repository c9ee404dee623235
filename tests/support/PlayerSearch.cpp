/*
 * Picks a player move by playing out candidates, and finds the arrow keys that bring the cursor
 * from one cell to another. choosePlayerMove reads the shared grid and hands each candidate to
 * scorePlayerMove, which plays it on a copy; arrowKeysBetween works apart from both, on the
 * layer's own cursor steps.
 */
#include "PlayerSearch.h"

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "DebugLog.h"
#include "Layers/MainGameLayer.h"
#include "dv/Base.h"
#include "dv/Event.h"

namespace testsupport {

std::optional<int> scorePlayerMove(const GameGridController& start, PlayerMove move) {
    GameGridController grid = start;
    int gained = 0;
    auto cells = grid.processPlayerMoveTo(move.from, move.to, gained);
    if (!cells) return std::nullopt;
    grid.updatePlayerHit(*cells);
    PieceCounts counts = grid.countItems();
    int code = grid.checkUseWinWithCount(counts);
    // A negative code means the match goes on, so only then does the computer answer.
    if (code < 0) {
        grid.playComputerTurn();
        counts = grid.countItems();
        code = grid.checkAIWinWithCount(counts);
    }
    int score = counts[2] - counts[1];
    // The 10000 puts match results ahead of piece counts: 30 against 20 scores 10, or 10010 with a
    // win. A draw costs as much as a loss.
    if (code == result::kPlayerWins) score += 10000;
    if (code == result::kComputerWins || code == result::kDraw) score -= 10000;
    return score;
}

std::optional<PlayerMove> choosePlayerMove(bool toWin) {
    const GameGridController& grid = *GameGridController::getInstance();
    setDebugLogSink([](const std::string&) {});  // the search's own "no solution" lines
    std::optional<PlayerMove> best;
    int bestScore = 0;
    for (int from = 0; from < grid.getCellCount(); ++from) {
        if (grid.getValueAtIndex(from) != cell::kPlayer) continue;
        std::vector<int> targets;
        for (int t : grid.getRound1(from)) targets.push_back(t);
        for (int t : grid.getRound2(from)) targets.push_back(t);
        for (int to : targets) {
            if (to < 0) continue;
            auto score = scorePlayerMove(grid, {from, to});
            if (!score) continue;
            // To lose, the sign flips: a lost match at -9990 becomes 9990. On equal values the
            // first move found stays.
            const int value = toWin ? *score : -*score;
            if (!best || value > bestScore) {
                best = PlayerMove{from, to};
                bestScore = value;
            }
        }
    }
    // From here the rules core logs to the engine, whatever sink was set before the call.
    setDebugLogSink([](const std::string& line) { dv::log("%s", line.c_str()); });
    return best;
}

}  // namespace testsupport

namespace testsupport {

// Breadth-first search, so the path has the fewest key presses. The result is empty both when from
// equals to and when to cannot be reached.
std::vector<int> arrowKeysBetween(const MainGameLayer& layer, int from, int to) {
    const int arrows[] = {dv::KeyCode::LEFT, dv::KeyCode::RIGHT, dv::KeyCode::UP, dv::KeyCode::DOWN};
    std::map<int, std::pair<int, int>> cameFrom;  // cell -> (previous cell, key)
    std::deque<int> queue{from};
    cameFrom[from] = {-1, 0};
    while (!queue.empty() && cameFrom.count(to) == 0) {
        const int at = queue.front();
        queue.pop_front();
        for (int key : arrows) {
            const int next = layer.cursorStep(at, key);
            if (next < 0 || cameFrom.count(next) != 0) continue;
            cameFrom[next] = {at, key};
            queue.push_back(next);
        }
    }
    std::vector<int> keys;
    if (cameFrom.count(to) == 0) return keys;
    // Walks back from the target, putting each key in front to restore pressing order.
    for (int at = to; at != from; at = cameFrom[at].first) keys.insert(keys.begin(), cameFrom[at].second);
    return keys;
}

}  // namespace testsupport
