#include <string>

#include "common/text.h"
#include "core/hash/hash_table.h"
#include "core/hash/large_memory.h"
#include "core/search/searcher_pool.h"
#include "frontend/benchmark.h"
#include "frontend/front_end.h"
#include "frontend/output.h"

namespace tarvex {

void runCommandLoop(FrontEnd& frontEnd) {
    std::string argument;
    for (;;) {
        std::string line = frontEnd.nextInputLine();
        // Commands tend to come in bursts; background work waits for their end.
        noteForegroundWork();
        // Input that ends without "END" (or whose "END" a block handler took) ends the
        // session exactly as "END" would, instead of waiting for ever.
        if (frontEnd.inputEnded()) {
            frontEnd.dispatch(CommandId::END, "END", {});
            return;
        }
        upperCaseInPlace(line);
        const CommandId id = classifyCommand(line, argument);

        if (frontEnd.searching.load() != 0 && !passesSearchGate(id)) {
            replyLine("MESSAGE : BAD COMMAND " + line + " IN SEARCH MODE");
            continue;
        }
        if (marksGuiMode(id)) frontEnd.board->guiMode = 1;
        if (!frontEnd.dispatch(id, line, argument)) return;
        noteForegroundWork();
        if (frontEnd.inputEnded()) {
            frontEnd.dispatch(CommandId::END, "END", {});
            return;
        }
    }
}

bool FrontEnd::dispatch(CommandId id, const std::string& line, const std::string& argument) {
    switch (id) {
        case CommandId::ABOUT: handleAbout(); break;
        case CommandId::BEGIN: handleBegin(); break;
        case CommandId::BENCH:
            runBenchmark();
            // Renju: the benchmark's Boards left the table halves of an own-black side
            // selected; the root Board's next stone must read those of its own black side.
            board->selectBlackSide(board->blackSide);
            break;
        case CommandId::BOARD: handleBoard(true); break;
        case CommandId::END: handleEnd(); return false;
        case CommandId::INFO: handleInfo(argument); break;
        case CommandId::PLAY: handlePlay(argument); break;
        case CommandId::SWAP2BOARD: handleSwap2Board(); break;
        case CommandId::RECTSTART: handleRectStart(argument); break;
        case CommandId::RESTART: handleRestart(); break;
        case CommandId::START: handleStart(argument, true); break;
        case CommandId::WSTART: handleStart(argument, false); break;
        case CommandId::WRAPPER: wrapperMode = 1; break;
        case CommandId::TAKEBACK: handleTakeback(argument); break;
        case CommandId::TURN: handleTurn(argument); break;
        case CommandId::UNKNOWN: replyWithPrefix("UNKNOWN ", line); break;
        case CommandId::YXRESULT: reportResult(); break;
        case CommandId::YXBLOCK: readBlockList(true); break;
        case CommandId::YXBLOCKRESET: blockList.clear(); break;
        case CommandId::YXBLOCKUNDO: readBlockList(false); break;
        case CommandId::YXBOARD: handleBoard(false); break;
        case CommandId::YXHASHCLEAR:
            // The search that answered last may still be finishing; the table is its.
            searcherPool.leadSearcher().waitUntilIdle();
            hashTable.clear();
            break;
        case CommandId::YXNBEST: handleBestLineCount(argument); break;
        case CommandId::YXSETDATABASE: readDatabasePath(); break;
        case CommandId::YXSHOWFORBID: showForbiddenPoints(); break;
        case CommandId::YXSHOWINFO: showEngineLimits(); break;
        case CommandId::YXSTOP: searcherPool.stopRequested.exchange(1); break;
        // Accepted without a reply and without effect (YXSWAP2STEP2: but the GUI mark).
        case CommandId::EVAL:
        case CommandId::PARAMS:
        case CommandId::YXSWAP2STEP2: break;
        case CommandId::YXQUERYDATABASEALL: queryDatabase(); break;
    }
    return true;
}

}  // namespace tarvex
