/*
 * Runs the game frame by frame: messages, input and sound first, then one of three kinds of
 * update, then the drawing. The open debug menu halts the game, debug mode moves it on by single
 * steps, and normal play runs as many steps as the 16 ms clock asks for. The modes share gLoop,
 * and each brings lastTick up to date, so a return to normal play has no old time to catch up. A
 * true result from an update ends the loop.
 */
#include "System_local.h"

#include "Assert.h"
#include "Camera.h"
#include "Collision.h"
#include "Debug.h"
#include "Font.h"
#include "DebugInfo.h"
#include "DebugOptions.h"
#include "Input.h"
#include "Material.h"
#include "Model.h"
#include "StandIns.h"
#include "Str.h"
#include "View.h"
#include "VNSound_FMod.h"

#include <mmsystem.h>

#include <cstring>

#define DEBUG_MENU_PORT 8
#define FPS_FRAMES 10
#define FPS_COLOUR 0x80707070u

LoopState gLoop;
static uint8 bDebugTargetFlag = 0;

void System_ResetLoopState()
{
    gLoop = LoopState();
    bDebugTargetFlag = 0;
}

uint32 System_GetTick()
{
    return timeGetTime() >> 4;
}

void System_SetShowFPS(bool bShow)
{
    DisplaySettings.bShowFPS = bShow ? 1 : 0;
}

// One update step wherever it runs; true when the game asks to end.
static bool System_UpdateStep()
{
    DebugInfo_Update();
    Material_Update();
    return Game_Update();
}

// Smooths the step count over three frames. Deltas 1, 1, 2 add up to 4 and give 1 step; 1, 2, 2
// add up to 5 and give 2. The result stays within 1 to 4, so 1, 1, 30 gives 4 and not 11.
uint32 System_GetStepCount(uint32 h0, uint32 h1, uint32 d)
{
    uint32 sum = h0 + h1 + d;
    // The rounded mean of the last three deltas: a remainder of 2 rounds up.
    uint32 steps = (sum % 3 == 0) ? sum / 3 : (sum + 1) / 3;
    if (steps < 1)
        steps = 1;
    if (steps > 4)
        steps = 4;
    return steps;
}

bool System_UpdateTimed()
{
    // Waits in a busy loop until the clock moves on, so d is not 0 and normal play draws at most
    // one frame per tick.
    uint32 tick;
    do
        tick = System_GetTick();
    while (tick == gLoop.lastTick);

    uint32 d = tick - gLoop.lastTick;
    uint32 steps = System_GetStepCount(gLoop.h0, gLoop.h1, d);
    // The history takes the raw delta, not the limited step count. After one delta of 30 among
    // deltas of 1, that frame and the next two run 4 steps each, and the one after is back to 1.
    gLoop.h0 = gLoop.h1;
    gLoop.h1 = d;
    gLoop.lastTick = tick;

    for (uint32 i = 0; i < steps; i++)
    {
        if (System_UpdateStep() || gLoop.bExitGame)
            return true;
        gLoop.updateCount++;
        if (i + 1 < steps)
            Input_Update();
    }
    return false;
}

bool System_UpdateDebugStep()
{
    // With pausing on, a step runs only while stepsLeft counts down; with it off, one runs in each
    // debug frame.
    if (!DisplaySettings.bPauseInDebugMode || gLoop.stepsLeft > 0)
    {
        if (gLoop.stepsLeft > 0)
            gLoop.stepsLeft--;
        pDefaultView->Use();
        Input_SetKeyboardPad(DisplaySettings.bStepKeyboardPad != 0);
        if (System_UpdateStep())
            return true;
        Input_SetKeyboardPad(true);
        gLoop.updateCount++;
        if (DisplaySettings.bSkipPadAfterStep)
        {
            gLoop.lastTick = System_GetTick();
            return false;
        }
    }

    // The debug keys are the modifier's combinations; without the modifier the game's pause hook runs.
    if (!gpDebugCamera->Update(DisplaySettings.debugPort, Debug_GetCurrentTargetPosition()))
    {
        if (Game_PauseUpdate())
            return true;
    }
    else
    {
        int32 port = DisplaySettings.debugPort;
        if (Input_Pressed(port, 14) || Input_GetValue(port, 15) != 0)
            gLoop.stepsLeft = DisplaySettings.framesToSingleStep;
        else if (Input_Pressed(port, 12))
            bDebugTargetFlag = !bDebugTargetFlag;
        else if (Input_Pressed(port, 7))
            Debug_NextTarget();
        else if (Input_Pressed(port, 5))
            Debug_PrevTarget();
    }

    gLoop.lastTick = System_GetTick();
    return false;
}

void System_UpdatePaused()
{
    pDefaultView->Use();
    DebugOptions_UpdateMenu();
    // Time spent in the menu is not caught up.
    gLoop.lastTick = System_GetTick();
}

