#include "tools/side_pattern.h"

#include <cstdlib>

namespace tarvex::generator {
namespace {

constexpr int FIRST_CELL = 0;
constexpr int LAST_CELL = MAX_WINDOW_LENGTH - 1;

std::uint16_t bitOf(int cell) { return static_cast<std::uint16_t>(1u << cell); }

struct Run {
    int first;
    int last;
    int length() const { return last - first + 1; }
};

// The maximal row of stones through `cell`, which holds a stone.
Run runThrough(const ReducedWindow& cells, int cell) {
    Run run{cell, cell};
    while (run.first > FIRST_CELL && cells[run.first - 1] == CELL_S) --run.first;
    while (run.last < LAST_CELL && cells[run.last + 1] == CELL_S) ++run.last;
    return run;
}

bool isWinning(int runLength, bool exactlyFive) { return exactlyFive ? runLength == 5 : runLength >= 5; }

// The 5-cell spans of a run that contain the centre, as a set over the span's first
// cell: bit 0 is offsets -4..0, bit 4 offsets 0..+4. Those two meet in the centre alone.
constexpr unsigned LEFT_SPAN = 1u << 0;
constexpr unsigned RIGHT_SPAN = 1u << 4;

unsigned spansOf(Run run) {
    unsigned spans = 0;
    for (int first = CENTRE - 4; first <= CENTRE; ++first)
        if (first >= run.first && first + 4 <= run.last) spans |= 1u << (first - (CENTRE - 4));
    return spans;
}

bool meetInCentreAlone(unsigned spansA, unsigned spansB) {
    return ((spansA & LEFT_SPAN) && (spansB & RIGHT_SPAN)) || ((spansA & RIGHT_SPAN) && (spansB & LEFT_SPAN));
}

// Spans of two runs that overlap in at most two cells start at least three cells apart.
bool overlapInAtMostTwoCells(unsigned spansA, unsigned spansB) {
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b)
            if ((spansA >> a & 1) && (spansB >> b & 1) && std::abs(a - b) >= 3) return true;
    return false;
}

struct FivePoint {
    int cell;
    unsigned spans;  // of the winning run it makes
};

struct FivePoints {
    int count = 0;
    FivePoint point[2];

