// What start-up gives the game, for the game tests: a window on SDL's dummy video driver (no real window: the focus
// cannot be taken away), every stand-in and the system at their start, the sample data's files (a scratch copy)
// and its translation, and sound on a mixer that advances only when a test runs it.
#pragma once

#include "Animation.h"
#include "DebugOptions.h"
#include "DirectLight.h"
#include "File.h"
#include "FileSys.h"
#include "Font.h"
#include "Game.h"
#include "GameData.h"
#include "Input.h"
#include "SampleDataFolder.h"
#include "SystemLanguage.h"
#include "Material.h"
#include "Model.h"
#include "PlayerData.h"
#include "ScreenManager.h"
#include "Texture.h"
#include "Translation.h"
#include "VNAnimScript.h"
#include "VNSound_FMod.h"
#include "View.h"

#include "../../../SolvieCommon/PC/StandIns.h"
#include "../../Platform/PlatformWindow.h"
#include "System_local.h"

#include <BinkTest.h>
#include <D3D8Test.h>
#include <FSoundTest.h>
#include <Win32Test.h>

#include <cstdio>
#include <cstdlib>

// The window gets the class name and size given; DisplaySettings.hWnd is set to it. For pictures the window is a
// real one (NULL, and nothing started, when there is no display).
inline HWND GameTestEnv_Start(const char* className, int width, int height, DWORD style, bool bPictures = false)
{
    if (bPictures)
        unsetenv("SDL_VIDEODRIVER");
    else
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    Win32Test_Reset();
    if (bPictures && !Win32Test_HaveDisplay())
        return NULL;
    // The game's tests click where they post: other tests' windows share the display and its pointer.
    Win32Test_SetPointerFromTestsOnly(true);
    StandIn_ResetAll();
    System_ResetState();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    DisplaySettings.hWnd = CreateWindowExA(0, className, "", style, 0, 0, width, height, NULL, NULL, NULL, NULL);
    TestData_EnterSampleDataCopy();
    DebugOptions_Init(); // the translation puts its "Language" option there
    FileSys_Init();
    System_BuildFileIndex();
    FileSys_SetLoadHook(System_LoadLooseFile);
    FileSys_SetExistsHook(System_LooseFileExists);
    System_InitLanguage();
    FSoundTest_Reset();
    FSoundTest_UseManualMixer(true);
    BinkTest_Reset();
    Sound_Init();
    return DisplaySettings.hWnd;
}

inline void GameTestEnv_Stop()
{
    Sound_Deinit();
    FSoundTest_Reset();
    Translation_Deinit();
    DebugOptions_Deinit();
    System_FreeFileIndex();
    Win32Test_Reset();
    System_ResetState();
}

// The device and the engine's drawing and asset modules, as start-up orders them: on the null device (no pixels,
// every call recorded) or on OpenGL (needs a display). Call after GameTestEnv_Start.
struct GameTestDevice
{
    IDirect3D8* pD3D;
    bool bStarted;
};
inline bool GameTestEnv_StartModules(GameTestDevice* pDevice, bool bNullDevice)
{
    D3D8Test_Reset();
    D3D8Test_UseNullDevice(bNullDevice);
    pDevice->pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = PlatformTest_WindowedParameters(DisplaySettings.hWnd);
    if (!pDevice->pD3D || pDevice->pD3D->CreateDevice(0, D3DDEVTYPE_HAL, DisplaySettings.hWnd,
                                                      D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pd3dDevice) != D3D_OK)
        return false;
    gDevice.vertexProcessingMode = 2;
    System_CreateVertexBuffer();
    System_SetDefaultRenderStates();
    Font_Init();
    DirectLight_Init();
    View_Init();
    Texture_Init();
    Material_InitModule();
    Model_InitModule();
    Animation_Init();
    VNAnimScript_InitModule();
    pDefaultView->Use();
    pDevice->bStarted = true;
    return true;
}

inline void GameTestEnv_StopModules(GameTestDevice* pDevice)
{
    if (!pDevice->bStarted)
        return;
    pDevice->bStarted = false;
    VNAnimScript_DeinitModule();
    Model_DeinitModule();
    Animation_Deinit();
    Material_DeinitModule();
    Texture_Deinit();
    View_Deinit();
    DirectLight_Deinit();
    Font_Deinit();
    System_ReleaseVertexBuffer();
    pd3dDevice->Release();
    pd3dDevice = NULL;
    pDevice->pD3D->Release();
    pDevice->pD3D = NULL;
    D3D8Test_Reset();
}

// A new profile of that name (the first in the list) at the level, mode and difficulty, made current.
inline PlayerData* GameTestEnv_AddCurrentProfile(const char* pName, int32 mode, int32 level, int32 difficulty)
{
    GameData::AddPlayer(pName);
    GameData::SetCurrentPlayer(0);
    PlayerData* pProfile = GameData::GetPlayer(0);
    pProfile->mode = mode;
    pProfile->level = level;
    pProfile->difficulty = difficulty;
    return pProfile;
}

// The whole game on the started modules, as the program runs it: no "Game.dat" from before, the input, Game_Init.
inline void GameTestEnv_StartGame()
{
    std::remove(GAMEDATA_SAVE_FILE);
    Input_Init();
    Game_Init();
}

inline void GameTestEnv_StopGame()
{
    if (ScreenManager::Exists())
        Game_Deinit();
    std::remove(GAMEDATA_SAVE_FILE);
}

// One update step as the frame loop takes it: the window's events, the input, Game_Update; true when the game asks
// to end.
inline bool GameTestEnv_Update()
{
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    Input_Update();
    return Game_Update();
}

// The frame's drawing through the default view, as the frame loop frames it.
inline void GameTestEnv_Draw()
{
    pd3dDevice->BeginScene();
    pDefaultView->Use();
    Game_Draw();
    pd3dDevice->EndScene();
}
