// The sample skater's animation: one show step of the skater (the script advanced, both models posed and every
// node matrix built), as a share of the 16.7 ms frame, and the load of the template.
#include "Animation.h"
#include "SampleData.h"
#include "ScratchFolder.h"
#include "SkaterAnimation.h"
#include "SkaterSkeleton.h"
#include "VNAnimScript.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace
{
class SkaterBench
{
  public:
    SkaterBench()
    {
        for (const SampleDataStep& step : SampleData_Steps())
        {
            if (std::string(step.name) == SKATER_ANIMATION_NAME ".anm")
                step.write(folder.Dir());
        }
        folder.Start();
        Animation_Init();
        VNAnimScript_InitModule();
        for (auto& model : matrices)
            for (Matrix& m : model)
                m.SetIdentity();
    }
    ~SkaterBench()
    {
        VNAnimScript_DeinitModule();
        Animation_Deinit();
    }
    ScratchFolder folder;
    Matrix matrices[2][SKATER_SKELETON_NODES + 1];
};

// The time of one iteration as a share of one frame at 60 frames a second.
double FrameShare(std::chrono::steady_clock::duration elapsed, int64_t iterations)
{
    double seconds = std::chrono::duration<double>(elapsed).count();
    return iterations > 0 ? seconds / (double)iterations * 60.0 : 0.0;
}
} // namespace

static void BM_SkaterShowStep(benchmark::State& state)
{
    SkaterBench bench;
    VNAnimScript script;
    script.Init("Act_01_Solvie");
    Animation* pModel = Animation::Create("act_01_solvie", bench.matrices[0]);
    Animation* pReflection = Animation::Create("act_01_solvie", bench.matrices[1]);
    const char* moves[] = {"skate", "triple_axel", "sit_spin", "turn_left"};
    int32 step = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        // A new move blended in every 120 steps, as the states do.
        if (step % 120 == 0)
            script.TweenAnim(script.GetAnim(moves[(step / 120) % 4]), 30);
        step++;
        script.Advance();
        script.ApplyToAnimation(pModel);
        script.ApplyToAnimation(pReflection);
        for (int32 n = 0; script.GetEvent(n); n++)
            ;
        pModel->ComputeMatrices();
        pReflection->ComputeMatrices();
        benchmark::DoNotOptimize(bench.matrices[1][SKATER_SKELETON_NODES].m[3][1]);
    }
    state.counters["frame_share"] = FrameShare(std::chrono::steady_clock::now() - start, state.iterations());
    pReflection->Destroy();
    pModel->Destroy();
    script.Destroy();
}
BENCHMARK(BM_SkaterShowStep)->Unit(benchmark::kMicrosecond);

static void BM_SkaterTemplateLoad(benchmark::State& state)
{
    SkaterBench bench;
    for (auto _ : state)
    {
        Animation* pAnimation = Animation::Create("act_01_solvie", bench.matrices[0]);
        benchmark::DoNotOptimize(pAnimation);
        pAnimation->Destroy();
    }
}
BENCHMARK(BM_SkaterTemplateLoad)->Unit(benchmark::kMicrosecond);
