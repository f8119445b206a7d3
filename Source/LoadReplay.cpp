#include "LoadReplay.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "EditBox.h"
#include "Font.h"
#include "GameData.h"
#include "GameInterface.h"
#include "Object.h"
#include "Replay.h"
#include "ReplayScreen.h"
#include "ScrollSystem.h"
#include "VNSound_FMod.h"

#define LOADREPLAY_BANK "lr_sounds"
#define LOADREPLAY_PROMPT "S_PB_Load_00"
#define LOADREPLAY_LIST_X 440.0f

static const ReplayScreenButton LOADREPLAY_BUTTON_TABLE[LOADREPLAY_BUTTONS] = {
    {"back", -15, 415, "S_CM_Return_00", NULL},
    {"loadreplay_sm", 529, 375, "S_PB_Hint_00", NULL},
    {"help", 100, 415, "S_CM_Help_00", LOADREPLAY_PROMPT},
    {"scroll_up", 280, 125, NULL, NULL},
    {"scroll_down", 280, 290, NULL, NULL},
};

static const ReplayScreenPicture LOADREPLAY_PICTURE_TABLE[LOADREPLAY_PICTURES] = {
    {"nameentry_editbox_00", 290, 17, 0},         {"nameentry_editbox_01", 546, 17, 0},
    {"loadreplay_selectionbox_00", 260, 95, 1},   {"loadreplay_selectionbox_01", 516, 95, 1},
    {"loadreplay_selectionbox_02", 260, 351, 1},  {"loadreplay_selectionbox_03", 516, 351, 1},
    {"loadreplay_selectionbox_mask", 312, 96, 0}, {"solvie_loadreplay_00", 50, 0, 0},
    {"solvie_loadreplay_01", 50, 256, 0},
};

LoadReplay* LoadReplay::pInstance = NULL;

LoadReplay* LoadReplay::Get()
{
    return pInstance;
}

void LoadReplay::Register()
{
    pInstance = this;
    Screen_Fill(&screen, Init, Deinit, Update, Draw, "LoadReplay");
}

void LoadReplay::Clear()
{
    LoadReplay* p = pInstance;
    for (Button*& pButton : p->buttons)
        pButton = NULL;
    for (Object*& pPicture : p->pictures)
        pPicture = NULL;
    p->font = NULL;
    p->list = NULL;
    p->editBox = NULL;
    p->selected = -1;
    GameInterface::SetApplauseHandle(0);
    GameInterface::SetVoiceCut(0);
    GameInterface::SetCurrentVoice(0);
    GameInterface::QueueVoice(0);
    GameInterface::SetOpeningVoiceQueued(false);
    GameInterface::SetIdleTimer(GAMEINTERFACE_IDLE_TIME);
    GameInterface::SetNextScreen(NULL);
}

void LoadReplay::Init()
{
    Clear();
    LoadReplay* p = pInstance;
    GameInterface::SetMouseTrail(true);
    p->bank = ReplayScreen_LoadBank(LOADREPLAY_BANK);
    if (!Sound_IsVoicePlaying(GameInterface::GetVoiceHandle()))
        GameInterface::QueueVoice(ReplayScreen_FindVoice(LOADREPLAY_PROMPT));
    ReplayScreen_AddButtons(LOADREPLAY_BUTTON_TABLE, LOADREPLAY_BUTTONS, p->buttons);
    ReplayScreen_AddPictures(LOADREPLAY_PICTURE_TABLE, LOADREPLAY_PICTURES, p->pictures);
    p->font = ReplayScreen_CreateFont();
    p->editBox = ReplayScreen_CreateEditBox(p->font);
    const int32 current = ReplayScreen_CurrentReplay();
    if (current >= 0)
    {
        p->editBox->SetText(ReplayScreen_ReplayName(current));
        p->list = ReplayScreen_CreateList(LOADREPLAY_LIST_X);
        p->selected = current;
    }
    else
        // Nothing to watch (the main menu opens the screen only with a stored replay).
        ReplayScreen_SetEnabled(p->buttons[LOADREPLAY_LOAD], false);
    GameInterface::SetCursorVisible(true);
    GameInterface::SetCursorFlag(false);
}

void LoadReplay::Deinit()
{
    LoadReplay* p = pInstance;
    ReplayScreen_UnloadBank(p->bank);
    ReplayScreen_FreeList(&p->list);
    ReplayScreen_FreeEditBox(&p->editBox);
    if (p->font)
        p->font->Destroy();
    p->font = NULL;
    ReplayScreen_RemovePictures(p->pictures, LOADREPLAY_PICTURES);
    GameInterface::GetButtonManager()->RemoveAllButtons();
    for (Button*& pButton : p->buttons)
        pButton = NULL;
}

