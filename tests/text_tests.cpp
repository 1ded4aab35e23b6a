/*
 * Tests the protocol text helpers: trimming blanks, reading signed 64-bit numbers from delimited
 * text, and ASCII upper-casing. Each table pairs an input with its expected result and prints the
 * input when a case fails.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "common/text.h"

namespace tarvex {
namespace {

// Only space, tab, carriage return, newline and vertical tab are trimmed; all-blank or empty text
// gives an empty string.
TEST(TrimWhitespace, RemovesOnlyTheProtocolBlanks) {
    const struct {
        std::string text;
        std::string trimmed;
    } cases[] = {
        {"\t x y \r", "x y"},
        {"\n\v x\n", "x"},
        {"\fx ", "\fx"},  // form feed is not white space here
        {" \t\r\n\v", ""},
        {"", ""},
        {"a", "a"},
    };
    for (const auto& c : cases) EXPECT_EQ(trimWhitespace(c.text), c.trimmed) << '"' << c.text << '"';
}

// Empty pieces are skipped, text after a piece's digits is ignored, and the first piece that does
// not start with a number ends the list, so "7,x,8" gives {7}.
TEST(SplitNumbers, ReadsLeadingNumbersOfEachPiece) {
    using List = std::vector<std::int64_t>;
    const struct {
        std::string text;
        std::string delimiters;
        List numbers;
    } cases[] = {
        {"7,8", ",", {7, 8}},
        {" 7 , 8 ", ",", {7, 8}},
        {"7,,8", ",", {7, 8}},
        {",7,8,", ",", {7, 8}},
        {"7,x,8", ",", {7}},
        {"x,7", ",", {}},
        {"7x,8", ",", {7, 8}},
        {"-3", ",", {-3}},
        {"+4,-0", ",", {4, 0}},
        {"1,2,1", ",", {1, 2, 1}},
        {"3 4\t5", " \t", {3, 4, 5}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"- 5", ",", {}},
        {"99999999999999999999", ",", {std::numeric_limits<std::int64_t>::max()}},
        {"-99999999999999999999", ",", {std::numeric_limits<std::int64_t>::min()}},
        {"-9223372036854775808", ",", {std::numeric_limits<std::int64_t>::min()}},
        {"9223372036854775807", ",", {std::numeric_limits<std::int64_t>::max()}},
    };
    // Out-of-range values clamp to the int64 limits rather than wrap.
    for (const auto& c : cases) EXPECT_EQ(splitNumbers(c.text, c.delimiters), c.numbers) << '"' << c.text << '"';
}

TEST(UpperCase, ChangesOnlyAsciiLetters) {
    // The byte \xe9 lies above ASCII and stays as it is.
    EXPECT_EQ(upperCased("start 15,\xe9z"), "START 15,\xe9Z");
}

}  // namespace
}  // namespace tarvex
