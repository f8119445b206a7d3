#include "ButtonManager.h"
#include "CallTrace.h"
#include "DebugOptions.h"
#include "File.h"
#include "FileSys.h"
#include "Game.h"
#include "GameData.h"
#include "GameInterface.h"
#include "GameTestEnv.h"
#include "Input.h"
#include "ObjectManager.h"
#include "SampleDataFolder.h"
#include "SystemLanguage.h"
#include "Translation.h"
#include "ScreenManager.h"
#include "VNSound_FMod.h"
#include "StandIns.h"

#include "../../SolvieCommon/PC/StandIns.h"
#include "System_local.h"

#include <BinkTest.h>
#include <D3D8Test.h>
#include <FSoundTest.h>
#include <fsound.h>
#include <Win32Test.h>
#include "../Platform/PlatformTest.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
class GameTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        GameTestEnv_Start("GameTest", 64, 64, WS_POPUP);
        ASSERT_TRUE(GameTestEnv_StartModules(&device, true));
        cursorCount = Win32Test_GetCursorShowCount();
        CallTrace_Clear();
        Game_Init();
    }
    void TearDown() override
    {
        if (ScreenManager::Exists())
            Game_Deinit();
        GameTestEnv_StopModules(&device);
        GameTestEnv_Stop();
    }
    int cursorCount = 0;
    GameTestDevice device = {};

    // A voice whose sound has played to its end: the next Sound_Update frees it.
    void PlayAVoiceToItsEnd()
    {
        ASSERT_GT(Sound_LoadBank("EN_im_sounds"), 0); // the sample data's bank
        ASSERT_NE(Sound_Play(Sound_FindSound("EN_S_IM_Intro_03")), SOUND_NO_VOICE);
        std::vector<short> mix(44100 * 2);
        for (int i = 0; i < 10; i++)
            FSoundTest_Mix(mix.data(), 44100);
        ASSERT_EQ(Sound_GetVoicesInUse(), 1);
    }
    IDirect3D8* pD3D = NULL;
};

const char* const screenOrder[] = {"Ingame",        "Introduction", "NameEntry",  "MainMenu",
                                   "SelectionMenu", "LoadReplay",   "SaveReplay", "Credits"};

void UpdateRequestingAChange(float dt)
{
    (void)dt;
    // A change that waits (as for a voice line to end): requested but not carried out.
    GameInterface::SetNextScreen("MainMenu");
}
} // namespace

TEST(GameHooks, AppInfoSetsMutexNameEmptyCaptionAndNoLeavingFullScreen)
{
    System_ResetState();
    Game_SetAppInfo();
    EXPECT_STREQ(gVNDefaults.appTitle, "Solvie(TM) Frostella");
    EXPECT_STREQ(gVNDefaults.appName, "");
    EXPECT_EQ(gVNDefaults.bAllowLeaveFullscreen, 0);
    EXPECT_EQ(gVNDefaults.maxMaterials, 512); // nothing else changes
    System_ResetState();
}

TEST_F(GameTest, InitSetsUpTheGameInOrderAndStartsTheIntroduction)
{
    EXPECT_STREQ(Win32Test_GetWindowTitleUtf8(DisplaySettings.hWnd), "Frostella"); // the sample data's title
    EXPECT_LT(Win32Test_GetCursorShowCount(), cursorCount);
    EXPECT_EQ(DisplaySettings.bShowFPS, 0);
    EXPECT_EQ(cullingDisabled, 1);
    EXPECT_EQ(DisplaySettings.screenWidth, 640.0f);
    EXPECT_EQ(DisplaySettings.screenHeight, 480.0f);
    EXPECT_FALSE(Input_GetKeyboardPad());
    // The untextured default state is on the device.
    DWORD colourOp = 0;
    pd3dDevice->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp);
    EXPECT_EQ(colourOp, (DWORD)D3DTOP_DISABLE);
    EXPECT_EQ(
        CallTrace_CheckOrder({"Material_ResetCurrent", "Video_Init", "GameData::Init", "ParticleSystemManager::Init",
                              "Replay::Init", "ScreenManager::Init", "ScreenManager::AddScreen", "GameInterface::Init",
                              "ScreenManager::SetFirstScreen"}),
        "");
    // The eight screens are added after the manager starts and before the interface shell.
    std::vector<std::string> calls = CallTrace_Get();
    auto managerInit = std::find(calls.begin(), calls.end(), "ScreenManager::Init");
    auto shellInit = std::find(calls.begin(), calls.end(), "GameInterface::Init");
    EXPECT_EQ(std::count(managerInit, shellInit, "ScreenManager::AddScreen"), 8);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "ScreenManager::AddScreen"), 8);
    // Movie sound goes through the sound library.
    ASSERT_NE(FSOUND_GetOutputHandle(), nullptr);
    EXPECT_EQ(BinkTest_GetSoundOutput(), FSOUND_GetOutputHandle());
    EXPECT_EQ(GameData::GetLevelCount(), 5); // "gamedata.ini" of the sample data was read

    ScreenManager* pManager = ScreenManager::Get();
    ASSERT_EQ(pManager->screenCount, 8);
    for (int i = 0; i < 8; i++)
    {
        EXPECT_STREQ(pManager->screens[i]->name, screenOrder[i]);
        EXPECT_EQ(pManager->screens[i]->Restart, &Screen_NullHandler);
    }
    ASSERT_NE(pManager->pActiveScreen, nullptr);
    EXPECT_STREQ(pManager->pActiveScreen->name, "Introduction");
}

