// The engine's argument vector: its path, "COMMANDS" and one word that carries the
// opening commands. It goes to the engine as a vector, never through a shell, so the
// commands word arrives as exactly one argument whatever its lines hold.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

inline constexpr std::string_view COMMANDS_WORD = "COMMANDS";
// The first opening command: it makes the engine answer END with "MESSAGE END".
inline constexpr std::string_view WRAPPER_COMMAND = "WRAPPER$";
// Ends each line of the commands word; the engine reads it back as a line end.
inline constexpr char PENDING_LINE_END = '$';
// The engine reads it back as a blank.
inline constexpr char BLANK_SUBSTITUTE = '#';
// The longest commands word: Linux refuses a single argument of 128 KiB or more, and the
// whole vector shares a limit with the environment, so stay well below both.
inline constexpr std::size_t COMMANDS_WORD_LIMIT = 64 * 1024;

// How the opening lines reach the engine: the argument vector, and the lines to write to
// its standard input before any relayed line.
struct EngineStart {
    std::vector<std::string> arguments;
    std::vector<std::string> inputLines;
};

// The lines go into the commands word in order, each ended by '$', every blank written as
// BLANK_SUBSTITUTE and every other byte, '#' and '$' included, as it is. From the first
// line that would make the word longer than COMMANDS_WORD_LIMIT, or that holds a NUL byte
// (which would end the argument there), that line and every later one go through the
// engine's input instead, so no line is lost and the order is kept.
EngineStart engineStart(const std::string& enginePath, const std::vector<std::string>& lines);

}  // namespace tarvex
