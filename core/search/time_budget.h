// The time plan of a search and the limit polling that enforces it.
//
// Before a search, TimeBudget::plan turns the clock of the search limits into an optimum
// thinking time, which iterative deepening weighs after every finished depth, and a
// maximum, which LeadSearcher::pollLimits enforces while a depth is searched. The plan
// spreads the clock over the moves still to come, weighting each move by an importance
// curve that falls with the move number and is raised for the first moves of a game.
#pragma once

#include <cstdint>

#include "core/search/search_limits.h"

namespace tarvex {

constexpr std::int32_t DEFAULT_MOVES_TO_GO = 50;  // horizon when the limits name none
constexpr std::int32_t MIN_MOVE_OVERHEAD_MS = 10;
constexpr double IMPORTANCE_MIDPOINT_PLY = 64.5;
constexpr double IMPORTANCE_SPREAD_FACTOR = 0.14598540145985403;  // 1 / 6.85
constexpr double IMPORTANCE_EXPONENT = -0.171;
constexpr double PEAK_SHARE_RATIO = 7.3;     // the maximum may take this many times the move's own share
constexpr double BORROW_SHARE_RATIO = 0.34;  // and at least this part of the later moves' time
constexpr std::uint64_t GAME_START_BOOST_MOVES = 4;
constexpr double GAME_START_BOOST_DIVISOR = 7;
// The lead searcher's nodes between two polls of the limits.
constexpr std::int32_t LIMIT_CHECK_INTERVAL = 1024;
// The polling stops this long before the maximum, to leave time for the answer.
constexpr std::int32_t STOP_MARGIN_MS = 10;

// The weight of move number `moveNumber` in the plan; always positive.
double moveImportance(std::uint64_t moveNumber);

struct TimeBudget {
    std::int64_t startMs = 0;    // steady clock when the search's clock started
    std::int32_t optimumMs = 0;  // planned thinking time
    std::int32_t maximumMs = 0;  // thinking-time bound of a search without explicit limits

    // Both times come out between 1 and the smaller of the turn limit and the time
    // left, whatever the clock, increment and margin values are.
    void plan(const SearchLimits& limits, std::uint64_t moveNumber, std::uint64_t gameStartMoveCount);

    // Milliseconds since startMs, as a signed 32-bit difference.
    std::int32_t elapsedMs() const;
};

// The running search's plan; swap2's balancing search plans into a budget of its own.
extern TimeBudget timeBudget;

}  // namespace tarvex
