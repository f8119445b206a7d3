/*
 * Runs the screen where a show is named and kept as a replay, and where stored replays can be
 * picked, watched or deleted. Register sets the instance that the static handlers work on, so it
 * has to come before them. Init opens the shared parts and chooses between typing a name and
 * browsing the list; Update then turns buttons, typing and picks into calls of Store, DeleteReplay
 * and SetEditMode. The saved flag and savedName remember that the show was stored this visit,
 * until that replay is deleted.
 */
#include "SaveReplay.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "EditBox.h"
#include "FileSys.h"
#include "Font.h"
#include "GameData.h"
#include "GameInterface.h"
#include "Input.h"
#include "Object.h"
#include "Replay.h"
#include "ReplayScreen.h"
#include "ScrollSystem.h"
#include "VNSound_FMod.h"

#include <cstdio>
#include <cstring>

#define SAVEREPLAY_BANK "sr_sounds"
#define SAVEREPLAY_PROMPT "S_PB_Intro_01"      // the opening line while a slot is free
#define SAVEREPLAY_FULL_PROMPT "S_PB_Intro_02" // with every slot in use
#define SAVEREPLAY_LIST_X 430.0f
#define SAVEREPLAY_MUSIC_FADE_OUT -3
#define SAVEREPLAY_MUSIC_FADE_IN 3

// Entry i becomes buttons[i], so the order must follow ReplayScreenButtonIndex; a row moved here
// would make another button act in its place.
static const ReplayScreenButton SAVEREPLAY_BUTTON_TABLE[REPLAYSCREEN_BUTTONS] = {
    {"back", -15, 415, "S_CM_Return_00", NULL}, {"loadreplay_sm", 529, 375, "S_PB_Hint_03", NULL},
    {"help", 100, 415, "S_CM_Help_00", NULL},   {"scroll_up", 280, 125, NULL, NULL},
    {"scroll_down", 280, 290, NULL, NULL},      {"delete", 565, 250, "S_PB_Hint_01", NULL},
};

// The rows fill the ranges of ReplayScreenPictureIndex: 0 and 1 the edit box's art, 2 to 5 the
// selection boxes, 6 the mask, 7 and 8 the portrait. Drawing and flashing address them by these
// ranges.
static const ReplayScreenPicture SAVEREPLAY_PICTURE_TABLE[REPLAYSCREEN_PICTURES] = {
    {"nameentry_editbox_00", 290, 17, 0},        {"nameentry_editbox_01", 546, 17, 0},
    {"nameentry_selectionbox_00", 260, 95, 1},   {"nameentry_selectionbox_01", 516, 95, 1},
    {"nameentry_selectionbox_02", 260, 351, 1},  {"nameentry_selectionbox_03", 516, 351, 1},
    {"nameentry_selectionbox_mask", 311, 96, 0}, {"solvie_loadreplay_00", 50, 0, 0},
    {"solvie_loadreplay_01", 50, 256, 0},
};

SaveReplay* SaveReplay::pInstance = NULL;

SaveReplay* SaveReplay::Get()
{
    return pInstance;
}

void SaveReplay::Register()
{
    pInstance = this;
    Screen_Fill(&screen, Init, Deinit, Screen_NullHandler, Update, Draw, "SaveReplay");
}

void SaveReplay::Clear()
{
    SaveReplay* p = pInstance;
    p->saved = 0;
    p->savedName[0] = '\0';
    ReplayScreen_Clear(&p->parts);
}

static PlayerData* SaveReplay_Player()
{
    const int32 player = GameData::GetCurrentPlayer();
    return player >= 0 && player < GameData::GetPlayerCount() ? GameData::GetPlayer(player) : NULL;
}

// Typing and browsing exclude each other: while the name line is active, the scroll, delete and
// load buttons are switched off. The name line must exist, so ReplayScreen_Open has to run first.
// Update sets the load button again from the text.
void SaveReplay::SetEditMode(bool bOn)
{
    SaveReplay* p = pInstance;
    p->parts.editBox->SetActive(bOn);
    const bool bScroll = !bOn && Replay::CountUsedSlots() > 1;
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_SCROLL_UP], bScroll);
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_SCROLL_DOWN], bScroll);
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_DELETE], !bOn);
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_LOAD], !bOn);
}

void SaveReplay::InitScroll()
{
    SaveReplay* p = pInstance;
    WARNING(Replay::CountUsedSlots() > 0, "Cannot init scrolling when the replay count is zero");
    // An existing list is kept, so a second call neither leaks it nor resets the selection.
    if (Replay::CountUsedSlots() == 0 || p->parts.list)
        return;
    p->parts.list = ReplayScreen_CreateList(SAVEREPLAY_LIST_X);
    p->parts.selected = ReplayScreen_CurrentReplay();
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_DELETE], true);
}