    // Two five points five apart bound a row of four stones through the centre.
    bool straight() const { return count == 2 && point[1].cell - point[0].cell == 5; }
    std::uint16_t mask() const {
        std::uint16_t mask = 0;
        for (int i = 0; i < count; ++i) mask |= bitOf(point[i].cell);
        return mask;
    }
};

// The empty cells where a stone makes a winning run through the centre, which holds a
// stone. Only the two cells next to the run through the centre can.
FivePoints fivePoints(ReducedWindow& cells, bool exactlyFive) {
    FivePoints found;
    const Run centreRun = runThrough(cells, CENTRE);
    for (int candidate : {centreRun.first - 1, centreRun.last + 1}) {
        if (candidate < FIRST_CELL || candidate > LAST_CELL || cells[candidate] != CELL_E) continue;
        cells[candidate] = CELL_S;
        const Run run = runThrough(cells, candidate);
        cells[candidate] = CELL_E;
        if (isWinning(run.length(), exactlyFive)) found.point[found.count++] = {candidate, spansOf(run)};
    }
    return found;
}

FivePoints fivePointsWith(ReducedWindow& cells, int extraStone, bool exactlyFive) {
    cells[extraStone] = CELL_S;
    const FivePoints found = fivePoints(cells, exactlyFive);
    cells[extraStone] = CELL_E;
    return found;
}

bool holdsRunOfExactlyFive(const ReducedWindow& cells) {
    for (int cell = FIRST_CELL; cell <= LAST_CELL;) {
        if (cells[cell] != CELL_S) {
            ++cell;
            continue;
        }
        const Run run = runThrough(cells, cell);
        if (run.length() == 5) return true;
        cell = run.last + 1;
    }
    return false;
}

template <typename Visit>
void forEachEmptyCell(const ReducedWindow& cells, Visit visit) {
    for (int cell = FIRST_CELL; cell <= LAST_CELL; ++cell)
        if (cell != CENTRE && cells[cell] == CELL_E) visit(cell);
}

// A single five point f makes 11 when another stone gives a five point whose run
// stands on the other side of the centre from f's run.
bool hasIndependentOption(ReducedWindow& cells, const FivePoint& five, bool exactlyFive) {
    bool found = false;
    forEachEmptyCell(cells, [&](int cell) {
        if (found || cell == five.cell) return;
        const FivePoints after = fivePointsWith(cells, cell, exactlyFive);
        for (int i = 0; i < after.count; ++i)
            if (after.point[i].cell != five.cell && meetInCentreAlone(after.point[i].spans, five.spans)) found = true;
    });
    return found;
}

// The three level: what one more stone beside the centre can make.
struct ThreeLevel {
    bool any = false;          // some stone gives a five point
    bool straight = false;     // some stone gives a straight four
    bool independent = false;  // two four options that do not share their spans
    std::uint16_t options = 0; // the stones and five points of every option
};

ThreeLevel threeLevel(ReducedWindow& cells, bool exactlyFive) {
    ThreeLevel level;
    unsigned allSpans = 0;
    forEachEmptyCell(cells, [&](int cell) {
        const FivePoints after = fivePointsWith(cells, cell, exactlyFive);
        if (after.count == 0) return;
        level.any = true;
        level.options |= bitOf(cell) | after.mask();
        if (after.straight()) level.straight = true;
        if (after.count == 2 && overlapInAtMostTwoCells(after.point[0].spans, after.point[1].spans))
            level.independent = true;
        for (int i = 0; i < after.count; ++i) allSpans |= after.point[i].spans;
    });
    if (meetInCentreAlone(allSpans, allSpans)) level.independent = true;
    return level;
}

bool someStoneMakesStraightFour(ReducedWindow& cells, bool exactlyFive) {
    bool found = false;
    forEachEmptyCell(cells, [&](int cell) {
        if (!found && fivePointsWith(cells, cell, exactlyFive).straight()) found = true;
    });
    return found;
}

bool twoStonesMakeStraightFour(ReducedWindow& cells, bool exactlyFive) {
    bool found = false;
    forEachEmptyCell(cells, [&](int first) {
        if (found) return;
        cells[first] = CELL_S;
        forEachEmptyCell(cells, [&](int second) {
            if (!found && second > first && fivePointsWith(cells, second, exactlyFive).straight()) found = true;
        });
        cells[first] = CELL_E;
    });
    return found;
}

// Reduced cells from offset `firstOffset` on, written X (stone), . (empty), # (blocked).
bool cellsRead(const ReducedWindow& cells, int firstOffset, const char* text) {
    for (int i = 0; text[i] != '\0'; ++i) {
        const std::uint8_t wanted = text[i] == 'X' ? CELL_S : text[i] == '.' ? CELL_E : CELL_B;
        if (cells[cellOfOffset(firstOffset + i)] != wanted) return false;
    }
    return true;
}

bool stoneAt(const ReducedWindow& cells, int offset) { return cells[cellOfOffset(offset)] == CELL_S; }

// Windows where the stored tables keep a different code than the rule gives (window
// with an empty centre).
PatternCode withListedExceptions(const ReducedWindow& window, bool exactlyFive, PatternCode code) {
    if (exactlyFive) {
        if (stoneAt(window, -5) || stoneAt(window, 5)) return code;
        if (cellsRead(window, -4, "X.X...XX.") || cellsRead(window, -4, ".XX...XX.") ||
            cellsRead(window, -4, ".XX...X.X"))
            return PATTERN_CLOSED_THREE;
        if (cellsRead(window, -4, "XXX...XX.") || cellsRead(window, -4, ".XX...XXX")) return PATTERN_FOUR;
        return code;
    }
    if (cellsRead(window, -4, "#XX...XX#")) return PATTERN_DOUBLE_CLOSED_THREE;
    return code;
}

// Two recurring three shapes around an empty centre: P has stones at -3, -1 and +2
// with -4, -2, +1 and +3 empty; Q has stones at -2, +1 and +3 with -3, -1, +2 and +4
// empty.
bool isFamilyP(const ReducedWindow& window) { return cellsRead(window, -4, ".X.X") && cellsRead(window, 1, ".X."); }
bool isFamilyQ(const ReducedWindow& window) { return cellsRead(window, -3, ".X.") && cellsRead(window, 1, "X.X."); }

// Stones at -3, -2, +2 and +3 with -4, -1, +1 and +4 empty.
bool isSplitPairs(const ReducedWindow& window) {
    return cellsRead(window, -4, ".XX.") && cellsRead(window, 1, ".XX.");
}

// Codes 8 and 9: the empty cells where a blocking stone leaves no straight four.
std::uint16_t defencePoints(ReducedWindow& cells, const ReducedWindow& window, bool exactlyFive) {
    std::uint16_t mask = 0;
    forEachEmptyCell(cells, [&](int cell) {
        cells[cell] = CELL_B;
        if (!someStoneMakesStraightFour(cells, exactlyFive)) mask |= bitOf(cell);
        cells[cell] = CELL_E;
    });
    if (!exactlyFive) {
        if (isFamilyP(window)) mask |= bitOf(cellOfOffset(-4));
        if (isFamilyQ(window)) mask |= bitOf(cellOfOffset(-3));
        if (isSplitPairs(window)) mask |= bitOf(cellOfOffset(-4));
    }
    return mask;
}

// A 5-cell span from `first` that holds no blocked cell and, for an exactly-five side,
// no stone just outside it (filling it would make six).
bool spanIsOpen(const ReducedWindow& cells, int first, bool exactlyFive) {
    for (int cell = first; cell < first + 5; ++cell)
        if (cells[cell] == CELL_B) return false;
    if (exactlyFive) {
        if (first > FIRST_CELL && cells[first - 1] == CELL_S) return false;
        if (first + 5 <= LAST_CELL && cells[first + 5] == CELL_S) return false;
    }
    return true;
}

std::uint16_t emptyCellsOfSpan(const ReducedWindow& cells, int first) {
    std::uint16_t mask = 0;
    for (int cell = first; cell < first + 5; ++cell)
        if (cell != CENTRE && cells[cell] == CELL_E) mask |= bitOf(cell);
    return mask;
}

int stonesInSpan(const ReducedWindow& cells, int first) {
    int stones = 0;
    for (int cell = first; cell < first + 5; ++cell) stones += cells[cell] == CELL_S;
    return stones;
}

// Code 3: the empty cells of the first open span through the centre, from the left,
// with three stones. The two families take the next such span on an exactly-five side.
std::uint16_t closedThreeKeys(const ReducedWindow& cells, const ReducedWindow& window, bool exactlyFive) {
    int skip = 0;
    if (exactlyFive && ((isFamilyP(window) && !stoneAt(window, -5) && !stoneAt(window, 4)) ||
                        (isFamilyQ(window) && !stoneAt(window, -4) && !stoneAt(window, 5))))
        skip = 1;
    for (int first = CENTRE - 4; first <= CENTRE; ++first) {
        if (!spanIsOpen(cells, first, exactlyFive) || stonesInSpan(cells, first) != 3) continue;
        if (skip-- > 0) continue;
        return emptyCellsOfSpan(cells, first);
    }
    return 0;
}

// At least two stones of the span within four consecutive cells.
bool hasCloseStones(const ReducedWindow& cells, int first) {
    int previous = -10;
    for (int cell = first; cell < first + 5; ++cell) {
        if (cells[cell] != CELL_S) continue;
        if (cell - previous <= 3) return true;
        previous = cell;
    }
    return false;
}

// Code 2: the empty cells of the first two open spans through the centre, from the
// left, that hold two stones close enough to grow into a three.
std::uint16_t twoKeys(const ReducedWindow& cells, bool exactlyFive) {
    std::uint16_t mask = 0;
    int taken = 0;
    for (int first = CENTRE - 4; first <= CENTRE && taken < 2; ++first) {
        if (!spanIsOpen(cells, first, exactlyFive) || !hasCloseStones(cells, first)) continue;
        mask |= emptyCellsOfSpan(cells, first);
        ++taken;
    }
    return mask;
}

// Code 4: of the option cells, the nearest on each side of the centre.
std::uint16_t doubleClosedThreeKeys(std::uint16_t options) {
    std::uint16_t mask = 0;
    for (int cell = CENTRE - 1; cell >= FIRST_CELL; --cell)
        if (options & bitOf(cell)) {
            mask |= bitOf(cell);
            break;
        }
    for (int cell = CENTRE + 1; cell <= LAST_CELL; ++cell)
        if (options & bitOf(cell)) {
            mask |= bitOf(cell);
            break;
        }
    return mask;
}

SidePattern withKind(PatternCode code, std::uint16_t mask) { return {code, makeKeyField(mask, threatKindOf(code))}; }

}  // namespace

