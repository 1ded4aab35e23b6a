// Decoding the "PARAMS" bit string into the eight search parameter values.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "core/search/search_params.h"

namespace tarvex {
namespace {

using Values = std::array<std::uint16_t, SEARCH_PARAM_COUNT>;

Values valuesOf(const SearchParams& params) {
    Values values {};
    for (unsigned k = 0; k < SEARCH_PARAM_COUNT; ++k) values[k] = params.values[k];
    return values;
}

TEST(SearchParams, TextsDecodeToValues) {
    const struct {
        const char* text;
        Values values;
    } cases[] = {
        {"01111 0 0101 0100 1 00 1 010100 ", {15, 0, 5, 4, 1, 0, 1, 20}},
        // Any character separates, and only the separators' positions matter.
        {"01111,0,0101,0100,1,00,1,010100", {15, 0, 5, 4, 1, 0, 1, 20}},
        {"01111x0x0101x0100x1x00x1x010100", {15, 0, 5, 4, 1, 0, 1, 20}},
        // Without separators every group after the first is read one place off.
        {"011110010101001001010100", {15, 0, 5, 4, 0, 1, 0, 0}},
        // A short text leaves the rest 0; a character other than '1' reads as 0.
        {"1", {16, 0, 0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
        {"2a111 1", {7, 1, 0, 0, 0, 0, 0, 0}},
        // Everything past position 30 is ignored.
        {"11111 1 1111 1111 1 11 1 1111111111", {31, 1, 15, 15, 1, 3, 1, 63}},
    };
    for (const auto& c : cases) {
        SearchParams params;
        params.parseBitString(c.text);
        EXPECT_EQ(valuesOf(params), c.values) << '"' << c.text << '"';
    }
}

TEST(SearchParams, BitStringHoldsEachValueFromItsFirstBitUp) {
    SearchParams params;
    params.parseBitString("01111 0 0101 0100 1 00 1 010100 ");
    // 15 in bits 0-4, 5 from bit 6, 4 from bit 10, 1 at bit 14, 1 at bit 17, 20 from bit 18.
    EXPECT_EQ(params.bits.to_ulong(), 0x52514Fu);
}

TEST(SearchParams, EveryCallRewritesAllValues) {
    SearchParams params;
    params.parseBitString("01111 0 0101 0100 1 00 1 010100 ");
    params.parseBitString("1");
    EXPECT_EQ(valuesOf(params), (Values {16, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(params.bits.to_ulong(), 0x10u);
}

TEST(SearchParams, MissingTextChangesNothing) {
    SearchParams params;
    params.parseBitString("01111 0 0101 0100 1 00 1 010100 ");
    params.parseBitString(nullptr);
    EXPECT_EQ(valuesOf(params), (Values {15, 0, 5, 4, 1, 0, 1, 20}));
    EXPECT_EQ(params.bits.to_ulong(), 0x52514Fu);
}

}  // namespace
}  // namespace tarvex
