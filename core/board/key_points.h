// A threat word's key points as cells: bit b of its key-point mask (bits 14-24) stands
// for the cell b - 5 steps along the word's Direction (bits 12-13) from its cell.
#pragma once

#include <cstdint>

#include "core/board/board.h"

namespace tarvex {

// At most one word per mask bit.
constexpr std::uint32_t MAX_KEY_POINTS = KEY_MASK_BITS;

// Writes, lowest mask bit first, the word with its cell replaced by each key point (every
// bit from 10 up kept) and returns the pointer past the last word written. A point off
// the board's edge borrows into the other coordinate's field and leaves an x or y of 20
// or more there, so the plain bounds test rejects it.
inline std::uint32_t* expandKeyPointsPlain(std::uint32_t word, std::uint32_t* out) {
    const std::int32_t step = DIRECTION_STEP[threatDirection(word)];
    const std::int32_t cell = static_cast<std::int32_t>(word & MOVE_CELL_MASK);
    for (std::uint32_t bits = threatKeyMask(word); bits != 0; bits &= bits - 1) {
        const std::int32_t offset = __builtin_ctz(bits) - static_cast<std::int32_t>(KEY_CENTRE_BIT);
        *out++ = (word & ~MOVE_CELL_MASK) | (static_cast<std::uint32_t>(cell + offset * step) & MOVE_CELL_MASK);
    }
    return out;
}

}  // namespace tarvex
