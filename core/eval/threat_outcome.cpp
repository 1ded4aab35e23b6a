// The threat outcome, the must-defend test and the Renju forbidden-trap tests. All read
// the class counters, four-level flags and ThreatLists the placements keep; only the
// threat outcome plays stones, and only on the few cells the counters point to.
//
// Each is written once over the side to move (mover) and the side that plays black;
// black matters only in the Renju build, where the named forms pick the instance by
// Board::blackSide, and the other builds use the one black side throughout.
#include "core/eval/threat_outcome.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/board/board_sides.h"
#include "core/board/key_points.h"

namespace tarvex {
namespace {

constexpr bool IS_RENJU = BUILD_RULE == RULE_RENJU;

// Renju: the first entry of black's range whose cell is forbidden for black and where
// white makes a four. The strict form also wants black to make nothing above a double
// four on that line there, so that the four white makes leaves black no counter on it.
template <CellState white, bool strict>
const ThreatEntry* findForbiddenTrap(const ThreatEntry* first, const ThreatEntry* last, const Board& board) {
    for (; first != last; ++first) {
        if (threatClassOf<otherStone(white)>(board, *first) != CLASS_FORBIDDEN) continue;
        const CellIndex cell = threatCell(*first);
        for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
            if (!isFourKindAt<white>(board, cell, d)) continue;
            if (!strict || codeAt<otherStone(white)>(board, cell, d) <= PATTERN_DOUBLE_FOUR_LINE) return first;
        }
    }
    return last;
}

// The trap tests with their preconditions: black has a forbidden cell and white a
// four-level class (a four it can make at all).
template <CellState white, bool strict>
bool hasForbiddenTrap(const Board& board) {
    if (!anyForbiddenCell(board) || !hasFourLevel<white>(board)) return false;
    const ThreatList& blackThreats = threatListOf<otherStone(white)>(board);
    const ThreatEntry* end = blackThreats.entries + blackThreats.count;
    return findForbiddenTrap<white, strict>(blackThreats.entries, end, board) != end;
}

template <CellState mover, CellState black>
std::int32_t threatOutcomeOf(Board& board);

// Plays the mover's stone on the cell, asks the other side, takes the stone back.
template <CellState mover, CellState black>
std::int32_t replyAfterStone(Board& board, CellIndex cell) {
    const MoveCode move = moveOf(cell, mover);
    board.playMove(move);
    const std::int32_t reply = threatOutcomeOf<otherStone(mover), black>(board);
    board.retractMove(move);
    return reply;
}

// A cell where the mover can block the other side's straight four: the other side's
// straight-four cells and, when the other side is Renju black, its double-four cells.
template <CellState mover, CellState black>
bool isStraightFourBlock(const Board& board, ThreatEntry entry) {
    constexpr CellState other = otherStone(mover);
    if (threatClassOf<other>(board, entry) == CLASS_OPEN_FOUR) return true;
    if constexpr (IS_RENJU && other == black) {
        return threatClassOf<other>(board, entry) == CLASS_FORBIDDEN &&
               isDoubleFourPoint<other>(board, threatCell(entry));
    }
    return false;
}

// A four-three of the mover is met by a counter when one of its four's five points is a
// cell where the other side has a five, four or dead-level threat: blocking there is
// itself a threat. Renju with the mover white: not on a cell black may not play.
template <CellState mover, CellState black>
bool fourThreeMeetsCounter(const Board& board) {
    constexpr CellState other = otherStone(mover);
    const ThreatList& moverThreats = threatListOf<mover>(board);
    const ThreatList& otherThreats = threatListOf<other>(board);
    for (std::uint64_t i = 0; i < moverThreats.count; ++i) {
        const ThreatEntry entry = moverThreats.entries[i];
        if (threatClassOf<mover>(board, entry) != CLASS_FOUR_THREE || threatKind(entry) != KIND_FOUR) continue;
        std::uint32_t fivePoints[MAX_KEY_POINTS];
        const std::uint32_t* end = expandKeyPointsPlain(entry, fivePoints);
        for (const std::uint32_t* point = fivePoints; point != end; ++point) {
            const CellIndex cell = moveCell(*point);
            if (!isCellOnBoard(board, cell)) continue;
            if constexpr (IS_RENJU && mover != black) {
                if (classAt<other>(board, cell) == CLASS_FORBIDDEN) continue;
            }
            for (std::uint64_t j = 0; j < otherThreats.count; ++j) {
                const ThreatEntry counter = otherThreats.entries[j];
                if (threatCell(counter) == cell && threatKind(counter) != KIND_THREE) return true;
            }
        }
    }
    return false;
}

template <CellState mover, CellState black>
std::int32_t threatOutcomeOf(Board& board) {
    constexpr CellState other = otherStone(mover);
    constexpr bool moverIsBlack = IS_RENJU && mover == black;
    constexpr bool moverIsWhite = IS_RENJU && mover != black;

    if (classCount<mover>(board, CLASS_FIVE_MADE) > 0) return OUTCOME_FIVE_ON_BOARD;
    if (classCount<other>(board, CLASS_FIVE_MADE) > 0) return OUTCOME_LOST_ON_BOARD;
    if (classCount<mover>(board, CLASS_FIVE) > 0) return OUTCOME_FIVE_NEXT;
    const std::int32_t otherFivePoints = classCount<other>(board, CLASS_FIVE);
    if (otherFivePoints > 1) return OUTCOME_FIVE_UNSTOPPABLE;

    // Every nested question stands one stone higher on the Board's ply stack. Where no
    // state is left for that stone, the question is not asked and nothing forced is
    // claimed.
    const bool canPlay = board.hasFreePlyState();

    if (otherFivePoints == 1) {
        const ThreatList& otherThreats = threatListOf<other>(board);
        for (std::uint64_t i = 0; i < otherThreats.count; ++i) {
            const ThreatEntry entry = otherThreats.entries[i];
            if (threatClassOf<other>(board, entry) != CLASS_FIVE || threatKind(entry) != KIND_FIVE) continue;
            const CellIndex block = threatCell(entry);
            if (moverIsBlack && classAt<mover>(board, block) == CLASS_FORBIDDEN) return OUTCOME_FIVE_UNSTOPPABLE;
            if (!canPlay) return OUTCOME_NONE;
            return outcomeBeforeReply(replyAfterStone<mover, black>(board, block));
        }
    }

    if (classCount<mover>(board, CLASS_OPEN_FOUR) > 0) return OUTCOME_STRAIGHT_FOUR;
    if constexpr (moverIsWhite) {
        if (hasForbiddenTrap<mover, true>(board)) return OUTCOME_STRAIGHT_FOUR;
    }

    if (!hasFourLevel<mover>(board)) {
        const std::int32_t otherStraightFourCells = classCount<other>(board, CLASS_OPEN_FOUR);
        const ThreatList& otherThreats = threatListOf<other>(board);
        if (otherStraightFourCells > 1) {
            if (!canPlay) return OUTCOME_NONE;
            std::int32_t result = OUTCOME_STRAIGHT_FOURS_HOLD;
            for (std::uint64_t i = 0; i < otherThreats.count; ++i) {
                const ThreatEntry entry = otherThreats.entries[i];
                if (!isStraightFourBlock<mover, black>(board, entry)) continue;
                const std::int32_t reply = replyAfterStone<mover, black>(board, threatCell(entry));
                if (reply <= 0) return OUTCOME_NONE;
                result = std::min(result, -reply - 1);
            }
            return result;
        }
        // Black with forbidden cells of its own may find the block of a single
        // straight-four cell taken from it; a block that holds settles the position.
        if constexpr (moverIsBlack) {
            if (otherStraightFourCells == 1 && classCount<mover>(board, CLASS_FORBIDDEN) > 0 && canPlay) {
                for (std::uint64_t i = 0; i < otherThreats.count; ++i) {
                    const ThreatEntry entry = otherThreats.entries[i];
                    if (threatClassOf<other>(board, entry) != CLASS_OPEN_FOUR) continue;
                    if (replyAfterStone<mover, black>(board, threatCell(entry)) <= 0) return OUTCOME_NONE;
                }
            }
        }
    }

    if (classCount<mover>(board, CLASS_FOUR_THREE) > 0) {
        if (hasFourLevel<other>(board) && fourThreeMeetsCounter<mover, black>(board)) return OUTCOME_NONE;
        if constexpr (IS_RENJU) {
            // Renju's four-threes hang on whether the threes are real after the block:
            // play them out.
            const ThreatList& moverThreats = threatListOf<mover>(board);
            for (std::uint64_t i = 0; canPlay && i < moverThreats.count; ++i) {
                const ThreatEntry entry = moverThreats.entries[i];
                if (threatClassOf<mover>(board, entry) != CLASS_FOUR_THREE || threatKind(entry) == KIND_THREE)
                    continue;
                const std::int32_t reply = replyAfterStone<mover, black>(board, threatCell(entry));
                if (reply < 0) return outcomeBeforeReply(reply);
            }
        } else {
            return OUTCOME_UNVERIFIED_WIN;
        }
    }

    if (classCount<mover>(board, CLASS_DOUBLE_THREE) > 0 && !hasFourLevel<other>(board)) return OUTCOME_UNVERIFIED_WIN;
    return OUTCOME_NONE;
}

// Strong classes 7 to 10 (four-three, straight four, five point, five on the board) as
// bits 0 to 3, the higher class in the higher bit.
template <CellState side>
std::uint32_t strongClassMask(const Board& board) {
    const std::int16_t* counts = classCountsOf<side>(board);
    static_assert(CLASS_FIVE_MADE == CLASS_FOUR_THREE + 3);
#if defined(__SSE2__)
    // The four counters side by side, compared at once: the must-defend test asks for
    // both sides at nearly every node.
    const __m128i four = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(counts + CLASS_FOUR_THREE));
    const __m128i held = _mm_cmpgt_epi16(four, _mm_setzero_si128());
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(held, held))) & 0xF;
#else
    std::uint32_t mask = 0;
    for (unsigned k = CLASS_FOUR_THREE; k <= CLASS_FIVE_MADE; ++k)
        mask |= std::uint32_t{counts[k] > 0} << (k - CLASS_FOUR_THREE);
    return mask;