static void LoadReplay_FlashPicture(Object* pPicture)
{
    if (pPicture)
        pPicture->SetFlashing(true);
}

static void LoadReplay_FlashButton(Button* pButton)
{
    if (pButton)
        pButton->SetFlashing(true);
}

void LoadReplay::Update(float dt)
{
    LoadReplay* p = pInstance;
    const int32 player = GameData::GetCurrentPlayer();
    PlayerData* pPlayer = player >= 0 && player < GameData::GetPlayerCount() ? GameData::GetPlayer(player) : NULL;
    GameInterface::Update(dt);

    Button* pReleased = GameInterface::GetButtonManager()->GetReleasedButton();
    if (pReleased)
    {
        if (pReleased == p->buttons[LOADREPLAY_BACK])
        {
            GameInterface::SetCursorVisible(false);
            GameInterface::SetNextScreen("MainMenu");
        }
        else if (pReleased == p->buttons[LOADREPLAY_LOAD] && pPlayer)
        {
            pPlayer->mode = PLAYERMODE_REPLAY;
            GameInterface::SetCursorVisible(false);
            GameInterface::SetNextScreen("InGame");
        }
        else if (pReleased == p->buttons[LOADREPLAY_SCROLL_UP] && p->list && p->list->CanScroll(SCROLL_BACK, 1))
            p->list->Scroll(SCROLL_BACK, 1, true);
        else if (pReleased == p->buttons[LOADREPLAY_SCROLL_DOWN] && p->list && p->list->CanScroll(SCROLL_FORWARD, 1))
            p->list->Scroll(SCROLL_FORWARD, 1, true);
        if (p->pictures[LOADREPLAY_MASK])
            p->pictures[LOADREPLAY_MASK]->SetVisible(true);
    }

    p->editBox->Update(dt);

    if (p->list)
    {
        p->list->Update(dt);
        ReplayScreen_TakePick(p->list, p->editBox, &p->selected);
        ReplayScreen_FollowList(p->list, p->buttons[LOADREPLAY_SCROLL_UP], p->buttons[LOADREPLAY_SCROLL_DOWN]);
    }
    else
    {
        ReplayScreen_SetEnabled(p->buttons[LOADREPLAY_SCROLL_UP], false);
        ReplayScreen_SetEnabled(p->buttons[LOADREPLAY_SCROLL_DOWN], false);
    }

    const int32 prompt = ReplayScreen_FindVoice(LOADREPLAY_PROMPT);
    if (GameInterface::GetIdleTimer() <= 0.0f && !Sound_IsVoicePlaying(GameInterface::GetVoiceHandle()))
        GameInterface::QueueVoice(prompt);

    if (ReplayScreen_IsPlaying(prompt))
    {
        GameInterface::SetVoiceTime(GameInterface::GetVoiceTime() + dt);
        switch ((int32)GameInterface::GetVoiceTime())
        {
        case 1:
            if (p->pictures[LOADREPLAY_MASK])
                p->pictures[LOADREPLAY_MASK]->SetVisible(false);
            for (int32 i = 0; i < 4; i++)
                LoadReplay_FlashPicture(p->pictures[LOADREPLAY_SELECTION_BOX + i]);
            break;
        case 3:
            LoadReplay_FlashButton(p->buttons[LOADREPLAY_LOAD]);
            break;
        case 8:
            LoadReplay_FlashButton(p->buttons[LOADREPLAY_BACK]);
            break;
        default:
            break;
        }
    }
    if (!Sound_IsVoicePlaying(GameInterface::GetVoiceHandle()))
        GameInterface::SetVoiceTime(0.0f);
}

static void LoadReplay_DrawPictures(Object* const* pictures, int32 first, int32 count)
{
    for (int32 i = first; i < first + count; i++)
        if (pictures[i])
            pictures[i]->Draw();
}

void LoadReplay::Draw()
{
    LoadReplay* p = pInstance;
    GameInterface::SetupView();
    GameInterface::DrawBackdrop();
    GameInterface::DrawBorders();
    LoadReplay_DrawPictures(p->pictures, LOADREPLAY_PORTRAIT, 2);
    LoadReplay_DrawPictures(p->pictures, LOADREPLAY_SELECTION_BOX, 4);
    LoadReplay_DrawPictures(p->pictures, LOADREPLAY_MASK, 1);
    if (p->list)
        ReplayScreen_DrawNames(p->list, p->font);
    LoadReplay_DrawPictures(p->pictures, LOADREPLAY_EDITBOX_ART, 2);
    if (p->list)
        ReplayScreen_CheckSegment(p->list, Replay::GetCurrentRelativeSlot());
    p->editBox->Draw();
    GameInterface::DrawButtons();
    ReplayScreen_DrawParticles();
    GameInterface::DrawCursor();
}
