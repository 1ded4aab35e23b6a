// Big zero-filled blocks for the engine's tables, straight from the system's anonymous
// mappings. Large pages are asked for where the system offers them; they are only an
// optimisation, so every failure on their path falls back to ordinary pages.
#pragma once

#include <cstdint>

namespace tarvex {

// Memory the machine has: a block larger than this can never be backed.
std::uint64_t physicalMemoryBytes();

// `bytes` of zeroed memory, or null when the machine cannot back them or the system
// refuses them. `largePageBytes` receives the mapped length when the block was taken
// with the large-page request (a whole number of large pages, not below `bytes`),
// else 0 and the block is exactly `bytes` long.
void* allocateLargeMemory(std::uint64_t bytes, std::uint64_t& largePageBytes);

// Returns a block: `mappedBytes` is its largePageBytes, or its size when that was 0.
void releaseLargeMemory(void* block, std::uint64_t mappedBytes);

}  // namespace tarvex
