// The limits of one search: which root moves it may play, its clock and its depth and
// node budgets. The caller of SearcherPool::beginSearch fills its own copy; the search
// reads only the global `searchLimits`, which beginSearch overwrites.
#pragma once

#include <cstdint>
#include <vector>

#include "core/board/board.h"

namespace tarvex {

struct SearchLimits {
    // When non-empty, only root moves equal to an entry in cell and side bits.
    std::vector<MoveCode> allowedMoves;
    // Root moves on these cells are not searched (the front end's block list).
    std::vector<CellIndex> blockedCells;
    std::int32_t timeLeftMs = 0;      // on the engine's clock
    std::int32_t incrementMs = 0;     // added to the clock per move
    std::int32_t movesRemaining = 0;  // the moves the clock must last; set by the search itself
    std::int32_t depthLimit = 0;      // deepest iteration; 0: none
    std::int32_t fixedMoveMs = 0;     // fixed thinking time; 0: none
    std::int32_t turnLimitMs = 0;     // allowed for this move
    std::int32_t safetyMarginMs = 0;  // per-move reserve of the time plan
    std::int32_t cellCount = 0;       // width times height of the board
    std::uint64_t nodeLimit = 0;      // 0: none
    std::int32_t winDistanceLimit = 0;  // stop once a win within this many plies is proven; 0: none
    std::int32_t untilStopped = 0;      // a finished search waits for a stop request before it answers
    std::int64_t startMs = 0;           // steadyClockMs() when the caller built the limits

    // A limit other than the clock: the search then runs to it rather than to its time plan.
    bool hasExplicitLimits() const {
        return fixedMoveMs != 0 || depthLimit != 0 || nodeLimit != 0 || winDistanceLimit != 0 || untilStopped != 0;
    }
};

// The running (or last) search's limits. Written only by SearcherPool::beginSearch while
// the searcher is idle; during a search only its movesRemaining changes.
extern SearchLimits searchLimits;

// The steady (monotonic) clock in milliseconds, the time base of every search.
std::int64_t steadyClockMs();

}  // namespace tarvex
