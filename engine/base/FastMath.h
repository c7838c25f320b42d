// Table-driven sine, square root and the pre-drawn random numbers that gameplay uses for its
// small random choices. The tables are filled once by InitFastMath at engine start.
#pragma once

#include <cstdint>

constexpr int SineTableSize = 256;
constexpr int RandomTableSize = 512;

extern float g_SineTable[SineTableSize];
extern std::uint32_t g_SqrtTable[256];
extern float g_RandomFloats[RandomTableSize];
extern int g_RandomInts[RandomTableSize];
extern int g_RandomIndex;

// Fills every table; the random tables come from rand seeded with the millisecond tick count.
void InitFastMath();
// The random part of InitFastMath with a given seed: srand(seed), 512 floats
// (rand() mod 1000) x 0.002 - 1.0, then 512 rand() integers, and the shared index back to 0.
void FillRandomTables(unsigned int seed);

// Advance the one shared index (mod 512) and return the entry of the float or integer table.
float RandomSigned();
int RandomInt();

// Sine and cosine by table lookup: 256 steps per turn, the angle taken to the nearest step.
float FastSin(float angle);
float FastCos(float angle);
// The table index FastSin uses for an angle (0 to 255, negative angles wrapped).
int FastSinIndex(float angle);
// Square root from the exponent and the top mantissa bits; valid for positive normal x.
float FastSqrt(float x);
// One Newton step from the 0x5F3759DF estimate.
float FastInvSqrt(float x);
// Nearest integer, valid for 0 <= x < 8388608.
int FastFloatToInt(float x);
// 0 for a negative x (sign bit set), else x.
float ClampNegativeToZero(float x);
