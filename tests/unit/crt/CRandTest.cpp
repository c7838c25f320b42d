#include "platform/crt/CRand.h"

#include <gtest/gtest.h>

// The first values of the runtime generator are well known: with seed 1 they are
// 41, 18467, 6334, 26500, 19169 (the same on every system that uses this generator).
TEST(CRand, SeedOneSequence) {
    crt::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int e : expected) {
        EXPECT_EQ(crt::rand(), e);
    }
}

TEST(CRand, ReseedingRepeatsTheSequenceAndStaysInRange) {
    crt::srand(12345);
    int first[100];
    for (int& v : first) {
        v = crt::rand();
        EXPECT_GE(v, 0);
        EXPECT_LE(v, crt::RAND_MAX_VALUE);
    }
    crt::srand(12345);
    for (int v : first) {
        EXPECT_EQ(crt::rand(), v);
    }
}