#endif
}

template <CellState mover, CellState black>
bool mustDefendOf(const Board& board) {
    constexpr CellState other = otherStone(mover);
    const std::uint32_t moverStrong = strongClassMask<mover>(board);
    const std::uint32_t otherStrong = strongClassMask<other>(board);
    // The mover holds the highest strong class on the board (one both hold counts as its).
    if (moverStrong != 0 && std::bit_width(moverStrong) >= std::bit_width(otherStrong)) return false;
    if (otherStrong != 0) return true;

    const bool moverDoubleThree = classCount<mover>(board, CLASS_DOUBLE_THREE) > 0;
    if (moverDoubleThree && !hasFourLevel<other>(board)) return false;
    // White that can spring a trap on black's forbidden cells need not answer threes.
    if constexpr (IS_RENJU && mover != black) {
        if (hasForbiddenTrap<mover, false>(board)) return false;
    }
    if (classCount<other>(board, CLASS_DOUBLE_THREE) > 0 && !hasFourLevel<mover>(board) && !moverDoubleThree)
        return true;
    if constexpr (IS_RENJU && mover == black) return hasForbiddenTrap<other, false>(board);
    return false;
}

}  // namespace

std::int32_t Board::threatOutcomeForOwn() {
    if constexpr (IS_RENJU) {
        if (blackSide == OPPONENT_STONE_BITS) return threatOutcomeOf<OWN_STONE, OPPONENT_STONE>(*this);
    }
    return threatOutcomeOf<OWN_STONE, OWN_STONE>(*this);
}

