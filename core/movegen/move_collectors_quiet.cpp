// Quiet moves: the cells of the candidate area where the side to move has no threat of
// its own (class at most CLASS_THREE_COMBO); black never gets a cell it may not play.
#include "core/movegen/move_collectors_detail.h"

namespace tarvex {
namespace collectors {
namespace {

// Each colour form gets its own instance; moverIsBlack is false outside the Renju build, so only
// Renju black has forbidden cells dropped.
template <CellState mover, CellState black>
ScoredMove* collectQuiet(const Board& board, ScoredMove* out, ScoredMove* outEnd) {
    MoveListWriter writer(out, outEnd);
    // On a board without moves the centre cell is the one move offered, as in
    // appendCandidateCells.
    if (board.moveCount == 0) {
        writer.append(cellWord<mover>(centreCell(board)));
        return writer.end();
    }
    // Visits only empty candidate cells, x ascending and y ascending within x, so the list keeps
    // that order.
    forEachCandidateCell(board, [&](CellIndex cell) {
        const std::uint32_t cellClass = classAt<mover>(board, cell);
        // Classes are compared by their order: any class above CLASS_THREE_COMBO is a threat cell
        // and is left out.
        if (cellClass > CLASS_THREE_COMBO) return;  // an attack cell
        // White may still play a cell that is forbidden for black.
        if (moverIsBlack<mover, black> && cellClass == CLASS_FORBIDDEN) return;
        writer.append(cellWord<mover>(cell));
    });
    return writer.end();
}

}  // namespace
}  // namespace collectors

using collectors::collectQuiet;
using collectors::formBlack;

ScoredMove* Board::collectQuietMovesOwnBlack(ScoredMove* out, ScoredMove* outEnd) const {
    return collectQuiet<OWN_STONE, OWN_STONE>(*this, out, outEnd);
}
ScoredMove* Board::collectQuietMovesOwnWhite(ScoredMove* out, ScoredMove* outEnd) const {
    // formBlack names the opponent as black in the Renju build and the mover itself elsewhere.
    return collectQuiet<OWN_STONE, formBlack(OWN_STONE, OPPONENT_STONE)>(*this, out, outEnd);
}
ScoredMove* Board::collectQuietMovesOpponentWhite(ScoredMove* out, ScoredMove* outEnd) const {
    return collectQuiet<OPPONENT_STONE, formBlack(OPPONENT_STONE, OWN_STONE)>(*this, out, outEnd);
}
ScoredMove* Board::collectQuietMovesOpponentBlack(ScoredMove* out, ScoredMove* outEnd) const {
    return collectQuiet<OPPONENT_STONE, OPPONENT_STONE>(*this, out, outEnd);
}

// The OPPONENT_BLACK case leaves the switch so that the function always returns.
ScoredMove* Board::collectQuietMoves(ScoredMove* out, ScoredMove* outEnd) const {
    switch (collectors::colourFormOf(*this)) {
        case collectors::ColourForm::OWN_BLACK: return collectQuietMovesOwnBlack(out, outEnd);
        case collectors::ColourForm::OWN_WHITE: return collectQuietMovesOwnWhite(out, outEnd);
        case collectors::ColourForm::OPPONENT_WHITE: return collectQuietMovesOpponentWhite(out, outEnd);
        case collectors::ColourForm::OPPONENT_BLACK: break;
    }
    return collectQuietMovesOpponentBlack(out, outEnd);
}

}  // namespace tarvex
