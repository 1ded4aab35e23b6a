// The protocol front end: the engine's settings, its input queue and reader, the reply
// writers and the command handlers. It starts the searches and, as their reporter,
// answers what they find.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/input_reader.h"
#include "common/line_queue.h"
#include "core/board/board.h"
#include "core/board/build_rule.h"
#include "core/database/position_database.h"
#include "core/search/search_limits.h"
#include "core/search/search_params.h"
#include "core/search/search_reporter.h"
#include "core/search/time_budget.h"
#include "frontend/command_line.h"
#include "frontend/command_table.h"

namespace tarvex {

constexpr std::int32_t DEFAULT_MAX_DEPTH = 28;

class FrontEnd final : public SearchReporter {
public:
    // Queues the opening commands (the COMMANDS text; may be empty), then starts the
    // standard-input reader.
    explicit FrontEnd(std::string_view commandsText = {});
    ~FrontEnd();

    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // The next input line, trimmed and logged with "<-". Blocks until a line comes.
    // Once input has ended for good it returns an empty text and `inputEnded` holds:
    // a handler reading a block of lines must then stop reading.
    std::string nextInputLine();
    bool inputEnded() const { return inputEnded_; }
    // The last line nextInputLine gave, trimmed, in the letter case it was written in.
    const std::string& lastOriginalLine() const { return lastOriginalLine_; }

    // One line of an "x,y" block that ends at a line containing "DONE".
    struct CoordinateLine {
        enum Kind { PAIR, DONE, MALFORMED, ENDED } kind;
        std::int64_t x = 0;
        std::int64_t y = 0;
    };
    // Reads the next block line: exactly two numbers split at ',' make a PAIR.
    CoordinateLine nextCoordinateLine();

    // Runs the handler of one classified line; false once the session has ended.
    bool dispatch(CommandId id, const std::string& line, const std::string& argument);

    // Reply writers: each builds one line, logs it with "->" and writes it.
    void replyText(std::string_view text);
    void replyWithPrefix(std::string_view prefix, std::string_view text);
    void replyMove(std::uint32_t x, std::uint32_t y);
    void replyMoveError(std::string_view text, std::uint32_t x, std::uint32_t y);
    void replyTakebackError(std::uint32_t x, std::uint32_t y, std::uint32_t value);
    void messageText(std::string_view text);
    void messageNumber(std::string_view prefix, std::int32_t number);
    void messageMove(std::string_view prefix, std::uint32_t x, std::uint32_t y);
    void messageScoreChange(std::string_view tag, std::string_view oldText, std::string_view newText);
    // "MESSAGE INFO HASH_SIZE " and the byte count.
    void messageHashSize(std::uint64_t bytes);
    // The "ERROR" reply to a memory setting that no table can honour; names the key.
    void replyMemoryError(std::string_view key, std::uint64_t bytes);

    // Stones on the root Board (board_commands.cpp). Each refuses, with its error reply,
    // a cell off the board or not empty (placing) or not the last stone (taking back),
    // and then leaves the Board as it was. The lead searcher places its move here too.
    void placeOwnStone(std::int32_t x, std::int32_t y);
    void placeOpponentStone(std::int32_t x, std::int32_t y);
    // With OWN_STONE_BITS the side to move ends as it was before, and "OK" follows when
    // `reply` is set.
    void takeBackStone(std::int32_t x, std::int32_t y, std::uint32_t stoneBits, bool reply);
    // A new empty root Board of these bounds (checked by the caller); GUI mode carries over.
    void resizeBoard(std::uint32_t width, std::uint32_t height, bool reply);
    // Starts a search of the root Board within the INFO settings and the block list; the
    // lead searcher answers the move when it ends.
    void beginMoveSearch();
    // The limits every search of a command starts from: the block list, the clocks the
    // manager gave less their margin, the board's cells, and the clock's start.
    SearchLimits clockLimits(std::int64_t startMs) const;

    // One INFO setting (info_settings.cpp).
    void handleInfo(std::string_view argument);

    // Saves the attached database (when it holds something new) and attaches the one
    // at `path`, used exactly as given. A previous database that cannot be saved stays
    // attached, unless its own file was unreadable. Problems are answered with "ERROR"
    // lines. The caller holds searchResultLock when a search may still be finishing.
    void attachDatabase(const std::string& path);

