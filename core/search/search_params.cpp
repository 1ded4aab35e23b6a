/*
 * Decodes the PARAMS string into one value per parameter and a packed bitset. A compile-time check
 * makes sure the table's widths exactly fill the bitset.
 */
#include "core/search/search_params.h"

#include <string_view>

namespace tarvex {

namespace {

constexpr unsigned totalWidth() {
    unsigned sum = 0;
    for (const SearchParamRow& row : SearchParamTable) sum += row.width;
    return sum;
}
static_assert(totalWidth() == SEARCH_PARAM_BIT_COUNT, "the parameter widths fill the bit string");

}  // namespace

void SearchParams::parseBitString(const char* text) {
    if (text == nullptr) return;
    const std::string_view digits(text);
    bits.reset();
    std::size_t position = 0;
    unsigned firstBit = 0;
    for (unsigned k = 0; k < SEARCH_PARAM_COUNT; ++k) {
        const unsigned width = SearchParamTable[k].width;
        std::uint16_t value = 0;
        for (unsigned j = 0; j < width; ++j) {
            const bool one = position + j < digits.size() && digits[position + j] == '1';
            // For example, "10110" in the first, 5-wide group gives value 22, with its first digit
            // in bit 4 and its last in bit 0.
            bits[firstBit + width - 1 - j] = one;
            value = static_cast<std::uint16_t>(value << 1 | (one ? 1 : 0));
        }
        values[k] = value;
        position += width + 1;
        firstBit += width;
    }
}

}  // namespace tarvex
