// Databases of many distinct records for the database benchmark and the crash test:
// random positions of 2 to 40 stones on 15 x 15, made and ordered as the engine makes
// and orders its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/database/position_database.h"

namespace tarvex::bench {

// `count` distinct records in key order, the same for the same seed.
std::vector<DatabaseRecord> makeRecords(std::size_t count, std::uint32_t seed);

// The database file of these records: the count, then the images.
std::string fileImage(const std::vector<DatabaseRecord>& records);

}  // namespace tarvex::bench
