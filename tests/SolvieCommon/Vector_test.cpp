/*
 * Checks the vector operations bit for bit, so a change in the order of the arithmetic or in its
 * rounding can fail a test even when the result is mathematically the same. An operation writes
 * its result into the vector it is called on and takes its operands by pointer. Several tests
 * therefore pass the same vector as source and destination, where a component stored too early
 * would spoil the later ones. Most tests also give w an odd value to show whether the operation
 * reads, keeps or replaces it.
 */
#include "Vector.h"

#include "Matrix.h"
#include "MathsExpect.h"
#include "QuatRotation.h"

#include <gtest/gtest.h>

#include <functional>

// Expected values: by hand, or a float32 model of the documented arithmetic (each operation rounded to float32).

static const Vector V = {0.3f, -1.7f, 2.9f, 42.0f};
// An affine matrix with a translation, and one whose fourth column is not (0, 0, 0, 1).
static const Matrix AFFINE = {
    {{0.8f, 0.1f, -0.6f, 0.0f}, {-0.2f, 0.9f, 0.3f, 0.0f}, {0.5f, -0.4f, 0.7f, 0.0f}, {10.0f, -5.0f, 2.5f, 1.0f}}};
// Its last column is what sets it apart: w then depends on the point, where the affine matrix
// gives 1.
static const Matrix PROJECTIVE = {
    {{0.8f, 0.1f, -0.6f, 0.25f}, {-0.2f, 0.9f, 0.3f, 0.5f}, {0.5f, -0.4f, 0.7f, -1.0f}, {10.0f, -5.0f, 2.5f, 2.0f}}};

TEST(Vector, MagnitudeIsTheEuclideanLength)
{
    // The w of 9 takes no part: the root of 1 + 4 + 4 is 3.
    EXPECT_BITS(3.0f, (Vector{1.0f, 2.0f, 2.0f, 9.0f}).Magnitude());
    EXPECT_BITS(3.3749075f, V.Magnitude());
}

// The length returned is the one before the division, here 5 for (3, 4, 0), and the destination's
// own w is kept.
TEST(Vector, NormaliseDividesByTheLengthAndReturnsIt)
{
    Vector v = {3.0f, 4.0f, 0.0f, 7.0f};
    EXPECT_BITS(5.0f, v.Normalise(&v));
    ExpectVectorBits(0.6f, 0.8f, 0.0f, v);
    EXPECT_BITS(7.0f, v.w);

    Vector n = {9.0f, 9.0f, 9.0f, 9.0f};
    EXPECT_BITS(3.3749075f, n.Normalise(&V));
    ExpectVectorBits(0.08889133f, -0.50371754f, 0.85928285f, n);
    EXPECT_BITS(9.0f, n.w);
}

// Lengths of 0.0005 and 0.0009 count as zero like 0 itself. The caller learns this from the
// returned 0 and has to deal with a destination that still holds its old values.
TEST(Vector, NormaliseOfANearZeroVectorWritesNothing)
{
    const Vector tiny[] = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0005f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -0.0009f, 0.0f}};
    for (const Vector& t : tiny)
    {
        Vector dest = {1.0f, 2.0f, 3.0f, 4.0f};
        EXPECT_BITS(0.0f, dest.Normalise(&t));
        ExpectVectorBits(1.0f, 2.0f, 3.0f, dest);
        EXPECT_BITS(4.0f, dest.w);
    }
}

