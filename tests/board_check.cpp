/*
 * Checks that a Board's incrementally kept state agrees with what its cells and move list imply,
 * and that undoing a move restores it. checkBoard runs the Checker passes in stages: the frame
 * first, then cells, moves and line records, and only if all of those pass, the pattern cache,
 * cell classes, threat lists, key and candidate area. Each pass counts every fault it finds into
 * one stream. snapshotOf and restoredTo compare a Board before a move with the same Board after
 * the move is taken back. rereadEntriesOf lists the cache slots the last placement re-read, which
 * are allowed to differ from the snapshot. positionalScoreOfMoves rebuilds the positional score by
 * replaying the move list on a plain grid.
 */
#include "tests/board_check.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "core/board/combination_table.h"
#include "core/board/pattern_table.h"
#include "core/board/zobrist.h"

namespace tarvex::testing {
namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// Step per direction, indexed by the direction number. The order must match the constants that
// linesOf and lineStart switch on, or lines would be walked along the wrong axis.
constexpr int DX[DIRECTION_COUNT] = {1, 0, 1, 1};
constexpr int DY[DIRECTION_COUNT] = {0, 1, -1, 1};
constexpr PatternSide BOTH_SIDES[] = {SIDE_OWN, SIDE_OPPONENT};

std::string cellText(CellIndex cell) {
    std::ostringstream text;
    text << '(' << cellX(cell) << ',' << cellY(cell) << ')';
    return text.str();
}

std::string hex(std::uint64_t value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

// Goes through the Board's own bound test rather than CELL_CAPACITY, so padding cells of the cell
// array count as off the board.
bool isBoardCell(const Board& board, CellIndex cell) { return board.isOnBoard(cellX(cell), cellY(cell)); }

const BoardLine* linesOf(const Board& board, unsigned direction) {
    switch (direction) {
        case DIR_X:
            return board.xLines;
        case DIR_Y:
            return board.yLines;
        case DIR_ANTI_DIAGONAL:
            return board.antiDiagonalLines;
        default:
            return board.diagonalLines;
    }
}

// Rows of the x direction are numbered by y, columns by x, and both diagonal families have xBound
// + yBound - 1 lines; a 15 by 15 board has 29.
std::uint32_t lineCountOf(const Board& board, unsigned direction) {
    if (direction == DIR_X) return board.yBound;
    if (direction == DIR_Y) return board.xBound;
    return board.xBound + board.yBound - 1;
}

// The first cell of a line, from the board's geometry alone.
void lineStart(const Board& board, unsigned direction, std::uint32_t line, int& x, int& y) {
    const int yBound = static_cast<int>(board.yBound);
    const int number = static_cast<int>(line);
    switch (direction) {
        case DIR_X:
            x = 0, y = number;
            break;
        case DIR_Y:
            x = number, y = 0;
            break;
        case DIR_ANTI_DIAGONAL:
            x = number < yBound ? 0 : number - yBound + 1;
            y = number - x;
            break;
        default:
            x = number < yBound ? 0 : number - yBound + 1;
            y = number < yBound ? yBound - 1 - number : 0;
            break;
    }
}

std::uint32_t lineLength(const Board& board, unsigned direction, std::uint32_t line) {
    int x, y;
    lineStart(board, direction, line, x, y);
    std::uint32_t length = 0;
    // Walks from the start cell until the first step leaves the board. The x and y tests catch a
    // coordinate that has gone below zero, as y does at the end of an anti-diagonal.
    while (board.isOnBoard(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)) && x >= 0 && y >= 0) {
        ++length;
        x += DX[direction];
        y += DY[direction];
    }
    return length;
}

// The two codes that the cache of an empty cell may show in place of each other without counting
// as a fault.
bool isLagCode(PatternCode code) { return code == PATTERN_NONE || code == PATTERN_TWO; }

// Every class the four codes can give when each code of 1 or 2 may stand for the other,
// as a bit set over the classes.
std::uint32_t plainClassesWithLag(const PatternEntry (&entries)[DIRECTION_COUNT], PatternSide side) {
    std::uint32_t classes = 0;
    // Each of the 16 masks picks the directions whose code is swapped between the two lag codes. A
    // mask that would swap a code other than these is discarded. With one direction holding a lag
    // code, two masks survive, giving at most two classes.
    for (unsigned flips = 0; flips < 16; ++flips) {
        std::uint32_t index = 0;
        bool valid = true;
        for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
            PatternCode code = patternCode(entries[d], side);
            if ((flips >> d) & 1) {
                if (!isLagCode(code)) valid = false;
                code = code == PATTERN_NONE ? PATTERN_TWO : PATTERN_NONE;
            }
            // The class index packs the four codes at four bits per direction, direction d at bits
            // 4d.
            index |= std::uint32_t{code} << (4 * d);
        }
        if (valid) classes |= 1u << cellClassOf(index);
    }
    return classes;
}

