#include "core/search/time_budget.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/search/searcher_pool.h"

namespace tarvex {

constinit TimeBudget timeBudget;

double moveImportance(std::uint64_t moveNumber) {
    const double spread = (static_cast<double>(moveNumber) - IMPORTANCE_MIDPOINT_PLY) * IMPORTANCE_SPREAD_FACTOR;
    // The smallest normal double keeps the weight positive where the curve underflows.
    return std::pow(1 + std::exp(spread), IMPORTANCE_EXPONENT) + DBL_MIN;
}

std::int32_t TimeBudget::elapsedMs() const { return static_cast<std::int32_t>(steadyClockMs() - startMs); }

// The clock left after move i - 1 of the horizon is worked out in 64 bits: with a large
// increment or clock its sum over the horizon passes the 32-bit range. The times taken
// from it are capped by the available time, which is a 32-bit value.
void TimeBudget::plan(const SearchLimits& limits, std::uint64_t moveNumber, std::uint64_t gameStartMoveCount) {
    startMs = limits.startMs;
    const std::int32_t available = std::min(limits.turnLimitMs, limits.timeLeftMs);
    if (available <= 0) {
        optimumMs = maximumMs = 1;
        return;
    }
    optimumMs = maximumMs = available;
    if (available == 1) return;

    const std::int64_t horizon = limits.movesRemaining > 0 ? limits.movesRemaining : DEFAULT_MOVES_TO_GO;
    const std::int64_t overhead = std::max(limits.safetyMarginMs, MIN_MOVE_OVERHEAD_MS);

    double own = moveImportance(moveNumber);
    if (moveNumber < gameStartMoveCount + GAME_START_BOOST_MOVES) {
        own *= 1 + static_cast<double>(gameStartMoveCount + GAME_START_BOOST_MOVES - moveNumber)
                       / GAME_START_BOOST_DIVISOR;
    }

    double others = 0;  // importance of the later moves of this side within the horizon so far
    for (std::int64_t i = 1; i <= horizon; ++i) {
        const std::int64_t remaining =
            std::max<std::int64_t>(0, limits.timeLeftMs - 2 * overhead + (i - 1) * (limits.incrementMs - overhead));
        std::int64_t optimum = remaining + 1;
        std::int64_t maximum = remaining + 1;
        if (i > 1) {
            others += moveImportance(moveNumber + 2 * static_cast<std::uint64_t>(i - 1));
            const double ownShare = own / (own + others);
            const double peakShare = std::min((BORROW_SHARE_RATIO * others + own) / (others + own),
                                              PEAK_SHARE_RATIO * own / (others + PEAK_SHARE_RATIO * own));
            optimum = static_cast<std::int64_t>(ownShare * static_cast<double>(remaining)) + 1;
            maximum = static_cast<std::int64_t>(peakShare * static_cast<double>(remaining)) + 1;
        }
        optimumMs = static_cast<std::int32_t>(std::min<std::int64_t>(optimumMs, optimum));
        maximumMs = static_cast<std::int32_t>(std::min<std::int64_t>(maximumMs, maximum));
    }
}

// Runs every LIMIT_CHECK_INTERVAL nodes of the lead searcher (more often under a small
// node limit), so a node budget is overshot by at most one interval.
void LeadSearcher::pollLimits() {
    const std::uint64_t nodeLimit = searchLimits.nodeLimit;
    nodesUntilPoll = nodeLimit == 0
                         ? LIMIT_CHECK_INTERVAL
                         : static_cast<std::int32_t>(std::min<std::uint64_t>(LIMIT_CHECK_INTERVAL, nodeLimit / 1024));
    const std::int32_t elapsed = timeBudget.elapsedMs();

    if (!searchLimits.hasExplicitLimits()) {
        if (elapsed > timeBudget.maximumMs - STOP_MARGIN_MS) searcherPool.stopRequested.exchange(1);
        return;
    }
    // With an explicit limit the search runs to it; the clock plan does not apply.
    if (searchLimits.fixedMoveMs != 0 && elapsed >= searchLimits.fixedMoveMs) {
        searcherPool.stopRequested.exchange(1);
    } else if (nodeLimit != 0) {
        std::uint64_t nodes = 0;
        for (const SearcherPointer& searcher : searcherPool.searchers) nodes += searcher->board->nodeCount;
        if (nodes >= nodeLimit) searcherPool.stopRequested.exchange(1);
    }
}

}  // namespace tarvex
