// Root candidates: the pre-filter's scores from the threat outcome after each move, its
// removal of mirror-image duplicates and of moves below the best, the stable root order
// and the look-up by move. Positions are played in turn from the first mover, who plays
// black, so that the move list alternates like a game's.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "core/board/board.h"
#include "core/search/root_candidates.h"
#include "core/search/score.h"
#include "tests/board_check.h"

namespace tarvex {
namespace {

constexpr MoveCode own(std::uint32_t x, std::uint32_t y) { return cellIndexOf(x, y) | OWN_STONE_BITS; }
constexpr MoveCode opp(std::uint32_t x, std::uint32_t y) { return cellIndexOf(x, y) | OPPONENT_STONE_BITS; }

struct Position {
    std::uint32_t xBound;
    std::uint32_t yBound;
    std::vector<MoveCode> moves;
};

std::unique_ptr<Board> boardOf(const Position& position) {
    auto board = std::make_unique<Board>(position.xBound, position.yBound);
    if (!position.moves.empty()) board->selectBlackSide(position.moves.front() & MOVE_SIDE_MASK);
    for (const MoveCode move : position.moves) board->playMove(move);
    return board;
}

RootCandidateList candidatesOf(std::initializer_list<MoveCode> moves) {
    RootCandidateList list;
    for (const MoveCode move : moves) appendRootCandidate(list, move);
    return list;
}

std::vector<std::pair<MoveCode, std::int32_t>> movesAndScores(const RootCandidateList& list) {
    std::vector<std::pair<MoveCode, std::int32_t>> result;
    for (const RootCandidate& candidate : list) result.emplace_back(candidate.line.front(), candidate.score);
    return result;
}

// The engine to move with an open three on row 7.
const Position OPEN_THREE = {15, 15, {own(3, 7), opp(3, 12), own(4, 7), opp(12, 3), own(5, 7), opp(12, 12)}};
// The engine to move with a four blocked at one end (five point (7, 2)) and an open three
// on row 11.
const Position FOUR_AND_THREE = {15,
                                 15,
                                 {own(3, 2), opp(2, 2), own(4, 2), opp(12, 5), own(5, 2), opp(8, 14), own(6, 2),
                                  opp(14, 10), own(3, 11), opp(0, 7), own(4, 11), opp(11, 8), own(5, 11), opp(1, 14)}};
// The opponent has a straight four on the middle row; the position is its own mirror
// image across that row.
const Position OPPONENT_STRAIGHT_FOUR = {
    15, 15, {opp(5, 7), own(0, 0), opp(6, 7), own(0, 14), opp(7, 7), own(14, 7), opp(8, 7)}};

class RootCandidates : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }
};

TEST_F(RootCandidates, ScoresComeFromTheThreatOutcomeAfterTheMove) {
    const struct {
        const Position* position;
        MoveCode move;
        std::int32_t score;
    } cases[] = {
        {&OPEN_THREE, own(10, 10), 0},                  // nothing forced
        {&OPEN_THREE, own(6, 7), SCORE_LIMIT - 2},      // a straight four: the opponent faces two fives (-3)
        {&FOUR_AND_THREE, own(7, 2), SCORE_LIMIT},      // the five itself (-1)
        {&FOUR_AND_THREE, own(6, 11), SCORE_LIMIT - 2}, // three five points against it (-3)
        // The opponent blocks the five and then faces a straight four: 4, seen one ply
        // further back as -5.
        {&FOUR_AND_THREE, own(10, 10), SCORE_LIMIT - 4},
        {&OPPONENT_STRAIGHT_FOUR, own(4, 7), -WIN_SCORE},  // it still makes five next (2)
    };
    for (const auto& c : cases) {
        const auto board = boardOf(*c.position);
        RootCandidateList list = candidatesOf({c.move});
        prefilterRootCandidates(*board, list, nullptr);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].score, c.score) << std::hex << c.move;
    }
}

TEST_F(RootCandidates, OnlyTheBestDistinctMovesStayInTheirOrder) {
    const Position CENTRE_STONE = {15, 15, {opp(7, 7)}};
    // On a 15 x 11 board the axes cannot be exchanged.
    const Position RECTANGLE_CENTRE_STONE = {15, 11, {opp(7, 5)}};
    const Position RECTANGLE_DIAGONAL_STONE = {15, 11, {opp(2, 2)}};
    const struct {
        const char* name;
        const Position* position;
        std::initializer_list<MoveCode> candidates;
        std::vector<std::pair<MoveCode, std::int32_t>> kept;
    } cases[] = {
        {"open three", &OPEN_THREE, {own(10, 10), own(6, 7), own(2, 7), own(10, 11)},
         {{own(6, 7), SCORE_LIMIT - 2}, {own(2, 7), SCORE_LIMIT - 2}}},
        {"the quickest win", &FOUR_AND_THREE, {own(10, 10), own(6, 11), own(7, 2), own(2, 11)},
         {{own(7, 2), SCORE_LIMIT}}},
        // Right of and below the stone are one position mirrored, and so are the others
        // pairwise, but for (9, 7).
        {"square", &CENTRE_STONE, {own(8, 7), own(7, 8), own(6, 7), own(8, 8), own(6, 6), own(9, 7)},
         {{own(8, 7), 0}, {own(8, 8), 0}, {own(9, 7), 0}}},
        {"rectangle", &RECTANGLE_CENTRE_STONE, {own(8, 5), own(7, 6), own(6, 5), own(7, 4)},
         {{own(8, 5), 0}, {own(7, 6), 0}}},
        {"rectangle, not transposed", &RECTANGLE_DIAGONAL_STONE, {own(3, 2), own(2, 3)},
         {{own(3, 2), 0}, {own(2, 3), 0}}},
    };
    for (const auto& c : cases) {
        const auto board = boardOf(*c.position);
        RootCandidateList list = candidatesOf(c.candidates);
        prefilterRootCandidates(*board, list, nullptr);
        EXPECT_EQ(movesAndScores(list), c.kept) << c.name;
    }
}

