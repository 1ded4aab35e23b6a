/*
 * Reads the manager's lines one at a time, upper-cases and trims each, and keeps every one for the
 * engine, answering START lines at once. Buffering stops at the first line that announces a rule,
 * begins with END, or begins with a move command word, checked in that order, or at end of input.
 */
#include "launcher/opening_commands.h"

#include <array>
#include <cstdlib>
#include <optional>

#include "common/text.h"
#include "launcher/output_line.h"
#include "launcher/rule_selection.h"

namespace tarvex {

namespace {

constexpr std::array<std::string_view, 9> MoveCommandWords {
    "BEGIN", "TURN", "BOARD", "YXBOARD", "RESTART", "TAKEBACK", "PLAY", "SWAP2BOARD", "YXNBEST",
};

// The engine's reading of a command word: the word, then the end of the line or a blank.
bool beginsWithWord(std::string_view line, std::string_view word) {
    // The length check comes first so that line[word.size()] is never read past the end; "BOARDX"
    // is not BOARD.
    return beginsWith(line, word) && (line.size() == word.size() || line[word.size()] == ' ');
}

// One line without its line feed; nothing at end of input or on a read error.
std::optional<std::string> readLine(std::FILE* input) {
    char* buffer = nullptr;
    std::size_t capacity = 0;
    // getline allocates and grows the buffer itself; it is freed on every path, including the -1
    // of end of input or an error.
    const ssize_t length = ::getline(&buffer, &capacity, input);
    std::optional<std::string> line;
    if (length >= 0) line.emplace(buffer, static_cast<std::size_t>(length));
    std::free(buffer);
    return line;
}

}  // namespace

bool isMoveCommand(std::string_view line) {
    for (const std::string_view word : MoveCommandWords)
        if (beginsWithWord(line, word)) return true;
    return false;
}

OpeningCommands readOpeningCommands(std::FILE* input) {
    OpeningCommands opening;
    while (std::optional<std::string> read = readLine(input)) {
        upperCaseInPlace(*read);
        const std::string line = trimWhitespace(*read);
        // The answer goes out before the line is stored, and the prefix keeps the engine from
        // answering the same START again.
        if (beginsWith(line, "START")) {
            writeOutputLine("OK");
            opening.lines.push_back(std::string(ANSWERED_START_PREFIX) + line);
        } else {
            opening.lines.push_back(line);
        }

        if (beginsWith(line, INFO_RULE_PREFIX)) {
            opening.ruleNumber = announcedRuleNumber(line);
            opening.end = OpeningEnd::RuleAnnounced;
            return opening;
        }
        if (beginsWith(line, "END")) {
            opening.end = OpeningEnd::GameEnded;
            return opening;
        }
        if (isMoveCommand(line)) {
            opening.end = OpeningEnd::MoveCommand;
            return opening;
        }
    }
    opening.end = OpeningEnd::EndOfInput;
    return opening;
}

}  // namespace tarvex
