// The Direct3D 8 stand-in on llvmpipe (4 threads unless LP_NUM_THREADS says otherwise), under a display (Xvfb in
// CI): start-up to the first shown frame, the frame's fixed cost (Clear + Present at 640 x 480), and the blitter's
// many small draws with and without state calls between them. Times are wall-clock, since llvmpipe draws on threads
// of its own; "frame%" is the share of a 16.7 ms frame.
#include "PlatformWindow.h"

#include <D3D8Test.h>
#include <Win32Test.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace
{
const double FRAME_MS = 1000.0 / 60.0;
const DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
const int BUFFER_VERTICES = 2048;

struct Vertex
{
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};

struct Device;
void Draws(Device& d, int nmbrOfDraws, bool bSetShader, bool bChangeBlend);

// A 640 x 480 window with the engine's windowed device and its shared dynamic buffer.
struct Device
{
    HWND hWnd = NULL;
    IDirect3D8* pD3D = NULL;
    IDirect3DDevice8* pDevice = NULL;
    IDirect3DVertexBuffer8* pBuffer = NULL;

    bool Create()
    {
        setenv("LP_NUM_THREADS", "4", 0);
        hWnd = PlatformTest_CreateWindow(WS_POPUP | WS_VISIBLE);
        pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        if (!hWnd || !pD3D)
            return false;
        D3DPRESENT_PARAMETERS pp = PlatformTest_WindowedParameters(hWnd);
        if (pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice) != D3D_OK)
            return false;
        return pDevice->CreateVertexBuffer(BUFFER_VERTICES * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, FVF,
                                           D3DPOOL_DEFAULT, &pBuffer) == D3D_OK;
    }
    void Destroy()
    {
        if (pBuffer)
            pBuffer->Release();
        if (pDevice)
            pDevice->Release();
        if (pD3D)
            pD3D->Release();
        Win32Test_Reset();
        *this = Device();
    }
    // One frame as the engine draws it: clear, the draws, present, and the buffer discarded for the next frame.
    void Frame(int nmbrOfDraws = 0, bool bSetShader = false, bool bChangeBlend = false)
    {
        pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        pDevice->BeginScene();
        Draws(*this, nmbrOfDraws, bSetShader, bChangeBlend);
        pDevice->EndScene();
        pDevice->Present(NULL, NULL, NULL, NULL);
        BYTE* pData = NULL;
        pBuffer->Lock(0, 0, &pData, D3DLOCK_DISCARD);
        pBuffer->Unlock();
    }
};

bool HaveDisplay(benchmark::State& state)
{
    if (Win32Test_HaveDisplay())
        return true;
    state.SkipWithError("no display (run under xvfb-run)");
    return false;
}

void ReportFrameShare(benchmark::State& state, double totalMs)
{
    state.counters["frame%"] = benchmark::Counter(totalMs / FRAME_MS * 100.0, benchmark::Counter::kAvgIterations);
}

double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One quad at the buffer's cursor as the blitter appends it: a no-overwrite lock, six vertices, the stream, a draw.
void BlitterQuad(Device& d, int cursor, bool bSetShader)
{
    Vertex* pVertices = NULL;
    d.pBuffer->Lock(cursor * sizeof(Vertex), 6 * sizeof(Vertex), (BYTE**)&pVertices, D3DLOCK_NOOVERWRITE);
    const float x = (float)(cursor % 600), y = (float)(cursor % 440);
    const Vertex quad[6] = {{x, y, 0, 0x80FFFFFF, 0, 0},      {x + 20, y, 0, 0x80FFFFFF, 1, 0},
                            {x, y + 20, 0, 0x80FFFFFF, 0, 1}, {x, y + 20, 0, 0x80FFFFFF, 0, 1},
                            {x + 20, y, 0, 0x80FFFFFF, 1, 0}, {x + 20, y + 20, 0, 0x80FFFFFF, 1, 1}};
    std::memcpy(pVertices, quad, sizeof(quad));
    d.pBuffer->Unlock();
    d.pDevice->SetStreamSource(0, d.pBuffer, sizeof(Vertex));
    if (bSetShader)
        d.pDevice->SetVertexShader(FVF);
    d.pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, cursor, 2);
}

