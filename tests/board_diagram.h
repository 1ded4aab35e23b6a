// Boards set up from text for tests: one string per row y (from `firstRow` on), one
// character per x.
//   'X' a black stone, 'O' a white stone, '#' a wall, '.' an empty cell, and a lower-case
//   letter an empty cell the test names.
// Black is the side given (OWN_STONE_BITS: the engine plays black), and the stones are
// played through Board::playMove, walls first, then row by row.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>

#include "core/board/board.h"

namespace tarvex::testing {

struct BoardDiagram {
    std::unique_ptr<Board> board;
    std::map<char, CellIndex> marks;

    CellIndex cell(char mark) const { return marks.at(mark); }
};

// Both colour forms: the engine plays black, then the opponent does.
constexpr std::uint32_t BLACK_SIDES[] = {OWN_STONE_BITS, OPPONENT_STONE_BITS};

// The stone bits of the side that plays white.
constexpr std::uint32_t whiteOf(std::uint32_t blackSide) {
    return blackSide == OWN_STONE_BITS ? OPPONENT_STONE_BITS : OWN_STONE_BITS;
}

BoardDiagram boardOfDiagram(std::initializer_list<const char*> rows, std::uint32_t blackSide,
                            std::uint32_t firstRow = 0, std::uint32_t xBound = 15, std::uint32_t yBound = 15);

}  // namespace tarvex::testing
