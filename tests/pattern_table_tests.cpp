// The pattern tables as this rule build embeds them.
#include <gtest/gtest.h>

#include <bit>
#include <random>
#include <string>
#include <vector>

#include "core/board/build_rule.h"
#include "core/board/pattern_table.h"
#include "tests/pattern_window_text.h"
#include "tools/pattern_generator.h"
#include "tools/refresh_mask.h"

namespace tarvex {
namespace {

using namespace generator;
using testing::exchangedColours;
using testing::indexOfText;
using testing::keyMaskOfOffsets;

// HALF is the centre cell's position in a window index, and CENTRE_SHIFT is the bit where the
// centre's two bits start, since each cell takes two bits; with a half length of 5, the centre
// would be bits 10 and 11.
constexpr int HALF = static_cast<int>(WINDOW_HALF_LENGTH);
constexpr std::uint32_t CENTRE_SHIFT = 2 * WINDOW_HALF_LENGTH;

// Pairs an embedded entry array with the rules it was generated from, so a check can ask which
// SideRule governs the own side and which governs the opponent side.
struct TableSet {
    const char* name;
    const PatternEntry* entries;
    PatternTableRules tableRules;

    SideRule ruleOf(PatternSide side) const { return side == SIDE_OWN ? tableRules.ownRule : tableRules.opponentRule; }
};

// A Renju build embeds two halves and the other builds embed one table, so every test that loops
// over this list runs the same checks on whatever the build holds.
std::vector<TableSet> embeddedSets() {
    if constexpr (BUILD_RULE == RULE_RENJU)
        return {{"half A", PatternTableHalfA, RENJU_HALF_A_TABLE}, {"half B", PatternTableHalfB, RENJU_HALF_B_TABLE}};
    else if constexpr (BUILD_RULE == RULE_STANDARD)
        return {{"standard", PatternTable, STANDARD_TABLE}};
    else
        return {{"free-style", PatternTable, FREESTYLE_TABLE}};
}

constexpr PatternSide BOTH_SIDES[] = {SIDE_OWN, SIDE_OPPONENT};

// The side's stone in a window word.
constexpr std::uint32_t stoneOf(PatternSide side) { return side == SIDE_OWN ? OWN : OPPONENT; }

// A text written for the own side, as the given side sees it.
std::string textForSide(const char* ownText, PatternSide side) {
    // Swapping colours lets one text, written for the own side, also test the opponent side of the
    // same table.
    return side == SIDE_OWN ? std::string(ownText) : exchangedColours(ownText);
}

// Counts failures of a check over many windows and keeps the first.
struct Failures {
    int count = 0;
    std::string first;
    void add(const std::string& what) {
        // The post-increment makes the test true only on the first failure, so the first
        // description is kept and later ones are only counted.
        if (count++ == 0) first = what;
    }
};

std::string describe(const TableSet& set, std::uint32_t index, PatternSide side) {
    return std::string(set.name) + " window " + std::to_string(index) + (side == SIDE_OWN ? " own" : " opponent");
}

// Expected code for each of the three side rules; of() treats any rule other than FIVE_OR_MORE and
// EXACTLY_FIVE as the restricted one.
struct CodeByRule {
    PatternCode fiveOrMore;
    PatternCode exactlyFive;
    PatternCode restricted;

