// The built-in benchmark: its position texts, and whole runs of it in each rule build,
// whose node totals are the recorded signatures of the search.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "frontend/benchmark.h"
#include "support/child_program.h"

namespace tarvex {
namespace {

using test::ChildProgram;
using test::splitLines;
using namespace std::chrono_literals;

// The node totals of a whole benchmark run with the default hash size. A change that
// alters the search changes them: run "tarvex_<rule> BENCH" and record its Nodes here.
constexpr std::uint64_t SIGNATURE_FREESTYLE = 6495455;
constexpr std::uint64_t SIGNATURE_STANDARD = 9483410;
constexpr std::uint64_t SIGNATURE_RENJU = 12452629;

// A guard against a hung engine only; a run takes seconds in an optimised build.
constexpr auto BENCH_RUN_LIMIT = std::chrono::milliseconds(20min);

using Cell = std::pair<std::uint32_t, std::uint32_t>;

// Every occupied cell of a Board with what stands there.
std::set<std::pair<Cell, std::uint32_t>> occupiedCells(const Board& board) {
    std::set<std::pair<Cell, std::uint32_t>> cells;
    for (std::uint32_t x = 0; x < board.xBound; ++x) {
        for (std::uint32_t y = 0; y < board.yBound; ++y) {
            const std::uint32_t content = board.cellAt[cellIndexOf(x, y)];
            if (content != 0) cells.insert({{x, y}, content});
        }
    }
    return cells;
}

std::set<std::pair<Cell, std::uint32_t>> stonesOf(const std::vector<Cell>& own, const std::vector<Cell>& opponent) {
    std::set<std::pair<Cell, std::uint32_t>> cells;
    for (const Cell& cell : own) cells.insert({cell, OWN_STONE_BITS});
    for (const Cell& cell : opponent) cells.insert({cell, OPPONENT_STONE_BITS});
    return cells;
}

TEST(BenchmarkTexts, BoardSizeFollowsFromTheLength) {
    EXPECT_EQ(benchBoardSize(std::string(50, '.')), 5u);
    EXPECT_EQ(benchBoardSize(std::string(72, '.')), 6u);
    EXPECT_EQ(benchBoardSize(std::string(800, '.')), 20u);
    for (std::size_t length : {0, 8, 32, 49, 51, 798, 882}) EXPECT_EQ(benchBoardSize(std::string(length, '.')), 0u) << length;
}

TEST(BenchmarkTexts, CellsAreReadRowByRowAndAnnotationsStayEmpty) {
    // Rows are y, so the O at x 2, y 1 would land on (1, 2) if the text were read
    // column by column.
    const std::string text = std::string(" X . . . .")  // y 0
                             + " . ! O . ?"             // y 1
                             + " . . 7 . ."             // y 2
                             + " B . . X ."             // y 3
                             + " . . . . #";            // y 4
    const auto board = setUpBenchPosition(text);
    ASSERT_EQ(board->xBound, 5u);
    ASSERT_EQ(board->yBound, 5u);
    std::set<std::pair<Cell, std::uint32_t>> expected = stonesOf({{0, 0}, {3, 3}}, {{2, 1}});
    expected.insert({{4, 4}, WALL_BITS});
    EXPECT_EQ(occupiedCells(*board), expected);
    EXPECT_EQ(board->moveCount, 4u);
    EXPECT_EQ(board->ownToMove, 1);
    EXPECT_EQ(board->blackSide, OWN_STONE_BITS);
    EXPECT_EQ(board->current->positionalScore, 0);
}

TEST(BenchmarkTexts, EveryPositionIsA20By20BoardWithoutWalls) {
    for (std::uint32_t k = 0; k < BENCH_POSITION_COUNT; ++k) {
        const std::string_view text = BenchPositionTable[k];
        EXPECT_EQ(benchBoardSize(text), 20u) << "position " << k + 1;
        for (std::size_t i = 0; i < text.size(); i += 2) {
            EXPECT_EQ(text[i], ' ') << "position " << k + 1 << " character " << i;
            EXPECT_NE(text[i + 1], '#') << "position " << k + 1 << " character " << i + 1;
        }
    }
}

TEST(BenchmarkTexts, PositionsHoldTheirStones) {
    const struct {
        std::uint32_t number;
        std::vector<Cell> own;
        std::vector<Cell> opponent;
    } cases[] = {
        {1, {{7, 9}, {8, 9}, {9, 8}}, {{7, 8}, {7, 10}, {8, 10}, {9, 10}}},
        {16, {{7, 6}, {7, 10}, {10, 8}}, {{7, 8}, {8, 7}, {8, 9}, {9, 8}}},
        {33, {{8, 10}, {10, 11}, {12, 9}}, {{11, 10}, {11, 11}, {12, 10}}},
    };
    for (const auto& c : cases) {
        const auto board = setUpBenchPosition(BenchPositionTable[c.number - 1]);
        EXPECT_EQ(occupiedCells(*board), stonesOf(c.own, c.opponent)) << "position " << c.number;
    }
}

TEST(BenchmarkTexts, Position14IsSetUpWithItsStonesOnly) {
    const std::string_view text = BenchPositionTable[13];
    for (char mark : std::string_view("123456789ABCDE")) EXPECT_NE(text.find(mark), std::string_view::npos) << mark;
    const auto board = setUpBenchPosition(text);
    std::uint32_t own = 0;
    std::uint32_t opponent = 0;
    for (const auto& [cell, content] : occupiedCells(*board)) {
        own += content == OWN_STONE_BITS;
        opponent += content == OPPONENT_STONE_BITS;
        EXPECT_TRUE(content == OWN_STONE_BITS || content == OPPONENT_STONE_BITS);
    }
    EXPECT_EQ(own, 16u);
    EXPECT_EQ(opponent, 16u);
    EXPECT_EQ(board->moveCount, 32u);
}

// ---- Whole runs ------------------------------------------------------------------------

#ifdef TARVEX_BENCHMARK_RUNS
#define SKIP_WITHOUT_BENCHMARK_RUNS() static_cast<void>(0)
#else
// Too slow under the sanitizers and in unoptimised builds, whose figures mean nothing.
#define SKIP_WITHOUT_BENCHMARK_RUNS() GTEST_SKIP() << "benchmark runs only in optimised builds without sanitizers"
#endif

// Checks the report on standard error: "Position: k/39" before each search, then the
// totals, whose node count must be the signature. The speed follows from the others.
void expectReport(const std::string& standardError, std::uint64_t signature) {
    const std::vector<std::string> lines = splitLines(standardError);
    ASSERT_EQ(lines.size(), BENCH_POSITION_COUNT + 1) << standardError;
    for (std::uint32_t k = 1; k <= BENCH_POSITION_COUNT; ++k)
        EXPECT_EQ(lines[k - 1], "Position: " + std::to_string(k) + "/39");

    unsigned long long timeMs = 0;
    unsigned long long nodes = 0;
    unsigned long long speed = 0;
    const std::string& totals = lines.back();
    ASSERT_EQ(std::sscanf(totals.c_str(), "Time(ms) %llu Nodes %llu nps %llu", &timeMs, &nodes, &speed), 3) << totals;
    EXPECT_EQ(totals, "Time(ms) " + std::to_string(timeMs) + " Nodes " + std::to_string(nodes) + " nps "
                          + std::to_string(speed));
    ASSERT_GE(timeMs, 1u);
    EXPECT_EQ(speed, nodes * 1000 / timeMs);
    EXPECT_EQ(nodes, signature) << "the search changed: record the new signature";
}

// The command-line word: the report on standard error, nothing on standard output, and
// the program ends with exit code 0 without reading input.
void runFromCommandLine(const std::string& program, std::uint64_t signature) {
    ChildProgram engine({program, "bench"});
    EXPECT_EQ(engine.readRemainingLines(BENCH_RUN_LIMIT), std::vector<std::string> {});
    ASSERT_EQ(engine.waitExit(BENCH_RUN_LIMIT), 0);
    expectReport(engine.standardError(), signature);
}

TEST(BenchmarkRuns, FreeStyleFromTheCommandLine) {
    SKIP_WITHOUT_BENCHMARK_RUNS();
    runFromCommandLine(TARVEX_ENGINE_F, SIGNATURE_FREESTYLE);
}

TEST(BenchmarkRuns, StandardFromTheCommandLine) {
    SKIP_WITHOUT_BENCHMARK_RUNS();
    runFromCommandLine(TARVEX_ENGINE_S, SIGNATURE_STANDARD);
}

// The command after settings that change the search: the benchmark runs with the default
// line count and caution factor, and the engine keeps its own settings afterwards.
TEST(BenchmarkRuns, CommandRunsWithTheDefaultSettingsAndKeepsTheEngines) {
    SKIP_WITHOUT_BENCHMARK_RUNS();
    ChildProgram engine({TARVEX_ENGINE_F});
    for (const char* line : {"START 15", "INFO MAX_DEPTH 2", "INFO CAUTION_FACTOR 4", "YXBOARD", "7,7,2", "8,8,1",
                             "6,9,2", "DONE", "YXNBEST 2"})
        ASSERT_TRUE(engine.writeLine(line));
    ASSERT_EQ(engine.readLine(), "OK");
    ASSERT_TRUE(engine.readUntil("MESSAGE depth ").has_value());
    ASSERT_TRUE(engine.readUntil("MESSAGE depth ").has_value());
    const std::optional<std::string> move = engine.readLine();
    ASSERT_TRUE(move.has_value());
    ASSERT_TRUE(engine.writeLine("BENCH"));
    ASSERT_TRUE(engine.writeLine("TURN 0,0"));
    // The two best lines are still reported.
    EXPECT_TRUE(engine.readUntil("MESSAGE depth ", BENCH_RUN_LIMIT).has_value());
    EXPECT_TRUE(engine.readUntil("MESSAGE depth ").has_value());
    ASSERT_TRUE(engine.writeLine("END"));
    engine.readRemainingLines();
    ASSERT_EQ(engine.waitExit(), 0);
    expectReport(engine.standardError(), SIGNATURE_FREESTYLE);
}

// The command in a Renju game whose opponent plays black: the command loop goes on, and
// the root Board still reads the tables of its own black side afterwards. Black's stones
// 2,7 3,7 4,7 7,7 and then 6,7 make 5,7 an overline point, forbidden for black; read with
// the tables of an own-black Board it would be a five instead.
TEST(BenchmarkRuns, CommandKeepsTheRootBoardOfARenjuGame) {
    SKIP_WITHOUT_BENCHMARK_RUNS();
    ChildProgram engine({TARVEX_ENGINE_R});
    ASSERT_TRUE(engine.writeLine("START 15"));
    ASSERT_EQ(engine.readLine(), "OK");
    // Black also has a four on x = 12, so the engine's move is the block at 12,6.
    for (const char* line : {"YXBOARD", "2,7,2", "12,1,1", "3,7,2", "0,14,1", "4,7,2", "1,14,1", "7,7,2", "12,2,2",
                             "14,0,1", "12,3,2", "12,4,2", "12,5,2", "DONE", "INFO MAX_DEPTH 2", "BENCH", "YXSHOWFORBID"})
        ASSERT_TRUE(engine.writeLine(line));
    // The first line after the benchmark is the answer to the next command.
    EXPECT_EQ(engine.readLine(BENCH_RUN_LIMIT), "FORBID .");

    ASSERT_TRUE(engine.writeLine("TURN 6,7"));
    std::optional<std::string> move = engine.readLine();
    while (move && move->starts_with("MESSAGE ")) move = engine.readLine();
    EXPECT_EQ(move, "12,6");
    ASSERT_TRUE(engine.writeLine("YXSHOWFORBID"));
    EXPECT_EQ(engine.readLine(), "FORBID 0507.");

    ASSERT_TRUE(engine.writeLine("END"));
    EXPECT_EQ(engine.readRemainingLines(), std::vector<std::string> {});
    ASSERT_EQ(engine.waitExit(), 0);
    expectReport(engine.standardError(), SIGNATURE_RENJU);
}

}  // namespace
}  // namespace tarvex
