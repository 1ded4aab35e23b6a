// Renju forbidden cells: black's class at a cell, refined by whether its open threes are
// real, on small positions. Each position is played with the engine as black and with
// the opponent as black. Diagrams start at row 3 of a 15 x 15 board; 'a' is the cell
// under test.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/board/board.h"
#include "core/board/combination_table.h"
#include "tests/board_check.h"
#include "tests/board_diagram.h"

namespace tarvex {
namespace {

using testing::BLACK_SIDES;
using testing::whiteOf;
using testing::BoardDiagram;
using testing::boardOfDiagram;
using testing::checkBoard;

// Every diagram is placed with its first row on board row 3, so a diagram's fifth row (index 4)
// lands on row 7, the row the four-point cases and the (7, 7) check below rely on.
constexpr std::uint32_t FIRST_ROW = 3;
// A realThrees value that skips the real-three count for a case; the five cases use it, and only
// their classes are compared.
constexpr int NOT_CHECKED = -1;

// The board tables are prepared once for the suite, before any test builds a board from a diagram.
class RenjuForbidden : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }
};

// Black's and white's bytes of a class pair.
std::uint32_t blackByte(std::uint16_t pair, std::uint32_t blackSide) {
    // A class pair keeps the engine side's class in its low byte and the opponent side's in its
    // high byte, so black's byte depends on who holds black. For example, a pair 0x0302 gives
    // black 0x02 and white 0x03 when the engine is black, and the reverse otherwise.
    return blackSide == OWN_STONE_BITS ? pair & 0xFF : pair >> 8;
}
// The mirror of blackByte: white is the side that does not hold black, so the two bytes swap
// roles.
std::uint32_t whiteByte(std::uint16_t pair, std::uint32_t blackSide) {
    return blackSide == OWN_STONE_BITS ? pair >> 8 : pair & 0xFF;
}

// Calls whichever refinement matches the side holding black. Either way the result has the same
// byte layout, which blackByte and whiteByte decode.
std::uint16_t refinedClasses(Board& board, CellIndex cell) {
    return board.blackSide == OWN_STONE_BITS ? board.cellClassesOwnBlack(cell) : board.cellClassesOpponentBlack(cell);
}

// Counts black's real open threes at the cell through the method for the side that holds black,
// like refinedClasses.
int realThreesOfBlack(Board& board, CellIndex cell) {
    return board.blackSide == OWN_STONE_BITS ? board.countRealThreesOwn(cell) : board.countRealThreesOpponent(cell);
}

// The cell and line words, which the tests' temporary stones must leave as they were.
std::vector<std::uint64_t> wordsOf(const Board& board) {
    // The snapshot holds the cell words, then every x and y line word up to LINE_CAPACITY, then
    // every anti-diagonal and diagonal word up to DIAGONAL_LINE_CAPACITY, whether used or not. Two
    // snapshots compare equal only if every one of these words is unchanged.
    std::vector<std::uint64_t> words(std::begin(board.cellAt), std::end(board.cellAt));
    for (const BoardLine* lines : {board.xLines, board.yLines}) {
        for (std::uint32_t i = 0; i < LINE_CAPACITY; ++i) words.push_back(lines[i].word);
    }
    for (const BoardLine* lines : {board.antiDiagonalLines, board.diagonalLines}) {
        for (std::uint32_t i = 0; i < DIAGONAL_LINE_CAPACITY; ++i) words.push_back(lines[i].word);
    }
    return words;
}

// One position for BlackClassesOnPositions: its diagram rows, with exactly one 'a', and black's
// class at 'a' before and after refinement.
struct ForbiddenCase {
    const char* name;
    std::initializer_list<const char*> rows;
    std::uint32_t plainClass;  // black's CombinationTable class at a
    std::uint32_t blackClass;  // after the refinement
    int realThrees;            // black's real open threes at a
    // White's refined byte at 'a'. Only the last case, where white has the double three, sets it;
    // all other cases expect CLASS_NONE.
    std::uint32_t whiteClass = CLASS_NONE;
};

