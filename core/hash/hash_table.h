// The table of searched positions, shared by the searchers without locks. Each entry
// keeps a best move, a bounded value, a static score, the depth and the search
// generation of one position, checked by the upper half of its 64-bit key.
#pragma once

#include <cstdint>
#include <memory>

#include "core/search/score.h"

namespace tarvex {

// Stored depths are kept in a byte as depth + HASH_DEPTH_BIAS, so that the byte also
// holds the tactic search's depths down to -HASH_DEPTH_BIAS.
constexpr int HASH_DEPTH_BIAS = 6;
// The Renju build keeps this much of every larger memory budget out of its table.
constexpr std::uint64_t HASH_RESERVE_BYTES = 104'857'600;
// A budget of 0 asks for this many buckets (128 MiB).
constexpr std::uint32_t DEFAULT_HASH_BUCKETS = 4'194'304;
// A new table's first part, made ready before setSize returns (2 MiB, one large page).
constexpr std::uint32_t FIRST_READY_BUCKETS = 65'536;

class BackgroundPageTouch;

// Which side of the window a stored value bounds; exact is both bits.
enum HashBound : std::uint8_t {
    BOUND_NONE = 0,  // the entry holds a static score only
    BOUND_UPPER = 1,
    BOUND_LOWER = 2,
    BOUND_EXACT = 3,
};

struct HashEntry {
    std::uint32_t move;         // best or refuting MoveCode, 0 when none
    std::uint32_t keyHigh;      // upper half of the position key; 0 marks an empty entry
    std::int16_t value;         // value in table form (valueToTable), or NO_SCORE
    std::int16_t staticScore;   // static score, or NO_SCORE when not computed
    std::uint16_t generation;   // HashTable::generation when written
    std::uint8_t bound;         // HashBound
    std::uint8_t depth;         // stored depth + HASH_DEPTH_BIAS (encodeHashDepth)

    int storedDepth() const { return static_cast<int>(depth) - HASH_DEPTH_BIAS; }
    // Whether the entry was searched deeply enough to stand for a search of `searchDepth`.
    bool servesDepth(int searchDepth) const { return storedDepth() >= searchDepth; }
};
static_assert(sizeof(HashEntry) == 16, "a hash entry is 16 bytes");

// Two entries in one 32-byte line, so a probe costs one memory access.
struct alignas(32) HashBucket {
    HashEntry entries[2];
};
static_assert(sizeof(HashBucket) == 32 && alignof(HashBucket) == 32,
              "a hash bucket is one aligned 32-byte line");

// The depth byte of a store of `storedDepth`. The tactic search goes to any negative
// depth; all of them below -HASH_DEPTH_BIAS share the byte 0 instead of wrapping round
// into a huge depth that would cut off every deeper search.
constexpr std::uint8_t encodeHashDepth(int storedDepth) {
    const int field = storedDepth + HASH_DEPTH_BIAS;
    return static_cast<std::uint8_t>(field < 0 ? 0 : field > 255 ? 255 : field);
}

// The depth byte of a proven threat result found at search depth `depth`: it counts six
// plies deeper, up to a stored depth of 199.
constexpr std::uint8_t encodeThreatResultDepth(int depth) {
    return encodeHashDepth(depth + 6 < 199 ? depth + 6 : 199);
}

// Values are stored independent of the node: a proven result counts its distance from
// the node's ply (the node's distance from the root plus 1) rather than from the root.
constexpr std::int16_t valueToTable(std::int32_t value, int ply) {
    if (value == NO_SCORE) return static_cast<std::int16_t>(NO_SCORE);
    if (value >= PROVEN_SCORE) return static_cast<std::int16_t>(value + ply);
    if (value <= -PROVEN_SCORE) return static_cast<std::int16_t>(value - ply);
    return static_cast<std::int16_t>(value);
}

// The stored value as seen from a node of `ply`; NO_SCORE stays NO_SCORE. A result
// outside -WIN_SCORE..WIN_SCORE must not be used for a cutoff.
constexpr std::int32_t valueFromTable(std::int16_t stored, int ply) {
    const std::int32_t value = stored;
    if (value == NO_SCORE) return NO_SCORE;
    if (value >= PROVEN_SCORE) return value - ply;
    if (value <= -PROVEN_SCORE) return value + ply;
    return value;
}

// Whether a stored bound covers `value` against `beta`: a value at or above beta must be
// a lower bound, one below it an upper bound.
constexpr bool boundAllows(std::uint8_t bound, std::int32_t value, std::int32_t beta) {
    return (bound & (value >= beta ? BOUND_LOWER : BOUND_UPPER)) != 0;
}

// The number of buckets a memory budget gives (after the Renju build's reserve): the
// largest table within the budget of at least half of it, DEFAULT_HASH_BUCKETS for 0,
// and 0 when no table of at most 2^31 buckets is large enough.
std::uint32_t bucketCountForBudget(std::uint64_t budgetBytes);

class HashTable {
public:
    std::uint32_t bucketCount = 0;   // a power of two, 0 before the first setSize
    // The buckets that searches use, less one: all of them once their pages are in.
    // Until then only the part whose pages are ready, so that no search's clock pays
    // for first touches; it grows between searches (useReadyPart).
    std::uint32_t usedMask = 0;
    HashBucket* buckets = nullptr;   // the first bucket, equal to the allocation
    void* allocation = nullptr;      // the memory taken from the system, if any
    std::uint64_t largePageBytes = 0;  // mapped length when taken with large pages, else 0
    std::uint16_t generation = 0;    // added to at the start of every search; never reset

    constexpr HashTable() = default;
    ~HashTable();
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;

    // Sizes the table for a budget in bytes. A new bucket count replaces the table with
    // an empty one, whose pages are then faulted in off any search's clock; the same
    // count keeps the contents. False when the budget gives no table or the machine
    // cannot hold it: the present table then stays as it was.
    [[nodiscard]] bool setSize(std::uint64_t budgetBytes);

    // Widens usedMask to the part whose pages are in by now. Called before a search
    // starts, never during one: the searchers read the mask without a lock.
    void useReadyPart();

    // The entry holding `key`, or the one to overwrite for it: an empty one first, else
    // the one of older generation and smaller depth. `found` tells which.
    HashEntry* findSlot(std::uint64_t key, bool& found) {
        HashBucket& bucket = buckets[key & usedMask];
        const std::uint32_t check = static_cast<std::uint32_t>(key >> 32);
        HashEntry& first = bucket.entries[0];
        if (first.keyHigh == 0 || first.keyHigh == check) {
            found = first.keyHigh != 0;
            return &first;
        }
        HashEntry& second = bucket.entries[1];
        if (second.keyHigh == check || second.keyHigh == 0) {
            found = second.keyHigh != 0;
            return &second;
        }
        found = false;
        // Summed as plain numbers: a generation near the wrap must not look young.
        const std::uint32_t firstWorth = std::uint32_t {first.generation} + first.depth;
        const std::uint32_t secondWorth = std::uint32_t {second.generation} + second.depth;
        return secondWorth < firstWorth ? &second : &first;
    }

    // Asks the processor to start loading the bucket of `key`.
    void prefetch(std::uint64_t key) const { __builtin_prefetch(&buckets[key & usedMask]); }

    // Empties every entry, which also brings in every page: searches use the whole
    // table from then on. The size and the generation stay.
    void clear();

private:
    std::unique_ptr<BackgroundPageTouch> warmUp;  // the new table's touch, null once all in

    void release();
};

extern HashTable hashTable;

}  // namespace tarvex
