// Building a Board: geometry, cell weights, the state after reset and the candidate area.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>

#include "core/board/board.h"
#include "core/board/pattern_table.h"
#include "tests/board_check.h"

namespace tarvex {
namespace {

using testing::checkBoard;

// The pattern tables are prepared once for the whole suite before any Board is built.
class BoardSetup : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }
};

struct BoundsCase {
    std::uint32_t xBound;
    std::uint32_t yBound;
};

// Each rectangle appears in both orientations, so that code keyed on x and y is each exercised as
// the long side.
constexpr BoundsCase BOARD_SHAPES[] = {{5, 5}, {15, 15}, {20, 20}, {7, 12}, {12, 7}, {20, 5}, {5, 20}};

// After construction every cell is CLASS_NONE for both sides, so that count equals the area: 84 on
// 7 x 12. No other class, threat or candidate row may be set, and the ply pointer sits at the
// bottom of plyStack.
TEST_F(BoardSetup, ResetLeavesAnEmptyConsistentBoard) {
    for (const auto [xBound, yBound] : BOARD_SHAPES) {
        SCOPED_TRACE(::testing::Message() << xBound << " x " << yBound);
        auto board = std::make_unique<Board>(xBound, yBound);
        EXPECT_TRUE(checkBoard(*board));
        const PlyState& ply = *board->current;
        EXPECT_EQ(board->current, board->plyStack);
        EXPECT_EQ(ply.ownClassCount[CLASS_NONE], static_cast<std::int16_t>(xBound * yBound));
        EXPECT_EQ(ply.opponentClassCount[CLASS_NONE], static_cast<std::int16_t>(xBound * yBound));
        for (unsigned c = 1; c < CELL_CLASS_COUNT; ++c) {
            EXPECT_EQ(ply.ownClassCount[c], 0);
            EXPECT_EQ(ply.opponentClassCount[c], 0);
        }
        EXPECT_EQ(ply.ownThreats.count, 0u);
        EXPECT_EQ(ply.opponentThreats.count, 0u);
        EXPECT_TRUE(std::all_of(ply.candidateRows.begin(), ply.candidateRows.end(), [](auto row) { return row == 0; }));
        EXPECT_EQ(board->ownToMove, 1);
        EXPECT_EQ(board->blackSide, OWN_STONE_BITS);
        EXPECT_EQ(board->owner, nullptr);
    }
}

// Reset keeps the bounds, guiMode and lastBestMove. It zeroes the move, wall, node and game-start
// counters and the key, and gives black back to OWN_STONE_BITS even after selectBlackSide.
TEST_F(BoardSetup, ResetKeepsBoundsGuiModeAndLastBestMove) {
    auto board = std::make_unique<Board>(12, 9);
    board->guiMode = 1;
    board->lastBestMove = cellIndexOf(3, 4) | OWN_STONE_BITS;
    board->gameStartMoveCount = 2;
    board->playMove(cellIndexOf(3, 4) | OWN_STONE_BITS);
    board->playMove(cellIndexOf(5, 5) | WALL_BITS);
    board->selectBlackSide(OPPONENT_STONE_BITS);
    board->reset();
    EXPECT_EQ(board->xBound, 12u);
    EXPECT_EQ(board->yBound, 9u);
    EXPECT_EQ(board->guiMode, 1u);
    EXPECT_EQ(board->lastBestMove, cellIndexOf(3, 4) | OWN_STONE_BITS);
    EXPECT_EQ(board->gameStartMoveCount, 0u);
    EXPECT_EQ(board->moveCount, 0u);
    EXPECT_EQ(board->wallCount, 0u);
    EXPECT_EQ(board->nodeCount, 0u);
    EXPECT_EQ(board->blackSide, OWN_STONE_BITS);
    EXPECT_EQ(board->current->key, 0u);
    EXPECT_TRUE(checkBoard(*board));
}

