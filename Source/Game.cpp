/*
 * Starts the game's subsystems, registers its screens and then runs them in fixed time steps.
 * Game_Init prepares the game data, particles, replay and screen manager before it adds the
 * screens, and names the first screen last. Each Game_Update advances the current screens, then
 * sound, then particles, and passes on the screen manager's quit flag; drawing is left to the
 * screen manager.
 */
#include "Game.h"

#include "Assert.h"
#include "Credits.h"
#include "GameData.h"
#include "GameInterface.h"
#include "GameScreen.h"
#include "Input.h"
#include "Introduction.h"
#include "MainMenu.h"
#include "NameEntry.h"
#include "LoadReplay.h"
#include "ParticleSystemManager.h"
#include "Material.h"
#include "Replay.h"
#include "SaveReplay.h"
#include "ScreenManager.h"
#include "SelectionMenu.h"
#include "Translation.h"
#include "VNSound_FMod.h"
#include "Video.h"

#include "../SolvieCommon/PC/StandIns.h"

#include <windows.h>

uint32 gGeneralSeed = GAME_SEED_START;
uint32 gTrickSeed = GAME_SEED_START;

void Game_SetAppInfo()
{
    gVNDefaults.appTitle = "Solvie(TM) Frostella";
    gVNDefaults.appName = "";
    gVNDefaults.bAllowLeaveFullscreen = 0;
}

template <class T> static void Game_AddScreen()
{
    T* pScreen = Screen_Create<T>();
    if (!pScreen)
        Assert_Fail("pScreen", "NULL Screen!", "Source\\screenmanager", 41);
    // Register comes before AddScreen because it fills the screen record that is handed over, as
    // Credits::Register shows.
    pScreen->Register();
    ScreenManager::AddScreen(&pScreen->screen);
}

void Game_Init()
{
    SetWindowTextA(DisplaySettings.hWnd, Translation_GetString(0, "TEXT_WindowTitle"));
    ShowCursor(FALSE);
    System_SetShowFPS(false);
    Material_ResetCurrent(-1);
    cullingDisabled = 1;
    System_SetScreenSize(640, 480);
    Input_SetKeyboardPad(false);
    Video_Init();
    GameData::Init("gamedata.ini");
    gParticleSystemManager.Init(GAME_MAX_PARTICLE_SYSTEMS, GAME_MAX_PARTICLES);
    Replay::Init();
    ScreenManager::Init();

    Game_AddScreen<GameScreen>();
    Game_AddScreen<Introduction>();
    Game_AddScreen<NameEntry>();
    Game_AddScreen<MainMenu>();
    Game_AddScreen<SelectionMenu>();
    Game_AddScreen<LoadReplay>();
    Game_AddScreen<SaveReplay>();
    Game_AddScreen<Credits>();

    GameInterface::Init();
    ScreenManager::SetFirstScreen("Introduction");
}

bool Game_Update()
{
    // The step is constant, so game time counts updates and not the clock: 60 updates make one
    // second.
    float dt = GAME_STEP_TIME;
    ScreenManager::Update(dt);
    Sound_Update();
    // Particles stand still under the pause overlay and while a screen change waits.
    if (GameInterface::GetPauseResult() != 1 && GameInterface::GetNextScreen() == NULL)
        gParticleSystemManager.Update();
    return ScreenManager::GetQuit();
}

bool Game_PauseUpdate()
{
    return false;
}

void Game_Draw()
{
    ScreenManager::Draw();
}

void Game_Deinit()
{
    // The screens go first, while GameInterface is still up: a screen's own Deinit, such as that
    // of Credits, removes its pictures through it.
    ScreenManager::Deinit();
    Replay::Deinit();
    GameInterface::Deinit();
    gParticleSystemManager.Deinit();
    GameData::Deinit();
}
