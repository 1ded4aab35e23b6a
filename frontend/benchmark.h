// The built-in benchmark: a fixed set of positions, each searched to a fixed depth on
// the lead searcher, with the progress and the totals (time, nodes, nodes per second)
// on standard error. Its node total is the signature of the search: the same build
// always gives the same number.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "core/board/board.h"

namespace tarvex {

constexpr std::uint32_t BENCH_POSITION_COUNT = 39;
constexpr std::int32_t BENCH_DEPTH = 16;

// One text per position, two characters per cell: a blank, then the mark. Row y = 0
// from x = 0 up comes first, so cell (x, y) of an n x n board starts at 2 (y n + x).
// "X" is an own stone, "O" an opponent stone, "#" a wall, "." an empty cell; any other
// mark is an annotation and leaves the cell empty.
extern const std::array<std::string_view, BENCH_POSITION_COUNT> BenchPositionTable;

// The side n of the board a position text describes (its length is 2 n n, n from 5 to
// 20); 0 for any other length.
std::uint32_t benchBoardSize(std::string_view text);

// A new Board holding the position of a text of a valid length: the engine's side is
// black and to move, the walls are placed first, then the stones column by column.
std::unique_ptr<Board> setUpBenchPosition(std::string_view text);

// Searches every built-in position to BENCH_DEPTH, one after the other, and writes
// "Position: k/39" before each search and the totals after the last to standard error.
// Main thread only, while no search runs. The hash table and the searchers' histories
// are cleared first and keep what the benchmark left.
//
// In the Renju build every Board reads the same table halves: the benchmark leaves
// those of an own-black Board selected, so a caller with a root Board selects its black
// side again before that Board changes.
void runBenchmark();

}  // namespace tarvex
