#include "SystemTestEnv.h"

#include "FakeGame.h"
#include "SampleDataFolder.h"
#include "DebugOptions.h"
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
    Win32Test_UseTestClock(true);
    Win32Test_SetClock(0);
    Win32Test_SetClockStepPerRead(0);
    StandIn_ResetAll();
    System_ResetState();
    FakeGame_Reset();
}

void SystemTest_Start(const char* commandLine)
{
    SystemTest_ResetAll();
    System_RegisterWindowClass(NULL);
    System_SetDisplaySettings(1, 640, 480, 0, 24);
    System_SetScreenSize(640, 512);
    Game_SetAppInfo();
    System_InitModules(commandLine);
}

void SystemTest_Stop()
{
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
    Win32Test_SetClock((gLoop.lastTick + delta) << 4);
}

std::vector<std::string> SystemTest_MenuLines(DebugMenu* pMenu)
{
    std::vector<std::string> lines;
    DebugMenuItem items[DEBUGOPTIONS_MAX_ITEMS];
    int32 n = DebugOptions_GetItems(pMenu, items, DEBUGOPTIONS_MAX_ITEMS);
    for (int32 i = 0; i < n; i++)
        lines.push_back(items[i].pOption ? std::string(items[i].pOption->description)
                                         : "[" + std::string(items[i].pMenu->title) + "]");
    return lines;
}

std::vector<std::string> SystemTest_Texts()
{
    std::vector<std::string> texts;
    for (int32 i = 0; i < StandIn_GetTextCount(); i++)
        texts.push_back(StandIn_GetText(i)->text);
    return texts;
}

int32 SystemTest_CountTexts(const char* pText)
{
    std::vector<std::string> texts = SystemTest_Texts();
    return (int32)std::count(texts.begin(), texts.end(), std::string(pText));
}
