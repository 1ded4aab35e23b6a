// Swap2's pieces that need no running engine: the result packing, the thresholds, the
// openings, the layout test and the draw of the fourth stone, and the balancing choice.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/board/combination_table.h"
#include "frontend/swap2.h"
#include "tests/board_diagram.h"

namespace tarvex {
namespace {

using testing::boardOfDiagram;
using testing::BoardDiagram;

std::vector<CellIndex> cells(std::initializer_list<std::pair<std::uint32_t, std::uint32_t>> coordinates) {
    std::vector<CellIndex> result;
    for (const auto& [x, y] : coordinates) result.push_back(cellIndexOf(x, y));
    return result;
}

TEST(Swap2, SearchResultKeepsScoreAndMoveAndComparesLikeTheScore) {
    const struct {
        std::int32_t score;
        MoveCode move;
    } cases[] = {{0, 0}, {-1, 0x400 | cellIndexOf(7, 7)}, {-SCORE_LIMIT, 0}, {SCORE_LIMIT, 0x400 | cellIndexOf(19, 19)},
                 {-421, 0x7FF}, {780, 0x400}};
    for (const auto& c : cases) {
        const std::int64_t packed = packSearchResult(c.score, c.move);
        EXPECT_EQ(scoreOfResult(packed), c.score) << c.score;
        EXPECT_EQ(moveOfResult(packed), c.move) << c.score;
        EXPECT_LT(packed, packSearchResult(c.score + 1, 0)) << c.score;
        EXPECT_GT(packed, packSearchResult(c.score - 1, 0xFFF)) << c.score;
    }
}

TEST(Swap2, ThresholdsDecideBetweenSwapPlayAndBalancing) {
    const struct {
        std::int32_t score;
        Swap2Choice threeStones;
        Swap2Choice withoutBalancing;
    } cases[] = {
        {-SCORE_LIMIT, Swap2Choice::SWAP, Swap2Choice::SWAP},
        {-421, Swap2Choice::SWAP, Swap2Choice::SWAP},
        {-420, Swap2Choice::BALANCE, Swap2Choice::SWAP},
        {179, Swap2Choice::BALANCE, Swap2Choice::SWAP},
        {180, Swap2Choice::BALANCE, Swap2Choice::PLAY},
        {780, Swap2Choice::BALANCE, Swap2Choice::PLAY},
        {781, Swap2Choice::PLAY, Swap2Choice::PLAY},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(choiceForThreeStones(c.score), c.threeStones) << c.score;
        EXPECT_EQ(choiceWithoutBalancing(c.score), c.withoutBalancing) << c.score;
    }
}

TEST(Swap2, OpeningTextsReadAsFarAsTheBoardHolds) {
    const struct {
        std::string_view text;
        std::uint32_t xBound, yBound;
        std::vector<CellIndex> stones;
    } cases[] = {
        {"h8h5h3", 15, 15, cells({{7, 7}, {10, 7}, {12, 7}})},
        {"H8h5H3", 15, 15, cells({{7, 7}, {10, 7}, {12, 7}})},  // upper case too
        {"h1h15i1", 10, 10, cells({{9, 7}})},                   // g = 15 lies beyond x
        {"h1h15i1", 20, 20, cells({{19, 7}, {5, 7}, {19, 8}})},
        {"n8o5n2", 15, 13, {}},                                  // y = 13 lies beyond y
        {"h8-h5", 15, 15, cells({{7, 7}})},                      // not a letter
        {"h0h5", 15, 15, {}},                                    // g = 0
        {"h", 15, 15, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readOpeningStones(c.text, c.xBound, c.yBound), c.stones) << c.text << " " << c.xBound;
}

class Swap2Board : public ::testing::Test {
protected:
    void SetUp() override { fillCombinationTable(); }
};

TEST_F(Swap2Board, EveryProposalIsThreeEmptyCellsOfTheBoard) {
    const struct {
        std::uint32_t xBound, yBound;
        std::uint32_t value;
        std::vector<CellIndex> stones;
    } cases[] = {
        {15, 15, 2, cells({{7, 7}, {10, 7}, {12, 7}})},
        {15, 15, 7, cells({{7, 7}, {10, 7}, {12, 7}})},  // the value picks modulo 5
        {10, 10, 0, cells({{7, 6}, {7, 7}, {7, 8}})},    // "h1h15i1" does not fit: the next one
        {8, 8, 3, cells({{0, 7}, {3, 7}, {5, 7}})},      // only "h8h5h3" fits
        {7, 7, 0, cells({{3, 3}, {2, 2}, {2, 3}})},      // none fits: around the centre
        {5, 5, 4, cells({{2, 2}, {1, 1}, {1, 2}})},
    };
    for (const auto& c : cases) {
        const auto board = std::make_unique<Board>(c.xBound, c.yBound);
        EXPECT_EQ(chooseOpening(*board, c.value), c.stones) << c.xBound << "x" << c.yBound << " " << c.value;
    }
    // A stone in the way of the opening picked: the next one.
    const auto board = std::make_unique<Board>(15, 15);
    board->playMove(cellIndexOf(10, 7) | OPPONENT_STONE_BITS);
    EXPECT_EQ(chooseOpening(*board, 2), cells({{7, 13}, {10, 14}, {13, 13}}));
}

OpeningLayout layoutOf(std::vector<CellIndex> stones) { return describeOpening(stones, 15, 15); }

TEST(Swap2, LayoutTestOfTheFourthStone) {
    // Black stones apart (distance 4), white between.
    const OpeningLayout apart = layoutOf(cells({{5, 7}, {7, 7}, {9, 7}}));
    // Black stones together, white beside them.
    const OpeningLayout together = layoutOf(cells({{7, 7}, {8, 8}, {8, 7}}));
    // Black stones together, white far from both: distance 2 to R from each.
    const OpeningLayout whiteAway = layoutOf(cells({{7, 7}, {13, 7}, {8, 7}}));
    EXPECT_EQ(whiteAway.halfSpan, 3u);
    const struct {
        const OpeningLayout* layout;
        std::uint32_t x, y;
        bool fits;
    } cases[] = {
        {&apart, 7, 9, true},     // near the centre
        {&apart, 11, 7, true},    // near the third stone, as far from the first as they are apart
        {&apart, 3, 7, true},     // near the first, far from the third
        {&apart, 11, 11, false},  // too far from the centre, near neither
        {&apart, 1, 1, false},
        {&together, 9, 9, true},  // near the third stone
        {&together, 7, 5, true},  // near the first
        {&together, 0, 14, false},
        {&whiteAway, 10, 7, true},   // 3 from the first, 2 from the third
        {&whiteAway, 9, 8, false},   // 1 from the third
        {&whiteAway, 12, 7, false},  // 5 from the first
        {&whiteAway, 10, 10, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitsLayout(*c.layout, cellIndexOf(c.x, c.y)), c.fits) << c.x << "," << c.y;
    // Fewer than three stones placed: nothing to test against, every cell passes.
    const OpeningLayout unknown = layoutOf(cells({{7, 7}, {8, 8}}));
    EXPECT_FALSE(unknown.known);
    EXPECT_TRUE(fitsLayout(unknown, cellIndexOf(0, 0)));
}

TEST_F(Swap2Board, DrawnFourthStonesAreFreshEmptyCellsOfTheAreaThatFitTheLayout) {
    BoardDiagram diagram = boardOfDiagram({"X.....X", ".O....."}, OPPONENT_STONE_BITS, 7);
    Board& board = *diagram.board;
    board.addBoundingBoxArea();
    const OpeningLayout layout = describeOpening(cells({{0, 7}, {1, 8}, {6, 7}}), 15, 15);
    RandomGenerator generator;
    CellSet tried;
    std::uint32_t draws = 0;
    while (const auto cell = drawBalancingCell(board, layout, tried, generator)) {
        ASSERT_LT(++draws, 400u) << "the draws must run out";
        EXPECT_EQ(board.cellAt[*cell], EMPTY_CELL);
        EXPECT_TRUE(isCandidate(board.current->candidateRows, cellX(*cell), cellY(*cell)));
        EXPECT_FALSE(tried.test(*cell)) << "drawn twice";
        tried.set(*cell);
    }
    EXPECT_GT(draws, 20u);
}

TEST_F(Swap2Board, NothingIsDrawnWhereNoCellMayBe) {
    const auto board = std::make_unique<Board>(15, 15);
    board->addBoundingBoxArea();  // an empty board has no candidate area
    EXPECT_EQ(drawBalancingCell(*board, OpeningLayout {}, CellSet {}), std::nullopt);
}

TEST_F(Swap2Board, ThirdLayoutDrawsBetweenTheStones) {
    BoardDiagram diagram = boardOfDiagram({"XX....O"}, OPPONENT_STONE_BITS, 7, 15, 15);
    Board& board = *diagram.board;
    board.addBoundingBoxArea();
    const OpeningLayout layout = describeOpening(cells({{0, 7}, {6, 7}, {1, 7}}), 15, 15);
    RandomGenerator generator;
    for (int step = 0; step < 200; ++step) {
        const auto cell = drawBalancingCell(board, layout, CellSet {}, generator);
        ASSERT_TRUE(cell.has_value());
        EXPECT_TRUE(fitsLayout(layout, *cell)) << cellX(*cell) << "," << cellY(*cell);
    }
}

// Renju: while the opponent plays black, its forbidden cells are never drawn.
TEST_F(Swap2Board, NeverDrawsACellForbiddenToTheBlackOpponent) {
    BoardDiagram diagram = boardOfDiagram({"...XXXaXX......"}, OPPONENT_STONE_BITS, 7);
    Board& board = *diagram.board;
    board.addBoundingBoxArea();
    const CellIndex overline = diagram.cell('a');
    const bool forbidden = (board.cellClasses[overline] >> 8) == CLASS_FORBIDDEN;
    EXPECT_EQ(forbidden, BUILD_RULE == RULE_RENJU);
    RandomGenerator generator;
    bool drawnThere = false;
    for (int step = 0; step < 2000; ++step) {
        const auto cell = drawBalancingCell(board, OpeningLayout {}, CellSet {}, generator);
        ASSERT_TRUE(cell.has_value());
        drawnThere = drawnThere || *cell == overline;
    }
    EXPECT_EQ(drawnThere, !forbidden);
}

TEST(Swap2, BalancingKeepsTheWindowAndChoosesTheScoreNearestTheTarget) {
    const auto candidate = [](std::int32_t score, MoveCode move) {
        RootCandidate c;
        c.score = score;
        c.line = {move};
        return c;
    };
    EXPECT_FALSE(isOutsideWindow(-486, 846, candidate(-486, 1)));
    EXPECT_FALSE(isOutsideWindow(-486, 846, candidate(846, 1)));
    EXPECT_TRUE(isOutsideWindow(-486, 846, candidate(-487, 1)));
    EXPECT_TRUE(isOutsideWindow(-486, 846, candidate(847, 1)));

    EXPECT_EQ(mostBalancedMove({}), 0u);
    EXPECT_EQ(mostBalancedMove({candidate(400, 1), candidate(190, 2), candidate(170, 3), candidate(-SCORE_LIMIT, 4)}),
              2u);
    EXPECT_EQ(mostBalancedMove({candidate(200, 5), candidate(160, 6)}), 5u);  // a tie: the first
}

}  // namespace
}  // namespace tarvex
