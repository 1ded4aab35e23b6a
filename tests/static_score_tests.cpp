// The static score: the class weights for the side to move and the other side, the
// truncating scale, and in the Renju build the bonus for white's chances at black's
// forbidden cells, in every colour form.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

#include "core/board/board.h"
#include "tests/board_check.h"
#include "tests/board_diagram.h"

namespace tarvex {
namespace {

using testing::boardOfDiagram;
using testing::BoardDiagram;

constexpr std::uint32_t FIRST_ROW = 3;
constexpr std::uint32_t BLACK_SIDES[] = {OWN_STONE_BITS, OPPONENT_STONE_BITS};

class StaticScore : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }
};

// Weight of one cell of each class 0..10, for the side to move and for the other side.
constexpr std::int32_t TO_MOVE_WEIGHT[CELL_CLASS_COUNT] = {0, 0, 1050, 714, 840, 1176, 1386, 1512, 1612, 2419, 0};
constexpr std::int32_t OTHER_WEIGHT[CELL_CLASS_COUNT] = {0, 0, 250, 170, 200, 280, 330, 360, 384, 576, 0};

TEST_F(StaticScore, EmptyBoardScoresZero) {
    for (const std::uint32_t blackSide : BLACK_SIDES) {
        auto board = std::make_unique<Board>(15, 15);
        board->selectBlackSide(blackSide);
        for (const std::uint8_t ownToMove : {1, 0}) {
            board->ownToMove = ownToMove;
            EXPECT_EQ(board->staticScore(), 0);
        }
    }
}

// Eight cells of a class give exactly eight weights, which the scale turns into one.
TEST_F(StaticScore, ClassWeights) {
    auto board = std::make_unique<Board>(15, 15);
    for (unsigned k = 0; k < CELL_CLASS_COUNT; ++k) {
        SCOPED_TRACE(::testing::Message() << "class " << k);
        PlyState& ply = *board->current;
        ply.ownClassCount[k] += 8;
        board->ownToMove = 1;
        EXPECT_EQ(board->staticScore(), TO_MOVE_WEIGHT[k]);
        board->ownToMove = 0;
        EXPECT_EQ(board->staticScore(), -OTHER_WEIGHT[k]);
        ply.ownClassCount[k] -= 8;

        ply.opponentClassCount[k] += 8;
        EXPECT_EQ(board->staticScore(), TO_MOVE_WEIGHT[k]);
        board->ownToMove = 1;
        EXPECT_EQ(board->staticScore(), -OTHER_WEIGHT[k]);
        ply.opponentClassCount[k] -= 8;
    }
}

struct CountCase {
    const char* name;
    std::initializer_list<std::pair<unsigned, std::int16_t>> ownCells;  // class, cells
    std::initializer_list<std::pair<unsigned, std::int16_t>> opponentCells;
    std::int32_t positionalScore;
    std::int32_t engineToMove;    // the score with the engine to move
    std::int32_t opponentToMove;  // and with the opponent to move
};

const CountCase COUNT_CASES[] = {
    {"a positional score of 7 truncates to 0", {}, {}, 7, 0, 0},
    {"a positional score of -7 truncates to 0", {}, {}, -7, 0, 0},
    {"a positional score of 8", {}, {}, 8, 1, -1},
    {"a positional score of -8", {}, {}, -8, -1, 1},
    {"a positional score of 15", {}, {}, 15, 1, -1},
    {"a positional score of -15", {}, {}, -15, -1, 1},
    // 714 / 8 and 170 / 8, truncated.
    {"one open-three cell of the engine", {{CLASS_OPEN_THREE, 1}}, {}, 0, 89, -21},
    {"one open-three cell of the opponent", {}, {{CLASS_OPEN_THREE, 1}}, 0, -21, 89},
    // 1050 - 2 x 200 + 5 = 655 with the engine to move; 250 - 2 x 840 + 5 = -1425 else.
    {"a mix of both sides' classes and a positional score", {{CLASS_THREE_COMBO, 1}}, {{CLASS_FOUR, 2}}, 5, 81, 178},
};

