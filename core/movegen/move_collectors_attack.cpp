// Attack moves: the cells where the side to move has a threat of its own, narrowed to
// the five points, the open fours or the four-threes when one of those wins outright.
// Black never gets a cell it may not play; white, when black's restrictions give it a
// trap, gets the trap cells.
#include "core/movegen/move_collectors_detail.h"

namespace tarvex {
namespace collectors {
namespace {

template <CellState mover, CellState black>
class AttackMoveCollector {
    static constexpr CellState other = otherStone(mover);
    static constexpr bool blackMover = moverIsBlack<mover, black>;
    static constexpr bool whiteMover = moverIsWhite<mover, black>;

public:
    AttackMoveCollector(const Board& board, MoveListWriter& out) : board_(board), out_(out) {}

    void collect() {
        if (classCount<mover>(board_, CLASS_FIVE) > 0) {
            appendEntriesIf([this](ThreatEntry entry) {
                return kindBitsOf(entry) == KIND_FIVE && threatClassOf<mover>(board_, entry) == CLASS_FIVE;
            });
        } else if (classCount<mover>(board_, CLASS_OPEN_FOUR) > 0) {
            appendEntriesIf(
                [this](ThreatEntry entry) { return threatClassOf<mover>(board_, entry) == CLASS_OPEN_FOUR; });
        } else if (classCount<mover>(board_, CLASS_FOUR_THREE) > 0 && hasWorkingFourThree()) {
            appendEntriesIf(
                [this](ThreatEntry entry) { return threatClassOf<mover>(board_, entry) == CLASS_FOUR_THREE; });
        } else if constexpr (whiteMover) {
            appendTrapsOrThreats();
        } else {
            appendEntriesIf([](ThreatEntry) { return true; });
        }
        if constexpr (blackMover) dropForbiddenCells<mover>(board_, out_);
    }

private:
    // The mover's entries, with their class bits, are already words of the mover.
    template <typename Keep>
    void appendEntriesIf(Keep keep) {
        forEachThreat<mover>(board_, [&](ThreatEntry entry) {
            if (keep(entry)) out_.append(withThreatClass<mover>(board_, entry));
        });
    }

    // A four-three whose four the other side cannot block with a four of its own (nor,
    // when black is the other side, on a cell black may not play).
    bool hasWorkingFourThree() const {
        const ThreatList& list = threatListOf<mover>(board_);
        for (std::uint64_t i = 0; i < list.count; ++i) {
            const ThreatEntry entry = list.entries[i];
            if (kindBitsOf(entry) != KIND_FOUR || threatClassOf<mover>(board_, entry) != CLASS_FOUR_THREE)
                continue;
            std::uint32_t fivePoints[MAX_KEY_POINTS];
            const std::uint32_t* const end = expandKeyPointsPlain(entry, fivePoints);
            bool blocked = false;
            for (const std::uint32_t* point = fivePoints; point != end && !blocked; ++point)
                blocked = isBlockedFivePoint(moveCell(*point));
            if (!blocked) return true;
        }
        return false;
    }

    bool isBlockedFivePoint(CellIndex cell) const {
        if (!isFourLevelThreatCell<other>(board_, cell)) return false;
        if constexpr (whiteMover) return classAt<other>(board_, cell) != CLASS_FORBIDDEN;
        return true;
    }

    // White: with a trap, the cells that spring it; without, black's forbidden cells and
    // the cells around them where white's lines run, then every threat of white.
    void appendTrapsOrThreats() {
        const bool trap = mover == OWN_STONE ? board_.hasOwnForbiddenTrap() : board_.hasOpponentForbiddenTrap();
        if (trap) {
            forEachForbiddenCellOfBlack([&](CellIndex forbidden) {
                for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
                    const std::uint16_t mask = keyMaskAt<mover>(board_, forbidden, d);
                    if (!isFourKindAt<mover>(board_, forbidden, d) || mask == 0) continue;
                    // Where white makes the four whose five point is the forbidden cell.
                    const int offset = __builtin_ctz(mask) - static_cast<int>(KEY_CENTRE_BIT);
                    out_.append(walkWord<mover>(cellAlong(forbidden, d, offset), d));
                }
            });
            return;
        }
        if (anyForbiddenCell(board_)) {
            forEachForbiddenCellOfBlack([&](CellIndex forbidden) {
                out_.append(cellWord<mover>(forbidden));
                for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
                    const std::uint16_t mask = keyMaskAt<mover>(board_, forbidden, d);
                    if (kindBitsAt<mover>(board_, forbidden, d) == 0 || mask == 0) continue;
                    for (std::uint32_t bits = mask; bits != 0; bits &= bits - 1) {
                        const int offset = __builtin_ctz(bits) - static_cast<int>(KEY_CENTRE_BIT);
                        out_.append(walkWord<mover>(cellAlong(forbidden, d, offset), d));
                    }
                }
            });
        }
        appendEntriesIf([](ThreatEntry) { return true; });
    }

    // Black's forbidden cells, once per entry of black's list, in list order.
    template <typename Visit>
    void forEachForbiddenCellOfBlack(Visit visit) const {
        forEachThreat<other>(board_, [&](ThreatEntry entry) {
            if (threatClassOf<other>(board_, entry) == CLASS_FORBIDDEN) visit(threatCell(entry));
        });
    }

    const Board& board_;
    MoveListWriter& out_;
};

template <CellState mover, CellState black>
ScoredMove* collectAttack(const Board& board, ScoredMove* out, ScoredMove* outEnd) {
    MoveListWriter writer(out, outEnd);
    AttackMoveCollector<mover, black>(board, writer).collect();
    return writer.end();
}

}  // namespace
}  // namespace collectors

using collectors::collectAttack;
using collectors::formBlack;

ScoredMove* Board::collectAttackMovesOwnBlack(ScoredMove* out, ScoredMove* outEnd) const {
    return collectAttack<OWN_STONE, OWN_STONE>(*this, out, outEnd);
}
ScoredMove* Board::collectAttackMovesOwnWhite(ScoredMove* out, ScoredMove* outEnd) const {
    return collectAttack<OWN_STONE, formBlack(OWN_STONE, OPPONENT_STONE)>(*this, out, outEnd);
}
ScoredMove* Board::collectAttackMovesOpponentWhite(ScoredMove* out, ScoredMove* outEnd) const {
    return collectAttack<OPPONENT_STONE, formBlack(OPPONENT_STONE, OWN_STONE)>(*this, out, outEnd);
}
ScoredMove* Board::collectAttackMovesOpponentBlack(ScoredMove* out, ScoredMove* outEnd) const {
    return collectAttack<OPPONENT_STONE, OPPONENT_STONE>(*this, out, outEnd);
}

ScoredMove* Board::collectAttackMoves(ScoredMove* out, ScoredMove* outEnd) const {
    switch (collectors::colourFormOf(*this)) {
        case collectors::ColourForm::OWN_BLACK: return collectAttackMovesOwnBlack(out, outEnd);
        case collectors::ColourForm::OWN_WHITE: return collectAttackMovesOwnWhite(out, outEnd);
        case collectors::ColourForm::OPPONENT_WHITE: return collectAttackMovesOpponentWhite(out, outEnd);
        case collectors::ColourForm::OPPONENT_BLACK: break;
    }
    return collectAttackMovesOpponentBlack(out, outEnd);
}

}  // namespace tarvex
