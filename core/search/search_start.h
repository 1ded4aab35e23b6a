// The root candidates of a search, as SearcherPool::beginSearch builds them before it
// wakes the lead searcher.
#pragma once

#include <vector>

#include "core/board/board.h"
#include "core/search/root_candidates.h"
#include "core/search/search_limits.h"

namespace tarvex {

class PositionDatabase;

// The root moves of `board` (the searcher's copy of `root`) that `limits` let the search
// play: the collectors' moves of the side to move, each cell once in the order first
// collected; when all of those are blocked, every free cell near the stones instead. When
// nothing is forced at the root, the pre-filter then drops moves that lose or repeat a
// position (played on `root`, which ends as it began but for its node count), bounded by
// what `learned` knows (none when learning is off).
RootCandidateList collectRootCandidates(const Board& board, Board& root, const SearchLimits& limits,
                                        const PositionDatabase* learned);

// The collectors' root moves of `board` alone, each cell once in the order first
// collected: no block list, no fallback, no pre-filter. What a database query asks about.
std::vector<MoveCode> collectDistinctRootMoves(const Board& board);

// The answer when there is no root candidate (a five stands on the board, or every cell
// left is forbidden or blocked for the mover): while an empty cell exists, one of them,
// preferring cells the mover may play and then cells not blocked, first in x then y
// order; 0 on a full board.
MoveCode lastResortMove(const Board& board, const SearchLimits& limits);

}  // namespace tarvex