    // Settings and state, in the order the protocol introduces them.
    std::unique_ptr<Board> board = std::make_unique<Board>(20, 20);  // the root position
    std::unique_ptr<PositionDatabase> database;                      // none until attached
    std::shared_ptr<LineQueue> lineQueue = std::make_shared<LineQueue>();
    std::int32_t timeoutTurn = 0;
    std::uint32_t timeoutMatch = 0;
    std::int32_t timeLeft = 0;
    std::int32_t timeIncrement = 0;
    std::uint64_t maxMemory = DEFAULT_MEMORY_BYTES;
    std::int32_t maxDepth = DEFAULT_MAX_DEPTH;
    std::uint64_t maxNode = 0;  // 0: no limit
    std::uint32_t gameType = 0;
    std::uint32_t rule = static_cast<std::uint32_t>(BUILD_RULE);
    std::uint32_t matchMode = 1;
    std::uint32_t boardWidth = 20;
    std::uint32_t boardHeight = 20;
    SearchParams searchParams;
    std::atomic<std::uint8_t> searching {0};
    std::uint8_t wrapperMode = 0;
    std::uint8_t showDetail = 0;
    std::uint8_t useDatabase = 0;
    std::string databasePath;
    std::vector<std::uint32_t> queryMoves;
    std::vector<std::uint32_t> blockList;
    std::mutex searchResultLock;
    // Whether the manager ever set TIMEOUT_TURN or TIME_LEFT: a search is then bounded by
    // the clock, whatever its value; without either it runs to its depth limit.
    bool turnLimitGiven = false;
    bool timeLeftGiven = false;
    bool clockGiven() const override { return turnLimitGiven || timeLeftGiven; }

    // The searches' reports (search_reports.cpp): search mode from a search's start to
    // its move reply; the progress lines of a GUI that asked for detail; and at the end
    // the score-change message, the engine's stone on the root Board, the search-info
    // line and the move, and what the database learns.
    void searchBegun() override;
    const PositionDatabase* learnedPositions() const override;
    void depthSearched(const LeadSearcher& lead, std::int32_t depth, std::int32_t low, std::int32_t high) override;
    void moveChosen(const LeadSearcher& lead, MoveCode move, const ScoreChange& change) override;

private:
    // Places a stone on an empty board cell, else answers `errorText` with the cell.
    void placeStone(std::int32_t x, std::int32_t y, CellState stone, std::string_view errorText);
    void handleAbout();
    void handleEnd();
    void reportResult();
    void showEngineLimits();
    void readDatabasePath();
    void queryDatabase();

    void handleStart(std::string_view argument, bool reply);
    void handleRectStart(std::string_view argument);
    void handleRestart();
    void handleBegin();
    void handleBoard(bool search);
    void readBoardBlock();
    void handleTurn(std::string_view argument);
    void handlePlay(std::string_view argument);
    void handleTakeback(std::string_view argument);
    void handleBestLineCount(std::string_view argument);
    void readBlockList(bool add);
    void showForbiddenPoints();

    // Swap2 opening play (swap2.cpp, swap2_balancing.cpp).
    void handleSwap2Board();
    void proposeOpening();
    void answerThreeStones(const std::vector<CellIndex>& placed, std::int64_t startMs);
    void answerFiveStones(std::int64_t startMs);
    std::int64_t searchOnce(const SearchLimits& limits);
    void takeBackSearchMove(std::uint64_t movesBefore, std::uint8_t sideToMove);
    bool answerWithBalancingStones(const std::vector<CellIndex>& placed, const SearchLimits& limits,
                                   const TimeBudget& answerBudget);
    MoveCode findBalancingMove(const SearchLimits& limits, const TimeBudget& answerBudget);

    std::unique_ptr<InputReader> reader_;
    bool inputEnded_ = false;
    std::string lastOriginalLine_;
};

// Forgets the lead searcher's earlier results behind the score-change messages: a new
// game begins.
void resetScoreHistory();

// Takes, classifies, gates and dispatches input lines until the session ends.
void runCommandLoop(FrontEnd& frontEnd);

}  // namespace tarvex
