// The hash table of one rule build: sizes, slot choice, value and depth encodings, the
// budgets that must end the process, and the engine program's hash budgets end to end.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/board/build_rule.h"
#include "core/hash/hash_table.h"
#include "core/hash/large_memory.h"
#include "support/child_program.h"

namespace tarvex {
namespace {

constexpr bool RENJU = BUILD_RULE == RULE_RENJU;
constexpr std::uint64_t RESERVE = RENJU ? HASH_RESERVE_BYTES : 0;
constexpr std::uint64_t LARGEST_BUDGET = std::uint64_t {1} << 37;  // 2^31 buckets

std::uint64_t key(std::uint32_t high, std::uint32_t low) { return (std::uint64_t {high} << 32) | low; }

bool allZero(const HashTable& table) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(table.buckets);
    const std::size_t size = std::size_t {table.bucketCount} * sizeof(HashBucket);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

TEST(HashTable, BudgetsGiveBucketCounts) {
    const struct {
        std::uint64_t budget;
        std::uint32_t freeStyleAndStandard;
        std::uint32_t renju;
    } cases[] = {
        {0, DEFAULT_HASH_BUCKETS, DEFAULT_HASH_BUCKETS},
        {1, 256, 256},
        {16'384, 256, 256},
        {16'385, 512, 512},
        // Up to the reserve a Renju budget is taken whole; above it the reserve comes off.
        {HASH_RESERVE_BYTES, 2'097'152, 2'097'152},
        {HASH_RESERVE_BYTES + 1, 2'097'152, 256},
        {HASH_RESERVE_BYTES + 16'385, 2'097'152, 512},
        {367'001'600, 8'388'608, 4'194'304},  // the default budget
        {LARGEST_BUDGET, 2'147'483'648u, 2'147'483'648u},
        {LARGEST_BUDGET + 1, 0, 2'147'483'648u},
        {LARGEST_BUDGET + HASH_RESERVE_BYTES, 0, 2'147'483'648u},
        {LARGEST_BUDGET + HASH_RESERVE_BYTES + 1, 0, 0},
        {static_cast<std::uint64_t>(-5120), 0, 0},  // "HASH_SIZE -5"
    };
    for (const auto& c : cases)
        EXPECT_EQ(bucketCountForBudget(c.budget), RENJU ? c.renju : c.freeStyleAndStandard) << c.budget;
}

TEST(HashTable, SetSizeTakesAnEmptyAlignedTable) {
    const std::uint64_t budgets[] = {0, 1, 16'385, 367'001'600};
    for (const std::uint64_t budget : budgets) {
        HashTable table;
        ASSERT_TRUE(table.setSize(budget));
        const std::uint64_t bytes = std::uint64_t {table.bucketCount} * sizeof(HashBucket);
        EXPECT_EQ(table.bucketCount, bucketCountForBudget(budget)) << budget;
        EXPECT_EQ(static_cast<void*>(table.buckets), table.allocation) << budget;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.buckets) % alignof(HashBucket), 0u) << budget;
        // Large pages, when granted, cover the table with less than one page to spare
        // (1 GiB at most).
        if (table.largePageBytes != 0) {
            EXPECT_GE(table.largePageBytes, bytes) << budget;
            EXPECT_LT(table.largePageBytes, bytes + (std::uint64_t {1} << 30)) << budget;
        }
        // Reading the small tables whole costs little; the large ones are only touched
        // at their ends.
        if (bytes <= (1u << 20)) {
            EXPECT_TRUE(allZero(table)) << budget;
        } else {
            bool found = true;
            table.findSlot(key(0x1234, table.bucketCount - 1), found);
            EXPECT_FALSE(found) << budget;
        }
        // The whole table is writable.
        table.buckets[table.bucketCount - 1].entries[1].keyHigh = 7;
    }
}

// The smallest budget whose table the machine cannot hold, if there is one.
std::optional<std::uint64_t> budgetBeyondPhysicalMemory() {
    const std::uint64_t physical = physicalMemoryBytes();
    for (int shift = 8; shift <= 31; ++shift) {
        if ((std::uint64_t {32} << shift) > physical) return (std::uint64_t {64} << shift) + RESERVE;
    }
    return std::nullopt;
}

// A budget beyond every table or beyond the machine is refused, also before the first
// table; like a budget of the same bucket count it keeps the table and its entries.
TEST(HashTable, SameBucketCountOrARefusedBudgetKeepsEntriesAndANewCountEmptiesTheTable) {
    HashTable table;
    ASSERT_TRUE(table.setSize(16'384));
    bool found = false;
    HashEntry* entry = table.findSlot(key(99, 5), found);
    entry->keyHigh = 99;
    entry->move = 0x456;

    std::vector<std::uint64_t> refused = {LARGEST_BUDGET + RESERVE + 1, static_cast<std::uint64_t>(-5120)};
    if (const std::optional<std::uint64_t> beyond = budgetBeyondPhysicalMemory()) refused.push_back(*beyond);
    for (const std::uint64_t budget : refused) {
        EXPECT_FALSE(HashTable().setSize(budget)) << budget;
        EXPECT_FALSE(table.setSize(budget)) << budget;
    }
    ASSERT_TRUE(table.setSize(1));  // 256 buckets again
    ASSERT_EQ(table.bucketCount, 256u);
    entry = table.findSlot(key(99, 5), found);
    EXPECT_TRUE(found);
    EXPECT_EQ(entry->move, 0x456u);

    ASSERT_TRUE(table.setSize(16'385));
    ASSERT_EQ(table.bucketCount, 512u);
    EXPECT_TRUE(allZero(table));
}

TEST(HashTable, ClearEmptiesEveryEntryAndKeepsSizeAndGeneration) {
    HashTable table;
    table.clear();  // no table yet: nothing to do
    ASSERT_TRUE(table.setSize(16'385));
    table.generation = 41;
    const std::size_t bytes = std::size_t {table.bucketCount} * sizeof(HashBucket);
    std::memset(static_cast<void*>(table.buckets), 0xA5, bytes);
    table.clear();
    EXPECT_EQ(table.bucketCount, 512u);
    EXPECT_EQ(table.generation, 41);
    EXPECT_TRUE(allZero(table));
}

// A new table is used at once, but only in the part whose pages are in; that part grows
// in whole powers of two between searches until it is the whole table.
TEST(HashTable, SearchesUseTheReadyPartUntilTheWholeTableIsIn) {
    HashTable table;
    ASSERT_TRUE(table.setSize((std::uint64_t {64} << 20) + RESERVE));
    const std::uint32_t all = table.bucketCount;
    ASSERT_GT(all, FIRST_READY_BUCKETS);
    std::uint32_t used = table.usedMask + 1;
    EXPECT_GE(used, FIRST_READY_BUCKETS);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (used != all && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        table.useReadyPart();
        const std::uint32_t now = table.usedMask + 1;
        EXPECT_EQ(now & (now - 1), 0u) << now;
        EXPECT_GE(now, used);
        used = now;
    }
    ASSERT_EQ(used, all);
    bool found = true;
    table.findSlot(key(0x1234, all - 1), found)->keyHigh = 0x1234;
    EXPECT_EQ(&table.buckets[all - 1].entries[0], table.findSlot(key(0x1234, all - 1), found));
    EXPECT_TRUE(found);

    // A clear writes every page, so the next table is used whole from then on.
    ASSERT_TRUE(table.setSize((std::uint64_t {128} << 20) + RESERVE));
    table.clear();
    EXPECT_EQ(table.usedMask, table.bucketCount - 1);
    table.useReadyPart();
    EXPECT_EQ(table.usedMask, table.bucketCount - 1);
}

// A table cleared or replaced while its pages are still coming in: the touch is over
// before the table is written or its memory goes.
TEST(HashTable, ATableMayBeClearedOrReplacedWhileItsPagesComeIn) {
    HashTable table;
    ASSERT_TRUE(table.setSize((std::uint64_t {128} << 20) + RESERVE));
    table.clear();
    EXPECT_EQ(table.usedMask, table.bucketCount - 1);
    EXPECT_TRUE(allZero(table));
    ASSERT_TRUE(table.setSize((std::uint64_t {256} << 20) + RESERVE));
    ASSERT_TRUE(table.setSize((std::uint64_t {64} << 20) + RESERVE));
    EXPECT_EQ(table.bucketCount, 1'048'576u);
}

// The background touch of a new table waits for the commands around it to be answered:
// it begins only once the process has been quiet for the period since its last
// foreground work, and a stop ends its wait at once.
TEST(BackgroundPageTouch, WaitsForAQuietProcessAndStopsAtOnce) {
    using std::chrono::milliseconds;
    constexpr std::uint64_t BYTES = std::uint64_t {16} << 20, FIRST = std::uint64_t {1} << 20;
    void* const block = allocateZeroedPages(BYTES);
    ASSERT_NE(block, nullptr);
    {
        // A quiet period no test waits for: the destructor must not wait for it either.
        BackgroundPageTouch touch(block, BYTES, FIRST, std::chrono::hours(1));
        std::this_thread::sleep_for(milliseconds(50));
        EXPECT_EQ(touch.readyBytes(), FIRST);
    }
    {
        const auto begun = std::chrono::steady_clock::now();
        BackgroundPageTouch touch(block, BYTES, FIRST, milliseconds(2000));
        std::this_thread::sleep_for(milliseconds(1000));
        noteForegroundWork();  // postpones the start to 3 s after `begun`
        std::this_thread::sleep_until(begun + milliseconds(2500));
        EXPECT_EQ(touch.readyBytes(), FIRST);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (touch.readyBytes() != BYTES && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(milliseconds(5));
        EXPECT_EQ(touch.readyBytes(), BYTES);
        EXPECT_GE(std::chrono::steady_clock::now() - begun, milliseconds(3000));
    }
    releaseZeroedPages(block, BYTES);
}

struct StoredEntry {
    std::uint32_t keyHigh;
    std::uint16_t generation;
    std::uint8_t depth;
};

TEST(HashTable, FindSlotChoosesTheEntry) {
    constexpr std::uint32_t CHECK = 0xC0FFEE;
    const struct {
        const char* what;
        StoredEntry first;
        StoredEntry second;
        int slot;
        bool found;
    } cases[] = {
        {"both empty", {0, 0, 0}, {0, 0, 0}, 0, false},
        {"first holds the key", {CHECK, 1, 1}, {0, 0, 0}, 0, true},
        {"first holds the key, second too", {CHECK, 1, 1}, {CHECK, 9, 9}, 0, true},
        {"second empty", {5, 1, 1}, {0, 0, 0}, 1, false},
        {"second holds the key", {5, 1, 1}, {CHECK, 1, 1}, 1, true},
        // An empty first entry is taken before the second is looked at.
        {"first empty, second holds the key", {0, 0, 0}, {CHECK, 1, 1}, 0, false},
        {"others, second younger but shallower", {5, 5, 10}, {6, 3, 11}, 1, false},
        {"others, first smaller", {5, 3, 11}, {6, 5, 10}, 0, false},
        {"others, tie", {5, 3, 10}, {6, 4, 9}, 0, false},
        {"others, old but deep first", {5, 1, 200}, {6, 100, 6}, 1, false},
        // 65535 + 1 must count as 65536, not wrap to 0.
        {"others, sum beyond 16 bits", {5, 65535, 1}, {6, 0, 5}, 1, false},
    };
    HashTable table;
    ASSERT_TRUE(table.setSize(16'384));
    for (const auto& c : cases) {
        table.clear();
        HashBucket& bucket = table.buckets[17];
        for (int i = 0; i < 2; ++i) {
            const StoredEntry& stored = i == 0 ? c.first : c.second;
            bucket.entries[i].keyHigh = stored.keyHigh;
            bucket.entries[i].generation = stored.generation;
            bucket.entries[i].depth = stored.depth;
        }
        bool found = !c.found;
        // Bits of the key above the bucket index play no part in the index.
        EXPECT_EQ(table.findSlot(key(CHECK, 17 + 256 * 3), found), &bucket.entries[c.slot]) << c.what;
        EXPECT_EQ(found, c.found) << c.what;
    }
}

TEST(HashTable, KeyWithZeroUpperHalfIsNeverFound) {
    HashTable table;
    ASSERT_TRUE(table.setSize(16'384));
    bool found = true;
    for (int store = 0; store < 3; ++store) {
        HashEntry* entry = table.findSlot(key(0, 3), found);
        EXPECT_FALSE(found);
        entry->keyHigh = 0;  // written as its key says: still looks empty
        entry->move = 0x123;
    }
    table.buckets[3].entries[0].keyHigh = 77;
    EXPECT_EQ(table.findSlot(key(0, 3), found), &table.buckets[3].entries[1]);
    EXPECT_FALSE(found);
}

TEST(HashTable, ProvenValuesCountPliesFromTheNode) {
    const struct {
        std::int32_t value;
        int storePly;
        std::int16_t stored;
        int readPly;
        std::int32_t read;
    } cases[] = {
        {31990, 5, 31995, 5, 31990},
        {31990, 5, 31995, 7, 31988},
        {-31990, 5, -31995, 7, -31988},
        {WIN_SCORE - 1, 1, WIN_SCORE, 3, WIN_SCORE - 3},
        {PROVEN_SCORE, 3, PROVEN_SCORE + 3, 1, PROVEN_SCORE + 2},
        {-PROVEN_SCORE, 3, -PROVEN_SCORE - 3, 1, -PROVEN_SCORE - 2},
        // Not proven: the same at every ply.
        {PROVEN_SCORE - 1, 3, PROVEN_SCORE - 1, 9, PROVEN_SCORE - 1},
        {-PROVEN_SCORE + 1, 3, -PROVEN_SCORE + 1, 9, -PROVEN_SCORE + 1},
        {0, 7, 0, 2, 0},
        {NO_SCORE, 9, NO_SCORE, 1, NO_SCORE},
        // Deepest plies: the table form still fits 16 bits.
        {WIN_SCORE - 200, 200, WIN_SCORE, 200, WIN_SCORE - 200},
        {-WIN_SCORE, 200, -WIN_SCORE - 200, 200, -WIN_SCORE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(valueToTable(c.value, c.storePly), c.stored) << c.value << " at ply " << c.storePly;
        EXPECT_EQ(valueFromTable(c.stored, c.readPly), c.read) << c.stored << " at ply " << c.readPly;
    }
}

HashEntry entryOfDepthByte(std::uint8_t depth) {
    HashEntry entry {};
    entry.depth = depth;
    return entry;
}

TEST(HashTable, DepthByteEncoding) {
    const struct {
        int storedDepth;
        std::uint8_t byte;
    } cases[] = {
        {0, 6}, {1, 7}, {-6, 0}, {249, 255},
        // Below -6 and above 249 the byte stays at its ends instead of wrapping round.
        {-7, 0}, {-60, 0}, {-250, 0}, {250, 255}, {1000, 255},
    };
    for (const auto& c : cases) EXPECT_EQ(encodeHashDepth(c.storedDepth), c.byte) << c.storedDepth;
    EXPECT_TRUE(entryOfDepthByte(0).servesDepth(-6));
    EXPECT_FALSE(entryOfDepthByte(0).servesDepth(-5));
    EXPECT_TRUE(entryOfDepthByte(16).servesDepth(10));
    EXPECT_FALSE(entryOfDepthByte(16).servesDepth(11));
}

TEST(HashTable, ShallowTacticResultNeverCutsOffADeeperSearch) {
    // The tactic search stores at depths 0 and below, with no lower limit; its proven
    // threat results count six plies deeper. All depths below -6 share one byte, so an
    // entry may stand for a search down to -6 at most, never for anything deeper than
    // its own depth, and never for the leaves of depth 0 or a search of depth 1 or more.
    for (int tacticDepth = -1; tacticDepth >= -400; --tacticDepth) {
        const struct {
            const char* kind;
            std::uint8_t byte;
            int deepestServed;
        } stores[] = {
            {"ordinary", encodeHashDepth(tacticDepth), std::max(tacticDepth, -6)},
            {"threat result", encodeThreatResultDepth(tacticDepth), std::max(tacticDepth + 6, -6)},
        };
        for (const auto& store : stores) {
            const HashEntry entry = entryOfDepthByte(store.byte);
            const std::string where = std::string(store.kind) + " at depth " + std::to_string(tacticDepth);
            ASSERT_TRUE(entry.servesDepth(store.deepestServed)) << where;
            ASSERT_FALSE(entry.servesDepth(store.deepestServed + 1)) << where;
        }
    }
}

TEST(HashTable, ThreatResultDepth) {
    const struct {
        int searchDepth;
        std::uint8_t byte;
        int deepestServed;
    } cases[] = {
        {0, 12, 6},
        {10, 22, 16},
        {193, 205, 199},
        {195, 205, 199},  // capped: serves every later search depth up to 199
        {400, 205, 199},
        {-6, 6, 0},
        {-30, 0, -6},
    };
    for (const auto& c : cases) {
        const HashEntry entry = entryOfDepthByte(encodeThreatResultDepth(c.searchDepth));
        EXPECT_EQ(entry.depth, c.byte) << c.searchDepth;
        EXPECT_TRUE(entry.servesDepth(c.deepestServed)) << c.searchDepth;
        EXPECT_FALSE(entry.servesDepth(c.deepestServed + 1)) << c.searchDepth;
    }
}

// The process's present address-space size from /proc/self/status, in bytes.
std::uint64_t addressSpaceBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmSize:") {
            std::uint64_t kibibytes = 0;
            status >> kibibytes;
            return kibibytes * 1024;
        }
    }
    return 0;
}

// Sizes a table for `budget` with room for only `room` more bytes of address space, and
// ends the process with exit code 1 when the table is refused.
void setSizeWithinAddressSpace(std::uint64_t budget, std::uint64_t inUse, std::uint64_t room) {
    const rlimit limit {inUse + room, inUse + room};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(3);
    std::_Exit(HashTable().setSize(budget) ? 0 : 1);
}

// Runs in a child process, whose address space alone is limited.
TEST(HashTableDeathTest, MemoryTheSystemRefusesIsRefused) {
    const std::uint64_t inUse = addressSpaceBytes();
    ASSERT_GT(inUse, 0u);
    // The default table, 128 MiB, in 64 MiB of room.
    EXPECT_EXIT(setSizeWithinAddressSpace(0, inUse, 64u << 20), testing::ExitedWithCode(1), "");
}

// The engine program of this rule build, started with its hash budget.

using test::ChildProgram;
using namespace std::chrono_literals;

const std::string ENGINE = BUILD_RULE == RULE_RENJU      ? TARVEX_ENGINE_R
                           : BUILD_RULE == RULE_STANDARD ? TARVEX_ENGINE_S
                                                         : TARVEX_ENGINE_F;

std::string kibibytes(std::uint64_t bytes) { return std::to_string(bytes / 1024); }

// The engine must end with exit code 1 at start-up, without reading a line or writing one.
void expectStartUpFailure(const std::vector<std::string>& words) {
    std::vector<std::string> argv {ENGINE};
    argv.insert(argv.end(), words.begin(), words.end());
    ChildProgram engine(argv);
    EXPECT_EQ(engine.waitExit(), 1) << words.back();  // standard input stays open
    EXPECT_TRUE(engine.readRemainingLines(1s).empty()) << words.back();
}

TEST(HashSize, BudgetBeyondEveryTableEndsTheEngine) {
    // "-5" gives -5120 bytes read as unsigned; the other is one KiB above the largest
    // budget, 2^37 bytes (and the Renju reserve).
    const std::uint64_t oneAboveLargest = LARGEST_BUDGET + RESERVE + 1024;
    for (const std::string& value : {std::string("-5"), kibibytes(oneAboveLargest)})
        expectStartUpFailure({"HASH_SIZE", value});
}

TEST(HashSize, TableLargerThanTheMachineEndsTheEngine) {
    const std::optional<std::uint64_t> budget = budgetBeyondPhysicalMemory();
    if (!budget) GTEST_SKIP() << "this machine could hold the largest table";
    expectStartUpFailure({"HASH_SIZE", kibibytes(*budget)});
}

TEST(HashSize, SmallAndDefaultBudgetsRunUntilEnd) {
    // A small budget, and none: the default 350 MiB.
    const std::vector<std::string> cases[] = {{"HASH_SIZE", "1024"}, {}};
    for (const auto& words : cases) {
        std::vector<std::string> argv {ENGINE};
        argv.insert(argv.end(), words.begin(), words.end());
        ChildProgram engine(argv);
        ASSERT_TRUE(engine.writeLine("YXHASHCLEAR"));
        ASSERT_TRUE(engine.writeLine("ABOUT"));
        const std::optional<std::string> about = engine.readLine();
        ASSERT_TRUE(about.has_value()) << (words.empty() ? "default budget" : words.back());
        EXPECT_EQ(about->rfind("name=", 0), 0u) << *about;
        ASSERT_TRUE(engine.writeLine("END"));
        EXPECT_EQ(engine.waitExit(), 0) << (words.empty() ? "default budget" : words.back());
    }
}

}  // namespace
}  // namespace tarvex
