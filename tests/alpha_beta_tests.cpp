// The alpha-beta search with its leaf values and tactic search, in each rule build: on
// positions with known results (a five to make or to block, wins by fours of known
// length, losses, Renju black's forbidden cells), at the ply limit and with the Board's
// ply stack nearly used up, through the hash table, and under a node limit.
// Diagrams: 'X' black, 'O' white; each is searched with the engine as black and as white.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/board/board.h"
#include "core/board/zobrist.h"
#include "core/hash/hash_table.h"
#include "core/movegen/move_collectors.h"
#include "core/search/alpha_beta.h"
#include "core/search/iterative_deepening.h"
#include "core/search/search_history.h"
#include "core/search/search_limits.h"
#include "core/search/searcher_pool.h"
#include "core/search/tactic_search.h"
#include "core/search/time_budget.h"
#include "tests/board_check.h"
#include "tests/board_diagram.h"

namespace tarvex {
namespace {

using testing::BLACK_SIDES;
using testing::whiteOf;
using testing::boardOfDiagram;
using testing::BoardDiagram;
using testing::checkBoard;

std::uint32_t sideToMoveOf(const Board& board) { return board.ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS; }

std::string lineText(const std::vector<MoveCode>& line) {
    std::string text;
    for (const MoveCode move : line) {
        char word[16];
        std::snprintf(word, sizeof word, "(%u,%u) ", cellX(moveCell(move)), cellY(moveCell(move)));
        text += word;
    }
    return text;
}

std::string blackName(std::uint32_t blackSide) {
    return blackSide == OWN_STONE_BITS ? "engine black" : "engine white";
}

// The diagram (rows from y = 2 on a 15 x 15 board) with 'X' or 'O' to move.
BoardDiagram positionOf(std::initializer_list<const char*> rows, char mover, std::uint32_t blackSide) {
    BoardDiagram diagram = boardOfDiagram(rows, blackSide, 2);
    const std::uint32_t moverBits = mover == 'X' ? blackSide : whiteOf(blackSide);
    diagram.board->ownToMove = moverBits == OWN_STONE_BITS;
    return diagram;
}

// The root moves as a search start collects them, without its pre-filter (which would
// settle some of these positions before the search): the forced replies, or the attack
// moves and then the quiet moves, each cell once.
RootCandidateList rootCandidatesOf(const Board& board) {
    ScoredMove list[2 * MOVE_LIST_CAPACITY];
    ScoredMove* end = list;
    if (board.mustDefend()) {
        end = board.collectForcedMoves(list, list + MOVE_LIST_CAPACITY);
    } else {
        end = board.collectAttackMoves(list, list + MOVE_LIST_CAPACITY);
        end = board.collectQuietMoves(end, end + MOVE_LIST_CAPACITY);
    }
    RootCandidateList candidates;
    std::set<CellIndex> seen;
    for (const ScoredMove* move = list; move != end; ++move) {
        if (seen.insert(moveCell(move->move)).second) appendRootCandidate(candidates, move->move & 0xFFF);
    }
    return candidates;
}

// A quiet middle game: random stones near the centre of a 15 x 15 board, every one
// chosen so that neither side gets a cell where it would make a four or more.
std::unique_ptr<Board> middleGame(std::uint32_t seed, int stones, std::uint32_t blackSide) {
    auto board = std::make_unique<Board>(15, 15);
    board->selectBlackSide(blackSide);
    std::mt19937 random(seed);
    const auto strong = [&](const std::int16_t* counts) {
        int strongCells = 0;
        for (int cellClass = CLASS_FOUR; cellClass <= CLASS_FIVE_MADE; ++cellClass) strongCells += counts[cellClass];
        return strongCells > 0;
    };
    while (static_cast<int>(board->moveCount) < stones) {
        const CellIndex cell = cellIndexOf(4 + random() % 7, 4 + random() % 7);
        if (board->cellAt[cell] != EMPTY_CELL) continue;
        const MoveCode move = cell | sideToMoveOf(*board);
        board->playMove(move);
        if (strong(board->current->ownClassCount) || strong(board->current->opponentClassCount))
            board->retractMove(move);
    }
    return board;
}

struct SearchResult {
    MoveCode move;
    std::int32_t score;
    std::vector<MoveCode> line;
    std::uint64_t nodes;
    std::int32_t finishedDepth;
};

class AlphaBeta : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::prepareBoardTables();
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
        ASSERT_TRUE(hashTable.setSize(std::uint64_t {1} << 22));
        searcherPool.rebuildSearchers(1, 1);
        standalone = SearcherPointer(new Searcher);
    }
    static void TearDownTestSuite() { standalone.reset(); }

