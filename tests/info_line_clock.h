// The clock fields of search-info lines, which depend on how fast a test runs: masked
// for comparing whole lines, and read out for checking them on their own.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex::testing {

struct InfoLineClock {
    std::uint64_t speed;  // the number after " n/ms "
    std::uint64_t time;   // the number after " tm "
};

// Reads a run of digits at `at`, moving past it; false when there is none.
inline bool readNumber(std::string_view text, std::size_t& at, std::uint64_t& number) {
    const std::size_t begin = at;
    number = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        number = number * 10 + static_cast<std::uint64_t>(text[at++] - '0');
    }
    return at > begin;
}

// The first " n/ms <speed> tm <time>" of the text, found at `begin` and ending at `end`.
inline bool findClock(std::string_view text, std::size_t from, std::size_t& begin, std::size_t& end,
                      InfoLineClock& clock) {
    for (begin = text.find(" n/ms ", from); begin != std::string_view::npos; begin = text.find(" n/ms ", begin + 1)) {
        end = begin + 6;
        if (!readNumber(text, end, clock.speed) || text.substr(end, 4) != " tm ") continue;
        end += 4;
        if (readNumber(text, end, clock.time)) return true;
    }
    return false;
}

// The text with every " n/ms <speed> tm <time>" written as " n/ms S tm T".
inline std::string withoutClock(std::string text) {
    std::size_t begin = 0;
    std::size_t end = 0;
    InfoLineClock clock {};
    for (std::size_t from = 0; findClock(text, from, begin, end, clock); from = begin + 1) {
        text.replace(begin, end - begin, " n/ms S tm T");
    }
    return text;
}

}  // namespace tarvex::testing
