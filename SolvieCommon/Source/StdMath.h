// Small maths: pseudo-random numbers from caller-owned seeds, the table sine and angle wrapping. Everything
// here is plain float and integer arithmetic so that a replay gives the same bits on every build.
#pragma once

#include "Types.h"

// The float nearest each angle; the quarter turn is the one the cosine adds.
constexpr float PI = 3.1415927f;
constexpr float TWO_PI = 6.2831855f;
constexpr float HALF_PI = 1.5707964f;

// Steps the seed (seed x 214013 + 2531011) and draws from bits 8 to 31 of the new seed. When max is not above
// min, returns min and leaves the seed alone; otherwise the result lies in [min, max).
int32 Random(uint32* pSeed, int32 min, int32 max);
// Steps the seed and returns bits 8 to 31 of the new seed (0 to 16,777,215).
int32 RandomBits(uint32* pSeed);
// Steps the seed and returns min + (max - min) x f, f in [0, 1) made from bits 8 to 30 of the new seed.
float Randomf(uint32* pSeed, float min, float max);

// Table sine: 1,024 steps a half turn, linear between the steps; repeats every 2,048 steps. The formula's own
// rounding, kept as it is for replays, lets a result step just outside [-1, 1] near the peaks: up to
// 1.0000094 in size for angles within one turn, 1.0000133 below 65,536. Callers that take acos or asin of a
// result, or the square root of 1 minus its square, clamp it first.
float FastSin(float angle);
// The cosine every module uses: the table sine a quarter turn on (so it steps outside [-1, 1] likewise).
float FastCos(float angle);

// Wraps into [0, 2 pi), but for rounding, kept as it is for replays: an angle just above -2 pi gives one step
// above 2 pi, and larger angles can give a little below 0 (down to -2^-18 for angles below 64 in size, -2^-14
// below 1,024) or a few steps above 2 pi. Callers that need the exact range clamp.
float AngleWrap(float angle);
// Signed shortest turn from a to b, in [-pi, pi].
float AngleDifference(float a, float b);

// The runtime's classic generator with its own state, never seeded: state 1 at start, stepped as
// state x 214013 + 2531011, results 0 to STDMATH_RAND_MAX from bits 16 to 30.
#define STDMATH_RAND_MAX 0x7FFF
int32 StdMath_Rand();
// Test control: puts the generator back to its state at start.
void StdMath_TestRestartRand();

// The sine table: entry i is sin(i x pi / 1024) for i = 0 to 1024 (for tests).
#define FASTSIN_TABLE_SIZE 1025
extern const float gFastSinTable[FASTSIN_TABLE_SIZE];
