/*
 * Runs the profile selection screen: a scrolling list of names, an edit box for a new one, six
 * buttons and a question box, held by one registered instance that the static handlers reach
 * through gpNameEntry. Init builds everything, Update turns input into a selection, a new profile
 * or a screen change, and Deinit hands the selection to GameData before freeing. The selected
 * index counts in GameData's profile order, so the list must gain or lose a segment whenever a
 * profile does. An open question box holds up the rest of Update until it is answered.
 */
#include "NameEntry.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "EditBox.h"
#include "FileSys.h"
#include "Font.h"
#include "Game.h"
#include "GameData.h"
#include "GameInterface.h"
#include "Heap.h"
#include "Input.h"
#include "Object.h"
#include "ObjectManager.h"
#include "ParticleSystemManager.h"
#include "PlayerData.h"
#include "ScrollSystem.h"
#include "StdMath.h"
#include "Str.h"
#include "VNSound_FMod.h"

#include <cstring>
#include <initializer_list>
#include <new>

#define NAMEENTRY_BANK "si_sounds"
#define NAMEENTRY_MUSIC_FADE_OUT -3
#define NAMEENTRY_MUSIC_FADE_IN 3
// A click strictly inside this area starts a new name.

static NameEntry* gpNameEntry = NULL;

// The handlers given to the screen are static and find their data through gpNameEntry, so the
// object has to be registered before one of them runs and must outlive the screen.
// Screen_NullHandler fills the slot between Deinit and Update, where this screen has nothing to
// do.
void NameEntry::Register()
{
    gpNameEntry = this;
    Screen_Fill(&screen, Init, Deinit, Screen_NullHandler, Update, Draw, "NameEntry");
}

NameEntry* NameEntry::Get()
{
    return gpNameEntry;
}

