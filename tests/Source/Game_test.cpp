#include "ButtonManager.h"
#include "CallTrace.h"
#include "DebugOptions.h"
#include "File.h"
#include "FileSys.h"
#include "Game.h"
#include "GameData.h"
#include "GameInterface.h"
#include "GameScreen.h"
#include "GameTestEnv.h"
#include "Input.h"
#include "ObjectManager.h"
#include "SampleDataFolder.h"
#include "SystemLanguage.h"
#include "Translation.h"
#include "ScreenManager.h"
#include "VNSound_FMod.h"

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
        // Only the in-game screen (its show) and the main menu (its glitter) restart.
        const std::string name = screenOrder[i];
        EXPECT_EQ(pManager->screens[i]->Restart == &Screen_NullHandler, name != "MainMenu" && name != "Ingame") << name;
        if (name == "Ingame")
        {
            EXPECT_EQ(pManager->screens[i]->Restart, &GameScreen::Restart);
        }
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

namespace
{
// The game from its start on the null device in a window of the display's size, driven as the frame loop drives
// it: the window's events and input, one update step, then the drawn frame.
class GameWalkTest : public ::testing::Test
{
  protected:
    HWND hWnd = NULL;
    GameTestDevice device = {};

    void SetUp() override
    {
        hWnd = GameTestEnv_Start("GameWalkTest", 640, 480, WS_POPUP | WS_VISIBLE);
        ASSERT_TRUE(GameTestEnv_StartModules(&device, true));
        GameTestEnv_StartGame();
    }
    void TearDown() override
    {
        GameTestEnv_StopGame();
        GameTestEnv_StopModules(&device);
        GameTestEnv_Stop();
    }
    bool Step()
    {
        const bool bQuit = GameTestEnv_Update();
        if (!bQuit)
            GameTestEnv_Draw();
        return bQuit;
    }
    static std::string Active() { return ScreenManager::Get()->pActiveScreen->name; }
    // Steps until that screen is active (the lines that hold a change never end on the hand-run mixer: the
    // shell's wait runs out, or the test stops them); false when it does not come.
    bool StepUntil(const char* pScreen)
    {
        for (int32 n = 0; n < 600; n++)
        {
            if (Active() == pScreen)
                return true;
            if (GameInterface::GetNextScreen() && FileSys_CompareNames(GameInterface::GetNextScreen(), "Credits") == 0)
                Sound_StopAll();
            Step();
        }
        return Active() == pScreen;
    }
    void Key(int vk)
    {
        for (bool bDown : {true, false})
        {
            Win32Test_PostKey(hWnd, vk, bDown, false);
            Step();
        }
    }
    void Click(int x, int y)
    {
        for (int at : {x + 1, x})
        {
            Win32Test_PostMouseMove(hWnd, at, y);
            Step();
        }
        for (bool bDown : {true, false})
        {
            Win32Test_PostMouseButton(hWnd, VK_LBUTTON, bDown, x, y);
            Step();
        }
    }
};
} // namespace

TEST_F(GameWalkTest, TheFrontEndLeadsFromTheIntroductionThroughTheProfilesToTheMenuAndOut)
{
    // The logos, the movie and the title each give way to a key.
    EXPECT_EQ(Active(), "Introduction");
    for (int32 picture = 0; picture < 5; picture++)
    {
        Key(VK_SPACE);
        for (int32 n = 0; n < 40; n++)
            Step();
    }
    ASSERT_TRUE(StepUntil("NameEntry"));

    // The first profile is typed, and forward leads to the main menu.
    for (int vk : {(int)'A', (int)'N', (int)'N', VK_RETURN})
        Key(vk);
    ASSERT_EQ(GameData::GetPlayerCount(), 1);
    EXPECT_STREQ(GameData::GetPlayer(0)->name, "ann");
    Click(560, 435);
    ASSERT_TRUE(StepUntil("MainMenu"));
    EXPECT_TRUE(Sound_IsStreamPlaying());

    // Back to the profiles, and out through the quit question.
    Click(10, 440);
    ASSERT_TRUE(StepUntil("NameEntry"));
    Click(10, 410);
    for (int32 n = 0; n < 5; n++)
        Step();
    Click(380, 215);
    ASSERT_TRUE(StepUntil("Credits"));
    GameInterface::SetNextScreen("quit");
    bool bQuit = false;
    for (int32 n = 0; n < 5 && !bQuit; n++)
        bQuit = Step();
    EXPECT_TRUE(bQuit);
    Game_Deinit();
    // The profile made on the way is in "Game.dat".
    GameData::Init("gamedata.ini");
    ASSERT_EQ(GameData::GetPlayerCount(), 1);
    EXPECT_STREQ(GameData::GetPlayer(0)->name, "ann");
    GameData::Deinit();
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
    // The main menu's own buttons stand there now, none of the selection screen's.
    for (const char* pName : {"select_skater", "select_costume", "scroll_left", "scroll_right"})
        EXPECT_EQ(GameInterface::GetButtonManager()->FindButton(pName), nullptr) << pName;
    EXPECT_EQ(GameInterface::GetObjectManager()->FindObject("selection_scroll_00"), nullptr);
}
