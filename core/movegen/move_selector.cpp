#include "core/movegen/move_selector.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>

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
            // The killer and reply moves come right after the attacks.
            if (killerMove_ != 0) hashTable.prefetch(board_.keyAfter(killerMove_));
            if (replyMove_ != 0) hashTable.prefetch(board_.keyAfter(replyMove_));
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
    for (std::uint32_t i = 0; i + 1 < SELECTION_SCAN_WIDTH; ++i) end_[i] = ScoredMove {0, PADDING_KEY};
    std::int32_t rank = POSITION_RANK_MASK - static_cast<std::int32_t>(current_ - moves_);
    // A lone move (a forced node's usual single block) has nothing to be ordered against:
    // its rank alone is its key, and the histories are not read.
    if (end_ - current_ == 1) {
        current_->score = rank;
        return;
    }
    const Searcher& searcher = *board_.owner;
    const std::int16_t* const row1 = pairHistoryRowOf(frame_[-1]);
    const std::int16_t* const row2 = pairHistoryRowOf(frame_[-2]);
    const std::int16_t* const row4 = pairHistoryRowOf(frame_[-4]);
    const std::int16_t* const row6 = pairHistoryRowOf(frame_[-6]);
    for (ScoredMove* entry = current_; entry != end_; ++entry) {
        const std::uint32_t index = historyIndex(entry->move);
        const std::int32_t score = searcher.moveHistory[index] + row1[index] + row2[index] + row4[index]
                                   + row6[index] / 2 + board_.halfCellWeight[moveCell(entry->move)];
        entry->score = score * SELECTION_KEY_SCALE + rank--;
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

namespace {

// Four list entries read as 64-bit numbers side by side, the key in the upper half (as
// the compiler lays out a ScoredMove here): GCC and Clang compare them in vector
// registers, one AVX2 register wide.
using KeyBlock = std::int64_t __attribute__((vector_size(4 * sizeof(std::int64_t))));
using KeyHalfBlock = std::int64_t __attribute__((vector_size(2 * sizeof(std::int64_t))));
static_assert(2 * sizeof(KeyBlock) == SELECTION_SCAN_WIDTH * sizeof(ScoredMove));
static_assert(std::endian::native == std::endian::little && sizeof(ScoredMove) == 8
              && offsetof(ScoredMove, score) == 4);

// Each lane of `lanes` becomes the larger of it and the same lane of the block at
// `entries`. (Vectors pass by reference: as values they would change the calling
// convention between targets with and without AVX.)
void keepLargerKeys(KeyBlock& lanes, const ScoredMove* entries) {
    KeyBlock keys;
    std::memcpy(&keys, entries, sizeof keys);
    lanes = lanes > keys ? lanes : keys;
}

// The largest of the SELECTION_SCAN_WIDTH entries from each block start on: two blocks
// of keys side by side, then halved down to one number.
std::int64_t largestEntry(const ScoredMove* first, const ScoredMove* end) {
    KeyBlock low;
    KeyBlock high;
    std::memcpy(&low, first, sizeof low);
    std::memcpy(&high, first + 4, sizeof high);
    for (const ScoredMove* block = first + SELECTION_SCAN_WIDTH; block < end; block += SELECTION_SCAN_WIDTH) {
        keepLargerKeys(low, block);
        keepLargerKeys(high, block + 4);
    }
    low = low > high ? low : high;
    const KeyHalfBlock front = __builtin_shufflevector(low, low, 0, 1);
    const KeyHalfBlock back = __builtin_shufflevector(low, low, 2, 3);
    const KeyHalfBlock half = front > back ? front : back;
    return std::max(half[0], half[1]);
}

}  // namespace

// Repeated selection of the maximum: most nodes end after their first few moves, so a
// full sort would mostly be wasted. Of equal scores the one nearest the front of the
// list comes first; the rank in each key says which, so one branch-free scan for the
// highest key finds the move without a second search. Keys differ, so the largest
// entry read as a number holds the largest key. The scan has no remainder loop: the
// padding after the list never wins.
MoveCode MoveSelector::selectBest() {
    while (current_ != end_) {
        const std::int64_t best64 = largestEntry(current_, end_);
        const std::int32_t bestKey = static_cast<std::int32_t>(best64 >> 32);
        ScoredMove* const best = moves_ + (POSITION_RANK_MASK - (bestKey & POSITION_RANK_MASK));
        // The move at the front takes the chosen one's place, and the rank of that place.
        const MoveCode move = best->move;
        best->move = current_->move;
        best->score = current_->score + static_cast<std::int32_t>(current_ - best);
        current_->move = move;
        current_->score = bestKey;
        ++current_;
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
    // Four 32-byte stores: the compiler's own clearing of these 128 bytes is a string
    // instruction, slow to start, and nearly every node comes here.
    using MarkBlock = std::uint32_t __attribute__((vector_size(32)));
    static_assert(sizeof returnedCells_ % sizeof(MarkBlock) == 0);
    const MarkBlock none = {};
    for (std::size_t i = 0; i < std::size(returnedCells_); i += sizeof none / sizeof(std::uint32_t))
        std::memcpy(returnedCells_ + i, &none, sizeof none);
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
