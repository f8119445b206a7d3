/*
 * Runs the engine's real start-up, window procedure, frame step and shutdown against test doubles
 * for Win32, Direct3D 8 and FSOUND, then checks the recorded call order and the state left behind.
 * Most tests start the engine with a command line, poke it through posted messages or direct
 * calls, and read globals such as gSystem, gLoop and DisplaySettings. Those globals are shared by
 * the whole process, so the fixture shuts the engine down and resets everything after each test.
 * Start-up failures end the process, so they run last in the file as death tests, each case in a
 * child process.
 */
#include "CallTrace.h"
#include "FakeGame.h"
#include "SystemTestEnv.h"
#include "System_local.h"

#include "../../SolvieCommon/PC/StandIns.h"

#include "Animation.h"
#include "Camera.h"
#include "Debug.h"
#include "Font.h"
#include "DebugInfo.h"
#include "DebugOptions.h"
#include "File.h"
#include "FileSys.h"
#include "Heap.h"
#include "Input.h"
#include "Material.h"
#include "Translation.h"
#include "DirectLight.h"
#include "Texture.h"
#include "View.h"
#include "TranslationWriter.h"
#include "VNAnimScript.h"
#include "VNGrass_PC.h"
#include "VNSound_FMod.h"

#include <D3D8Test.h>
#include <FSoundTest.h>
#include <Win32Test.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
class SystemTest : public ::testing::Test
{
  protected:
    // Runs even when an ASSERT has left the test early, so a half-finished test cannot leave a
    // running engine to the next one.
    void TearDown() override
    {
        // An initialised heap is the sign that the engine is still up, since shutdown takes the
        // heap down too. Tests that already shut down, or that never got past the mutex check,
        // skip this step and avoid a second shutdown.
        if (Heap_IsInitialised())
            System_DeinitModules();
        SystemTest_ResetAll();
    }
};

// What start-up and shutdown must do in order: the steps that build on one another.
const std::vector<std::string> startupOrder = {
    "System_ParseCommandLine",
    "Heap_Initialise",
    "Debug_Init",
    "DebugOptions_Init",
    "FileSys_Init",
    "System_BuildFileIndex",
    "Translation_Init",
    "GetDeviceCaps",
    "FileMonitor_Init",
    "CreateWindowExA",
    "System_InitDirect3D",
    "System_SetDefaultRenderStates",
    "Font_Init",
    "View_Init",
    "SendMessageA", // the switch to full screen, unless "-windowed"
    "Input_Init",
    "Sound_Init",
    "Font::Create",
    "DebugInfo_Init",
};

// Not a plain reversal of start-up: the heap was nearly the first thing up, yet it goes down
// before Direct3D, which comes last.
const std::vector<std::string> shutdownOrder = {
    "DebugInfo_Deinit",   "Sound_Deinit",         "Translation_Deinit",    "Font_Deinit",
    "FileMonitor_Deinit", "System_FreeFileIndex", "DebugOptions_Deinit",   "System_FreeCommandLine",
    "Debug_Deinit",       "Heap_Deinitialise",    "System_DeinitDirect3D",
};

// Starts as true so that a callback that never ran makes the later EXPECT_FALSE fail instead of
// passing by accident.
bool bPausedAtUpdate = true;
// Samples the sound state at the moment the game updates. Looking after the frame would show only
// that sound was resumed, not that it was resumed before the update.
void NotePausedAtUpdate(int32 n)
{
    (void)n;
    bPausedAtUpdate = FSOUND_GetPaused(FSOUND_ALL);
}

// Works on its own copy, so the shared order list stays intact for the next pass. Every entry
// equal to the name goes; with no match the list comes back unchanged.
std::vector<std::string> Without(std::vector<std::string> names, const std::string& name)
{
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
    return names;
}
} // namespace

