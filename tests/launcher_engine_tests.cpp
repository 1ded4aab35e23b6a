// The launcher with the real engine programs, which sit beside it in the build folder.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "support/child_program.h"

namespace tarvex::test {
namespace {

namespace fs = std::filesystem;

// File names of the programs that run in `folder` (dead ones excepted).
std::multiset<std::string> programsRunningIn(const std::string& folder) {
    // Walks /proc entries whose names are all digits, the process ids. It keeps those whose cwd
    // link equals the folder and adds the file name of each one's exe link. Processes whose links
    // cannot be read are left out.
    std::multiset<std::string> names;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc")) {
        const std::string pid = process.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        // The cwd link holds a resolved absolute path, which is why the tests compare against
        // fs::canonical of the folder.
        if (fs::read_symlink(process.path() / "cwd", error) != folder || error) continue;
        const fs::path program = fs::read_symlink(process.path() / "exe", error);
        if (!error) names.insert(program.filename());
    }
    return names;
}

// One rule under test: the line that selects it, the engine program expected to run, and the
// variant name expected in the ABOUT answer.
struct RuleEngine {
    const char* ruleLine;
    const char* engine;
    const char* variant;  // as ABOUT names it
};

class LauncherWithEngine : public testing::TestWithParam<RuleEngine> {};

TEST_P(LauncherWithEngine, StartsTheRulesEngineAndEndEndsBoth) {
    // A fresh folder as working directory means only the launcher and the engine it starts are
    // found there.
    const std::string folder = fs::canonical(makeTemporaryFolder());
    {
        ChildProgram launcher({TARVEX_LAUNCHER}, folder);
        launcher.writeLine("START 15");
        EXPECT_EQ(launcher.readLine(), "OK");
        launcher.writeLine(GetParam().ruleLine);
        launcher.writeLine("ABOUT");
        const std::optional<std::string> about = launcher.readLine();
        ASSERT_TRUE(about);
        EXPECT_NE(about->find(std::string("variant=\"") + GetParam().variant + "\""), std::string::npos) << *about;
        // A multiset, so the launcher and the rule's engine must each appear exactly once.
        EXPECT_EQ(programsRunningIn(folder), (std::multiset<std::string> {"tarvex", GetParam().engine}));

        launcher.writeLine("END");
        EXPECT_EQ(launcher.readUntil("MESSAGE END"), "MESSAGE END");
        EXPECT_EQ(launcher.waitExit(), 0);
        // After END and a zero exit, no process of either program may remain in the folder.
        EXPECT_EQ(programsRunningIn(folder), std::multiset<std::string> {});
    }
    // The folder is removed only after the block has destroyed the ChildProgram; removal errors
    // are ignored.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// The next line that is not a MESSAGE line: the engine's answer.
std::optional<std::string> nextAnswer(ChildProgram& launcher) {
    // Returns nullopt when the launcher's output ends before any non-MESSAGE line.
    while (std::optional<std::string> line = launcher.readLine()) {
        if (line->rfind("MESSAGE", 0) != 0) return line;
    }
    return std::nullopt;
}

// A move answer "x,y" on a 15 x 15 board.
bool isMoveOnBoard(const std::optional<std::string>& answer, std::string& move) {
    if (!answer) return false;
    unsigned x = 0;
    unsigned y = 0;
    char end = 0;
    // Exactly two conversions are required: "7" gives 1 and is rejected, and "7,7x" fills `end`,
    // gives 3 and is rejected too. Both coordinates must be below 15. `move` is written only on
    // success.
    if (std::sscanf(answer->c_str(), "%u,%u%c", &x, &y, &end) != 2 || x >= 15 || y >= 15) return false;
    move = *answer;
    return true;
}

TEST_P(LauncherWithEngine, PlaysAShortGame) {
    ChildProgram launcher({TARVEX_LAUNCHER});
    launcher.writeLine("START 15");
    EXPECT_EQ(launcher.readLine(), "OK");
    launcher.writeLine(GetParam().ruleLine);
    launcher.writeLine("INFO TIMEOUT_TURN 200");
    // BEGIN makes the engine play first.
    launcher.writeLine("BEGIN");
    std::string first;
    ASSERT_TRUE(isMoveOnBoard(nextAnswer(launcher), first));
    // The reply takes the opposite corner when the engine took 0,0, so it is always a free cell.
    const std::string reply = first == "0,0" ? "14,14" : "0,0";
    launcher.writeLine("TURN " + reply);
    std::string second;
    ASSERT_TRUE(isMoveOnBoard(nextAnswer(launcher), second));
    // The second answer must be a new cell, not either move already on the board.
    EXPECT_NE(second, first);
    EXPECT_NE(second, reply);

    launcher.writeLine("END");
    EXPECT_EQ(launcher.readUntil("MESSAGE END"), "MESSAGE END");
    EXPECT_EQ(launcher.waitExit(), 0);
}

// Relayed lines keep their letter case, so a database path reaches the engine as written.
TEST(LauncherWithDatabase, PathKeepsItsLetterCase) {
    const std::string folder = fs::canonical(makeTemporaryFolder());
    {
        ChildProgram launcher({TARVEX_LAUNCHER}, folder);
        launcher.writeLine("START 15");
        EXPECT_EQ(launcher.readLine(), "OK");
        // Lower-case commands followed by the path line "Mixed.Db"; the move request makes the
        // engine answer before END.
        for (const char* line : {"INFO RULE 0", "INFO TIMEOUT_TURN 200", "yxsetdatabase", "Mixed.Db",
                                 "info usedatabase 1", "TURN 7,7"})
            launcher.writeLine(line);
        std::string move;
        ASSERT_TRUE(isMoveOnBoard(nextAnswer(launcher), move));
        launcher.writeLine("END");
        EXPECT_EQ(launcher.readUntil("MESSAGE END"), "MESSAGE END");
        EXPECT_EQ(launcher.waitExit(), 0);
        // The file is looked for only after the launcher has exited, and only under the name as
        // written.
        EXPECT_TRUE(fs::is_regular_file(folder + "/Mixed.Db"));
        EXPECT_FALSE(fs::exists(folder + "/MIXED.DB"));
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

// Both parameterized tests run once for each of the three rules.
INSTANTIATE_TEST_SUITE_P(EachRule, LauncherWithEngine, testing::Values(
    RuleEngine {"INFO RULE 0", "tarvex_f", "FreeStyle"},
    RuleEngine {"INFO RULE 1", "tarvex_s", "Standard"},
    RuleEngine {"INFO RULE 4", "tarvex_r", "Renju"}));

}  // namespace
}  // namespace tarvex::test
