// Forced moves: the replies a threat leaves the side to move, group by group, in every
// colour form; the Renju build's black filter and fallback, and white's extra replies.
// Each drawing is on a 15 x 15 board from the row its case names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/board.h"
#include "tests/board_check.h"
#include "tests/collector_test_support.h"

namespace tarvex {
namespace {

using testing::FORCED_COLLECTORS;

// Fixture for the forced-move collectors; the board tables are prepared once for the suite.
class ForcedMoves : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }
};

using ForcedCase = testing::CollectorCase;

// Every forced case runs through the same shared check with the forced collector table.
void expectForcedMoves(const ForcedCase& forcedCase) { testing::expectCollected(FORCED_COLLECTORS, forcedCase); }

// The same replies for black and white.
const ForcedCase COLOUR_BLIND_CASES[] = {
    {"own five point outranks the other side's", 3,
     {"..OXXXXa.......",
      "...............",
      "..XOOOOb......."},
     'X', "a!", true, "a!", "a!"},
    {"the other side's five point is blocked", 3,
     {"..XOOOOb.......",
      "...............",
      "....XX........."},
     'X', "b!", true, "b!", "b!"},
    {"a five point in two lines is listed once per entry", 3,
     {".....O.........",
      ".....X.........",
      ".....X.........",
      ".....X.........",
      ".....X.........",
      "OXXXXa........."},
     'X', "a! a!", true, "a! a!", "a! a!"},
    {"a single own straight-four cell comes with its five points", 3,
     {"...bXXaXc......"},
     'X', "a* | b* | c*", true, "a* | b* | c*", "a* | b* | c*"},
    {"two own straight-four cells come alone", 3,
     {"..dbXXXce......"},
     'X', "b* c*", true, "b* c*", "b* c*"},
    {"a single straight-four cell of the other side: it, its five points, then the mover's fours", 3,
     {"...............",
      "...............",
      "...bOOaOc......",
      "...............",
      "...............",
      "...OXXXde......"},
     'X', "a* | b* | c* | d e", true, "a* | b* | c* | d e", "a* | b* | c* | d e"},
    {"two straight-four cells of the other side: only they, then the mover's fours", 3,
     {"...............",
      "...............",
      "..fbOOOcg......",
      "...............",
      "...............",
      "...OXXXde......"},
     'X', "b* c* | d e", true, "b* c* | d e", "b* c* | d e"},
    {"a single own four-three comes with the key points of its four and its three", 3,
     {".......",
      "......b",
      "......X",
      "......X",
      "..OXXXaf.",
      "......c"},
     'X', "a* a* b* c* f*", true, "a* a* b* c* f*", "a* a* b* c* f*"},
};

// Each of these cases passes true for the colour-blind flag and one string for every rule. Even
// the Renju build checks all four colour forms against the same expectation.
TEST_F(ForcedMoves, GroupsAlikeForEveryColour) {
    for (const ForcedCase& forcedCase : COLOUR_BLIND_CASES) expectForcedMoves(forcedCase);
}

