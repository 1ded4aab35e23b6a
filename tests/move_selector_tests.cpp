// The move selector of a search node: the order of its stages, each cell handed out at
// most once and never an occupied one, the end of a node after its attack moves when the
// side to move holds the strongest threat, and the ordering by the searcher's histories.
// Diagrams: 'X' black, 'O' white; the engine plays black unless a case says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/board/board.h"
#include "core/movegen/move_collectors.h"
#include "core/movegen/move_selector.h"
#include "core/search/search_frame.h"
#include "core/search/searcher.h"
#include "tests/board_check.h"
#include "tests/board_diagram.h"

namespace tarvex {
namespace {

using testing::whiteOf;
using testing::boardOfDiagram;
using testing::BoardDiagram;

std::uint32_t sideToMoveOf(const Board& board) { return board.ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS; }

std::vector<MoveCode> wordsOf(const ScoredMove* first, const ScoredMove* end) {
    std::vector<MoveCode> words;
    for (; first != end; ++first) words.push_back(first->move);
    return words;
}

std::set<CellIndex> cellSetOf(const std::vector<MoveCode>& words) {
    std::set<CellIndex> cells;
    for (const MoveCode word : words) cells.insert(moveCell(word));
    return cells;
}

std::vector<MoveCode> attackWordsOf(const Board& board) {
    ScoredMove list[MOVE_LIST_CAPACITY];
    return wordsOf(list, board.collectAttackMoves(list, list + MOVE_LIST_CAPACITY));
}
std::vector<MoveCode> quietWordsOf(const Board& board) {
    ScoredMove list[MOVE_LIST_CAPACITY];
    return wordsOf(list, board.collectQuietMoves(list, list + MOVE_LIST_CAPACITY));
}
std::vector<MoveCode> forcedWordsOf(const Board& board) {
    ScoredMove list[MOVE_LIST_CAPACITY];
    return wordsOf(list, board.collectForcedMoves(list, list + MOVE_LIST_CAPACITY));
}

// Everything the selector hands out until it has nothing left.
std::vector<MoveCode> drain(MoveSelector& selector) {
    std::vector<MoveCode> moves;
    while (const MoveCode move = selector.pickNext(false)) moves.push_back(move);
    return moves;
}

// No cell twice, none occupied, every word a stone of the side to move.
::testing::AssertionResult areDistinctFreeMoves(const Board& board, const std::vector<MoveCode>& moves) {
    std::set<CellIndex> seen;
    for (const MoveCode move : moves) {
        const CellIndex cell = moveCell(move);
        if (!seen.insert(cell).second) return ::testing::AssertionFailure() << "cell " << cell << " handed out twice";
        if (!board.isOnBoard(cellX(cell), cellY(cell)) || board.cellAt[cell] != EMPTY_CELL)
            return ::testing::AssertionFailure() << "cell " << cell << " is not a free board cell";
        if ((move & MOVE_SIDE_MASK) != sideToMoveOf(board))
            return ::testing::AssertionFailure() << "move " << std::hex << move << " is not the side to move's";
    }
    return ::testing::AssertionSuccess();
}

class MoveSelectorTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::prepareBoardTables();
        searcher = SearcherPointer(new Searcher);
    }
    static void TearDownTestSuite() { searcher.reset(); }
    void SetUp() override { searcher->clearHistories(); }

    // The diagram with the side to move ('X' black, 'O' white) and the searcher as owner.
    static BoardDiagram position(std::initializer_list<const char*> rows, char mover,
                                 std::uint32_t blackSide = OWN_STONE_BITS, std::uint32_t bounds = 15) {
        BoardDiagram diagram = boardOfDiagram(rows, blackSide, 4, bounds, bounds);
        const std::uint32_t moverBits = mover == 'X' ? blackSide : whiteOf(blackSide);
        diagram.board->ownToMove = moverBits == OWN_STONE_BITS;
        diagram.board->owner = searcher.get();
        return diagram;
    }

