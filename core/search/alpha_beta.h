// The tree search: two mutually recursive node searches over one Board, `searchPv` for
// the nodes on the principal line (an open window; also the root) and `searchNonPv` for
// all others (a null window, beta = alpha + 1). Each node probes and stores the hash
// table, settles forced positions at once through the threat outcome, takes its moves
// from a MoveSelector, plays them with the lazy make-move, prunes, extends and reduces
// them, and hands what lies below depth 1 to the leaf values and the tactic search.
//
// Iterative deepening calls searchPv on the root frame (the frame whose previous frame
// has ply 0) of a SearchStack, on the Board of a Searcher (Board::owner set) that holds
// the root candidates; the root search keeps each candidate's score, last value and
// line. Scores are from the side to move's view (core/search/score.h); both searches return a
// fail-soft value, or 0 once SearcherPool::stopRequested is raised. They leave the Board
// as they found it but for Board::nodeCount, and write the hash table.
#pragma once

#include <cstdint>

#include "core/board/board.h"
#include "core/search/search_frame.h"

namespace tarvex {

// depth >= 1.
std::int32_t searchPv(Board& board, SearchFrame* frame, std::int32_t alpha, std::int32_t beta, std::int32_t depth);

// depth >= 1, beta = alpha + 1. `noEarlyPruning` (the null move's search and its
// verification, and the singular test) skips the static-score cutoff and the null move.
std::int32_t searchNonPv(Board& board, SearchFrame* frame, std::int32_t alpha, std::int32_t beta, std::int32_t depth,
                         std::uint8_t noEarlyPruning);

}  // namespace tarvex
