// What the front-end screen tests add to the shell's: the screen under test made and registered as the game
// makes it, keys and clicks between update steps, and the sample data's voice lines ended by hand.
#pragma once

#include "ShellTestEnv.h"

#include "Button.h"
#include "ButtonManager.h"
#include "Object.h"
#include "ObjectManager.h"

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
    // The sound of the playing voice line ends: the next shell update sees silence.
    static void EndLine() { Sound_Stop(GameInterface::GetVoiceHandle()); }
    // The sound id the screens find for a clip of the current language.
    static int32 Voice(const char* pClip) { return GameInterface::FindVoice(pClip); }
    static Button* FindButton(const char* pName) { return GameInterface::GetButtonManager()->FindButton(pName); }
    static Object* FindObject(const char* pName) { return GameInterface::GetObjectManager()->FindObject(pName); }
};
