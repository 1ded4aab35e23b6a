// Every change of a Board's position: playing a stone or a wall, the search's lazy and
// null moves, taking a move back, and rebuilding a Board from another's move list.
#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "core/board/board.h"
#include "core/board/board_sides.h"
#include "core/board/combination_table.h"
#include "core/board/line_bits.h"
#include "core/board/pattern_table.h"
#include "core/board/zobrist.h"

namespace tarvex {
namespace {

// The entry with one side's code replaced.
constexpr PatternEntry withPatternCode(PatternEntry entry, PatternSide side, PatternCode code) {
    const unsigned shift = 8 * side;
    return (entry & ~(PatternEntry {0xFF} << shift)) | PatternEntry {code} << shift;
}

// Codes above PATTERN_LONG_ROW are threats and have an entry in their side's list.
constexpr bool isThreatCode(PatternCode code) { return code > PATTERN_LONG_ROW; }

// Bit j set when entry j of the block of 16 names the descriptor, compared as wide as the
// processor the build is for allows.
std::uint32_t blockMatches(const ThreatEntry* block, std::uint32_t descriptor) {
#if defined(__AVX512F__)
    const __m512i entries = _mm512_loadu_si512(block);
    return _mm512_cmpeq_epi32_mask(_mm512_and_si512(entries, _mm512_set1_epi32(DESCRIPTOR_MASK)),
                                   _mm512_set1_epi32(static_cast<int>(descriptor)));
#elif defined(__AVX2__)
    const __m256i mask = _mm256_set1_epi32(DESCRIPTOR_MASK);
    const __m256i wanted = _mm256_set1_epi32(static_cast<int>(descriptor));
    std::uint32_t matches = 0;
    for (unsigned half = 0; half < 2; ++half) {
        const __m256i entries = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 8 * half));
        const __m256i equal = _mm256_cmpeq_epi32(_mm256_and_si256(entries, mask), wanted);
        matches |= static_cast<std::uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(equal))) << (8 * half);
    }
    return matches;
#elif defined(__SSE2__)
    const __m128i mask = _mm_set1_epi32(DESCRIPTOR_MASK);
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(descriptor));
    std::uint32_t matches = 0;
    for (unsigned quarter = 0; quarter < 4; ++quarter) {
        const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 4 * quarter));
        const __m128i equal = _mm_cmpeq_epi32(_mm_and_si128(entries, mask), wanted);
        matches |= static_cast<std::uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(equal))) << (4 * quarter);
    }
    return matches;
#else
    std::uint32_t matches = 0;
    for (unsigned j = 0; j < 16; ++j) matches |= std::uint32_t{(block[j] & DESCRIPTOR_MASK) == descriptor} << j;
    return matches;
#endif
}

// Compares a block of 16 entries at once; the capacity is a multiple of 16, so a block
// never reads past the array, and a match beyond the count is a stale entry.
// This and updateThreat are inlined by order: left to the compiler, the calls went out of
// line with unrelated edits, and a call per entry cost the Renju benchmark 2 % more
// instructions.
[[gnu::always_inline]] inline void removeThreat(ThreatList& list, std::uint32_t descriptor) {
    for (std::uint64_t block = 0; block < list.count; block += 16) {
        const std::uint32_t matches = blockMatches(list.entries + block, descriptor);
        if (matches == 0) continue;
        const std::uint64_t i = block + static_cast<unsigned>(__builtin_ctz(matches));
        if (i < list.count) list.entries[i] = list.entries[--list.count];
        return;
    }
}

void appendThreat(ThreatList& list, std::uint32_t descriptor, std::uint16_t keyField) {
    // Each entry names a distinct (empty cell, Direction) pair, and the capacity counts
    // four per cell of the largest board.
    assert(list.count < THREAT_LIST_CAPACITY);
    list.entries[list.count++] = descriptor | std::uint32_t{keyField & KEY_FIELD_THREAT_BITS} << THREAT_KEY_SHIFT;
}

