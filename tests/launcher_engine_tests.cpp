// The launcher with the real engine programs, which sit beside it in the build folder.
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
    std::multiset<std::string> names;
    for (const fs::directory_entry& process : fs::directory_iterator("/proc")) {
        const std::string pid = process.path().filename();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code error;
        if (fs::read_symlink(process.path() / "cwd", error) != folder || error) continue;
        const fs::path program = fs::read_symlink(process.path() / "exe", error);
        if (!error) names.insert(program.filename());
    }
    return names;
}

struct RuleEngine {
    const char* ruleLine;
    const char* engine;
    const char* variant;  // as ABOUT names it
};

class LauncherWithEngine : public testing::TestWithParam<RuleEngine> {};

TEST_P(LauncherWithEngine, StartsTheRulesEngineAndEndEndsBoth) {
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
        EXPECT_EQ(programsRunningIn(folder), (std::multiset<std::string> {"tarvex", GetParam().engine}));

        launcher.writeLine("END");
        EXPECT_EQ(launcher.readUntil("MESSAGE END"), "MESSAGE END");
        EXPECT_EQ(launcher.waitExit(), 0);
        EXPECT_EQ(programsRunningIn(folder), std::multiset<std::string> {});
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

INSTANTIATE_TEST_SUITE_P(EachRule, LauncherWithEngine, testing::Values(
    RuleEngine {"INFO RULE 0", "tarvex_f", "FreeStyle"},
    RuleEngine {"INFO RULE 1", "tarvex_s", "Standard"},
    RuleEngine {"INFO RULE 4", "tarvex_r", "Renju"}));

}  // namespace
}  // namespace tarvex::test
