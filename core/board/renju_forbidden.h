// Renju forbidden cells: black may not make an overline, a double four or two real open
// threes with one stone. The pattern tables settle the overline and two fours on one
// line; the Board's refinement (Board::cellClassesOwnBlack and its kin) settles fours
// across lines and whether open threes are real, which needs temporary stones.
#pragma once

#include <cstdint>

namespace tarvex {

// Black's refined class by the number of real open threes at the cell (0, 1, or 2 for
// two or more; entries 3 to 7 are never read). Rows: a plain double three, a plain
// four-three, a plain open four.
constexpr unsigned FORBIDDEN_MAP_DOUBLE_THREE = 0;
constexpr unsigned FORBIDDEN_MAP_FOUR_THREE = 1;
constexpr unsigned FORBIDDEN_MAP_OPEN_FOUR = 2;
extern const std::uint32_t ForbiddenClassMapTable[3][8];

}  // namespace tarvex
