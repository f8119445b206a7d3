/*
 * Builds, draws and takes down the parts common to the load-replay and save-replay screens,
 * working on a ReplayScreenParts that the caller holds. A screen clears the parts, opens them,
 * creates the list once a replay is stored, and closes them at the end; in between it passes in
 * the released button and asks for picks from the list. List segments and relative slots share one
 * numbering, so an index passes unchanged between the ScrollSystem and Replay. The selection lives
 * both in the parts and as Replay's current slot, and a pick moves the two together.
 */
#include "ReplayScreen.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "EditBox.h"
#include "Font.h"
#include "GameInterface.h"
#include "Object.h"
#include "ParticleSystemManager.h"
#include "Replay.h"
#include "ScrollSystem.h"

bool ReplayScreen_IsPlaying(int32 soundId)
{
    return soundId != 0 && GameInterface::GetCurrentVoice() == soundId && GameInterface::IsVoicePlaying();
}

// The buttons and pictures of a table, in the shell's managers; a failure is a fatal check.
static void ReplayScreen_AddButtons(const ReplayScreenButton* table, int32 count, Button** buttons)
{
    for (int32 i = 0; i < count; i++)
    {
        buttons[i] = GameInterface::AddButton(table[i].name, table[i].x, table[i].y);
        if (!buttons[i])
            continue;
        buttons[i]->SetVoice(BUTTON_VOICE_HOVER, GameInterface::FindVoice(table[i].hoverClip));
        buttons[i]->SetVoice(BUTTON_VOICE_ACTIVATE, GameInterface::FindVoice(table[i].activateClip));
    }
}

static void ReplayScreen_AddPictures(const ReplayScreenPicture* table, int32 count, Object** pictures)
{
    for (int32 i = 0; i < count; i++)
        pictures[i] = GameInterface::AddPicture(table[i].name, table[i].x, table[i].y, table[i].z);
}

void ReplayScreen_SetInactive(Button** buttons, int32 count, bool bInactive)
{
    for (int32 i = 0; i < count; i++)
        if (buttons[i])
            buttons[i]->SetInactive(bInactive);
}

// Can move the current slot as well as report it. With slots 2 and 5 in use and slot 0 current but
// empty, SetCurrentSlot(0) picks slot 2 and the result is 0.
int32 ReplayScreen_CurrentReplay()
{
    if (Replay::CountUsedSlots() == 0)
        return -1;
    // After a profile is made current its slot 0 is current, which may have been deleted while later ones stay.
    const ReplayHeader* pCurrent = Replay::GetSlotHeader(Replay::GetCurrentSection(), Replay::GetCurrentAbsoluteSlot());
    if (!pCurrent || !pCurrent->name[0])
        Replay::SetCurrentSlot(0);
    return Replay::GetCurrentRelativeSlot();
}

const char* ReplayScreen_ReplayName(int32 relativeSlot)
{
    const ReplayHeader* pHeader = Replay::GetHeader(relativeSlot);
    // The pointer leads into the store itself, so the text changes with the slot; copy it if it
    // must outlast a deletion.
    return pHeader ? pHeader->name : "";
}

ScrollSystem* ReplayScreen_CreateList(float originX)
{
    const int32 count = Replay::CountUsedSlots();
    return GameInterface::CreateNameList(originX, count, ReplayScreen_CurrentReplay());
}

void ReplayScreen_FreeList(ScrollSystem** ppList)
{
    GameInterface::FreeNameList(ppList);
}

bool ReplayScreen_TakePick(ScrollSystem* pList, EditBox* pEditBox, int32* pSelected)
{
    // A click counts even when it leaves the selection as it was, so clicking the selected replay
    // brings its name back into the line.
    if (!pList->HasSelectionChanged() && !pList->WasClicked())
        return false;
    *pSelected = pList->GetSelected();
    const char* pName = ReplayScreen_ReplayName(*pSelected);
    GameInterface::ShowNameInLine(pEditBox, pName);
    Replay::SetCurrentSlot(*pSelected);
    return true;
}

void ReplayScreen_CheckSegment(ScrollSystem* pList, int32 relativeSlot)
{
    WARNING(pList && relativeSlot >= 0 && relativeSlot < pList->desc.segmentCount, "Could not retrive segment");
}

// Segment i carries the name of used slot i: with slots 0, 3 and 7 in use, segment 1 shows slot 3.
// Adding or deleting a replay must therefore add or remove a segment before the next draw.
void ReplayScreen_DrawNames(ScrollSystem* pList, Font* pFont)
{
    const int32 count = Replay::CountUsedSlots();
    for (int32 i = 0; i < count; i++)
    {
        ReplayScreen_CheckSegment(pList, i);
        if (!pList || i >= pList->desc.segmentCount)
            return;
        const ScrollSegment* pSegment = &pList->segments[i];
        if (!pSegment->visible || !pFont)
            continue;
        pFont->DrawTextZ(ReplayScreen_ReplayName(i), pSegment->position.x, pSegment->position.y, pSegment->position.z,
                         1.0f, 1.0f, FONT_JUSTIFY_CENTRE, Colour_PackRGBA128(pSegment->colour));
    }
}

