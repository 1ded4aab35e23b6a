// The forced result of a position seen from its threats alone (Board::threatOutcomeForOwn
// and Board::threatOutcomeForOpponent), and the Renju forbidden-trap tests: a cell black
// may not play at which white can make a four, so that white threatens a five black
// cannot block.
//
// An outcome is a signed distance in plies from the mover's view: positive a win,
// negative a loss, 0 nothing forced. Values verified by play are the reply's value,
// negated and moved one ply further from zero.
#pragma once

#include <cstdint>

#include "core/board/board.h"

namespace tarvex {

constexpr std::int32_t OUTCOME_NONE = 0;               // nothing forced, or a block holds
constexpr std::int32_t OUTCOME_FIVE_ON_BOARD = 1;      // the mover already has a five
constexpr std::int32_t OUTCOME_LOST_ON_BOARD = -1;     // the other side already has one
constexpr std::int32_t OUTCOME_FIVE_NEXT = 2;          // the mover's next stone makes five
constexpr std::int32_t OUTCOME_FIVE_UNSTOPPABLE = -3;  // two five points, or one black may not block
constexpr std::int32_t OUTCOME_STRAIGHT_FOUR = 4;      // a straight four, or white springs a trap
constexpr std::int32_t OUTCOME_STRAIGHT_FOURS_HOLD = -5;  // every block of two straight-four cells loses
constexpr std::int32_t OUTCOME_UNVERIFIED_WIN = 6;     // a double three or a four-three, not played out

// The value of the position before a stone, from the value `reply` of the position after
// it seen by the other side: negated and one ply further from zero; 0 stays 0.
constexpr std::int32_t outcomeBeforeReply(std::int32_t reply) {
    return reply > 0 ? -reply - 1 : reply < 0 ? -reply + 1 : 0;
}

// Renju, loose form, with the engine as white: the first entry of [first, last) (a range
// of the opponent's ThreatList) whose cell is forbidden for black and lets the engine make
// a four in some Direction, or `last`. The caller checks that black has a forbidden cell
// and that the engine has a four-level class. Always `last` outside the Renju build.
const ThreatEntry* findOwnForbiddenTrap(const ThreatEntry* first, const ThreatEntry* last, const Board& board);

}  // namespace tarvex
