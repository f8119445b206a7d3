#include "RenderTestEnv.h"

#include "DirectLight.h"
#include "Heap.h"
#include "Material.h"
#include "SampleData.h"
#include "Texture.h"
#include "System_local.h"
#include "View.h"

#include "../../SolvieCommon/PC/StandIns.h"

#include "../Platform/PlatformTest.h"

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

unsigned int RenderTest_Pixel(int x, int y)
{
    return D3D8Test_ReadPixel(x, y);
}

void RenderTest_SavePicture(const char* path)
{
    FILE* pFile = std::fopen(path, "wb");
    if (!pFile)
        return;
    const int width = DisplaySettings.displayWidth;
    const int height = DisplaySettings.displayHeight;
    std::fprintf(pFile, "P6\n%d %d\n255\n", width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
        {
            const DWORD pixel = D3D8Test_ReadPixel(x, y);
            const unsigned char rgb[3] = {(unsigned char)(pixel >> 16), (unsigned char)(pixel >> 8),
                                          (unsigned char)pixel};
            std::fwrite(rgb, 1, 3, pFile);
        }
    std::fclose(pFile);
}