// The other side's four-three (four a-f-g along x, three b-a-c along y): its words, the
// mover's fours, then from the cells the four points at, the cells where the mover
// would make a three (walk words). White also blocks behind black's three (three rule).
TEST_F(ForcedMoves, AnswersToAFourThree) {
    // Walk words show as '/n', a direction in bits 12-13 with no key or five bit; plain marks such
    // as b and i carry no suffix. The white cases give nullptr for freestyle and standard, so they
    // run only under Renju.
    const ForcedCase cases[] = {
        {"cells where the mover makes a three, around the four's five points", 2,
         {".....b.........",
          ".....O.........",
          ".....Od........",
          ".XOOOafg.......",
          ".....ce........",
          "......X........",
          "......X........",
          "......h........",
          ".....i........."},
         'X', "a* a* b* c* f* | d/1 | e/1 | h/1", false, "a* a* b* c* f* | d/1 | e/1 | h/1",
         "a* a* b* c* f* | d/1 | e/1 | h/1"},
        {"white also takes the cells that block black's three once it became a four", 2,
         {".....b.........",
          ".....X.........",
          ".....Xd........",
          ".OXXXafg.......",
          ".....ce........",
          "......O........",
          "......O........",
          "......h........",
          ".....i........."},
         'O', "a* a* b* c* f* | d/1 e/1 h/1 b i", false, nullptr, nullptr},
        {"a walk stops at the board's edge", 0,
         {"dh.............",
          "faOOOX.........",
          "eO.............",
          "XO.............",
          "Xi.............",
          "gj............."},
         'X', "a* f* a* h* i* j* | d/1 | e/1 | g/1", false, "a* f* a* h* i* j* | d/1 | e/1 | g/1",
         "a* f* a* h* i* j* | d/1 | e/1 | g/1"},
        {"white at the edge: the three rule's cell beyond the board is not taken", 0,
         {"dh.............",
          "faXXXO.........",
          "eX.............",
          "OX.............",
          "Oi.............",
          "gj............."},
         'O', "a* f* a* h* i* j* | d/1 e/1 g/1 i", false, nullptr, nullptr},
    };
    // In the edge cases the drawing starts at row 0, so walks reach the board's first column and
    // row. In the white edge case the three rule's cell past the board is missing, leaving i.
    for (const ForcedCase& forcedCase : cases) expectForcedMoves(forcedCase);
}

// After the four-three's words and the mover's fours g and h comes every fallback candidate cell,
// each as a group of its own in column order.
TEST_F(ForcedMoves, AFourOnTheFourThreesLineOpensEveryMove) {
    // The mover's four-level cell g lies where the other side's four points beyond its
    // five point f: every threat cell of the mover, then every candidate cell.
    const ForcedCase counter = {"a four of the mover where the four points", 2,
                                {".....b.........",
                                 ".....O.........",
                                 ".....O.h.......",
                                 ".XOOOafg.......",
                                 ".....c.X.......",
                                 ".......X.......",
                                 ".......X.......",
                                 ".......O......."},
                                'X',
                                "a* a* b* c* f* | g h | @candidates",
                                true,
                                "a* a* b* c* f* | g h | @candidates",
                                "a* a* b* c* f* | g h | @candidates"};
    expectForcedMoves(counter);
}

// Black may be offered no cell it may not play.
TEST_F(ForcedMoves, RenjuBlackLosesItsForbiddenCells) {
    // None of these cases is colour-blind. Freestyle and standard keep the plain answers that
    // Renju removes because they are forbidden to black.
    const ForcedCase cases[] = {
        {"the only block of white's five is black's overline point: every other candidate cell", 2,
         {".....X.........",
          ".....O.........",
          ".....O.........",
          ".....O.........",
          ".....O.........",
          "..XXXfXX......."},
         'X', "@candidates", false, "f!", "f!"},
        {"both blocks of white's straight four are overline points: every other candidate cell", 3,
         {"....O...O......",
          "....X...X......",
          "....X...X......",
          "....X...X......",
          "...gbOOOch.....",
          "....X...X......",
          "....X...X......",
          "....O...O......"},
         'X', "@candidates", false, "b! c!", "b* c*"},
        {"black's overline point leaves the answers to a straight four, the rest stay", 3,
         {"....O..........",
          "....X..........",
          "....X..........",
          "....X..........",
          "...gbOOOch.....",
          "....X..........",
          "....X..........",
          "....O..........",
          "...............",
          ".OXXXde........"},
         'X', "c* | d e", false, "b!", "b* c* | d e"},
        {"a four of black at its own double-four point is no counter: walks along its fours", 2,
         {".....b.........",
          ".....O.........",
          ".....Odh.......",
          ".XOOOafg.......",
          ".....c.XX......",
          ".......X.X.....",
          ".......X..X....",
          ".......O...O..."},
         'X', "a* a* b* c* f* | d h | h/1 | d/3", false, nullptr, nullptr},
    };
    for (const ForcedCase& forcedCase : cases) expectForcedMoves(forcedCase);
}

