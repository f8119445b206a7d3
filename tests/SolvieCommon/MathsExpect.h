// Bit-exact float expectations for the maths tests: replays depend on every bit, not on a tolerance.
#pragma once

#include "Matrix.h"
#include "QuatRotation.h"
#include "Vector.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <cstring>

// Copying the bytes keeps what == hides: +0 gives 0x00000000 and -0 gives 0x80000000, though they
// compare equal, and a NaN matches another only when its bits do.
inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline std::string FloatText(float value)
{
    char text[64];
    // Nine significant digits are enough to tell neighbouring floats apart; the hex form shows the
    // exact bits.
    std::snprintf(text, sizeof(text), "%.9g (0x%08x)", value, FloatBits(value));
    return text;
}

inline ::testing::AssertionResult SameFloatBits(const char* expectedText, const char* actualText, float expected,
                                                float actual)
{
    if (FloatBits(expected) == FloatBits(actual))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actualText << " is " << FloatText(actual) << ", expected " << expectedText
                                         << " = " << FloatText(expected);
}

// The macro passes both argument texts before both values, the order SameFloatBits takes them in.
// A mismatch is non-fatal, so the remaining elements are still compared.
#define EXPECT_BITS(expected, actual) EXPECT_PRED_FORMAT2(SameFloatBits, expected, actual)

// Only x, y and z are compared; Vector's fourth component is ignored.
inline void ExpectVectorBits(float x, float y, float z, const Vector& v)
{
    EXPECT_BITS(x, v.x);
    EXPECT_BITS(y, v.y);
    EXPECT_BITS(z, v.z);
}

inline void ExpectMatrixBits(const float expected[4][4], const Matrix& m)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_BITS(expected[i][j], m.m[i][j]) << "row " << i << " column " << j;
}

// For results that carry rounding error, such as a matrix times its inverse.
inline void ExpectMatrixNear(const float expected[4][4], const Matrix& m, float tolerance)
{
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(expected[i][j], m.m[i][j], tolerance) << "row " << i << " column " << j;
}