// A new size turns a used Board into what a new Board of that size is, so that the front
// end and each searcher keep one Board for the whole run. The used Board had stones and
// walls on cells and lines the new bounds leave off.
TEST_F(BoardSetup, ResizeGivesWhatANewBoardOfThatSizeIs) {
    // The cases shrink, grow and swap the orientation of the board.
    const struct {
        BoundsCase from;
        BoundsCase to;
    } cases[] = {{{20, 20}, {15, 15}}, {{15, 15}, {20, 20}}, {{5, 20}, {20, 5}}, {{12, 7}, {7, 12}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.from.xBound << " x " << c.from.yBound << " to " << c.to.xBound << " x "
                                          << c.to.yBound);
        auto used = std::make_unique<Board>(c.from.xBound, c.from.yBound);
        used->guiMode = 1;
        // Stones go on the diagonal from (0,0) up to, but not including, min(lastX, lastY). On 5 x
        // 20 that is (0,0) to (3,3). The wall and the stone on the far corners fall outside the
        // new bounds whenever those shrink on that axis: (4,19) lies off a 20 x 5 board.
        const std::uint32_t lastX = c.from.xBound - 1, lastY = c.from.yBound - 1;
        for (std::uint32_t i = 0; i < std::min(lastX, lastY); ++i)
            used->playMove(cellIndexOf(i, i) | (i % 2 == 0 ? OWN_STONE_BITS : OPPONENT_STONE_BITS));
        used->playMove(cellIndexOf(lastX, 0) | WALL_BITS);
        used->playMove(cellIndexOf(lastX, lastY) | OWN_STONE_BITS);
        used->selectBlackSide(OPPONENT_STONE_BITS);
        used->lastBestMove = cellIndexOf(lastX, lastY) | OWN_STONE_BITS;

        used->resize(c.to.xBound, c.to.yBound);
        auto fresh = std::make_unique<Board>(c.to.xBound, c.to.yBound);
        // Compares the resized Board with a new one as restoredTo compares a take-back, using no
        // re-read list.
        EXPECT_TRUE(testing::restoredTo(testing::snapshotOf(*fresh), *used, {}));
        EXPECT_TRUE(checkBoard(*used));
        EXPECT_EQ(used->xBound, c.to.xBound);
        EXPECT_EQ(used->yBound, c.to.yBound);
        EXPECT_EQ(used->guiMode, 1u) << "the GUI mode is the front end's setting, not the board's";
        // Unlike reset, resize clears lastBestMove.
        EXPECT_EQ(used->lastBestMove, 0u);
        EXPECT_TRUE(std::equal(std::begin(used->cellWeight), std::end(used->cellWeight), std::begin(fresh->cellWeight)));
        EXPECT_TRUE(std::equal(std::begin(used->halfCellWeight), std::end(used->halfCellWeight),
                               std::begin(fresh->halfCellWeight)));
        // The lengths are checked over the full capacity of each line array, not just the lines
        // inside the new bounds, so lines left over from the larger board must match the new Board
        // as well.
        for (const auto& [usedLines, freshLines, count] :
             {std::tuple {used->xLines, fresh->xLines, LINE_CAPACITY}, std::tuple {used->yLines, fresh->yLines, LINE_CAPACITY},
              std::tuple {used->antiDiagonalLines, fresh->antiDiagonalLines, DIAGONAL_LINE_CAPACITY},
              std::tuple {used->diagonalLines, fresh->diagonalLines, DIAGONAL_LINE_CAPACITY}}) {
            for (std::uint32_t i = 0; i < count; ++i) EXPECT_EQ(usedLines[i].length, freshLines[i].length) << i;
        }

        // The same game then gives the same position on both.
        const std::uint32_t centreX = c.to.xBound / 2, centreY = c.to.yBound / 2;
        const MoveCode game[] = {cellIndexOf(centreX, centreY) | OWN_STONE_BITS,
                                 cellIndexOf(centreX + 1, centreY) | OPPONENT_STONE_BITS,
                                 cellIndexOf(centreX, centreY + 1) | OWN_STONE_BITS,
                                 cellIndexOf(centreX - 1, centreY - 1) | OPPONENT_STONE_BITS,
                                 cellIndexOf(centreX, centreY - 1) | OWN_STONE_BITS,
                                 cellIndexOf(c.to.xBound - 1, c.to.yBound - 1) | OPPONENT_STONE_BITS};
        for (const MoveCode move : game) {
            used->playMove(move);
            fresh->playMove(move);
            EXPECT_TRUE(checkBoard(*used));
            EXPECT_EQ(used->current->key, fresh->current->key);
            EXPECT_TRUE(std::equal(std::begin(used->cellClasses), std::end(used->cellClasses),
                                   std::begin(fresh->cellClasses)));
            EXPECT_EQ(used->current->candidateRows, fresh->current->candidateRows);
            EXPECT_EQ(used->current->ownThreats.count, fresh->current->ownThreats.count);
            EXPECT_EQ(used->current->opponentThreats.count, fresh->current->opponentThreats.count);
        }
    }
}