constexpr std::uint32_t bitOf(std::uint32_t cellClass) { return 1u << cellClass; }

// What the Renju refinement can make of black's plain class.
std::uint32_t refinementsOf(std::uint32_t plain) {
    switch (plain) {
        case CLASS_DOUBLE_THREE:
            return bitOf(CLASS_NONE) | bitOf(CLASS_THREE_COMBO) | bitOf(CLASS_FORBIDDEN);
        case CLASS_FOUR_THREE:
            return bitOf(CLASS_FOUR_PLUS) | bitOf(CLASS_FOUR_THREE) | bitOf(CLASS_FORBIDDEN);
        case CLASS_OPEN_FOUR:
            return bitOf(CLASS_OPEN_FOUR) | bitOf(CLASS_FORBIDDEN);
        default:
            return bitOf(plain);
    }
}

CellState blackStone(const Board& board) { return board.blackSide == OWN_STONE_BITS ? OWN_STONE : OPPONENT_STONE; }

// Holds the Board under test and the faults found so far. Its check methods only read the Board,
// apart from the temporary stones of checkRefinedClasses.
struct Checker {
    const Board& board;
    std::ostringstream faults;
    int faultCount = 0;

    template <typename... Parts>
    void fault(const Parts&... parts) {
        // The count keeps rising past twelve, so the final message reports every fault but prints
        // only the first twelve lines.
        if (++faultCount > 12) return;
        ((faults << parts), ...);
        faults << "\n";
    }

    void checkFrame() {
        if (board.xBound < MIN_BOARD_SIZE || board.xBound > MAX_BOARD_SIZE || board.yBound < MIN_BOARD_SIZE ||
            board.yBound > MAX_BOARD_SIZE)
            fault("bounds ", board.xBound, " x ", board.yBound);
        // The remaining frame checks read through current even when this test fails.
        if (board.current < board.plyStack || board.current >= board.plyStack + PLY_STATE_CAPACITY)
            fault("current PlyState outside the stack");
        if (board.current->pendingMove != 0) fault("pending move ", hex(board.current->pendingMove), " not applied");
        if (board.blackSide != OWN_STONE_BITS && board.blackSide != OPPONENT_STONE_BITS)
            fault("black side ", hex(board.blackSide));
        if constexpr (BUILD_RULE == RULE_RENJU) {
            // In a Renju build the global pattern table half must be the one for black's side:
            // half B when own stones are black, half A otherwise.
            const PatternEntry* expected = board.blackSide == OWN_STONE_BITS ? PatternTableHalfB : PatternTableHalfA;
            if (patternTableHalf != expected) fault("the selected pattern half is not the black side's");
        }
    }

