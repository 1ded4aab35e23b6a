// Speed of the alpha-beta search of this rule build: iterative deepening to a fixed depth
// on quiet middle-game positions, from an empty hash table and empty histories. Reports
// nodes per second (the Board's node count: every stone the search and the threat
// outcome play).
#include <cstdlib>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <set>

#include "core/board/board.h"
#include "core/hash/hash_table.h"
#include "core/search/alpha_beta.h"
#include "core/search/iterative_deepening.h"
#include "core/search/search_history.h"
#include "core/search/search_limits.h"
#include "core/search/searcher_pool.h"
#include "core/search/time_budget.h"

namespace tarvex {
namespace {

constexpr std::int32_t SEARCH_DEPTH = 14;

// Random stones near the centre of a 15 x 15 board, none giving either side a cell where
// it would make a four or more; the seeds give positions no side wins within the depth.
std::unique_ptr<Board> middleGame(std::uint32_t seed) {
    auto board = std::make_unique<Board>(15, 15);
    std::mt19937 random(seed);
    const auto strong = [](const std::int16_t* counts) {
        int cells = 0;
        for (int cellClass = CLASS_FOUR; cellClass <= CLASS_FIVE_MADE; ++cellClass) cells += counts[cellClass];
        return cells > 0;
    };
    while (board->moveCount < 12) {
        const CellIndex cell = cellIndexOf(4 + random() % 7, 4 + random() % 7);
        if (board->cellAt[cell] != EMPTY_CELL) continue;
        const MoveCode move = cell | (board->ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS);
        board->playMove(move);
        if (strong(board->current->ownClassCount) || strong(board->current->opponentClassCount))
            board->retractMove(move);
    }
    return board;
}

RootCandidateList rootCandidatesOf(const Board& board) {
    ScoredMove list[2 * MOVE_LIST_CAPACITY];
    ScoredMove* end = board.collectAttackMoves(list, list + MOVE_LIST_CAPACITY);
    end = board.collectQuietMoves(end, end + MOVE_LIST_CAPACITY);
    RootCandidateList candidates;
    std::set<CellIndex> seen;
    for (const ScoredMove* move = list; move != end; ++move) {
        if (seen.insert(moveCell(move->move)).second) appendRootCandidate(candidates, move->move & 0xFFF);
    }
    return candidates;
}

void prepareEngine() {
    static const bool prepared = [] {
        fillCombinationTable();
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
        searcherPool.rebuildSearchers(1, 1);
        return hashTable.setSize(std::uint64_t {64} << 20);
    }();
    if (!prepared) std::abort();
}

void fixedDepthSearch(benchmark::State& state) {
    prepareEngine();
    const std::unique_ptr<Board> root = middleGame(static_cast<std::uint32_t>(state.range(0)));
    LeadSearcher& lead = searcherPool.leadSearcher();
    lead.board = std::make_unique<Board>(root->xBound, root->yBound);
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        hashTable.clear();
        lead.board->copyFromRoot(*root, &lead);
        lead.clearHistories();
        lead.rootCandidates = rootCandidatesOf(*lead.board);
        lead.iterationDepth = 0;
        lead.maxPlyReached = 0;
        lead.nodesUntilPoll = LIMIT_CHECK_INTERVAL;
        searchLimits = SearchLimits {};
        searchLimits.depthLimit = SEARCH_DEPTH;
        timeBudget = TimeBudget {steadyClockMs(), 1'000'000'000, 1'000'000'000};
        searcherPool.stopRequested.exchange(0);
        const std::uint64_t before = lead.board->nodeCount;
        state.ResumeTiming();

        deepenSearchWith(lead, searchPv);
        nodes += lead.board->nodeCount - before;
    }
    state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kAvgIterations);
    state.counters["nodes_per_second"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}
BENCHMARK(fixedDepthSearch)->Arg(1)->Arg(18)->Arg(19)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvex

BENCHMARK_MAIN();
