// The threat outcome on small positions, in every colour form: each diagram is set up
// with the engine as black and with the opponent as black, and asked of the side the
// case names, so that the engine and the opponent each move as black and as white.
// Diagrams start at row 3 of a 15 x 15 board; 'X' is black, 'O' white.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/board/board.h"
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
using testing::restoredTo;
using testing::snapshotOf;

constexpr std::uint32_t FIRST_ROW = 3;
class ThreatOutcome : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }
};

// What one rule build answers: the outcome, and how many stones it played on the way.
struct Answer {
    std::int32_t outcome;
    std::uint64_t stonesPlayed;
};

struct OutcomeCase {
    const char* name;
    std::initializer_list<const char*> rows;
    char mover;  // 'X' black to move, 'O' white to move
    Answer freestyle;
    Answer standard;
    Answer renju;

    const Answer& ofThisBuild() const {
        return BUILD_RULE == RULE_FREESTYLE ? freestyle : BUILD_RULE == RULE_STANDARD ? standard : renju;
    }
};

// The diagram with the side to move set as the case says; returns the mover's side bits.
std::uint32_t setUpMover(Board& board, char mover) {
    const std::uint32_t moverBits = mover == 'X' ? board.blackSide : whiteOf(board.blackSide);
    board.ownToMove = moverBits == OWN_STONE_BITS;
    return moverBits;
}

std::int32_t outcomeFor(Board& board, std::uint32_t moverBits) {
    return moverBits == OWN_STONE_BITS ? board.threatOutcomeForOwn() : board.threatOutcomeForOpponent();
}

const OutcomeCase OUTCOME_CASES[] = {
    {"the mover's five stands",
     {"...............",
      "..XXXXX........",
      "...............",
      "..O.O.O..O....."},
     'X', {1, 0}, {1, 0}, {1, 0}},
    {"the other side's five stands",
     {"...............",
      "..XXXXX........",
      "...............",
      "..O.O.O..O....."},
     'O', {-1, 0}, {-1, 0}, {-1, 0}},
    {"own five point before the other's two",
     {"...............",
      ".OXXXX.........",
      "...............",
      "...OOOO........"},
     'X', {2, 0}, {2, 0}, {2, 0}},
    {"own five point before the other's two, white to move",
     {"...............",
      ".OXXXX.........",
      "...............",
      "...OOOO........"},
     'O', {2, 0}, {2, 0}, {2, 0}},
    {"two five points of the other side",
     {"...............",
      "...............",
      "...............",
      "...OOOO........",
      "...............",
      ".....X.X......."},
     'X', {-3, 0}, {-3, 0}, {-3, 0}},
    // Black's block would make six: a five in free-style, nothing in standard, and a
    // forbidden overline in Renju, where the five cannot be stopped.
    {"the only block makes six for black",
     {"...............",
      "...............",
      ".......X.......",
      ".......X.......",
      ".......X.......",
      "..XOOOO........",
      ".......X.......",
      ".......X......."},
     'X', {2, 0}, {0, 1}, {-3, 0}},
    {"blocking the single five point leaves nothing",
     {"...............",
      "...............",
      "...............",
      "..OXXXX........",
      "...............",
      "....O.........."},
     'O', {0, 1}, {0, 1}, {0, 1}},
    {"the block of the five point leaves a straight four",
     {"...............",
      "..OXXXX........",
      "...............",
      "...............",
      "....XXX........",
      "...............",
      "......O........"},
     'O', {-5, 1}, {-5, 1}, {-5, 1}},
    {"own straight-four cell",
     {"...............",
      "...............",
      "...............",
      "...............",
      "....XXX........",
      "...............",
      "......O..O....."},
     'X', {4, 0}, {4, 0}, {4, 0}},
    {"two straight-four cells of the other side, a block holds",
     {"...............",
      "...............",
      "...............",
      "...............",
      "....XXX........",
      "...............",
      "......O..O....."},
     'O', {0, 1}, {0, 1}, {0, 1}},
    {"two open threes of the other side, every block loses",
     {"...............",
      "....OOO........",
      "...............",
      "...............",
      "...............",
      "....OOO........",
      "...............",
      "...............",
      "..X..........X."},
     'X', {-5, 4}, {-5, 4}, {-5, 4}},
    {"two open threes of the other side against a four of the mover",
     {"...............",
      "....OOO........",
      "...............",
      "...............",
      "...............",
      "....OOO........",
      "...............",
      "...............",
      "..OXXX........."},
     'X', {0, 0}, {0, 0}, {0, 0}},
    // Free-style and standard trust a four-three; Renju plays it: the block of its
    // five point, then the straight four.
    {"four-three",
     {"...............",
      "...............",
      "...............",
      "...............",
      "...OXXX........",
      ".......X.......",
      ".......X.......",
      "...............",
      "...............",
      "..O.........O.."},
     'X', {6, 0}, {6, 0}, {6, 2}},
    {"four-three of the other side, the mover has nothing",
     {"...............",
      "...............",
      "...............",
      "...............",
      "...OXXX........",
      ".......X.......",
      ".......X.......",
      "...............",
      "...............",
      "..O.........O.."},
     'O', {0, 0}, {0, 0}, {0, 0}},
    // The four's five point is the other side's straight-four cell: blocking there is a
    // counter-threat.
    {"four-three whose five point is a four of the other side",
     {"...............",
      "...............",
      "...............",
      "...............",
      "...OXXX........",
      ".......XO......",
      ".......XO......",
      "........O......"},
     'X', {0, 0}, {0, 0}, {0, 0}},
    {"double three, the other side without a four",
     {"...............",
      "...............",
      "...............",
      "...............",
      ".....XX........",
      ".......X.......",
      ".......X.......",
      "...............",
      "...............",
      "...............",
      "..O.........O.."},
     'X', {6, 0}, {6, 0}, {0, 0}},
    {"white double three, the other side without a four",
     {"...............",
      "...............",
      "...............",
      "...............",
      ".....OO........",
      ".......O.......",
      ".......O.......",
      "...............",
      "...............",
      "...............",
      "..X.........X.."},
     'O', {6, 0}, {6, 0}, {6, 0}},
    {"white double three against a four of black",
     {"...............",
      "...............",
      "...............",
      "...............",
      ".....OO........",
      ".......O.......",
      ".......O.......",
      "...............",
      "...............",
      "...............",
      "..OXXX........."},
     'O', {0, 0}, {0, 0}, {0, 0}},
    // White blocks each straight-four cell of black's two open threes, and in Renju also
    // black's forbidden double four on row 12, which elsewhere is a straight-four cell.
    {"black's two open threes and a double four, white to move",
     {"...............",
      "....XXX........",
      "...............",
      "...............",
      "...............",
      "....XXX........",
      "...............",
      "...............",
      ".............O.",
      "...............",
      ".X.X.X.X......."},
     'O', {-5, 5}, {-5, 5}, {-5, 5}},
    // White's four-three at (7, 7) has its five point at (8, 7), black's overline cell:
    // in Renju black's dead threat there is no counter, and black may not block there.
    // In standard black's six is nothing; in free-style it is black's five point, which
    // white blocks, and black then blocks white's.
    {"white's four-three whose five point is black's overline cell",
     {"...............",
      "........X......",
      "........X......",
      "........X......",
      "...XOOO...XX...",
      ".......OX......",
      ".......OX......"},
     'O', {0, 2}, {6, 0}, {4, 1}},
    // Black's double three at (7, 7) is forbidden in Renju, and white's diagonal four
    // there leaves black a five point it may not block.
    {"white can make a four at black's forbidden cell",
     {"...............",
      "...............",
      "...............",
      "...............",
      ".....XX........",
      ".......XO......",
      ".......X.O.....",
      "..........O....",
      "...........X..."},
     'O', {0, 0}, {0, 0}, {4, 0}},
    {"black to move with white's four at its forbidden cell",
     {"...............",
      "...............",
      "...............",
      "...............",
      ".....XX........",
      ".......XO......",
      ".......X.O.....",
      "..........O....",
      "...........X..."},
     'X', {0, 0}, {0, 0}, {0, 0}},
    // Black has a forbidden cell and white one straight-four cell (the gap of its split
    // three): Renju tries black's block there, and the block holds.
    {"black with a forbidden cell against a single straight-four cell",
     {"...............",
      "...............",
      "...............",
      "...............",
      ".....XX........",
      ".......X.......",
      ".......X.......",
      "...............",
      "...............",
      "....O.OO......."},
     'X', {0, 0}, {0, 0}, {0, 1}},
};