struct WeightCase {
    std::uint32_t size;
    std::int32_t corner;
    std::int32_t centre;
    std::uint32_t centreFirst;  // the square of cells that all carry the centre weight
    std::uint32_t centreLast;
};

TEST_F(BoardSetup, CellWeightsOfSquareBoards) {
    // On 20 x 20 the 6 x 6 block from 7 to 12 carries the centre weight. On 15 x 15 only (7,7)
    // does. On 5 x 5 the square from 0 to 4 is the whole board and every weight is 0.
    constexpr WeightCase CASES[] = {{20, -806, 630, 7, 12}, {15, -630, 806, 7, 7}, {5, 0, 0, 0, 4}};
    for (const WeightCase& c : CASES) {
        SCOPED_TRACE(::testing::Message() << c.size << " x " << c.size);
        auto board = std::make_unique<Board>(c.size, c.size);
        const std::uint32_t last = c.size - 1;
        for (const CellIndex corner :
             {cellIndexOf(0, 0), cellIndexOf(0, last), cellIndexOf(last, 0), cellIndexOf(last, last)})
            EXPECT_EQ(board->cellWeight[corner], c.corner);
        for (std::uint32_t x = c.centreFirst; x <= c.centreLast; ++x) {
            for (std::uint32_t y = c.centreFirst; y <= c.centreLast; ++y)
                EXPECT_EQ(board->cellWeight[cellIndexOf(x, y)], c.centre);
        }
        // Off the board every weight is 0.
        EXPECT_EQ(board->cellWeight[cellIndexOf(c.size, 0)], 0);
        EXPECT_EQ(board->cellWeight[cellIndexOf(0, c.size)], 0);
    }
}

// Weights must mirror across both axes and sum to between 0 and one less than the number of cells.
TEST_F(BoardSetup, CellWeightsAreSymmetricAndAverageAboutZero) {
    for (const auto [xBound, yBound] : BOARD_SHAPES) {
        SCOPED_TRACE(::testing::Message() << xBound << " x " << yBound);
        auto board = std::make_unique<Board>(xBound, yBound);
        std::int64_t sum = 0;
        for (std::uint32_t x = 0; x < xBound; ++x) {
            for (std::uint32_t y = 0; y < yBound; ++y) {
                const std::int32_t weight = board->cellWeight[cellIndexOf(x, y)];
                sum += weight;
                // The ordering's half rounds toward zero, as the division it replaces did.
                EXPECT_EQ(board->halfCellWeight[cellIndexOf(x, y)], weight / 2);
                EXPECT_EQ(weight, board->cellWeight[cellIndexOf(xBound - 1 - x, y)]);
                EXPECT_EQ(weight, board->cellWeight[cellIndexOf(x, yBound - 1 - y)]);
            }
        }
        // The mean is taken off with integer division, so what is left is below one per cell.
        EXPECT_GE(sum, 0);
        EXPECT_LT(sum, static_cast<std::int64_t>(xBound * yBound));
    }
}

// A 7 x 12 board has 7 + 12 - 1 = 18 diagonals, k = 0..17. Each has length min(k + 1, 18 - k, 7):
// k = 0 gives 1, k = 6 gives 7, k = 17 gives 1. Only k = 4..13 have at least five cells (k = 4 and
// k = 13 give 5, k = 3 gives 4). Only those are read from the table on reset; the shorter ones
// keep UNREAD_PATTERN_ENTRY.
TEST_F(BoardSetup, DiagonalsOfARectangleAndTheirEntriesAfterReset) {
    auto board = std::make_unique<Board>(7, 12);
    for (std::uint32_t k = 0; k <= 17; ++k) {
        const std::uint32_t length = std::min({k + 1, 18 - k, 7u});
        EXPECT_EQ(board->antiDiagonalLines[k].length, length) << "anti-diagonal " << k;
        EXPECT_EQ(board->diagonalLines[k].length, length) << "diagonal " << k;
        const bool refreshed = k >= 4 && k <= 13;
        for (const auto& [lines, direction] :
             {std::pair{board->antiDiagonalLines, DIR_ANTI_DIAGONAL}, std::pair{board->diagonalLines, DIR_DIAGONAL}}) {
            const BoardLine& line = lines[k];
            for (std::uint32_t p = 0; p < line.length; ++p) {
                const PatternEntry entry = *line.positions[p].entry;
                if (refreshed)
                    EXPECT_EQ(entry, patternEntryAt(line.windowAt(p))) << "line " << k << " position " << p;
                else
                    EXPECT_EQ(entry, UNREAD_PATTERN_ENTRY) << "line " << k << " position " << p;
            }
        }
    }
    // The slot just past the last diagonal holds no cells.
    EXPECT_EQ(board->antiDiagonalLines[18].length, 0u);
    EXPECT_TRUE(checkBoard(*board));
}