void Draws(Device& d, int nmbrOfDraws, bool bSetShader, bool bChangeBlend)
{
    int cursor = 0;
    for (int i = 0; i < nmbrOfDraws; i++)
    {
        if (cursor + 6 >= BUFFER_VERTICES)
        {
            BYTE* pData = NULL;
            d.pBuffer->Lock(0, 0, &pData, D3DLOCK_DISCARD);
            d.pBuffer->Unlock();
            cursor = 0;
        }
        if (bChangeBlend)
            d.pDevice->SetRenderState(D3DRS_DESTBLEND, (i & 1) ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        BlitterQuad(d, cursor, bSetShader);
        cursor += 6;
    }
}

Device gDevice;

bool SharedDevice(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return false;
    if (!gDevice.pDevice && !gDevice.Create())
    {
        state.SkipWithError("no device");
        return false;
    }
    // A 2D projection of one unit a pixel, and the engine's 2D states.
    D3DMATRIX projection = {};
    projection._11 = 2.0f / 639.0f;
    projection._22 = -2.0f / 479.0f;
    projection._33 = 1.0f;
    projection._41 = -1.0f;
    projection._42 = 1.0f;
    projection._44 = 1.0f;
    IDirect3DDevice8* p = gDevice.pDevice;
    p->SetTransform(D3DTS_PROJECTION, &projection);
    p->SetRenderState(D3DRS_LIGHTING, FALSE);
    p->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    p->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    p->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    p->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    p->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    p->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    p->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    p->SetVertexShader(FVF);
    return true;
}
} // namespace

// First, so that it meets a process in which nothing has made a window or a GL context yet (run it alone with
// --benchmark_filter=StartToFirstFrame for the figure of a fresh start).
static void BM_D3D8_StartToFirstFrame(benchmark::State& state)
{
    if (!HaveDisplay(state))
        return;
    double createMs = 0.0, presentMs = 0.0;
    for (auto _ : state)
    {
        Device d;
        const auto start = std::chrono::steady_clock::now();
        if (!d.Create())
        {
            state.SkipWithError("no device");
            return;
        }
        createMs += MsSince(start);
        const auto presentStart = std::chrono::steady_clock::now();
        d.Frame();
        presentMs += MsSince(presentStart);
        state.SetIterationTime(MsSince(start) / 1000.0);
        d.Destroy();
    }
    state.counters["create_ms"] = benchmark::Counter(createMs, benchmark::Counter::kAvgIterations);
    state.counters["first_frame_ms"] = benchmark::Counter(presentMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_D3D8_StartToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

static void BM_D3D8_ClearPresent(benchmark::State& state)
{
    if (!SharedDevice(state))
        return;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        gDevice.Frame();
    ReportFrameShare(state, MsSince(start));
}
BENCHMARK(BM_D3D8_ClearPresent)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same in full screen: the 640 x 480 picture scaled into the desktop-sized window, as the game runs by default.
static void BM_D3D8_ClearPresentFullScreen(benchmark::State& state)
{
    if (!SharedDevice(state))
        return;
    gDevice.pBuffer->Release();
    gDevice.pBuffer = NULL;
    D3DPRESENT_PARAMETERS full = PlatformTest_WindowedParameters(gDevice.hWnd);
    full.Windowed = FALSE;
    full.SwapEffect = D3DSWAPEFFECT_FLIP;
    full.BackBufferWidth = 640;
    full.BackBufferHeight = 480;
    full.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (gDevice.pDevice->Reset(&full) != D3D_OK ||
        gDevice.pDevice->CreateVertexBuffer(BUFFER_VERTICES * sizeof(Vertex), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                            FVF, D3DPOOL_DEFAULT, &gDevice.pBuffer) != D3D_OK)
    {
        state.SkipWithError("no full-screen device");
        return;
    }
    // The first frame compiles the scaled copy; it is not the figure.
    gDevice.Frame();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        gDevice.Frame();
    ReportFrameShare(state, MsSince(start));
    int desktopWidth = 0, desktopHeight = 0;
    Win32Test_GetWindowSize(gDevice.hWnd, &desktopWidth, &desktopHeight);
    state.counters["desktop_width"] = desktopWidth;
    // The windowed benches after this one start from a fresh device.
    gDevice.Destroy();
}
BENCHMARK(BM_D3D8_ClearPresentFullScreen)->UseRealTime()->Unit(benchmark::kMillisecond);

// Args: draws a frame; whether each draw is preceded by a SetVertexShader of the format already set, as the
// blitter's are; whether a blend factor really changes before each draw. The frame's Clear + Present are in the
// figure too.
static void BM_D3D8_BlitterDraws(benchmark::State& state)
{
    if (!SharedDevice(state))
        return;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        gDevice.Frame((int)state.range(0), state.range(1) != 0, state.range(2) != 0);
    ReportFrameShare(state, MsSince(start));
}
BENCHMARK(BM_D3D8_BlitterDraws)
    ->ArgNames({"draws", "sameShader", "blendChange"})
    ->Args({2000, 0, 0})
    ->Args({2000, 1, 0})
    ->Args({2000, 1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
