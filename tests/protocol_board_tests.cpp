// The board commands end to end on the real engine programs: board sizes, stones, take
// backs, board blocks, the block list, forbidden cells and the searches they start.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol_support.h"

namespace tarvex::test {
namespace {

using Lines = std::vector<std::string>;

struct Step {
    Lines input;
    Lines replies;
};

void runSteps(ChildProgram& engine, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        std::string input;
        for (const std::string& line : step.input) input.append(line).append(" | ");
        EXPECT_EQ(ask(engine, step.input), step.replies) << input;
    }
}

// The MESSAGE lines before a move reply hold no error and no refusal.
void expectOnlyMessagesBefore(const Lines& replies) {
    for (std::size_t i = 0; i + 1 < replies.size(); ++i)
        EXPECT_TRUE(replies[i].rfind("MESSAGE ", 0) == 0 && replies[i].find("IN SEARCH MODE") == std::string::npos)
            << replies[i];
}

const std::string SIZE_ERROR = "ERROR size of the board";
const std::string BAD_COORDINATES = "ERROR bad coordinates";

TEST(BoardCommands, StartSizesTheBoard) {
    ChildProgram engine(engineWords(ENGINE_F));
    runSteps(engine, {
        {{"START 15"}, {"OK"}},
        {{"PLAY 14,14", "PLAY 15,0", "PLAY 0,15"}, {BAD_COORDINATES, BAD_COORDINATES}},
        // A refused size keeps the board and its stones.
        {{"START 4"}, {SIZE_ERROR}},
        {{"START 21"}, {SIZE_ERROR}},
        {{"START"}, {SIZE_ERROR}},
        {{"START 15,15"}, {SIZE_ERROR}},
        {{"START X"}, {SIZE_ERROR}},
        {{"PLAY 14,14"}, {"ERROR my move [14,14]"}},
        // WSTART answers nothing for one size; the new board is empty.
        {{"WSTART 15", "PLAY 14,14"}, {}},
        {{"WSTART 3"}, {SIZE_ERROR}},
        // Sizes count by their low 32 bits: 2^32 + 12 is 12.
        {{"START 4294967308", "PLAY 11,11", "PLAY 12,0"}, {"OK", BAD_COORDINATES}},
        {{"RECTSTART 15,20", "PLAY 14,19", "PLAY 15,0", "PLAY 0,20"}, {"OK", BAD_COORDINATES, BAD_COORDINATES}},
        {{"RECTSTART 20"}, {SIZE_ERROR}},
        {{"RECTSTART 4,20"}, {SIZE_ERROR}},
        {{"RECTSTART 15,20,5"}, {SIZE_ERROR}},
        // RESTART empties the board and keeps its bounds.
        {{"RESTART", "PLAY 14,19", "PLAY 0,20"}, {"OK", BAD_COORDINATES}},
    });
}

TEST(BoardCommands, GuiModeTakesTwoSizesHeightFirst) {
    ChildProgram engine(engineWords(ENGINE_F));
    runSteps(engine, {
        {{"INFO GUI_MODE 1", "START 15 20", "PLAY 19,14", "PLAY 0,15"}, {"OK", BAD_COORDINATES}},
        // The two-size form answers "OK" also as WSTART; one size stays silent there.
        {{"WSTART 12,8", "PLAY 7,11", "PLAY 8,0"}, {"OK", BAD_COORDINATES}},
        {{"WSTART 9", "PLAY 8,8"}, {}},
        {{"START 15 20 5"}, {SIZE_ERROR}},
        {{"START 15 21"}, {SIZE_ERROR}},
        {{"RECTSTART 15 20"}, {SIZE_ERROR}},
    });
}

TEST(BoardCommands, TurnPlacesTheStoneAndAlwaysSearches) {
    ChildProgram engine(engineWords(ENGINE_F));
    runSteps(engine, {{{"START 15", "INFO MAX_NODE 3000"}, {"OK"}}});

    Lines replies = askMove(engine, {"TURN 7,7"});
    expectOnlyMessagesBefore(replies);
    EXPECT_NE(moveOf(replies), "7,7");

    // Refused coordinates or an occupied cell still give a move, which is taken back
    // each time.
    const struct {
        std::string line;
        std::string error;
    } refused[] = {
        {"TURN 15,7", BAD_COORDINATES}, {"TURN 7,7", "ERROR opponent's move [7,7]"}, {"TURN -1,3", BAD_COORDINATES},
        {"TURN 3", BAD_COORDINATES},    {"TURN 1,2,3", BAD_COORDINATES},             {"TURN", BAD_COORDINATES},
    };
    for (const auto& c : refused) {
        replies = askMove(engine, {c.line});
        ASSERT_GE(replies.size(), 2u) << c.line;
        EXPECT_EQ(replies.front(), c.error) << c.line;
        ASSERT_TRUE(isMoveReply(replies.back())) << c.line;
        runSteps(engine, {{{"TAKEBACK " + replies.back()}, {"OK"}}});
    }

    // A coordinate counts by its low 32 bits: 2^32 + 1 is 1.
    replies = askMove(engine, {"TURN 4294967297,3"});
    expectOnlyMessagesBefore(replies);
    runSteps(engine, {
        {{"PLAY 1,3"}, {"ERROR my move [1,3]"}},
        {{"PLAY 14"}, {BAD_COORDINATES}},
        {{"PLAY 0,15"}, {BAD_COORDINATES}},
    });
}

TEST(BoardCommands, TakebackTakesOnlyTheLastStone) {
    ChildProgram engine(engineWords(ENGINE_F));
    runSteps(engine, {
        {{"START 15", "INFO MAX_NODE 3000", "PLAY 3,3", "PLAY 4,4"}, {"OK"}},
        // Not the last stone: refused with the cell's word, nothing taken back.
        {{"TAKEBACK 3,3"}, {"ERROR takeback move [3,3] = 1024"}},
        {{"TAKEBACK 5,5"}, {"ERROR takeback move [5,5] = 0"}},
        {{"TAKEBACK 15,0"}, {BAD_COORDINATES}},
        {{"TAKEBACK 4,4", "TAKEBACK 3,3"}, {"OK", "OK"}},
        {{"TAKEBACK 3,3"}, {"ERROR takeback move [3,3] = 0"}},
    });

    const std::string reply = moveOf(askMove(engine, {"TURN 7,7"}));
    runSteps(engine, {
        {{"TAKEBACK 7,7"}, {"ERROR takeback move [7,7] = 2048"}},
        {{"TAKEBACK " + reply, "TAKEBACK 7,7"}, {"OK", "OK"}},
        // A wall is no stone.
        {{"YXBOARD", "5,5,3", "DONE", "TAKEBACK 5,5"}, {"ERROR takeback move [5,5] = 3072"}},
    });
}

TEST(BoardCommands, TakebackKeepsTheSideToMove) {
    ChildProgram engine(engineWords(ENGINE_F));
    runSteps(engine, {{{"START 15"}, {"OK"}}});
    ASSERT_EQ(moveOf(askMove(engine, {"BEGIN"})), "7,7");
    runSteps(engine, {{{"TAKEBACK 7,7"}, {"OK"}}});
    // The opponent was to move after the engine's stone and still is; the answer is the
    // engine's stone all the same, so the search is for the engine's side.
    const Lines replies = askMove(engine, {"BEGIN"});
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_NE(replies[0].find(" pv Xh7"), std::string::npos) << replies[0];
    EXPECT_EQ(replies[1], "7,7");
}

// A manager may answer the instant it reads the move: search mode has ended by then.
TEST(BoardCommands, TheMoveReplyEndsSearchMode) {
    ChildProgram engine(engineWords(ENGINE_F));
    runSteps(engine, {{{"START 15"}, {"OK"}}});
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(moveOf(askMove(engine, {"BEGIN"})), "7,7");
        engine.writeLine("TAKEBACK 7,7");
        ASSERT_EQ(engine.readLine(), "OK") << i;
    }
}

