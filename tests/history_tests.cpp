// The search stack, the history updates after cutoffs, and the reduction tables built
// from the caution factor.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/board/combination_table.h"
#include "core/search/search_frame.h"
#include "core/search/search_history.h"
#include "core/search/searcher.h"

namespace tarvex {
namespace {

// A move word is its cell index with the side's stone bits OR'd in, so one cell gives a different
// word for each side; the histories keep separate entries for the two, as the cutoff test checks.
constexpr MoveCode ownMove(std::uint32_t x, std::uint32_t y) { return cellIndexOf(x, y) | OWN_STONE_BITS; }
constexpr MoveCode opponentMove(std::uint32_t x, std::uint32_t y) { return cellIndexOf(x, y) | OPPONENT_STONE_BITS; }

// ---- Search stack ----------------------------------------------------------------------

TEST(SearchStack, RootIsPlyOneWithZeroedFramesBeforeAndAfter) {
    SearchStack stack;
    SearchFrame* root = stack.root();
    // Every frame before the root is zeroed: ply 0, no PairHistory row and no move. Code that
    // looks back from a node near the root therefore finds nothing to read or update there.
    for (int back = 1; back <= FRAMES_BEFORE_ROOT; ++back) {
        EXPECT_EQ(root[-back].ply, 0);
        EXPECT_EQ(root[-back].pairHistoryRow, nullptr);
        EXPECT_EQ(root[-back].currentMove, 0u);
    }
    // The frame at offset k from the root holds ply k + 1, so the frame of a node at ply p is
    // root[p - 1].
    for (int ply = 1; ply <= PLY_LIMIT; ++ply) EXPECT_EQ(root[ply - 1].ply, ply);
    // A node at PLY_LIMIT still clears the two frames after it.
    EXPECT_EQ(root[PLY_LIMIT].ply, 0);
    EXPECT_EQ(root[PLY_LIMIT + 1].ply, 0);
    // The frame two past the one after ply PLY_LIMIT is the last element of `frames`, so the stack
    // holds exactly the frames up to PLY_LIMIT plus the ones a node at that ply clears.
    EXPECT_EQ(&root[PLY_LIMIT + 2], &stack.frames[FRAMES_BEFORE_ROOT + FRAMES_FROM_ROOT - 1]);

    EXPECT_TRUE(isRootFrame(root));
    EXPECT_FALSE(isRootFrame(root + 1));
}

// ---- Histories -------------------------------------------------------------------------

TEST(HistoryBonus, GravityExamples) {
    const struct {
        std::int16_t entry;
        std::int32_t bonus;
        std::int32_t gravity;
        std::int16_t expected;
    } cases[] = {
        {0, 16, HISTORY_GRAVITY, 512},
        {1000, 100, HISTORY_GRAVITY, 3892},
        {1000, 100, PAIR_HISTORY_GRAVITY, 4094},
        {-500, -49, HISTORY_GRAVITY, -1993},
        // The division truncates toward zero: 1000 x 1 / 324 is 3, -1000 x 1 / 324 is -3.
        {1000, 1, HISTORY_GRAVITY, 1029},
        {-1000, 1, HISTORY_GRAVITY, -965},
    };
    // Each case fits entry + 32 x bonus - entry x |bonus| / gravity, truncated. For 1000 and 100
    // that is 1000 + 3200 - 308 = 3892; for -500 and -49 it is -500 - 1568 + 75 = -1993.
    for (const auto& c : cases) {
        std::int16_t entry = c.entry;
        applyHistoryBonus(entry, c.bonus, c.gravity);
        EXPECT_EQ(entry, c.expected) << c.entry << " " << c.bonus << " " << c.gravity;
    }
}

TEST(HistoryBonus, EntriesSettleInsideSixteenBits) {
    // Under a constant bonus the pull back grows with the entry and matches the push exactly at
    // HISTORY_STEP x gravity. The entry climbs to that point without overshooting or changing
    // sign, and after 500 steps it must rest there.
    for (const std::int32_t gravity : {HISTORY_GRAVITY, PAIR_HISTORY_GRAVITY}) {
        for (const std::int32_t bonus : {HISTORY_BONUS_LIMIT, -HISTORY_BONUS_LIMIT}) {
            std::int16_t entry = 0;
            for (int i = 0; i < 500; ++i) {
                applyHistoryBonus(entry, bonus, gravity);
                ASSERT_LE(std::abs(entry), HISTORY_STEP * gravity) << gravity << " " << bonus << " step " << i;
                ASSERT_EQ(entry > 0, bonus > 0);
            }
            EXPECT_EQ(std::abs(entry), HISTORY_STEP * gravity) << gravity << " " << bonus;
        }
    }
}

// A searcher's cleared tables, its Board owned by it, and a search line whose frames
// 1 to 7 plies before `frame` each search a move with its PairHistory row.
class Histories : public ::testing::Test {
protected:
    // The combination table is filled once for the whole suite, before the fixture makes any
    // Searcher.
    static void SetUpTestSuite() { fillCombinationTable(); }

