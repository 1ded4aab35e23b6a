// Forced moves: the replies a threat leaves the side to move, in priority groups; the
// first group that yields a move decides the whole list.
//
// Black (Renju) is never offered a cell it may not play: its lists lose their forbidden
// cells, and a list emptied that way becomes every candidate cell black may play. White
// gets the replies that exploit black's restrictions: black's double-four cells, the
// cells that change whether black's threes are real, and the blocks behind black's three.
#include "core/movegen/move_collectors_detail.h"

namespace tarvex {
namespace collectors {
namespace {

template <CellState mover, CellState black>
class ForcedMoveCollector {
    static constexpr CellState other = otherStone(mover);
    static constexpr bool blackMover = moverIsBlack<mover, black>;
    static constexpr bool whiteMover = moverIsWhite<mover, black>;

public:
    ForcedMoveCollector(const Board& board, MoveListWriter& out) : board_(board), out_(out) {}

    void collect() {
        if (ownFive() || blockFive() || ownOpenFour() || answerOpenFour() || ownFourThree() || answerFourThree() ||
            ownDoubleThree()) {
            finish();
            return;
        }
        if (hasFourLevel<mover>(board_) || classCount<other>(board_, CLASS_DOUBLE_THREE) == 0) {
            writeFallback();
            return;
        }
        answerDoubleThree();
        if (out_.empty()) {
            writeFallback();
            return;
        }
        finish();
    }

private:
    // ---- The groups; each returns whether it appended anything ----

    bool ownFive() {
        if (classCount<mover>(board_, CLASS_FIVE) == 0) return false;
        appendFivePoints<mover>();
        return !out_.empty();
    }

    bool blockFive() {
        if (classCount<other>(board_, CLASS_FIVE) == 0) return false;
        appendFivePoints<other>();
        return !out_.empty();
    }

    bool ownOpenFour() {
        if (classCount<mover>(board_, CLASS_OPEN_FOUR) == 0) return false;
        appendEntriesOfClass<mover>(CLASS_OPEN_FOUR, FOUR_ENTRIES_ONLY);
        return !out_.empty();
    }

    bool answerOpenFour() {
        if (classCount<other>(board_, CLASS_OPEN_FOUR) == 0) return false;
        appendEntriesOfClass<other>(CLASS_OPEN_FOUR, FOUR_ENTRIES_ONLY);
        appendOwnFourLevelCells();
        if constexpr (whiteMover) {
            // Black's double fours are forbidden, so black cannot take them to defend.
            forEachThreat<other>(board_, [&](ThreatEntry entry) {
                if (threatClassOf<other>(board_, entry) == CLASS_FORBIDDEN &&
                    isDoubleFourPoint<other>(board_, threatCell(entry)))
                    out_.append(cellWord<mover>(threatCell(entry)));
            });
        }
        return !out_.empty();
    }

    bool ownFourThree() {
        if (classCount<mover>(board_, CLASS_FOUR_THREE) == 0) return false;
        appendEntriesOfClass<mover>(CLASS_FOUR_THREE, ANY_ENTRY);
        return !out_.empty();
    }

    bool answerFourThree() {
        if (classCount<other>(board_, CLASS_FOUR_THREE) == 0) return false;
        // The four-three's entries and their key points: the words called A below.
        forEachThreat<other>(board_, [&](ThreatEntry entry) {
            if (threatClassOf<other>(board_, entry) == CLASS_FOUR_THREE)
                appendEntry(withThreatClass<other>(board_, entry), true);
        });

        // Where the other side's four points, the mover has a four of its own (a block
        // with a counter-threat): then any move may hold, and every one is offered.
        if (hasFourLevel<mover>(board_) && hasCounterFour()) {
            forEachThreat<mover>(board_, [&](ThreatEntry entry) { out_.append(cellWord<mover>(threatCell(entry))); });
            appendCandidateCells<mover>(board_, out_);  // black's forbidden ones go with the filter
            return !out_.empty();
        }

        appendOwnFourLevelCells();
        forEachWordOfFourThrees([&](std::uint32_t word) {
            if (isFourOfFourThree(word)) {
                appendFourRule(word);
            } else if constexpr (whiteMover) {
                if (isThreeOfFourThree(word)) appendThreeRule(word);
            }
        });
        return !out_.empty();
    }

