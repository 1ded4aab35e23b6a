// Building a Board: construction, reset, the line geometry, the cell weights, the full
// pattern refresh and the bounding-box candidate area.
#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>

#if defined(__AVX512F__)
#include <immintrin.h>
#endif

#include "core/board/board.h"
#include "core/board/combination_table.h"
#include "core/board/pattern_table.h"

namespace tarvex {
namespace {

constexpr std::uint32_t directionTemplate(Direction direction, CellState stone) {
    return direction << 12 | stone << MOVE_SIDE_SHIFT;
}

// Cells on a diagonal line (numbered m = x + y for the anti-diagonals, t = x - y + yBound - 1
// for the diagonals): the same formula serves both.
constexpr std::uint32_t diagonalLength(std::uint32_t line, std::uint32_t xBound, std::uint32_t yBound) {
    return std::min({line + 1, xBound + yBound - 1 - line, std::min(xBound, yBound)});
}

// A fresh line of the given length: H walls below position 0 and H walls from position
// length on; positions point at the line's spare entries until reset links them.
void buildLine(BoardLine& line, std::uint32_t length, Direction direction) {
    constexpr std::uint64_t halfWalls = (std::uint64_t{1} << (2 * WINDOW_HALF_LENGTH)) - 1;
    line.word = halfWalls | halfWalls << (2 * (length + WINDOW_HALF_LENGTH));
    line.length = length;
    line.ownTemplate = directionTemplate(direction, OWN_STONE);
    line.opponentTemplate = directionTemplate(direction, OPPONENT_STONE);
    for (std::uint32_t p = 0; p < MAX_BOARD_SIZE; ++p) {
        line.spareEntries[p] = UNREAD_PATTERN_ENTRY;
        line.positions[p] = {p * BOARD_STRIDE | line.ownTemplate, p * BOARD_STRIDE | line.opponentTemplate,
                             &line.spareEntries[p]};
    }
}

void refreshLine(BoardLine& line) {
    for (std::uint32_t p = 0; p < line.length; ++p) *line.positions[p].entry = patternEntryAt(line.windowAt(p));
}

}  // namespace

// The head is the fields before the key (savedMasks the last, then padding), so one
// fixed-size copy takes it whole.
static_assert(offsetof(PlyState, candidateRows) == 0);
static_assert(offsetof(PlyState, savedMasks) + sizeof(PlyState::savedMasks) + alignof(std::uint64_t) >
              offsetof(PlyState, key));

// In 32-byte blocks and one last word, written out here: as one copy of the whole head
// the compiler calls the library, a call on every push.
void PlyState::copyHeadFrom(const PlyState& below) {
    using HeadBlock = std::uint64_t __attribute__((vector_size(32)));
    constexpr std::size_t HEAD_BYTES = offsetof(PlyState, key);
    constexpr std::size_t BLOCK_BYTES = HEAD_BYTES / sizeof(HeadBlock) * sizeof(HeadBlock);
    static_assert(HEAD_BYTES - BLOCK_BYTES <= sizeof(std::uint64_t));
    auto* const to = reinterpret_cast<unsigned char*>(this);
    const auto* const from = reinterpret_cast<const unsigned char*>(&below);
    for (std::size_t offset = 0; offset < BLOCK_BYTES; offset += sizeof(HeadBlock)) {
        HeadBlock block;
        std::memcpy(&block, from + offset, sizeof block);
        std::memcpy(to + offset, &block, sizeof block);
    }
    std::uint64_t last = 0;
    std::memcpy(&last, from + BLOCK_BYTES, HEAD_BYTES - BLOCK_BYTES);
    std::memcpy(to + BLOCK_BYTES, &last, HEAD_BYTES - BLOCK_BYTES);
}

namespace {

// A list of a few dozen entries is copied by every push; whole blocks of 16 (the
// capacity is a multiple of 16) copy it in a handful of moves without a library call.
// What lies past the count is never read as an entry.
void copyThreatList(ThreatList& to, const ThreatList& from) {
    to.count = from.count;
    for (std::uint64_t block = 0; block < from.count; block += 16) {
#if defined(__AVX512F__)
        _mm512_storeu_si512(to.entries + block, _mm512_loadu_si512(from.entries + block));
#else
        std::memcpy(to.entries + block, from.entries + block, 16 * sizeof(ThreatEntry));
#endif
    }
}

}  // namespace

void PlyState::copyThreatsFrom(const PlyState& below) {
    copyThreatList(ownThreats, below.ownThreats);
    copyThreatList(opponentThreats, below.opponentThreats);
}

Board::Board(std::uint32_t xSize, std::uint32_t ySize)
    : moveCount(0),
      gameStartMoveCount(0),
      wallCount(0),
      lastBestMove(0),
      xBound(xSize),
      yBound(ySize),
      nodeCount(0),
      owner(nullptr),
      current(plyStack),
      ownToMove(1),
      guiMode(0),
      blackSide(OWN_STONE_BITS),
      cellAt{},
      // plyStack: left as allocated. The states above the current one are never read
      // before a push sets them up; the threat-list slots past a count, which the
      // block-wise removal reads, never decide its result.
      emptyRows{},
      cellClasses{},
      moveList{},
      antiDiagonalCells{},
      diagonalCells{},
      cellWeight{},
      halfCellWeight{},
      listMarks{},
      lastListMark(0) {
    clearOutsideBounds();
    reset();
}

void Board::resize(std::uint32_t xSize, std::uint32_t ySize) {
    xBound = xSize;
    yBound = ySize;
    lastBestMove = 0;
    clearOutsideBounds();
    reset();
}

// What a reset leaves alone because nothing reads it for the present bounds: the lines
// and rows beyond them and the diagonal coordinates of cells off the board.
void Board::clearOutsideBounds() {
    std::memset(static_cast<void*>(antiDiagonalCoords), 0, sizeof antiDiagonalCoords);
    std::memset(static_cast<void*>(diagonalCoords), 0, sizeof diagonalCoords);
    std::fill(std::begin(emptyRows), std::end(emptyRows), 0);
    for (BoardLine* lines : {yLines, xLines}) {
        for (std::uint32_t i = 0; i < LINE_CAPACITY; ++i) buildLine(lines[i], 0, DIR_X);
    }
    for (BoardLine* lines : {antiDiagonalLines, diagonalLines}) {
        for (std::uint32_t i = 0; i < DIAGONAL_LINE_CAPACITY; ++i) buildLine(lines[i], 0, DIR_X);
    }
}

void Board::selectBlackSide(std::uint32_t sideBits) {
    if constexpr (BUILD_RULE == RULE_RENJU) {
        if (sideBits != blackSide && moveCount > 0) return replayForBlackSide(sideBits);
    }
    blackSide = sideBits;
    selectPatternHalves(sideBits);
}

// Renju: what the moves on the board made was read from the other black side's tables,
// down to the states each take-back restores; nothing short of playing them again gives
// what a Board set up for this side would hold. The set-up's own part stays: the
// candidate area the first move was played on (each ply adds its move's stencil to the
// one below, as in play, so every ply gets its area back), the game's start, the side to
// move, the node count and the owner.
void Board::replayForBlackSide(std::uint32_t sideBits) {
    // Every move came through playMove, one ply each, with nothing pending above them.
    assert(current == plyStack + moveCount && current->pendingMove == 0);
    const std::uint64_t count = moveCount;
    MoveCode moves[CLASS_ARRAY_SIZE];
    std::memcpy(moves, moveList, count * sizeof(MoveCode));
    const CandidateRows firstArea = plyStack[0].candidateRows;
    const std::uint64_t startCount = gameStartMoveCount;
    const std::uint8_t toMove = ownToMove;
    const std::uint64_t nodes = nodeCount;
    Searcher* const searcher = owner;

    reset();
    selectBlackSide(sideBits);
    current->candidateRows = firstArea;
    for (std::uint64_t i = 0; i < count; ++i) playMove(moves[i]);
    gameStartMoveCount = startCount;
    ownToMove = toMove;
    nodeCount = nodes;
    owner = searcher;
}

void Board::reset() {
    moveCount = 0;
    gameStartMoveCount = 0;
    selectBlackSide(OWN_STONE_BITS);
    wallCount = 0;
    current = plyStack;
    std::memset(static_cast<void*>(current), 0, sizeof(PlyState));
    ownToMove = 1;
    nodeCount = 0;
    owner = nullptr;

    std::memset(cellClasses, 0, sizeof cellClasses);
    std::memset(cellAt, 0, sizeof cellAt);
    std::fill(&patternCache[0][0], &patternCache[0][0] + CELL_CAPACITY * DIRECTION_COUNT, UNREAD_PATTERN_ENTRY);

    buildLines();

    for (std::uint32_t x = 0; x < xBound; ++x) {
        for (std::uint32_t y = 0; y < yBound; ++y) {
            const CellIndex cell = cellIndexOf(x, y);
            const std::uint32_t antiLine = x + y;
            const std::uint32_t antiPosition = antiLine < yBound ? x : yBound - 1 - y;
            const std::uint32_t diagonalLine = x - y + yBound - 1;
            const std::uint32_t diagonalPosition = diagonalLine < yBound ? x : y;
            antiDiagonalCoords[cell] = {antiLine, antiPosition, OWN_STONE_BITS};
            diagonalCoords[cell] = {diagonalLine, diagonalPosition, OWN_STONE_BITS};

            const struct {
                BoardLine& line;
                std::uint32_t position;
            } placements[DIRECTION_COUNT] = {{xLines[y], x},
                                             {yLines[x], y},
                                             {antiDiagonalLines[antiLine], antiPosition},
                                             {diagonalLines[diagonalLine], diagonalPosition}};
            for (const auto& placement : placements) {
                LinePosition& record = placement.line.positions[placement.position];
                record.ownDescriptor = cell | placement.line.ownTemplate;
                record.opponentDescriptor = cell | placement.line.opponentTemplate;
            }
            antiDiagonalCells[antiLine][antiPosition] = cell | OWN_STONE_BITS;
            diagonalCells[diagonalLine][diagonalPosition] = cell | OWN_STONE_BITS;
        }
    }

    for (std::uint32_t x = 0; x < xBound; ++x) emptyRows[x] = (1u << yBound) - 1;

    for (std::uint32_t x = 0; x < xBound; ++x) {
        for (std::uint32_t y = 0; y < yBound; ++y)
            yLines[x].positions[y].entry = &patternCache[cellIndexOf(x, y)][DIR_Y];
    }
    for (std::uint32_t y = 0; y < yBound; ++y) {
        for (std::uint32_t x = 0; x < xBound; ++x)
            xLines[y].positions[x].entry = &patternCache[cellIndexOf(x, y)][DIR_X];
    }
    for (std::uint32_t line = 0; line < xBound + yBound - 1; ++line) {
        for (std::uint32_t p = 0; p < antiDiagonalLines[line].length; ++p) {
            const CellIndex cell = antiDiagonalCells[line][p] & MOVE_CELL_MASK;
            antiDiagonalLines[line].positions[p].entry = &patternCache[cell][DIR_ANTI_DIAGONAL];
        }
        for (std::uint32_t p = 0; p < diagonalLines[line].length; ++p) {
            const CellIndex cell = diagonalCells[line][p] & MOVE_CELL_MASK;
            diagonalLines[line].positions[p].entry = &patternCache[cell][DIR_DIAGONAL];
        }
    }

    computeCellWeights();
    refreshAllPatterns();

    for (std::uint32_t x = 0; x < xBound; ++x) {
        for (std::uint32_t y = 0; y < yBound; ++y) {
            const CellIndex cell = cellIndexOf(x, y);
            const std::uint32_t own = plainCellClass(cell, SIDE_OWN);
            const std::uint32_t opponent = plainCellClass(cell, SIDE_OPPONENT);
            cellClasses[cell] = static_cast<std::uint16_t>(opponent << 8 | own);
            ++current->ownClassCount[own];
            ++current->opponentClassCount[opponent];
        }
    }

    std::memset(cellLines, 0, sizeof cellLines);
    for (std::uint32_t x = 0; x < xBound; ++x) {
        for (std::uint32_t y = 0; y < yBound; ++y) {
            const CellIndex cell = cellIndexOf(x, y);
            CellLines& lines = cellLines[cell];
            lines.line[DIR_X] = &xLines[y];
            lines.line[DIR_Y] = &yLines[x];
            lines.line[DIR_ANTI_DIAGONAL] = &antiDiagonalLines[x + y];
            lines.line[DIR_DIAGONAL] = &diagonalLines[x - y + yBound - 1];
            lines.position[DIR_X] = x;
            lines.position[DIR_Y] = y;
            lines.position[DIR_ANTI_DIAGONAL] = antiDiagonalCoords[cell].position;
            lines.position[DIR_DIAGONAL] = diagonalCoords[cell].position;
        }
    }
}

void Board::buildLines() {
    for (std::uint32_t x = 0; x < xBound; ++x) buildLine(yLines[x], yBound, DIR_Y);
    for (std::uint32_t y = 0; y < yBound; ++y) buildLine(xLines[y], xBound, DIR_X);
    for (std::uint32_t line = 0; line < xBound + yBound - 1; ++line) {
        const std::uint32_t length = diagonalLength(line, xBound, yBound);
        buildLine(antiDiagonalLines[line], length, DIR_ANTI_DIAGONAL);
        buildLine(diagonalLines[line], length, DIR_DIAGONAL);
    }
}

void Board::computeCellWeights() {
    std::fill(std::begin(cellWeight), std::end(cellWeight), 0);
    std::fill(std::begin(halfCellWeight), std::end(halfCellWeight), 0);

    // count(c): the 6-cell spans from offset -4 or -1 along each Direction that lie on the board.
    const auto onBoard = [this](int x, int y) {
        return x >= 0 && y >= 0 && x < static_cast<int>(xBound) && y < static_cast<int>(yBound);
    };
    constexpr int DX[DIRECTION_COUNT] = {1, 0, 1, 1};
    constexpr int DY[DIRECTION_COUNT] = {0, 1, -1, 1};
    int spanCount[MAX_BOARD_SIZE][MAX_BOARD_SIZE] = {};
    for (int x = 0; x < static_cast<int>(xBound); ++x) {
        for (int y = 0; y < static_cast<int>(yBound); ++y) {
            for (unsigned d = 0; d < DIRECTION_COUNT; ++d) {
                for (int start : {-4, -1}) {
                    const int end = start + 5;
                    if (onBoard(x + start * DX[d], y + start * DY[d]) && onBoard(x + end * DX[d], y + end * DY[d]))
                        ++spanCount[x][y];
                }
            }
        }
    }

    std::int32_t total = 0;
    for (int x = 0; x < static_cast<int>(xBound); ++x) {
        for (int y = 0; y < static_cast<int>(yBound); ++y) {
            std::int32_t sum = 0;
            for (int i = x - 3; i <= x + 3; ++i) {
                for (int j = y - 3; j <= y + 3; ++j) {
                    if (onBoard(i, j)) sum += spanCount[i][j];
                }
            }
            cellWeight[cellIndexOf(x, y)] = 4 * sum;
            total += 4 * sum;
        }
    }
    const std::int32_t mean = total / static_cast<std::int32_t>(cellCount());
    for (std::uint32_t x = 0; x < xBound; ++x) {
        for (std::uint32_t y = 0; y < yBound; ++y) {
            const CellIndex cell = cellIndexOf(x, y);
            cellWeight[cell] -= mean;
            halfCellWeight[cell] = cellWeight[cell] / 2;
        }
    }
}

void Board::refreshAllPatterns() {
    for (std::uint32_t x = 0; x < xBound; ++x) refreshLine(yLines[x]);
    for (std::uint32_t y = 0; y < yBound; ++y) refreshLine(xLines[y]);
    // Diagonals shorter than five cannot hold a five; their cells keep the entries they have.
    for (std::uint32_t line = 4; line + 6 <= xBound + yBound; ++line) {
        refreshLine(antiDiagonalLines[line]);
        refreshLine(diagonalLines[line]);
    }
}

void Board::addBoundingBoxArea() {
    if (moveCount == 0) return;
    moveList[moveCount] = cellIndexOf(xBound / 2, yBound / 2) | OWN_STONE_BITS;
    std::uint32_t minX = MAX_BOARD_SIZE, maxX = 0, minY = MAX_BOARD_SIZE, maxY = 0;
    for (std::uint64_t i = 0; i <= moveCount; ++i) {
        const CellIndex cell = moveCell(moveList[i]);
        minX = std::min(minX, cellX(cell));
        maxX = std::max(maxX, cellX(cell));
        minY = std::min(minY, cellY(cell));
        maxY = std::max(maxY, cellY(cell));
    }
    const std::uint32_t columns = ((1u << (maxY - minY + 1)) - 1) << (minY + CANDIDATE_ROW_OFFSET);
    for (std::uint32_t x = minX; x <= maxX; ++x) current->candidateRows[x + CANDIDATE_ROW_OFFSET] |= columns;
}

}  // namespace tarvex