// A cell's entry for one side changes from `before` to `after`: keep its threat entry in
// step.
[[gnu::always_inline]] inline void updateThreat(ThreatList& list, std::uint32_t descriptor, PatternEntry before,
                                                PatternEntry after, PatternSide side) {
    if (isThreatCode(patternCode(before, side))) removeThreat(list, descriptor);
    if (isThreatCode(patternCode(after, side))) appendThreat(list, descriptor, keyField(after, side));
}

// Both sides' plain CombinationTable classes of a cell from its four cached entries, own
// in the low byte. Codes fit a nibble, so the two combination indexes are the low
// nibbles of the entries' own and opponent code bytes, gathered side by side.
std::uint16_t plainClassPairOf(const PatternEntry* entries) {
#if defined(__AVX512VL__) && defined(__BMI2__)
    const __m256i four = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(entries));
    // Bytes 2d and 2d + 1: the own and opponent code of Direction d.
    const auto codes = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm256_maskz_cvtepi64_epi16(0xF, four)));
    const auto own = static_cast<std::uint32_t>(_pext_u64(codes, 0x000F000F000F000F));
    const auto opponent = static_cast<std::uint32_t>(_pext_u64(codes, 0x0F000F000F000F00));
    return static_cast<std::uint16_t>(cellClassOf(opponent) << 8 | cellClassOf(own));
#elif defined(__SSSE3__)
    // The eight code bytes side by side (own codes of Directions 0-3, then the
    // opponent's), each pair of nibbles joined by a multiply-add and the sums packed
    // back to bytes: the own index in the low 16 bits, the opponent's above.
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries + 2));
    const __m128i codes = _mm_or_si128(
        _mm_shuffle_epi8(first, _mm_setr_epi8(0, 8, -1, -1, 1, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1)),
        _mm_shuffle_epi8(second, _mm_setr_epi8(-1, -1, 0, 8, -1, -1, 1, 9, -1, -1, -1, -1, -1, -1, -1, -1)));
    const __m128i joined = _mm_maddubs_epi16(codes, _mm_set1_epi16(16 << 8 | 1));
    const auto indexes = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(joined, joined)));
    return static_cast<std::uint16_t>(cellClassOf(indexes >> 16) << 8 | cellClassOf(indexes & 0xFFFF));
#else
    const auto classOf = [entries](PatternSide side) {
        return cellClassOf(combinationIndex(patternCode(entries[DIR_X], side), patternCode(entries[DIR_Y], side),
                                            patternCode(entries[DIR_ANTI_DIAGONAL], side),
                                            patternCode(entries[DIR_DIAGONAL], side)));
    };
    return static_cast<std::uint16_t>(classOf(SIDE_OPPONENT) << 8 | classOf(SIDE_OWN));
#endif
}

std::uint8_t hasFour(const std::int16_t* classCount) {
    return classCount[CLASS_FOUR] > 0 || classCount[CLASS_FOUR_PLUS] > 0 || classCount[CLASS_FOUR_THREE] > 0 ||
           classCount[CLASS_OPEN_FOUR] > 0 || classCount[CLASS_FIVE] > 0;
}

constexpr ThreatList& threatsOf(PlyState& ply, CellState stone) {
    return stone == OWN_STONE ? ply.ownThreats : ply.opponentThreats;
}
constexpr std::int16_t* classCountOf(PlyState& ply, CellState stone) {
    return stone == OWN_STONE ? ply.ownClassCount : ply.opponentClassCount;
}

}  // namespace

