/*
 * Tests the front end's parts in-process: parseCommandLine turns start-up words into
 * StartupSettings, classifyCommand maps an upper-cased line to a CommandId and its argument, and
 * passesSearchGate and marksGuiMode sort ids. runCommandLoop then drives a FrontEnd built from
 * given text. Before the loop test runs, fillCombinationTable and a rebuilt searcher pool must be
 * in place, as at start-up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/combination_table.h"
#include "core/search/searcher_pool.h"
#include "frontend/command_line.h"
#include "frontend/command_table.h"
#include "frontend/front_end.h"

namespace tarvex {
namespace {

// Keywords match in any case and unknown words are ignored. A repeated keyword keeps its last
// value. " -2x" reads as -2, ignoring the leading blank and the trailing junk. MULTIPV 0 and
// HASH_SIZE 0 keep their defaults. HASH_SIZE counts kibibytes: 1024 gives 1,048,576 bytes, -5
// wraps to the unsigned value of -5120, and 99999999999 is capped at 2147483647 KiB.
TEST(ParseCommandLine, ReadsEveryWord) {
    const struct {
        std::vector<std::string> words;
        std::int64_t threads;
        std::int64_t multiPv;
        std::uint64_t hashBytes;
        bool bench;
    } cases[] = {
        {{}, 1, 1, DEFAULT_MEMORY_BYTES, false},
        {{"BENCH"}, 1, 1, DEFAULT_MEMORY_BYTES, true},
        {{"bench", "trace", "Debug", "INFO", "WARN", "ERROR", "stray"}, 1, 1, DEFAULT_MEMORY_BYTES, true},
        // A keyword takes the next word as its value, whatever it is.
        {{"THREADS", "BENCH"}, 1, 1, DEFAULT_MEMORY_BYTES, false},
        {{"threads", "4"}, 4, 1, DEFAULT_MEMORY_BYTES, false},
        {{"THREADS", " -2x"}, -2, 1, DEFAULT_MEMORY_BYTES, false},
        {{"THREADS"}, 1, 1, DEFAULT_MEMORY_BYTES, false},
        {{"MULTIPV", "0"}, 1, 1, DEFAULT_MEMORY_BYTES, false},
        {{"MULTIPV", "3", "MULTIPV", "5"}, 1, 5, DEFAULT_MEMORY_BYTES, false},
        {{"HASH_SIZE", "0"}, 1, 1, DEFAULT_MEMORY_BYTES, false},
        {{"HASH_SIZE", "1024"}, 1, 1, 1'048'576, false},
        {{"HASH_SIZE"}, 1, 1, DEFAULT_MEMORY_BYTES, false},
        {{"HASH_SIZE", "-5"}, 1, 1, static_cast<std::uint64_t>(-5120), false},
        {{"HASH_SIZE", "99999999999"}, 1, 1, 2147483647ULL * 1024, false},
    };
    // The words are joined into one string so that a failure names its case.
    for (const auto& c : cases) {
        const StartupSettings settings = parseCommandLine(c.words);
        std::string words;
        for (const auto& w : c.words) words += w + ' ';
        EXPECT_EQ(settings.threadCount, c.threads) << words;
        EXPECT_EQ(settings.multiPvCount, c.multiPv) << words;
        EXPECT_EQ(settings.hashBytes, c.hashBytes) << words;
        EXPECT_EQ(settings.benchmarkOnly, c.bench) << words;
    }
}

// Each '$' becomes a line feed, the trailing one included, and each '#' becomes a blank. A keyword
// given no value leaves its text empty.
TEST(ParseCommandLine, TextValues) {
    const StartupSettings settings =
        parseCommandLine({"database", "/tmp/My.db", "COMMANDS", "WRAPPER$WSTART#15$INFO#RULE#1$"});
    EXPECT_EQ(settings.databasePath, "/tmp/My.db");  // kept exactly as given
    EXPECT_EQ(settings.commandsText, "WRAPPER\nWSTART 15\nINFO RULE 1\n");

    EXPECT_EQ(parseCommandLine({"COMMANDS"}).commandsText, "");
    EXPECT_EQ(parseCommandLine({"DATABASE"}).databasePath, "");
}

// A word matches only when a blank or the line's end follows it, so STARTX and ENDGAME stay
// unknown. YXBLOCK, YXBLOCKRESET and YXBLOCKUNDO are told apart, and extra blanks before the
// argument are skipped.
TEST(ClassifyCommand, FirstMatchingWordFollowedByBlankOrEnd) {
    const struct {
        std::string line;
        CommandId id;
        std::string argument;
    } cases[] = {
        {"START 15", CommandId::START, "15"},
        {"START   15", CommandId::START, "15"},
        {"START", CommandId::START, ""},
        {"STARTX", CommandId::UNKNOWN, ""},
        {"START\t15", CommandId::UNKNOWN, ""},
        {"ENDGAME", CommandId::UNKNOWN, ""},
        {"END NOW", CommandId::END, "NOW"},
        {"WSTART 15", CommandId::WSTART, "15"},
        {"RECTSTART 15,20", CommandId::RECTSTART, "15,20"},
        {"RESTART", CommandId::RESTART, ""},
        {"YXBLOCK", CommandId::YXBLOCK, ""},
        {"YXBLOCKRESET", CommandId::YXBLOCKRESET, ""},
        {"YXBLOCKUNDO", CommandId::YXBLOCKUNDO, ""},
        {"YXSWAP2STEP2", CommandId::YXSWAP2STEP2, ""},
        {"INFO TIMEOUT_TURN 5000", CommandId::INFO, "TIMEOUT_TURN 5000"},
        {"TURN 7,7", CommandId::TURN, "7,7"},
        {"TAKEBACK 7,7", CommandId::TAKEBACK, "7,7"},
        {"BENCH", CommandId::BENCH, ""},
        {"", CommandId::UNKNOWN, ""},
        {"start 15", CommandId::UNKNOWN, ""},  // classification expects upper case
    };
    for (const auto& c : cases) {
        // The "stale" start shows that classifyCommand always overwrites the argument, clearing it
        // for an unknown line.
        std::string argument = "stale";
        EXPECT_EQ(classifyCommand(c.line, argument), c.id) << c.line;
        EXPECT_EQ(argument, c.argument) << c.line;
    }
}

// Each word in CommandWordTable, classified alone, returns its own row's id.
TEST(ClassifyCommand, EveryWordMapsToItsOwnId) {
    for (const CommandWord& row : CommandWordTable) {
        std::string argument;
        EXPECT_EQ(classifyCommand(row.word, argument), row.id) << row.word;
    }
}

TEST(CommandGates, SearchGateAndGuiMark) {
    // Walks ids 0 to 30. Only END, YXSTOP, YXQUERYDATABASEALL and YXRESULT pass the search gate,
    // and every id from 19 on marks GUI mode.
    for (int value = 0; value <= 30; ++value) {
        const auto id = static_cast<CommandId>(value);
        const bool passes = id == CommandId::END || id == CommandId::YXSTOP
            || id == CommandId::YXQUERYDATABASEALL || id == CommandId::YXRESULT;
        EXPECT_EQ(passesSearchGate(id), passes) << value;
        EXPECT_EQ(marksGuiMode(id), value >= 19) << value;
    }
}

TEST(CommandLoop, YxCommandsButYxResultSwitchTheBoardIntoGuiMode) {
    fillCombinationTable();
    searcherPool.rebuildSearchers(1, 1);  // as at start-up: END waits on the searcher
    const struct {
        const char* command;
        std::uint32_t guiMode;
    } cases[] = {{"YXSTOP", 1}, {"YXSHOWINFO", 1}, {"YXSWAP2STEP2", 1}, {"YXRESULT", 0}, {"ABOUTX", 0}};
    for (const auto& c : cases) {
        // Each run gets a fresh FrontEnd whose input is the command followed by END, so the loop
        // returns. guiMode is read afterwards: YXRESULT and the unknown ABOUTX leave it at 0.
        FrontEnd frontEnd(std::string(c.command) + "\nEND");
        runCommandLoop(frontEnd);
        EXPECT_EQ(frontEnd.board->guiMode, c.guiMode) << c.command;
    }
}

}  // namespace
}  // namespace tarvex
