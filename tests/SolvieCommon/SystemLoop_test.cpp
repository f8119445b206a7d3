#include "FakeGame.h"
#include "SystemTestEnv.h"
#include "System_local.h"

#include "../../SolvieCommon/PC/StandIns.h"

#include "Debug.h"
#include "DebugInfo.h"
#include "DebugOptions.h"

#include <D3D8Test.h>
#include <Win32Test.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace
{
class SystemLoopTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SystemTest_Start("-windowed");
        System_BeginMainLoop();
        clockTick = gLoop.lastTick;
    }
    void TearDown() override { SystemTest_Stop(); }

    // One frame after the clock has moved on by delta ticks (the clock runs on whatever the loop does);
    // returns the update steps it ran.
    int32 Frame(uint32 delta, bool* pLeft = NULL)
    {
        int32 before = FakeGame_GetUpdateCount();
        clockTick += delta;
        Win32Test_SetClock(clockTick << 4);
        bool bLeft = System_RunFrame();
        if (pLeft)
            *pLeft = bLeft;
        return FakeGame_GetUpdateCount() - before;
    }

    uint32 clockTick = 0;
};

void PressDebugMenuButtons()
{
    StandIn_SetInput(8, 2, 1.0f, false); // held
    StandIn_SetInput(8, 1, 1.0f, true);  // goes down this update
}

// The pad on the debug port with the camera's modifier (id 11) held: the debug keys are read.
void HoldCameraModifier()
{
    StandIn_SetJoystickConnected(true);
    StandIn_SetInput(8, 11, 255.0f, false);
}

void ReleaseDebugMenuButtons()
{
    StandIn_SetInput(8, 1, 0.0f, false);
    StandIn_SetInput(8, 2, 0.0f, false);
}
} // namespace

TEST(SystemLoop, StepCountIsTheRoundedMeanOfThreeDeltasClampedToOneToFour)
{
    struct Case
    {
        uint32 h0, h1, d;
        uint32 steps;
    } cases[] = {
        {1, 1, 1, 1},  {2, 2, 2, 2}, {1, 1, 2, 1}, // sum 4: remainder 1 rounds down
        {1, 2, 2, 2},                              // sum 5: remainder 2 rounds up
        {1, 1, 20, 4}, {4, 4, 4, 4}, {5, 5, 5, 4}, {0, 0, 1, 1}, {3, 3, 3, 3}, {2, 3, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(System_GetStepCount(c.h0, c.h1, c.d), c.steps) << c.h0 << "," << c.h1 << "," << c.d;
}

TEST_F(SystemLoopTest, TickDeltasGiveTheirStepCountsOnTheClock)
{
    struct Case
    {
        std::vector<uint32> deltas;
        std::vector<int32> steps;
    } cases[] = {
        {{1, 1, 1}, {1, 1, 1}},
        {{2, 2, 2}, {1, 2, 2}},
        {{1, 1, 2}, {1, 1, 1}},
        {{1, 2, 2}, {1, 1, 2}},
        // A late frame is spread over the following frames, never caught up beyond four steps.
        {{20, 1, 1, 1}, {4, 4, 4, 1}},
    };
    for (const Case& c : cases)
    {
        gLoop.h0 = gLoop.h1 = 1;
        std::vector<int32> steps;
        for (uint32 d : c.deltas)
            steps.push_back(Frame(d));
        EXPECT_EQ(steps, c.steps) << "first delta " << c.deltas[0];
    }
}

TEST_F(SystemLoopTest, TimedUpdateWaitsForTheNextTickAndReadsInputBetweenSteps)
{
    // The clock stands on the last tick and moves 1 ms per read: the wait ends after one tick.
    Win32Test_SetClock(gLoop.lastTick << 4);
    Win32Test_SetClockStepPerRead(1);
    gLoop.h0 = gLoop.h1 = 4;
    const Vector corner = {0.0f, 0.0f, 0.0f, 1.0f};
    DebugInfo_AddBox(&corner, &corner, 2, NULL);
    StandIn_ClearCalls();
    EXPECT_FALSE(System_UpdateTimed());
    EXPECT_EQ(gLoop.h1, 1u);
    EXPECT_EQ(SystemTest_CallsAmong({"Game_Update", "Input_Update"}),
              (std::vector<std::string>{"Game_Update", "Input_Update", "Game_Update", "Input_Update", "Game_Update"}));
    EXPECT_EQ(gLoop.updateCount, 3);
    EXPECT_EQ(SystemTest_CallsAmong({"Material_Update", "Game_Update"}).size(), 6u);
    // Each step ages the debug shapes: a box of life 2 lasts exactly three steps.
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_BOXES), 0);
}

