// Swap2 opening play: reading the stones, proposing an opening, and answering three or
// five stones from a silent search of the root Board.
#include "frontend/swap2.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "common/text.h"
#include "core/search/searcher_pool.h"
#include "frontend/front_end.h"

namespace tarvex {

namespace {

constexpr std::string_view SWAP2_BLOCK_ERROR = "ERROR x,y or DONE expected after SWAP2BOARD";

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isEmptyCell(const Board& board, CellIndex cell) {
    return board.isOnBoard(cellX(cell), cellY(cell)) && board.cellAt[cell] == EMPTY_CELL;
}

// No search can find a move once a five stands or no cell is left.
bool hasMoveToSearch(const Board& board) {
    const PlyState& state = *board.current;
    return state.ownClassCount[CLASS_FIVE_MADE] == 0 && state.opponentClassCount[CLASS_FIVE_MADE] == 0
           && board.moveCount < board.cellCount();
}

std::string cellText(CellIndex cell) { return std::to_string(cellX(cell)) + "," + std::to_string(cellY(cell)); }

// "SWAP", also when the search found no move; else the move, placed as the engine's.
void answerChoice(FrontEnd& frontEnd, Swap2Choice choice, MoveCode move) {
    if (choice == Swap2Choice::SWAP || move == 0) {
        frontEnd.replyText("SWAP");
        return;
    }
    const CellIndex cell = moveCell(move);
    frontEnd.placeOwnStone(static_cast<std::int32_t>(cellX(cell)), static_cast<std::int32_t>(cellY(cell)));
    frontEnd.replyMove(cellX(cell), cellY(cell));
}

}  // namespace

std::vector<CellIndex> readOpeningStones(std::string_view text, std::uint32_t xBound, std::uint32_t yBound) {
    std::vector<CellIndex> stones;
    std::size_t i = 0;
    while (i < text.size() && isLetter(text[i])) {
        const std::uint32_t y = static_cast<std::uint32_t>((text[i] | 0x20) - 'a');
        ++i;
        std::uint32_t g = 0;
        for (int digits = 0; digits < 2 && i < text.size() && isDigit(text[i]); ++digits, ++i)
            g = g * 10 + static_cast<std::uint32_t>(text[i] - '0');
        if (y >= yBound || g == 0 || g > xBound) break;
        stones.push_back(cellIndexOf(xBound - g, y));
    }
    return stones;
}

std::uint32_t cellDistance(CellIndex a, CellIndex b) {
    const auto apart = [](std::uint32_t p, std::uint32_t q) { return p > q ? p - q : q - p; };
    return std::max(apart(cellX(a), cellX(b)), apart(cellY(a), cellY(b)));
}

std::vector<CellIndex> chooseOpening(const Board& board, std::uint32_t value) {
    for (std::uint32_t k = 0; k < SWAP2_OPENING_COUNT; ++k) {
        const std::string_view text = Swap2OpeningTable[(value + k) % SWAP2_OPENING_COUNT];
        const std::vector<CellIndex> stones = readOpeningStones(text, board.xBound, board.yBound);
        if (stones.size() == SWAP2_OPENING_STONES
            && std::all_of(stones.begin(), stones.end(), [&board](CellIndex c) { return isEmptyCell(board, c); }))
            return stones;
    }
    // No opening fits (a small board, or stones already in the way): the empty cells
    // nearest the centre, row by row within each distance.
    const CellIndex centre = cellIndexOf(board.xBound / 2, board.yBound / 2);
    std::vector<CellIndex> cells;
    for (std::uint32_t x = 0; x < board.xBound; ++x)
        for (std::uint32_t y = 0; y < board.yBound; ++y)
            if (isEmptyCell(board, cellIndexOf(x, y))) cells.push_back(cellIndexOf(x, y));
    std::stable_sort(cells.begin(), cells.end(), [centre](CellIndex a, CellIndex b) {
        return cellDistance(a, centre) < cellDistance(b, centre);
    });
    cells.resize(std::min<std::size_t>(cells.size(), SWAP2_OPENING_STONES));
    return cells;
}

MoveCode mostBalancedMove(const RootCandidateList& candidates) {
    const RootCandidate* nearest = nullptr;
    std::int64_t nearestGap = 0;
    for (const RootCandidate& candidate : candidates) {
        const std::int64_t gap = std::abs(std::int64_t {candidate.score} - SWAP2_BALANCE_SCORE);
        if (nearest == nullptr || gap < nearestGap) {
            nearest = &candidate;
            nearestGap = gap;
        }
    }
    return nearest == nullptr || nearest->line.empty() ? 0 : nearest->line.front();
}

// The stones alternate from the board's parity, so on an empty board they go opponent
// (black), engine, opponent, engine, opponent. A refused stone still counts as a line.
void FrontEnd::handleSwap2Board() {
    const std::int64_t startMs = steadyClockMs();
    std::vector<CellIndex> placed;  // the stones that went onto the board, in order
    std::uint32_t stoneLines = 0;
    for (CoordinateLine line = nextCoordinateLine(); line.kind != CoordinateLine::DONE; line = nextCoordinateLine()) {
        if (line.kind == CoordinateLine::ENDED) return;
        if (line.kind == CoordinateLine::MALFORMED) {
            replyText(SWAP2_BLOCK_ERROR);
            board->gameStartMoveCount = board->moveCount;
            return;
        }
        // The black side is the first player's only while the board holds no stone: stones
        // already there keep the black side of the game they were played in.
        if (stoneLines == 0 && board->moveCount == board->wallCount) board->selectBlackSide(OPPONENT_STONE_BITS);
        const auto x = static_cast<std::int32_t>(line.x);
        const auto y = static_cast<std::int32_t>(line.y);
        const std::uint64_t before = board->moveCount;
        if (board->moveCount % 2 == 1) {
            placeOwnStone(x, y);
        } else {
            placeOpponentStone(x, y);
        }
        if (board->moveCount != before) placed.push_back(moveCell(board->moveList[before]));
        ++stoneLines;
    }

    switch (stoneLines) {
        case 0:
            if (board->moveCount == board->wallCount) board->selectBlackSide(OWN_STONE_BITS);
            board->gameStartMoveCount = board->moveCount;
            resetScoreHistory();
            proposeOpening();
            break;
        case 3:
            resetScoreHistory();
            answerThreeStones(placed, startMs);
            break;
        case 5:
            resetScoreHistory();
            answerFiveStones(startMs);
            break;
        default:
            break;  // no answer; the stones stay
    }
}

void FrontEnd::proposeOpening() {
    std::string line;
    for (const CellIndex stone : chooseOpening(*board, nextRandom())) {
        if (!line.empty()) line += ' ';
        line += cellText(stone);
    }
    replyText(line);
}

// The first search leaves time for the balancing: the answer as a whole keeps to the
// clock the manager gave.
void FrontEnd::answerThreeStones(const std::vector<CellIndex>& placed, std::int64_t startMs) {
    const SearchLimits limits = clockLimits(startMs);
    TimeBudget answerBudget;
    answerBudget.plan(limits, 4, 4);
    SearchLimits firstLimits = limits;
    firstLimits.turnLimitMs = std::min(limits.turnLimitMs, answerBudget.maximumMs / SWAP2_FIRST_SEARCH_SHARE);

    const std::int64_t result = searchOnce(firstLimits);
    const std::int32_t score = scoreOfResult(result);
    Swap2Choice choice = choiceForThreeStones(score);
    if (choice == Swap2Choice::BALANCE) {
        if (answerWithBalancingStones(placed, limits, answerBudget)) return;
        choice = choiceWithoutBalancing(score);
    }
    answerChoice(*this, choice, moveOfResult(result));
}

void FrontEnd::answerFiveStones(std::int64_t startMs) {
    const std::int64_t result = searchOnce(clockLimits(startMs));
    answerChoice(*this, choiceWithoutBalancing(scoreOfResult(result)), moveOfResult(result));
}

// Searched for the engine's own stone, whatever a refused stone line left to move; the
// stone the search driver places is taken back, so the Board ends as it began.
std::int64_t FrontEnd::searchOnce(const SearchLimits& limits) {
    board->addBoundingBoxArea();
    if (!hasMoveToSearch(*board)) return packSearchResult(-SCORE_LIMIT, 0);
    const std::uint64_t movesBefore = board->moveCount;
    const std::uint8_t sideToMove = board->ownToMove;
    board->ownToMove = 1;
    searcherPool.beginSearch(*board, limits, this, 0);
    LeadSearcher& lead = searcherPool.leadSearcher();
    lead.waitUntilIdle();
    const std::int32_t score = lead.lastScore;
    // A move the driver could not place is no move.
    const MoveCode move = board->moveCount > movesBefore ? lead.board->lastBestMove : 0;
    takeBackSearchMove(movesBefore, sideToMove);
    return packSearchResult(score, move);
}

void FrontEnd::takeBackSearchMove(std::uint64_t movesBefore, std::uint8_t sideToMove) {
    if (board->moveCount > movesBefore) {
        const MoveCode placedMove = board->moveList[board->moveCount - 1];
        const CellIndex cell = moveCell(placedMove);
        takeBackStone(static_cast<std::int32_t>(cellX(cell)), static_cast<std::int32_t>(cellY(cell)),
                      placedMove & MOVE_SIDE_MASK, false);
    }
    board->ownToMove = sideToMove;
}

}  // namespace tarvex
