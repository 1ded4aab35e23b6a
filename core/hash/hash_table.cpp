#include "core/hash/hash_table.h"

#include <cstring>

#include "core/board/build_rule.h"
#include "core/hash/large_memory.h"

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
    warmUp = std::make_unique<BackgroundPageTouch>(memory, bytes, std::uint64_t {FIRST_READY_BUCKETS} * sizeof(HashBucket));
    useReadyPart();
    return true;
}

void HashTable::useReadyPart() {
    if (warmUp == nullptr) return;
    const std::uint64_t readyBytes = warmUp->readyBytes();
    // The ready part is a power of two of buckets, or the whole table.
    const auto readyBuckets = static_cast<std::uint32_t>(readyBytes / sizeof(HashBucket));
    usedMask = readyBuckets - 1;
    if (readyBuckets == bucketCount) warmUp.reset();
}

void HashTable::clear() {
    if (buckets == nullptr) return;
    warmUp.reset();  // its thread must not write the table any more
    std::memset(static_cast<void*>(buckets), 0, std::size_t {bucketCount} * sizeof(HashBucket));
    usedMask = bucketCount - 1;
}

void HashTable::release() {
    warmUp.reset();  // its thread must be done before the memory goes
    if (allocation == nullptr) return;
    const std::uint64_t tableBytes = std::uint64_t {bucketCount} * sizeof(HashBucket);
    releaseLargeMemory(allocation, largePageBytes != 0 ? largePageBytes : tableBytes);
    allocation = nullptr;
    buckets = nullptr;
    bucketCount = 0;
    usedMask = 0;
    largePageBytes = 0;
}

}  // namespace tarvex