    void SetUp() override {
        searcher->clearHistories();
        // The Board is pointed back at the searcher whose tables it owns, so the cutoff updates
        // reach this searcher's histories.
        searcher->board->owner = searcher.get();
        // Odd distances back get an opponent move on row 1, even ones an own move on row 2. Each
        // frame gets the PairHistory row of its own move, so pairEntry(back, m) reads
        // pairHistory[move back][m].
        for (int back = 1; back <= 7; ++back) {
            const MoveCode move = back % 2 == 1 ? opponentMove(back, 1) : ownMove(back, 2);
            frame[-back].currentMove = move;
            frame[-back].pairHistoryRow = searcher->pairHistory[historyIndex(move)];
        }
    }

    std::int16_t pairEntry(int back, MoveCode move) const { return frame[-back].pairHistoryRow[historyIndex(move)]; }
    std::int16_t moveEntry(MoveCode move) const { return searcher->moveHistory[historyIndex(move)]; }
    bool pairHistoryAllZero() const {
        const auto* bytes = reinterpret_cast<const unsigned char*>(searcher->pairHistory);
        for (std::size_t i = 0; i < sizeof(PairHistory); ++i)
            if (bytes[i] != 0) return false;
        return true;
    }

    SearcherPointer searcher {new Searcher};
    SearchStack stack;
    // Ten frames past the root, the seven frames looked back at all lie at or after the root.
    SearchFrame* frame = stack.root() + 10;
};

TEST_F(Histories, PairUpdatesReachRowsOneTwoFourAndHalfToSix) {
    const MoveCode move = ownMove(9, 9);
    const struct {
        std::int32_t bonus;
        std::int16_t nearRows;  // the rows 1, 2 and 4 plies back
        std::int16_t sixthRow;
    } cases[] = {
        {100, 3200, 1600},
        {-100, -3200, -1600},
        {-101, -3232, -1600},  // half the bonus truncates toward zero
        {323, 10336, 5152},
        {324, 0, 5184},        // too large for the near rows; half of it is not
        {647, 0, 10336},
        {648, 0, 0},
    };
    // SetUp runs again for each case to clear the tables, because each case starts from zero
    // entries. From zero, a row gains 32 x its bonus: 100 gives 3200 in rows 1, 2 and 4, and 50 x
    // 32 = 1600 in row 6. A bonus of 324 or more leaves a row as it is, so 324 still reaches row 6
    // as 162, and 648 reaches no row.
    for (const auto& c : cases) {
        SetUp();
        updatePairHistories(frame, move, c.bonus);
        for (const int back : {1, 2, 4}) EXPECT_EQ(pairEntry(back, move), c.nearRows) << c.bonus << " row " << back;
        EXPECT_EQ(pairEntry(6, move), c.sixthRow) << c.bonus;
        for (const int back : {3, 5, 7}) EXPECT_EQ(pairEntry(back, move), 0) << c.bonus << " row " << back;
    }
}

// A frame whose row is null is passed over, and the frames after it are still updated.
TEST_F(Histories, PairUpdatesSkipFramesWithoutARow) {
    frame[-2].pairHistoryRow = nullptr;
    frame[-6].pairHistoryRow = nullptr;
    const MoveCode move = ownMove(9, 9);
    updatePairHistories(frame, move, 10);
    EXPECT_EQ(pairEntry(1, move), 320);
    EXPECT_EQ(pairEntry(4, move), 320);
    // Only the rows of frames 1 and 4 back changed, one entry each.
    const MoveCode rows[] = {frame[-1].currentMove, frame[-4].currentMove};
    // Zeroing the two entries that changed must leave the whole PairHistory zero. That proves
    // nothing else was written.
    for (const MoveCode row : rows) searcher->pairHistory[historyIndex(row)][historyIndex(move)] = 0;
    EXPECT_TRUE(pairHistoryAllZero());
}

// A bonus of 289 gives 289 x 32 = 9248 in the move history and the near rows. Row 6 gets half of
// it, 144 x 32 = 4608. Each other searched move gets the same amounts with the sign turned.
TEST_F(Histories, CutoffRewardsTheMoveAndPenalisesTheOthersSearched) {
    const MoveCode move = ownMove(9, 9);
    const std::vector<MoveCode> searched = {ownMove(3, 3), ownMove(4, 4)};
    const std::int32_t bonus = 17 * 17;
    updateCutoffHistories(*searcher->board, frame, move, searched, bonus);

    EXPECT_EQ(frame->killerMove, move);
    EXPECT_EQ(searcher->replyMoves[historyIndex(frame[-1].currentMove)], move);
    EXPECT_EQ(moveEntry(move), 9248);
    EXPECT_EQ(pairEntry(1, move), 9248);
    EXPECT_EQ(pairEntry(6, move), 4608);
    for (const MoveCode other : searched) {
        EXPECT_EQ(moveEntry(other), -9248);
        EXPECT_EQ(pairEntry(2, other), -9248);
        EXPECT_EQ(pairEntry(6, other), -4608);
    }
    // An opponent stone on the same cell has entries of its own.
    EXPECT_EQ(moveEntry(opponentMove(9, 9)), 0);
    EXPECT_EQ(pairEntry(1, opponentMove(9, 9)), 0);
}

// A bonus of 324 is too large for the move history and the near rows, which all stay 0. The killer
// and the reply are still recorded, and row 6 gets half the bonus, 162.
TEST_F(Histories, DeepCutoffChangesOnlyKillerReplyAndTheSixthRow) {
    const MoveCode move = ownMove(9, 9);
    const MoveCode other = ownMove(3, 3);
    const std::int32_t bonus = 18 * 18;
    updateCutoffHistories(*searcher->board, frame, move, {&other, 1}, bonus);

    EXPECT_EQ(frame->killerMove, move);
    EXPECT_EQ(searcher->replyMoves[historyIndex(frame[-1].currentMove)], move);
    EXPECT_EQ(moveEntry(move), 0);
    EXPECT_EQ(moveEntry(other), 0);
    for (const int back : {1, 2, 4}) EXPECT_EQ(pairEntry(back, move), 0);
    EXPECT_EQ(pairEntry(6, move), 162 * 32);
    EXPECT_EQ(pairEntry(6, other), -162 * 32);
}

// With a pass one ply back there is no move to answer, so no reply entry is written. The killer is
// still set.
TEST_F(Histories, NoReplyIsLearnedForTheNullMove) {
    frame[-1].currentMove = PASS_MOVE;
    frame[-1].pairHistoryRow = nullptr;
    updateCutoffHistories(*searcher->board, frame, ownMove(9, 9), {}, 16);
    for (const MoveCode reply : searcher->replyMoves) EXPECT_EQ(reply, 0u);
    EXPECT_EQ(frame->killerMove, ownMove(9, 9));
}

// The reply table keeps the whole collected word with its high bits. The histories index only its
// cell and side, so the entries land where the plain ownMove(9, 9) would, each at 16 x 32 = 512.
TEST_F(Histories, CollectedMoveWordsAreIndexedByCellAndSide) {
    // A forced five point from the collectors carries bit 31 and threat fields.
    const MoveCode collected = 0x80000000u | 0x00123000u | ownMove(9, 9);
    updateCutoffHistories(*searcher->board, frame, collected, {}, 16);
    EXPECT_EQ(searcher->replyMoves[historyIndex(frame[-1].currentMove)], collected);
    EXPECT_EQ(moveEntry(ownMove(9, 9)), 512);
    EXPECT_EQ(pairEntry(1, ownMove(9, 9)), 512);
}

// The frames before the root hold no rows and no move, so a root cutoff writes no reply and no
// pair entry.
TEST_F(Histories, AtTheRootOnlyTheMoveHistoryAndKillerChange) {
    SearchFrame* root = stack.root();
    updateCutoffHistories(*searcher->board, root, ownMove(9, 9), {}, 16);
    EXPECT_EQ(root->killerMove, ownMove(9, 9));
    EXPECT_EQ(moveEntry(ownMove(9, 9)), 512);
    for (const MoveCode reply : searcher->replyMoves) EXPECT_EQ(reply, 0u);
    EXPECT_TRUE(pairHistoryAllZero());
}

// ---- Reduction tables ------------------------------------------------------------------

using Reductions = std::uint32_t[2][2][REDUCTION_DEPTH_COUNT][REDUCTION_MOVE_COUNT];

// The rounded x of the reductions: the non-PV, improving quarter.
std::uint32_t reductionOf(std::uint32_t depth, std::uint32_t moveCount) {
    // The first index selects PV nodes when 1 and the second improving nodes when 1, as the
    // reductions test reads them.
    return ReductionTable[0][1][depth][moveCount];
}

// From the improving non-PV value x, a node that is not improving reduces one ply more, x + 1. PV
// nodes reduce by x - 2, held at 0.
TEST(ReductionTables, DefaultFactorGivesTheKnownReductions) {
    buildReductionTables(DEFAULT_CAUTION_FACTOR);
    const std::uint32_t moveCounts[] = {2, 3, 4, 8, 16, 32, 63};
    const struct {
        std::uint32_t depth;
        std::uint32_t x[7];
    } rows[] = {
        {1, {0, 0, 0, 0, 0, 0, 0}}, {2, {0, 0, 0, 1, 1, 1, 1}},  {4, {0, 1, 1, 1, 2, 2, 2}},
        {8, {1, 1, 1, 2, 2, 3, 4}}, {16, {1, 1, 2, 2, 3, 4, 5}}, {63, {1, 2, 2, 4, 5, 6, 7}},
    };
    for (const auto& row : rows) {
        for (int i = 0; i < 7; ++i) {
            const std::uint32_t d = row.depth;
            const std::uint32_t m = moveCounts[i];
            const std::uint32_t x = row.x[i];
            // Checked at depth 10 and move 8 below: improving gives 2 and not improving gives 3.
            EXPECT_EQ(ReductionTable[0][0][d][m], x + 1) << d << " " << m;
            EXPECT_EQ(ReductionTable[0][1][d][m], x) << d << " " << m;
            EXPECT_EQ(ReductionTable[1][0][d][m], x > 2 ? x - 2 : 0) << d << " " << m;
            EXPECT_EQ(ReductionTable[1][1][d][m], x > 2 ? x - 2 : 0) << d << " " << m;
        }
    }
    // A non-PV node of depth 10, eighth move: 2 when improving, 3 when not.
    EXPECT_EQ(ReductionTable[0][1][10][8], 2u);
    EXPECT_EQ(ReductionTable[0][0][10][8], 3u);
}

// At move count 1 or depth 1 only a non-PV node that is not improving is reduced, by one ply.
// Depth 0 and move count 0 reduce nothing in any of the four tables.
TEST(ReductionTables, FirstMovesAndFirstDepthReduceOnlyNonPvNotImproving) {
    buildReductionTables(DEFAULT_CAUTION_FACTOR);
    for (std::uint32_t d = 1; d < REDUCTION_DEPTH_COUNT; ++d) {
        EXPECT_EQ(ReductionTable[0][0][d][1], 1u) << d;
        EXPECT_EQ(ReductionTable[0][1][d][1], 0u) << d;
        EXPECT_EQ(ReductionTable[1][0][d][1], 0u) << d;
        EXPECT_EQ(ReductionTable[1][1][d][1], 0u) << d;
    }
    for (std::uint32_t m = 1; m < REDUCTION_MOVE_COUNT; ++m) {
        EXPECT_EQ(ReductionTable[0][0][1][m], 1u) << m;
        EXPECT_EQ(ReductionTable[0][1][1][m], 0u) << m;
        EXPECT_EQ(ReductionTable[1][0][1][m], 0u) << m;
        EXPECT_EQ(ReductionTable[1][1][1][m], 0u) << m;
    }
    for (int pv = 0; pv < 2; ++pv) {
        for (int improving = 0; improving < 2; ++improving) {
            for (std::uint32_t i = 0; i < REDUCTION_DEPTH_COUNT; ++i) {
                EXPECT_EQ(ReductionTable[pv][improving][0][i], 0u);
                EXPECT_EQ(ReductionTable[pv][improving][i][0], 0u);
            }
        }
    }
}

TEST(ReductionTables, HigherCautionReducesMore) {
    const struct {
        std::uint32_t factor;
        std::uint32_t deepestReduction;  // depth 63, move count 63
    } cases[] = {{0, 4}, {1, 5}, {2, 7}, {3, 11}, {4, 26}};
    // The table is rebuilt for each factor. The deepest reduction rises from 4 at factor 0 to 26
    // at factor 4.
    for (const auto& c : cases) {
        buildReductionTables(c.factor);
        EXPECT_EQ(reductionOf(63, 63), c.deepestReduction) << c.factor;
    }
}

TEST(ReductionTables, FactorsBeyondFourReduceAsFourDoes) {
    buildReductionTables(MAX_CAUTION_FACTOR);
    Reductions mostCautious;
    // The factor-4 tables are copied so that each larger factor can be compared with them byte for
    // byte.
    std::memcpy(mostCautious, ReductionTable, sizeof mostCautious);

    for (const std::uint32_t factor : {5u, 6u, 100u, std::numeric_limits<std::uint32_t>::max()}) {
        buildReductionTables(factor);
        EXPECT_EQ(std::memcmp(ReductionTable, mostCautious, sizeof mostCautious), 0) << factor;
        // The bound is 27 because the deepest reduction at factor 4 is 26, and a node that is not
        // improving reduces one ply more.
        for (const auto& byPv : ReductionTable)
            for (const auto& byImproving : byPv)
                for (const auto& byDepth : byImproving)
                    for (const std::uint32_t reduction : byDepth) ASSERT_LE(reduction, 27u) << factor;
    }
}

TEST(ReductionTables, MoveCountLimitsAreTheSameForEveryFactor) {
    const std::uint32_t expected[2][MOVE_COUNT_LIMIT_DEPTH_COUNT] = {
        {0, 1, 2, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 15, 16, 18},
        {1, 1, 3, 4, 6, 9, 11, 14, 17, 20, 23, 27, 30, 34, 38, 42},
    };
    // Rebuilding with factors from 0 to 9 must leave MoveCountLimitTable the same each time. Only
    // the reduction tables follow the caution factor.
    for (const std::uint32_t factor : {0u, 2u, 4u, 9u}) {
        buildReductionTables(factor);
        EXPECT_EQ(std::memcmp(MoveCountLimitTable, expected, sizeof expected), 0) << factor;
    }
}

}  // namespace
}  // namespace tarvex
