// Loading, looking up and saving a position database of 1,000,000 records.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/database_records.h"

namespace tarvex {
namespace {

constexpr std::size_t RECORD_COUNT = 1'000'000;

// The records and their file in a temporary folder, made once; the folder is removed
// at exit.
struct Fixture {
    Fixture() : records(bench::makeRecords(RECORD_COUNT, 2024)) {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvex-database-bench-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
        path = folder + "/positions.db";
        std::ofstream(path, std::ios::binary) << bench::fileImage(records);
    }
    ~Fixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::vector<DatabaseRecord> records;
    std::string folder;
    std::string path;
};

Fixture& fixture() {
    static Fixture made;
    return made;
}

void loadDatabase(benchmark::State& state) {
    const std::string& path = fixture().path;  // made before the clock runs
    for (auto _ : state) {
        PositionDatabase database(path);
        if (!database.load().empty() || database.recordCount() != RECORD_COUNT) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(database.records().data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * RECORD_COUNT));
}
BENCHMARK(loadDatabase)->Unit(benchmark::kMillisecond);

void lookUpRecords(benchmark::State& state) {
    PositionDatabase database(fixture().path);
    database.load();
    const std::vector<DatabaseRecord>& keys = fixture().records;
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(database.lookup(keys[next]));
        next = (next + 7919) % keys.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(lookUpRecords);

// Each save follows one merged record, as after a search: the whole file is written,
// flushed to disk and moved into place.
void saveDatabase(benchmark::State& state) {
    PositionDatabase database(fixture().path);
    database.load();
    std::size_t next = 0;
    for (auto _ : state) {
        database.merge(fixture().records[next]);
        next = (next + 7919) % RECORD_COUNT;
        if (!database.saveIfConsistent().empty()) state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * RECORD_COUNT));
}
BENCHMARK(saveDatabase)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarvex

BENCHMARK_MAIN();
