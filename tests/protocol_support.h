// Talking to a real engine program in end-to-end protocol tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/child_program.h"

namespace tarvex::test {

inline const std::string ENGINE_F = TARVEX_ENGINE_F;
inline const std::string ENGINE_S = TARVEX_ENGINE_S;
inline const std::string ENGINE_R = TARVEX_ENGINE_R;

// An engine with a small hash table, started in a folder of its own.
inline std::vector<std::string> engineWords(const std::string& program, std::vector<std::string> extra = {}) {
    std::vector<std::string> words {program, "HASH_SIZE", "1024"};
    words.insert(words.end(), extra.begin(), extra.end());
    return words;
}

// A line the engine answers "UNKNOWN " and itself: marks where the replies to the lines
// before it end.
inline constexpr std::string_view SYNC_LINE = "SYNC";

// Writes the lines and returns every line the engine answers to them. No search may run
// meanwhile, or the marker itself is refused.
inline std::vector<std::string> ask(ChildProgram& engine, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) engine.writeLine(line);
    engine.writeLine(SYNC_LINE);
    std::vector<std::string> replies;
    while (auto line = engine.readLine(30s)) {
        if (*line == "UNKNOWN " + std::string(SYNC_LINE)) return replies;
        replies.push_back(*line);
    }
    ADD_FAILURE() << "no answer to the marker line";
    return replies;
}

inline bool isMoveReply(std::string_view line) {
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == line.size()) return false;
    for (std::size_t i = 0; i < line.size(); ++i)
        if (i != comma && (line[i] < '0' || line[i] > '9')) return false;
    return true;
}

// Writes the lines and reads up to and including the move reply "x,y" of the search
// they start; the lines before it come first. Empty when no move came.
inline std::vector<std::string> askMove(ChildProgram& engine, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) engine.writeLine(line);
    std::vector<std::string> replies;
    while (auto line = engine.readLine(60s)) {
        replies.push_back(*line);
        if (isMoveReply(*line)) return replies;
    }
    ADD_FAILURE() << "no move reply";
    return {};
}

// The move reply, the last line of askMove's result.
inline std::string moveOf(const std::vector<std::string>& replies) { return replies.empty() ? "" : replies.back(); }

}  // namespace tarvex::test
