// The xorshift128 generator that the swap2 opening draws from. One global state,
// used by the main thread only.
#pragma once

#include <cstdint>

namespace tarvex {

struct RandomGenerator {
    // The algorithm's published seeds; every run starts here.
    std::uint32_t x = 123456789;
    std::uint32_t y = 362436069;
    std::uint32_t z = 521288629;
    std::uint32_t w = 88675123;
};

extern RandomGenerator randomGenerator;

// One xorshift128 step; returns the new w.
std::uint32_t nextRandom(RandomGenerator& generator = randomGenerator);

// The next value XOR the low 32 bits of the square of `seconds`.
std::uint32_t randomTimeSalt(std::uint32_t seconds, RandomGenerator& generator = randomGenerator);

// Moves the generator on by 0..65535 steps drawn from the clock second; returns the
// number of extra steps taken.
std::uint32_t reseedRandomFromTime();
std::uint32_t reseedRandom(std::uint32_t seconds, RandomGenerator& generator = randomGenerator);

}  // namespace tarvex
