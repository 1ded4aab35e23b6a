// SWAP2BOARD end to end on the real engine programs: every stone count on a 15 x 15, a
// 20 x 20 and a small board, each answer legal and of its form, and the error reply.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/text.h"
#include "protocol_support.h"

namespace tarvex::test {
namespace {

using Lines = std::vector<std::string>;
using Cell = std::pair<std::int64_t, std::int64_t>;

const std::string BLOCK_ERROR = "ERROR x,y or DONE expected after SWAP2BOARD";

// The cells of an answer of `count` stones "x,y" separated by single blanks; nothing
// when the line has another form.
std::optional<std::vector<Cell>> stonesOf(const std::string& line, std::size_t count) {
    std::vector<Cell> stones;
    std::size_t begin = 0;
    while (begin <= line.size()) {
        const std::size_t end = std::min(line.find(' ', begin), line.size());
        const std::string word = line.substr(begin, end - begin);
        if (!isMoveReply(word)) return std::nullopt;
        const std::vector<std::int64_t> numbers = splitNumbers(word, ",");
        stones.emplace_back(numbers[0], numbers[1]);
        begin = end + 1;
    }
    if (stones.size() != count) return std::nullopt;
    return stones;
}

std::string stoneLine(const Cell& cell) { return std::to_string(cell.first) + "," + std::to_string(cell.second); }

Lines swap2Block(const std::vector<Cell>& stones) {
    Lines lines {"SWAP2BOARD"};
    for (const Cell& stone : stones) lines.push_back(stoneLine(stone));
    lines.push_back("DONE");
    return lines;
}

// The answer is the last line; the search may say how its expectation changed before it.
std::string answerOf(const Lines& replies) {
    for (std::size_t i = 0; i + 1 < replies.size(); ++i)
        EXPECT_TRUE(replies[i].rfind("MESSAGE ", 0) == 0) << replies[i];
    return replies.empty() ? "" : replies.back();
}

// Stones on the board, on no cell taken before and on none twice.
void expectLegal(const std::vector<Cell>& stones, std::set<Cell> taken, std::int64_t size) {
    for (const Cell& stone : stones) {
        EXPECT_TRUE(stone.first >= 0 && stone.first < size && stone.second >= 0 && stone.second < size)
            << stoneLine(stone);
        EXPECT_TRUE(taken.insert(stone).second) << stoneLine(stone) << " is taken";
    }
}

// The stones hold these owners, as TAKEBACK names them when they are not the last
// stone (1024 the engine's, 2048 the opponent's): an engine stone goes on a free cell
// first.
void expectOwners(ChildProgram& engine, const std::vector<std::pair<Cell, int>>& owners, std::set<Cell> taken) {
    for (const auto& [cell, owner] : owners) taken.insert(cell);
    Cell free {0, 0};
    while (taken.count(free) != 0) ++free.second;
    ASSERT_EQ(ask(engine, {"PLAY " + stoneLine(free)}), Lines {});
    for (const auto& [cell, owner] : owners) {
        EXPECT_EQ(ask(engine, {"TAKEBACK " + stoneLine(cell)}),
                  Lines {"ERROR takeback move [" + stoneLine(cell) + "] = " + std::to_string(owner)});
    }
}

// "SWAP", or a move of the engine's, or (`withBalancing`) the engine's fourth and the
// opponent's fifth stone: on free cells, and on the board afterwards.
void expectAnswer(ChildProgram& engine, const std::string& answer, const std::set<Cell>& taken, std::int64_t size,
                  bool withBalancing) {
    if (answer == "SWAP") return;
    const auto one = stonesOf(answer, 1);
    const auto two = withBalancing ? stonesOf(answer, 2) : std::nullopt;
    ASSERT_TRUE(one || two) << answer;
    expectLegal(one ? *one : *two, taken, size);
    if (one) expectOwners(engine, {{(*one)[0], 1024}}, taken);
    if (two) expectOwners(engine, {{(*two)[0], 1024}, {(*two)[1], 2048}}, taken);
}

struct Swap2Case {
    std::string program;  // its name ends in the rule's letter
    std::int64_t size;
};

class Swap2Protocol : public ::testing::TestWithParam<Swap2Case> {};

// A proposed opening is three free cells: sent back as the three stones, it is placed
// without an error. Three stones are answered "SWAP", a move, or the fourth (the
// engine's) and the fifth stone (the opponent's); five stones "SWAP" or a move. The
// stones answered stay on the board. Two or four stones get no answer, and stay on the
// board too: the engine's own move there is refused.
TEST_P(Swap2Protocol, AnswersEveryStoneCountLegally) {
    const auto [program, size] = GetParam();
    ChildProgram engine(engineWords(program));
    ASSERT_EQ(ask(engine, {"START " + std::to_string(size), "INFO TIMEOUT_TURN 200"}), Lines {"OK"});

    const Lines proposal = ask(engine, swap2Block({}));
    ASSERT_EQ(proposal.size(), 1u);
    const auto opening = stonesOf(proposal[0], 3);
    ASSERT_TRUE(opening.has_value()) << proposal[0];
    expectLegal(*opening, {}, size);

    expectAnswer(engine, answerOf(ask(engine, swap2Block(*opening))), {opening->begin(), opening->end()}, size, true);

    const std::int64_t c = size / 2;
    const std::vector<Cell> five {{c, c}, {c + 1, c + 1}, {c, c + 2}, {c - 1, c + 1}, {c + 2, c + 2}};
    ASSERT_EQ(ask(engine, {"START " + std::to_string(size)}), Lines {"OK"});
    expectAnswer(engine, answerOf(ask(engine, swap2Block(five))), {five.begin(), five.end()}, size, false);

    for (const std::size_t count : {2, 4}) {
        const std::vector<Cell> stones(five.begin(), five.begin() + static_cast<std::ptrdiff_t>(count));
        ASSERT_EQ(ask(engine, {"START " + std::to_string(size)}), Lines {"OK"});
        EXPECT_EQ(ask(engine, swap2Block(stones)), Lines {}) << count;
        EXPECT_EQ(ask(engine, {"PLAY " + stoneLine(stones.back())}),
                  Lines {"ERROR my move [" + stoneLine(stones.back()) + "]"});
    }
}

INSTANTIATE_TEST_SUITE_P(BoardSizes, Swap2Protocol,
                         ::testing::Values(Swap2Case {ENGINE_F, 15}, Swap2Case {ENGINE_S, 15}, Swap2Case {ENGINE_R, 15},
                                           Swap2Case {ENGINE_F, 20}, Swap2Case {ENGINE_S, 20}, Swap2Case {ENGINE_R, 20},
                                           Swap2Case {ENGINE_F, 7}, Swap2Case {ENGINE_S, 7}, Swap2Case {ENGINE_R, 7}),
                         [](const ::testing::TestParamInfo<Swap2Case>& param) {
                             std::string name = std::to_string(param.param.size);
                             name.insert(name.begin(), param.param.program.back());
                             return name;
                         });

// A clock long enough for the balancing passes (the short ones above seldom leave time
// for one): the two stones answered are the engine's fourth and the opponent's fifth.
TEST(Swap2Protocol, BalancingStonesAreTheEnginesFourthAndTheOpponentsFifth) {
    ChildProgram engine(engineWords(ENGINE_F));
    ASSERT_EQ(ask(engine, {"START 9", "INFO TIMEOUT_TURN 1000"}), Lines {"OK"});
    const std::vector<Cell> opening {{4, 4}, {5, 5}, {4, 5}};
    expectAnswer(engine, answerOf(ask(engine, swap2Block(opening))), {opening.begin(), opening.end()}, 9, true);
}

// A line of the block that is not two numbers ends the command: the rest of the block
// is read as commands.
TEST(Swap2Protocol, MalformedLineEndsTheBlockWithAnError) {
    ChildProgram engine(engineWords(ENGINE_F));
    for (const std::string bad : {"1,2,3", "5", "x"}) {
        EXPECT_EQ(ask(engine, {"START 15", "SWAP2BOARD", "7,7", bad, "8,8", "DONE"}),
                  (Lines {"OK", BLOCK_ERROR, "UNKNOWN 8,8", "UNKNOWN DONE"}))
            << bad;
    }
}

// Refused stone lines still count: the answer rests on the stones that were placed,
// and is the engine's though the refused stone left the opponent to move.
TEST(Swap2Protocol, RefusedStonesStillCountAsLines) {
    const struct {
        std::vector<Cell> lines;
        Lines errors;
        std::set<Cell> placed;
    } cases[] = {
        {{{7, 7}, {7, 7}, {30, 30}}, {"ERROR my move [7,7]", "ERROR my move [30,30]"}, {{7, 7}}},
        {{{7, 7}, {8, 8}, {8, 8}}, {"ERROR opponent's move [8,8]"}, {{7, 7}, {8, 8}}},
    };
    ChildProgram engine(engineWords(ENGINE_R));
    ASSERT_EQ(ask(engine, {"INFO TIMEOUT_TURN 200"}), Lines {});
    for (const auto& c : cases) {
        ASSERT_EQ(ask(engine, {"START 15"}), Lines {"OK"});
        const Lines replies = ask(engine, swap2Block(c.lines));
        ASSERT_GT(replies.size(), c.errors.size());
        EXPECT_EQ(Lines(replies.begin(), replies.begin() + static_cast<std::ptrdiff_t>(c.errors.size())), c.errors);
        const std::string answer =
            answerOf(Lines(replies.begin() + static_cast<std::ptrdiff_t>(c.errors.size()), replies.end()));
        expectAnswer(engine, answer, c.placed, 15, true);
    }
}

}  // namespace
}  // namespace tarvex::test