TEST(BoardCommands, LogsTheChosenMove) {
    ChildProgram engine(engineWords(ENGINE_F));
    runSteps(engine, {{{"START 15"}, {"OK"}}});
    ASSERT_EQ(moveOf(askMove(engine, {"BEGIN"})), "7,7");
    runSteps(engine, {{{"RESTART", "YXBLOCK", "7,7", "DONE"}, {"OK"}}});
    ASSERT_EQ(moveOf(askMove(engine, {"BEGIN"})), "0,0");
    engine.writeLine("END");
    ASSERT_EQ(engine.waitExit(), 0);

    Lines moves;
    const std::string folder = engine.workFolder() + "/log/";
    for (const std::string& name : listFolder(folder)) {
        for (const std::string& line : splitLines(readFile(folder + name).value_or(""))) {
            const std::size_t tag = line.find("]: bestmove : ");
            if (tag != std::string::npos) moves.push_back(line.substr(tag + 14));
        }
    }
    // The move in plain notation with the side's mark; with every candidate blocked, the
    // first empty cell, in the GUI notation YXBLOCK switched on.
    EXPECT_EQ(moves, (Lines {"Xh7", "a15"}));
}

const std::string BLOCK_ERROR = "ERROR x,y,who or DONE expected after BOARD";

TEST(BoardCommands, BoardBlocksPlaceStonesAndWalls) {
    ChildProgram engine(engineWords(ENGINE_F));
    runSteps(engine, {
        {{"START 20", "PLAY 9,9"}, {"OK"}},
        // Each refused line gets its reply and the block goes on; the new board replaces
        // the old one.
        {{"YXBOARD", "32,5,1", "3,3,2", "3,3,1", "3,3,2", "3,4,3", "3,4,3", "25,1,3", "-1,2,2", "DONE"},
         {"ERROR my move [32,5]", "ERROR my move [3,3]", "ERROR opponent's move [3,3]", "ERROR blocking move [3,4]",
          "ERROR blocking move [25,1]", "ERROR opponent's move [4294967295,2]"}},
        {{"PLAY 9,9", "TAKEBACK 3,3"}, {"ERROR takeback move [3,3] = 2048"}},
        {{"TAKEBACK 3,4"}, {"ERROR takeback move [3,4] = 3072"}},
        // A line that is neither DONE nor three numbers ends the block with an error; the
        // stones read so far stay, and the rest of the block is read as commands.
        {{"YXBOARD", "1,1,1", "HELLO", "2,2,1", "DONE"},
         {BLOCK_ERROR, "UNKNOWN 2,2,1", "UNKNOWN DONE"}},
        {{"PLAY 1,1"}, {"ERROR my move [1,1]"}},
        {{"YXBOARD", "1,2", "DONE"}, {BLOCK_ERROR, "UNKNOWN DONE"}},
        // A third number other than 1, 2 or 3 ends the block silently.
        {{"YXBOARD", "4,4,1", "5,5,9", "DONE"}, {"UNKNOWN DONE"}},
        {{"PLAY 4,4"}, {"ERROR my move [4,4]"}},
        // DONE anywhere in the line ends the block.
        {{"YXBOARD", "6,6,1", "ALL DONE!", "PLAY 6,6"}, {"ERROR my move [6,6]"}},
    });
    // BOARD searches the position it read.
    const Lines replies = askMove(engine, {"INFO MAX_NODE 3000", "BOARD", "10,10,2", "10,11,1", "11,11,2", "DONE"});
    expectOnlyMessagesBefore(replies);
    for (const char* taken : {"10,10", "10,11", "11,11"}) EXPECT_NE(moveOf(replies), taken);
}

