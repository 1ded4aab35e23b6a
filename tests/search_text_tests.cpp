// The texts the search reports in: move text in plain and GUI notation, score text, and
// the search-info lines. Times and speeds depend on the clock, so the info lines are
// compared with those fields masked, and the fields are checked on their own.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/board/board.h"
#include "core/search/move_text.h"
#include "core/search/score.h"
#include "core/search/search_limits.h"
#include "core/search/searcher_pool.h"
#include "core/search/time_budget.h"
#include "tests/info_line_clock.h"

namespace tarvex {
namespace {

// Helpers that make a move code from a cell and a side. Plain notation prints the side's mark,
// then a letter from x and the plain y, so own(7, 10) reads "Xh10".
constexpr MoveCode own(std::uint32_t x, std::uint32_t y) { return cellIndexOf(x, y) | OWN_STONE_BITS; }
constexpr MoveCode opp(std::uint32_t x, std::uint32_t y) { return cellIndexOf(x, y) | OPPONENT_STONE_BITS; }

// In GUI mode 1 the letter comes from y and the number is the bound minus x: own(19, 0) on 20 x 20
// gives letter 'a' and 20 - 19 = 1, so "a1".
TEST(MoveText, PlainAndGuiNotation) {
    const struct {
        std::uint32_t guiMode;
        std::uint32_t size;
        MoveCode move;
        const char* text;
    } cases[] = {
        {0, 15, own(7, 10), "Xh10"},
        {0, 15, opp(0, 0), "Oa0"},
        {0, 15, cellIndexOf(3, 4) | WALL_BITS, ".d4"},
        {0, 15, cellIndexOf(2, 5), " c5"},  // no side bits: a blank for the mark
        {0, 15, own(7, 10) | 1u << 31, "Xh10"},  // bits above the move code are ignored
        {1, 15, own(7, 7), "h8"},
        {1, 15, opp(0, 0), "a15"},
        {1, 20, own(0, 0), "a20"},
        {1, 20, own(19, 0), "a1"},
        {1, 20, own(0, 19), "t20"},
        {2, 15, own(7, 7), "Xh7"},  // only GUI mode 1 is GUI notation
        // A coordinate of 31 names no cell: the null move and its relatives are empty.
        {0, 15, PASS_MOVE, ""},
        {1, 15, PASS_MOVE, ""},
        {0, 15, own(31, 3), ""},
        {1, 15, own(3, 31), ""},
    };
    for (const auto& c : cases) {
        // A fresh square Board per case, since guiMode is set on the Board that converts;
        // EXPECT_STREQ compares the returned text, not the pointer.
        Board board(c.size, c.size);
        board.guiMode = c.guiMode;
        EXPECT_STREQ(board.moveToText(c.move), c.text) << "gui " << c.guiMode << " move " << c.move;
    }
}

// Scores below 31600 in size are divided by 4, truncating toward zero (-7 gives -1, 31599 gives
// 7899). From 31600 up they read as a distance from 32000, so 31990 gives +M10 and 32001 gives
// +M-1, while -32000 and -32001 both give -M0.
TEST(ScoreText, ProvenResultsAsDistancesOthersInQuarters) {
    const struct {
        std::int32_t score;
        const char* text;
    } cases[] = {
        {0, "0"},          {3, "0"},          {-3, "0"},         {4, "1"},          {-4, "-1"},
        {-7, "-1"},        {-8, "-2"},        {400, "100"},      {31599, "7899"},   {-31599, "-7899"},
        {31600, "+M400"},  {-31600, "-M400"}, {32000, "+M0"},    {31990, "+M10"},   {-31990, "-M10"},
        {32001, "+M-1"},   {-32000, "-M0"},   {-32001, "-M0"},
    };
    for (const auto& c : cases) EXPECT_EQ(scoreToText(c.score), c.text) << c.score;
}

// The lead searcher of a fresh pool, its Board a 15 x 15 board owned by it.
class InfoLinesTest : public ::testing::Test {
protected:
    // Rebuilding the pool gives one lead searcher. Its Board is replaced by a 15 x 15 one whose
    // owner is that searcher, since formatInfoLines is handed only the Board yet prints this
    // searcher's candidates. The clock start is reset so elapsed time begins near zero.
    void SetUp() override {
        searcherPool.rebuildSearchers(1, 1);
        lead = &searcherPool.leadSearcher();
        lead->board = std::make_unique<Board>(15, 15);
        lead->board->owner = lead;
        timeBudget.startMs = steadyClockMs();
    }
    // Rebuilds again so later tests get a fresh pool instead of this hand-built Board.
    void TearDown() override { searcherPool.rebuildSearchers(1, 1); }

