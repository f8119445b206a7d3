// What the replay screens' tests start on: the shell's test set-up with one profile whose replay section holds the
// replays a test stores by slot and name, the screen object made as the game makes it, and clicks at screen points
// through the screen's own updates.
#pragma once

#include "Button.h"
#include "ButtonManager.h"
#include "EditBox.h"
#include "Object.h"
#include "ObjectManager.h"
#include "RenderTestEnv.h"
#include "Replay.h"
#include "ScrollSystem.h"
#include "ShellTestEnv.h"

#include <D3D8Test.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

// The list's segments: centred at x, the first visible one's top at y 165, 48 pixels apart, 32 high.
#define REPLAYTEST_SEGMENT_Y(row) (165 + 48 * (row) + 16)

template <class T> class ReplayScreenTest : public ShellTest
{
  protected:
    T* pScreen = NULL;
    bool bOpen = false;

    void SetUp() override
    {
        ShellTest::SetUp();
        if (!hWnd)
            return;
        Replay::ClearAll(); // no replays written by an earlier test
        GameData::AddPlayer("Skater");
        pScreen = Screen_Create<T>();
        pScreen->Register();
    }
    void TearDown() override
    {
        if (bOpen)
            T::Deinit();
        if (pScreen)
            Heap_MemFree(pScreen);
        Sound_StopAll();
        ShellTest::TearDown();
    }

    void Open()
    {
        T::Init();
        bOpen = true;
    }
    void Close()
    {
        T::Deinit();
        bOpen = false;
    }

    static PlayerData* Player() { return GameData::GetPlayer(GameData::GetCurrentPlayer()); }
    // Names the slots of the current profile's section (an empty name frees one).
    static void Store(const std::vector<std::pair<int32, const char*>>& slots)
    {
        for (const auto& slot : slots)
        {
            ReplayHeader* pHeader = Replay::GetSlotHeader(Replay::GetCurrentSection(), slot.first);
            std::memset(pHeader->name, 0, sizeof(pHeader->name));
            std::strcpy(pHeader->name, slot.second);
        }
    }
    static std::vector<std::string> StoredNames()
    {
        std::vector<std::string> names;
        for (int32 i = 0; i < Replay::CountUsedSlots(); i++)
            names.push_back(Replay::GetHeader(i)->name);
        return names;
    }

    // One update step of the screen.
    void Step()
    {
        PumpInput();
        T::Update(SHELLTEST_DT);
    }
    void Steps(int32 n)
    {
        for (int32 i = 0; i < n; i++)
            Step();
    }
    // Moves there, presses and releases the left button, and runs the update that reports a released button.
    void Click(int x, int y)
    {
        MoveMouse(x, y);
        T::Update(SHELLTEST_DT);
        LeftButton(true, x, y);
        T::Update(SHELLTEST_DT);
        LeftButton(false, x, y);
        T::Update(SHELLTEST_DT);
        Step();
        MoveMouse(5, 240); // away from every button and segment
        T::Update(SHELLTEST_DT);
    }
    void ClickButton(Button* pButton)
    {
        ASSERT_NE(pButton, nullptr);
        const Vector* pAt = pButton->GetPosition();
        Click((int)pAt->x + 20, (int)pAt->y + 16);
    }
    void ClickRow(int32 row) { Click(435, REPLAYTEST_SEGMENT_Y(row)); }
    static int32 Voice(const char* pClip) { return Sound_FindSound((std::string("EN_") + pClip).c_str()); }
    static std::string Text(EditBox* pEditBox) { return pEditBox->GetText(); }

    // The screen drawn as the game draws it, saved for a person to look at.
    static void DrawPicture(const char* pName)
    {
        RenderTest_AsTheGameRuns();
        pd3dDevice->BeginScene();
        T::Draw();
        pd3dDevice->EndScene();
        RenderTest_SavePicture(pName);
    }
    // For each of the list's three rows between left and right: whether text of the selected colour (green and red
    // high, blue almost none in the sample font) stands there.
    static std::vector<bool> SelectedRows(int left, int right)
    {
        std::vector<bool> rows;
        for (int row = 0; row < 3; row++)
        {
            bool bSelected = false;
            for (int y = 165 + 48 * row; y < 165 + 48 * row + 32; y++)
                for (int x = left; x < right; x++)
                {
                    const DWORD pixel = D3D8Test_ReadPixel(x, y);
                    bSelected =
                        bSelected || (((pixel >> 16) & 255) > 100 && ((pixel >> 8) & 255) > 150 && (pixel & 255) < 60);
                }
            rows.push_back(bSelected);
        }
        return rows;
    }
};

// A fixture on the OpenGL device of a real window, for tests that read the drawn pixels back.
template <class Base> class ReplayPictureTest : public Base
{
  protected:
    void SetUp() override
    {
        this->bPictures = true;
        Base::SetUp();
    }
};

// The whole game on the sample data, driven frame by frame: the window's events and input, one update step and the
// frame's draw.
class ReplayGameTest : public ::testing::Test
{
  protected:
    HWND hWnd = NULL;
    GameTestDevice device = {};

    void SetUp() override
    {
        hWnd = GameTestEnv_Start("ReplayGameTest", 640, 480, WS_POPUP | WS_VISIBLE);
        ASSERT_TRUE(GameTestEnv_StartModules(&device, true));
        GameTestEnv_StartGame();
        Replay::ClearAll(); // no replays written by an earlier test
    }
    void TearDown() override
    {
        GameTestEnv_StopGame();
        GameTestEnv_StopModules(&device);
        GameTestEnv_Stop();
    }
    // One frame, drawn also when the game asks to end (which it returns).
    bool Frame()
    {
        const bool bQuit = GameTestEnv_Update();
        GameTestEnv_Draw();
        return bQuit;
    }
    static const char* Active() { return ScreenManager::Get()->pActiveScreen->name; }
    // Frames until that screen is active, at most `limit`; whether it is.
    bool RunUntil(const char* pName, int32 limit)
    {
        for (int32 i = 0; i < limit && std::strcmp(Active(), pName) != 0; i++)
            Frame();
        return std::strcmp(Active(), pName) == 0;
    }
    void Key(int vk)
    {
        Win32Test_PostKey(hWnd, vk, true, false);
        Frame();
        Win32Test_PostKey(hWnd, vk, false, false);
        Frame();
    }
    void Click(int x, int y)
    {
        Win32Test_PostMouseMove(hWnd, x, y);
        Frame();
        Win32Test_PostMouseButton(hWnd, VK_LBUTTON, true, x, y);
        Frame();
        Win32Test_PostMouseButton(hWnd, VK_LBUTTON, false, x, y);
        Frame();
        Frame();
    }
};
