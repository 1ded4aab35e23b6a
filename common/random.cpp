/*
 * Steps one shared xorshift128 state, and can move it on by a clock-derived count so that later
 * draws depend on the second the program started.
 */
#include "common/random.h"

#include <ctime>

namespace tarvex {

RandomGenerator randomGenerator;

std::uint32_t nextRandom(RandomGenerator& generator) {
    const std::uint32_t t = generator.x ^ (generator.x << 11);
    generator.x = generator.y;
    generator.y = generator.z;
    generator.z = generator.w;
    generator.w = generator.w ^ (generator.w >> 19) ^ t ^ (t >> 8);
    return generator.w;
}

std::uint32_t randomTimeSalt(std::uint32_t seconds, RandomGenerator& generator) {
    return nextRandom(generator) ^ (seconds * seconds);
}

std::uint32_t reseedRandom(std::uint32_t seconds, RandomGenerator& generator) {
    // The salt's own draw is one step more than the count returned; a salt of 0x12345678 keeps
    // 0x5678, that is 22136 further steps.
    const std::uint32_t steps = randomTimeSalt(seconds, generator) & 0xFFFF;
    for (std::uint32_t i = 0; i < steps; ++i) nextRandom(generator);
    return steps;
}

std::uint32_t reseedRandomFromTime() {
    return reseedRandom(static_cast<std::uint32_t>(std::time(nullptr)));
}

}  // namespace tarvex
