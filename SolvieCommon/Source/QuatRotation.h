// Rotation quaternions x, y, z, w (vector part first, scalar last), the form animation keys carry.
#pragma once

#include <cstddef>

struct Vector;

struct QuatRotation
{
    float x, y, z, w;

    // From a unit axis and an angle: xyz = axis x sin(angle / 2), w = cos(angle / 2).
    void ConvertNormal(const Vector* pNormal, float angle);
    // The Hamilton product q1 q2. The destination may be either source.
    void Multiply(const QuatRotation* pQuaternion1, const QuatRotation* pQuaternion2);
};

static_assert(sizeof(QuatRotation) == 16 && offsetof(QuatRotation, w) == 12, "QuatRotation is x, y, z, then w");