// Inlined in every build: with Renju's four forms of applyStone the compiler would
// otherwise keep it out of line, and a call per line costs more than the code it saves.
template <CellState stone>
[[gnu::always_inline]] inline std::uint32_t* BoardLine::addStone(std::uint64_t position, ThreatList& ownThreats,
                                                                  ThreatList& opponentThreats, std::uint16_t& savedMask,
                                                                  std::uint32_t* changedCursor) {
    word |= LineBitTable[position].of(stone);
    const std::uint32_t window = windowAt(position);

    // The placed cell is no threat cell any more; its entry is read whatever the line's length.
    LinePosition& placed = positions[position];
    const PatternEntry before = *placed.entry;
    if (isThreatCode(patternCode(before, SIDE_OWN))) removeThreat(ownThreats, placed.ownDescriptor);
    if (isThreatCode(patternCode(before, SIDE_OPPONENT))) removeThreat(opponentThreats, placed.opponentDescriptor);
    *placed.entry = patternEntryAt(window);

    const std::uint16_t mask = refreshMaskAt(window);
    savedMask = mask;
    // Masks name empty cells of the window only, never its centre.
    assert(((mask >> WINDOW_HALF_LENGTH) & 1) == 0);
    for (std::uint32_t bits = mask; bits != 0; bits &= bits - 1) {
        const std::uint64_t named = position - WINDOW_HALF_LENGTH + static_cast<std::uint32_t>(__builtin_ctz(bits));
        assert(named < length);
        LinePosition& record = positions[named];
        *changedCursor++ = record.ownDescriptor & MOVE_CELL_MASK;
        const PatternEntry old = *record.entry;
        const PatternEntry fresh = patternEntryAt(windowAt(named));
        updateThreat(ownThreats, record.ownDescriptor, old, fresh, SIDE_OWN);
        updateThreat(opponentThreats, record.opponentDescriptor, old, fresh, SIDE_OPPONENT);
        *record.entry = fresh;
    }
    return changedCursor;
}

template <CellState black>
[[gnu::always_inline]] inline std::uint16_t Board::cellClassPair(CellIndex cell) {
    if constexpr (BUILD_RULE == RULE_RENJU) {
        // Most cells have no class the refinement could change: their pair is read here,
        // without a call. The plain pair is laid out as the stored one.
        const std::uint16_t plain = plainClassPairOf(patternCache[cell]);
        constexpr unsigned blackShift = black == OWN_STONE ? 0 : 8;
        const std::uint32_t blackClass = (plain >> blackShift) & 0xFF;
        if (((REFINABLE_CLASSES >> blackClass) & 1) == 0) return plain;
        return static_cast<std::uint16_t>((plain & (0xFF00 >> blackShift)) |
                                          refinedBlackClass<black>(cell, blackClass) << blackShift);
    } else {
        return plainClassPairOf(patternCache[cell]);
    }
}

template std::uint16_t Board::cellClassPair<OWN_STONE>(CellIndex);
template std::uint16_t Board::cellClassPair<OPPONENT_STONE>(CellIndex);

// A mark no cell holds yet; the marks are wiped when the counter wraps round.
std::uint32_t Board::nextListMark() {
    if (++lastListMark == 0) {
        std::fill(std::begin(listMarks), std::end(listMarks), 0);
        lastListMark = 1;
    }
    return lastListMark;
}