// For x and y the result is (0, 0, -1), the negative of the usual x cross y. Callers that need the
// usual direction have to swap the operands.
TEST(Vector, CrossStoresTheSecondOperandCrossTheFirst)
{
    const Vector x = {1.0f, 0.0f, 0.0f, 0.0f};
    const Vector y = {0.0f, 1.0f, 0.0f, 0.0f};
    Vector r = {0.0f, 0.0f, 0.0f, 5.0f};
    r.Cross(&x, &y);
    ExpectVectorBits(0.0f, 0.0f, -1.0f, r);
    EXPECT_BITS(5.0f, r.w);

    const Vector a = {1.5f, -2.25f, 0.75f, 0.0f};
    const Vector b = {-0.5f, 3.0f, 2.0f, 0.0f};
    r.Cross(&a, &b); // textbook a x b is (-6.75, -3.375, 3.375)
    ExpectVectorBits(6.75f, 3.375f, -3.375f, r);
    // Either operand may be the destination, so x, y and z have to be worked out before the first
    // is stored.
    Vector inPlace = a;
    inPlace.Cross(&inPlace, &b);
    ExpectVectorBits(6.75f, 3.375f, -3.375f, inPlace);
    inPlace = b;
    inPlace.Cross(&a, &inPlace);
    ExpectVectorBits(6.75f, 3.375f, -3.375f, inPlace);
    inPlace = a;
    inPlace.Cross(&inPlace, &inPlace);
    ExpectVectorBits(0.0f, 0.0f, 0.0f, inPlace);
}

// Both ends are hit exactly. At 0.3 the x value is 1 + 0.3 x (-3 - 1) = -0.2, which float32
// arithmetic leaves as -0.20000005.
TEST(Vector, InterpolateLinearRunsFromFromToTo)
{
    const Vector from = {1.0f, 2.0f, 3.0f, 0.0f};
    const Vector to = {-3.0f, 0.5f, 7.25f, 0.0f};
    Vector r = {0.0f, 0.0f, 0.0f, 8.0f};
    r.InterpolateLinear(&from, &to, 0.0f);
    ExpectVectorBits(1.0f, 2.0f, 3.0f, r);
    r.InterpolateLinear(&from, &to, 1.0f);
    ExpectVectorBits(-3.0f, 0.5f, 7.25f, r);
    r.InterpolateLinear(&from, &to, 0.3f);
    ExpectVectorBits(-0.20000005f, 1.55f, 4.275f, r);
    EXPECT_BITS(8.0f, r.w);
    Vector inPlace = from;
    inPlace.InterpolateLinear(&inPlace, &to, 0.3f);
    ExpectVectorBits(-0.20000005f, 1.55f, 4.275f, inPlace);
    inPlace = to;
    inPlace.InterpolateLinear(&from, &inPlace, 0.3f);
    ExpectVectorBits(-0.20000005f, 1.55f, 4.275f, inPlace);
}

// The point is a row vector whose w counts as 1, so the 42 in V is ignored. For x that gives 0.3 x
// 0.8 + 1.7 x 0.2 + 2.9 x 0.5 + 10 = 12.03.
TEST(Vector, ApplyMatrixTransformsThePointWithAllFourColumns)
{
    Vector r = {0.0f, 0.0f, 0.0f, 0.0f};
    r.ApplyMatrix(&V, &AFFINE);
    ExpectVectorBits(12.030001f, -7.66f, 3.84f, r);
    // The affine last column (0, 0, 0, 1) leaves just the 1.
    EXPECT_BITS(1.0f, r.w);
    r.ApplyMatrix(&V, &PROJECTIVE);
    EXPECT_BITS(-1.6750002f, r.w); // 0.3 x 0.25 - 1.7 x 0.5 - 2.9 + 2
    Vector inPlace = V;
    inPlace.ApplyMatrix(&inPlace, &AFFINE);
    ExpectVectorBits(12.030001f, -7.66f, 3.84f, inPlace);
}

// The same sums as ApplyMatrix without the last row: x is 12.03 - 10 = 2.03. The destination keeps
// its w here, where ApplyMatrix writes it.
TEST(Vector, ApplyRotMatrixLeavesOutTheTranslation)
{
    Vector r = {0.0f, 0.0f, 0.0f, 6.0f};
    r.ApplyRotMatrix(&V, &AFFINE);
    ExpectVectorBits(2.0300002f, -2.66f, 1.3399999f, r);
    EXPECT_BITS(6.0f, r.w);
    Vector inPlace = V;
    inPlace.ApplyRotMatrix(&inPlace, &AFFINE);
    ExpectVectorBits(2.0300002f, -2.66f, 1.3399999f, inPlace);
}