void ReplayScreen_DrawParticles()
{
    if (GameInterface::UseParticleView())
        gParticleSystemManager.Draw();
}

// Drops the pointers without freeing anything, so it belongs before ReplayScreen_Open or after
// ReplayScreen_Close, not between them.
void ReplayScreen_Clear(ReplayScreenParts* pParts)
{
    for (Button*& pButton : pParts->buttons)
        pButton = NULL;
    for (Object*& pPicture : pParts->pictures)
        pPicture = NULL;
    pParts->font = NULL;
    pParts->list = NULL;
    pParts->editBox = NULL;
    pParts->selected = -1;
    GameInterface::ResetScreenVoices();
}

void ReplayScreen_Open(ReplayScreenParts* pParts, const char* pBank, const ReplayScreenButton* buttons, int32 count,
                       const ReplayScreenPicture* pictures)
{
    pParts->bank = GameInterface::LoadVoiceBank(pBank);
    ReplayScreen_AddButtons(buttons, count, pParts->buttons);
    ReplayScreen_AddPictures(pictures, REPLAYSCREEN_PICTURES, pParts->pictures);
    pParts->font = GameInterface::CreateNameFont();
    pParts->editBox = GameInterface::CreateNameLine(pParts->font);
}

void ReplayScreen_Close(ReplayScreenParts* pParts)
{
    GameInterface::UnloadVoiceBank(pParts->bank);
    ReplayScreen_FreeList(&pParts->list);
    // The line was created with the font, so it goes before the font is destroyed.
    GameInterface::FreeNameLine(&pParts->editBox);
    if (pParts->font)
        pParts->font->Destroy();
    pParts->font = NULL;
    GameInterface::RemovePictures(pParts->pictures, REPLAYSCREEN_PICTURES);
    GameInterface::GetButtonManager()->RemoveAllButtons();
    for (Button*& pButton : pParts->buttons)
        pButton = NULL;
}

void ReplayScreen_TakeRelease(ReplayScreenParts* pParts, Button* pReleased)
{
    if (!pReleased)
        return;
    // A scroll button does nothing without a list or at the end of one, since CanScroll is asked
    // first.
    ScrollSystem* pList = pParts->list;
    if (pReleased == pParts->buttons[REPLAYSCREEN_BACK])
    {
        GameInterface::SetCursorVisible(false);
        GameInterface::SetNextScreen("MainMenu");
    }
    else if (pReleased == pParts->buttons[REPLAYSCREEN_SCROLL_UP] && pList && pList->CanScroll(SCROLL_BACK, 1))
        pList->Scroll(SCROLL_BACK, 1, true);
    else if (pReleased == pParts->buttons[REPLAYSCREEN_SCROLL_DOWN] && pList && pList->CanScroll(SCROLL_FORWARD, 1))
        pList->Scroll(SCROLL_FORWARD, 1, true);
    // The save screen hides the mask during its full-store prompt; the next release of a button
    // brings it back.
    if (pParts->pictures[REPLAYSCREEN_MASK])
        pParts->pictures[REPLAYSCREEN_MASK]->SetVisible(true);
}

void ReplayScreen_DrawUnder(ReplayScreenParts* pParts)
{
    GameInterface::SetupView();
    GameInterface::DrawBackdrop();
    GameInterface::DrawBorders();
    // The groups are drawn out of index order: entries 7 and 8, then 2 to 5, then 6, and 0 and 1
    // after the names. The mask thus follows the boxes, and the names follow the mask.
    GameInterface::DrawPictures(&pParts->pictures[REPLAYSCREEN_PORTRAIT], 2);
    GameInterface::DrawPictures(&pParts->pictures[REPLAYSCREEN_SELECTION_BOX], 4);
    GameInterface::DrawPictures(&pParts->pictures[REPLAYSCREEN_MASK], 1);
    ReplayScreen_DrawNames(pParts->list, pParts->font);
    GameInterface::DrawPictures(&pParts->pictures[REPLAYSCREEN_EDITBOX_ART], 2);
}

void ReplayScreen_FlashPictures(ReplayScreenParts* pParts, int32 first, int32 count)
{
    for (int32 i = first; i < first + count; i++)
        if (pParts->pictures[i])
            pParts->pictures[i]->SetFlashing(true);
}

void ReplayScreen_FlashButton(Button* pButton)
{
    if (pButton)
        pButton->SetFlashing(true);
}
