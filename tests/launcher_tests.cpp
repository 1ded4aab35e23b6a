// End-to-end tests of the launcher with a stand-in engine: the launcher runs from a
// folder of its own where the stand-in sits under the engine programs' names, so the
// tests see exactly how it starts its engine, what it sends and what it passes on.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_program.h"

namespace tarvex::test {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> ALL_ENGINES {"tarvex_f", "tarvex_s", "tarvex_r"};

// A folder with the launcher as "tarvex" and the stand-in under the given engine names.
class LauncherFolder {
public:
    explicit LauncherFolder(const std::vector<std::string>& engines = ALL_ENGINES)
        : folder_(fs::canonical(makeTemporaryFolder()).string()) {
        fs::create_symlink(TARVEX_LAUNCHER, path("tarvex"));
        for (const std::string& engine : engines) fs::create_symlink(TARVEX_FAKE_ENGINE, path(engine));
    }
    ~LauncherFolder() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    // Starts the launcher in this folder by the given first command-line word; a bare
    // name is found through the search path, which then holds just this folder. The
    // launcher starts with the default SIGPIPE action, not the test's ignored one, so
    // that a write to a dead engine would kill it if it did not guard against that.
    std::unique_ptr<ChildProgram> start(const std::string& launcherWord = {}) const {
        std::vector<std::string> words {"/usr/bin/env", "--default-signal=PIPE"};
        if (launcherWord.find('/') == std::string::npos && !launcherWord.empty())
            words.push_back("PATH=" + folder_);
        words.push_back(launcherWord.empty() ? path("tarvex") : launcherWord);
        return std::make_unique<ChildProgram>(words, folder_);
    }

    bool engineStarted() const { return fs::exists(path("args.txt")); }

    std::vector<std::string> engineArguments() const {
        std::vector<std::string> words;
        std::istringstream lines(readFile(path("args.txt")).value_or(""));
        for (std::string word; std::getline(lines, word);) words.push_back(word);
        return words;
    }

    std::string engineInput() const { return readFile(path("input.txt")).value_or(""); }

    pid_t enginePid() const { return std::stoi(readFile(path("pid.txt")).value_or("0")); }

private:
    std::string folder_;
};

// The stand-in's command that prints exactly these bytes, whatever the upper-casing
// on the way.
std::string say(std::string_view bytes) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string line = "SAY ";
    for (const char c : bytes) {
        line.push_back(HEX[static_cast<unsigned char>(c) >> 4]);
        line.push_back(HEX[static_cast<unsigned char>(c) & 15]);
    }
    return line;
}

