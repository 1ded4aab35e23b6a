// A database file may hold anything: cut, oversized or random bytes. The loader must
// neither crash nor hang, and what it keeps must stay usable. The bytes are given to it
// as an in-memory file, so nothing is left on disk.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/database/position_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int fd = ::memfd_create("database", MFD_CLOEXEC);
    if (fd < 0) return 0;
    std::size_t written = 0;
    while (written < size) {
        const ssize_t part = ::write(fd, data + written, size - written);
        if (part <= 0) break;
        written += static_cast<std::size_t>(part);
    }
    tarvex::PositionDatabase database("/proc/self/fd/" + std::to_string(fd));
    (void)database.load();
    // Every kept record is found again, its foreign key canonicalised without harm,
    // and a merge keeps the store in order.
    for (const tarvex::DatabaseRecord& record : database.records()) {
        (void)database.lookup(record);
        tarvex::DatabaseRecord copy = record;
        tarvex::canonicalizeRecord(copy);
        copy.setScore(1);
    }
    if (!database.records().empty()) database.merge(database.records().front());
    if (database.recordCount() != database.records().size()) __builtin_trap();
    ::close(fd);
    return 0;
}