// clang-format off
const ForbiddenCase FORBIDDEN_CASES[] = {
    {"double three of two real threes",
     {"...............",
      "...............",
      ".......X.......",
      ".......X.......",
      ".....XXa......."},
     CLASS_DOUBLE_THREE, CLASS_FORBIDDEN, 2},
    {"double three whose one four point makes a five elsewhere",
     {"...............",
      "...............",
      "...............",
      ".......X.......",
      ".......aXX.....",
      "...............",
      ".......XX......",
      ".........X.....",
      "..........X....",
      "...........X...",
      "............O.."},
     CLASS_DOUBLE_THREE, CLASS_THREE_COMBO, 1},
    {"double three whose one four point makes an overline",
     {"...............",
      "...............",
      ".......X.......",
      ".......XX......",
      "......Xa.X.....",
      "........X......",
      "........X......",
      "........X......",
      "........X......"},
     CLASS_DOUBLE_THREE, CLASS_THREE_COMBO, 1},
    {"double three whose one four point is a double four",
     {"...............",
      "...............",
      ".......X.......",
      ".......X.......",
      "......Xa.X.....",
      "...............",
      "........X......",
      "........X......",
      "........X......"},
     CLASS_DOUBLE_THREE, CLASS_THREE_COMBO, 1},
    {"double three whose one four point is itself a double three of real threes",
     {"...............",
      "...............",
      "...............",
      "...............",
      "......Xa.X.....",
      "......X..X.....",
      ".....X..X.X....",
      "........X......"},
     CLASS_DOUBLE_THREE, CLASS_THREE_COMBO, 1},
    {"double three whose four point has one fake three of its own",
     {"...............",
      "...............",
      "...............",
      "...............",
      "......Xa.X.....",
      "......X..XXXX..",
      ".....X..X.X....",
      "........X......"},
     CLASS_DOUBLE_THREE, CLASS_FORBIDDEN, 2},
    {"double three of two fake threes",
     {"...............",
      "...............",
      "...............",
      ".......X.......",
      ".....XXa.......",
      "....X...XXX....",
      "....X..XX......",
      "....X...X......",
      "....X...X......",
      "....O...O......"},
     CLASS_DOUBLE_THREE, CLASS_NONE, 0},
    {"four-three whose three is fake",
     {"...............",
      "...............",
      "...............",
      ".......X.......",
      "...OXXXa.......",
      "........XXX....",
      ".......X......."},
     CLASS_FOUR_THREE, CLASS_FOUR_PLUS, 0},
    {"four-three whose three is real",
     {"...............",
      "...............",
      "...............",
      ".......X.......",
      "...OXXXa.......",
      "...............",
      ".......X......."},
     CLASS_FOUR_THREE, CLASS_FOUR_THREE, 1},
    {"four with two real threes",
     {"...............",
      "...............",
      ".....X.X.......",
      "......XX.......",
      "...OXXXa......."},
     CLASS_FOUR_THREE, CLASS_FORBIDDEN, 2},
    {"straight four with two real threes",
     {"...............",
      "...............",
      ".....X.X.......",
      "......XX.......",
      ".....XXaX......"},
     CLASS_OPEN_FOUR, CLASS_FORBIDDEN, 2},
    {"straight four with one real three",
     {"...............",
      "...............",
      ".......X.......",
      ".......X.......",
      ".....XXaX......"},
     CLASS_OPEN_FOUR, CLASS_OPEN_FOUR, 1},
    {"fours on two lines",
     {".......O.......",
      ".......X.......",
      ".......X.......",
      ".......X.......",
      "...OXXXa......."},
     CLASS_OPEN_FOUR, CLASS_FORBIDDEN, 0},
    {"two fours on one line",
     {"...............",
      "...............",
      "...............",
      "...............",
      "....X.XaX.X...."},
     CLASS_FORBIDDEN, CLASS_FORBIDDEN, 0},
    {"overline",
     {"...............",
      "...............",
      "...............",
      "...............",
      "....XXXaXX....."},
     CLASS_FORBIDDEN, CLASS_FORBIDDEN, 0},
    {"five with a double three",
     {"...............",
      "...............",
      ".....X.X.......",
      "......XX.......",
      "...XXXXa......."},
     CLASS_FIVE, CLASS_FIVE, NOT_CHECKED},
    {"five with an overline",
     {"...............",
      ".......X.......",
      ".......X.......",
      ".......X.......",
      "...XXXXa.......",
      ".......X.......",
      ".......X......."},
     CLASS_FIVE, CLASS_FIVE, NOT_CHECKED},
    {"three with two four points, the first a five point elsewhere",
     {"...............",
      "...............",
      "...............",
      "...............",
      ".....XXa.......",
      "....X..........",
      "....X..........",
      "....X..........",
      "....X..........",
      "....O.........."},
     CLASS_OPEN_THREE, CLASS_OPEN_THREE, 1},
    {"three with two four points, both five points elsewhere",
     {"...............",
      "...............",
      "...............",
      "...............",
      ".....XXa.......",
      "....X...X......",
      "....X...X......",
      "....X...X......",
      "....X...X......",
      "....O...O......"},
     CLASS_OPEN_THREE, CLASS_OPEN_THREE, 0},
    {"solid three, its first four point a five point elsewhere",
     {"...............",
      "...............",
      "...............",
      "...............",
      "......XaX......",
      ".....X.........",
      ".....X.........",
      ".....X.........",
      ".....X.........",
      ".....O........."},
     CLASS_OPEN_THREE, CLASS_OPEN_THREE, 1},
    {"three on the right, its first four point a five point elsewhere",
     {"...............",
      "...............",
      "...............",
      "...............",
      ".......aXX.....",
      "......X........",
      "......X........",
      "......X........",
      "......X........",
      "......O........"},
     CLASS_OPEN_THREE, CLASS_OPEN_THREE, 1},
    {"white's double three is never refined",
     {"...............",
      "...............",
      ".......O.......",
      ".......O.......",
      ".....OOa......."},
     CLASS_NONE, CLASS_NONE, 0, CLASS_DOUBLE_THREE},
};
// clang-format on