template <CellState stone, CellState black>
void Board::applyStone(MoveCode move) {
    const CellIndex cell = moveCell(move);
    const std::uint32_t x = cellX(cell);
    const std::uint32_t y = cellY(cell);
    PlyState& ply = *current;

    moveList[moveCount++] = move & 0xFFF;
    cellAt[cell] = stone << MOVE_SIDE_SHIFT;
    emptyRows[x] &= ~(1u << y);

    std::uint32_t* cursor = ply.changedCells;
    const CellLines& lines = cellLines[cell];
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d)
        ply.emptyEntries[d] = patternEntryAt(lines.line[d]->windowAt(lines.position[d]));
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        cursor = lines.line[d]->addStone<stone>(lines.position[d], ply.ownThreats, ply.opponentThreats,
                                                ply.savedMasks[d], cursor);
    }
    *cursor++ = cell;
    if constexpr (BUILD_RULE != RULE_FREESTYLE) {
        // Only a side that already has a five can lengthen one; searches stop at a five,
        // so this is set-up and manager input only.
        if (classCountOf(ply, stone)[CLASS_FIVE_MADE] > 0)
            cursor = rereadLengthenedFives(cell, sideBitsOf(stone), cursor);
    }

    if constexpr (BUILD_RULE == RULE_RENJU) {
        // Black's classes hang on the real-three tests, which look beyond the stone's
        // lines: re-test black's forbidden cells, and its threat cells whose class the
        // stone may have turned (after a black stone its fours, after a white one also its
        // double threes).
        const ThreatList& blackThreats = threatsOf(ply, black);
        // The listed cells carry this placement's mark, so that no cell is listed twice.
        const std::uint32_t mark = nextListMark();
        for (const std::uint32_t* changed = ply.changedCells; changed != cursor; ++changed) listMarks[*changed] = mark;
        // One pass over the list. A cell's stored class for black (this placement stores
        // the new ones below) mostly settles whether the stone may turn it: a refined
        // four-three or open four comes from that plain class alone, and a class the
        // refinement never makes is the plain class itself. Only a stored four-plus
        // (perhaps a four-three without a real three) and, after a white stone, none or
        // three-combo (perhaps a double three) need the plain class read. The cached codes
        // may have moved since the class was stored (a take-back reads the table afresh),
        // but only between PATTERN_NONE and PATTERN_TWO, and the combination rule decides
        // the refinable classes before it looks at a two.
        constexpr std::uint32_t MAY_TURN =
            stone != black ? REFINABLE_CLASSES : REFINABLE_CLASSES & ~(1u << CLASS_DOUBLE_THREE);
        constexpr std::uint32_t UNSURE = 1u << CLASS_FOUR_PLUS | 1u << CLASS_DOUBLE_THREE |
                                         (stone != black ? 1u << CLASS_NONE | 1u << CLASS_THREE_COMBO : 0);
        const bool anyForbidden = classCountOf(ply, black)[CLASS_FORBIDDEN] > 0;
        const std::uint32_t relisted =
            1u << CLASS_FOUR_THREE | 1u << CLASS_OPEN_FOUR | (anyForbidden ? 1u << CLASS_FORBIDDEN : 0);
        const std::uint32_t unsure = UNSURE | (anyForbidden ? 0 : 1u << CLASS_FORBIDDEN);
        for (std::uint64_t i = 0; i < blackThreats.count; ++i) {
            const CellIndex threat = threatCell(blackThreats.entries[i]);
            const std::uint32_t classBit = 1u << classAt<black>(*this, threat);
            if ((classBit & (relisted | unsure)) == 0) continue;
            if (listMarks[threat] == mark) continue;
            if ((classBit & relisted) != 0 || ((MAY_TURN >> plainCellClass(threat, patternSideOf(black))) & 1) != 0) {
                listMarks[threat] = mark;
                *cursor++ = threat;
            }
        }
    }

    // No cell is listed twice (the four lines meet only in the placed cell, which no
    // mask names, and the re-tests skip listed cells), so the list fits the board.
    const std::uint64_t changedCount = static_cast<std::uint64_t>(cursor - ply.changedCells);
    assert(changedCount <= CHANGED_CELL_CAPACITY);
    for (std::uint64_t i = 0; i < changedCount; ++i) {
        const CellIndex changed = ply.changedCells[i];
        const std::uint16_t before = cellClasses[changed];
        const std::uint16_t after = cellClassPair<black>(changed);
        ply.savedClasses[i] = before;
        cellClasses[changed] = after;
        // Most listed cells keep their classes; counting them out and back in would chain
        // each cell's counter update on the one before through memory.
        if (((before ^ after) & 0xFF) != 0) {
            --ply.ownClassCount[before & 0xFF];
            ++ply.ownClassCount[after & 0xFF];
        }
        if ((before ^ after) >> 8 != 0) {
            --ply.opponentClassCount[before >> 8];
            ++ply.opponentClassCount[after >> 8];
        }
    }
    ply.changedCount = changedCount;

    constexpr PatternSide side = patternSideOf(stone);
    const PatternEntry* placedEntries = patternCache[cell];
    const std::int32_t scoreBytes = scoreByte(placedEntries[DIR_X], side) + scoreByte(placedEntries[DIR_Y], side) +
                                    scoreByte(placedEntries[DIR_ANTI_DIAGONAL], side) +
                                    scoreByte(placedEntries[DIR_DIAGONAL], side);
    const std::int32_t gain = cellWeight[cell] + 7 * scoreBytes;
    ply.positionalScore += stone == OWN_STONE ? gain : -gain;

    ply.ownHasFour = hasFour(ply.ownClassCount);
    ply.opponentHasFour = hasFour(ply.opponentClassCount);

    addCandidateStencil(ply.candidateRows, x, y);
    ply.pendingMove = 0;
}

