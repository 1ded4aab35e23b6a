// Placing and taking back stones: keys, threat upkeep, lazy and null moves, copies and
// side swaps, and the capacities of the per-ply arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "core/board/board.h"
#include "core/board/board_sides.h"
#include "core/board/pattern_table.h"
#include "core/board/zobrist.h"
#include "tests/board_check.h"

namespace tarvex {
namespace {

using testing::checkBoard;
using testing::restoredTo;
using testing::snapshotOf;

// The fixture only fills the pattern tables, once per suite, before any test builds a Board.
class BoardMoves : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }
};

// Keeps only each entry's descriptor bits, in a set, so two ThreatLists compare equal whatever the
// order of their entries; duplicate descriptors collapse into one.
std::set<std::uint32_t> descriptorsOf(const ThreatList& list) {
    std::set<std::uint32_t> descriptors;
    for (std::uint64_t i = 0; i < list.count; ++i) descriptors.insert(list.entries[i] & DESCRIPTOR_MASK);
    return descriptors;
}

// Scans column by column (x outer, y inner) and returns the first empty cell found; a board with
// no empty cell gives cell index 0.
CellIndex firstEmptyCell(const Board& board) {
    for (std::uint32_t x = 0; x < board.xBound; ++x) {
        for (std::uint32_t y = 0; y < board.yBound; ++y) {
            if (board.cellAt[cellIndexOf(x, y)] == EMPTY_CELL) return cellIndexOf(x, y);
        }
    }
    return 0;
}

// Plays `count` random moves of alternating sides, the side to move first.
void playRandomMoves(Board& board, int count, std::mt19937& random) {
    // The empty-cell list is rebuilt for every move, and the loop returns early once none is left,
    // so fewer than `count` moves are played on a board that fills up.
    for (int i = 0; i < count; ++i) {
        std::vector<CellIndex> empty;
        for (std::uint32_t x = 0; x < board.xBound; ++x) {
            for (std::uint32_t y = 0; y < board.yBound; ++y) {
                if (board.cellAt[cellIndexOf(x, y)] == EMPTY_CELL) empty.push_back(cellIndexOf(x, y));
            }
        }
        if (empty.empty()) return;
        const CellIndex cell = empty[random() % empty.size()];
        // The side is read from ownToMove before each move, so the sides alternate only as far as
        // the moves played change that flag.
        board.playMove(cell | (board.ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS));
    }
}

// Each Zobrist entry must be non-zero and differ from every other one; a zero entry would leave
// the key unchanged when that stone is placed.
TEST_F(BoardMoves, ZobristKeysAreDistinctAndNonZero) {
    const std::set<std::uint64_t> keys(ZobristTable.begin(), ZobristTable.end());
    EXPECT_EQ(keys.size(), ZOBRIST_KEY_COUNT);
    EXPECT_FALSE(keys.count(0));
}

TEST_F(BoardMoves, KeysAreTheStonesZobristEntries) {
    auto board = std::make_unique<Board>(15, 15);
    const CellIndex c = cellIndexOf(7, 7);
    const CellIndex d = cellIndexOf(8, 9);
    board->playMove(c | OWN_STONE_BITS);
    board->playMove(d | OPPONENT_STONE_BITS);
    // The expected value shows the layout: an own stone at cell c XORs entry 0x400 + c, an
    // opponent stone at d XORs entry d, and the key of the empty board is 0.
    EXPECT_EQ(board->current->key, ZobristTable[0x400 + c] ^ ZobristTable[d]);

    auto walled = std::make_unique<Board>(15, 15);
    // A wall is keyed like an own stone on its cell, entry 0x400 + c.
    walled->playMove(c | WALL_BITS);
    EXPECT_EQ(walled->current->key, ZobristTable[0x400 + c]);
    // keyAfter gives the key the move would produce without placing it: here the wall's entry XOR
    // the opponent's entry for d.
    EXPECT_EQ(walled->keyAfter(d | OPPONENT_STONE_BITS), ZobristTable[0x400 + c] ^ ZobristTable[d]);
}

