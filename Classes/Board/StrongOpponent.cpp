/*
 * Picks a move by searching ahead on a private copy of the board, and lets either side use it or
 * the standard choice. The root loop deepens one ply at a time; for each root move it calls make,
 * negamax on the reply, then unmake, so one board and one undo stack serve the whole search. Move
 * listing charges a work counter, and once the budget is passed an abort flag unwinds the
 * recursion and the unfinished depth is dropped. Piece values are 1 and 2, so 3 minus a side is
 * its opponent.
 */
#include "StrongOpponent.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int kWin = 1000000;  // beyond any material; minus the plies to get there
// Row and column steps to the cells one ring away. Each step's opposite is in its table too, here
// and in kRing2, so neighbourhood is mutual and generate can start from a target and look up its
// sources.
constexpr std::array<std::array<int, 2>, 6> kRing1 = {{{-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}}};
constexpr std::array<std::array<int, 2>, 12> kRing2 = {
    {{-2, 0}, {-2, 1}, {-2, 2}, {-1, -1}, {-1, 2}, {0, -2}, {0, 2}, {1, 1}, {1, -2}, {2, 0}, {2, -1}, {2, -2}}};

struct Move {
    std::int16_t from = -1;
    std::int16_t to = -1;
    bool copy = false;
    // A converted piece counts twice, gained by one side and lost by the other: a copy that
    // converts 2 swings 1 + 2 * 2 = 5, a jump that converts 2 swings 4.
    std::int8_t swing = 0;  // change of the mover's material lead
};

// One search over a copy of the board: cell values, the inside cells' neighbours inside the
// hexagon, and the piece counts kept up to date as moves are made and taken back.
class Search {
public:
    // The grid is read only here, so later changes to it do not reach the search. There is one
    // move list for each ply up to maxDepth, and a negative maxDepth counts as 0.
    Search(const GameGridController& grid, int maxDepth, long maxWork)
        : moves_(static_cast<size_t>(std::max(maxDepth, 0)) + 1), maxWork_(maxWork) {
        const int columns = grid.getColumn();
        const int rows = grid.getRow();
        const auto& cells = grid.getCells();
        values_.assign(cells.begin(), cells.end());
        ring1_.resize(cells.size());
        ring2_.resize(cells.size());
        // Rows and columns are tested separately because a flat index alone would let a step past
        // the last column land in the next row.
        auto insideAt = [&](int r, int c) {
            return r >= 0 && r < rows && c >= 0 && c < columns && cells[static_cast<size_t>(r * columns + c)] != -1;
        };
        for (int index = 0; index < static_cast<int>(cells.size()); ++index) {
            if (cells[static_cast<size_t>(index)] == cell::kOutside) continue;
            inside_.push_back(static_cast<std::int16_t>(index));
            const int r = index / columns;
            const int c = index % columns;
            for (const auto& [dr, dc] : kRing1) {
                if (insideAt(r + dr, c + dc))
                    ring1_[static_cast<size_t>(index)].push_back(
                        static_cast<std::int16_t>((r + dr) * columns + c + dc));
            }
            for (const auto& [dr, dc] : kRing2) {
                if (insideAt(r + dr, c + dc))
                    ring2_[static_cast<size_t>(index)].push_back(
                        static_cast<std::int16_t>((r + dr) * columns + c + dc));
            }
            const int value = cells[static_cast<size_t>(index)];
            if (value == cell::kComputer || value == cell::kPlayer) ++pieces_[value];
        }
    }

    int pieces(int side) const { return pieces_[side]; }
    long nodes() const { return nodes_; }
    bool aborted() const { return aborted_; }

