// Windows as the table generator sees them: eleven cells indexed by offset + 5, so that
// one layout serves the 9-cell free-style window (offsets -5 and +5 held as walls) and
// the 11-cell window of the other builds.
#pragma once

#include <array>
#include <cstdint>

namespace tarvex::generator {

constexpr int MAX_WINDOW_LENGTH = 11;
constexpr int CENTRE = 5;  // cell of offset 0

constexpr int cellOfOffset(int offset) { return offset + CENTRE; }

// Cell states as they stand in a line word.
enum CellState : std::uint8_t {
    EMPTY = 0,
    OWN = 1,
    OPPONENT = 2,
    WALL = 3,
};

// A window of cell states.
using Window = std::array<std::uint8_t, MAX_WINDOW_LENGTH>;

// The window of a table index: cell j of a window of 2 * half + 1 cells sits at offset
// j - half. Cells beyond a 9-cell window are walls.
inline Window windowOfIndex(std::uint32_t index, int half) {
    Window window;
    window.fill(WALL);
    for (int j = 0; j < 2 * half + 1; ++j) window[CENTRE - half + j] = (index >> (2 * j)) & 3;
    return window;
}

inline std::uint32_t indexOfWindow(const Window& window, int half) {
    std::uint32_t index = 0;
    for (int j = 0; j < 2 * half + 1; ++j) index |= std::uint32_t{window[CENTRE - half + j]} << (2 * j);
    return index;
}

// The window reduced for one side: its stones, and everything else that is not empty.
enum ReducedCell : std::uint8_t {
    CELL_E = 0,  // empty
    CELL_S = 1,  // a stone of the side
    CELL_B = 2,  // blocked: the other side's stone or a wall
};
using ReducedWindow = std::array<std::uint8_t, MAX_WINDOW_LENGTH>;

inline ReducedWindow reduceForSide(const Window& window, std::uint8_t side) {
    ReducedWindow reduced;
    for (int i = 0; i < MAX_WINDOW_LENGTH; ++i)
        reduced[i] = window[i] == EMPTY ? CELL_E : window[i] == side ? CELL_S : CELL_B;
    return reduced;
}

}  // namespace tarvex::generator
