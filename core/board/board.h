// The Board: one game position that keeps, stone by stone, what a stone of either side
// would make on each line through every cell (its PatternEntry), the resulting CellClass
// pair, each side's threat cells, per-class counters, a positional score and a position
// key, all on a stack of per-ply states so that a move is taken back in constant work.
//
// "Own" is the engine's side (cell state 1, move bits 0x400), "opponent" the other side
// (2, 0x800); which of them plays black is Board::blackSide, because Renju restricts
// black only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/board/build_rule.h"
#include "core/board/candidate_area.h"
#include "core/board/combination_table.h"
#include "core/board/pattern_entry.h"
#include "core/board/scored_move.h"

namespace tarvex {

class Searcher;

// ---- Cells, moves and directions -------------------------------------------------------

enum CellState : std::uint32_t {
    EMPTY_CELL = 0,
    OWN_STONE = 1,
    OPPONENT_STONE = 2,
    WALL_CELL = 3,  // a blocked cell, and the cells beyond both ends of a line
};

// x * BOARD_STRIDE + y; x is the first protocol coordinate.
using CellIndex = std::uint32_t;
constexpr std::uint32_t BOARD_STRIDE = 32;
constexpr std::uint32_t MIN_BOARD_SIZE = 5;
constexpr std::uint32_t MAX_BOARD_SIZE = 20;
constexpr std::uint32_t MAX_CELL_COUNT = MAX_BOARD_SIZE * MAX_BOARD_SIZE;

constexpr CellIndex cellIndexOf(std::uint32_t x, std::uint32_t y) { return x * BOARD_STRIDE + y; }
constexpr std::uint32_t cellX(CellIndex cell) { return cell >> 5; }
constexpr std::uint32_t cellY(CellIndex cell) { return cell & 31; }

// Bits 0-9 the cell, bits 10-11 the CellState placed. 0 is no move.
using MoveCode = std::uint32_t;
constexpr std::uint32_t MOVE_CELL_MASK = 0x3FF;
constexpr std::uint32_t MOVE_SIDE_SHIFT = 10;
constexpr std::uint32_t MOVE_SIDE_MASK = 0xC00;
constexpr std::uint32_t OWN_STONE_BITS = OWN_STONE << MOVE_SIDE_SHIFT;            // 0x400
constexpr std::uint32_t OPPONENT_STONE_BITS = OPPONENT_STONE << MOVE_SIDE_SHIFT;  // 0x800
constexpr std::uint32_t WALL_BITS = WALL_CELL << MOVE_SIDE_SHIFT;                 // 0xC00
constexpr MoveCode PASS_MOVE = 0x3FF;  // the search's null move

constexpr MoveCode moveOf(CellIndex cell, CellState state) { return cell | state << MOVE_SIDE_SHIFT; }
constexpr CellIndex moveCell(MoveCode move) { return move & MOVE_CELL_MASK; }

enum Direction : std::uint32_t {
    DIR_X = 0,              // x + 1
    DIR_Y = 1,              // y + 1
    DIR_ANTI_DIAGONAL = 2,  // x + 1, y - 1
    DIR_DIAGONAL = 3,       // x + 1, y + 1
};
constexpr unsigned DIRECTION_COUNT = 4;
constexpr int DIRECTION_STEP[DIRECTION_COUNT] = {32, 1, 31, 33};

// The side of a PatternEntry that a stone colour reads.
constexpr PatternSide patternSideOf(CellState stone) { return stone == OWN_STONE ? SIDE_OWN : SIDE_OPPONENT; }
constexpr CellState otherStone(CellState stone) { return stone == OWN_STONE ? OPPONENT_STONE : OWN_STONE; }

// Renju: black's plain classes that the refinement can turn into another; every other
// plain class stands as it is.
constexpr std::uint32_t REFINABLE_CLASSES = 1u << CLASS_FOUR_THREE | 1u << CLASS_OPEN_FOUR | 1u << CLASS_DOUBLE_THREE;

// Renju: where a refinement's real-three tests take the entries of lines that hold no
// temporary stone (lines that hold one are always read from the tables; with the cached
// entries serving and one temporary stone, its line's question goes to the small
// open-four bit table). The cached entries serve in play; table reads alone give the
// reference the consistency check compares with. Either way the plain classes come from
// the cached entries.
enum RefinementReads : unsigned {
    CACHED_ENTRIES_SERVE = 0,
    TABLE_READS_ONLY = 1,
};

// The stored CellClass pair (own class in the low byte) from black's and white's classes.
template <CellState black>
constexpr std::uint16_t classPairOf(std::uint32_t blackClass, std::uint32_t whiteClass) {
    return static_cast<std::uint16_t>(black == OWN_STONE ? whiteClass << 8 | blackClass : blackClass << 8 | whiteClass);
}

// ---- Capacities --------------------------------------------------------------------------

// Enough for a full 20 x 20 board (401 states: the reset state and one per cell) and a
// couple of plies more; the searches stack their own plies on top and must check
// Board::hasFreePlyState before they push.
constexpr std::uint32_t PLY_STATE_CAPACITY = 403;

// A ThreatList holds one entry per (empty cell, Direction) pair, so a side can never
// hold more than 4 entries per cell of the largest board. Dense positions do get there:
// a 20 x 20 board with a stone on every third cell of a side has several hundred pairs
// coded above PATTERN_LONG_ROW. A multiple of 16, so the removal's blocks stay inside.
constexpr std::uint32_t THREAT_LIST_CAPACITY = DIRECTION_COUNT * MAX_CELL_COUNT;
static_assert(THREAT_LIST_CAPACITY % 16 == 0);

// A placement lists the cells its four masks name (at most the window's cells other
// than the centre, per line), the placed cell and, in Renju, black's re-tested threat
// cells. No cell is listed twice, so in Renju the list never outgrows the board.
constexpr std::uint32_t CHANGED_CELL_CAPACITY =
    BUILD_RULE == RULE_RENJU ? MAX_CELL_COUNT : DIRECTION_COUNT * (WINDOW_LENGTH - 1) + 1;

// Per-CellIndex arrays: 22 columns of BOARD_STRIDE (24 in free-style).
constexpr std::uint32_t CELL_CAPACITY = BUILD_RULE == RULE_FREESTYLE ? 768 : 704;
constexpr std::uint32_t LINE_CAPACITY = 22;           // rows or columns per Direction
constexpr std::uint32_t DIAGONAL_LINE_CAPACITY = 43;  // diagonals per Direction
constexpr std::uint32_t CLASS_ARRAY_SIZE = 640;       // covers every CellIndex of a 20 x 20 board

// A cached entry nobody has read yet: PATTERN_NONE for both sides.
constexpr PatternEntry UNREAD_PATTERN_ENTRY = 0x101;

// ---- Threat lists ------------------------------------------------------------------------

// A descriptor names one (cell, side, Direction): CellIndex | side << 10 | Direction << 12.
constexpr std::uint32_t DESCRIPTOR_MASK = 0x3FFF;

// ThreatEntry (u32): bits 0-13 the descriptor of an empty cell, 14-24 the key-point mask
// over the window (bit 14 + k is offset k - 5), 25-26 the ThreatKind, 27-31 zero. An
// entry holds no class, so that a placement that changes a cell's class has no entries
// to rewrite: a caller reads the class from Board::cellClasses (threatClassOf), and a
// collected word made from an entry carries it in bits 27-30 (withThreatClass).
using ThreatEntry = std::uint32_t;
constexpr std::uint32_t THREAT_KEY_SHIFT = 14;
constexpr std::uint32_t THREAT_KIND_SHIFT = 25;
constexpr std::uint32_t THREAT_CLASS_SHIFT = 27;  // where a collected word carries its cell's class
constexpr std::uint32_t KEY_FIELD_THREAT_BITS = 0x1FFF;  // key mask and the kind's two low bits

constexpr CellIndex threatCell(ThreatEntry entry) { return entry & MOVE_CELL_MASK; }
constexpr CellState threatSide(ThreatEntry entry) { return static_cast<CellState>((entry >> 10) & 3); }
constexpr Direction threatDirection(ThreatEntry entry) { return static_cast<Direction>((entry >> 12) & 3); }
constexpr std::uint32_t threatKeyMask(ThreatEntry entry) { return (entry >> THREAT_KEY_SHIFT) & KEY_MASK; }
constexpr ThreatKind threatKind(ThreatEntry entry) { return static_cast<ThreatKind>((entry >> THREAT_KIND_SHIFT) & 3); }

// Unordered: removal moves the last entry into the gap.
struct ThreatList {
    std::uint64_t count;
    alignas(16) ThreatEntry entries[THREAT_LIST_CAPACITY];
};

// ---- Per-ply state -----------------------------------------------------------------------

struct alignas(64) PlyState {
    // The head, copied from the ply below by every push: candidateRows through savedMasks.
    CandidateRows candidateRows;
    std::int16_t ownClassCount[11];  // cells of each CellClass, occupied cells included
    std::int16_t opponentClassCount[11];
    std::int32_t positionalScore;  // own stones added, opponent stones subtracted
    std::uint8_t ownHasFour;       // a cell of class 4, 5, 7, 8 or 9 exists
    std::uint8_t opponentHasFour;
    std::uint16_t savedMasks[DIRECTION_COUNT];  // refresh mask of each line at the placed stone

