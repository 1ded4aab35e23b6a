#include "core/search/alpha_beta.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "core/board/zobrist.h"
#include "core/movegen/move_collectors.h"
#include "core/movegen/move_selector.h"
#include "core/search/search_node.h"
#include "core/search/searcher_pool.h"
#include "core/search/tactic_search.h"

namespace tarvex {
namespace {

// The moves searched at a node without becoming its best move, kept for the history
// penalties after a cutoff.
constexpr std::int32_t SEARCHED_MOVES_CAPACITY = 64;

// Static-score cutoff: margin per ply of depth, less when the position improves.
constexpr std::int32_t STATIC_CUTOFF_MAX_DEPTH = 6;
constexpr std::int32_t STATIC_CUTOFF_MARGIN = 220;
constexpr std::int32_t STATIC_CUTOFF_IMPROVING_BONUS = 40;
// Beyond this the score may stand for a threat the static score cannot see.
constexpr std::int32_t UNPROVEN_SCORE_CEILING = 10000;

// Null move: tried when the static score clears beta by a margin that shrinks with
// depth, and searched this much shallower, the more so the further the eval is above beta.
constexpr std::int32_t NULL_MOVE_MARGIN_PER_PLY = 33;
constexpr std::int32_t NULL_MOVE_IMPROVING_MARGIN = 55;
constexpr std::int32_t NULL_MOVE_MARGIN_OFFSET = 299;
constexpr std::int32_t NULL_MOVE_REDUCTION_PER_PLY = 67;  // in 256ths
constexpr std::int32_t NULL_MOVE_REDUCTION_BASE = 823;    // in 256ths
constexpr std::int32_t NULL_MOVE_EVAL_STEP = 188;
constexpr std::int32_t NULL_MOVE_MAX_EVAL_REDUCTION = 3;
// Up to this depth (with a beta far from the proven range) a null-move cutoff is trusted
// without a verification search.
constexpr std::int32_t NULL_MOVE_UNVERIFIED_MAX_DEPTH = 11;

// Below this depth the defence rule prunes every later forced reply.
constexpr std::int32_t DEFENCE_PRUNING_MAX_DEPTH = 6;
// A move reduced to more than this depth is never pruned.
constexpr std::int32_t PRUNING_MAX_DEPTH = 6;
constexpr std::int32_t PRUNING_MARGIN_PER_PLY = 512;
constexpr std::int32_t PRUNING_MARGIN_OFFSET = 16;

// Above this depth a node with no hash move first searches itself shallower.
constexpr std::int32_t INTERNAL_DEEPENING_MIN_DEPTH = 6;
// Above this depth the hash move may be tested for being singular.
constexpr std::int32_t SINGULAR_MIN_DEPTH = 8;
// Late-move reductions start above this depth.
constexpr std::int32_t REDUCTION_MIN_DEPTH = 3;
constexpr std::int32_t HISTORY_SCORE_OFFSET = 4150;
constexpr std::int32_t HISTORY_SCORE_PER_PLY = 9950;
// A parent that has already searched this many moves reduces its children less.
constexpr std::int32_t BUSY_PARENT_MOVE_COUNT = 17;

// The best value from which later moves may be pruned: anything lower is a proven loss.
constexpr std::int32_t PRUNING_MIN_BEST_VALUE = 1 - PROVEN_SCORE;

// Cell and side: the part of a move word that names the move.
constexpr bool sameMove(MoveCode a, MoveCode b) { return ((a ^ b) & 0xFFF) == 0; }

bool stopRequested() { return searcherPool.stopRequested.load(std::memory_order_relaxed) != 0; }

LeadSearcher* leadSearcherOf(const Board& board) {
    if (searcherPool.searchers.empty()) return nullptr;
    Searcher* const lead = searcherPool.searchers.front().get();
    return board.owner == lead ? static_cast<LeadSearcher*>(lead) : nullptr;
}

// The lead searcher polls the limits every so many nodes; the poll restarts the count.
void countNodeForPoll(const Board& board) {
    if (LeadSearcher* const lead = leadSearcherOf(board)) {
        if (--lead->nodesUntilPoll <= 0) lead->pollLimits();
    }
}

// A node that cannot search deeper: at PLY_LIMIT, or when the Board has no ply state
// left for a child. The move that led here is still pending, so it is applied first:
// the position judged is the one after it.
std::int32_t horizonValue(Board& board) {
    board.applyPendingMove();
    return board.mustDefend() ? 0 : board.staticScore();
}

// Whether the side not to move would have to defend if it were to move.
bool otherSideMustDefend(Board& board) {
    board.ownToMove ^= 1;
    const bool mustDefend = board.mustDefend();
    board.ownToMove ^= 1;
    return mustDefend;
}

std::int32_t pairHistoryAt(const SearchFrame& frame, MoveCode move) {
    return frame.pairHistoryRow != nullptr ? frame.pairHistoryRow[historyIndex(move)] : 0;
}

std::int32_t reductionOf(bool pv, bool improving, std::int32_t depth, std::int32_t moveCount) {
    const std::int32_t depthIndex = std::min<std::int32_t>(depth, REDUCTION_DEPTH_COUNT - 1);
    const std::int32_t moveIndex = std::min<std::int32_t>(moveCount, REDUCTION_MOVE_COUNT - 1);
    return static_cast<std::int32_t>(ReductionTable[pv][improving][depthIndex][moveIndex]);
}

template <NodeKind kind>
std::int32_t searchNode(Board& board, SearchFrame* frame, std::int32_t alpha, std::int32_t beta, std::int32_t depth,
                        bool noEarlyPruning) {
    constexpr bool pv = kind == NodeKind::PV;
    const bool root = pv && isRootFrame(frame);
    const std::int32_t ply = frame->ply;
    Searcher& searcher = *board.owner;

    frame->moveCount = 0;
    countNodeForPoll(board);
    if constexpr (pv) raiseMaxPly(board, frame);

    if (!root) {
        if (ply >= PLY_LIMIT || !board.hasFreePlyState()) return horizonValue(board);
        if (stopRequested() || isBoardFull(board)) return 0;
        // No value here lies beyond a five with this node's stone, or beyond a five the
        // other side has already made.
        alpha = std::max(alpha, ply - SCORE_LIMIT);
        beta = std::min(beta, WIN_SCORE - ply);
        if (alpha >= beta) return alpha;
    }

    frame[1].excludedMove = 0;
    frame->currentMove = 0;
    frame->pairHistoryRow = nullptr;
    frame[2].killerMove = 0;
    frame[root ? 4 : 2].historyScore = 0;

    const std::uint64_t key = board.current->key;
    NodeEntry node(key);
    const bool excluded = (frame->excludedMove & 0xFFF) != 0;
    MoveCode hashMove = 0;
    std::int32_t hashValue = NO_SCORE;
    if (node.found && !excluded) {
        hashMove = usableStoredMove(board, node.entry->move);
        hashValue = node.value(ply);
    }

    const MoveCode previousMove = frame[-1].currentMove;
    if constexpr (!pv) {
        if (node.allowsCutoff(hashValue, depth, beta)) {
            if (hashMove == 0) return hashValue;
            if (hashValue >= beta) {
                updateCutoffHistories(board, frame, hashMove, {}, depth * depth);
                if (frame[-1].moveCount != 1) return hashValue;
            }
            // The previous move led, as its node's first move, to a refutation.
            if (isStoneMove(previousMove))
                updatePairHistories(frame - 1, previousMove, -(depth + 1) * (depth + 1));
            return hashValue;
        }
    }

    // The hash move is searched first: its child's bucket loads while this node makes
    // its move and scores the position.
    if (hashMove != 0) hashTable.prefetch(board.keyAfter(hashMove));

    if (!root) {
        board.applyPendingMove();
        if (const std::int32_t outcome = threatOutcomeOfMover(board)) {
            const std::int32_t value = threatOutcomeScore(outcome, ply);
            node.storeThreatResult(value, depth, ply);
            return value;
        }
    }

    // ---- Static score and improving ----
    const bool mustDefend = board.mustDefend();
    std::int32_t staticScore = NO_SCORE;
    bool improving = true;
    if (mustDefend) {
        frame->staticScore = NO_SCORE;
    } else {
        if (node.found) {
            staticScore = node.entry->staticScore != NO_SCORE ? node.entry->staticScore : board.staticScore();
        } else {
            staticScore = previousMove == PASS_MOVE ? PASS_TEMPO - frame[-1].staticScore : board.staticScore();
            node.storeShallow(NO_SCORE, staticScore, BOUND_NONE, ply);
        }
        frame->staticScore = staticScore;
        std::int32_t eval = staticScore;
        if (hashValue != NO_SCORE && boundAllows(node.entry->bound, hashValue, staticScore + 1)) eval = hashValue;
        improving = staticScore >= frame[-2].staticScore || frame[-2].staticScore == NO_SCORE;

        // ---- Early pruning ----
        if (!root && !noEarlyPruning) {
            if (depth <= STATIC_CUTOFF_MAX_DEPTH
                && eval - (STATIC_CUTOFF_MARGIN - STATIC_CUTOFF_IMPROVING_BONUS * improving) * depth >= beta
                && eval < UNPROVEN_SCORE_CEILING) {
                return eval;
            }
            if constexpr (!pv) {
                const bool nullMoveWorthTrying =
                    eval >= beta
                    && staticScore >= beta - NULL_MOVE_MARGIN_PER_PLY * depth - NULL_MOVE_IMPROVING_MARGIN * improving
                                          + NULL_MOVE_MARGIN_OFFSET;
                // The pass's bucket loads while the pass is checked and made.
                if (nullMoveWorthTrying) hashTable.prefetch(board.current->key ^ SIDE_TO_MOVE_KEY);
                if (nullMoveWorthTrying && !otherSideMustDefend(board)) {
                    frame->currentMove = PASS_MOVE;
                    frame->pairHistoryRow = nullptr;
                    board.pushNullMove();
                    const std::int32_t nullDepth =
                        depth - (NULL_MOVE_REDUCTION_PER_PLY * depth + NULL_MOVE_REDUCTION_BASE) / 256
                        - std::min(NULL_MOVE_MAX_EVAL_REDUCTION, (eval - beta) / NULL_MOVE_EVAL_STEP);
                    const std::int32_t nullValue = nullDepth <= 0
                                                       ? -leafValueNonPv(board, frame + 1, 1 - beta, 0)
                                                       : -searchNonPv(board, frame + 1, -beta, 1 - beta, nullDepth, 1);
                    board.popNullMove();
                    if (nullValue >= beta) {
                        // A proven win after passing proves nothing about the moves.
                        const std::int32_t value = nullValue >= PROVEN_SCORE ? beta : nullValue;
                        if (depth <= NULL_MOVE_UNVERIFIED_MAX_DEPTH && std::abs(beta) < UNPROVEN_SCORE_CEILING)
                            return value;
                        const std::int32_t verified = nullDepth <= 0
                                                          ? leafValueNonPv(board, frame, beta, 0)
                                                          : searchNonPv(board, frame, beta - 1, beta, nullDepth, 1);
                        if (verified >= beta) return value;
                    }
                }
            }
        }

        // ---- Internal iterative deepening ----
        if constexpr (pv) {
            if (!root && depth >= INTERNAL_DEEPENING_MIN_DEPTH && (hashMove & 0xFFF) == 0) {
                // A shallower search of this node leaves its best move in the table.
                searchPv(board, frame, alpha, beta, 3 * depth / 4 - 2);
                node = NodeEntry(key);
                hashMove = node.found ? usableStoredMove(board, node.entry->move) : 0;
                staticScore = frame->staticScore;
                improving = staticScore >= frame[-2].staticScore || frame[-2].staticScore == NO_SCORE;
            }
        }
    }

    // ---- Move loop ----
    // The root searches only its candidates from the present line on, the line's own
    // move first.
    RootCandidateList& candidates = searcher.rootCandidates;
    auto candidatesFromLine = candidates.end();
    if (root) {
        candidatesFromLine = candidates.begin() + static_cast<std::ptrdiff_t>(searcher.lineIndex);
        hashMove = candidatesFromLine->line.front();
    }
    MoveSelector selector(board, frame, hashMove, searcher.replyMoves[historyIndex(previousMove)], frame->killerMove,
                          mustDefend);

    std::int32_t bestValue = -SCORE_LIMIT;
    MoveCode bestMove = 0;
    MoveCode searchedMoves[SEARCHED_MOVES_CAPACITY];
    std::int32_t searchedCount = 0;
    bool skipQuiets = false;
    const std::int32_t singularBeta = std::max(hashValue - 2 * depth, -WIN_SCORE);
    const std::int32_t singularDepth = depth >> 1;
    std::int32_t moveCount = 0;
    MoveCode childLine[pv ? PLY_LIMIT + 1 : 1];

    while (const MoveCode move = selector.pickNext(skipQuiets)) {
        if (isForbiddenForMover(board, move) || sameMove(move, frame->excludedMove)) continue;
        if (root && findRootCandidate(candidatesFromLine, candidates.end(), move) == candidates.end()) continue;

        frame->moveCount = ++moveCount;
        if constexpr (pv) frame[1].principalLine = nullptr;
        const std::uint32_t moverClass = moverClassOf(board, move);

        // ---- New depth and extension ----
        const bool fivePoint = (move & FIVE_POINT_BIT) != 0;
        std::int32_t newDepth = depth;
        std::int32_t moveCountLimit = 0;
        if (!fivePoint) {
            moveCountLimit = static_cast<std::int32_t>(
                MoveCountLimitTable[improving][std::min<std::int32_t>(depth, MOVE_COUNT_LIMIT_DEPTH_COUNT - 1)]);
            const bool moverHasFour =
                (board.ownToMove ? board.current->ownHasFour : board.current->opponentHasFour) != 0;
            const bool strong =
                moverClass > CLASS_DOUBLE_THREE || (moverClass == CLASS_DOUBLE_THREE && !moverHasFour);
            std::int32_t extension = 0;
            if (strong) {
                extension = pv || sameMove(move, hashMove) ? 1 : 0;
            } else if (!root && depth >= SINGULAR_MIN_DEPTH && std::abs(hashValue) <= WIN_SCORE - 1
                       && sameMove(move, hashMove) && !excluded && (node.entry->bound & BOUND_LOWER) != 0
                       && node.entry->storedDepth() >= depth - 3) {
                // Does any other move come near the hash move's value?
                frame->excludedMove = move;
                const std::int32_t value =
                    searchNonPv(board, frame, singularBeta - 1, singularBeta, singularDepth, 1);
                frame->excludedMove = 0;
                // The test searched this frame and counted its own moves there.
                frame->moveCount = moveCount;
                extension = value < singularBeta ? 1 : 0;
            }
            newDepth = depth - 1 + extension;
        }

        // ---- Pruning ----
        if (!root && bestValue >= PRUNING_MIN_BEST_VALUE) {
            const bool quietOrUnforced = moverClass <= CLASS_OPEN_THREE || !mustDefend;
            bool prune;
            if (!fivePoint && moveCount >= moveCountLimit && quietOrUnforced) {
                skipQuiets = true;
                prune = true;
            } else if (quietOrUnforced) {
                const std::int32_t reducedDepth =
                    std::max(newDepth - reductionOf(pv, improving, depth, moveCount), 0);
                prune = reducedDepth <= PRUNING_MAX_DEPTH
                        && (staticScore + PRUNING_MARGIN_PER_PLY * reducedDepth - PRUNING_MARGIN_OFFSET <= alpha
                            || frame[-1].pairHistoryRow == nullptr
                            || frame[-1].pairHistoryRow[historyIndex(move)] < 0);
            } else {
                prune = depth <= DEFENCE_PRUNING_MAX_DEPTH;
            }
            if (prune) continue;
        }

        playLazily(board, frame, move);

        // ---- Search the move ----
        const auto nullWindowValue = [&](std::int32_t searchDepth) {
            if (searchDepth > 0) return -searchNonPv(board, frame + 1, -alpha - 1, -alpha, searchDepth, 0);
            return moverClass <= CLASS_OPEN_THREE ? -leafValueNonPv(board, frame + 1, -alpha, 0)
                                                  : -tacticSearchNonPv(board, frame + 1, -alpha - 1, -alpha, 0);
        };
        std::int32_t value = -SCORE_LIMIT;
        if (depth >= REDUCTION_MIN_DEPTH && moveCount > 1) {
            const std::int32_t historyScore = searcher.moveHistory[historyIndex(move)] + pairHistoryAt(frame[-1], move)
                                              + pairHistoryAt(frame[-2], move) + pairHistoryAt(frame[-4], move)
                                              - HISTORY_SCORE_OFFSET;
            frame->historyScore = historyScore;
            std::int32_t reduction = reductionOf(pv, improving, depth, moveCount);
            if (frame[-1].moveCount > BUSY_PARENT_MOVE_COUNT) --reduction;
            if (historyScore >= 0 && frame[-1].historyScore < 0) --reduction;
            if (historyScore < 0 && frame[-1].historyScore >= 0) ++reduction;
            const std::int32_t reducedDepth = std::max(newDepth - reduction + historyScore / HISTORY_SCORE_PER_PLY, 1);
            if (reducedDepth > newDepth) {
                value = nullWindowValue(newDepth);
            } else {
                value = nullWindowValue(reducedDepth);
                if (value > alpha && reducedDepth != newDepth) {
                    value = nullWindowValue(newDepth);
                    if (isStoneMove(previousMove)) {
                        std::int32_t bonus = value > alpha ? newDepth * newDepth : -newDepth * newDepth;
                        if (sameMove(move, frame->killerMove)) bonus += bonus / 4;
                        updatePairHistories(frame - 1, previousMove, bonus);
                    }
                }
            }
        } else if (!pv || moveCount > 1) {
            value = nullWindowValue(newDepth);
        }

        if constexpr (pv) {
            // An inner node takes a null-window value at or above beta as it is.
            if (moveCount == 1 || (value > alpha && (root || value < beta))) {
                childLine[0] = 0;
                frame[1].principalLine = childLine;
                if (newDepth > 0) {
                    value = -searchPv(board, frame + 1, -beta, -alpha, newDepth);
                } else {
                    value = moverClass <= CLASS_OPEN_THREE ? -leafValuePv(board, frame + 1, -alpha, 0)
                                                           : -tacticSearchPv(board, frame + 1, -beta, -alpha, 0);
                }
            }
        }

        board.retractMove(move);
        if (stopRequested()) return 0;

        // ---- The move's result ----
        if (root) {
            RootCandidate& candidate = *findRootCandidate(candidatesFromLine, candidates.end(), move);
            if (moveCount > 1 && value <= alpha) {
                candidate.score = -SCORE_LIMIT;
                candidate.lastValue = value;
            } else {
                candidate.score = value;
                candidate.lastValue = value;
                candidate.line.resize(1);
                for (const MoveCode* next = frame[1].principalLine; next != nullptr && *next != 0; ++next)
                    candidate.line.push_back(*next);
                if (moveCount > 1) {
                    if (LeadSearcher* const lead = leadSearcherOf(board)) lead->moveChangeWeight += 1.0;
                }
            }
        }

        if (value > bestValue) {
            if (value > alpha) {
                bestMove = move;
                if constexpr (pv) {
                    if (!root) setPrincipalLine(frame->principalLine, move, frame[1].principalLine);
                }
                if (value >= beta) {
                    frame->historyScore = std::max(frame->historyScore, 0);
                    bestValue = value;
                    break;
                }
                bestValue = alpha = value;
            } else {
                bestValue = value;
            }
        }
        if (move != bestMove && searchedCount < SEARCHED_MOVES_CAPACITY) searchedMoves[searchedCount++] = move;
    }

    // ---- After the loop ----
    if (moveCount == 0) {
        if (excluded) return alpha;
        // No move at all: lost when a threat must be answered, else a draw.
        bestValue = mustDefend ? ply - SCORE_LIMIT : 0;
    } else if (bestMove != 0) {
        updateCutoffHistories(board, frame, bestMove,
                              std::span<const MoveCode>(searchedMoves, static_cast<std::size_t>(searchedCount)),
                              depth * depth);
        if (frame[-1].moveCount == 1 && isStoneMove(previousMove))
            updatePairHistories(frame - 1, previousMove, -(depth + 1) * (depth + 1));
    } else if (depth >= 4 && isStoneMove(previousMove)) {
        // Every move failed low here: the previous move was a good one.
        updatePairHistories(frame - 1, previousMove, depth * depth);
    }
    if (excluded) return bestValue;

    const HashBound bound = bestValue >= beta ? BOUND_LOWER : pv && bestMove != 0 ? BOUND_EXACT : BOUND_UPPER;
    node.storeResult(bestValue, frame->staticScore, bound, depth, bestMove, ply);
    return bestValue;
}

}  // namespace

std::int32_t searchPv(Board& board, SearchFrame* frame, std::int32_t alpha, std::int32_t beta, std::int32_t depth) {
    return searchNode<NodeKind::PV>(board, frame, alpha, beta, depth, false);
}

std::int32_t searchNonPv(Board& board, SearchFrame* frame, std::int32_t alpha, std::int32_t beta, std::int32_t depth,
                         std::uint8_t noEarlyPruning) {
    return searchNode<NodeKind::NON_PV>(board, frame, alpha, beta, depth, noEarlyPruning != 0);
}

}  // namespace tarvex
