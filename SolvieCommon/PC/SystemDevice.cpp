/*
 * Loads Direct3D 8, creates the device, and switches it between window and full screen. One set of
 * present parameters in gDevice serves both the creation and every later reset. The shared 2D
 * vertex buffer lies in video memory that a reset does not preserve, so the toggle releases it
 * first, then rebuilds it and sets the render states again. The chosen vertex-processing mode is
 * remembered because the buffer's usage flags must agree with it.
 */
#include "System_local.h"

#include "Assert.h"
#include "StandIns.h"
#include "Str.h"
#include "Translation.h"
#include "View.h"

#include <d3dx8.h>

#include <cstring>

IDirect3DDevice8* pd3dDevice = NULL;
IDirect3DVertexBuffer8* pVerticeList = NULL;
int32 verticeListCursor = 0;
uint8 cullingDisabled = 0;
D3DADAPTER_IDENTIFIER8 gAdapterIdentifier;
DeviceState gDevice;

// Full-screen formats in order of preference.
const D3DFORMAT displayModes[] = {
    D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_X4R4G4B4, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, D3DFMT_UNKNOWN,
};

#define DIRECT3D_SDK_VERSION 220

typedef IDirect3D8*(WINAPI* Direct3DCreate8Function)(UINT sdkVersion);

// Clears the pointer, so the failure paths and the normal shutdown can both call it.
static void System_ReleaseDirect3D()
{
    if (gDevice.pD3D)
    {
        gDevice.pD3D->Release();
        gDevice.pD3D = NULL;
    }
}

// Makes room for 2048 vertices of 24 bytes, 49152 bytes in all. A device that processes vertices
// in software needs the matching usage flag on its buffers. The cursor returns to 0 because
// nothing has been handed out from the new buffer.
void System_CreateVertexBuffer()
{
    DWORD usage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
    if (gDevice.vertexProcessingMode == 0)
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    HRESULT result = pd3dDevice->CreateVertexBuffer(DX8_MAX_VERTICES * sizeof(DX8Vertex), usage, DX8_VERTEX_FVF,
                                                    D3DPOOL_DEFAULT, &pVerticeList);
    ASSERT(SUCCEEDED(result), "System_InitModules: pd3dDevice->CreateVertexBuffer() failed");
    verticeListCursor = 0;
}

// Must run before each Reset, which fails while a resource of the default pool is still alive.
// Calling it without a buffer does nothing.
void System_ReleaseVertexBuffer()
{
    if (pVerticeList)
    {
        pVerticeList->Release();
        pVerticeList = NULL;
    }
}

// Sets the fields that window and full screen have in common; the caller fills in the others. The
// window must already exist.
static void System_SetCommonPresentParameters(D3DPRESENT_PARAMETERS* pParams)
{
    pParams->BackBufferCount = 2;
    pParams->EnableAutoDepthStencil = TRUE;
    pParams->AutoDepthStencilFormat = D3DFMT_D16;
    pParams->Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    pParams->hDeviceWindow = gSystem.hWnd;
    pParams->FullScreen_RefreshRateInHz = 0;
}

static HRESULT System_CreateDevice(DWORD behaviour, int32 mode)
{
    // Recorded before the attempt, so after a fallback it names the last mode tried, which is the
    // one the device was made with.
    gDevice.vertexProcessingMode = mode;
    return gDevice.pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, gSystem.hWnd, behaviour,
                                      &gDevice.presentParams, &pd3dDevice);
}

int32 System_GetVertexProcessingMode()
{
    return gDevice.vertexProcessingMode;
}