    void checkCellsAndMoves() {
        int occupied = 0;
        for (CellIndex cell = 0; cell < CELL_CAPACITY; ++cell) {
            // Cells of the array that lie off the board must stay zero.
            if (!isBoardCell(board, cell)) {
                if (board.cellAt[cell] != 0) fault("cell word off the board at ", cell);
                continue;
            }
            const std::uint32_t word = board.cellAt[cell];
            // An on-board cell word may hold side bits only.
            if (word & ~MOVE_SIDE_MASK) fault("cell word ", hex(word), " at ", cellText(cell));
            occupied += word != 0;
        }
        for (std::uint32_t x = 0; x < board.xBound; ++x) {
            std::uint32_t expected = 0;
            // Bit y of emptyRows[x] is set exactly when cell (x, y) is empty.
            for (std::uint32_t y = 0; y < board.yBound; ++y) expected |= (board.cellAt[cellIndexOf(x, y)] == 0) << y;
            if (board.emptyRows[x] != expected)
                fault("empty row ", x, " is ", hex(board.emptyRows[x]), " not ", hex(expected));
        }
        // Walls are both cell words and move list entries, so they count on both sides of this
        // comparison.
        if (static_cast<std::uint64_t>(occupied) != board.moveCount)
            fault(occupied, " occupied cells, move count ", board.moveCount);

        std::set<CellIndex> seen;
        std::uint64_t walls = 0;
        for (std::uint64_t i = 0; i < board.moveCount; ++i) {
            const MoveCode move = board.moveList[i];
            const CellIndex cell = moveCell(move);
            // Each entry must name a distinct board cell whose word equals the entry's side bits.
            // The side must not be zero, and the entry must carry nothing above its low twelve
            // bits.
            if (!isBoardCell(board, cell) || !seen.insert(cell).second ||
                board.cellAt[cell] != (move & MOVE_SIDE_MASK) || (move & MOVE_SIDE_MASK) == 0 || move > 0xFFF)
                fault("move list entry ", i, " ", hex(move), " does not match the cells");
            walls += (move & MOVE_SIDE_MASK) == WALL_BITS;
        }
        if (walls != board.wallCount) fault(walls, " walls in the move list, wall count ", board.wallCount);
    }

    void checkLines() {
        for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
            const BoardLine* lines = linesOf(board, d);
            for (std::uint32_t number = 0; number < lineCountOf(board, d); ++number) {
                const BoardLine& line = lines[number];
                const std::uint32_t length = lineLength(board, d, number);
                if (line.length != length) {
                    fault("line ", number, " of direction ", d, " has length ", line.length, " not ", length);
                    continue;
                }
                // A template is the direction number shifted left by 12, ORed with the side bits.
                // A position's descriptor is that template ORed with the cell index.
                if (line.ownTemplate != (d << 12 | OWN_STONE_BITS) ||
                    line.opponentTemplate != (d << 12 | OPPONENT_STONE_BITS))
                    fault("templates of line ", number, " of direction ", d);
                // The expected line word keeps two bits per cell. WINDOW_HALF_LENGTH all-ones
                // slots pad each end, so windows near the edge read walls. Cell p sits at bits 2(p
                // + WINDOW_HALF_LENGTH).
                constexpr std::uint64_t halfWalls = (std::uint64_t{1} << (2 * WINDOW_HALF_LENGTH)) - 1;
                std::uint64_t word = halfWalls | halfWalls << (2 * (length + WINDOW_HALF_LENGTH));
                int x, y;
                lineStart(board, d, number, x, y);
                for (std::uint32_t p = 0; p < length; ++p, x += DX[d], y += DY[d]) {
                    const CellIndex cell = cellIndexOf(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
                    word |= std::uint64_t{board.cellAt[cell] >> MOVE_SIDE_SHIFT} << (2 * (p + WINDOW_HALF_LENGTH));
                    const LinePosition& record = line.positions[p];
                    if (record.ownDescriptor != (cell | line.ownTemplate) ||
                        record.opponentDescriptor != (cell | line.opponentTemplate) ||
                        record.entry != &board.patternCache[cell][d])
                        fault("position ", p, " of line ", number, " of direction ", d, " is not ", cellText(cell));
                    // The cell's back-reference must name this line and this position in direction
                    // d.
                    if (board.cellLines[cell].line[d] != &line || board.cellLines[cell].position[d] != p)
                        fault("cell lines of ", cellText(cell), " in direction ", d);
                }
                if (line.word != word)
                    fault("word of line ", number, " of direction ", d, " is ", hex(line.word), " not ", hex(word));
            }
        }
    }

    // What the pattern table gives now for the window around the cell in direction d, read from
    // the live line word.
    PatternEntry tableEntry(CellIndex cell, unsigned d) const {
        const CellLines& lines = board.cellLines[cell];
        return patternEntryAt(lines.line[d]->windowAt(lines.position[d]));
    }

