// Consistency checks of a Board for tests: everything the Board derives from its stones,
// recomputed from the stones and the pattern tables and compared.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/board/board.h"

namespace tarvex::testing {

// Fills the CombinationTable; every test program that builds Boards calls it first.
void prepareBoardTables();

// The whole derived state of the Board against its cells: line words and geometry, empty
// rows, move list, cached entries (an empty cell's code may lag between 1 and 2, since
// no mask re-reads that change; nothing else may differ), class pairs and counters,
// has-four flags, both ThreatLists (one entry per empty cell and Direction coded above
// 5, with its key field and class), the candidate area and the key. `keyOffset` is
// XORed into the expected key: SIDE_TO_MOVE_KEY for each null move on the stack and for
// a search copy whose opponent is to move. The current PlyState must hold no pending move.
::testing::AssertionResult checkBoard(const Board& board, std::uint64_t keyOffset = 0);

// The positional score the stones placed since reset should have given: per stone, in
// move-list order, its cell weight and 7 x its table score bytes at the time it was
// placed (own added, opponent subtracted). Recomputed from the move list on a plain cell
// grid, independent of the Board's lines.
std::int32_t positionalScoreOfMoves(const Board& board);

// A copy of what a move and its take-back must leave as it was.
struct BoardSnapshot {
    std::uint64_t moveCount;
    std::uint64_t wallCount;
    std::uint64_t nodeCount;
    std::ptrdiff_t ply;
    std::uint8_t ownToMove;
    std::uint32_t blackSide;
    std::vector<std::uint32_t> cellAt;
    std::vector<std::uint32_t> emptyRows;
    std::vector<std::uint64_t> lineWords;
    std::vector<std::uint16_t> cellClasses;
    std::vector<MoveCode> moves;
    std::vector<PatternEntry> patternCache;
    std::unique_ptr<PlyState> current;  // the whole current PlyState, bytes as they were
};

BoardSnapshot snapshotOf(const Board& board);

// The (cell, Direction) entries the placement on the current PlyState re-read: the
// placed cell's four and those its refresh masks named. Its take-back re-reads them too.
std::vector<std::pair<CellIndex, Direction>> rereadEntriesOf(const Board& board);

// The Board is back where the snapshot was taken, but for its node count. The cached
// entries in `reread` must equal the table entries of the present lines; every other
// entry must equal the snapshot's. With `compareCache` false the cache is not compared
// (after nested take-backs an entry may keep a value read in between, which checkBoard
// bounds).
::testing::AssertionResult restoredTo(const BoardSnapshot& before, const Board& board,
                                      const std::vector<std::pair<CellIndex, Direction>>& reread,
                                      bool compareCache = true);

}  // namespace tarvex::testing