TEST_F(BoardMoves, ALoneStoneRereadsNoNeighbour) {
    auto board = std::make_unique<Board>(15, 15);
    const CellIndex cell = cellIndexOf(7, 7);
    board->playMove(cell | OWN_STONE_BITS);
    const PlyState& ply = *board->current;
    // A single stone on an empty board forms nothing a neighbour's cache has to follow, so only
    // the placed cell is recorded as changed and every saved mask is 0.
    ASSERT_EQ(ply.changedCount, 1u);
    EXPECT_EQ(ply.changedCells[0], cell);
    for (const std::uint16_t mask : ply.savedMasks) EXPECT_EQ(mask, 0);
    // The neighbour's own code is 2 in the table now, but the cache keeps 1.
    const CellIndex neighbour = cellIndexOf(8, 7);
    EXPECT_EQ(patternCode(board->patternCache[neighbour][DIR_X], SIDE_OWN), PATTERN_NONE);
    EXPECT_EQ(ply.ownThreats.count, 0u);
    EXPECT_TRUE(checkBoard(*board));
}

TEST_F(BoardMoves, TwoAdjacentStonesMakeFourThreeCells) {
    auto board = std::make_unique<Board>(15, 15);
    board->playMove(cellIndexOf(7, 7) | OWN_STONE_BITS);
    EXPECT_EQ(board->current->ownThreats.count, 0u);
    // With own stones at x 7 and 8 on row 7, the DIR_X line gives open threes at x 6 and 9 and
    // split threes, one gap away, at x 5 and 10.
    board->playMove(cellIndexOf(8, 7) | OWN_STONE_BITS);
    const struct {
        std::uint32_t x;
        PatternCode code;
    } expected[] = {
        {5, PATTERN_SPLIT_THREE}, {6, PATTERN_OPEN_THREE}, {9, PATTERN_OPEN_THREE}, {10, PATTERN_SPLIT_THREE}};
    std::set<std::uint32_t> descriptors;
    for (const auto& [x, code] : expected) {
        EXPECT_EQ(patternCode(board->patternCache[cellIndexOf(x, 7)][DIR_X], SIDE_OWN), code) << "x " << x;
        // A descriptor is built as cell index | side bits | Direction shifted left by 12;
        // descriptorsOf masks entries down to the same fields.
        descriptors.insert(cellIndexOf(x, 7) | OWN_STONE_BITS | DIR_X << 12);
    }
    EXPECT_EQ(descriptorsOf(board->current->ownThreats), descriptors);
    for (std::uint64_t i = 0; i < board->current->ownThreats.count; ++i) {
        const ThreatEntry entry = board->current->ownThreats.entries[i];
        // Split and open threes both count as KIND_THREE, and both resolve to CLASS_OPEN_THREE
        // here.
        EXPECT_EQ(threatKind(entry), KIND_THREE);
        EXPECT_EQ((threatClassOf<OWN_STONE>(*board, entry)), CLASS_OPEN_THREE);
    }
    EXPECT_EQ(board->current->opponentThreats.count, 0u);
    EXPECT_TRUE(checkBoard(*board));
}

TEST_F(BoardMoves, PlayThenRetractRestoresAllButTheNodeCount) {
    std::mt19937 random(7);
    auto board = std::make_unique<Board>(15, 15);
    playRandomMoves(*board, 30, random);
    const auto before = snapshotOf(*board);
    // The corner (14, 14) is asserted empty below, since 30 random moves could have taken it.
    const MoveCode move = cellIndexOf(14, 14) | (board->ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS);
    ASSERT_EQ(board->cellAt[moveCell(move)], EMPTY_CELL);
    board->playMove(move);
    // The re-read entries must be read while the move is still on, because they come from the
    // current PlyState, which the take-back pops.
    const auto reread = testing::rereadEntriesOf(*board);
    board->retractMove(move);
    EXPECT_TRUE(restoredTo(before, *board, reread));
    // The take-back restores everything except the node count, which keeps the one node counted by
    // playMove.
    EXPECT_EQ(board->nodeCount, before.nodeCount + 1);
}

