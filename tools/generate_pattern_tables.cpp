// Writes the pattern tables of one rule build into a folder, for the build to embed:
//   tarvex_pattern_tables <f|s|r> <folder>
// f and s write pattern_table.bin and refresh_mask_table.bin; r writes
// pattern_table_a.bin (opponent black), pattern_table_b.bin (engine black),
// refresh_mask_table.bin (the same for both halves) and each half's black open-four
// bits, open_four_bits_a.bin and open_four_bits_b.bin. Entries are in the machine's
// byte order, as the engine reads them.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/pattern_generator.h"

namespace {

using namespace tarvex::generator;
using tarvex::PatternEntry;
using tarvex::SIDE_OPPONENT;
using tarvex::SIDE_OWN;

// Writes through a temporary file so that an interrupted run leaves no partial table.
template <typename Entry>
bool writeTable(const std::string& folder, const char* name, const std::vector<Entry>& table) {
    const std::string path = folder + "/" + name;
    const std::string temporary = path + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        std::perror(temporary.c_str());
        return false;
    }
    const bool written = std::fwrite(table.data(), sizeof(Entry), table.size(), file) == table.size();
    if (std::fclose(file) != 0 || !written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view rule = argc == 3 ? argv[1] : "";
    if (rule != "f" && rule != "s" && rule != "r") {
        std::fprintf(stderr, "usage: %s <f|s|r> <folder>\n", argc > 0 ? argv[0] : "tarvex_pattern_tables");
        return 2;
    }
    const std::string folder = argv[2];

    if (rule == "f") {
        return writeTable(folder, "pattern_table.bin", generatePatternTable(FREESTYLE_TABLE)) &&
                       writeTable(folder, "refresh_mask_table.bin", generateRefreshMaskTable(FREESTYLE_TABLE.half))
                   ? 0
                   : 1;
    }
    if (rule == "s") {
        return writeTable(folder, "pattern_table.bin", generatePatternTable(STANDARD_TABLE)) &&
                       writeTable(folder, "refresh_mask_table.bin", generateRefreshMaskTable(STANDARD_TABLE.half))
                   ? 0
                   : 1;
    }
    // Both halves from the side rules; each is the other with the colours exchanged.
    const int half = RENJU_HALF_A_TABLE.half;
    const SidePatternCache white(FIVE_OR_MORE, half);
    const SidePatternCache black(EXACTLY_FIVE_RESTRICTED, half);
    const std::vector<PatternEntry> halfA = generatePatternTable(RENJU_HALF_A_TABLE, white, black);
    const std::vector<PatternEntry> halfB = generatePatternTable(RENJU_HALF_B_TABLE, black, white);
    return writeTable(folder, "pattern_table_a.bin", halfA) && writeTable(folder, "pattern_table_b.bin", halfB) &&
                   writeTable(folder, "refresh_mask_table.bin", generateRefreshMaskTable(half)) &&
                   writeTable(folder, "open_four_bits_a.bin", generateOpenFourBits(halfA, SIDE_OPPONENT, half)) &&
                   writeTable(folder, "open_four_bits_b.bin", generateOpenFourBits(halfB, SIDE_OWN, half))
               ? 0
               : 1;
}
