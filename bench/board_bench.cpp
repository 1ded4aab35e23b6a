// Speed of the Board's make and take-back on a middle-game position of this rule build.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "core/board/board.h"

namespace tarvex {
namespace {

std::vector<CellIndex> emptyCandidates(const Board& board) {
    std::vector<CellIndex> cells;
    for (std::uint32_t x = 0; x < board.xBound; ++x) {
        for (std::uint32_t y = 0; y < board.yBound; ++y) {
            if (board.cellAt[cellIndexOf(x, y)] == EMPTY_CELL && isCandidate(board.current->candidateRows, x, y))
                cells.push_back(cellIndexOf(x, y));
        }
    }
    return cells;
}

// 40 stones on 15 x 15, each played near the stones before it, from a fixed seed.
std::unique_ptr<Board> middleGame() {
    fillCombinationTable();
    auto board = std::make_unique<Board>(15, 15);
    std::mt19937 random(2024);
    board->playMove(cellIndexOf(7, 7) | OWN_STONE_BITS);
    for (int i = 1; i < 40; ++i) {
        const std::vector<CellIndex> cells = emptyCandidates(*board);
        board->playMove(cells[random() % cells.size()] | (board->ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS));
    }
    return board;
}

// Plays each empty candidate cell of the middle game in turn with `play`, then takes it
// back.
template <typename Play>
void runPlayAndRetract(benchmark::State& state, Play play) {
    const std::unique_ptr<Board> board = middleGame();
    std::vector<MoveCode> moves;
    for (const CellIndex cell : emptyCandidates(*board))
        moves.push_back(cell | (board->ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS));
    std::size_t next = 0;
    for (auto _ : state) {
        const MoveCode move = moves[next];
        next = next + 1 == moves.size() ? 0 : next + 1;
        play(*board, move);
        board->retractMove(move);
        benchmark::DoNotOptimize(board->current);
    }
    state.SetItemsProcessed(state.iterations());
}

void playAndRetract(benchmark::State& state) {
    runPlayAndRetract(state, [](Board& board, MoveCode move) { board.playMove(move); });
}
BENCHMARK(playAndRetract);

// The search's way: push, apply after the hash probe, take back.
void lazyPlayAndRetract(benchmark::State& state) {
    runPlayAndRetract(state, [](Board& board, MoveCode move) {
        board.pushPendingMove(move);
        board.applyPendingMove();
    });
}
BENCHMARK(lazyPlayAndRetract);

}  // namespace
}  // namespace tarvex

BENCHMARK_MAIN();
