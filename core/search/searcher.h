// The searchers: objects that each own a copy of the position, its root candidates and
// the search histories, and a thread that sleeps between searches until a search is
// handed over. The LeadSearcher drives a whole search; the pool always holds just it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "core/board/board.h"
#include "core/search/root_candidates.h"
#include "core/search/score.h"
#include "core/search/search_history.h"

namespace tarvex {

class SearchReporter;

class Searcher {
public:
    // Makes the Board, starts the thread and returns at once: the searcher is idle.
    Searcher();
    // A searcher takes its memory straight from the system: zeroed, so its histories
    // start clear without a pass over their 8 MiB, and in pages of its own, which are
    // faulted in before any search needs them.
    static void* operator new(std::size_t bytes);
    static void operator delete(void* block, std::size_t bytes);
    Searcher(const Searcher&) = delete;
    Searcher& operator=(const Searcher&) = delete;

    // Blocks until the thread has returned from any search handed to it.
    void waitUntilIdle();
    // Wakes the idle thread to run one search. Everything the caller wrote into the
    // searcher before is published to the thread by the lock.
    void handOver();

    // Iterative deepening on this searcher's Board and root candidates.
    void deepenSearch();
    void clearHistories();

private:
    std::thread thread;
    std::mutex lock;
    std::condition_variable wakeUp;  // work handed over, thread idle, or searcher destroyed
    std::uint8_t exitRequested = 0;  // guarded by lock
    std::uint8_t working = 0;        // guarded by lock; 1 from a hand-over until idle again
    std::atomic<bool> searchHandedOver {false};  // set by the first hand-over, never cleared

public:
    std::uint64_t poolIndex;           // the pool's searcher count at construction
    std::uint64_t lineIndex = 0;       // best line being searched in the current iteration
    std::int32_t maxPlyReached = 0;    // selective depth of the current iteration
    std::unique_ptr<Board> board;      // the position searched
    RootCandidateList rootCandidates;  // written only by this searcher's thread while it searches
    std::int32_t iterationDepth = 0;   // depth of the iteration begun last
    std::int32_t finishedDepth = 0;    // depth of the last iteration finished without a stop
    // Cleared at the start of every search, not here (see clearHistories).
    MoveHistory moveHistory;
    ReplyMoves replyMoves;
    PairHistory pairHistory;
    // Bounds of the boards searched since the last clear: a search writes the pair
    // entries of moves on its board only. None before the first search.
    std::uint32_t historyXBound = 0;
    std::uint32_t historyYBound = 0;

protected:
    // Only SearcherPointer deletes a searcher, and it waits until the thread is idle
    // first: a running search must never see its object half destroyed.
    virtual ~Searcher();
    // The search the thread runs after each hand-over.
    virtual void search();

private:
    friend struct SearcherDeleter;
    void threadBody();
};

class LeadSearcher : public Searcher {
public:
    LeadSearcher() = default;

    // The whole search: time plan, iterative deepening, choosing and answering the move.
    void driveSearch();
    // Raises the stop flag once the time, the fixed move time or the node budget is used
    // up (core/search/time_budget.cpp). The searches call it when nodesUntilPoll runs out.
    void pollLimits();

    std::uint8_t scoreDropped = 0;  // the current iteration's root search failed low
    std::uint8_t replyWanted = 1;   // the end of the search writes the info line and the move
    double moveChangeWeight = 0;    // decaying count of best-move changes
    std::int32_t lastScore = SCORE_LIMIT;
    // The memory of earlier results behind the score-change messages.
    std::uint8_t winAnnounced = 0;
    std::int32_t peakScore = -SCORE_LIMIT;   // -SCORE_LIMIT: none
    std::int32_t priorScore = -SCORE_LIMIT;  // -SCORE_LIMIT: none
    SearchReporter* reporter = nullptr;      // hears the search; none for the benchmark
    std::int32_t nodesUntilPoll = 0;  // nodes left until the next pollLimits

protected:
    ~LeadSearcher() override = default;
    void search() override;
};

// Waits until the searcher is idle, then deletes it.
struct SearcherDeleter {
    void operator()(Searcher* searcher) const {
        searcher->waitUntilIdle();
        delete searcher;
    }
};

using SearcherPointer = std::unique_ptr<Searcher, SearcherDeleter>;

}  // namespace tarvex
