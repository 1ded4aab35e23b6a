#include "core/board/zobrist.h"

namespace tarvex {
namespace {

// splitmix64 from a fixed seed: keys never leave the process, they only need to be
// fixed, distinct and well mixed. Its outputs are distinct by construction (a bijection
// of distinct states); the tests confirm that none is zero.
constexpr std::array<std::uint64_t, ZOBRIST_KEY_COUNT> makeZobristTable() {
    std::array<std::uint64_t, ZOBRIST_KEY_COUNT> table{};
    std::uint64_t state = 0x2545F4914F6CDD1D;
    for (std::uint64_t& key : table) {
        state += 0x9E3779B97F4A7C15;
        std::uint64_t mixed = state;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EB;
        key = mixed ^ (mixed >> 31);
    }
    return table;
}

}  // namespace

constexpr std::array<std::uint64_t, ZOBRIST_KEY_COUNT> ZobristTable = makeZobristTable();

}  // namespace tarvex
