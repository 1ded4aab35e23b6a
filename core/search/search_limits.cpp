/*
 * Defines the constant-initialized global search limits and the steady-clock millisecond reading.
 */
#include "core/search/search_limits.h"

#include <chrono>

namespace tarvex {

constinit SearchLimits searchLimits;

std::int64_t steadyClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace tarvex