// The order check tolerates other calls between the listed ones, so the count and the last call
// are checked separately.
TEST_F(SystemTest, StartUpRunsTheModulesInOrder)
{
    for (const char* commandLine : {"", "-windowed"})
    {
        SystemTest_Start(commandLine);
        // The empty command line has only its terminator, so its first character is 0 and the pass
        // counts as full screen.
        const bool bWindowed = commandLine[0] != 0;
        EXPECT_EQ(CallTrace_CheckOrder(bWindowed ? Without(startupOrder, "SendMessageA") : startupOrder), "")
            << commandLine;
        std::vector<std::string> calls = CallTrace_Get();
        // The windowed order list leaves SendMessageA out, which alone would not prove that it was
        // not called; the count of 0 does.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "SendMessageA"), bWindowed ? 0 : 1) << commandLine;
        EXPECT_EQ(calls.back(), "DebugInfo_Init") << commandLine;
        // The engine must be down before the loop starts it again with the other command line.
        SystemTest_Stop();
    }
    // This third start is left running for the state checks below; TearDown stops it.
    SystemTest_Start("-windowed");
    EXPECT_TRUE(Heap_IsInitialised());
    // The file system finds the working folder's loose files; English is set.
    int32 length = 0;
    EXPECT_GT(System_GetFileIndexCount(), 0);
    EXPECT_TRUE(FileSys_Exists("LANGUAGE.INI", &length));
    EXPECT_GT(length, 0);
    EXPECT_EQ(Translation_GetLanguage(), LANGUAGE_ENGLISH);
    EXPECT_TRUE(Animation_IsInitialised());
    EXPECT_TRUE(VNAnimScript_IsInitialised());
    EXPECT_EQ(Animation_GetFrameRate(), DisplaySettings.refreshRate);
    // ASSERT rather than EXPECT, because the next line dereferences the pointer and a null would
    // crash the whole test program.
    ASSERT_NE(gpDebugFont, nullptr);
    EXPECT_STREQ(gpDebugFont->name, "DebugFont1");
    EXPECT_TRUE(DebugOptions_IsInitialised());
    EXPECT_TRUE(DebugInfo_IsInitialised());
    EXPECT_GT(Grass_GetNmbrOfTypes(), 0);
    EXPECT_EQ(gpDebugCamera->pBindings->entries[CAMERA_STRAFE].enabled, 1); // the controls are bound
    EXPECT_NE(pd3dDevice, nullptr);
    EXPECT_NE(pVerticeList, nullptr);
    // The light comes up before the view, which takes it as its light.
    ASSERT_NE(pDefaultView, nullptr);
    EXPECT_EQ(pDefaultView->pLight, DirectLight_GetDefault());
    // The texture module is up: the debug shapes' material has loaded its texture.
    ASSERT_NE(Texture::Find("DebugParticle"), nullptr);
    EXPECT_NE(Material::Find("DebugParticle"), nullptr);
    EXPECT_EQ(gLoop.updateCount, 0);
    EXPECT_TRUE(Sound_IsInitialised());
    EXPECT_EQ(Input_GetPortStatus(INPUT_PORT_KEYBOARD), 0);
}

TEST_F(SystemTest, ShutdownReleasesEverythingInOrder)
{
    // The second token is there so that the command line has something to free, which the token
    // count of 0 below then confirms.
    SystemTest_Start("-windowed -x");
    // Drops the start-up calls, so the order and the last entry describe shutdown alone.
    CallTrace_Clear();
    System_DeinitModules();
    EXPECT_EQ(CallTrace_CheckOrder(shutdownOrder), "");
    EXPECT_EQ(CallTrace_Get().back(), "System_DeinitDirect3D");
    EXPECT_FALSE(Translation_IsInitialised());
    EXPECT_FALSE(Animation_IsInitialised());
    EXPECT_FALSE(VNAnimScript_IsInitialised());
    EXPECT_EQ(System_GetFileIndexCount(), 0);
    EXPECT_FALSE(Heap_IsInitialised());
    EXPECT_EQ(System_GetCommandLineTokenCount(), 0);
    EXPECT_EQ(gpDebugFont, nullptr);
    EXPECT_FALSE(Sound_IsInitialised());
    EXPECT_FALSE(DebugOptions_IsInitialised());
    EXPECT_FALSE(DebugInfo_IsInitialised());
    EXPECT_EQ(Grass_GetNmbrOfTypes(), 0);
    EXPECT_EQ(pd3dDevice, nullptr);
    EXPECT_EQ(pVerticeList, nullptr);
    EXPECT_EQ(pDefaultView, nullptr);
    // Null globals show only that the pointers were cleared. The live object count also catches a
    // Direct3D object whose reference was never released.
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), 0);
}

