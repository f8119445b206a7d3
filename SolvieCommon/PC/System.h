// The engine's entry and frame: WinMain, module start-up and shutdown, the main window, the fixed-step frame
// loop, the Direct3D 8 device with its shared 2D vertex buffer, and the hooks through which the game plugs in.
#pragma once

#include "CommandLine.h"
#include "Types.h"

#include <windows.h>
#include <d3d8.h>

// Engine defaults: constants read by the modules at start-up. The game changes only the first three fields.
struct VNDefaults
{
    const char* appTitle; // name of the single-instance mutex; NULL: no mutex
    const char* appName;  // the main window's caption
    uint8 bAllowLeaveFullscreen;
    int32 maxMaterials;
    int32 defaultMaterialType;
    int32 defaultMaterialFlags;
    int32 defaultMaterialBlend;
    int32 defaultMaterialId;
    float defaultAlphaRef;
    int32 maxModelInstances;
    int32 maxModelTemplates;
    struct
    {
        int32 maxVerticesArray;
    } mdl;
    int32 heapSize;
    int32 debugInfoSizes[6];
    const char* fillModeNames[11]; // NULL-terminated
};
extern VNDefaults gVNDefaults;

// Display and loop settings.
struct DisplaySettingsRecord
{
    float refreshRate; // nominal update steps per second
    float frameTime;   // seconds per update step
    int32 displayWidth;
    int32 displayHeight;
    HWND hWnd;
    float screenWidth; // the 2D virtual screen all 2D drawing is scaled from
    float screenHeight;
    uint8 bDrawDebugMenu;
    uint8 bPauseInDebugMode;
    int32 debugPort;
    int32 framesToSingleStep;
    int32 stopFrame; // update count at which debug step mode switches on; -1 none
    uint8 bSkipPadAfterStep;
    uint8 bStepKeyboardPad;
    uint8 bShowFPS;
};
extern DisplaySettingsRecord DisplaySettings;

void System_SetDisplaySettings(int32 mode, int32 width, int32 height, int32 unused, int32 depth);
void System_SetScreenSize(int32 width, int32 height);
void System_SetShowFPS(bool bShow);
// The fill mode of the "RenderState FillMode" debug option: wireframe for "Wireframe", point for "Point", else
// solid. Every drawing that sets its own fill mode puts this one back.
DWORD System_GetDebugFillMode();

// Rendering shared with the drawing modules.
#define DX8_MAX_VERTICES 2048
#define DX8_VERTEX_FVF (D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1)
struct DX8Vertex
{
    float x, y, z;
    DWORD colour;
    float u, v;
};
static_assert(sizeof(DX8Vertex) == 24, "the shared vertex buffer holds 24-byte vertices");

extern IDirect3DDevice8* pd3dDevice;
extern IDirect3DVertexBuffer8* pVerticeList;
extern int32 verticeListCursor; // vertices handed out since the buffer was last discarded
extern uint8 cullingDisabled;
extern D3DADAPTER_IDENTIFIER8 gAdapterIdentifier;

void System_SetDefaultRenderStates();
// The vertex-processing mode the device was made with: 0 software, 1 mixed, 2 hardware.
int32 System_GetVertexProcessingMode();
void System_Set2DProjection(float left, float width, float height, float top, float zNear, float zFar);

// The entry point (main calls it with the arguments joined by blanks).
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// The game's hooks, called by name.
void Game_SetAppInfo();
void Game_Init();
bool Game_Update();
bool Game_PauseUpdate();
void Game_Draw();
void Game_Deinit();
