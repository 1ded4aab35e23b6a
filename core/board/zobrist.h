// Position keys: one fixed random word per (cell, stone) and one for the side to move.
#pragma once

#include <array>
#include <cstdint>

namespace tarvex {

// Index MoveCode & 0x7FF: an own stone on cell c uses entry 0x400 + c, an opponent stone
// entry c; a wall (0xC00 + c) folds onto the own stone's entry. Distinct and non-zero.
constexpr std::uint32_t ZOBRIST_KEY_COUNT = 2048;
constexpr std::uint32_t ZOBRIST_INDEX_MASK = ZOBRIST_KEY_COUNT - 1;
extern const std::array<std::uint64_t, ZOBRIST_KEY_COUNT> ZobristTable;

// XORed into the key of a search copy whose opponent is to move, and by the null move.
constexpr std::uint64_t SIDE_TO_MOVE_KEY = 0x50F3F835FC7B73BC;

inline std::uint64_t zobristKeyOf(std::uint32_t move) { return ZobristTable[move & ZOBRIST_INDEX_MASK]; }

}  // namespace tarvex