TEST_F(SystemLoopTest, QuitDuringTheSecondOfThreeStepsSkipsTheThirdAndTheDraw)
{
    gLoop.h0 = gLoop.h1 = 3;
    FakeGame_QuitAtUpdate(2);
    int presents = D3D8Test_GetCounters().present;
    bool bLeft = false;
    EXPECT_EQ(Frame(3, &bLeft), 2);
    EXPECT_TRUE(bLeft);
    EXPECT_EQ(FakeGame_GetDrawCount(), 0);
    EXPECT_EQ(D3D8Test_GetCounters().present, presents);
    EXPECT_EQ(gLoop.updateCount, 1);
}

TEST_F(SystemLoopTest, ExitGameOptionLeavesAtTheNextTimedStep)
{
    gLoop.h0 = gLoop.h1 = 3;
    gLoop.bExitGame = 1;
    bool bLeft = false;
    EXPECT_EQ(Frame(3, &bLeft), 1);
    EXPECT_TRUE(bLeft);
    EXPECT_EQ(FakeGame_GetDrawCount(), 0);
}

TEST_F(SystemLoopTest, DebugMenuStopsTheGameAndNothingIsCaughtUpAfterwards)
{
    // The clock runs on by itself while the menu is open: 50 ticks a frame.
    PressDebugMenuButtons();
    EXPECT_EQ(Frame(5), 0);
    EXPECT_TRUE(gLoop.bDebugMenuOpen);
    ReleaseDebugMenuButtons();
    StandIn_SetInput(8, 6, 255.0f, true); // the menu reads the pad: its cursor moves down
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(Frame(50), 0);
    EXPECT_EQ(FakeGame_GetDrawCount(), 6); // the frame is still drawn, with the menu
    EXPECT_EQ(SystemTest_CountTexts(DebugOptions_GetRootMenu()->title), 6);
    EXPECT_EQ(DebugOptions_GetCurrentMenu(), DebugOptions_GetRootMenu());
    EXPECT_EQ(DebugOptions_GetCursor(), 0); // one line in the root: down wraps to it

    // The other order of the two buttons closes it; the first timed frame sees one tick, not 255.
    StandIn_SetInput(8, 1, 1.0f, false);
    StandIn_SetInput(8, 2, 1.0f, true);
    EXPECT_EQ(Frame(1), 1);
    EXPECT_FALSE(gLoop.bDebugMenuOpen);
    EXPECT_EQ(gLoop.h1, 1u);
    ReleaseDebugMenuButtons();
    EXPECT_EQ(Frame(1), 1);
}

TEST_F(SystemLoopTest, LostDeviceSkipsTheDrawWhileTheStepsRun)
{
    gLoop.h0 = gLoop.h1 = 2;
    D3D8Test_SetCooperativeLevel(D3DERR_DEVICELOST);
    int presents = D3D8Test_GetCounters().present;
    int resets = D3D8Test_GetCounters().reset;
    EXPECT_EQ(Frame(2), 2);
    EXPECT_EQ(FakeGame_GetDrawCount(), 0);
    EXPECT_EQ(D3D8Test_GetCounters().present, presents);
    EXPECT_EQ(D3D8Test_GetCounters().reset, resets);
}

TEST_F(SystemLoopTest, ResettableDeviceIsResetAndThatFrameIsNotDrawn)
{
    pd3dDevice->SetRenderState(D3DRS_AMBIENT, 0);
    pd3dDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    D3D8Test_SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    D3D8TestCounters before = D3D8Test_GetCounters();
    IDirect3DVertexBuffer8* pOldBuffer = pVerticeList;
    verticeListCursor = 17;

    EXPECT_EQ(Frame(1), 1);
    EXPECT_EQ(FakeGame_GetDrawCount(), 0);
    const D3D8TestCounters& after = D3D8Test_GetCounters();
    EXPECT_EQ(after.reset, before.reset + 1);
    EXPECT_EQ(after.createVertexBuffer, before.createVertexBuffer + 1);
    EXPECT_EQ(after.discardBytes, before.discardBytes + 1);
    EXPECT_EQ(after.present, before.present);
    EXPECT_NE(pVerticeList, nullptr);
    (void)pOldBuffer;
    EXPECT_EQ(verticeListCursor, 0);
    DWORD value = 0;
    pd3dDevice->GetRenderState(D3DRS_AMBIENT, &value);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    pd3dDevice->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, (DWORD)FALSE);

    // Reset made it usable again: the next frame is drawn.
    EXPECT_EQ(Frame(1), 1);
    EXPECT_EQ(FakeGame_GetDrawCount(), 1);
}

