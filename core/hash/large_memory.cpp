#include "core/hash/large_memory.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <thread>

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

// The background touch checks for a stop once per large page, and pauses after each:
// at full speed, fresh pages by the hundred (on a virtual machine each also a first
// touch for its host) slowed the other threads' replies by several milliseconds.
constexpr std::uintptr_t TOUCH_CHUNK_BYTES = std::uintptr_t {2} << 20;
constexpr std::chrono::microseconds TOUCH_PAUSE {500};
// The populate request holds the process's memory-map lock while it works, and every
// other thread's mapping (a thread start, a large allocation) waits for it: a few
// small pages at a time.
constexpr std::uintptr_t POPULATE_CHUNK_BYTES = std::uintptr_t {64} << 10;

std::uintptr_t pageSize() { return static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)); }

// Writes a zero into every page of [begin, end), fresh memory that nothing else uses.
void writeFreshPages(std::uintptr_t begin, std::uintptr_t end) {
    const std::uintptr_t step = pageSize();
    for (std::uintptr_t page = begin; page < end; page += step) *reinterpret_cast<volatile char*>(page) = 0;
}

using Clock = std::chrono::steady_clock;

// Nanoseconds on the steady clock; 0 until the first note.
std::atomic<std::int64_t> lastForegroundWork {0};

Clock::time_point lastForegroundTime() {
    return Clock::time_point(Clock::duration(lastForegroundWork.load(std::memory_order_relaxed)));
}

}  // namespace

void noteForegroundWork() {
    lastForegroundWork.store(Clock::now().time_since_epoch().count(), std::memory_order_relaxed);
}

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

bool faultInPages(const void* start, std::uint64_t bytes, const std::atomic<bool>& stopRequested) {
    const std::uintptr_t step = pageSize();
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (begin + step - 1) & ~(step - 1);
    const std::uintptr_t last = (begin + bytes) & ~(step - 1);
    for (std::uintptr_t chunk = first; chunk < last; chunk += POPULATE_CHUNK_BYTES) {
        if (stopRequested.load(std::memory_order_relaxed)) return false;
        const std::uintptr_t length = std::min<std::uintptr_t>(POPULATE_CHUNK_BYTES, last - chunk);
        if (::madvise(reinterpret_cast<void*>(chunk), length, MADV_POPULATE_WRITE) != 0) return false;
        // A thread woken meanwhile on this core (the main thread with a command to
        // answer) goes first instead of waiting for the end of this thread's time slice.
        ::sched_yield();
    }
    return true;
}

BackgroundPageTouch::BackgroundPageTouch(void* start, std::uint64_t bytes, std::uint64_t firstBytes,
                                         std::chrono::milliseconds quiet)
    : quietPeriod(quiet) {
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(start);
    firstBytes = std::min(firstBytes, bytes);
    writeFreshPages(begin, begin + firstBytes);
    ready.store(firstBytes, std::memory_order_release);
    if (firstBytes == bytes) return;
    try {
        thread = std::thread(&BackgroundPageTouch::touchRest, this, begin, bytes);
    } catch (const std::system_error&) {
        // No thread: the whole block is used, and the rest faulted in at first use.
        ready.store(bytes, std::memory_order_release);
    }
}

BackgroundPageTouch::~BackgroundPageTouch() {
    {
        const std::lock_guard<std::mutex> lock(stopMutex);
        stopRequested.store(true, std::memory_order_relaxed);
    }
    stopSignal.notify_all();
    if (thread.joinable()) thread.join();
}

bool BackgroundPageTouch::waitForQuiet(std::chrono::microseconds pause) {
    std::unique_lock<std::mutex> lock(stopMutex);
    const auto stopped = [this] { return stopRequested.load(std::memory_order_relaxed); };
    if (stopSignal.wait_for(lock, pause, stopped)) return false;
    for (;;) {
        const Clock::time_point quietFrom = lastForegroundTime() + quietPeriod;
        if (Clock::now() >= quietFrom) return true;
        if (stopSignal.wait_until(lock, quietFrom, stopped)) return false;
    }
}

void BackgroundPageTouch::touchRest(std::uintptr_t begin, std::uint64_t bytes) {
    // The lowest priority of the ordinary class, for this thread alone; where the
    // system refuses, it simply runs at the usual one. (Not the idle class: the table
    // waits for this thread to stop before it is cleared or replaced, and a thread of
    // that class may wait long for a processor on a busy machine.)
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), 19);
    // The block was made for a command being answered now.
    std::chrono::microseconds pause = quietPeriod;
    for (std::uint64_t readyNow = ready.load(std::memory_order_relaxed); readyNow < bytes;) {
        const std::uint64_t next = std::min(readyNow * 2, bytes);
        for (std::uint64_t chunk = readyNow; chunk < next; chunk += TOUCH_CHUNK_BYTES) {
            if (!waitForQuiet(pause)) return;
            writeFreshPages(begin + chunk, begin + std::min(next, chunk + TOUCH_CHUNK_BYTES));
            pause = TOUCH_PAUSE;
        }
        readyNow = next;
        ready.store(readyNow, std::memory_order_release);
    }
}

}  // namespace tarvex