    std::uint64_t key;
    ThreatList ownThreats;
    ThreatList opponentThreats;
    // The ply's own record of which CellClass pairs its stone recomputed, for take-back.
    std::uint32_t changedCells[CHANGED_CELL_CAPACITY];
    std::uint16_t savedClasses[CHANGED_CELL_CAPACITY];
    std::uint64_t changedCount;
    // The table entry of each line's window at the placed cell while it was empty: what
    // the take-back writes there.
    PatternEntry emptyEntries[DIRECTION_COUNT];
    MoveCode pendingMove;  // pushed lazily and not applied yet; 0 when none

    void copyHeadFrom(const PlyState& below);
    void copyThreatsFrom(const PlyState& below);
};

// ---- Lines -------------------------------------------------------------------------------

struct LinePosition {
    std::uint32_t ownDescriptor;       // CellIndex | ownTemplate
    std::uint32_t opponentDescriptor;  // CellIndex | opponentTemplate
    PatternEntry* entry;               // the cell's cached entry for this line's Direction
};

// One row, column or diagonal. Position p holds its CellState in bits 2(p + H) and
// 2(p + H) + 1 of the word (H = WINDOW_HALF_LENGTH); H walls stand on either side of
// the line, so the window of position p is (word >> 2p) & WINDOW_INDEX_MASK.
struct alignas(64) BoardLine {
    std::uint64_t word;
    std::uint32_t length;  // 0 for a line outside the present bounds
    std::uint32_t ownTemplate;
    std::uint32_t opponentTemplate;
    LinePosition positions[MAX_BOARD_SIZE];
    PatternEntry spareEntries[MAX_BOARD_SIZE];  // what positions point to before reset links them