    void checkPatternCache() {
        for (std::uint32_t x = 0; x < board.xBound; ++x) {
            for (std::uint32_t y = 0; y < board.yBound; ++y) {
                const CellIndex cell = cellIndexOf(x, y);
                const std::uint32_t state = board.cellAt[cell] >> MOVE_SIDE_SHIFT;
                for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
                    const PatternEntry cached = board.patternCache[cell][d];
                    const PatternEntry table = tableEntry(cell, d);
                    for (const PatternSide side : BOTH_SIDES) {
                        const PatternCode cachedCode = patternCode(cached, side);
                        const PatternCode tableCode = patternCode(table, side);
                        bool good;
                        // For an empty cell, equal codes pass. For codes above PATTERN_LONG_ROW,
                        // the threat bits of the key field must also agree with the table. Unequal
                        // codes pass only when both are lag codes.
                        if (state == EMPTY_CELL) {
                            good = cachedCode == tableCode ? cachedCode <= PATTERN_LONG_ROW ||
                                                                 (keyField(cached, side) & KEY_FIELD_THREAT_BITS) ==
                                                                     (keyField(table, side) & KEY_FIELD_THREAT_BITS)
                                                           : isLagCode(cachedCode) && isLagCode(tableCode);
                        } else if (state == WALL_CELL) {
                            // A wall on a line too short for a five keeps the entry it had as an empty cell.
                            good = cachedCode == PATTERN_OCCUPIED ||
                                   (cachedCode == PATTERN_NONE && board.cellLines[cell].line[d]->length < 5);
                        } else {
                            // A stone's entry is read when it is placed; joining a five later is not re-read.
                            const bool stoneSide = patternSideOf(static_cast<CellState>(state)) == side;
                            // Only the side that owns the stone may show PATTERN_FIVE_MADE; the
                            // other side must see the cell as occupied.
                            good = stoneSide ? cachedCode == PATTERN_OCCUPIED || cachedCode == PATTERN_FIVE_MADE
                                             : cachedCode == PATTERN_OCCUPIED;
                        }
                        if (!good)
                            fault("cached entry ", hex(cached), " of ", cellText(cell), " direction ", d,
                                  " against table entry ", hex(table), " (side ", side, ")");
                    }
                }
            }
        }
    }

    void checkClasses() {
        // Counts every stored class per side, stones included, so the totals can be matched
        // against the PlyState class counters.
        std::int16_t histogram[2][CELL_CLASS_COUNT] = {};
        const PatternSide blackEntrySide = patternSideOf(blackStone(board));
        for (std::uint32_t x = 0; x < board.xBound; ++x) {
            for (std::uint32_t y = 0; y < board.yBound; ++y) {
                const CellIndex cell = cellIndexOf(x, y);
                const std::uint16_t pair = board.cellClasses[cell];
                const PatternEntry(&entries)[DIRECTION_COUNT] = board.patternCache[cell];
                for (const PatternSide side : BOTH_SIDES) {
                    // The class pair holds one byte per side, the byte for side s at bit 8s.
                    const std::uint32_t stored = (pair >> (8 * side)) & 0xFF;
                    if (stored >= CELL_CLASS_COUNT) {
                        fault("class ", stored, " at ", cellText(cell));
                        continue;
                    }
                    ++histogram[side][stored];
                    std::uint32_t allowed = 0;
                    // A stone's stored class must be exactly its plain class. An empty cell's
                    // class may be any class its lagging codes allow. For black in Renju, that set
                    // is widened by what the refinement can make of each class.
                    if (board.cellAt[cell] != EMPTY_CELL) {
                        allowed = bitOf(board.plainCellClass(cell, side));
                    } else {
                        const std::uint32_t plain = plainClassesWithLag(entries, side);
                        for (std::uint32_t c = 0; c < CELL_CLASS_COUNT; ++c) {
                            if (!((plain >> c) & 1)) continue;
                            allowed |= BUILD_RULE == RULE_RENJU && side == blackEntrySide ? refinementsOf(c) : bitOf(c);
                        }
                    }
                    if (!((allowed >> stored) & 1))
                        fault("class ", stored, " of side ", side, " at ", cellText(cell),
                              " does not follow its codes");
                }
            }
        }
        if constexpr (BUILD_RULE == RULE_RENJU) checkRefinedClasses();
        const PlyState& ply = *board.current;
        for (unsigned c = 0; c < CELL_CLASS_COUNT; ++c) {
            if (ply.ownClassCount[c] != histogram[SIDE_OWN][c] ||
                ply.opponentClassCount[c] != histogram[SIDE_OPPONENT][c])
                fault("class ", c, " counted ", ply.ownClassCount[c], "/", ply.opponentClassCount[c], ", present ",
                      histogram[SIDE_OWN][c], "/", histogram[SIDE_OPPONENT][c]);
        }
        // Any four or better, a five included, sets the flag.
        const auto hasFour = [](const std::int16_t* count) {
            return count[CLASS_FOUR] + count[CLASS_FOUR_PLUS] + count[CLASS_FOUR_THREE] + count[CLASS_OPEN_FOUR] +
                       count[CLASS_FIVE] >
                   0;
        };
        if (ply.ownHasFour != hasFour(histogram[SIDE_OWN])) fault("own has-four flag ", int{ply.ownHasFour});
        if (ply.opponentHasFour != hasFour(histogram[SIDE_OPPONENT]))
            fault("opponent has-four flag ", int{ply.opponentHasFour});
    }

    // Black's stored classes against a fresh refinement of every empty cell whose plain
    // class the refinement can turn, so that a re-test the placement skipped or left out
    // shows (other classes may follow a lagging code, which checkClasses bounds). Only a
    // plain double three may lag behind, and only after a black stone: the Board
    // re-tests those after white stones.
    void checkRefinedClasses() {
        // refinedCellClasses needs a mutable Board. The const_cast relies on the refinement
        // leaving the Board as it found it.
        Board& probe = const_cast<Board&>(board);  // the refinement takes its temporary stones back
        const CellState black = blackStone(board);
        const PatternSide blackEntrySide = patternSideOf(black);
        const bool lastStoneBlack =
            board.moveCount > 0 && (board.moveList[board.moveCount - 1] & MOVE_SIDE_MASK) == board.blackSide;
        for (std::uint32_t x = 0; x < board.xBound; ++x) {
            for (std::uint32_t y = 0; y < board.yBound; ++y) {
                const CellIndex cell = cellIndexOf(x, y);
                if (board.cellAt[cell] != EMPTY_CELL) continue;
                const std::uint32_t plain = board.plainCellClass(cell, blackEntrySide);
                const std::uint32_t stored = (board.cellClasses[cell] >> (8 * blackEntrySide)) & 0xFF;
                // Cells whose plain class the refinement cannot change are skipped. A stored
                // CLASS_FORBIDDEN is still re-derived, because nothing else confirms it.
                if (refinementsOf(plain) == bitOf(plain) && stored != CLASS_FORBIDDEN) continue;
                const std::uint16_t fresh = black == OWN_STONE
                                                ? probe.refinedCellClasses<OWN_STONE, TABLE_READS_ONLY>(cell)
                                                : probe.refinedCellClasses<OPPONENT_STONE, TABLE_READS_ONLY>(cell);
                const std::uint32_t freshClass = (fresh >> (8 * blackEntrySide)) & 0xFF;
                if (stored == freshClass) continue;
                // The one tolerated mismatch: after a black stone, a plain double three that is
                // not stored as forbidden may wait for its re-test.
                if (lastStoneBlack && stored != CLASS_FORBIDDEN && plain == CLASS_DOUBLE_THREE) continue;
                fault("black class ", stored, " at ", cellText(cell), ", refined afresh ", freshClass);
            }
        }
    }

    void checkThreats(const ThreatList& list, PatternSide side) {
        const CellState stone = side == SIDE_OWN ? OWN_STONE : OPPONENT_STONE;
        if (list.count > THREAT_LIST_CAPACITY) {
            fault("threat count ", list.count);
            return;
        }
        // Marks the descriptors already met, indexed by cell, side and direction as packed in a
        // threat entry. The marks reject duplicates and later show which cells were left out.
        std::vector<bool> listed(DESCRIPTOR_MASK + 1, false);
        for (std::uint64_t i = 0; i < list.count; ++i) {
            const ThreatEntry entry = list.entries[i];
            const CellIndex cell = threatCell(entry);
            const unsigned d = threatDirection(entry);
            // Bits 27-31 hold nothing: a listed cell's class is read from the board.
            if ((entry >> THREAT_CLASS_SHIFT) != 0 || threatSide(entry) != stone || !isBoardCell(board, cell) ||
                board.cellAt[cell] != EMPTY_CELL || listed[entry & DESCRIPTOR_MASK]) {
                fault("threat entry ", hex(entry), " of side ", side);
                continue;
            }
            listed[entry & DESCRIPTOR_MASK] = true;
            const PatternEntry cached = board.patternCache[cell][d];
            // Only codes above PATTERN_LONG_ROW belong in a threat list, and the entry's copy of
            // the threat key bits must match the cache.
            if (patternCode(cached, side) <= PATTERN_LONG_ROW)
                fault("threat entry ", hex(entry), " for code ", int{patternCode(cached, side)});
            if (((entry >> THREAT_KEY_SHIFT) & KEY_FIELD_THREAT_BITS) !=
                (keyField(cached, side) & KEY_FIELD_THREAT_BITS))
                fault("threat entry ", hex(entry), " key field against ", hex(keyField(cached, side)));
        }
        // Every empty cell and direction with a threat code must be listed. Together with the
        // duplicate test, equal counts mean the list holds exactly those cells.
        std::uint64_t expected = 0;
        for (std::uint32_t x = 0; x < board.xBound; ++x) {
            for (std::uint32_t y = 0; y < board.yBound; ++y) {
                const CellIndex cell = cellIndexOf(x, y);
                if (board.cellAt[cell] != EMPTY_CELL) continue;
                for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
                    if (patternCode(board.patternCache[cell][d], side) <= PATTERN_LONG_ROW) continue;
                    ++expected;
                    if (!listed[cell | stone << MOVE_SIDE_SHIFT | d << 12])
                        fault("no threat entry for ", cellText(cell), " direction ", d, " side ", side);
                }
            }
        }
        if (expected != list.count) fault(list.count, " threat entries of side ", side, ", expected ", expected);
    }

    void checkKey(std::uint64_t keyOffset) {
        // XOR is independent of order, so any order of the same moves gives the same key.
        // keyOffset adds whatever part of the key the caller expects beyond the moves.
        std::uint64_t key = keyOffset;
        for (std::uint64_t i = 0; i < board.moveCount; ++i) key ^= ZobristTable[board.moveList[i] & ZOBRIST_INDEX_MASK];
        if (board.current->key != key) fault("key ", hex(board.current->key), " not ", hex(key));
    }

    // Stencils of the moves <= area <= stencils and the box of the moves and the centre.
    void checkCandidateArea() {
        CandidateRows stencils{};
        // The bounding box starts at the board centre, so it always includes it. With moves on x 3
        // to 5 and y 7 to 9 on a 15 by 15 board, it spans x 3 to 7 and y 7 to 9.
        std::uint32_t minX = board.xBound / 2, maxX = minX, minY = board.yBound / 2, maxY = minY;
        for (std::uint64_t i = 0; i < board.moveCount; ++i) {
            const CellIndex cell = moveCell(board.moveList[i]);
            addCandidateStencil(stencils, cellX(cell), cellY(cell));
            minX = std::min(minX, cellX(cell));
            maxX = std::max(maxX, cellX(cell));
            minY = std::min(minY, cellY(cell));
            maxY = std::max(maxY, cellY(cell));
        }
        const CandidateRows& area = board.current->candidateRows;
        for (std::uint32_t row = 0; row < CANDIDATE_ROW_COUNT; ++row) {
            std::uint32_t allowed = stencils[row];
            // Rows are x and bits are y, both shifted by CANDIDATE_ROW_OFFSET. Inside the box's x
            // range, the box's y bits are allowed besides the stencils.
            if (board.moveCount > 0 && row >= minX + CANDIDATE_ROW_OFFSET && row <= maxX + CANDIDATE_ROW_OFFSET)
                allowed |= ((1u << (maxY - minY + 1)) - 1) << (minY + CANDIDATE_ROW_OFFSET);
            if ((area[row] & stencils[row]) != stencils[row] || (area[row] & ~allowed) != 0)
                fault("candidate row ", row, " is ", hex(area[row]), "; stencils ", hex(stencils[row]), ", allowed ",
                      hex(allowed));
        }
    }
};

