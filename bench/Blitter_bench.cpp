// The blitter's cost per draw, as the front-end screens draw their pictures: one textured quad a call through
// the current material, on the OpenGL device under a display (Xvfb in CI; llvmpipe with 4 threads unless
// LP_NUM_THREADS says otherwise), and the engine's own part on the null device. Times are wall-clock; "frame%"
// is the share of a 16.7 ms frame, "us_per_draw" the frame's time over its draws.
#include "Blitter.h"
#include "Image.h"
#include "Material.h"
#include "RenderTestEnv.h"
#include "System.h"
#include "View.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace
{
const double FRAME_MS = 1000.0 / 60.0;

Material* BenchMaterial(const char* pName, uint32 rgba)
{
    Image image;
    image.Init(4, 4, NULL);
    for (int i = 0; i < 16; i++)
        std::memcpy(image.pImageData + i * 4, &rgba, 4);
    Material* pMat = Material::Create(pName, &image);
    image.Deinit();
    return pMat;
}

// One frame: clear, nmbrOfDraws image quads (through two materials in turn when asked), present, and the shared
// buffer discarded as the frame loop does.
void Frame(Material* pFirst, Material* pSecond, int nmbrOfDraws)
{
    pd3dDevice->BeginScene();
    View_Clear(32, 48, 64, 255);
    for (int i = 0; i < nmbrOfDraws; i++)
    {
        ((i & 1) ? pSecond : pFirst)->Use(0);
        const float x = (float)(i * 7 % 600), y = (float)(i * 13 % 440);
        Blitter_Image quad = {x, y, x + 24, y + 24, 0.0f, 0, 0, 1, 1, {1, 1, 1, 0.75f}};
        quad.Draw(1);
    }
    Material_ResetCurrent(-1);
    RenderTest_EndFrame();
}

// range(0): draws a frame; range(1): 1 to draw through one material, 2 to change material every draw.
void BlitterFrames(benchmark::State& state, bool bPictures)
{
    setenv("LP_NUM_THREADS", "4", 0);
    RenderTestEnv env;
    if (!env.Start(bPictures))
    {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    RenderTest_AsTheGameRuns();
    Material* pFirst = BenchMaterial("first", 0xFF80C0FFu);
    Material* pSecond = state.range(1) == 2 ? BenchMaterial("second", 0xFFFFC080u) : pFirst;
    const int nmbrOfDraws = (int)state.range(0);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        Frame(pFirst, pSecond, nmbrOfDraws);
    const double totalMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.counters["frame%"] = benchmark::Counter(totalMs / FRAME_MS * 100.0, benchmark::Counter::kAvgIterations);
    state.counters["us_per_draw"] =
        benchmark::Counter(totalMs * 1000.0 / nmbrOfDraws, benchmark::Counter::kAvgIterations);
    if (pSecond != pFirst)
        pSecond->Destroy();
    pFirst->Destroy();
}
} // namespace

static void BM_Blitter_ImageFrame(benchmark::State& state)
{
    BlitterFrames(state, true);
}
BENCHMARK(BM_Blitter_ImageFrame)
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({1000, 2})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

static void BM_Blitter_ImageFrameNullDevice(benchmark::State& state)
{
    BlitterFrames(state, false);
}
BENCHMARK(BM_Blitter_ImageFrameNullDevice)->Args({1000, 1})->Args({1000, 2})->Unit(benchmark::kMillisecond);
