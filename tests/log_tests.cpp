/*
 * Checks the process-wide log that initLog sets up: the daily file name and stamped line shape,
 * the cutting of long lines, level filtering, the trimmed source location of formatted lines,
 * lines lost quietly when the folder cannot be used, and the truncation of the folder text. Each
 * test calls initLog first, because the level and the folder persist from one test to the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/log.h"
#include "support/child_program.h"

namespace tarvex {
namespace {

using test::LOG_STAMP_SHAPE;
using test::listFolder;
using test::matchesShape;
using test::splitLines;
using test::TemporaryFolder;
using test::readFile;

// Points the log at the folder and returns it as the log takes it, with its slash.
std::string logInto(const TemporaryFolder& temporary) {
    // The returned folder keeps its slash because the tests read each file as folder plus name.
    const std::string folder = temporary.path() + "/";
    initLog(LOG_TRACE, folder.c_str());
    return folder;
}

std::string onlyLogFile(const std::string& folder) {
    const auto names = listFolder(folder);
    EXPECT_EQ(names.size(), 1u);
    // This uses EXPECT rather than ASSERT because gtest's ASSERT needs a void function; with no
    // file, the text returned is empty.
    return names.empty() ? std::string() : readFile(folder + names[0]).value_or("");
}

TEST(Log, LineFormatAndDailyFileName) {
    const TemporaryFolder temporary;
    const std::string folder = logInto(temporary);
    logMessage("<-", "TURN 7,7");
    logMessage("->", "OK");

    const auto names = listFolder(folder);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(matchesShape(names[0], "dddd-dd-dd.txt")) << names[0];
    const std::string content = readFile(folder + names[0]).value_or("");
    ASSERT_EQ(content.back(), '\n');
    const auto lines = splitLines(content);
    ASSERT_EQ(lines.size(), 2u) << content;
    EXPECT_TRUE(matchesShape(lines[0], std::string(LOG_STAMP_SHAPE) + "<- : TURN 7,7")) << lines[0];
    EXPECT_TRUE(matchesShape(lines[1], std::string(LOG_STAMP_SHAPE) + "-> : OK")) << lines[1];
    // The file is named after the day its lines carry.
    EXPECT_EQ(content.substr(0, 10) + ".txt", names[0]);
}

TEST(Log, LongLineIsCutButKeepsItsLineEnd) {
    const TemporaryFolder temporary;
    const std::string folder = logInto(temporary);
    logMessage("->", std::string(2000, 'x'));
    logMessage("->", "next");
    const std::string content = onlyLogFile(folder);
    const std::size_t firstEnd = content.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    // A line feed at index LOG_LINE_LIMIT means the cut line holds exactly LOG_LINE_LIMIT bytes
    // before it.
    EXPECT_EQ(firstEnd, LOG_LINE_LIMIT);
    EXPECT_NE(content.find("[COMMON]: -> : next\n", firstEnd), std::string::npos);
}

TEST(Log, LevelsAndFormattedLines) {
    const TemporaryFolder temporary;
    const std::string folder = temporary.path() + "/";
    // At LOG_INFO the DEBUG line below is dropped, while the WARN and ERROR lines are kept.
    initLog(LOG_INFO, folder.c_str());
    writeLogLine(LOG_WARN, "careful");
    logFormatted(LOG_DEBUG, "/src/a/b.cpp", 12, "void f(int)", "dropped %d", 1);
    logFormatted(LOG_ERROR, "/src/a/b.cpp", 12, "void f(int)", "kept %d", 2);
    writeLogLine(static_cast<LogLevel>(42), "odd level");
    const std::string content = onlyLogFile(folder);
    EXPECT_NE(content.find("[WARN  ]: careful\n"), std::string::npos) << content;
    EXPECT_EQ(content.find("dropped"), std::string::npos) << content;
    // Only the file name of the path is kept, and the parameter list is dropped from the function
    // text.
    EXPECT_NE(content.find("[ERROR ]: b.cpp:12, void f(): kept 2\n"), std::string::npos) << content;
    // A value outside the levels is tagged FATAL.
    EXPECT_NE(content.find("[FATAL ]: odd level\n"), std::string::npos) << content;
}

TEST(Log, FolderThatIsAFileDropsLinesQuietly) {
    const TemporaryFolder temporary;
    const std::string& folder = temporary.path();
    const std::string blocked = folder + "/log";
    // A plain file named "log" sits where the folder should be, so no log file can be made inside
    // it.
    FILE* file = std::fopen(blocked.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    initLog(LOG_TRACE, (blocked + "/").c_str());
    logMessage("->", "lost");
    EXPECT_EQ(listFolder(folder).size(), 1u);  // only the file itself
}

TEST(Log, FolderTextIsCutToItsBuffer) {
    const std::string longFolder(300, 'a');
    initLog(LOG_TRACE, longFolder.c_str());
    EXPECT_EQ(std::string(logFolder), longFolder.substr(0, LOG_FOLDER_CAPACITY - 1));
    // Sets the folder back to a usable one, because the log's settings outlast this test.
    initLog(LOG_TRACE, "./log/");
}

}  // namespace
}  // namespace tarvex