TEST_F(BoardMoves, LazyMoveIsPlayMoveDeferred) {
    std::mt19937 random(11);
    auto played = std::make_unique<Board>(15, 15);
    playRandomMoves(*played, 40, random);
    auto lazy = std::make_unique<Board>(15, 15);
    for (std::uint64_t i = 0; i < played->moveCount; ++i) lazy->playMove(played->moveList[i]);

    const MoveCode move = cellIndexOf(0, 0) | OWN_STONE_BITS;
    ASSERT_EQ(played->cellAt[moveCell(move)], EMPTY_CELL);
    // The key is taken before the push, so the check below shows that pushing alone already sets
    // the key of the position after the move.
    const std::uint64_t key = lazy->keyAfter(move);
    const auto before = snapshotOf(*lazy);

    // A hash cutoff: the pushed move is never applied, and the take-back only pops it.
    lazy->pushPendingMove(move);
    EXPECT_EQ(lazy->current->key, key);
    EXPECT_EQ(lazy->cellAt[moveCell(move)], EMPTY_CELL);
    EXPECT_EQ(lazy->moveCount, before.moveCount);
    // Taking back an unapplied move only pops the pending PlyState; the empty reread list means
    // every cached entry must equal the snapshot's.
    lazy->retractMove(move);
    EXPECT_TRUE(restoredTo(before, *lazy, {}));
    // The push counts the node even though the move was never applied.
    EXPECT_EQ(lazy->nodeCount, before.nodeCount + 1);

    // Pushed and applied, it leaves what playMove leaves.
    lazy->pushPendingMove(move);
    lazy->applyPendingMove();
    // The second call finds no pending move and changes nothing.
    lazy->applyPendingMove();  // nothing left to apply
    played->playMove(move);
    EXPECT_TRUE(checkBoard(*lazy));
    // The lazily applied board must match the directly played one field for field, cache included.
    EXPECT_TRUE(restoredTo(snapshotOf(*played), *lazy, {}));
}

TEST_F(BoardMoves, NullMovePassesTheTurn) {
    std::mt19937 random(5);
    auto board = std::make_unique<Board>(15, 15);
    playRandomMoves(*board, 20, random);
    const auto before = snapshotOf(*board);
    // The null move flips the side to move and XORs SIDE_TO_MOVE_KEY into the key, but adds no
    // node.
    board->pushNullMove();
    EXPECT_EQ(board->current->key, before.current->key ^ SIDE_TO_MOVE_KEY);
    EXPECT_NE(board->ownToMove, before.ownToMove);
    EXPECT_EQ(board->nodeCount, before.nodeCount);
    EXPECT_TRUE(checkBoard(*board, SIDE_TO_MOVE_KEY));
    board->popNullMove();
    EXPECT_TRUE(restoredTo(before, *board, {}));
}

TEST_F(BoardMoves, SwapSidesTwiceGivesBackThePosition) {
    std::mt19937 random(3);
    auto board = std::make_unique<Board>(15, 15);
    // Black is the opponent, and a wall is placed before the random stones, so the swap has to
    // flip stone bits while leaving wall bits alone.
    board->selectBlackSide(OPPONENT_STONE_BITS);
    board->playMove(cellIndexOf(1, 1) | WALL_BITS);
    playRandomMoves(*board, 25, random);
    const std::uint8_t ownToMove = board->ownToMove;
    const std::vector<MoveCode> moves(board->moveList, board->moveList + board->moveCount);

    board->swapSides();
    EXPECT_EQ(board->blackSide, OWN_STONE_BITS);  // the stones that were the opponent's are the engine's now
    EXPECT_NE(board->ownToMove, ownToMove);
    for (std::uint64_t i = 0; i < board->moveCount; ++i) {
        const std::uint32_t was = moves[i] & MOVE_SIDE_MASK;
        const std::uint32_t now = board->moveList[i] & MOVE_SIDE_MASK;
        // The expected mapping: a wall stays a wall, own becomes opponent and opponent becomes
        // own.
        EXPECT_EQ(now, was == WALL_BITS ? WALL_BITS : was == OWN_STONE_BITS ? OPPONENT_STONE_BITS : OWN_STONE_BITS);
    }
    EXPECT_TRUE(checkBoard(*board));

    board->swapSides();
    EXPECT_EQ(board->blackSide, OPPONENT_STONE_BITS);
    EXPECT_EQ(board->ownToMove, ownToMove);
    EXPECT_EQ(std::vector<MoveCode>(board->moveList, board->moveList + board->moveCount), moves);
    EXPECT_TRUE(checkBoard(*board));
}