    void SetUp() override {
        hashTable.clear();
        searcherPool.stopRequested.exchange(0);
        searchLimits = SearchLimits {};
        standalone->clearHistories();
    }
    void TearDown() override {
        searchLimits = SearchLimits {};
        searcherPool.stopRequested.exchange(0);
    }

    // Iterative deepening with the real search, on this thread, on the lead searcher's
    // copy of `root` within the limits. The copy must end as it began.
    static SearchResult search(const Board& root, const SearchLimits& limits,
                               RootCandidateList candidates = RootCandidateList {}) {
        LeadSearcher& lead = searcherPool.leadSearcher();
        if (lead.board->xBound != root.xBound || lead.board->yBound != root.yBound)
            lead.board = std::make_unique<Board>(root.xBound, root.yBound);
        Board& board = *lead.board;
        board.copyFromRoot(root, &lead);
        lead.clearHistories();
        lead.rootCandidates = candidates.empty() ? rootCandidatesOf(board) : candidates;
        lead.maxPlyReached = 0;
        lead.iterationDepth = 0;
        lead.finishedDepth = 0;
        lead.nodesUntilPoll = LIMIT_CHECK_INTERVAL;
        searchLimits = limits;
        timeBudget = TimeBudget {steadyClockMs(), 1'000'000'000, 1'000'000'000};
        searcherPool.stopRequested.exchange(0);

        const testing::BoardSnapshot before = testing::snapshotOf(board);
        const std::uint64_t nodesBefore = board.nodeCount;
        deepenSearchWith(lead, searchPv);
        EXPECT_TRUE(testing::restoredTo(before, board, {}, false));
        EXPECT_TRUE(checkBoard(board, root.ownToMove ? 0 : SIDE_TO_MOVE_KEY));

        const RootCandidate& best = lead.rootCandidates.front();
        return {best.line.front(), best.score, best.line, board.nodeCount - nodesBefore, lead.finishedDepth};
    }

    // A board searched directly, node by node, owned by a searcher outside the pool (so
    // that no limit is polled).
    static BoardDiagram directPosition(std::initializer_list<const char*> rows, char mover, std::uint32_t blackSide) {
        BoardDiagram diagram = positionOf(rows, mover, blackSide);
        diagram.board->owner = standalone.get();
        return diagram;
    }

    SearchFrame* frameOfPly(std::int32_t ply) { return stack.root() + (ply - 1); }

    static SearcherPointer standalone;
    SearchStack stack;
};

SearcherPointer AlphaBeta::standalone;

// ---- Positions with known results ------------------------------------------------------

enum class Verdict {
    WIN,      // the score is WIN_SCORE less `plies`
    LOSS,     // the score is -(WIN_SCORE less `plies`)
    UNPROVEN  // neither side's win is proven
};

struct Expectation {
    Verdict verdict;
    std::int32_t plies;
    const char* moves;  // the marks of the cells the best move may take; empty: any
    const char* never;  // the marks of cells the best move must not take
};

struct KnownCase {
    const char* name;
    std::initializer_list<const char*> rows;
    char mover;
    Expectation freestyle;
    Expectation standard;
    Expectation renju;

    const Expectation& ofThisBuild() const {
        return BUILD_RULE == RULE_FREESTYLE ? freestyle : BUILD_RULE == RULE_STANDARD ? standard : renju;
    }
};

constexpr Expectation win(std::int32_t plies, const char* moves = "") { return {Verdict::WIN, plies, moves, ""}; }
constexpr Expectation loss(std::int32_t plies, const char* never = "") { return {Verdict::LOSS, plies, "", never}; }
constexpr Expectation unproven(const char* moves = "", const char* never = "") {
    return {Verdict::UNPROVEN, 0, moves, never};
}

