// The lead searcher's whole search: prepare, deepen, choose the move and hand it, with
// how the expectation changed, to the reporter, which places and answers it.
#include <algorithm>
#include <chrono>
#include <thread>

#include "core/search/search_driver.h"
#include "core/search/search_limits.h"
#include "core/search/search_start.h"
#include "core/search/searcher_pool.h"
#include "core/search/time_budget.h"

namespace tarvex {

namespace {

// Scores beyond these mark a clearly good position, a bad one, and a peak worth
// reporting when the score falls from it by more than SCORE_FALL_REPORTED.
constexpr std::int32_t GOOD_SCORE = 100;
constexpr std::int32_t BAD_SCORE = -50;
constexpr std::int32_t PEAK_SCORE_REPORTED = 150;
constexpr std::int32_t SCORE_FALL_REPORTED = 300;
// Score-change messages need a search that reached at least this iteration.
constexpr std::int32_t SCORE_CHANGE_MIN_DEPTH = 3;

}  // namespace

ScoreChange noteSearchScore(LeadSearcher& lead, std::int32_t score) {
    lead.peakScore = std::max(lead.peakScore, score);
    const std::int32_t peak = lead.peakScore;
    const std::int32_t prior = lead.priorScore;
    lead.priorScore = score;
    if (lead.winAnnounced == 0 && peak > PROVEN_SCORE) lead.winAnnounced = 1;
    if (lead.winAnnounced != 0 && score < PROVEN_SCORE) {
        lead.winAnnounced = 0;
        lead.peakScore = -SCORE_LIMIT;
        return {score < -PROVEN_SCORE ? ":-O " : ":-{ ", peak, score};
    }
    if (prior > GOOD_SCORE && score < BAD_SCORE) {
        lead.peakScore = -SCORE_LIMIT;
        return {":-[ ", prior, score};
    }
    if (peak > PEAK_SCORE_REPORTED && score < 0 && peak - score > SCORE_FALL_REPORTED) {
        lead.peakScore = -SCORE_LIMIT;
        return {":-/ ", peak, score};
    }
    return {};
}

void LeadSearcher::driveSearch() {
    // Nothing learned in one search carries over into the next.
    for (const SearcherPointer& searcher : searcherPool.searchers) searcher->clearHistories();
    lastScore = SCORE_LIMIT;

    Board& own = *board;
    const std::int32_t freeCells = searchLimits.cellCount - static_cast<std::int32_t>(own.moveCount);
    searchLimits.movesRemaining = freeCells > 3 ? freeCells / 2 : 1;
    timeBudget.plan(searchLimits, own.moveCount, own.gameStartMoveCount);
    // A node limit set beside a clock would keep the polling from watching the clock:
    // the plan's maximum becomes a fixed move time, so the clock bounds the search.
    if (reporter != nullptr && reporter->clockGiven() && searchLimits.hasExplicitLimits()
        && searchLimits.fixedMoveMs == 0) {
        searchLimits.fixedMoveMs = std::max(1, timeBudget.maximumMs - STOP_MARGIN_MS);
    }

    if (rootCandidates.empty()) {
        appendRootCandidate(rootCandidates, lastResortMove(own, searchLimits));
    } else {
        deepenSearch();
    }
    while (searchLimits.untilStopped != 0 && searcherPool.stopRequested.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    const RootCandidate& chosen = rootCandidates.front();
    const std::int32_t score = chosen.score;
    const MoveCode move = chosen.line.empty() ? 0 : chosen.line.front();
    lastScore = score;
    const std::uint32_t x = cellX(moveCell(move));
    const std::uint32_t y = cellY(moveCell(move));
    if (x < own.xBound && y < own.yBound) own.lastBestMove = move;
    if (reporter == nullptr) return;

    // The memory of earlier scores is this thread's alone until the reporter ends the
    // search: a new game, which resets it, waits for that.
    ScoreChange change;
    if (iterationDepth >= SCORE_CHANGE_MIN_DEPTH) change = noteSearchScore(*this, score);
    reporter->moveChosen(*this, move, change);
}

}  // namespace tarvex
