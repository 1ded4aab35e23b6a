// The PatternTable and RefreshMaskTable of this rule build, generated ahead of time and
// built into the program, and the process-wide pointers to the colour half in use.
//
// A window index is the window's cells as two-bit cell states, cell j (offset
// j - WINDOW_HALF_LENGTH) in bits 2j and 2j + 1, as they stand in a line word:
// index = (word >> 2p) & WINDOW_INDEX_MASK for the window around line position p.
#pragma once

#include <cstdint>

#include "core/board/build_rule.h"
#include "core/board/pattern_entry.h"

namespace tarvex {

// Written by the build into the program image; read-only.
extern "C" {
// Free-style and standard: the build's one set of WINDOW_COUNT entries.
extern const PatternEntry PatternTable[];
// Renju: half A serves while the opponent plays black, half B while the engine does.
// Half B is half A with the colours exchanged.
extern const PatternEntry PatternTableHalfA[];
extern const PatternEntry PatternTableHalfB[];
// Cells to re-read after a stone lands at the window's centre (bit j = window cell j).
// The same for both Renju halves: it does not depend on who plays black.
extern const std::uint16_t RefreshMaskTable[];
// Renju: per half, a bit per window with an empty centre, at its centrelessWindowIndex:
// black's code there is PATTERN_OPEN_FOUR. A 128 KiB table stays in the processor's
// caches where the 32 MiB of entries do not.
extern const std::uint64_t OpenFourBitsHalfA[];
extern const std::uint64_t OpenFourBitsHalfB[];
}

// The half every Board reads. Switched only on the main thread while no search runs;
// the other builds keep their one set.
extern const PatternEntry* patternTableHalf;
extern const std::uint16_t* refreshMaskHalf;

inline const PatternEntry* patternEntryAddress(std::uint32_t window) {
    if constexpr (BUILD_RULE == RULE_RENJU)
        return patternTableHalf + window;
    else
        return PatternTable + window;
}

inline PatternEntry patternEntryAt(std::uint32_t window) { return *patternEntryAddress(window); }

// Both Renju halves are the same table, so no half needs to be chosen.
inline std::uint16_t refreshMaskAt(std::uint32_t window) { return RefreshMaskTable[window]; }

// The two-stone shapes of an open three within the seven cells from offset -3 to +3
// (two bits a cell, offset -3 lowest), used by the Renju three-defence tests. Row 0 of
// the pattern table is for the engine's stones, row 1 for the opponent's.
constexpr unsigned THREE_SHAPE_COUNT = 8;
extern std::uint16_t ThreeShapeMaskTable[THREE_SHAPE_COUNT];
extern std::uint16_t ThreeShapePatternTable[2][THREE_SHAPE_COUNT];
// Their values, which Board::selectBlackSide writes; the shape test reads these
// constants, so the compiler can unroll it.
constexpr std::uint16_t THREE_SHAPE_MASKS[THREE_SHAPE_COUNT] = {
    0x00FF, 0x00FF, 0x03FF, 0x03FC, 0x0FF0, 0x3FF0, 0x3FC0, 0x3FC0,
};
constexpr std::uint16_t THREE_SHAPE_PATTERNS[2][THREE_SHAPE_COUNT] = {
    {0x0005, 0x0011, 0x0014, 0x0104, 0x0410, 0x0500, 0x1100, 0x1400},
    {0x000A, 0x0022, 0x0028, 0x0208, 0x0820, 0x0A00, 0x2200, 0x2800},
};

// The seven cells from offset -3 to +3 of a window, two bits a cell, offset -3 lowest.
constexpr std::uint32_t sevenCellsOf(std::uint32_t window) {
    return (window >> (2 * (WINDOW_HALF_LENGTH - 3))) & 0x3FFF;
}

// The first shape whose mask-and-pattern test holds for the stones of `row` (0 the
// engine's, 1 the opponent's); THREE_SHAPE_COUNT when none does (the solid three).
inline unsigned threeShapeOf(std::uint32_t sevenCells, unsigned row) {
    unsigned shape = 0;
    while (shape < THREE_SHAPE_COUNT && (sevenCells & THREE_SHAPE_MASKS[shape]) != THREE_SHAPE_PATTERNS[row][shape])
        ++shape;
    return shape;
}

// The offsets that turn an open three into a straight four, by its shape, in test
// order; 0 ends a row. The last row is the solid three -1, 0, +1.
constexpr int STRAIGHT_FOUR_POINT_OFFSETS[THREE_SHAPE_COUNT + 1][2] = {
    {-1, 0}, {-2, 0}, {-3, 1}, {-1, 0}, {1, 0}, {-1, 3}, {2, 0}, {1, 0}, {-2, 2},
};

// Renju: points patternTableHalf and refreshMaskHalf at the half for the side that plays
// black (0x400 the engine: half B; 0x800 the opponent: half A) and writes the
// ThreeShape tables. The other builds have nothing to select. Board::selectBlackSide
// calls it; the last call decides for every Board.
void selectPatternHalves(std::uint32_t blackSide);

}  // namespace tarvex
