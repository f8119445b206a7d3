/*
 * Pins the random number functions, the table-driven sine and cosine, and the angle helpers to
 * exact values. Random, RandomBits and Randomf keep their state in a seed owned by the caller, so
 * each test starts from a known seed and the order of draws decides the results. StdMath_Rand
 * instead keeps its state between calls and has to be restarted first. FastSin reads
 * gFastSinTable, and FastCos gives the same values a quarter turn on.
 */
#include "StdMath.h"

#include "MathsExpect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

// Expected values: a float32 model of the documented arithmetic (each operation rounded to float32).

TEST(Random, FromSeed12345StepsTheSeedAndDrawsFromItsTopBits)
{
    // The draw is the top 24 bits modulo the range: 10,330,162 mod 100 = 62. The second seed gives
    // 4,906,088, hence 88.
    uint32 seed = 12345;
    EXPECT_EQ(62, Random(&seed, 0, 100));
    EXPECT_EQ(2644521496u, seed); // bits 8 to 31 are 10,330,162
    const int32 next[] = {88, 45, 50, 98, 47};
    const uint32 seeds[] = {1255958651u, 3837989202u, 1449997005u, 2529458780u, 3681394607u};
    for (int k = 0; k < 5; k++)
    {
        EXPECT_EQ(next[k], Random(&seed, 0, 100)) << k;
        EXPECT_EQ(seeds[k], seed) << k;
    }
}

TEST(Random, RangeOffsetByMin)
{
    // The modulus is max - min = 20: 10,330,162 mod 20 = 2, and -10 + 2 = -8. The upper bound
    // itself is excluded.
    uint32 seed = 12345;
    const int32 expected[] = {-8, -2, -5, 0, 8, -3};
    for (int32 value : expected)
        EXPECT_EQ(value, Random(&seed, -10, 10));
}

TEST(Random, EmptyOrReversedRangeReturnsMinWithoutStepping)
{
    struct Case
    {
        // The last pair shows why the bounds must be compared before they are subtracted: in 32
        // bits INT32_MIN - INT32_MAX wraps to 1, which would look like a valid range and step the
        // seed.
        int32 min, max;
    } cases[] = {{5, 5}, {7, 3}, {0, -1}, {INT32_MAX, INT32_MIN}};
    for (const Case& c : cases)
    {
        uint32 seed = 12345;
        EXPECT_EQ(c.min, Random(&seed, c.min, c.max)) << c.min << ", " << c.max;
        EXPECT_EQ(12345u, seed);
    }
}

TEST(Random, FullIntRangeDoesNotOverflow)
{
    uint32 seed = 12345;
    // The range is 4,294,967,295, which fits only an unsigned 32-bit value. The 24-bit draw is
    // smaller, so the modulo leaves it unchanged.
    EXPECT_EQ(-2137153486, Random(&seed, INT32_MIN, INT32_MAX)); // INT32_MIN + 10,330,162
}

TEST(Random, StaysInsideItsBounds)
{
    uint32 seed = 99;
    for (int k = 0; k < 10000; k++)
    {
        int32 value = Random(&seed, -3, 4);
        ASSERT_GE(value, -3);
        ASSERT_LT(value, 4);
    }
}

TEST(RandomBits, ReturnsBits8To31OfTheNewSeed)
{
    // Only 24 bits are returned, so the result is never negative and stays below 16,777,216.
    uint32 seed = 12345;
    const int32 expected[] = {10330162, 4906088, 14992145, 5664050};
    for (int32 value : expected)
        EXPECT_EQ(value, RandomBits(&seed));
}

TEST(Randomf, FractionFromTheMantissaBitsScaledToTheRange)
{
    uint32 seed = 12345;
    // The fraction is bits 8 to 30 over 2^23, so bit 31 is dropped: 10,330,162 - 8,388,608 =
    // 1,941,554, and divided by 8,388,608 that is 0.23145. Over -2 to 3 it becomes -2 + 5 x
    // 0.23145 = -0.84274.
    const float unit[] = {0.23145127f, 0.58485126f, 0.78720295f, 0.6752074f, 0.17787099f};
    for (float value : unit)
        EXPECT_BITS(value, Randomf(&seed, 0.0f, 1.0f));
    seed = 12345;
    const float shifted[] = {-0.84274364f, 0.9242563f, 1.9360147f, 1.3760369f, -1.110645f};
    for (float value : shifted)
        EXPECT_BITS(value, Randomf(&seed, -2.0f, 3.0f));
}

