// The MT19937 generator with its original (1998) linear congruential seeding.
#pragma once

#include <cstdint>

class MersenneTwister {
public:
    static constexpr int N = 624;

    MersenneTwister() = default;

    // state[0] = s, state[i] = state[i - 1] x 69069; the next draw regenerates the state.
    void Seed(std::uint32_t s);
    // Seed with the system's millisecond tick count.
    void SeedFromTickCount();
    std::uint32_t GetSeed() const { return seed; }
    // A value from 0 to n - 1 (the tempered word modulo n); 0 for n = 0 without drawing.
    // Without a seed the generator seeds itself with 4357 first.
    std::uint32_t NextBelow(std::uint32_t n);

    std::uint32_t seed = 1;
    std::uint32_t state[N] = {};
    std::int32_t index = N + 1;  // N: regenerate before the next draw; N + 1: not seeded yet
};