TEST_F(ThreatOutcome, OutcomesOfPositions) {
    for (const OutcomeCase& c : OUTCOME_CASES) {
        for (const std::uint32_t blackSide : BLACK_SIDES) {
            SCOPED_TRACE(::testing::Message()
                         << c.name << (blackSide == OWN_STONE_BITS ? ", engine black" : ", opponent black"));
            BoardDiagram diagram = boardOfDiagram(c.rows, blackSide, FIRST_ROW);
            Board& board = *diagram.board;
            const std::uint32_t moverBits = setUpMover(board, c.mover);
            const testing::BoardSnapshot before = snapshotOf(board);

            const Answer& expected = c.ofThisBuild();
            EXPECT_EQ(outcomeFor(board, moverBits), expected.outcome);
            EXPECT_EQ(board.nodeCount - before.nodeCount, expected.stonesPlayed);
            // Nested take-backs may leave a cached entry as an inner ply read it; the
            // checker bounds those, the snapshot everything else.
            EXPECT_TRUE(restoredTo(before, board, {}, false));
            EXPECT_TRUE(checkBoard(board));
        }
    }
}

// Played out, the threat outcome needs a free ply state per nested stone. With the stack
// full it claims nothing rather than write past it, and answers again once there is room.
TEST_F(ThreatOutcome, FullPlyStackClaimsNothing) {
    for (const std::uint32_t blackSide : BLACK_SIDES) {
        SCOPED_TRACE(blackSide == OWN_STONE_BITS ? "engine black" : "opponent black");
        BoardDiagram diagram = boardOfDiagram({"...............",
                                               "..OXXXX........",
                                               "...............",
                                               "...............",
                                               "....XXX........",
                                               "...............",
                                               "......O........"},
                                              blackSide, FIRST_ROW);
        Board& board = *diagram.board;
        const std::uint32_t white = whiteOf(blackSide);
        ASSERT_EQ(outcomeFor(board, white), -5);

        // Null moves keep the position and only flip the side to move.
        int nullMoves = 0;
        for (; board.hasFreePlyState(); ++nullMoves) board.pushNullMove();
        const std::uint64_t nodes = board.nodeCount;
        EXPECT_EQ(outcomeFor(board, white), 0);
        EXPECT_EQ(board.nodeCount, nodes) << "a stone was played without a free ply state";

        board.popNullMove();
        EXPECT_EQ(outcomeFor(board, white), -5);
        for (int i = 1; i < nullMoves; ++i) board.popNullMove();
        EXPECT_TRUE(checkBoard(board));
    }
}

}  // namespace
}  // namespace tarvex
