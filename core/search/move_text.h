// The words the engine reports its search in: move text (Board::moveToText, declared
// with the Board), score text, and the search-info lines of depth, score, nodes, speed,
// time and line of play. They only build text; the search's reporter sends it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "core/board/board.h"

namespace tarvex {

// A coordinate of 31 marks no cell: the null move PASS_MOVE has it in both.
constexpr std::uint32_t NO_COORDINATE = 31;
// At most four characters of move text and the terminating NUL.
constexpr std::uint32_t MOVE_TEXT_CAPACITY = 5;

// The text Board::moveToText returns, rewritten by every call under moveTextMutex.
extern char moveTextBuffer[MOVE_TEXT_CAPACITY];
extern std::mutex moveTextMutex;

// Node counts above these are written in thousands of millions ("G") or in millions
// ("M"); those up to NODES_PLAIN_MAX in full, the rest in thousands ("k").
constexpr std::uint64_t NODES_GIGA_ABOVE = 10'000'000'000;
constexpr std::uint64_t NODES_MEGA_ABOVE = 10'000'000;
constexpr std::uint64_t NODES_PLAIN_MAX = 10'000;

// A move as the reports write it: "(none)" for the empty move 0, "(0000)" for
// PASS_MOVE, else Board::moveToText.
std::string reportedMoveText(const Board& board, MoveCode move);

// A search score: proven results as "+M" or "-M" and the plies to the end, other
// scores divided by 4.
std::string scoreToText(std::int32_t score);

// The search-info text of the searcher owning `board` (Board::owner): one line per best
// line, every line after the first preceded by a line feed and "MESSAGE ", so that the
// caller writes "MESSAGE " and the text as one output. `depth` is that of the line being
// searched; the bound word of that line compares its score with alpha and beta. Empty
// when there are no root candidates or no best lines.
std::string formatInfoLines(const Board& board, std::int32_t depth, std::int32_t alpha, std::int32_t beta);

}  // namespace tarvex
