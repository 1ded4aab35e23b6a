// The CombinationTable: the CellClass of a cell from its four PatternCodes, one per
// Direction. Filled once at start-up, before any Board exists, and read-only afterwards.
#pragma once

#include <cstdint>

#include "core/board/pattern_entry.h"

namespace tarvex {

enum CellClass : std::uint8_t {
    CLASS_NONE = 0,
    CLASS_FORBIDDEN = 1,
    CLASS_THREE_COMBO = 2,
    CLASS_OPEN_THREE = 3,
    CLASS_FOUR = 4,
    CLASS_FOUR_PLUS = 5,
    CLASS_DOUBLE_THREE = 6,
    CLASS_FOUR_THREE = 7,
    CLASS_OPEN_FOUR = 8,
    CLASS_FIVE = 9,
    CLASS_FIVE_MADE = 10,
};
constexpr unsigned CELL_CLASS_COUNT = 11;

constexpr std::uint32_t COMBINATION_TABLE_SIZE = 1u << 16;

// Index c0 + 16 c1 + 256 c2 + 4096 c3, ci the code of Direction i. Indexes with a code
// nibble of 15 hold 0.
extern std::uint8_t CombinationTable[COMBINATION_TABLE_SIZE];

constexpr std::uint32_t combinationIndex(PatternCode c0, PatternCode c1, PatternCode c2, PatternCode c3) {
    return std::uint32_t{c0} | std::uint32_t{c1} << 4 | std::uint32_t{c2} << 8 | std::uint32_t{c3} << 12;
}

inline CellClass cellClassOf(std::uint32_t combination) {
    return static_cast<CellClass>(CombinationTable[combination]);
}

// Called by main once at start-up, before the first Board is built.
void fillCombinationTable();

}  // namespace tarvex
