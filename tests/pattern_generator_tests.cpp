// The generator's rules on their own: key points of shapes whose masks the engine reads,
// score bytes across rule builds, and the refresh-mask rule's second clause.
#include <gtest/gtest.h>

#include <random>

#include "tests/pattern_window_text.h"
#include "tools/pattern_generator.h"
#include "tools/refresh_mask.h"
#include "tools/side_pattern.h"

namespace tarvex {
namespace {

using namespace generator;
using testing::keyMaskOfOffsets;
using testing::windowOfText;

SidePattern ownPattern(const char* text, SideRule rule) { return analyseSide(reduceForSide(windowOfText(text), OWN), rule); }

TEST(SidePattern, KeyPointsOfThreesAndFours) {
    const struct {
        const char* window;
        SideRule rule;
        PatternCode code;
        std::uint16_t mask;
    } cases[] = {
        // Defence points of open threes; three shapes of a five-or-more side name one more.
        {"...XX......", FIVE_OR_MORE, PATTERN_OPEN_THREE, keyMaskOfOffsets({-3, 1})},
        {"...XX......", EXACTLY_FIVE, PATTERN_OPEN_THREE, keyMaskOfOffsets({-3, 1})},
        {"....X..X...", EXACTLY_FIVE, PATTERN_SPLIT_THREE, keyMaskOfOffsets({-2, 1, 3})},
        {"..X.X..X...", FIVE_OR_MORE, PATTERN_SPLIT_THREE, keyMaskOfOffsets({-4, -2, 1})},
        {"...X..X.X..", FIVE_OR_MORE, PATTERN_SPLIT_THREE, keyMaskOfOffsets({-3, -1, 2})},
        {"..XX...XX..", FIVE_OR_MORE, PATTERN_SPLIT_THREE, keyMaskOfOffsets({-4, -1, 1})},
        // Closed threes: the first open span from the left with three stones; the two
        // families take the next one on an exactly-five side.
        {"..#XX......", FIVE_OR_MORE, PATTERN_CLOSED_THREE, keyMaskOfOffsets({1, 2})},
        {"..X.X..X...", EXACTLY_FIVE, PATTERN_CLOSED_THREE, keyMaskOfOffsets({1, 3})},
        {"..X.X..X...", EXACTLY_FIVE_RESTRICTED, PATTERN_CLOSED_THREE, keyMaskOfOffsets({1, 3})},
        {"...X..X.X..", EXACTLY_FIVE, PATTERN_CLOSED_THREE, keyMaskOfOffsets({2, 4})},
        // Two independent closed threes: the option cell next to the centre on each side.
        {".XX....X.X.", FIVE_OR_MORE, PATTERN_DOUBLE_CLOSED_THREE, keyMaskOfOffsets({-1, 1})},
        {".XX....X.X.", EXACTLY_FIVE, PATTERN_DOUBLE_CLOSED_THREE, keyMaskOfOffsets({-1, 1})},
        // Fours: the five points.
        {"..XXX.#....", FIVE_OR_MORE, PATTERN_FOUR, keyMaskOfOffsets({-4})},
        {".XXX..XX...", FIVE_OR_MORE, PATTERN_FOUR_PLUS, keyMaskOfOffsets({-1})},
        {"...XX.X....", EXACTLY_FIVE_RESTRICTED, PATTERN_OPEN_FOUR, keyMaskOfOffsets({-3, 2})},
        {".X.XX.X....", EXACTLY_FIVE_RESTRICTED, PATTERN_FOUR, keyMaskOfOffsets({2})},
        {".X.XX.X....", FIVE_OR_MORE, PATTERN_OPEN_FOUR, keyMaskOfOffsets({-3, 2})},
    };
    for (const auto& c : cases) {
        const SidePattern pattern = ownPattern(c.window, c.rule);
        EXPECT_EQ(pattern.code, c.code) << c.window << " rule " << int(c.rule);
        EXPECT_EQ(keyMaskOf(pattern.keyField), c.mask) << c.window << " rule " << int(c.rule);
    }
}

TEST(SidePattern, TwoLevelNeedsRoomForAStraightFour) {
    const struct {
        const char* window;
        SideRule rule;
        PatternCode code;
    } cases[] = {
        {"....X......", FIVE_OR_MORE, PATTERN_TWO},
        {"X...X......", EXACTLY_FIVE, PATTERN_TWO},
        {"##..X...###", FIVE_OR_MORE, PATTERN_TWO},   // six free cells
        {"##..X...###", EXACTLY_FIVE, PATTERN_TWO},
        {"###.X...###", FIVE_OR_MORE, PATTERN_NONE},  // five free cells hold no straight four
    };
    for (const auto& c : cases) EXPECT_EQ(ownPattern(c.window, c.rule).code, c.code) << c.window;
}

// The Renju black side scores like the standard build, except where black is forbidden.
TEST(ScoreByte, RenjuBlackScoresAsStandardUnlessForbidden) {
    std::mt19937 random(7);
    std::discrete_distribution<int> cellState({40, 40, 15, 5});
    int forbidden = 0;
    for (int sample = 0; sample < 20000; ++sample) {
        Window window;
        for (auto& cell : window) cell = static_cast<std::uint8_t>(cellState(random));
        const PatternEntry standard = patternEntryOf(window, STANDARD_TABLE);
        const PatternEntry black = patternEntryOf(window, RENJU_HALF_B_TABLE);
        Window emptyCentre = window;
        if (emptyCentre[CENTRE] == OWN) emptyCentre[CENTRE] = EMPTY;
        const PatternCode blackCode = patternCode(patternEntryOf(emptyCentre, RENJU_HALF_B_TABLE), SIDE_OWN);
        if (blackCode == PATTERN_DOUBLE_FOUR_LINE) {
            ++forbidden;
            EXPECT_EQ(scoreByte(black, SIDE_OWN), 0);
        } else {
            EXPECT_EQ(scoreByte(black, SIDE_OWN), scoreByte(standard, SIDE_OWN)) << indexOfWindow(window, 5);
        }
    }
    EXPECT_GT(forbidden, 10);
}

TEST(RefreshMask, NamesSpansWhereTheOtherSideHasTwoStones) {
    // Bits are window cells: offset + 5 in an 11-cell window, offset + 4 in a 9-cell one.
    const struct {
        const char* window;
        int half;
        std::uint16_t mask;
    } cases[] = {
        {".....XOO...", 5, keyMaskOfOffsets({-2, -1, 3, 4, 5})},
        {".....XOO#..", 5, keyMaskOfOffsets({-2, -1})},
        {".....XO.O..", 5, keyMaskOfOffsets({-1, 2, 4, 5})},
        {".....OXX...", 5, keyMaskOfOffsets({-2, -1, 3, 4, 5})},
        {"....XOO..", 4, static_cast<std::uint16_t>(keyMaskOfOffsets({-2, -1, 3, 4}) >> 1)},
        {"...X.X.O...", 5, keyMaskOfOffsets({-5, -4, -3, -1, 1})},
    };
    for (const auto& c : cases) EXPECT_EQ(refreshMaskOf(windowOfText(c.window), c.half), c.mask) << c.window;
}

}  // namespace
}  // namespace tarvex