    // Every move of `side`, best first by its immediate swing (copies before jumps).
    void generate(int side, std::vector<Move>& out) {
        // Each listing costs one board of inside cells, however many moves it finds.
        work_ += static_cast<long>(inside_.size());
        out.clear();
        const int other = 3 - side;
        bool quietJumps = false;
        for (const std::int16_t to : inside_) {
            if (values_[static_cast<size_t>(to)] != cell::kEmpty) continue;
            int converted = 0;
            int copySource = -1;
            for (const std::int16_t n : ring1_[static_cast<size_t>(to)]) {
                const int value = values_[static_cast<size_t>(n)];
                if (value == other) ++converted;
                // The first neighbour found stands for all copies to this target, since the board
                // afterwards is the same whichever piece makes them.
                if (value == side && copySource < 0) copySource = n;
            }
            if (copySource >= 0) {
                out.push_back(
                    {static_cast<std::int16_t>(copySource), to, true, static_cast<std::int8_t>(1 + 2 * converted)});
            }
            // A jump here would convert nothing, so it is only noted as possible; the second pass
            // lists such jumps if nothing else turns up.
            if (converted == 0) {
                quietJumps = quietJumps || hasPieceInRing2(to, side);
                continue;
            }
            for (const std::int16_t from : ring2_[static_cast<size_t>(to)]) {
                if (values_[static_cast<size_t>(from)] == side) {
                    out.push_back({from, to, false, static_cast<std::int8_t>(2 * converted)});
                }
            }
        }
        if (out.empty() && quietJumps) {
            // Jumps that convert nothing only matter where nothing else can be played.
            for (const std::int16_t to : inside_) {
                if (values_[static_cast<size_t>(to)] != cell::kEmpty) continue;
                for (const std::int16_t from : ring2_[static_cast<size_t>(to)]) {
                    if (values_[static_cast<size_t>(from)] == side) out.push_back({from, to, false, 0});
                }
            }
        }
        // The stable sort leaves equal moves in board order, which keeps the search repeatable.
        std::stable_sort(out.begin(), out.end(), [](const Move& a, const Move& b) {
            return a.swing != b.swing ? a.swing > b.swing : a.copy && !b.copy;
        });
    }

    // The value of the position for `side` to move, searched `depth` plies deep.
    int negamax(int side, int depth, int alpha, int beta, int ply) {
        ++nodes_;
        // The budget is tested on entry, so the last listing may overrun it. The 0 returned after
        // an abort is no score, and callers must check the flag before using it.
        if (work_ > maxWork_) aborted_ = true;
        if (aborted_) return 0;
        const int other = 3 - side;
        if (depth == 0) return pieces_[side] - pieces_[other];
        if (depth == 1) {
            // One ply from the horizon the best move is the one of the largest swing.
            const int swing = bestSwing(side);
            // A swing of -1 means no move, so the match ends here. Otherwise a lead of 3 and a
            // best swing of 5 give 8, without making the move.
            return swing < 0 ? endScore(side, ply) : pieces_[side] - pieces_[other] + swing;
        }
        // One list per ply, made up front: a deeper ply must not move a shallower one's.
        std::vector<Move>& moves = moves_[static_cast<size_t>(ply)];
        generate(side, moves);
        if (moves.empty()) return endScore(side, ply);
        // Lower than any real score, so the first move searched always replaces it.
        int best = -kWin * 2;
        for (size_t i = 0; i < moves.size(); ++i) {
            const Move move = moves[i];  // the list is reused by deeper plies' siblings
            const size_t mark = make(move, side);
            // The reply is scored from the other side's view, so the result is negated and the
            // window is negated and swapped.
            const int score = -negamax(other, depth - 1, -beta, -alpha, ply + 1);
            // Undone before the abort test, so the board is restored even when the search stops
            // halfway.
            unmake(mark);
            if (aborted_) return 0;
            best = std::max(best, score);
            alpha = std::max(alpha, score);
            // The other side already has a line that holds this one to beta, so the remaining
            // moves cannot change the choice.
            if (alpha >= beta) break;
        }
        return best;
    }

    // The match is over with `side` to move and no move: the side with more pieces wins.
    int endScore(int side, int ply) const {
        // A win found at ply 3 scores 999997 and one at ply 5 scores 999995, so the sooner one is
        // preferred; losses mirror this, and equal piece counts give 0.
        const int lead = pieces_[side] - pieces_[3 - side];
        if (lead > 0) return kWin - ply;
        if (lead < 0) return -(kWin - ply);
        return 0;
    }

