// The global pool of searchers: the stop flag that ends a search, the number of best
// lines each search finds, and the searchers themselves, which after start-up are always
// exactly one, the LeadSearcher.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "core/search/searcher.h"

namespace tarvex {

class SearchReporter;
struct SearchLimits;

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

    // Starts a search of `root` within `limits` on the lead searcher and returns at once
    // (core/search/search_start.cpp). Waits first until the previous search has ended. With a
    // reporter, it has heard searchBegun on return and hears the search's reports; only the
    // low byte of `reportFlag` counts. Main thread only; `root` ends as it began but for
    // its node count.
    void beginSearch(Board& root, const SearchLimits& limits, SearchReporter* reporter, std::uint32_t reportFlag);

    LeadSearcher& leadSearcher() { return static_cast<LeadSearcher&>(*searchers.front()); }

private:
    void deleteSearchers();
};

extern SearcherPool searcherPool;

}  // namespace tarvex
