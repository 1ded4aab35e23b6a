/*
 * Turns the engine's command-line words into StartupSettings in one left-to-right pass; each word
 * is upper-cased before matching, and a keyword that takes a value consumes the following word.
 */
#include "frontend/command_line.h"

#include <algorithm>
#include <limits>

#include "common/text.h"

namespace tarvex {

namespace {

// A command-line number is a 32-bit signed decimal prefix of its word.
std::int32_t readInt32(const std::string& word) {
    const std::int64_t value = parseDecimalPrefix(word);
    // Values outside the 32-bit range saturate instead of wrapping, so 3000000000 becomes
    // 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

StartupSettings parseCommandLine(const std::vector<std::string>& words) {
    StartupSettings settings;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string keyword = upperCased(words[i]);
        const bool hasValue = i + 1 < words.size();
        if (keyword == "BENCH") {
            settings.benchmarkOnly = true;
        } else if (keyword == "THREADS" || keyword == "MULTIPV") {
            std::int64_t& count = keyword == "THREADS" ? settings.threadCount : settings.multiPvCount;
            if (hasValue) count = readInt32(words[++i]);
            // A count of 0 is raised to 1.
            if (count == 0) count = 1;
        } else if (keyword == "HASH_SIZE") {
            // A trailing HASH_SIZE with no value keeps the default size.
            if (!hasValue) continue;
            const std::int64_t kibibytes = readInt32(words[++i]);
            // Kibibytes to bytes, with 0 meaning the default: 1024 gives 1048576 bytes.
            settings.hashBytes = kibibytes == 0 ? DEFAULT_MEMORY_BYTES
                                                : static_cast<std::uint64_t>(kibibytes * 1024);
        } else if (keyword == "DATABASE") {
            if (hasValue) settings.databasePath = words[++i];
        } else if (keyword == "COMMANDS") {
            if (!hasValue) continue;
            std::string text = words[++i];
            // '#' stands for a blank and '$' for a line break, so the word START#15$BEGIN becomes
            // the two lines START 15 and BEGIN.
            std::replace(text.begin(), text.end(), '#', ' ');
            std::replace(text.begin(), text.end(), '$', '\n');
            settings.commandsText = std::move(text);
        }
        // "TRACE", "DEBUG", "INFO", "WARN", "ERROR" and every other word: nothing to do,
        // the engine has no log level.
    }
    return settings;
}

}  // namespace tarvex