SidePattern analyseSide(const ReducedWindow& window, SideRule rule) {
    const bool exactlyFive = needsExactlyFive(rule);
    if (window[CENTRE] == CELL_S)
        return withKind(isWinning(runThrough(window, CENTRE).length(), exactlyFive) ? PATTERN_FIVE_MADE
                                                                                     : PATTERN_OCCUPIED,
                        0);
    if (window[CENTRE] == CELL_B) return withKind(PATTERN_OCCUPIED, 0);
    if (exactlyFive && holdsRunOfExactlyFive(window)) return withKind(PATTERN_NONE, 0);

    ReducedWindow cells = window;
    cells[CENTRE] = CELL_S;
    const Run centreRun = runThrough(cells, CENTRE);
    if (isWinning(centreRun.length(), exactlyFive)) return withKind(PATTERN_FIVE, 0);
    if (exactlyFive && centreRun.length() >= 6)
        return withKind(rule == EXACTLY_FIVE_RESTRICTED ? PATTERN_OVERLINE : PATTERN_LONG_ROW, 0);

    PatternCode code;
    const FivePoints fives = fivePoints(cells, exactlyFive);
    ThreeLevel three;
    if (fives.count == 2) {
        code = fives.straight() || rule != EXACTLY_FIVE_RESTRICTED ? PATTERN_OPEN_FOUR : PATTERN_DOUBLE_FOUR_LINE;
    } else if (fives.count == 1) {
        code = hasIndependentOption(cells, fives.point[0], exactlyFive) ? PATTERN_FOUR_PLUS : PATTERN_FOUR;
    } else {
        three = threeLevel(cells, exactlyFive);
        if (three.straight)
            code = centreRun.length() >= 3 ? PATTERN_OPEN_THREE : PATTERN_SPLIT_THREE;
        else if (three.independent)
            code = PATTERN_DOUBLE_CLOSED_THREE;
        else if (three.any)
            code = PATTERN_CLOSED_THREE;
        else
            code = twoStonesMakeStraightFour(cells, exactlyFive) ? PATTERN_TWO : PATTERN_NONE;
    }
    code = withListedExceptions(window, exactlyFive, code);

    switch (code) {
        case PATTERN_DOUBLE_FOUR_LINE:
        case PATTERN_FOUR:
        case PATTERN_FOUR_PLUS:
        case PATTERN_OPEN_FOUR:
            return withKind(code, fivePoints(cells, exactlyFive).mask());
        case PATTERN_SPLIT_THREE:
        case PATTERN_OPEN_THREE:
            return withKind(code, defencePoints(cells, window, exactlyFive));
        case PATTERN_DOUBLE_CLOSED_THREE:
            if (!three.any) three = threeLevel(cells, exactlyFive);
            return withKind(code, doubleClosedThreeKeys(three.options));
        case PATTERN_CLOSED_THREE:
            return withKind(code, closedThreeKeys(cells, window, exactlyFive));
        case PATTERN_TWO:
            return withKind(code, twoKeys(cells, exactlyFive));
        default:
            return withKind(code, 0);
    }
}

}  // namespace tarvex::generator
