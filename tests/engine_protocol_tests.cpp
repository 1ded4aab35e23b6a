// The engine programs driven end to end through standard input and the COMMANDS word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/child_program.h"

namespace tarvex {
namespace {

using test::ChildProgram;
using test::LOG_STAMP_SHAPE;
using test::listFolder;
using test::matchesShape;
using test::splitLines;
using test::readFile;
using namespace std::chrono_literals;

// The free-style build's program, which every test here starts except the one that walks all three
// rule builds.
const std::string ENGINE_F = TARVEX_ENGINE_F;

// Child argument words: the program, then HASH_SIZE 1024, then the test's own words. By
// ParseCommandLine's cases, 1024 gives a hash of 1,048,576 bytes, so each child starts with a
// small table.
std::vector<std::string> engineWords(const std::string& program, std::vector<std::string> extra = {}) {
    std::vector<std::string> words {program, "HASH_SIZE", "1024"};
    words.insert(words.end(), extra.begin(), extra.end());
    return words;
}

// Each line is upper-cased and trimmed before it is classified, so "\tHello there\r" comes back as
// HELLO THERE and a blank line as "UNKNOWN " with nothing after it. A tab does not separate a
// command word, so "START\t15" is unknown and is echoed with its tab.
TEST(EngineProtocol, ClassifiesLinesAndAnswersUnknownOnes) {
    ChildProgram engine(engineWords(ENGINE_F));
    const struct {
        std::string input;
        std::string reply;
    } cases[] = {
        {"startx", "UNKNOWN STARTX"},
        {"endgame", "UNKNOWN ENDGAME"},
        {"START\t15", "UNKNOWN START\t15"},
        {"   ", "UNKNOWN "},
        {"\tHello there\r", "UNKNOWN HELLO THERE"},
    };
    // Each reply is read before the next line is written, so every failure names the input that
    // caused it.
    for (const auto& c : cases) {
        ASSERT_TRUE(engine.writeLine(c.input));
        EXPECT_EQ(engine.readLine(), c.reply) << c.input;
    }
    // Accepted words answer nothing; "END NOW" is END, which in wrapper mode answers
    // MESSAGE END as the engine's last line.
    for (const char* silent : {"yxblockreset", "yxswap2step2", "eval", "params", "wrapper", "end now"})
        ASSERT_TRUE(engine.writeLine(silent));
    // A lone MESSAGE END shows that none of the six silent words wrote a reply, and that "wrapper"
    // turned wrapper mode on before "end now" arrived.
    EXPECT_EQ(engine.readRemainingLines(), (std::vector<std::string> {"MESSAGE END"}));
    EXPECT_EQ(engine.waitExit(), 0);
}

// Each rule build's program names its variant in the ABOUT reply. The lower-case "about me" shows
// that ABOUT accepts a trailing argument.
TEST(EngineProtocol, AboutNamesTheRuleBuild) {
    const struct {
        std::string program;
        std::string variant;
    } cases[] = {{TARVEX_ENGINE_F, "FreeStyle"}, {TARVEX_ENGINE_S, "Standard"}, {TARVEX_ENGINE_R, "Renju"}};
    for (const auto& c : cases) {
        ChildProgram engine(engineWords(c.program));
        ASSERT_TRUE(engine.writeLine("about me"));
        EXPECT_EQ(engine.readLine(),
                  "name=\"Tarvex\", version=\"1.1.1-Zorblat_2022-5e7c0d92\", build=\"Brisko\", variant=\""
                      + c.variant + "\", author=\"Tarvex developers\", country=\"NL\"");
        ASSERT_TRUE(engine.writeLine("end"));
        EXPECT_TRUE(engine.readRemainingLines().empty());  // no wrapper mode: END writes nothing
        EXPECT_EQ(engine.waitExit(), 0);
    }
}

// In the COMMANDS value '$' ends a line and '#' stands for a blank. "$$" therefore makes an empty
// line, answered "UNKNOWN ", and "##" keeps two blanks in ZZ  1. All of these lines are answered
// before the line from standard input.
TEST(EngineProtocol, CommandsWordLinesComeFirstInOrder) {
    ChildProgram engine(engineWords(ENGINE_F, {"COMMANDS", "wrapper$x#y$$Zz##1$"}));
    ASSERT_TRUE(engine.writeLine("standard input"));
    ASSERT_TRUE(engine.writeLine("END"));
    const std::vector<std::string> expected {
        "UNKNOWN X Y", "UNKNOWN ", "UNKNOWN ZZ  1", "UNKNOWN STANDARD INPUT", "MESSAGE END"};
    EXPECT_EQ(engine.readRemainingLines(), expected);
    EXPECT_EQ(engine.waitExit(), 0);
}

// END among the COMMANDS lines stops the engine at once: NEVER after it gets no reply, and the
// child exits although its standard input is never closed.
TEST(EngineProtocol, EndInsideCommandsEndsWhileStandardInputStaysOpen) {
    ChildProgram engine(engineWords(ENGINE_F, {"COMMANDS", "WRAPPER$END$NEVER$"}));
    EXPECT_EQ(engine.readRemainingLines(), (std::vector<std::string> {"MESSAGE END"}));
    EXPECT_EQ(engine.waitExit(), 0);
}

// Closing input without END exits with status 0 and, in wrapper mode, writes the same MESSAGE END
// that END would.
TEST(EngineProtocol, EndOfInputWithoutEndEndsLikeEnd) {
    for (const bool wrapper : {false, true}) {
        ChildProgram engine(engineWords(ENGINE_F, wrapper ? std::vector<std::string> {"COMMANDS", "WRAPPER"}
                                                          : std::vector<std::string> {}));
        ASSERT_TRUE(engine.writeLine("ABOUTX"));
        engine.closeInput();
        std::vector<std::string> expected {"UNKNOWN ABOUTX"};
        if (wrapper) expected.push_back("MESSAGE END");
        EXPECT_EQ(engine.readRemainingLines(), expected);
        EXPECT_EQ(engine.waitExit(), 0);
    }
}

TEST(EngineProtocol, BenchAsAValueIsNoBenchmark) {
    // "BENCH" is the value of THREADS here, so the engine reads its input as usual.
    ChildProgram engine(engineWords(ENGINE_F, {"THREADS", "BENCH"}));
    ASSERT_TRUE(engine.writeLine("bench?"));
    EXPECT_EQ(engine.readLine(), "UNKNOWN BENCH?");
    engine.closeInput();
    EXPECT_EQ(engine.waitExit(), 0);
    // Standard error stays empty even though "BENCH" is no number for THREADS.
    EXPECT_TRUE(engine.standardError().empty());
}

TEST(EngineProtocol, LogsEveryInputAndReplyLine) {
    ChildProgram engine(engineWords(ENGINE_F, {"COMMANDS", "WRAPPER"}));
    ASSERT_TRUE(engine.writeLine("hello"));
    ASSERT_TRUE(engine.writeLine("end"));
    // The two replies are UNKNOWN HELLO and MESSAGE END. The log is read only after the child has
    // exited, so it is complete.
    EXPECT_EQ(engine.readRemainingLines().size(), 2u);
    ASSERT_EQ(engine.waitExit(), 0);

    // The work folder's log holds exactly one file, named by the date shape. Each record is a
    // stamp followed by "<- : " for input or "-> : " for a reply, in order, with input already
    // upper-cased.
    const std::string folder = engine.workFolder() + "/log/";
    const auto names = listFolder(folder);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(matchesShape(names[0], "dddd-dd-dd.txt")) << names[0];
    const std::string content = readFile(folder + names[0]).value_or("");
    const std::vector<std::string> records {"<- : WRAPPER", "<- : HELLO", "-> : UNKNOWN HELLO", "<- : END",
                                            "-> : MESSAGE END"};
    const auto lines = splitLines(content);
    ASSERT_EQ(lines.size(), records.size()) << content;
    for (std::size_t i = 0; i < records.size(); ++i)
        EXPECT_TRUE(matchesShape(lines[i], std::string(LOG_STAMP_SHAPE) + records[i])) << lines[i];
}

}  // namespace
}  // namespace tarvex
