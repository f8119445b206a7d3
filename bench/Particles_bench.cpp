// The particle systems' cost per frame with the game's 100,000 particles all alive (in full chunks: 49 systems of
// 2,040 and one of 40, every chunk of the pool in use): one
// update step of the manager, and one draw of every system through the shared vertex buffer, on the null device
// (the engine's own part: culling and building the quads) and on the OpenGL device at 640 x 480 under a display
// (Xvfb in CI; llvmpipe with 4 threads unless LP_NUM_THREADS says otherwise). Times are wall-clock; "frame%" is
// the share of a 16.7 ms frame. A process that started a null device has no OpenGL after it: run the OpenGL draw
// on its own (--benchmark_filter=Particles_Draw100000/).
#include "DebugOptions.h"
#include "Image.h"
#include "Material.h"
#include "ParticleSystemManager.h"
#include "RenderTestEnv.h"
#include "StdMath.h"
#include "System.h"
#include "View.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const double FRAME_MS = 1000.0 / 60.0;
const int32 SYSTEMS = 50;
const int32 PARTICLES = 100000;
const int32 PARTICLES_PER_SYSTEM = 85 * PARTICLES_PER_CHUNK;

// The game's manager filled: systems spread over a 20 x 15 field 30 in front of the camera, each a cloud of
// particles with their own speeds, so the update moves them all and the draw turns them all.
struct ParticleBench
{
    RenderTestEnv env;
    Material* pMaterial = nullptr;
    StandardParticleType type;
    std::vector<Vector> positions;
    bool bStarted = false;

    bool Start(bool bPictures)
    {
        setenv("LP_NUM_THREADS", "4", 0);
        if (!env.Start(bPictures))
            return false;
        RenderTest_AsTheGameRuns();
        DebugOptions_Init();
        Image image;
        image.Init(4, 4, NULL);
        std::memset(image.pImageData, 0xFF, 64);
        pMaterial = Material::Create("bench", &image);
        image.Deinit();
        pMaterial->blend = MATERIAL_BLEND_ADDITIVE;
        pMaterial->flags |= MATERIAL_FLAG_NO_Z_WRITE;
        type.Init("bench", pMaterial, 1000.0f, 0.05f, 0.05f, 1);
        type.flags = PARTICLE_TYPE_ALWAYS_ACTIVE | PARTICLE_TYPE_NEVER_EXPIRE;
        type.drag = 1.0f;
        gParticleSystemManager.Init(SYSTEMS, PARTICLES);
        const Vector box[2] = {{-2.0f, -2.0f, -2.0f, 0.0f}, {4.0f, 4.0f, 4.0f, 0.0f}};
        positions.resize(SYSTEMS);
        uint32 seed = 12345;
        int32 left = PARTICLES;
        for (int32 s = 0; s < SYSTEMS; s++)
        {
            positions[(size_t)s] = {(float)(s % 10) * 2.0f - 9.0f, (float)(s / 10) * 3.0f - 6.0f, 30.0f, 0.0f};
            ParticleSystem* pSystem = ParticleSystem::Create(&type, &positions[(size_t)s], box, 1.0f, 1, NULL);
            const int32 count = left < PARTICLES_PER_SYSTEM ? left : PARTICLES_PER_SYSTEM;
            left -= count;
            for (int32 i = 0; i < count; i++)
            {
                Particle* p = pSystem->CreateParticle();
                p->x += Randomf(&seed, -1.0f, 1.0f);
                p->y += Randomf(&seed, -1.0f, 1.0f);
                p->vx = Randomf(&seed, -0.01f, 0.01f);
                p->vy = Randomf(&seed, -0.01f, 0.01f);
                p->rotationSpeed = Randomf(&seed, -1.0f, 1.0f);
                p->alpha = 0.1f;
            }
        }
        const Vector eye = {0, 0, 0, 0}, target = {0, 0, 1, 0};
        pDefaultView->SetLookAt(&eye, &target);
        bStarted = true;
        return true;
    }
    ~ParticleBench()
    {
        if (!bStarted)
            return;
        gParticleSystemManager.Deinit();
        pMaterial->Destroy();
        DebugOptions_Deinit();
    }
};

void Report(benchmark::State& state, std::chrono::steady_clock::time_point start)
{
    const double totalMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["frame%"] = benchmark::Counter(totalMs / FRAME_MS * 100.0, benchmark::Counter::kAvgIterations);
}

void DrawFrames(benchmark::State& state, bool bPictures)
{
    ParticleBench bench;
    if (!bench.Start(bPictures))
    {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        pd3dDevice->BeginScene();
        View_Clear(0, 0, 32, 255);
        pDefaultView->Use();
        gParticleSystemManager.Draw();
        RenderTest_EndFrame();
    }
    Report(state, start);
    state.counters["particles"] = (double)gParticleSystemManager.stats.nmbrOfParticles;
}
} // namespace

static void BM_Particles_Update100000(benchmark::State& state)
{
    ParticleBench bench;
    if (!bench.Start(false))
    {
        state.SkipWithError("no device");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        gParticleSystemManager.Update();
    Report(state, start);
}
BENCHMARK(BM_Particles_Update100000)->Unit(benchmark::kMillisecond);

static void BM_Particles_Draw100000NullDevice(benchmark::State& state)
{
    DrawFrames(state, false);
}
BENCHMARK(BM_Particles_Draw100000NullDevice)->Unit(benchmark::kMillisecond);

static void BM_Particles_Draw100000(benchmark::State& state)
{
    DrawFrames(state, true);
}
BENCHMARK(BM_Particles_Draw100000)->UseRealTime()->Unit(benchmark::kMillisecond);
