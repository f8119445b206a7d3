// Test controls of the Direct3D 8 stand-in: failures to provoke, what the engine asked for, and the picture it drew.
// Only tests call these.
#pragma once

#include <d3d8.h>

#include <vector>

// Back to defaults: every override below cleared, counters and logs emptied, the null device off. Objects still
// alive are left alone (release them first).
void D3D8Test_Reset();

// A device that records state, calls and vertex data but draws nothing and needs no GL context (nor a display).
void D3D8Test_UseNullDevice(bool bOn);
// Whether draws and locks are logged and calls counted (D3D8Test_Reset turns it on): benches turn it off, since a
// log of every draw is no part of a frame's cost.
void D3D8Test_KeepLog(bool bOn);

// What GetDeviceCaps reports as VertexShaderVersion (default 1.1).
void D3D8Test_SetVertexShaderVersion(int major, int minor);
// CreateDevice fails (D3DERR_NOTAVAILABLE) while the behaviour flags contain this vertex-processing flag.
void D3D8Test_FailCreateDevice(DWORD behaviorFlag, bool bFail);
// The behaviour flags of every CreateDevice call, in order (failed ones too).
const std::vector<DWORD>& D3D8Test_GetCreateDeviceCalls();
// Direct3DCreate8 returns NULL.
void D3D8Test_SetCreateReturnsNull(bool bNull);
// GetProcAddress(d3d8, "Direct3DCreate8") finds nothing.
void D3D8Test_SetEntryPointMissing(bool bMissing);
// The SDK version of the last Direct3DCreate8 call.
UINT D3D8Test_GetLastSdkVersion();

// GetAdapterDisplayMode's format; D3DFMT_UNKNOWN gives the real one (X8R8G8B8 on a 24/32-bit desktop).
void D3D8Test_SetDesktopFormat(D3DFORMAT format);
// The display formats that CheckDeviceType accepts for full screen (default: X8R8G8B8 and R5G6B5).
void D3D8Test_SetSupportedFullscreenFormats(const std::vector<D3DFORMAT>& formats);
void D3D8Test_SetAdapterDescription(const char* description);

// TestCooperativeLevel's answer. D3DERR_DEVICELOST also fails Reset; after D3DERR_DEVICENOTRESET a Reset makes it
// D3D_OK again.
void D3D8Test_SetCooperativeLevel(HRESULT result);
// Present returns D3DERR_DEVICELOST while set.
void D3D8Test_FailPresent(bool bFail);
// CreateVertexBuffer returns D3DERR_OUTOFVIDEOMEMORY while set.
void D3D8Test_FailCreateVertexBuffer(bool bFail);
// IDirect3DVertexBuffer8::Lock returns D3DERR_INVALIDCALL while set.
void D3D8Test_FailVertexBufferLock(bool bFail);
// CreateTexture refuses this format (D3DERR_INVALIDCALL) while set, as a device without it would.
void D3D8Test_RefuseTextureFormat(D3DFORMAT format, bool bRefuse);
// CreateIndexBuffer returns D3DERR_OUTOFVIDEOMEMORY, and CreateVertexShader D3DERR_INVALIDCALL, while set.
void D3D8Test_FailCreateIndexBuffer(bool bFail);
void D3D8Test_FailCreateVertexShader(bool bFail);

// Calls counted since the last D3D8Test_Reset (nothing is counted before a test first resets the controls).
struct D3D8TestCounters
{
    int createDevice;
    int reset;
    int present;
    int beginScene;
    int endScene;
    int clear;
    int drawPrimitive;
    int createVertexBuffer;
    int discardBytes;
    int createIndexBuffer;
    int drawIndexedPrimitive;
    int createVertexShader;
    // Constant registers handed to the GL programs.
    int constantsUploaded;
    // State groups that draws on the GL device had to issue to GL first (a Set* that changes nothing adds none).
    int stateGroupsIssued;
};
const D3D8TestCounters& D3D8Test_GetCounters();

// The present parameters last given to CreateDevice or Reset, as given.
const D3DPRESENT_PARAMETERS& D3D8Test_GetLastPresentParameters();

// Every DrawPrimitive, DrawIndexedPrimitive and vertex-buffer Lock since the last reset, in order. Nothing is logged
// before the first D3D8Test_Reset, so that the game, which never calls it, keeps no log.
struct D3D8TestDraw
{
    D3DPRIMITIVETYPE type;
    UINT startVertex; // of an indexed draw: its start index
    UINT primitiveCount;
    DWORD vertexShader;
    IDirect3DVertexBuffer8* pStream;
    UINT stride;
    bool bIndexed = false;
    UINT minIndex = 0;
    UINT numVertices = 0;
    UINT baseVertexIndex = 0;
    IDirect3DIndexBuffer8* pIndices = nullptr;
    // The vertex-shader constants at the draw (96 registers of four floats) when a vertex program drew.
    std::vector<float> constants;
};
struct D3D8TestLock
{
    IDirect3DVertexBuffer8* pBuffer;
    UINT offset;
    UINT size;
    DWORD flags;
};
const std::vector<D3D8TestDraw>& D3D8Test_GetDraws();
const std::vector<D3D8TestLock>& D3D8Test_GetLocks();
void D3D8Test_ClearLogs();

// The live device (NULL when none), the bytes of a vertex buffer, and how many objects are alive.
IDirect3DDevice8* D3D8Test_GetDevice();
const BYTE* D3D8Test_GetVertexBufferData(IDirect3DVertexBuffer8* pBuffer);
const BYTE* D3D8Test_GetIndexBufferData(IDirect3DIndexBuffer8* pBuffer);
// The GL buffer object of a managed buffer (0 on the null device), and whether a vertex program's handle is alive.
unsigned int D3D8Test_GetGlBuffer(IDirect3DVertexBuffer8* pBuffer);
bool D3D8Test_IsVertexShader(DWORD handle);
int D3D8Test_GetLiveObjectCount();

// A back-buffer pixel as 0xAARRGGBB, (0, 0) the top left, 0 outside the buffer; alpha reads 0xFF unless the format
// has alpha. The null device keeps what Clear wrote (draws leave no pixels there).
DWORD D3D8Test_ReadPixel(int x, int y);
// The window the last Present was given (NULL: the device's own).
HWND D3D8Test_GetLastPresentWindow();
// Where the last Present put the back buffer in the window's client area (letterboxed in full screen).
RECT D3D8Test_GetPresentRect();
// While on, each Present keeps a copy of the window's picture as shown; ReadWindowPixel reads it, (0, 0) the top
// left of the client area, 0 outside it.
void D3D8Test_CaptureWindow(bool bOn);
DWORD D3D8Test_ReadWindowPixel(int x, int y);