const KnownCase KNOWN_CASES[] = {
    {"black makes five",
     {"...............",
      "...............",
      "..OXXXXf.......",
      "...............",
      "....O...O......",
      "...........O..."},
     'X', win(1, "f"), win(1, "f"), win(1, "f")},
    {"white makes five",
     {"...............",
      "..X..X.........",
      "..XOOOOf.......",
      "....X..........",
      "...........X...",
      ".......X......."},
     'O', win(1, "f"), win(1, "f"), win(1, "f")},
    {"black blocks white's five",
     {"...............",
      "..X............",
      "..XOOOOb.......",
      "..........X....",
      "...............",
      ".....X........."},
     'X', unproven("b"), unproven("b"), unproven("b")},
    {"white blocks black's five",
     {"...............",
      "...............",
      "..OXXXXb.......",
      "...............",
      "....O...O......",
      "..............."},
     'O', unproven("b"), unproven("b"), unproven("b")},
    // A six is a five only in free-style, and for white in Renju.
    {"black's six",
     {"...............",
      "...............",
      ".OXXXXsX.......",
      "...............",
      "....O...O......",
      "...........O..."},
     'X', win(1, "s"), unproven("", "s"), unproven("", "s")},
    // Black's four at (7,6) leaves the block at (6,6), and then (7,7) is a four-three;
    // or first the four at (7,7), then the four-three at (7,6). Seven plies to the five.
    {"black wins by fours in seven plies",
     {"...............",
      "...............",
      "........O......",
      ".......X.......",
      ".......aXXXO...",
      "...OXXXb.......",
      "...............",
      "...............",
      "...............",
      "...........O..."},
     'X', win(7, "ab"), win(7, "ab"), win(7, "ab")},
    // A four at (7,6) whose block is (6,7); then the four at (7,8) or (7,7), and the
    // other of the two is a four-three. Nine plies to the five.
    {"black wins by fours in nine plies",
     {"...........O...",
      "..........X....",
      ".........X.....",
      ".....XO.X......",
      "......X........",
      "...............",
      "........XXXO...",
      "........OO....."},
     'X', win(9), win(9), win(9)},
    // White's straight four: black loses whatever it plays.
    {"black facing a straight four",
     {"...............",
      "..X............",
      "...OOOO........",
      "..........X....",
      "......X........",
      "..............."},
     'X', loss(2), loss(2), loss(2)},
    // White's four and open three: black blocks the four, white makes a straight four.
    {"black facing a four and a three",
     {"...............",
      "...............",
      "..XOOOO........",
      "...............",
      ".........O.....",
      ".........O.....",
      "....X....O.....",
      "...............",
      "............X.."},
     'X', loss(4), loss(4), loss(4)},
    // Two closed threes of black cross at f: two fours at once, which Renju forbids.
    {"black's double four",
     {".....O.........",
      ".....X.........",
      "....OXO........",
      "....OX.........",
      ".OXXXf.........",
      ".......O.......",
      "...........O..."},
     'X', win(3, "f"), win(3, "f"), unproven("", "f")},
    // White's four can only be blocked at black's double-four cell f.
    {"black's only block is its double four",
     {".....O.........",
      ".....X.........",
      "....OXO........",
      "....OX.........",
      ".OXXXf.........",
      "......O........",
      ".......O.......",
      "........O......",
      ".........O.....",
      "..........X...."},
     'X', win(3, "f"), win(3, "f"), loss(2, "f")},
};

