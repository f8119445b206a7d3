#include "FakeGame.h"
#include "SystemTestEnv.h"
#include "System_local.h"

#include "../../SolvieCommon/PC/StandIns.h"
#include "CallTrace.h"
#include "Debug.h"
#include "Font.h"
#include "DebugInfo.h"
#include "DebugOptions.h"
#include "Material.h"
#include "View.h"

#include "Input.h"

#include <D3D8Test.h>
#include <Win32Test.h>
#include <gtest/gtest.h>

#include <algorithm>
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

// Keys reach the engine through the next frame's message pump. With Scroll Lock on the keyboard drives port 8:
// C is pad id 1, N id 2, K id 14 and J id 15.
void PostKey(int vk, bool bDown)
{
    Win32Test_PostKey(gSystem.hWnd, vk, bDown, false);
}

void ScrollLockOn()
{
    PostKey(VK_SCROLL, true);
    PostKey(VK_SCROLL, false);
}

void PressDebugMenuButtons()
{
    ScrollLockOn();
    PostKey('N', true);
    PostKey('C', true);
}

// U is pad id 11, the debug camera's modifier: while it is held (Scroll Lock on) the debug keys are read.
void HoldCameraModifier()
{
    PostKey('U', true);
}

void ReleaseDebugMenuButtons()
{
    PostKey('C', false);
    PostKey('N', false);
}

std::vector<int32> gTypedAtStep;
void NoteTypedKey(int32 n)
{
    (void)n;
    gTypedAtStep.push_back(Input_GetTypedKeys(INPUT_PORT_KEYBOARD)[0]);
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
    DebugInfo_AddBox(&corner, &corner, 2, NULL); // lives three steps
    // A key goes down before the frame's own read: it is new in the first step only, so the input is read again
    // before each later step.
    PostKey('A', true);
    System_PumpMessages();
    Input_Update();
    gTypedAtStep.clear();
    FakeGame_SetUpdateCallback(NoteTypedKey);
    CallTrace_Clear();
    EXPECT_FALSE(System_UpdateTimed());
    FakeGame_SetUpdateCallback(NULL);
    EXPECT_EQ(gLoop.h1, 1u);
    EXPECT_EQ(gTypedAtStep, (std::vector<int32>{'A', 0, 0}));
    EXPECT_EQ(gLoop.updateCount, 3);
    EXPECT_EQ(CallTrace_Among({"DebugInfo_Update", "Game_Update"}),
              (std::vector<std::string>{"DebugInfo_Update", "Game_Update", "DebugInfo_Update", "Game_Update",
                                        "DebugInfo_Update", "Game_Update"}));
    EXPECT_EQ(gMaterialTick, 3);                       // the material clock moves once a step
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_BOXES), 0); // and the debug shapes age once a step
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
    PostKey('S', true); // pad id 6: the open menu reads the pad and its cursor moves down
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(Frame(50), 0);
    PostKey('S', false);
    EXPECT_EQ(FakeGame_GetDrawCount(), 6); // the frame is still drawn, with the menu
    std::vector<std::string> trace = CallTrace_Get();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "DebugOptions_UpdateMenu"), 6);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "DebugOptions_DrawMenu"), 6);
    EXPECT_EQ(DebugOptions_GetCursor(), 1); // "Model Options", below "Vandrel Options"

    // The other order of the two buttons closes it; the first timed frame sees one tick, not 255.
    PostKey('C', true);
    EXPECT_EQ(Frame(1), 0);
    EXPECT_TRUE(gLoop.bDebugMenuOpen); // one button alone does nothing
    PostKey('N', true);
    EXPECT_EQ(Frame(1), 1);
    EXPECT_FALSE(gLoop.bDebugMenuOpen);
    EXPECT_EQ(gLoop.h1, 1u);
    ReleaseDebugMenuButtons();
    EXPECT_EQ(Frame(1), 1);
}

