// The commands that set up and change the root Board and start move searches.
#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"
#include "core/board/board_sides.h"
#include "core/board/combination_table.h"
#include "core/search/search_limits.h"
#include "core/search/searcher_pool.h"
#include "frontend/front_end.h"

namespace tarvex {

namespace {

// Taken off each clock the manager gives, for the answer to reach it in time.
constexpr std::int64_t TIME_MARGIN_MS = 10;
// Stands for a clock the manager never gave while it gave the other one.
constexpr std::int32_t UNBOUNDED_CLOCK_MS = std::numeric_limits<std::int32_t>::max();

constexpr std::string_view BOARD_BLOCK_ERROR = "ERROR x,y,who or DONE expected after BOARD";
constexpr std::string_view BLOCK_LIST_ERROR = "ERROR x,y or DONE expected after YXBLOCK";

// Protocol numbers count by their low 32 bits.
constexpr std::uint32_t low32(std::int64_t value) { return static_cast<std::uint32_t>(value); }

bool isBoardSize(std::int64_t value) {
    const std::uint32_t size = low32(value);
    return size >= MIN_BOARD_SIZE && size <= MAX_BOARD_SIZE;
}

bool containsDone(const std::string& line) { return line.find("DONE") != std::string::npos; }

// "x,y" on the board, or nothing after the reply "ERROR bad coordinates".
std::optional<std::pair<std::uint32_t, std::uint32_t>> parseMoveArgument(FrontEnd& frontEnd,
                                                                         std::string_view argument) {
    const std::vector<std::int64_t> numbers = splitNumbers(argument, ",");
    if (numbers.size() == 2 && low32(numbers[0]) < frontEnd.boardWidth && low32(numbers[1]) < frontEnd.boardHeight)
        return std::pair {low32(numbers[0]), low32(numbers[1])};
    frontEnd.replyText("ERROR bad coordinates");
    return std::nullopt;
}

bool isEmptyBoardCell(const Board& board, std::uint32_t x, std::uint32_t y) {
    return board.isOnBoard(x, y) && board.cellAt[cellIndexOf(x, y)] == EMPTY_CELL;
}

// Whoever places the first stone of a game plays black, however the stone arrives.
void selectSideOfFirstStone(Board& board, std::uint32_t x, std::uint32_t y, std::uint32_t stoneBits) {
    if (board.moveCount == board.wallCount && isEmptyBoardCell(board, x, y)) board.selectBlackSide(stoneBits);
}

// What one clock allows a search: its value less the margin, not below 0. A clock the
// manager never gave bounds nothing when the other one was given; with neither, both
// are 0 and the depth limit rules.
std::int32_t clockLimit(bool given, std::int32_t valueMs, bool otherGiven) {
    if (!given) return otherGiven ? UNBOUNDED_CLOCK_MS : 0;
    return static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t {valueMs} - TIME_MARGIN_MS));
}

}  // namespace

void resetScoreHistory() {
    LeadSearcher& lead = searcherPool.leadSearcher();
    lead.winAnnounced = 0;
    lead.peakScore = -SCORE_LIMIT;
    lead.priorScore = -SCORE_LIMIT;
}

void FrontEnd::placeOwnStone(std::int32_t x, std::int32_t y) { placeStone(x, y, OWN_STONE, "ERROR my move ["); }

void FrontEnd::placeOpponentStone(std::int32_t x, std::int32_t y) {
    placeStone(x, y, OPPONENT_STONE, "ERROR opponent's move [");
}

void FrontEnd::placeStone(std::int32_t x, std::int32_t y, CellState stone, std::string_view errorText) {
    const std::uint32_t ux = static_cast<std::uint32_t>(x);
    const std::uint32_t uy = static_cast<std::uint32_t>(y);
    if (!isEmptyBoardCell(*board, ux, uy)) {
        replyMoveError(errorText, ux, uy);
        return;
    }
    board->playMove(moveOf(cellIndexOf(ux, uy), stone));
}

// The Board can only take back its last move, so any other stone is refused rather than
// taking back the wrong one. Walls are no stones and are never taken back.
void FrontEnd::takeBackStone(std::int32_t x, std::int32_t y, std::uint32_t stoneBits, bool reply) {
    const std::uint32_t ux = static_cast<std::uint32_t>(x);
    const std::uint32_t uy = static_cast<std::uint32_t>(y);
    const bool onBoard = board->isOnBoard(ux, uy);
    const CellIndex cell = onBoard ? cellIndexOf(ux, uy) : 0;
    const std::uint32_t value = onBoard ? board->cellAt[cell] : 0;
    const bool isLastStone = value != 0 && value != WALL_BITS && board->moveCount > 0
                             && moveCell(board->moveList[board->moveCount - 1]) == cell;
    if (!isLastStone) {
        replyTakebackError(ux, uy, value);
        return;
    }
    board->retractMove(cell | stoneBits);
    if (stoneBits != OWN_STONE_BITS) return;
    board->ownToMove ^= 1;
    if (reply) replyText("OK");
}

