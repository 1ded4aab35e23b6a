// tarvex: the program a game manager starts. It reads the opening commands until it
// knows the rule, starts the engine program built for that rule beside itself, and
// relays the game between the manager and the engine.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "common/input_reader.h"
#include "common/line_queue.h"
#include "common/log.h"
#include "common/text.h"
#include "launcher/child_process.h"
#include "launcher/engine_command_line.h"
#include "launcher/opening_commands.h"
#include "launcher/output_line.h"
#include "launcher/rule_selection.h"

namespace {

using namespace tarvex;

// How long the launcher lets the engine finish after the game has ended: its
// "MESSAGE END" and any database save. An engine still busy then is left running.
constexpr std::chrono::seconds ENGINE_FINISH_WAIT {5};

// Passes the manager's lines to the engine up to and including a line beginning "END".
// Also ends when no line can come any more: the manager's input has ended, or the
// engine's output has (the relay then closes the queue).
void relayInput(LineQueue& queue, ChildProcess& engine) {
    while (const std::optional<QueuedLine> taken = queue.takeFrontLine()) {
        // The line goes on as it was written: the engine upper-cases commands itself,
        // and a database path keeps its letter case.
        engine.writeLine(trimWhitespace(taken->original));  // a line the engine cannot take is lost
        if (beginsWith(trimWhitespace(taken->text), "END")) return;
    }
}

int runLauncher(const std::string& launcherPath) {
    const OpeningCommands opening = readOpeningCommands(stdin);
    if (opening.end == OpeningEnd::EndOfInput) return 0;

    const std::string engineProgram = enginePath(launcherPath, ruleSuffix(opening.ruleNumber));
    const EngineStart start = engineStart(engineProgram, opening.lines);
    const auto engine = std::make_shared<ChildProcess>(start.arguments);
    if (!engine->started()) {
        writeOutputLine("ERROR cannot start the engine program " + engineProgram + ": " +
                        std::strerror(engine->startError()));
        return 1;
    }

    if (opening.end == OpeningEnd::GameEnded) {
        // The engine has END among its opening commands: nothing is left to relay.
        engine->startRelay({});
        for (const std::string& line : start.inputLines) engine->writeLine(line);
    } else {
        const auto queue = std::make_shared<LineQueue>();
        InputReader reader(queue);
        engine->startRelay([queue] { queue->close(); });
        // The opening lines the command line could not carry come first, in order.
        for (const std::string& line : start.inputLines) engine->writeLine(line);
        relayInput(*queue, *engine);
        reader.requestStop();
    }

    engine->close();
    const auto deadline = std::chrono::steady_clock::now() + ENGINE_FINISH_WAIT;
    engine->waitForRelayEnd(deadline);
    engine->waitForExit(deadline);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Writing to an engine that has died must fail, not end the launcher.
    std::signal(SIGPIPE, SIG_IGN);
    tarvex::initLog(tarvex::LOG_INFO);
    return runLauncher(tarvex::ownProgramPath(argc > 0 && argv[0] != nullptr ? argv[0] : ""));
}
