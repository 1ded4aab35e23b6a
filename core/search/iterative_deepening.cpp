/*
 * Runs iterative deepening for one searcher: at each depth it searches the root once per wanted
 * best line, inside an aspiration window around that line's previous score, widening and
 * re-searching until the value falls inside, then re-sorting the candidates. The lead searcher
 * (the pool's first) also advances the hash generation, tracks score drops and best-move changes,
 * and after each depth runs the stop tests and reports. The stop flag is shared through the pool,
 * so the lead's stop ends every searcher's loop.
 */
#include "core/search/iterative_deepening.h"

#include <algorithm>
#include <cstdlib>

#include "core/hash/hash_table.h"
#include "core/search/alpha_beta.h"
#include "core/search/search_limits.h"
#include "core/search/search_reporter.h"
#include "core/search/searcher_pool.h"
#include "core/search/time_budget.h"

namespace tarvex {

namespace {

// Parts of timeTrend: a base, a bonus when a line failed low at this depth, and a weight per point
// the score fell since the last score, clamped to [TREND_MIN, TREND_MAX].
constexpr std::int32_t TREND_BASE = 357;
constexpr std::int32_t TREND_SCORE_DROP = 119;
constexpr std::int32_t TREND_PER_SCORE = 6;
constexpr std::int32_t TREND_MIN = 229;
constexpr std::int32_t TREND_MAX = 715;

// The flag lives in the pool and is shared by all searchers; any nonzero value means stop.
bool stopRequested() { return searcherPool.stopRequested.load() != 0; }
void requestStop() { searcherPool.stopRequested.exchange(1); }

// The stop tests after a depth (lead searcher only): a win within the asked distance, a
// proven result the search has seen to its end, a single choice, or the time used up.
void testForStop(LeadSearcher& lead, std::int32_t iterationDepth, std::int32_t bestValue, std::int32_t changeDepth) {
    const SearchLimits& limits = searchLimits;
    // The limit is doubled before it is compared with the plies to the win (WIN_SCORE -
    // bestValue), so it counts the winning side's own moves.
    if (limits.winDistanceLimit != 0 && bestValue >= PROVEN_SCORE
        && 2 * std::int64_t {limits.winDistanceLimit} >= WIN_SCORE - bestValue) {
        requestStop();
    }
    // Iterations past the deepest ply reached only search the same proof again.
    if (iterationDepth > lead.maxPlyReached + 2 && std::abs(bestValue) >= PROVEN_SCORE) requestStop();

    // Once a stop is requested, the remaining tests are skipped.
    if (stopRequested()) return;
    // A single choice needs no deeper look, whatever limits the search has.
    if (lead.rootCandidates.size() == 1) {
        requestStop();
        return;
    }
    // A search with explicit limits runs to them, not to its time plan.
    if (limits.hasExplicitLimits()) return;
    // Example: scoreDropped 1, lastScore 100, bestValue 60 gives 357 + 119 + 240 = 716, clamped to
    // 715.
    const double trend = timeTrend(lead.scoreDropped, lead.lastScore, bestValue);
    // Example: optimum 1000 ms, trend 357, no move changes and divisor 1 allow about 1000 * 357 /
    // 608 = 587 ms; each recent best-move change raises the factor above 1.
    const double allowed = timeBudget.optimumMs * TIME_TEST_SCALE * trend * (lead.moveChangeWeight + 1)
                           / stabilityDivisor(lead.finishedDepth, changeDepth);
    if (timeBudget.elapsedMs() > allowed) requestStop();
}


}  // namespace

std::int32_t timeTrend(std::uint8_t scoreDropped, std::int32_t lastScore, std::int32_t bestValue) {
    const std::int32_t trend = TREND_BASE + TREND_SCORE_DROP * scoreDropped + TREND_PER_SCORE * (lastScore - bestValue);
    return std::clamp(trend, TREND_MIN, TREND_MAX);
}

double stabilityDivisor(std::int32_t finishedDepth, std::int32_t changeDepth) {
    // Example: finishedDepth 12 and changeDepth 2 give 1.69 (12 > 8), then 1.69 * 1.3 = 2.197 (12
    // > 10).
    double divisor = finishedDepth > 4 * changeDepth ? 1.69 : finishedDepth > 3 * changeDepth ? 1.3 : 1.0;
    if (finishedDepth > 5 * changeDepth) divisor *= 1.3;
    return divisor;
}

void deepenSearchWith(Searcher& searcher, RootSearch rootSearch) {
    // A fresh stack for every call, rooted at stack.root().
    SearchStack stack;
    // Reset first, so a searcher with no candidates reports no finished depth.
    searcher.finishedDepth = 0;
    RootCandidateList& candidates = searcher.rootCandidates;
    if (candidates.empty()) return;

    // Only the pool's first searcher is the lead; the others only search.
    LeadSearcher* const lead = !searcherPool.searchers.empty() && searcherPool.searchers.front().get() == &searcher
                                   ? static_cast<LeadSearcher*>(&searcher)
                                   : nullptr;
    if (lead != nullptr) {
        // Bumped once per search, by the lead alone.
        ++hashTable.generation;
        lead->scoreDropped = 0;
        lead->moveChangeWeight = 0;
    }

    Board& board = *searcher.board;
    // Best lines searched per depth, never more than there are candidates.
    const std::uint64_t lineCount = std::min<std::uint64_t>(searcherPool.pvLineCount, candidates.size());
    // No iteration deeper than the free cells, walls counting as taken.
    const std::int64_t freeCells = std::int64_t {board.cellCount()} - static_cast<std::int64_t>(board.moveCount);
    // Example: 225 cells with 220 taken leave 5 free, so the cap is 4; a full board still allows
    // depth 1.
    const std::int32_t depthCap = static_cast<std::int32_t>(std::max<std::int64_t>(freeCells - 1, 1));

    std::int32_t bestValue = -SCORE_LIMIT;
    MoveCode previousBest = 0;
    std::int32_t changeDepth = 0;
    bool firstIteration = true;

    // Starts one past the searcher's stored iterationDepth, so that value must be set before the
    // call.
    for (++searcher.iterationDepth; searcher.iterationDepth <= LAST_ITERATION_DEPTH; ++searcher.iterationDepth) {
        const std::int32_t iterationDepth = searcher.iterationDepth;
        if (stopRequested() || iterationDepth > depthCap
            || (searchLimits.depthLimit != 0 && iterationDepth > searchLimits.depthLimit)) {
            return;
        }
        if (lead != nullptr) {
            lead->moveChangeWeight *= MOVE_CHANGE_DECAY;
            lead->scoreDropped = 0;
        }
        // Kept for this depth's aspiration windows and for reports of lines not yet searched
        // again.
        for (RootCandidate& candidate : candidates) candidate.previousScore = candidate.score;

        searcher.lineIndex = 0;
        // Left in place when a stop comes before any line is searched, so the report then gets the
        // full window.
        AspirationWindow window = aspirationWindow(1, 0);  // the full window, until a line is searched
        std::int32_t lastSearchDepth = iterationDepth;
        while (searcher.lineIndex < lineCount && !stopRequested()) {
            // Example at depth 5 or deeper: previous score 100 gives step 100 / 128 + 17 = 17 and
            // window [83, 117].
            window = aspirationWindow(iterationDepth, candidates[searcher.lineIndex].previousScore);
            // Candidates before this point are the best lines already fixed at this depth; only
            // those from here on are re-sorted during this line's search.
            const auto lineBegin = candidates.begin() + static_cast<std::ptrdiff_t>(searcher.lineIndex);
            std::int32_t failHighs = 0;
            std::int32_t value;
            for (;;) {
                // A search repeated after a fail high looks one ply deeper.
                lastSearchDepth = iterationDepth + (failHighs > 0 ? 1 : 0);
                value = rootSearch(board, stack.root(), window.low, window.high, lastSearchDepth);
                // Sorted after every search, failed ones too, so the best move found so far stays
                // first.
                sortRootCandidates(lineBegin, candidates.end());
                if (stopRequested()) break;
                if (window.low < value && value < window.high) break;
                // Fail low: with [83, 117], a value of 80 gives high (83 + 117) / 2 = 100 and low
                // 80 - 17 = 63, and the next search is back at iterationDepth.
                if (value <= window.low) {
                    window.high = (window.low + window.high) / 2;
                    window.low = std::max(value - window.step, -SCORE_LIMIT);
                    failHighs = 0;
                    if (lead != nullptr) lead->scoreDropped = 1;
                } else {
                    // Fail high: low rises to the midpoint and high to value + step, and failHighs
                    // makes the repeat one ply deeper.
                    window.low = (window.low + window.high) / 2;
                    window.high = std::min(value + window.step, SCORE_LIMIT);
                    ++failHighs;
                }
                // Example: step 17 grows to 17 + 4 + 5 = 26, then 26 + 6 + 5 = 37.
                window.step += window.step / 4 + 5;
            }
            bestValue = value;
            // Puts the line just finished in order among this depth's earlier best lines.
            sortRootCandidates(candidates.begin(), lineBegin + 1);
            ++searcher.lineIndex;
        }

        // A depth cut short by a stop does not count as finished; a search repeated after a fail
        // high counts as one ply deeper.
        if (!stopRequested()) searcher.finishedDepth = lastSearchDepth;
        const MoveCode best = candidates.front().line.front();
        // changeDepth is the depth at which the best move last changed, and stabilityDivisor
        // measures against it.
        if (firstIteration || best != previousBest) changeDepth = lastSearchDepth;
        if (lead != nullptr) {
            testForStop(*lead, iterationDepth, bestValue, changeDepth);
            // The reporter gets the window of the last root search.
            if (lead->reporter != nullptr) lead->reporter->depthSearched(*lead, iterationDepth, window.low, window.high);
        }
        previousBest = best;
        firstIteration = false;
    }
}

// The engine's deepening runs the principal-line search at the root.
void Searcher::deepenSearch() { deepenSearchWith(*this, searchPv); }

}  // namespace tarvex
