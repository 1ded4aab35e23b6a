#include "core/movegen/move_collectors.h"

namespace tarvex {

// Cold: only a list that repeats cells can fill a range that holds the whole board.
bool MoveListWriter::dropRepeatedCells() {
    std::uint32_t seen[32] = {};  // bit y of word x: the cell (x, y) is listed
    ScoredMove* kept = first_;
    for (ScoredMove* move = first_; move != next_; ++move) {
        const CellIndex cell = moveCell(move->move);
        std::uint32_t& row = seen[cellX(cell)];
        const std::uint32_t bit = 1u << cellY(cell);
        if (row & bit) continue;
        row |= bit;
        (kept++)->move = move->move;
    }
    const bool freed = kept != next_;
    next_ = kept;
    return freed;
}

}  // namespace tarvex
