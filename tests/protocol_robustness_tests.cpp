// Inputs that once made an engine crash or answer an illegal move, end to end on the real
// engine programs: every answered move must be an empty cell of the present board, for
// the engine's own side, and legal for it in the rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol_support.h"

namespace tarvex::test {
namespace {

using Lines = std::vector<std::string>;

// Renju: the engine's black row 0..2, 4, 5 on y = 7 makes 3,7 an overline point, and the
// opponent's four on x = 3 makes 3,7 its five point.
const Lines RENJU_OVERLINE_BLOCK {"YXBOARD", "0,7,1", "1,7,1", "2,7,1", "4,7,1", "5,7,1", "3,2,1",
                                  "3,3,2",   "3,4,2", "3,5,2", "3,6,2", "DONE"};

// A stone off the board, or on a cell already taken, in the move the engine answered.
void expectEmptyCellAnswered(ChildProgram& engine, const std::string& move, std::uint32_t width,
                             std::uint32_t height) {
    ASSERT_TRUE(isMoveReply(move)) << move;
    const std::uint32_t x = static_cast<std::uint32_t>(std::stoul(move.substr(0, move.find(','))));
    const std::uint32_t y = static_cast<std::uint32_t>(std::stoul(move.substr(move.find(',') + 1)));
    EXPECT_LT(x, width) << move;
    EXPECT_LT(y, height) << move;
    // The engine has placed its stone there: taking it back works only for its last stone.
    EXPECT_EQ(ask(engine, {"TAKEBACK " + move}), Lines {"OK"}) << move;
}

// Moves from the hash table, the killers and the reply moves of a search on a larger board
// were played on the smaller board of the next one, off its edge.
TEST(Robustness, SearchOnASmallerBoardAfterALargerOne) {
    const struct {
        const char* resize;
        std::uint32_t width;
        std::uint32_t height;
    } cases[] = {{"START 8", 8, 8}, {"START 5", 5, 5}, {"RECTSTART 5,20", 5, 20}};
    for (const auto& c : cases) {
        ChildProgram engine(engineWords(ENGINE_F));
        ASSERT_EQ(ask(engine, {"INFO TIMEOUT_TURN 200"}), Lines {});
        expectEmptyCellAnswered(engine, moveOf(askMove(engine, {"TURN 2,1"})), 20, 20);
        ASSERT_EQ(ask(engine, {c.resize}), Lines {"OK"});
        expectEmptyCellAnswered(engine, moveOf(askMove(engine, {"TURN 2,1"})), c.width, c.height);
        engine.writeLine("END");
        EXPECT_EQ(engine.waitExit(), 0) << c.resize;
    }
}

// The engine's stone last on the board (after PLAY, a refused TURN, or a board block cut
// short after its own stone) once made the search play for the opponent: the answer was
// the opponent's five point, an overline for the engine's black.
TEST(Robustness, SearchIsForTheEnginesSideWhateverStoneCameLast) {
    const std::vector<Lines> cases {
        {"PLAY 14,14", "BEGIN"},
        {"PLAY 14,14", "TURN 0,7"},  // an occupied cell: refused, and the search starts
        {"PLAY 14,14", "TURN 15,0"},  // off the board: the same
        {"PLAY 14,14", "YXNBEST 1"},
    };
    for (const Lines& commands : cases) {
        ChildProgram engine(engineWords(ENGINE_R));
        ASSERT_EQ(ask(engine, {"START 15", "INFO TIMEOUT_TURN 200"}), Lines {"OK"});
        ASSERT_EQ(ask(engine, RENJU_OVERLINE_BLOCK), Lines {});
        const std::string move = moveOf(askMove(engine, commands));
        EXPECT_NE(move, "3,7") << commands.back();
        expectEmptyCellAnswered(engine, move, 15, 15);
    }
    // The same position cut short after the engine's stone: a line that is not a stone ends
    // the block, and the rest of the lines are commands.
    ChildProgram engine(engineWords(ENGINE_R));
    ASSERT_EQ(ask(engine, {"START 15", "INFO TIMEOUT_TURN 200"}), Lines {"OK"});
    Lines cut(RENJU_OVERLINE_BLOCK.begin(), RENJU_OVERLINE_BLOCK.end() - 1);
    cut.push_back("14,14,1");
    cut.push_back("X");
    ASSERT_EQ(ask(engine, cut), Lines {"ERROR x,y,who or DONE expected after BOARD"});
    const std::string move = moveOf(askMove(engine, {"BEGIN"}));
    EXPECT_NE(move, "3,7");
    expectEmptyCellAnswered(engine, move, 15, 15);
}

// A six through an exact five: in standard and Renju no five stands, whatever the order
// of the block's lines, and taking the sixth stone back brings the five back.
TEST(Robustness, LengthenedFiveIsNoFiveWhateverTheOrder) {
    const Lines rowInOrder {"0,0,1", "1,0,1", "2,0,1", "3,0,1", "4,0,1", "5,0,1"};
    const Lines rowGapLast {"0,0,1", "1,0,1", "2,0,1", "4,0,1", "5,0,1", "3,0,1"};
    const Lines opponent {"0,5,2", "1,5,2", "2,5,2", "3,5,2", "9,9,2"};
    for (const std::string& program : {ENGINE_S, ENGINE_R}) {
        for (const Lines& row : {rowInOrder, rowGapLast}) {
            ChildProgram engine(engineWords(program));
            Lines block {"START 15", "INFO TIMEOUT_TURN 100", "YXBOARD"};
            block.insert(block.end(), row.begin(), row.end());
            block.insert(block.end(), opponent.begin(), opponent.end());
            block.push_back("DONE");
            block.push_back("YXRESULT");
            EXPECT_EQ(ask(engine, block), (Lines {"OK", "MESSAGE RESULT NONE"})) << program << " " << row.back();
            expectEmptyCellAnswered(engine, moveOf(askMove(engine, {"TURN 10,10"})), 15, 15);
        }
        ChildProgram engine(engineWords(program));
        EXPECT_EQ(ask(engine, {"START 15", "YXBOARD", "0,0,1", "1,0,1", "2,0,1", "3,0,1", "4,0,1", "9,9,2", "9,11,2", "DONE",
                               "YXRESULT", "PLAY 5,0", "YXRESULT", "TAKEBACK 5,0", "YXRESULT"}),
                  (Lines {"OK", "MESSAGE RESULT BLACK", "MESSAGE RESULT NONE", "OK", "MESSAGE RESULT BLACK"}))
            << program;
    }
}

// Renju: every empty cell forbidden for the engine's black. The answer was 0,0, taken by
// a wall; it must be an empty cell.
TEST(Robustness, AnswerIsAnEmptyCellWhenEveryCellIsForbidden) {
    ChildProgram engine(engineWords(ENGINE_R));
    Lines block {"START 15", "YXBOARD", "0,7,1", "1,7,1", "2,7,1", "4,7,1", "5,7,1"};
    for (int x = 0; x < 15; ++x) {
        for (int y = 0; y < 15; ++y) {
            if (y != 7 || x > 5) block.push_back(std::to_string(x) + "," + std::to_string(y) + ",3");
        }
    }
    block.push_back("DONE");
    block.push_back("YXSHOWFORBID");
    ASSERT_EQ(ask(engine, block), (Lines {"OK", "FORBID 0307."}));
    EXPECT_EQ(moveOf(askMove(engine, {"INFO TIMEOUT_TURN 100", "BEGIN"})), "3,7");
}

}  // namespace
}  // namespace tarvex::test
