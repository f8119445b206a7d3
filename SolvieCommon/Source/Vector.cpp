/*
 * Computes lengths, products, blends, transforms and clamps on x, y and z; the fourth component is
 * written just by the full matrix product and the clamp. No state is kept between calls. Where a
 * component already written would still be needed for a later one, the sources are copied to
 * locals first, and these copies are what allow a vector to be transformed in place.
 */
#include "Vector.h"

#include "Assert.h"
#include "Matrix.h"
#include "QuatRotation.h"
#include "Str.h"

#include <cmath>

float Vector::Magnitude() const
{
    return std::sqrt(x * x + y * y + z * z);
}

float Vector::Normalise(const Vector* pVector)
{
    if (!(pVector != 0))
        Assert_Fail("pVector!=0", "invalid pointer was passed to Vector::Normalise()", __FILE__, __LINE__);
    float squared = pVector->x * pVector->x + pVector->y * pVector->y + pVector->z * pVector->z;
    // The test is on the square, so the cut-off is a length of 0.001, and no division by a
    // near-zero length can follow. For (0, 3, 4) the square is 25, the result (0, 0.6, 0.8) and
    // the return value 5.
    if (squared <= 1e-6f)
        return 0.0f;
    float length = std::sqrt(squared);
    x = pVector->x / length;
    y = pVector->y / length;
    z = pVector->z / length;
    return length;
}

void Vector::Cross(const Vector* pVector1, const Vector* pVector2)
{
    if (!(pVector1 != 0 && pVector2 != 0))
        Assert_Fail("pVector1!=0 && pVector2!=0", "invalid pointer was passed to Vector::Cross()", __FILE__, __LINE__);
    // Copies are needed because y and z still use ax and bx after x is written. (1, 0, 0) and (0,
    // 1, 0) give (0, 0, -1); swapping the arguments flips the sign.
    const float ax = pVector1->x, ay = pVector1->y, az = pVector1->z;
    const float bx = pVector2->x, by = pVector2->y, bz = pVector2->z;
    x = az * by - ay * bz;
    y = ax * bz - az * bx;
    z = ay * bx - ax * by;
}

void Vector::InterpolateLinear(const Vector* pFrom, const Vector* pTo, float fraction)
{
    if (!(pFrom != 0 && pTo != 0))
        Assert_Fail("pFrom!=0 && pTo!=0", "invalid pointer was passed to Vector::InterpolateLinear()", __FILE__,
                    __LINE__);
    // The negated form also catches a NaN fraction, for which both comparisons are false.
    if (!(fraction >= 0.0f && fraction <= 1.0f))
        Assert_Fail("fraction>=0.0f && fraction<=1.0f",
                    Str_Printf("interpolation between vectors needs a fraction between 0 & 1 (not %f)", fraction),
                    __FILE__, __LINE__);
    const float fromX = pFrom->x, fromY = pFrom->y, fromZ = pFrom->z;
    const float toX = pTo->x, toY = pTo->y, toZ = pTo->z;
    x = (toX - fromX) * fraction + fromX;
    y = (toY - fromY) * fraction + fromY;
    z = (toZ - fromZ) * fraction + fromZ;
}

void Vector::ApplyQuaternion(const Vector* pVector, const QuatRotation* pQuaternion)
{
    if (!(pQuaternion != 0 && pVector != 0))
        Assert_Fail("pQuaternion!=0 && pVector!=0", "invalid pointer was passed to Vector::ApplyQuaternion()", __FILE__,
                    __LINE__);
    const QuatRotation q = *pQuaternion;
    // The vector becomes a quaternion with w = 0. The conjugate undoes the turn just for a unit
    // quaternion; another length would also scale the result by its square.
    const QuatRotation p = {pVector->x, pVector->y, pVector->z, 0.0f};
    const QuatRotation conjugate = {-q.x, -q.y, -q.z, q.w};
    QuatRotation turned;
    turned.Multiply(&p, &conjugate);
    turned.Multiply(&q, &turned);
    x = turned.x;
    y = turned.y;
    z = turned.z;
}

// The source's w is ignored and taken as 1, which brings in row 3 as the translation. x, y and z
// are not divided by the resulting w, so a caller wanting projected coordinates does that itself.
void Vector::ApplyMatrix(const Vector* pVector, const Matrix* pMatrix)
{
    const float vx = pVector->x, vy = pVector->y, vz = pVector->z;
    const float(*m)[4] = pMatrix->m;
    x = vx * m[0][0] + vy * m[1][0] + vz * m[2][0] + m[3][0];
    y = vx * m[0][1] + vy * m[1][1] + vz * m[2][1] + m[3][1];
    z = vx * m[0][2] + vy * m[1][2] + vz * m[2][2] + m[3][2];
    w = vx * m[0][3] + vy * m[1][3] + vz * m[2][3] + m[3][3];
}

// Row 3 is left out, so a direction is turned and scaled but not moved, and w keeps its value.
void Vector::ApplyRotMatrix(const Vector* pVector, const Matrix* pMatrix)
{
    if (!(pVector != 0 && pMatrix != 0))
        Assert_Fail("pVector!=0 && pMatrix!=0", "invalid pointer was passed to Vector::ApplyRotMatrix()", __FILE__,
                    __LINE__);
    const float vx = pVector->x, vy = pVector->y, vz = pVector->z;
    const float(*m)[4] = pMatrix->m;
    x = vx * m[0][0] + vy * m[1][0] + vz * m[2][0];
    y = vx * m[0][1] + vy * m[1][1] + vz * m[2][1];
    z = vx * m[0][2] + vy * m[1][2] + vz * m[2][2];
}

// The upper bound is applied last, so it wins if min is greater than max.
static float Vector_Clamp(float value, float min, float max)
{
    if (value < min)
        value = min;
    if (value > max)
        value = max;
    return value;
}

void Vector::CClamp(const Vector* pColour, float min, float max)
{
    if (!(pColour != 0))
        Assert_Fail("pColour!=0", "invalid pointer was passed to Vector::CClamp()", __FILE__, __LINE__);
    const Vector c = *pColour;
    x = Vector_Clamp(c.x, min, max);
    y = Vector_Clamp(c.y, min, max);
    z = Vector_Clamp(c.z, min, max);
    w = Vector_Clamp(c.w, min, max);
}
