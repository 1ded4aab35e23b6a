// The commands of the learned position database: attaching a file and asking for the
// stored values of the candidate moves.
#include <mutex>
#include <string>
#include <vector>

#include "common/text.h"
#include "core/search/search_start.h"
#include "frontend/front_end.h"
#include "frontend/output.h"

namespace tarvex {

void FrontEnd::attachDatabase(const std::string& path) {
    if (database != nullptr) {
        const std::string error = database->saveIfConsistent();
        // Whatever kept it from being saved, replacing it would drop what it learned.
        if (!error.empty()) {
            replyText(error);
            replyText("ERROR database " + path + " not attached: " + database->path() + " stays attached");
            return;
        }
    }
    databasePath = path;
    database = std::make_unique<PositionDatabase>(databasePath);
    const std::string error = database->load();
    if (!error.empty()) replyText(error);
}

// The next line is the path, taken in the letter case it was written in: file names
// are case-sensitive.
void FrontEnd::readDatabasePath() {
    nextInputLine();
    if (inputEnded()) return;
    const std::lock_guard guard(searchResultLock);
    attachDatabase(lastOriginalLine());
}

void FrontEnd::queryDatabase() {
    queryMoves.clear();
    for (CoordinateLine line = nextCoordinateLine(); line.kind != CoordinateLine::DONE; line = nextCoordinateLine()) {
        if (line.kind == CoordinateLine::ENDED) return;
        if (line.kind == CoordinateLine::MALFORMED) {
            replyText("ERROR x,y or DONE expected after YXQUERYDATABASEALL");
            return;
        }
        queryMoves.push_back(static_cast<std::uint32_t>(line.x) << 5 | static_cast<std::uint32_t>(line.y));
    }
    if (useDatabase == 0) return;

    // The lead searcher places its stone and stores its records under this lock: the
    // answer sees the position and the records from before a search's end or after it.
    const std::lock_guard guard(searchResultLock);
    messageText("DATABASE REFRESH");
    const PlyState& state = *board->current;
    const bool fiveOnBoard = state.ownClassCount[CLASS_FIVE_MADE] != 0 || state.opponentClassCount[CLASS_FIVE_MADE] != 0;
    if (database != nullptr && !fiveOnBoard) {
        for (const MoveCode move : collectDistinctRootMoves(*board)) {
            queryMoves.push_back(move);
            const DatabaseValue value = database->lookup(makeDatabaseRecord(queryMoves, board->xBound, board->yBound));
            queryMoves.pop_back();
            if (value.depth == 0) continue;
            const CellIndex cell = moveCell(move);
            replyLine("MESSAGE DATABASE " + std::to_string(cellX(cell)) + " " + std::to_string(cellY(cell)) + " "
                      + std::to_string(value.label) + " " + std::to_string(value.score) + " "
                      + std::to_string(value.depth));
        }
    }
    messageText("DATABASE DONE");
}

}  // namespace tarvex
