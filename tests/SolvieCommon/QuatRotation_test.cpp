/*
 * Pins the results of building a quaternion from an axis and angle and of multiplying two
 * quaternions. Both operations write into the object they are called on, and ExpectQuatBits then
 * compares the four components one by one.
 */
#include "QuatRotation.h"

#include "MathsExpect.h"
#include "Vector.h"

#include <gtest/gtest.h>

// Expected values: by hand, or a float32 model of the documented arithmetic (each operation rounded to float32).

static void ExpectQuatBits(float x, float y, float z, float w, const QuatRotation& q)
{
    EXPECT_BITS(x, q.x);
    EXPECT_BITS(y, q.y);
    EXPECT_BITS(z, q.z);
    EXPECT_BITS(w, q.w);
}

TEST(QuatRotation, ConvertNormalTakesTheTableSineOfTheHalfAngle)
{
    // Half of each angle is used: 0.9 gives sin 0.45 = 0.43497, and a third of that is x =
    // 0.14499. A negative sine turns the zero axis components into -0.0. At angle 6 the half angle
    // is 3, so w is negative and the quaternion is not flipped to its positive twin.
    struct Case
    {
        Vector axis;
        float angle;
        QuatRotation expected;
    } cases[] = {
        {{0.0f, 1.0f, 0.0f, 0.0f}, 1.5707964f, {0.0f, 0.70710677f, 0.0f, 0.70710677f}},
        {{0.33333334f, 0.6666667f, -0.6666667f, 0.0f}, 0.9f, {0.14498836f, 0.28997672f, -0.28997672f, 0.9004462f}},
        {{1.0f, 0.0f, 0.0f, 0.0f}, -2.0f, {-0.84147835f, -0.0f, -0.0f, 0.54030216f}},
        {{0.0f, 0.0f, 1.0f, 0.0f}, 6.0f, {0.0f, 0.0f, 0.14112008f, -0.9899919f}},
    };
    for (const Case& c : cases)
    {
        QuatRotation q;
        q.ConvertNormal(&c.axis, c.angle);
        ExpectQuatBits(c.expected.x, c.expected.y, c.expected.z, c.expected.w, q);
    }
}

TEST(QuatRotation, MultiplyIsTheHamiltonProduct)
{
    const QuatRotation i = {1.0f, 0.0f, 0.0f, 0.0f};
    const QuatRotation j = {0.0f, 1.0f, 0.0f, 0.0f};
    QuatRotation r;
    r.Multiply(&i, &j);
    ExpectQuatBits(0.0f, 0.0f, 1.0f, 0.0f, r); // i j = k
    r.Multiply(&j, &i);
    ExpectQuatBits(0.0f, 0.0f, -1.0f, 0.0f, r); // j i = -k

    // q1 q2 by hand: w1 b + w2 a + a x b = (-0.55, 0.045, 0.375), w1 w2 - a.b = 0.685.
    const QuatRotation q1 = {0.1f, -0.2f, 0.3f, 0.9f};
    const QuatRotation q2 = {-0.5f, 0.4f, 0.25f, 0.7f};
    r.Multiply(&q1, &q2);
    ExpectQuatBits(-0.55f, 0.044999972f, 0.375f, 0.685f, r);
    // Swapping the factors flips only the cross product (-0.17, -0.175, -0.06), so x goes from
    // -0.55 to -0.21 while w stays the same.
    r.Multiply(&q2, &q1);
    ExpectQuatBits(-0.21f, 0.39499998f, 0.495f, 0.685f, r);

    // The result may be either operand or both, so Multiply must read all inputs it needs before
    // it overwrites them.
    QuatRotation inPlace = q1;
    inPlace.Multiply(&inPlace, &q2);
    ExpectQuatBits(-0.55f, 0.044999972f, 0.375f, 0.685f, inPlace);
    inPlace = q2;
    inPlace.Multiply(&q1, &inPlace);
    ExpectQuatBits(-0.55f, 0.044999972f, 0.375f, 0.685f, inPlace);
    inPlace = q1;
    // Squaring cancels the cross product: 2w a = 1.8 x (0.1, -0.2, 0.3), and w is 0.81 - 0.14 =
    // 0.67.
    inPlace.Multiply(&inPlace, &inPlace);
    ExpectQuatBits(0.17999999f, -0.35999998f, 0.54f, 0.66999996f, inPlace);
}

TEST(QuatRotationDeathTest, ChecksNameTheOperation)
{
    QuatRotation q = {0.0f, 0.0f, 0.0f, 1.0f};
    EXPECT_EXIT(q.ConvertNormal(nullptr, 1.0f), ::testing::ExitedWithCode(1),
                "\\(pNormal!=0\\)\ninvalid pointer was passed to QuatRotation::ConvertNormal\\(\\)");
    EXPECT_EXIT(q.Multiply(&q, nullptr), ::testing::ExitedWithCode(1),
                "\\(pQuaternion1!=0 && pQuaternion2!=0\\)\ninvalid pointer was passed to "
                "QuatRotation::Multiply\\(\\)");
}
