// Starting a search: the root candidates as the collectors, the block list, the allowed
// moves, the fallback and the pre-filter make them, and what SearcherPool::beginSearch
// hands the lead searcher. Positions are played in turn from the first mover, who plays
// black, so that the move list alternates like a game's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/board/board.h"
#include "core/board/combination_table.h"
#include "core/hash/hash_table.h"
#include "core/search/search_history.h"
#include "core/search/search_limits.h"
#include "core/search/search_reporter.h"
#include "core/search/search_start.h"
#include "core/search/searcher_pool.h"
#include "core/search/time_budget.h"
#include "frontend/front_end.h"

namespace tarvex {
namespace {

constexpr MoveCode own(std::uint32_t x, std::uint32_t y) { return cellIndexOf(x, y) | OWN_STONE_BITS; }
constexpr MoveCode opp(std::uint32_t x, std::uint32_t y) { return cellIndexOf(x, y) | OPPONENT_STONE_BITS; }

std::unique_ptr<Board> boardOf(std::vector<MoveCode> moves, std::uint32_t xBound = 15, std::uint32_t yBound = 15) {
    auto board = std::make_unique<Board>(xBound, yBound);
    if (!moves.empty()) board->selectBlackSide(moves.front() & MOVE_SIDE_MASK);
    for (const MoveCode move : moves) board->playMove(move);
    return board;
}

std::vector<MoveCode> rootMoves(const RootCandidateList& list) {
    std::vector<MoveCode> moves;
    for (const RootCandidate& candidate : list) moves.push_back(candidate.line.front());
    return moves;
}

// The root list of `board` searched from itself.
std::vector<MoveCode> rootMovesOf(Board& board, const SearchLimits& limits = {}) {
    return rootMoves(collectRootCandidates(board, board, limits, nullptr));
}

// The free cells of the candidate area as moves of the side to move, x then y ascending.
std::vector<MoveCode> areaMoves(const Board& board) {
    std::vector<MoveCode> moves;
    const std::uint32_t side = board.ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS;
    for (std::uint32_t x = 0; x < board.xBound; ++x) {
        for (std::uint32_t y = 0; y < board.yBound; ++y) {
            if (isCandidate(board.current->candidateRows, x, y) && board.cellAt[cellIndexOf(x, y)] == 0) {
                moves.push_back(cellIndexOf(x, y) | side);
            }
        }
    }
    return moves;
}

class RootCandidateCollection : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fillCombinationTable(); }
};

TEST_F(RootCandidateCollection, TheEmptyBoardGivesItsCentre) {
    const struct {
        std::uint32_t xBound;
        std::uint32_t yBound;
        std::uint32_t blackSide;
        MoveCode centre;
    } cases[] = {
        {15, 15, OWN_STONE_BITS, own(7, 7)},
        {20, 20, OWN_STONE_BITS, own(10, 10)},
        {15, 10, OWN_STONE_BITS, own(7, 5)},
        {15, 15, OPPONENT_STONE_BITS, own(7, 7)},  // the engine to move as white
    };
    for (const auto& c : cases) {
        Board board(c.xBound, c.yBound);
        board.selectBlackSide(c.blackSide);
        ASSERT_EQ(board.ownToMove, 1);
        EXPECT_EQ(rootMovesOf(board), std::vector<MoveCode> {c.centre}) << c.xBound << "x" << c.yBound;
    }
}

TEST_F(RootCandidateCollection, AFiveOnTheBoardLeavesNothingToPlay) {
    // The opponent's five stands on row 7; the engine is to move.
    const auto board = boardOf({opp(3, 7), own(3, 8), opp(4, 7), own(4, 8), opp(5, 7), own(5, 8), opp(6, 7),
                                own(9, 9), opp(7, 7)});
    ASSERT_EQ(board->ownToMove, 1);
    EXPECT_TRUE(rootMovesOf(*board).empty());

    // With a blocked cell the free cells near the stones are offered all the same.
    SearchLimits limits;
    limits.blockedCells = {cellIndexOf(0, 0)};
    const std::vector<MoveCode> offered = rootMovesOf(*board, limits);
    EXPECT_FALSE(offered.empty());
    const std::vector<MoveCode> area = areaMoves(*board);
    for (const MoveCode move : offered) EXPECT_NE(std::find(area.begin(), area.end(), move), area.end());
}