    // Plays a move and returns the undo stack's height before it. Pass that mark to unmake,
    // innermost move first.
    size_t make(const Move& move, int side) {
        const size_t mark = undo_.size();
        const int other = 3 - side;
        set(move.to, side);
        if (!move.copy) set(move.from, cell::kEmpty);
        for (const std::int16_t n : ring1_[static_cast<size_t>(move.to)]) {
            if (values_[static_cast<size_t>(n)] == other) set(n, side);
        }
        return mark;
    }

    // Restores old values newest first, through write rather than set, so the piece counts follow
    // and no new undo entries appear.
    void unmake(size_t mark) {
        while (undo_.size() > mark) {
            const auto [index, value] = undo_.back();
            undo_.pop_back();
            write(index, value);
        }
    }

private:
    // The largest swing of any move of `side`, or -1 when it has none (generate's moves,
    // counted without being listed).
    int bestSwing(int side) {
        work_ += static_cast<long>(inside_.size());
        const int other = 3 - side;
        int best = -1;
        for (const std::int16_t to : inside_) {
            if (values_[static_cast<size_t>(to)] != cell::kEmpty) continue;
            int converted = 0;
            bool copy = false;
            for (const std::int16_t n : ring1_[static_cast<size_t>(to)]) {
                const int value = values_[static_cast<size_t>(n)];
                converted += value == other ? 1 : 0;
                copy = copy || value == side;
            }
            const int swing = copy ? 1 + 2 * converted : 2 * converted;
            // The ring-2 scan runs only when the swing would raise the best. A jump converting
            // nothing has swing 0, which still beats -1 and so counts as a move.
            if (swing > best && (copy || hasPieceInRing2(to, side))) best = swing;
        }
        return best;
    }

    bool hasPieceInRing2(int to, int side) const {
        for (const std::int16_t from : ring2_[static_cast<size_t>(to)]) {
            if (values_[static_cast<size_t>(from)] == side) return true;
        }
        return false;
    }

    void set(int index, int value) {
        undo_.push_back({static_cast<std::int16_t>(index), values_[static_cast<size_t>(index)]});
        write(index, value);
    }

    // Every change to the board goes through here, which keeps pieces_ in step with values_.
    void write(int index, int value) {
        const int old = values_[static_cast<size_t>(index)];
        if (old == cell::kComputer || old == cell::kPlayer) --pieces_[old];
        if (value == cell::kComputer || value == cell::kPlayer) ++pieces_[value];
        values_[static_cast<size_t>(index)] = static_cast<std::int8_t>(value);
    }

    struct Change {
        std::int16_t index;
        std::int8_t value;
    };

    std::vector<std::int8_t> values_;
    std::vector<std::vector<std::int16_t>> ring1_;
    std::vector<std::vector<std::int16_t>> ring2_;
    std::vector<std::int16_t> inside_;
    // Indexed by piece value; slot 0 is not used.
    std::array<int, 3> pieces_{};
    std::vector<std::vector<Move>> moves_;
    // Old values of the changed cells, across all moves now made and not yet taken back.
    std::vector<Change> undo_;
    long nodes_ = 0;
    long work_ = 0;
    long maxWork_ = 0;
    // Never cleared, so one Search object serves one budget.
    bool aborted_ = false;
};

}  // namespace