TEST_F(SystemLoopTest, PadButtonsOneAndTwoOnPortEightToggleTheDebugMenuFromEitherSource)
{
    // Joystick buttons 10 and 11 are pad ids 1 and 2 (button 15 id 6); so are C and N (S) while the keyboard drives
    // the pad.
    struct Source
    {
        const char* name;
        void (*set)(int32 id, bool bDown);
    } sources[] = {
        {"joystick", [](int32 id, bool bDown) { Win32Test_SetJoystickButton(id == 1   ? 9
                                                                            : id == 2 ? 10
                                                                                      : 14,
                                                                            bDown); }},
        {"keyboard", [](int32 id, bool bDown) { PostKey(id == 1   ? 'C'
                                                        : id == 2 ? 'N'
                                                                  : 'S',
                                                        bDown); }},
    };
    ASSERT_TRUE(Win32Test_AttachJoystick(4, 17));
    Input_Init(); // the pad is found when input starts
    ASSERT_EQ(Input_GetPortStatus(INPUT_PORT_FIRST_JOYSTICK), 0);
    auto menuDraws = []
    {
        std::vector<std::string> trace = CallTrace_Get();
        return std::count(trace.begin(), trace.end(), "DebugOptions_DrawMenu");
    };
    for (const Source& source : sources)
    {
        SCOPED_TRACE(source.name);
        if (source.set == sources[1].set)
            ScrollLockOn();
        // Id 2 held, then id 1 going down opens it.
        source.set(2, true);
        EXPECT_EQ(Frame(1), 1); // one button alone does nothing
        EXPECT_FALSE(gLoop.bDebugMenuOpen);
        source.set(1, true);
        EXPECT_EQ(Frame(1), 0);
        EXPECT_TRUE(gLoop.bDebugMenuOpen);
        source.set(1, false);
        source.set(2, false);
        // The open menu freezes the game whatever the clock, is drawn every frame and reads the same pad.
        int32 updates = FakeGame_GetUpdateCount();
        auto draws = menuDraws();
        int32 cursor = DebugOptions_GetCursor();
        int32 lines = (int32)SystemTest_MenuLines(DebugOptions_GetRootMenu()).size();
        EXPECT_EQ(Frame(50), 0);
        source.set(6, true);
        EXPECT_EQ(Frame(50), 0);
        source.set(6, false);
        EXPECT_EQ(Frame(50), 0);
        EXPECT_EQ(FakeGame_GetUpdateCount(), updates);
        EXPECT_EQ(menuDraws(), draws + 3);
        EXPECT_EQ(DebugOptions_GetCurrentMenu(), DebugOptions_GetRootMenu());
        EXPECT_EQ(DebugOptions_GetCursor(), (cursor + 1) % lines);
        // Id 1 held, then id 2 going down closes it; the game goes on at once, with nothing caught up.
        source.set(1, true);
        EXPECT_EQ(Frame(1), 0);
        EXPECT_TRUE(gLoop.bDebugMenuOpen);
        source.set(2, true);
        EXPECT_EQ(Frame(1), 1);
        EXPECT_FALSE(gLoop.bDebugMenuOpen);
        source.set(1, false);
        source.set(2, false);
        EXPECT_EQ(Frame(1), 1);
        // Both going down together open it, and again close it.
        source.set(1, true);
        source.set(2, true);
        EXPECT_EQ(Frame(1), 0);
        EXPECT_TRUE(gLoop.bDebugMenuOpen);
        source.set(1, false);
        source.set(2, false);
        EXPECT_EQ(Frame(1), 0);
        source.set(1, true);
        source.set(2, true);
        EXPECT_EQ(Frame(1), 1);
        EXPECT_FALSE(gLoop.bDebugMenuOpen);
        source.set(1, false);
        source.set(2, false);
        Frame(1);
    }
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
    D3DVERTEXBUFFER_DESC startUp = {};
    ASSERT_EQ(pVerticeList->GetDesc(&startUp), D3D_OK);
    int liveObjects = D3D8Test_GetLiveObjectCount();
    verticeListCursor = 17;

    EXPECT_EQ(Frame(1), 1);
    EXPECT_EQ(FakeGame_GetDrawCount(), 0);
    const D3D8TestCounters& after = D3D8Test_GetCounters();
    EXPECT_EQ(after.reset, before.reset + 1);
    EXPECT_EQ(after.createVertexBuffer, before.createVertexBuffer + 1);
    EXPECT_EQ(after.discardBytes, before.discardBytes + 1);
    EXPECT_EQ(after.present, before.present);
    // The buffer was let go and made again as at start-up.
    ASSERT_NE(pVerticeList, nullptr);
    D3DVERTEXBUFFER_DESC again = {};
    ASSERT_EQ(pVerticeList->GetDesc(&again), D3D_OK);
    EXPECT_EQ(again.Size, startUp.Size);
    EXPECT_EQ(again.Usage, startUp.Usage);
    EXPECT_EQ(again.Pool, startUp.Pool);
    EXPECT_EQ(again.FVF, startUp.FVF);
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), liveObjects);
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

