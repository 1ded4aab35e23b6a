/*
 * Owns the global pool's searchers: deleting goes last to first, and rebuilding leaves a single
 * fresh LeadSearcher.
 */
#include "core/search/searcher_pool.h"

namespace tarvex {

constinit SearcherPool searcherPool;

SearcherPool::~SearcherPool() { deleteSearchers(); }

void SearcherPool::deleteSearchers() {
    for (std::size_t index = searchers.size(); index-- > 0;) {
        count = index;
        searchers[index].reset();
    }
    searchers.clear();
    count = 0;
}

void SearcherPool::rebuildSearchers([[maybe_unused]] std::uint64_t searcherCount, std::uint64_t lineCount) {
    deleteSearchers();
    // Constructed while count is 0, so the lead's poolIndex is 0.
    searchers.push_back(SearcherPointer(new LeadSearcher));
    count = 1;
    pvLineCount = lineCount;
}

}  // namespace tarvex
