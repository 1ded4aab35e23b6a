// The score byte of one side of a window: what a stone of that side at the centre is
// worth on this line, for the positional score.
//
// It is counted in quarter points over the 5-cell spans through the centre and then
// rounded to a byte (0..255):
//   SCORE_BASE
//   + for each span the side could still fill (no blocked cell; for an exactly-five
//     side also no own stone just outside it), SPAN_VALUE by the stones it holds with
//     the centre;
//   + for each span the other side could still fill (no stone of this side besides the
//     centre, no wall), BLOCK_VALUE by the other side's stones in it: the stone spoils it;
//   + ROOM_VALUE for each cell the side can reach from the centre on the line without
//     passing a blocked cell (offsets -4..+4 for five-or-more, -5..+5 for exactly five).
// The centre counts as the side's stone whether it is empty or holds one, so the byte
// does not change when the stone is placed. A blocked centre scores BLOCKED_CENTRE,
// whatever blocks it. A window coded 5, 6 or 7 for the side scores 0: the stone is
// worthless or forbidden there.
#pragma once

#include <cstdint>

#include "tools/pattern_window.h"
#include "tools/side_rule.h"

namespace tarvex::generator {

constexpr int SCORE_BASE = -27;
constexpr int ROOM_VALUE = 4;
// By stones in the span, 1 to 5. A five-or-more side gains with every stone; for an
// exactly-five side crowded spans are soon spoiled, so stones add less.
constexpr int SPAN_VALUE_FIVE_OR_MORE[5] = {80, 91, 95, 100, 110};
constexpr int SPAN_VALUE_EXACTLY_FIVE[5] = {80, 88, 90, 93, 96};
// By the other side's stones in the span, 0 to 4.
constexpr int BLOCK_VALUE[5] = {31, 60, 90, 130, 180};
constexpr std::uint8_t BLOCKED_CENTRE_FIVE_OR_MORE = 30;
constexpr std::uint8_t BLOCKED_CENTRE_EXACTLY_FIVE = 32;

// Score byte of `side` (OWN or OPPONENT) before the zero rule for codes 5, 6 and 7,
// which needs the side's PatternCode and is applied by the table generator.
std::uint8_t formulaScoreByte(const Window& window, std::uint8_t side, SideRule rule);

}  // namespace tarvex::generator
