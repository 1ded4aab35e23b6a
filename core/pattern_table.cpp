/*
 * Sets which pattern-table half and refresh-mask table the program reads, plus the global
 * three-shape tables. Under the renju build rule, selectPatternHalves chooses half B or half A by
 * the side given and copies the constant shape tables into the globals; other builds change
 * nothing.
 */
#include "core/pattern_table.h"

namespace tarvex {
namespace {

constexpr std::uint32_t OWN_BLACK = 0x400;

constexpr std::uint16_t THREE_SHAPE_MASKS[THREE_SHAPE_COUNT] = {
    0x00FF, 0x00FF, 0x03FF, 0x03FC, 0x0FF0, 0x3FF0, 0x3FC0, 0x3FC0,
};
constexpr std::uint16_t THREE_SHAPE_PATTERNS[2][THREE_SHAPE_COUNT] = {
    {0x0005, 0x0011, 0x0014, 0x0104, 0x0410, 0x0500, 0x1100, 0x1400},
    {0x000A, 0x0022, 0x0028, 0x0208, 0x0820, 0x0A00, 0x2200, 0x2800},
};

constexpr const PatternEntry* defaultPatternHalf() {
    if constexpr (BUILD_RULE == RULE_RENJU)
        return PatternTableHalfB;
    else
        return PatternTable;
}

}  // namespace

// Until selectPatternHalves runs, this is half B under renju and the whole PatternTable otherwise.
const PatternEntry* patternTableHalf = defaultPatternHalf();
const std::uint16_t* refreshMaskHalf = RefreshMaskTable;

// Only selectPatternHalves under renju writes these; as static storage they start at zero.
std::uint16_t ThreeShapeMaskTable[THREE_SHAPE_COUNT];
std::uint16_t ThreeShapePatternTable[2][THREE_SHAPE_COUNT];

void selectPatternHalves(std::uint32_t blackSide) {
    if constexpr (BUILD_RULE == RULE_RENJU) {
        // Only the exact value OWN_BLACK selects half B; any other blackSide, 0 included, selects
        // half A.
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
