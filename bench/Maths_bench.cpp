// The maths runs per model node, per particle and per collision test: the table sine and the products that
// dominate a frame.
#include "Matrix.h"
#include "QuatRotation.h"
#include "StdMath.h"
#include "Vector.h"

#include <benchmark/benchmark.h>

// Times four maths calls, one per iteration. Inputs change as the loops run: the sine's angle and
// the rotation's y advance by 0.001 a pass, while the matrix product and the turned vector are fed
// back as the next input. Each result goes through DoNotOptimize, which keeps the compiler from
// dropping the work.
static void BM_FastSin(benchmark::State& state)
{
    float angle = -20.0f;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(FastSin(angle));
        angle += 0.001f;
        if (angle > 20.0f)
            angle = -20.0f;
    }
}
BENCHMARK(BM_FastSin);

static void BM_MatrixMultiply4x4(benchmark::State& state)
{
    const Vector angles = {0.4f, -1.1f, 2.3f, 0.0f};
    Matrix a, b;
    a.SetIdentity();
    a.SetRotationPYR(&angles);
    b = a;
    for (auto _ : state)
    {
        // b is both output and operand, so each product builds on the one before.
        b.Multiply4x4(&b, &a);
        benchmark::DoNotOptimize(b);
    }
}
BENCHMARK(BM_MatrixMultiply4x4);

static void BM_SetRotationPYR(benchmark::State& state)
{
    Vector angles = {0.4f, -1.1f, 2.3f, 0.0f};
    Matrix m;
    m.SetIdentity();
    for (auto _ : state)
    {
        m.SetRotationPYR(&angles);
        angles.y += 0.001f;
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_SetRotationPYR);

static void BM_VectorApplyQuaternion(benchmark::State& state)
{
    // The axis has unit length: 1/9 + 4/9 + 4/9 = 1.
    const Vector axis = {0.33333334f, 0.6666667f, -0.6666667f, 0.0f};
    QuatRotation q;
    q.ConvertNormal(&axis, 0.9f);
    Vector v = {0.3f, -1.7f, 2.9f, 0.0f};
    for (auto _ : state)
    {
        v.ApplyQuaternion(&v, &q);
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_VectorApplyQuaternion);
