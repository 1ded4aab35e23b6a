/*
 * Matches an upper-cased input line against the command table in table order, and says which
 * commands pass the search gate or switch on GUI mode.
 */
#include "frontend/command_table.h"

#include "common/text.h"

namespace tarvex {

bool startsWithWord(std::string_view line, std::string_view word) {
    if (!beginsWith(line, word)) return false;
    // The size test comes first, so a line equal to the word is never indexed past its end.
    return line.size() == word.size() || line[word.size()] == ' ';
}

CommandId classifyCommand(std::string_view line, std::string& argument) {
    argument.clear();
    for (const CommandWord& row : CommandWordTable) {
        if (startsWithWord(line, row.word)) {
            argument = trimWhitespace(line.substr(row.word.size()));
            return row.id;
        }
    }
    return CommandId::UNKNOWN;
}

bool passesSearchGate(CommandId id) {
    return id == CommandId::END || id == CommandId::YXSTOP || id == CommandId::YXQUERYDATABASEALL
        || id == CommandId::YXRESULT;
}

bool marksGuiMode(CommandId id) {
    // Depends on these ids staying consecutive in the enum.
    return static_cast<int>(id) >= static_cast<int>(CommandId::YXBLOCK)
        && static_cast<int>(id) <= static_cast<int>(CommandId::YXSWAP2STEP2);
}

}  // namespace tarvex