::testing::AssertionResult meets(const Expectation& expected, const BoardDiagram& diagram, const SearchResult& result) {
    const auto failure = [&] {
        return ::testing::AssertionFailure() << "score " << result.score << ", line " << lineText(result.line);
    };
    switch (expected.verdict) {
        case Verdict::WIN:
            if (result.score != WIN_SCORE - expected.plies) return failure() << ", wanted a win in " << expected.plies;
            break;
        case Verdict::LOSS:
            if (result.score != -(WIN_SCORE - expected.plies))
                return failure() << ", wanted a loss in " << expected.plies;
            break;
        case Verdict::UNPROVEN:
            if (std::abs(result.score) >= PROVEN_SCORE) return failure() << ", wanted no proven result";
            break;
    }
    const CellIndex cell = moveCell(result.move);
    if (*expected.moves != '\0') {
        bool allowed = false;
        for (const char* mark = expected.moves; *mark != '\0'; ++mark) allowed |= diagram.cell(*mark) == cell;
        if (!allowed) return failure() << ", wanted a move on one of " << expected.moves;
    }
    for (const char* mark = expected.never; *mark != '\0'; ++mark) {
        if (diagram.cell(*mark) == cell) return failure() << ", played the cell " << *mark;
    }
    if ((result.move & MOVE_SIDE_MASK) != sideToMoveOf(*diagram.board)) return failure() << ", not the mover's stone";
    return ::testing::AssertionSuccess();
}

TEST_F(AlphaBeta, PositionsWithKnownResults) {
    for (const KnownCase& known : KNOWN_CASES) {
        for (const std::uint32_t blackSide : BLACK_SIDES) {
            SCOPED_TRACE(std::string(known.name) + ", " + blackName(blackSide));
            const BoardDiagram diagram = positionOf(known.rows, known.mover, blackSide);
            SearchLimits limits;
            limits.depthLimit = 6;
            limits.nodeLimit = 200'000;
            const SearchResult result = search(*diagram.board, limits);
            EXPECT_TRUE(meets(known.ofThisBuild(), diagram, result));
            EXPECT_LT(result.nodes, limits.nodeLimit);
        }
    }
}

// Renju: a forbidden cell is never searched, not even when it is the root's own move
// (the hash move of the root, which the selector hands out unchecked).
TEST_F(AlphaBeta, RenjuBlackNeverPlaysAForbiddenCell) {
    if constexpr (BUILD_RULE != RULE_RENJU) GTEST_SKIP() << "Renju only";
    const KnownCase& doubleFour = KNOWN_CASES[9];
    ASSERT_STREQ(doubleFour.name, "black's double four");
    for (const std::uint32_t blackSide : BLACK_SIDES) {
        SCOPED_TRACE(blackName(blackSide));
        const BoardDiagram diagram = positionOf(doubleFour.rows, 'X', blackSide);
        const MoveCode forbidden = diagram.cell('f') | blackSide;
        ASSERT_EQ(diagram.board->cellClasses[diagram.cell('f')] >> (blackSide == OWN_STONE_BITS ? 0 : 8) & 0xFF,
                  CLASS_FORBIDDEN);
        SearchLimits limits;
        limits.depthLimit = 4;

        RootCandidateList withForbidden;
        appendRootCandidate(withForbidden, forbidden);
        for (const RootCandidate& candidate : rootCandidatesOf(*diagram.board)) withForbidden.push_back(candidate);
        const SearchResult result = search(*diagram.board, limits, withForbidden);
        EXPECT_TRUE(meets(unproven("", "f"), diagram, result));

        // With nothing else to play the root has no move: a draw, and no score given.
        RootCandidateList onlyForbidden;
        appendRootCandidate(onlyForbidden, forbidden);
        const SearchResult alone = search(*diagram.board, limits, onlyForbidden);
        EXPECT_EQ(alone.score, -SCORE_LIMIT);
        EXPECT_EQ(alone.nodes, 0u);
    }
}

