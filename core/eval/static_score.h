// The weights of the static score (Board::staticScore): each side's threat cells counted
// by CellClass, and in the Renju build white's chances at the cells black may not play.
#pragma once

#include <cstdint>

#include "core/board/combination_table.h"

namespace tarvex {

// The weighted classes: CLASS_THREE_COMBO (2) to CLASS_FIVE (9).
constexpr unsigned FIRST_WEIGHTED_CLASS = CLASS_THREE_COMBO;
constexpr unsigned WEIGHTED_CLASS_COUNT = 8;

// Row CLASS_WEIGHTS_TO_MOVE weighs the cells of the side to move, row
// CLASS_WEIGHTS_OTHER those of the other side; column k is class k + 2.
constexpr unsigned CLASS_WEIGHTS_TO_MOVE = 0;
constexpr unsigned CLASS_WEIGHTS_OTHER = 1;
inline constexpr std::int16_t ClassWeightTable[2][WEIGHTED_CLASS_COUNT] = {
    {1050, 714, 840, 1176, 1386, 1512, 1612, 2419},
    {250, 170, 200, 280, 330, 360, 384, 576},
};

// Renju, white to move: per Direction of a cell forbidden for black, by the two low bits
// of white's ThreatKind there (KIND_NONE reads as KIND_FIVE and weighs as much).
constexpr std::int32_t FORBIDDEN_CELL_FOUR_WEIGHT = 402;        // kind bits 1 or 2
constexpr std::int32_t FORBIDDEN_CELL_OPEN_THREE_WEIGHT = 201;  // kind bits 3, code 8 or 9
constexpr std::int32_t FORBIDDEN_CELL_THREE_WEIGHT = 96;        // kind bits 3, any other code

// Scores are in quarters of the printed unit; the weighted total is scaled by 4 / 32.
constexpr std::int32_t STATIC_SCORE_DIVISOR = 8;

}  // namespace tarvex
