/*
 * Produces Mersenne Twister pseudo-random numbers. Seed fills the state words; NextBelow renews
 * them all once they are used up, then scrambles one word per call and reduces it modulo n.
 */
#include "engine/diag/MersenneTwister.h"

#include "platform/win32/Win32System.h"

namespace {
constexpr int M = 397;
constexpr std::uint32_t kMatrixA = 0x9908B0DFu;
constexpr std::uint32_t kUpperMask = 0x80000000u;
constexpr std::uint32_t kLowerMask = 0x7FFFFFFFu;
}  // namespace

void MersenneTwister::Seed(std::uint32_t s) {
    state[0] = s;
    for (int i = 1; i < N; ++i) {
        state[i] = state[i - 1] * 69069u;
    }
    // Marks the words as used up, so the next draw renews them first.
    index = N;
    seed = s;
}

void MersenneTwister::SeedFromTickCount() { Seed(GetTickCount()); }

std::uint32_t MersenneTwister::NextBelow(std::uint32_t n) {
    if (n == 0) {
        return 0;
    }
    if (index >= N) {
        // An index of N + 1 makes the generator seed itself with a fixed value, giving the same
        // sequence each time.
        if (index == N + 1) {
            Seed(4357);
        }
        for (int k = 0; k < N; ++k) {
            std::uint32_t y = (state[k] & kUpperMask) | (state[(k + 1) % N] & kLowerMask);
            // The renewal works in place: from k = N - M onwards, the word M places ahead wraps
            // round to one already renewed in this pass.
            state[k] = state[(k + M) % N] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
        }
        index = 0;
    }
    std::uint32_t y = state[index++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y % n;
}