TEST_F(SystemLoopTest, PresentGoesToTheMainWindowAndTheSharedBufferIsDiscardedEvenWhenItFails)
{
    struct Case
    {
        bool bFailPresent;
        bool bFailLock; // after a failed Present the lock may fail too
    } cases[] = {{false, false}, {true, false}, {true, true}};
    System_SetShowFPS(false); // the frame-rate text would lock the buffer first
    for (const Case& c : cases)
    {
        D3D8Test_FailPresent(c.bFailPresent);
        D3D8Test_FailVertexBufferLock(c.bFailLock);
        verticeListCursor = 100;
        D3D8Test_ClearLogs();
        int presents = D3D8Test_GetCounters().present;
        int draws = FakeGame_GetDrawCount();
        bool bLeft = true;
        Frame(1, &bLeft);
        EXPECT_FALSE(bLeft) << c.bFailPresent << c.bFailLock; // a failed Present does not end the program
        EXPECT_EQ(FakeGame_GetDrawCount(), draws + 1);
        EXPECT_EQ(D3D8Test_GetCounters().present, presents + 1);
        EXPECT_EQ(D3D8Test_GetLastPresentWindow(), gSystem.hWnd);
        EXPECT_EQ(verticeListCursor, 0);
        const std::vector<D3D8TestLock>& locks = D3D8Test_GetLocks();
        ASSERT_FALSE(locks.empty());
        EXPECT_EQ(locks.back().pBuffer, pVerticeList);
        EXPECT_EQ(locks.back().flags, (DWORD)D3DLOCK_DISCARD);
    }
    D3D8Test_FailPresent(false);
    D3D8Test_FailVertexBufferLock(false);
    // The buffer was unlocked after every lock that succeeded: it can be locked again.
    BYTE* pData = NULL;
    EXPECT_EQ(pVerticeList->Lock(0, 0, &pData, D3DLOCK_DISCARD), D3D_OK);
    pVerticeList->Unlock();
}

TEST_F(SystemLoopTest, DrawnFrameRunsTheOverlaysInOrder)
{
    System_SetShowFPS(false); // as the game has it: the frame-rate text would leave its font's material current
    CallTrace_Clear();
    D3D8TestCounters before = D3D8Test_GetCounters();
    pd3dDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Frame(1);
    const D3D8TestCounters& after = D3D8Test_GetCounters();
    EXPECT_EQ(after.beginScene, before.beginScene + 1);
    EXPECT_EQ(after.endScene, before.endScene + 1);
    EXPECT_EQ(after.present, before.present + 1);
    EXPECT_EQ(after.clear, before.clear); // the game clears, not the engine
    EXPECT_EQ(CallTrace_Among({"Game_Draw", "Collision_DrawDebugRays", "System_DrawDebugInfo", "DebugInfo_Draw"}),
              (std::vector<std::string>{"Game_Draw", "Collision_DrawDebugRays", "DebugInfo_Draw"}));
    // The material state was reset after the game's draw: untextured, no current material.
    DWORD colourOp = 0;
    pd3dDevice->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp);
    EXPECT_EQ(colourOp, (DWORD)D3DTOP_DISABLE);
    EXPECT_EQ(Material_GetCurrent(0), nullptr);
    EXPECT_EQ(View_GetCurrent(), pDefaultView);
    EXPECT_EQ(gLoop.pOverlayView, pDefaultView);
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
    ASSERT_NE(gpDebugFont, nullptr);
    Font_TestClearTexts();
    for (int i = 0; i < 10; i++)
        Frame(1); // 16 ms a frame
    ASSERT_EQ(Font_TestGetTextCount(), 10);
    const FontTestText* pLast = Font_TestGetText(9);
    EXPECT_STREQ(pLast->text, "FPS=62.50");
    EXPECT_EQ(pLast->pFont, gpDebugFont);
    EXPECT_EQ(pLast->colour, 0x80707070u);
    EXPECT_EQ(std::vector<float>({pLast->x, pLast->y}), (std::vector<float>{0, 0}));
    EXPECT_EQ(pLast->justify, 0);

    System_SetShowFPS(false);
    Frame(1);
    EXPECT_EQ(Font_TestGetTextCount(), 10);
}

TEST_F(SystemLoopTest, StopFrameSwitchesToPausedDebugStepMode)
{
    DisplaySettings.stopFrame = 3;
    int32 frames = 0;
    for (; gLoop.updateCount < 3; frames++)
        Frame(1);
    EXPECT_FALSE(gLoop.bDebugMode);
    int32 updates = FakeGame_GetUpdateCount();
    EXPECT_EQ(Frame(10), 0);
    EXPECT_TRUE(gLoop.bDebugMode);
    EXPECT_EQ(DisplaySettings.stopFrame, -1);
    EXPECT_EQ(FakeGame_GetUpdateCount(), updates);
    EXPECT_EQ(FakeGame_GetPauseUpdateCount(), 1);
    EXPECT_EQ(FakeGame_GetDrawCount(), frames + 1); // the paused frame is drawn too
    EXPECT_TRUE(Input_GetKeyboardPad());            // debug step mode lets the keyboard drive joystick 0
}