// Cells off the grid read as walls, like the padding of a line word.
int boardStateOf(const std::vector<std::vector<int>>& grid, int x, int y) {
    if (x < 0 || y < 0 || x >= static_cast<int>(grid.size()) || y >= static_cast<int>(grid[0].size())) return WALL_CELL;
    return grid[x][y];
}

}  // namespace

// Only fills the combination table; the pattern tables and Zobrist keys are used as they stand.
void prepareBoardTables() { fillCombinationTable(); }

AssertionResult checkBoard(const Board& board, std::uint64_t keyOffset) {
    Checker checker{board, {}, 0};
    checker.checkFrame();
    // Cell and line checks run only on a sane frame, since they index by the bounds.
    if (checker.faultCount == 0) {
        checker.checkCellsAndMoves();
        checker.checkLines();
    }
    // The later passes follow line pointers, cache entries and the PlyState, so they run only once
    // the earlier passes have found nothing.
    if (checker.faultCount == 0) {
        checker.checkPatternCache();
        checker.checkClasses();
        checker.checkThreats(board.current->ownThreats, SIDE_OWN);
        checker.checkThreats(board.current->opponentThreats, SIDE_OPPONENT);
        checker.checkKey(keyOffset);
        checker.checkCandidateArea();
    }
    if (checker.faultCount == 0) return AssertionSuccess();
    return AssertionFailure() << checker.faultCount << " inconsistencies after " << board.moveCount << " moves:\n"
                              << checker.faults.str();
}