    bool ownDoubleThree() {
        if (classCount<mover>(board_, CLASS_DOUBLE_THREE) == 0) return false;
        appendEntriesOfClass<mover>(CLASS_DOUBLE_THREE, ANY_ENTRY);
        return !out_.empty();
    }

    // Called when the mover has no four-level class and the other side a double three.
    void answerDoubleThree() {
        forEachThreat<other>(board_, [&](ThreatEntry entry) {
            if (threatClassOf<other>(board_, entry) == CLASS_DOUBLE_THREE)
                appendEntry(withThreatClass<other>(board_, entry), true);
        });
        forEachThreat<mover>(board_, [&](ThreatEntry entry) { out_.append(cellWord<mover>(threatCell(entry))); });
        forEachCandidateCell(board_, [&](CellIndex cell) {
            for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
                if (kindBitsAt<mover>(board_, cell, d) == KIND_THREE) {
                    out_.append(cellWord<mover>(cell));
                    return;
                }
            }
        });
    }

    // ---- Endings ----

    // Black's list loses its forbidden cells; emptied so, it becomes the fallback.
    void finish() {
        if constexpr (blackMover) {
            dropForbiddenCells<mover>(board_, out_);
            if (out_.empty()) writeFallback();
        }
    }

    // Black's last resort: every candidate cell it may play. White and the other builds
    // have none.
    void writeFallback() {
        out_.restart();
        if constexpr (blackMover) {
            appendCandidateCells<mover>(board_, out_);
            dropForbiddenCells<mover>(board_, out_);
        }
    }

    // ---- Pieces the groups share ----

    // The five points of `side` (entries of a five point, class CLASS_FIVE).
    template <CellState side>
    void appendFivePoints() {
        forEachThreat<side>(board_, [&](ThreatEntry entry) {
            if (kindBitsOf(entry) == KIND_FIVE && threatClassOf<side>(board_, entry) == CLASS_FIVE)
                out_.append(entryWord<mover>(withThreatClass<side>(board_, entry)) | FIVE_POINT_BIT);
        });
    }

    static constexpr bool FOUR_ENTRIES_ONLY = true;
    static constexpr bool ANY_ENTRY = false;

    // The side's entries of a class (only its four entries when asked), each followed by
    // its key points when the side has a single cell of that class.
    template <CellState side>
    void appendEntriesOfClass(CellClass cellClass, bool fourEntriesOnly) {
        const bool single = classCount<side>(board_, cellClass) == 1;
        forEachThreat<side>(board_, [&](ThreatEntry entry) {
            if (threatClassOf<side>(board_, entry) != cellClass) return;
            if (!fourEntriesOnly || kindBitsOf(entry) == KIND_FOUR)
                appendEntry(withThreatClass<side>(board_, entry), single);
        });
    }

    // An entry word, its key-point words when asked, and for white the three check. The
    // entry comes with its class bits (withThreatClass).
    void appendEntry(ThreatEntry entry, bool withKeyPoints) {
        const std::uint32_t word = entryWord<mover>(entry);
        out_.append(word);
        if (withKeyPoints) appendKeyPoints(word);
        if constexpr (whiteMover) {
            // Two open threes of black through the cell: it may be black's double three,
            // and white may answer by changing whether those threes are real.
            const CellIndex cell = threatCell(entry);
            unsigned threeLines = 0;
            for (unsigned d = 0; d < DIRECTION_COUNT; ++d)
                threeLines += isOpenThreeCode(codeAt<other>(board_, cell, d));
            if (threeLines >= 2) appendDefencesAgainstThree<other>(board_, cell, out_);
        }
    }

    void appendKeyPoints(std::uint32_t word) {
        std::uint32_t points[MAX_KEY_POINTS];
        const std::uint32_t* const end = expandKeyPointsPlain(word, points);
        for (const std::uint32_t* point = points; point != end; ++point) out_.append(*point);
    }