TEST_F(RootCandidates, WhenEveryMoveLosesAllStayDuplicatesIncluded) {
    const auto board = boardOf(OPPONENT_STRAIGHT_FOUR);
    RootCandidateList list = candidatesOf({own(2, 5), own(2, 9), own(4, 7), own(9, 7)});
    prefilterRootCandidates(*board, list, nullptr);

    const std::vector<std::pair<MoveCode, std::int32_t>> expected = {
        {own(2, 5), -WIN_SCORE}, {own(2, 9), -SCORE_LIMIT}, {own(4, 7), -WIN_SCORE}, {own(9, 7), -WIN_SCORE}};
    EXPECT_EQ(movesAndScores(list), expected);
    std::vector<int> duplicates;
    for (const RootCandidate& candidate : list) duplicates.push_back(candidate.duplicate);
    EXPECT_EQ(duplicates, (std::vector<int> {0, 1, 0, 0}));
}

TEST_F(RootCandidates, ThePrefilterLeavesTheBoardAsItWas) {
    for (const Position* position : {&OPEN_THREE, &FOUR_AND_THREE, &OPPONENT_STRAIGHT_FOUR}) {
        const auto board = boardOf(*position);
        const testing::BoardSnapshot before = testing::snapshotOf(*board);
        RootCandidateList list = candidatesOf({own(10, 10), own(2, 7), own(11, 10), own(7, 2), own(1, 1)});
        prefilterRootCandidates(*board, list, nullptr);
        EXPECT_TRUE(testing::restoredTo(before, *board, {}, false));
        EXPECT_TRUE(testing::checkBoard(*board));
        EXPECT_GT(board->nodeCount, before.nodeCount);
    }
}

TEST_F(RootCandidates, AnEmptyListStaysEmpty) {
    const auto board = boardOf(OPEN_THREE);
    const std::uint64_t nodes = board->nodeCount;
    RootCandidateList list;
    prefilterRootCandidates(*board, list, nullptr);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(board->nodeCount, nodes);
}

TEST_F(RootCandidates, SortingKeepsTheOrderOfEqualCandidates) {
    RootCandidateList list = candidatesOf({own(0, 0), own(1, 0), own(2, 0), own(3, 0), own(4, 0), own(5, 0)});
    const std::pair<std::int32_t, std::int32_t> scores[] = {{5, 1}, {7, 0}, {5, 1}, {5, 3}, {7, 0}, {-SCORE_LIMIT, 9}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        list[i].score = scores[i].first;
        list[i].previousScore = scores[i].second;
    }
    sortRootCandidates(list.begin(), list.end());
    std::vector<MoveCode> order;
    for (const RootCandidate& candidate : list) order.push_back(candidate.line.front());
    EXPECT_EQ(order, (std::vector<MoveCode> {own(1, 0), own(4, 0), own(3, 0), own(0, 0), own(2, 0), own(5, 0)}));
}

TEST_F(RootCandidates, FindingComparesCellAndSideOnly) {
    RootCandidateList list = candidatesOf({own(8, 7), own(7, 8), opp(8, 7)});
    EXPECT_EQ(list[0].score, -SCORE_LIMIT);
    EXPECT_EQ(list[0].previousScore, -SCORE_LIMIT);
    EXPECT_EQ(list[0].lastValue, -SCORE_LIMIT);
    EXPECT_EQ(list[0].duplicate, 0);
    EXPECT_EQ(list[0].line, (std::vector<MoveCode> {own(8, 7)}));

    const struct {
        std::size_t from;
        MoveCode move;
        std::size_t found;  // 3: none
    } cases[] = {
        {0, own(7, 8), 1},
        {0, 0x80000000u | 0x00123000u | own(7, 8), 1},  // a collected word with fields above
        {0, opp(8, 7), 2},
        {1, own(8, 7), 3},
        {0, own(1, 1), 3},
    };
    for (const auto& c : cases) {
        const auto found = findRootCandidate(list.begin() + static_cast<std::ptrdiff_t>(c.from), list.end(), c.move);
        EXPECT_EQ(static_cast<std::size_t>(found - list.begin()), c.found) << std::hex << c.move;
    }
}

}  // namespace
}  // namespace tarvex