void SaveReplay::DeinitScroll()
{
    SaveReplay* p = pInstance;
    ReplayScreen_FreeList(&p->parts.list);
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_SCROLL_UP], false);
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_SCROLL_DOWN], false);
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_DELETE], false);
}

void SaveReplay::Init()
{
    Clear();
    SaveReplay* p = pInstance;
    GameInterface::SetMouseTrail(true);
    ReplayScreen_Open(&p->parts, SAVEREPLAY_BANK, SAVEREPLAY_BUTTON_TABLE, REPLAYSCREEN_BUTTONS,
                      SAVEREPLAY_PICTURE_TABLE);
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_LOAD], false);

    const int32 stored = Replay::CountUsedSlots();
    if (stored > 0)
    {
        p->parts.editBox->SetText(ReplayScreen_ReplayName(ReplayScreen_CurrentReplay()));
        SetEditMode(false);
        InitScroll();
    }
    else
        SetEditMode(true);
    // With 1 to 9 stored the list stays, but the line is emptied and typing starts, undoing the
    // browsing state set just above. With 10 that state stands and the line keeps the current
    // replay's name. The saved flag is 0 here because Clear has just run.
    if (stored < REPLAY_SLOTS && !p->saved)
    {
        SetEditMode(true);
        p->parts.editBox->SetText(NULL);
    }
    const bool bFull = stored >= REPLAY_SLOTS;
    // State 0 or 1 selects the opening line that Update queues. The help button gets the same
    // clip, so the flashes timed to it run again when help plays it.
    GameInterface::SetScreenState(bFull ? 1 : 0);
    if (p->parts.buttons[REPLAYSCREEN_HELP])
        p->parts.buttons[REPLAYSCREEN_HELP]->SetVoice(
            BUTTON_VOICE_ACTIVATE, GameInterface::FindVoice(bFull ? SAVEREPLAY_FULL_PROMPT : SAVEREPLAY_PROMPT));

    GameInterface::StartFrontEndMusic();
    GameInterface::SetCursorVisible(true);
    GameInterface::SetCursorFlag(false);
}

void SaveReplay::Deinit()
{
    ReplayScreen_Close(&pInstance->parts);
}

void SaveReplay::OpenConfirmation()
{
    SaveReplay* p = pInstance;
    ConfirmationDesc desc;
    desc.AllocNoYes(GameInterface::FindVoice("S_CM_No_00"), GameInterface::FindVoice("S_CM_Yes_00"));
    desc.boxVoice = GameInterface::FindVoice("S_SI_X_00");
    ReplayScreen_SetInactive(p->parts.buttons, REPLAYSCREEN_BUTTONS, true);
    p->confirmation.Init(&desc);
}

void SaveReplay::CloseConfirmation()
{
    SaveReplay* p = pInstance;
    p->confirmation.Deinit();
    ReplayScreen_SetInactive(p->parts.buttons, REPLAYSCREEN_BUTTONS, false);
}

void SaveReplay::DeleteReplay()
{
    SaveReplay* p = pInstance;
    const int32 current = ReplayScreen_CurrentReplay();
    if (current < 0)
        return;
    // The name is compared before the slot is deleted. Losing the replay stored this visit resets
    // the flag, so the show can be stored again.
    if (FileSys_CompareNames(ReplayScreen_ReplayName(current), p->savedName) == 0)
    {
        p->saved = 0;
        p->savedName[0] = '\0';
    }
    Replay::DeleteCurrentSlot();
    const int32 left = Replay::CountUsedSlots();
    if (left > 0 && p->parts.list)
    {
        p->parts.list->RemoveSegment();
        if (left == 1)
        {
            GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_SCROLL_UP], false);
            GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_SCROLL_DOWN], false);
        }
        int32 s = p->parts.selected;
        // Here s is still the deleted index and left the new count. Of four replays, deleting
        // index 1 leaves left at 3 and s at 1, now the following replay; deleting index 3 gives 2,
        // the new last one. Deleting index 0 of two meets 1 >= 1, and the result is held at 0.
        if (s + 1 >= left)
            s = s - 1 < 0 ? 0 : s - 1;
        Replay::SetCurrentSlot(s);
        p->parts.selected = Replay::GetCurrentRelativeSlot();
        p->parts.list->Select(p->parts.selected);
        p->parts.editBox->SetText(ReplayScreen_ReplayName(p->parts.selected));
        return;
    }
    DeinitScroll();
    p->parts.selected = -1;
    p->parts.editBox->SetText(NULL);
    SetEditMode(false);
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_LOAD], true);
    // SetEditMode(false) has just enabled delete, so this must come after it.
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_DELETE], false);
}

