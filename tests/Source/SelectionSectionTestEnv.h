// What the selection sections' tests start on: the shell's test set-up, one current profile, the selection
// screen object (registered, cleared) and the section under test entered through its row of the section table.
// An update is the shell's, then the section's, reading the button events of that update.
#pragma once

#include "Button.h"
#include "ButtonManager.h"
#include "Object.h"
#include "ObjectManager.h"
#include "PlayerData.h"
#include "RenderTestEnv.h"
#include "SelectionMenu.h"
#include "SelectionSectionArt.h"
#include "ShellTestEnv.h"
#include "Str.h"
#include "VNSound_FMod.h"

#include <D3D8Test.h>

#include <string>
#include <vector>

class SelectionSectionTest : public ShellTest
{
  protected:
    SelectionMenu* pMenu = nullptr;
    int32 section = SCREENSECTION_NONE;
    bool bHeld = false;

    void SetUp() override
    {
        ShellTest::SetUp();
        if (!hWnd)
            return;
        GameData::AddPlayer("Tester");
        static SelectionMenu menu;
        pMenu = &menu;
        menu.Register();
        SelectionMenu::Clear();
        // Every bank of the screen holds the sections' lines; one serves all modes here.
        ASSERT_GT(Sound_LoadBank("EN_es_sounds"), 0);
    }
    void TearDown() override
    {
        if (hWnd && section != SCREENSECTION_NONE)
            Leave();
        ShellTest::TearDown();
    }

    static PlayerData* Player() { return GameData::GetPlayer(GameData::GetCurrentPlayer()); }
    // The profile of a visit: mode, location, tour levels complete up to `lastComplete` (-1 none), the
    // choices cleared as the selection screen clears them.
    static PlayerData* Profile(int32 mode, int32 level, int32 lastComplete)
    {
        PlayerData* p = Player();
        p->mode = mode;
        p->level = level;
        for (int32 l = 0; l < PLAYER_LEVELS; l++)
            p->complete[l] = p->practised[l] = l <= lastComplete;
        return p;
    }
    void Enter(int32 sectionId)
    {
        GameInterface::LoadLevelModels(Player()->level);
        section = sectionId;
        SCREENSECTION_TABLE[section].enter(pMenu);
    }
    void Leave()
    {
        SCREENSECTION_TABLE[section].exit(pMenu);
        section = SCREENSECTION_NONE;
    }
    // One update step; a button given is reported as selected (and selected) or released in it.
    void Update(Button* pSelect = nullptr, Button* pRelease = nullptr)
    {
        ButtonManager* pButtons = GameInterface::GetButtonManager();
        // A release is reported from the update after it, a selection in its own.
        if (pRelease)
            pButtons->SetReleasedEvent(pRelease);
        PumpInput();
        GameInterface::Update(SHELLTEST_DT);
        if (pSelect)
        {
            // As the selection screen does before the section's update: the radio group keeps one.
            pSelect->SetSelected(true);
            pButtons->SetSelectedEvent(pSelect);
            pButtons->DeselectGroup(pSelect->GetGroup(), pSelect);
        }
        SCREENSECTION_TABLE[section].update(pMenu, SHELLTEST_DT);
    }
    // An update with the mouse at (x, y), pressed or not: the real road of a click.
    void Frame(int x, int y, bool bDown)
    {
        MoveMouse(x, y);
        if (bDown != bHeld)
            LeftButton(bDown, x, y);
        bHeld = bDown;
        GameInterface::Update(SHELLTEST_DT);
        SCREENSECTION_TABLE[section].update(pMenu, SHELLTEST_DT);
    }
    // Press and release a little inside the button's top left corner.
    void Click(Button* pButton)
    {
        const int x = (int)pButton->GetPosition()->x + 8;
        const int y = (int)pButton->GetPosition()->y + 8;
        for (bool bDown : {false, true, false, false})
            Frame(x, y, bDown);
    }
    void Draw()
    {
        pd3dDevice->BeginScene();
        GameInterface::SetupView(); // as the selection screen's draw begins
        SCREENSECTION_TABLE[section].draw(pMenu);
        pd3dDevice->EndScene();
    }
    // The sound id of a clip as the sections look it up.
    static int32 Clip(const char* pClip) { return Sound_FindSound(Str_Printf("EN_%s", pClip)); }
    static std::string Name(const Button* pButton) { return pButton ? pButton->name : "(none)"; }
    static std::vector<bool> Visible(Button* const* pButtons, int32 count)
    {
        std::vector<bool> visible;
        for (int32 i = 0; i < count; i++)
            visible.push_back(pButtons[i]->IsVisible());
        return visible;
    }
};

// The same on the OpenGL device, for tests that read the section's draw back.
class SelectionPictureTest : public SelectionSectionTest
{
  protected:
    void SetUp() override
    {
        bPictures = true;
        SelectionSectionTest::SetUp();
        if (hWnd)
            RenderTest_AsTheGameRuns();
    }
    // The sample fill of a section's picture, as an RGB word.
    static uint32 Fill(const char* pName)
    {
        for (const ObjectTypeWriterPicture& picture : SelectionSectionArt_Pictures())
            if (std::string(picture.name) == pName)
                return picture.fill & 0xFFFFFFu;
        return 0xFFFFFFFFu;
    }
    // The colour drawn three quarters into a width x height picture at the object's place.
    static uint32 Read(const Object* pAt, float width, float height)
    {
        const Vector* p = &pAt->positions[0];
        const DWORD pixel = D3D8Test_ReadPixel((int)(p->x + width * 0.75f), (int)(p->y + height * 0.75f));
        return ((pixel >> 16) & 255) | (pixel & 0xFF00) | ((pixel & 255) << 16);
    }
};
