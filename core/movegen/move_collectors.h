// What the move collectors write: collected move words in the move fields of a caller's
// ScoredMove range, never past its end.
//
// A collected word has the cell in bits 0-9 and the mover's CellState in bits 10-11.
// Above them it carries one of:
//   an entry word      a ThreatEntry with the mover's side: Direction, key-point mask,
//                      kind and class kept; bit 31 set on forced five points;
//   a key-point word   an entry word moved to one of its key points, all upper bits kept;
//   a walk word        a cell found along a Direction: bits 12-13 the Direction, 14-31 zero;
//   a cell word        nothing above bit 11.
// The selector tells moves apart by their cell; the search plays the words as they are.
//
// The collectors themselves are Board members (core/board/board.h): each takes the first free
// element and the end of the caller's range and returns the end of what it wrote.
#pragma once

#include <cstdint>

#include "core/board/board.h"
#include "core/board/key_points.h"
#include "core/board/scored_move.h"

namespace tarvex {

// Marks the own five points and the blocks of the other side's five among forced moves.
constexpr std::uint32_t FIVE_POINT_BIT = 1u << 31;

static_assert(MOVE_LIST_CAPACITY >= MAX_CELL_COUNT, "a move list must hold every cell of the largest board once");

// Writes the word moved to each of its key points (bits 14-24, lowest first) into the
// move fields of out[0..], at most MAX_KEY_POINTS of them, and returns the end.
inline ScoredMove* expandKeyPoints(std::uint32_t word, ScoredMove* out) {
    std::uint32_t points[MAX_KEY_POINTS];
    const std::uint32_t* const end = expandKeyPointsPlain(word, points);
    for (const std::uint32_t* point = points; point != end; ++point) (out++)->move = *point;
    return out;
}

// Appends words to the range [first, last) and never writes past its end.
//
// Every word a collector writes names an empty board cell, and the move selector hands
// out each cell once, the first time it comes (repeats of a cell carry the same side and
// so the same ordering score). So when the range is full, the writer first drops the
// repeated cells of what it holds (keeping the first of each, in order); only when that
// frees nothing is the new word dropped. A range with room for every cell of the board,
// as MOVE_LIST_CAPACITY has, therefore never loses a cell, however many threats repeat.
class MoveListWriter {
public:
    MoveListWriter(ScoredMove* first, ScoredMove* last) : first_(first), next_(first), last_(last) {}

    // Inlined by order: GCC kept it out of line in some collectors, a call per listed move.
    [[gnu::always_inline]] void append(std::uint32_t word) {
        if (next_ == last_ && !dropRepeatedCells()) return;
        (next_++)->move = word;
    }

    ScoredMove* begin() const { return first_; }
    ScoredMove* end() const { return next_; }
    bool empty() const { return next_ == first_; }

    // Forgets everything written, to write a list afresh.
    void restart() { next_ = first_; }

    // Keeps the words for which keep(word) holds, in their order.
    template <typename Keep>
    void keepOnly(Keep keep) {
        ScoredMove* kept = first_;
        for (ScoredMove* move = first_; move != next_; ++move) {
            if (keep(move->move)) (kept++)->move = move->move;
        }
        next_ = kept;
    }

private:
    // Returns whether room was made.
    [[gnu::cold]] bool dropRepeatedCells();

    ScoredMove* first_;
    ScoredMove* next_;
    ScoredMove* last_;
};

}  // namespace tarvex