// Only Renju tells the colours apart; the other builds keep one form per side.
void Board::applyOwnStone(MoveCode move) {
    if constexpr (BUILD_RULE == RULE_RENJU) {
        if (blackSide == OPPONENT_STONE_BITS) return applyStone<OWN_STONE, OPPONENT_STONE>(move);
    }
    applyStone<OWN_STONE, OWN_STONE>(move);
}

void Board::applyOpponentStone(MoveCode move) {
    if constexpr (BUILD_RULE == RULE_RENJU) {
        if (blackSide == OPPONENT_STONE_BITS) return applyStone<OPPONENT_STONE, OPPONENT_STONE>(move);
    }
    applyStone<OPPONENT_STONE, OWN_STONE>(move);
}

void Board::applyWall(MoveCode move) {
    const CellIndex cell = moveCell(move);
    const std::uint32_t x = cellX(cell);
    const std::uint32_t y = cellY(cell);
    moveList[moveCount++] = move & 0xFFF;
    emptyRows[x] &= ~(1u << y);
    cellAt[cell] = WALL_BITS;
    const CellLines& lines = cellLines[cell];
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) lines.line[d]->word |= LineBitTable[lines.position[d]].wall;
    addCandidateStencil(current->candidateRows, x, y);
    current->pendingMove = 0;
    current->changedCount = 0;
    refreshAllPatterns();
    // A wall among stones (a BOARD block may list one anywhere) changes codes that no
    // mask names; walls are rare, so rather than let the classes and lists drift, rebuild
    // them. Walls are never taken back, so nothing needs saving.
    rebuildClassesAndThreats();
}

void Board::rebuildClassesAndThreats() {
    if constexpr (BUILD_RULE == RULE_RENJU) {
        if (blackSide == OPPONENT_STONE_BITS) return rebuildClassesAndThreatsFor<OPPONENT_STONE>();
    }
    rebuildClassesAndThreatsFor<OWN_STONE>();
}

template <CellState black>
void Board::rebuildClassesAndThreatsFor() {
    PlyState& ply = *current;
    std::memset(ply.ownClassCount, 0, sizeof ply.ownClassCount);
    std::memset(ply.opponentClassCount, 0, sizeof ply.opponentClassCount);
    for (std::uint32_t x = 0; x < xBound; ++x) {
        for (std::uint32_t y = 0; y < yBound; ++y) {
            const CellIndex cell = cellIndexOf(x, y);
            const std::uint16_t pair = cellClassPair<black>(cell);
            cellClasses[cell] = pair;
            ++ply.ownClassCount[pair & 0xFF];
            ++ply.opponentClassCount[pair >> 8];
        }
    }

    ply.ownThreats.count = 0;
    ply.opponentThreats.count = 0;
    for (std::uint32_t x = 0; x < xBound; ++x) {
        for (std::uint32_t y = 0; y < yBound; ++y) {
            const CellIndex cell = cellIndexOf(x, y);
            if (cellAt[cell] != EMPTY_CELL) continue;
            for (std::uint32_t d = 0; d < DIRECTION_COUNT; ++d) {
                const PatternEntry entry = patternCache[cell][d];
                const std::uint32_t descriptor = cell | d << 12;
                if (isThreatCode(patternCode(entry, SIDE_OWN)))
                    appendThreat(ply.ownThreats, descriptor | OWN_STONE_BITS, keyField(entry, SIDE_OWN));
                if (isThreatCode(patternCode(entry, SIDE_OPPONENT)))
                    appendThreat(ply.opponentThreats, descriptor | OPPONENT_STONE_BITS, keyField(entry, SIDE_OPPONENT));
            }
        }
    }
    ply.ownHasFour = hasFour(ply.ownClassCount);
    ply.opponentHasFour = hasFour(ply.opponentClassCount);
}

void Board::pushPly() {
    // A full board uses 401 states; deeper stacks are the searches' to keep within bounds.
    assert(hasFreePlyState());
    ++current;
}

