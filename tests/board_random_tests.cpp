// Randomised games: after every play, take-back, lazy move and null move the Board must
// agree with what its stones and the pattern tables say, and a take-back must give back
// exactly the Board before the move.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/board/board.h"
#include "core/board/zobrist.h"
#include "tests/board_check.h"

namespace tarvex {
namespace {

using testing::BoardSnapshot;
using testing::checkBoard;
using testing::positionalScoreOfMoves;
using testing::restoredTo;
using testing::snapshotOf;

// One parameterised game: the board bounds, whether the opponent side plays black, and how many
// random steps the test loop takes.
struct GameCase {
    std::uint32_t xBound;
    std::uint32_t yBound;
    bool opponentBlack;
    int operations;
};

// Builds the test name from the parameters, e.g. GameCase{7, 12, false, 400} gives
// "7x12_engine_black".
std::string nameOf(const ::testing::TestParamInfo<GameCase>& info) {
    return std::to_string(info.param.xBound) + "x" + std::to_string(info.param.yBound) +
           (info.param.opponentBlack ? "_opponent_black" : "_engine_black");
}

// The kind of step a Frame records. takeBack undoes a Null with popNullMove and every other kind
// with retractMove. A Wall frame is never taken back, because canTakeBack refuses it.
enum class Step { Stone, LazyStone, Wall, Null };

// One frame for each step still on the board. before is the snapshot taken before the step and is
// left empty for walls. reread is what rereadEntriesOf gave after the step, and takeBack hands it
// to restoredTo.
struct Frame {
    Step step;
    MoveCode move;
    BoardSnapshot before;
    std::vector<std::pair<CellIndex, Direction>> reread;
    bool coveredSince = false;  // something was played on top and taken back since
};

class RandomBoardGames : public ::testing::TestWithParam<GameCase> {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }

    // The seed comes from the parameters, so each case replays the same game every run. For
    // example, 15x15 with the opponent black gives 15*131 + 15*7 + 1 = 2071.
    void SetUp() override {
        const GameCase& game = GetParam();
        board = std::make_unique<Board>(game.xBound, game.yBound);
        if (game.opponentBlack) board->selectBlackSide(OPPONENT_STONE_BITS);
        random.seed(game.xBound * 131 + game.yBound * 7 + game.opponentBlack);
    }

    // Used only when the board is full and the last frame is a wall. The frames and keyOffset go
    // back to empty and zero, because after reset no null move is pending. The ASSERT leaves only
    // this function, so the caller's loop has to check HasFatalFailure.
    void startNewGame() {
        board->reset();
        if (GetParam().opponentBlack) board->selectBlackSide(OPPONENT_STONE_BITS);
        frames.clear();
        keyOffset = 0;
        ASSERT_TRUE(checkBoard(*board)) << "after reset";
    }

    // Scans x and then y in a fixed order, so that an index drawn from the seeded generator picks
    // the same cell every run.
    std::vector<CellIndex> emptyCells() const {
        std::vector<CellIndex> cells;
        for (std::uint32_t x = 0; x < board->xBound; ++x) {
            for (std::uint32_t y = 0; y < board->yBound; ++y) {
                if (board->cellAt[cellIndexOf(x, y)] == EMPTY_CELL) cells.push_back(cellIndexOf(x, y));
            }
        }
        return cells;
    }

    MoveCode stoneOfSideToMove(CellIndex cell) const {
        return cell | (board->ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS);
    }

    // The checks after every step: consistency, and for this root Board the score of its stones.
    void expectConsistent(const char* after) {
        ASSERT_TRUE(checkBoard(*board, keyOffset)) << "after " << after;
        ASSERT_EQ(board->current->positionalScore, positionalScoreOfMoves(*board)) << "after " << after;
    }

    // Snapshots the board, plays, and in one play out of four retracts and replays the move at
    // once. reread is taken only after the final play, so a later take-back compares against the
    // entries this move left.
    void play(MoveCode move) {
        Frame frame{Step::Stone, move, snapshotOf(*board), {}};
        board->playMove(move);
        EXPECT_EQ(board->nodeCount, frame.before.nodeCount + 1);
        expectConsistent("play");
        if (random() % 4 == 0) {
            // Taken back at once, the Board is exactly as before, the re-read entries fresh.
            const auto reread = testing::rereadEntriesOf(*board);
            board->retractMove(move);
            ASSERT_TRUE(restoredTo(frame.before, *board, reread)) << "after an immediate take-back";
            board->playMove(move);
            expectConsistent("play again");
        }
        frame.reread = testing::rereadEntriesOf(*board);
        frames.push_back(std::move(frame));
    }