TEST_F(BoardMoves, CopyFromRootReplaysTheRoot) {
    for (const std::uint32_t blackSide : {OWN_STONE_BITS, OPPONENT_STONE_BITS}) {
        SCOPED_TRACE(::testing::Message() << "black side " << blackSide);
        // Seeding with the side bits gives each of the two passes its own game.
        std::mt19937 random(blackSide);
        auto root = std::make_unique<Board>(13, 17);
        root->selectBlackSide(blackSide);
        // guiMode must be carried into the copy, while lastBestMove and gameStartMoveCount below
        // are reset to 0 by copyFromRoot.
        root->guiMode = 1;
        root->lastBestMove = cellIndexOf(2, 2) | OWN_STONE_BITS;
        playRandomMoves(*root, 20, random);
        root->playMove(firstEmptyCell(*root) | WALL_BITS);
        playRandomMoves(*root, 21, random);  // the opponent is to move: the wall gave the engine the turn
        root->gameStartMoveCount = 5;
        ASSERT_EQ(root->ownToMove, 0);

        auto copy = std::make_unique<Board>(13, 17);
        auto* const searcher = reinterpret_cast<Searcher*>(root.get());  // any address will do as the owner
        copy->copyFromRoot(*root, searcher);
        EXPECT_EQ(copy->owner, searcher);
        EXPECT_EQ(copy->guiMode, 1u);
        EXPECT_EQ(copy->ownToMove, 0);
        EXPECT_EQ(copy->blackSide, blackSide);
        EXPECT_EQ(copy->gameStartMoveCount, 0u);
        EXPECT_EQ(copy->lastBestMove, 0u);
        // The root holds 20 + 1 + 21 = 42 moves, and the copy's node count equals that move count.
        EXPECT_EQ(copy->nodeCount, root->moveCount);
        // The copy is keyed with the opponent to move, so its key differs from the root's by
        // SIDE_TO_MOVE_KEY, and checkBoard is given that offset.
        EXPECT_EQ(copy->current->key, root->current->key ^ SIDE_TO_MOVE_KEY);
        // The copy's positional score starts at 0, not at the root's value.
        EXPECT_EQ(copy->current->positionalScore, 0);
        EXPECT_EQ(copy->current->candidateRows, root->current->candidateRows);
        EXPECT_EQ(descriptorsOf(copy->current->ownThreats), descriptorsOf(root->current->ownThreats));
        EXPECT_EQ(descriptorsOf(copy->current->opponentThreats), descriptorsOf(root->current->opponentThreats));
        EXPECT_TRUE(checkBoard(*copy, SIDE_TO_MOVE_KEY));

        // The search goes on from the copy.
        playRandomMoves(*copy, 10, random);
        EXPECT_TRUE(checkBoard(*copy, SIDE_TO_MOVE_KEY));
    }
}

