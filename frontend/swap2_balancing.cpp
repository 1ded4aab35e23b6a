// Swap2 balancing: a drawn fourth stone for the engine, then a search for the fifth
// (black) stone after which the opening is nearly even, so that the opponent's choice
// of colour gains it little.
#include <algorithm>
#include <string>

#include "core/search/search_start.h"
#include "core/search/searcher_pool.h"
#include "frontend/front_end.h"
#include "frontend/swap2.h"

namespace tarvex {

namespace {

// Past this many draws of cells that may not be drawn, the first one that may is taken;
// with one such cell on the largest board this happens about once in e^160 draw steps.
constexpr std::uint32_t RAW_DRAW_LIMIT = 1 << 16;

bool mayDraw(const Board& board, CellIndex cell, const CellSet& tried) {
    const std::uint32_t x = cellX(cell);
    const std::uint32_t y = cellY(cell);
    if (!board.isOnBoard(x, y) || board.cellAt[cell] != EMPTY_CELL || tried.test(cell)) return false;
    if (!isCandidate(board.current->candidateRows, x, y)) return false;
    if constexpr (BUILD_RULE == RULE_RENJU) {
        if (board.blackSide == OPPONENT_STONE_BITS && (board.cellClasses[cell] >> 8) == CLASS_FORBIDDEN) return false;
    }
    return true;
}

// One drawn cell that may be drawn: y, then x, from the generator, until one is.
CellIndex drawCell(const Board& board, const CellSet& tried, CellIndex firstAllowed, RandomGenerator& generator) {
    for (std::uint32_t i = 0; i < RAW_DRAW_LIMIT; ++i) {
        const std::uint32_t y = nextRandom(generator) % board.yBound;
        const std::uint32_t x = nextRandom(generator) % board.xBound;
        if (mayDraw(board, cellIndexOf(x, y), tried)) return cellIndexOf(x, y);
    }
    return firstAllowed;
}

std::vector<MoveCode> firstMovesOf(const RootCandidateList& candidates) {
    std::vector<MoveCode> moves;
    moves.reserve(candidates.size());
    for (const RootCandidate& candidate : candidates) moves.push_back(candidate.line.front());
    return moves;
}

}  // namespace

OpeningLayout describeOpening(const std::vector<CellIndex>& placed, std::uint32_t xBound, std::uint32_t yBound) {
    OpeningLayout layout;
    if (placed.size() < SWAP2_OPENING_STONES) return layout;
    layout.known = true;
    layout.first = placed[0];
    layout.second = placed[1];
    layout.third = placed[2];
    layout.centre = cellIndexOf(xBound / 2, yBound / 2);
    layout.centreReach = std::max({cellDistance(layout.first, layout.centre), cellDistance(layout.second, layout.centre),
                                   cellDistance(layout.third, layout.centre)});
    layout.firstToThird = cellDistance(layout.first, layout.third);
    layout.firstToSecond = cellDistance(layout.first, layout.second);
    layout.thirdToSecond = cellDistance(layout.third, layout.second);
    layout.halfSpan = (std::max(layout.firstToSecond, layout.thirdToSecond) + 1) / 2;
    return layout;
}

bool fitsLayout(const OpeningLayout& layout, CellIndex cell) {
    if (!layout.known) return true;
    const std::uint32_t toFirst = cellDistance(cell, layout.first);
    const std::uint32_t toThird = cellDistance(cell, layout.third);
    const bool central = cellDistance(cell, layout.centre) <= layout.centreReach;
    if (layout.firstToThird > 2) {
        // The black stones apart: near the centre, or near one black stone and no nearer
        // the other than they are to each other.
        return central || (toFirst > 2 && toFirst >= layout.firstToThird && toThird <= 2)
               || (toFirst <= 2 && toThird >= layout.firstToThird);
    }
    if (layout.firstToSecond <= 2 || layout.thirdToSecond <= 2) return toFirst <= 2 || toThird <= 2 || central;
    // Black stones together, white far from both: between them and white.
    return toFirst >= 2 && toFirst <= layout.halfSpan && toThird >= 2 && toThird <= layout.halfSpan && central;
}

std::optional<CellIndex> drawBalancingCell(const Board& board, const OpeningLayout& layout, const CellSet& tried,
                                           RandomGenerator& generator) {
    std::optional<CellIndex> firstAllowed;
    bool anyFits = false;
    for (std::uint32_t x = 0; x < board.xBound; ++x) {
        for (std::uint32_t y = 0; y < board.yBound; ++y) {
            const CellIndex cell = cellIndexOf(x, y);
            if (!mayDraw(board, cell, tried)) continue;
            if (!firstAllowed) firstAllowed = cell;
            anyFits = anyFits || fitsLayout(layout, cell);
        }
    }
    if (!firstAllowed) return std::nullopt;
    // When no cell fits, the last draw of the step is taken, which is as good as the first.
    if (!anyFits) return drawCell(board, tried, *firstAllowed, generator);
    for (std::uint32_t draws = 1;; ++draws) {
        const CellIndex cell = drawCell(board, tried, *firstAllowed, generator);
        if (draws == SWAP2_MAX_DRAWS || fitsLayout(layout, cell)) return cell;
    }
}

// The fourth stone is the engine's (white). With the sides exchanged the engine holds
// black's stones and looks for black's fifth; exchanged back, the Board is as before.
bool FrontEnd::answerWithBalancingStones(const std::vector<CellIndex>& placed, const SearchLimits& limits,
                                         const TimeBudget& answerBudget) {
    const OpeningLayout layout = describeOpening(placed, board->xBound, board->yBound);
    CellSet tried;
    for (std::int32_t attempts = SWAP2_BALANCE_ATTEMPTS; attempts > 0; --attempts) {
        // Exchanging the sides rebuilds the candidate area from the stones alone.
        board->addBoundingBoxArea();
        const std::optional<CellIndex> fourth = drawBalancingCell(*board, layout, tried);
        if (!fourth) return false;
        tried.set(*fourth);
        const auto x = static_cast<std::int32_t>(cellX(*fourth));
        const auto y = static_cast<std::int32_t>(cellY(*fourth));
        const std::uint8_t sideToMove = board->ownToMove;

        placeOwnStone(x, y);
        board->swapSides();
        const MoveCode fifth = findBalancingMove(limits, answerBudget);
        board->swapSides();
        takeBackStone(x, y, OWN_STONE_BITS, false);
        board->ownToMove = sideToMove;
        board->addBoundingBoxArea();

        if (fifth != 0) {
            const CellIndex fifthCell = moveCell(fifth);
            placeOwnStone(x, y);
            placeOpponentStone(static_cast<std::int32_t>(cellX(fifthCell)), static_cast<std::int32_t>(cellY(fifthCell)));
            replyText(std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(cellX(fifthCell)) + ","
                      + std::to_string(cellY(fifthCell)));
            return true;
        }
    }
    return false;
}

// Multi-line searches of every move still in play, one depth deeper each pass, keep
// the moves whose score stays near the target. A pass begins only in the first half of
// the answer's time and is stopped at its end like any search; a pass cut short has no
// score of one depth and is not read.
MoveCode FrontEnd::findBalancingMove(const SearchLimits& limits, const TimeBudget& answerBudget) {
    const std::int32_t passStartLimitMs = answerBudget.maximumMs / 2 - 10;
    const std::int32_t deadlineMs = std::max(1, answerBudget.maximumMs - STOP_MARGIN_MS);
    if (answerBudget.elapsedMs() >= passStartLimitMs) return 0;

    std::vector<MoveCode> moves = firstMovesOf(collectRootCandidates(*board, *board, limits, learnedPositions()));
    const std::uint64_t savedLineCount = searcherPool.pvLineCount;
    LeadSearcher& lead = searcherPool.leadSearcher();
    RootCandidateList lastPass;
    for (std::int32_t depth = SWAP2_FIRST_DEPTH; !moves.empty(); ++depth) {
        if (answerBudget.elapsedMs() >= passStartLimitMs) break;
        SearchLimits passLimits = limits;
        passLimits.allowedMoves = moves;
        passLimits.depthLimit = depth;
        passLimits.fixedMoveMs = deadlineMs;
        passLimits.startMs = answerBudget.startMs;
        searcherPool.pvLineCount = moves.size();
        board->addBoundingBoxArea();
        const std::uint64_t movesBefore = board->moveCount;
        board->ownToMove = 1;
        searcherPool.beginSearch(*board, passLimits, this, 0);
        lead.waitUntilIdle();
        takeBackSearchMove(movesBefore, 1);
        if (answerBudget.elapsedMs() >= deadlineMs) break;

        lastPass = lead.rootCandidates;
        RootCandidateList kept = lastPass;
        sortRootCandidates(kept.begin(), kept.end());
        const std::int32_t low = SWAP2_BALANCE_SCORE - SWAP2_WINDOW_SPAN / depth;
        const std::int32_t high = SWAP2_BALANCE_SCORE + SWAP2_WINDOW_SPAN / depth;
        std::erase_if(kept, [low, high](const RootCandidate& c) { return isOutsideWindow(low, high, c); });
        if (kept.empty() || kept.front().score < SWAP2_ABORT_LOW || kept.back().score > SWAP2_ABORT_HIGH) {
            searcherPool.pvLineCount = savedLineCount;
            return 0;
        }
        moves = firstMovesOf(kept);
        // A single move is searched one depth only, however deep the pass: it is the answer.
        if (moves.size() == 1) {
            lastPass = std::move(kept);
            break;
        }
    }
    searcherPool.pvLineCount = savedLineCount;
    return mostBalancedMove(lastPass);
}

}  // namespace tarvex
