// Iterative deepening: the root searched at depth 1, 2, 3 and so on, each depth for each
// best line wanted, inside an aspiration window around the previous depth's score that
// widens when the result falls outside it. After every depth the lead searcher decides
// whether to go on, and in GUI mode with detail on reports the depth.
#pragma once

#include <cstdint>

#include "core/board/board.h"
#include "core/search/root_candidates.h"
#include "core/search/score.h"
#include "core/search/search_frame.h"

namespace tarvex {

class Searcher;

// Below this depth every root search has the full window.
constexpr std::int32_t ASPIRATION_START_DEPTH = 5;
constexpr std::int32_t ASPIRATION_SCORE_DIVISOR = 128;
constexpr std::int32_t ASPIRATION_BASE_STEP = 17;
// The weight of best-move changes decays by this factor per depth.
constexpr double MOVE_CHANGE_DECAY = 0.505;
constexpr double TIME_TEST_SCALE = 0.001644736842105263;  // 1 / 608
// The last depth an iteration may have; deeper plies are past the search stack.
constexpr std::int32_t LAST_ITERATION_DEPTH = PLY_LIMIT - 1;

// An aspiration window and the step by which it widens after a failed search.
struct AspirationWindow {
    std::int32_t low;
    std::int32_t high;
    std::int32_t step;
};

// The window of a line at `iterationDepth` whose previous score was `previousScore`;
// the full window below ASPIRATION_START_DEPTH, where the step is still the base step.
constexpr AspirationWindow aspirationWindow(std::int32_t iterationDepth, std::int32_t previousScore) {
    if (iterationDepth < ASPIRATION_START_DEPTH) return {-SCORE_LIMIT, SCORE_LIMIT, ASPIRATION_BASE_STEP};
    const std::int32_t magnitude = previousScore < 0 ? -previousScore : previousScore;
    const std::int32_t step = magnitude / ASPIRATION_SCORE_DIVISOR + ASPIRATION_BASE_STEP;
    return {previousScore - step < -SCORE_LIMIT ? -SCORE_LIMIT : previousScore - step,
            previousScore + step > SCORE_LIMIT ? SCORE_LIMIT : previousScore + step, step};
}

// The weight of the score trend in the time test: more time while the score falls.
std::int32_t timeTrend(std::uint8_t scoreDropped, std::int32_t lastScore, std::int32_t bestValue);

// Less time the longer the best move has stood: finished depth against the depth at
// which the best move last changed.
double stabilityDivisor(std::int32_t finishedDepth, std::int32_t changeDepth);

// The root search that iterative deepening runs: searchPv in the engine.
using RootSearch = std::int32_t (*)(Board& board, SearchFrame* frame, std::int32_t alpha, std::int32_t beta,
                                    std::int32_t depth);

// Searcher::deepenSearch with the given root search. Needs at least one root candidate.
void deepenSearchWith(Searcher& searcher, RootSearch rootSearch);

// A root move whose last search proved it lost. A candidate never searched keeps its
// unscored mark and is no such move.
inline bool wasSearchedAndLost(const RootCandidate& candidate) {
    return candidate.lastValue != -SCORE_LIMIT && candidate.lastValue < -PROVEN_SCORE;
}

}  // namespace tarvex
