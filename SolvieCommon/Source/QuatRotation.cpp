/*
 * Builds a rotation from an axis and an angle and combines two rotations into one, writing to the
 * object's own four floats. Neither step normalises, so a result is of unit length only as far as
 * its inputs are.
 */
#include "QuatRotation.h"

#include "Assert.h"
#include "StdMath.h"
#include "Vector.h"

void QuatRotation::ConvertNormal(const Vector* pNormal, float angle)
{
    if (!(pNormal != 0))
        Assert_Fail("pNormal!=0", "invalid pointer was passed to QuatRotation::ConvertNormal()", __FILE__, __LINE__);
    float half = angle * 0.5f;
    float s = FastSin(half);
    float c = FastCos(half);
    x = pNormal->x * s;
    y = pNormal->y * s;
    z = pNormal->z * s;
    w = c;
}

void QuatRotation::Multiply(const QuatRotation* pQuaternion1, const QuatRotation* pQuaternion2)
{
    if (!(pQuaternion1 != 0 && pQuaternion2 != 0))
        Assert_Fail("pQuaternion1!=0 && pQuaternion2!=0", "invalid pointer was passed to QuatRotation::Multiply()",
                    __FILE__, __LINE__);
    // Both sources are copied before a member is written. When the destination is also a source,
    // the sums below would otherwise read components already replaced.
    const Vector a = {pQuaternion1->x, pQuaternion1->y, pQuaternion1->z, 0.0f};
    const Vector b = {pQuaternion2->x, pQuaternion2->y, pQuaternion2->z, 0.0f};
    const float w1 = pQuaternion1->w;
    const float w2 = pQuaternion2->w;
    // Vector::Cross stores its second operand x its first: (b, a) gives a x b.
    Vector aCrossB;
    aCrossB.Cross(&b, &a);
    x = w1 * b.x + w2 * a.x + aCrossB.x;
    y = w1 * b.y + w2 * a.y + aCrossB.y;
    z = w1 * b.z + w2 * a.z + aCrossB.z;
    w = w1 * w2 - (a.x * b.x + a.y * b.y + a.z * b.z);
}
