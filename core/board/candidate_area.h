// The candidate area: the cells near the stones where quiet moves are looked for. Row
// word x + 3 has bit y + 3 set for every cell (x, y) in the area; the offset of three
// keeps the stencil of a stone on the board's first rows and columns inside the words.
#pragma once

#include <array>
#include <cstdint>

namespace tarvex {

constexpr std::uint32_t CANDIDATE_ROW_OFFSET = 3;
// Rows 3 .. 22 stand for the board's x = 0 .. 19; the stencil of a stone on x = 19
// reaches row 25.
constexpr std::uint32_t CANDIDATE_ROW_COUNT = 26;
using CandidateRows = std::array<std::uint32_t, CANDIDATE_ROW_COUNT>;

// The cells around a placed stone or wall at (x, y): everything within distance 2 in
// both coordinates but the cell itself, and the cells at distance 3 along the four
// Directions. Row words for x - 3 .. x + 3, bit 0 standing for y - 3.
constexpr std::uint32_t CANDIDATE_STENCIL_ROWS[7] = {0x49, 0x3E, 0x3E, 0x77, 0x3E, 0x3E, 0x49};

// Stencil row i belongs to board row x - 3 + i, that is row word x + i: the last one is
// word x + 6, at most 25.
inline void addCandidateStencil(CandidateRows& rows, std::uint32_t x, std::uint32_t y) {
    for (std::uint32_t i = 0; i < 7; ++i) rows[x + i] |= CANDIDATE_STENCIL_ROWS[i] << y;
}

constexpr bool isCandidate(const CandidateRows& rows, std::uint32_t x, std::uint32_t y) {
    return (rows[x + CANDIDATE_ROW_OFFSET] >> (y + CANDIDATE_ROW_OFFSET)) & 1;
}

}  // namespace tarvex