TEST(Randomf, LargestFractionStaysBelowMaxForRangesNearZero)
{
    // This seed steps to 0x7FFFFF00: bits 8 to 30 all set, the fraction 1 - 2^-23.
    const uint32 start = 1849663809u;
    uint32 seed = start;
    EXPECT_BITS(0.9999999f, Randomf(&seed, 0.0f, 1.0f));
    EXPECT_EQ(0x7FFFFF00u, seed);
    seed = start;
    EXPECT_BITS(0.99999976f, Randomf(&seed, -1.0f, 1.0f));
    // Where min is large beside the range, min + range x f rounds up to max itself: callers that must stay
    // below max use ranges near 0.
    seed = start;
    // Floats near 100 lie 2^-17 apart, far more than the 2^-23 by which the fraction misses 1.
    EXPECT_BITS(101.0f, Randomf(&seed, 100.0f, 101.0f));
}

TEST(Randomf, EqualBoundsStillStepTheSeed)
{
    // Unlike Random, which leaves the seed alone for an empty range, Randomf uses up a draw here,
    // so later values shift.
    uint32 seed = 12345;
    EXPECT_BITS(2.5f, Randomf(&seed, 2.5f, 2.5f));
    EXPECT_EQ(2644521496u, seed);
}

TEST(Randomf, StaysInsideItsBounds)
{
    // The strict upper bound can hold for this range: the largest fraction gives -0.5 + 1 - 2^-23,
    // which a float stores exactly.
    uint32 seed = 7;
    for (int k = 0; k < 10000; k++)
    {
        float value = Randomf(&seed, -0.5f, 0.5f);
        ASSERT_GE(value, -0.5f);
        ASSERT_LT(value, 0.5f);
    }
}

TEST(RandomDeathTest, NullSeedIsFatal)
{
    EXPECT_EXIT(Random(nullptr, 0, 10), ::testing::ExitedWithCode(1),
                "\\(pSeed!=0\\)\ninvalid pointer was passed to Random\\(\\)");
    // RandomBits reports the name Random in its message, so the expected text is the same as
    // above.
    EXPECT_EXIT(RandomBits(nullptr), ::testing::ExitedWithCode(1), "invalid pointer was passed to Random\\(\\)");
    EXPECT_EXIT(Randomf(nullptr, 0.0f, 1.0f), ::testing::ExitedWithCode(1),
                "invalid pointer was passed to Randomf\\(\\)");
}

TEST(StdMathRand, ClassicSequenceFromState1)
{
    // Without the restart the values would depend on how often StdMath_Rand had been called before
    // this test.
    StdMath_TestRestartRand();
    const int32 expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int32 value : expected)
        EXPECT_EQ(value, StdMath_Rand());
    StdMath_TestRestartRand();
    EXPECT_EQ(41, StdMath_Rand());
}

TEST(FastSin, TableIsTheRoundedDoubleSine)
{
    // The table covers half a turn in 1024 steps of pi / 1024 and has 1025 entries, so that
    // interpolating in the last step has an upper neighbour.
    EXPECT_BITS(0.0f, gFastSinTable[0]);
    EXPECT_BITS(1.0f, gFastSinTable[512]);
    EXPECT_BITS(0.0f, gFastSinTable[1024]); // the double pi's sine would be 1.2e-16
    for (int i = 0; i < 1024; i++)
    {
        EXPECT_BITS((float)std::sin((double)i * 3.14159265358979323846 / 1024.0), gFastSinTable[i]) << i;
        EXPECT_BITS(gFastSinTable[i], gFastSinTable[1024 - i]) << i;
    }
}

TEST(FastSin, InterpolatesTheTable)
{
    // An angle between two entries is blended linearly: 0.001 is 0.326 of the first step, and
    // 0.326 x 0.0030679568 gives 0.0009999984. Angles past pi reuse the table with the sign set: 3
    // pi / 2 is step 1536 = 1024 + 512, so it reads entry 512 and returns -1. Opposite angles need
    // not give mirrored bits, as 1.0 and -1.0 show.
    struct Case
    {
        float angle, expected;
    } cases[] = {
        {0.0f, 0.0f},
        {1.5707964f, 1.0f},
        {0.0030679617f, 0.0030679568f}, // first step
        {0.30679616f, 0.30200595f},     // step 100
        {2.147573f, 0.8382248f},        // step 700
        {3.1385248f, 0.0030679568f},    // step 1023
        {0.001f, 0.0009999984f},
        {0.5f, 0.4794255f},
        {1.0f, 0.8414708f},
        {2.0f, 0.9092971f},
        {3.0f, 0.14112008f},
        {-0.5f, -0.47942984f},
        {-1.0f, -0.84147835f},
        {-2.5f, -0.5984768f},
        {10.0f, -0.5440199f},
        {-10.0f, 0.5440224f},
        {100.0f, -0.50636494f},
        {4.712389f, -1.0f}, // 3 pi / 2
        {3.1415927f, -0.0f},
    };
    for (const Case& c : cases)
        EXPECT_BITS(c.expected, FastSin(c.angle)) << c.angle;
}

