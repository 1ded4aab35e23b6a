#include "core/searcher.h"

#include <cstring>

#include "core/searcher_pool.h"

namespace tarvex {

Searcher::Searcher()
    : poolIndex(searcherPool.count), board(std::make_unique<Board>(MAX_BOARD_SIZE, MAX_BOARD_SIZE)) {
    std::unique_lock guard(lock);
    working = 1;
    thread = std::thread(&Searcher::threadBody, this);
    wakeUp.wait(guard, [this] { return working == 0; });
}

Searcher::~Searcher() {
    {
        std::lock_guard guard(lock);
        exitRequested = 1;
        wakeUp.notify_one();
    }
    // An idle thread ends at once; a searching one would end after its search, but
    // SearcherDeleter has already waited for that.
    thread.join();
}

void Searcher::waitUntilIdle() {
    std::unique_lock guard(lock);
    wakeUp.wait(guard, [this] { return working == 0; });
}

void Searcher::handOver() {
    std::lock_guard guard(lock);
    working = 1;
    wakeUp.notify_one();
}

void Searcher::clearHistories() {
    std::memset(moveHistory, 0, sizeof moveHistory);
    std::memset(replyMoves, 0, sizeof replyMoves);
    std::memset(pairHistory, 0, sizeof pairHistory);
}

void Searcher::search() { deepenSearch(); }

void LeadSearcher::search() { driveSearch(); }

// Both flags are read only under the lock: the destructor sets the exit request from
// another thread.
void Searcher::threadBody() {
    std::unique_lock guard(lock);
    for (;;) {
        working = 0;
        while (working == 0 && exitRequested == 0) {
            // Wakes a caller of waitUntilIdle or the constructor; repeated before every
            // wait, so a spurious wake-up costs nothing.
            wakeUp.notify_one();
            wakeUp.wait(guard);
        }
        if (exitRequested != 0) return;
        guard.unlock();
        search();
        guard.lock();
    }
}

}  // namespace tarvex