// The END line taken as a block line: refused there like any bad line, and BOARD's
// search answers; then the input has ended, which ends the engine as END would.
TEST(BoardCommands, EndInsideABoardBlockEndsTheEngine) {
    ChildProgram engine(engineWords(ENGINE_F, {"COMMANDS", "WRAPPER"}));
    for (const char* line : {"START 15", "INFO MAX_NODE 2000", "BOARD", "7,7,1", "END"}) engine.writeLine(line);
    const Lines lines = engine.readRemainingLines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "OK");
    EXPECT_EQ(lines[1], BLOCK_ERROR);
    EXPECT_TRUE(isMoveReply(lines[lines.size() - 2])) << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), "MESSAGE END");
    EXPECT_EQ(engine.waitExit(), 0);
}

// Black, whoever it is, may not play 7,7 in Renju when these four stones are black's:
// two open threes cross there.
const Lines DOUBLE_THREE_AT_7_7 = {"5,7", "6,7", "7,5", "7,6"};

Lines boardBlock(const Lines& leading, const std::string& who, const Lines& trailing) {
    Lines lines {"YXBOARD"};
    lines.insert(lines.end(), leading.begin(), leading.end());
    for (const std::string& cell : DOUBLE_THREE_AT_7_7) lines.push_back(cell + "," + who);
    lines.insert(lines.end(), trailing.begin(), trailing.end());
    lines.push_back("DONE");
    lines.push_back("YXSHOWFORBID");
    return lines;
}

