/*
 * Trims, upper-cases and prefix-tests protocol text, and reads signed decimals; splitNumbers and
 * parseDecimalPrefix both go through readInt64, a strtoll-like scan that saturates instead of
 * overflowing.
 */
#include "common/text.h"

#include <limits>

namespace tarvex {

namespace {

bool isTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\r' || c == '\n';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// strtoll-like reading of one piece: leading white space, one sign, digits up to the
// first non-digit, saturating at the 64-bit range. Returns false when no digit begins it.
bool readInt64(std::string_view piece, std::int64_t& value) {
    std::size_t i = 0;
    while (i < piece.size() && (piece[i] == ' ' || (piece[i] >= '\t' && piece[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) {
        negative = piece[i] == '-';
        ++i;
    }
    // A lone sign, an empty piece or a piece like "x5" reads nothing.
    if (i >= piece.size() || !isDigit(piece[i])) return false;
    // Accumulate the magnitude as unsigned so that the smallest value fits.
    const std::uint64_t limit = negative
        ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
        : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t magnitude = 0;
    bool saturated = false;
    for (; i < piece.size() && isDigit(piece[i]); ++i) {
        const std::uint64_t digit = static_cast<std::uint64_t>(piece[i] - '0');
        // magnitude * 10 + digit exceeds limit exactly when magnitude > (limit - digit) / 10, a
        // test that cannot overflow; with magnitude 922337203685477580 and digit 8, the negative
        // limit gives 922337203685477580 and fits, while the positive limit saturates. Digits
        // after saturation are still consumed.
        if (saturated || magnitude > (limit - digit) / 10) {
            saturated = true;
            continue;
        }
        magnitude = magnitude * 10 + digit;
    }
    if (saturated) magnitude = limit;
    // Negating in unsigned arithmetic turns a magnitude of 2^63 into the smallest int64 without
    // signed overflow.
    value = negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

}  // namespace

std::string trimWhitespace(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isTrimmed(text[begin])) ++begin;
    while (end > begin && isTrimmed(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

std::vector<std::int64_t> splitNumbers(std::string_view text, std::string_view delimiters) {
    std::vector<std::int64_t> numbers;
    std::size_t pos = 0;
    while (pos < text.size()) {
        pos = text.find_first_not_of(delimiters, pos);
        // Only delimiters remain, so a trailing delimiter adds no number.
        if (pos == std::string_view::npos) break;
        std::size_t end = text.find_first_of(delimiters, pos);
        if (end == std::string_view::npos) end = text.size();
        std::int64_t value = 0;
        // A piece such as "12ab" still yields 12 with its tail ignored; the list stops at a piece
        // with no leading digit.
        if (!readInt64(text.substr(pos, end - pos), value)) break;
        numbers.push_back(value);
        pos = end;
    }
    return numbers;
}

std::int64_t parseDecimalPrefix(std::string_view text) {
    std::int64_t value = 0;
    // A text of "0" and one that reads nothing both give 0.
    return readInt64(text, value) ? value : 0;
}

void upperCaseInPlace(std::string& text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string upperCased(std::string_view text) {
    std::string copy(text);
    upperCaseInPlace(copy);
    return copy;
}

bool beginsWith(std::string_view line, std::string_view prefix) {
    // substr clamps to the line's length, so a line shorter than the prefix compares unequal, and
    // an empty prefix always matches.
    return line.substr(0, prefix.size()) == prefix;
}

}  // namespace tarvex
