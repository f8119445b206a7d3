// Replays re-run whole shows from their input bytes, so the maths must give the same bits whatever the compiler
// and the optimisation level. This test runs a long mixed sequence of every maths operation and hashes every
// result bit; it is built at -O0 and at -O2 (and with clang by scripts/tests.d/maths-clang.sh).
#include "Matrix.h"
#include "QuatRotation.h"
#include "StdMath.h"
#include "Vector.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// This binary leaves out the assertion handler's message box: a failed check reports and ends the run.
void Assert_Fail(const char* condition, const char* message, const char* file, int line)
{
    std::fprintf(stderr, "Failed Condition: (%s)\n%s\nFile: %s\nLine: %d\n", condition, message, file, line);
    std::fflush(stderr);
    _exit(1);
}

namespace
{
// FNV-1a over the bytes of every result, low byte first.
struct Hash
{
    uint64_t value = 14695981039346656037ull;

    void Bits(uint32_t bits)
    {
        for (int k = 0; k < 4; k++)
        {
            value ^= (bits >> (8 * k)) & 0xFF;
            value *= 1099511628211ull;
        }
    }
    void Float(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        Bits(bits);
    }
    void Vec(const Vector& v)
    {
        Float(v.x);
        Float(v.y);
        Float(v.z);
        Float(v.w);
    }
    void Quat(const QuatRotation& q)
    {
        Float(q.x);
        Float(q.y);
        Float(q.z);
        Float(q.w);
    }
    void Mat(const Matrix& m)
    {
        for (const auto& row : m.m)
            for (float f : row)
                Float(f);
    }
};

Vector RandomVector(uint32* pSeed, float range, float w)
{
    Vector v;
    v.x = Randomf(pSeed, -range, range);
    v.y = Randomf(pSeed, -range, range);
    v.z = Randomf(pSeed, -range, range);
    v.w = w;
    return v;
}

uint64_t RunMixedSequence(int steps)
{
    Hash hash;
    uint32 seed = 12345;
    Matrix carried;
    QuatRotation turn = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int step = 0; step < steps; step++)
    {
        // Chains of 16 steps keep the carried products in range.
        if (step % 16 == 0)
        {
            carried.SetIdentity();
            turn = {0.0f, 0.0f, 0.0f, 1.0f};
        }
        hash.Bits((uint32_t)Random(&seed, -1000, 1000));
        hash.Bits((uint32_t)RandomBits(&seed));
        const float angle = Randomf(&seed, -20.0f, 20.0f);
        const float other = Randomf(&seed, -20.0f, 20.0f);
        hash.Float(angle);
        hash.Float(FastSin(angle));
        hash.Float(FastCos(angle));
        hash.Float(AngleWrap(angle));
        hash.Float(AngleDifference(angle, other));

        Vector a = RandomVector(&seed, 10.0f, 1.0f);
        Vector b = RandomVector(&seed, 10.0f, 0.0f);
        Vector c = {0.0f, 0.0f, 0.0f, 0.0f};
        c.Cross(&a, &b);
        hash.Vec(c);
        b.Cross(&c, &b);
        hash.Vec(b);
        const float length = c.Normalise(&c);
        hash.Float(length);
        hash.Vec(c);
        hash.Float(a.Magnitude());
        const float fraction = Randomf(&seed, 0.0f, 1.0f);
        Vector between = a;
        between.InterpolateLinear(&a, &c, fraction);
        hash.Vec(between);

        const Vector angles = {angle, other, angle * 0.5f, 0.0f};
        Matrix m;
        m.SetIdentity();
        m.SetRotationPYR(&angles);
        m.SetTranslation(&a);
        hash.Mat(m);
        carried.Multiply4x4(&carried, &m);
        hash.Mat(carried);
        Matrix inverse = m;
        inverse.InverseSimple(&inverse);
        hash.Mat(inverse);
        Matrix full = carried;
        full.Inverse(&full);
        hash.Mat(full);

        Matrix work;
        work.Multiply4x3(&m, &inverse);
        hash.Mat(work);
        work.Multiply3x3(&work, &carried);
        hash.Mat(work);
        work.Transpose(&work);
        hash.Mat(work);
        work.Transpose3x3(&work);
        hash.Mat(work);
        work.Scale(&work, Randomf(&seed, 0.5f, 2.0f));
        hash.Mat(work);
        work.Scale(&work, &c);
        hash.Mat(work);
        work.Translate(&work, &a);
        hash.Mat(work);
        work.RotateYaw(&work, other);
        hash.Mat(work);
        work.RotatePYR(&work, &angles);
        hash.Mat(work);
        work.SetRotationPitch(angle);
        hash.Mat(work);
        work.SetRotationYaw(other);
        hash.Mat(work);
        work.SetRotationRoll(fraction);
        hash.Mat(work);

        Vector p;
        p.ApplyMatrix(&b, &carried);
        hash.Vec(p);
        p.ApplyRotMatrix(&p, &m);
        hash.Vec(p);
        Vector axis = {0.0f, 1.0f, 0.0f, 0.0f};
        axis.Normalise(&a);
        QuatRotation q;
        q.ConvertNormal(&axis, angle);
        hash.Quat(q);
        turn.Multiply(&turn, &q);
        hash.Quat(turn);
        Vector turned = {0.0f, 0.0f, 0.0f, 0.0f};
        turned.ApplyQuaternion(&b, &turn);
        hash.Vec(turned);
        Vector colour;
        colour.CClamp(&p, -1.0f, 1.0f);
        hash.Vec(colour);
    }
    return hash.value;
}
} // namespace

// The pinned hash is also what tests/Determinism/maths_model.py, a float32 model of the same sequence written
// apart from this code, computes.
TEST(MathsDeterminism, HundredThousandStepsMatchThePinnedHash)
{
    uint64_t hash = RunMixedSequence(100000);
    std::printf("maths hash of 100,000 steps: 0x%016" PRIx64 "\n", hash);
    EXPECT_EQ(0x7e0751dc3f69d36bull, hash);
}
