// The engine program's command-line words.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvex {

constexpr std::uint64_t DEFAULT_MEMORY_BYTES = 367'001'600;  // 350 MiB

struct StartupSettings {
    std::int64_t threadCount = 1;
    std::int64_t multiPvCount = 1;
    std::uint64_t hashBytes = DEFAULT_MEMORY_BYTES;
    bool benchmarkOnly = false;
    std::string databasePath;
    std::string commandsText;
};

// Reads the words after the program name. Keywords match in any letter case; a keyword
// that takes a value takes the next word whatever it is; unknown words are skipped.
StartupSettings parseCommandLine(const std::vector<std::string>& words);

}  // namespace tarvex
