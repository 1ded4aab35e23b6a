/*
 * Computes one RefreshMaskTable entry by walking each 5-cell span that holds or touches the centre
 * and collecting the empty cells of the spans the rule selects.
 */
#include "tools/refresh_mask.h"

namespace tarvex::generator {

std::uint16_t refreshMaskOf(const Window& window, int half) {
    const std::uint8_t side = window[CENTRE];
    if (side != OWN && side != OPPONENT) return 0;
    const std::uint8_t other = side == OWN ? OPPONENT : OWN;

    std::uint16_t mask = 0;
    for (int first = CENTRE - 5; first <= CENTRE + 1; ++first) {
        // With half 4 only the five spans through the centre fit; the two touching spans need half
        // 5.
        if (first < CENTRE - half || first + 4 > CENTRE + half) continue;  // span leaves the window
        int sideStones = 0;  // the centre not counted
        int otherStones = 0;
        bool wall = false;
        std::uint16_t empty = 0;
        for (int cell = first; cell < first + 5; ++cell) {
            if (cell == CENTRE) continue;
            sideStones += window[cell] == side;
            otherStones += window[cell] == other;
            wall |= window[cell] == WALL;
            if (window[cell] == EMPTY) empty |= 1u << (cell - (CENTRE - half));
        }
        if (wall) continue;
        // The +1 counts the centre. For example, with half 5, the centre and +2 own and the rest
        // empty, the spans starting at -2, -1, 0 and +1 qualify, giving offsets -2, -1, +1, +3, +4
        // and +5.
        if ((otherStones == 0 && sideStones + 1 >= 2) || (sideStones == 0 && otherStones >= 2)) mask |= empty;
    }
    return mask;
}

}  // namespace tarvex::generator