    static MoveCode moveAt(const BoardDiagram& diagram, char mark) {
        return diagram.cell(mark) | sideToMoveOf(*diagram.board);
    }

    SearchFrame* frame() { return stack.root() + 8; }

    static SearcherPointer searcher;
    SearchStack stack;
};

SearcherPointer MoveSelectorTest::searcher;

// Two black stones give black threat cells on their line; a, b and c are quiet cells.
const std::initializer_list<const char*> TWO_STONES = {
    "...............",
    "....a..........",
    "......XX.......",
    "......O..b.....",
    "....c..........",
};

TEST_F(MoveSelectorTest, StagesComeInOrderAndEachCellOnce) {
    const BoardDiagram diagram = position(TWO_STONES, 'X');
    const Board& board = *diagram.board;
    const MoveCode hash = moveAt(diagram, 'a');
    const MoveCode killer = moveAt(diagram, 'b');
    const MoveCode reply = moveAt(diagram, 'c');
    MoveSelector selector(*diagram.board, frame(), hash, reply, killer, false);
    const std::vector<MoveCode> moves = drain(selector);
    ASSERT_TRUE(areDistinctFreeMoves(board, moves));

    const std::vector<MoveCode> attacks = attackWordsOf(board);
    const std::set<CellIndex> attackCells = cellSetOf(attacks);
    ASSERT_FALSE(attackCells.empty());
    ASSERT_EQ(attackCells.count(moveCell(hash)) + attackCells.count(moveCell(killer)) + attackCells.count(moveCell(reply)),
              0u);
    const std::size_t attackCount = attackCells.size();
    ASSERT_GE(moves.size(), attackCount + 3);

    EXPECT_EQ(moves[0], hash);
    const std::vector<MoveCode> attackStage(moves.begin() + 1, moves.begin() + 1 + static_cast<long>(attackCount));
    EXPECT_EQ(cellSetOf(attackStage), attackCells);
    // Best first: with empty histories a move's score is half its cell's weight.
    for (std::size_t i = 1; i < attackStage.size(); ++i) {
        EXPECT_GE(board.cellWeight[moveCell(attackStage[i - 1])] / 2, board.cellWeight[moveCell(attackStage[i])] / 2);
    }
    // The words come as the collector wrote them.
    for (const MoveCode move : attackStage) EXPECT_NE(std::find(attacks.begin(), attacks.end(), move), attacks.end());
    EXPECT_EQ(moves[attackCount + 1], killer);
    EXPECT_EQ(moves[attackCount + 2], reply);

    std::set<CellIndex> quietCells = cellSetOf(quietWordsOf(board));
    for (const MoveCode special : {hash, killer, reply}) quietCells.erase(moveCell(special));
    EXPECT_EQ(cellSetOf(std::vector<MoveCode>(moves.begin() + static_cast<long>(attackCount) + 3, moves.end())),
              quietCells);
    EXPECT_EQ(selector.pickNext(false), 0u);
    EXPECT_EQ(selector.pickNext(false), 0u);
}

// On a 5 x 5 board every cell weighs 0, so with empty histories every score is equal.
TEST_F(MoveSelectorTest, EqualScoresComeInTheCollectorsOrder) {
    const BoardDiagram diagram = position({"..X.."}, 'O', OWN_STONE_BITS, 5);
    MoveSelector selector(*diagram.board, frame(), 0, 0, 0, false);
    EXPECT_EQ(drain(selector), quietWordsOf(*diagram.board));
}