TEST(BoardCommands, ShowForbidListsTheCellsOfBlack) {
    const struct {
        std::string program;
        Lines lines;
        std::string reply;
    } cases[] = {
        {ENGINE_R, {"START 15", "YXSHOWFORBID"}, "FORBID ."},
        // The first stone line decides black; walls before it do not count.
        {ENGINE_R, boardBlock({"0,0,3"}, "2", {"0,14,1", "1,14,1"}), "FORBID 0707."},
        {ENGINE_R, boardBlock({"0,14,1"}, "1", {"1,14,2", "0,13,2"}), "FORBID 0707."},
        {ENGINE_R, boardBlock({"0,14,1"}, "2", {"1,14,1"}), "FORBID ."},
        {ENGINE_F, boardBlock({}, "2", {"0,14,1"}), "FORBID ."},
        {ENGINE_S, boardBlock({}, "1", {"0,14,2"}), "FORBID ."},
    };
    for (const auto& c : cases) {
        ChildProgram engine(engineWords(c.program));
        const Lines replies = ask(engine, c.lines);
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(replies.back(), c.reply) << c.lines[1] << " " << c.program;
    }
}

// The side of the first stone of a game plays black, also when TURN or PLAY places it.
TEST(BoardCommands, FirstStoneByTurnOrPlayMakesItsSideBlack) {
    {
        ChildProgram engine(engineWords(ENGINE_R));
        runSteps(engine, {{{"START 15", "INFO MAX_NODE 2000"}, {"OK"}}});
        // The engine's answers are taken back, so only the opponent's four stones stay.
        for (const std::string& cell : DOUBLE_THREE_AT_7_7) {
            const std::string reply = moveOf(askMove(engine, {"TURN " + cell}));
            runSteps(engine, {{{"TAKEBACK " + reply}, {"OK"}}});
        }
        runSteps(engine, {{{"YXSHOWFORBID"}, {"FORBID 0707."}}});
    }
    {
        ChildProgram engine(engineWords(ENGINE_R));
        // A board block makes the opponent black; its stone is taken back, then the
        // engine's own stones come by PLAY, the first of them on the empty board.
        Lines lines {"START 15", "YXBOARD", "9,9,2", "DONE", "TAKEBACK 9,9"};
        for (const std::string& cell : DOUBLE_THREE_AT_7_7) lines.push_back("PLAY " + cell);
        lines.push_back("YXSHOWFORBID");
        EXPECT_EQ(ask(engine, lines), (Lines {"OK", "OK", "FORBID 0707."}));
    }
}

// BEGIN makes the engine black also on a board that holds stones: they are read again
// for the new black side, so the forbidden cells and the fives are judged for it.
TEST(BoardCommands, BeginOnABoardWithStonesJudgesItForTheNewBlack) {
    // The opponent's first stone makes it black; then 4,8 would give the engine two
    // fours on one line once the engine is black.
    const Lines stones {"0,8,1", "2,8,1", "3,8,1", "6,8,1"};
    Lines block {"START 15", "INFO MAX_NODE 2000", "YXBOARD", "14,14,2"};
    block.insert(block.end(), stones.begin(), stones.end());
    block.insert(block.end(), {"DONE", "YXSHOWFORBID"});
    {
        ChildProgram engine(engineWords(ENGINE_R));
        EXPECT_EQ(ask(engine, block), (Lines {"OK", "FORBID ."}));
        const std::string move = moveOf(askMove(engine, {"BEGIN"}));
        ASSERT_TRUE(isMoveReply(move));
        const Lines afterMove = ask(engine, {"YXSHOWFORBID"});

        // The same stones with the engine's own listed first, and its move.
        ChildProgram fresh(engineWords(ENGINE_R));
        Lines ownFirst {"START 15", "YXBOARD"};
        ownFirst.insert(ownFirst.end(), stones.begin(), stones.end());
        ownFirst.insert(ownFirst.end(), {"14,14,2", move + ",1", "DONE", "YXSHOWFORBID"});
        const Lines expected = ask(fresh, ownFirst);
        ASSERT_EQ(expected.size(), 2u);
        EXPECT_EQ(afterMove, Lines {expected.back()}) << move;

        // Every ply is the new black side's: a take-back comes down to a rebuilt one.
        runSteps(engine, {{{"TAKEBACK " + move, "YXSHOWFORBID"}, {"OK", "FORBID 0408."}}});
    }
    {
        // The engine's six in a row is a win for white and an overline for black.
        ChildProgram engine(engineWords(ENGINE_R));
        Lines sixInARow {"START 15", "INFO MAX_NODE 2000", "YXBOARD", "14,14,2"};
        for (const char* cell : {"0,8,1", "1,8,1", "2,8,1", "3,8,1", "4,8,1", "5,8,1", "12,0,2", "12,2,2", "12,4,2",
                                 "12,6,2", "12,10,2", "DONE", "YXRESULT"})
            sixInARow.emplace_back(cell);
        EXPECT_EQ(ask(engine, sixInARow), (Lines {"OK", "MESSAGE RESULT WHITE"}));
        ASSERT_TRUE(isMoveReply(moveOf(askMove(engine, {"BEGIN"}))));
        EXPECT_EQ(ask(engine, {"YXRESULT"}), (Lines {"MESSAGE RESULT NONE"}));
    }
}

