// Sine, square-root and random tables, filled once at start-up, and the lookups on them.
#include "engine/base/FastMath.h"

#include "platform/crt/CRand.h"
#include "platform/win32/Win32System.h"

#include <cmath>
#include <cstring>

float g_SineTable[SineTableSize];
std::uint32_t g_SqrtTable[256];
float g_RandomFloats[RandomTableSize];
int g_RandomInts[RandomTableSize];
int g_RandomIndex = 0;

namespace {

constexpr float kStepsPerRadian = 40.743664f;  // 256 / (2 pi)

std::uint32_t BitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

float FloatOf(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

}  // namespace

void FillRandomTables(unsigned int seed) {
    crt::srand(seed);
    for (float& value : g_RandomFloats) {
        // Evaluated in double and rounded to float once: each entry is the float nearest to the
        // step value (single-precision steps would put most entries one unit off).
        value = static_cast<float>((crt::rand() % 1000) * 0.002 - 1.0);
    }
    for (int& value : g_RandomInts) {
        value = crt::rand();
    }
    g_RandomIndex = 0;
}

void InitFastMath() {
    for (int i = 0; i < SineTableSize; ++i) {
        g_SineTable[i] = static_cast<float>(std::sin(static_cast<double>(i) / 40.743664));
    }
    FillRandomTables(GetTickCount());
    // Square-root mantissas: index bit 7 is the exponent's lowest bit (0: values in [2, 4),
    // 1: values in [1, 2)), bits 0-6 the top mantissa bits, looked up at the middle of the step.
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t e = i / 128;
        std::uint32_t bits = (i << 16) | 0x8000u | (e == 0 ? BitsOf(2.0f) : BitsOf(1.0f));
        float root = std::sqrt(FloatOf(bits));
        g_SqrtTable[i] = (BitsOf(root) & 0x007FFFFFu) + (e == 0 ? 0x1F800000u : 0x20000000u);
    }
}

float RandomSigned() {
    g_RandomIndex = (g_RandomIndex + 1) % RandomTableSize;
    return g_RandomFloats[g_RandomIndex];
}

int RandomInt() {
    g_RandomIndex = (g_RandomIndex + 1) % RandomTableSize;
    return g_RandomInts[g_RandomIndex];
}

int FastSinIndex(float angle) {
    // Adding 1.5 x 2^23 leaves the angle in steps, rounded to the nearest, in the low mantissa
    // bits (two's complement for negative values, so the low byte wraps correctly).
    volatile float shifted = kStepsPerRadian * angle + 12582912.0f;
    return static_cast<int>(BitsOf(shifted) & 0xFFu);
}

float FastSin(float angle) { return g_SineTable[FastSinIndex(angle)]; }

float FastCos(float angle) { return g_SineTable[(FastSinIndex(angle) + 64) & 0xFF]; }

float FastSqrt(float x) {
    std::uint32_t bits = BitsOf(x);
    return FloatOf(((bits >> 1) & 0x3F800000u) + g_SqrtTable[(bits >> 16) & 0xFFu]);
}

float FastInvSqrt(float x) {
    float y = FloatOf(0x5F3759DFu - (BitsOf(x) >> 1));
    return y * (1.5f - 0.5f * x * y * y);
}

int FastFloatToInt(float x) {
    volatile float shifted = x + 8388608.0f;
    return static_cast<int>(BitsOf(shifted) - BitsOf(8388608.0f));
}

float ClampNegativeToZero(float x) { return (BitsOf(x) & 0x80000000u) ? 0.0f : x; }
