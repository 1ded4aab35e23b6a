#include "core/hash_table.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/build_rule.h"
#include "core/large_memory.h"

namespace tarvex {

constinit HashTable hashTable;

namespace {

// A table the machine cannot hold ends the engine with exit code 1. The process ends at
// once: this may happen while the input reader thread still uses the globals, so their
// destructors must not run. Replies already written are flushed first.
[[noreturn]] void exitWithoutMemory() {
    std::fflush(nullptr);
    std::_Exit(1);
}

}  // namespace

std::uint32_t bucketCountForBudget(std::uint64_t budgetBytes) {
    if constexpr (BUILD_RULE == RULE_RENJU) {
        if (budgetBytes > HASH_RESERVE_BYTES) budgetBytes -= HASH_RESERVE_BYTES;
    }
    if (budgetBytes == 0) return DEFAULT_HASH_BUCKETS;
    // 64 bytes of budget a bucket: the table takes between half the budget and all of it.
    for (int shift = 8; shift <= 31; ++shift) {
        if ((std::uint64_t {64} << shift) >= budgetBytes) return std::uint32_t {1} << shift;
    }
    return 0;
}

HashTable::~HashTable() { release(); }

void HashTable::setSize(std::uint64_t budgetBytes) {
    const std::uint32_t count = bucketCountForBudget(budgetBytes);
    // Checked before the comparison with the present count: a budget too large for any
    // table must fail also before the first table exists, when that count is 0 as well.
    if (count == 0) exitWithoutMemory();
    if (count == bucketCount) return;

    // The old table goes first, so that old and new never need the memory together.
    release();
    const std::uint64_t bytes = std::uint64_t {count} * sizeof(HashBucket);
    std::uint64_t mappedLargePages = 0;
    void* const memory = allocateLargeMemory(bytes, mappedLargePages);
    if (memory == nullptr) exitWithoutMemory();
    // Fresh anonymous memory is zero already: no clearing pass, so start-up stays fast
    // and untouched buckets cost no memory.
    bucketCount = count;
    allocation = memory;
    largePageBytes = mappedLargePages;
    buckets = static_cast<HashBucket*>(memory);
}

void HashTable::clear() {
    if (buckets == nullptr) return;
    std::memset(static_cast<void*>(buckets), 0, std::size_t {bucketCount} * sizeof(HashBucket));
}

void HashTable::release() {
    if (allocation == nullptr) return;
    const std::uint64_t tableBytes = std::uint64_t {bucketCount} * sizeof(HashBucket);
    releaseLargeMemory(allocation, largePageBytes != 0 ? largePageBytes : tableBytes);
    allocation = nullptr;
    buckets = nullptr;
    bucketCount = 0;
    largePageBytes = 0;
}

}  // namespace tarvex