// Taking a better move from further back puts the front move in its place: of the
// equal scores left, the front move then comes last. The search's tree depends on this
// order.
TEST_F(MoveSelectorTest, ABetterMoveFromTheBackTakesTheFrontMovesPlace) {
    const BoardDiagram diagram = position({"..X.."}, 'O', OWN_STONE_BITS, 5);
    const std::vector<MoveCode> quiets = quietWordsOf(*diagram.board);
    ASSERT_GE(quiets.size(), 4u);
    const std::size_t last = quiets.size() - 1;
    const auto inOrder = [&](std::size_t from, std::size_t to) {
        std::vector<MoveCode> moves;
        for (std::size_t i = from; i <= to; ++i) moves.push_back(quiets[i]);
        return moves;
    };
    const auto joined = [](std::vector<std::vector<MoveCode>> runs) {
        std::vector<MoveCode> moves;
        for (const auto& run : runs) moves.insert(moves.end(), run.begin(), run.end());
        return moves;
    };
    const struct {
        const char* name;
        std::size_t better;  // the one move with a higher score
        std::vector<MoveCode> expected;
    } cases[] = {
        {"the last move better", last, joined({{quiets[last]}, inOrder(1, last - 1), {quiets[0]}})},
        {"the second move better", 1, joined({{quiets[1], quiets[0]}, inOrder(2, last)})},
        {"the front move better", 0, quiets},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        searcher->clearHistories();
        searcher->moveHistory[historyIndex(quiets[c.better])] = 8;
        MoveSelector selector(*diagram.board, frame(), 0, 0, 0, false);
        EXPECT_EQ(drain(selector), c.expected);
    }
}

