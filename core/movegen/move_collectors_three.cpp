// Three defences (Renju): where black may be making a double three at a cell, white's
// moves that change whether black's threes there are real. A three is real when one of
// its straight-four points is a legal move for black, so white's moves are on black's
// other lines through those points: the cells that decide whether black's stone at a
// point would make a four there, or whether a forbidden point stays forbidden.
#include <cstdint>

#include "core/board/pattern_table.h"
#include "core/movegen/move_collectors_detail.h"

namespace tarvex {
namespace collectors {
namespace {

template <CellState black>
unsigned threeShapeAt(const Board& board, CellIndex cell, unsigned direction) {
    const CellLines& lines = board.cellLines[cell];
    return threeShapeOf(sevenCellsOf(lines.line[direction]->windowAt(lines.position[direction])),
                        black == OWN_STONE ? 0 : 1);
}

template <CellState black>
void appendKeyPointWalks(CellIndex cell, unsigned direction, std::uint16_t mask, MoveListWriter& out) {
    for (std::uint32_t bits = mask; bits != 0; bits &= bits - 1) {
        const int offset = __builtin_ctz(bits) - static_cast<int>(KEY_CENTRE_BIT);
        out.append(walkWord<otherStone(black)>(cellAlong(cell, direction, offset), direction));
    }
}

// At a straight-four point of black's three along `threeDirection`: on black's other
// lines through the point, the key points of its fours, and, where the point is already
// forbidden, of its threes.
template <CellState black>
void appendThreeKeyPoints(const Board& board, CellIndex point, unsigned threeDirection, MoveListWriter& out) {
    if (!isCellOnBoard(board, point) || !isOpenThreeCode(codeAt<black>(board, point, threeDirection))) return;
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        if (d != threeDirection && isFourKindAt<black>(board, point, d))
            appendKeyPointWalks<black>(point, d, keyMaskAt<black>(board, point, d), out);
    }
    if (classAt<black>(board, point) != CLASS_FORBIDDEN) return;
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        if (d != threeDirection && isOpenThreeCode(codeAt<black>(board, point, d)))
            appendKeyPointWalks<black>(point, d, keyMaskAt<black>(board, point, d), out);
    }
}

}  // namespace

template <CellState black>
void appendDefencesAgainstThree(const Board& board, CellIndex cell, MoveListWriter& out) {
    if constexpr (BUILD_RULE == RULE_RENJU) {
        if (!isCellOnBoard(board, cell)) return;
        for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
            if (!isOpenThreeCode(codeAt<black>(board, cell, d))) continue;
            for (const int offset : STRAIGHT_FOUR_POINT_OFFSETS[threeShapeAt<black>(board, cell, d)]) {
                if (offset != 0) appendThreeKeyPoints<black>(board, cellAlong(cell, d, offset), d, out);
            }
        }
    }
}

template void appendDefencesAgainstThree<OWN_STONE>(const Board&, CellIndex, MoveListWriter&);
template void appendDefencesAgainstThree<OPPONENT_STONE>(const Board&, CellIndex, MoveListWriter&);

}  // namespace collectors

using collectors::appendDefencesAgainstThree;
using collectors::appendThreeKeyPoints;

ScoredMove* Board::collectDefencesAgainstOwnThree(MoveCode word, ScoredMove* out, ScoredMove* outEnd) const {
    MoveListWriter writer(out, outEnd);
    appendDefencesAgainstThree<OWN_STONE>(*this, moveCell(word), writer);
    return writer.end();
}
ScoredMove* Board::collectDefencesAgainstOpponentThree(MoveCode word, ScoredMove* out, ScoredMove* outEnd) const {
    MoveListWriter writer(out, outEnd);
    appendDefencesAgainstThree<OPPONENT_STONE>(*this, moveCell(word), writer);
    return writer.end();
}

ScoredMove* Board::addThreeKeyPointsOwn(MoveCode word, Direction direction, ScoredMove* out,
                                        ScoredMove* outEnd) const {
    MoveListWriter writer(out, outEnd);
    if constexpr (BUILD_RULE == RULE_RENJU) appendThreeKeyPoints<OWN_STONE>(*this, moveCell(word), direction, writer);
    return writer.end();
}
ScoredMove* Board::addThreeKeyPointsOpponent(MoveCode word, Direction direction, ScoredMove* out,
                                             ScoredMove* outEnd) const {
    MoveListWriter writer(out, outEnd);
    if constexpr (BUILD_RULE == RULE_RENJU)
        appendThreeKeyPoints<OPPONENT_STONE>(*this, moveCell(word), direction, writer);
    return writer.end();
}

}  // namespace tarvex