// The opponent threatens five at (7, 7), which the engine must block.
std::unique_ptr<Board> fiveToBlock() {
    return boardOf({opp(3, 7), own(2, 7), opp(4, 7), own(10, 3), opp(5, 7), own(10, 11), opp(6, 7)});
}

TEST_F(RootCandidateCollection, BlockedMovesAreNotOffered) {
    const auto board = fiveToBlock();
    ASSERT_EQ(rootMovesOf(*board), std::vector<MoveCode> {own(7, 7)});

    // With the only block blocked, every other free cell near the stones is offered, in
    // area order; all of them lose, so the pre-filter keeps them all.
    SearchLimits limits;
    limits.blockedCells = {cellIndexOf(7, 7)};
    std::vector<MoveCode> expected = areaMoves(*board);
    std::erase(expected, own(7, 7));
    EXPECT_EQ(rootMovesOf(*board, limits), expected);

    // Blocking some of those too leaves them out of the fallback as well.
    limits.blockedCells = {cellIndexOf(7, 7), moveCell(expected[0]), moveCell(expected[3])};
    std::vector<MoveCode> fewer = expected;
    fewer.erase(fewer.begin() + 3);
    fewer.erase(fewer.begin());
    EXPECT_EQ(rootMovesOf(*board, limits), fewer);

    // All of them blocked: nothing is left.
    limits.blockedCells.clear();
    for (const MoveCode move : areaMoves(*board)) limits.blockedCells.push_back(moveCell(move));
    EXPECT_TRUE(rootMovesOf(*board, limits).empty());
}

TEST_F(RootCandidateCollection, TheFallbackNeverOffersBlackAForbiddenCell) {
    // The engine plays black with two open twos crossing at (7, 7): a double three there,
    // which Renju forbids black and the other rules make an attack.
    const auto board = boardOf({own(5, 7), opp(0, 0), own(6, 7), opp(14, 0), own(7, 5), opp(0, 14), own(7, 6),
                                opp(14, 14)});
    ASSERT_EQ(board->ownToMove, 1);
    SearchLimits limits;
    for (const MoveCode move : areaMoves(*board)) {
        if (move != own(7, 7)) limits.blockedCells.push_back(moveCell(move));
    }
    const std::vector<MoveCode> expected =
        BUILD_RULE == RULE_RENJU ? std::vector<MoveCode> {} : std::vector<MoveCode> {own(7, 7)};
    EXPECT_EQ(rootMovesOf(*board, limits), expected);
}

TEST_F(RootCandidateCollection, AllowedMovesMustMatchCellAndSide) {
    const auto board = boardOf({opp(7, 7)});
    const struct {
        const char* name;
        std::vector<MoveCode> allowed;
        std::vector<CellIndex> blocked;
        std::vector<MoveCode> offered;
    } cases[] = {
        {"the engine's stone", {own(8, 8)}, {}, {own(8, 8)}},
        {"the opponent's stone bits", {opp(8, 8)}, {}, {}},
        {"extra bits above the move code", {own(8, 8) | 1u << 31}, {}, {own(8, 8)}},
        {"a cell no collector offers", {own(0, 0)}, {}, {}},
        {"blocked as well", {own(8, 8), own(9, 9)}, {cellIndexOf(8, 8)}, {own(9, 9)}},
    };
    for (const auto& c : cases) {
        SearchLimits limits;
        limits.allowedMoves = c.allowed;
        limits.blockedCells = c.blocked;
        EXPECT_EQ(rootMovesOf(*board, limits), c.offered) << c.name;
    }
}