// Each history source the score adds, against frames that must not count. Moves are
// the opponent's quiet cells on the 5 x 5 board, all of equal score without histories.
TEST_F(MoveSelectorTest, HistoriesOrderTheMoves) {
    enum Source { MOVE_HISTORY, PAIR_1, PAIR_2, PAIR_3, PAIR_4, PAIR_5, PAIR_6 };
    const struct {
        Source source;
        bool counts;
    } cases[] = {
        {MOVE_HISTORY, true}, {PAIR_1, true}, {PAIR_2, true}, {PAIR_3, false},
        {PAIR_4, true},       {PAIR_5, false}, {PAIR_6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        searcher->clearHistories();
        const BoardDiagram diagram = position({"..X.."}, 'O', OWN_STONE_BITS, 5);
        const std::vector<MoveCode> quiets = quietWordsOf(*diagram.board);
        ASSERT_GE(quiets.size(), 3u);
        const MoveCode target = quiets.back();
        SearchFrame* node = frame();
        for (int back = 1; back <= 6; ++back) node[-back].pairHistoryRow = searcher->pairHistory[0x400 + back];
        if (c.source == MOVE_HISTORY) {
            searcher->moveHistory[historyIndex(target)] = 8;
        } else {
            node[-static_cast<int>(c.source)].pairHistoryRow[historyIndex(target)] = 8;
        }
        MoveSelector selector(*diagram.board, node, 0, 0, 0, false);
        const std::vector<MoveCode> moves = drain(selector);
        ASSERT_EQ(moves.size(), quiets.size());
        if (c.counts) {
            EXPECT_EQ(moves.front(), target);
        } else {
            EXPECT_EQ(moves, quiets);
        }
    }
}

// The row six plies back counts half, truncated toward zero: -3 gives -1, so the cell
// ties with one whose move history is -1 and, written first, comes first. The other
// cells score lower.
TEST_F(MoveSelectorTest, HalvedHistoryTruncatesTowardZero) {
    const BoardDiagram diagram = position({"..X.."}, 'O', OWN_STONE_BITS, 5);
    const std::vector<MoveCode> quiets = quietWordsOf(*diagram.board);
    ASSERT_GE(quiets.size(), 3u);
    const MoveCode earlier = quiets[0];
    const MoveCode later = quiets[1];
    for (const MoveCode move : quiets) searcher->moveHistory[historyIndex(move)] = -5;
    SearchFrame* node = frame();
    node[-6].pairHistoryRow = searcher->pairHistory[0x401];
    node[-6].pairHistoryRow[historyIndex(earlier)] = -3;
    searcher->moveHistory[historyIndex(earlier)] = 0;
    searcher->moveHistory[historyIndex(later)] = -1;
    MoveSelector selector(*diagram.board, node, 0, 0, 0, false);
    const std::vector<MoveCode> moves = drain(selector);
    ASSERT_EQ(moves.size(), quiets.size());
    EXPECT_EQ(moves[0], earlier);
    EXPECT_EQ(moves[1], later);
}

// The hash, killer and reply moves against the other lists and the board.
TEST_F(MoveSelectorTest, HashKillerAndReplyMovesAreHandedOutOnce) {
    const BoardDiagram diagram = position(TWO_STONES, 'X');
    const Board& board = *diagram.board;
    const MoveCode attack = attackWordsOf(board).front();
    const MoveCode a = moveAt(diagram, 'a');
    const MoveCode b = moveAt(diagram, 'b');
    const MoveCode occupied = cellIndexOf(6, 6) | OWN_STONE_BITS;
    const MoveCode otherSide = moveCell(a) | OPPONENT_STONE_BITS;
    const struct {
        const char* name;
        MoveCode hash;
        MoveCode killer;
        MoveCode reply;
        std::vector<MoveCode> specials;  // the hash, killer and reply moves handed out, in order
    } cases[] = {
        {"hash move on an attack cell", attack, b, 0, {attack, b}},
        {"killer on the hash move's cell", a, a, b, {a, b}},
        {"killer on an occupied cell", 0, occupied, b, {b}},
        {"reply on the killer's cell", 0, a, a, {a}},
        {"killer of the other side", 0, otherSide, b, {b}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MoveSelector selector(*diagram.board, frame(), c.hash, c.reply, c.killer, false);
        const std::vector<MoveCode> moves = drain(selector);
        EXPECT_TRUE(areDistinctFreeMoves(board, moves));
        std::vector<MoveCode> specials;
        for (const MoveCode move : moves) {
            if (move == c.hash || move == c.killer || move == c.reply) specials.push_back(move);
        }
        EXPECT_EQ(specials, c.specials);
        // Every attack and quiet cell still comes, once.
        std::set<CellIndex> expected = cellSetOf(attackWordsOf(board));
        for (const CellIndex cell : cellSetOf(quietWordsOf(board))) expected.insert(cell);
        for (const MoveCode special : c.specials) expected.insert(moveCell(special));
        EXPECT_EQ(cellSetOf(moves), expected);
    }
}

// A stored move is played first only when it is a stone of the side to move on a free
// cell of this board: a table entry may come from a key collision or a larger board.
TEST_F(MoveSelectorTest, OnlyAPlayableHashMoveComesFirst) {
    const BoardDiagram diagram = position(TWO_STONES, 'X');
    const MoveCode a = moveAt(diagram, 'a');
    const struct {
        const char* name;
        MoveCode hash;
        bool usable;
    } cases[] = {
        {"free cell of the side to move", a, true},
        {"with threat fields above the move", a | FIVE_POINT_BIT | 0x5000u, true},
        {"no move", 0, false},
        {"occupied cell", cellIndexOf(7, 6) | OWN_STONE_BITS, false},
        {"stone of the other side", moveCell(a) | OPPONENT_STONE_BITS, false},
        {"wall", moveCell(a) | WALL_BITS, false},
        {"cell off this board", cellIndexOf(17, 3) | OWN_STONE_BITS, false},
        {"null move", PASS_MOVE, false},
    };
    for (const bool forced : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (forced ? ", forced" : ""));
            MoveSelector selector(*diagram.board, frame(), c.hash, 0, 0, forced);
            const SelectorStage hashStage = forced ? STAGE_FORCED_HASH_MOVE : STAGE_HASH_MOVE;
            EXPECT_EQ(selector.stage(), c.usable ? hashStage : static_cast<SelectorStage>(hashStage + 1));
            const std::vector<MoveCode> moves = drain(selector);
            EXPECT_TRUE(areDistinctFreeMoves(*diagram.board, moves));
            if (c.usable) {
                ASSERT_FALSE(moves.empty());
                EXPECT_EQ(moves.front(), c.hash);
            } else {
                for (const MoveCode move : moves) EXPECT_NE(move, c.hash);
            }
        }
    }
}

