// Collision queries per second on a rink-sized world: the sample level's barrier (a 30 x 60 oval of ice inside its
// boards, 528 triangles in 64 x 64 cells), queried as the game does: the skater's sphere (radius 1 at 1.1 above the
// ice, ignoring mask 2, one result), a ray down onto the ice, the skater's short look-ahead rays at 0.25 above it,
// and the camera's ray across the rink. Each iteration queries 1,024 points spread over the ice; "frame%" is the
// share of a 16.7 ms frame one query takes, and "step_frame%" that of an update step's load (one sphere, ten
// look-ahead rays and the camera's ray).
#include "Collision.h"
#include "DebugOptions.h"
#include "GameDataWriter.h"
#include "MdlWriter.h"
#include "Model.h"
#include "RenderTestEnv.h"
#include "SampleModels.h"
#include "StdMath.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

namespace
{
const double FRAME_US = 1000000.0 / 60.0;
const int32 POINTS = 1024;

struct CollisionBench
{
    RenderTestEnv env;
    Model* pBarrier = nullptr;
    std::vector<Vector> points; // on the ice, out to the boards

    bool Start()
    {
        const GameDataWriterLevel level = GameDataWriter_SampleLevel(0);
        env.Write("models/" + level.filenameBarrier + ".mdl", MdlWriter_Write(SampleModels_Barrier(0)));
        if (!env.Start(false))
            return false;
        DebugOptions_Init();
        Model_InitModule();
        pBarrier = Model::Create(level.filenameBarrier.c_str(), NULL);
        Collision_InitFromModel(level.collisionTableSize, pBarrier, 16, 16);
        Collision_AddStaticModel(pBarrier, NULL, -1);
        uint32 seed = 12345;
        for (int32 i = 0; i < POINTS; i++)
        {
            const float angle = Randomf(&seed, 0.0f, 6.2831855f);
            const float r = std::sqrt(Randomf(&seed, 0.0f, 1.0f)) * 15.2f;
            points.push_back({r * std::cos(angle), 0.0f, 2.0f * r * std::sin(angle), 0.0f});
        }
        return true;
    }
    ~CollisionBench()
    {
        if (!pBarrier)
            return;
        Collision_Deinit();
        pBarrier->Destroy();
        Model_DeinitModule();
        DebugOptions_Deinit();
    }
};

int32 Sphere(const Vector& p)
{
    const Vector centre = {p.x, 1.1f, p.z, 0.0f};
    CollisionResult result;
    return Collision_SphereCollide(&centre, 1.0f, &result, 2, 1);
}

bool RayDown(const Vector& p)
{
    const Vector start = {p.x, 5.0f, p.z, 0.0f}, end = {p.x, -5.0f, p.z, 0.0f};
    CollisionResult result;
    return Collision_RayCollide(&start, &end, &result, COLLISION_RAY_STATIC, 0);
}

bool RayLookAhead(const Vector& p)
{
    const Vector start = {p.x, 0.25f, p.z, 0.0f}, end = {p.x + 0.08f, 0.25f, p.z + 0.08f, 0.0f};
    CollisionResult result;
    return Collision_RayCollide(&start, &end, &result, COLLISION_RAY_STATIC, 0);
}

bool RayCamera(const Vector& p)
{
    const Vector start = {-p.x * 0.5f, 1.0f, -p.z * 0.5f, 0.0f}, end = {p.x, 1.0f, p.z, 0.0f};
    CollisionResult result;
    return Collision_RayCollide(&start, &end, &result, COLLISION_RAY_STATIC, 0);
}

template <typename F> void Queries(benchmark::State& state, F query, int32 queriesPerPoint)
{
    CollisionBench bench;
    if (!bench.Start())
    {
        state.SkipWithError("no device");
        return;
    }
    int64 hits = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        for (const Vector& p : bench.points)
            hits += query(p);
        // The frame's rays are forgotten after its draw.
        Collision_DrawDebugRays();
    }
    const double totalUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    const double perQuery = totalUs / ((double)state.iterations() * POINTS * queriesPerPoint);
    state.SetItemsProcessed(state.iterations() * POINTS * queriesPerPoint);
    state.counters["us_per_query"] = perQuery;
    state.counters["frame%"] = perQuery / FRAME_US * 100.0;
    state.counters["hit%"] = 100.0 * (double)hits / ((double)state.iterations() * POINTS);
}
} // namespace

static void BM_Collision_Sphere(benchmark::State& state)
{
    Queries(state, Sphere, 1);
}
BENCHMARK(BM_Collision_Sphere);

static void BM_Collision_RayDown(benchmark::State& state)
{
    Queries(state, RayDown, 1);
}
BENCHMARK(BM_Collision_RayDown);

static void BM_Collision_RayLookAhead(benchmark::State& state)
{
    Queries(state, RayLookAhead, 1);
}
BENCHMARK(BM_Collision_RayLookAhead);

static void BM_Collision_RayCamera(benchmark::State& state)
{
    Queries(state, RayCamera, 1);
}
BENCHMARK(BM_Collision_RayCamera);

static void BM_Collision_UpdateStep(benchmark::State& state)
{
    // One update step's queries at a point: the sphere, ten look-ahead rays, the camera's ray.
    Queries(
        state,
        [](const Vector& p)
        {
            int32 hits = Sphere(p);
            for (int32 i = 0; i < 10; i++)
                hits += RayLookAhead(p);
            return hits + (RayCamera(p) ? 1 : 0);
        },
        12);
    state.counters["step_frame%"] = (double)state.counters["frame%"] * 12.0;
}
BENCHMARK(BM_Collision_UpdateStep);
