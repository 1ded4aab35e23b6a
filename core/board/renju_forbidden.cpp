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

// A cell's four windows as the present line words give them, and their table entries.
// A straight-four point's test and the real-three count at that point read the same
// windows, so the test hands them on instead of reading the table twice.
struct CellWindows {
    std::uint32_t window[DIRECTION_COUNT];
    PatternEntry entry[DIRECTION_COUNT];

    CellWindows(const Board& board, CellIndex cell) {
        const CellLines& lines = board.cellLines[cell];
        for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
            window[d] = lines.line[d]->windowAt(lines.position[d]);
            entry[d] = patternEntryAt(window[d]);
        }
    }
};

// The open-three directions of the cell's windows, one bit per Direction.
template <CellState stone>
unsigned openThreeDirections(const CellWindows& windows) {
    unsigned directions = 0;
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d)
        directions |= unsigned{isOpenThreeCode(patternCode(windows.entry[d], patternSideOf(stone)))} << d;
    return directions;
}

// With `twoOrMore`, only whether the count reaches two matters: the count stops as soon
// as the threes left cannot make up the difference.
template <CellState stone, bool twoOrMore>
int countRealThreesAt(Board& board, CellIndex cell, const CellWindows& windows, unsigned threeDirections);

template <CellState stone>
bool isLegalOpenFourPointAt(Board& board, CellIndex cell, Direction direction) {
    constexpr PatternSide side = patternSideOf(stone);
    if (board.cellAt[cell] != EMPTY_CELL) return false;

    const CellWindows windows(board, cell);
    const PatternEntry* const entries = windows.entry;
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        if (patternCode(entries[d], side) == PATTERN_FIVE) return false;
    }
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        if (patternCode(entries[d], side) == PATTERN_OVERLINE) return false;
    }
    if (patternCode(entries[direction], side) != PATTERN_OPEN_FOUR) return false;
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        if (d != direction && isFourKind(keyField(entries[d], side))) return false;
    }
    // Fewer than two open threes can never make two real ones: no temporary stone needed.
    const unsigned threeDirections = openThreeDirections<stone>(windows);
    if (__builtin_popcount(threeDirections) < 2) return true;
    return countRealThreesAt<stone, true>(board, cell, windows, threeDirections) < 2;
}

// Whether the open three along `direction` through the cell, which holds a temporary
// stone, can become a straight four at a legal point.
template <CellState stone>
bool isRealThree(Board& board, CellIndex cell, Direction direction, std::uint32_t window) {
    const unsigned shape = threeShapeOf(sevenCellsOf(window), patternSideOf(stone));
    for (const int offset : STRAIGHT_FOUR_POINT_OFFSETS[shape]) {
        if (offset == 0) break;
        // Only a point inside the line can be one; the window says so without reading
        // past the board's edge.
        const std::uint64_t windowCell = WINDOW_HALF_LENGTH + offset;
        if (((window >> (2 * windowCell)) & 3) != EMPTY_CELL) continue;
        const CellIndex point = cell + offset * DIRECTION_STEP[direction];
        if (isLegalOpenFourPointAt<stone>(board, point, direction)) return true;
    }
    return false;
}

// The windows are read before the temporary stone goes down, and the stone stays for all
// of the cell's threes: every test of one three leaves the lines as it found them, so
// each three sees what it would see on its own.
template <CellState stone, bool twoOrMore>
int countRealThreesAt(Board& board, CellIndex cell, const CellWindows& windows, unsigned threeDirections) {
    if (threeDirections == 0) return 0;

    const CellLines& lines = board.cellLines[cell];
    board.cellAt[cell] = stone << MOVE_SIDE_SHIFT;
    for (unsigned e = 0; e < DIRECTION_COUNT; ++e) lines.line[e]->word |= LineBitTable[lines.position[e]].of(stone);

    int count = 0;
    for (; threeDirections != 0; threeDirections &= threeDirections - 1) {
        const auto d = static_cast<Direction>(__builtin_ctz(threeDirections));
        if (isRealThree<stone>(board, cell, d, windows.window[d])) {
            if (++count == 2) break;
        } else if (twoOrMore && count + __builtin_popcount(threeDirections & (threeDirections - 1)) < 2) {
            break;
        }
    }

    board.cellAt[cell] = EMPTY_CELL;
    for (unsigned e = 0; e < DIRECTION_COUNT; ++e) lines.line[e]->word &= LineBitTable[lines.position[e]].clear;
    return count;
}

// An open four with one real three or none stays an open four: only two real threes count.
template <CellState stone>
int countTwoRealThrees(Board& board, CellIndex cell) {
    const CellWindows windows(board, cell);
    return countRealThreesAt<stone, true>(board, cell, windows, openThreeDirections<stone>(windows));
}

}  // namespace

template <CellState stone>
bool Board::isLegalOpenFourPoint(CellIndex cell, Direction direction) {
    return isLegalOpenFourPointAt<stone>(*this, cell, direction);
}

template <CellState stone>
int Board::countRealThrees(CellIndex cell) {
    const CellWindows windows(*this, cell);
    return countRealThreesAt<stone, false>(*this, cell, windows, openThreeDirections<stone>(windows));
}

// Out of line: the placement inlines its cheap cases and calls this for the rest.
template <CellState black>
[[gnu::noinline]] std::uint16_t Board::refinedCellClasses(CellIndex cell) {
    constexpr PatternSide blackSideOfEntry = patternSideOf(black);
    constexpr PatternSide whiteSideOfEntry = patternSideOf(otherStone(black));
    std::uint32_t blackClass = plainCellClass(cell, blackSideOfEntry);
    const std::uint32_t whiteClass = plainCellClass(cell, whiteSideOfEntry);

    if (blackClass == CLASS_FOUR_THREE) {
        blackClass = ForbiddenClassMapTable[FORBIDDEN_MAP_FOUR_THREE][countRealThrees<black>(cell)];
    } else if (blackClass == CLASS_OPEN_FOUR) {
        int fours = 0;
        int threes = 0;
        for (const PatternEntry entry : patternCache[cell]) {
            fours += isFourKind(keyField(entry, blackSideOfEntry));
            threes += isOpenThreeCode(patternCode(entry, blackSideOfEntry));
        }
        if (fours >= 2)
            blackClass = CLASS_FORBIDDEN;  // fours on two lines
        else if (threes >= 2)
            blackClass = ForbiddenClassMapTable[FORBIDDEN_MAP_OPEN_FOUR][countTwoRealThrees<black>(*this, cell)];
    } else if (blackClass == CLASS_DOUBLE_THREE) {
        blackClass = ForbiddenClassMapTable[FORBIDDEN_MAP_DOUBLE_THREE][countRealThrees<black>(cell)];
    }

    return classPairOf<black>(blackClass, whiteClass);
}

template std::uint16_t Board::refinedCellClasses<OWN_STONE>(CellIndex);
template std::uint16_t Board::refinedCellClasses<OPPONENT_STONE>(CellIndex);
template int Board::countRealThrees<OWN_STONE>(CellIndex);
template int Board::countRealThrees<OPPONENT_STONE>(CellIndex);
template bool Board::isLegalOpenFourPoint<OWN_STONE>(CellIndex, Direction);
template bool Board::isLegalOpenFourPoint<OPPONENT_STONE>(CellIndex, Direction);

}  // namespace tarvex
