// The rule an engine program is built for, fixed at compile time.
#pragma once

#include <cstdint>

#ifndef TARVEX_RULE
#error "TARVEX_RULE must be defined by the build (0 free-style, 1 standard, 4 Renju)"
#endif

namespace tarvex {

enum BuildRule : std::uint32_t {
    RULE_FREESTYLE = 0,
    RULE_STANDARD = 1,
    RULE_RENJU = 4,
};

inline constexpr BuildRule BUILD_RULE = static_cast<BuildRule>(TARVEX_RULE);

static_assert(BUILD_RULE == RULE_FREESTYLE || BUILD_RULE == RULE_STANDARD || BUILD_RULE == RULE_RENJU,
              "unknown rule build");

}  // namespace tarvex