TEST_F(StaticScore, CountsAndScale) {
    for (const CountCase& c : COUNT_CASES) {
        for (const std::uint32_t blackSide : BLACK_SIDES) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (blackSide == OWN_STONE_BITS ? ", engine black" : ", opponent black"));
            auto board = std::make_unique<Board>(15, 15);
            board->selectBlackSide(blackSide);
            PlyState& ply = *board->current;
            for (const auto& [cellClass, cells] : c.ownCells) ply.ownClassCount[cellClass] += cells;
            for (const auto& [cellClass, cells] : c.opponentCells) ply.opponentClassCount[cellClass] += cells;
            ply.positionalScore = c.positionalScore;
            board->ownToMove = 1;
            EXPECT_EQ(board->staticScore(), c.engineToMove);
            board->ownToMove = 0;
            EXPECT_EQ(board->staticScore(), c.opponentToMove);
        }
    }
}

// The score of a real position, for the side to move: class weights and positional
// score, plus `whiteBonus` (before scaling) when white is to move.
std::int32_t expectedScore(const Board& board, std::int32_t whiteBonus) {
    const bool engineToMove = board.ownToMove != 0;
    std::int32_t total = board.current->positionalScore;
    for (unsigned k = 0; k < CELL_CLASS_COUNT; ++k) {
        total += board.current->ownClassCount[k] * (engineToMove ? TO_MOVE_WEIGHT[k] : OTHER_WEIGHT[k]);
        total -= board.current->opponentClassCount[k] * (engineToMove ? OTHER_WEIGHT[k] : TO_MOVE_WEIGHT[k]);
    }
    const bool engineWhite = board.blackSide == OPPONENT_STONE_BITS;
    const bool whiteToMove = engineToMove == engineWhite;
    if (whiteToMove) total += engineWhite ? whiteBonus : -whiteBonus;
    const std::int32_t value = total / 8;
    return engineToMove ? value : -value;
}

struct BonusCase {
    const char* name;
    std::initializer_list<const char*> rows;
    std::int32_t renjuBonus;  // white's bonus before scaling, in the Renju build
};

const BonusCase BONUS_CASES[] = {
    // One entry of black (the overline); white's four lines there are dead: 4 x 402.
    {"an overline point of black", {"...............", "...............", "...XXX.XX......"}, 1608},
    // The double three has an entry per three; each counts the cell once.
    {"a double three of black",
     {"...............", "...............", "...............", "...............", ".....XX........",
      ".......X.......", ".......X......."},
     2 * 1608},
    // White's diagonal open three through the cell weighs 201 on that line.
    {"a double three of black with white's open three through it",
     {"...............", "...............", "...............", "...............", ".....XX........",
      ".......XO......", ".......X.O.....", "..............."},
     2 * (3 * 402 + 201)},
    {"no forbidden cell", {"...............", "...............", "...XXX.X.......", "........O......"}, 0},
};

TEST_F(StaticScore, WhiteBonusAtForbiddenCells) {
    for (const BonusCase& c : BONUS_CASES) {
        for (const std::uint32_t blackSide : BLACK_SIDES) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (blackSide == OWN_STONE_BITS ? ", engine black" : ", opponent black"));
            BoardDiagram diagram = boardOfDiagram(c.rows, blackSide, FIRST_ROW);
            Board& board = *diagram.board;
            const std::int32_t bonus = BUILD_RULE == RULE_RENJU ? c.renjuBonus : 0;
            for (const std::uint8_t ownToMove : {1, 0}) {
                board.ownToMove = ownToMove;
                const bool blackToMove = (blackSide == OWN_STONE_BITS) == (ownToMove != 0);
                SCOPED_TRACE(blackToMove ? "black to move" : "white to move");
                EXPECT_EQ(board.staticScore(), expectedScore(board, bonus));
            }
        }
    }
}

}  // namespace
}  // namespace tarvex
