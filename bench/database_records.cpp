/*
 * Builds the benchmark's key-distinct records and the byte image of their database file.
 * makeRecords fills a pool about an eighth larger than asked with random 15 x 15 positions, sorts
 * it by recordKeyLess and drops neighbours with the same key, repeating until at least `count`
 * remain, then takes `count` of them at even steps. fileImage writes the record count as four
 * little-endian bytes, then each record's image.
 */
#include "bench/database_records.h"

#include <algorithm>
#include <random>

namespace tarvex::bench {

std::vector<DatabaseRecord> makeRecords(std::size_t count, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<DatabaseRecord> records;
    records.reserve(count + count / 8);
    // The pool is refilled to count + count / 8 and deduplicated again whenever duplicates left it
    // below `count`.
    while (records.size() < count) {
        while (records.size() < count + count / 8) {
            std::vector<std::uint32_t> moves;
            // A cell is x << 5 | y, so 15 * 32 flags cover the largest cell, 14 << 5 | 14 = 462.
            std::vector<bool> used(15 * 32, false);
            // Between 2 and 40 stones per position.
            const std::size_t stones = 2 + random() % 39;
            while (moves.size() < stones) {
                const std::uint32_t cell = (random() % 15) << 5 | random() % 15;
                if (used[cell]) continue;
                used[cell] = true;
                moves.push_back(cell);
            }
            DatabaseRecord& record = records.emplace_back(makeDatabaseRecord(moves, 15, 15));
            record.setLabel(DATABASE_LABEL_NONE);
            record.setScore(static_cast<std::int32_t>(random() % 2000) - 1000);
            record.setDepth(static_cast<std::int32_t>(1 + random() % 30));
        }
        std::sort(records.begin(), records.end(), recordKeyLess);
        records.erase(std::unique(records.begin(), records.end(),
                                  [](const DatabaseRecord& a, const DatabaseRecord& b) { return a.sameKey(b); }),
                      records.end());
    }
    // Every n-th record, so that the kept ones stay spread over the key order.
    std::vector<DatabaseRecord> kept;
    kept.reserve(count);
    // Picks index i * size / count; with 10 records and a count of 8 this takes 0, 1, 2, 3, 5, 6,
    // 7, 8.
    for (std::size_t i = 0; i < count; ++i) kept.push_back(std::move(records[i * records.size() / count]));
    return kept;
}

std::string fileImage(const std::vector<DatabaseRecord>& records) {
    const auto count = static_cast<std::uint32_t>(records.size());
    // Low byte first: a count of 1,000,000 (0x000F4240) becomes 0x40, 0x42, 0x0F, 0x00.
    std::string bytes {static_cast<char>(count), static_cast<char>(count >> 8), static_cast<char>(count >> 16),
                       static_cast<char>(count >> 24)};
    for (const DatabaseRecord& record : records) bytes.append(record.image.begin(), record.image.end());
    return bytes;
}

}  // namespace tarvex::bench