void Board::playMove(MoveCode move) {
    ++nodeCount;
    pushPly();
    PlyState& below = current[-1];
    current->key = below.key ^ zobristKeyOf(move);
    current->copyThreatsFrom(below);
    current->copyHeadFrom(below);
    switch (move & MOVE_SIDE_MASK) {
        case WALL_BITS:
            applyWall(move);
            ++wallCount;
            addBoundingBoxArea();
            ownToMove = 1;
            break;
        case OWN_STONE_BITS:
            applyOwnStone(move);
            ownToMove = 0;
            break;
        default:
            applyOpponentStone(move);
            ownToMove = 1;
            break;
    }
}

void Board::retractMove(MoveCode move) {
    ownToMove ^= 1;
    PlyState& ply = *current;
    if (ply.pendingMove != 0) {
        --current;
        return;
    }

    const CellIndex cell = moveCell(move);
    cellAt[cell] = EMPTY_CELL;
    emptyRows[cellX(cell)] |= 1u << cellY(cell);

    const CellLines& lines = cellLines[cell];
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        BoardLine& line = *lines.line[d];
        const std::uint64_t position = lines.position[d];
        line.word &= LineBitTable[position].clear;
        *line.positions[position].entry = ply.emptyEntries[d];
        for (std::uint32_t bits = ply.savedMasks[d]; bits != 0; bits &= bits - 1) {
            const std::uint64_t named = position - WINDOW_HALF_LENGTH + static_cast<std::uint32_t>(__builtin_ctz(bits));
            *line.positions[named].entry = patternEntryAt(line.windowAt(named));
        }
    }
    --moveCount;
    for (std::uint64_t i = ply.changedCount; i-- > 0;) cellClasses[ply.changedCells[i]] = ply.savedClasses[i];
    --current;
    if constexpr (BUILD_RULE != RULE_FREESTYLE) {
        const std::uint32_t stoneBits = move & MOVE_SIDE_MASK;
        const CellState stone = stoneBits == OWN_STONE_BITS ? OWN_STONE : OPPONENT_STONE;
        if (stoneBits != WALL_BITS && classCountOf(*current, stone)[CLASS_FIVE_MADE] > 0)
            rereadStonesAfterTakeBack(cell, stoneBits);
    }
}

namespace {

// Calls visit(line, position, cell) for every stone of `stoneBits` within the windows
// around `cell` on its four lines of length five or more, `cell` itself excepted.
template <typename Visit>
void forEachWindowStone(Board& board, CellIndex cell, std::uint32_t stoneBits, Visit visit) {
    const CellLines& lines = board.cellLines[cell];
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
        BoardLine& line = *lines.line[d];
        const std::uint64_t position = lines.position[d];
        if (line.length < 5) continue;
        const std::uint64_t first = position > WINDOW_HALF_LENGTH ? position - WINDOW_HALF_LENGTH : 0;
        const std::uint64_t last = std::min<std::uint64_t>(position + WINDOW_HALF_LENGTH, line.length - 1);
        for (std::uint64_t q = first; q <= last; ++q) {
            const CellIndex other = line.positions[q].ownDescriptor & MOVE_CELL_MASK;
            if (q != position && board.cellAt[other] == stoneBits) visit(line, q, other);
        }
    }
}

}  // namespace

// Masks never name occupied cells, so the stone whose placement completed an exact five
// keeps its five-made code when a stone of its side lengthens the run, and the position
// would count a five the rule does not (six or more is no five in standard and Renju).
// Such a stone's code is set to what the table now gives, and the stone is listed as a
// changed cell, so its class is recomputed and saved for the take-back. Only the code
// changes: the rest of a stone's cached entry may lag behind the table, and the take-back
// must restore it exactly. The four lines meet only in `cell`, and masks name empty cells
// only, so no cell is listed twice.
std::uint32_t* Board::rereadLengthenedFives(CellIndex cell, std::uint32_t stoneBits, std::uint32_t* cursor) {
    const PatternSide side = stoneBits == OWN_STONE_BITS ? SIDE_OWN : SIDE_OPPONENT;
    forEachWindowStone(*this, cell, stoneBits, [&](BoardLine& line, std::uint64_t q, CellIndex other) {
        PatternEntry& cached = *line.positions[q].entry;
        if (patternCode(cached, side) != PATTERN_FIVE_MADE) return;
        const PatternCode fresh = patternCode(patternEntryAt(line.windowAt(q)), side);
        if (fresh == PATTERN_FIVE_MADE) return;
        cached = withPatternCode(cached, side, fresh);
        *cursor++ = other;
    });
    return cursor;
}