TEST_F(RenjuForbidden, BlackClassesOnPositions) {
    // Each position runs twice, once with the engine as black and once with the opponent as black.
    // Both runs must give the same classes.
    for (const ForbiddenCase& c : FORBIDDEN_CASES) {
        for (const std::uint32_t blackSide : BLACK_SIDES) {
            // The case name and black's side are attached to any failure inside this iteration.
            SCOPED_TRACE(::testing::Message() << c.name << (blackSide == OWN_STONE_BITS ? ", engine" : ", opponent")
                                              << " black");
            BoardDiagram diagram = boardOfDiagram(c.rows, blackSide, FIRST_ROW);
            Board& board = *diagram.board;
            const CellIndex a = diagram.cell('a');
            // plainCellClass takes a pattern side rather than stone bits, so black's stone bits
            // are mapped to the matching side.
            const PatternSide blackEntrySide = blackSide == OWN_STONE_BITS ? SIDE_OWN : SIDE_OPPONENT;
            // The plain class is the table's answer before any check of whether the threes are
            // real.
            EXPECT_EQ(board.plainCellClass(a, blackEntrySide), c.plainClass);

            // The words are taken before refinement, since refining and counting real threes may
            // place temporary stones.
            const std::vector<std::uint64_t> words = wordsOf(board);
            const std::uint16_t pair = refinedClasses(board, a);
            EXPECT_EQ(blackByte(pair, blackSide), c.blackClass);
            EXPECT_EQ(whiteByte(pair, blackSide), c.whiteClass);
            // Five cases skip the count: there the five decides the class, and the real threes are
            // not compared.
            if (c.realThrees != NOT_CHECKED) {
                EXPECT_EQ(realThreesOfBlack(board, a), c.realThrees);
            }
            // Both the refinement and the count must have removed every temporary stone they
            // placed.
            EXPECT_EQ(wordsOf(board), words) << "a temporary stone was left behind";
            // The board's own consistency check must also hold after the refinement.
            EXPECT_TRUE(checkBoard(board));
        }
    }
}

