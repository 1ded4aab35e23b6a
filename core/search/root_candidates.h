// The moves the engine may play from the root position, each with its scores and its
// line of play, kept in search order (best first after every root search).
#pragma once

#include <cstdint>
#include <vector>

#include "core/board/board.h"
#include "core/search/score.h"

namespace tarvex {

class PositionDatabase;

struct RootCandidate {
    std::int32_t score = -SCORE_LIMIT;          // from the root side's view; -SCORE_LIMIT: not scored
    std::int32_t previousScore = -SCORE_LIMIT;  // the score when the current iteration began
    std::int32_t lastValue = -SCORE_LIMIT;      // what its last root search returned, failed low or not
    std::uint8_t duplicate = 0;                 // repeats a position an earlier candidate reaches
    std::vector<MoveCode> line;                 // the root move, then the principal line below it
};

using RootCandidateList = std::vector<RootCandidate>;

// A candidate for `move` with no score yet and the line {move}.
RootCandidate& appendRootCandidate(RootCandidateList& list, MoveCode move);

// The first candidate in [first, last) whose root move equals `move` in cell and side
// (the low 12 bits), or `last`.
RootCandidateList::iterator findRootCandidate(RootCandidateList::iterator first, RootCandidateList::iterator last,
                                              MoveCode move);

// Root order: the higher score first, then the higher previous score.
inline bool goesBefore(const RootCandidate& a, const RootCandidate& b) {
    return a.score != b.score ? a.score > b.score : a.previousScore > b.previousScore;
}

// Sorts [first, last) into root order; candidates equal in both scores keep their order.
void sortRootCandidates(RootCandidateList::iterator first, RootCandidateList::iterator last);

inline bool isDuplicateCandidate(const RootCandidate& candidate) { return candidate.duplicate != 0; }
inline bool scoresBelowBest(std::int32_t best, const RootCandidate& candidate) { return candidate.score < best; }

// Before a search in which nothing is forced at the root: scores each candidate by the
// threat outcome after it, marks those that reach a position an earlier candidate
// reaches (mirror images included) and, unless every move loses, keeps only the best
// scored distinct candidates. What `learned` knows of a position after a move (none
// when learning is off) bounds that move's score. The Board ends as it began but for
// its node count.
void prefilterRootCandidates(Board& board, RootCandidateList& list, const PositionDatabase* learned);

}  // namespace tarvex
