// The moves of one search node, handed out one at a time: the hash move first, then the
// attack moves best first, the killer and reply moves, and last the quiet moves best
// first; at a node where the side to move must defend, and in the tactic search, the
// hash move and then the forced replies only. Each list is collected only when the
// stage before it is used up, so a node cut off early never builds its quiet list, and
// no cell is handed out twice.
#pragma once

#include <cstdint>
#include <limits>

#include "core/board/board.h"
#include "core/board/scored_move.h"
#include "core/search/search_frame.h"

namespace tarvex {

enum SelectorStage : std::int32_t {
    STAGE_HASH_MOVE = 0,
    STAGE_GEN_ATTACKS = 1,
    STAGE_ATTACKS = 2,
    STAGE_KILLER_MOVE = 3,
    STAGE_REPLY_MOVE = 4,
    STAGE_GEN_QUIETS = 5,
    STAGE_QUIETS = 6,
    STAGE_FORCED_HASH_MOVE = 7,
    STAGE_GEN_FORCED = 8,
    STAGE_FORCED = 9,
};

// A stored move the node may play: a stone of the side to move on an empty cell of this
// board (the stone still pending counts as placed). Anything else, 0 included, gives 0.
// Every store (hash table, killers, reply moves) can hand back a move of another
// position: a key collision, or a game on a larger board, so each is checked here
// before it is played or taught to the histories.
inline MoveCode usableStoredMove(const Board& board, MoveCode move) {
    const CellIndex cell = moveCell(move);
    const std::uint32_t sideToMove = board.ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS;
    const MoveCode pending = board.current->pendingMove;
    const bool usable = (move & MOVE_SIDE_MASK) == sideToMove && board.isOnBoard(cellX(cell), cellY(cell))
                        && board.cellAt[cell] == EMPTY_CELL && (pending == 0 || moveCell(pending) != cell);
    return usable ? move : 0;
}

// The scan for the best move reads this many list entries at a time.
constexpr std::uint32_t SELECTION_SCAN_WIDTH = 8;

// Lives on the stack of one node; the Board and the histories it scores with belong to
// the Board's owning Searcher and its thread.
class MoveSelector {
public:
    // A node of the alpha-beta search. With `forcedOnly` (the side to move must defend)
    // only the hash move and the forced replies come; the killer and reply moves are kept
    // but never handed out.
    MoveSelector(const Board& board, SearchFrame* frame, MoveCode hashMove, MoveCode replyMove, MoveCode killerMove,
                 bool forcedOnly);
    // A node of the tactic search: the hash move and the forced replies.
    MoveSelector(const Board& board, SearchFrame* frame, MoveCode hashMove);

    MoveSelector(const MoveSelector&) = delete;
    MoveSelector& operator=(const MoveSelector&) = delete;

    // The next move word, unchanged from its list, or 0 when the node has none left.
    // `skipQuiets` (the search's move-count pruning) holds back the quiet moves for this
    // call only.
    MoveCode pickNext(bool skipQuiets);

    // Gives every move from the current one to the end its ordering key (see selectBest),
    // and pads the list for the scan.
    void scoreMoves();

    SelectorStage stage() const { return stage_; }

private:
    // A scored move's key is its ordering score times SELECTION_KEY_SCALE plus the rank of
    // its place in moves_: the larger, the nearer the front. Scores stay below 2^18 in
    // magnitude (five 16-bit histories, one halved, and half a cell weight), so keys
    // fit 32 bits.
    static constexpr std::int32_t SELECTION_KEY_SCALE = 512;
    static constexpr std::int32_t POSITION_RANK_MASK = SELECTION_KEY_SCALE - 1;
    static_assert(MOVE_LIST_CAPACITY <= SELECTION_KEY_SCALE);
    // Below every move's key: the entries after the end of a list hold it, as the scan
    // for the highest key reads whole blocks.
    static constexpr std::int32_t PADDING_KEY = std::numeric_limits<std::int32_t>::min();

    MoveCode selectBest();
    void prefetchChildBuckets() const;
    bool markReturned(MoveCode move);
    MoveCode takeIfFresh(MoveCode move);
    void startList();
    bool attacksEndNode() const;

    const Board& board_;
    SearchFrame* frame_;
    MoveCode replyMove_;
    MoveCode hashMove_;
    MoveCode killerMove_;
    SelectorStage stage_;
    ScoredMove* current_;
    ScoredMove* end_;
    std::uint32_t returnedCells_[32];  // bit y of word x: the cell was handed out or passed over
    ScoredMove moves_[MOVE_LIST_CAPACITY + SELECTION_SCAN_WIDTH - 1];
};

}  // namespace tarvex