    void appendOwnFourLevelCells() {
        forEachThreat<mover>(board_, [&](ThreatEntry entry) {
            if (isFourLevel(entry)) out_.append(cellWord<mover>(threatCell(entry)));
        });
    }

    // The words of the other side's four-three entries and their key points, in the
    // order they were appended; made afresh from the list, so that nothing depends on
    // what the writer did with them.
    template <typename Visit>
    void forEachWordOfFourThrees(Visit visit) const {
        forEachThreat<other>(board_, [&](ThreatEntry entry) {
            if (threatClassOf<other>(board_, entry) != CLASS_FOUR_THREE) return;
            const std::uint32_t word = entryWord<mover>(withThreatClass<other>(board_, entry));
            visit(word);
            std::uint32_t points[MAX_KEY_POINTS];
            const std::uint32_t* const end = expandKeyPointsPlain(word, points);
            for (const std::uint32_t* point = points; point != end; ++point) visit(*point);
        });
    }

    // Some four part of the other side's four-three points at a cell where the mover has
    // a five, four or overline entry (black only on a cell it may play).
    bool hasCounterFour() const {
        bool found = false;
        forEachWordOfFourThrees([&](std::uint32_t word) {
            if (found || !isFourOfFourThree(word)) return;
            // The cells the word's mask names around the word's own cell; around a
            // key point they may lie off the board.
            std::uint32_t cells[MAX_KEY_POINTS];
            const std::uint32_t* const end = expandKeyPointsPlain(word, cells);
            for (const std::uint32_t* point = cells; point != end && !found; ++point) {
                const CellIndex cell = moveCell(*point);
                if (!isCellOnBoard(board_, cell) || !isFourLevelThreatCell<mover>(board_, cell)) continue;
                if constexpr (blackMover) {
                    if (classAt<mover>(board_, cell) == CLASS_FORBIDDEN) continue;
                }
                found = true;
            }
        });
        return found;
    }

    // Around the cells the four part points at: where the mover could make a three, or
    // (black, at its own double-four point) the empty cells next to it along its fours.
    void appendFourRule(std::uint32_t word) {
        std::uint32_t cells[MAX_KEY_POINTS];
        const std::uint32_t* const end = expandKeyPointsPlain(word, cells);  // off the board around a key point
        for (const std::uint32_t* point = cells; point != end; ++point) {
            const CellIndex cell = moveCell(*point);
            if (!isCellOnBoard(board_, cell)) continue;
            if constexpr (blackMover) {
                if (classAt<mover>(board_, cell) == CLASS_FORBIDDEN && isDoubleFourPoint<mover>(board_, cell)) {
                    appendForbiddenCellWalk(cell);
                    continue;
                }
            }
            appendThreeWalk(cell);
        }
    }

    void appendForbiddenCellWalk(CellIndex from) {
        for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
            if (!isFourKindAt<mover>(board_, from, d)) continue;
            for (const int sense : {-1, 1}) {
                bool marked = false;
                for (int distance = 1; distance <= 5; ++distance) {
                    const CellIndex cell = cellAlong(from, d, sense * distance);
                    if (!isCellOnBoard(board_, cell)) break;
                    const std::uint32_t state = board_.cellAt[cell];
                    if (state == sideBitsOf(other)) break;
                    if (state == sideBitsOf(mover)) {
                        marked = false;
                    } else if (state == EMPTY_CELL) {
                        if (marked) break;
                        out_.append(walkWord<mover>(cell, d));
                        marked = true;
                    }
                }
            }
        }
    }

    void appendThreeWalk(CellIndex from) {
        for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
            appendThreeWalkTowards(from, d, -1);
            appendThreeWalkTowards(from, d, 1);
        }
    }

