// The INFO command: one setting per line. Most are stored for the next search; the
// memory, hash, caution and thread settings act on the engine core at once.
#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>

#include "common/text.h"
#include "core/hash/hash_table.h"
#include "core/search/search_history.h"
#include "core/search/searcher_pool.h"
#include "frontend/front_end.h"

namespace tarvex {

namespace {

constexpr std::uint32_t HASH_SIZE_MIN_KIB = 256;
constexpr std::uint32_t HASH_SIZE_MAX_KIB = 67'108'864;  // 64 GiB

// In the order they are tried; a key needs no separator after it.
constexpr std::string_view InfoKeyTable[] = {
    "TIMEOUT_MATCH", "TIMEOUT_TURN", "TIME_LEFT", "TIME_INCREMENT", "GAME_TYPE", "RULE",
    "FOLDER",        "MAX_MEMORY",   "PARAMS",    "MATCH_MODE",     "GUI_MODE",  "MAX_DEPTH",
    "MAX_NODE",      "HASH_SIZE",    "CAUTION_FACTOR", "THREAD_NUM", "SHOW_DETAIL", "USEDATABASE",
};

// The key the argument begins with, or empty; `value` gets the rest, trimmed.
std::string_view classifyInfoKey(std::string_view argument, std::string& value) {
    value.clear();
    for (const std::string_view key : InfoKeyTable) {
        if (beginsWith(argument, key)) {
            value = trimWhitespace(argument.substr(key.size()));
            return key;
        }
    }
    return {};
}

constexpr std::uint32_t low32(std::int64_t value) { return static_cast<std::uint32_t>(value); }

// A search that has answered may still be writing its report, which reads the pool and
// the tables; they change only once it is idle.
void waitForSearcher() { searcherPool.leadSearcher().waitUntilIdle(); }

}  // namespace

void FrontEnd::messageHashSize(std::uint64_t bytes) { replyText("MESSAGE INFO HASH_SIZE " + std::to_string(bytes)); }

void FrontEnd::replyMemoryError(std::string_view key, std::uint64_t bytes) {
    replyText("ERROR INFO " + std::string(key) + " " + std::to_string(bytes)
              + ": no hash table of that budget fits in this machine; the present table stays");
}

void FrontEnd::handleInfo(std::string_view argument) {
    std::string value;
    const std::string_view key = classifyInfoKey(argument, value);
    if (key.empty() || key == "FOLDER") return;
    const std::vector<std::int64_t> numbers = splitNumbers(value, ",");
    if (numbers.empty()) return;
    const std::int64_t n = numbers.front();

    if (key == "TIMEOUT_MATCH") {
        timeoutMatch = low32(n);
    } else if (key == "TIMEOUT_TURN") {
        timeoutTurn = static_cast<std::int32_t>(low32(n));
        turnLimitGiven = true;
    } else if (key == "TIME_LEFT") {
        timeLeft = static_cast<std::int32_t>(low32(n));
        timeLeftGiven = true;
    } else if (key == "TIME_INCREMENT") {
        timeIncrement = static_cast<std::int32_t>(low32(n));
    } else if (key == "GAME_TYPE") {
        gameType = low32(n);
    } else if (key == "MAX_MEMORY") {
        if (n < 0) return;
        const std::uint64_t budget = n == 0 ? DEFAULT_MEMORY_BYTES : static_cast<std::uint64_t>(n);
        waitForSearcher();
        if (!hashTable.setSize(budget)) {
            replyMemoryError("MAX_MEMORY", budget);
            return;
        }
        maxMemory = budget;
    } else if (key == "PARAMS") {
        searchParams.parseBitString(value.c_str());
    } else if (key == "MATCH_MODE") {
        matchMode = low32(n);
    } else if (key == "GUI_MODE") {
        board->guiMode = low32(n) != 0 ? 1 : 0;
    } else if (key == "MAX_DEPTH") {
        maxDepth = static_cast<std::int32_t>(low32(n));
    } else if (key == "MAX_NODE") {
        maxNode = static_cast<std::uint64_t>(n);
    } else if (key == "HASH_SIZE") {
        const std::uint64_t kib = std::clamp(low32(n), HASH_SIZE_MIN_KIB, HASH_SIZE_MAX_KIB);
        waitForSearcher();
        if (!hashTable.setSize(kib * 1024)) {
            replyMemoryError("HASH_SIZE", kib * 1024);
            return;
        }
        messageHashSize(kib * 1024);
    } else if (key == "CAUTION_FACTOR") {
        const std::uint64_t factor = static_cast<std::uint64_t>(n);
        waitForSearcher();
        buildReductionTables(factor <= MAX_CAUTION_FACTOR ? static_cast<std::uint32_t>(factor)
                                                          : DEFAULT_CAUTION_FACTOR);
    } else if (key == "THREAD_NUM") {
        // Always one searcher, made afresh: its memory of earlier scores starts anew.
        waitForSearcher();
        searcherPool.rebuildSearchers(1, searcherPool.pvLineCount);
    } else if (key == "SHOW_DETAIL") {
        showDetail = n > 0 ? 1 : 0;
    } else if (key == "USEDATABASE") {
        // The lead searcher may still be storing the last search's records.
        const std::lock_guard guard(searchResultLock);
        useDatabase = n > 0 ? 1 : 0;
        if (useDatabase == 0 && database != nullptr) {
            const std::string error = database->saveIfConsistent();
            if (!error.empty()) replyText(error);
        }
    }
    // "RULE": the rule is fixed by the build.
}

}  // namespace tarvex
