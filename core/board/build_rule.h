// The rule an engine program is built for, fixed at compile time. Each rule build is
// its own program with its own pattern tables, so rule-specific code branches with
// `if constexpr` and never asks for the rule while it plays.
#pragma once

#include <cstdint>

#ifndef TARVEX_RULE
#error "TARVEX_RULE must be defined by the build (0 free-style, 1 standard, 4 Renju)"
#endif

namespace tarvex {

// The value is also the rule byte of the position database keys.
enum BuildRule : std::uint32_t {
    RULE_FREESTYLE = 0,  // five or more in a row wins, for both sides
    RULE_STANDARD = 1,   // exactly five wins; six or more does not
    RULE_RENJU = 4,      // black: exactly five, no overline, no double four; white: five or more
};

inline constexpr BuildRule BUILD_RULE = static_cast<BuildRule>(TARVEX_RULE);
static_assert(BUILD_RULE == RULE_FREESTYLE || BUILD_RULE == RULE_STANDARD || BUILD_RULE == RULE_RENJU,
              "unknown rule build");

// The pattern window: the cell and WINDOW_HALF_LENGTH cells on each side of it on one
// line, two bits a cell, cell j (offset j - WINDOW_HALF_LENGTH) in bits 2j and 2j + 1.
// Free-style needs no more than four cells a side: a stone five cells away can never be
// part of a five with the centre.
inline constexpr std::uint32_t WINDOW_HALF_LENGTH = BUILD_RULE == RULE_FREESTYLE ? 4 : 5;
inline constexpr std::uint32_t WINDOW_LENGTH = 2 * WINDOW_HALF_LENGTH + 1;
inline constexpr std::uint32_t WINDOW_INDEX_MASK = (1u << (2 * WINDOW_LENGTH)) - 1;  // 0x3FFFF or 0x3FFFFF
inline constexpr std::uint32_t WINDOW_COUNT = WINDOW_INDEX_MASK + 1;                  // entries of one table set

}  // namespace tarvex