TEST_F(SystemTest, StartUpCreatesTheEngineDebugOptions)
{
    SystemTest_Start("-windowed");
    DebugMenu* pEngine = DebugOptions_GetEngineMenu();
    // Each row ties an option to the variable it edits. The addresses are compared, not the
    // values, so an option bound to a copy with the same value would fail.
    struct Case
    {
        const char* description;
        int32 type;
        void* pData;
    } cases[] = {
        {"Debug Mode", DEBUGOPTION_TOGGLE, &gLoop.bDebugMode},
        {"Show Debug Info", DEBUGOPTION_TOGGLE, &gLoop.bShowDebugInfo},
        {"Game Paused In Debug Mode", DEBUGOPTION_TOGGLE, &DisplaySettings.bPauseInDebugMode},
        {"Num Frames To Single Step", DEBUGOPTION_NUMBER, &DisplaySettings.framesToSingleStep},
        {"RenderState FillMode", DEBUGOPTION_LIST, &gLoop.fillModeIndex},
        {"Exit Game", DEBUGOPTION_TOGGLE, &gLoop.bExitGame},
        {"Language", DEBUGOPTION_LIST, Translation_GetLanguageOption()},
    };
    for (const Case& c : cases)
    {
        // The search from the engine menu also reaches its submenus: "Show Debug Info" is found
        // here although it is listed under "Debug Mode Menu" below.
        DebugOption* pOption = DebugOptions_Find(pEngine, c.description);
        ASSERT_NE(pOption, nullptr) << c.description;
        EXPECT_EQ(pOption->type, c.type) << c.description;
        EXPECT_EQ(pOption->pData, c.pData) << c.description;
    }
    // The engine menu lists its options as the start-up steps made them, then its submenus.
    EXPECT_EQ(SystemTest_MenuLines(pEngine),
              (std::vector<std::string>{"Debug Mode", "Language", "RenderState FillMode", "Exit Game",
                                        "[Rendering / Materials / Textures]", "[Debug Mode Menu]", "[Font Options]"}));
    // In these lines a submenu appears as its title in square brackets and an option as its plain
    // description, so one list checks both kinds and their order.
    EXPECT_EQ(SystemTest_MenuLines(DebugOptions_FindMenu(pEngine, "Font Options")),
              (std::vector<std::string>{"Show font wrapping area", "CrossHair: "}));
    EXPECT_EQ(SystemTest_MenuLines(DebugOptions_FindMenu(pEngine, "Debug Mode Menu")),
              (std::vector<std::string>{"Show Debug Info", "Game Paused In Debug Mode", "Num Frames To Single Step"}));
    EXPECT_STREQ(DebugOptions_GetRootMenu()->title, "Main Menu - Vandrel Release 89");
    EXPECT_EQ(SystemTest_MenuLines(DebugOptions_GetRootMenu()),
              (std::vector<std::string>{"Ray Collide DrawMode", "[Vandrel Options]", "[Model Options]"}));
    EXPECT_EQ(DebugOptions_Find(pEngine, "Num Frames To Single Step")->step, 1);
    DebugOption* pFill = DebugOptions_Find(pEngine, "RenderState FillMode");
    EXPECT_EQ(pFill->strings, gVNDefaults.fillModeNames);
    EXPECT_STREQ(pFill->strings[3], "Wireframe");
    // The list of names ends with a null pointer, here at index 10. Adding or removing a fill mode
    // moves that end and this index with it.
    EXPECT_EQ(pFill->strings[10], nullptr);
    // The languages found at start-up (the sample data has English only), switched by the option's callback.
    DebugOption* pLanguage = DebugOptions_Find(pEngine, "Language");
    // Both sides are pointers: the option must use the translation module's own list, not an equal
    // one.
    EXPECT_EQ(pLanguage->strings, Translation_GetLanguageList());
    EXPECT_STREQ(pLanguage->strings[0], "English");
    EXPECT_EQ(pLanguage->strings[1], nullptr);
    EXPECT_EQ(pLanguage->callback, &Translation_OnLanguageChosen);
}