// One check of b as a straight four point along `direction`. `legal` is the expected answer for
// black there.
struct FourPointCase {
    const char* name;
    std::initializer_list<const char*> rows;
    // The line b's four must lie on. The DIR_Y case shows that a four along the row does not count
    // along the column.
    Direction direction;
    bool legal;
};

// b, with three black stones to its left on row 7, against what b makes on its other lines.
const FourPointCase FOUR_POINT_CASES[] = {
    {"a lone straight four", {"", "", "", "", ".....XXXb"}, DIR_X, true},
    {"not a straight four in that direction", {"", "", "", "", ".....XXXb"}, DIR_Y, false},
    {"a five on another line",
     {"", "", "", "", ".....XXXb", "........X", "........X", "........X", "........X", "........O"},
     DIR_X, false},
    {"a four on another line", {"", "", "", "", ".....XXXb", "", "........X", "........X", "........X"}, DIR_X, false},
    {"an overline on another line",
     {"", "........X", "........X", "........X", ".....XXXb", "........X", "........X"},
     DIR_X, false},
    {"two real threes on other lines",
     {"", "", "", "", ".....XXXb", ".........X", "........X.X", "........X"},
     DIR_X, false},
};

TEST_F(RenjuForbidden, LegalStraightFourPoints) {
    for (const FourPointCase& c : FOUR_POINT_CASES) {
        for (const std::uint32_t blackSide : BLACK_SIDES) {
            SCOPED_TRACE(::testing::Message() << c.name << (blackSide == OWN_STONE_BITS ? ", engine" : ", opponent")
                                              << " black");
            BoardDiagram diagram = boardOfDiagram(c.rows, blackSide, FIRST_ROW);
            Board& board = *diagram.board;
            // Picks the straight-four-point test for the side holding black, as refinedClasses
            // does for classes.
            const auto legal = [&](CellIndex cell, Direction direction) {
                return blackSide == OWN_STONE_BITS ? board.isLegalOpenFourPointOwn(cell, direction)
                                                   : board.isLegalOpenFourPointOpponent(cell, direction);
            };
            // The words are taken before the check, since the check may place temporary stones.
            const std::vector<std::uint64_t> words = wordsOf(board);
            EXPECT_EQ(legal(diagram.cell('b'), c.direction), c.legal);
            // (7, 7) holds the third of the three black stones left of b in every diagram, so it
            // must never pass as a four point.
            EXPECT_FALSE(legal(cellIndexOf(7, 7), c.direction)) << "an occupied cell";
            EXPECT_EQ(wordsOf(board), words) << "a temporary stone was left behind";
        }
    }
}

// After a white stone, black's threat cells whose plain class is a double three are
// re-tested, though the stone lies on none of their lines: here it spoils a three of the
// four point, which turns the three at a real and a into a forbidden cell.
TEST_F(RenjuForbidden, WhiteStoneRetestsBlackDoubleThrees) {
    // Each board is built with black on both sides in turn, as in the other tests.
    for (const std::uint32_t blackSide : BLACK_SIDES) {
        SCOPED_TRACE(blackSide == OWN_STONE_BITS ? "engine black" : "opponent black");
        BoardDiagram diagram = boardOfDiagram({"...............",
                                               "...............",
                                               "...............",
                                               "...............",
                                               ".......a.......",
                                               ".........X.....",
                                               "........X.X....",
                                               "........X......"},
                                              blackSide, FIRST_ROW);
        Board& board = *diagram.board;
        const CellIndex a = diagram.cell('a');
        // These four black stones complete the position so that a's incrementally kept class
        // becomes a double three refined to a three combination.
        for (const CellIndex cell : {cellIndexOf(6, 7), cellIndexOf(9, 7), cellIndexOf(6, 8), cellIndexOf(5, 9)})
            board.playMove(cell | blackSide);
        // cellClasses holds the class the board updates move by move. The test reads it directly
        // rather than refining again.
        EXPECT_EQ(blackByte(board.cellClasses[a], blackSide), CLASS_THREE_COMBO);
        // The white stone goes on row 11 below the diagram. Its re-test must change a's class even
        // though it is on none of a's lines.
        board.playMove(cellIndexOf(8, 11) | whiteOf(blackSide));
        EXPECT_EQ(blackByte(board.cellClasses[a], blackSide), CLASS_FORBIDDEN);
        EXPECT_TRUE(checkBoard(board));
        // Taking the white stone back must re-test a as well and restore the earlier class.
        board.retractMove(cellIndexOf(8, 11) | whiteOf(blackSide));
        EXPECT_EQ(blackByte(board.cellClasses[a], blackSide), CLASS_THREE_COMBO);
    }
}

