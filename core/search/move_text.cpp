/*
 * Turns moves, scores and search progress into report text. Move text goes through one shared
 * buffer under a mutex, and scores are written either as plies to a proven end or in quarter
 * units. The info lines are built from the owning searcher's root candidates, with the node count
 * and speed summed over every searcher in the pool.
 */
#include "core/search/move_text.h"

#include <algorithm>
#include <cstdio>

#include "core/search/score.h"
#include "core/search/searcher_pool.h"
#include "core/search/time_budget.h"

namespace tarvex {

// Board::moveToText returns a pointer into this one buffer, which the next call rewrites.
char moveTextBuffer[MOVE_TEXT_CAPACITY];
constinit std::mutex moveTextMutex;

const char* Board::moveToText(MoveCode move) const {
    std::lock_guard guard(moveTextMutex);
    moveTextBuffer[0] = '\0';
    const int x = static_cast<int>(cellX(moveCell(move)));
    const int y = static_cast<int>(cellY(moveCell(move)));
    // A cell with either coordinate 31, such as that of PASS_MOVE, gives the empty text.
    if (x == static_cast<int>(NO_COORDINATE) || y == static_cast<int>(NO_COORDINATE)) return moveTextBuffer;
    if (guiMode == 1) {
        // A GUI names columns by letter and counts rows from the bottom, from 1.
        std::snprintf(moveTextBuffer, MOVE_TEXT_CAPACITY, "%c%d", 'a' + y, static_cast<int>(xBound) - x);
    } else {
        static constexpr char SIDE_MARK[4] = {' ', 'X', 'O', '.'};
        // The two side bits of the move pick the mark; example: side 1 at x 3, y 2 gives "Xd2".
        const char mark = SIDE_MARK[(move & MOVE_SIDE_MASK) >> MOVE_SIDE_SHIFT];
        std::snprintf(moveTextBuffer, MOVE_TEXT_CAPACITY, "%c%c%d", mark, 'a' + x, y);
    }
    return moveTextBuffer;
}

std::string scoreToText(std::int32_t score) {
    if (score >= PROVEN_SCORE) return "+M" + std::to_string(WIN_SCORE - score);
    // The count is clamped at 0 for scores below -WIN_SCORE.
    if (score <= -PROVEN_SCORE) return "-M" + std::to_string(std::max(0, WIN_SCORE + score));
    // Integer division truncates toward zero: 7 gives "1" and -7 gives "-1".
    return std::to_string(score / 4);
}

namespace {

std::string nodeCountText(std::uint64_t nodes) {
    // Tested in this order, so 10'000 prints in full, 12'345 as "12k" and 25'000'000 as "25M".
    if (nodes > NODES_GIGA_ABOVE) return std::to_string(nodes / 1'000'000'000) + "G";
    if (nodes > NODES_MEGA_ABOVE) return std::to_string(nodes / 1'000'000) + "M";
    if (nodes <= NODES_PLAIN_MAX) return std::to_string(nodes);
    return std::to_string(nodes / 1000) + "k";
}

void appendLineOfPlay(std::string& text, const Board& board, const std::vector<MoveCode>& line) {
    text += " pv";
    for (const MoveCode move : line) {
        text += ' ';
        text += reportedMoveText(board, move);
    }
}

}  // namespace

std::string reportedMoveText(const Board& board, MoveCode move) {
    // Only the low twelve bits decide "(none)" and "(0000)"; the full move goes on to moveToText,
    // which reads its side bits.
    const MoveCode code = move & 0xFFF;
    if (code == 0) return "(none)";
    if (code == PASS_MOVE) return "(0000)";
    return board.moveToText(move);
}

std::string formatInfoLines(const Board& board, std::int32_t depth, std::int32_t alpha, std::int32_t beta) {
    // The +1 keeps the time at least 1 ms whenever the clock has passed startMs.
    const std::int32_t time = static_cast<std::int32_t>(steadyClockMs() - timeBudget.startMs + 1);
    const Searcher& searcher = *board.owner;
    const std::uint64_t count = std::min<std::uint64_t>(searcherPool.pvLineCount, searcher.rootCandidates.size());
    std::string text;
    if (count == 0) return text;

    std::uint64_t nodes = 0;
    // Nodes are counted over every searcher in the pool, not only this board's.
    for (const SearcherPointer& each : searcherPool.searchers) nodes += each->board->nodeCount;
    // The clock runs from the search's start, so time is at least 1 unless the plan was
    // never made; the speed must not divide by zero even then.
    const std::uint64_t speed = nodes / static_cast<std::uint64_t>(std::max(time, 1));

    const std::uint64_t current = searcher.lineIndex;
    for (std::uint64_t i = 0; i < count; ++i) {
        // The lines after the current one still show the previous depth's result.
        const bool fromPreviousDepth = i > current;
        // Depth 1 has no previous depth to show for the lines not yet searched.
        if (fromPreviousDepth && depth == 1) continue;
        const RootCandidate& candidate = searcher.rootCandidates[i];
        const std::int32_t lineDepth = fromPreviousDepth ? depth - 1 : depth;
        const std::int32_t score = fromPreviousDepth ? candidate.previousScore : candidate.score;

        if (!text.empty()) text += "\nMESSAGE ";
        // The depth is followed by the deepest ply this searcher has reached.
        text += "depth " + std::to_string(lineDepth) + "-" + std::to_string(searcher.maxPlyReached);
        if (count != 1) text += " multipv " + std::to_string(i + 1);
        text += " ev " + scoreToText(score);
        // Only the line being searched gets a bound word: its fail-soft score at or above beta is
        // a lower bound, and at or below alpha an upper bound.
        if (i == current) {
            if (score >= beta) {
                text += " lowerbound";
            } else if (score <= alpha) {
                text += " upperbound";
            }
        }
        text += " n " + nodeCountText(nodes);
        text += " n/ms " + std::to_string(speed) + " tm " + std::to_string(time);
        appendLineOfPlay(text, board, candidate.line);
    }
    return text;
}

}  // namespace tarvex
