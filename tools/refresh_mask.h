// The RefreshMaskTable's rule: after a stone of side s lands at the centre, which other
// cells of the window may have a different PatternEntry and must be read again.
//
// The mask is the union of the empty cells of every 5-cell span inside the window that
// contains the centre or ends next to it, and that either
//   - holds no stone of the other side t and no wall, and at least two stones of s
//     (the centre counted even when it lies just outside the span), or
//   - besides the centre holds no stone of s and no wall, and at least two stones of t.
// Bit j of the mask is window cell j (offset j - half). A window without a stone at the
// centre has mask 0.
#pragma once

#include <cstdint>

#include "tools/pattern_window.h"

namespace tarvex::generator {

std::uint16_t refreshMaskOf(const Window& window, int half);

}  // namespace tarvex::generator
