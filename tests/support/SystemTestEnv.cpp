/*
 * Runs the engine inside the test process and turns what it did into strings and counts a test can
 * compare. SystemTest_Start resets everything and then takes the start-up steps; a test moves the
 * clock or the virtual pad, lets the engine run, and reads the calls, texts and draws from the
 * logs of the layers below. Those logs are shared by the whole process and SystemTest_Stop resets
 * them again, so results have to be read before it.
 */
#include "SystemTestEnv.h"

#include "CallTrace.h"
#include "FakeGame.h"
#include "Font.h"
#include "SampleDataFolder.h"
#include "DebugOptions.h"
#include "Input.h"
#include "System_local.h"

#include "../../SolvieCommon/PC/StandIns.h"

#include <D3D8Test.h>
#include <Win32Test.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

void SystemTest_ResetAll()
{
    // No real windows: on a shared display other programs' windows would take the focus, and an inactive
    // window holds the frame loop until it is active again.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // Start-up reads "language.ini" and the translation file from the working folder.
    TestData_EnterSampleDataCopy();
    Win32Test_Reset();
    D3D8Test_Reset();
    D3D8Test_UseNullDevice(true);
    // With a step of 0 per read the clock stands still however often the engine asks for the time,
    // so ticks pass only when a test sets it.
    Win32Test_UseTestClock(true);
    Win32Test_SetClock(0);
    Win32Test_SetClockStepPerRead(0);
    StandIn_ResetAll();
    System_ResetState();
    FakeGame_Reset();
    CallTrace_Clear();
    Font_TestRecordTexts(true);
    Font_TestClearTexts();
}

void SystemTest_Start(const char* commandLine)
{
    // This runs FakeGame_Reset too, so fake-game options belong after SystemTest_Start, not before
    // it.
    SystemTest_ResetAll();
    System_RegisterWindowClass(NULL);
    System_SetDisplaySettings(1, 640, 480, 0, 24);
    // The screen is 512 high while the display set above is 480, so the two heights must not be
    // taken for each other.
    System_SetScreenSize(640, 512);
    Game_SetAppInfo();
    System_InitModules(commandLine);
}

void SystemTest_Stop()
{
    // The modules shut down first, while the state they use is still in place.
    System_DeinitModules();
    SystemTest_ResetAll();
}

std::vector<std::string> SystemTest_Calls()
{
    std::vector<std::string> calls;
    for (int32 i = 0; i < StandIn_GetCallCount(); i++)
        calls.push_back(StandIn_GetCall(i));
    return calls;
}

std::vector<std::string> SystemTest_CallsAmong(const std::vector<std::string>& names)
{
    std::vector<std::string> calls;
    for (const std::string& call : SystemTest_Calls())
        if (std::find(names.begin(), names.end(), call) != names.end())
            calls.push_back(call);
    return calls;
}

int32 SystemTest_CountCalls(const char* name)
{
    int32 count = 0;
    for (int32 i = 0; i < StandIn_GetCallCount(); i++)
        if (std::strcmp(StandIn_GetCall(i), name) == 0)
            count++;
    return count;
}

void SystemTest_AdvanceTicks(uint32 delta)
{
    // A tick is 16 clock units: with lastTick 100 and a delta of 2 the clock is set to 102 * 16 =
    // 1632. The time is counted from lastTick, so two calls with no frame between them do not add
    // up.
    Win32Test_SetClock((gLoop.lastTick + delta) << 4);
}

std::vector<std::string> SystemTest_MenuLines(DebugMenu* pMenu)
{
    std::vector<std::string> lines;
    DebugMenuItem items[DEBUGOPTIONS_MAX_ITEMS];
    int32 n = DebugOptions_GetItems(pMenu, items, DEBUGOPTIONS_MAX_ITEMS);
    // An item without an option is a submenu, and its pMenu is read only in that case.
    for (int32 i = 0; i < n; i++)
        lines.push_back(items[i].pOption ? std::string(items[i].pOption->description)
                                         : "[" + std::string(items[i].pMenu->title) + "]");
    return lines;
}

std::vector<std::string> SystemTest_Texts()
{
    std::vector<std::string> texts;
    for (int32 i = 0; i < Font_TestGetTextCount(); i++)
        texts.push_back(Font_TestGetText(i)->text);
    return texts;
}

int32 SystemTest_CountTexts(const char* pText)
{
    std::vector<std::string> texts = SystemTest_Texts();
    return (int32)std::count(texts.begin(), texts.end(), std::string(pText));
}

bool SystemTest_AttachPad()
{
    // Enough for SystemTest_SetPad, which uses axes 0 to 3 and button numbers up to 16.
    if (!Win32Test_AttachJoystick(4, 17))
        return false;
    Input_Init(); // the pad is found when input starts
    return Input_GetPortStatus(INPUT_PORT_FIRST_JOYSTICK) == 0;
}

void SystemTest_SetPad(int32 id, int32 value)
{
    // Joystick button numbers (from 1) of the pad ids 0 to 15; the SDL axes of the ids 16 to 19 (Y, X, R, Z).
    static const int padButtons[16] = {9, 10, 11, 12, 13, 14, 15, 16, 5, 6, 7, 8, 1, 2, 3, 4};
    static const int padAxes[4] = {1, 0, 3, 2};
    // The table counts buttons from 1 and the call from 0, so id 12 is button 1, passed as 0. On a
    // stick, 0 gives -32768, 128 gives 128 and 255 gives 32767, the full signed 16-bit range.
    // Other ids do nothing.
    if (id >= 0 && id < 16)
        Win32Test_SetJoystickButton(padButtons[id] - 1, value != 0);
    else if (id >= PSX_BID_LVERTANALOG && id <= PSX_BID_RHORIZANALOG)
        // 257 steps of the axis a step of the pad's 0..255: v x 257 reads back as v exactly.
        Win32Test_SetJoystickAxis(padAxes[id - PSX_BID_LVERTANALOG], value * 257 - 32768);
}

void SystemTest_ReadInput()
{
    MSG msg;
    // PeekMessageA does not wait, so an empty queue goes straight on to Input_Update.
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    Input_Update();
}

std::vector<std::string> SystemTest_Draws()
{
    std::vector<std::string> draws;
    for (const D3D8TestDraw& draw : D3D8Test_GetDraws())
    {
        const char* pType = "?";
        switch (draw.type)
        {
        case D3DPT_POINTLIST:
            pType = "POINTLIST";
            break;
        case D3DPT_LINELIST:
            pType = "LINELIST";
            break;
        case D3DPT_LINESTRIP:
            pType = "LINESTRIP";
            break;
        case D3DPT_TRIANGLELIST:
            pType = "TRIANGLELIST";
            break;
        case D3DPT_TRIANGLESTRIP:
            pType = "TRIANGLESTRIP";
            break;
        case D3DPT_TRIANGLEFAN:
            pType = "TRIANGLEFAN";
            break;
        default:
            break;
        }
        draws.push_back(std::string(pType) + " " + std::to_string(draw.primitiveCount));
    }
    return draws;
}

// An index past the end of the log throws std::out_of_range. The cast comes before the addition so
// that startVertex counts whole vertices, not bytes; the result has meaning only for a draw whose
// buffer holds DX8Vertex data. No copy is made here.
const DX8Vertex* SystemTest_DrawVertices(size_t drawIndex)
{
    const D3D8TestDraw& draw = D3D8Test_GetDraws().at(drawIndex);
    return (const DX8Vertex*)D3D8Test_GetVertexBufferData(draw.pStream) + draw.startVertex;
}
