// Commands that need no board parsing and no search of their own.
#include <mutex>
#include <string>

#include "core/board/combination_table.h"
#include "core/search/searcher_pool.h"
#include "frontend/front_end.h"

namespace tarvex {

namespace {

constexpr const char* ENGINE_AUTHOR = "Tarvex developers";
constexpr const char* ENGINE_COUNTRY = "NL";

constexpr const char* variantWord() {
    if constexpr (BUILD_RULE == RULE_RENJU) return "Renju";
    else if constexpr (BUILD_RULE == RULE_STANDARD) return "Standard";
    else return "FreeStyle";
}

}  // namespace

void FrontEnd::handleAbout() {
    replyText(std::string("name=\"Tarvex\", version=\"1.1.1-Zorblat_2022-5e7c0d92\", build=\"Brisko\", variant=\"")
              + variantWord() + "\", author=\"" + ENGINE_AUTHOR + "\", country=\"" + ENGINE_COUNTRY + "\"");
}

// A running search is stopped first, so the engine leaves promptly; it still answers
// its move before "MESSAGE END".
void FrontEnd::handleEnd() {
    searcherPool.stopRequested.exchange(1);
    searcherPool.leadSearcher().waitUntilIdle();
    if (wrapperMode != 0) messageText("END");
}

// Also answered during a search: the lock keeps the lead searcher from placing its
// stone while the Board is read.
void FrontEnd::reportResult() {
    const std::lock_guard guard(searchResultLock);
    const PlyState& state = *board->current;
    if (state.ownClassCount[CLASS_FIVE_MADE] != 0 || state.opponentClassCount[CLASS_FIVE_MADE] != 0) {
        const std::uint64_t stones = board->moveCount - board->wallCount;
        messageText(stones % 2 == 1 ? "RESULT BLACK" : "RESULT WHITE");
    } else if (board->moveCount == std::uint64_t {board->xBound} * board->yBound) {
        messageText("RESULT DRAW");
    } else {
        messageText("RESULT NONE");
    }
}

void FrontEnd::showEngineLimits() {
    messageNumber("INFO MAX_THREAD_NUM ", 1);
    messageNumber("INFO MAX_HASH_SIZE ", 26);
}

}  // namespace tarvex
