// What the move collectors share: the word forms, the reading of one side's threats,
// the candidate cells, and the choice of colour form. Each collector is written once as
// a template over the side to move (`mover`) and the side that plays black (`black`).
#pragma once

#include <cstdint>

#include "core/board/board.h"
#include "core/board/board_sides.h"
#include "core/movegen/move_collectors.h"

namespace tarvex::collectors {

// The colour forms differ only in the Renju build. Elsewhere both colours play alike and
// each side to move has one form, instantiated with itself as `black`.
constexpr CellState formBlack(CellState mover, CellState black) {
    return BUILD_RULE == RULE_RENJU ? black : mover;
}

template <CellState mover, CellState black>
constexpr bool moverIsBlack = BUILD_RULE == RULE_RENJU && mover == black;
template <CellState mover, CellState black>
constexpr bool moverIsWhite = BUILD_RULE == RULE_RENJU && mover != black;

// ---- Word forms ----------------------------------------------------------------------------

constexpr std::uint32_t WALK_DIRECTION_SHIFT = 12;

template <CellState mover>
constexpr std::uint32_t cellWord(CellIndex cell) {
    return cell | sideBitsOf(mover);
}
template <CellState mover>
constexpr std::uint32_t walkWord(CellIndex cell, unsigned direction) {
    return cell | sideBitsOf(mover) | direction << WALK_DIRECTION_SHIFT;
}
// A ThreatEntry of either list with the mover's side.
template <CellState mover>
constexpr std::uint32_t entryWord(ThreatEntry entry) {
    return (entry & ~MOVE_SIDE_MASK) | sideBitsOf(mover);
}

// Bits 25-26 and 27-30 of an entry word or a key-point word.
constexpr std::uint32_t kindBitsOf(std::uint32_t word) { return (word >> THREAT_KIND_SHIFT) & 3; }
constexpr std::uint32_t classOf(std::uint32_t word) { return (word >> THREAT_CLASS_SHIFT) & 0xF; }
// The four of a four-three (kind bits 2, class 7), and its three (kind bits 3, class 7).
constexpr bool isFourOfFourThree(std::uint32_t word) {
    return kindBitsOf(word) == KIND_FOUR && classOf(word) == CLASS_FOUR_THREE;
}
constexpr bool isThreeOfFourThree(std::uint32_t word) {
    return kindBitsOf(word) == KIND_THREE && classOf(word) == CLASS_FOUR_THREE;
}
// Five, four or overline: kind bits at most 2.
constexpr bool isFourLevel(ThreatEntry entry) { return kindBitsOf(entry) <= KIND_FOUR; }

constexpr bool isOpenThreeCode(PatternCode code) { return code == PATTERN_SPLIT_THREE || code == PATTERN_OPEN_THREE; }

// The cell `distance` steps along `direction` from `cell`. Off an edge the arithmetic
// borrows or carries into the other field and leaves an x or y of 20 or more, which
// isCellOnBoard rejects; at most five steps never wrap a field back onto the board.
constexpr CellIndex cellAlong(CellIndex cell, unsigned direction, int distance) {
    return static_cast<CellIndex>(static_cast<int>(cell) + distance * DIRECTION_STEP[direction]) & MOVE_CELL_MASK;
}

// ---- One side's threats --------------------------------------------------------------------

template <CellState side>
std::uint16_t keyMaskAt(const Board& board, CellIndex cell, unsigned direction) {
    return keyMaskOf(keyField(board.patternCache[cell][direction], patternSideOf(side)));
}

template <CellState side, typename Visit>
void forEachThreat(const Board& board, Visit visit) {
    const ThreatList& list = threatListOf<side>(board);
    for (std::uint64_t i = 0; i < list.count; ++i) visit(list.entries[i]);
}

// The cell carries a five, four or overline entry of the side's ThreatList.
template <CellState side>
bool isFourLevelThreatCell(const Board& board, CellIndex cell) {
    const ThreatList& list = threatListOf<side>(board);
    for (std::uint64_t i = 0; i < list.count; ++i) {
        if (threatCell(list.entries[i]) == cell && isFourLevel(list.entries[i])) return true;
    }
    return false;
}

// ---- Candidate cells -----------------------------------------------------------------------

// The empty cells of the candidate area, x ascending and y ascending within x.
template <typename Visit>
void forEachCandidateCell(const Board& board, Visit visit) {
    const CandidateRows& area = board.current->candidateRows;
    for (std::uint32_t x = 0; x < board.xBound; ++x) {
        for (std::uint32_t row = (area[x + CANDIDATE_ROW_OFFSET] >> CANDIDATE_ROW_OFFSET) & board.emptyRows[x];
             row != 0; row &= row - 1) {
            visit(cellIndexOf(x, static_cast<std::uint32_t>(__builtin_ctz(row))));
        }
    }
}

inline CellIndex centreCell(const Board& board) { return cellIndexOf(board.xBound / 2, board.yBound / 2); }

// The candidate cells as cell words; the centre alone on a board without moves.
template <CellState mover>
void appendCandidateCells(const Board& board, MoveListWriter& out) {
    if (board.moveCount == 0) {
        out.append(cellWord<mover>(centreCell(board)));
        return;
    }
    forEachCandidateCell(board, [&](CellIndex cell) { out.append(cellWord<mover>(cell)); });
}

// Black may not play there (only ever in the Renju build).
template <CellState mover>
bool isForbiddenFor(const Board& board, std::uint32_t word) {
    return classAt<mover>(board, moveCell(word)) == CLASS_FORBIDDEN;
}

template <CellState mover>
void dropForbiddenCells(const Board& board, MoveListWriter& out) {
    out.keepOnly([&](std::uint32_t word) { return !isForbiddenFor<mover>(board, word); });
}

// ---- Three defences (move_collectors_three.cpp) --------------------------------------------

// White's moves against the possible double three of `black` at the cell (Renju build).
template <CellState black>
void appendDefencesAgainstThree(const Board& board, CellIndex cell, MoveListWriter& out);

// ---- Colour forms --------------------------------------------------------------------------

enum class ColourForm { OWN_BLACK, OWN_WHITE, OPPONENT_WHITE, OPPONENT_BLACK };

inline ColourForm colourFormOf(const Board& board) {
    const bool engineBlack = board.blackSide == OWN_STONE_BITS;
    if (board.ownToMove) return engineBlack ? ColourForm::OWN_BLACK : ColourForm::OWN_WHITE;
    return engineBlack ? ColourForm::OPPONENT_WHITE : ColourForm::OPPONENT_BLACK;
}

}  // namespace tarvex::collectors