// A line as the engine's opening commands carry it: upper-cased, trimmed, blanks as '#'.
std::string asBuffered(std::string_view line) {
    const std::size_t begin = line.find_first_not_of(" \t\r");
    const std::size_t end = line.find_last_not_of(" \t\r");
    std::string buffered;
    if (begin == std::string_view::npos) return buffered;
    for (const char c : line.substr(begin, end - begin + 1))
        buffered.push_back(c == ' ' ? '#' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return buffered;
}

// Ends the game and expects both programs to finish normally.
void endGame(ChildProgram& launcher) {
    ASSERT_TRUE(launcher.writeLine("END"));
    EXPECT_EQ(launcher.readUntil("MESSAGE END"), "MESSAGE END");
    EXPECT_EQ(launcher.waitExit(), 0);
}

bool processGone(pid_t pid) { return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH; }

// ---- Before the engine runs ----

TEST(LauncherStart, AnswersStartItselfAndStartsTheEngineOnceTheRuleIsKnown) {
    LauncherFolder folder;
    const auto launcher = folder.start();
    launcher->writeLine("start 15");
    EXPECT_EQ(launcher->readLine(), "OK");
    EXPECT_FALSE(folder.engineStarted());

    launcher->writeLine("info timeout_turn 5000");
    launcher->writeLine("INFO rule 1");
    EXPECT_EQ(launcher->readLine(), "STARTED tarvex_s");
    EXPECT_EQ(folder.engineArguments(),
              (std::vector<std::string> {folder.path("tarvex_s"), "COMMANDS",
                                         "WRAPPER$WSTART#15$INFO#TIMEOUT_TURN#5000$INFO#RULE#1$"}));
    endGame(*launcher);
}

TEST(LauncherStart, OpeningLinesReachTheEngineAsBuffered) {
    LauncherFolder folder;
    const auto launcher = folder.start();
    launcher->writeLine("STARTX");               // answered, passed on as WSTARTX
    launcher->writeLine("");                     // an empty command line of its own
    launcher->writeLine("RECTSTART 15,20");      // the engine answers it, not the launcher
    launcher->writeLine("BEGINX");               // no move command: the launcher waits on
    launcher->writeRaw("  info  a#b$c \t\r\n");  // '#' and '$' go on as they are
    launcher->writeLine("info rule 4");
    EXPECT_EQ(launcher->readLine(), "OK");
    EXPECT_EQ(launcher->readLine(), "STARTED tarvex_r");
    EXPECT_EQ(folder.engineArguments().at(2),
              "WRAPPER$WSTARTX$$RECTSTART#15,20$BEGINX$INFO##A#B$C$INFO#RULE#4$");
    endGame(*launcher);
}

TEST(LauncherStart, CommandsReachTheEngineAsExactlyOneArgumentWithoutAShell) {
    LauncherFolder folder;
    const auto launcher = folder.start();
    launcher->writeLine(R"(info x "a b" \"q\\ ;$(touch pwned) `touch pwned2` 'y')" "\tz *");
    launcher->writeLine("info rule 0");
    EXPECT_EQ(launcher->readLine(), "STARTED tarvex_f");
    const std::vector<std::string> arguments = folder.engineArguments();
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[2],
              R"(WRAPPER$INFO#X#"A#B"#\"Q\\#;$(TOUCH#PWNED)#`TOUCH#PWNED2`#'Y')" "\tZ#*$INFO#RULE#0$");
    endGame(*launcher);
    EXPECT_FALSE(fs::exists(folder.path("PWNED")));
    EXPECT_FALSE(fs::exists(folder.path("PWNED2")));
}

struct RuleCase {
    const char* line;
    const char* engine;
};

class LauncherRule : public testing::TestWithParam<RuleCase> {};

TEST_P(LauncherRule, SelectsTheEngineProgram) {
    LauncherFolder folder;
    const auto launcher = folder.start();
    launcher->writeLine(GetParam().line);
    EXPECT_EQ(launcher->readLine(), std::string("STARTED ") + GetParam().engine);
    const std::vector<std::string> arguments = folder.engineArguments();
    ASSERT_EQ(arguments.size(), 3u);
    EXPECT_EQ(arguments[0], folder.path(GetParam().engine));
    EXPECT_EQ(arguments[2], "WRAPPER$" + asBuffered(GetParam().line) + "$");
    endGame(*launcher);
}

INSTANTIATE_TEST_SUITE_P(EveryForm, LauncherRule, testing::Values(
    RuleCase {"info rule 4", "tarvex_r"},
    RuleCase {"INFO RULE 0", "tarvex_f"},
    RuleCase {"INFO RULE 1", "tarvex_s"},
    RuleCase {"INFO RULE 2", "tarvex_f"},            // no build of its own
    RuleCase {"INFO RULE 1,2", "tarvex_f"},          // two numbers
    RuleCase {"INFO RULE 1,x", "tarvex_s"},
    RuleCase {"INFO RULE ,4", "tarvex_r"},
    RuleCase {"INFO RULES 1", "tarvex_s"},           // the character after RULE is skipped
    RuleCase {"INFO RULE4", "tarvex_f"},             // ... even a digit
    RuleCase {"INFO RULEX", "tarvex_f"},
    RuleCase {"INFO RULE", "tarvex_f"},
    RuleCase {"INFO RULE -1", "tarvex_f"},
    RuleCase {"INFO RULE 4294967297", "tarvex_s"},   // low 32 bits: 1
    RuleCase {"\t info rule  4 \r", "tarvex_r"}));

class LauncherMoveCommand : public testing::TestWithParam<const char*> {};

// A manager that starts the game without a rule must not wait for ever.
TEST_P(LauncherMoveCommand, BeforeAnyRuleStartsTheFreeStyleEngine) {
    LauncherFolder folder;
    const auto launcher = folder.start();
    launcher->writeLine("START 15");
    launcher->writeLine(GetParam());
    EXPECT_EQ(launcher->readLine(), "OK");
    EXPECT_EQ(launcher->readLine(), "STARTED tarvex_f");
    EXPECT_EQ(folder.engineArguments().at(2), "WRAPPER$WSTART#15$" + asBuffered(GetParam()) + "$");
    endGame(*launcher);
}

INSTANTIATE_TEST_SUITE_P(GameCommands, LauncherMoveCommand, testing::Values(
    "BEGIN", "TURN 7,7", "BOARD", "YXBOARD", "RESTART", "TAKEBACK 7,7", "PLAY 7,7",
    "SWAP2BOARD", "YXNBEST 2"));

TEST(LauncherStart, EndBeforeTheRuleStartsTheFreeStyleEngineToAnswerIt) {
    LauncherFolder folder;
    const auto launcher = folder.start();
    launcher->writeLine("START 15");
    launcher->writeLine("END");
    // The manager's input stays open: the launcher must not wait for more lines.
    EXPECT_EQ(launcher->readRemainingLines(), (std::vector<std::string> {"OK", "STARTED tarvex_f", "MESSAGE END"}));
    EXPECT_EQ(launcher->waitExit(), 0);
    EXPECT_EQ(folder.engineArguments().at(2), "WRAPPER$WSTART#15$END$");
    EXPECT_EQ(folder.engineInput(), "end\n");
}

TEST(LauncherStart, EndOfInputBeforeTheRuleEndsWithoutAnEngine) {
    LauncherFolder folder;
    const auto launcher = folder.start();
    launcher->writeLine("START 15");
    launcher->writeLine("INFO TIMEOUT_TURN 1000");
    launcher->closeInput();
    EXPECT_EQ(launcher->readRemainingLines(), std::vector<std::string> {"OK"});
    EXPECT_EQ(launcher->waitExit(), 0);
    EXPECT_FALSE(folder.engineStarted());
}

// An opening line the command line cannot carry (one too long for an argument, or one
// whose NUL byte would end the argument) goes, with every line after it, through the
// engine's input before the relayed lines: none is lost, and the order holds.
struct UnfitLineCase {
    const char* name;
    std::string line;
};

class LauncherUnfitLine : public testing::TestWithParam<UnfitLineCase> {};

TEST_P(LauncherUnfitLine, GoesThroughTheEngineInputWithTheLinesAfterIt) {
    LauncherFolder folder;
    const auto launcher = folder.start();
    launcher->writeLine("START 15");
    launcher->writeRaw(GetParam().line + "\n");
    launcher->writeLine("INFO RULE 1");
    EXPECT_EQ(launcher->readLine(), "OK");
    EXPECT_EQ(launcher->readLine(), "STARTED tarvex_s");
    launcher->writeLine("ABOUT");
    endGame(*launcher);
    EXPECT_EQ(folder.engineArguments().at(2), "WRAPPER$WSTART#15$");
    EXPECT_EQ(folder.engineInput(), GetParam().line + "\nINFO RULE 1\nABOUT\nEND\nend\n");
}

INSTANTIATE_TEST_SUITE_P(LongOrWithNul, LauncherUnfitLine, testing::Values(
    UnfitLineCase {"Long", std::string(140000, 'A')},
    UnfitLineCase {"Nul", std::string("ABOUT\0X", 7)}),
    [](const testing::TestParamInfo<UnfitLineCase>& param) { return param.param.name; });

struct MissingEngineCase {
    const char* ruleLine;
    const char* engine;
};

class LauncherMissingEngine : public testing::TestWithParam<MissingEngineCase> {};

TEST_P(LauncherMissingEngine, IsReportedWithAnErrorLineAndExitCode) {
    LauncherFolder folder({"tarvex_s", "tarvex_r"});
    const auto launcher = folder.start();
    launcher->writeLine(GetParam().ruleLine);
    const std::optional<std::string> reply = launcher->readLine();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->rfind("ERROR ", 0), 0u) << *reply;
    EXPECT_NE(reply->find(folder.path(GetParam().engine)), std::string::npos) << *reply;
    EXPECT_EQ(launcher->readRemainingLines(), std::vector<std::string> {});
    EXPECT_EQ(launcher->waitExit(), 1);
}