// A new black side for a Board that holds moves (a BEGIN after a board block) gives what
// a Board set up for that side holds, at every ply a take-back returns to. What the
// set-up gave besides the moves stays: the candidate area, the game's start, the side to
// move and the node count.
TEST_F(BoardMoves, NewBlackSideRebuildsWhatTheMovesMade) {
    for (const std::uint32_t blackSide : {OWN_STONE_BITS, OPPONENT_STONE_BITS}) {
        SCOPED_TRACE(::testing::Message() << "black side " << blackSide);
        // XOR with both stone bit sets turns each side into the other: OWN_STONE_BITS gives
        // OPPONENT_STONE_BITS and the reverse.
        const std::uint32_t newSide = blackSide ^ (OWN_STONE_BITS | OPPONENT_STONE_BITS);
        std::mt19937 random(blackSide + 1);
        auto board = std::make_unique<Board>(15, 15);
        board->selectBlackSide(blackSide);
        playRandomMoves(*board, 12, random);
        // Records the ply of the wall, so the take-back loop at the end can stop just above it.
        const std::uint64_t wallPly = board->moveCount;
        board->playMove(firstEmptyCell(*board) | WALL_BITS);
        playRandomMoves(*board, 17, random);
        // Widens the candidate area beyond what the moves made, so the test can show that the new
        // black side keeps it.
        board->addBoundingBoxArea();
        board->gameStartMoveCount = 3;
        const std::vector<MoveCode> moves(board->moveList, board->moveList + board->moveCount);
        const CandidateRows area = board->current->candidateRows;
        const std::uint8_t ownToMove = board->ownToMove;
        const std::uint64_t nodeCount = board->nodeCount;

        board->selectBlackSide(newSide);
        EXPECT_EQ(board->blackSide, newSide);
        EXPECT_EQ(std::vector<MoveCode>(board->moveList, board->moveList + board->moveCount), moves);
        EXPECT_EQ(board->current->candidateRows, area);
        EXPECT_EQ(board->gameStartMoveCount, 3u);
        EXPECT_EQ(board->ownToMove, ownToMove);
        EXPECT_EQ(board->nodeCount, nodeCount);
        EXPECT_TRUE(checkBoard(*board));
        // The positional score is rebuilt for the new colours and must equal the score recomputed
        // from the move list.
        EXPECT_EQ(board->current->positionalScore, testing::positionalScoreOfMoves(*board));

        // Down to the cached entries that no refresh mask re-reads, which checkBoard lets lag.
        auto fresh = std::make_unique<Board>(15, 15);
        fresh->selectBlackSide(newSide);
        for (const MoveCode move : moves) fresh->playMove(move);
        const testing::BoardSnapshot expected = snapshotOf(*fresh);
        const testing::BoardSnapshot rebuilt = snapshotOf(*board);
        // A Board built fresh for the new side is the reference, and its cache must match bit for
        // bit, including entries that checkBoard would let lag.
        EXPECT_EQ(rebuilt.patternCache, expected.patternCache);
        EXPECT_EQ(rebuilt.cellClasses, expected.cellClasses);
        EXPECT_EQ(descriptorsOf(board->current->ownThreats), descriptorsOf(fresh->current->ownThreats));
        EXPECT_EQ(descriptorsOf(board->current->opponentThreats), descriptorsOf(fresh->current->opponentThreats));

        // Walls are never taken back: the stones after the wall are.
        while (board->moveCount > wallPly + 1) {
            board->retractMove(board->moveList[board->moveCount - 1]);
            ASSERT_TRUE(checkBoard(*board));
        }
    }
}

// Row words x + 3 .. x + 6 of a stone on the last row x = 19 are the array's last ones:
// the stencil must stop there. The array stands alone on the heap so that the address
// sanitizer sees any word written past it.
TEST_F(BoardMoves, CandidateStencilStaysInsideTheRows) {
    struct Case {
        std::uint32_t x;
        std::uint32_t y;
    };
    // The cases are the four corners of a 20 x 20 board and one interior cell.
    for (const auto [x, y] : {Case{0, 0}, Case{19, 19}, Case{19, 0}, Case{0, 19}, Case{10, 7}}) {
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        auto rows = std::make_unique<CandidateRows>();
        rows->fill(0);
        addCandidateStencil(*rows, x, y);
        // Indices -3 .. 22 cover every padded row and bit, since row i is stored at i + 3 and
        // column j at bit j + 3.
        for (int i = -3; i <= 22; ++i) {
            for (int j = -3; j <= 22; ++j) {
                const int dx = i - static_cast<int>(x);
                const int dy = j - static_cast<int>(y);
                const int ax = std::abs(dx), ay = std::abs(dy);
                // Near means a Chebyshev distance of 1 or 2 from the stone; the stone's own cell
                // is excluded.
                const bool near = std::max(ax, ay) <= 2 && (ax | ay) != 0;
                // At distance 3 only the cells on the stone's eight lines are marked: for example
                // (x + 3, y), (x, y - 3) and (x + 3, y + 3), but not (x + 3, y + 1).
                const bool onLineAtThree = std::max(ax, ay) == 3 && (ax == 0 || ay == 0 || ax == ay);
                const bool marked = (((*rows)[i + 3] >> (j + 3)) & 1) != 0;
                EXPECT_EQ(marked, near || onLineAtThree) << i << "," << j;
            }
        }
    }

    auto board = std::make_unique<Board>(20, 20);
    board->playMove(cellIndexOf(19, 19) | OWN_STONE_BITS);
    // (17, 17) lies two steps along the diagonal from the stone at (19, 19), so it falls inside
    // the stencil.
    EXPECT_TRUE(isCandidate(board->current->candidateRows, 17, 17));
    EXPECT_TRUE(checkBoard(*board));
}

