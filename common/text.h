// Text helpers shared by every protocol parser of the engine and the launcher.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

// Copy of `text` without leading and trailing blank, tab, vertical tab, CR and LF.
// Form feed and everything else is kept.
std::string trimWhitespace(std::string_view text);

// Signed 64-bit decimal numbers separated by any of `delimiters`. Empty pieces are
// skipped; the list ends at the first piece that does not begin with a number.
std::vector<std::int64_t> splitNumbers(std::string_view text, std::string_view delimiters);

// The leading decimal number of `text`: white space, one sign and digits up to the
// first non-digit, saturated at the 64-bit range; 0 when no digit begins it.
std::int64_t parseDecimalPrefix(std::string_view text);

// ASCII upper-casing: a..z become A..Z, every other byte stays.
void upperCaseInPlace(std::string& text);
std::string upperCased(std::string_view text);

// True when `line` begins with `prefix`.
bool beginsWith(std::string_view line, std::string_view prefix);

}  // namespace tarvex
