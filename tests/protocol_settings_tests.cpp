// The simple commands and the INFO settings end to end on the real engine programs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "protocol_support.h"

namespace tarvex::test {
namespace {

using Lines = std::vector<std::string>;

bool containsLine(const Lines& lines, std::string_view prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

// GUI mode shows in START: two sizes are taken only there.
TEST(SimpleCommands, YxCommandsButResultSwitchIntoGuiMode) {
    const struct {
        Lines commands;
        Lines replies;  // to the commands and to "START 15,20"
    } cases[] = {
        {{"YXSTOP"}, {"OK"}},
        {{"YXSHOWINFO"}, {"MESSAGE INFO MAX_THREAD_NUM 1", "MESSAGE INFO MAX_HASH_SIZE 26", "OK"}},
        {{"YXSWAP2STEP2"}, {"OK"}},
        {{"YXBLOCKRESET"}, {"OK"}},
        {{"YXHASHCLEAR"}, {"OK"}},
        {{"YXSETDATABASE", "MY.DB"}, {"OK"}},
        {{"INFO GUI_MODE 1"}, {"OK"}},
        {{"INFO GUI_MODE -1"}, {"OK"}},
        {{"YXRESULT"}, {"MESSAGE RESULT NONE", "ERROR size of the board"}},
        {{"INFO GUI_MODE 4294967296"}, {"ERROR size of the board"}},
        {{"YXSHOWINFO", "INFO GUI_MODE 0"}, {"MESSAGE INFO MAX_THREAD_NUM 1", "MESSAGE INFO MAX_HASH_SIZE 26",
                                             "ERROR size of the board"}},
    };
    for (const auto& c : cases) {
        ChildProgram engine(engineWords(ENGINE_F));
        Lines lines = c.commands;
        lines.push_back("START 15,20");
        EXPECT_EQ(ask(engine, lines), c.replies) << c.commands.front();
    }
}

TEST(SimpleCommands, ResultReadsTheBoard) {
    const struct {
        Lines lines;
        std::string reply;
    } cases[] = {
        {{"START 15"}, "MESSAGE RESULT NONE"},
        // Black's five with the ninth stone.
        {{"START 15", "YXBOARD", "0,0,1", "0,2,2", "1,0,1", "1,2,2", "2,0,1", "2,2,2", "3,0,1", "3,2,2", "4,0,1", "DONE"},
         "MESSAGE RESULT BLACK"},
        // White's five with the tenth.
        {{"START 15", "YXBOARD", "0,0,1", "0,2,2", "1,0,1", "1,2,2", "2,0,1", "2,2,2", "3,0,1", "3,2,2", "9,9,1",
          "4,2,2", "DONE"},
         "MESSAGE RESULT WHITE"},
        // A 5 x 5 board full of stones and walls, walls on both diagonals: no five.
        {{"RECTSTART 5,5", "YXBOARD", "0,0,3", "1,1,3", "2,2,3", "3,3,3", "4,4,3", "0,4,3", "1,3,3", "3,1,3", "4,0,3",
          "0,1,1", "0,2,2", "0,3,1", "1,0,2", "1,2,1", "1,4,2", "2,0,1", "2,1,2", "2,3,1", "2,4,2", "3,0,1", "3,2,2",
          "3,4,1", "4,1,2", "4,2,1", "4,3,2", "DONE"},
         "MESSAGE RESULT DRAW"},
    };
    for (const auto& c : cases) {
        ChildProgram engine(engineWords(ENGINE_S));
        Lines lines = c.lines;
        lines.push_back("YXRESULT");
        const Lines replies = ask(engine, lines);
        ASSERT_FALSE(replies.empty());
        EXPECT_EQ(replies.back(), c.reply) << c.lines.size();
    }
}

TEST(SimpleCommands, StopAndDatabasePathWithoutASearch) {
    ChildProgram engine(engineWords(ENGINE_F));
    // YXSTOP writes nothing and the next search runs normally; YXSETDATABASE takes the
    // next line as its path, so that line is no command.
    EXPECT_EQ(ask(engine, {"START 15", "INFO MAX_NODE 2000", "YXSTOP", "YXSETDATABASE", "c:\\games\\my.db"}),
              (Lines {"OK"}));
    const Lines replies = askMove(engine, {"TURN 7,7"});
    EXPECT_NE(moveOf(replies), "7,7");
    EXPECT_TRUE(containsLine(replies, "MESSAGE depth "));
}

// Without a clock a search runs to its depth limit, however long that takes: for
// this one in practice until YXSTOP or END ends it.
Lines endlessSearch() { return {"START 15", "INFO MAX_DEPTH 199", "TURN 7,7"}; }

TEST(SimpleCommands, GateLetsThroughOnlyStopEndAndQueries) {
    ChildProgram engine(engineWords(ENGINE_F));
    for (const std::string& line : endlessSearch()) engine.writeLine(line);
    ASSERT_EQ(engine.readLine(), "OK");
    for (const char* line : {"TURN 8,8", "INFO MAX_DEPTH 1", "YXRESULT"}) engine.writeLine(line);
    EXPECT_EQ(engine.readLine(), "MESSAGE : BAD COMMAND TURN 8,8 IN SEARCH MODE");
    EXPECT_EQ(engine.readLine(), "MESSAGE : BAD COMMAND INFO MAX_DEPTH 1 IN SEARCH MODE");
    EXPECT_EQ(engine.readLine(), "MESSAGE RESULT NONE");
    const Lines replies = askMove(engine, {"YXSTOP"});
    ASSERT_FALSE(replies.empty());
    EXPECT_NE(moveOf(replies), "7,7");
    // Search mode has ended with the move.
    EXPECT_EQ(ask(engine, {"PLAY 7,7"}), (Lines {"ERROR my move [7,7]"}));
}

TEST(SimpleCommands, EndStopsARunningSearchFirst) {
    ChildProgram engine(engineWords(ENGINE_R, {"COMMANDS", "WRAPPER"}));
    for (const std::string& line : endlessSearch()) engine.writeLine(line);
    engine.writeLine("END");
    const Lines lines = engine.readRemainingLines(60s);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "OK");
    EXPECT_TRUE(isMoveReply(lines[lines.size() - 2])) << lines[lines.size() - 2];
    EXPECT_EQ(lines.back(), "MESSAGE END");
    EXPECT_EQ(engine.waitExit(), 0);
}

TEST(InfoSettings, OnlyHashSizeAnswers) {
    ChildProgram engine(engineWords(ENGINE_F));
    EXPECT_EQ(ask(engine, {"INFO HASH_SIZE 1", "INFO HASH_SIZE X", "INFO HASH_SIZE1024", "INFO HASH_SIZE 4096,5",
                           "INFO HASH_SIZE 0"}),
              (Lines {"MESSAGE INFO HASH_SIZE 262144", "MESSAGE INFO HASH_SIZE 1048576",
                      "MESSAGE INFO HASH_SIZE 4194304", "MESSAGE INFO HASH_SIZE 262144"}));
    const Lines silent {
        "INFO", "INFO BOGUS 5", "INFO FOLDER C:\\TEMP", "INFO RULE 4", "INFO GAME_TYPE 1", "INFO MATCH_MODE 0",
        "INFO TIMEOUT_MATCH -1", "INFO TIME_INCREMENT 100", "INFO MAX_MEMORY 0", "INFO MAX_MEMORY -5",
        "INFO MAX_MEMORY 2000000", "INFO PARAMS ABC", "INFO PARAMS 01111 0 0101 0100 1 00 1 010100",
        "INFO CAUTION_FACTOR 4", "INFO CAUTION_FACTOR 5", "INFO CAUTION_FACTOR -1", "INFO CAUTION_FACTOR 0",
        "INFO THREAD_NUM 4294967296", "INFO THREAD_NUM 8", "INFO THREAD_NUM 0", "INFO THREAD_NUM -3",
        "INFO USEDATABASE 1", "INFO USEDATABASE 0", "INFO SHOW_DETAIL 1", "INFO TIMEOUT_TURNX 5", "INFOX 1",
        "INFO MAX_NODE 2000",
    };
    Lines expected {"UNKNOWN INFOX 1"};
    EXPECT_EQ(ask(engine, silent), expected);
    // The engine still plays after every one of them.
    EXPECT_TRUE(isMoveReply(moveOf(askMove(engine, {"START 15", "TURN 7,7"}))));
}

// A memory budget no table fits, or one beyond the machine, is refused with an "ERROR"
// that names the setting; the table stays and the game goes on. The input reader holds
// standard input meanwhile (it stays open here), so nothing on that path may wait for it.
TEST(InfoSettings, MemoryBudgetsNoTableCanTakeAreRefusedAndPlayGoesOn) {
    // 2^37 bytes and the Renju reserve, and one more: beyond every table of every build.
    Lines refused {"INFO MAX_MEMORY 137543811073"};
    // 64 GiB, the largest HASH_SIZE, gives a 32 GiB table: refused where it exceeds the machine.
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageBytes = ::sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageBytes > 0 && static_cast<double>(pages) * static_cast<double>(pageBytes) < 32.0 * (1ull << 30))
        refused.push_back("INFO HASH_SIZE 67108864");
    for (const std::string& program : {ENGINE_F, ENGINE_R}) {
        for (const std::string& setting : refused) {
            SCOPED_TRACE(program + " " + setting);
            ChildProgram engine(engineWords(program));
            const Lines replies = ask(engine, {"START 15", "INFO TIMEOUT_TURN 100", setting});
            ASSERT_EQ(replies.size(), 2u);
            EXPECT_EQ(replies[0], "OK");
            const std::string key = setting.substr(5, setting.find(' ', 5) - 5);
            EXPECT_EQ(replies[1].rfind("ERROR INFO " + key + " ", 0), 0u) << replies[1];
            EXPECT_TRUE(isMoveReply(moveOf(askMove(engine, {"TURN 7,7"}))));
            EXPECT_TRUE(isMoveReply(moveOf(askMove(engine, {"INFO HASH_SIZE 2048", "TURN 7,9"}))));
            engine.writeLine("END");
            EXPECT_EQ(engine.waitExit(), 0);
        }
    }
}

// The depth the final search-info line reports.
int reportedDepth(const Lines& replies) {
    for (const std::string& line : replies) {
        if (line.rfind("MESSAGE depth ", 0) == 0) return std::stoi(line.substr(14));
    }
    return -1;
}

TEST(InfoSettings, DepthLimitHoldsWithoutAClock) {
    ChildProgram engine(engineWords(ENGINE_F));
    ASSERT_EQ(ask(engine, {"START 15", "INFO MAX_DEPTH 2"}), (Lines {"OK"}));
    EXPECT_EQ(reportedDepth(askMove(engine, {"TURN 7,7"})), 2);
    EXPECT_EQ(reportedDepth(askMove(engine, {"INFO MAX_DEPTH X", "TURN 7,9"})), 2);
    EXPECT_EQ(reportedDepth(askMove(engine, {"INFO MAX_DEPTH3,9", "TURN 9,7"})), 3);
}

// Whatever clock the manager gives, the search is bounded by it: these searches would
// otherwise run to their far depth limit.
TEST(InfoSettings, AnyClockBoundsTheSearch) {
    const Lines clocks[] = {
        {"INFO TIMEOUT_TURN 5"},
        {"INFO TIMEOUT_TURN 0"},
        {"INFO TIMEOUT_TURN -1"},
        {"INFO TIME_LEFT 10"},
        {"INFO TIME_LEFT -100"},
        {"INFO TIMEOUT_TURN 100", "INFO TIME_LEFT 0"},
        {"INFO TIMEOUT_TURN 200", "INFO MAX_NODE 100000000000"},
        {"INFO TIME_LEFT 300", "INFO MAX_NODE 100000000000"},
    };
    for (const Lines& clock : clocks) {
        ChildProgram engine(engineWords(ENGINE_R));
        Lines lines {"START 15", "INFO MAX_DEPTH 199"};
        lines.insert(lines.end(), clock.begin(), clock.end());
        ASSERT_EQ(ask(engine, lines), (Lines {"OK"})) << clock.front();
        const Lines replies = askMove(engine, {"TURN 7,7"});
        ASSERT_FALSE(replies.empty()) << clock.front();
        EXPECT_NE(moveOf(replies), "7,7") << clock.front();
    }
}

TEST(InfoSettings, ShowDetailReportsProgressInGuiMode) {
    ChildProgram engine(engineWords(ENGINE_F));
    ASSERT_EQ(ask(engine, {"START 15", "INFO MAX_DEPTH 2", "INFO GUI_MODE 1", "INFO SHOW_DETAIL 1"}), (Lines {"OK"}));
    Lines replies = askMove(engine, {"TURN 7,7"});
    EXPECT_TRUE(containsLine(replies, "MESSAGE REALTIME REFRESH"));
    EXPECT_TRUE(containsLine(replies, "MESSAGE REALTIME BEST "));
    replies = askMove(engine, {"INFO SHOW_DETAIL -1", "TURN 7,9"});
    EXPECT_FALSE(containsLine(replies, "MESSAGE REALTIME"));
}

}  // namespace
}  // namespace tarvex::test
