// What a search tells whoever started it. The front end implements it; a search started
// without one (the benchmark) only leaves its result in the lead searcher. Every call
// comes once per search or per depth, never from inside a search node.
#pragma once

#include <cstdint>

#include "core/board/board.h"

namespace tarvex {

class LeadSearcher;
class PositionDatabase;

// A message "tag" from one score to another; no message when `tag` is null.
struct ScoreChange {
    const char* tag = nullptr;
    std::int32_t from = 0;
    std::int32_t to = 0;
};

class SearchReporter {
public:
    // Main thread, before the searcher wakes: the search has begun.
    virtual void searchBegun() = 0;
    // What was learned of earlier positions, for ranking the root moves; none when
    // learning is off.
    virtual const PositionDatabase* learnedPositions() const = 0;
    // Whether the manager gave a clock, which then bounds the search whatever its
    // other limits.
    virtual bool clockGiven() const = 0;

    // Lead searcher's thread, after each depth, finished or stopped; `low` and `high`
    // are the window of its last root search.
    virtual void depthSearched(const LeadSearcher& lead, std::int32_t depth, std::int32_t low, std::int32_t high) = 0;
    // Lead searcher's thread, once the search is over: the chosen move (0 when there
    // was none to choose) and how the expectation changed since the last search.
    // The search ends when this returns.
    virtual void moveChosen(const LeadSearcher& lead, MoveCode move, const ScoreChange& change) = 0;

protected:
    ~SearchReporter() = default;
};

}  // namespace tarvex