// The inverse for the take-back of such a stone: the stones it changed are the changed
// cells of the undone ply that hold a stone (every other changed cell is empty), each on
// the one line it shares with `cell`.
void Board::rereadStonesAfterTakeBack(CellIndex cell, std::uint32_t stoneBits) {
    const PatternSide side = stoneBits == OWN_STONE_BITS ? SIDE_OWN : SIDE_OPPONENT;
    const PlyState& undone = current[1];
    const std::uint32_t* const changedEnd = undone.changedCells + undone.changedCount;
    forEachWindowStone(*this, cell, stoneBits, [&](BoardLine& line, std::uint64_t q, CellIndex other) {
        if (std::find(undone.changedCells, changedEnd, other) == changedEnd) return;
        PatternEntry& cached = *line.positions[q].entry;
        cached = withPatternCode(cached, side, PATTERN_FIVE_MADE);
    });
}

std::uint64_t Board::keyAfter(MoveCode move) const { return current->key ^ zobristKeyOf(move); }

void Board::pushPendingMove(MoveCode move) {
    const std::uint64_t key = keyAfter(move);
    ++nodeCount;
    pushPly();
    current->key = key;
    current->pendingMove = move;
    ownToMove ^= 1;
}

void Board::applyPendingMove() {
    const MoveCode move = current->pendingMove;
    if ((move & 0xFFF) == 0) return;
    const PlyState& below = current[-1];
    current->copyThreatsFrom(below);
    current->copyHeadFrom(below);
    if ((move & MOVE_SIDE_MASK) == OWN_STONE_BITS)
        applyOwnStone(move);
    else
        applyOpponentStone(move);
}

void Board::pushNullMove() {
    pushPly();
    const PlyState& below = current[-1];
    current->copyThreatsFrom(below);
    current->copyHeadFrom(below);
    current->key = below.key ^ SIDE_TO_MOVE_KEY;
    current->pendingMove = 0;
    current->changedCount = 0;
    ownToMove ^= 1;
}

void Board::popNullMove() {
    --current;
    ownToMove ^= 1;
}

void Board::copyFromRoot(const Board& root, Searcher* newOwner) {
    // The searcher pool gives a searcher a Board of the root's bounds before it copies.
    assert(xBound == root.xBound && yBound == root.yBound);
    reset();
    selectBlackSide(root.blackSide);
    current->candidateRows = root.current->candidateRows;
    for (std::uint64_t i = 0; i < root.moveCount; ++i) playMove(root.moveList[i]);
    owner = newOwner;
    guiMode = root.guiMode;
    ownToMove = root.ownToMove;
    current->positionalScore = 0;
    if (!root.ownToMove) current->key ^= SIDE_TO_MOVE_KEY;
}

void Board::swapSides() {
    const std::uint8_t wasOwnToMove = ownToMove;
    const std::uint32_t wasBlackSide = blackSide;
    const std::uint64_t count = moveCount;
    MoveCode moves[CLASS_ARRAY_SIZE];
    std::memcpy(moves, moveList, count * sizeof(MoveCode));

    reset();
    selectBlackSide(wasBlackSide == OWN_STONE_BITS ? OPPONENT_STONE_BITS : OWN_STONE_BITS);
    for (std::uint64_t i = 0; i < count; ++i) {
        const MoveCode move = moves[i];
        const std::uint32_t sideBits = move & MOVE_SIDE_MASK;
        const std::uint32_t swapped = sideBits == WALL_BITS        ? WALL_BITS
                                      : sideBits == OWN_STONE_BITS ? OPPONENT_STONE_BITS
                                                                   : OWN_STONE_BITS;
        playMove((move & ~MOVE_SIDE_MASK) | swapped);
    }
    ownToMove = wasOwnToMove ^ 1;
}

}  // namespace tarvex
