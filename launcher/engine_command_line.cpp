#include "launcher/engine_command_line.h"

namespace tarvex {

std::vector<std::string> engineArguments(const std::string& enginePath,
                                         std::string_view pendingCommands) {
    std::string commands(WRAPPER_COMMAND);
    for (const char c : pendingCommands) commands.push_back(c == ' ' ? BLANK_SUBSTITUTE : c);
    return {enginePath, std::string(COMMANDS_WORD), std::move(commands)};
}

}  // namespace tarvex
