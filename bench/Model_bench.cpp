// Model drawing: a scene of 30 skinned skaters and 100 rigid props at 640 x 480 on llvmpipe (4 threads unless
// LP_NUM_THREADS says otherwise), under a display (Xvfb in CI), as frames a second and as a share of the 16.7 ms
// frame; and the CPU cost of one model draw on the null device (no pixels). The engine's modules are started as the
// game starts them, on the sample models.
#include "Animation.h"
#include "DebugOptions.h"
#include "Model.h"
#include "RenderTestEnv.h"
#include "SampleModels.h"
#include "System.h"
#include "View.h"

#include "../SolvieCommon/PC/StandIns.h"

#include <D3D8Test.h>
#include <Win32Test.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace
{
const double FRAME_MS = 1000.0 / 60.0;
const int SKATERS = 30;
const int PROPS = 100;

// The engine's rendering, model and animation modules on a window of their own, over a scratch copy of the sample
// data.
class ModelWorld
{
  public:
    bool Start(bool bPictures)
    {
        setenv("LP_NUM_THREADS", "4", 0);
        env.WriteSampleData();
        if (!env.Start(bPictures))
            return false;
        D3D8Test_KeepLog(false);
        DebugOptions_Init();
        Model_InitModule();
        Animation_Init();
        return true;
    }

    void Stop()
    {
        for (Model* pModel : models)
            pModel->Destroy();
        models.clear();
        if (!env.Started())
            return;
        Model_DeinitModule();
        Animation_Deinit();
        DebugOptions_Deinit();
        env.Stop();
    }

    // Skaters in rows on the ice, each in a frame of her animation of her own, and props around them; the camera
    // looks at them all.
    void MakeScene()
    {
        for (int i = 0; i < SKATERS; i++)
        {
            Model* pSkater = Model::Create(SampleModels_SkaterName(i % 3), "act_01_solvie");
            // One accessory shown, as a costume has.
            for (int32 a = 1; a < 6; a++)
                pSkater->EnableSubObject(pSkater->GetSubObjectIndex(SAMPLE_SKATER_ACCESSORIES[a]), false);
            const Vector at = {(float)(i % 6) * 2.0f - 5.0f, 0.0f, (float)(i / 6) * 2.0f, 0.0f};
            pSkater->SetPosition(&at);
            pSkater->pAnimation->Tween((float)((i * 37) % pSkater->pAnimation->GetNmbrOfFrames()), 1.0f);
            models.push_back(pSkater);
        }
        for (int i = 0; i < PROPS; i++)
        {
            Model* pProp = Model::Create(SampleModels_PropName(i % 40).c_str(), NULL);
            const Vector at = {(float)(i % 10) * 2.5f - 11.0f, 0.0f, 12.0f + (float)(i / 10) * 2.5f, 0.0f};
            pProp->SetPosition(&at);
            models.push_back(pProp);
        }
        const Vector eye = {0.0f, 6.0f, -12.0f, 0.0f}, target = {0.0f, 0.0f, 10.0f, 0.0f};
        pDefaultView->SetLookAt(&eye, &target);
        pDefaultView->SetProjection(1.2f, 0.5f, 200.0f);
        pDefaultView->Use();
    }

    void DrawScene()
    {
        for (Model* pModel : models)
            pModel->Draw(NULL);
    }

    std::vector<Model*> models;

  private:
    RenderTestEnv env;
};

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

static void BM_Model_SceneFrame(benchmark::State& state)
{
    if (!Win32Test_HaveDisplay())
    {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    ModelWorld world;
    if (!world.Start(true))
    {
        state.SkipWithError("no device");
        return;
    }
    world.MakeScene();
    // The first frame compiles the programs' GL side and uploads the buffers; it is not the figure.
    for (int warm = 0; warm < 2; warm++)
    {
        View_Clear(0, 0, 0, 255);
        pd3dDevice->BeginScene();
        world.DrawScene();
        pd3dDevice->EndScene();
        pd3dDevice->Present(NULL, NULL, NULL, NULL);
    }
    // For a person to look at (SOLVIE_PICTURE_DIR names the folder).
    RenderTest_SavePicture("model_scene");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        View_Clear(30, 40, 60, 255);
        pd3dDevice->BeginScene();
        world.DrawScene();
        pd3dDevice->EndScene();
        pd3dDevice->Present(NULL, NULL, NULL, NULL);
    }
    const double ms = MsSince(start) / (double)state.iterations();
    state.counters["fps"] = 1000.0 / ms;
    state.counters["frame%"] = ms / FRAME_MS * 100.0;
    world.Stop();
}
BENCHMARK(BM_Model_SceneFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// Arg: 0 a skinned skater (the animated path), 1 a rigid prop (one matrix, box-tested, by material).
static void BM_Model_DrawCpu(benchmark::State& state)
{
    ModelWorld world;
    if (!world.Start(false))
    {
        state.SkipWithError("no device");
        return;
    }
    world.MakeScene();
    Model* pModel = world.models[state.range(0) == 0 ? 0 : SKATERS];
    pd3dDevice->BeginScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(pModel->Draw(NULL));
    pd3dDevice->EndScene();
    world.Stop();
}
BENCHMARK(BM_Model_DrawCpu)->ArgName("prop")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
