// Helper of bench/database_crash.sh:
//   database_tool make PATH COUNT     writes a database of COUNT distinct records
//   database_tool check PATH OLD      says whether the file at PATH is whole and holds
//                                     the records of the file OLD ("old"), or those and
//                                     what one search learned ("new")
// Exit code 0 for a whole file of either kind, 1 otherwise.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/database_records.h"

namespace {

using tarvex::DatabaseRecord;

std::optional<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The records of a whole file: the count word, exactly that many images, nothing after.
std::optional<std::vector<DatabaseRecord>> wholeRecords(const std::string& bytes) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])); };
    if (bytes.size() < 4) return std::nullopt;
    const std::uint32_t count = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    std::vector<DatabaseRecord> records;
    std::size_t at = 4;
    for (std::uint32_t n = 0; n < count; ++n) {
        if (at + 2 > bytes.size()) return std::nullopt;
        const std::size_t keyLength = byte(at) | byte(at + 1) << 8;
        if (at + 4 + keyLength > bytes.size()) return std::nullopt;
        const std::size_t valueLength = byte(at + 2 + keyLength) | byte(at + 3 + keyLength) << 8;
        const std::size_t size = 4 + keyLength + valueLength;
        if (at + size > bytes.size()) return std::nullopt;
        records.push_back(DatabaseRecord {{bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                           bytes.begin() + static_cast<std::ptrdiff_t>(at + size)}});
        at += size;
    }
    if (at != bytes.size()) return std::nullopt;
    return records;
}

int check(const std::string& path, const std::string& oldPath) {
    const std::optional<std::string> bytes = readFile(path);
    const std::optional<std::string> oldBytes = readFile(oldPath);
    if (!bytes || !oldBytes) {
        std::puts("missing");
        return 1;
    }
    if (*bytes == *oldBytes) {
        std::puts("old");
        return 0;
    }
    const auto records = wholeRecords(*bytes);
    const auto oldRecords = wholeRecords(*oldBytes);
    if (!records || !oldRecords) {
        std::puts("cut");
        return 1;
    }
    // New: every old record is still there, in order, and at most two were learned.
    std::size_t matched = 0;
    for (const DatabaseRecord& record : *records) {
        if (matched < oldRecords->size() && record.image == (*oldRecords)[matched].image) ++matched;
    }
    if (matched != oldRecords->size() || records->size() > oldRecords->size() + 2) {
        std::puts("different");
        return 1;
    }
    std::puts("new");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.size() == 3 && words[0] == "make") {
        std::ofstream(words[1], std::ios::binary)
            << tarvex::bench::fileImage(tarvex::bench::makeRecords(std::stoul(words[2]), 2024));
        return 0;
    }
    if (words.size() == 3 && words[0] == "check") return check(words[1], words[2]);
    std::fputs("usage: database_tool make PATH COUNT | check PATH OLD\n", stderr);
    return 2;
}