void System_InitDirect3D()
{
    // The library is loaded by hand, so a machine without it gets a translated message from the
    // program instead of a loader error.
    gSystem.hD3D8Library = LoadLibraryA("d3d8.dll");
    if (!gSystem.hD3D8Library)
        System_StartupFailureText(TEXT_ID_DIRECTXERROR01, "TEXT_DirectXError01", MB_TOPMOST);
    gDevice.pDirect3DCreate8 =
        (Direct3DCreate8Function)(void (*)())GetProcAddress(gSystem.hD3D8Library, "Direct3DCreate8");
    if (!gDevice.pDirect3DCreate8)
        System_StartupFailureText(TEXT_ID_DIRECTXERROR02, "TEXT_DirectXError02", MB_TOPMOST);
    // Returns NULL when the installed runtime does not support the requested version.
    gDevice.pD3D = gDevice.pDirect3DCreate8(DIRECT3D_SDK_VERSION);
    if (!gDevice.pD3D)
        System_StartupFailureText(TEXT_ID_DIRECTXERROR02, "TEXT_DirectXError02", MB_TOPMOST);

    IDirect3D8* pD3D = gDevice.pD3D;
    pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &gDevice.desktopMode);
    pD3D->GetAdapterIdentifier(D3DADAPTER_DEFAULT, D3DENUM_NO_WHQL_LEVEL, &gAdapterIdentifier);
    // The start is refused only when the description contains both words and the desktop is
    // 24-bit; the same adapter with another desktop format goes on.
    if (std::strstr(gAdapterIdentifier.Description, "Intel") && std::strstr(gAdapterIdentifier.Description, "810") &&
        gDevice.desktopMode.Format == D3DFMT_R8G8B8)
    {
        System_ReleaseDirect3D();
        System_StartupFailureText(TEXT_ID_INTELI810WARNING01, "TEXT_Inteli810Warning01", MB_TOPMOST);
    }

    std::memset(&gDevice.presentParams, 0, sizeof(gDevice.presentParams));
    // The search begins at the stored index and stops at the first format the adapter can show
    // full screen. If the first two entries fail and the third works, mode is 2. The
    // D3DFMT_UNKNOWN entry ends the list and means that none was found.
    int32 mode = gDevice.d3dFullscreenMode;
    while (displayModes[mode] != D3DFMT_UNKNOWN &&
           FAILED(pD3D->CheckDeviceType(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, displayModes[mode], displayModes[mode],
                                        FALSE)))
        mode++;
    if (displayModes[mode] == D3DFMT_UNKNOWN)
    {
        System_ReleaseDirect3D();
        System_StartupFailureText(TEXT_ID_DIRECTXERROR03, "TEXT_DirectXError03", MB_TOPMOST);
    }
    gDevice.d3dFullscreenMode = mode;

    D3DPRESENT_PARAMETERS* pParams = &gDevice.presentParams;
    // The device always starts in a window, so its back buffer takes the desktop's format, and a
    // size of 0 by 0 takes the window's client area. The full-screen format found above waits for
    // the toggle.
    pParams->Windowed = TRUE;
    pParams->SwapEffect = D3DSWAPEFFECT_DISCARD;
    pParams->BackBufferFormat = gDevice.desktopMode.Format;
    pParams->BackBufferWidth = 0;
    pParams->BackBufferHeight = 0;
    System_SetCommonPresentParameters(pParams);
    pParams->FullScreen_PresentationInterval = 0;

    pD3D->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &gDevice.caps);
    DWORD major = D3DSHADER_VERSION_MAJOR(gDevice.caps.VertexShaderVersion);
    DWORD minor = D3DSHADER_VERSION_MINOR(gDevice.caps.VertexShaderVersion);
    HRESULT result;
    // Each number on its own: 1.1 qualifies for hardware processing, 1.0 and 2.0 do not.
    if (major >= 1 && minor >= 1)
        result = System_CreateDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING, 2);
    else
        result = System_CreateDevice(D3DCREATE_MIXED_VERTEXPROCESSING, 1);
    // Software is the last resort for either attempt: when hardware processing fails, mixed is not
    // tried.
    if (FAILED(result))
        result = System_CreateDevice(D3DCREATE_SOFTWARE_VERTEXPROCESSING, 0);
    if (FAILED(result))
    {
        // Leaves no stale device pointer for a later shutdown to release.
        pd3dDevice = NULL;
        System_ReleaseDirect3D();
        System_StartupFailure(Str_Printf("%s\n%s", Translation_GetString(TEXT_ID_DIRECTXERROR04, "TEXT_DirectXError04"),
                                         Translation_GetString(TEXT_ID_DIRECTXERROR05, "TEXT_DirectXError05")),
                              MB_TOPMOST);
    }

    System_CreateVertexBuffer();
}

