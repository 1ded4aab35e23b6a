// The Renju refinement of black's CellClass. An open three is real when one of the cells
// that turn it into a straight four is itself a legal straight-four point for black,
// which again hangs on real threes there: a mutual recursion over temporary stones. Each
// level occupies one more empty cell, so the depth stays below the board's cell count
// (400 levels of small frames fit any thread's stack).
#include "core/board/renju_forbidden.h"

#include "core/board/board.h"
#include "core/board/combination_table.h"
#include "core/board/line_bits.h"
#include "core/board/pattern_table.h"

namespace tarvex {

const std::uint32_t ForbiddenClassMapTable[3][8] = {
    {CLASS_NONE, CLASS_THREE_COMBO, CLASS_FORBIDDEN, 1, 1, 0, 0, 0},
    {CLASS_FOUR_PLUS, CLASS_FOUR_THREE, CLASS_FORBIDDEN, 1, 1, 0, 0, 0},
    {CLASS_OPEN_FOUR, CLASS_OPEN_FOUR, CLASS_FORBIDDEN, 1, 1, 0, 0, 0},
};

namespace {

constexpr bool isOpenThreeCode(PatternCode code) { return code == PATTERN_SPLIT_THREE || code == PATTERN_OPEN_THREE; }

// ThreatKind KIND_FOUR read as the two low bits of the kind.
constexpr bool isFourKind(std::uint16_t field) { return ((field >> KEY_KIND_SHIFT) & 3) == KIND_FOUR; }

// The temporary stones down, the latest first; one per level of the recursion.
struct TemporaryStone {
    const CellLines* lines;
    const TemporaryStone* below;
};

bool holdsTemporaryStone(const TemporaryStone* stones, const BoardLine* line, unsigned direction) {
    for (; stones != nullptr; stones = stones->below) {
        if (stones->lines->line[direction] == line) return true;
    }
    return false;
}

// A cell's four table entries as the present line words give them.
//
// With CACHED_ENTRIES_SERVE, an entry whose line holds no temporary stone is the cell's
// cached one: for an empty cell it differs from the table's only where one gives
// PATTERN_NONE and the other PATTERN_TWO (the Board's consistency check holds it to
// that), and no test here tells those two apart. That spares most table reads, which
// mostly miss the processor's caches.
template <RefinementReads reads>
void readEntries(const Board& board, CellIndex cell, const TemporaryStone* stones,
                 PatternEntry (&entries)[DIRECTION_COUNT]) {
    const CellLines& lines = board.cellLines[cell];
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        entries[d] = reads == CACHED_ENTRIES_SERVE && !holdsTemporaryStone(stones, lines.line[d], d)
                         ? board.patternCache[cell][d]
                         : patternEntryAt(lines.line[d]->windowAt(lines.position[d]));
    }
}

// The open-three directions of the cell's entries, one bit per Direction.
template <CellState stone>
unsigned openThreeDirections(const PatternEntry (&entries)[DIRECTION_COUNT]) {
    unsigned directions = 0;
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d)
        directions |= unsigned{isOpenThreeCode(patternCode(entries[d], patternSideOf(stone)))} << d;
    return directions;
}

// Whether black (`stone`) makes a straight four at the empty centre of the window. In
// Renju from the small bit table of the half in which `stone` plays black.
template <CellState stone>
bool makesOpenFour(std::uint32_t window) {
    if constexpr (BUILD_RULE == RULE_RENJU) {
        const std::uint64_t* const bits = stone == OWN_STONE ? OpenFourBitsHalfB : OpenFourBitsHalfA;
        const std::uint32_t index = centrelessWindowIndex(window, WINDOW_HALF_LENGTH);
        return ((bits[index / 64] >> (index % 64)) & 1) != 0;
    } else {
        return patternCode(patternEntryAt(window), patternSideOf(stone)) == PATTERN_OPEN_FOUR;
    }
}

// With `twoOrMore`, only whether the count reaches two matters: the count stops as soon
// as the threes left cannot make up the difference.
template <CellState stone, bool twoOrMore, RefinementReads reads>
int countRealThreesAt(Board& board, CellIndex cell, unsigned threeDirections, const TemporaryStone* stones);