TEST(BoardCommands, BlockListKeepsTheEngineOffItsCells) {
    ChildProgram engine(engineWords(ENGINE_F));
    runSteps(engine, {
        {{"START 15"}, {"OK"}},
        // A cell off the board is refused and the block goes on to its DONE.
        {{"YXBLOCK", "7,7", "15,3", "3,-1", "DONE"},
         {"ERROR x,y or DONE expected after YXBLOCK", "ERROR x,y or DONE expected after YXBLOCK"}},
    });
    // On an empty board only the centre is a root move; with it blocked there is none,
    // and the engine answers the empty move at 0,0.
    EXPECT_EQ(moveOf(askMove(engine, {"BEGIN"})), "0,0");
    runSteps(engine, {
        {{"RESTART", "YXBLOCK", "7,7", "DONE", "YXBLOCKUNDO", "7,7", "20,20", "DONE"},
         {"OK", "ERROR x,y or DONE expected after YXBLOCK"}},
    });
    // The undo removed both entries of 7,7.
    EXPECT_EQ(moveOf(askMove(engine, {"BEGIN"})), "7,7");
    runSteps(engine, {
        {{"RESTART", "YXBLOCK", "7,7", "DONE", "YXBLOCKRESET"}, {"OK"}},
        {{"YXBLOCK", "1", "DONE"}, {"ERROR x,y or DONE expected after YXBLOCK", "UNKNOWN DONE"}},
    });
    EXPECT_EQ(moveOf(askMove(engine, {"BEGIN"})), "7,7");
}

// The number of best lines reported with the move.
std::size_t bestLinesOf(const Lines& replies) {
    std::size_t lines = 0;
    for (const std::string& line : replies) lines += line.rfind("MESSAGE depth ", 0) == 0 ? 1 : 0;
    return lines;
}

TEST(BoardCommands, NBestSetsTheBestLinesAndSearches) {
    ChildProgram engine(engineWords(ENGINE_F));
    const Lines position {"YXBOARD", "7,7,2", "8,8,1", "6,9,2", "DONE"};
    runSteps(engine, {{{"START 15", "INFO MAX_DEPTH 3"}, {"OK"}}, {position, {}}});
    Lines replies = askMove(engine, {"YXNBEST 3"});
    ASSERT_EQ(bestLinesOf(replies), 3u);
    EXPECT_NE(replies[2].find(" multipv 3 "), std::string::npos) << replies[2];
    // A refused count keeps the one before, and the search still runs.
    for (const std::string bad : {"YXNBEST 0", "YXNBEST 4294967296", "YXNBEST", "YXNBEST 2,2"}) {
        runSteps(engine, {{position, {}}});
        replies = askMove(engine, {bad});
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(replies.front(), "ERROR bad PV count") << bad;
        EXPECT_EQ(bestLinesOf(replies), 3u) << bad;
    }
    runSteps(engine, {{position, {}}});
    replies = askMove(engine, {"YXNBEST 1"});
    ASSERT_EQ(bestLinesOf(replies), 1u);
    EXPECT_EQ(replies[0].find(" multipv "), std::string::npos) << replies[0];
}

}  // namespace
}  // namespace tarvex::test
