// The collectors' lists never run past the caller's range: a full range first sheds the
// repeats of cells it already holds, so a list of MOVE_LIST_CAPACITY loses no cell even
// on crowded 20 x 20 boards whose threat lists hold far more entries than that.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/board/board.h"
#include "core/movegen/move_collectors.h"
#include "tests/board_check.h"
#include "tests/collector_test_support.h"

namespace tarvex {
namespace {

using testing::ATTACK_COLLECTORS;
using testing::CollectorForms;
using testing::CollectorPosition;
using testing::FORCED_COLLECTORS;
using testing::formName;
using testing::QUIET_COLLECTORS;
using testing::wordsAreMoves;

class MoveLists : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing::prepareBoardTables(); }
};

constexpr std::uint32_t SENTINEL = 0xDEADBEEF;

std::vector<std::uint32_t> wordsIn(const ScoredMove* first, const ScoredMove* end) {
    std::vector<std::uint32_t> words;
    for (const ScoredMove* move = first; move != end; ++move) words.push_back(move->move);
    return words;
}

// The cells in the order they first come, each once: what the move selector hands out.
std::vector<CellIndex> firstComings(const std::vector<std::uint32_t>& words) {
    std::vector<CellIndex> cells;
    std::vector<bool> seen(1024);
    for (const std::uint32_t word : words) {
        if (!seen[moveCell(word)]) cells.push_back(moveCell(word));
        seen[moveCell(word)] = true;
    }
    return cells;
}

TEST_F(MoveLists, AFullRangeShedsRepeatedCellsFirst) {
    std::vector<ScoredMove> list(7, ScoredMove{SENTINEL, 0});
    MoveListWriter writer(list.data(), list.data() + 5);
    // Cells 1, 2, 1, 3, 2 fill the range; the repeats carry other upper bits.
    for (const std::uint32_t word : {0x401u, 0x402u, 0x1401u, 0x403u, 0x1402u}) writer.append(word);
    writer.append(0x404);  // sheds the repeats of 1 and 2, keeping the first of each
    writer.append(0x405);
    writer.append(0x406);  // nothing left to shed: dropped
    EXPECT_EQ(wordsIn(writer.begin(), writer.end()), (std::vector<std::uint32_t>{0x401, 0x402, 0x403, 0x404, 0x405}));
    EXPECT_EQ(list[5].move, SENTINEL);
    EXPECT_EQ(list[6].move, SENTINEL);

    writer.keepOnly([](std::uint32_t word) { return (word & 1) != 0; });
    EXPECT_EQ(wordsIn(writer.begin(), writer.end()), (std::vector<std::uint32_t>{0x401, 0x403, 0x405}));
    writer.restart();
    EXPECT_TRUE(writer.empty());
}

TEST_F(MoveLists, KeyPointWordsKeepTheEntrysFields) {
    testing::PositionSetup setup;
    setup.rows = {"...bXXaXc......"};
    setup.firstRow = 3;
    const CollectorPosition position = testing::positionOf(setup);
    const ThreatList& list = position.board->current->ownThreats;
    ThreatEntry straightFour = 0;
    for (std::uint64_t i = 0; i < list.count; ++i) {
        if (threatCell(list.entries[i]) == position.cell('a') && threatDirection(list.entries[i]) == DIR_X)
            straightFour = list.entries[i];
    }
    ASSERT_NE(straightFour, 0u);
    ScoredMove words[MAX_KEY_POINTS];
    const ScoredMove* const end = expandKeyPoints(straightFour, words);
    const std::uint32_t fields = straightFour & ~MOVE_CELL_MASK;
    EXPECT_EQ(wordsIn(words, end),
              (std::vector<std::uint32_t>{position.cell('b') | fields, position.cell('c') | fields}));
    // A word without key points writes nothing.
    EXPECT_EQ(expandKeyPoints(position.cell('a') | OWN_STONE_BITS, words), words);
}

// Runs the form for the position into a range of `capacity` elements with sentinels
// behind it; the list must stay in its range and hand out the same cells in the same
// order as the list written into a range with room for every word.
void expectNoCellLost(const CollectorPosition& position, const CollectorForms& forms, const char* family,
                      std::size_t capacity, const std::vector<std::uint32_t>& full) {
    const Board& board = *position.board;
    std::vector<ScoredMove> list(capacity + 8, ScoredMove{SENTINEL, 0});
    ScoredMove* const end = (board.*forms.byPosition)(list.data(), list.data() + capacity);
    for (std::size_t i = capacity; i < list.size(); ++i)
        ASSERT_EQ(list[i].move, SENTINEL) << family << ": written past a range of " << capacity;
    const std::vector<std::uint32_t> words = wordsIn(list.data(), end);
    EXPECT_TRUE(wordsAreMoves(position, words)) << family;
    EXPECT_EQ(firstComings(words), firstComings(full))
        << family << " into " << capacity << " of " << full.size() << ", " << formName(position);
}