// The root searches only its candidates: a five outside them is not found. A move that
// fails low after the first keeps its value but loses its score and its line.
TEST_F(AlphaBeta, TheRootSearchesOnlyItsCandidates) {
    const KnownCase& five = KNOWN_CASES[0];
    const KnownCase& fours = KNOWN_CASES[5];
    ASSERT_STREQ(fours.name, "black wins by fours in seven plies");
    for (const std::uint32_t blackSide : BLACK_SIDES) {
        SCOPED_TRACE(blackName(blackSide));
        const BoardDiagram fiveDiagram = positionOf(five.rows, 'X', blackSide);
        const CellIndex fivePoint = fiveDiagram.cell('f');
        RootCandidateList withoutFive;
        for (const RootCandidate& candidate : rootCandidatesOf(*fiveDiagram.board)) {
            if (moveCell(candidate.line.front()) != fivePoint) withoutFive.push_back(candidate);
        }
        SearchLimits limits;
        limits.depthLimit = 3;
        EXPECT_LT(search(*fiveDiagram.board, limits, withoutFive).score, PROVEN_SCORE);

        // The winning four first, then two quiet moves.
        const BoardDiagram foursDiagram = positionOf(fours.rows, 'X', blackSide);
        const RootCandidateList all = rootCandidatesOf(*foursDiagram.board);
        RootCandidateList winFirst;
        appendRootCandidate(winFirst, foursDiagram.cell('a') | blackSide);
        winFirst.push_back(all[all.size() - 2]);
        winFirst.push_back(all.back());
        limits.depthLimit = 1;
        EXPECT_EQ(search(*foursDiagram.board, limits, winFirst).score, WIN_SCORE - 7);
        const RootCandidateList& searched = searcherPool.leadSearcher().rootCandidates;
        ASSERT_EQ(searched.size(), 3u);
        for (std::size_t i = 1; i < searched.size(); ++i) {
            EXPECT_EQ(searched[i].score, -SCORE_LIMIT);
            EXPECT_GT(searched[i].lastValue, -SCORE_LIMIT);
            EXPECT_LT(searched[i].lastValue, WIN_SCORE - 7);
            EXPECT_EQ(searched[i].line.size(), 1u);
        }
    }
}

// ---- Limits ---------------------------------------------------------------------------

// One searcher searches deterministically: the same moves, score and node count on every
// run from an empty hash table.
TEST_F(AlphaBeta, ANodeLimitGivesTheSameSearchEveryTime) {
    for (const std::uint32_t blackSide : BLACK_SIDES) {
        SCOPED_TRACE(blackName(blackSide));
        const std::unique_ptr<Board> root = middleGame(18, 12, blackSide);
        SearchLimits limits;
        limits.nodeLimit = 30'000;
        std::vector<SearchResult> runs;
        for (int run = 0; run < 3; ++run) {
            hashTable.clear();
            runs.push_back(search(*root, limits));
            EXPECT_EQ(searcherPool.stopRequested.load(), 1);
        }
        const SearchResult& first = runs.front();
        EXPECT_GE(first.finishedDepth, 2);
        // The limit is polled every nodeLimit / 1024 nodes of the alpha-beta search; the
        // tactic searches and threat outcomes in between count their nodes unpolled.
        EXPECT_GE(first.nodes + root->moveCount, limits.nodeLimit);
        EXPECT_LE(first.nodes + root->moveCount, limits.nodeLimit + LIMIT_CHECK_INTERVAL);
        EXPECT_LT(std::abs(first.score), PROVEN_SCORE);
        for (const SearchResult& run : runs) {
            EXPECT_EQ(run.move, first.move);
            EXPECT_EQ(run.score, first.score);
            EXPECT_EQ(run.nodes, first.nodes);
            EXPECT_EQ(run.line, first.line);
        }

        // A depth limit ends the search after that depth, unstopped.
        hashTable.clear();
        SearchLimits depthLimited;
        depthLimited.depthLimit = 5;
        EXPECT_EQ(search(*root, depthLimited).finishedDepth, 5);
        EXPECT_EQ(searcherPool.stopRequested.load(), 0);
    }
}

// ---- The ply limit and the ply stack ---------------------------------------------------

