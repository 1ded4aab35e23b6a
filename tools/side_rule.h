// How one side of a window wins, as the table generator needs to know it.
#pragma once

#include <cstdint>

namespace tarvex::generator {

enum SideRule : std::uint8_t {
    FIVE_OR_MORE,             // free-style, and Renju white
    EXACTLY_FIVE,             // standard: six or more is a long row, any two five points an open four
    EXACTLY_FIVE_RESTRICTED,  // Renju black: overlines and two fives on a line are forbidden
};

constexpr bool needsExactlyFive(SideRule rule) { return rule != FIVE_OR_MORE; }

}  // namespace tarvex::generator
