// The element of every move list: a collected move word and its ordering score.
#pragma once

#include <cstdint>

namespace tarvex {

struct ScoredMove {
    std::uint32_t move;  // the cell and side in bits 0-11; collectors may add threat fields above
    std::int32_t score;  // left to the move selector
};

// A move list has room for every cell of the largest board (20 x 20), so that a list
// naming each cell once always fits.
constexpr std::uint32_t MOVE_LIST_CAPACITY = 400;

}  // namespace tarvex