TEST_F(SystemTest, CommandLineOptionsSetDebugModeStopFrameAndCamera)
{
    // A stopFrame of -1 is what remains when the option is absent, which keeps it apart from the 0
    // read from an option without a value. The repositions field serves only as a flag: nonzero
    // means the camera was moved.
    struct Case
    {
        const char* commandLine;
        uint8 bDebugMode;
        int32 stopFrame;
        int32 repositions;
    } cases[] = {
        {"-windowed", 0, -1, 0},
        {"-windowed -DebugMode", 1, -1, 0},
        {"-windowed -StopFrame=100", 0, 100, 0},
        {"-windowed -StopFrame", 0, 0, 0}, // no value reads as 0
        // Numbers beyond the int range are clamped.
        {"-windowed -StopFrame=2147483647", 0, INT32_MAX, 0},
        {"-windowed -StopFrame=4294967396", 0, INT32_MAX, 0},
        {"-windowed -StopFrame=99999999999", 0, INT32_MAX, 0},
        {"-windowed -StopFrame=99999999999999999999999", 0, INT32_MAX, 0},
        {"-windowed -StopFrame=-99999999999", 0, INT32_MIN, 0},
        {"-windowed -DebugModeCamera=1,2,3,4,5,6", 0, -1, 1},
        {"-windowed -DebugModeCamera=1,2,3", 0, -1, 0}, // fewer than six numbers move nothing
        {"-windowed -DebugModeCamera", 0, -1, 0},
    };
    for (const Case& c : cases)
    {
        // A fresh start for each row keeps one row's options from showing up in the next.
        SystemTest_Start(c.commandLine);
        EXPECT_EQ(gLoop.bDebugMode, c.bDebugMode) << c.commandLine;
        // Turning debug mode on from the command line turns the debug display on with it, so one
        // expected value serves both.
        EXPECT_EQ(gLoop.bShowDebugInfo, c.bDebugMode) << c.commandLine;
        EXPECT_EQ(DisplaySettings.stopFrame, c.stopFrame) << c.commandLine;
        ASSERT_NE(gpDebugCamera, nullptr);
        // The third of the six numbers is position z, so "1,2,3,4,5,6" gives 3; an unmoved camera
        // keeps its built z of -10.
        EXPECT_EQ(gpDebugCamera->position.z, c.repositions ? 3.0f : -10.0f) << c.commandLine; // moved, or as built
        SystemTest_Stop();
    }
}

// The numbers also cover the accepted forms: a fraction, a negative value and an exponent, with
// 5e1 read as 50.
TEST_F(SystemTest, DebugModeCameraTakesPositionThenTarget)
{
    SystemTest_Start("-windowed -DebugModeCamera=1.5,2,-3,4,5e1,6");
    EXPECT_EQ(gpDebugCamera->mode, 0);
    EXPECT_FLOAT_EQ(gpDebugCamera->position.x, 1.5f);
    EXPECT_FLOAT_EQ(gpDebugCamera->position.z, -3.0f);
    EXPECT_FLOAT_EQ(gpDebugCamera->target.x, 4.0f);
    EXPECT_FLOAT_EQ(gpDebugCamera->target.y, 50.0f);
    EXPECT_FLOAT_EQ(gpDebugCamera->target.z, 6.0f);
}

TEST_F(SystemTest, WindowIsAVisiblePopUpAtTheTopLeftWithTheAppName)
{
    SystemTest_Start("-windowed");
    HWND hWnd = DisplaySettings.hWnd;
    ASSERT_NE(hWnd, nullptr);
    // The handle is kept in two globals, and both must name the same window.
    EXPECT_EQ(hWnd, gSystem.hWnd);
    EXPECT_TRUE(Win32Test_IsVisible(hWnd));
    EXPECT_TRUE(Win32Test_IsAcceptingFiles(hWnd));
    EXPECT_STREQ(Win32Test_GetWindowTitleUtf8(hWnd), "Vandrel");
    RECT r;
    ASSERT_TRUE(GetWindowRect(hWnd, &r));
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    // The right and bottom edges of a RECT lie just outside the window, so the plain difference is
    // the size, with no 1 to add.
    EXPECT_EQ(r.right - r.left, 640);
    EXPECT_EQ(r.bottom - r.top, 480);
    EXPECT_FALSE(gSystem.bFullscreen);
}

TEST_F(SystemTest, StartsFullScreenUnlessWindowed)
{
    SystemTest_Start("");
    EXPECT_TRUE(gSystem.bFullscreen);
    // These are the parameters most recently given to the device, so after start-up they describe
    // the full-screen mode that the switch message brought about.
    const D3DPRESENT_PARAMETERS& pp = D3D8Test_GetLastPresentParameters();
    EXPECT_FALSE(pp.Windowed);
    EXPECT_EQ(pp.BackBufferWidth, 640u);
    EXPECT_EQ(pp.BackBufferHeight, 480u);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_FLIP);
    EXPECT_EQ(pp.BackBufferCount, 2u);
    EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D16);
    // The cast makes both sides unsigned, as the constant is a signed long and the field is a
    // UINT.
    EXPECT_EQ(pp.FullScreen_PresentationInterval, (UINT)D3DPRESENT_INTERVAL_ONE);
    EXPECT_EQ(pp.hDeviceWindow, gSystem.hWnd);
    EXPECT_NE(pVerticeList, nullptr);
}

