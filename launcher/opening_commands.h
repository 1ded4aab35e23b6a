// The launcher's first stage: before any engine runs it reads the manager's opening
// commands itself, answers START so that the manager goes on, and keeps every line for
// the engine until it knows which engine to start.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

// Put before a START line that the launcher has answered: the engine's WSTART sets up
// the board without a second "OK".
inline constexpr std::string_view ANSWERED_START_PREFIX = "W";

// Why buffering stopped.
enum class OpeningEnd {
    RuleAnnounced,  // an "INFO RULE" line
    GameEnded,      // a line beginning with "END" before any rule
    MoveCommand,    // the game began before any rule: the free-style engine plays it
    EndOfInput,     // the manager went away; there is nothing to start
};

struct OpeningCommands {
    // Every line read, upper-cased and trimmed, in order; answered START lines carry
    // ANSWERED_START_PREFIX.
    std::vector<std::string> lines;
    std::uint32_t ruleNumber = 0;
    OpeningEnd end = OpeningEnd::EndOfInput;
};

// True for a command that makes the engine play or changes the game ("BEGIN", "TURN",
// "BOARD", "RESTART" and the like): a manager sending one waits for the engine, so the
// launcher must not wait for a rule any longer.
bool isMoveCommand(std::string_view line);

// Reads lines of `input` up to and including the one that ends buffering. Each line
// beginning "START" is answered "OK" on standard output at once.
OpeningCommands readOpeningCommands(std::FILE* input);

}  // namespace tarvex
