#include "core/hash/large_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

namespace tarvex {

namespace {

// Size of a transparent huge page, 0 when the system has none.
std::uint64_t largePageSize() {
    static const std::uint64_t size = [] {
        const int fd = ::open("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size", O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::uint64_t {0};
        char text[32] = {};
        const ssize_t length = ::read(fd, text, sizeof(text) - 1);
        ::close(fd);
        if (length <= 0) return std::uint64_t {0};
        const std::uint64_t value = std::strtoull(text, nullptr, 10);
        // Only a power of two can align a mapping.
        return (value & (value - 1)) == 0 ? value : 0;
    }();
    return size;
}

void* mapZeroed(std::uint64_t bytes) {
    // No MAP_NORESERVE: under strict overcommit a block the system cannot commit must be
    // refused here, not later by the out-of-memory killer.
    void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return block == MAP_FAILED ? nullptr : block;
}

// A block aligned to the large page, with the large-page request made; null when any
// step fails.
void* mapLargePages(std::uint64_t bytes, std::uint64_t pageSize) {
    const std::uint64_t length = (bytes + pageSize - 1) / pageSize * pageSize;
    // The kernel backs a range with large pages only where it is aligned to them, so
    // map one page more and trim the unaligned ends.
    char* const raw = static_cast<char*>(mapZeroed(length + pageSize));
    if (raw == nullptr) return nullptr;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
    const std::uint64_t head = ((start + pageSize - 1) & ~(pageSize - 1)) - start;
    char* const block = raw + head;
    if (head != 0) ::munmap(raw, head);
    if (pageSize - head != 0) ::munmap(block + length, pageSize - head);
    if (::madvise(block, length, MADV_HUGEPAGE) != 0) {
        ::munmap(block, length);
        return nullptr;
    }
    return block;
}

constexpr std::uintptr_t TOUCH_CHUNK_BYTES = std::uintptr_t {2} << 20;
constexpr unsigned MAX_TOUCH_THREADS = 4;

// A few threads share a touch: on a virtual machine a first touch can cost far more
// than the zeroing, and a search that starts early meets untouched pages for less long.
unsigned touchThreadCount() { return std::clamp(std::thread::hardware_concurrency() / 2, 1u, MAX_TOUCH_THREADS); }

// Faults in share `index` of `count` of the whole pages in [start, end): every
// count-th chunk from the index-th on. False when the system refuses a chunk or a
// stop is asked for.
bool touchShare(std::uintptr_t start, std::uintptr_t end, unsigned index, unsigned count,
                const std::atomic<bool>* stopRequested) {
    const auto pageBytes = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (start + pageBytes - 1) & ~(pageBytes - 1);
    const std::uintptr_t last = end & ~(pageBytes - 1);
    // The request holds the process's memory-map lock while it works, which would stall
    // every other thread's mapping (a thread start, a large allocation) until the whole
    // range is done: a large page at a time.
    for (std::uintptr_t chunk = first + index * TOUCH_CHUNK_BYTES; chunk < last; chunk += count * TOUCH_CHUNK_BYTES) {
        if (stopRequested != nullptr && stopRequested->load(std::memory_order_relaxed)) return false;
        const std::uintptr_t length = std::min<std::uintptr_t>(TOUCH_CHUNK_BYTES, last - chunk);
        if (::madvise(reinterpret_cast<void*>(chunk), length, MADV_POPULATE_WRITE) != 0) return false;
    }
    return true;
}

}  // namespace

std::uint64_t physicalMemoryBytes() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return std::numeric_limits<std::uint64_t>::max();  // unknown: no limit
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

std::uint64_t availableMemoryBytes() {
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return physicalMemoryBytes();
    char text[4096] = {};
    const ssize_t length = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (length <= 0) return physicalMemoryBytes();
    const char* const field = std::strstr(text, "MemAvailable:");
    if (field == nullptr) return physicalMemoryBytes();
    return std::strtoull(field + std::strlen("MemAvailable:"), nullptr, 10) * 1024;
}

void* allocateLargeMemory(std::uint64_t bytes, std::uint64_t& largePageBytes) {
    largePageBytes = 0;
    // Linux hands out address space that it may be unable to fill later; a block larger
    // than the machine would then end the process in mid-game. Refuse it now instead.
    // Address-space and data limits (RLIMIT_AS, RLIMIT_DATA) are enforced by mmap itself.
    if (bytes == 0 || bytes > physicalMemoryBytes()) return nullptr;

    const std::uint64_t pageSize = largePageSize();
    if (pageSize != 0) {
        if (void* block = mapLargePages(bytes, pageSize)) {
            largePageBytes = (bytes + pageSize - 1) / pageSize * pageSize;
            return block;
        }
    }
    return mapZeroed(bytes);
}

void releaseLargeMemory(void* block, std::uint64_t mappedBytes) {
    if (block != nullptr) ::munmap(block, mappedBytes);
}

void* allocateZeroedPages(std::uint64_t bytes) { return bytes == 0 ? nullptr : mapZeroed(bytes); }

void releaseZeroedPages(void* block, std::uint64_t bytes) {
    if (block != nullptr) ::munmap(block, bytes);
}

void touchPagesInBackground(std::vector<MemoryBlock> blocks) {
    // Asks the system to fault the pages in without writing them, so nothing is raced.
    // Systems without the request (before Linux 5.14) fault them at first use instead.
    const unsigned threadCount = touchThreadCount();
    const auto shared = std::make_shared<const std::vector<MemoryBlock>>(std::move(blocks));
    for (unsigned index = 0; index < threadCount; ++index) {
        // Detached: it uses nothing but the addresses, so it may outlive everything.
        // Without a thread the pages are simply faulted in at first use.
        try {
            std::thread([shared, index, threadCount] {
                for (const MemoryBlock& block : *shared) {
                    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block.start);
                    if (!touchShare(start, start + block.bytes, index, threadCount, nullptr)) break;
                }
            }).detach();
        } catch (const std::system_error&) {
            return;
        }
    }
}

std::shared_ptr<TouchProgress> touchPagesFrontToBack(void* start, std::uint64_t bytes, std::uint64_t firstBytes) {
    auto progress = std::make_shared<TouchProgress>();
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(start);
    firstBytes = std::min(firstBytes, bytes);
    // Where the system refuses the request (too old a kernel, no memory to back it),
    // the whole block is used at once and faulted in at first use, as it would be
    // without any touch.
    if (!touchShare(begin, begin + firstBytes, 0, 1, nullptr)) firstBytes = bytes;
    progress->readyBytes.store(firstBytes, std::memory_order_release);
    if (firstBytes == bytes) return progress;
    try {
        std::thread([progress, begin, bytes, firstBytes] {
            const unsigned threadCount = touchThreadCount();
            for (std::uint64_t ready = firstBytes; ready < bytes;) {
                const std::uint64_t next = std::min(ready * 2, bytes);
                // Each step is shared out and waited for, so that the ready part only
                // ever grows by whole steps.
                std::vector<std::thread> helpers;
                try {
                    for (unsigned index = 1; index < threadCount; ++index)
                        helpers.emplace_back(touchShare, begin + ready, begin + next, index, threadCount,
                                             &progress->stopRequested);
                } catch (const std::system_error&) {
                    // Fewer helpers: their shares stay for first use.
                }
                const bool done = touchShare(begin + ready, begin + next, 0, threadCount, &progress->stopRequested);
                for (std::thread& helper : helpers) helper.join();
                if (progress->stopRequested.load(std::memory_order_relaxed)) return;
                ready = done ? next : bytes;
                progress->readyBytes.store(ready, std::memory_order_release);
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the whole block is used, and the rest faulted in at first use.
        progress->readyBytes.store(bytes, std::memory_order_release);
    }
    return progress;
}

}  // namespace tarvex