    std::uint32_t windowAt(std::uint64_t position) const { return windowOf(word, position); }
    static std::uint32_t windowOf(std::uint64_t lineWord, std::uint64_t position) {
        return static_cast<std::uint32_t>(lineWord >> (2 * position)) & WINDOW_INDEX_MASK;
    }

    // Places a stone at `position`, keeping both threat lists in step.
    template <CellState stone>
    std::uint32_t* addStone(std::uint64_t position, ThreatList& ownThreats, ThreatList& opponentThreats,
                            std::uint16_t& savedMask, std::uint32_t* changedCursor);
};

struct CellLines {
    BoardLine* line[DIRECTION_COUNT];  // slot order DIR_X, DIR_Y, DIR_ANTI_DIAGONAL, DIR_DIAGONAL
    std::uint64_t position[DIRECTION_COUNT];
};

struct DiagonalCoord {
    std::uint32_t line;
    std::uint32_t position;
    std::uint32_t ownTag;  // 0x400
};

// ---- The Board ---------------------------------------------------------------------------

struct alignas(64) Board {
    std::uint64_t moveCount;           // entries of moveList, stones and walls
    std::uint64_t gameStartMoveCount;  // moves on the board when the present game was set up
    std::uint64_t wallCount;           // walls placed through playMove
    MoveCode lastBestMove;             // best move of the last search for this Board; kept by reset
    std::uint32_t xBound;
    std::uint32_t yBound;
    std::uint64_t nodeCount;  // every playMove and every lazy push adds one
    Searcher* owner;          // the searcher owning this copy; none for the root Board
    PlyState* current;        // top of plyStack
    std::uint8_t ownToMove;
    std::uint32_t guiMode;    // kept by reset
    std::uint32_t blackSide;  // OWN_STONE_BITS or OPPONENT_STONE_BITS

