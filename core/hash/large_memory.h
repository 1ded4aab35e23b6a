// Big zero-filled blocks for the engine's tables, straight from the system's anonymous
// mappings. Large pages are asked for where the system offers them; they are only an
// optimisation, so every failure on their path falls back to ordinary pages.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvex {

// Memory the machine has: a block larger than this can never be backed.
std::uint64_t physicalMemoryBytes();

// Memory the system could give now without taking it from another process (its own
// estimate, which counts caches it can drop); the physical memory when unknown.
std::uint64_t availableMemoryBytes();

// `bytes` of zeroed memory, or null when the machine cannot back them or the system
// refuses them. `largePageBytes` receives the mapped length when the block was taken
// with the large-page request (a whole number of large pages, not below `bytes`),
// else 0 and the block is exactly `bytes` long.
void* allocateLargeMemory(std::uint64_t bytes, std::uint64_t& largePageBytes);

// Returns a block: `mappedBytes` is its largePageBytes, or its size when that was 0.
void releaseLargeMemory(void* block, std::uint64_t mappedBytes);

// `bytes` of zeroed memory in whole pages of their own, without the large-page request;
// null when the system refuses them. Returned with releaseZeroedPages and the same size.
void* allocateZeroedPages(std::uint64_t bytes);
void releaseZeroedPages(void* block, std::uint64_t bytes);

// Memory a search will write, to be made ready before any search's clock runs.
struct MemoryBlock {
    const void* start;
    std::uint64_t bytes;
};

// Faults in the whole pages of the blocks on a thread of their own and returns at once.
// The first write to a fresh page is what costs (zeroing, and on some systems waiting
// for a large page to be assembled), and it must not fall on a search's clock. The
// contents stay as they are, so the blocks may be in use meanwhile, and a block freed
// before its turn only makes the system refuse that part.
void touchPagesInBackground(std::vector<MemoryBlock> blocks);

// How far a front-to-back touch of one block has come.
struct TouchProgress {
    std::atomic<std::uint64_t> readyBytes {0};  // the block's first bytes whose pages are in
    std::atomic<bool> stopRequested {false};    // set when the block goes
};

// Faults in the first `firstBytes` of a block now, then the rest on threads of their
// own in steps that double the ready part, and returns at once. A table that must be
// usable before it is all in can then be used at the size that is ready: its ready
// part is always `firstBytes` times a power of two, or the whole block.
std::shared_ptr<TouchProgress> touchPagesFrontToBack(void* start, std::uint64_t bytes, std::uint64_t firstBytes);

}  // namespace tarvex
