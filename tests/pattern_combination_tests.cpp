/*
 * Checks the combination table, which maps the four per-direction pattern codes of a cell to one
 * cell class. Each test calls fillCombinationTable first, so it does not depend on test order. The
 * first test looks up known code sets under every ordering of the four codes. The second scans
 * every table index and requires that any index holding code 15 in one of its four 4-bit fields
 * maps to CLASS_NONE.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/board/combination_table.h"

namespace tarvex {
namespace {

// The cases set out the rule order: a five-made code beats a five, and an overline beats an open
// four, so the class of a mixed set is the first rule that matches.
TEST(CombinationTable, ClassOfFourCodes) {
    fillCombinationTable();
    const struct {
        PatternCode codes[4];
        CellClass cellClass;
    } cases[] = {
        {{PATTERN_FOUR, PATTERN_SPLIT_THREE, PATTERN_NONE, PATTERN_NONE}, CLASS_FOUR_THREE},
        {{PATTERN_FOUR, PATTERN_TWO, PATTERN_NONE, PATTERN_NONE}, CLASS_FOUR_PLUS},
        {{PATTERN_FOUR, PATTERN_NONE, PATTERN_NONE, PATTERN_NONE}, CLASS_FOUR},
        {{PATTERN_OPEN_THREE, PATTERN_NONE, PATTERN_NONE, PATTERN_NONE}, CLASS_OPEN_THREE},
        {{PATTERN_OPEN_THREE, PATTERN_OPEN_THREE, PATTERN_NONE, PATTERN_NONE}, CLASS_DOUBLE_THREE},
        {{PATTERN_CLOSED_THREE, PATTERN_OPEN_THREE, PATTERN_NONE, PATTERN_NONE}, CLASS_THREE_COMBO},
        {{PATTERN_CLOSED_THREE, PATTERN_NONE, PATTERN_NONE, PATTERN_NONE}, CLASS_NONE},
        {{PATTERN_OVERLINE, PATTERN_FIVE, PATTERN_NONE, PATTERN_NONE}, CLASS_FIVE},
        {{PATTERN_DOUBLE_FOUR_LINE, PATTERN_NONE, PATTERN_NONE, PATTERN_NONE}, CLASS_FORBIDDEN},
        // The order of the rules decides.
        {{PATTERN_FIVE, PATTERN_FIVE_MADE, PATTERN_NONE, PATTERN_NONE}, CLASS_FIVE_MADE},
        {{PATTERN_OVERLINE, PATTERN_OPEN_FOUR, PATTERN_NONE, PATTERN_NONE}, CLASS_FORBIDDEN},
        {{PATTERN_FOUR, PATTERN_FOUR_PLUS, PATTERN_NONE, PATTERN_NONE}, CLASS_OPEN_FOUR},
        {{PATTERN_FOUR_PLUS, PATTERN_NONE, PATTERN_NONE, PATTERN_NONE}, CLASS_FOUR_PLUS},
        {{PATTERN_CLOSED_THREE, PATTERN_CLOSED_THREE, PATTERN_NONE, PATTERN_NONE}, CLASS_THREE_COMBO},
        {{PATTERN_DOUBLE_CLOSED_THREE, PATTERN_NONE, PATTERN_NONE, PATTERN_NONE}, CLASS_THREE_COMBO},
        {{PATTERN_CLOSED_THREE, PATTERN_OPEN_THREE, PATTERN_OPEN_THREE, PATTERN_NONE}, CLASS_DOUBLE_THREE},
        {{PATTERN_LONG_ROW, PATTERN_OCCUPIED, PATTERN_LONG_ROW, PATTERN_NONE}, CLASS_NONE},
    };
    for (const auto& c : cases) {
        // Every order of the four Directions gives the same class.
        PatternCode codes[4] = {c.codes[0], c.codes[1], c.codes[2], c.codes[3]};
        // next_permutation only visits every ordering if it starts from the sorted order; a case
        // with repeated codes, such as two PATTERN_NONE, gets fewer distinct orderings.
        std::sort(codes, codes + 4);
        do {
            EXPECT_EQ(CombinationTable[combinationIndex(codes[0], codes[1], codes[2], codes[3])], c.cellClass)
                << int(codes[0]) << ',' << int(codes[1]) << ',' << int(codes[2]) << ',' << int(codes[3]);
        } while (std::next_permutation(codes, codes + 4));
    }
}

TEST(CombinationTable, IndexesWithCode15HoldZero) {
    fillCombinationTable();
    for (std::uint32_t index = 0; index < COMBINATION_TABLE_SIZE; ++index) {
        bool has15 = false;
        // Each 4-bit nibble of the index is one direction's code; for example, index 0x0F12 has a
        // 15 in its second nibble and must map to CLASS_NONE.
        for (int nibble = 0; nibble < 4; ++nibble) has15 |= ((index >> (4 * nibble)) & 0xF) == 15;
        if (has15) {
            ASSERT_EQ(CombinationTable[index], CLASS_NONE) << index;
        }
    }
    // The top index and the all-14 index are checked by name, because they sit at the edge of the
    // nibble range.
    EXPECT_EQ(CombinationTable[0xFFFF], CLASS_NONE);
    EXPECT_EQ(CombinationTable[0xEEEE], CLASS_FIVE_MADE);
}

}  // namespace
}  // namespace tarvex