    // Candidate i plays own(7, i), so line i prints "Xh<i>"; each pair gives the score of this
    // depth and of the previous one.
    void setCandidates(std::vector<std::pair<std::int32_t, std::int32_t>> scores) {
        lead->rootCandidates.clear();
        std::uint32_t y = 0;
        for (const auto& [score, previous] : scores) {
            RootCandidate& candidate = appendRootCandidate(lead->rootCandidates, own(7, y++));
            candidate.score = score;
            candidate.previousScore = previous;
        }
    }

    LeadSearcher* lead = nullptr;
};

using testing::withoutClock;

// The line at lineIndex and those before it show this depth and score. Later lines show depth - 1
// and the previous score: {-8, 12} after lineIndex 0 prints "depth 8" and ev 12 / 4 = 3. Only the
// line at lineIndex is marked: 200 >= beta 200 is a lowerbound, and 100 <= alpha 100 is an
// upperbound. "multipv" appears only when more than one line is printed, and each later line
// starts with "MESSAGE ".
TEST_F(InfoLinesTest, OneLinePerBestLine) {
    const struct {
        const char* name;
        std::uint64_t lineCount;
        std::vector<std::pair<std::int32_t, std::int32_t>> scores;  // score, previous score
        std::uint64_t lineIndex;
        std::int32_t depth;
        std::int32_t alpha;
        std::int32_t beta;
        std::string text;
    } cases[] = {
        {"single line after its iteration", 1, {{124, 40}}, 1, 9, -SCORE_LIMIT, SCORE_LIMIT,
         "depth 9-17 ev 31 n 412k n/ms S tm T pv Xh0"},
        {"one root move, several lines wanted", 3, {{124, 40}}, 1, 9, -SCORE_LIMIT, SCORE_LIMIT,
         "depth 9-17 ev 31 n 412k n/ms S tm T pv Xh0"},
        {"lines after the current one show the previous depth", 2, {{124, 40}, {-8, 12}}, 0, 9, 100, 140,
         "depth 9-17 multipv 1 ev 31 n 412k n/ms S tm T pv Xh0\n"
         "MESSAGE depth 8-17 multipv 2 ev 3 n 412k n/ms S tm T pv Xh1"},
        {"fewer root moves than lines", 3, {{124, 40}, {-8, 12}}, 2, 4, -SCORE_LIMIT, SCORE_LIMIT,
         "depth 4-17 multipv 1 ev 31 n 412k n/ms S tm T pv Xh0\n"
         "MESSAGE depth 4-17 multipv 2 ev -2 n 412k n/ms S tm T pv Xh1"},
        {"at depth 1 the later lines are left out", 3, {{124, 40}, {-8, 12}, {0, 0}}, 0, 1, -SCORE_LIMIT,
         SCORE_LIMIT, "depth 1-17 multipv 1 ev 31 n 412k n/ms S tm T pv Xh0"},
        {"fail high on the current line", 2, {{124, 40}, {200, 12}}, 1, 6, 100, 200,
         "depth 6-17 multipv 1 ev 31 n 412k n/ms S tm T pv Xh0\n"
         "MESSAGE depth 6-17 multipv 2 ev 50 lowerbound n 412k n/ms S tm T pv Xh1"},
        {"fail low on the current line", 2, {{124, 40}, {100, 12}}, 1, 6, 100, 200,
         "depth 6-17 multipv 1 ev 31 n 412k n/ms S tm T pv Xh0\n"
         "MESSAGE depth 6-17 multipv 2 ev 25 upperbound n 412k n/ms S tm T pv Xh1"},
        {"the final window bounds only an unscored line", 1, {{-SCORE_LIMIT, 40}}, 0, 3, -SCORE_LIMIT,
         SCORE_LIMIT, "depth 3-17 ev -M0 upperbound n 412k n/ms S tm T pv Xh0"},
        {"the final window leaves a proven win unbounded", 1, {{WIN_SCORE - 7, 40}}, 0, 3, -SCORE_LIMIT,
         SCORE_LIMIT, "depth 3-17 ev +M7 n 412k n/ms S tm T pv Xh0"},
        {"no root moves", 1, {}, 0, 3, -SCORE_LIMIT, SCORE_LIMIT, ""},
    };
    // pvLineCount belongs to the pool, so each case sets it. "17" after the depth is
    // maxPlyReached, and 412,345 nodes print as "412k".
    for (const auto& c : cases) {
        searcherPool.pvLineCount = c.lineCount;
        setCandidates(c.scores);
        lead->lineIndex = c.lineIndex;
        lead->maxPlyReached = 17;
        lead->board->nodeCount = 412'345;
        EXPECT_EQ(withoutClock(formatInfoLines(*lead->board, c.depth, c.alpha, c.beta)), c.text) << c.name;
    }
}

// A count stays in its unit while it is at most 10000 of it, and is otherwise divided by 1000 and
// moves up a unit, truncating: 10,001 gives "10k" and 10,000,001 gives "10M".
TEST_F(InfoLinesTest, NodeCounts) {
    const struct {
        std::uint64_t nodes;
        const char* text;
    } cases[] = {
        {0, "0"},
        {10'000, "10000"},
        {10'001, "10k"},
        {10'000'000, "10000k"},
        {10'000'001, "10M"},
        {10'000'000'000, "10000M"},
        {10'000'000'001, "10G"},
    };
    // lineIndex 1 lies past the only candidate, so the line shows the current depth.
    setCandidates({{0, 0}});
    lead->lineIndex = 1;
    for (const auto& c : cases) {
        lead->board->nodeCount = c.nodes;
        const std::string text = formatInfoLines(*lead->board, 1, -SCORE_LIMIT, SCORE_LIMIT);
        // Only the field between " n " and " n/ms " is matched, because the clock fields vary from
        // run to run.
        EXPECT_NE(text.find(std::string(" n ") + c.text + " n/ms "), std::string::npos) << text;
    }
}

TEST_F(InfoLinesTest, LineOfPlayMovesAndPlaceholders) {
    lead->board->guiMode = 1;
    setCandidates({{0, 0}});
    // A pass prints "(0000)", code 0 prints "(none)", and the bit above the move code is ignored,
    // so own(0, 0) prints "a15". The fresh searcher's maxPlyReached of 0 gives "2-0".
    lead->rootCandidates[0].line = {own(7, 7), opp(8, 6), PASS_MOVE, own(0, 0) | 1u << 31, 0};
    lead->lineIndex = 1;
    EXPECT_EQ(withoutClock(formatInfoLines(*lead->board, 2, -SCORE_LIMIT, SCORE_LIMIT)),
              "depth 2-0 ev 0 n 0 n/ms S tm T pv h8 g7 (0000) a15 (none)");
}

TEST_F(InfoLinesTest, TimeRunsFromTheSearchStartAndGivesTheSpeed) {
    setCandidates({{0, 0}});
    lead->lineIndex = 1;
    lead->board->nodeCount = 5'000'000;
    // Backdating the start by 2000 ms puts elapsed time at 2000 ms or more whatever the machine's
    // speed.
    timeBudget.startMs = steadyClockMs() - 2000;
    const std::string text = formatInfoLines(*lead->board, 1, -SCORE_LIMIT, SCORE_LIMIT);
    std::size_t begin = 0;
    std::size_t end = 0;
    testing::InfoLineClock clock {};
    ASSERT_TRUE(testing::findClock(text, 0, begin, end, clock)) << text;
    const std::uint64_t speed = clock.speed;
    const std::uint64_t time = clock.time;
    EXPECT_GE(time, 2001u);
    // Speed is the node count divided by the reported milliseconds, truncated: at 2001 ms,
    // 5,000,000 / 2001 gives 2498.
    EXPECT_EQ(speed, 5'000'000 / time);
}

}  // namespace
}  // namespace tarvex
