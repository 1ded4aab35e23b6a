// The engine's argument vector: its path, "COMMANDS" and one word that carries the
// opening commands. It goes to the engine as a vector, never through a shell, so the
// commands word arrives as exactly one argument whatever its lines hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

inline constexpr std::string_view COMMANDS_WORD = "COMMANDS";
// The first opening command: it makes the engine answer END with "MESSAGE END".
inline constexpr std::string_view WRAPPER_COMMAND = "WRAPPER$";
// The engine reads it back as a blank.
inline constexpr char BLANK_SUBSTITUTE = '#';

// `pendingCommands` holds the buffered lines, each ended by '$'. Every blank becomes
// BLANK_SUBSTITUTE; every other byte, '#' and '$' included, is passed on as it is.
std::vector<std::string> engineArguments(const std::string& enginePath,
                                         std::string_view pendingCommands);

}  // namespace tarvex
