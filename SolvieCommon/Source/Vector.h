// Vectors: three floats and a fourth (w) where a vector sits beside matrices or holds a colour r, g, b, a.
// Every operation writes this vector from its arguments, and reads all its sources first, so the destination
// may be one of them.
#pragma once

#include <cstddef>

struct Matrix;
struct QuatRotation;

struct Vector
{
    float x, y, z, w;

    // sqrt(x^2 + y^2 + z^2).
    float Magnitude() const;
    // xyz = pVector / its length; returns the length. A squared length of 1e-6 or less writes nothing and
    // returns 0. w is never written.
    float Normalise(const Vector* pVector);
    // xyz = pVector2 x pVector1: the callers are written against this operand order.
    void Cross(const Vector* pVector1, const Vector* pVector2);
    // xyz = (to - from) x fraction + from, fraction in [0, 1].
    void InterpolateLinear(const Vector* pFrom, const Vector* pTo, float fraction);
    // xyz = pVector turned by the quaternion (q p q*).
    void ApplyQuaternion(const Vector* pVector, const QuatRotation* pQuaternion);
    // xyzw = (x, y, z, 1) x M.
    void ApplyMatrix(const Vector* pVector, const Matrix* pMatrix);
    // xyz = (x, y, z) x the upper 3 x 3 of M.
    void ApplyRotMatrix(const Vector* pVector, const Matrix* pMatrix);
    // xyzw = the four components of pColour clamped to [min, max].
    void CClamp(const Vector* pColour, float min, float max);
};

// Files and the device read vectors as they stand.
static_assert(sizeof(Vector) == 16 && offsetof(Vector, w) == 12, "Vector is four floats");
