// What the interface-shell tests start on: a window for input, the sample data's files and translation, sound on
// a mixer run by hand, the game data, the particle manager, a screen manager with a few empty screens and the
// shell itself. The mouse is driven through the window's events; a voice line plays until the test stops it.
#pragma once

#include "FileSys.h"
#include "Game.h"
#include "GameTestEnv.h"
#include "GameData.h"
#include "GameInterface.h"
#include "Input.h"
#include "ParticleSystemManager.h"
#include "ScreenManager.h"
#include "Replay.h"
#include "RenderTestEnv.h"

#include <D3D8Test.h>
#include <FSoundTest.h>
#include <Win32Test.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#define SHELLTEST_DT (1.0f / 60.0f)
// A clip of the sample data, and a bank that holds it.
#define SHELLTEST_BANK "EN_im_sounds"
#define SHELLTEST_CLIP "EN_S_IM_Intro_03"
#define SHELLTEST_TRACK "SolvieoniceIntro"

class ShellTest : public ::testing::Test
{
  protected:
    HWND hWnd = NULL;
    int32 clip = 0;
    GameTestDevice device = {};
    bool bPictures = false; // the OpenGL device on a real window, for tests that read pixels back

    void SetUp() override
    {
        hWnd = GameTestEnv_Start("ShellTest", 640, 480, WS_POPUP | WS_VISIBLE, bPictures); // the display's size
        if (!hWnd)
            GTEST_SKIP() << "no display";
        ASSERT_TRUE(GameTestEnv_StartModules(&device, !bPictures));
        std::remove(GAMEDATA_SAVE_FILE); // no profiles from an earlier test
        Input_Init();
        GameData::Init("gamedata.ini");
        Replay::Init();
        ScreenManager::Init();
        for (const char* name : {"Ingame", "MainMenu", "SelectionMenu", "Credits"})
            AddScreen(name);
        ScreenManager::SetFirstScreen("MainMenu");
        gGeneralSeed = gTrickSeed = GAME_SEED_START;
        gParticleSystemManager.Init(GAME_MAX_PARTICLE_SYSTEMS, GAME_MAX_PARTICLES); // as the game starts it
        GameInterface::Init();
        ASSERT_GT(Sound_LoadBank(SHELLTEST_BANK), 0);
        clip = Sound_FindSound(SHELLTEST_CLIP);
        ASSERT_GT(clip, 0);
    }
    void TearDown() override
    {
        if (!hWnd)
            return;
        if (GameInterface::Exists())
            GameInterface::Deinit();
        gParticleSystemManager.Deinit();
        if (ScreenManager::Exists())
            ScreenManager::Deinit();
        Replay::Deinit();
        GameData::Deinit();
        std::remove(GAMEDATA_SAVE_FILE);
        GameTestEnv_StopModules(&device);
        GameTestEnv_Stop();
        StandIn_ResetAll();
    }

    static void AddScreen(const char* name)
    {
        Screen* pScreen = Screen_Create<Screen>();
        pScreen->Init = pScreen->Deinit = pScreen->Restart = pScreen->Draw = Screen_NullHandler;
        pScreen->Update = [](float) {};
        pScreen->name = name;
        ScreenManager::AddScreen(pScreen);
    }

    // A file for this test in the working folder, found from now on.
    static void AddFile(const char* pName, const std::vector<uint8_t>& bytes)
    {
        FILE* pFile = std::fopen(pName, "wb");
        ASSERT_NE(pFile, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), pFile), bytes.size());
        std::fclose(pFile);
        System_FreeFileIndex();
        System_BuildFileIndex();
    }

    // What the frame does before an update step: the window's events, then input.
    void PumpInput()
    {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        Input_Update();
    }
    void MoveMouse(int x, int y)
    {
        Win32Test_PostMouseMove(hWnd, x, y);
        PumpInput();
    }
    void LeftButton(bool bDown, int x, int y)
    {
        Win32Test_PostMouseButton(hWnd, VK_LBUTTON, bDown, x, y);
        PumpInput();
    }
    // One update step with no new input.
    void Step()
    {
        PumpInput();
        GameInterface::Update(SHELLTEST_DT);
    }

    // A particle system that is not always active emits once a draw near the camera (here the shell's view)
    // woke it and an update followed.
    static void WakeParticles()
    {
        pd3dDevice->BeginScene();
        GameInterface::GetView()->Use();
        gParticleSystemManager.Draw();
        pd3dDevice->EndScene();
        gParticleSystemManager.Update();
    }

    // The picture drawn (saved under the name when pictures are kept), its pixels row by row.
    static std::vector<DWORD> ReadPicture(const char* pPictureName)
    {
        RenderTest_SavePicture(pPictureName);
        std::vector<DWORD> pixels;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                pixels.push_back(D3D8Test_ReadPixel(x, y));
        return pixels;
    }

    // A voice line started through the queue; it plays until stopped.
    voiceCode StartLine()
    {
        GameInterface::QueueVoice(clip);
        GameInterface::Update(SHELLTEST_DT);
        return GameInterface::GetVoiceHandle();
    }
    static int32 Volume(voiceCode code)
    {
        uint8 left = 0, right = 0;
        Sound_GetVolume(code, &left, &right);
        EXPECT_EQ(left, right);
        return left;
    }
    static const char* PendingScreen()
    {
        ScreenManager* pManager = ScreenManager::Get();
        return pManager->pNextScreen != pManager->pActiveScreen ? pManager->pNextScreen->name : NULL;
    }
};
