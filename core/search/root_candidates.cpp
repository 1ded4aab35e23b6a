#include "core/search/root_candidates.h"

#include <algorithm>
#include <set>
#include <span>

#include "core/database/position_database.h"

namespace tarvex {

namespace {

// Cell and side of a move word; collected words carry further fields above them.
constexpr MoveCode ROOT_MOVE_MASK = 0xFFF;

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

void prefilterRootCandidates(Board& board, RootCandidateList& list, const PositionDatabase* learned) {
    if (list.empty()) return;

    // Positions up to the board's symmetries, by their canonical database keys.
    std::set<DatabaseRecord, decltype(&recordKeyLess)> positionsSeen(recordKeyLess);
    std::int32_t best = -SCORE_LIMIT;
    for (RootCandidate& candidate : list) {
        const MoveCode move = candidate.line.front();
        board.playMove(move);
        const auto [seen, isNew] = positionsSeen.insert(
            makeDatabaseRecord(std::span(board.moveList, board.moveCount), board.xBound, board.yBound));
        if (!isNew) {
            candidate.duplicate = 1;
            board.retractMove(move);
            continue;
        }
        const std::int32_t outcome = board.ownToMove ? board.threatOutcomeForOwn() : board.threatOutcomeForOpponent();
        candidate.score = scoreOfThreatOutcome(outcome);
        // What was learned of the position bounds a move not already won: the stored
        // score is the view of the side to move after the move, its negation the move's.
        if (candidate.score <= 0 && learned != nullptr) {
            const DatabaseValue stored = learned->lookup(*seen);
            if (stored.label == DATABASE_LABEL_LOSS) {
                candidate.score = std::min(candidate.score, -std::int32_t {stored.score});
            } else if (stored.label == DATABASE_LABEL_WIN) {
                candidate.score = std::max(candidate.score, -std::int32_t {stored.score});
            }
        }
        board.retractMove(move);
        best = std::max(best, candidate.score);
    }

    // When every move loses, all stay: the search must still pick the longest defence.
    if (best < 0) return;
    std::erase_if(list, [best](const RootCandidate& candidate) { return scoresBelowBest(best, candidate); });
    std::erase_if(list, isDuplicateCandidate);
}

}  // namespace tarvex