// With leaving disallowed, Alt+Enter works one way only: the first release switches to full
// screen, and the second must not even touch the device.
TEST_F(SystemTest, AltEnterTurnsTheWindowFullScreenAndThenDoesNothing)
{
    FakeGame_Reset();
    SystemTest_Start("-windowed");
    gVNDefaults.bAllowLeaveFullscreen = 0; // as the game sets it
    HWND hWnd = gSystem.hWnd;
    EXPECT_TRUE(D3D8Test_GetLastPresentParameters().Windowed);

    // Posting only queues the message; the pump on the next line delivers it to the window
    // procedure. The pump returns true only for a quit, hence the EXPECT_FALSE.
    Win32Test_PostAltEnterRelease(hWnd);
    EXPECT_FALSE(System_PumpMessages());
    EXPECT_TRUE(gSystem.bFullscreen);
    EXPECT_FALSE(D3D8Test_GetLastPresentParameters().Windowed);
    // Taken after the first switch, so any reset caused by the second key release shows as a
    // difference.
    int resets = D3D8Test_GetCounters().reset;

    Win32Test_PostAltEnterRelease(hWnd);
    EXPECT_FALSE(System_PumpMessages());
    EXPECT_TRUE(gSystem.bFullscreen);
    EXPECT_EQ(D3D8Test_GetCounters().reset, resets);
}

