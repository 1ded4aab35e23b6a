// What the search learns within one search about moves that cause cutoffs (the
// histories each searcher keeps, and the killer move of a ply), and the global tables
// its late-move reductions and move-count pruning read, built from the caution factor.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/board/board.h"
#include "core/search/search_frame.h"

namespace tarvex {

// ---- Histories ---------------------------------------------------------------------------

// Every history table is indexed by the low 11 bits of a MoveCode: the cell and the
// lower side bit, so an own and an opponent stone on one cell have separate entries and
// PASS_MOVE its own.
constexpr std::uint32_t HISTORY_INDEX_COUNT = 2048;
constexpr std::uint32_t HISTORY_INDEX_MASK = HISTORY_INDEX_COUNT - 1;
constexpr std::uint32_t historyIndex(MoveCode move) { return move & HISTORY_INDEX_MASK; }

using MoveHistory = std::int16_t[HISTORY_INDEX_COUNT];  // success of a move anywhere in the tree
using ReplyMoves = MoveCode[HISTORY_INDEX_COUNT];       // per previous move, the move that last refuted it
using PairHistory = std::int16_t[HISTORY_INDEX_COUNT][HISTORY_INDEX_COUNT];  // [earlier move][later move]

constexpr std::int32_t HISTORY_GRAVITY = 324;
constexpr std::int32_t PAIR_HISTORY_GRAVITY = 936;
constexpr std::int32_t HISTORY_STEP = 32;
// An update with a larger bonus is not made.
constexpr std::int32_t HISTORY_BONUS_LIMIT = 323;

// Moves the entry toward 32 x gravity times the sign of the bonus, by less the closer it
// is: the entry settles at 32 x gravity in magnitude, so it never leaves 16 bits.
inline void applyHistoryBonus(std::int16_t& entry, std::int32_t bonus, std::int32_t gravity) {
    const std::int32_t value = entry;
    entry = static_cast<std::int16_t>(value + HISTORY_STEP * bonus - value * std::abs(bonus) / gravity);
}

// A stone move, as opposed to no move and the null move.
constexpr bool isStoneMove(MoveCode move) { return move >= OWN_STONE_BITS; }

// Rewards `move` (or penalises it, for a negative bonus) in the PairHistory rows of the
// frames 1, 2 and 4 plies before `frame`, and with half the bonus in the row 6 plies back.
void updatePairHistories(SearchFrame* frame, MoveCode move, std::int32_t bonus);

// After `move` caused a cutoff or became the node's best move: it becomes the killer
// move of the ply and the reply to the previous move, and is rewarded; the other moves
// searched at the node are penalised. The tables are those of the Board's owner.
void updateCutoffHistories(Board& board, SearchFrame* frame, MoveCode move, std::span<const MoveCode> searchedMoves,
                           std::int32_t bonus);

// ---- Reduction tables --------------------------------------------------------------------

constexpr std::uint32_t DEFAULT_CAUTION_FACTOR = 2;
// The largest factor whose formula keeps a positive divisor; a higher one is read as it.
constexpr std::uint32_t MAX_CAUTION_FACTOR = 4;

constexpr std::uint32_t REDUCTION_DEPTH_COUNT = 64;
constexpr std::uint32_t REDUCTION_MOVE_COUNT = 64;
constexpr std::uint32_t MOVE_COUNT_LIMIT_DEPTH_COUNT = 16;

// Late-move reduction in plies by [PV node][improving][depth][move count]; the entries
// of depth 0 and move count 0 stay 0.
extern std::uint32_t ReductionTable[2][2][REDUCTION_DEPTH_COUNT][REDUCTION_MOVE_COUNT];
// The move count from which move-count pruning applies, by [improving][depth].
extern std::uint32_t MoveCountLimitTable[2][MOVE_COUNT_LIMIT_DEPTH_COUNT];

// Fills both tables; a higher caution factor reduces more. Never called during a search.
void buildReductionTables(std::uint32_t cautionFactor);
// The factor the tables were last built from.
std::uint32_t reductionCautionFactor();

}  // namespace tarvex
