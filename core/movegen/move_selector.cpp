#include "core/movegen/move_selector.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/board/board_sides.h"
#include "core/hash/hash_table.h"
#include "core/search/search_history.h"
#include "core/search/searcher.h"

namespace tarvex {

MoveSelector::MoveSelector(const Board& board, SearchFrame* frame, MoveCode hashMove, MoveCode replyMove,
                           MoveCode killerMove, bool forcedOnly)
    : board_(board),
      frame_(frame),
      replyMove_(replyMove),
      hashMove_(usableStoredMove(board, hashMove)),
      killerMove_(killerMove),
      stage_(forcedOnly ? STAGE_FORCED_HASH_MOVE : STAGE_HASH_MOVE),
      current_(moves_),
      end_(moves_) {
    if (hashMove_ == 0) stage_ = static_cast<SelectorStage>(stage_ + 1);
}

MoveSelector::MoveSelector(const Board& board, SearchFrame* frame, MoveCode hashMove)
    : MoveSelector(board, frame, hashMove, 0, 0, true) {}

MoveCode MoveSelector::pickNext(bool skipQuiets) {
    switch (stage_) {
        case STAGE_HASH_MOVE:
            stage_ = STAGE_GEN_ATTACKS;
            return hashMove_;

        case STAGE_GEN_ATTACKS:
            startList();
            end_ = board_.collectAttackMoves(moves_, moves_ + MOVE_LIST_CAPACITY);
            prefetchChildBuckets();
            scoreMoves();
            stage_ = STAGE_ATTACKS;
            [[fallthrough]];
        case STAGE_ATTACKS:
            if (const MoveCode move = selectBest()) return move;
            // The stage stays: every later call ends the node again.
            if (attacksEndNode()) return 0;
            stage_ = STAGE_KILLER_MOVE;
            [[fallthrough]];
        case STAGE_KILLER_MOVE:
            stage_ = STAGE_REPLY_MOVE;
            if (const MoveCode move = takeIfFresh(killerMove_)) return move;
            [[fallthrough]];
        case STAGE_REPLY_MOVE:
            stage_ = STAGE_GEN_QUIETS;
            if (const MoveCode move = takeIfFresh(replyMove_)) return move;
            [[fallthrough]];
        case STAGE_GEN_QUIETS:
            if (skipQuiets) return 0;
            current_ = moves_;
            end_ = board_.collectQuietMoves(moves_, moves_ + MOVE_LIST_CAPACITY);
            scoreMoves();
            stage_ = STAGE_QUIETS;
            [[fallthrough]];
        case STAGE_QUIETS:
            return skipQuiets ? 0 : selectBest();

        case STAGE_FORCED_HASH_MOVE:
            stage_ = STAGE_GEN_FORCED;
            return hashMove_;

        case STAGE_GEN_FORCED:
            startList();
            // With a five on the board the game is over: nothing to answer.
            if (classCount<OWN_STONE>(board_, CLASS_FIVE_MADE) + classCount<OPPONENT_STONE>(board_, CLASS_FIVE_MADE)
                == 0) {
                end_ = board_.collectForcedMoves(moves_, moves_ + MOVE_LIST_CAPACITY);
            }
            prefetchChildBuckets();
            scoreMoves();
            stage_ = STAGE_FORCED;
            [[fallthrough]];
        case STAGE_FORCED:
            return selectBest();
    }
    return 0;
}

namespace {

// Stands in for the row of a frame without one, so that the scoring loop does not branch.
constexpr std::int16_t NO_PAIR_HISTORY[HISTORY_INDEX_COUNT] = {};

const std::int16_t* pairHistoryRowOf(const SearchFrame& frame) {
    return frame.pairHistoryRow != nullptr ? frame.pairHistoryRow : NO_PAIR_HISTORY;
}

}  // namespace

void MoveSelector::scoreMoves() {
    const Searcher& searcher = *board_.owner;
    const std::int16_t* const row1 = pairHistoryRowOf(frame_[-1]);
    const std::int16_t* const row2 = pairHistoryRowOf(frame_[-2]);
    const std::int16_t* const row4 = pairHistoryRowOf(frame_[-4]);
    const std::int16_t* const row6 = pairHistoryRowOf(frame_[-6]);
    for (ScoredMove* entry = current_; entry != end_; ++entry) {
        const std::uint32_t index = historyIndex(entry->move);
        const std::int32_t score =
            searcher.moveHistory[index] + row1[index] + row2[index] + row4[index] + row6[index] / 2;
        entry->score = score + board_.cellWeight[moveCell(entry->move)] / 2;
    }
}

// The attack and forced lists are short and mostly searched to their end, so the hash
// buckets of all their children are asked for at once, before the scoring, which then
// runs while the loads are on their way: each child's probe finds its bucket there
// instead of waiting for memory. The long quiet list is left out, as most of its moves
// are pruned before they are played.
void MoveSelector::prefetchChildBuckets() const {
    for (const ScoredMove* entry = current_; entry != end_; ++entry) hashTable.prefetch(board_.keyAfter(entry->move));
}

// Repeated selection of the maximum: most nodes end after their first few moves, so a
// full sort would mostly be wasted. Of equal scores the earliest written comes first.
MoveCode MoveSelector::selectBest() {
    while (current_ != end_) {
        // A branch-free scan for the highest score (the compiler vectorises it), then the
        // first move that has it; one scan would branch on every better score.
        std::int32_t bestScore = current_->score;
        for (const ScoredMove* entry = current_ + 1; entry != end_; ++entry)
            bestScore = std::max(bestScore, entry->score);
        ScoredMove* best = current_;
        while (best->score != bestScore) ++best;
        std::swap(*best, *current_);
        const MoveCode move = (current_++)->move;
        if (markReturned(move)) return move;
    }
    return 0;
}

// Returns whether the cell was new to the set.
bool MoveSelector::markReturned(MoveCode move) {
    const CellIndex cell = moveCell(move);
    std::uint32_t& word = returnedCells_[cellX(cell)];
    const std::uint32_t bit = 1u << cellY(cell);
    const bool fresh = (word & bit) == 0;
    word |= bit;
    return fresh;
}

// A killer or reply move: its cell counts as handed out even when the move is not
// returned, so the quiet stage skips it too. A move that is not usable here is passed
// over like no move at all.
MoveCode MoveSelector::takeIfFresh(MoveCode move) {
    if (usableStoredMove(board_, move) == 0) return 0;
    return markReturned(move) ? move : 0;
}

// The first generating stage: the hash move already handed out counts as returned.
void MoveSelector::startList() {
    std::memset(returnedCells_, 0, sizeof returnedCells_);
    if (hashMove_ != 0) markReturned(hashMove_);
    current_ = moves_;
    end_ = moves_;
}

// After its attack moves a node ends when the side to move holds the strongest of an open
// four, a five point or a five: nothing quiet can matter then. A class both sides hold
// counts as the mover's.
bool MoveSelector::attacksEndNode() const {
    const PlyState& ply = *board_.current;
    const std::int16_t* const mover = board_.ownToMove ? ply.ownClassCount : ply.opponentClassCount;
    const std::int16_t* const other = board_.ownToMove ? ply.opponentClassCount : ply.ownClassCount;
    int moverHighest = -1;
    int otherHighest = -1;
    for (int cellClass = CLASS_OPEN_FOUR; cellClass <= CLASS_FIVE_MADE; ++cellClass) {
        if (mover[cellClass] > 0) moverHighest = cellClass;
        else if (other[cellClass] > 0) otherHighest = cellClass;
    }
    return moverHighest >= 0 && moverHighest > otherHighest;
}

}  // namespace tarvex
