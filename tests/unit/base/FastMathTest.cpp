#include "engine/base/FastMath.h"

#include "platform/crt/CRand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr double kTwoPi = 6.283185307179586;

class FastMath : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitFastMath(); }
};

TEST_F(FastMath, RandomTablesDrawFloatsFirstThenIntegers) {
    FillRandomTables(12345);
    // The runtime generator, advanced independently: seed x 214013 + 2531011, bits 16-30.
    std::uint32_t state = 12345;
    auto next = [&] {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    for (int i = 0; i < RandomTableSize; ++i) {
        // The float nearest to k x 0.002 - 1 = (k - 500) / 500, rounded once (no single-precision
        // steps that land one unit off).
        const int k = next() % 1000;
        const float expected = static_cast<float>((k - 500) / 500.0);
        ASSERT_EQ(g_RandomFloats[i], expected) << i << " k " << k;
        ASSERT_GE(g_RandomFloats[i], -1.0f);
        ASSERT_LE(g_RandomFloats[i], 0.998f + 1e-6f);
    }
    for (int i = 0; i < RandomTableSize; ++i) {
        ASSERT_EQ(g_RandomInts[i], next()) << i;
    }
    // The game's own rand calls continue the same sequence.
    EXPECT_EQ(crt::rand(), next());
    EXPECT_EQ(g_RandomIndex, 0);
}

TEST_F(FastMath, BothAccessorsShareOnePosition) {
    FillRandomTables(777);
    // Alternating calls take entries 1, 2, 3 ... from alternate tables.
    for (int i = 1; i <= 6; ++i) {
        if (i % 2) {
            EXPECT_EQ(RandomSigned(), g_RandomFloats[i]) << i;
        } else {
            EXPECT_EQ(RandomInt(), g_RandomInts[i]) << i;
        }
    }
    for (int i = 7; i < RandomTableSize; ++i) {
        RandomInt();
    }
    EXPECT_EQ(g_RandomIndex, RandomTableSize - 1);
    EXPECT_EQ(RandomSigned(), g_RandomFloats[0]);  // the 512th call wraps to entry 0
    EXPECT_EQ(RandomInt(), g_RandomInts[1]);
}

TEST_F(FastMath, SineIndexRoundsAndWrapsNegativeAngles) {
    const double step = kTwoPi / 256.0;
    struct Case {
        double angle;
        int index;
    } cases[] = {
        {0.0, 0},        {step, 1},       {-step, 255}, {-2 * step, 254},    {0.4 * step, 0},
        {0.6 * step, 1}, {64 * step, 64}, {kTwoPi, 0},  {-kTwoPi + step, 1}, {255.6 * step, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FastSinIndex(static_cast<float>(c.angle)), c.index) << c.angle;
    }
    EXPECT_EQ(FastSin(static_cast<float>(-step)), g_SineTable[255]);
    EXPECT_EQ(FastCos(static_cast<float>(-step)), g_SineTable[(255 + 64) & 255]);
}

TEST_F(FastMath, SineAndCosineFollowTheTable) {
    for (int i = 0; i < SineTableSize; ++i) {
        EXPECT_NEAR(g_SineTable[i], std::sin(i * kTwoPi / 256.0), 1e-5) << i;
    }
    for (double angle = -10.0; angle < 10.0; angle += 0.37) {
        // One table step is 2 pi / 256: the error stays below half a step's change.
        EXPECT_NEAR(FastSin(static_cast<float>(angle)), std::sin(angle), 0.0125) << angle;
        EXPECT_NEAR(FastCos(static_cast<float>(angle)), std::cos(angle), 0.0125) << angle;
    }
}

TEST_F(FastMath, SquareRootsWithinTheTablePrecision) {
    for (float x : {0.001f, 0.5f, 1.0f, 2.0f, 3.999f, 4.0f, 10.0f, 123.456f, 65536.0f, 1.0e10f}) {
        float root = FastSqrt(x);
        EXPECT_NEAR(root / std::sqrt(x), 1.0, 0.005) << x;
        float inverse = FastInvSqrt(x);
        EXPECT_NEAR(inverse * std::sqrt(x), 1.0, 0.002) << x;
    }
    // The mantissa is looked up at the middle of its 1/128 step: 4.0 reads the root of 1 + 1/256.
    EXPECT_FLOAT_EQ(FastSqrt(4.0f), 2.0f * std::sqrt(1.0f + 1.0f / 256.0f));
}

TEST_F(FastMath, FloatToIntRoundsToNearest) {
    struct Case {
        float x;
        int expected;
    } cases[] = {{0.0f, 0}, {0.4f, 0}, {0.6f, 1}, {1.5f, 2}, {2.5f, 2}, {100.49f, 100}, {8388607.0f, 8388607}};
    for (const Case& c : cases) {
        EXPECT_EQ(FastFloatToInt(c.x), c.expected) << c.x;
    }
}

TEST_F(FastMath, ClampNegativeToZeroLooksAtTheSignBit) {
    EXPECT_EQ(ClampNegativeToZero(-3.5f), 0.0f);
    EXPECT_EQ(ClampNegativeToZero(2.25f), 2.25f);
    EXPECT_FALSE(std::signbit(ClampNegativeToZero(-0.0f)));
    EXPECT_EQ(ClampNegativeToZero(0.0f), 0.0f);
}

}  // namespace
