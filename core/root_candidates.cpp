#include "core/root_candidates.h"

#include <algorithm>
#include <set>

namespace tarvex {

namespace {

// Cell and side of a move word; collected words carry further fields above them.
constexpr MoveCode ROOT_MOVE_MASK = 0xFFF;

// The image of cell (x, y) under one of the board's symmetries. The last four exchange
// the axes and map only a square board onto itself.
CellIndex imageOf(int symmetry, std::uint32_t x, std::uint32_t y, std::uint32_t xBound, std::uint32_t yBound) {
    const std::uint32_t mirroredX = xBound - 1 - x;
    const std::uint32_t mirroredY = yBound - 1 - y;
    switch (symmetry) {
        case 0: return cellIndexOf(x, y);
        case 1: return cellIndexOf(mirroredX, y);
        case 2: return cellIndexOf(x, mirroredY);
        case 3: return cellIndexOf(mirroredX, mirroredY);
        case 4: return cellIndexOf(y, x);
        case 5: return cellIndexOf(mirroredY, mirroredX);
        case 6: return cellIndexOf(mirroredY, x);
        default: return cellIndexOf(y, mirroredX);
    }
}

// A position up to the board's symmetries: the first player's stones, then the second
// player's (walls included, by their place in the move list), each group in ascending
// cell order, taken under the symmetry that gives the smallest sequence. Positions of
// one search have equally many moves, so the two groups need no separator.
using PositionKey = std::vector<CellIndex>;

PositionKey canonicalPositionKey(const Board& board) {
    const int symmetryCount = board.xBound == board.yBound ? 8 : 4;
    const std::uint64_t firstPlayerStones = (board.moveCount + 1) / 2;
    const auto secondPlayerBegin = static_cast<std::ptrdiff_t>(firstPlayerStones);

    PositionKey best;
    PositionKey key(board.moveCount);
    for (int symmetry = 0; symmetry < symmetryCount; ++symmetry) {
        for (std::uint64_t i = 0; i < board.moveCount; ++i) {
            const CellIndex cell = moveCell(board.moveList[i]);
            // Even list places are the first player's moves, odd ones the second's.
            key[i % 2 == 0 ? i / 2 : firstPlayerStones + i / 2] =
                imageOf(symmetry, cellX(cell), cellY(cell), board.xBound, board.yBound);
        }
        std::sort(key.begin(), key.begin() + secondPlayerBegin);
        std::sort(key.begin() + secondPlayerBegin, key.end());
        if (symmetry == 0 || key < best) best = key;
    }
    return best;
}

// A five on the board after the move (outcome -1) scores SCORE_LIMIT.
constexpr std::int32_t THREAT_SCORE_BASE = SCORE_LIMIT + 1;

// The root side's score of a move from the threat outcome of the side to move after it:
// a forced win or loss counts the plies to it from the root, nothing forced is 0.
std::int32_t scoreOfThreatOutcome(std::int32_t outcome) {
    if (outcome > 0) return outcome - THREAT_SCORE_BASE;
    if (outcome < 0) return outcome + THREAT_SCORE_BASE;
    return 0;
}

}  // namespace

RootCandidate& appendRootCandidate(RootCandidateList& list, MoveCode move) {
    RootCandidate& candidate = list.emplace_back();
    candidate.line.push_back(move);
    return candidate;
}

RootCandidateList::iterator findRootCandidate(RootCandidateList::iterator first, RootCandidateList::iterator last,
                                              MoveCode move) {
    return std::find_if(first, last, [move](const RootCandidate& candidate) {
        return ((candidate.line.front() ^ move) & ROOT_MOVE_MASK) == 0;
    });
}

void sortRootCandidates(RootCandidateList::iterator first, RootCandidateList::iterator last) {
    std::stable_sort(first, last, goesBefore);
}

void prefilterRootCandidates(Board& board, RootCandidateList& list, const FrontEnd* frontEnd) {
    // The front end's learned position database is to refine the candidates scored 0 or
    // less. None can be attached yet, so the threat outcome alone decides.
    static_cast<void>(frontEnd);
    if (list.empty()) return;

    std::set<PositionKey> positionsSeen;
    std::int32_t best = -SCORE_LIMIT;
    for (RootCandidate& candidate : list) {
        const MoveCode move = candidate.line.front();
        board.playMove(move);
        if (!positionsSeen.insert(canonicalPositionKey(board)).second) {
            candidate.duplicate = 1;
            board.retractMove(move);
            continue;
        }
        const std::int32_t outcome = board.ownToMove ? board.threatOutcomeForOwn() : board.threatOutcomeForOpponent();
        candidate.score = scoreOfThreatOutcome(outcome);
        board.retractMove(move);
        best = std::max(best, candidate.score);
    }

    // When every move loses, all stay: the search must still pick the longest defence.
    if (best < 0) return;
    std::erase_if(list, [best](const RootCandidate& candidate) { return scoresBelowBest(best, candidate); });
    std::erase_if(list, isDuplicateCandidate);
}

}  // namespace tarvex