TEST_F(SystemLoopTest, FailedPresentDoesNotEndTheProgram)
{
    D3D8Test_FailPresent(true);
    bool bLeft = true;
    Frame(1, &bLeft);
    EXPECT_FALSE(bLeft);
    Frame(1, &bLeft);
    EXPECT_FALSE(bLeft);
    EXPECT_EQ(FakeGame_GetDrawCount(), 2);
    EXPECT_EQ(verticeListCursor, 0);
    D3D8Test_FailPresent(false);
    Frame(1, &bLeft);
    EXPECT_FALSE(bLeft);
    EXPECT_EQ(FakeGame_GetDrawCount(), 3);
}

TEST_F(SystemLoopTest, PresentDiscardsTheSharedVertexBuffer)
{
    verticeListCursor = 100;
    D3D8Test_ClearLogs();
    int presents = D3D8Test_GetCounters().present;
    Frame(1);
    EXPECT_EQ(D3D8Test_GetCounters().present, presents + 1);
    EXPECT_EQ(verticeListCursor, 0);
    const std::vector<D3D8TestLock>& locks = D3D8Test_GetLocks();
    ASSERT_FALSE(locks.empty());
    EXPECT_EQ(locks.back().pBuffer, pVerticeList);
    EXPECT_EQ(locks.back().flags, (DWORD)D3DLOCK_DISCARD);
}

TEST_F(SystemLoopTest, DrawnFrameRunsTheOverlaysInOrder)
{
    const Vector corner = {0.0f, 0.0f, 0.0f, 1.0f};
    DebugInfo_AddBox(&corner, &corner, 5, NULL);
    StandIn_ClearCalls();
    D3D8TestCounters before = D3D8Test_GetCounters();
    Frame(1);
    const D3D8TestCounters& after = D3D8Test_GetCounters();
    EXPECT_EQ(after.beginScene, before.beginScene + 1);
    EXPECT_EQ(after.endScene, before.endScene + 1);
    EXPECT_EQ(after.present, before.present + 1);
    EXPECT_EQ(after.clear, before.clear); // the game clears, not the engine
    EXPECT_EQ(SystemTest_CallsAmong({"Game_Draw", "Material_ResetCurrent", "Collision_DrawDebugRays",
                                     "BlitterSphere::Draw", "BlitterBox::Draw"}),
              // No overlay outside debug mode (its sphere); the debug shapes last, drawn untextured.
              (std::vector<std::string>{"Game_Draw", "Material_ResetCurrent", "Collision_DrawDebugRays",
                                        "Material_ResetCurrent", "BlitterBox::Draw"}));
    EXPECT_EQ(View_GetCurrent(), View_GetDefault());
}

TEST_F(SystemLoopTest, FillModeFollowsTheDebugOption)
{
    struct Case
    {
        int32 index;
        DWORD fillMode;
    } cases[] = {{0, D3DFILL_SOLID}, {3, D3DFILL_WIREFRAME}, {4, D3DFILL_POINT}, {7, D3DFILL_SOLID}};
    for (const Case& c : cases)
    {
        gLoop.fillModeIndex = c.index;
        Frame(1);
        DWORD value = 0;
        pd3dDevice->GetRenderState(D3DRS_FILLMODE, &value);
        EXPECT_EQ(value, c.fillMode) << c.index;
    }
}

TEST_F(SystemLoopTest, FrameRateTextIsDrawnEveryFrameAndMeasuredEveryTenth)
{
    Font* pFont = gpDebugFont;
    ASSERT_NE(pFont, nullptr);
    for (int i = 0; i < 10; i++)
        Frame(1); // 16 ms a frame
    EXPECT_EQ(pFont->nmbrOfDraws, 10);
    EXPECT_STREQ(pFont->lastText, "FPS=62.50");
    EXPECT_EQ(pFont->lastColour, 0x80707070u);

    System_SetShowFPS(false);
    Frame(1);
    EXPECT_EQ(pFont->nmbrOfDraws, 10);
}

