// One side's view of a Board's current position: its class counters, four-level flag,
// ThreatList, class bytes and cached codes, chosen at compile time by the side's stone,
// so that colour code is written once as a template over the sides.
#pragma once

#include <cstdint>

#include "core/board/board.h"
#include "core/board/combination_table.h"
#include "core/board/pattern_entry.h"

namespace tarvex {

constexpr std::uint32_t sideBitsOf(CellState stone) { return stone << MOVE_SIDE_SHIFT; }

template <CellState side>
const std::int16_t* classCountsOf(const Board& board) {
    return side == OWN_STONE ? board.current->ownClassCount : board.current->opponentClassCount;
}

template <CellState side>
std::int32_t classCount(const Board& board, CellClass cellClass) {
    return classCountsOf<side>(board)[cellClass];
}

// Set while the side has a cell of class 4, 5, 7, 8 or 9.
template <CellState side>
bool hasFourLevel(const Board& board) {
    return (side == OWN_STONE ? board.current->ownHasFour : board.current->opponentHasFour) != 0;
}

template <CellState side>
const ThreatList& threatListOf(const Board& board) {
    return side == OWN_STONE ? board.current->ownThreats : board.current->opponentThreats;
}

// The side's CellClass of a cell (low byte of the pair for the engine, high byte for the opponent).
template <CellState side>
std::uint32_t classAt(const Board& board, CellIndex cell) {
    return side == OWN_STONE ? board.cellClasses[cell] & 0xFF : board.cellClasses[cell] >> 8;
}

// The present CellClass of a threat entry's cell for `side`, whose list holds the entry.
template <CellState side>
std::uint32_t threatClassOf(const Board& board, ThreatEntry entry) {
    return classAt<side>(board, threatCell(entry));
}

// The entry of `side`'s list with its class in bits 27-30, as a collected word carries it.
template <CellState side>
std::uint32_t withThreatClass(const Board& board, ThreatEntry entry) {
    return entry | threatClassOf<side>(board, entry) << THREAT_CLASS_SHIFT;
}

template <CellState side>
PatternCode codeAt(const Board& board, CellIndex cell, unsigned direction) {
    return patternCode(board.patternCache[cell][direction], patternSideOf(side));
}

// Renju: whether a stone of `side` there makes a double four, on one line or on two.
template <CellState side>
bool isDoubleFourPoint(const Board& board, CellIndex cell) {
    unsigned fourLines = 0;
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        const PatternCode code = codeAt<side>(board, cell, d);
        if (code == PATTERN_DOUBLE_FOUR_LINE) return true;
        fourLines += code == PATTERN_FOUR || code == PATTERN_FOUR_PLUS || code == PATTERN_OPEN_FOUR;
    }
    return fourLines >= 2;
}

// The ThreatKind read by its two low bits: KIND_FOUR reads 2, KIND_THREE 3, and
// KIND_NONE reads as KIND_FIVE.
template <CellState side>
std::uint32_t kindBitsAt(const Board& board, CellIndex cell, unsigned direction) {
    return (keyField(board.patternCache[cell][direction], patternSideOf(side)) >> KEY_KIND_SHIFT) & 3;
}

template <CellState side>
bool isFourKindAt(const Board& board, CellIndex cell, unsigned direction) {
    return kindBitsAt<side>(board, cell, direction) == KIND_FOUR;
}

// Black has a cell it may not play (only ever in the Renju build).
inline bool anyForbiddenCell(const Board& board) {
    return classCount<OWN_STONE>(board, CLASS_FORBIDDEN) + classCount<OPPONENT_STONE>(board, CLASS_FORBIDDEN) > 0;
}

inline bool isCellOnBoard(const Board& board, CellIndex cell) { return board.isOnBoard(cellX(cell), cellY(cell)); }

}  // namespace tarvex