    PatternCode of(SideRule rule) const {
        return rule == FIVE_OR_MORE ? fiveOrMore : rule == EXACTLY_FIVE ? exactlyFive : restricted;
    }
};

// For example, in ".XXXX.X...." a stone at the centre joins offsets -4..+1 into a run of six: FIVE
// under five-or-more, a long row under exactly-five, and an overline under the restricted rule. In
// "..X.X.X.X.." the five points sit at -2 and +2, four apart, so they do not form a straight four,
// and the restricted rule calls it a double four on the line.
TEST(PatternTable, EdgeCases) {
    const struct {
        const char* window;  // own stones; the opponent side is checked on the exchanged window
        CodeByRule code;
        std::uint16_t mask;
    } cases[] = {
        {"...........", {PATTERN_NONE, PATTERN_NONE, PATTERN_NONE}, 0},
        {"#####.#####", {PATTERN_NONE, PATTERN_NONE, PATTERN_NONE}, 0},
        {"###########", {PATTERN_OCCUPIED, PATTERN_OCCUPIED, PATTERN_OCCUPIED}, 0},
        {"XXXXX......", {PATTERN_FIVE, PATTERN_NONE, PATTERN_NONE}, 0},
        {".XXXX.X....", {PATTERN_FIVE, PATTERN_LONG_ROW, PATTERN_OVERLINE}, 0},
        {"..X.X.X.X..",
         {PATTERN_OPEN_FOUR, PATTERN_OPEN_FOUR, PATTERN_DOUBLE_FOUR_LINE},
         keyMaskOfOffsets({-2, 2})},
    };
    for (const TableSet& set : embeddedSets())
        for (const auto& c : cases)
            for (PatternSide side : BOTH_SIDES) {
                const PatternEntry entry = set.entries[indexOfText(textForSide(c.window, side), HALF)];
                const PatternCode expected = c.code.of(set.ruleOf(side));
                EXPECT_EQ(patternCode(entry, side), expected) << set.name << ' ' << c.window << ' ' << side;
                // The key field is rebuilt from the expected mask and that code's threat kind, so
                // a wrong kind fails here even when the mask is right.
                EXPECT_EQ(keyField(entry, side), makeKeyField(c.mask, threatKindOf(expected)))
                    << set.name << ' ' << c.window << ' ' << side;
            }
}

// Each case gives the nine inner cells; the loop adds an end cell at -5 and at +5, checking that
// the walls or stones there do not change the code or mask.
TEST(PatternTable, ListedExceptionWindows) {
    const struct {
        const char* cells;  // offsets -4..+4
        bool exactlyFive;
        PatternCode code;
        std::uint16_t mask;
    } cases[] = {
        {"X.X...XX.", true, PATTERN_CLOSED_THREE, keyMaskOfOffsets({-3, -1})},
        {".XX...XX.", true, PATTERN_CLOSED_THREE, keyMaskOfOffsets({-4, -1})},
        {".XX...X.X", true, PATTERN_CLOSED_THREE, keyMaskOfOffsets({-4, -1})},
        {"XXX...XX.", true, PATTERN_FOUR, keyMaskOfOffsets({-1})},
        {".XX...XXX", true, PATTERN_FOUR, keyMaskOfOffsets({1})},
        {"#XX...XX#", false, PATTERN_DOUBLE_CLOSED_THREE, keyMaskOfOffsets({-1, 1})},
    };
    int checked = 0;
    for (const TableSet& set : embeddedSets())
        for (const auto& c : cases)
            for (PatternSide side : BOTH_SIDES) {
                // Exactly-five cases apply only to sides whose rule needs exactly five, and the
                // double-closed-three case applies only to the other sides.
                if (needsExactlyFive(set.ruleOf(side)) != c.exactlyFive) continue;
                // An exactly-five side takes the exception only without its stone at -5 or +5.
                for (const char* ends : {"..", "O#", "#O", "OO", "##", "XX"}) {
                    // An own stone at -5 on an exactly-five side would change the runs, which
                    // takes the window out of the exception; "XX" ends are therefore tried only
                    // for the five-or-more case.
                    if (c.exactlyFive && ends[0] == 'X') continue;
                    // Builds the 11-cell text with ends[0] at offset -5 and ends[1] at +5.
                    const std::string text = std::string(1, ends[0]) + c.cells + ends[1];
                    const PatternEntry entry = set.entries[indexOfText(textForSide(text.c_str(), side), HALF)];
                    EXPECT_EQ(patternCode(entry, side), c.code) << set.name << ' ' << text << ' ' << side;
                    EXPECT_EQ(keyMaskOf(keyField(entry, side)), c.mask) << set.name << ' ' << text << ' ' << side;
                    ++checked;
                }
            }
    // Guards against the rule filter skipping every combination in this build and letting the test
    // pass without checking anything.
    EXPECT_GT(checked, 0);
}

// The expected byte depends only on whether the side needs exactly five, so one pair of numbers
// per row covers every table set and both sides.
TEST(PatternTable, ScoreBytesOfTellingRows) {
    const struct {
        const char* window;
        std::uint8_t exactlyFive;  // standard and Renju black
        std::uint8_t fiveOrMore;   // Renju white (and free-style, which reads offsets -4..+4 alike)
    } cases[] = {
        {"...........", 142, 140}, {".....X.....", 142, 140}, {"....XX.....", 99, 120},
        {"...XXX.....", 79, 123},  {".XXXXX.....", 35, 128},  {"....#X.....", 26, 25},
        {".....XO....", 86, 85},   {"###..X..###", 25, 25},   {".....#.....", 32, 30},
        {".....O.....", 32, 30},
    };
    for (const TableSet& set : embeddedSets())
        for (const auto& c : cases)
            for (PatternSide side : BOTH_SIDES) {
                const PatternEntry entry = set.entries[indexOfText(textForSide(c.window, side), HALF)];
                const std::uint8_t expected = needsExactlyFive(set.ruleOf(side)) ? c.exactlyFive : c.fiveOrMore;
                EXPECT_EQ(scoreByte(entry, side), expected) << set.name << ' ' << c.window << ' ' << side;
            }
}

// A long row may appear only on an EXACTLY_FIVE side, and an overline or a double four on the line
// only on a restricted side; any other code just has to be in range.
bool isRuleCode(PatternCode code, SideRule rule) {
    if (code == PATTERN_LONG_ROW) return rule == EXACTLY_FIVE;
    if (code == PATTERN_OVERLINE || code == PATTERN_DOUBLE_FOUR_LINE) return rule == EXACTLY_FIVE_RESTRICTED;
    return code < PATTERN_CODE_COUNT;
}

// Gives the number of key cells each code must name. A result of -1 marks codes whose count is not
// fixed, and the caller compares only when the result is not negative.
int keyPointsOf(PatternCode code) {
    switch (code) {
        case PATTERN_FOUR:
        case PATTERN_FOUR_PLUS:
            return 1;
        case PATTERN_DOUBLE_FOUR_LINE:
        case PATTERN_OPEN_FOUR:
            return 2;
        case PATTERN_OCCUPIED:
        case PATTERN_NONE:
        case PATTERN_LONG_ROW:
        case PATTERN_OVERLINE:
        case PATTERN_FIVE:
        case PATTERN_FIVE_MADE:
            return 0;
        default:
            return -1;  // some
    }
}

// Cell 0 is in the lowest two bits; for example, index 0b1000 gives cell 1 the state 2.
std::uint32_t cellAt(std::uint32_t index, int cell) { return (index >> (2 * cell)) & 3; }

// Key fields, score bytes and refresh masks of every window against their rules.
TEST(PatternTable, EveryWindowKeepsTheTableRules) {
    // Key points may only be the eight cells within four of the centre, never the centre itself.
    constexpr std::uint16_t KEY_CELLS = keyMaskOfOffsets({-4, -3, -2, -1, 1, 2, 3, 4});
    // Free-style refresh masks may name at most 6 cells; the other builds allow 8.
    const int refreshLimit = BUILD_RULE == RULE_FREESTYLE ? 6 : 8;
    Failures keys, scores, masks;
    for (const TableSet& set : embeddedSets()) {
        for (std::uint32_t index = 0; index < WINDOW_COUNT; ++index) {
            const PatternEntry entry = set.entries[index];
            const std::uint32_t centre = cellAt(index, HALF);
            // Clearing the centre's two bits gives the empty-centre window; ORing a state into
            // those bits gives the same window with that state at the centre.
            const std::uint32_t emptyCentre = index & ~(3u << CENTRE_SHIFT);
            for (PatternSide side : BOTH_SIDES) {
                const PatternCode code = patternCode(entry, side);
                const std::uint16_t field = keyField(entry, side);
                const std::uint16_t mask = keyMaskOf(field);
                // A key field holds when its code is legal under the side's rule, its stored
                // threat kind matches the code's, its top two bits are clear and its mask stays
                // inside KEY_CELLS.
                bool keysHold = isRuleCode(code, set.ruleOf(side)) && threatKindOfField(field) == threatKindOf(code) &&
                                (field >> 14) == 0 && (mask & ~KEY_CELLS) == 0;
                // Mask bit b stands for offset b - 5, read from window cell b - 5 + HALF; a key
                // point must be an empty cell.
                for (int bit = 0; bit < 11; ++bit)
                    if ((mask >> bit & 1) && cellAt(index, bit - 5 + HALF) != EMPTY) keysHold = false;
                const int points = keyPointsOf(code);
                // For a four, the mask must hold exactly one bit; for example, a four whose mask
                // names two cells fails here.
                if (points >= 0 && std::popcount(mask) != points) keysHold = false;
                if (!keysHold) keys.add(describe(set, index, side));

                // The byte is the same with the centre empty or holding the side's stone,
                // and with an opponent stone or a wall there; 0 where the side's stone would
                // be a long row or forbidden.
                const std::uint8_t score = scoreByte(entry, side);
                const std::uint32_t other = stoneOf(side == SIDE_OWN ? SIDE_OPPONENT : SIDE_OWN);
                bool scoreHolds = true;
                // A centre that is empty or holds the side's stone must score the same as both of
                // those variants. If placing the stone there would make a long row, an overline or
                // a double four on the line, the score must be 0.
                if (centre == EMPTY || centre == stoneOf(side)) {
                    const PatternEntry emptyEntry = set.entries[emptyCentre];
                    const PatternEntry stoneEntry = set.entries[emptyCentre | stoneOf(side) << CENTRE_SHIFT];
                    scoreHolds = score == scoreByte(emptyEntry, side) && score == scoreByte(stoneEntry, side);
                    const PatternCode emptyCode = patternCode(emptyEntry, side);
                    if ((emptyCode == PATTERN_LONG_ROW || emptyCode == PATTERN_OVERLINE ||
                         emptyCode == PATTERN_DOUBLE_FOUR_LINE) &&
                        score != 0)
                        scoreHolds = false;
                } else {
                    // A centre holding the other side's stone or a wall must score the same under
                    // either blocker.
                    scoreHolds = score == scoreByte(set.entries[emptyCentre | other << CENTRE_SHIFT], side) &&
                                 score == scoreByte(set.entries[emptyCentre | WALL << CENTRE_SHIFT], side);
                }
                if (!scoreHolds) scores.add(describe(set, index, side));
            }

            const std::uint16_t refresh = RefreshMaskTable[index];
            // A refresh mask may be non-zero only when a stone stands at the centre, must keep
            // within the bit limit and the window length, and may name only empty cells.
            bool maskHolds = (centre == OWN || centre == OPPONENT || refresh == 0) && std::popcount(refresh) <= refreshLimit &&
                             (refresh >> WINDOW_LENGTH) == 0;
            for (std::uint32_t cell = 0; cell < WINDOW_LENGTH; ++cell)
                if ((refresh >> cell & 1) && cellAt(index, static_cast<int>(cell)) != EMPTY) maskHolds = false;
            if (!maskHolds) masks.add(describe(set, index, SIDE_OWN));
        }
    }
    EXPECT_EQ(keys.count, 0) << "first: " << keys.first;
    EXPECT_EQ(scores.count, 0) << "first: " << scores.first;
    EXPECT_EQ(masks.count, 0) << "first: " << masks.first;
}

TEST(PatternTable, RefreshMaskExamples) {
    // Bit j is window cell j.
    const auto cells = [](std::initializer_list<int> offsets) {
        std::uint16_t mask = 0;
        for (int offset : offsets) mask |= static_cast<std::uint16_t>(1u << (offset + HALF));
        return mask;
    };
    EXPECT_EQ(refreshMaskAt(indexOfText(".....X.....", HALF)), 0);
    EXPECT_EQ(refreshMaskAt(indexOfText(".....O.....", HALF)), 0);
    // A lone stone, or a stone off the centre, needs no refresh; the adjacent pair below does, and
    // free-style leaves out offset -5.
    EXPECT_EQ(refreshMaskAt(indexOfText("....X......", HALF)), 0);  // no stone at the centre
    const std::uint16_t pair = BUILD_RULE == RULE_FREESTYLE ? cells({-4, -3, -2, 1, 2, 3})
                                                            : cells({-5, -4, -3, -2, 1, 2, 3});
    EXPECT_EQ(refreshMaskAt(indexOfText("....XX.....", HALF)), pair);
    EXPECT_EQ(refreshMaskAt(indexOfText("....OO.....", HALF)), pair);
}

// The embedded data is the generator's, entry for entry, on windows spread over the table.
TEST(PatternTable, MatchesEntriesComputedOneByOne) {
    // Fixed seeds make the samples, and any reported failing window, the same on every run.
    std::mt19937 random(11);
    for (const TableSet& set : embeddedSets())
        for (int sample = 0; sample < 3000; ++sample) {
            const std::uint32_t index = random() & WINDOW_INDEX_MASK;
            const Window window = windowOfIndex(index, HALF);
            // ASSERT stops at the first mismatch, because one generator difference would otherwise
            // repeat across thousands of samples.
            ASSERT_EQ(set.entries[index], patternEntryOf(window, set.tableRules)) << set.name << " window " << index;
            ASSERT_EQ(RefreshMaskTable[index], refreshMaskOf(window, HALF)) << "window " << index;
        }
}

// Five points found by trying every empty cell of the window, independent of the
// generator: they must agree with codes 10 to 13 and their key points.
struct Simulation {
    // A line of cell states checked by direct scanning, with the side's stone value and whether
    // only an exact five wins.
    std::uint32_t cells[11];
    std::uint32_t side;
    bool exactlyFive;

