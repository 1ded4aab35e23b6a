// Attack and quiet moves in every colour form: the narrowing to five points, straight
// fours and working four-threes, black's forbidden cells, white's forbidden-cell traps,
// and the quiet cells of the candidate area. Each drawing is on a 15 x 15 board from the
// row its case names.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/board/board.h"
#include "tests/board_check.h"
#include "tests/collector_test_support.h"

namespace tarvex {
namespace {

using testing::ATTACK_COLLECTORS;
using testing::collect;
using testing::CollectorCase;
using testing::CollectorPosition;
using testing::everyColourForm;
using testing::expectCollected;
using testing::positionOf;
using testing::PositionSetup;
using testing::QUIET_COLLECTORS;

// Fixture for the attack collectors; the board tables are prepared once for the whole suite,
// before any case builds a position.
class AttackMoves : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }
};

// Fixture for the quiet collectors, with the same one-time table preparation.
class QuietMoves : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }
};

// Four a-f along x, three b-a-c along y: a four-three of 'X' whose five point is f.
const std::vector<std::string> FOUR_THREE = {".......", "......b", "......X", "......X", "..OXXXaf."};

// Adds the extra rows below the drawing's last row. The first argument is taken by value, so
// FOUR_THREE itself stays unchanged.
std::vector<std::string> withRows(std::vector<std::string> rows, const std::vector<std::string>& more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

// When the mover has a five point, a straight four or a working four-three, the attack list
// shrinks to that threat's own entries. The last case falls back to '@threats', every threat entry
// of the mover not on a forbidden cell.
TEST_F(AttackMoves, StrongestThreatsAlone) {
    // In the last case the added rows put three O stones under f with an X below them. O answering
    // at f then makes a four of its own, which is why the four-three of X is not working.
    const CollectorCase cases[] = {
        {"a five point: only the five point", 3,
         {"...............",
          "..OXXXXa.......",
          "...............",
          "....X.X........"},
         'X', "a*", true, "a*", "a*"},
        {"a straight-four cell: its entries of every kind", 3,
         {"...............",
          "...bXXaXc......",
          "......X........",
          "......X........"},
         'X', "a* a*", true, "a* a*", "a* a*"},
        {"a working four-three: its entries", 3, FOUR_THREE, 'X', "a* a*", true, "a* a*", "a* a*"},
        {"a four-three whose five point the other side takes with a four is not working: every threat", 3,
         withRows(FOUR_THREE, {".......O", ".......O", ".......O", ".......X"}), 'X', "@threats", true, "@threats",
         "@threats"},
    };
    // expectCollected picks the build rule's expectation, runs every colour form it allows, and
    // checks the named and the position-chosen collectors alike.
    for (const CollectorCase& attackCase : cases) expectCollected(ATTACK_COLLECTORS, attackCase);
}

// Under Renju black's overline point g is forbidden, so only the fours k and l stay. The false
// flag keeps Renju from exchanging colours, so X stays black.
TEST_F(AttackMoves, RenjuBlackNeverGetsAForbiddenCell) {
    // g: black's overline point; k and l: black's fours.
    expectCollected(ATTACK_COLLECTORS, {"the overline point is dropped", 3,
                                        {"...............",
                                         ".klXXXgXXr....."},
                                        'X', "k* l*", false, "g*", "k* l*"});
}

TEST_F(AttackMoves, RenjuWhiteAndBlacksForbiddenCells) {
    // In the trap case t and u come as direction words ('/1', '/3'), not as threat entries. In the
    // last case f, t and v each fill an ordered group of their own before every threat.
    const CollectorCase cases[] = {
        {"white's four-three stays working when its five point is a forbidden cell of black", 3,
         {"......X........",
          ".....OX........",
          ".....OX........",
          ".XOOOaf........",
          "......X........",
          "......X........"},
         'O', "a* a*", false, "@threats", "a* a*"},
        {"a trap: only the cells where white makes the four onto a forbidden cell", 0,
         {"...............",
          "...............",
          "...............",
          ".......t.......",
          "....XXXfXX.....",
          ".......O.......",
          ".......O.......",
          ".......O.......",
          ".......X.......",
          "......u........",
          "....XXXgXX.....",
          "........O......",
          ".........O.....",
          "..........O....",
          "...........X..."},
         'O', "t/1 u/3", false, "t* f* u* g*", "t* f* u* g*"},
        {"no trap: the forbidden cell and where white's lines through it run, then every threat", 0,
         {"...............",
          "...............",
          "...............",
          ".......t.......",
          "....XXXfXX.....",
          ".......O.......",
          ".......O.......",
          ".......v.......",
          ".......w......."},
         'O', "f | t/1 | v/1 | t* f* v* w*", false, "t* f* v* w*", "t* f* v* w*"},
    };
    for (const CollectorCase& attackCase : cases) expectCollected(ATTACK_COLLECTORS, attackCase);
}

// With no stones the quiet list is the centre alone, the half sizes rounded down: 12 x 7 gives (6,
// 3) and 5 x 5 gives (2, 2).
TEST_F(QuietMoves, ABoardWithoutMovesHasOnlyTheCentre) {
    struct Size {
        std::uint32_t x, y;
        CellIndex centre;
    };
    for (const Size size : {Size{15, 15, cellIndexOf(7, 7)}, Size{20, 20, cellIndexOf(10, 10)},
                            Size{12, 7, cellIndexOf(6, 3)}, Size{5, 5, cellIndexOf(2, 2)}}) {
        // Only the size is set; with an empty drawing moveCount stays zero in every colour form.
        PositionSetup setup;
        setup.xBound = size.x;
        setup.yBound = size.y;
        for (const PositionSetup& variant : everyColourForm(setup)) {
            const CollectorPosition position = positionOf(variant);
            // The one word is the centre cell with the mover's side bits and nothing else, and the
            // size is streamed on a failure.
            EXPECT_EQ(collect(position, QUIET_COLLECTORS),
                      std::vector<std::uint32_t>{size.centre | std::uint32_t{position.mover} << MOVE_SIDE_SHIFT})
                << size.x << " x " << size.y;
        }
    }
}

// A cell where the mover makes a threat is not quiet. Under Renju a cell forbidden to black is not
// quiet for black but stays quiet for white.
TEST_F(QuietMoves, CandidateCellsWithoutThreatsOfTheMover) {
    const CollectorCase cases[] = {
        // a-d: open-three cells of 'X' (class 3), quiet for 'O' only.
        {"the mover's three cells are not quiet, the other side's are", 3,
         {"...............",
          "...abXXcd......"},
         'X', "@candidates-abcd", true, "@candidates-abcd", "@candidates-abcd"},
        {"the other side's three cells are quiet", 3,
         {"...............",
          "...abXXcd......"},
         'O', "@candidates", true, "@candidates", "@candidates"},
        // k, l: black's fours; g: its overline point, which white may play.
        {"black gets no forbidden cell", 3,
         {"...............",
          ".klXXXgXXr....."},
         'X', "@candidates-kl", false, nullptr, "@candidates-kl"},
        {"white keeps black's forbidden cells", 3,
         {"...............",
          ".klXXXgXXr....."},
         'O', "@candidates", false, "@candidates", "@candidates"},
    };
    for (const CollectorCase& quietCase : cases) expectCollected(QUIET_COLLECTORS, quietCase);

    // Only the Renju build has forbidden cells. '@candidates' drops cells by their class, so a
    // wrong class would slip through it; naming g, k and r does not depend on the classes.
    if constexpr (BUILD_RULE == RULE_RENJU) {
        // The cases above take "@candidates" from the classes; check the telling cells by name.
        for (const std::uint32_t blackSide : {OWN_STONE_BITS, OPPONENT_STONE_BITS}) {
            PositionSetup setup;
            setup.rows = {"...............", ".klXXXgXXr....."};
            setup.firstRow = 3;
            setup.blackSide = blackSide;
            // exchangeColours stays false here, so mover 'X' is black and 'O' is white.
            for (const char mover : {'X', 'O'}) {
                setup.mover = mover;
                const CollectorPosition position = positionOf(setup);
                const std::vector<CellIndex> cells = testing::cellsOf(collect(position, QUIET_COLLECTORS));
                const auto listed = [&](char mark) {
                    return std::find(cells.begin(), cells.end(), position.cell(mark)) != cells.end();
                };
                // g, black's overline point, and k, one of its fours, are quiet only for white; r
                // is quiet for both movers.
                EXPECT_EQ(listed('g'), mover == 'O') << testing::formName(position);
                EXPECT_EQ(listed('k'), mover == 'O') << testing::formName(position);
                EXPECT_TRUE(listed('r')) << testing::formName(position);
            }
        }
    }
}

}  // namespace
}  // namespace tarvex
