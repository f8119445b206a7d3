// What the front-end screen tests add to the shell's: the screen under test made and registered as the game
// makes it, keys and clicks between update steps, and the sample data's voice lines ended by hand.
#pragma once

#include "RenderTestEnv.h"
#include "ShellTestEnv.h"

#include "Button.h"
#include "ButtonManager.h"
#include "Object.h"
#include "ObjectManager.h"

#include <cstdlib>
#include <vector>

class FrontEndTest : public ShellTest
{
  protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        if (!hWnd)
            return;
        // The screens the front end asks for beside the shell's.
        for (const char* name : {"NameEntry", "LoadReplay"})
            AddScreen(name);
    }
    // Made on the engine heap and registered, so the screen manager frees it.
    template <class T> T* MakeScreen()
    {
        T* pScreen = Screen_Create<T>();
        pScreen->Register();
        ScreenManager::AddScreen(&pScreen->screen);
        return pScreen;
    }
    void Key(int vk, bool bDown)
    {
        Win32Test_PostKey(hWnd, vk, bDown, false);
        PumpInput();
    }
    // One update of the screen under test.
    virtual void UpdateScreen() = 0;
    void Frame()
    {
        PumpInput();
        UpdateScreen();
    }
    // A key that goes down for one update and comes up in the next.
    void TypeKey(int vk)
    {
        for (bool bDown : {true, false})
        {
            Win32Test_PostKey(hWnd, vk, bDown, false);
            Frame();
        }
    }
    // Onto (x, y) from beside it (focus follows the cursor's moves), press and release; then the updates until
    // the screen asks for another, at most five.
    void ClickAt(int x, int y)
    {
        for (int at : {x + 1, x})
        {
            Win32Test_PostMouseMove(hWnd, at, y);
            Frame();
        }
        for (bool bDown : {true, false})
        {
            Win32Test_PostMouseButton(hWnd, VK_LBUTTON, bDown, x, y);
            Frame();
        }
        for (int32 n = 0; n < 5 && !GameInterface::GetNextScreen(); n++)
            Frame();
    }
    void Click(Button* pButton)
    {
        ASSERT_NE(pButton, nullptr);
        const Vector* pPosition = pButton->GetPosition();
        ClickAt((int)pPosition->x + 40, (int)pPosition->y + 20);
    }
    // The sound of the playing voice line ends: the next shell update sees silence.
    static void EndLine() { Sound_Stop(GameInterface::GetVoiceHandle()); }
    // The lines of the prompt chain in the order they start, each heard to its end.
    std::vector<int32> HearPrompts()
    {
        std::vector<int32> heard;
        for (int32 n = 0; n < 200 && !(GameInterface::IsOpeningVoiceQueued() && !GameInterface::GetQueuedVoice() &&
                                       !Sound_IsVoicePlaying(GameInterface::GetVoiceHandle()));
             n++)
        {
            Frame();
            if (Sound_IsVoicePlaying(GameInterface::GetVoiceHandle()))
            {
                heard.push_back(GameInterface::GetCurrentVoice());
                EndLine();
            }
        }
        return heard;
    }
    static std::vector<int32> Voices(const std::vector<const char*>& clips)
    {
        std::vector<int32> ids;
        for (const char* clip : clips)
            ids.push_back(Voice(clip));
        return ids;
    }
    // The sound id the screens find for a clip of the current language.
    static int32 Voice(const char* pClip) { return GameInterface::FindVoice(pClip); }
    static Button* FindButton(const char* pName) { return GameInterface::GetButtonManager()->FindButton(pName); }
    static Object* FindObject(const char* pName) { return GameInterface::GetObjectManager()->FindObject(pName); }
};

// Pixels of the rectangle in the colour: red, green and blue each within 60 of it.
inline int32 FrontEnd_CountPixels(int left, int top, int right, int bottom, int r, int g, int b)
{
    int32 count = 0;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++)
        {
            const DWORD pixel = D3D8Test_ReadPixel(x, y);
            const int pr = (pixel >> 16) & 255, pg = (pixel >> 8) & 255, pb = pixel & 255;
            count += std::abs(pr - r) < 60 && std::abs(pg - g) < 60 && std::abs(pb - b) < 60;
        }
    return count;
}

// A screen's fixture on the OpenGL device of a real window (skipped without a display), set up as the game runs.
template <class Fixture> class FrontEndPictures : public Fixture
{
  protected:
    void SetUp() override
    {
        this->bPictures = true;
        Fixture::SetUp();
        if (this->hWnd)
            RenderTest_AsTheGameRuns();
    }
};
