// Iterative deepening around a scripted root search: the aspiration windows and their
// widening, the depths searched, the stop tests after each depth and the GUI progress
// lines. The script stands in for the root search: it records each call and gives the
// first candidate of the line being searched the value it returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/board/board.h"
#include "core/search/iterative_deepening.h"
#include "core/search/score.h"
#include "core/search/search_limits.h"
#include "core/search/searcher_pool.h"
#include "core/search/time_budget.h"
#include "frontend/front_end.h"
#include "tests/info_line_clock.h"

namespace tarvex {
namespace {

// Move code for the cell (x, y) with OWN_STONE_BITS set; setCandidates places its root moves at
// (7, 0), (7, 1) and so on.
constexpr MoveCode own(std::uint32_t x, std::uint32_t y) { return cellIndexOf(x, y) | OWN_STONE_BITS; }

// The window and depth one root search call received. The defaulted == compares all three fields,
// so an expected list must match every bound and depth exactly.
struct RootCall {
    std::int32_t alpha;
    std::int32_t beta;
    std::int32_t depth;
    bool operator==(const RootCall&) const = default;
};

// Lets gtest print mismatching call lists readably.
std::ostream& operator<<(std::ostream& out, const RootCall& call) {
    return out << "(" << call.alpha << ", " << call.beta << ", depth " << call.depth << ")";
}

// What the scripted root search does with a call: its value, given the call and the
// number of calls before it.
using RootScript = std::function<std::int32_t(const RootCall& call, std::size_t index)>;

// Globals shared between the fixture and scriptedRootSearch; SetUp clears the calls and resets the
// selective depth before each test.
std::vector<RootCall> rootCalls;
RootScript rootScript;
std::int32_t scriptedMaxPly = 100;  // the selective depth the root search reports

// Checks it is entered at the root frame at ply 1, then records the call and reports
// scriptedMaxPly as the selective depth. Unless a stop is pending, it stores the scripted value as
// the score of the candidate at lineIndex.
std::int32_t scriptedRootSearch(Board& board, SearchFrame* frame, std::int32_t alpha, std::int32_t beta,
                                std::int32_t depth) {
    EXPECT_TRUE(isRootFrame(frame));
    EXPECT_EQ(frame->ply, 1);
    const RootCall call {alpha, beta, depth};
    // The index is taken before the push, so the first call of a search gets index 0.
    const std::int32_t value = rootScript(call, rootCalls.size());
    rootCalls.push_back(call);
    Searcher& searcher = *board.owner;
    searcher.maxPlyReached = scriptedMaxPly;
    // A stop raised by the script (as in AStopEndsTheSearchAtOnce) leaves the candidate with the
    // score of the previous depth.
    if (searcherPool.stopRequested.load() == 0) {
        RootCandidate& candidate = searcher.rootCandidates[searcher.lineIndex];
        candidate.score = value;
        candidate.lastValue = value;
    }
    return value;
}

RootScript always(std::int32_t value) {
    return [value](const RootCall&, std::size_t) { return value; };
}

class IterativeDeepening : public ::testing::Test {
protected:
    // One searcher with a 15 x 15 board whose owner is the lead, so scriptedRootSearch finds the
    // searcher through the board. The time budget starts now with large allowances; the time test
    // replaces it with one already spent.
    void SetUp() override {
        searcherPool.rebuildSearchers(1, 1);
        lead = &searcherPool.leadSearcher();
        lead->board = std::make_unique<Board>(15, 15);
        lead->board->owner = lead;
        searcherPool.stopRequested.exchange(0);
        searchLimits = SearchLimits {};
        timeBudget = TimeBudget {steadyClockMs(), 1'000'000, 1'000'000};
        rootCalls.clear();
        scriptedMaxPly = 100;
        setCandidates(2);
    }
    // Resets the shared limits, stop flag and searchers so the next test starts from defaults.
    void TearDown() override {
        searchLimits = SearchLimits {};
        searcherPool.stopRequested.exchange(0);
        searcherPool.rebuildSearchers(1, 1);
    }

