// The search parameters of the "PARAMS" INFO key: eight groups of binary digits decoded
// into one value per parameter. The front end only stores them; no search reads them.
#pragma once

#include <bitset>
#include <cstdint>

namespace tarvex {

constexpr unsigned SEARCH_PARAM_COUNT = 8;
constexpr unsigned SEARCH_PARAM_BIT_COUNT = 24;

struct SearchParamRow {
    std::uint32_t id;
    std::uint16_t width;  // bits in the bit string
    std::uint16_t defaultValue;
    const char* name;
};

// Parameter k occupies the bits from the sum of the widths before it upward.
inline constexpr SearchParamRow SearchParamTable[SEARCH_PARAM_COUNT] = {
    {1, 5, 8, "Search depth"},
    {2, 1, 1, "Use tactic"},
    {3, 4, 5, "Tactic depth"},
    {4, 4, 4, "Tactic refute"},
    {5, 1, 1, "Use tactic cache"},
    {6, 2, 0, "Tactic depth offset"},
    {7, 1, 1, "Put TT move"},
    {8, 6, 20, "Gen count moves"},
};

struct SearchParams {
    std::bitset<SEARCH_PARAM_BIT_COUNT> bits;
    std::uint16_t values[SEARCH_PARAM_COUNT] = {};

    // Reads each group most significant digit first, then skips exactly one separator
    // character whatever it is. Any character but '1', and any position past the end
    // of the text, reads as 0. A null text leaves everything as it was.
    void parseBitString(const char* text);
};

}  // namespace tarvex