// Stores the temporary replay under the text in the name line, replacing a replay of the same
// name. An empty line stores nothing: it either goes on editing or falls back to the current
// replay's name.
void SaveReplay::Store()
{
    SaveReplay* p = pInstance;
    const char* pText = p->parts.editBox->GetText();
    if (!pText[0])
    {
        const int32 current = ReplayScreen_CurrentReplay();
        if (current < 0)
        {
            // Editing goes on: the Enter is taken, so the next character typed does not store a name of one.
            SetEditMode(true);
            return;
        }
        p->parts.editBox->SetText(ReplayScreen_ReplayName(current));
        SetEditMode(false);
        return;
    }
    int32 match = -1;
    const int32 stored = Replay::CountUsedSlots();
    for (int32 i = 0; i < stored; i++)
        if (FileSys_CompareNames(ReplayScreen_ReplayName(i), pText) == 0)
            match = i;
    if (match >= 0)
    {
        // The stored replay of that name gives way; the show takes the section's first free slot.
        Replay::SetCurrentSlot(match);
        Replay::DeleteCurrentSlot();
    }
    // The result is a relative slot that can lie in the middle of the list: with slots 0 and 2 in
    // use the show goes to slot 1, giving 1, and the replay in slot 2 moves from index 1 to 2.
    const int32 slot = Replay::StoreTemporary();
    ReplayHeader* pHeader = slot >= 0 ? Replay::GetHeader(slot) : NULL;
    if (!pHeader)
    {
        // No free slot: nothing is stored.
        SetEditMode(false);
        return;
    }
    p->parts.selected = slot;
    std::snprintf(pHeader->name, sizeof(pHeader->name), "%s", pText);
    PlayerData* pPlayer = SaveReplay_Player();
    if (pPlayer)
        pHeader->player = *pPlayer;
    GameData::SaveGame();
    // SaveAll writes the headers as they stand, so the name and profile have to be in place by
    // now.
    Replay::SaveAll();
    // Replacing a replay leaves the count as it was, so a segment is added only for a new name; a
    // list created here already counts the new replay.
    if (!p->parts.list)
        InitScroll();
    else if (match < 0)
        p->parts.list->AddSegment();
    // The list shows the stored replay selected, wherever its slot put it.
    p->parts.list->Select(p->parts.selected);
    p->saved = 1;
    std::snprintf(p->savedName, sizeof(p->savedName), "%s", pText);
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_LOAD], true);
    SetEditMode(false);
}

static bool SaveReplay_IsRequested(const char* pName)
{
    const char* pNext = GameInterface::GetNextScreen();
    return pNext && FileSys_CompareNames(pNext, pName) == 0;
}

// The load button's flash: a disabled one shows it on its current state's picture.
static void SaveReplay_FlashLoad(Button* pButton)
{
    if (!pButton)
        return;
    if (!pButton->IsDisabled())
        pButton->SetFlashing(true);
    else if (pButton->GetStateObject(pButton->GetState()))
        pButton->GetStateObject(pButton->GetState())->SetFlashing(true);
}

static void SaveReplay_UpdateFlashes(SaveReplay* p, float dt)
{
    const int32 prompt = GameInterface::FindVoice(SAVEREPLAY_PROMPT);
    const int32 fullPrompt = GameInterface::FindVoice(SAVEREPLAY_FULL_PROMPT);
    const bool bPrompt = ReplayScreen_IsPlaying(prompt);
    const bool bFullPrompt = ReplayScreen_IsPlaying(fullPrompt);
    if (bPrompt || bFullPrompt)
    {
        // The clock advances only while one of the prompts plays, and the cast cuts it to whole
        // seconds: second is 3 from 3.0 up to 4.0, so the flash is set again on each update in
        // that span.
        GameInterface::SetVoiceTime(GameInterface::GetVoiceTime() + dt);
        const int32 second = (int32)GameInterface::GetVoiceTime();
        if (bPrompt && second == 3 && p->parts.buttons[REPLAYSCREEN_BACK])
            p->parts.buttons[REPLAYSCREEN_BACK]->SetFlashing(true);
        if (bPrompt && second == 8)
            ReplayScreen_FlashPictures(&p->parts, REPLAYSCREEN_EDITBOX_ART, 2);
        if (bPrompt && second == 10)
            SaveReplay_FlashLoad(p->parts.buttons[REPLAYSCREEN_LOAD]);
        if (bFullPrompt && second == 6)
        {
            // The mask is drawn after the selection boxes, so it is hidden while they flash;
            // ReplayScreen_TakeRelease shows it again.
            if (p->parts.pictures[REPLAYSCREEN_MASK])
                p->parts.pictures[REPLAYSCREEN_MASK]->SetVisible(false);
            ReplayScreen_FlashPictures(&p->parts, REPLAYSCREEN_SELECTION_BOX, 4);
        }
        if (bFullPrompt && second == 8 && p->parts.buttons[REPLAYSCREEN_DELETE])
            p->parts.buttons[REPLAYSCREEN_DELETE]->SetFlashing(true);
    }
    if (!GameInterface::IsVoicePlaying())
        GameInterface::SetVoiceTime(0.0f);
}

