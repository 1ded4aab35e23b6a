// The global pool of searchers: the stop flag that ends a search, the number of best
// lines each search finds, and the searchers themselves, which after start-up are always
// exactly one, the LeadSearcher.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/searcher.h"

namespace tarvex {

struct SearcherPool {
    // Raised by an atomic exchange with 1 to end the running search, from any thread.
    std::atomic<std::uint8_t> stopRequested {0};
    std::uint64_t pvLineCount = 1;  // written only while no search runs
    std::uint64_t count = 0;
    std::vector<SearcherPointer> searchers;  // entry 0 is the LeadSearcher

    constexpr SearcherPool() = default;
    SearcherPool(const SearcherPool&) = delete;
    SearcherPool& operator=(const SearcherPool&) = delete;
    // Deletes the searchers last to first, each once its thread is idle.
    ~SearcherPool();

    // Replaces every searcher by one fresh LeadSearcher, whatever the count asked for,
    // and takes the line count. A search still running is waited for, not interrupted.
    void rebuildSearchers(std::uint64_t searcherCount, std::uint64_t lineCount);

    LeadSearcher& leadSearcher() { return static_cast<LeadSearcher&>(*searchers.front()); }

private:
    void deleteSearchers();
};

extern SearcherPool searcherPool;

}  // namespace tarvex
