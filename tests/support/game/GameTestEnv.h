// What start-up gives the game, for the game tests: a window on SDL's dummy video driver (no real window: the focus
// cannot be taken away), every stand-in and the system at their start, the sample data's files (a scratch copy)
// and its translation, and sound on a mixer that advances only when a test runs it.
#pragma once

#include "File.h"
#include "FileSys.h"
#include "SampleDataFolder.h"
#include "SystemLanguage.h"
#include "Translation.h"
#include "VNSound_FMod.h"

#include "../../../SolvieCommon/PC/StandIns.h"
#include "System_local.h"

#include <FSoundTest.h>
#include <Win32Test.h>

#include <cstdlib>

// The window gets the class name and size given; DisplaySettings.hWnd is set to it.
inline HWND GameTestEnv_Start(const char* className, int width, int height, DWORD style)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Win32Test_Reset();
    StandIn_ResetAll();
    System_ResetState();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    DisplaySettings.hWnd = CreateWindowExA(0, className, "", style, 0, 0, width, height, NULL, NULL, NULL, NULL);
    TestData_EnterSampleDataCopy();
    FileSys_Init();
    System_BuildFileIndex();
    FileSys_SetLoadHook(System_LoadLooseFile);
    FileSys_SetExistsHook(System_LooseFileExists);
    System_InitLanguage();
    FSoundTest_Reset();
    FSoundTest_UseManualMixer(true);
    Sound_Init();
    return DisplaySettings.hWnd;
}

inline void GameTestEnv_Stop()
{
    Sound_Deinit();
    FSoundTest_Reset();
    Translation_Deinit();
    System_FreeFileIndex();
    Win32Test_Reset();
    System_ResetState();
}