TEST_F(RootCandidateCollection, AForcedRootKeepsEveryCollectedCellOnceAtItsFirstPlace) {
    // The engine (white) has open threes on row 7 and column 7, crossing at (7, 7), and
    // wins by force. The position is its own mirror image across the diagonal.
    const auto board = boardOf({opp(0, 0), own(4, 7), opp(0, 14), own(5, 7), opp(14, 0), own(6, 7), opp(14, 14),
                                own(7, 4), opp(1, 12), own(7, 5), opp(12, 1), own(7, 6), opp(12, 12)});
    ASSERT_EQ(board->ownToMove, 1);
    ScoredMove raw[MOVE_LIST_CAPACITY];
    const ScoredMove* const end = board->collectAttackMoves(raw, raw + MOVE_LIST_CAPACITY);
    std::vector<MoveCode> firstPlaces;
    for (const ScoredMove* move = raw; move != end; ++move) {
        const MoveCode code = move->move & 0xFFF;
        if (std::find(firstPlaces.begin(), firstPlaces.end(), code) == firstPlaces.end()) firstPlaces.push_back(code);
    }
    ASSERT_LT(firstPlaces.size(), static_cast<std::size_t>(end - raw)) << "the attacks should repeat a cell";
    ASSERT_NE(std::find(firstPlaces.begin(), firstPlaces.end(), own(3, 7)), firstPlaces.end());
    ASSERT_NE(std::find(firstPlaces.begin(), firstPlaces.end(), own(7, 3)), firstPlaces.end());

    // The open fours dominate, so no quiet move follows; and the pre-filter, which would
    // drop one of the mirror images (3, 7) and (7, 3), does not run.
    EXPECT_EQ(rootMovesOf(*board), firstPlaces);
}

TEST_F(RootCandidateCollection, AnOpenRootIsPrefiltered) {
    // Nothing forced: mirror images of one position are offered once.
    const auto board = boardOf({opp(7, 7)});
    const std::vector<MoveCode> moves = rootMovesOf(*board);
    EXPECT_FALSE(moves.empty());
    EXPECT_LT(moves.size(), areaMoves(*board).size());
}

// Whole searches on the lead searcher's thread, each with a depth or node limit.
class SearchStart : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fillCombinationTable();
        buildReductionTables(DEFAULT_CAUTION_FACTOR);
        ASSERT_TRUE(hashTable.setSize(1 << 20));
        searcherPool.rebuildSearchers(1, 1);
    }
    static void TearDownTestSuite() {
        searchLimits = SearchLimits {};
        searcherPool.rebuildSearchers(1, 1);
    }

    static SearchLimits limitsOf(std::int32_t depthLimit, std::uint64_t nodeLimit, const Board& root) {
        SearchLimits limits;
        limits.depthLimit = depthLimit;
        limits.nodeLimit = nodeLimit;
        limits.cellCount = static_cast<std::int32_t>(root.cellCount());
        limits.startMs = steadyClockMs();
        return limits;
    }

    // Searches `root` to the end, from an empty hash table, without a front end.
    static LeadSearcher& search(Board& root, const SearchLimits& limits) {
        hashTable.clear();
        searcherPool.beginSearch(root, limits, nullptr, 1);
        LeadSearcher& lead = searcherPool.leadSearcher();
        lead.waitUntilIdle();
        return lead;
    }
};

// A reporter that only records what it hears, in order: the search needs no front end.
class RecordingReporter final : public SearchReporter {
public:
    void searchBegun() override {
        events.push_back("begun");
        begunOn = std::this_thread::get_id();
    }
    const PositionDatabase* learnedPositions() const override { return nullptr; }
    bool clockGiven() const override { return false; }
    void depthSearched(const LeadSearcher&, std::int32_t depth, std::int32_t, std::int32_t) override {
        events.push_back("depth " + std::to_string(depth));
    }
    void moveChosen(const LeadSearcher& lead, MoveCode move, const ScoreChange&) override {
        events.push_back("chosen");
        chosenOn = std::this_thread::get_id();
        chosenMove = move;
        chosenFirst = lead.rootCandidates.front().line.front();
    }

    std::vector<std::string> events;
    std::thread::id begunOn;
    std::thread::id chosenOn;
    MoveCode chosenMove = 0;
    MoveCode chosenFirst = 0;
};

// An open opening with the engine to move: nothing is forced for thousands of nodes.
std::unique_ptr<Board> openPosition() {
    return boardOf({own(7, 7), opp(8, 8), own(8, 6), opp(6, 8), own(9, 8), opp(7, 9)});
}