// The library goes last because the code behind the device and the interface lives in it.
void System_DeinitDirect3D()
{
    System_ReleaseVertexBuffer();
    if (pd3dDevice)
    {
        pd3dDevice->Release();
        pd3dDevice = NULL;
    }
    System_ReleaseDirect3D();
    if (gSystem.hD3D8Library)
    {
        FreeLibrary(gSystem.hD3D8Library);
        gSystem.hD3D8Library = NULL;
    }
}

// Sets the state that drawing starts from. A reset puts the device back to Direct3D's own
// defaults, so this must follow each one.
void System_SetDefaultRenderStates()
{
    pd3dDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    // Clockwise faces are dropped, the opposite of Direct3D's default, so front faces run
    // counter-clockwise.
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, cullingDisabled ? D3DCULL_NONE : D3DCULL_CW);
    pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    pd3dDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pd3dDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
    pd3dDevice->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
    pd3dDevice->SetRenderState(D3DRS_CLIPPING, TRUE);
    pd3dDevice->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    // With lighting off the vertex colours are used as they are, and the stages below multiply
    // them by the texture.
    pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    pd3dDevice->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    pd3dDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    pd3dDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pd3dDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    pd3dDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    pd3dDevice->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    pd3dDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // Disabling stage 1 ends the texture chain after the first stage.
    pd3dDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    pd3dDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    pd3dDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    pd3dDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    pd3dDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
    pd3dDevice->SetRenderState(D3DRS_AMBIENT, 0xFFFFFFFF);
}

void System_Set2DProjection(float left, float width, float height, float top, float zNear, float zFar)
{
    D3DXMATRIX projection;
    // width and height serve as the right and bottom edges, not as distances from left and top: a
    // width of 640 puts the right edge at 639 even when left is 10.
    D3DXMatrixOrthoOffCenterRH(&projection, left, width - 1.0f, height - 1.0f, top, zNear, zFar);
    pd3dDevice->SetTransform(D3DTS_PROJECTION, &projection);
}

// The caller has already flipped bFullscreen, so it names the mode to enter. The window and the
// device must exist.
void System_ToggleFullscreen()
{
    System_ReleaseVertexBuffer();
    // Zero asks the resource manager to throw out all its video-memory copies; managed resources
    // are loaded again from their system copies when used.
    pd3dDevice->ResourceManagerDiscardBytes(0);

    D3DPRESENT_PARAMETERS* pParams = &gDevice.presentParams;
    if (gSystem.bFullscreen)
    {
        // Saved before the reset resizes the window, so the way back can restore its place and
        // size.
        GetWindowRect(gSystem.hWnd, &gSystem.windowRect);
        pParams->Windowed = FALSE;
        pParams->BackBufferWidth = DisplaySettings.displayWidth;
        pParams->BackBufferHeight = DisplaySettings.displayHeight;
        pParams->BackBufferFormat = displayModes[gDevice.d3dFullscreenMode];
        pParams->SwapEffect = D3DSWAPEFFECT_FLIP;
        System_SetCommonPresentParameters(pParams);
        // Each present waits for the vertical retrace.
        pParams->FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
        pd3dDevice->Reset(pParams);
    }
    else
    {
        D3DDISPLAYMODE desktopMode;
        // Asked again because the desktop's format may have changed since start-up, and a windowed
        // back buffer has to match it.
        gDevice.pD3D->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &desktopMode);
        // The back-buffer size stays as full screen set it.
        pParams->Windowed = TRUE;
        pParams->BackBufferFormat = desktopMode.Format;
        pParams->SwapEffect = D3DSWAPEFFECT_DISCARD;
        System_SetCommonPresentParameters(pParams);
        pParams->FullScreen_PresentationInterval = 0;
        pd3dDevice->Reset(pParams);

        const RECT& r = gSystem.windowRect;
        // Puts the saved rectangle back and takes the window out of the topmost layer.
        SetWindowPos(gSystem.hWnd, HWND_NOTOPMOST, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_FRAMECHANGED);
        ShowWindow(gSystem.hWnd, SW_RESTORE);
        if (pDefaultView)
            pDefaultView->SetViewport(0, 0, DisplaySettings.displayWidth - 1, DisplaySettings.displayHeight - 1);
    }

    // Both branches need this: the buffer was released above and the reset lost the render states.
    System_CreateVertexBuffer();
    System_SetDefaultRenderStates();
}
