/*
 * Updates a searcher's histories after a cutoff and builds the global late-move reduction and
 * move-count pruning tables. updateCutoffHistories sets the killer and reply move and rewards the
 * cutoff move in the move history and, through updatePairHistories, in earlier frames' pair rows.
 * It then penalises each other searched move the same way. buildReductionTables derives
 * ReductionTable from the caution factor and copies fixed move-count limits; until it runs, both
 * globals stay zero.
 */
#include "core/search/search_history.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/search/searcher.h"

namespace tarvex {

std::uint32_t ReductionTable[2][2][REDUCTION_DEPTH_COUNT][REDUCTION_MOVE_COUNT];
std::uint32_t MoveCountLimitTable[2][MOVE_COUNT_LIMIT_DEPTH_COUNT];

namespace {

constexpr std::uint32_t MoveCountLimits[2][MOVE_COUNT_LIMIT_DEPTH_COUNT] = {
    {0, 1, 2, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 15, 16, 18},       // not improving
    {1, 1, 3, 4, 6, 9, 11, 14, 17, 20, 23, 27, 30, 34, 38, 42},  // improving
};

// Reported by reductionCautionFactor, so it reads DEFAULT_CAUTION_FACTOR until
// buildReductionTables first runs.
std::uint32_t builtCautionFactor = DEFAULT_CAUTION_FACTOR;

bool withinBonusLimit(std::int32_t bonus) { return std::abs(bonus) <= HISTORY_BONUS_LIMIT; }

void updatePairRow(std::int16_t* row, MoveCode move, std::int32_t bonus) {
    // Skipped when the earlier frame played no stone move (a null row, as in the zeroed frames
    // before the root) or the bonus is too large.
    if (row != nullptr && withinBonusLimit(bonus))
        applyHistoryBonus(row[historyIndex(move)], bonus, PAIR_HISTORY_GRAVITY);
}

}  // namespace

void updatePairHistories(SearchFrame* frame, MoveCode move, std::int32_t bonus) {
    updatePairRow(frame[-1].pairHistoryRow, move, bonus);
    updatePairRow(frame[-2].pairHistoryRow, move, bonus);
    updatePairRow(frame[-4].pairHistoryRow, move, bonus);
    // The move six plies back is a weaker hint: half the bonus.
    updatePairRow(frame[-6].pairHistoryRow, move, bonus / 2);
}

void updateCutoffHistories(Board& board, SearchFrame* frame, MoveCode move, std::span<const MoveCode> searchedMoves,
                           std::int32_t bonus) {
    Searcher& searcher = *board.owner;
    // The killer is set even when the bonus is beyond the limit and no history changes.
    frame->killerMove = move;
    if (withinBonusLimit(bonus)) applyHistoryBonus(searcher.moveHistory[historyIndex(move)], bonus, HISTORY_GRAVITY);
    if (isStoneMove(move)) updatePairHistories(frame, move, bonus);

    const MoveCode previousMove = frame[-1].currentMove;
    // Only a previous stone move gets a reply entry, so at the root (a zeroed frame behind it)
    // none is written.
    if (isStoneMove(previousMove)) searcher.replyMoves[historyIndex(previousMove)] = move;

    for (const MoveCode searched : searchedMoves) {
        if (withinBonusLimit(bonus))
            applyHistoryBonus(searcher.moveHistory[historyIndex(searched)], -bonus, HISTORY_GRAVITY);
        if (isStoneMove(searched)) updatePairHistories(frame, searched, -bonus);
    }
}

std::uint32_t reductionCautionFactor() { return builtCautionFactor; }

void buildReductionTables(std::uint32_t cautionFactor) {
    builtCautionFactor = cautionFactor;
    // Beyond MAX_CAUTION_FACTOR the divisor below turns negative, which would make every
    // reduction negative and, as an unsigned entry, enormous. Within it the scale is
    // positive and so is every x below.
    const double factor = std::min(cautionFactor, MAX_CAUTION_FACTOR);
    // At the default factor 2 the divisor is 3.9733 - 1.6533 = 2.32, so scale is about 0.431;
    // factor 4 gives 0.6667 and scale 1.5, the most reduction.
    const double scale = 1.0 / (factor * -0.8266666666666667 + 3.973333333333333);

    std::memset(ReductionTable, 0, sizeof ReductionTable);

    for (std::uint32_t depth = 1; depth < REDUCTION_DEPTH_COUNT; ++depth) {
        // Move count 1 has log 1 = 0, so x would be 0 anyway; depth 0 is never filled and stays 0.
        ReductionTable[0][0][depth][1] = 1;
        for (std::uint32_t moveCount = 2; moveCount < REDUCTION_MOVE_COUNT; ++moveCount) {
            // At factor 2, depth 10 and move count 10, this is about 0.431 x 2.3026 x 2.3026 =
            // 2.285, so x is 2: [0][0] gets 3, [0][1] 2 and both [1] entries 0.
            const double exact =
                scale * std::log(static_cast<double>(depth)) * std::log(static_cast<double>(moveCount));
            // Half away from zero; the constant just below one half keeps 0.5 - ulp from
            // rounding up.
            const auto x = static_cast<std::uint32_t>(exact + std::copysign(0.49999999999999994, exact));
            ReductionTable[0][0][depth][moveCount] = x + 1;
            ReductionTable[0][1][depth][moveCount] = x;
            // The guard keeps the unsigned entry from wrapping when x is 2 or less.
            ReductionTable[1][0][depth][moveCount] = x > 2 ? x - 2 : 0;
            ReductionTable[1][1][depth][moveCount] = x > 2 ? x - 2 : 0;
        }
    }

    static_assert(sizeof MoveCountLimitTable == sizeof MoveCountLimits);
    std::memcpy(MoveCountLimitTable, MoveCountLimits, sizeof MoveCountLimitTable);
}

}  // namespace tarvex
