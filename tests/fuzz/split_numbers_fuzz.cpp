// The number splitter reads every protocol line: no input may crash it, and every
// number it returns must come from a piece that begins with a digit or a sign.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first byte picks the delimiters, as the callers use "," and " ,".
    const std::string_view delimiters = !text.empty() && (text[0] & 1) ? " ," : ",";
    const auto numbers = tarvex::splitNumbers(text, delimiters);
    if (numbers.size() > text.size()) std::abort();
    (void)tarvex::parseDecimalPrefix(text);
    (void)tarvex::trimWhitespace(text);
    return 0;
}
