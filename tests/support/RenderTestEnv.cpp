/*
 * Sets up a window, a device and the drawing modules inside the test process, and reads back or
 * saves what they drew. Start publishes the window and device through gSystem, DisplaySettings and
 * pd3dDevice; the RenderTest_ functions work on those globals, not on the object, so they need a
 * started environment. Stop takes everything down in the reverse order of Start. The picture path
 * packs pixels into a PNG by hand: rows go into stored deflate blocks, which are then wrapped in
 * length-and-checksum chunks.
 */
#include "RenderTestEnv.h"

#include "DirectLight.h"
#include "Heap.h"
#include "Material.h"
#include "SampleData.h"
#include "Texture.h"
#include "System_local.h"
#include "View.h"

#include "../../SolvieCommon/PC/StandIns.h"

#include "../Platform/PlatformWindow.h"

#include <D3D8Test.h>
#include <Win32Test.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

RenderTestEnv::RenderTestEnv() {}

void RenderTestEnv::WriteSampleData() const
{
    SampleData_WriteAll(scratch.Dir());
}

RenderTestEnv::~RenderTestEnv()
{
    Stop();
}

bool RenderTestEnv::Start(bool bPictures)
{
    if (!bPictures)
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    Win32Test_Reset();
    D3D8Test_Reset();
    // This check comes before the heap, scratch folder and window are started, so returning false
    // leaves bStarted false and Stop has nothing to free.
    if (bPictures && !Win32Test_HaveDisplay())
        return false;
    D3D8Test_UseNullDevice(!bPictures);
    StandIn_ResetAll();
    System_ResetState();
    Heap_Initialise(gVNDefaults.heapSize);
    scratch.Start();

    HWND hWnd = PlatformTest_CreateWindow(WS_POPUP | WS_VISIBLE);
    gSystem.hWnd = hWnd;
    DisplaySettings.hWnd = hWnd;
    IDirect3D8* pDirect3D = Direct3DCreate8(D3D_SDK_VERSION);
    pD3D = pDirect3D;
    D3DPRESENT_PARAMETERS pp = PlatformTest_WindowedParameters(hWnd);
    if (!pDirect3D || FAILED(pDirect3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd,
                                                     D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pd3dDevice)))
    {
        // A missing device aborts instead of returning false, because false tells the caller that
        // there is no display.
        std::fprintf(stderr, "RenderTestEnv: no device\n");
        std::abort();
    }
    gDevice.vertexProcessingMode = 2;
    System_CreateVertexBuffer();
    System_SetDefaultRenderStates();
    DirectLight_Init();
    View_Init();
    Texture_Init();
    Material_InitModule();
    pDefaultView->Use();
    bStarted = true;
    return true;
}

void RenderTestEnv::Stop()
{
    // Makes a second call harmless, such as the destructor after an explicit Stop, and covers a
    // Start that returned false.
    if (!bStarted)
        return;
    bStarted = false;
    Material_DeinitModule();
    Texture_Deinit();
    View_Deinit();
    DirectLight_Deinit();
    System_ReleaseVertexBuffer();
    pd3dDevice->Release();
    pd3dDevice = NULL;
    ((IDirect3D8*)pD3D)->Release();
    pD3D = nullptr;
    Heap_Deinitialise();
    Win32Test_Reset();
    D3D8Test_Reset();
    System_ResetState();
}

void RenderTest_AsTheGameRuns()
{
    System_SetScreenSize(640, 480);
    cullingDisabled = 1;
    System_SetDefaultRenderStates();
}

void RenderTest_EndFrame()
{
    pd3dDevice->EndScene();
    pd3dDevice->Present(NULL, NULL, NULL, NULL);
    BYTE* pData = NULL;
    // Nothing is written here: the discarding lock gives up the old contents, so the next frame
    // can fill from vertex 0 without disturbing vertices the device may still be reading.
    pVerticeList->Lock(0, 0, &pData, D3DLOCK_DISCARD);
    pVerticeList->Unlock();
    verticeListCursor = 0;
}

