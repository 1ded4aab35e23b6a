// The PatternCode and key field of one side of a window, from the window reduced for
// that side. Both depend on the reduction only, which lets the generator compute each
// reduced window once.
#pragma once

#include <cstdint>

#include "core/board/pattern_entry.h"
#include "tools/pattern_window.h"
#include "tools/side_rule.h"

namespace tarvex::generator {

struct SidePattern {
    PatternCode code;
    std::uint16_t keyField;  // key-point mask (bit k = offset k - 5) and ThreatKind
};

SidePattern analyseSide(const ReducedWindow& window, SideRule rule);

}  // namespace tarvex::generator
