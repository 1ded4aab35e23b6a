#include <gtest/gtest.h>

#include <cstdint>

#include "common/random.h"

namespace tarvex {
namespace {

TEST(RandomGenerator, PublishedXorshift128Sequence) {
    RandomGenerator generator;
    for (const std::uint32_t expected : {3701687786u, 458299110u, 2500872618u, 3633119408u, 516391518u})
        EXPECT_EQ(nextRandom(generator), expected);
}

TEST(RandomGenerator, ReseedTakesTheStepsTheClockGives) {
    // The first value from the seeds is 3701687786, whose low 16 bits are 0x45EA.
    const struct {
        std::uint32_t seconds;
        std::uint32_t steps;
    } cases[] = {
        {0, 0x45EA},      // square 0
        {1, 0x45EB},      // square 1
        {3, 0x45E3},      // square 9
        {65536, 0x45EA},  // square wraps to 0
    };
    for (const auto& c : cases) {
        RandomGenerator generator;
        EXPECT_EQ(reseedRandom(c.seconds, generator), c.steps) << c.seconds;
        RandomGenerator reference;
        for (std::uint32_t i = 0; i <= c.steps; ++i) nextRandom(reference);
        EXPECT_EQ(generator.w, reference.w) << c.seconds;
    }
}

TEST(RandomGenerator, ReseedTakesNoStepWhenTheLowBitsAgree) {
    // Move on to a state whose next value's low 16 bits are a square (only some are),
    // then reseed at the second with that square.
    RandomGenerator generator;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        RandomGenerator probe = generator;
        const std::uint32_t low = nextRandom(probe) & 0xFFFF;
        for (std::uint32_t seconds = 0; seconds < 65536; ++seconds) {
            if (((seconds * seconds) & 0xFFFF) != low) continue;
            RandomGenerator reseeded = generator;
            EXPECT_EQ(reseedRandom(seconds, reseeded), 0u);
            EXPECT_EQ(reseeded.w, probe.w);
            return;
        }
        nextRandom(generator);
    }
    FAIL() << "no state with a square as its low bits";
}

}  // namespace
}  // namespace tarvex
