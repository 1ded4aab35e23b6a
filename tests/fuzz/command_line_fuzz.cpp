// The command line may hold anything a manager or a user types: words split at NUL
// bytes, in any number and any order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            words.emplace_back();
        } else {
            words.back().push_back(static_cast<char>(data[i]));
        }
    }
    (void)tarvex::parseCommandLine(words);
    return 0;
}