// At PLY_LIMIT a node is not searched: it is judged by the position after the move that
// led to it, which is still pending when the node begins. The state above the Board's
// top is left from another move first, so that a node reading it before applying the
// move would judge the wrong position.
TEST_F(AlphaBeta, AtThePlyLimitTheMoveLeadingThereIsApplied) {
    const struct {
        const char* name;
        bool moveMakesAFour;
    } cases[] = {{"quiet move", false}, {"move making a four", true}};
    for (const auto& c : cases) {
        for (const std::uint32_t blackSide : BLACK_SIDES) {
            SCOPED_TRACE(std::string(c.name) + ", " + blackName(blackSide));
            BoardDiagram diagram = directPosition(
                {"...............", "...OXXX.m......", "....O.O.O......", ".........q.....", "...............", ".O.......O.."},
                'X', blackSide);
            Board& board = *diagram.board;
            const MoveCode move = (c.moveMakesAFour ? diagram.cell('m') : diagram.cell('q')) | blackSide;
            const MoveCode other = (c.moveMakesAFour ? diagram.cell('q') : diagram.cell('m')) | blackSide;
            const auto judge = [&](MoveCode played, bool& mustDefend, std::int32_t& staticScore) {
                board.playMove(played);
                mustDefend = board.mustDefend();
                staticScore = board.staticScore();
                board.retractMove(played);
            };
            bool mustDefend = false;
            std::int32_t staticScore = 0;
            judge(move, mustDefend, staticScore);
            bool otherMustDefend = false;
            std::int32_t otherStaticScore = 0;
            judge(other, otherMustDefend, otherStaticScore);
            ASSERT_EQ(mustDefend, c.moveMakesAFour);
            ASSERT_NE(otherMustDefend, mustDefend);
            ASSERT_NE(otherStaticScore, staticScore);

            for (int function = 0; function < 4; ++function) {
                board.playMove(other);
                board.retractMove(other);
                board.pushPendingMove(move);
                SearchFrame* frame = frameOfPly(PLY_LIMIT);
                MoveCode line[4] = {1, 1, 1, 1};
                frame->principalLine = line;
                std::int32_t value = 0;
                std::int32_t expected = mustDefend ? 0 : staticScore;
                switch (function) {
                    case 0: value = searchNonPv(board, frame, -100, -99, 5, 0); break;
                    case 1: value = searchPv(board, frame, -100, 100, 5); break;
                    case 2:
                        value = leafValueNonPv(board, frame, 100, 0);
                        expected = staticScore;
                        break;
                    default:
                        value = leafValuePv(board, frame, 100, 0);
                        expected = staticScore;
                        break;
                }
                EXPECT_EQ(value, expected) << "function " << function;
                board.retractMove(move);
                EXPECT_TRUE(checkBoard(board));
            }
        }
    }
}

TEST_F(AlphaBeta, ATacticNodeAtThePlyLimitIsADraw) {
    BoardDiagram diagram = directPosition({"...............", "....XXX.m......", "....O.O.O......"}, 'X', OWN_STONE_BITS);
    Board& board = *diagram.board;
    const MoveCode move = diagram.cell('m') | OWN_STONE_BITS;
    board.pushPendingMove(move);
    MoveCode line[4] = {1, 1, 1, 1};
    SearchFrame* frame = frameOfPly(PLY_LIMIT);
    frame->principalLine = line;
    EXPECT_EQ(tacticSearchNonPv(board, frame, -100, -99, 0), 0);
    EXPECT_EQ(tacticSearchPv(board, frame, -100, 100, 0), 0);
    EXPECT_EQ(line[0], 0u);
    board.retractMove(move);
    EXPECT_TRUE(checkBoard(board));
}

