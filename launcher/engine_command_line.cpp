/*
 * Packs the opening lines into one commands word after WRAPPER_COMMAND, stopping at the first line
 * that cannot go there; that line and the rest are left for the engine's input.
 */
#include "launcher/engine_command_line.h"

namespace tarvex {

EngineStart engineStart(const std::string& enginePath, const std::vector<std::string>& lines) {
    std::string commands(WRAPPER_COMMAND);
    std::size_t next = 0;
    for (; next < lines.size(); ++next) {
        const std::string& line = lines[next];
        // The +1 counts the PENDING_LINE_END this line would add.
        if (line.find('\0') != std::string::npos || commands.size() + line.size() + 1 > COMMANDS_WORD_LIMIT) break;
        for (const char c : line) commands.push_back(c == ' ' ? BLANK_SUBSTITUTE : c);
        commands.push_back(PENDING_LINE_END);
    }
    EngineStart start;
    start.arguments = {enginePath, std::string(COMMANDS_WORD), std::move(commands)};
    start.inputLines.assign(lines.begin() + static_cast<std::ptrdiff_t>(next), lines.end());
    return start;
}

}  // namespace tarvex
