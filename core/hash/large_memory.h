// Big zero-filled blocks for the engine's tables, straight from the system's anonymous
// mappings. Large pages are asked for where the system offers them; they are only an
// optimisation, so every failure on their path falls back to ordinary pages.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace tarvex {

// Memory the machine has: a block larger than this can never be backed.
std::uint64_t physicalMemoryBytes();

// Memory the system could give now without taking it from another process (its own
// estimate, which counts caches it can drop); the physical memory when unknown.
std::uint64_t availableMemoryBytes();

// `bytes` of zeroed memory, or null when the machine cannot back them or the system
// refuses them. `largePageBytes` receives the mapped length when the block was taken
// with the large-page request (a whole number of large pages, not below `bytes`),
// else 0 and the block is exactly `bytes` long.
void* allocateLargeMemory(std::uint64_t bytes, std::uint64_t& largePageBytes);

// Returns a block: `mappedBytes` is its largePageBytes, or its size when that was 0.
void releaseLargeMemory(void* block, std::uint64_t mappedBytes);

// `bytes` of zeroed memory in whole pages of their own, without the large-page request;
// null when the system refuses them. Returned with releaseZeroedPages and the same size.
void* allocateZeroedPages(std::uint64_t bytes);
void releaseZeroedPages(void* block, std::uint64_t bytes);

// Faults in the whole pages of [start, start + bytes) without changing what they hold, so
// the block may be in use meanwhile. The first write to a fresh page is what costs
// (zeroing, and on some systems waiting for a large page to be assembled), and it must
// not fall on a search's clock. Where the system refuses (a kernel before Linux 5.14,
// no memory to back them), or once `stopRequested` is set, the rest are faulted in at
// first use instead. False when the work stopped early. It gives up the processor
// between steps, so that a thread sharing it is not kept waiting.
bool faultInPages(const void* start, std::uint64_t bytes, const std::atomic<bool>& stopRequested);

// Marks that the process is answering its caller now (a command line taken, a reply
// given): background page touches hold back until BACKGROUND_QUIET has passed since.
// On a virtual machine every fresh large page is also a first touch for its host, and
// a touch running beside a burst of commands slowed their replies by milliseconds.
void noteForegroundWork();
inline constexpr std::chrono::milliseconds BACKGROUND_QUIET {20};

// A fresh block's pages faulted in from the front: the first `firstBytes` before the
// constructor returns, the rest on a thread of its own in steps that double the ready
// part, each large page begun only once the process has been quiet for `quiet` (see
// noteForegroundWork). A table that must be usable before it is all in can be used at
// the size that is ready, which is always `firstBytes` times a power of two, or the
// whole block.
//
// The thread writes the pages, which nothing else may use beyond the ready part until
// readyBytes says so. A write fault takes only the mapping's own lock, where the
// system's populate request would hold the process's memory-map lock and stall every
// other thread's mapping (a thread start, a large allocation) meanwhile. It runs at the
// lowest priority and pauses after each large page, so it takes only time and memory
// traffic no other thread wants: the first replies, and a search on a machine of two
// cores, do not share theirs with it.
class BackgroundPageTouch {
public:
    BackgroundPageTouch(void* start, std::uint64_t bytes, std::uint64_t firstBytes,
                        std::chrono::milliseconds quiet = BACKGROUND_QUIET);
    // Stops the thread after the large page it is on and waits for it: the block may go
    // then.
    ~BackgroundPageTouch();
    BackgroundPageTouch(const BackgroundPageTouch&) = delete;
    BackgroundPageTouch& operator=(const BackgroundPageTouch&) = delete;

    // The block's first bytes whose pages are in.
    std::uint64_t readyBytes() const { return ready.load(std::memory_order_acquire); }

private:
    std::atomic<std::uint64_t> ready {0};
    std::atomic<bool> stopRequested {false};
    std::mutex stopMutex;
    std::condition_variable stopSignal;  // wakes the thread from a pause to stop
    const std::chrono::milliseconds quietPeriod;
    std::thread thread;

    void touchRest(std::uintptr_t begin, std::uint64_t bytes);
    // Waits until the process has been quiet for quietPeriod and at least `pause` has
    // passed; false when a stop was requested meanwhile.
    bool waitForQuiet(std::chrono::microseconds pause);
};

}  // namespace tarvex