TEST_F(SystemLoopTest, StopFrameSwitchesToPausedDebugStepMode)
{
    DisplaySettings.stopFrame = 3;
    while (gLoop.updateCount < 3)
        Frame(1);
    EXPECT_FALSE(gLoop.bDebugMode);
    int32 updates = FakeGame_GetUpdateCount();
    EXPECT_EQ(Frame(10), 0);
    EXPECT_TRUE(gLoop.bDebugMode);
    EXPECT_EQ(DisplaySettings.stopFrame, -1);
    EXPECT_EQ(FakeGame_GetUpdateCount(), updates);
    EXPECT_EQ(FakeGame_GetPauseUpdateCount(), 1);
    EXPECT_EQ(FakeGame_GetDrawCount() > 0, true);
    EXPECT_TRUE(Input_GetKeyboardPad()); // debug step mode lets the keyboard drive joystick 0
}

TEST_F(SystemLoopTest, DebugStepModeRunsSingleStepsOnRequest)
{
    gLoop.bDebugMode = 1;
    EXPECT_EQ(Frame(10), 0);
    // Without the camera's modifier the step key is the game's: the pause hook runs, no step is asked for.
    StandIn_SetInput(8, 14, 1.0f, true);
    int32 pauseUpdates = FakeGame_GetPauseUpdateCount();
    EXPECT_EQ(Frame(10), 0);
    EXPECT_EQ(gLoop.stepsLeft, 0);
    EXPECT_EQ(FakeGame_GetPauseUpdateCount(), pauseUpdates + 1);
    HoldCameraModifier();
    StandIn_SetInput(8, 14, 1.0f, true);
    EXPECT_EQ(Frame(10), 0); // the request is read after this frame's step decision
    EXPECT_EQ(FakeGame_GetPauseUpdateCount(), pauseUpdates + 1);
    EXPECT_EQ(gLoop.stepsLeft, 1);
    StandIn_SetInput(8, 14, 0.0f, false);
    EXPECT_EQ(Frame(10), 1);
    EXPECT_EQ(gLoop.stepsLeft, 0);
    EXPECT_EQ(Frame(10), 0);

    // With the pause option off, one step per drawn frame whatever the clock.
    DisplaySettings.bPauseInDebugMode = 0;
    EXPECT_EQ(Frame(0), 1);
    EXPECT_EQ(Frame(40), 1);
}

namespace
{
bool bPadDuringStep = true;
void NoteKeyboardPad(int32 n)
{
    (void)n;
    bPadDuringStep = Input_GetKeyboardPad();
}
} // namespace

TEST_F(SystemLoopTest, DebugStepDrivesThePadAsSetAndReadsTheKeysAfterItWhenAsked)
{
    gLoop.bDebugMode = 1;
    DisplaySettings.bPauseInDebugMode = 0;
    DisplaySettings.bStepKeyboardPad = 0;
    FakeGame_SetUpdateCallback(NoteKeyboardPad);
    EXPECT_EQ(Frame(1), 1);
    EXPECT_FALSE(bPadDuringStep);        // the step runs with the step's own pad setting
    EXPECT_TRUE(Input_GetKeyboardPad()); // and the keyboard drives the pad again afterwards
    // By default the frame of a step reads neither the camera nor the keys.
    EXPECT_EQ(FakeGame_GetPauseUpdateCount(), 0);

    DisplaySettings.bSkipPadAfterStep = 0;
    EXPECT_EQ(Frame(1), 1);
    EXPECT_EQ(FakeGame_GetPauseUpdateCount(), 1);
    FakeGame_SetUpdateCallback(NULL);
}

TEST_F(SystemLoopTest, HeldStepKeyAsksForTheConfiguredNumberOfSteps)
{
    gLoop.bDebugMode = 1;
    DisplaySettings.framesToSingleStep = 3;
    HoldCameraModifier();
    StandIn_SetInput(8, 15, 1.0f, false); // held, not newly pressed
    EXPECT_EQ(Frame(1), 0);
    EXPECT_EQ(gLoop.stepsLeft, 3);
    StandIn_SetInput(8, 15, 0.0f, false);
    std::vector<int32> steps;
    for (int i = 0; i < 4; i++)
        steps.push_back(Frame(1));
    EXPECT_EQ(steps, (std::vector<int32>{1, 1, 1, 0}));
}