void SaveReplay::Update(float dt)
{
    SaveReplay* p = pInstance;
    GameInterface::Update(dt);
    // Once another screen is requested, the following updates stop here; the update in which the
    // load button makes the request still runs to its end, which lets it store the show.
    if (GameInterface::GetNextScreen() && !SaveReplay_IsRequested("SaveReplay"))
        return;

    if (!GameInterface::IsOpeningVoiceQueued() && !GameInterface::IsVoicePlaying())
    {
        const int32 state = GameInterface::GetScreenState();
        if (state == 0 || state == 1)
        {
            GameInterface::QueueVoice(
                GameInterface::FindVoice(state == 0 ? SAVEREPLAY_PROMPT : SAVEREPLAY_FULL_PROMPT));
            GameInterface::SetOpeningVoiceQueued(true);
        }
    }

    // While the box is open the rest of the update is skipped, so neither the name line nor the
    // list reacts. Result 0 is no and 1 is yes; any other value leaves the box open.
    if (p->confirmation.initialised)
    {
        p->confirmation.Update(dt);
        const int32 result = p->confirmation.GetResult();
        if (result == 0)
            CloseConfirmation();
        else if (result == 1)
        {
            DeleteReplay();
            CloseConfirmation();
        }
        return;
    }

    Button* pReleased = GameInterface::GetButtonManager()->GetReleasedButton();
    if (pReleased && pReleased == p->parts.buttons[REPLAYSCREEN_LOAD])
    {
        p->parts.editBox->SetDone(true);
        GameInterface::SetCursorVisible(false);
        GameInterface::SetNextScreen("InGame");
    }
    else if (pReleased && pReleased == p->parts.buttons[REPLAYSCREEN_DELETE] && p->parts.list)
        OpenConfirmation();
    ReplayScreen_TakeRelease(&p->parts, pReleased);

    p->parts.editBox->Update(dt);
    // The load button follows the text: enabled by a name, disabled by none.
    GameInterface::SetButtonEnabled(p->parts.buttons[REPLAYSCREEN_LOAD], p->parts.editBox->GetText()[0] != '\0');

    // Watching stores the show first, once a visit: a show already stored is not stored again over the replay
    // picked to watch.
    const bool bWatch = SaveReplay_IsRequested("InGame");
    if ((p->parts.editBox->IsActive() && p->parts.editBox->IsDone()) || (bWatch && !p->saved))
        Store();

    if (p->parts.list)
    {
        p->parts.list->Update(dt);
        // ReplayScreen_TakePick stands first because it must run for its effects even when the
        // line is not active.
        if (ReplayScreen_TakePick(p->parts.list, p->parts.editBox, &p->parts.selected) && p->parts.editBox->IsActive())
            SetEditMode(false);
        GameInterface::FollowNameList(p->parts.list, p->parts.buttons[REPLAYSCREEN_SCROLL_UP],
                                      p->parts.buttons[REPLAYSCREEN_SCROLL_DOWN]);
    }

    if (GameInterface::ClickedNameArea() && Replay::CountUsedSlots() < REPLAY_SLOTS && !p->saved)
    {
        SetEditMode(true);
        p->parts.editBox->SetText(NULL);
    }

    GameInterface::UpdateMusic(GAMEINTERFACE_FRONTEND_MUSIC, true, 0, SAVEREPLAY_MUSIC_FADE_OUT,
                               SAVEREPLAY_MUSIC_FADE_IN);
    SaveReplay_UpdateFlashes(p, dt);

    // Set after Store, which copies the profile into the replay header and saves the game, so
    // neither takes the replay mode from this update.
    if (bWatch)
    {
        PlayerData* pPlayer = SaveReplay_Player();
        if (pPlayer)
            pPlayer->mode = PLAYERMODE_REPLAY;
    }
}

void SaveReplay::Draw()
{
    SaveReplay* p = pInstance;
    ReplayScreen_DrawUnder(&p->parts);
    p->parts.editBox->Draw();
    GameInterface::DrawButtons();
    if (p->confirmation.initialised)
        p->confirmation.Draw();
    ReplayScreen_DrawParticles();
    GameInterface::DrawCursor();
}
