// The engine program's entry: start-up, then the command loop until "END".
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "common/log.h"
#include "common/random.h"
#include "core/board/combination_table.h"
#include "core/hash/hash_table.h"
#include "core/search/search_history.h"
#include "core/search/searcher_pool.h"
#include "frontend/benchmark.h"
#include "frontend/command_line.h"
#include "frontend/front_end.h"

namespace {

// Flush-to-zero and denormals-are-zero for the main thread, before any other static
// initialiser runs.
__attribute__((constructor(101))) void enableFlushToZero() {
#if defined(__x86_64__) || defined(__SSE__)
    _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
}

// An exception nothing caught ends the engine with exit code 0. Standard output is
// flushed so no reply is lost, and the process ends at once: global destructors must
// not run from a failing thread while others still use the globals.
[[noreturn]] void exitOnTerminate() {
    std::fflush(stdout);
    ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
    std::set_terminate(exitOnTerminate);
    tarvex::reseedRandomFromTime();
    // A manager that closes its end of our output must not kill us mid-write.
    ::signal(SIGPIPE, SIG_IGN);

    const std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    const tarvex::StartupSettings settings = tarvex::parseCommandLine(words);

    tarvex::initLog(tarvex::LOG_TRACE);
    // Once more, so the generator's position depends on the clock of both moments.
    tarvex::reseedRandomFromTime();
    tarvex::buildReductionTables(tarvex::DEFAULT_CAUTION_FACTOR);
    tarvex::fillCombinationTable();
    // A budget no table fits, or memory the machine cannot give, ends the engine here
    // with exit code 1, before any input is read and before any reply.
    if (!tarvex::hashTable.setSize(settings.hashBytes)) return 1;
    // The front end starts reading the input before the searcher is made, so that the
    // first command waits for as little as can be. Every Board needs the CombinationTable.
    std::optional<tarvex::FrontEnd> frontEnd;
    if (!settings.benchmarkOnly) frontEnd.emplace(settings.commandsText);
    // Always one searcher, whatever the count. A negative best-line count means nothing:
    // it counts as one.
    tarvex::searcherPool.rebuildSearchers(static_cast<std::uint64_t>(settings.threadCount),
                                          static_cast<std::uint64_t>(std::max<std::int64_t>(settings.multiPvCount, 1)));
    if (settings.benchmarkOnly) {
        tarvex::runBenchmark();
        return 0;
    }
    if (!settings.databasePath.empty()) frontEnd->attachDatabase(settings.databasePath);
    tarvex::runCommandLoop(*frontEnd);
    return 0;
}
