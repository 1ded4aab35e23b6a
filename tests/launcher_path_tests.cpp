// Where the launcher looks for its engine programs.
#include <unistd.h>

#include <climits>
#include <string>

#include <gtest/gtest.h>

#include "launcher/rule_selection.h"

namespace tarvex {
namespace {

// One case: the launcher's path, the engine's suffix and the engine path expected from the two.
struct EnginePathCase {
    const char* launcher;
    const char* suffix;
    const char* engine;
};

// Only a dot after the last slash marks an extension: "v1.2" is a folder, so "_c6" goes at the
// very end, and in "tarvex.x.exe" the suffix lands before ".exe" alone.
TEST(EnginePath, PutsTheSuffixBeforeTheExtensionOfTheFileName) {
    for (const EnginePathCase& c : {
             EnginePathCase {"tarvex", "_r", "tarvex_r"},
             EnginePathCase {"/opt/games/tarvex", "_f", "/opt/games/tarvex_f"},
             EnginePathCase {"./tarvex", "_s", "./tarvex_s"},
             EnginePathCase {"C:/games/tarvex.exe", "_r", "C:/games/tarvex_r.exe"},
             EnginePathCase {"/opt/v1.2/tarvex", "_c6", "/opt/v1.2/tarvex_c6"},  // a dot in a folder
             EnginePathCase {"../tarvex.x.exe", "_s", "../tarvex.x_s.exe"},
         }) {
        EXPECT_EQ(enginePath(c.launcher, c.suffix), c.engine) << c.launcher;
    }
}

TEST(OwnProgramPath, KeepsAPathAndPutsABareNameInTheRunningProgramsFolder) {
    EXPECT_EQ(ownProgramPath("./tarvex"), "./tarvex");
    EXPECT_EQ(ownProgramPath("/a/b/tarvex"), "/a/b/tarvex");

    // readlink writes no terminating NUL, so the buffer starts zeroed and one byte is kept free
    // for it.
    char running[PATH_MAX] = {};
    ASSERT_GT(::readlink("/proc/self/exe", running, sizeof running - 1), 0);
    std::string folder = running;
    // Erasing after the last slash keeps the slash, so a bare name joins the folder directly.
    folder.erase(folder.rfind('/') + 1);
    EXPECT_EQ(ownProgramPath("tarvex"), folder + "tarvex");
    EXPECT_EQ(ownProgramPath(""), running);
}

}  // namespace
}  // namespace tarvex
