// The static score: a weighted count of each side's threat cells (the class counters the
// placements keep) plus the positional score of the stones, and in the Renju build, with
// white to move, a bonus for white's chances at black's forbidden cells. Written once
// over the side to move.
#include "core/eval/static_score.h"

#include "core/board/board.h"
#include "core/board/board_sides.h"

namespace tarvex {
namespace {

template <CellState side>
std::int32_t weightedClassCount(const Board& board, unsigned weightRow) {
    const std::int16_t* counts = classCountsOf<side>(board) + FIRST_WEIGHTED_CLASS;
    const std::int16_t* weights = ClassWeightTable[weightRow];
    std::int32_t sum = 0;
    for (unsigned k = 0; k < WEIGHTED_CLASS_COUNT; ++k) sum += std::int32_t{counts[k]} * weights[k];
    return sum;
}

// What one of white's lines through a cell black may not play is worth to white.
constexpr std::int32_t forbiddenCellWeight(std::uint32_t kindBits, PatternCode whiteCode) {
    switch (kindBits) {
        case KIND_FIVE:
        case KIND_FOUR: return FORBIDDEN_CELL_FOUR_WEIGHT;
        case KIND_THREE:
            return whiteCode == PATTERN_SPLIT_THREE || whiteCode == PATTERN_OPEN_THREE
                       ? FORBIDDEN_CELL_OPEN_THREE_WEIGHT
                       : FORBIDDEN_CELL_THREE_WEIGHT;
        default: return 0;
    }
}

// Renju: white's chances at black's forbidden cells, once per entry of black's list.
template <CellState white>
std::int32_t forbiddenCellBonus(const Board& board) {
    const ThreatList& blackThreats = threatListOf<otherStone(white)>(board);
    std::int32_t bonus = 0;
    for (std::uint64_t i = 0; i < blackThreats.count; ++i) {
        const ThreatEntry entry = blackThreats.entries[i];
        if (threatClassOf<otherStone(white)>(board, entry) != CLASS_FORBIDDEN) continue;
        const CellIndex cell = threatCell(entry);
        for (unsigned d = 0; d < DIRECTION_COUNT; ++d)
            bonus += forbiddenCellWeight(kindBitsAt<white>(board, cell, d), codeAt<white>(board, cell, d));
    }
    return bonus;
}

template <CellState mover>
std::int32_t staticScoreOf(const Board& board) {
    constexpr unsigned ownRow = mover == OWN_STONE ? CLASS_WEIGHTS_TO_MOVE : CLASS_WEIGHTS_OTHER;
    constexpr unsigned opponentRow = mover == OWN_STONE ? CLASS_WEIGHTS_OTHER : CLASS_WEIGHTS_TO_MOVE;
    // The engine's point of view until the last step.
    std::int32_t total = weightedClassCount<OWN_STONE>(board, ownRow) -
                         weightedClassCount<OPPONENT_STONE>(board, opponentRow) + board.current->positionalScore;
    if constexpr (BUILD_RULE == RULE_RENJU) {
        const bool moverIsWhite = board.blackSide != sideBitsOf(mover);
        if (moverIsWhite && anyForbiddenCell(board)) {
            const std::int32_t bonus = forbiddenCellBonus<mover>(board);
            total += mover == OWN_STONE ? bonus : -bonus;
        }
    }
    const std::int32_t value = total / STATIC_SCORE_DIVISOR;  // truncates toward zero
    return mover == OWN_STONE ? value : -value;
}

}  // namespace

std::int32_t Board::staticScore() const {
    return ownToMove ? staticScoreOf<OWN_STONE>(*this) : staticScoreOf<OPPONENT_STONE>(*this);
}

}  // namespace tarvex
