// Below the alpha-beta search's depth. A quiet move (its mover's class at most
// CLASS_OPEN_THREE) ends in a leaf value: the static score corrected by the hash table
// and by the threat outcome. A move of CLASS_FOUR or more leads to the tactic search
// over the forced replies, where every further move of class 4 or more is followed again
// and every other one ends in a leaf value; so sequences of fours are played out to the
// end while quiet moves never are.
//
// `depth` is 0 where the alpha-beta search enters and one less per tactic ply; it is
// only the stored depth of the hash entries, and nothing limits the recursion by it.
// Every function leaves the Board as it found it but for its node count, and writes the
// hash table. None polls the limits or reads the stop flag.
#pragma once

#include <cstdint>

#include "core/board/board.h"
#include "core/search/search_frame.h"

namespace tarvex {

// Fail-soft value of the node for a null window below `beta`.
std::int32_t leafValueNonPv(Board& board, SearchFrame* frame, std::int32_t beta, std::int32_t depth);
// The same without the hash cutoff; sets the frame's principal line to empty.
std::int32_t leafValuePv(Board& board, SearchFrame* frame, std::int32_t beta, std::int32_t depth);

// Fail-soft value over the forced replies; beta = alpha + 1.
std::int32_t tacticSearchNonPv(Board& board, SearchFrame* frame, std::int32_t alpha, std::int32_t beta,
                               std::int32_t depth);
// The same on the principal line; writes the frame's principal line.
std::int32_t tacticSearchPv(Board& board, SearchFrame* frame, std::int32_t alpha, std::int32_t beta,
                            std::int32_t depth);

}  // namespace tarvex