std::int32_t positionalScoreOfMoves(const Board& board) {
    // The grid is indexed [x][y] and starts empty.
    std::vector<std::vector<int>> grid(board.xBound, std::vector<int>(board.yBound, EMPTY_CELL));
    std::int32_t score = 0;
    const int half = static_cast<int>(WINDOW_HALF_LENGTH);
    // Moves are replayed in list order, so each stone is scored against the stones placed before
    // it. Later stones are not yet on the grid.
    for (std::uint64_t i = 0; i < board.moveCount; ++i) {
        const MoveCode move = board.moveList[i];
        const CellIndex cell = moveCell(move);
        const int x = static_cast<int>(cellX(cell));
        const int y = static_cast<int>(cellY(cell));
        const auto state = static_cast<CellState>(move >> MOVE_SIDE_SHIFT);
        grid[x][y] = state;
        // A wall is placed on the grid, so later windows see it, but it scores nothing.
        if (state == WALL_CELL) continue;
        std::int32_t bytes = 0;
        for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
            std::uint32_t window = 0;
            // The window covers 2 * WINDOW_HALF_LENGTH + 1 cells centred on the stone, at two bits
            // each, cell j at bits 2j.
            for (int j = 0; j <= 2 * half; ++j) {
                const int offset = j - half;
                window |= static_cast<std::uint32_t>(boardStateOf(grid, x + offset * DX[d], y + offset * DY[d]))
                          << (2 * j);
            }
            bytes += scoreByte(patternEntryAt(window), patternSideOf(state));
        }
        // For example, a cell weight of 3 and score bytes summing to 2 give a gain of 17. Own
        // stones add it and opponent stones subtract it.
        const std::int32_t gain = board.cellWeight[cell] + 7 * bytes;
        score += state == OWN_STONE ? gain : -gain;
    }
    return score;
}

