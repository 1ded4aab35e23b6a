// Whether the side to move must answer a threat, and the Renju forbidden-trap tests, on
// small positions in every colour form (each diagram with the engine as black and with
// the opponent as black). Diagrams start at row 3 of a 15 x 15 board; 'X' is black.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/board/board.h"
#include "core/board/board_sides.h"
#include "core/eval/threat_outcome.h"
#include "tests/board_check.h"
#include "tests/board_diagram.h"

namespace tarvex {
namespace {

using testing::BLACK_SIDES;
using testing::whiteOf;
using testing::boardOfDiagram;
using testing::BoardDiagram;
using testing::checkBoard;

constexpr std::uint32_t FIRST_ROW = 3;
class DefenceTests : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }
};

const char* colourFormName(std::uint32_t blackSide) {
    return blackSide == OWN_STONE_BITS ? ", engine black" : ", opponent black";
}

// Black's (7, 7) is a double three of two real threes, forbidden in Renju; white's
// diagonal three, closed by black, makes a four there, and black has nothing on that line.
const std::initializer_list<const char*> WHITE_FOUR_ACROSS_FORBIDDEN_CELL = {
    "...............",
    "...............",
    "...............",
    "...............",
    ".....XX........",
    ".......XO......",
    ".......X.O.....",
    "..........O....",
    "...........X..."};

// The same forbidden cell, but white's four runs along the line of one of black's threes:
// black's own three on that line is a counter, so only the loose test counts it.
const std::initializer_list<const char*> WHITE_FOUR_ALONG_BLACK_THREE = {
    "...............",
    "...............",
    "...............",
    "...............",
    "..XOOO...XX....",
    ".......X.......",
    ".......X......."};

const std::initializer_list<const char*> BOTH_STRAIGHT_FOUR_CELLS = {
    "...............",
    "...............",
    "...............",
    "...............",
    "....XXX........",
    "...............",
    "...............",
    "....OOO........"};

const std::initializer_list<const char*> EQUAL_HIGHEST_STRONG_CLASS = {
    "...............",
    "....XXX........",
    "...............",
    "...............",
    "...XOOO........",
    ".......O.......",
    ".......O.......",
    "...............",
    "...............",
    "....OOO........"};

const std::initializer_list<const char*> FIVE_POINT_AGAINST_FOUR_THREE = {
    "...............",
    "...............",
    "...............",
    "...............",
    "...OXXX........",
    ".......X.......",
    ".......X.......",
    "...............",
    "...............",
    ".XOOOO........."};

const std::initializer_list<const char*> WHITE_DOUBLE_THREE = {
    "...............",
    "...............",
    "...............",
    "...............",
    ".....OO........",
    ".......O.......",
    ".......O.......",
    "...............",
    "...............",
    "...............",
    "..X.........X.."};

const std::initializer_list<const char*> WHITE_DOUBLE_THREE_AGAINST_FOUR = {
    "...............",
    "...............",
    "...............",
    "...............",
    ".....OO........",
    ".......O.......",
    ".......O.......",
    "...............",
    "...............",
    "...............",
    "..OXXX........."};

const std::initializer_list<const char*> BLACK_DOUBLE_THREE = {
    "...............",
    "...............",
    "...............",
    "...............",
    ".....XX........",
    ".......X.......",
    ".......X.......",
    "...............",
    "...............",
    "...............",
    "..O.........O.."};

struct MustDefendCase {
    const char* name;
    std::initializer_list<const char*> rows;
    char mover;  // 'X' black to move, 'O' white to move
    bool freestyle;
    bool standard;
    bool renju;

    bool ofThisBuild() const {
        return BUILD_RULE == RULE_FREESTYLE ? freestyle : BUILD_RULE == RULE_STANDARD ? standard : renju;
    }
};