    // Up to three cells, over the mover's stones, then a fourth: the empty cells where
    // a mover's stone would make a three on this line.
    void appendThreeWalkTowards(CellIndex from, unsigned d, int sense) {
        for (int distance = 1; distance <= 3; ++distance) {
            const CellIndex cell = cellAlong(from, d, sense * distance);
            if (!isCellOnBoard(board_, cell)) return;
            const std::uint32_t state = board_.cellAt[cell];
            if (state == sideBitsOf(mover)) continue;
            if (state != EMPTY_CELL) return;  // the other side's stone or a wall
            appendIfThree(cell, d);
        }
        const CellIndex last = cellAlong(from, d, sense * 4);
        if (isCellOnBoard(board_, last) && board_.cellAt[last] == EMPTY_CELL) appendIfThree(last, d);
    }

    void appendIfThree(CellIndex cell, unsigned d) {
        if (kindBitsAt<mover>(board_, cell, d) == KIND_THREE) out_.append(walkWord<mover>(cell, d));
    }

    // White against the three of black's four-three: for each empty cell k steps from
    // the word's cell along its line (|k| <= 3) where black has a four-level class, the
    // cell 2k - 6 sign(k) steps from it, when empty.
    void appendThreeRule(std::uint32_t word) {
        const CellIndex cell = moveCell(word);
        const unsigned d = threatDirection(word);
        for (const int k : {-3, -2, -1, 1, 2, 3}) {
            const CellIndex near = cellAlong(cell, d, k);
            if (!isCellOnBoard(board_, near) || board_.cellAt[near] != EMPTY_CELL) continue;
            const std::uint32_t nearClass = classAt<other>(board_, near);
            if (nearClass != CLASS_FOUR && nearClass != CLASS_FOUR_PLUS && nearClass != CLASS_FOUR_THREE &&
                nearClass != CLASS_OPEN_FOUR)
                continue;
            const CellIndex beyond = cellAlong(cell, d, 2 * k - (k > 0 ? 6 : -6));
            if (isCellOnBoard(board_, beyond) && board_.cellAt[beyond] == EMPTY_CELL)
                out_.append(cellWord<mover>(beyond));
        }
    }

    const Board& board_;
    MoveListWriter& out_;
};

template <CellState mover, CellState black>
ScoredMove* collectForced(const Board& board, ScoredMove* out, ScoredMove* outEnd) {
    MoveListWriter writer(out, outEnd);
    ForcedMoveCollector<mover, black>(board, writer).collect();
    return writer.end();
}

}  // namespace
}  // namespace collectors

using collectors::collectForced;
using collectors::formBlack;

ScoredMove* Board::collectForcedMovesOwnBlack(ScoredMove* out, ScoredMove* outEnd) const {
    return collectForced<OWN_STONE, OWN_STONE>(*this, out, outEnd);
}
ScoredMove* Board::collectForcedMovesOwnWhite(ScoredMove* out, ScoredMove* outEnd) const {
    return collectForced<OWN_STONE, formBlack(OWN_STONE, OPPONENT_STONE)>(*this, out, outEnd);
}
ScoredMove* Board::collectForcedMovesOpponentWhite(ScoredMove* out, ScoredMove* outEnd) const {
    return collectForced<OPPONENT_STONE, formBlack(OPPONENT_STONE, OWN_STONE)>(*this, out, outEnd);
}
ScoredMove* Board::collectForcedMovesOpponentBlack(ScoredMove* out, ScoredMove* outEnd) const {
    return collectForced<OPPONENT_STONE, OPPONENT_STONE>(*this, out, outEnd);
}

ScoredMove* Board::collectForcedMoves(ScoredMove* out, ScoredMove* outEnd) const {
    switch (collectors::colourFormOf(*this)) {
        case collectors::ColourForm::OWN_BLACK: return collectForcedMovesOwnBlack(out, outEnd);
        case collectors::ColourForm::OWN_WHITE: return collectForcedMovesOwnWhite(out, outEnd);
        case collectors::ColourForm::OPPONENT_WHITE: return collectForcedMovesOpponentWhite(out, outEnd);
        case collectors::ColourForm::OPPONENT_BLACK: break;
    }
    return collectForcedMovesOpponentBlack(out, outEnd);
}

}  // namespace tarvex