TEST_F(SearchStart, ANodeLimitGivesTheSameSearchEveryTime) {
    const auto root = openPosition();
    const SearchLimits limits = limitsOf(0, 30'000, *root);
    struct Result {
        MoveCode move;
        std::int32_t score;
        std::uint64_t nodes;
        bool operator==(const Result&) const = default;
    };
    std::vector<Result> results;
    for (int run = 0; run < 3; ++run) {
        const LeadSearcher& lead = search(*root, limits);
        results.push_back({lead.board->lastBestMove, lead.lastScore, lead.board->nodeCount});
    }
    EXPECT_NE(results[0].move, 0u);
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[2], results[0]);
    // The node budget is overshot by at most one polling interval.
    EXPECT_GE(results[0].nodes, limits.nodeLimit);
    EXPECT_LE(results[0].nodes, limits.nodeLimit + LIMIT_CHECK_INTERVAL);
}

TEST_F(SearchStart, ADepthLimitEndsAtThatDepth) {
    const auto root = openPosition();
    for (const std::int32_t depthLimit : {1, 2, 4, 6}) {
        const LeadSearcher& lead = search(*root, limitsOf(depthLimit, 0, *root));
        EXPECT_EQ(lead.iterationDepth, depthLimit + 1);
        // A last search repeated after a fail high counts one ply deeper.
        EXPECT_GE(lead.finishedDepth, depthLimit);
        EXPECT_LE(lead.finishedDepth, depthLimit + 1);
        EXPECT_EQ(searcherPool.stopRequested.load(), 0) << "a depth limit ends the search without a stop";
    }
}

TEST_F(SearchStart, ASingleRootMoveIsSearchedOnce) {
    const auto root = fiveToBlock();
    const LeadSearcher& lead = search(*root, limitsOf(6, 0, *root));
    EXPECT_EQ(lead.finishedDepth, 1);
    EXPECT_EQ(lead.board->lastBestMove, own(7, 7));
}

// With no candidate the answer is still an empty cell, never an occupied one: the first
// in x then y order.
TEST_F(SearchStart, NothingToPlayGivesAnEmptyCell) {
    // The opponent's five stands; 0,0 is taken.
    const auto root = boardOf({opp(3, 7), own(3, 8), opp(4, 7), own(4, 8), opp(5, 7), own(5, 8), opp(6, 7),
                               own(9, 9), opp(7, 7), opp(0, 0)});
    const LeadSearcher& lead = search(*root, limitsOf(3, 0, *root));
    ASSERT_EQ(lead.rootCandidates.size(), 1u);
    EXPECT_EQ(lead.rootCandidates[0].line, std::vector<MoveCode> {moveOf(cellIndexOf(0, 1), OWN_STONE)});
    EXPECT_EQ(lead.iterationDepth, 0);
}

TEST_F(SearchStart, TheSearcherGetsACopyOfTheRootAndTheLimits) {
    const auto root = openPosition();
    const std::uint64_t key = root->current->key;
    const std::uint64_t moves = root->moveCount;

    SearchLimits limits = limitsOf(1, 0, *root);
    limits.blockedCells = {cellIndexOf(0, 0)};
    limits.timeLeftMs = 1234;
    search(*root, limits);
    Board* const copy = searcherPool.leadSearcher().board.get();
    EXPECT_EQ(copy->xBound, 15u);
    EXPECT_EQ(copy->owner, &searcherPool.leadSearcher());
    EXPECT_EQ(searchLimits.blockedCells, limits.blockedCells);
    EXPECT_EQ(searchLimits.timeLeftMs, 1234);
    EXPECT_EQ(root->current->key, key);
    EXPECT_EQ(root->moveCount, moves);

    // The searcher keeps its Board, also for other bounds.
    search(*root, limits);
    EXPECT_EQ(searcherPool.leadSearcher().board.get(), copy);
    const auto wider = boardOf({own(9, 9), opp(10, 10)}, 20, 20);
    search(*wider, limitsOf(1, 0, *wider));
    EXPECT_EQ(searcherPool.leadSearcher().board.get(), copy);
    EXPECT_EQ(searcherPool.leadSearcher().board->xBound, 20u);
    EXPECT_EQ(searcherPool.leadSearcher().board->moveCount, 2u);
}

