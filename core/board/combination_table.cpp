/*
 * Fills CombinationTable by splitting each 16-bit index into four 4-bit PatternCodes, counting how
 * many Directions show each code, and ranking those counts into one CellClass with classOfCounts.
 * The table is indexed directly with a cell's four codes, so the ranking runs once at start-up and
 * never during play.
 */
#include "core/board/combination_table.h"

namespace tarvex {

std::uint8_t CombinationTable[COMBINATION_TABLE_SIZE];

namespace {

// The class of four codes; m[c] counts the codes equal to c. Codes 0, 1 and 5 take part
// in no rule.
CellClass classOfCounts(const int (&m)[PATTERN_CODE_COUNT]) {
    // The tests run from strongest class down, so the first match wins: a five on any line
    // outranks a forbidden line, and a forbidden line outranks an open four.
    if (m[PATTERN_FIVE_MADE] > 0) return CLASS_FIVE_MADE;
    if (m[PATTERN_FIVE] > 0) return CLASS_FIVE;
    if (m[PATTERN_OVERLINE] + m[PATTERN_DOUBLE_FOUR_LINE] > 0) return CLASS_FORBIDDEN;
    if (m[PATTERN_OPEN_FOUR] > 0) return CLASS_OPEN_FOUR;

    const int fours = m[PATTERN_FOUR] + m[PATTERN_FOUR_PLUS];
    const int threes = m[PATTERN_SPLIT_THREE] + m[PATTERN_OPEN_THREE];
    // Fours on two lines count as an open four: codes FOUR and FOUR_PLUS give fours = 2 and
    // CLASS_OPEN_FOUR.
    if (fours >= 2) return CLASS_OPEN_FOUR;
    if (fours == 1 && threes >= 1) return CLASS_FOUR_THREE;
    if (fours == 0 && threes >= 2) return CLASS_DOUBLE_THREE;

    const int weakPatterns = m[PATTERN_TWO] + m[PATTERN_CLOSED_THREE] + m[PATTERN_DOUBLE_CLOSED_THREE];
    // A lone four gains CLASS_FOUR_PLUS only beside a weak pattern; FOUR with three NONE codes
    // falls through to CLASS_FOUR.
    if (m[PATTERN_FOUR_PLUS] > 0 || (m[PATTERN_FOUR] > 0 && weakPatterns > 0)) return CLASS_FOUR_PLUS;

    if (m[PATTERN_CLOSED_THREE] > 0 && (threes == 1 || m[PATTERN_CLOSED_THREE] >= 2)) return CLASS_THREE_COMBO;
    if (m[PATTERN_DOUBLE_CLOSED_THREE] > 0) return CLASS_THREE_COMBO;

    if (m[PATTERN_FOUR] == 1) return CLASS_FOUR;
    if (threes == 1) return CLASS_OPEN_THREE;
    return CLASS_NONE;
}

}  // namespace

void fillCombinationTable() {
    for (std::uint32_t index = 0; index < COMBINATION_TABLE_SIZE; ++index) {
        int m[PATTERN_CODE_COUNT] = {};
        bool valid = true;
        for (unsigned direction = 0; direction < 4; ++direction) {
            // For index 0x00A9, c0 = 9 (open three) and c1 = 10 (four), so fours = 1 and threes =
            // 1 give CLASS_FOUR_THREE.
            const unsigned code = (index >> (4 * direction)) & 0xF;
            if (code >= PATTERN_CODE_COUNT) valid = false;
            else ++m[code];
        }
        CombinationTable[index] = valid ? classOfCounts(m) : CLASS_NONE;
    }
}

}  // namespace tarvex