BoardSnapshot snapshotOf(const Board& board) {
    BoardSnapshot snapshot;
    snapshot.moveCount = board.moveCount;
    snapshot.wallCount = board.wallCount;
    snapshot.nodeCount = board.nodeCount;
    // The ply is stored as a depth into the stack, so it can be compared after the pointer moves.
    snapshot.ply = board.current - board.plyStack;
    snapshot.ownToMove = board.ownToMove;
    snapshot.blackSide = board.blackSide;
    snapshot.cellAt.assign(std::begin(board.cellAt), std::end(board.cellAt));
    snapshot.emptyRows.assign(std::begin(board.emptyRows), std::end(board.emptyRows));
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        // Every line slot up to capacity is copied, not only those in use, so stray writes past
        // the board's lines also show.
        const std::uint32_t count = d < 2 ? LINE_CAPACITY : DIAGONAL_LINE_CAPACITY;
        for (std::uint32_t i = 0; i < count; ++i) snapshot.lineWords.push_back(linesOf(board, d)[i].word);
    }
    snapshot.cellClasses.assign(std::begin(board.cellClasses), std::end(board.cellClasses));
    snapshot.moves.assign(board.moveList, board.moveList + board.moveCount);
    snapshot.patternCache.assign(&board.patternCache[0][0],
                                 &board.patternCache[0][0] + CELL_CAPACITY * DIRECTION_COUNT);
    snapshot.current = std::make_unique<PlyState>();
    // A byte copy, so the memcmp in restoredTo compares the whole object, including any bytes
    // between fields.
    std::memcpy(static_cast<void*>(snapshot.current.get()), board.current, sizeof(PlyState));
    return snapshot;
}