std::optional<StrongMove> searchStrongMove(const GameGridController& grid, int side, const StrongSearchLimits& limits) {
    if (side != cell::kComputer && side != cell::kPlayer) return std::nullopt;
    Search search(grid, limits.maxDepth, limits.maxWork);
    if (search.pieces(side) == 0) return std::nullopt;
    std::vector<Move> rootMoves;
    search.generate(side, rootMoves);
    if (rootMoves.empty()) return std::nullopt;

    // The move of largest swing stands as the answer, with depth 0, in case the budget runs out
    // before depth 1 is finished.
    StrongMove answer;
    answer.fromIndex = rootMoves.front().from;
    answer.toIndex = rootMoves.front().to;
    answer.isCopy = rootMoves.front().copy;
    // A single legal move is returned without searching, leaving depth and score at 0.
    if (rootMoves.size() > 1) {
        for (int depth = 1; depth <= limits.maxDepth; ++depth) {
            int alpha = -kWin * 2;
            size_t bestAt = 0;
            for (size_t i = 0; i < rootMoves.size(); ++i) {
                const size_t mark = search.make(rootMoves[i], side);
                const int score = -search.negamax(3 - side, depth - 1, -kWin * 2, -alpha, 1);
                search.unmake(mark);
                if (search.aborted()) break;
                // Strictly greater, because a move cut off against alpha only reports a bound; on
                // a tie the earlier move stays.
                if (score > alpha) {
                    alpha = score;
                    bestAt = i;
                }
            }
            if (search.aborted()) break;
            // The best move leads the next, deeper iteration.
            std::rotate(rootMoves.begin(), rootMoves.begin() + static_cast<long>(bestAt),
                        rootMoves.begin() + static_cast<long>(bestAt) + 1);
            // The rotation moved only the best move: with bestAt 2, a b c d became c a b d, so the
            // others keep their order.
            answer.fromIndex = rootMoves.front().from;
            answer.toIndex = rootMoves.front().to;
            answer.isCopy = rootMoves.front().copy;
            answer.depth = depth;
            answer.score = alpha;
            // Scores this large come only from endScore, so the match's end was reached and deeper
            // search is skipped.
            if (alpha >= kWin - 1000 || alpha <= -(kWin - 1000)) break;  // the end is in sight
        }
    }
    answer.nodes = search.nodes();
    return answer;
}

std::optional<MoveList> playStrongComputerTurn(GameGridController& grid, const StrongSearchLimits& limits) {
    if (!grid.lastAIMove) return grid.playComputerTurn();
    const std::optional<StrongMove> best = searchStrongMove(grid, cell::kComputer, limits);
    if (!best) return std::nullopt;
    MoveList list = grid.moveTo(best->fromIndex, best->toIndex);
    if (list.empty()) return std::nullopt;
    // Counted as findSolution counts: a copy converting 3 pieces records 4, a jump converting 3
    // records 3.
    int gained = 0;
    for (const LWItem& item : list) gained += item.value == cell::kComputer ? 1 : 0;
    if (!best->isCopy) gained -= 1;  // the target only moved there
    LWFindIndexItem record = LWFindIndexItem::create(best->fromIndex, best->toIndex, gained);
    record.isCopy = best->isCopy;
    // Set only once the move has gone through, so the null returns above leave countStep and
    // lastAIMove as they were.
    grid.countStep = grid.nextCountStep();
    grid.lastAIMove = record;
    grid.updatePlayerHit(list);
    return list;
}

std::optional<LWFindIndexItem> findSolutionForPlayer(const GameGridController& grid, int playerMovesMade) {
    if (!grid.lastPlayerMove) return std::nullopt;
    // Works on a copy, so the turn played below leaves the caller's grid alone.
    GameGridController swapped = grid;
    for (int index = 0; index < swapped.getCellCount(); ++index) {
        const int value = grid.getValueAtIndex(index);
        if (value == cell::kComputer || value == cell::kPlayer) swapped.setValueAtIndex(index, 3 - value);
    }
    // The last moves trade places along with the pieces, so the player's own last move is what the
    // standard search sees as the mover's.
    swapped.lastAIMove = grid.lastPlayerMove;
    swapped.lastPlayerMove = grid.lastAIMove;
    swapped.countStep = playerMovesMade;
    if (!swapped.playComputerTurn()) return std::nullopt;
    // playComputerTurn leaves its choice in lastAIMove; the indices need no mapping back, because
    // only the piece values were swapped.
    return swapped.lastAIMove;
}