// Deep in a long game the Board's ply stack can run out before PLY_LIMIT (null moves
// take states without filling cells). Without a state left for a child a node is judged
// as it stands; with a few left a search uses them and no more.
TEST_F(AlphaBeta, NoPlyStateLeftEndsTheSearch) {
    for (const std::uint32_t blackSide : BLACK_SIDES) {
        SCOPED_TRACE(blackName(blackSide));
        BoardDiagram diagram = directPosition(
            {"...............", "....XX.........", "....OXO.X......", "......XO.......", ".....O.........", "..........O.."}, 'X',
            blackSide);
        Board& board = *diagram.board;
        int nullMoves = 0;
        while (board.hasFreePlyState()) {
            board.pushNullMove();
            ++nullMoves;
        }
        const std::int32_t expected = board.mustDefend() ? 0 : board.staticScore();
        const std::uint64_t nodes = board.nodeCount;
        SearchFrame* frame = frameOfPly(5);
        EXPECT_EQ(searchNonPv(board, frame, -50, -49, 6, 0), expected);
        EXPECT_EQ(searchPv(board, frame, -50, 50, 6), expected);
        EXPECT_EQ(tacticSearchNonPv(board, frame, -50, -49, 0), leafValueNonPv(board, frame, -49, 0));
        EXPECT_EQ(board.nodeCount, nodes);

        // Three states left.
        for (int i = 0; i < 3; ++i) {
            board.popNullMove();
            --nullMoves;
        }
        hashTable.clear();
        const PlyState* top = board.current;
        for (const std::int32_t depth : {1, 3, 6}) {
            searchNonPv(board, frame, -50, -49, depth, 0);
            MoveCode line[PLY_LIMIT + 1] = {};
            frame->principalLine = line;
            searchPv(board, frame, -50, 50, depth);
            EXPECT_EQ(board.current, top);
        }
        while (nullMoves-- > 0) board.popNullMove();
        EXPECT_TRUE(checkBoard(board));
    }
}

// ---- Single nodes --------------------------------------------------------------------

TEST_F(AlphaBeta, NoWinSoonerOrLossLaterThanNow) {
    BoardDiagram diagram = directPosition({"...............", "....XX.........", "....O.O........"}, 'X', OWN_STONE_BITS);
    Board& board = *diagram.board;
    const std::uint64_t nodes = board.nodeCount;
    const std::int32_t ply = 9;
    EXPECT_EQ(searchNonPv(board, frameOfPly(ply), WIN_SCORE - ply, WIN_SCORE - ply + 1, 4, 0), WIN_SCORE - ply);
    EXPECT_EQ(searchNonPv(board, frameOfPly(ply), -SCORE_LIMIT, ply - SCORE_LIMIT, 4, 0), ply - SCORE_LIMIT);
    EXPECT_EQ(board.nodeCount, nodes);
}

// An upper bound below beta from a deep enough entry, with a move, ends a null-window
// node before the move that led to it is applied, and counts against that move.
TEST_F(AlphaBeta, AHashBoundEndsANodeAndPenalisesThePreviousMove) {
    BoardDiagram diagram =
        directPosition({"...............", "....XX.........", "....O.O..p.....", "......a........"}, 'O', OWN_STONE_BITS);
    Board& board = *diagram.board;
    const MoveCode previous = diagram.cell('p') | OPPONENT_STONE_BITS;
    board.pushPendingMove(previous);
    const std::int32_t ply = 6;
    const std::int32_t depth = 3;
    SearchFrame* frame = frameOfPly(ply);
    frame[-1].currentMove = previous;
    frame[-2].pairHistoryRow = standalone->pairHistory[0x400 + diagram.cell('a')];

    bool found = false;
    HashEntry* entry = hashTable.findSlot(board.current->key, found);
    *entry = HashEntry {diagram.cell('a') | OWN_STONE_BITS, static_cast<std::uint32_t>(board.current->key >> 32), -40, 0,
                        hashTable.generation, BOUND_UPPER, encodeHashDepth(depth)};
    EXPECT_EQ(searchNonPv(board, frame, 20, 21, depth, 0), -40);
    EXPECT_EQ(board.current->pendingMove, previous);
    // One gravity step of -(depth + 1) squared from 0.
    EXPECT_EQ(frame[-2].pairHistoryRow[historyIndex(previous)], -32 * (depth + 1) * (depth + 1));
    board.retractMove(previous);
    EXPECT_TRUE(checkBoard(board));
}

