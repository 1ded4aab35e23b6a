#include <string>

#include "common/text.h"
#include "core/hash_table.h"
#include "frontend/front_end.h"
#include "frontend/output.h"

namespace tarvex {

void runCommandLoop(FrontEnd& frontEnd) {
    std::string argument;
    for (;;) {
        std::string line = frontEnd.nextInputLine();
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
        if (frontEnd.inputEnded()) {
            frontEnd.dispatch(CommandId::END, "END", {});
            return;
        }
    }
}

bool FrontEnd::dispatch(CommandId id, const std::string& line, const std::string& /*argument*/) {
    switch (id) {
        case CommandId::ABOUT: handleAbout(); break;
        case CommandId::END: handleEnd(); return false;
        case CommandId::WRAPPER: wrapperMode = 1; break;
        case CommandId::YXHASHCLEAR: hashTable.clear(); break;
        case CommandId::UNKNOWN: replyWithPrefix("UNKNOWN ", line); break;
        // Accepted without a reply and without effect.
        case CommandId::EVAL:
        case CommandId::PARAMS:
        case CommandId::YXSWAP2STEP2: break;
        // Board, search, settings, database, swap2 and benchmark commands: their
        // handlers are not in this program yet, so they are accepted silently.
        case CommandId::BEGIN:
        case CommandId::BOARD:
        case CommandId::INFO:
        case CommandId::PLAY:
        case CommandId::RECTSTART:
        case CommandId::RESTART:
        case CommandId::START:
        case CommandId::WSTART:
        case CommandId::SWAP2BOARD:
        case CommandId::TAKEBACK:
        case CommandId::TURN:
        case CommandId::BENCH:
        case CommandId::YXRESULT:
        case CommandId::YXBLOCK:
        case CommandId::YXBLOCKRESET:
        case CommandId::YXBLOCKUNDO:
        case CommandId::YXBOARD:
        case CommandId::YXNBEST:
        case CommandId::YXQUERYDATABASEALL:
        case CommandId::YXSETDATABASE:
        case CommandId::YXSHOWFORBID:
        case CommandId::YXSHOWINFO:
        case CommandId::YXSTOP: break;
    }
    return true;
}

}  // namespace tarvex
