// Starting a search: the lead searcher gets the limits, its own copy of the root
// position and the root candidates, and is woken.
#include <algorithm>
#include <bitset>

#include "core/board/board_sides.h"
#include "core/hash/hash_table.h"
#include "core/movegen/move_collectors_detail.h"
#include "core/search/search_reporter.h"
#include "core/search/search_start.h"
#include "core/search/searcher_pool.h"
#include "core/search/time_budget.h"

namespace tarvex {

namespace {

// Attack and quiet moves are each at most one list; together they fit twice that.
constexpr std::uint32_t ROOT_SCRATCH_CAPACITY = 2 * MOVE_LIST_CAPACITY;

constexpr MoveCode ROOT_MOVE_MASK = 0xFFF;

// The attacks leave nothing quiet worth trying when the mover's strongest winning class
// (open four, five, five made) beats every such class only the other side has.
bool attacksDominate(const Board& board) {
    const std::int16_t* mover = board.ownToMove ? board.current->ownClassCount : board.current->opponentClassCount;
    const std::int16_t* other = board.ownToMove ? board.current->opponentClassCount : board.current->ownClassCount;
    std::uint32_t moverBest = 0;
    std::uint32_t otherOnlyBest = 0;
    for (std::uint32_t cellClass = CLASS_OPEN_FOUR; cellClass <= CLASS_FIVE_MADE; ++cellClass) {
        if (mover[cellClass] > 0) {
            moverBest = cellClass;
        } else if (other[cellClass] > 0) {
            otherOnlyBest = cellClass;
        }
    }
    return moverBest != 0 && moverBest > otherOnlyBest;
}

// Renju: a white mover that can spring a four on a cell black may not play has a win
// in hand, so its quiet moves are not worth a search.
bool moverHasForbiddenTrap(const Board& board) {
    if constexpr (BUILD_RULE != RULE_RENJU) {
        return false;
    } else {
        const std::uint32_t moverBits = board.ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS;
        if (moverBits == board.blackSide) return false;
        return board.ownToMove ? board.hasOwnForbiddenTrap() : board.hasOpponentForbiddenTrap();
    }
}

// The root moves by the collectors: none with a five on the board, only the forced
// ones when the mover must defend, else the attacks and, behind them, the quiet moves.
ScoredMove* collectRootMoves(const Board& board, ScoredMove* out, ScoredMove* outEnd) {
    if (board.current->ownClassCount[CLASS_FIVE_MADE] != 0 || board.current->opponentClassCount[CLASS_FIVE_MADE] != 0) {
        return out;
    }
    if (board.mustDefend()) return board.collectForcedMoves(out, out + MOVE_LIST_CAPACITY);
    ScoredMove* end = board.collectAttackMoves(out, out + MOVE_LIST_CAPACITY);
    if (attacksDominate(board) || moverHasForbiddenTrap(board)) return end;
    return board.collectQuietMoves(end, outEnd);
}

// Every empty cell of the candidate area (the centre on an empty board), x then y
// ascending, but none black may not play.
template <CellState mover>
ScoredMove* collectAreaCells(const Board& board, ScoredMove* out, ScoredMove* outEnd) {
    MoveListWriter writer(out, outEnd);
    collectors::appendCandidateCells<mover>(board, writer);
    if constexpr (BUILD_RULE == RULE_RENJU) {
        if (sideBitsOf(mover) == board.blackSide) collectors::dropForbiddenCells<mover>(board, writer);
    }
    return writer.end();
}

// Appends a candidate for each move of [first, last) whose cell is new, not blocked and,
// with an allowed list, named by it.
void appendRootCandidates(const ScoredMove* first, const ScoredMove* last, const SearchLimits& limits,
                          RootCandidateList& list) {
    std::bitset<BOARD_STRIDE * BOARD_STRIDE> cellsSeen;
    for (const ScoredMove* scored = first; scored != last; ++scored) {
        const MoveCode move = scored->move & ROOT_MOVE_MASK;
        const CellIndex cell = moveCell(move);
        if (cellsSeen.test(cell)) continue;
        cellsSeen.set(cell);
        if (std::find(limits.blockedCells.begin(), limits.blockedCells.end(), cell) != limits.blockedCells.end()) {
            continue;
        }
        if (!limits.allowedMoves.empty()
            && std::none_of(limits.allowedMoves.begin(), limits.allowedMoves.end(),
                            [move](MoveCode allowed) { return (allowed & ROOT_MOVE_MASK) == move; })) {
            continue;
        }
        appendRootCandidate(list, move);
    }
}

}  // namespace

RootCandidateList collectRootCandidates(const Board& board, Board& root, const SearchLimits& limits,
                                        const PositionDatabase* learned) {
    ScoredMove scratch[ROOT_SCRATCH_CAPACITY];
    ScoredMove* const scratchEnd = scratch + ROOT_SCRATCH_CAPACITY;
    RootCandidateList candidates;
    appendRootCandidates(scratch, collectRootMoves(board, scratch, scratchEnd), limits, candidates);
    // Every move the collectors chose is blocked: any cell near the stones will do.
    if (candidates.empty() && !limits.blockedCells.empty()) {
        const ScoredMove* const end = board.ownToMove ? collectAreaCells<OWN_STONE>(board, scratch, scratchEnd)
                                                      : collectAreaCells<OPPONENT_STONE>(board, scratch, scratchEnd);
        appendRootCandidates(scratch, end, limits, candidates);
    }
    if (candidates.empty()) return candidates;

    const std::int32_t outcome = root.ownToMove ? root.threatOutcomeForOwn() : root.threatOutcomeForOpponent();
    // A forced root keeps every collected move in its order: the search proves it.
    if (outcome == 0) prefilterRootCandidates(root, candidates, learned);
    return candidates;
}

std::vector<MoveCode> collectDistinctRootMoves(const Board& board) {
    ScoredMove scratch[ROOT_SCRATCH_CAPACITY];
    RootCandidateList candidates;
    appendRootCandidates(scratch, collectRootMoves(board, scratch, scratch + ROOT_SCRATCH_CAPACITY), SearchLimits {},
                         candidates);
    std::vector<MoveCode> moves;
    moves.reserve(candidates.size());
    for (const RootCandidate& candidate : candidates) moves.push_back(candidate.line.front());
    return moves;
}

MoveCode lastResortMove(const Board& board, const SearchLimits& limits) {
    const CellState mover = board.ownToMove ? OWN_STONE : OPPONENT_STONE;
    MoveCode best = 0;
    int bestRank = -1;
    for (std::uint32_t x = 0; x < board.xBound; ++x) {
        for (std::uint32_t y = 0; y < board.yBound; ++y) {
            const CellIndex cell = cellIndexOf(x, y);
            if (board.cellAt[cell] != EMPTY_CELL) continue;
            const bool forbidden = (mover == OWN_STONE ? classAt<OWN_STONE>(board, cell)
                                                       : classAt<OPPONENT_STONE>(board, cell)) == CLASS_FORBIDDEN;
            const bool blocked = std::find(limits.blockedCells.begin(), limits.blockedCells.end(), cell)
                                 != limits.blockedCells.end();
            const int rank = 2 * !forbidden + !blocked;
            if (rank > bestRank) {
                bestRank = rank;
                best = moveOf(cell, mover);
            }
        }
    }
    return best;
}

void SearcherPool::beginSearch(Board& root, const SearchLimits& limits, SearchReporter* reporter,
                               std::uint32_t reportFlag) {
    LeadSearcher& lead = leadSearcher();
    lead.waitUntilIdle();
    // Every searcher is idle now, so the table's used part may grow.
    hashTable.useReadyPart();
    lead.nodesUntilPoll = LIMIT_CHECK_INTERVAL;
    lead.reporter = reporter;
    lead.replyWanted = static_cast<std::uint8_t>(reportFlag);
    stopRequested.exchange(0);
    searchLimits = limits;

    for (const SearcherPointer& searcher : searchers) {
        Board& copy = *searcher->board;
        if (copy.xBound != root.xBound || copy.yBound != root.yBound) copy.resize(root.xBound, root.yBound);
        copy.copyFromRoot(root, searcher.get());
    }

    const RootCandidateList candidates =
        collectRootCandidates(*lead.board, root, limits, reporter != nullptr ? reporter->learnedPositions() : nullptr);
    for (const SearcherPointer& searcher : searchers) {
        searcher->maxPlyReached = 0;
        searcher->iterationDepth = 0;
        searcher->finishedDepth = 0;
        searcher->rootCandidates = candidates;
    }

    // Told before the searcher can run, so that the front end's search mode lets no
    // command it refuses slip in before the search's first step.
    if (reporter != nullptr) reporter->searchBegun();
    lead.handOver();
}

}  // namespace tarvex
