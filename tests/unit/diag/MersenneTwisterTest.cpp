/*
 * Compares the generator draw by draw with std::mt19937 loaded with the same starting words,
 * reducing the reference by the same modulus. Both must consume one word per draw, or every later
 * comparison slips. The remaining tests set the generator against itself: a zero bound must use up
 * nothing, and seeding again must replay the sequence.
 */
#include "engine/diag/MersenneTwister.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace {

// The standard library's MT19937 started from the state that the 1998 seeding builds
// (s, then each word the previous one times 69069): an independent reference.
std::mt19937 ReferenceFor(std::uint32_t seed) {
    std::ostringstream words;
    std::uint32_t value = seed;
    for (int i = 0; i < 624; ++i) {
        words << value << ' ';
        // The product wraps modulo 2^32: seed 1 gives 1, 69069, then 475559465.
        value *= 69069u;
    }
    std::istringstream in(words.str());
    std::mt19937 reference;
    in >> reference;
    // Reading from a stream is how mt19937 accepts a complete state; its own seeding would build
    // different words.
    return reference;
}

TEST(MersenneTwister, UnseededGeneratorFollowsSeed4357) {
    MersenneTwister generator;
    EXPECT_EQ(generator.GetSeed(), 1u);
    std::mt19937 reference = ReferenceFor(4357);
    // 2000 draws cross the regeneration of the state twice.
    for (int i = 0; i < 2000; ++i) {
        // This bound leaves each word unchanged except 0xFFFFFFFF, which becomes 0.
        ASSERT_EQ(generator.NextBelow(0xFFFFFFFFu), reference() % 0xFFFFFFFFu) << i;
    }
    // Seeding happens on the first draw, so the reported seed changes from 1 to 4357 only now.
    EXPECT_EQ(generator.GetSeed(), 4357u);
}

TEST(MersenneTwister, ResultIsTheTemperedWordModuloN) {
    MersenneTwister generator;
    generator.Seed(20250101u);
    std::mt19937 reference = ReferenceFor(20250101u);
    // A bound of 1 always gives 0 but still uses up a word.
    for (std::uint32_t n : {1u, 2u, 6u, 100u, 1000003u, 0x80000000u}) {
        for (int i = 0; i < 50; ++i) {
            std::uint32_t value = generator.NextBelow(n);
            ASSERT_EQ(value, reference() % n);
            ASSERT_LT(value, n);
        }
    }
}

TEST(MersenneTwister, NextBelowZeroDoesNotAdvance) {
    MersenneTwister a;
    MersenneTwister b;
    a.Seed(99);
    b.Seed(99);
    EXPECT_EQ(a.NextBelow(0), 0u);
    // An index of 624 means that the state is due for regeneration at the next real draw.
    EXPECT_EQ(a.index, 624);  // not even regenerated
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a.NextBelow(0), 0u);
        EXPECT_EQ(a.NextBelow(1000), b.NextBelow(1000));
    }
}

TEST(MersenneTwister, SeedingAgainRepeatsTheSequence) {
    MersenneTwister generator;
    generator.Seed(5);
    std::uint32_t first[8];
    for (std::uint32_t& v : first) {
        v = generator.NextBelow(1u << 30);
    }
    generator.Seed(5);
    EXPECT_EQ(generator.GetSeed(), 5u);
    for (std::uint32_t v : first) {
        EXPECT_EQ(generator.NextBelow(1u << 30), v);
    }
}

}  // namespace
