/*
 * Computes a side's score byte in quarter points from the five spans through the centre and the
 * free room on either side, then rounds it to a byte.
 */
#include "tools/score_byte.h"

#include <algorithm>

namespace tarvex::generator {

std::uint8_t formulaScoreByte(const Window& window, std::uint8_t side, SideRule rule) {
    const bool exactlyFive = needsExactlyFive(rule);
    const std::uint8_t other = side == OWN ? OPPONENT : OWN;
    const std::uint8_t centre = window[CENTRE];
    if (centre == other || centre == WALL) return exactlyFive ? BLOCKED_CENTRE_EXACTLY_FIVE : BLOCKED_CENTRE_FIVE_OR_MORE;

    const auto blocks = [&](int cell) { return cell != CENTRE && (window[cell] == other || window[cell] == WALL); };
    const auto isStone = [&](int cell) { return cell == CENTRE || window[cell] == side; };
    const int* spanValue = exactlyFive ? SPAN_VALUE_EXACTLY_FIVE : SPAN_VALUE_FIVE_OR_MORE;

    int points = SCORE_BASE;
    for (int first = CENTRE - 4; first <= CENTRE; ++first) {
        int stones = 0;
        int otherStones = 0;
        bool blocked = false;
        bool wall = false;
        for (int cell = first; cell < first + 5; ++cell) {
            stones += isStone(cell);
            otherStones += window[cell] == other;
            blocked |= blocks(cell);
            wall |= window[cell] == WALL;
        }
        // A stone of the side just outside the span would make six when the span is filled.
        const bool spoiledByNeighbour = exactlyFive && (isStone(first - 1) || isStone(first + 5));
        // Because stones counts the centre, it is always 1 to 5 and indexes spanValue within
        // bounds.
        if (!blocked && !spoiledByNeighbour) points += spanValue[stones - 1];
        // Only the centre belongs to the side here, so a stone there spoils the span for the other
        // side; spans with a wall are left out.
        if (stones == 1 && !wall) points += BLOCK_VALUE[otherStones];
    }

    const int reach = exactlyFive ? 5 : 4;
    for (int cell = CENTRE - 1; cell >= CENTRE - reach && !blocks(cell); --cell) points += ROOM_VALUE;
    for (int cell = CENTRE + 1; cell <= CENTRE + reach && !blocks(cell); ++cell) points += ROOM_VALUE;

    // For example, an empty five-or-more window gives -27 + 5·80 + 5·31 + 8·4 = 560 quarter
    // points, and (560 + 2) / 4 = 140; the clamp keeps the byte within 0..255.
    return static_cast<std::uint8_t>((std::clamp(points, 0, 4 * 255) + 2) / 4);
}

}  // namespace tarvex::generator