// A quarter turn about the y axis takes (1, 0, 0) to (0, 0, -1), short of a full 1 by rounding.
TEST(Vector, ApplyQuaternionTurnsOppositeToTheYawMatrix)
{
    const Vector up = {0.0f, 1.0f, 0.0f, 0.0f};
    QuatRotation q;
    q.ConvertNormal(&up, 1.5707964f);
    Vector r = {1.0f, 0.0f, 0.0f, 3.0f};
    r.ApplyQuaternion(&r, &q);
    ExpectVectorBits(0.0f, 0.0f, -0.99999994f, r);
    EXPECT_BITS(3.0f, r.w);

    // An axis of unit length: 1/9 + 4/9 + 4/9 = 1.
    const Vector axis = {0.33333334f, 0.6666667f, -0.6666667f, 0.0f};
    q.ConvertNormal(&axis, 0.9f);
    r.ApplyQuaternion(&V, &q);
    ExpectVectorBits(0.43895787f, -2.7189841f, 1.9504856f, r);
    // A rotation keeps the length; the tolerance allows for rounding on the way.
    EXPECT_NEAR(V.Magnitude(), r.Magnitude(), 1e-5f);
}

// Here w is clamped like the rest, where most of the other operations leave it alone.
TEST(Vector, CClampClampsAllFourComponents)
{
    const Vector colour = {-0.5f, 0.25f, 1.5f, 2.0f};
    // Left without values on purpose to be filled: the checks below need all four components
    // written.
    Vector r;
    r.CClamp(&colour, 0.0f, 1.0f);
    ExpectVectorBits(0.0f, 0.25f, 1.0f, r);
    EXPECT_BITS(1.0f, r.w);
    Vector inPlace = colour;
    // With limits 0.2 and 0.3, -0.5 rises to 0.2, 0.25 stays, and 1.5 and the w of 2 drop to 0.3.
    inPlace.CClamp(&inPlace, 0.2f, 0.3f);
    ExpectVectorBits(0.2f, 0.25f, 0.3f, inPlace);
    EXPECT_BITS(0.3f, inPlace.w);
}

// The expected texts are regular expressions, hence the escaped brackets. Both the failed
// condition and the message are matched, so rewording either one breaks a case.
TEST(VectorDeathTest, ChecksNameTheOperation)
{
    Vector v = {1.0f, 2.0f, 3.0f, 0.0f};
    Matrix m = AFFINE;
    // Each call is wrapped in a function so that it runs inside EXPECT_EXIT's child process and
    // not while the table is built.
    struct Case
    {
        std::function<void()> run;
        const char* text;
    } cases[] = {
        {[&] { v.Normalise(nullptr); }, "\\(pVector!=0\\)\ninvalid pointer was passed to Vector::Normalise\\(\\)"},
        {[&] { v.Cross(&v, nullptr); }, "\\(pVector1!=0 && pVector2!=0\\)\ninvalid pointer was passed to "
                                        "Vector::Cross\\(\\)"},
        {[&] { v.InterpolateLinear(nullptr, &v, 0.5f); },
         "\\(pFrom!=0 && pTo!=0\\)\ninvalid pointer was passed to Vector::InterpolateLinear\\(\\)"},
        {[&] { v.InterpolateLinear(&v, &v, -0.01f); },
         "\\(fraction>=0.0f && fraction<=1.0f\\)\ninterpolation between vectors needs a fraction between 0 & 1 "
         "\\(not -0.010000\\)"},
        {[&] { v.InterpolateLinear(&v, &v, 1.01f); }, "fraction between 0 & 1 \\(not 1.010000\\)"},
        {[&] { v.ApplyQuaternion(&v, nullptr); },
         "\\(pQuaternion!=0 && pVector!=0\\)\ninvalid pointer was passed to Vector::ApplyQuaternion\\(\\)"},
        {[&] { v.ApplyRotMatrix(nullptr, &m); },
         "\\(pVector!=0 && pMatrix!=0\\)\ninvalid pointer was passed to Vector::ApplyRotMatrix\\(\\)"},
        {[&] { v.CClamp(nullptr, 0.0f, 1.0f); },
         "\\(pColour!=0\\)\ninvalid pointer was passed to Vector::CClamp\\(\\)"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), c.text);
}