INSTANTIATE_TEST_SUITE_P(UndeliveredOrMissing, LauncherMissingEngine, testing::Values(
    MissingEngineCase {"INFO RULE 8", "tarvex_c6"},  // builds this system does not deliver
    MissingEngineCase {"INFO RULE 9", "tarvex_c5"},
    MissingEngineCase {"INFO RULE 0", "tarvex_f"}));

TEST(LauncherStart, FindsTheEngineBesideItselfHoweverItWasStarted) {
    LauncherFolder folder;
    // A copy, not a link: started through the search path the launcher looks beside
    // the running program file.
    fs::remove(folder.path("tarvex"));
    fs::copy_file(TARVEX_LAUNCHER, folder.path("tarvex"));
    fs::permissions(folder.path("tarvex"), fs::perms::owner_all);
    for (const auto& [word, expected] : std::vector<std::pair<std::string, std::string>> {
             {"tarvex", folder.path("tarvex_r")},
             {"./tarvex", "./tarvex_r"},
             {folder.path("tarvex"), folder.path("tarvex_r")}}) {
        SCOPED_TRACE(word);
        const auto launcher = folder.start(word);
        launcher->writeLine("INFO RULE 4");
        EXPECT_EQ(launcher->readLine(), "STARTED tarvex_r");
        EXPECT_EQ(folder.engineArguments().at(0), expected);
        endGame(*launcher);
    }
}

// ---- Relaying the game ----