    std::uint32_t cellAt[CELL_CAPACITY];  // 0, 0x400, 0x800 or 0xC00 per CellIndex
    PlyState plyStack[PLY_STATE_CAPACITY];
    // The table entry of each cell's window per Direction as last read. Changes that no
    // refresh mask names (a lone stone turning its neighbours' codes from 1 to 2) are
    // not read in, so an entry may lag behind the table.
    PatternEntry patternCache[CELL_CAPACITY][DIRECTION_COUNT];
    CellLines cellLines[CELL_CAPACITY];
    std::uint32_t emptyRows[32];                   // per x: bit y set while (x, y) is an empty board cell
    std::uint16_t cellClasses[CLASS_ARRAY_SIZE];   // low byte own CellClass, high byte opponent's
    std::uint32_t moveList[CLASS_ARRAY_SIZE];      // low 12 bits of each move; one scratch slot past the end
    BoardLine yLines[LINE_CAPACITY];               // one per x, along y
    BoardLine xLines[LINE_CAPACITY];               // one per y, along x
    BoardLine antiDiagonalLines[DIAGONAL_LINE_CAPACITY];  // line x + y
    BoardLine diagonalLines[DIAGONAL_LINE_CAPACITY];      // line x - y + yBound - 1
    DiagonalCoord antiDiagonalCoords[1024];
    DiagonalCoord diagonalCoords[1024];
    std::uint32_t antiDiagonalCells[DIAGONAL_LINE_CAPACITY][32];  // own descriptor per line position
    std::uint32_t diagonalCells[DIAGONAL_LINE_CAPACITY][32];
    std::int32_t cellWeight[CELL_CAPACITY];  // positional weight; 0 outside the board
    // cellWeight / 2 (rounded toward zero), the move ordering's share, kept so that
    // scoring a move list divides nothing.
    std::int32_t halfCellWeight[CELL_CAPACITY];
    // Renju: per CellIndex, the mark of the last placement that listed the cell. A mark
    // is never reused without wiping them all.
    std::uint32_t listMarks[BUILD_RULE == RULE_RENJU ? CLASS_ARRAY_SIZE : 1];
    std::uint32_t lastListMark;

    // Construction and set-up (board_setup.cpp). Callers pass bounds of 5 to 20 and
    // allocate the Board on the heap: it is several megabytes. Neither construction nor
    // reset touches the ply stack beyond its first state: each push sets its own ply up.
    Board(std::uint32_t xBound, std::uint32_t yBound);
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;

    // Gives the Board new bounds: it becomes what a new Board of that size would be, but
    // keeps its memory, so that a long-lived Board costs no fresh pages on a new size.
    void resize(std::uint32_t xBound, std::uint32_t yBound);
    void reset();
    void buildLines();
    void computeCellWeights();
    void refreshAllPatterns();
    void addBoundingBoxArea();
    // Makes the side (OWN_STONE_BITS or OPPONENT_STONE_BITS) black and selects its
    // Renju tables, which every Board shares. In Renju a Board that holds moves is
    // rebuilt for the new side, so that nothing reads what the old side's tables made.
    void selectBlackSide(std::uint32_t sideBits);

    // Placing and taking back (board_moves.cpp). Nothing checks the inputs: the caller
    // plays empty board cells and takes back the last move.
    void playMove(MoveCode move);
    void retractMove(MoveCode move);
    void applyOwnStone(MoveCode move);
    void applyOpponentStone(MoveCode move);
    void applyWall(MoveCode move);
    void copyFromRoot(const Board& root, Searcher* newOwner);
    void swapSides();

    // The search's lazy make-move: pushPendingMove now (keyAfter first, to prefetch the
    // hash bucket), applyPendingMove once the hash probe missed, retractMove after.
    std::uint64_t keyAfter(MoveCode move) const;
    void pushPendingMove(MoveCode move);
    void applyPendingMove();
    // The search's null move: the side to move passes; popNullMove undoes it.
    void pushNullMove();
    void popNullMove();

    bool hasFreePlyState() const { return current < plyStack + PLY_STATE_CAPACITY - 1; }
    std::uint32_t cellCount() const { return xBound * yBound; }
    bool isOnBoard(std::uint32_t x, std::uint32_t y) const { return x < xBound && y < yBound; }

    // The move as report text (core/search/move_text.cpp): "h8" in GUI mode, else "Xh10"
    // with the side's mark; empty for the null move. The text stays in one shared buffer
    // until the next call, so callers copy it at once.
    const char* moveToText(MoveCode move) const;

    // Renju forbidden cells (renju_forbidden.cpp). Only the cell bits of the move are
    // used; the tests place temporary stones and leave the Board as they found it.
    std::uint16_t cellClassesOwnBlack(MoveCode move) { return refinedCellClasses<OWN_STONE>(moveCell(move)); }
    std::uint16_t cellClassesOpponentBlack(MoveCode move) {
        return refinedCellClasses<OPPONENT_STONE>(moveCell(move));
    }
    int countRealThreesOwn(MoveCode move) { return countRealThrees<OWN_STONE>(moveCell(move)); }
    int countRealThreesOpponent(MoveCode move) { return countRealThrees<OPPONENT_STONE>(moveCell(move)); }
    bool isLegalOpenFourPointOwn(MoveCode move, Direction direction) {
        return isLegalOpenFourPoint<OWN_STONE>(moveCell(move), direction);
    }
    bool isLegalOpenFourPointOpponent(MoveCode move, Direction direction) {
        return isLegalOpenFourPoint<OPPONENT_STONE>(moveCell(move), direction);
    }

