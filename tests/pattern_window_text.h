// Windows written as text for the pattern tests: one character a cell from the lowest
// offset up, the centre in the middle. '.' empty, 'X' own stone, 'O' opponent stone,
// '#' wall. An 11-character text is offsets -5..+5; a 9-character text -4..+4.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tools/pattern_window.h"

namespace tarvex::testing {

inline std::uint8_t cellOfChar(char c) {
    switch (c) {
        case 'X': return generator::OWN;
        case 'O': return generator::OPPONENT;
        case '#': return generator::WALL;
        default: return generator::EMPTY;
    }
}

// The generator's window: beyond a 9-cell text the cells are walls.
inline generator::Window windowOfText(std::string_view text) {
    generator::Window window;
    window.fill(generator::WALL);
    const int half = static_cast<int>(text.size()) / 2;
    for (int i = 0; i < static_cast<int>(text.size()); ++i) window[generator::CENTRE - half + i] = cellOfChar(text[i]);
    return window;
}

// The table index of a text of 2 * half + 1 cells; an 11-character text read by a
// 9-cell window loses its two ends.
inline std::uint32_t indexOfText(std::string_view text, int half) {
    if (static_cast<int>(text.size()) > 2 * half + 1) text = text.substr(1, text.size() - 2);
    std::uint32_t index = 0;
    for (std::size_t i = 0; i < text.size(); ++i) index |= std::uint32_t{cellOfChar(text[i])} << (2 * i);
    return index;
}

// The same window seen by the other side.
inline std::string exchangedColours(std::string_view text) {
    std::string exchanged(text);
    for (char& c : exchanged) c = c == 'X' ? 'O' : c == 'O' ? 'X' : c;
    return exchanged;
}

// Key-mask bits (bit k = offset k - 5) of a list of offsets.
constexpr std::uint16_t keyMaskOfOffsets(std::initializer_list<int> offsets) {
    std::uint16_t mask = 0;
    for (int offset : offsets) mask |= static_cast<std::uint16_t>(1u << (offset + 5));
    return mask;
}

}  // namespace tarvex::testing