// Against black, white also takes cells from black's restrictions: q, black's double-four cell,
// ends the list as a plain word. In the second case k comes as a walk word, and only Renju lists
// it.
TEST_F(ForcedMoves, RenjuWhiteUsesBlacksRestrictions) {
    const ForcedCase cases[] = {
        {"black's double-four cell ends the answers to black's straight four", 3,
         {"...............",
          "...bXXaXc......",
          "...............",
          "..X.XqX.X......",
          "...............",
          "...XOOOde......"},
         'O', "a* | b* | c* | d e | q", false, nullptr, nullptr},
        {"at a cell that may be black's double three, the cells deciding whether its threes are real", 3,
         {"..........O....",
          ".......b..X....",
          ".......O..X....",
          ".......O..X....",
          ".......aXX.....",
          ".......OX.k....",
          ".......c.X....."},
         'O', "a* | b* | c* | k/1", false, "a* | b* | c*", "a* | b* | c*"},
    };
    for (const ForcedCase& forcedCase : cases) expectForcedMoves(forcedCase);
}

TEST_F(ForcedMoves, DoubleThrees) {
    // Two threes of O cross at a: e-a-O-O-f along x and g-a-O-O-h along y.
    const std::vector<std::string> doubleThree = {"...............", ".......g.......", "......eaOOf....",
                                                  ".......O.......", ".......O.......", ".......h......."};
    // Adds a row of two X stones with marked cells around them, giving X threats of its own to
    // list.
    std::vector<std::string> withThreats = doubleThree;
    withThreats.push_back("liXXjkm........");
    // Adds a row where three X stones are capped by an O on one end.
    std::vector<std::string> withFour = doubleThree;
    withFour.push_back("..OXXX.........");
    // An empty expectation leaves one empty group, so it passes only when the collector returns no
    // words. The third case expects that outside Renju.
    const ForcedCase cases[] = {
        {"a single own double three comes with the key points of both threes", 3, withThreats, 'O',
         "a* a* e* f* g* h*", false, "a* a* e* f* g* h*", "a* a* e* f* g* h*"},
        {"against a double three: its words, the mover's threats, the candidate cells where it makes a three", 3,
         withThreats, 'X', "a* a* e* f* g* h* | i j k | l | i | j | k | m", false,
         "a* a* e* f* g* h* | i j k | l | i | j | k | m", "a* a* e* f* g* h* | i j k | l | i | j | k | m"},
        {"against a double three with a four of its own: black falls back", 3, withFour, 'X', "@candidates", false,
         "", ""},
    };
    for (const ForcedCase& forcedCase : cases) expectForcedMoves(forcedCase);

    // The same for white; in Renju black's double three is refined away (here into a
    // forbidden cell), so white has nothing either way.
    std::vector<std::string> blackDoubleThree;
    // Each row is copied by value, so swapping X and O leaves withFour unchanged; every other
    // character stays.
    for (std::string row : withFour) {
        for (char& c : row) c = c == 'X' ? 'O' : c == 'O' ? 'X' : c;
        blackDoubleThree.push_back(row);
    }
    // The mover is still 'O', who now holds the former X stones, and the empty string is expected
    // under every rule.
    expectForcedMoves({"against a double three with a four of its own: white has nothing", 3, blackDoubleThree, 'O', "",
                       false, "", ""});
}

TEST_F(ForcedMoves, NothingToAnswer) {
    // A lone stone of each side makes no threat for any group to answer.
    const ForcedCase quiet = {"no group applies: black falls back to the candidate cells, white has nothing", 3,
                              {"...............",
                               "...............",
                               ".......X.......",
                               "........O......"},
                              'X',
                              "@candidates",
                              false,
                              "",
                              ""};
    expectForcedMoves(quiet);
    // The copy keeps the drawing and the freestyle and standard expectations, which are already
    // empty. With the Renju one emptied too, every rule expects no words for white.
    ForcedCase white = quiet;
    white.mover = 'O';
    white.renju = "";
    expectForcedMoves(white);
}

}  // namespace
}  // namespace tarvex