std::int32_t Board::threatOutcomeForOpponent() {
    if constexpr (IS_RENJU) {
        if (blackSide == OPPONENT_STONE_BITS) return threatOutcomeOf<OPPONENT_STONE, OPPONENT_STONE>(*this);
    }
    return threatOutcomeOf<OPPONENT_STONE, OWN_STONE>(*this);
}

bool Board::mustDefend() const {
    if constexpr (IS_RENJU) {
        if (blackSide == OPPONENT_STONE_BITS)
            return ownToMove ? mustDefendOf<OWN_STONE, OPPONENT_STONE>(*this)
                             : mustDefendOf<OPPONENT_STONE, OPPONENT_STONE>(*this);
    }
    return ownToMove ? mustDefendOf<OWN_STONE, OWN_STONE>(*this) : mustDefendOf<OPPONENT_STONE, OWN_STONE>(*this);
}

bool Board::hasOwnForbiddenTrap() const { return hasForbiddenTrap<OWN_STONE, true>(*this); }

bool Board::hasOpponentForbiddenTrap() const { return hasForbiddenTrap<OPPONENT_STONE, true>(*this); }

bool Board::hasOpponentForbiddenTrapLoose() const { return hasForbiddenTrap<OPPONENT_STONE, false>(*this); }

const ThreatEntry* findOwnForbiddenTrap(const ThreatEntry* first, const ThreatEntry* last, const Board& board) {
    return findForbiddenTrap<OWN_STONE, false>(first, last, board);
}

}  // namespace tarvex
