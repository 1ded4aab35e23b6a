// Per line position, the bits that put a cell state into a line word or take it out.
#pragma once

#include <array>
#include <cstdint>

#include "core/board/board.h"

namespace tarvex {

struct LineBits {
    std::uint64_t clear;  // every bit a line word uses, except the position's two
    std::uint64_t own;
    std::uint64_t opponent;
    std::uint64_t wall;

    // The pattern of a CellState other than EMPTY_CELL.
    constexpr std::uint64_t of(CellState state) const {
        return state == OWN_STONE ? own : state == OPPONENT_STONE ? opponent : wall;
    }
};

// A line word spans the longest line and WINDOW_HALF_LENGTH walls at each end.
constexpr std::uint32_t LINE_WORD_BITS = 2 * (MAX_BOARD_SIZE + 2 * WINDOW_HALF_LENGTH);

constexpr std::array<LineBits, MAX_BOARD_SIZE> makeLineBitTable() {
    std::array<LineBits, MAX_BOARD_SIZE> table{};
    constexpr std::uint64_t usedBits = (std::uint64_t{1} << LINE_WORD_BITS) - 1;
    for (std::uint32_t position = 0; position < MAX_BOARD_SIZE; ++position) {
        const std::uint32_t shift = 2 * (position + WINDOW_HALF_LENGTH);
        table[position].clear = usedBits & ~(std::uint64_t{3} << shift);
        table[position].own = std::uint64_t{OWN_STONE} << shift;
        table[position].opponent = std::uint64_t{OPPONENT_STONE} << shift;
        table[position].wall = std::uint64_t{WALL_CELL} << shift;
    }
    return table;
}

inline constexpr std::array<LineBits, MAX_BOARD_SIZE> LineBitTable = makeLineBitTable();

}  // namespace tarvex