class LauncherRelay : public testing::Test {
protected:
    void SetUp() override {
        launcher_ = folder_.start();
        launcher_->writeLine("INFO RULE 1");
        ASSERT_EQ(launcher_->readLine(), "STARTED tarvex_s");
    }

    LauncherFolder folder_;
    std::unique_ptr<ChildProgram> launcher_;
};

// Lines keep their letter case: the engine upper-cases commands itself, and a file path
// must reach it as written.
TEST_F(LauncherRelay, ManagerLinesReachTheEngineTrimmedWithOneLineFeedEach) {
    launcher_->writeLine("turn 7,7");
    launcher_->writeLine("");
    launcher_->writeLine("  info  max_node 5 \t");
    launcher_->writeRaw("yxboard\r\n");
    endGame(*launcher_);
    EXPECT_EQ(folder_.engineInput(), "turn 7,7\ninfo  max_node 5\nyxboard\nEND\nend\n");
}

TEST_F(LauncherRelay, EngineLinesReachTheManagerAsWritten) {
    launcher_->writeLine(say("first\r\n\n\nmixed Case\n"));
    EXPECT_EQ(launcher_->readLine(), "first");
    EXPECT_EQ(launcher_->readLine(), "mixed Case");
    // 0xFF is an ordinary byte: it is passed on and the relay goes on.
    launcher_->writeLine(say("A\xFF" "B\n"));
    EXPECT_EQ(launcher_->readLine(), "A\xFF" "B");
    endGame(*launcher_);
}

TEST_F(LauncherRelay, MessageEndInAnyCaseIsPassedOnAndEndsTheRelay) {
    launcher_->writeLine(say("message end\nnot passed on\n"));
    // The manager's input stays open: with the relay over, the launcher ends by itself.
    EXPECT_EQ(launcher_->readRemainingLines(), std::vector<std::string> {"message end"});
    EXPECT_EQ(launcher_->waitExit(), 0);
    EXPECT_EQ(folder_.engineInput(), say("message end\nnot passed on\n") + "\nend\n");
}

class LauncherEndLine : public testing::TestWithParam<const char*> {};

TEST_P(LauncherEndLine, EndsTheGame) {
    LauncherFolder folder;
    const auto launcher = folder.start();
    launcher->writeLine("INFO RULE 4");
    launcher->writeLine(GetParam());
    EXPECT_EQ(launcher->readRemainingLines(), (std::vector<std::string> {"STARTED tarvex_r", "MESSAGE END"}));
    EXPECT_EQ(launcher->waitExit(), 0);
    // After the END line, as written, the engine also gets the farewell "end", then the
    // end of its input.
    EXPECT_EQ(folder.engineInput(), std::string(GetParam()) + "\nend\n");
}

INSTANTIATE_TEST_SUITE_P(EveryLineBeginningWithEnd, LauncherEndLine,
                         testing::Values("END", "end", "ENDX", "End 1"));

TEST_F(LauncherRelay, EndLetsTheEngineFinishBeforeTheLauncherExits) {
    const pid_t engine = folder_.enginePid();
    launcher_->writeLine("SLOW_SAVE");
    endGame(*launcher_);
    EXPECT_TRUE(fs::exists(folder_.path("finished.txt")));
    EXPECT_TRUE(processGone(engine));
}

TEST_F(LauncherRelay, EngineThatNeverFinishesStillLetsTheLauncherExit) {
    launcher_->writeLine("HANG_ON_END");
    launcher_->writeLine("END");
    EXPECT_EQ(launcher_->waitExit(20s), 0);
    EXPECT_EQ(launcher_->readRemainingLines(), std::vector<std::string> {});
}

TEST_F(LauncherRelay, EngineThatDiesEndsTheLauncher) {
    launcher_->writeLine(say("last words"));  // no line end before the engine goes
    launcher_->writeLine("EXIT");
    // Lines after the engine has gone are written to a closed pipe: that must not kill
    // the launcher (exit code 0, not a signal).
    for (int i = 0; i < 20; ++i) launcher_->writeLine("TURN 1,1");
    EXPECT_EQ(launcher_->readRemainingLines(), std::vector<std::string> {"last words"});
    EXPECT_EQ(launcher_->waitExit(), 0);
}

TEST_F(LauncherRelay, ManagerLeavingWithoutEndStillEndsTheEngine) {
    const pid_t engine = folder_.enginePid();
    launcher_->writeLine("TURN 7,7");
    launcher_->closeInput();
    EXPECT_EQ(launcher_->readRemainingLines(), std::vector<std::string> {"MESSAGE END"});
    EXPECT_EQ(launcher_->waitExit(), 0);
    EXPECT_EQ(folder_.engineInput(), "TURN 7,7\nend\n");
    EXPECT_TRUE(processGone(engine));
}

}  // namespace
}  // namespace tarvex::test