DWORD RenderTest_RenderState(D3DRENDERSTATETYPE state)
{
    DWORD value = 0;
    pd3dDevice->GetRenderState(state, &value);
    return value;
}

DWORD RenderTest_StageState(D3DTEXTURESTAGESTATETYPE state)
{
    DWORD value = 0;
    pd3dDevice->GetTextureStageState(0, state, &value);
    return value;
}

static uint32_t RenderTest_Crc(const std::vector<uint8_t>& bytes, size_t from)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); i++)
    {
        crc ^= bytes[i];
        // Handles one bit at a time, lowest first. 0 - (crc & 1) is all ones when the low bit is
        // set and 0 otherwise, so the polynomial is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; k++)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// PNG numbers are big-endian: 640 (0x280) is appended as 00 00 02 80.
static void RenderTest_Put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back((uint8_t)(value >> shift));
}

static void RenderTest_Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data)
{
    RenderTest_Put32(png, (uint32_t)data.size());
    // Taken after the length is written, because a chunk's checksum covers its type and data but
    // not its length.
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    RenderTest_Put32(png, RenderTest_Crc(png, start));
}

void RenderTest_SavePicture(const char* name)
{
    const char* pDir = std::getenv("SOLVIE_PICTURE_DIR");
    if (!pDir)
        return;
    const int width = DisplaySettings.displayWidth;
    const int height = DisplaySettings.displayHeight;
    // RGB rows, each after a filter byte of 0, in stored (uncompressed) deflate blocks.
    std::vector<uint8_t> raw;
    for (int y = 0; y < height; y++)
    {
        raw.push_back(0);
        for (int x = 0; x < width; x++)
        {
            const DWORD pixel = D3D8Test_ReadPixel(x, y);
            raw.push_back((uint8_t)(pixel >> 16));
            raw.push_back((uint8_t)(pixel >> 8));
            raw.push_back((uint8_t)pixel);
        }
    }
    // A two-byte zlib header; the blocks and then the checksum of the raw bytes follow it.
    std::vector<uint8_t> zlib = {0x78, 0x01};
    // Adler-32 over the uncompressed rows: a sums the bytes from 1, b sums the values of a. Both
    // stay below 65521, so each fits its 16-bit half when they are joined.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw)
    {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block has a 16-bit length, hence the limit of 65535. A 640 x 480 picture has 480
    // rows of 1921 bytes, 922080 in all: 14 full blocks and a last one of 4590. The leading byte
    // is 1 on the last block only, and the length goes low byte first, followed by its complement.
    for (size_t at = 0; at < raw.size(); at += 65535)
    {
        const size_t n = raw.size() - at < 65535 ? raw.size() - at : 65535;
        zlib.push_back(at + n == raw.size() ? 1 : 0);
        zlib.push_back((uint8_t)n);
        zlib.push_back((uint8_t)(n >> 8));
        zlib.push_back((uint8_t)~n);
        zlib.push_back((uint8_t)(~n >> 8));
        zlib.insert(zlib.end(), raw.begin() + (long)at, raw.begin() + (long)(at + n));
    }
    RenderTest_Put32(zlib, (b << 16) | a);
    std::vector<uint8_t> header;
    RenderTest_Put32(header, (uint32_t)width);
    RenderTest_Put32(header, (uint32_t)height);
    // Eight bits a channel and colour type 2 (RGB without alpha), which must match the three bytes
    // pushed for each pixel; the zeros are the standard compression and filter methods and no
    // interlacing.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    RenderTest_Chunk(png, "IHDR", header);
    RenderTest_Chunk(png, "IDAT", zlib);
    RenderTest_Chunk(png, "IEND", {});
    const std::string path = std::string(pDir) + "/" + name + ".png";
    FILE* pFile = std::fopen(path.c_str(), "wb");
    if (!pFile)
        return;
    std::fwrite(png.data(), 1, png.size(), pFile);
    std::fclose(pFile);
}