// Cells on lines too short for a five: a placement reads the placed cell's entry from
// the table like any other line's, and its take-back reads it again, so the cell no
// longer holds the 0x101 that reset left there.
TEST_F(BoardSetup, PlacementReadsEntriesOfShortLinesLikeAnyOther) {
    auto board = std::make_unique<Board>(7, 12);
    const CellIndex cell = cellIndexOf(0, 1);  // anti-diagonal 1: two cells
    // At k = 1 the formula gives min(2, 17, 7) = 2.
    const BoardLine& shortLine = *board->cellLines[cell].line[DIR_ANTI_DIAGONAL];
    ASSERT_EQ(shortLine.length, 2u);
    const std::uint64_t position = board->cellLines[cell].position[DIR_ANTI_DIAGONAL];
    // Before the move the cell still holds what reset left on a short line.
    ASSERT_EQ(board->patternCache[cell][DIR_ANTI_DIAGONAL], UNREAD_PATTERN_ENTRY);

    board->playMove(cell | OWN_STONE_BITS);
    const PatternEntry placed = board->patternCache[cell][DIR_ANTI_DIAGONAL];
    EXPECT_EQ(placed, patternEntryAt(shortLine.windowAt(position)));
    EXPECT_EQ(patternCode(placed, SIDE_OWN), PATTERN_OCCUPIED);
    std::int32_t scoreBytes = 0;
    for (unsigned d = 0; d < DIRECTION_COUNT; ++d) scoreBytes += scoreByte(board->patternCache[cell][d], SIDE_OWN);
    // The score of one stone is its cell weight plus 7 times the sum of its own score bytes over
    // all directions, and it must agree with the score rebuilt from the moves.
    EXPECT_EQ(board->current->positionalScore, board->cellWeight[cell] + 7 * scoreBytes);
    EXPECT_EQ(board->current->positionalScore, testing::positionalScoreOfMoves(*board));
    EXPECT_TRUE(checkBoard(*board));

    board->retractMove(cell | OWN_STONE_BITS);
    const PatternEntry restored = board->patternCache[cell][DIR_ANTI_DIAGONAL];
    // After the take-back the entry is re-read from the table rather than restored to the reset
    // value, so it no longer equals UNREAD_PATTERN_ENTRY.
    EXPECT_EQ(restored, patternEntryAt(shortLine.windowAt(position)));
    EXPECT_NE(restored, UNREAD_PATTERN_ENTRY);
    EXPECT_EQ(patternCode(restored, SIDE_OWN), PATTERN_NONE);
    EXPECT_EQ(patternCode(restored, SIDE_OPPONENT), PATTERN_NONE);
    EXPECT_TRUE(checkBoard(*board));
}

// With no stone, the bounding-box area adds nothing. One stone at (2,3) with the centre (7,7)
// spans x 2..7 and y 3..7. The result must be exactly that rectangle joined with the candidates
// the move alone had set.
TEST_F(BoardSetup, BoundingBoxAreaAddsTheRectangleOfMovesAndCentre) {
    auto board = std::make_unique<Board>(15, 15);
    board->addBoundingBoxArea();
    EXPECT_TRUE(std::all_of(board->current->candidateRows.begin(), board->current->candidateRows.end(),
                            [](auto row) { return row == 0; }));

    board->playMove(cellIndexOf(2, 3) | OWN_STONE_BITS);
    const CandidateRows stencilOnly = board->current->candidateRows;
    board->addBoundingBoxArea();
    for (std::uint32_t x = 0; x < 15; ++x) {
        for (std::uint32_t y = 0; y < 15; ++y) {
            const bool inRectangle = x >= 2 && x <= 7 && y >= 3 && y <= 7;
            EXPECT_EQ(isCandidate(board->current->candidateRows, x, y), inRectangle || isCandidate(stencilOnly, x, y))
                << x << "," << y;
        }
    }
    EXPECT_TRUE(checkBoard(*board));
}

}  // namespace
}  // namespace tarvex