    // Walks left and right from the cell over the side's stones and returns the run's length,
    // leaving its ends in first and last. The cell itself always counts, so with stones at 3 and 4
    // and the walk starting at 5, the run is 3 to 5 with length 3.
    int runLengthThrough(int cell, int* first, int* last) const {
        *first = *last = cell;
        while (*first > 0 && cells[*first - 1] == side) --*first;
        while (*last < static_cast<int>(WINDOW_LENGTH) - 1 && cells[*last + 1] == side) ++*last;
        return *last - *first + 1;
    }
    bool wins(int length) const { return exactlyFive ? length == 5 : length >= 5; }
    // Only the first stone of each run starts a measurement, so every run is measured once.
    bool holdsExactlyFive() const {
        for (int cell = 0; cell < static_cast<int>(WINDOW_LENGTH); ++cell) {
            int first, last;
            if (cells[cell] == side && (cell == 0 || cells[cell - 1] != side) &&
                runLengthThrough(cell, &first, &last) == 5)
                return true;
        }
        return false;
    }
};

TEST(PatternTable, FivePointsAgreeWithDirectSimulation) {
    std::mt19937 random(5);
    // The four weights give the chance of each cell state; fours counts the windows checked with
    // zero, one and two five points.
    std::discrete_distribution<int> cellState({35, 30, 28, 7});
    int fours[3] = {};  // windows with 0, 1 and 2 five points checked
    for (const TableSet& set : embeddedSets())
        for (int sample = 0; sample < 200000; ++sample) {
            std::uint32_t index = 0;
            for (std::uint32_t cell = 0; cell < WINDOW_LENGTH; ++cell)
                index |= static_cast<std::uint32_t>(cellState(random)) << (2 * cell);
            // The centre is cleared so the simulation can place the side's stone there itself.
            index &= ~(3u << CENTRE_SHIFT);
            const PatternEntry entry = set.entries[index];
            for (PatternSide side : BOTH_SIDES) {
                const SideRule rule = set.ruleOf(side);
                Simulation line{{}, stoneOf(side), needsExactlyFive(rule)};
                for (std::uint32_t cell = 0; cell < WINDOW_LENGTH; ++cell) line.cells[cell] = cellAt(index, cell);
                const PatternCode code = patternCode(entry, side);
                const std::uint16_t mask = keyMaskOf(keyField(entry, side));
                const std::string where = describe(set, index, side);

                // A window that already holds an exact five for this side must carry no code at
                // all.
                if (line.exactlyFive && line.holdsExactlyFive()) {
                    ASSERT_EQ(code, PATTERN_NONE) << where;
                    continue;
                }
                line.cells[HALF] = line.side;
                int first, last;
                const int length = line.runLengthThrough(HALF, &first, &last);
                // Checked before the long-row test, because a five-or-more side wins with six
                // stones as well.
                if (line.wins(length)) {
                    ASSERT_EQ(code, PATTERN_FIVE) << where;
                    continue;
                }
                if (line.exactlyFive && length >= 6) {
                    ASSERT_EQ(code, rule == EXACTLY_FIVE ? PATTERN_LONG_ROW : PATTERN_OVERLINE) << where;
                    continue;
                }
                // A five point is an empty cell that makes a winning run still containing the
                // centre stone, so fives made elsewhere in the window are not counted.
                std::vector<int> points;
                for (int cell = 0; cell < static_cast<int>(WINDOW_LENGTH); ++cell) {
                    if (line.cells[cell] != EMPTY) continue;
                    line.cells[cell] = line.side;
                    if (line.wins(line.runLengthThrough(cell, &first, &last)) && first <= HALF && HALF <= last)
                        points.push_back(cell);
                    line.cells[cell] = EMPTY;
                }
                std::uint16_t pointMask = 0;
                // Turns window cell c into key-mask bit c - HALF + 5, the offset layout that the
                // key fields use.
                for (int cell : points) pointMask |= static_cast<std::uint16_t>(1u << (cell - HALF + 5));
                ASSERT_LE(points.size(), 2u) << where;
                ++fours[points.size()];
                if (points.empty()) {
                    ASSERT_TRUE(code < PATTERN_DOUBLE_FOUR_LINE || code == PATTERN_SPLIT_THREE ||
                                code == PATTERN_OPEN_THREE)
                        << where << " code " << int(code);
                } else if (points.size() == 1) {
                    ASSERT_TRUE(code == PATTERN_FOUR || code == PATTERN_FOUR_PLUS) << where << " code " << int(code);
                    ASSERT_EQ(mask, pointMask) << where;
                } else {
                    // Two points exactly five apart lie at both ends of four stones in a row, as
                    // with points at 1 and 6; only the restricted rule turns the other pairs into
                    // a double four on the line.
                    const bool straight = points[1] - points[0] == 5;
                    const PatternCode expected =
                        rule == EXACTLY_FIVE_RESTRICTED && !straight ? PATTERN_DOUBLE_FOUR_LINE : PATTERN_OPEN_FOUR;
                    ASSERT_EQ(code, expected) << where;
                    ASSERT_EQ(mask, pointMask) << where;
                }
            }
        }
    // The minimum counts show that the random windows reached the one-point and two-point branches
    // often enough to mean something.
    EXPECT_GT(fours[1], 1000);
    EXPECT_GT(fours[2], 100);
}

TEST(PatternHalves, SelectingTheBlackSide) {
    // The argument to selectPatternHalves picks half A or half B; the refresh table is the same
    // for both, and patternEntryAt reads from whichever half is selected.
    if constexpr (BUILD_RULE == RULE_RENJU) {
        selectPatternHalves(0x800);
        EXPECT_EQ(patternTableHalf, PatternTableHalfA);
        EXPECT_EQ(refreshMaskHalf, RefreshMaskTable);
        selectPatternHalves(0x400);
        EXPECT_EQ(patternTableHalf, PatternTableHalfB);
        EXPECT_EQ(refreshMaskHalf, RefreshMaskTable);
        EXPECT_EQ(patternEntryAt(12345), PatternTableHalfB[12345]);

        const std::uint16_t masks[THREE_SHAPE_COUNT] = {0x00FF, 0x00FF, 0x03FF, 0x03FC, 0x0FF0, 0x3FF0, 0x3FC0, 0x3FC0};
        const std::uint16_t own[THREE_SHAPE_COUNT] = {0x0005, 0x0011, 0x0014, 0x0104, 0x0410, 0x0500, 0x1100, 0x1400};
        for (unsigned shape = 0; shape < THREE_SHAPE_COUNT; ++shape) {
            EXPECT_EQ(ThreeShapeMaskTable[shape], masks[shape]) << shape;
            EXPECT_EQ(ThreeShapePatternTable[0][shape], own[shape]) << shape;
            // The opponent's three-shape row must equal the own row shifted left by one bit.
            EXPECT_EQ(ThreeShapePatternTable[1][shape], own[shape] << 1) << shape;
        }
    } else {
        selectPatternHalves(0x800);
        EXPECT_EQ(patternTableHalf, PatternTable);
        EXPECT_EQ(refreshMaskHalf, RefreshMaskTable);
        EXPECT_EQ(patternEntryAt(12345), PatternTable[12345]);
    }
}

TEST(PatternHalves, HalfBIsHalfAWithColoursExchanged) {
    if constexpr (BUILD_RULE != RULE_RENJU) {
        GTEST_SKIP() << "one table set in this build";
    } else {
        std::uint32_t mismatches = 0;
        for (std::uint32_t index = 0; index < WINDOW_COUNT; ++index)
            mismatches += PatternTableHalfB[index] != exchangeSides(PatternTableHalfA[exchangeWindowColours(index)]);
        EXPECT_EQ(mismatches, 0u);
    }
}

// Each half's open-four bits say, for every window with an empty centre, whether that
// half's black code there is a straight four; a window with a stone or wall at the
// centre shares its index with empty-centre ones and must not leak into it.
TEST(PatternHalves, OpenFourBitsMatchBlackCodes) {
    if constexpr (BUILD_RULE != RULE_RENJU) {
        GTEST_SKIP() << "Renju only";
    } else {
        struct BlackHalf {
            const char* name;
            const PatternEntry* entries;
            const std::uint64_t* bits;
            PatternSide black;
        };
        // Black is the opponent side in half A and the own side in half B, so each half checks the
        // other side's code.
        for (const BlackHalf& half : {BlackHalf {"half A", PatternTableHalfA, OpenFourBitsHalfA, SIDE_OPPONENT},
                                      BlackHalf {"half B", PatternTableHalfB, OpenFourBitsHalfB, SIDE_OWN}}) {
            Failures failures;
            std::uint32_t openFours = 0;
            for (std::uint32_t index = 0; index < WINDOW_COUNT; ++index) {
                // A non-zero centre state is skipped, so only empty-centre windows define the
                // bits.
                if (((index >> CENTRE_SHIFT) & 3) != 0) continue;
                const std::uint32_t bitIndex = centrelessWindowIndex(index, HALF);
                // The bit lives in word bitIndex / 64 at position bitIndex % 64; for example,
                // index 130 is word 2, bit 2.
                const bool bit = ((half.bits[bitIndex / 64] >> (bitIndex % 64)) & 1) != 0;
                const bool openFour = patternCode(half.entries[index], half.black) == PATTERN_OPEN_FOUR;
                openFours += openFour;
                if (bit != openFour) failures.add(std::string(half.name) + " window " + std::to_string(index));
            }
            EXPECT_EQ(failures.count, 0) << failures.first;
            // Guards against a bit array that is all zero passing against a table with no open
            // fours.
            EXPECT_GT(openFours, 0u) << half.name;
        }
    }
}

// Five-or-more sees nothing beyond offsets -4..+4: the free-style table is the Renju
// white side read on those cells, whatever stands at -5 and +5.
TEST(PatternHalves, FreeStyleIsRenjuWhiteOnTheNineInnerCells) {
    if constexpr (BUILD_RULE != RULE_RENJU) {
        GTEST_SKIP() << "needs the Renju halves";
    } else {
        // The free-style table is generated during the test; it is not embedded in a Renju build.
        const std::vector<PatternEntry> freeStyle = generatePatternTable(FREESTYLE_TABLE);
        // Packs the code, score byte and key field into one word, so one comparison covers all
        // three.
        const auto sideFields = [](PatternEntry entry, PatternSide side) {
            return std::uint64_t{patternCode(entry, side)} | std::uint64_t{scoreByte(entry, side)} << 8 |
                   std::uint64_t{keyField(entry, side)} << 16;
        };
        Failures failures;
        for (std::uint32_t index = 0; index < WINDOW_COUNT; ++index) {
            // Shifting out two bits drops offset -5, and the 18-bit mask keeps nine cells,
            // dropping offset +5, which gives the free-style index of the inner cells.
            const PatternEntry free = freeStyle[(index >> 2) & 0x3FFFF];
            if (sideFields(free, SIDE_OWN) != sideFields(PatternTableHalfA[index], SIDE_OWN) ||
                sideFields(free, SIDE_OPPONENT) != sideFields(PatternTableHalfB[index], SIDE_OPPONENT))
                failures.add(std::to_string(index));
        }
        EXPECT_EQ(failures.count, 0) << "first window " << failures.first;
    }
}

}  // namespace
}  // namespace tarvex
