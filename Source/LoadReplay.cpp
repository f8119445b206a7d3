/*
 * Drives the screen for choosing a stored replay on top of the shared ReplayScreen functions,
 * which work on the parts held in the LoadReplay object. Init opens the parts and creates the list
 * only when there is a current replay, so p->list also tells the later steps whether there is
 * anything to choose. Update handles the released button, then the list, then the voice prompt and
 * the flashes timed to it. Register must run first, since the static callbacks go through
 * pInstance.
 */
#include "LoadReplay.h"

#include "Button.h"
#include "ButtonManager.h"
#include "EditBox.h"
#include "GameData.h"
#include "GameInterface.h"
#include "Object.h"
#include "Replay.h"
#include "ScrollSystem.h"
#include "VNSound_FMod.h"

#define LOADREPLAY_BANK "lr_sounds"
#define LOADREPLAY_PROMPT "S_PB_Load_00"
#define LOADREPLAY_LIST_X 440.0f
#define LOADREPLAY_BUTTONS (REPLAYSCREEN_SCROLL_DOWN + 1)

// Rows stand in the order of the REPLAYSCREEN_ button indexes, because the code finds a button
// again by its index.
static const ReplayScreenButton LOADREPLAY_BUTTON_TABLE[LOADREPLAY_BUTTONS] = {
    {"back", -15, 415, "S_CM_Return_00", NULL},
    {"loadreplay_sm", 529, 375, "S_PB_Hint_00", NULL},
    {"help", 100, 415, "S_CM_Help_00", LOADREPLAY_PROMPT},
    {"scroll_up", 280, 125, NULL, NULL},
    {"scroll_down", 280, 290, NULL, NULL},
};

// The four selection box rows must stay together and in place: Update flashes them as a run of 4
// from REPLAYSCREEN_SELECTION_BOX.
static const ReplayScreenPicture LOADREPLAY_PICTURE_TABLE[REPLAYSCREEN_PICTURES] = {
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
    Screen_Fill(&screen, Init, Deinit, Screen_NullHandler, Update, Draw, "LoadReplay");
}

void LoadReplay::Clear()
{
    ReplayScreen_Clear(&pInstance->parts);
}

void LoadReplay::Init()
{
    Clear();
    ReplayScreenParts* p = &pInstance->parts;
    GameInterface::SetMouseTrail(true);
    ReplayScreen_Open(p, LOADREPLAY_BANK, LOADREPLAY_BUTTON_TABLE, LOADREPLAY_BUTTONS, LOADREPLAY_PICTURE_TABLE);
    // A line carried over from the screen before is not interrupted; the idle check in Update can
    // bring the prompt later.
    if (!GameInterface::IsVoicePlaying())
        GameInterface::QueueVoice(GameInterface::FindVoice(LOADREPLAY_PROMPT));
    // A negative index means there is no current replay; 0 is a valid one.
    const int32 current = ReplayScreen_CurrentReplay();
    if (current >= 0)
    {
        p->editBox->SetText(ReplayScreen_ReplayName(current));
        p->list = ReplayScreen_CreateList(LOADREPLAY_LIST_X);
        p->selected = current;
    }
    else
        // Nothing to watch (the main menu opens the screen only with a stored replay).
        GameInterface::SetButtonEnabled(p->buttons[REPLAYSCREEN_LOAD], false);
    GameInterface::SetCursorVisible(true);
    GameInterface::SetCursorFlag(false);
}

void LoadReplay::Deinit()
{
    ReplayScreen_Close(&pInstance->parts);
}

void LoadReplay::Update(float dt)
{
    ReplayScreenParts* p = &pInstance->parts;
    const int32 player = GameData::GetCurrentPlayer();
    // An index out of range gives NULL, and the load button then does nothing.
    PlayerData* pPlayer = player >= 0 && player < GameData::GetPlayerCount() ? GameData::GetPlayer(player) : NULL;
    GameInterface::Update(dt);

    Button* pReleased = GameInterface::GetButtonManager()->GetReleasedButton();
    // Testing pReleased first keeps a button that was not created (NULL) from matching an update
    // without a release (also NULL).
    if (pReleased && pReleased == p->buttons[REPLAYSCREEN_LOAD] && pPlayer)
    {
        pPlayer->mode = PLAYERMODE_REPLAY;
        GameInterface::SetCursorVisible(false);
        GameInterface::SetNextScreen("InGame");
    }
    // Gets the release even when the load button was handled above, and NULL when there was none.
    ReplayScreen_TakeRelease(p, pReleased);

    p->editBox->Update(dt);

    if (p->list)
    {
        p->list->Update(dt);
        ReplayScreen_TakePick(p->list, p->editBox, &p->selected);
        GameInterface::FollowNameList(p->list, p->buttons[REPLAYSCREEN_SCROLL_UP],
                                      p->buttons[REPLAYSCREEN_SCROLL_DOWN]);
    }
    else
    {
        // Without a list there is nothing to scroll, so both arrows are kept disabled on each
        // update.
        GameInterface::SetButtonEnabled(p->buttons[REPLAYSCREEN_SCROLL_UP], false);
        GameInterface::SetButtonEnabled(p->buttons[REPLAYSCREEN_SCROLL_DOWN], false);
    }

    const int32 prompt = GameInterface::FindVoice(LOADREPLAY_PROMPT);
    if (GameInterface::GetIdleTimer() <= 0.0f && !GameInterface::IsVoicePlaying())
        GameInterface::QueueVoice(prompt);

    if (ReplayScreen_IsPlaying(prompt))
    {
        // The clock moves only while the prompt itself plays, and stands still during another
        // voice line.
        GameInterface::SetVoiceTime(GameInterface::GetVoiceTime() + dt);
        // The cast drops the fraction, so case 1 covers 1.0 up to 2.0 and its calls repeat on each
        // update in that second.
        switch ((int32)GameInterface::GetVoiceTime())
        {
        case 1:
            if (p->pictures[REPLAYSCREEN_MASK])
                p->pictures[REPLAYSCREEN_MASK]->SetVisible(false);
            ReplayScreen_FlashPictures(p, REPLAYSCREEN_SELECTION_BOX, 4);
            break;
        case 3:
            ReplayScreen_FlashButton(p->buttons[REPLAYSCREEN_LOAD]);
            break;
        case 8:
            ReplayScreen_FlashButton(p->buttons[REPLAYSCREEN_BACK]);
            break;
        default:
            break;
        }
    }
    // Back to 0 in silence, so the next prompt flashes its buttons from the start again.
    if (!GameInterface::IsVoicePlaying())
        GameInterface::SetVoiceTime(0.0f);
}

void LoadReplay::Draw()
{
    ReplayScreenParts* p = &pInstance->parts;
    ReplayScreen_DrawUnder(p);
    // Reads the current slot on each draw instead of p->selected, so the list follows the replay
    // system's own state.
    if (p->list)
        ReplayScreen_CheckSegment(p->list, Replay::GetCurrentRelativeSlot());
    p->editBox->Draw();
    GameInterface::DrawButtons();
    ReplayScreen_DrawParticles();
    GameInterface::DrawCursor();
}
