// The search stack: one SearchFrame per ply of the current search line, shared by the
// alpha-beta and tactic searches, the move selector and the history updates. A node
// works in its own frame, reads the frames up to seven plies back and prepares the
// frames up to two plies ahead (four at the root).
#pragma once

#include <cstdint>

#include "core/board/board.h"

namespace tarvex {

// A node at this ply or deeper is not searched.
constexpr std::int32_t PLY_LIMIT = 200;

struct SearchFrame {
    std::int32_t ply;           // distance from the root plus 1; 0 in the frames before the root
    std::int32_t staticScore;   // static score, the hash entry's, or NO_SCORE when defending
    std::int32_t historyScore;  // of the last late-move-reduced move searched here
    std::int32_t moveCount;     // moves searched so far at this node
    MoveCode currentMove;       // move being searched; PASS_MOVE during the null move
    MoveCode excludedMove;      // left out by a singular test; 0 normally
    MoveCode killerMove;        // last move that caused a cutoff at this ply
    MoveCode* principalLine;    // 0-terminated line below this node, in the parent's buffer
    std::int16_t* pairHistoryRow;  // PairHistory row of currentMove; null without a stone move
};

// Zeroed frames before the root: the history updates reach six plies behind the previous
// frame, so a root node reads seven frames back.
constexpr std::int32_t FRAMES_BEFORE_ROOT = 7;
// The root and the frames after it: those of the plies up to PLY_LIMIT, and beyond them
// room for what a node at PLY_LIMIT still writes ahead before it returns.
constexpr std::int32_t FRAMES_FROM_ROOT = PLY_LIMIT + 3;

// Owned by iterative deepening for one search.
struct SearchStack {
    SearchFrame frames[FRAMES_BEFORE_ROOT + FRAMES_FROM_ROOT];

    // Every field zero but the plies 1 to PLY_LIMIT from the root on.
    SearchStack() : frames {} {
        for (std::int32_t ply = 1; ply <= PLY_LIMIT; ++ply) frames[FRAMES_BEFORE_ROOT + ply - 1].ply = ply;
    }

    SearchFrame* root() { return frames + FRAMES_BEFORE_ROOT; }
};

// The root is the node whose previous frame lies before the root.
inline bool isRootFrame(const SearchFrame* frame) { return frame[-1].ply == 0; }

}  // namespace tarvex