void FrontEnd::resizeBoard(std::uint32_t width, std::uint32_t height, bool reply) {
    boardWidth = width;
    boardHeight = height;
    // The same Board for the whole run: a new one would cost its pages afresh.
    board->resize(width, height);
    if (reply) replyText("OK");
}

// One size for a square board; in GUI mode also two, height first, which are always
// answered "OK".
void FrontEnd::handleStart(std::string_view argument, bool reply) {
    const bool gui = board->guiMode == 1;
    const std::vector<std::int64_t> numbers = splitNumbers(argument, gui ? " ," : ",");
    if (numbers.size() == 1 && isBoardSize(numbers[0])) {
        resizeBoard(low32(numbers[0]), low32(numbers[0]), reply);
    } else if (gui && numbers.size() == 2 && isBoardSize(numbers[0]) && isBoardSize(numbers[1])) {
        resizeBoard(low32(numbers[1]), low32(numbers[0]), true);
    } else {
        replyText("ERROR size of the board");
    }
    resetScoreHistory();
}

void FrontEnd::handleRectStart(std::string_view argument) {
    const std::vector<std::int64_t> numbers = splitNumbers(argument, ",");
    if (numbers.size() == 2 && isBoardSize(numbers[0]) && isBoardSize(numbers[1])) {
        resizeBoard(low32(numbers[0]), low32(numbers[1]), true);
    } else {
        replyText("ERROR size of the board");
    }
    resetScoreHistory();
}

void FrontEnd::handleRestart() {
    board->reset();
    resetScoreHistory();
    replyText("OK");
}

void FrontEnd::handleBegin() {
    board->selectBlackSide(OWN_STONE_BITS);
    resetScoreHistory();
    beginMoveSearch();
}

void FrontEnd::handleBoard(bool search) {
    readBoardBlock();
    resetScoreHistory();
    board->addBoundingBoxArea();
    // Input that ended inside the block leaves no one to answer.
    if (search && !inputEnded()) beginMoveSearch();
}

// The owner of the first stone line plays black; walls do not count.
void FrontEnd::readBoardBlock() {
    resizeBoard(boardWidth, boardHeight, false);
    bool noStoneYet = true;
    for (;;) {
        const std::string line = nextInputLine();
        if (inputEnded()) {
            board->gameStartMoveCount = board->moveCount;
            return;
        }
        if (containsDone(line)) {
            if (noStoneYet) {
                board->selectBlackSide(OWN_STONE_BITS);
                board->gameStartMoveCount = board->moveCount;
            }
            board->ownToMove = 1;
            return;
        }
        const std::vector<std::int64_t> numbers = splitNumbers(line, ",");
        if (numbers.size() != 3) {
            replyText(BOARD_BLOCK_ERROR);
            board->gameStartMoveCount = board->moveCount;
            return;
        }
        const std::int32_t x = static_cast<std::int32_t>(numbers[0]);
        const std::int32_t y = static_cast<std::int32_t>(numbers[1]);
        switch (numbers[2]) {
            case 1:
                if (noStoneYet) board->selectBlackSide(OWN_STONE_BITS);
                placeOwnStone(x, y);
                noStoneYet = false;
                break;
            case 2:
                if (noStoneYet) board->selectBlackSide(OPPONENT_STONE_BITS);
                placeOpponentStone(x, y);
                noStoneYet = false;
                break;
            case 3:
                if (isEmptyBoardCell(*board, low32(x), low32(y))) {
                    board->playMove(moveOf(cellIndexOf(low32(x), low32(y)), WALL_CELL));
                } else {
                    replyMoveError("ERROR blocking move [", low32(x), low32(y));
                }
                break;
            default:
                // Not a block line after all: what follows goes to the command loop.
                return;
        }
    }
}

// The search starts even when the stone was refused: the manager waits for a move.
void FrontEnd::handleTurn(std::string_view argument) {
    if (const auto move = parseMoveArgument(*this, argument)) {
        selectSideOfFirstStone(*board, move->first, move->second, OPPONENT_STONE_BITS);
        placeOpponentStone(static_cast<std::int32_t>(move->first), static_cast<std::int32_t>(move->second));
    }
    beginMoveSearch();
}

