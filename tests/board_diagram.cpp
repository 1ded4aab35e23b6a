/*
 * Builds a Board from text rows for tests. It sizes the Board, selects the black side, then walks
 * the rows twice: the first pass plays every '#' as a wall, and the second plays 'X' and 'O' as
 * stones of the black and white sides and records each lower-case letter's cell. Walls are
 * therefore on the board before any stone is placed.
 */
#include "tests/board_diagram.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace tarvex::testing {

BoardDiagram boardOfDiagram(std::initializer_list<const char*> rows, std::uint32_t blackSide, std::uint32_t firstRow,
                            std::uint32_t xBound, std::uint32_t yBound) {
    BoardDiagram diagram;
    diagram.board = std::make_unique<Board>(xBound, yBound);
    Board& board = *diagram.board;
    board.selectBlackSide(blackSide);
    const std::uint32_t whiteSide = blackSide == OWN_STONE_BITS ? OPPONENT_STONE_BITS : OWN_STONE_BITS;

    for (const char wanted : {'#', 'S'}) {
        std::uint32_t y = firstRow;
        for (const char* row : rows) {
            // The size check runs as each row is reached, so rows before an oversized one may
            // already have been played when it throws.
            if (std::strlen(row) > xBound || y >= yBound) throw std::invalid_argument("diagram larger than the board");
            for (std::uint32_t x = 0; row[x] != '\0'; ++x) {
                const char c = row[x];
                const CellIndex cell = cellIndexOf(x, y);
                if (wanted == '#') {
                    if (c == '#') board.playMove(cell | WALL_BITS);
                } else if (c == 'X') {
                    board.playMove(cell | blackSide);
                } else if (c == 'O') {
                    board.playMove(cell | whiteSide);
                } else if (c >= 'a' && c <= 'z') {
                    diagram.marks[c] = cell;
                } else if (c != '.' && c != '#') {
                    throw std::invalid_argument(std::string("unknown diagram character ") + c);
                }
            }
            ++y;
        }
    }
    return diagram;
}

}  // namespace tarvex::testing
