// Three defences (Renju): at a cell where black may make a double three, white's moves
// on black's other lines through the straight-four points of each three.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/board.h"
#include "tests/board_check.h"
#include "tests/collector_test_support.h"

namespace tarvex {
namespace {

using testing::CollectorPosition;
using testing::matchesExpectation;
using testing::positionOf;
using testing::PositionSetup;
using testing::wordsAreMoves;

class ThreeDefences : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }
};

constexpr std::uint32_t BLACK_SIDES[] = {OWN_STONE_BITS, OPPONENT_STONE_BITS};

// White's words against black's three through the cell, by the form that matches the
// black side.
std::vector<std::uint32_t> defencesAt(const CollectorPosition& position, CellIndex cell) {
    const Board& board = *position.board;
    std::vector<ScoredMove> list(MOVE_LIST_CAPACITY);
    ScoredMove* const first = list.data();
    ScoredMove* const end = board.blackSide == OWN_STONE_BITS
                                ? board.collectDefencesAgainstOwnThree(cell, first, first + list.size())
                                : board.collectDefencesAgainstOpponentThree(cell, first, first + list.size());
    std::vector<std::uint32_t> words;
    for (const ScoredMove* move = first; move != end; ++move) words.push_back(move->move);
    return words;
}

// The position's white to move, so that the words are described as white's.
CollectorPosition whiteToMove(PositionSetup setup) {
    setup.mover = 'O';
    return positionOf(setup);
}

// Black's stones of each shape on row 7 around c = (7, 7), and under each of the shape's
// straight-four points p a black column that makes black's stone at p a four along y,
// whose five point above p (lettered) is what white gets. A shape with a gap has one
// point, the others two, in the order they are tested.
TEST_F(ThreeDefences, EachShapeGivesItsStraightFourPoints) {
    if constexpr (BUILD_RULE != RULE_RENJU) GTEST_SKIP() << "Renju only";
    struct ShapeCase {
        const char* name;
        const char* row;  // x = 0 ..; 'c' the cell, 'p' the straight-four points
        const char* expected;
    };
    const ShapeCase shapes[] = {
        {"shape 0: stones at -3, -2", "....XXpc.......", "f/1"},
        {"shape 1: stones at -3, -1", "....XpXc.......", "f/1"},
        {"shape 2: stones at -2, -1", "....pXXcp......", "f/1 | g/1"},
        {"shape 3: stones at -2, +1", ".....XpcX......", "f/1"},
        {"shape 4: stones at -1, +2", "......XcpX.....", "f/1"},
        {"shape 5: stones at +1, +2", "......pcXXp....", "f/1 | g/1"},
        {"shape 6: stones at +1, +3", ".......cXpX....", "f/1"},
        {"shape 7: stones at +2, +3", ".......cpXX....", "f/1"},
        {"no shape: stones at -1, +1", ".....pXcXp.....", "f/1 | g/1"},
    };
    for (const ShapeCase& shape : shapes) {
        SCOPED_TRACE(shape.name);
        // The points' five points above them: f for the first, g for the second.
        std::string fivePoints(15, '.');
        std::string columns(15, '.');
        std::string caps(15, '.');
        char next = 'f';
        std::string row = shape.row;
        for (std::size_t x = 0; x < row.size(); ++x) {
            if (row[x] != 'p') continue;
            fivePoints[x] = next++;
            columns[x] = 'X';
            caps[x] = 'O';
            row[x] = '.';
        }
        PositionSetup setup;
        setup.firstRow = 6;
        setup.rows = {fivePoints, row, columns, columns, columns, caps};
        for (const std::uint32_t blackSide : BLACK_SIDES) {
            setup.blackSide = blackSide;
            const CollectorPosition position = whiteToMove(setup);
            ASSERT_TRUE(testing::checkBoard(*position.board));
            const std::vector<std::uint32_t> words = defencesAt(position, position.cell('c'));
            EXPECT_TRUE(wordsAreMoves(position, words));
            EXPECT_TRUE(matchesExpectation(position, words, shape.expected));
        }
    }
}

TEST_F(ThreeDefences, AtAForbiddenPointTheKeyPointsOfItsOtherThrees) {
    if constexpr (BUILD_RULE != RULE_RENJU) GTEST_SKIP() << "Renju only";
    // Black's three (5,7) (6,7) c: its points (4,7) and p. At p black makes two more
    // threes (along y and along the diagonal), so p is forbidden; white gets their key
    // points. (4,7) has nothing on its other lines.
    PositionSetup setup;
    setup.firstRow = 6;
    setup.rows = {".......hf......",
                  ".....XXcp......",
                  "........XX.....",
                  "........X.X....",
                  "........g..i..."};
    for (const std::uint32_t blackSide : BLACK_SIDES) {
        setup.blackSide = blackSide;
        const CollectorPosition position = whiteToMove(setup);
        ASSERT_TRUE(testing::checkBoard(*position.board));
        const std::vector<std::uint32_t> words = defencesAt(position, position.cell('c'));
        EXPECT_TRUE(wordsAreMoves(position, words));
        EXPECT_TRUE(matchesExpectation(position, words, "f/1 | g/1 | h/3 | i/3"));
    }
}

TEST_F(ThreeDefences, APointOnlyCountsWhereBlackMakesAThree) {
    if constexpr (BUILD_RULE != RULE_RENJU) GTEST_SKIP() << "Renju only";
    // p makes a four for black along y, but no three along x: nothing for white.
    PositionSetup setup;
    setup.firstRow = 6;
    setup.rows = {"...............",
                  "....OXXcp......",
                  "........X......",
                  "........X......",
                  "........X......",
                  "........O......"};
    for (const std::uint32_t blackSide : BLACK_SIDES) {
        setup.blackSide = blackSide;
        const CollectorPosition position = whiteToMove(setup);
        const Board& board = *position.board;
        std::vector<ScoredMove> list(MOVE_LIST_CAPACITY);
        ScoredMove* const first = list.data();
        const auto addAt = [&](CellIndex point) {
            return board.blackSide == OWN_STONE_BITS
                       ? board.addThreeKeyPointsOwn(point, DIR_X, first, first + list.size())
                       : board.addThreeKeyPointsOpponent(point, DIR_X, first, first + list.size());
        };
        EXPECT_EQ(addAt(position.cell('p')), first) << testing::formName(position);
        // A point off the board (as a shape's point beyond the edge would be) reads nothing.
        EXPECT_EQ(addAt(cellIndexOf(31, 7)), first) << testing::formName(position);
    }
}

TEST_F(ThreeDefences, NoneOutsideRenju) {
    if constexpr (BUILD_RULE == RULE_RENJU) GTEST_SKIP() << "the other builds only";
    PositionSetup setup;
    setup.firstRow = 6;
    setup.rows = {".......hf......", ".....XXcp......", "........XX.....", "........X.X....", "........g..i..."};
    const CollectorPosition position = whiteToMove(setup);
    EXPECT_TRUE(defencesAt(position, position.cell('c')).empty());
}

}  // namespace
}  // namespace tarvex
