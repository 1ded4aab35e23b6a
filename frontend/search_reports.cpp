// What the front end does with a search's reports: it keeps its command gate closed
// while the search runs, shows a GUI the search's progress, and at the end places the
// engine's stone, answers the move and lets the database learn.
#include <mutex>

#include "common/log.h"
#include "core/search/iterative_deepening.h"
#include "core/search/move_text.h"
#include "core/search/searcher_pool.h"
#include "frontend/front_end.h"

namespace tarvex {

void FrontEnd::searchBegun() { searching.store(1); }

const PositionDatabase* FrontEnd::learnedPositions() const { return useDatabase != 0 ? database.get() : nullptr; }

// The GUI's view of a finished (or stopped) depth: the info lines, then the best move
// and every root move proven lost.
void FrontEnd::depthSearched(const LeadSearcher& lead, std::int32_t depth, std::int32_t low, std::int32_t high) {
    const Board& searched = *lead.board;
    if (searched.guiMode != 1 || showDetail == 0) return;
    replyWithPrefix("MESSAGE ", formatInfoLines(searched, depth, low, high));
    messageText("REALTIME REFRESH");
    const MoveCode best = lead.rootCandidates.front().line.front();
    messageMove("REALTIME BEST ", cellX(moveCell(best)), cellY(moveCell(best)));
    for (const RootCandidate& candidate : lead.rootCandidates) {
        if (!wasSearchedAndLost(candidate)) continue;
        const MoveCode move = candidate.line.front();
        messageMove("REALTIME LOSE ", cellX(moveCell(move)), cellY(moveCell(move)));
    }
}

void FrontEnd::moveChosen(const LeadSearcher& lead, MoveCode move, const ScoreChange& change) {
    const Board& searched = *lead.board;
    const std::uint32_t x = cellX(moveCell(move));
    const std::uint32_t y = cellY(moveCell(move));
    // A query, a new database or the result command waits until the records are stored.
    const std::lock_guard guard(searchResultLock);
    if (change.tag != nullptr) messageScoreChange(change.tag, scoreToText(change.from), scoreToText(change.to));
    placeOwnStone(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    // The line count this search ran with; a command let in from now on may change it.
    const std::uint64_t lineCount = searcherPool.pvLineCount;
    // Search mode ends before the reply goes out: a manager that answers the instant
    // it reads the move must not find its command refused.
    searching.exchange(0);
    logMessage("bestmove", reportedMoveText(searched, move));
    if (lead.replyWanted != 0) {
        replyWithPrefix("MESSAGE ", formatInfoLines(searched, lead.finishedDepth, -SCORE_LIMIT, SCORE_LIMIT));
        replyMove(x, y);
    }
    if (useDatabase != 0 && database != nullptr)
        database->storeSearchResults(searched, lead.rootCandidates, lead.iterationDepth, lead.lineIndex, lineCount);
}

}  // namespace tarvex
