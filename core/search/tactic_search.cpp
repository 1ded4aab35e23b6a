/*
 * Resolves positions below the alpha-beta depth with two templates, each instantiated for PV and
 * non-PV nodes by the exported wrappers. tacticSearch plays each allowed reply lazily, sends quiet
 * ones to leafValue and recurses on the rest. Both check the ply and a full board, probe the hash,
 * apply the pending move, test the threat outcome, then store their result. PV instances skip hash
 * cutoffs and keep the principal line.
 */
#include "core/search/tactic_search.h"

#include <algorithm>

#include "core/movegen/move_selector.h"
#include "core/search/search_node.h"

namespace tarvex {
namespace {

template <NodeKind kind>
std::int32_t leafValue(Board& board, SearchFrame* frame, std::int32_t beta, std::int32_t depth) {
    constexpr bool pv = kind == NodeKind::PV;
    const std::int32_t ply = frame->ply;
    frame->currentMove = 0;
    frame[2].historyScore = 0;
    if constexpr (pv) {
        frame->principalLine[0] = 0;
        raiseMaxPly(board, frame);
    }

    if (ply >= PLY_LIMIT) {
        // The move that led here is still pending; the position is the one after it.
        board.applyPendingMove();
        return board.staticScore();
    }
    if (isBoardFull(board)) return 0;

    const NodeEntry node(board.current->key);
    const std::int32_t hashValue = node.value(ply);
    // Only non-PV nodes cut on the hash, and they do so before the pending move is applied, so a
    // cutoff returns without applying it.
    if constexpr (!pv) {
        if (node.allowsCutoff(hashValue, depth, beta)) return hashValue;
    }

    board.applyPendingMove();
    // A decided threat outcome outranks any evaluation: its ply-adjusted score is stored and
    // returned.
    if (const std::int32_t outcome = threatOutcomeOfMover(board)) {
        const std::int32_t value = threatOutcomeScore(outcome, ply);
        node.storeThreatResult(value, depth, ply);
        return value;
    }

    std::int32_t staticScore;
    std::int32_t value;
    if (node.found) {
        // Reuses the stored static score unless the entry holds NO_SCORE.
        staticScore = node.entry->staticScore != NO_SCORE ? node.entry->staticScore : board.staticScore();
        frame->staticScore = staticScore;
        // A searched bound on the static score's side of it replaces the static score.
        value = node.allowsCutoff(hashValue, depth, staticScore + 1) ? hashValue : staticScore;
        if (value >= beta) return value;
    } else {
        // After the parent passed, the score is the parent's static score seen from this side plus
        // PASS_TEMPO, with no evaluation.
        staticScore =
            frame[-1].currentMove == PASS_MOVE ? PASS_TEMPO - frame[-1].staticScore : board.staticScore();
        frame->staticScore = staticScore;
        value = staticScore;
        // Standing pat at or above beta fails high and is stored by storeShallow, without the
        // depth.
        if (value >= beta) {
            node.storeShallow(value, staticScore, BOUND_LOWER, ply);
            return value;
        }
    }
    // Below beta the stand-pat value is only an upper bound, stored with no move.
    node.storeResult(value, staticScore, BOUND_UPPER, depth, 0, ply);
    return value;
}

template <NodeKind kind>
std::int32_t tacticSearch(Board& board, SearchFrame* frame, std::int32_t alpha, std::int32_t beta,
                          std::int32_t depth) {
    constexpr bool pv = kind == NodeKind::PV;
    const std::int32_t ply = frame->ply;
    // Only PV nodes need room for the child's line, which the child writes through
    // frame[1].principalLine.
    MoveCode childLine[pv ? PLY_LIMIT + 1 : 1];
    frame->currentMove = 0;
    frame[2].historyScore = 0;
    if constexpr (pv) {
        childLine[0] = 0;
        frame[1].principalLine = childLine;
        frame->principalLine[0] = 0;
        raiseMaxPly(board, frame);
    }

    // A full board or the ply limit scores as a draw, 0, before the hash is read.
    if (isBoardFull(board) || ply >= PLY_LIMIT) return 0;
    // Deep in a long game the Board's ply stack can be used up before PLY_LIMIT: with no
    // state left for a reply, the node is a leaf.
    if (!board.hasFreePlyState()) return leafValue<kind>(board, frame, beta, depth);

    const NodeEntry node(board.current->key);
    const MoveCode hashMove = node.found ? node.entry->move : 0;
    if constexpr (!pv) {
        const std::int32_t hashValue = node.value(ply);
        if (node.allowsCutoff(hashValue, depth, beta)) return hashValue;
    }

    // The hash move comes first: its child's bucket loads while this node makes its move.
    if (hashMove != 0) hashTable.prefetch(board.keyAfter(hashMove));
    board.applyPendingMove();
    if (const std::int32_t outcome = threatOutcomeOfMover(board)) {
        const std::int32_t value = threatOutcomeScore(outcome, ply);
        node.storeThreatResult(value, depth, ply);
        return value;
    }

    // Tactic nodes are not evaluated statically; NO_SCORE marks the frame and the stored entries.
    frame->staticScore = NO_SCORE;
    MoveSelector selector(board, frame, hashMove);
    std::int32_t bestValue = -SCORE_LIMIT;
    MoveCode bestMove = 0;
    while (const MoveCode move = selector.pickNext(false)) {
        // Forbidden replies are skipped unplayed; if all are, bestValue stays -SCORE_LIMIT and the
        // node counts as lost.
        if (isForbiddenForMover(board, move)) continue;
        const std::uint32_t moverClass = moverClassOf(board, move);
        playLazily(board, frame, move);
        // The leaf gets -alpha as its beta: a quiet reply is judged only against the bound this
        // node must beat.
        const std::int32_t value = moverClass <= CLASS_OPEN_THREE
                                       ? -leafValue<kind>(board, frame + 1, -alpha, depth - 1)
                                       : -tacticSearch<kind>(board, frame + 1, -beta, -alpha, depth - 1);
        board.retractMove(move);

        // Fail-soft: bestValue follows every improvement, but only values above alpha update the
        // line, the bound and alpha.
        if (value <= bestValue) continue;
        bestValue = value;
        if (value <= alpha) continue;
        if constexpr (pv) setPrincipalLine(frame->principalLine, move, frame[1].principalLine);
        if (value >= beta) {
            // A cutoff leaves the frame's history score no lower than 0.
            frame->historyScore = std::max(frame->historyScore, 0);
            node.storeResult(value, NO_SCORE, BOUND_LOWER, depth, move, ply);
            return value;
        }
        bestMove = move;
        alpha = value;
    }

    // No reply at all, or every one forbidden for black: lost at once.
    if (bestValue == -SCORE_LIMIT) return ply - SCORE_LIMIT;

    // EXACT when some reply raised alpha, UPPER when every reply stayed at or below the original
    // alpha.
    const HashBound bound = bestValue >= beta ? BOUND_LOWER : bestMove != 0 ? BOUND_EXACT : BOUND_UPPER;
    node.storeResult(bestValue, NO_SCORE, bound, depth, bestMove, ply);
    return bestValue;
}

}  // namespace

std::int32_t leafValueNonPv(Board& board, SearchFrame* frame, std::int32_t beta, std::int32_t depth) {
    return leafValue<NodeKind::NON_PV>(board, frame, beta, depth);
}

std::int32_t leafValuePv(Board& board, SearchFrame* frame, std::int32_t beta, std::int32_t depth) {
    return leafValue<NodeKind::PV>(board, frame, beta, depth);
}

std::int32_t tacticSearchNonPv(Board& board, SearchFrame* frame, std::int32_t alpha, std::int32_t beta,
                               std::int32_t depth) {
    return tacticSearch<NodeKind::NON_PV>(board, frame, alpha, beta, depth);
}

std::int32_t tacticSearchPv(Board& board, SearchFrame* frame, std::int32_t alpha, std::int32_t beta,
                            std::int32_t depth) {
    return tacticSearch<NodeKind::PV>(board, frame, alpha, beta, depth);
}

}  // namespace tarvex
