#include "core/hash_table.h"

#include <cstring>

#include "core/build_rule.h"
#include "core/large_memory.h"

namespace tarvex {

constinit HashTable hashTable;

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

bool HashTable::setSize(std::uint64_t budgetBytes) {
    const std::uint32_t count = bucketCountForBudget(budgetBytes);
    // Checked before the comparison with the present count: a budget too large for any
    // table must fail also before the first table exists, when that count is 0 as well.
    if (count == 0) return false;
    if (count == bucketCount) return true;

    // Every page of the table gets touched, so a table must fit in the memory the
    // machine has free (the present table's included, as it goes): more would only
    // end in the system killing a process.
    const std::uint64_t bytes = std::uint64_t {count} * sizeof(HashBucket);
    const std::uint64_t presentBytes = std::uint64_t {bucketCount} * sizeof(HashBucket);
    if (bytes > availableMemoryBytes() + presentBytes) return false;
    // The new table is only address space until it is touched, so it is taken before
    // the old one goes: a refusal leaves the old one in place, and the two never
    // occupy memory together.
    std::uint64_t mappedLargePages = 0;
    void* const memory = allocateLargeMemory(bytes, mappedLargePages);
    if (memory == nullptr) return false;
    release();
    // Fresh anonymous memory is zero already: no clearing pass.
    bucketCount = count;
    allocation = memory;
    largePageBytes = mappedLargePages;
    buckets = static_cast<HashBucket*>(memory);
    touchPagesInBackground({{memory, bytes}});
    return true;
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
