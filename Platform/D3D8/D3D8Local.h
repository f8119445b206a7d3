// What the Direct3D 8 stand-in's files share: the objects' real shape and the GL back end's entry points.
#pragma once

#include <d3d8.h>

#include <vector>

struct SDL_Window;
class D3D8Device;

class D3D8Object : public IDirect3D8
{
  public:
    ULONG refs = 1;
};

class D3D8VertexBuffer : public IDirect3DVertexBuffer8
{
  public:
    ULONG refs = 1;
    D3D8Device* pDevice = nullptr;
    std::vector<BYTE> data;
    DWORD usage = 0;
    DWORD fvf = 0;
    D3DPOOL pool = D3DPOOL_DEFAULT;
    bool bLocked = false;
};

class D3D8Surface : public IDirect3DSurface8
{
  public:
    ULONG refs = 1;
    D3D8Device* pDevice = nullptr;
    bool bLocked = false;
    DWORD lockFlags = 0;
};

// Transforms kept: view, projection, eight texture matrices and 256 world matrices.
enum
{
    D3D8_TRANSFORM_SLOTS = 2 + 8 + 256
};

// The GL side of a device; all zero on the null device.
struct D3D8Gl
{
    void* context = nullptr;
    unsigned int framebuffer = 0;
    unsigned int colourTexture = 0;
    unsigned int depthBuffer = 0;
    unsigned int whiteTexture = 0;
    bool bCombine4 = false;
};

class D3D8Device : public IDirect3DDevice8
{
  public:
    ULONG refs = 1;
    D3D8Object* pD3D = nullptr;
    HWND hWnd = nullptr;
    DWORD behaviour = 0;
    D3DPRESENT_PARAMETERS pp = {};
    bool bNull = false;
    bool bInScene = false;
    int defaultPoolResources = 0;

    DWORD renderStates[D3D8_MAX_RENDERSTATES] = {};
    DWORD stageStates[D3D8_MAX_TEXTURESTAGES][D3D8_MAX_STAGESTATES] = {};
    D3DMATRIX transforms[D3D8_TRANSFORM_SLOTS];
    D3DVIEWPORT8 viewport = {};
    IDirect3DBaseTexture8* textures[D3D8_MAX_TEXTURESTAGES] = {};
    D3D8VertexBuffer* pStream = nullptr;
    UINT stride = 0;
    DWORD vertexShader = 0;
    bool bStateDirty = true;

    // The back buffer: its size and, on the null device (and while locked), a CPU copy, rows top first.
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;
    D3D8Gl gl;
};

// Puts every state back to its default and the viewport over the whole back buffer.
void D3D8_SetDefaultState(D3D8Device* pDevice);
// The back buffer's size for these present parameters (windowed 0 x 0: the window's client size).
void D3D8_BackBufferSize(const D3D8Device* pDevice, const D3DPRESENT_PARAMETERS& pp, int* pWidth, int* pHeight);

// GL back end. Create makes the context and the back buffer on the device's window; false when GL is not there.
bool D3D8Gl_Create(D3D8Device* pDevice);
void D3D8Gl_Destroy(D3D8Device* pDevice);
// After a reset: new back-buffer size, the window in or out of full screen.
void D3D8Gl_Resize(D3D8Device* pDevice);
void D3D8Gl_Clear(D3D8Device* pDevice, const D3DRECT& rect, DWORD flags, D3DCOLOR colour, float z);
void D3D8Gl_Draw(D3D8Device* pDevice, D3DPRIMITIVETYPE type, UINT startVertex, UINT vertexCount);
// Shows the back buffer in the window; returns where it went (client coordinates, top left origin).
RECT D3D8Gl_Present(D3D8Device* pDevice, bool bCapture, std::vector<DWORD>* pCapture, int* pCaptureWidth,
                    int* pCaptureHeight);
// The whole back buffer as 0xAARRGGBB, rows top first; and back again after a lock.
void D3D8Gl_ReadBackBuffer(D3D8Device* pDevice, std::vector<DWORD>& pixels);
void D3D8Gl_WriteBackBuffer(D3D8Device* pDevice, const std::vector<DWORD>& pixels);
DWORD D3D8Gl_ReadPixel(D3D8Device* pDevice, int x, int y);