// While black has a forbidden cell, every black stone re-tests it: here the stone on
// (8,3), far from a's lines, gives the row three's second four point a four on column 8,
// so the row three turns fake (its first four point already made a five on column 4).
TEST_F(RenjuForbidden, BlackStoneRetestsBlackForbiddenCells) {
    for (const std::uint32_t blackSide : BLACK_SIDES) {
        SCOPED_TRACE(blackSide == OWN_STONE_BITS ? "engine black" : "opponent black");
        // Black starts with a double three at a whose row three's first four point already makes a
        // five on column 4.
        BoardDiagram diagram = boardOfDiagram({"...............",
                                               "........X......",
                                               ".......XX......",
                                               ".......X.......",
                                               ".....XXa.......",
                                               "....X..........",
                                               "....X..........",
                                               "....X..........",
                                               "....X..........",
                                               "....O.........."},
                                              blackSide, FIRST_ROW);
        Board& board = *diagram.board;
        const CellIndex a = diagram.cell('a');
        // The incremental class starts as forbidden, before the far stone is played.
        EXPECT_EQ(blackByte(board.cellClasses[a], blackSide), CLASS_FORBIDDEN);
        // (8, 3) is on none of a's lines, so only the rule that re-tests forbidden cells after
        // every black stone can reach a.
        board.playMove(cellIndexOf(8, 3) | blackSide);
        // The incremental class must drop to a three combination once the row three is fake.
        EXPECT_EQ(blackByte(board.cellClasses[a], blackSide), CLASS_THREE_COMBO);
        // A fresh refinement must agree with the incremental class.
        EXPECT_EQ(blackByte(refinedClasses(board, a), blackSide), CLASS_THREE_COMBO);
        EXPECT_TRUE(checkBoard(board));
    }
}

// After a black stone, black's four-threes are re-tested: the stones on row 8 make the
// three's four point a double four, so a falls to a plain four with a side option.
TEST_F(RenjuForbidden, BlackStoneRetestsBlackFourThrees) {
    for (const std::uint32_t blackSide : BLACK_SIDES) {
        SCOPED_TRACE(blackSide == OWN_STONE_BITS ? "engine black" : "opponent black");
        // Black's column three and row four meet at a, giving a four-three whose three is real.
        BoardDiagram diagram = boardOfDiagram({"...............",
                                               "...............",
                                               "...............",
                                               ".......X.......",
                                               "...OXXXa.......",
                                               "...............",
                                               ".......X......."},
                                              blackSide, FIRST_ROW);
        Board& board = *diagram.board;
        const CellIndex a = diagram.cell('a');
        // The incremental class starts as a four-three, before the row 8 stones are played.
        EXPECT_EQ(blackByte(board.cellClasses[a], blackSide), CLASS_FOUR_THREE);
        // The three stones on row 8, cells (8, 8) to (10, 8), give the three's four point a second
        // four, making it a double four.
        for (const std::uint32_t x : {8u, 9u, 10u}) board.playMove(cellIndexOf(x, 8) | blackSide);
        // With its three now fake, a keeps only the four and its side option, so its class falls
        // to CLASS_FOUR_PLUS.
        EXPECT_EQ(blackByte(board.cellClasses[a], blackSide), CLASS_FOUR_PLUS);
        EXPECT_TRUE(checkBoard(board));
    }
}

}  // namespace
}  // namespace tarvex
