// What the alpha-beta search and the tactic search share at every node: the two kinds
// of node, the hash entry of the node and the ways a node writes it, the threat outcome
// as a score, the mover's class of a move and the lazy make-move.
#pragma once

#include <cstdint>

#include "core/board/board.h"
#include "core/board/combination_table.h"
#include "core/hash/hash_table.h"
#include "core/search/score.h"
#include "core/search/search_frame.h"
#include "core/search/search_history.h"
#include "core/search/searcher.h"

namespace tarvex {

// Nodes on the principal line search an open window; all others a null window.
enum class NodeKind { PV, NON_PV };

// The value of passing: a position reached by the null move without a hash entry scores
// this less the static score before the pass.
constexpr std::int32_t PASS_TEMPO = 352;

// Stored values outside this range never cut off.
constexpr bool isCutoffValue(std::int32_t value) { return value >= -WIN_SCORE && value <= WIN_SCORE; }

inline bool isBoardFull(const Board& board) { return board.moveCount == std::uint64_t {board.cellCount()}; }

inline std::uint32_t sideToMoveBits(const Board& board) {
    return board.ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS;
}

// The CellClass of the move's cell for the side to move, read before the move is played.
inline std::uint32_t moverClassOf(const Board& board, MoveCode move) {
    const std::uint16_t pair = board.cellClasses[moveCell(move)];
    return board.ownToMove ? pair & 0xFF : pair >> 8;
}

// Renju: black to move may not play a forbidden cell (only black's class can be one).
inline bool isForbiddenForMover(const Board& board, MoveCode move) {
    if constexpr (BUILD_RULE == RULE_RENJU) {
        if (board.blackSide != sideToMoveBits(board)) return false;
        const std::uint16_t pair = board.cellClasses[moveCell(move)];
        return (pair & 0xFF) == CLASS_FORBIDDEN || (pair >> 8) == CLASS_FORBIDDEN;
    } else {
        return false;
    }
}

inline std::int32_t threatOutcomeOfMover(Board& board) {
    return board.ownToMove ? board.threatOutcomeForOwn() : board.threatOutcomeForOpponent();
}

// A forced result of the threat outcome as a score at a node of `ply` (the root's moves
// are ply 1): the mover's five with its next stone (outcome 2) scores WIN_SCORE - ply, a
// five already standing for the other side (-1) -(WIN_SCORE - ply + 1).
constexpr std::int32_t OUTCOME_SCORE_BASE = WIN_SCORE + 2;
constexpr std::int32_t threatOutcomeScore(std::int32_t outcome, std::int32_t ply) {
    return outcome > 0 ? OUTCOME_SCORE_BASE - ply - outcome : ply - OUTCOME_SCORE_BASE - outcome;
}

// ---- The node's hash entry ---------------------------------------------------------------

// The entry findSlot gives for the node's key, found or not, and the key's check word.
struct NodeEntry {
    HashEntry* entry;
    std::uint32_t keyHigh;
    bool found;

    explicit NodeEntry(std::uint64_t key) : keyHigh(static_cast<std::uint32_t>(key >> 32)) {
        entry = hashTable.findSlot(key, found);
    }

    bool holdsKey() const { return entry->keyHigh == keyHigh; }

    // The stored value seen from the node, or NO_SCORE when the entry is not the node's.
    std::int32_t value(std::int32_t ply) const { return found ? valueFromTable(entry->value, ply) : NO_SCORE; }

    // The stored value may stand for a search of `depth` against `beta`.
    bool allowsCutoff(std::int32_t value, std::int32_t depth, std::int32_t beta) const {
        return value != NO_SCORE && entry->servesDepth(depth) && isCutoffValue(value)
               && boundAllows(entry->bound, value, beta);
    }

    // A proven result of the threat outcome: exact, and deep enough for any later search.
    void storeThreatResult(std::int32_t value, std::int32_t depth, std::int32_t ply) const {
        if (!holdsKey()) {
            entry->keyHigh = keyHigh;
            entry->move = 0;
        }
        entry->value = valueToTable(value, ply);
        entry->staticScore = static_cast<std::int16_t>(NO_SCORE);
        entry->bound = BOUND_EXACT;
        entry->depth = encodeThreatResultDepth(depth);
        entry->generation = hashTable.generation;
    }

    // A static score, or a leaf's bound on it, at the shallowest depth: it never replaces
    // anything of this key searched deeper.
    void storeShallow(std::int32_t value, std::int32_t staticScore, HashBound bound, std::int32_t ply) const {
        if (!holdsKey()) {
            entry->keyHigh = keyHigh;
            entry->move = 0;
        } else if (entry->depth >= 4) {
            return;
        }
        entry->value = valueToTable(value, ply);
        entry->staticScore = static_cast<std::int16_t>(staticScore);
        entry->bound = bound;
        entry->depth = encodeHashDepth(-HASH_DEPTH_BIAS);
        entry->generation = hashTable.generation;
    }

    // A searched result. An entry of another key is written whole. One of this key takes
    // a non-zero move, and the rest only when it is not deeper by 4 or more than `depth`
    // (an exact result is written regardless).
    void storeResult(std::int32_t value, std::int32_t staticScore, HashBound bound, std::int32_t depth,
                     MoveCode move, std::int32_t ply) const {
        if (!holdsKey()) {
            entry->keyHigh = keyHigh;
            entry->move = move;
        } else {
            if (move != 0) entry->move = move;
            if (entry->depth - 4 >= depth + 6 && bound != BOUND_EXACT) return;
        }
        entry->value = valueToTable(value, ply);
        entry->staticScore = static_cast<std::int16_t>(staticScore);
        entry->bound = bound;
        entry->depth = encodeHashDepth(depth);
        entry->generation = hashTable.generation;
    }
};

// ---- Playing a move ----------------------------------------------------------------------

// The lazy make-move: the child's state holds only its key and the move until the child
// has missed the hash table. The caller has checked Board::hasFreePlyState.
inline void playLazily(Board& board, SearchFrame* frame, MoveCode move) {
    hashTable.prefetch(board.keyAfter(move));
    board.pushPendingMove(move);
    frame->currentMove = move;
    frame->pairHistoryRow = board.owner->pairHistory[historyIndex(move)];
}

// The node's principal line: the move, then the child's line up to its terminating 0.
inline void setPrincipalLine(MoveCode* line, MoveCode move, const MoveCode* childLine) {
    *line++ = move;
    if (childLine != nullptr) {
        while (*childLine != 0) *line++ = *childLine++;
    }
    *line = 0;
}

inline void raiseMaxPly(const Board& board, const SearchFrame* frame) {
    Searcher& searcher = *board.owner;
    if (frame->ply > searcher.maxPlyReached) searcher.maxPlyReached = frame->ply;
}

}  // namespace tarvex