const MustDefendCase MUST_DEFEND_CASES[] = {
    {"nothing on the board", {"...............", ".......X.......", "........O......"}, 'X', false, false, false},
    {"both sides have straight-four cells, black to move", BOTH_STRAIGHT_FOUR_CELLS, 'X', false, false, false},
    {"both sides have straight-four cells, white to move", BOTH_STRAIGHT_FOUR_CELLS, 'O', false, false, false},
    {"the other side's five point against the mover's four-three", FIVE_POINT_AGAINST_FOUR_THREE, 'X', true, true,
     true},
    // Both hold straight-four cells; the other side's four-three below them does not count.
    {"equal highest strong classes, the other side also has a lower one", EQUAL_HIGHEST_STRONG_CLASS, 'X', false,
     false, false},
    {"equal highest strong classes, the mover also has a lower one", EQUAL_HIGHEST_STRONG_CLASS, 'O', false, false,
     false},
    {"the mover's five point against the other side's four-three", FIVE_POINT_AGAINST_FOUR_THREE, 'O', false, false,
     false},
    {"the other side's double three, the mover without four or double three", WHITE_DOUBLE_THREE, 'X', true, true,
     true},
    {"the mover's own double three", WHITE_DOUBLE_THREE, 'O', false, false, false},
    {"the other side's double three against the mover's four", WHITE_DOUBLE_THREE_AGAINST_FOUR, 'X', false, false,
     false},
    // Black's double three is forbidden in Renju: no threat to white.
    {"black's double three, white to move", BLACK_DOUBLE_THREE, 'O', true, true, false},
    // White's four at black's forbidden cell: white need not defend, black must.
    {"white's four across black's forbidden cell, white to move", WHITE_FOUR_ACROSS_FORBIDDEN_CELL, 'O', false, false,
     false},
    {"white's four across black's forbidden cell, black to move", WHITE_FOUR_ACROSS_FORBIDDEN_CELL, 'X', false, false,
     true},
    {"white's four along black's three at its forbidden cell, white to move", WHITE_FOUR_ALONG_BLACK_THREE, 'O', false,
     false, false},
    {"white's four along black's three at its forbidden cell, black to move", WHITE_FOUR_ALONG_BLACK_THREE, 'X', false,
     false, true},
};

TEST_F(DefenceTests, MustDefend) {
    for (const MustDefendCase& c : MUST_DEFEND_CASES) {
        for (const std::uint32_t blackSide : BLACK_SIDES) {
            SCOPED_TRACE(::testing::Message() << c.name << colourFormName(blackSide));
            BoardDiagram diagram = boardOfDiagram(c.rows, blackSide, FIRST_ROW);
            Board& board = *diagram.board;
            const std::uint32_t moverBits = c.mover == 'X' ? blackSide : whiteOf(blackSide);
            board.ownToMove = moverBits == OWN_STONE_BITS;
            EXPECT_EQ(board.mustDefend(), c.ofThisBuild());
        }
    }
}

struct TrapCase {
    const char* name;
    std::initializer_list<const char*> rows;
    bool strict;  // in the Renju build; never outside it
    bool loose;
};

const TrapCase TRAP_CASES[] = {
    {"white's four across black's forbidden cell", WHITE_FOUR_ACROSS_FORBIDDEN_CELL, true, true},
    {"white's four along black's three at its forbidden cell", WHITE_FOUR_ALONG_BLACK_THREE, false, true},
    {"white's four at a black cell that is not forbidden",
     {"...............",
      "...............",
      "...............",
      "...............",
      ".....XX........",
      "........O......",
      ".......X.O.....",
      "..........O....",
      "...........X..."},
     false, false},
};

// The strict test for the engine as white and for the opponent as white, and the loose
// one in both its forms: findOwnForbiddenTrap over the opponent's list (its caller checks
// for a forbidden cell and the engine's four-level class) and
// Board::hasOpponentForbiddenTrapLoose.
TEST_F(DefenceTests, ForbiddenTraps) {
    const bool renju = BUILD_RULE == RULE_RENJU;
    for (const TrapCase& c : TRAP_CASES) {
        for (const std::uint32_t blackSide : BLACK_SIDES) {
            SCOPED_TRACE(::testing::Message() << c.name << colourFormName(blackSide));
            BoardDiagram diagram = boardOfDiagram(c.rows, blackSide, FIRST_ROW);
            const Board& board = *diagram.board;
            const bool engineWhite = blackSide == OPPONENT_STONE_BITS;

            EXPECT_EQ(board.hasOwnForbiddenTrap(), renju && c.strict && engineWhite);
            EXPECT_EQ(board.hasOpponentForbiddenTrap(), renju && c.strict && !engineWhite);
            EXPECT_EQ(board.hasOpponentForbiddenTrapLoose(), renju && c.loose && !engineWhite);

            const ThreatList& blackThreats = board.current->opponentThreats;
            const ThreatEntry* end = blackThreats.entries + blackThreats.count;
            const ThreatEntry* found = findOwnForbiddenTrap(blackThreats.entries, end, board);
            EXPECT_EQ(found != end, renju && c.loose && engineWhite);
            if (found != end) {
                EXPECT_EQ((threatClassOf<OPPONENT_STONE>(board, *found)), CLASS_FORBIDDEN);
                EXPECT_EQ(threatCell(*found), cellIndexOf(7, 7));
            }
            EXPECT_TRUE(checkBoard(board));
        }
    }
}

}  // namespace
}  // namespace tarvex