// A range of MOVE_LIST_CAPACITY, and one just large enough for the cells the list names
// (which only the shedding of repeats lets it hold).
void expectNoCellLost(const CollectorPosition& position, const CollectorForms& forms, const char* family) {
    const Board& board = *position.board;
    std::vector<ScoredMove> wide(1 << 16);
    ScoredMove* const wideEnd = (board.*forms.byPosition)(wide.data(), wide.data() + wide.size());
    ASSERT_LT(wideEnd - wide.data(), static_cast<std::ptrdiff_t>(wide.size()));
    const std::vector<std::uint32_t> full = wordsIn(wide.data(), wideEnd);
    expectNoCellLost(position, forms, family, MOVE_LIST_CAPACITY, full);
    const std::size_t cells = firstComings(full).size();
    if (cells > 0 && cells < full.size()) expectNoCellLost(position, forms, family, cells, full);
}

void expectNoCellLost(const CollectorPosition& position) {
    expectNoCellLost(position, FORCED_COLLECTORS, "forced");
    expectNoCellLost(position, ATTACK_COLLECTORS, "attack");
    expectNoCellLost(position, QUIET_COLLECTORS, "quiet");
}

std::uint64_t threatCountOf(const CollectorPosition& position) {
    const PlyState& ply = *position.board->current;
    return position.mover == OWN_STONE ? ply.ownThreats.count : ply.opponentThreats.count;
}

TEST_F(MoveLists, ThreatListsLongerThanTheMoveList) {
    // One side's stones in pairs along x, each row's pairs two cells further on: threes
    // and fours on most empty cells, in several lines each, and no five.
    std::vector<std::string> rows;
    for (std::uint32_t y = 0; y < MAX_BOARD_SIZE; ++y) {
        std::string row(MAX_BOARD_SIZE, '.');
        for (std::uint32_t x = 0; x < MAX_BOARD_SIZE; ++x) {
            if ((x + 2 * y) % 6 <= 1) row[x] = 'X';
        }
        rows.push_back(row);
    }
    testing::PositionSetup setup;
    setup.rows = rows;
    setup.xBound = MAX_BOARD_SIZE;
    setup.yBound = MAX_BOARD_SIZE;
    for (const char mover : {'X', 'O'}) {
        setup.mover = mover;
        for (const testing::PositionSetup& variant : testing::everyColourForm(setup)) {
            const CollectorPosition position = testing::positionOf(variant);
            if (mover == 'X') {
                ASSERT_GT(threatCountOf(position), MOVE_LIST_CAPACITY);
            }
            expectNoCellLost(position);
        }
    }
}

// Random crowded games on the largest board, looked at every few moves from the side to
// move and from the other side.
TEST_F(MoveLists, CrowdedRandomGames) {
    std::mt19937 random(20240611);
    for (const std::uint32_t blackSide : {OWN_STONE_BITS, OPPONENT_STONE_BITS}) {
        for (int game = 0; game < 3; ++game) {
            CollectorPosition position;
            position.board = std::make_unique<Board>(MAX_BOARD_SIZE, MAX_BOARD_SIZE);
            Board& board = *position.board;
            board.selectBlackSide(blackSide);
            std::vector<CellIndex> cells;
            for (std::uint32_t x = 0; x < MAX_BOARD_SIZE; ++x) {
                for (std::uint32_t y = 0; y < MAX_BOARD_SIZE; ++y) cells.push_back(cellIndexOf(x, y));
            }
            std::shuffle(cells.begin(), cells.end(), random);
            for (std::size_t i = 0; i < 300; ++i) {
                board.playMove(cells[i] | (board.ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS));
                if (i % 25 != 24) continue;
                const std::uint8_t toMove = board.ownToMove;
                for (const std::uint8_t ownToMove : {std::uint8_t{1}, std::uint8_t{0}}) {
                    board.ownToMove = ownToMove;
                    position.mover = ownToMove ? OWN_STONE : OPPONENT_STONE;
                    position.moverIsBlack = (ownToMove ? OWN_STONE_BITS : OPPONENT_STONE_BITS) == blackSide;
                    expectNoCellLost(position);
                }
                board.ownToMove = toMove;
            }
        }
    }
}

}  // namespace
}  // namespace tarvex