void FrontEnd::handlePlay(std::string_view argument) {
    if (const auto move = parseMoveArgument(*this, argument)) {
        selectSideOfFirstStone(*board, move->first, move->second, OWN_STONE_BITS);
        placeOwnStone(static_cast<std::int32_t>(move->first), static_cast<std::int32_t>(move->second));
    }
}

void FrontEnd::handleTakeback(std::string_view argument) {
    if (const auto move = parseMoveArgument(*this, argument)) {
        takeBackStone(static_cast<std::int32_t>(move->first), static_cast<std::int32_t>(move->second), OWN_STONE_BITS,
                      true);
    }
}

void FrontEnd::handleBestLineCount(std::string_view argument) {
    const std::vector<std::int64_t> numbers = splitNumbers(argument, ",");
    if (numbers.size() == 1 && numbers[0] >= 1 && numbers[0] <= std::int64_t {0xFFFF'FFFF}) {
        // The previous search may still be writing its report, which reads the count.
        searcherPool.leadSearcher().waitUntilIdle();
        searcherPool.pvLineCount = static_cast<std::uint64_t>(numbers[0]);
    } else {
        replyText("ERROR bad PV count");
    }
    beginMoveSearch();
}

// A cell off the board is refused and the block goes on, so its "DONE" is not taken
// for a command.
void FrontEnd::readBlockList(bool add) {
    for (;;) {
        const std::string line = nextInputLine();
        if (inputEnded() || containsDone(line)) return;
        const std::vector<std::int64_t> numbers = splitNumbers(line, ",");
        if (numbers.size() != 2) {
            replyText(BLOCK_LIST_ERROR);
            return;
        }
        const std::uint32_t x = low32(numbers[0]);
        const std::uint32_t y = low32(numbers[1]);
        if (x >= boardWidth || y >= boardHeight) {
            replyText(BLOCK_LIST_ERROR);
            continue;
        }
        const CellIndex cell = cellIndexOf(x, y);
        if (add) {
            blockList.push_back(cell);
        } else {
            std::erase_if(blockList, [cell](std::uint32_t entry) { return (entry & 0xFFF) == cell; });
        }
    }
}

// The cells black may not play, in CellIndex order, each as two two-digit coordinates.
void FrontEnd::showForbiddenPoints() {
    const PlyState& state = *board->current;
    const bool ownIsBlack = board->blackSide == OWN_STONE_BITS;
    const ThreatList& threats = ownIsBlack ? state.ownThreats : state.opponentThreats;
    std::vector<CellIndex> cells;
    if (anyForbiddenCell(*board)) {
        for (std::uint64_t i = 0; i < threats.count; ++i) {
            const CellIndex cell = threatCell(threats.entries[i]);
            const std::uint32_t blackClass =
                ownIsBlack ? classAt<OWN_STONE>(*board, cell) : classAt<OPPONENT_STONE>(*board, cell);
            if (blackClass == CLASS_FORBIDDEN) cells.push_back(cell);
        }
        std::sort(cells.begin(), cells.end());
        cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    }
    std::string line = "FORBID ";
    for (const CellIndex cell : cells) {
        for (const std::uint32_t coordinate : {cellX(cell), cellY(cell)}) {
            line += static_cast<char>('0' + coordinate / 10);
            line += static_cast<char>('0' + coordinate % 10);
        }
    }
    line += '.';
    replyText(line);
}

// A clock the manager gave bounds the search whatever its value, down to the shortest
// search that still answers; the depth limit applies only when no clock was ever given.
// The answer is always the engine's own stone, so the search is for its side whatever the
// last stone was (after "PLAY", a refused "TURN" or a block cut short after an own stone).
void FrontEnd::beginMoveSearch() {
    board->ownToMove = 1;
    SearchLimits limits = clockLimits(steadyClockMs());
    limits.incrementMs = timeIncrement;
    limits.depthLimit = clockGiven() ? 0 : maxDepth;
    limits.nodeLimit = maxNode;
    searcherPool.beginSearch(*board, limits, this, 1);
}

SearchLimits FrontEnd::clockLimits(std::int64_t startMs) const {
    SearchLimits limits;
    limits.blockedCells = blockList;
    limits.timeLeftMs = clockLimit(timeLeftGiven, timeLeft, turnLimitGiven);
    limits.turnLimitMs = clockLimit(turnLimitGiven, timeoutTurn, timeLeftGiven);
    limits.safetyMarginMs = static_cast<std::int32_t>(timeoutMatch >> 10);
    limits.cellCount = static_cast<std::int32_t>(board->xBound * board->yBound);
    limits.startMs = startMs;
    return limits;
}

}  // namespace tarvex
