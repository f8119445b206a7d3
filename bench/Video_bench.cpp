// Movie playback at 640 x 480 (a lossless clip of flat blocks, 25 frames a second, with its tone): decoding a frame
// and copying it out of the movie library, and the video module's whole draw into the locked back buffer of the
// GL device (under a display; Xvfb in CI), at 32 and at 16 bits. Times are wall-clock per frame; "movie%" is the
// share of the movie frame's display time (40 ms), "frame%" the share of a 16.7 ms frame.
#include "PlatformWindow.h"

#include "MovieWriter.h"
#include "ScratchFolder.h"
#include "System.h"
#include "Video.h"

#include <BinkTest.h>
#include <D3D8Test.h>
#include <Win32Test.h>
#include <bink.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace
{
const double FRAME_MS = 1000.0 / 60.0;

MovieClip BenchClip()
{
    MovieClip clip;
    clip.width = 640;
    clip.height = 480;
    clip.nmbrOfFrames = 50;
    return clip;
}

void ReportShares(benchmark::State& state, double totalMs, const MovieClip& clip)
{
    const double movieFrameMs = 1000.0 / clip.frameRate;
    state.counters["movie%"] = benchmark::Counter(totalMs / movieFrameMs * 100.0, benchmark::Counter::kAvgIterations);
    state.counters["frame%"] = benchmark::Counter(totalMs / FRAME_MS * 100.0, benchmark::Counter::kAvgIterations);
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_Video_DecodeAndCopy(benchmark::State& state)
{
    ScratchFolder scratch;
    const MovieClip clip = BenchClip();
    scratch.Write("clip.bik", MovieWriter_Clip(clip));
    HBINK bink = BinkOpen("clip.bik", 0);
    if (!bink)
    {
        state.SkipWithError("the clip does not open");
        return;
    }
    std::vector<uint8_t> buffer((size_t)clip.width * clip.height * 4);
    double totalMs = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        BinkDoFrame(bink);
        BinkCopyToBuffer(bink, buffer.data(), clip.width * 4, clip.height, 0, 0, BINKCOPY_X8R8G8B8 | BINKCOPY_ALL);
        BinkNextFrame(bink);
        benchmark::DoNotOptimize(buffer.data());
        totalMs += MsSince(start);
    }
    ReportShares(state, totalMs, clip);
    BinkClose(bink);
}
BENCHMARK(BM_Video_DecodeAndCopy)->UseRealTime()->Unit(benchmark::kMillisecond);

// Video_Draw into the window's own back buffer, as the introduction draws the movie; the clock is the test clock
// stepped far each read, so that no frame waits.
void BM_Video_Draw(benchmark::State& state)
{
    if (!Win32Test_HaveDisplay())
    {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    ScratchFolder scratch;
    const MovieClip clip = BenchClip();
    scratch.Write("clip.bik", MovieWriter_Clip(clip));
    setenv("LP_NUM_THREADS", "4", 0);
    HWND hWnd = PlatformTest_CreateWindow(WS_POPUP | WS_VISIBLE);
    IDirect3D8* pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = PlatformTest_WindowedParameters(hWnd);
    pp.BackBufferFormat = state.range(0) == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8;
    if (!pD3D ||
        pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pd3dDevice) != D3D_OK)
    {
        state.SkipWithError("no device");
        return;
    }
    Win32Test_UseTestClock(true);
    Win32Test_SetClockStepPerRead(1000);
    Video* pVideo = Video_Create("clip.bik");
    double totalMs = 0.0, firstMs = -1.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        pd3dDevice->BeginScene();
        Video_Draw(pVideo, 0);
        pd3dDevice->EndScene();
        const double ms = MsSince(start);
        totalMs += ms;
        if (firstMs < 0.0)
            firstMs = ms;
        pd3dDevice->Present(NULL, NULL, NULL, NULL);
    }
    ReportShares(state, totalMs, clip);
    state.counters["first_ms"] = firstMs;
    Video_Destroy(pVideo);
    pd3dDevice->Release();
    pd3dDevice = NULL;
    pD3D->Release();
    Win32Test_Reset();
}
BENCHMARK(BM_Video_Draw)->Arg(32)->Arg(16)->UseRealTime()->Unit(benchmark::kMillisecond);
} // namespace