TEST_F(SystemLoopTest, DebugKeysStepThroughTheDebugTargets)
{
    gLoop.bDebugMode = 1;
    HoldCameraModifier();
    const Vector a = {1.0f, 0.0f, 0.0f, 0.0f}, b = {2.0f, 0.0f, 0.0f, 0.0f};
    Debug_AddTarget(&a);
    Debug_AddTarget(&b);
    struct Case
    {
        int32 id;
        const Vector* pCurrent;
    } cases[] = {{7, &b}, {7, &a}, {5, &b}, {14, &b}, {12, &b}};
    for (const Case& c : cases)
    {
        StandIn_SetInput(8, c.id, 255.0f, true);
        Frame(1);
        StandIn_SetInput(8, c.id, 0.0f, false);
        EXPECT_EQ(Debug_GetCurrentTargetPosition(), c.pCurrent) << c.id;
    }
}

TEST_F(SystemLoopTest, LeavingDebugStepModeCatchesNothingUp)
{
    gLoop.bDebugMode = 1;
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(Frame(50), 0);
    gLoop.bDebugMode = 0;
    EXPECT_EQ(Frame(1), 1);
    EXPECT_EQ(gLoop.h1, 1u);
}

TEST_F(SystemLoopTest, DebugStepQuitLeavesTheLoop)
{
    gLoop.bDebugMode = 1;
    DisplaySettings.bPauseInDebugMode = 0;
    FakeGame_QuitAtUpdate(1);
    bool bLeft = false;
    EXPECT_EQ(Frame(0, &bLeft), 1);
    EXPECT_TRUE(bLeft);
    EXPECT_EQ(FakeGame_GetDrawCount(), 0);
}

TEST_F(SystemLoopTest, PausedGameCanEndTheProgram)
{
    gLoop.bDebugMode = 1;
    FakeGame_SetPauseUpdateQuits(true);
    bool bLeft = false;
    EXPECT_EQ(Frame(1, &bLeft), 0);
    EXPECT_TRUE(bLeft);
    EXPECT_EQ(FakeGame_GetPauseUpdateCount(), 1);
    EXPECT_EQ(FakeGame_GetDrawCount(), 0);
}

TEST_F(SystemLoopTest, KeyboardPadSettingAtLoopStartIsRestoredInTimedMode)
{
    Input_SetKeyboardPad(false); // as the game sets it
    System_BeginMainLoop();
    gLoop.bDebugMode = 1;
    Frame(1);
    EXPECT_TRUE(Input_GetKeyboardPad());
    gLoop.bDebugMode = 0;
    Frame(1);
    EXPECT_FALSE(Input_GetKeyboardPad());
}

TEST_F(SystemLoopTest, WindowCloseEndsTheLoop)
{
    Win32Test_PostSdlQuit();
    bool bLeft = false;
    EXPECT_EQ(Frame(1, &bLeft), 0);
    EXPECT_TRUE(bLeft);
}

TEST(SystemLoopDeathTest, FailedBufferLockIsFatal)
{
    EXPECT_EXIT(
        {
            SystemTest_Start("-windowed");
            D3D8Test_FailVertexBufferLock(true);
            SystemTest_AdvanceTicks(1);
            System_RunFrame();
            _exit(0);
        },
        ::testing::ExitedWithCode(1), "System_SwapDisplayBuffers: failed to lock pVerticeList");
}

TEST(SystemLoopDeathTest, FailedBufferCreationAfterAResetIsFatal)
{
    EXPECT_EXIT(
        {
            SystemTest_Start("-windowed");
            D3D8Test_SetCooperativeLevel(D3DERR_DEVICENOTRESET);
            D3D8Test_FailCreateVertexBuffer(true);
            SystemTest_AdvanceTicks(1);
            System_RunFrame();
            _exit(0);
        },
        ::testing::ExitedWithCode(1),
        "Failed Condition: \\(SUCCEEDED\\(result\\)\\)\nSystem_InitModules: pd3dDevice->CreateVertexBuffer\\(\\) "
        "failed");
}

TEST(SystemLoopDeathTest, DrawingMustLeaveAViewCurrent)
{
    EXPECT_EXIT(
        {
            SystemTest_Start("-windowed");
            FakeGame_SetDrawClearsView(true);
            SystemTest_AdvanceTicks(1);
            System_RunFrame();
            _exit(0);
        },
        ::testing::ExitedWithCode(1), "pCurrentView\\)\nCant use view outside of Game_Draw");
}

TEST(SystemLoopDeathTest, DrawingNeedsTheDefaultView)
{
    EXPECT_EXIT(
        {
            SystemTest_Start("-windowed");
            View_Deinit();
            System_DrawFrame();
            _exit(0);
        },
        ::testing::ExitedWithCode(1), "pDefaultView\\)\nView not initialised");
}
