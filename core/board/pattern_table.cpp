/*
 * Holds the process-wide pointers to the pattern half in use and the writable ThreeShape tables.
 * In the Renju build, selectPatternHalves repoints the half by who plays black and copies the
 * constant shape values into the tables; other builds keep PatternTable and leave everything
 * unchanged.
 */
#include "core/board/pattern_table.h"

namespace tarvex {
namespace {

constexpr std::uint32_t OWN_BLACK = 0x400;

constexpr const PatternEntry* defaultPatternHalf() {
    if constexpr (BUILD_RULE == RULE_RENJU)
        return PatternTableHalfB;
    else
        return PatternTable;
}

}  // namespace

// Until the first selection, Renju reads half B, the one for the engine playing black.
const PatternEntry* patternTableHalf = defaultPatternHalf();
const std::uint16_t* refreshMaskHalf = RefreshMaskTable;

std::uint16_t ThreeShapeMaskTable[THREE_SHAPE_COUNT];
std::uint16_t ThreeShapePatternTable[2][THREE_SHAPE_COUNT];

void selectPatternHalves(std::uint32_t blackSide) {
    if constexpr (BUILD_RULE == RULE_RENJU) {
        // Any value other than OWN_BLACK selects half A.
        patternTableHalf = blackSide == OWN_BLACK ? PatternTableHalfB : PatternTableHalfA;
        refreshMaskHalf = RefreshMaskTable;
        for (unsigned shape = 0; shape < THREE_SHAPE_COUNT; ++shape) {
            ThreeShapeMaskTable[shape] = THREE_SHAPE_MASKS[shape];
            ThreeShapePatternTable[0][shape] = THREE_SHAPE_PATTERNS[0][shape];
            ThreeShapePatternTable[1][shape] = THREE_SHAPE_PATTERNS[1][shape];
        }
    }
}

}  // namespace tarvex