TEST_F(AlphaBeta, LeafValuesAndTheirHashEntries) {
    BoardDiagram diagram = directPosition({"...............", "....XX.........", "....O.O........"}, 'X', OWN_STONE_BITS);
    Board& board = *diagram.board;
    const std::int32_t staticScore = board.staticScore();
    const std::uint64_t key = board.current->key;
    const auto entryOf = [&] {
        bool found = false;
        const HashEntry* entry = hashTable.findSlot(key, found);
        EXPECT_TRUE(found);
        return *entry;
    };

    // Below beta: an upper bound at the depth given, 0 and below in the tactic search.
    for (const std::int32_t depth : {0, -1, -2}) {
        hashTable.clear();
        EXPECT_EQ(leafValueNonPv(board, frameOfPly(4), staticScore + 1, depth), staticScore);
        const HashEntry entry = entryOf();
        EXPECT_EQ(entry.bound, BOUND_UPPER);
        EXPECT_EQ(entry.storedDepth(), depth);
        EXPECT_EQ(entry.value, staticScore);
        EXPECT_EQ(entry.staticScore, staticScore);
    }
    // The stored bound answers the next probe without a static score.
    EXPECT_EQ(leafValueNonPv(board, frameOfPly(4), staticScore + 1, -3), staticScore);

    // After a null move a leaf without an entry scores PASS_TEMPO less the static score
    // before the pass, and a lower bound of it is stored at the shallowest depth.
    hashTable.clear();
    SearchFrame* frame = frameOfPly(5);
    frame[-1].currentMove = PASS_MOVE;
    frame[-1].staticScore = 100;
    board.pushNullMove();
    const std::uint64_t passedKey = board.current->key;
    EXPECT_EQ(leafValueNonPv(board, frame, 0, 0), 352 - 100);
    board.popNullMove();
    bool found = false;
    const HashEntry* entry = hashTable.findSlot(passedKey, found);
    ASSERT_TRUE(found);
    EXPECT_EQ(entry->bound, BOUND_LOWER);
    EXPECT_EQ(entry->depth, 0);
    EXPECT_EQ(entry->value, 352 - 100);
    EXPECT_TRUE(checkBoard(board));
}

// A tactic node whose side to move has no forced reply has lost: white movers and the
// free-style and standard builds have no fallback list. Renju black falls back on the
// cells near the stones.
TEST_F(AlphaBeta, ATacticNodeWithoutForcedRepliesIsLost) {
    for (const std::uint32_t blackSide : BLACK_SIDES) {
        for (const char mover : {'X', 'O'}) {
            SCOPED_TRACE(blackName(blackSide) + ", " + mover + " to move");
            hashTable.clear();
            BoardDiagram diagram =
                directPosition({"...............", "....XX.........", "....O.O........", ".......X......"}, mover, blackSide);
            Board& board = *diagram.board;
            const std::int32_t ply = 7;
            const std::int32_t value = tacticSearchNonPv(board, frameOfPly(ply), -100, -99, 0);
            if (BUILD_RULE == RULE_RENJU && mover == 'X') {
                EXPECT_GT(value, ply - SCORE_LIMIT);
            } else {
                EXPECT_EQ(value, ply - SCORE_LIMIT);
            }
            EXPECT_TRUE(checkBoard(board));
        }
    }
}

// The tactic search follows a block only when the block is itself a four.
TEST_F(AlphaBeta, ATacticLineGoesOnThroughCounterFours) {
    const struct {
        const char* name;
        std::initializer_list<const char*> rows;
        std::size_t shortestLine;
    } cases[] = {
        {"a plain block", {"...............", "...............", "..OXXXXb.......", "...............", "....O.O........"}, 1},
        {"a block making a four",
         {"...............", ".......X.......", ".......O.......", ".......O.......", ".......O.......",
          "..OXXXXb.......", "........O......"},
         2},
    };
    for (const auto& c : cases) {
        for (const std::uint32_t blackSide : BLACK_SIDES) {
            SCOPED_TRACE(std::string(c.name) + ", " + blackName(blackSide));
            BoardDiagram diagram = directPosition(c.rows, 'O', blackSide);
            Board& board = *diagram.board;
            MoveCode line[PLY_LIMIT + 1] = {};
            SearchFrame* frame = frameOfPly(2);
            frame->principalLine = line;
            tacticSearchPv(board, frame, -SCORE_LIMIT, SCORE_LIMIT, 0);
            EXPECT_EQ(moveCell(line[0]), diagram.cell('b'));
            std::size_t length = 0;
            while (line[length] != 0) ++length;
            EXPECT_GE(length, c.shortestLine);
            EXPECT_TRUE(checkBoard(board));
        }
    }
}

}  // namespace
}  // namespace tarvex