TEST_F(MoveSelectorTest, SkippedQuietMovesComeWhenNoLongerSkipped) {
    const BoardDiagram diagram = position(TWO_STONES, 'X');
    const std::size_t attackCount = cellSetOf(attackWordsOf(*diagram.board)).size();
    MoveSelector selector(*diagram.board, frame(), 0, 0, 0, false);
    for (std::size_t i = 0; i < attackCount; ++i) ASSERT_NE(selector.pickNext(true), 0u);
    // Quiet moves held back when their stage is reached: nothing is collected yet.
    EXPECT_EQ(selector.pickNext(true), 0u);
    EXPECT_EQ(selector.stage(), STAGE_GEN_QUIETS);
    const MoveCode firstQuiet = selector.pickNext(false);
    EXPECT_NE(firstQuiet, 0u);
    EXPECT_EQ(selector.stage(), STAGE_QUIETS);
    EXPECT_EQ(selector.pickNext(true), 0u);
    std::vector<MoveCode> quiets = {firstQuiet};
    for (const MoveCode move : drain(selector)) quiets.push_back(move);
    EXPECT_EQ(cellSetOf(quiets), cellSetOf(quietWordsOf(*diagram.board)));
}

// After its attack moves a node ends when the side to move holds the strongest of an
// open four point (8), a five point (9) or a five (10); a class both sides hold counts as
// the mover's. The killer is a quiet cell: it comes only when the node goes on.
TEST_F(MoveSelectorTest, TheStrongestThreatEndsTheNodeAfterItsAttacks) {
    const struct {
        const char* name;
        std::initializer_list<const char*> rows;
        bool goesOn;
    } cases[] = {
        {"mover's open-four points alone",
         {"...............", "...XXX.........", "...............", "..O....O...k...", "............O.."}, false},
        {"mover's open-four points, other's five point",
         {"...............", "...XXX.........", "...............", "..XOOOO.....k..", "............O.."}, true},
        {"mover's five point, other's open-four points",
         {"...............", ".OXXXX.........", "...............", "....OOO.....k..", "..X............"}, false},
        {"open-four points on both sides",
         {"...............", "...XXX.........", "...............", "..X.OOO.....k..", "..............."}, false},
        {"only the other side's open-four points",
         {"...............", "...X.X.........", "...............", "....OOO.....k..", "..X............"}, true},
        {"nothing strong", {"...............", "...X.X.........", "...............", "....O.O.....k..", "..X............"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BoardDiagram diagram = position(c.rows, 'X');
        const MoveCode killer = moveAt(diagram, 'k');
        MoveSelector selector(*diagram.board, frame(), 0, 0, killer, false);
        const std::vector<MoveCode> moves = drain(selector);
        EXPECT_TRUE(areDistinctFreeMoves(*diagram.board, moves));
        EXPECT_EQ(cellSetOf(moves).count(moveCell(killer)) == 1, c.goesOn);
        if (!c.goesOn) {
            EXPECT_EQ(cellSetOf(moves), cellSetOf(attackWordsOf(*diagram.board)));
            EXPECT_EQ(selector.stage(), STAGE_ATTACKS);
            EXPECT_EQ(selector.pickNext(false), 0u);
        }
    }
}

TEST_F(MoveSelectorTest, AForcedNodeHandsOutTheForcedRepliesUnchanged) {
    // White has a four: black's only reply is the block, a five-point word.
    const BoardDiagram diagram = position({"...............", "..XOOOO........", "...X...X.......", ".....X........."}, 'X');
    const std::vector<MoveCode> forced = forcedWordsOf(*diagram.board);
    ASSERT_FALSE(forced.empty());
    ASSERT_NE(forced.front() & FIVE_POINT_BIT, 0u);
    MoveSelector selector(*diagram.board, frame(), 0, 0, 0, true);
    const std::vector<MoveCode> moves = drain(selector);
    EXPECT_TRUE(areDistinctFreeMoves(*diagram.board, moves));
    EXPECT_EQ(moves.front(), forced.front());
    EXPECT_EQ(cellSetOf(moves), cellSetOf(forced));
}

TEST_F(MoveSelectorTest, AFiveOnTheBoardLeavesAForcedNodeWithoutMoves) {
    const BoardDiagram diagram =
        position({"...............", "..XXXXX........", "...............", "..O.O.O.O.a...."}, 'O');
    const MoveCode hash = moveAt(diagram, 'a');
    MoveSelector withHash(*diagram.board, frame(), hash);
    EXPECT_EQ(drain(withHash), std::vector<MoveCode> {hash});
    MoveSelector withoutHash(*diagram.board, frame(), 0);
    EXPECT_EQ(withoutHash.pickNext(false), 0u);
}

// Random positions in every colour combination on a large board, with hash, killer and
// reply moves drawn from every cell: no cell twice, none occupied, all of the side to
// move; a node that is not ended by its threats hands out every attack and quiet cell,
// a forced node every forced reply.
TEST_F(MoveSelectorTest, RandomPositionsNeverRepeatOrOccupyACell) {
    std::mt19937 random(7341);
    for (const std::uint32_t blackSide : {OWN_STONE_BITS, OPPONENT_STONE_BITS}) {
        for (int game = 0; game < 4; ++game) {
            const auto owned = std::make_unique<Board>(MAX_BOARD_SIZE, MAX_BOARD_SIZE);
            Board& board = *owned;
            board.selectBlackSide(blackSide);
            board.owner = searcher.get();
            std::vector<CellIndex> cells;
            for (std::uint32_t x = 3; x < 17; ++x) {
                for (std::uint32_t y = 3; y < 17; ++y) cells.push_back(cellIndexOf(x, y));
            }
            std::shuffle(cells.begin(), cells.end(), random);
            for (std::size_t i = 0; i < 80; ++i) {
                board.playMove(cells[i] | sideToMoveOf(board));
                if (i % 8 != 7) continue;
                for (const bool forced : {false, true}) {
                    const auto anyMove = [&] {
                        return cellIndexOf(random() % MAX_BOARD_SIZE, random() % MAX_BOARD_SIZE)
                               | (random() % 2 ? OWN_STONE_BITS : OPPONENT_STONE_BITS);
                    };
                    const MoveCode hash = anyMove();
                    MoveSelector selector(board, frame(), hash, anyMove(), anyMove(), forced);
                    const std::vector<MoveCode> moves = drain(selector);
                    ASSERT_TRUE(areDistinctFreeMoves(board, moves)) << "move " << i << (forced ? ", forced" : "");
                    const bool fiveOnBoard = board.current->ownClassCount[CLASS_FIVE_MADE]
                                                 + board.current->opponentClassCount[CLASS_FIVE_MADE]
                                             > 0;
                    std::set<CellIndex> expected;
                    if (forced && fiveOnBoard) {
                        expected = {};
                    } else if (forced) {
                        expected = cellSetOf(forcedWordsOf(board));
                    } else if (selector.stage() != STAGE_ATTACKS) {
                        expected = cellSetOf(attackWordsOf(board));
                        for (const CellIndex cell : cellSetOf(quietWordsOf(board))) expected.insert(cell);
                    } else {
                        expected = cellSetOf(attackWordsOf(board));
                    }
                    const std::set<CellIndex> handedOut = cellSetOf(moves);
                    for (const CellIndex cell : expected) EXPECT_EQ(handedOut.count(cell), 1u) << "cell " << cell;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tarvex