std::vector<std::pair<CellIndex, Direction>> rereadEntriesOf(const Board& board) {
    std::vector<std::pair<CellIndex, Direction>> reread;
    // Needs at least one move; the last entry of the move list is taken as the stone just placed.
    const CellIndex placed = moveCell(board.moveList[board.moveCount - 1]);
    const CellLines& lines = board.cellLines[placed];
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        reread.emplace_back(placed, static_cast<Direction>(d));
        for (unsigned k = 0; k < WINDOW_LENGTH; ++k) {
            // Bit k of savedMasks[d] marks window slot k. Its line position is the placed stone's
            // position plus k minus WINDOW_HALF_LENGTH, so slot WINDOW_HALF_LENGTH is the stone
            // itself.
            if ((board.current->savedMasks[d] >> k) & 1) {
                const std::uint64_t position = lines.position[d] + k - WINDOW_HALF_LENGTH;
                reread.emplace_back(lines.line[d]->positions[position].ownDescriptor & MOVE_CELL_MASK,
                                    static_cast<Direction>(d));
            }
        }
    }
    return reread;
}

AssertionResult restoredTo(const BoardSnapshot& before, const Board& board,
                           const std::vector<std::pair<CellIndex, Direction>>& reread, bool compareCache) {
    // Takes the state after the undo and compares each part with the snapshot taken before the
    // move.
    const BoardSnapshot after = snapshotOf(board);
    std::ostringstream faults;
    if (after.moveCount != before.moveCount)
        faults << "move count " << after.moveCount << " not " << before.moveCount << "\n";
    if (after.wallCount != before.wallCount) faults << "wall count changed\n";
    if (after.ply != before.ply) faults << "ply " << after.ply << " not " << before.ply << "\n";
    if (after.ownToMove != before.ownToMove) faults << "side to move changed\n";
    if (after.blackSide != before.blackSide) faults << "black side changed\n";
    if (after.cellAt != before.cellAt) faults << "cell words changed\n";
    if (after.emptyRows != before.emptyRows) faults << "empty rows changed\n";
    if (after.lineWords != before.lineWords) faults << "line words changed\n";
    if (after.cellClasses != before.cellClasses) {
        // Lists each differing class pair rather than one line, so the faulty cells are named.
        for (CellIndex cell = 0; cell < CLASS_ARRAY_SIZE; ++cell) {
            if (after.cellClasses[cell] != before.cellClasses[cell])
                faults << "class pair of " << cellText(cell) << " is " << hex(after.cellClasses[cell]) << " not "
                       << hex(before.cellClasses[cell]) << "\n";
        }
    }
    if (after.moves != before.moves) faults << "move list changed\n";
    if (std::memcmp(after.current.get(), before.current.get(), sizeof(PlyState)) != 0)
        faults << "the current PlyState changed\n";
    // Slots the placement re-read must equal a fresh table read of the restored line. Every other
    // slot must equal the snapshot.
    if (compareCache) {
        std::vector<bool> isReread(CELL_CAPACITY * DIRECTION_COUNT, false);
        for (const auto& [cell, direction] : reread) isReread[cell * DIRECTION_COUNT + direction] = true;
        for (CellIndex cell = 0; cell < CELL_CAPACITY; ++cell) {
            for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
                const std::size_t slot = cell * DIRECTION_COUNT + d;
                const PatternEntry expected =
                    isReread[slot]
                        ? patternEntryAt(board.cellLines[cell].line[d]->windowAt(board.cellLines[cell].position[d]))
                        : before.patternCache[slot];
                if (after.patternCache[slot] != expected)
                    faults << "cached entry of " << cellText(cell) << " direction " << d << " is "
                           << hex(after.patternCache[slot]) << " not " << hex(expected)
                           << (isReread[slot] ? " (re-read)" : "") << "\n";
            }
        }
    }
    const std::string text = faults.str();
    if (text.empty()) return AssertionSuccess();
    // Caps the message at 4000 characters, so a badly broken restore does not flood the test
    // output.
    return AssertionFailure() << "not restored:\n" << text.substr(0, 4000);
}

}  // namespace tarvex::testing