void System_SwapDisplayBuffers()
{
    if (++gLoop.fpsCounter == FPS_FRAMES)
    {
        uint32 now = timeGetTime();
        // Ten frames in d milliseconds make 10 * 1000 / d per second, so 160 ms give 62.5. When d
        // is 0 the previous figure stands.
        uint32 d = now - gLoop.lastFpsTime;
        gLoop.lastFpsTime = now;
        if (d != 0)
            gLoop.fps = 10000.0f / (float)d;
        gLoop.fpsCounter = 0;
    }

    if (DisplaySettings.bShowFPS && gpDebugFont)
    {
        pDefaultView->Use();
        gpDebugFont->DrawText(Str_Printf("FPS=%2.2f", gLoop.fps), 0.0f, 0.0f, 1.0f, 1.0f, 0, FPS_COLOUR);
    }

    pd3dDevice->EndScene();
    HRESULT result = pd3dDevice->Present(NULL, NULL, gSystem.hWnd, NULL);
    // The next frame's 2D drawing starts on a fresh buffer whatever became of the picture. A failed Present
    // means the device was lost after this frame's test (the next frame's test resets it), and then the lock
    // may fail too.
    BYTE* pData = NULL;
    HRESULT locked = pVerticeList->Lock(0, 0, &pData, D3DLOCK_DISCARD);
    if (SUCCEEDED(result))
        ASSERT(SUCCEEDED(locked), "System_SwapDisplayBuffers: failed to lock pVerticeList");
    if (SUCCEEDED(locked))
        pVerticeList->Unlock();
    verticeListCursor = 0;
}

void System_DrawFrame()
{
    HRESULT level = pd3dDevice->TestCooperativeLevel();
    if (level == D3DERR_DEVICELOST)
        return;
    if (level == D3DERR_DEVICENOTRESET)
    {
        // Reset fails while a default-pool buffer is alive, so the vertex buffer goes first and is
        // made again afterwards. A reset also loses the render states. This frame is not drawn.
        System_ReleaseVertexBuffer();
        pd3dDevice->ResourceManagerDiscardBytes(0);
        pd3dDevice->Reset(&gDevice.presentParams);
        System_CreateVertexBuffer();
        System_SetDefaultRenderStates();
        return;
    }

    pd3dDevice->SetRenderState(D3DRS_FILLMODE, System_GetDebugFillMode());

    // The matching EndScene is in System_SwapDisplayBuffers, so a return between here and that
    // call would leave the scene open.
    pd3dDevice->BeginScene();

    ASSERT(pDefaultView, "View not initialised");
    pDefaultView->Use();

    Game_Draw();

    // The debug overlay draws through the view the game left current.
    gLoop.pOverlayView = View_GetCurrent();

    Material_ResetCurrent(-1);
    Collision_DrawDebugRays();

    if (gLoop.bDebugMenuOpen && DisplaySettings.bDrawDebugMenu)
        DebugOptions_DrawMenu();
    else if (gLoop.bDebugMode)
        System_DrawDebugInfo();
    DebugInfo_Draw();

    System_SwapDisplayBuffers();
}

DWORD System_GetDebugFillMode()
{
    if (gLoop.fillModeIndex == 3)
        return D3DFILL_WIREFRAME;
    if (gLoop.fillModeIndex == 4)
        return D3DFILL_POINT;
    return D3DFILL_SOLID;
}

void System_BeginMainLoop()
{
    // Debug mode switches the keyboard pad on; each normal frame puts back the setting remembered
    // here.
    gLoop.bKeyboardPadAtStart = Input_GetKeyboardPad();
}

bool System_RunFrame()
{
    Model_FlushDestroyed();
    if (System_PumpMessages())
        return true;
    Input_Update();
    Sound_Update();

    // A stopFrame of -1 means no stop. The test is >= because one frame can add up to 4 updates:
    // with a stop at 100, the count may go from 98 to 102. Setting it back to -1 makes the stop
    // happen once.
    if (DisplaySettings.stopFrame != -1 && gLoop.updateCount >= DisplaySettings.stopFrame)
    {
        DisplaySettings.stopFrame = -1;
        gLoop.bDebugMode = 1;
    }

    if ((Input_GetValue(DEBUG_MENU_PORT, 2) != 0 && Input_Pressed(DEBUG_MENU_PORT, 1)) ||
        (Input_GetValue(DEBUG_MENU_PORT, 1) != 0 && Input_Pressed(DEBUG_MENU_PORT, 2)))
        gLoop.bDebugMenuOpen = !gLoop.bDebugMenuOpen;

    if (gLoop.bDebugMenuOpen)
    {
        System_UpdatePaused();
        System_DrawFrame();
    }
    else if (gLoop.bDebugMode)
    {
        Input_SetKeyboardPad(true);
        if (System_UpdateDebugStep())
            return true;
        System_DrawFrame();
    }
    else
    {
        Input_SetKeyboardPad(gLoop.bKeyboardPadAtStart);
        if (System_UpdateTimed())
            return true;
        System_DrawFrame();
    }
    return false;
}

void System_MainLoop()
{
    System_BeginMainLoop();
    while (!System_RunFrame())
    {
    }
}