// Every third cell of a 20 x 20 board holds an own stone: hundreds of (empty cell,
// Direction) pairs are coded above 5, far beyond the 96 entries a threat list was once
// thought to need.
TEST_F(BoardMoves, DensePositionsOverflowNoThreatList) {
    auto board = std::make_unique<Board>(20, 20);
    for (std::uint32_t x = 0; x < 20; ++x) {
        for (std::uint32_t y = 0; y < 20; ++y) {
            // On each row this places an own stone on one x in three, with the offset shifting
            // from row to row.
            if ((x + 2 * y) % 3 == 0) board->playMove(cellIndexOf(x, y) | OWN_STONE_BITS);
        }
    }
    // The list must grow well past 96 entries and still stay within THREAT_LIST_CAPACITY.
    EXPECT_GT(board->current->ownThreats.count, 96u);
    EXPECT_LE(board->current->ownThreats.count, THREAT_LIST_CAPACITY);
    EXPECT_TRUE(checkBoard(*board));
}

TEST_F(BoardMoves, AFullBoardFitsThePlyStack) {
    std::mt19937 random(19);
    auto board = std::make_unique<Board>(20, 20);
    // The board has no walls, so 400 random moves fill all 20 x 20 cells.
    playRandomMoves(*board, 400, random);
    ASSERT_EQ(board->moveCount, 400u);
    // Each move pushes one PlyState, so after 400 moves current is 400 entries above the base.
    EXPECT_EQ(board->current, board->plyStack + 400);
    // A PlyState must still be free after the board is full.
    EXPECT_TRUE(board->hasFreePlyState());
    EXPECT_TRUE(checkBoard(*board));
    // Takes the moves back newest first, with i running from 399 down to 0.
    for (std::uint64_t i = 400; i-- > 0;) board->retractMove(board->moveList[i]);
    EXPECT_EQ(board->current, board->plyStack);
    EXPECT_TRUE(checkBoard(*board));
}

// A wall dropped among stones (a BOARD block may list one anywhere) re-reads every line;
// the classes, counters and threat lists follow it.
TEST_F(BoardMoves, AWallAmongStonesKeepsTheBoardConsistent) {
    auto board = std::make_unique<Board>(15, 15);
    board->playMove(cellIndexOf(7, 7) | OWN_STONE_BITS);
    board->playMove(cellIndexOf(0, 14) | OPPONENT_STONE_BITS);
    board->playMove(cellIndexOf(8, 7) | OWN_STONE_BITS);
    board->playMove(cellIndexOf(1, 14) | OPPONENT_STONE_BITS);
    board->playMove(cellIndexOf(9, 7) | OWN_STONE_BITS);
    // Own stones at x 7, 8 and 9 make (6, 7) an open four along DIR_X, since x 5 and x 10 are both
    // empty.
    ASSERT_EQ(patternCode(board->patternCache[cellIndexOf(6, 7)][DIR_X], SIDE_OWN), PATTERN_OPEN_FOUR);
    // The wall at x 10 closes one end, so the four through (6, 7) loses its open end and becomes a
    // plain four.
    board->playMove(cellIndexOf(10, 7) | WALL_BITS);
    EXPECT_EQ(board->ownToMove, 1);
    EXPECT_EQ(board->wallCount, 1u);
    EXPECT_EQ(patternCode(board->patternCache[cellIndexOf(6, 7)][DIR_X], SIDE_OWN), PATTERN_FOUR);
    EXPECT_TRUE(checkBoard(*board));
}

}  // namespace
}  // namespace tarvex
