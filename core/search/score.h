// Search scores: 32-bit, from the side to move's point of view.
#pragma once

#include <cstdint>

namespace tarvex {

// A won game scores WIN_SCORE less the plies to it; a lost one its negation.
constexpr std::int32_t WIN_SCORE = 32000;
// Beyond every score: the widest window bound, and the mark of a root move not yet scored.
constexpr std::int32_t SCORE_LIMIT = 32001;
// No score at all.
constexpr std::int32_t NO_SCORE = 32002;
// Values at or beyond plus or minus PROVEN_SCORE are proven wins and losses.
constexpr std::int32_t PROVEN_SCORE = 31600;

}  // namespace tarvex