TEST(FastSin, SecondHalfTurnSetsTheSignBitEvenJustBelowMinusPi)
{
    // Just below -pi the true sine is positive, but the step count -1024 has its half-turn bit set.
    EXPECT_BITS(-2.384182e-07f, FastSin(-3.141593f));
    EXPECT_BITS(-7.152546e-06f, FastSin(-3.1416f));
    // Just above pi the sine is negative, as it should be.
    EXPECT_BITS(-2.384182e-07f, FastSin(3.141593f));
    EXPECT_BITS(-7.152546e-06f, FastSin(3.1416f));
}

TEST(FastSin, RepeatsEveryFullTurn)
{
    // Adding or subtracting a full turn rounds the angle, so the results agree only to about five
    // decimals and each has its own expected value.
    struct Case
    {
        float angle, value, turnOn, turnBack;
    } cases[] = {
        {0.3f, 0.29551998f, 0.29552025f, 0.29552084f},
        {1.2f, 0.9320386f, 0.93203866f, 0.93204623f},
        {-0.7f, -0.64421827f, -0.6442171f, -0.6442181f},
    };
    for (const Case& c : cases)
    {
        EXPECT_BITS(c.value, FastSin(c.angle));
        EXPECT_BITS(c.turnOn, FastSin(c.angle + TWO_PI));
        EXPECT_BITS(c.turnBack, FastSin(c.angle - TWO_PI));
    }
}

TEST(FastSin, CosineIsTheSineAQuarterTurnOn)
{
    EXPECT_BITS(1.0f, FastCos(0.0f));
    EXPECT_BITS(-1.0f, FastCos(PI));
    EXPECT_BITS(0.54030216f, FastCos(1.0f));
    // FastCos adds the quarter turn to the angle before the lookup, so both sides round the same
    // sum.
    EXPECT_BITS(FastSin(0.25f + 1.5707964f), FastCos(0.25f));
}

TEST(AngleWrap, WrapsIntoOneTurn)
{
    // The result lies from 0 up to, but not including, the full turn. Several turns are taken off
    // or added as needed: 13 - 4 pi = 0.4336 and -7 + 4 pi = 5.5664.
    struct Case
    {
        float angle, expected;
    } cases[] = {
        {-6.2831855f, 0.0f}, // -2 pi lands on the full turn, which becomes 0
        {7.0f, 0.7168145f},  // 7 - 2 pi
        {1.0f, 1.0f},        // inside the turn: as it is
        {0.0f, 0.0f},        {6.2831855f, 0.0f},      {13.0f, 0.43362904f},
        {-0.5f, 5.7831855f}, {-1e-08f, 0.0f}, // 2 pi - 1e-8 rounds to 2 pi
        {-7.0f, 5.566371f},  {12.56637f, 6.2831845f},
    };
    for (const Case& c : cases)
        EXPECT_BITS(c.expected, AngleWrap(c.angle)) << c.angle;
}

TEST(AngleDifference, ShortestSignedTurn)
{
    // The result is the turn that leads from a to b, positive when the angle grows. From 6.0 to
    // 0.5 the plain difference is -5.5, more than half a turn, so 2 pi is added and 0.78319
    // remains.
    struct Case
    {
        float a, b, expected;
    } cases[] = {
        {0.1f, 6.1831856f, -0.19999981f}, // about -0.2: across 0
        {0.0f, 1.0f, 1.0f},
        {1.0f, 0.0f, -1.0f},
        {6.0f, 0.5f, 0.7831855f},
        {0.5f, 6.0f, -0.7831855f},
        {-1.0f, 1.0f, 2.0f},
    };
    for (const Case& c : cases)
        EXPECT_BITS(c.expected, AngleDifference(c.a, c.b)) << c.a << ", " << c.b;
}