// A straight-four point's lines other than the stone's (`direction`) may make no five,
// no overline and no four. Their open-three directions, or DISQUALIFIED.
constexpr unsigned DISQUALIFIED = ~0u;
template <CellState stone>
unsigned otherLinesThreeDirections(const PatternEntry (&entries)[DIRECTION_COUNT], Direction direction) {
    constexpr PatternSide side = patternSideOf(stone);
    unsigned threeDirections = 0;
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        if (d == direction) continue;
        const PatternCode code = patternCode(entries[d], side);
        if (code == PATTERN_FIVE || code == PATTERN_OVERLINE || isFourKind(keyField(entries[d], side)))
            return DISQUALIFIED;
        threeDirections |= unsigned {isOpenThreeCode(code)} << d;
    }
    return threeDirections;
}

// `stones` is none or has its latest stone on the cell's line along `direction`, at
// `linePosition` minus the cell's offset from it. The stone's line must make a straight
// four there, which is no five, no overline and no open three.
template <CellState stone, RefinementReads reads>
bool isLegalOpenFourPointAt(Board& board, CellIndex cell, Direction direction, const TemporaryStone* stones,
                            std::uint64_t linePosition) {
    if (board.cellAt[cell] != EMPTY_CELL) return false;

    unsigned threeDirections;
    if (reads == CACHED_ENTRIES_SERVE && stones != nullptr && stones->below == nullptr) {
        // The one temporary stone stands on this line only: the other three lines meet
        // it nowhere, so their cached entries serve, and they are tested first. The
        // stone's line is asked of the bit table, without reading its entry.
        threeDirections = otherLinesThreeDirections<stone>(board.patternCache[cell], direction);
        if (threeDirections == DISQUALIFIED
            || !makesOpenFour<stone>(stones->lines->line[direction]->windowAt(linePosition)))
            return false;
    } else {
        PatternEntry entries[DIRECTION_COUNT];
        readEntries<reads>(board, cell, stones, entries);
        threeDirections = otherLinesThreeDirections<stone>(entries, direction);
        if (threeDirections == DISQUALIFIED
            || patternCode(entries[direction], patternSideOf(stone)) != PATTERN_OPEN_FOUR)
            return false;
    }
    // Fewer than two open threes can never make two real ones: no temporary stone needed.
    if (__builtin_popcount(threeDirections) < 2) return true;
    return countRealThreesAt<stone, true, reads>(board, cell, threeDirections, stones) < 2;
}

// Whether the open three along `direction` through the cell, which holds the latest
// temporary stone, can become a straight four at a legal point.
template <CellState stone, RefinementReads reads>
bool isRealThree(Board& board, CellIndex cell, Direction direction, std::uint32_t window,
                 const TemporaryStone* stones) {
    const unsigned shape = threeShapeOf(sevenCellsOf(window), patternSideOf(stone));
    for (const int offset : STRAIGHT_FOUR_POINT_OFFSETS[shape]) {
        if (offset == 0) break;
        // Only a point inside the line can be one; the window says so without reading
        // past the board's edge.
        const std::uint64_t windowCell = WINDOW_HALF_LENGTH + offset;
        if (((window >> (2 * windowCell)) & 3) != EMPTY_CELL) continue;
        const CellIndex point = cell + offset * DIRECTION_STEP[direction];
        const std::uint64_t linePosition = stones->lines->position[direction] + offset;
        if (isLegalOpenFourPointAt<stone, reads>(board, point, direction, stones, linePosition)) return true;
    }
    return false;
}

// The threes' windows are read before the temporary stone goes down, and the stone stays
// for all of the cell's threes: every test of one three leaves the lines as it found
// them, so each three sees what it would see on its own.
template <CellState stone, bool twoOrMore, RefinementReads reads>
int countRealThreesAt(Board& board, CellIndex cell, unsigned threeDirections, const TemporaryStone* stones) {
    if (threeDirections == 0) return 0;

    const CellLines& lines = board.cellLines[cell];
    std::uint32_t windows[DIRECTION_COUNT] = {};
    for (unsigned threes = threeDirections; threes != 0; threes &= threes - 1) {
        const unsigned d = static_cast<unsigned>(__builtin_ctz(threes));
        windows[d] = lines.line[d]->windowAt(lines.position[d]);
    }
    board.cellAt[cell] = stone << MOVE_SIDE_SHIFT;
    for (unsigned e = 0; e < DIRECTION_COUNT; ++e) lines.line[e]->word |= LineBitTable[lines.position[e]].of(stone);
    const TemporaryStone placed {&lines, stones};

    int count = 0;
    for (; threeDirections != 0; threeDirections &= threeDirections - 1) {
        const auto d = static_cast<Direction>(__builtin_ctz(threeDirections));
        if (isRealThree<stone, reads>(board, cell, d, windows[d], &placed)) {
            if (++count == 2) break;
        } else if (twoOrMore && count + __builtin_popcount(threeDirections & (threeDirections - 1)) < 2) {
            break;
        }
    }

    board.cellAt[cell] = EMPTY_CELL;
    for (unsigned e = 0; e < DIRECTION_COUNT; ++e) lines.line[e]->word &= LineBitTable[lines.position[e]].clear;
    return count;
}