// Forgets the pointers without freeing anything. It may run before things are made or after
// Deinit, but not over a live screen: the list, the edit box and the font would be lost.
void NameEntry::Clear()
{
    NameEntry* p = gpNameEntry;
    p->pQuit = p->pForward = p->pHelp = p->pScrollUp = p->pScrollDown = p->pDelete = NULL;
    for (Object*& pObject : p->pPortraits)
        pObject = NULL;
    for (Object*& pObject : p->pEditBoxArt)
        pObject = NULL;
    for (Object*& pObject : p->pSelectionBoxes)
        pObject = NULL;
    p->pMask = NULL;
    p->pFont = NULL;
    p->pList = NULL;
    p->pEditBox = NULL;
    p->selected = 0;
    p->confirmationKind = NAMEENTRY_CONFIRM_NONE;
    GameInterface::ResetScreenVoices();
    GameInterface::SetVoiceTime(0.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Init and Deinit

struct NameEntryButtonPlace
{
    const char* name;
    float x, y;
    const char* hoverVoice; // NULL: none
    // NULL: not set from the table. The help button gets its line from NameEntry_SetPromptByCount
    // instead, as it depends on the number of profiles.
    const char* pressVoice;
};
// The order is a contract with NameEntry_Buttons: entry i is stored in the member that function
// returns for i, so 3 is scroll_up in both. Another button means changing both arrays and the
// loops that count to 6.
static const NameEntryButtonPlace NAMEENTRY_BUTTONS[6] = {
    {"quit", -17, 383, "S_CM_Exit_00", NULL}, {"forward", 522, 415, "S_CM_Continue_00", "S_CM_Skate_00"},
    {"help", 100, 415, "S_CM_Help_00", NULL}, {"scroll_up", 280, 125, NULL, NULL},
    {"scroll_down", 280, 290, NULL, NULL},    {"delete", 565, 250, "S_SI_Hint_00", NULL},
};

struct NameEntryPicture
{
    const char* name;
    float x, y, z;
};
static const NameEntryPicture NAMEENTRY_PORTRAIT_PLACES[NAMEENTRY_PORTRAITS] = {
    {"solvie_00", 0, 10, 0}, {"solvie_01", 256, 10, 0}, {"solvie_02", 0, 266, 0}};
static const NameEntryPicture NAMEENTRY_EDITBOX_ART_PLACES[NAMEENTRY_EDITBOX_ART] = {
    {"nameentry_editbox_00", 290, 17, 0}, {"nameentry_editbox_01", 546, 17, 0}};
static const NameEntryPicture NAMEENTRY_SELECTION_BOX_PLACES[NAMEENTRY_SELECTION_BOXES] = {
    {"nameentry_selectionbox_00", 260, 95, 1},
    {"nameentry_selectionbox_01", 516, 95, 1},
    {"nameentry_selectionbox_02", 260, 351, 1},
    {"nameentry_selectionbox_03", 516, 351, 1},
};
static const NameEntryPicture NAMEENTRY_MASK_PLACE = {"nameentry_selectionbox_mask", 311, 96, 0};

static Object* NameEntry_AddPicture(const NameEntryPicture& picture)
{
    return GameInterface::AddPicture(picture.name, picture.x, picture.y, picture.z);
}

static Button** NameEntry_Buttons(NameEntry* p, int32 index)
{
    Button** buttons[6] = {&p->pQuit, &p->pForward, &p->pHelp, &p->pScrollUp, &p->pScrollDown, &p->pDelete};
    return buttons[index];
}

// The help button's line and the prompt by the number of profiles: none, a full list, some.
static void NameEntry_SetPromptByCount(int32 emptyState)
{
    // The states double as indexes into PROMPTS: 2 for some profiles, 3 for MAX_PLAYERS and, with
    // none, the caller's choice of 0 (welcome first) or 1 (welcome already queued). The help
    // button's line follows the same cases but has no welcome of its own.
    const int32 count = GameData::GetPlayerCount();
    const char* pClip = "S_SI_Intro_02";
    int32 state = 2;
    if (count == 0)
    {
        pClip = "S_SI_Intro_01";
        state = emptyState;
    }
    else if (count == MAX_PLAYERS)
    {
        pClip = "S_SI_Intro_03";
        state = 3;
    }
    NameEntry* p = gpNameEntry;
    if (p->pHelp)
        p->pHelp->SetVoice(BUTTON_VOICE_ACTIVATE, GameInterface::FindVoice(pClip));
    GameInterface::SetScreenState(state);
}

// Only a change of state reaches the button: setting it again would take away its focus and its press each time.
void NameEntry::Init()
{
    NameEntry* p = gpNameEntry;
    Clear();
    GameInterface::SetMouseTrail(true);
    p->nBankId = GameInterface::LoadVoiceBank(NAMEENTRY_BANK);

    for (int32 i = 0; i < 6; i++)
    {
        const NameEntryButtonPlace& place = NAMEENTRY_BUTTONS[i];
        Button* pButton = GameInterface::AddButton(place.name, place.x, place.y);
        *NameEntry_Buttons(p, i) = pButton;
        if (!pButton)
            continue;
        if (place.hoverVoice)
            pButton->SetVoice(BUTTON_VOICE_HOVER, GameInterface::FindVoice(place.hoverVoice));
        if (place.pressVoice)
            pButton->SetVoice(BUTTON_VOICE_ACTIVATE, GameInterface::FindVoice(place.pressVoice));
    }
    NameEntry_SetPromptByCount(0);

    for (int32 i = 0; i < NAMEENTRY_PORTRAITS; i++)
        p->pPortraits[i] = NameEntry_AddPicture(NAMEENTRY_PORTRAIT_PLACES[i]);
    for (int32 i = 0; i < NAMEENTRY_EDITBOX_ART; i++)
        p->pEditBoxArt[i] = NameEntry_AddPicture(NAMEENTRY_EDITBOX_ART_PLACES[i]);
    for (int32 i = 0; i < NAMEENTRY_SELECTION_BOXES; i++)
        p->pSelectionBoxes[i] = NameEntry_AddPicture(NAMEENTRY_SELECTION_BOX_PLACES[i]);
    p->pMask = NameEntry_AddPicture(NAMEENTRY_MASK_PLACE);

    p->pFont = GameInterface::CreateNameFont();

    // The screen opens on the first profile. InitScroll below takes its selection from the current
    // player, so this must come first.
    if (GameData::GetPlayerCount() > 0)
        GameData::SetCurrentPlayer(0);

    // The box is built on the font and therefore after it; Deinit frees the two in the opposite
    // order.
    p->pEditBox = GameInterface::CreateNameLine(p->pFont);
    const int32 current = GameData::GetCurrentPlayer();
    if (current >= 0 && current < GameData::GetPlayerCount())
        p->pEditBox->SetText(GameData::GetPlayer(current)->name);

    // With profiles the list is in charge and the box only shows a name. Without any there is
    // nothing to list, so pList stays NULL and the box takes the keyboard at once.
    if (GameData::GetPlayerCount() > 0)
    {
        SetEditMode(false);
        InitScroll();
    }
    else
        SetEditMode(true);

    GameInterface::StartFrontEndMusic();
    GameInterface::SetCursorVisible(true);
    GameInterface::SetCursorFlag(false);
}

void NameEntry::Deinit()
{
    NameEntry* p = gpNameEntry;
    // Has to run while the buttons still exist, because CloseConfirmation calls into them.
    if (p->confirmationKind != NAMEENTRY_CONFIRM_NONE)
        CloseConfirmation();
    // The range test skips this when there is no profile: selected is then -1 after a deletion, or
    // still 0 from Clear on a screen that never had one.
    if (p->selected >= 0 && p->selected < GameData::GetPlayerCount())
        GameData::SetCurrentPlayer(p->selected);
    GameInterface::UnloadVoiceBank(p->nBankId);
    DeinitScroll();
    GameInterface::FreeNameLine(&p->pEditBox);
    if (p->pFont)
        p->pFont->Destroy();
    p->pFont = NULL;
    Object** groups[] = {p->pPortraits, p->pEditBoxArt, p->pSelectionBoxes, &p->pMask};
    const int32 counts[] = {NAMEENTRY_PORTRAITS, NAMEENTRY_EDITBOX_ART, NAMEENTRY_SELECTION_BOXES, 1};
    for (int32 group = 0; group < 4; group++)
        GameInterface::RemovePictures(groups[group], counts[group]);
    GameInterface::GetButtonManager()->RemoveAllButtons();
    for (int32 i = 0; i < 6; i++)
        *NameEntry_Buttons(p, i) = NULL;
}

// While a name is typed, scrolling, deleting and going forward are off; help keeps the state it
// had. Forward need not stay off for long, since Update sets it again each frame from the text in
// the box.
void NameEntry::SetEditMode(bool bOn)
{
    NameEntry* p = gpNameEntry;
    p->pEditBox->SetActive(bOn);
    if (bOn)
    {
        for (Button* pButton : {p->pScrollUp, p->pScrollDown, p->pDelete, p->pForward})
            GameInterface::SetButtonEnabled(pButton, false);
        return;
    }
    // A single name has nowhere to scroll: with 1 profile the arrows are off, with 2 they are on.
    const bool bScrolls = GameData::GetPlayerCount() >= 2;
    GameInterface::SetButtonEnabled(p->pScrollUp, bScrolls);
    GameInterface::SetButtonEnabled(p->pScrollDown, bScrolls);
    for (Button* pButton : {p->pDelete, p->pForward, p->pHelp})
        GameInterface::SetButtonEnabled(pButton, true);
}

// Makes the list for the profiles there are now and selects the current player. Call it only with
// no list in place, as Init and the first profile in NameEntry_Commit do, since pList is
// overwritten.
void NameEntry::InitScroll()
{
    NameEntry* p = gpNameEntry;
    const int32 count = GameData::GetPlayerCount();
    WARNING(count != 0, "Cannot init scrolling when the player count is zero");
    if (count == 0)
        return;
    p->selected = GameData::GetCurrentPlayer();
    p->pList = GameInterface::CreateNameList(430.0f, count, p->selected);
    GameInterface::SetButtonEnabled(p->pDelete, true);
}

// Also runs with no list, when the screen is left without profiles. The rest of the screen relies
// on pList being NULL afterwards.
void NameEntry::DeinitScroll()
{
    NameEntry* p = gpNameEntry;
    GameInterface::FreeNameList(&p->pList);
    for (Button* pButton : {p->pScrollUp, p->pScrollDown, p->pDelete})
        GameInterface::SetButtonEnabled(pButton, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Update

static void NameEntry_UpdatePrompt()
{
    if (GameInterface::IsOpeningVoiceQueued() || GameInterface::IsVoicePlaying())
        return;
    static const char* const PROMPTS[4] = {"S_SI_Intro_00", "S_SI_Intro_01", "S_SI_Intro_02", "S_SI_Intro_03"};
    const int32 state = GameInterface::GetScreenState();
    if (!GameInterface_CheckIndex("name entry prompt", state, 4))
        return;
    GameInterface::QueueVoice(GameInterface::FindVoice(PROMPTS[state]));
    // The welcome is followed by a second prompt, so state 0 moves on to 1 instead of setting the
    // flag that ends the prompts. Without profiles the sequence is S_SI_Intro_00 and then
    // S_SI_Intro_01.
    if (state == 0)
        GameInterface::SetScreenState(1);
    else
        GameInterface::SetOpeningVoiceQueued(true);
}

static void NameEntry_UpdateButtons(NameEntry* p)
{
    Button* pReleased = GameInterface::GetButtonManager()->GetReleasedButton();
    if (!pReleased)
        return;
    if (pReleased == p->pQuit)
        NameEntry::OpenConfirmation(NAMEENTRY_CONFIRM_QUIT);
    else if (pReleased == p->pForward)
    {
        // Finishes a name that is still being typed: Update runs on to its end in this frame, and
        // NameEntry_Commit there makes or selects the profile.
        p->pEditBox->SetDone(true);
        GameInterface::SetCursorVisible(false);
        GameInterface::SetNextScreen("MainMenu");
    }
    else if (pReleased == p->pScrollUp && p->pList)
        p->pList->Scroll(SCROLL_BACK, 1, true);
    else if (pReleased == p->pScrollDown && p->pList)
        p->pList->Scroll(SCROLL_FORWARD, 1, true);
    else if (pReleased == p->pDelete)
        NameEntry::OpenConfirmation(NAMEENTRY_CONFIRM_DELETE);
    // Flashing the selection hides the mask; the next button released, whichever it is, brings it
    // back.
    if (p->pMask)
        p->pMask->SetVisible(true);
}

static void NameEntry_ShowSelected(NameEntry* p)
{
    p->pList->Select(p->selected);
    p->pEditBox->SetText(GameData::GetPlayer(p->selected)->name);
}

// A finished name: an existing one (in any letter case) selects its profile, a new one makes a profile.
static void NameEntry_Commit(NameEntry* p)
{
    // SetEditMode(false) at the end makes the box inactive, so that a finished name is handled
    // once and the next frame stops here.
    if (!p->pEditBox->IsActive() || !p->pEditBox->IsDone())
        return;
    const char* pText = p->pEditBox->GetText();
    const int32 count = GameData::GetPlayerCount();
    if (pText[0] == '\0')
    {
        // The box stays open for a name; the next character must not commit it at once.
        if (count == 0)
        {
            p->pEditBox->SetDone(false);
            return;
        }
        if (p->selected >= 0 && p->selected < count)
            p->pEditBox->SetText(GameData::GetPlayer(p->selected)->name);
        NameEntry::SetEditMode(false);
        return;
    }
    // The first match ends the loop. With Anna and Ben stored, typing ben selects index 1 and adds
    // nothing.
    int32 match = -1;
    for (int32 i = 0; i < count && match < 0; i++)
        if (FileSys_CompareNames(GameData::GetPlayer(i)->name, pText) == 0)
            match = i;
    if (match >= 0)
    {
        p->selected = match;
        p->pList->Select(match);
    }
    else
    {
        GameData::AddPlayer(pText);
        // A refusal by AddPlayer is read from the count, which is why count was taken before the
        // call.
        if (GameData::GetPlayerCount() == count)
            return; // refused: the box stays open
        // The first profile has no list to extend, so one is built; later ones add a segment and
        // keep the list in step with GameData.
        if (GameData::GetPlayerCount() == 1)
            NameEntry::InitScroll();
        else
            p->pList->AddSegment();
        p->selected = GameData::GetCurrentPlayer();
        p->pList->Select(p->selected);
    }
    NameEntry::SetEditMode(false);
}

static void NameEntry_UpdateList(NameEntry* p, float dt)
{
    ScrollSystem* pList = p->pList;
    if (!pList)
        return;
    pList->Update(dt);
    // A click on the name already selected changes no selection but still counts, so that it can
    // end edit mode and put that name back in the box.
    if (pList->HasSelectionChanged() || pList->WasClicked())
    {
        const int32 selected = pList->GetSelected();
        if (selected >= 0 && selected < GameData::GetPlayerCount())
        {
            p->selected = selected;
            const char* pName = GameData::GetPlayer(selected)->name;
            GameInterface::ShowNameInLine(p->pEditBox, pName);
            if (p->pEditBox->IsActive())
                NameEntry::SetEditMode(false);
        }
    }
    GameInterface::FollowNameList(pList, p->pScrollUp, p->pScrollDown);
}

static void NameEntry_UpdateEditAreaClick(NameEntry* p)
{
    if (!GameInterface::ClickedNameArea())
        return;
    // A full list cannot take another name, so the box stays closed and the line about a full list
    // is queued instead. Otherwise the click opens an empty box.
    if (GameData::GetPlayerCount() < MAX_PLAYERS)
    {
        NameEntry::SetEditMode(true);
        p->pEditBox->SetText(NULL);
    }
    else
        GameInterface::QueueVoice(GameInterface::FindVoice("S_SI_Intro_03"));
}

// The lines that point at parts of the screen, at whole seconds.
enum NameEntryFlash
{
    NAMEENTRY_FLASH_EDITBOX,
    NAMEENTRY_FLASH_FORWARD,
    NAMEENTRY_FLASH_SELECTION,
    NAMEENTRY_FLASH_DELETE,
    NAMEENTRY_FLASH_HELP,
};
struct NameEntryHighlight
{
    const char* clip;
    int32 second;
    int32 effect; // NameEntryFlash
};
// A clip has one entry for each moment: S_SI_Intro_03 flashes the selection at 3 and 6 and the
// delete button at 8.
static const NameEntryHighlight NAMEENTRY_HIGHLIGHTS[] = {
    {"S_SI_Intro_01", 2, NAMEENTRY_FLASH_EDITBOX},   {"S_SI_Intro_01", 5, NAMEENTRY_FLASH_FORWARD},
    {"S_SI_Intro_02", 2, NAMEENTRY_FLASH_SELECTION}, {"S_SI_Intro_02", 4, NAMEENTRY_FLASH_FORWARD},
    {"S_SI_Intro_03", 3, NAMEENTRY_FLASH_SELECTION}, {"S_SI_Intro_03", 6, NAMEENTRY_FLASH_SELECTION},
    {"S_SI_Intro_03", 8, NAMEENTRY_FLASH_DELETE},    {"S_SI_Idle_00", 2, NAMEENTRY_FLASH_HELP},
    {"S_SI_Idle_01", 1, NAMEENTRY_FLASH_FORWARD},
};

static void NameEntry_FlashButton(Button* pButton)
{
    if (pButton)
        pButton->SetFlashing(true);
}

static void NameEntry_Flash(NameEntry* p, int32 effect)
{
    switch (effect)
    {
    case NAMEENTRY_FLASH_EDITBOX:
        for (Object* pArt : p->pEditBoxArt)
            if (pArt)
                pArt->SetFlashing(true);
        break;
    case NAMEENTRY_FLASH_FORWARD:
        // A disabled button does not flash: the picture of its state does.
        if (p->pForward && p->pForward->IsDisabled())
        {
            Object* pPicture = p->pForward->GetStateObject(p->pForward->GetState());
            if (pPicture)
                pPicture->SetFlashing(true);
        }
        else
            NameEntry_FlashButton(p->pForward);
        break;
    case NAMEENTRY_FLASH_SELECTION:
        // The mask is drawn after the selection boxes, so it is hidden to let their flash show.
        if (p->pMask)
            p->pMask->SetVisible(false);
        for (Object* pBox : p->pSelectionBoxes)
            if (pBox)
                pBox->SetFlashing(true);
        break;
    case NAMEENTRY_FLASH_DELETE:
        NameEntry_FlashButton(p->pDelete);
        break;
    default:
        NameEntry_FlashButton(p->pHelp);
        break;
    }
}

static void NameEntry_UpdateHighlights(NameEntry* p, float dt)
{
    if (!GameInterface::IsVoicePlaying())
        return;
    const int32 current = GameInterface::GetCurrentVoice();
    bool bTimed = false;
    // Finds out whether the current clip has highlights at all; other clips leave the voice time
    // where it is. The test above 0 keeps an id of 0 or less from matching a lookup that gave the
    // same.
    for (const NameEntryHighlight& highlight : NAMEENTRY_HIGHLIGHTS)
        bTimed = bTimed || (current > 0 && current == GameInterface::FindVoice(highlight.clip));
    if (!bTimed)
        return;
    GameInterface::SetVoiceTime(GameInterface::GetVoiceTime() + dt);
    // Truncation makes a highlight match for its whole second. For second 2 that is each frame
    // from 2.0 to just under 3.0, and each call to Object::SetFlashing restarts the flash timer,
    // so a picture's flash runs its length from the last of them.
    const int32 second = (int32)GameInterface::GetVoiceTime();
    for (const NameEntryHighlight& highlight : NAMEENTRY_HIGHLIGHTS)
        if (second == highlight.second && current == GameInterface::FindVoice(highlight.clip))
            NameEntry_Flash(p, highlight.effect);
}

void NameEntry::Update(float dt)
{
    NameEntry* p = gpNameEntry;
    GameInterface::Update(dt);
    const char* pNext = GameInterface::GetNextScreen();
    // Once another screen has been asked for, nothing more happens here, so a late click cannot
    // change the profile or pick a second destination.
    if (pNext && FileSys_CompareNames(pNext, "NameEntry") != 0)
        return;
    NameEntry_UpdatePrompt();
    // The question box is modal: buttons, typing and list stand still until it has an answer,
    // while the prompt above still gets its turn.
    if (p->confirmationKind != NAMEENTRY_CONFIRM_NONE)
    {
        UpdateConfirmation(dt);
        return;
    }
    NameEntry_UpdateButtons(p);
    p->pEditBox->Update(dt);
    const bool bText = p->pEditBox->GetText()[0] != '\0';
    // Decides forward anew each frame, over what SetEditMode left: one typed character is enough
    // to enable it, and an empty box disables it.
    GameInterface::SetButtonEnabled(p->pForward, bText);
    // Comes after the buttons and the box, so that a name finished by either takes effect in this
    // frame, and before the list, which it may create or extend.
    NameEntry_Commit(p);
    NameEntry_UpdateList(p, dt);
    NameEntry_UpdateEditAreaClick(p);
    // Without profiles the welcome stays first until it has been queued.
    NameEntry_SetPromptByCount(GameInterface::GetScreenState() == 0 ? 0 : 1);
    GameInterface::UpdateMusic(GAMEINTERFACE_FRONTEND_MUSIC, true, 0, NAMEENTRY_MUSIC_FADE_OUT,
                               NAMEENTRY_MUSIC_FADE_IN);
    if (GameInterface::GetIdleTimer() <= 0.0f && !GameInterface::IsVoicePlaying())
        GameInterface::QueueVoice(GameInterface::FindVoice(Str_Printf("S_SI_Idle_0%d", Random(&gGeneralSeed, 0, 2))));
    NameEntry_UpdateHighlights(p, dt);
    // Highlights count from the start of a clip, so the time returns to 0 whenever no voice is
    // playing.
    if (!GameInterface::IsVoicePlaying())
        GameInterface::SetVoiceTime(0.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// The question box and deleting

void NameEntry::OpenConfirmation(int32 kind)
{
    NameEntry* p = gpNameEntry;
    p->confirmationKind = kind;
    ConfirmationDesc desc;
    // Answers are numbered no 0, yes 1, which is why selectVoices[1] below is the yes line and
    // UpdateConfirmation tests for 1.
    desc.AllocNoYes(GameInterface::FindVoice("S_CM_No_00"), GameInterface::FindVoice("S_CM_Yes_00"));
    if (kind == NAMEENTRY_CONFIRM_QUIT)
    {
        desc.boxVoice = GameInterface::FindVoice("S_EX_Back_00");
        desc.selectVoices[1] = GameInterface::FindVoice("S_EX_Exit_00");
    }
    else
        desc.boxVoice = GameInterface::FindVoice("S_SI_X_00");
    for (int32 i = 0; i < 6; i++)
        if (*NameEntry_Buttons(p, i))
            (*NameEntry_Buttons(p, i))->SetInactive(true);
    p->confirmation.Init(&desc);
}

void NameEntry::CloseConfirmation()
{
    NameEntry* p = gpNameEntry;
    p->confirmation.Deinit();
    for (int32 i = 0; i < 6; i++)
        if (*NameEntry_Buttons(p, i))
            (*NameEntry_Buttons(p, i))->SetInactive(false);
    p->confirmationKind = NAMEENTRY_CONFIRM_NONE;
}

void NameEntry::UpdateConfirmation(float dt)
{
    NameEntry* p = gpNameEntry;
    p->confirmation.Update(dt);
    const int32 result = p->confirmation.GetResult();
    if (result < 0)
        return;
    if (result == 1 && p->confirmationKind == NAMEENTRY_CONFIRM_QUIT)
    {
        GameInterface::SetCursorVisible(false);
        GameInterface::SetNextScreen("Credits");
    }
    else if (result == 1 && p->confirmationKind == NAMEENTRY_CONFIRM_DELETE)
        DeleteProfile();
    // Comes last because it resets confirmationKind, which the tests above read.
    CloseConfirmation();
}

void NameEntry::DrawConfirmation()
{
    gpNameEntry->confirmation.Draw();
}

void NameEntry::DeleteProfile()
{
    NameEntry* p = gpNameEntry;
    const int32 count = GameData::GetPlayerCount();
    const int32 s = p->selected;
    if (s < 0 || s >= count)
        return;
    // The index to be current afterwards is chosen before the removal, from the old count. With
    // five profiles, deleting 1 keeps 1, where the next name moves up, while deleting 3 or 4 gives
    // 2 or 3, the name before it.
    int32 current = s;
    if (!(s + 1 < count - 1))
        current = s - 1 > 0 ? s - 1 : -1;
    GameData::RemovePlayer(s, current);
    if (GameData::GetPlayerCount() > 0)
    {
        p->pList->RemoveSegment();
        if (GameData::GetPlayerCount() == 1)
        {
            GameInterface::SetButtonEnabled(p->pScrollUp, false);
            GameInterface::SetButtonEnabled(p->pScrollDown, false);
        }
        p->selected = GameData::GetCurrentPlayer();
        NameEntry_ShowSelected(p);
        return;
    }
    // The last profile is gone: the screen returns to the state Init gives it without profiles,
    // with no list and an empty box that takes the keyboard.
    DeinitScroll();
    p->selected = -1;
    p->pEditBox->SetText(NULL);
    SetEditMode(true);
}

// ---------------------------------------------------------------------------------------------------------------
// Draw

void NameEntry::DrawProfileNames()
{
    NameEntry* p = gpNameEntry;
    if (!p->pList || !p->pFont)
        return;
    // Segment i stands for profile i, so the names follow the scrolling with no state of their
    // own: place and colour come from the segment, and one marked not visible is skipped.
    for (int32 i = 0; i < GameData::GetPlayerCount(); i++)
    {
        ScrollSegment* pSegment = p->pList->GetSegment(i);
        WARNING(pSegment != NULL, "Could not retrive segment");
        if (!pSegment || !pSegment->visible)
            continue;
        p->pFont->DrawTextZ(GameData::GetPlayer(i)->name, pSegment->position.x, pSegment->position.y,
                            pSegment->position.z, 1.0f, 1.0f, FONT_JUSTIFY_CENTRE,
                            Colour_PackRGBA128(pSegment->colour));
    }
}

void NameEntry::Draw()
{
    NameEntry* p = gpNameEntry;
    GameInterface::SetupView();
    GameInterface::DrawBackdrop();
    GameInterface::DrawBorders();
    GameInterface::DrawPictures(p->pPortraits, NAMEENTRY_PORTRAITS);
    GameInterface::DrawPictures(p->pSelectionBoxes, NAMEENTRY_SELECTION_BOXES);
    GameInterface::DrawPictures(&p->pMask, 1);
    // Names go between the mask and the edit box art; moving this call changes what is drawn after
    // them.
    DrawProfileNames();
    GameInterface::DrawPictures(p->pEditBoxArt, NAMEENTRY_EDITBOX_ART);
    p->pEditBox->Draw();
    GameInterface::DrawButtons();
    if (p->confirmationKind != NAMEENTRY_CONFIRM_NONE)
        DrawConfirmation();
    GameInterface::UseParticleView();
    gParticleSystemManager.Draw();
    GameInterface::DrawCursor();
}