    // pushPendingMove already counts the node before the move is applied. One lazy move in three
    // is retracted without applyPendingMove and leaves no frame, so frames holds only applied
    // moves. That retraction checks restoredTo with an empty re-read list.
    void playLazily(MoveCode move) {
        Frame frame{Step::LazyStone, move, snapshotOf(*board), {}};
        board->pushPendingMove(move);
        EXPECT_EQ(board->nodeCount, frame.before.nodeCount + 1);
        if (random() % 3 == 0) {
            board->retractMove(move);  // a hash cutoff: never applied
            ASSERT_TRUE(restoredTo(frame.before, *board, {})) << "after a lazy move taken back unapplied";
            return;
        }
        board->applyPendingMove();
        expectConsistent("lazy move");
        frame.reread = testing::rereadEntriesOf(*board);
        frames.push_back(std::move(frame));
    }

    // A wall needs no snapshot because it can never be taken back. After it, the side to move must
    // be the own side.
    void playWall(CellIndex cell) {
        board->playMove(cell | WALL_BITS);
        EXPECT_EQ(board->ownToMove, 1);
        expectConsistent("wall");
        frames.push_back(Frame{Step::Wall, cell | WALL_BITS, {}, {}});
    }

    // keyOffset follows the side-to-move key that each null move toggles, and checkBoard adds it
    // to the key it expects from the stones. Two null moves in a row XOR the key twice and bring
    // the offset back to 0.
    void passTurn() {
        Frame frame{Step::Null, PASS_MOVE, snapshotOf(*board), {}};
        board->pushNullMove();
        keyOffset ^= SIDE_TO_MOVE_KEY;
        expectConsistent("null move");
        frames.push_back(std::move(frame));
    }

    bool canTakeBack() const { return !frames.empty() && frames.back().step != Step::Wall; }

    // Pops the last frame and undoes it, so the stack works strictly last in, first out. The frame
    // below is then marked coveredSince, and when its own turn comes restoredTo gets false as its
    // last argument.
    void takeBack() {
        Frame frame = std::move(frames.back());
        frames.pop_back();
        const std::uint64_t nodes = board->nodeCount;
        if (frame.step == Step::Null) {
            board->popNullMove();
            keyOffset ^= SIDE_TO_MOVE_KEY;
        } else {
            board->retractMove(frame.move);
        }
        ASSERT_TRUE(restoredTo(frame.before, *board, frame.reread, !frame.coveredSince)) << "after a take-back";
        EXPECT_EQ(board->nodeCount, nodes) << "a take-back counts no node";
        if (!frames.empty()) frames.back().coveredSince = true;
        expectConsistent("take-back");
    }

    std::unique_ptr<Board> board;
    std::mt19937 random;
    std::vector<Frame> frames;
    std::uint64_t keyOffset = 0;
};

// roll is in 0..99. Below 22 it takes a step back when it can. Otherwise 22–23 plays a wall, 24–30
// a null move, 31–47 a lazy move and 48–99 a plain move. If roll is below 22 but nothing can be
// taken back, it plays a wall instead: roll 10 with no frames plays a wall. At the end the
// remaining frames are unwound down to the last wall.
TEST_P(RandomBoardGames, StayConsistentThroughEveryMove) {
    ASSERT_TRUE(checkBoard(*board));
    // Helpers fail with ASSERT, which returns only from the helper, so the loop has to stop itself
    // on a fatal failure.
    for (int operation = 0; operation < GetParam().operations && !HasFatalFailure(); ++operation) {
        const std::vector<CellIndex> empty = emptyCells();
        const unsigned roll = random() % 100;
        // A full board forces a take-back whenever one is possible.
        if ((roll < 22 || empty.empty()) && canTakeBack()) {
            takeBack();
            continue;
        }
        if (empty.empty()) {
            startNewGame();  // full, and a wall bars the way back
            continue;
        }
        const CellIndex cell = empty[random() % empty.size()];
        if (roll < 24)
            playWall(cell);
        else if (roll < 31)
            passTurn();
        else if (roll < 48)
            playLazily(stoneOfSideToMove(cell));
        else
            play(stoneOfSideToMove(cell));
    }
    while (canTakeBack() && !HasFatalFailure()) takeBack();
}

// Covers square boards of three sizes and rectangles in both orientations, each with both choices
// of black side.
INSTANTIATE_TEST_SUITE_P(Boards, RandomBoardGames,
                         ::testing::Values(GameCase{5, 5, false, 400}, GameCase{5, 5, true, 400},
                                           GameCase{15, 15, false, 500}, GameCase{15, 15, true, 500},
                                           GameCase{20, 20, false, 700}, GameCase{20, 20, true, 700},
                                           GameCase{7, 12, false, 400}, GameCase{12, 7, true, 400},
                                           GameCase{20, 6, false, 400}, GameCase{6, 20, true, 400}),
                         nameOf);

}  // namespace
}  // namespace tarvex