TEST_F(GameTest, UpdateStepsTheScreenSoundAndParticles)
{
    PlayAVoiceToItsEnd();
    CallTrace_Clear();
    EXPECT_FALSE(Game_Update());
    EXPECT_EQ(
        CallTrace_Among({"ScreenManager::Update", "GameInterface::Update", "ParticleSystemManager::Update"}),
        (std::vector<std::string>{"ScreenManager::Update", "GameInterface::Update", "ParticleSystemManager::Update"}));
    EXPECT_EQ(Sound_GetVoicesInUse(), 0); // the sound was updated
}

TEST_F(GameTest, ParticlesStandStillUnderThePauseOverlayAndWhileAChangeWaits)
{
    GameInterface::SetPauseResult(1);
    CallTrace_Clear();
    Game_Update();
    EXPECT_EQ(CallTrace_Among({"ParticleSystemManager::Update"}).size(), 0u);
    GameInterface::SetPauseResult(2);
    Game_Update();
    EXPECT_EQ(CallTrace_Among({"ParticleSystemManager::Update"}).size(), 1u);

    ScreenManager::Get()->pActiveScreen->Update = UpdateRequestingAChange;
    PlayAVoiceToItsEnd();
    CallTrace_Clear();
    Game_Update();
    EXPECT_EQ(CallTrace_Among({"ParticleSystemManager::Update"}).size(), 0u);
    EXPECT_EQ(Sound_GetVoicesInUse(), 0); // sound goes on all the same
}

TEST_F(GameTest, ScreensSwitchAndQuitThroughTheInterfaceShell)
{
    GameInterface::SetNextScreen("credits");
    EXPECT_FALSE(Game_Update());
    EXPECT_STREQ(ScreenManager::Get()->pActiveScreen->name, "Introduction");
    EXPECT_FALSE(Game_Update());
    EXPECT_STREQ(ScreenManager::Get()->pActiveScreen->name, "Credits");
    GameInterface::SetNextScreen("quit");
    EXPECT_TRUE(Game_Update());
    EXPECT_FALSE(Game_PauseUpdate());
    Game_Draw();
}

TEST_F(GameTest, DeinitFreesScreensThenTheSingletonsInOrder)
{
    CallTrace_Clear();
    Game_Deinit();
    EXPECT_FALSE(ScreenManager::Exists());
    EXPECT_EQ(CallTrace_CheckOrder({"ScreenManager::Deinit", "Replay::Deinit", "GameInterface::Deinit",
                                    "ParticleSystemManager::Deinit", "GameData::Deinit"}),
              "");
    // The replay store and the profiles were written.
    EXPECT_TRUE(std::filesystem::is_regular_file("Game.dat"));
    EXPECT_EQ(std::filesystem::file_size("Replays/REPLAY09_09.DAT"), 37116u);
}

// The whole program in this process, on the null device: start-up, the game, a window close, shutdown.
TEST(Game, WholeProgramStartsRunsAndShutsDownInProcess)
{
    // The mutex lock file goes to the test program's own runtime folder.
    setenv("SDL_VIDEODRIVER", "dummy", 1); // no real window: the focus cannot be taken away
    // Fresh layers and engine records, on the null device and a clock that moves on every read.
    auto resetAll = []
    {
        Win32Test_Reset();
        D3D8Test_Reset();
        D3D8Test_UseNullDevice(true);
        Win32Test_UseTestClock(true);
        Win32Test_SetClockStepPerRead(16);
        StandIn_ResetAll();
        System_ResetState();
    };
    resetAll();
    TestData_EnterSampleDataCopy();
    for (int run = 0; run < 2; run++)
    {
        CallTrace_Clear();
        Win32Test_PostSdlQuit();
        char commandLine[] = "-windowed";
        EXPECT_EQ(WinMain(NULL, NULL, commandLine, SW_SHOWDEFAULT), 0);
        EXPECT_EQ(CallTrace_CheckOrder({"Game_SetAppInfo", "CreateMutexA", "DebugInfo_Init", "Game_Init",
                                        "GameData::Init", "ScreenManager::SetFirstScreen", "Game_Deinit",
                                        "GameData::Deinit", "DebugInfo_Deinit", "Heap_Deinitialise", "ReleaseMutex"}),
                  "")
            << "run " << run;
        EXPECT_FALSE(ScreenManager::Exists());
        resetAll();
    }
}

TEST_F(GameTest, TheSelectionScreenRunsInTheGameAndHandsOverCleanly)
{
    GameData::AddPlayer("Tester");
    GameInterface::SetNextScreen("SelectionMenu");
    for (int i = 0; i < 5; i++)
    {
        EXPECT_FALSE(Game_Update());
        Game_Draw();
    }
    EXPECT_STREQ(ScreenManager::Get()->pActiveScreen->name, "SelectionMenu");
    EXPECT_GT(GameInterface::GetButtonManager()->buttonCount, 0);
    Sound_StopAll();
    GameInterface::SetNextScreen("MainMenu");
    for (int i = 0; i < 3; i++)
    {
        Sound_StopAll();
        EXPECT_FALSE(Game_Update());
    }
    EXPECT_STREQ(ScreenManager::Get()->pActiveScreen->name, "MainMenu");
    EXPECT_EQ(GameInterface::GetButtonManager()->buttonCount, 0);
    EXPECT_EQ(GameInterface::GetObjectManager()->FindObject("selection_scroll_00"), nullptr);
}