    template <CellState black, RefinementReads reads = CACHED_ENTRIES_SERVE>
    std::uint16_t refinedCellClasses(CellIndex cell);
    // Black's refined class alone, given its plain class at the cell.
    template <CellState black>
    std::uint32_t refinedBlackClass(CellIndex cell, std::uint32_t plainBlackClass);
    template <CellState stone>
    int countRealThrees(CellIndex cell);
    template <CellState stone>
    bool isLegalOpenFourPoint(CellIndex cell, Direction direction);

    // The plain CombinationTable class of a cell for one side, from its cached codes.
    std::uint32_t plainCellClass(CellIndex cell, PatternSide side) const {
        const PatternEntry* entries = patternCache[cell];
        return cellClassOf(combinationIndex(patternCode(entries[DIR_X], side), patternCode(entries[DIR_Y], side),
                                            patternCode(entries[DIR_ANTI_DIAGONAL], side),
                                            patternCode(entries[DIR_DIAGONAL], side)));
    }
    // The CellClass pair the placement stores for a cell: plain, or refined for black.
    template <CellState black>
    std::uint16_t cellClassPair(CellIndex cell);

    // ---- Threat outcome and defence tests (threat_outcome.cpp) ----
    // The forced result for the engine (Own) or the opponent as the side to move: plies
    // to a win (positive) or a loss (negative), 0 when nothing forced is seen. Plays and
    // takes back stones; the Board ends as it was but for its node count.
    std::int32_t threatOutcomeForOwn();
    std::int32_t threatOutcomeForOpponent();
    // Whether the side to move faces a threat it has to answer.
    bool mustDefend() const;
    // Renju: white (Own: the engine, Opponent: the other side) can make a four at a cell
    // forbidden for black. False in the other builds.
    bool hasOwnForbiddenTrap() const;
    bool hasOpponentForbiddenTrap() const;
    bool hasOpponentForbiddenTrapLoose() const;

    // ---- Static evaluation (static_score.cpp) ----
    // The heuristic value for the side to move (positive is good for it).
    std::int32_t staticScore() const;

    // ---- Move collectors (move_collectors_*.cpp; word forms in core/movegen/move_collectors.h) ----
    // Each writes collected move words for the side to move into the move fields of
    // out[0..], never at or past outEnd, and returns the end of what it wrote. A range of
    // MOVE_LIST_CAPACITY never loses a cell. The plain names choose the form by
    // Board::ownToMove and Board::blackSide; the colour forms differ in Renju only.
    ScoredMove* collectForcedMoves(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectForcedMovesOwnBlack(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectForcedMovesOwnWhite(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectForcedMovesOpponentWhite(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectForcedMovesOpponentBlack(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectAttackMoves(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectAttackMovesOwnBlack(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectAttackMovesOwnWhite(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectAttackMovesOpponentWhite(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectAttackMovesOpponentBlack(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectQuietMoves(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectQuietMovesOwnBlack(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectQuietMovesOwnWhite(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectQuietMovesOpponentWhite(ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectQuietMovesOpponentBlack(ScoredMove* out, ScoredMove* outEnd) const;
    // Renju: white's moves against a possible double three of black (Own: the engine is
    // black) at the word's cell, and the same for one straight-four point of a three
    // along `direction`. Nothing in the other builds.
    ScoredMove* collectDefencesAgainstOwnThree(MoveCode word, ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* collectDefencesAgainstOpponentThree(MoveCode word, ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* addThreeKeyPointsOwn(MoveCode word, Direction direction, ScoredMove* out, ScoredMove* outEnd) const;
    ScoredMove* addThreeKeyPointsOpponent(MoveCode word, Direction direction, ScoredMove* out,
                                          ScoredMove* outEnd) const;

private:
    std::uint32_t nextListMark();
    void clearOutsideBounds();
    template <CellState stone, CellState black>
    void applyStone(MoveCode move);
    void pushPly();
    void replayForBlackSide(std::uint32_t sideBits);
    // Standard and Renju: a stone of an exact five that the stone at `cell` lengthened
    // loses its five-made code, and the take-back gives it back; see board_moves.cpp.
    std::uint32_t* rereadLengthenedFives(CellIndex cell, std::uint32_t stoneBits, std::uint32_t* cursor);
    void rereadStonesAfterTakeBack(CellIndex cell, std::uint32_t stoneBits);
    void rebuildClassesAndThreats();
    template <CellState black>
    void rebuildClassesAndThreatsFor();
};

}  // namespace tarvex