template <CellState stone, bool twoOrMore, RefinementReads reads>
int countRealThreesOf(Board& board, CellIndex cell) {
    PatternEntry entries[DIRECTION_COUNT];
    readEntries<reads>(board, cell, nullptr, entries);
    return countRealThreesAt<stone, twoOrMore, reads>(board, cell, openThreeDirections<stone>(entries), nullptr);
}

// Black's class at the cell from its plain class (read from the cached entries),
// refined by its real threes.
template <CellState black, RefinementReads reads>
std::uint32_t refineBlackClass(Board& board, CellIndex cell, std::uint32_t blackClass) {
    constexpr PatternSide blackSideOfEntry = patternSideOf(black);
    if (blackClass == CLASS_FOUR_THREE) {
        return ForbiddenClassMapTable[FORBIDDEN_MAP_FOUR_THREE][countRealThreesOf<black, false, reads>(board, cell)];
    } else if (blackClass == CLASS_OPEN_FOUR) {
        int fours = 0;
        int threes = 0;
        for (const PatternEntry entry : board.patternCache[cell]) {
            fours += isFourKind(keyField(entry, blackSideOfEntry));
            threes += isOpenThreeCode(patternCode(entry, blackSideOfEntry));
        }
        // An open four with one real three or none stays an open four: only two real
        // threes count.
        if (fours >= 2) return CLASS_FORBIDDEN;  // fours on two lines
        if (threes >= 2)
            return ForbiddenClassMapTable[FORBIDDEN_MAP_OPEN_FOUR][countRealThreesOf<black, true, reads>(board, cell)];
    } else if (blackClass == CLASS_DOUBLE_THREE) {
        return ForbiddenClassMapTable[FORBIDDEN_MAP_DOUBLE_THREE][countRealThreesOf<black, false, reads>(board, cell)];
    }
    return blackClass;
}

}  // namespace

template <CellState stone>
bool Board::isLegalOpenFourPoint(CellIndex cell, Direction direction) {
    return isLegalOpenFourPointAt<stone, TABLE_READS_ONLY>(*this, cell, direction, nullptr, 0);
}

template <CellState stone>
int Board::countRealThrees(CellIndex cell) {
    return countRealThreesOf<stone, false, TABLE_READS_ONLY>(*this, cell);
}

// Out of line: the placement inlines its cheap cases and calls this for the rest.
template <CellState black>
[[gnu::noinline]] std::uint32_t Board::refinedBlackClass(CellIndex cell, std::uint32_t plainBlackClass) {
    return refineBlackClass<black, CACHED_ENTRIES_SERVE>(*this, cell, plainBlackClass);
}

template <CellState black, RefinementReads reads>
std::uint16_t Board::refinedCellClasses(CellIndex cell) {
    return classPairOf<black>(
        refineBlackClass<black, reads>(*this, cell, plainCellClass(cell, patternSideOf(black))),
        plainCellClass(cell, patternSideOf(otherStone(black))));
}

template std::uint32_t Board::refinedBlackClass<OWN_STONE>(CellIndex, std::uint32_t);
template std::uint32_t Board::refinedBlackClass<OPPONENT_STONE>(CellIndex, std::uint32_t);
template std::uint16_t Board::refinedCellClasses<OWN_STONE, CACHED_ENTRIES_SERVE>(CellIndex);
template std::uint16_t Board::refinedCellClasses<OPPONENT_STONE, CACHED_ENTRIES_SERVE>(CellIndex);
template std::uint16_t Board::refinedCellClasses<OWN_STONE, TABLE_READS_ONLY>(CellIndex);
template std::uint16_t Board::refinedCellClasses<OPPONENT_STONE, TABLE_READS_ONLY>(CellIndex);
template int Board::countRealThrees<OWN_STONE>(CellIndex);
template int Board::countRealThrees<OPPONENT_STONE>(CellIndex);
template bool Board::isLegalOpenFourPoint<OWN_STONE>(CellIndex, Direction);
template bool Board::isLegalOpenFourPoint<OPPONENT_STONE>(CellIndex, Direction);

}  // namespace tarvex