TEST_F(SystemLoopTest, DebugStepModeRunsSingleStepsOnRequest)
{
    gLoop.bDebugMode = 1;
    ScrollLockOn();
    EXPECT_EQ(Frame(10), 0);
    // Without the camera's modifier the step key is the game's: the pause hook runs, no step is asked for.
    PostKey('K', true);
    int32 pauseUpdates = FakeGame_GetPauseUpdateCount();
    EXPECT_EQ(Frame(10), 0);
    EXPECT_EQ(gLoop.stepsLeft, 0);
    EXPECT_EQ(FakeGame_GetPauseUpdateCount(), pauseUpdates + 1);
    HoldCameraModifier();
    PostKey('K', false);
    EXPECT_EQ(Frame(10), 0);
    EXPECT_EQ(gLoop.stepsLeft, 0); // letting go asks for nothing
    PostKey('K', true);
    EXPECT_EQ(Frame(10), 0); // the request is read after this frame's step decision
    EXPECT_EQ(FakeGame_GetPauseUpdateCount(), pauseUpdates + 1);
    EXPECT_EQ(gLoop.stepsLeft, 1);
    PostKey('K', false);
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
    ScrollLockOn();
    PostKey('J', true);
    EXPECT_EQ(Frame(1), 0); // the modifier is not held: the key is the game's
    EXPECT_EQ(gLoop.stepsLeft, 0);
    HoldCameraModifier();
    EXPECT_EQ(Frame(1), 0); // held, not newly pressed
    EXPECT_EQ(gLoop.stepsLeft, 3);
    PostKey('J', false);
    std::vector<int32> steps;
    for (int i = 0; i < 4; i++)
        steps.push_back(Frame(1));
    EXPECT_EQ(steps, (std::vector<int32>{1, 1, 1, 0}));
}

TEST_F(SystemLoopTest, DebugKeysStepThroughTheDebugTargets)
{
    gLoop.bDebugMode = 1;
    ScrollLockOn();
    HoldCameraModifier();
    const Vector a = {1.0f, 0.0f, 0.0f, 0.0f}, b = {2.0f, 0.0f, 0.0f, 0.0f};
    Debug_AddTarget(&a);
    Debug_AddTarget(&b);
    // A (pad id 7) steps to the next target, D (id 5) back; K (id 14) and I (id 12) leave the cursor.
    struct Case
    {
        int vk;
        const Vector* pCurrent;
    } cases[] = {{'A', &b}, {'A', &a}, {'D', &b}, {'K', &b}, {'I', &b}};
    for (const Case& c : cases)
    {
        PostKey(c.vk, true);
        Frame(1);
        PostKey(c.vk, false);
        Frame(1);
        EXPECT_EQ(Debug_GetCurrentTargetPosition(), c.pCurrent) << (char)c.vk;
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

TEST(SystemLoopDeathTest, FrameFailuresAreFatalChecks)
{
    struct Case
    {
        const char* what;
        void (*setup)();
        const char* message;
    } cases[] = {
        // Without the frame-rate text, whose own lock would fail first.
        {"the buffer lock fails after a good Present",
         []
         {
             System_SetShowFPS(false);
             D3D8Test_FailVertexBufferLock(true);
         },
         "System_SwapDisplayBuffers: failed to lock pVerticeList"},
        {"the frame-rate text's lock fails", [] { D3D8Test_FailVertexBufferLock(true); },
         "result == D3D_OK\\)\nFont::DrawText: failed to lock pVerticeList"},
        {"the buffer cannot be made again after a reset",
         []
         {
             D3D8Test_SetCooperativeLevel(D3DERR_DEVICENOTRESET);
             D3D8Test_FailCreateVertexBuffer(true);
         },
         "Failed Condition: \\(SUCCEEDED\\(result\\)\\)\nSystem_InitModules: pd3dDevice->CreateVertexBuffer\\(\\) "
         "failed"},
        {"the game's draw leaves no view current", [] { FakeGame_SetDrawClearsView(true); },
         "pCurrentView\\)\nCant use view outside of Game_Draw"},
        {"there is no default view", [] { View_Deinit(); }, "pDefaultView\\)\nView not initialised"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                SystemTest_Start("-windowed");
                c.setup();
                SystemTest_AdvanceTicks(1);
                System_RunFrame();
                _exit(0);
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.what;
}