    // Tests call this again before a second deepen so candidate scores left by the previous search
    // do not carry over.
    void setCandidates(std::uint32_t count) {
        lead->rootCandidates.clear();
        for (std::uint32_t i = 0; i < count; ++i) appendRootCandidate(lead->rootCandidates, own(7, i));
    }

    // One search as the driver starts it.
    void deepen(const RootScript& script) {
        // scriptedRootSearch reads the script from the global, so it must be set before deepening
        // starts.
        rootScript = script;
        lead->iterationDepth = 0;
        lead->finishedDepth = 0;
        lead->lastScore = SCORE_LIMIT;
        deepenSearchWith(*lead, scriptedRootSearch);
    }

    bool stopped() const { return searcherPool.stopRequested.load() != 0; }

    LeadSearcher* lead = nullptr;
};

// Below depth 5 the window is full. From depth 5 it is the previous score plus or minus a step
// that depends on the score, not the depth: 1000 gives step 24 at depths 5 and 9, so 976 to 1024.
// Near a win the step is 266 and the bound that would pass SCORE_LIMIT is clamped.
TEST(AspirationWindow, FullBelowDepthFiveThenAroundThePreviousScore) {
    const struct {
        std::int32_t depth;
        std::int32_t previousScore;
        std::int32_t low;
        std::int32_t high;
        std::int32_t step;
    } cases[] = {
        {1, 500, -SCORE_LIMIT, SCORE_LIMIT, 17},
        {4, 0, -SCORE_LIMIT, SCORE_LIMIT, 17},
        {5, 0, -17, 17, 17},
        {5, 1000, 976, 1024, 24},
        {9, -1000, -1024, -976, 24},
        {5, -127, -144, -110, 17},
        {6, WIN_SCORE - 3, 31731, SCORE_LIMIT, 266},
        {6, -SCORE_LIMIT, -SCORE_LIMIT, -31734, 267},
    };
    for (const auto& c : cases) {
        const AspirationWindow window = aspirationWindow(c.depth, c.previousScore);
        EXPECT_EQ(window.low, c.low) << c.depth << " " << c.previousScore;
        EXPECT_EQ(window.high, c.high) << c.depth << " " << c.previousScore;
        EXPECT_EQ(window.step, c.step) << c.depth << " " << c.previousScore;
    }
}

TEST(TimeTest, TrendAndStability) {
    const struct {
        std::uint8_t scoreDropped;
        std::int32_t lastScore;
        std::int32_t bestValue;
        std::int32_t trend;
    } trends[] = {
        {0, SCORE_LIMIT, 0, 715},        {0, SCORE_LIMIT, 31941, 715}, {0, SCORE_LIMIT, 31942, 711},
        {0, SCORE_LIMIT, 31990, 423},    {1, SCORE_LIMIT, 31990, 542}, {0, SCORE_LIMIT, SCORE_LIMIT, 357},
        {0, 100, 120, 237},              {0, 100, 200, 229},           {1, 100, 100, 476},
        {0, -SCORE_LIMIT, SCORE_LIMIT, 229},
    };
    for (const auto& c : trends) {
        // The trend stays 715 up to a best value of 31941 and falls as the value nears
        // SCORE_LIMIT. A drop raises it, 423 to 542 at 31990.
        EXPECT_EQ(timeTrend(c.scoreDropped, c.lastScore, c.bestValue), c.trend) << c.lastScore << " " << c.bestValue;
    }

    // A best move unchanged since depth 3.
    const struct {
        std::int32_t finishedDepth;
        double divisor;
    } stability[] = {{3, 1.0}, {9, 1.0}, {10, 1.3}, {12, 1.3}, {13, 1.69}, {15, 1.69}, {16, 1.69 * 1.3}};
    // With the best move stable since depth 3, the divisor is 1.0 through finished depth 9. It is
    // multiplied by 1.3 at 10, again at 13 and again at 16: one step every three depths.
    for (const auto& c : stability) {
        EXPECT_DOUBLE_EQ(stabilityDivisor(c.finishedDepth, 3), c.divisor) << c.finishedDepth;
    }
}

TEST_F(IterativeDeepening, WindowsFollowThePreviousDepth) {
    searchLimits.depthLimit = 6;
    const std::vector<RootCall> full = {{-SCORE_LIMIT, SCORE_LIMIT, 1}, {-SCORE_LIMIT, SCORE_LIMIT, 2},
                                        {-SCORE_LIMIT, SCORE_LIMIT, 3}, {-SCORE_LIMIT, SCORE_LIMIT, 4}};

    // Depths 1 to 4 get the full window; depths 5 and 6 get 0 plus or minus 17.
    deepen(always(0));
    std::vector<RootCall> expected = full;
    expected.insert(expected.end(), {{-17, 17, 5}, {-17, 17, 6}});
    EXPECT_EQ(rootCalls, expected);
    EXPECT_EQ(lead->finishedDepth, 6);
    EXPECT_EQ(lead->iterationDepth, 7);  // one above the last iteration begun
    // Reaching the depth limit ends the loop without raising the stop flag.
    EXPECT_FALSE(stopped());

    rootCalls.clear();
    setCandidates(2);
    deepen(always(1000));
    expected = full;
    expected.insert(expected.end(), {{976, 1024, 5}, {976, 1024, 6}});
    EXPECT_EQ(rootCalls, expected);
}

TEST_F(IterativeDeepening, AFailHighSearchesOnePlyDeeperAFailLowDoesNot) {
    searchLimits.depthLimit = 7;
    // Depths 1 to 6 score 0; depth 7 fails high twice, then low, then lands inside.
    const std::int32_t sequence[] = {0, 0, 0, 0, 0, 0, 100, 200, 10, 50};
    deepen([&](const RootCall&, std::size_t index) { return sequence[index]; });
    const std::vector<RootCall> last(rootCalls.end() - 4, rootCalls.end());
    // 100 fails high over 17, so the low bound becomes the midpoint 0, the high bound 100 + 17,
    // and the depth rises to 8. 200 fails again; the low bound becomes midpoint 58 and the high
    // bound 226, a wider step. 10 fails low under 58: high becomes midpoint 142 and depth drops
    // back to 7.
    const std::vector<RootCall> expected = {{-17, 17, 7}, {0, 117, 8}, {58, 226, 8}, {-27, 142, 7}};
    EXPECT_EQ(last, expected);
    EXPECT_EQ(lead->finishedDepth, 7);
    // The fail low at depth 7 is what sets the drop.
    EXPECT_EQ(lead->scoreDropped, 1);
    EXPECT_EQ(lead->rootCandidates.front().score, 50);

    // Depth 6 fails low and its repeat stays at depth 6; depth 7 fails high and its
    // repeat at depth 8 is the last search, so depth 8 counts as finished. The fail low
    // of depth 6 no longer counts as a drop.
    rootCalls.clear();
    setCandidates(2);
    const std::int32_t second[] = {0, 0, 0, 0, 0, -100, -5, 100, 20};
    deepen([&](const RootCall&, std::size_t index) { return second[index]; });
    const std::vector<RootCall> tail(rootCalls.end() - 4, rootCalls.end());
    // -100 fails low, giving high = midpoint 0 and low = -100 - 17. -5 then centres depth 7 on -22
    // to 12. 100 fails high, giving low = midpoint -5, high = 117 and depth 8.
    EXPECT_EQ(tail, (std::vector<RootCall> {{-17, 17, 6}, {-117, 0, 6}, {-22, 12, 7}, {-5, 117, 8}}));
    EXPECT_EQ(lead->finishedDepth, 8);
    EXPECT_EQ(lead->scoreDropped, 0);
}

TEST_F(IterativeDeepening, AFailBeforeDepthFiveWidensByTheBaseStep) {
    // Values no real root search returns, but the widening must still be defined: the
    // window halves toward the failed side and its outer bound stays at the limit.
    searchLimits.depthLimit = 1;
    const std::int32_t sequence[] = {-SCORE_LIMIT, SCORE_LIMIT, -5};
    deepen([&](const RootCall&, std::size_t index) { return sequence[index]; });
    const std::vector<RootCall> expected = {
        {-SCORE_LIMIT, SCORE_LIMIT, 1}, {-SCORE_LIMIT, 0, 1}, {-16000, SCORE_LIMIT, 2}};
    EXPECT_EQ(rootCalls, expected);
    EXPECT_EQ(lead->finishedDepth, 2);
}

TEST_F(IterativeDeepening, StopTests) {
    const struct {
        const char* name;
        std::uint32_t candidates;
        std::int32_t depthLimit;
        std::int32_t winDistanceLimit;
        std::int32_t value;
        std::int32_t maxPly;
        std::int32_t finishedDepth;
        bool stopRequested;
    } cases[] = {
        {"a win in 10 plies within a distance of 5", 2, 0, 5, WIN_SCORE - 10, 100, 1, true},
        {"a win in 10 plies beyond a distance of 4", 2, 3, 4, WIN_SCORE - 10, 100, 3, false},
        {"a proven win searched past the deepest ply", 2, 20, 0, WIN_SCORE - 10, 9, 12, true},
        {"a proven loss searched past the deepest ply", 2, 20, 0, -WIN_SCORE + 10, 9, 12, true},
        {"an open score runs to the depth limit", 2, 20, 0, 300, 9, 20, false},
        {"a single root move, even with a depth limit", 1, 28, 0, 0, 100, 1, true},
    };
    for (const auto& c : cases) {
        // A previous case may have left the stop flag raised.
        searcherPool.stopRequested.exchange(0);
        searchLimits.depthLimit = c.depthLimit;
        searchLimits.winDistanceLimit = c.winDistanceLimit;
        scriptedMaxPly = c.maxPly;
        // Sets both the candidate count the case needs and fresh scores.
        setCandidates(c.candidates);
        deepen(always(c.value));
        EXPECT_EQ(lead->finishedDepth, c.finishedDepth) << c.name;
        EXPECT_EQ(stopped(), c.stopRequested) << c.name;
    }
}

TEST_F(IterativeDeepening, OneFreeCellAllowsOneDepth) {
    auto board = std::make_unique<Board>(5, 5);
    for (std::uint32_t x = 0; x < 5; ++x) {
        for (std::uint32_t y = 0; y < 5; ++y) {
            // Walls on every cell but the centre of a 5 x 5 board leave one free cell.
            if (x != 2 || y != 2) board->playMove(cellIndexOf(x, y) | WALL_BITS);
        }
    }
    // The owner is set before the move, while board still holds the pointer, so scriptedRootSearch
    // can reach the lead.
    board->owner = lead;
    lead->board = std::move(board);
    deepen(always(0));
    // Still two root candidates from SetUp, yet one depth-1 search ends it without raising the
    // stop flag, unlike the single-candidate case in StopTests.
    EXPECT_EQ(rootCalls, (std::vector<RootCall> {{-SCORE_LIMIT, SCORE_LIMIT, 1}}));
    EXPECT_EQ(lead->finishedDepth, 1);
    EXPECT_FALSE(stopped());
}

TEST_F(IterativeDeepening, TheTimeTestOnlyWithoutExplicitLimits) {
    // The planned time ran out long ago.
    timeBudget = TimeBudget {steadyClockMs() - 100'000, 1, 1};
    // With the budget spent, the time test ends the search after depth 1 and raises the stop flag.
    deepen(always(0));
    EXPECT_EQ(lead->finishedDepth, 1);
    EXPECT_TRUE(stopped());

    searcherPool.stopRequested.exchange(0);
    // An explicit depth limit turns the time test off, so the same spent budget lets it run to
    // depth 28.
    searchLimits.depthLimit = 28;
    setCandidates(2);
    deepen(always(0));
    EXPECT_EQ(lead->finishedDepth, 28);
    EXPECT_FALSE(stopped());
}

TEST_F(IterativeDeepening, AStopEndsTheSearchAtOnce) {
    searchLimits.depthLimit = 10;
    deepen([](const RootCall& call, std::size_t) {
        if (call.depth == 3) searcherPool.stopRequested.exchange(1);
        return 0;
    });
    // The stop raised during the depth-3 call ends the loop at once. Depth 3 does not count as
    // finished, although iterationDepth has already moved past it.
    EXPECT_EQ(rootCalls.size(), 3u);
    EXPECT_EQ(lead->finishedDepth, 2);
    EXPECT_EQ(lead->iterationDepth, 4);
}

TEST_F(IterativeDeepening, EveryLineOfEveryDepth) {
    searcherPool.pvLineCount = 3;
    setCandidates(2);  // fewer root moves than lines wanted
    searchLimits.depthLimit = 2;
    deepen(always(0));
    // Lines searched are capped at the two candidates: 2 depths times 2 lines gives 4 calls, and
    // lineIndex ends at 2.
    EXPECT_EQ(rootCalls.size(), 4u);
    EXPECT_EQ(lead->lineIndex, 2u);
}

// The lines the front end wrote while `run` ran, the clock fields of info lines masked.
std::vector<std::string> linesWritten(const std::function<void()>& run) {
    ::testing::internal::CaptureStdout();
    run();
    // Whatever the front end printed is split into lines, and each is passed through withoutClock
    // so lines compare regardless of how fast the search ran.
    std::istringstream output(::testing::internal::GetCapturedStdout());
    std::vector<std::string> lines;
    for (std::string line; std::getline(output, line);) {
        lines.push_back(testing::withoutClock(line));
    }
    return lines;
}

TEST_F(IterativeDeepening, ProgressLinesInGuiModeWithDetail) {
    FrontEnd frontEnd;
    // Reporting goes through the lead's reporter; it is cleared at the end because frontEnd dies
    // with this test.
    lead->reporter = &frontEnd;
    searchLimits.depthLimit = 1;
    setCandidates(3);
    // The first move scores 40; the second was searched and lost; the third was never
    // searched and must not be reported lost.
    const RootScript script = [this](const RootCall&, std::size_t) {
        // Gives the second candidate a lost value on every call, while the third keeps whatever
        // setCandidates gave it.
        lead->rootCandidates[1].lastValue = -(WIN_SCORE - 6);
        return 40;
    };
    const struct {
        std::uint32_t guiMode;
        std::uint8_t showDetail;
        bool reported;
    } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
    for (const auto& c : cases) {
        setCandidates(3);
        lead->board->guiMode = c.guiMode;
        frontEnd.showDetail = c.showDetail;
        const std::vector<std::string> lines = linesWritten([&] { deepen(script); });
        // Output appears only with both GUI mode and detail on; either one off leaves stdout
        // empty.
        if (!c.reported) {
            EXPECT_TRUE(lines.empty()) << c.guiMode << " " << int {c.showDetail};
            continue;
        }
        const std::vector<std::string> expected = {
            "MESSAGE depth 1-100 ev 10 n 0 n/ms S tm T pv a8",
            "MESSAGE REALTIME REFRESH",
            "MESSAGE REALTIME BEST 7,0",
            "MESSAGE REALTIME LOSE 7,1",
        };
        EXPECT_EQ(lines, expected);
    }
    // Clears the pointer before frontEnd, which it points at, goes out of scope.
    lead->reporter = nullptr;
}

}  // namespace
}  // namespace tarvex