// The searcher's Board and histories live for the whole run: searches on other board
// sizes in between leave nothing that changes a search.
TEST_F(SearchStart, ASearchIsTheSameAfterSearchesOnOtherBoardSizes) {
    const auto wide = boardOf({own(9, 9), opp(10, 10), own(10, 8), opp(8, 10), own(11, 9), opp(9, 11)}, 20, 20);
    const auto narrow = boardOf({own(19, 3), opp(18, 4), own(17, 4), opp(19, 5)}, 20, 8);
    const auto rectangle = boardOf({own(6, 9), opp(7, 10), own(7, 8), opp(5, 10)}, 12, 18);
    struct Result {
        MoveCode move;
        std::int32_t score;
        std::uint64_t nodes;
        bool operator==(const Result&) const = default;
    };
    const auto resultOf = [](Board& root) {
        const LeadSearcher& lead = search(root, limitsOf(0, 20'000, root));
        return Result {lead.board->lastBestMove, lead.lastScore, lead.board->nodeCount};
    };
    searcherPool.rebuildSearchers(1, 1);  // a searcher that has searched nothing yet
    const Result first = resultOf(*wide);
    resultOf(*narrow);
    resultOf(*rectangle);
    resultOf(*openPosition());
    EXPECT_EQ(resultOf(*wide), first);
}

// What clearHistories leaves is what a full clear would: the last search wrote on a
// larger board than the Board now has.
TEST_F(SearchStart, ClearingTheHistoriesEmptiesThemWhole) {
    const auto wide = boardOf({own(9, 9), opp(10, 10), own(10, 8), opp(8, 10), own(18, 18), opp(19, 19)}, 20, 20);
    LeadSearcher& lead = search(*wide, limitsOf(0, 20'000, *wide));
    const auto allZero = [](const auto& table) {
        const auto* const bytes = reinterpret_cast<const unsigned char*>(&table);
        return std::all_of(bytes, bytes + sizeof table, [](unsigned char byte) { return byte == 0; });
    };
    ASSERT_FALSE(allZero(lead.pairHistory)) << "the search wrote no history";
    lead.board->resize(15, 15);
    lead.clearHistories();
    EXPECT_TRUE(allZero(lead.moveHistory));
    EXPECT_TRUE(allZero(lead.replyMoves));
    EXPECT_TRUE(allZero(lead.pairHistory));
}

TEST_F(SearchStart, ASearchReportsThroughItsReporterOnly) {
    const auto root = openPosition();
    RecordingReporter reporter;
    ::testing::internal::CaptureStdout();
    hashTable.clear();
    searcherPool.beginSearch(*root, limitsOf(3, 0, *root), &reporter, 1);
    LeadSearcher& lead = searcherPool.leadSearcher();
    lead.waitUntilIdle();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "the search itself writes nothing";
    EXPECT_EQ(reporter.begunOn, std::this_thread::get_id()) << "begun before beginSearch returns";
    EXPECT_NE(reporter.chosenOn, std::this_thread::get_id()) << "chosen on the searcher's thread";
    const std::vector<std::string> expected = {"begun", "depth 1", "depth 2", "depth 3", "chosen"};
    EXPECT_EQ(reporter.events, expected);
    EXPECT_EQ(reporter.chosenMove, reporter.chosenFirst);
    EXPECT_EQ(reporter.chosenMove, lead.board->lastBestMove);
    EXPECT_EQ(root->moveCount, 6u) << "placing the move is the reporter's business";
    lead.reporter = nullptr;
}

TEST_F(SearchStart, TheSearchingMarkIsSetBeforeTheSearcherRuns) {
    FrontEnd frontEnd;
    Board& root = *frontEnd.board;
    root.selectBlackSide(OPPONENT_STONE_BITS);
    root.playMove(opp(10, 10));
    // The search holds after its last depth until it is stopped, so the mark must
    // still stand when beginSearch has returned.
    SearchLimits limits = limitsOf(1, 0, root);
    limits.untilStopped = 1;
    ::testing::internal::CaptureStdout();
    searcherPool.beginSearch(root, limits, &frontEnd, 0x100);  // only the low byte counts
    EXPECT_EQ(frontEnd.searching.load(), 1);
    LeadSearcher& lead = searcherPool.leadSearcher();
    searcherPool.stopRequested.exchange(1);
    lead.waitUntilIdle();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(frontEnd.searching.load(), 0);
    EXPECT_EQ(lead.reporter, &frontEnd);
    EXPECT_EQ(lead.replyWanted, 0);
    EXPECT_EQ(root.moveCount, 2u) << "the engine's move stands on the root";
}

}  // namespace
}  // namespace tarvex
