// The time plan from the clock fields of the limits, and the limit polling that stops a
// search on its time, fixed move time or node budget. Clocks are set far enough in the
// past that no result depends on how fast the test runs.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <limits>

#include "core/search/search_limits.h"
#include "core/search/searcher_pool.h"
#include "core/search/time_budget.h"

namespace tarvex {
namespace {

constexpr std::int32_t INT_MAX32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t INT_MIN32 = std::numeric_limits<std::int32_t>::min();

SearchLimits clockOf(std::int32_t timeLeftMs, std::int32_t turnLimitMs, std::int32_t incrementMs = 0,
                     std::int32_t movesRemaining = 0, std::int32_t safetyMarginMs = 0) {
    SearchLimits limits;
    limits.timeLeftMs = timeLeftMs;
    limits.turnLimitMs = turnLimitMs;
    limits.incrementMs = incrementMs;
    limits.movesRemaining = movesRemaining;
    limits.safetyMarginMs = safetyMarginMs;
    limits.startMs = 12345;
    return limits;
}

TimeBudget planOf(const SearchLimits& limits, std::uint64_t moveNumber = 20, std::uint64_t gameStart = 0) {
    TimeBudget budget;
    budget.plan(limits, moveNumber, gameStart);
    return budget;
}

TEST(MoveImportance, FallsWithTheMoveNumberAndStaysPositive) {
    EXPECT_GT(moveImportance(0), moveImportance(30));
    EXPECT_GT(moveImportance(30), moveImportance(64));
    EXPECT_GT(moveImportance(64), moveImportance(200));
    EXPECT_NEAR(moveImportance(0), 1.0, 1e-4);  // the curve starts flat near 1
    EXPECT_EQ(moveImportance(std::numeric_limits<std::uint64_t>::max()), DBL_MIN);
}

TEST(TimePlan, WithoutTimeOrWithOneMillisecond) {
    const struct {
        std::int32_t timeLeftMs;
        std::int32_t turnLimitMs;
    } cases[] = {{0, 0}, {0, 5000}, {5000, 0}, {-20, 5000}, {5000, INT_MIN32}, {1, 5000}, {5000, 1}};
    for (const auto& c : cases) {
        const TimeBudget budget = planOf(clockOf(c.timeLeftMs, c.turnLimitMs, 100));
        EXPECT_EQ(budget.optimumMs, 1) << c.timeLeftMs << " " << c.turnLimitMs;
        EXPECT_EQ(budget.maximumMs, 1) << c.timeLeftMs << " " << c.turnLimitMs;
        EXPECT_EQ(budget.startMs, 12345);
    }
}

TEST(TimePlan, OneMoveToGoTakesTheClockLessTwoOverheads) {
    // 10,000 - 2 x 10 + 1 for both times; a larger margin is taken as the overhead.
    EXPECT_EQ(planOf(clockOf(10'000, 30'000, 0, 1)).optimumMs, 9981);
    EXPECT_EQ(planOf(clockOf(10'000, 30'000, 0, 1)).maximumMs, 9981);
    EXPECT_EQ(planOf(clockOf(10'000, 30'000, 0, 1, 500)).optimumMs, 9001);
    // The turn limit caps both.
    EXPECT_EQ(planOf(clockOf(10'000, 2000, 0, 1)).optimumMs, 2000);
    EXPECT_EQ(planOf(clockOf(10'000, 2000, 0, 1)).maximumMs, 2000);
}

TEST(TimePlan, OverTheDefaultHorizonTheOptimumIsFarBelowTheMaximum) {
    const TimeBudget budget = planOf(clockOf(10'000, 30'000));
    EXPECT_GE(budget.optimumMs, 1);
    EXPECT_LT(4 * budget.optimumMs, budget.maximumMs);
    EXPECT_LE(budget.maximumMs, 9981);
}

TEST(TimePlan, GameStartBoostForExactlyFourMoves) {
    // Move 40 planned as the k-th move after the game's start, against the same move
    // without a boost.
    const SearchLimits limits = clockOf(100'000, 100'000);
    const TimeBudget plain = planOf(limits, 40, 0);
    for (std::uint64_t k = 0; k <= 5; ++k) {
        const TimeBudget boosted = planOf(limits, 40, 40 - k);
        if (k < 4) {
            EXPECT_GT(boosted.optimumMs, plain.optimumMs) << k;
        } else {
            EXPECT_EQ(boosted.optimumMs, plain.optimumMs) << k;
            EXPECT_EQ(boosted.maximumMs, plain.maximumMs) << k;
        }
    }
    // The earlier in the game, the larger the boost.
    EXPECT_GT(planOf(limits, 40, 40).optimumMs, planOf(limits, 40, 39).optimumMs);
}

TEST(TimePlan, ExtremeClocksStayInRange) {
    const struct {
        std::int32_t timeLeftMs;
        std::int32_t turnLimitMs;
        std::int32_t incrementMs;
        std::int32_t movesRemaining;
        std::int32_t safetyMarginMs;
    } cases[] = {
        {INT_MAX32, INT_MAX32, INT_MAX32, 0, 0},
        {INT_MAX32, INT_MAX32, INT_MAX32, 200, 0},
        {INT_MAX32, INT_MAX32, INT_MIN32, 0, 0},
        {INT_MAX32, INT_MAX32, 0, 0, INT_MAX32},
        {INT_MAX32, INT_MAX32, INT_MAX32, 0, INT_MAX32},
        {INT_MAX32, INT_MAX32, INT_MIN32, 0, INT_MAX32},
        {INT_MAX32, INT_MAX32, 0, 0, INT_MIN32},
        {1'000'000'000, 5000, 100'000'000, 0, 0},
        {50, 50, 0, 0, 1000},
        {2, 2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const TimeBudget budget =
            planOf(clockOf(c.timeLeftMs, c.turnLimitMs, c.incrementMs, c.movesRemaining, c.safetyMarginMs));
        const std::int32_t available = std::min(c.timeLeftMs, c.turnLimitMs);
        EXPECT_GE(budget.optimumMs, 1) << c.timeLeftMs << " " << c.incrementMs << " " << c.safetyMarginMs;
        EXPECT_LE(budget.optimumMs, budget.maximumMs) << c.timeLeftMs << " " << c.incrementMs;
        EXPECT_LE(budget.maximumMs, available) << c.timeLeftMs << " " << c.incrementMs;
    }
}

TEST(TimePlan, ALargeIncrementNeverShortensThePlan) {
    // Summed over the horizon, these increments pass the 32-bit range; an overflow would
    // turn the later moves' clock negative and the plan to a millisecond.
    const struct {
        std::int32_t timeLeftMs;
        std::int32_t incrementMs;
    } cases[] = {{1'000'000'000, 100'000'000}, {INT_MAX32, INT_MAX32}, {INT_MAX32 - 5, 60'000'000}};
    for (const auto& c : cases) {
        const TimeBudget without = planOf(clockOf(c.timeLeftMs, INT_MAX32, 0));
        const TimeBudget with = planOf(clockOf(c.timeLeftMs, INT_MAX32, c.incrementMs));
        EXPECT_GE(with.optimumMs, without.optimumMs) << c.timeLeftMs << " " << c.incrementMs;
        EXPECT_GE(with.maximumMs, without.maximumMs) << c.timeLeftMs << " " << c.incrementMs;
    }
}

// Limit polling on the lead searcher of a fresh pool. The global limits and budget are
// set by each case; the search's clock started `elapsedMs` ago.
class LimitPollTest : public ::testing::Test {
protected:
    void SetUp() override {
        searcherPool.rebuildSearchers(1, 1);
        searcherPool.stopRequested.exchange(0);
    }
    void TearDown() override {
        searchLimits = SearchLimits {};
        searcherPool.stopRequested.exchange(0);
    }

    bool pollStops(const SearchLimits& limits, std::int32_t maximumMs, std::int64_t elapsedMs, std::uint64_t nodes) {
        searchLimits = limits;
        timeBudget.maximumMs = maximumMs;
        timeBudget.startMs = steadyClockMs() - elapsedMs;
        searcherPool.leadSearcher().board->nodeCount = nodes;
        searcherPool.stopRequested.exchange(0);
        searcherPool.leadSearcher().pollLimits();
        return searcherPool.stopRequested.load() != 0;
    }
};

TEST_F(LimitPollTest, CountdownToTheNextPoll) {
    const struct {
        std::uint64_t nodeLimit;
        std::int32_t countdown;
    } cases[] = {{0, 1024}, {10'000'000, 1024}, {1'048'576, 1024}, {1'048'575, 1023}, {5000, 4}, {1024, 1}, {500, 0}};
    for (const auto& c : cases) {
        SearchLimits limits;
        limits.nodeLimit = c.nodeLimit;
        pollStops(limits, 1'000'000, 0, 0);
        EXPECT_EQ(searcherPool.leadSearcher().nodesUntilPoll, c.countdown) << c.nodeLimit;
    }
}

TEST_F(LimitPollTest, StopsOnTheLimitThatApplies) {
    SearchLimits clock;  // no explicit limit: the maximum time applies
    SearchLimits depth;
    depth.depthLimit = 10;
    SearchLimits fixed;
    fixed.fixedMoveMs = 3000;
    SearchLimits nodes;
    nodes.nodeLimit = 5000;
    SearchLimits fixedAndNodes = fixed;
    fixedAndNodes.nodeLimit = 5000;

    const struct {
        const char* name;
        const SearchLimits& limits;
        std::int32_t maximumMs;
        std::int64_t elapsedMs;
        std::uint64_t nodes;
        bool stops;
    } cases[] = {
        {"clock, well within the maximum", clock, 100'000, 0, 1'000'000, false},
        {"clock, past the maximum less the margin", clock, 1000, 5000, 0, true},
        {"depth limit: the maximum does not apply", depth, 1000, 5000, 1'000'000, false},
        {"fixed time not reached", fixed, 1000, 0, 0, false},
        {"fixed time reached", fixed, 100'000, 5000, 0, true},
        {"nodes below the budget", nodes, 1000, 5000, 4999, false},
        {"nodes at the budget", nodes, 100'000, 0, 5000, true},
        {"nodes checked while the fixed time runs", fixedAndNodes, 100'000, 0, 6000, true},
    };
    for (const auto& c : cases) EXPECT_EQ(pollStops(c.limits, c.maximumMs, c.elapsedMs, c.nodes), c.stops) << c.name;
}

}  // namespace
}  // namespace tarvex