TEST_F(SystemTest, LeavingFullScreenPutsTheWindowBackWhereItWas)
{
    SystemTest_Start("-windowed"); // the engine's own default allows leaving full screen
    HWND hWnd = gSystem.hWnd;
    // Moves the window away from its starting corner, so that being put back at 30, 40 cannot be
    // confused with being placed at 0, 0 again.
    SetWindowPos(hWnd, HWND_TOP, 30, 40, 640, 480, 0);
    // Deliberately odd values, so the full-size viewport found at the end must have been set by
    // the switches.
    pDefaultView->SetViewport(1, 2, 3, 4);

    // Calls the window procedure directly, so no pump is needed. The first release enters full
    // screen and the second leaves it.
    System_WindowProc(hWnd, WM_SYSKEYUP, VK_RETURN, 0);
    ASSERT_TRUE(gSystem.bFullscreen);
    System_WindowProc(hWnd, WM_SYSKEYUP, VK_RETURN, 0);
    EXPECT_FALSE(gSystem.bFullscreen);

    const D3DPRESENT_PARAMETERS& pp = D3D8Test_GetLastPresentParameters();
    EXPECT_TRUE(pp.Windowed);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(pp.FullScreen_PresentationInterval, 0u);
    EXPECT_EQ(pp.BackBufferWidth, 640u); // unchanged from full screen
    RECT r;
    GetWindowRect(hWnd, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    // The view stores the corners of its area inclusively, so a 640 by 480 screen ends at 639 and
    // 479, while the device viewport below holds the width and height themselves.
    const float* viewport = pDefaultView->viewport;
    EXPECT_EQ(viewport[0], 0.0f);
    EXPECT_EQ(viewport[1], 0.0f);
    EXPECT_EQ(viewport[2], 639.0f);
    EXPECT_EQ(viewport[3], 479.0f);
    D3DVIEWPORT8 deviceViewport = {};
    pd3dDevice->GetViewport(&deviceViewport);
    EXPECT_EQ(deviceViewport.Width, 640u);
    EXPECT_EQ(deviceViewport.Height, 480u);
    EXPECT_NE(pVerticeList, nullptr);
}

// In full screen the procedure answers the hit test and a set of system commands itself; in a
// window it must give the same results as the default handling.
TEST_F(SystemTest, WindowProcedureAnswersItsTable)
{
    SystemTest_Start("-windowed");
    HWND hWnd = gSystem.hWnd;
    EXPECT_EQ(System_WindowProc(hWnd, WM_ERASEBKGND, 0, 0), 1);

    const WPARAM swallowed[] = {SC_SIZE, SC_MOVE, SC_MAXIMIZE, SC_KEYMENU, SC_MONITORPOWER};
    // Windowed: everything reaches the default handling.
    EXPECT_EQ(System_WindowProc(hWnd, WM_NCHITTEST, 0, 0), DefWindowProcA(hWnd, WM_NCHITTEST, 0, 0));
    for (WPARAM command : swallowed)
        EXPECT_EQ(System_WindowProc(hWnd, WM_SYSCOMMAND, command, 0), DefWindowProcA(hWnd, WM_SYSCOMMAND, command, 0))
            << command;

    // Sets only the flag, without switching the device, because the procedure's choice depends on
    // it. It has to go back to 0 below so that the Space key check starts from a windowed state.
    gSystem.bFullscreen = 1;
    EXPECT_EQ(System_WindowProc(hWnd, WM_NCHITTEST, 0, 0), HTCLIENT);
    for (WPARAM command : swallowed)
        EXPECT_EQ(System_WindowProc(hWnd, WM_SYSCOMMAND, command, 0), 1) << command;
    // Compared exactly: a command with extra low bits is not swallowed.
    EXPECT_EQ(System_WindowProc(hWnd, WM_SYSCOMMAND, SC_MOVE | 2, 0),
              DefWindowProcA(hWnd, WM_SYSCOMMAND, SC_MOVE | 2, 0));
    gSystem.bFullscreen = 0;

    // Keys other than Return do not switch.
    System_WindowProc(hWnd, WM_SYSKEYUP, VK_SPACE, 0);
    EXPECT_FALSE(gSystem.bFullscreen);
}

TEST_F(SystemTest, ActivationPausesAndResumesSound)
{
    SystemTest_Start("-windowed");
    HWND hWnd = gSystem.hWnd;
    // A wParam of 0 means the application is losing activation, and nonzero means it is gaining
    // it.
    System_WindowProc(hWnd, WM_ACTIVATEAPP, 0, 0);
    EXPECT_TRUE(gSystem.bWindowInactive);
    EXPECT_TRUE(FSOUND_GetPaused(FSOUND_ALL));
    System_WindowProc(hWnd, WM_ACTIVATEAPP, 1, 0);
    EXPECT_FALSE(gSystem.bWindowInactive);
    EXPECT_FALSE(FSOUND_GetPaused(FSOUND_ALL));
}

// Both focus messages are already queued when the frame begins, so a single System_RunFrame has to
// pause, resume and then carry on with its update and draw.
TEST_F(SystemTest, InactiveWindowHoldsUpdatesDrawingAndSoundUntilActive)
{
    SystemTest_Start("-windowed");
    HWND hWnd = gSystem.hWnd;
    System_BeginMainLoop();
    Win32Test_PostFocusLost(hWnd);
    Win32Test_PostFocusGained(hWnd);
    SystemTest_AdvanceTicks(1);
    // Leaves only the calls of the coming frame in the record that is compared below.
    StandIn_ClearCalls();
    // Counters are compared with this snapshot because start-up may already have paused or resumed
    // sound.
    const FSoundTestCounters before = FSoundTest_GetCounters();
    bPausedAtUpdate = true;
    FakeGame_SetUpdateCallback(NotePausedAtUpdate);
    EXPECT_FALSE(System_RunFrame());
    // Removed straight after the frame, so that later updates do not overwrite the sampled value.
    FakeGame_SetUpdateCallback(NULL);
    // Paused while inactive, resumed before the game goes on.
    EXPECT_EQ(FSoundTest_GetCounters().pauseAll, before.pauseAll + 1);
    EXPECT_EQ(FSoundTest_GetCounters().resumeAll, before.resumeAll + 1);
    EXPECT_FALSE(bPausedAtUpdate);
    EXPECT_EQ(SystemTest_CallsAmong({"Game_Update", "Game_Draw"}),
              (std::vector<std::string>{"Game_Update", "Game_Draw"}));
}

// The quit must be noticed while the frame is held for the inactive window. System_RunFrame then
// returns true to end the loop, and sound stays paused because focus never came back.
TEST_F(SystemTest, QuitWhileInactiveEndsTheLoopWithoutUpdating)
{
    SystemTest_Start("-windowed");
    System_BeginMainLoop();
    Win32Test_PostFocusLost(gSystem.hWnd);
    Win32Test_PostSdlQuit();
    SystemTest_AdvanceTicks(1);
    EXPECT_TRUE(System_RunFrame());
    EXPECT_TRUE(FSOUND_GetPaused(FSOUND_ALL));
    EXPECT_EQ(FakeGame_GetUpdateCount(), 0);
    EXPECT_EQ(FakeGame_GetDrawCount(), 0);
}

TEST_F(SystemTest, DestroyPostsQuit)
{
    SystemTest_Start("-windowed");
    // The procedure only posts the quit here; it is the pump on the next line that takes it from
    // the queue and reports it by returning true.
    System_WindowProc(gSystem.hWnd, WM_DESTROY, 0, 0);
    EXPECT_TRUE(System_PumpMessages());
    EXPECT_FALSE(Win32Test_IsAcceptingFiles(gSystem.hWnd));
}

TEST_F(SystemTest, DroppedFileIsKept)
{
    SystemTest_Start("-windowed");
    Win32Test_PostDropFile(gSystem.hWnd, "/tmp/some file.txt");
    EXPECT_FALSE(System_PumpMessages());
    // ASSERT guards the read of entry 0 on the next line.
    ASSERT_EQ(System_GetDroppedFileCount(), 1);
    EXPECT_STREQ(System_GetDroppedFile(0), "/tmp/some file.txt");
}

TEST_F(SystemTest, WinMainRunsGameBetweenStartUpAndShutdownAndReturnsZero)
{
    // WinMain does the whole start-up itself, so this test clears the shared state instead of
    // calling SystemTest_Start.
    SystemTest_ResetAll();
    // WinMain runs its own loop and the test cannot advance ticks from outside, so each clock read
    // moves time on by 16.
    Win32Test_SetClockStepPerRead(16);
    FakeGame_QuitAtUpdate(1);
    // The process id in the title keeps test programs running at the same time from claiming the
    // same mutex name.
    std::string name = "SystemTest WinMain " + std::to_string(getpid());
    FakeGame_SetAppTitle(name.c_str());
    // WinMain takes a writable string, so a literal cannot be passed directly.
    char commandLine[] = "-windowed";
    EXPECT_EQ(WinMain(NULL, NULL, commandLine, SW_SHOWDEFAULT), 0);
    EXPECT_EQ(
        CallTrace_CheckOrder({"Game_SetAppInfo", "CreateMutexA", "System_ParseCommandLine", "DebugInfo_Init",
                              "Game_Init", "Game_Deinit", "DebugInfo_Deinit", "Heap_Deinitialise", "ReleaseMutex"}),
        "");
    EXPECT_EQ(FakeGame_GetUpdateCount(), 1); // the quit came at the first update: that frame is not drawn
    EXPECT_EQ(FakeGame_GetDrawCount(), 0);
    EXPECT_FALSE(Heap_IsInitialised());
    // The mutex was released: it can be taken again.
    HANDLE hMutex = CreateMutexA(NULL, TRUE, name.c_str());
    // CreateMutexA returns a valid handle even when the name is already taken, so only the last
    // error tells a new mutex from an existing one. It must be read before another call can change
    // it.
    EXPECT_NE(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
    CloseHandle(hMutex);
}

TEST_F(SystemTest, SecondInstanceReturnsAtOnce)
{
    SystemTest_ResetAll();
    std::string name = "SystemTest second " + std::to_string(getpid());
    // The test plays the first instance by holding the mutex under the title that WinMain will
    // use.
    HANDLE hFirst = CreateMutexA(NULL, TRUE, name.c_str());
    ASSERT_NE(hFirst, nullptr);
    // Removes the test's own CreateMutexA call, which would otherwise count towards the order
    // checked below.
    CallTrace_Clear();
    FakeGame_SetAppTitle(name.c_str());
    char commandLine[] = "-windowed";
    EXPECT_EQ(WinMain(NULL, NULL, commandLine, SW_SHOWDEFAULT), 0);
    EXPECT_EQ(CallTrace_CheckOrder({"Game_SetAppInfo", "CreateMutexA"}), "");
    EXPECT_EQ(CallTrace_Get().back(), "CreateMutexA"); // nothing else runs
    EXPECT_EQ(gSystem.hWnd, nullptr);
    EXPECT_FALSE(Heap_IsInitialised());
    CloseHandle(hFirst);
}

// Start-up failures: the box captioned with the translated "TEXT_MBoxError" and the failure's translated text,
// then exit status 1; and the start-up checks around them.
namespace
{
// A row with boxTags expects a failure box and ignores pattern; a row without them must give a
// pattern, as it is then turned into a string and a null would be invalid.
struct StartCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; they act only
    // through the global settings of the test doubles.
    void (*setup)();
    const char* boxTags; // the texts of the failure box (two tags joined by "\n"); NULL: no such box
    int exitCode;
    const char* pattern; // what standard error shows when there is no failure box
};

const StartCase startCases[] = {
    {"desktop below 16 bits", [] { Win32Test_SetDesktopBitsPerPixel(8); }, "TEXT_WrongDesktopBitdepth01", 1, NULL},
    {"d3d8.dll missing", [] { Win32Test_SetLibraryMissing("d3d8.dll", true); }, "TEXT_DirectXError01", 1, NULL},
    {"entry point missing", [] { D3D8Test_SetEntryPointMissing(true); }, "TEXT_DirectXError02", 1, NULL},
    {"Direct3DCreate8 gives NULL", [] { D3D8Test_SetCreateReturnsNull(true); }, "TEXT_DirectXError02", 1, NULL},
    {"no full-screen format", [] { D3D8Test_SetSupportedFullscreenFormats({D3DFMT_A8R8G8B8}); }, "TEXT_DirectXError03",
     1, NULL},
    {"no device at all",
     []
     {
         // All three kinds of vertex processing have to fail, since any one that works would give
         // start-up a device to go on with.
         D3D8Test_FailCreateDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING, true);
         D3D8Test_FailCreateDevice(D3DCREATE_MIXED_VERTEXPROCESSING, true);
         D3D8Test_FailCreateDevice(D3DCREATE_SOFTWARE_VERTEXPROCESSING, true);
     },
     "TEXT_DirectXError04\nTEXT_DirectXError05", 1, NULL},
    {"Intel 810 on a 24-bit desktop",
     []
     {
         // The warning needs both the adapter and the 24-bit desktop. The last row keeps the
         // adapter, changes only the desktop format and expects start-up to succeed.
         D3D8Test_SetAdapterDescription("Intel(R) 810 Chipset Graphics Driver");
         D3D8Test_SetDesktopFormat(D3DFMT_R8G8B8);
     },
     "TEXT_Inteli810Warning01", 1, NULL},
    {"the shared vertex buffer cannot be made", [] { D3D8Test_FailCreateVertexBuffer(true); }, NULL, 1,
     "Failed Condition: \\(SUCCEEDED\\(result\\)\\)\nSystem_InitModules: pd3dDevice->CreateVertexBuffer\\(\\) "
     "failed"},
    {"Intel 810 on another desktop starts",
     []
     {
         D3D8Test_SetAdapterDescription("Intel(R) 810 Chipset Graphics Driver");
         D3D8Test_SetDesktopFormat(D3DFMT_X8R8G8B8);
     },
     NULL, 0, "started"},
};

// The expected box: caption, then the texts of the tags.
std::string ExpectedBox(const std::string& tags)
{
    std::string box = TranslationWriter_SampleText("TEXT_MBoxError") + "\n";
    // At most one newline is expected: "A\nB" is split into tags A and B, each translated on its
    // own, because the joined string is not itself a tag.
    size_t newline = tags.find('\n');
    if (newline == std::string::npos)
        return box + TranslationWriter_SampleText(tags);
    return box + TranslationWriter_SampleText(tags.substr(0, newline)) + "\n" +
           TranslationWriter_SampleText(tags.substr(newline + 1));
}

// The expected text is matched as a regular expression, so punctuation in a translation has to be
// taken literally: "a.b (c)" becomes "a\.b \(c\)".
std::string RegexQuote(const std::string& text)
{
    std::string quoted;
    for (char c : text)
    {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            quoted += '\\';
        quoted += c;
    }
    return quoted;
}

// Runs in the death test's child process, so neither the settings made by the case nor the engine
// state reaches the parent.
void StartWith(const StartCase& c)
{
    // The reset comes before the setup, as it would otherwise wipe out the failure just arranged.
    SystemTest_ResetAll();
    c.setup();
    // Registered before the modules come up, because start-up creates the main window.
    System_RegisterWindowClass(NULL);
    Game_SetAppInfo();
    System_InitModules("-windowed");
    // Reached only when start-up returns. A case that should have failed then exits with 0 instead
    // of 1 and is reported.
    std::fprintf(stderr, "started\n");
    // Ends the child at once without exit handlers or static destructors. It does not flush
    // buffered streams either, but standard error is unbuffered, so the line above still gets out.
    _exit(0);
}
} // namespace

TEST(SystemDeathTest, StartUpChecksShowTheirBoxAndExitWith1OrLetStartUpGoOn)
{
    // The expected text may appear anywhere in standard error. Box texts are quoted first, while
    // the table's own patterns are already regular expressions and go in as they are.
    for (const StartCase& c : startCases)
        EXPECT_EXIT(StartWith(c), ::testing::ExitedWithCode(c.exitCode),
                    c.boxTags ? RegexQuote(ExpectedBox(c.boxTags)) : std::string(c.pattern))
            << c.name;
}
