// What System.cpp, SystemLoop.cpp and SystemDevice.cpp share among themselves (and tests look into).
#pragma once

#include "System.h"

class View;

// Translation ids of the start-up failure texts.
#define TEXT_ID_MBOXERROR 3
#define TEXT_ID_DIRECTXERROR01 4
#define TEXT_ID_DIRECTXERROR02 5
#define TEXT_ID_DIRECTXERROR03 6
#define TEXT_ID_DIRECTXERROR04 7
#define TEXT_ID_DIRECTXERROR05 8
#define TEXT_ID_INTELI810WARNING01 9
#define TEXT_ID_WRONGDESKTOPBITDEPTH01 10

struct SystemState
{
    HINSTANCE hInstance;
    HANDLE hMutex;
    HWND hWnd;
    HMODULE hD3D8Library;
    uint8 bWindowInactive;
    uint8 bFullscreen;
    RECT windowRect; // saved on entering full screen
};
extern SystemState gSystem;

struct DeviceState
{
    IDirect3D8*(WINAPI* pDirect3DCreate8)(UINT);
    IDirect3D8* pD3D;
    D3DPRESENT_PARAMETERS presentParams;
    D3DCAPS8 caps;
    int32 vertexProcessingMode; // 0 software, 1 mixed, 2 hardware
    D3DDISPLAYMODE desktopMode;
    int32 d3dFullscreenMode; // index into displayModes
};
extern DeviceState gDevice;
extern const D3DFORMAT displayModes[];

struct LoopState
{
    uint32 lastTick = 0; // 16 ms units
    // The two previous tick deltas: at first as if each of the last two frames took one tick.
    uint32 h0 = 1;
    uint32 h1 = 1;
    int32 updateCount = 0;
    uint8 bDebugMenuOpen = 0;
    uint8 bDebugMode = 0;
    uint8 bExitGame = 0;
    uint8 bShowDebugInfo = 0;
    int32 stepsLeft = 0;
    int32 fillModeIndex = 0;
    bool bKeyboardPadAtStart = false;
    int32 fpsCounter = 0;
    uint32 lastFpsTime = 0;
    float fps = 0.0f;
    View* pOverlayView = NULL; // the view current after the game's draw, for the debug overlay
};
extern LoopState gLoop;

// Start-up and window.
void System_RegisterWindowClass(HINSTANCE hInstance);
void System_InitModules(const char* commandLine);
void System_DeinitModules();
LRESULT CALLBACK System_WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
void System_OnDropFiles(HWND hWnd, HDROP hDrop);
bool System_PumpMessages();
// Shows the start-up failure box (caption "TEXT_MBoxError") and ends the process with exit status 1.
[[noreturn]] void System_StartupFailure(const char* text, UINT extraStyle);
[[noreturn]] void System_StartupFailureText(int id, const char* tag, UINT extraStyle);

#define MAX_DROPPED_FILES 3
int32 System_GetDroppedFileCount();
const char* System_GetDroppedFile(int32 index);

// Device.
void System_InitDirect3D();
void System_DeinitDirect3D();
void System_CreateVertexBuffer();
void System_ReleaseVertexBuffer();
void System_ToggleFullscreen();

// Frame loop.
void System_MainLoop();
void System_BeginMainLoop();
// One frame; true leaves the loop.
bool System_RunFrame();
bool System_UpdateTimed();
bool System_UpdateDebugStep();
void System_UpdatePaused();
void System_DrawFrame();
void System_SwapDisplayBuffers();
// The debug step mode's text overlay (while "Show Debug Info" is on).
void System_DrawDebugInfo();
uint32 System_GetStepCount(uint32 h0, uint32 h1, uint32 d);
// The frame loop's clock: timeGetTime in units of 16 ms.
uint32 System_GetTick();
void System_ResetLoopState();

// The debug camera built at start-up.
class Camera;
extern Camera* gpDebugCamera;

// Back to the records' starting values (for running start-up more than once in one process).
void System_ResetState();
