// Swap2 opening play: the built-in openings, the thresholds that decide between taking
// black ("SWAP"), playing a move and proposing two balancing stones, and the pieces of
// the balancing search that need no running engine. The handler itself is
// FrontEnd::handleSwap2Board (swap2.cpp, swap2_balancing.cpp).
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "common/random.h"
#include "core/board/board.h"
#include "core/search/root_candidates.h"

namespace tarvex {

// Stones in GUI notation: a letter for y (a = 0), then one or two digits g for
// x = xBound - g. The same openings serve every rule build.
inline constexpr std::string_view Swap2OpeningTable[] = {"h1h15i1", "g3h3i3", "h8h5h3", "n8o5n2", "h15i14i9"};
constexpr std::uint32_t SWAP2_OPENING_COUNT = 5;
constexpr std::uint32_t SWAP2_OPENING_STONES = 3;

// Search scores are the engine's (4 units to a displayed point).
constexpr std::int32_t SWAP2_SWAP_BELOW = -420;     // three stones: worse than this, take black
constexpr std::int32_t SWAP2_PLAY_ABOVE = 780;      // three stones: better than this, just play
constexpr std::int32_t SWAP2_BALANCE_SCORE = 180;   // the balancing target; five stones: below it, take black
constexpr std::int32_t SWAP2_BALANCE_ATTEMPTS = 2;  // fourth stones tried
constexpr std::uint32_t SWAP2_MAX_DRAWS = 10'000;   // the last draw of a step is taken untested
constexpr std::int32_t SWAP2_FIRST_DEPTH = 6;
constexpr std::int32_t SWAP2_WINDOW_SPAN = 4000;  // a pass keeps the target +- span / depth
constexpr std::int32_t SWAP2_ABORT_LOW = 140;     // the best kept move is below this: give up
constexpr std::int32_t SWAP2_ABORT_HIGH = 220;    // the worst kept move is above this: give up
// Of the answer's time, the first search of three stones takes at most this part, so
// that the balancing search can still begin before half of it has passed.
constexpr std::int32_t SWAP2_FIRST_SEARCH_SHARE = 4;

// The score and the move of a silent search in one value that compares like the score.
constexpr std::int64_t packSearchResult(std::int32_t score, MoveCode move) {
    // Shifted as an unsigned value: a negative score shifted left is not portable.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(static_cast<std::uint32_t>(score)) << 32 | move);
}
constexpr std::int32_t scoreOfResult(std::int64_t result) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(result) >> 32));
}
constexpr MoveCode moveOfResult(std::int64_t result) { return static_cast<MoveCode>(result); }

enum class Swap2Choice { SWAP, PLAY, BALANCE };

// Three stones: take black, play the searched move, or balance the opening.
constexpr Swap2Choice choiceForThreeStones(std::int32_t score) {
    if (score < SWAP2_SWAP_BELOW) return Swap2Choice::SWAP;
    if (score > SWAP2_PLAY_ABOVE) return Swap2Choice::PLAY;
    return Swap2Choice::BALANCE;
}

// Five stones, and three stones once balancing has failed: take black or play.
constexpr Swap2Choice choiceWithoutBalancing(std::int32_t score) {
    return score < SWAP2_BALANCE_SCORE ? Swap2Choice::SWAP : Swap2Choice::PLAY;
}

// The stones of an opening text in order, up to the first character that is not a
// letter or the first stone off a board of these bounds.
std::vector<CellIndex> readOpeningStones(std::string_view text, std::uint32_t xBound, std::uint32_t yBound);

// The three stones to propose for the random value `value`: the opening it picks when
// all of it lies on empty cells of the board, else the next such opening in table
// order, else the empty cells nearest the centre. Fewer only on a nearly full board.
std::vector<CellIndex> chooseOpening(const Board& board, std::uint32_t value);

// Chebyshev distance between two cells.
std::uint32_t cellDistance(CellIndex a, CellIndex b);

// Where the three opening stones lie, for the test of a drawn fourth stone.
struct OpeningLayout {
    bool known = false;  // false: fewer than three stones were placed; every cell passes
    CellIndex first = 0, second = 0, third = 0, centre = 0;
    std::uint32_t centreReach = 0;    // the farthest stone from the centre
    std::uint32_t firstToThird = 0;   // the two black stones
    std::uint32_t firstToSecond = 0;
    std::uint32_t thirdToSecond = 0;
    std::uint32_t halfSpan = 0;       // (farthest of the black stones from the white + 1) / 2
};

// The layout of the first three stones of `placed` on a board of these bounds.
OpeningLayout describeOpening(const std::vector<CellIndex>& placed, std::uint32_t xBound, std::uint32_t yBound);

// Whether a fourth stone on `cell` fits the layout: near the stones and not lopsided.
bool fitsLayout(const OpeningLayout& layout, CellIndex cell);

using CellSet = std::bitset<BOARD_STRIDE * BOARD_STRIDE>;

// A cell for the engine's fourth stone: an empty cell of the board's candidate area
// that is not in `tried` and, in Renju while the opponent plays black, not forbidden
// for the opponent. Draws such cells until one fits the layout, the last of
// SWAP2_MAX_DRAWS whatever it is. Nothing when no such cell exists.
std::optional<CellIndex> drawBalancingCell(const Board& board, const OpeningLayout& layout, const CellSet& tried,
                                           RandomGenerator& generator = randomGenerator);

// True when the candidate's score lies outside [low, high].
inline bool isOutsideWindow(std::int32_t low, std::int32_t high, const RootCandidate& candidate) {
    return candidate.score > high || candidate.score < low;
}

// The first move of the candidate whose score is nearest the balancing target, the
// first in list order on a tie; 0 for an empty list.
MoveCode mostBalancedMove(const RootCandidateList& candidates);

}  // namespace tarvex
