#include "core/search/searcher.h"

#include <cstring>
#include <new>

#include "core/hash/large_memory.h"
#include "core/search/searcher_pool.h"

namespace tarvex {

namespace {

// Deeper than any search goes: a node's frame and move lists take a few KiB, and the
// plies are bounded by the ply stack.
constexpr std::size_t SEARCH_STACK_BYTES = std::size_t {1} << 20;

// Faults in the part of this thread's stack below the caller that the searches will use,
// so that their first descent costs no page faults. False when it stopped early.
[[gnu::noinline]] bool faultInSearchStack(const std::atomic<bool>& stopRequested) {
    const auto* const top = static_cast<const char*>(__builtin_frame_address(0));
    return faultInPages(top - SEARCH_STACK_BYTES, SEARCH_STACK_BYTES, stopRequested);
}

}  // namespace

Searcher::Searcher()
    : poolIndex(searcherPool.count), board(std::make_unique<Board>(MAX_BOARD_SIZE, MAX_BOARD_SIZE)) {
    // Idle from the start: a search handed over before the thread reaches its loop runs
    // as soon as it does, so nothing here waits for the thread.
    thread = std::thread(&Searcher::threadBody, this);
}

void* Searcher::operator new(std::size_t bytes) {
    void* const block = allocateZeroedPages(bytes);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

void Searcher::operator delete(void* block, std::size_t bytes) { releaseZeroedPages(block, bytes); }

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
    searchHandedOver.store(true, std::memory_order_relaxed);
    working = 1;
    wakeUp.notify_one();
}

void Searcher::clearHistories() {
    std::memset(moveHistory, 0, sizeof moveHistory);
    std::memset(replyMoves, 0, sizeof replyMoves);
    // A pair entry is written only for two stone moves on the board searched: its row
    // and its column are the index of an own (0x400) or an opponent stone (0) on a cell
    // within the bounds. Clearing those rows and columns of every board searched since
    // the last clear leaves the table as a full clear would, at a fraction of its 8 MiB.
    const std::uint32_t columns = historyXBound == 0 ? 0 : (historyXBound - 1) * BOARD_STRIDE + historyYBound;
    for (const std::uint32_t side : {0u, OWN_STONE_BITS}) {
        for (std::uint32_t x = 0; x < historyXBound; ++x) {
            for (std::uint32_t y = 0; y < historyYBound; ++y) {
                std::int16_t* const row = pairHistory[historyIndex(side | cellIndexOf(x, y))];
                std::memset(row, 0, columns * sizeof(std::int16_t));
                std::memset(row + OWN_STONE_BITS, 0, columns * sizeof(std::int16_t));
            }
        }
    }
    historyXBound = board->xBound;
    historyYBound = board->yBound;
}

void Searcher::search() { deepenSearch(); }

void LeadSearcher::search() { driveSearch(); }

// Both flags are read only under the lock: the destructor sets the exit request from
// another thread.
void Searcher::threadBody() {
    // The pages every search writes (the stack, the Board, the histories) are faulted
    // in first, so that start-up does not wait for them and searches rarely do; the
    // request leaves what they hold as it is. A search handed over meanwhile cuts the
    // work short: the pages left are faulted in at first use.
    if (faultInSearchStack(searchHandedOver) && faultInPages(board.get(), sizeof(Board), searchHandedOver))
        faultInPages(this, sizeof(Searcher), searchHandedOver);
    std::unique_lock guard(lock);
    for (;;) {
        while (working == 0 && exitRequested == 0) {
            // Wakes a caller of waitUntilIdle; repeated before every wait, so a spurious
            // wake-up costs nothing.
            wakeUp.notify_one();
            wakeUp.wait(guard);
        }
        if (exitRequested != 0) return;
        guard.unlock();
        search();
        guard.lock();
        working = 0;
    }
}

}  // namespace tarvex
