/*
 * Runs the song list of the selection screen and supplies the paged list helpers built on the
 * menu's pScrollList. The scroll list holds only positions and visibility; the buttons are
 * separate objects that are made to follow its segments at each update. Init must therefore build
 * the list before the buttons, and Update handles paging and selection first, then advances the
 * list, moves the buttons, and finally refreshes the arrows and the button group. The chosen index
 * lives in the profile, in a slot that depends on the mode.
 */
#include "SelectMusic.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "Game.h"
#include "GameInterface.h"
#include "Heap.h"
#include "PlayerData.h"
#include "SelectRoutine.h"
#include "StdMath.h"
#include "Str.h"

#include <cstring>

#define MUSIC_PAGE 3
// Must equal SELECTION_ROUTINES_PER_LEVEL: the number of songs is taken from GetNumRoutines, while
// this value splits an index into rink and track for the picture names.
#define MUSIC_SONGS_PER_LEVEL 3
// The opening line: clip 0 to 3 at every entry.
#define MUSIC_PROMPT_FIRST 0
#define MUSIC_PROMPT_END 4

ScrollSystemDesc SelectionMenu_ListDesc(const Vector& origin, float width, float height, bool bVertical, float spacing,
                                        int32 visible, int32 count, int32 first)
{
    ScrollSystemDesc desc;
    // Clearing the whole record first gives every field not assigned below a defined value of
    // zero.
    std::memset(&desc, 0, sizeof(desc));
    desc.origin = origin;
    desc.segmentWidth = width;
    desc.segmentHeight = height;
    desc.vertical = bVertical;
    desc.spacing = spacing;
    desc.visibleCount = visible;
    desc.scrollTime = SELECTION_LIST_SCROLL_TIME;
    desc.segmentCount = count;
    desc.firstSelected = first;
    desc.mouseEnabled = 0;
    return desc;
}

// When there are no entries or no memory, pScrollList keeps its former value or becomes NULL, so
// the previous list must have been freed, which clears the field. The helpers below accept a NULL
// list.
void SelectionMenu_MakeScrollList(SelectionMenu* pMenu, const ScrollSystemDesc* pDesc)
{
    // A profile that offers nothing (an exhibition before any completed level) has no list.
    if (pDesc->segmentCount <= 0)
        return;
    pMenu->pScrollList = (ScrollSystem*)Heap_MemAlloc(sizeof(ScrollSystem));
    WARNING(pMenu->pScrollList != NULL, "Could not allocate memory");
    if (!pMenu->pScrollList)
        return;
    pMenu->pScrollList->Init(pDesc);
    // Keeps the window aligned to whole pages, so that paging lands on the same groups every time.
    // With three visible entries and entry 4 first, the remainder is 1 and the window goes back to
    // entry 3.
    const int32 remainder = pMenu->pScrollList->GetFirstVisible() % pDesc->visibleCount;
    if (remainder != 0)
        pMenu->pScrollList->Scroll(SCROLL_BACK, remainder, false);
}

void SelectionMenu_FreeScrollList(SelectionMenu* pMenu)
{
    if (!pMenu->pScrollList)
        return;
    // The record is raw heap memory and no destructor runs for it, so Deinit has to come before
    // the block is freed.
    pMenu->pScrollList->Deinit();
    Heap_MemFree(pMenu->pScrollList);
    pMenu->pScrollList = NULL;
}

int32 SelectionMenu_PageList(SelectionMenu* pMenu, Button* pReleased, Button* pGroupButton, int32 page)
{
    // The test for no released button comes first, since otherwise a NULL could match an arrow
    // that was never created.
    if (!pReleased || !pMenu->pScrollList || !pMenu->pScrollList->IsScrollDone())
        return 0;
    if (pReleased != pMenu->pScrollLeft && pReleased != pMenu->pScrollRight)
        return 0;
    const bool bBack = pReleased == pMenu->pScrollLeft;
    pMenu->pScrollList->Scroll(bBack ? SCROLL_BACK : SCROLL_FORWARD, page, true);
    // Any one button of the list is enough to name the group. SelectionMenu_ActivateListGroup
    // undoes this once the scroll has ended, so a section that pages must also call that at each
    // update.
    if (pGroupButton)
        GameInterface::GetButtonManager()->SetGroupInactive(pGroupButton->GetGroup(), true);
    return bBack ? -page : page;
}

// Each button of the list follows its segment: moved when its position differs, hidden and shown with it.
static void SelectionMenu_FollowSegments(SelectionMenu* pMenu, Button** pButtons, int32 count)
{
    // Works on segment i for button i, so the buttons must be in list order and count must not
    // exceed the length of the array.
    for (int32 i = 0; i < count; i++)
    {
        Button* pButton = pButtons[i];
        ScrollSegment* pSegment = pMenu->pScrollList->GetSegment(i);
        if (!pButton || !pSegment)
            continue;
        const Vector* pAt = pButton->GetPosition();
        if (pAt->x != pSegment->position.x || pAt->y != pSegment->position.y || pAt->z != pSegment->position.z)
            pButton->SetPosition(&pSegment->position);
        SelectionMenu_ShowButton(pButton, pSegment->visible != 0);
    }
}

// Needs the scroll list to exist already, since positions come from its segments. Without a list
// the loop does not run and the caller gets an array of NULLs.
Button** SelectionMenu_AddListButtons(SelectionMenu* pMenu, const char* pPrefix, int32 perRink, int32 count)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    const bool bExhibition = SelectionMenu_IsExhibition(pPlayer);
    Button** pButtons = (Button**)SelectionMenu_AllocPointers(count);
    for (int32 i = 0; pButtons && pMenu->pScrollList && i < count; i++)
    {
        // With three per rink, entry 4 becomes rink 02, track 02 in the exhibition modes. In the
        // other modes the list covers one rink, so the entry number is used directly.
        const char* pName = bExhibition ? Str_Printf("%s_%.2d_%.2d", pPrefix, i / perRink + 1, i % perRink + 1)
                                        : Str_Printf("%s_%.2d_%.2d", pPrefix, pPlayer->level + 1, i + 1);
        const ScrollSegment* pSegment = pMenu->pScrollList->GetSegment(i);
        Button* pButton = GameInterface::AddButton(pName, pSegment->position.x, pSegment->position.y);
        pButtons[i] = pButton;
        if (!pButton)
            continue;
        // AddButton takes only x and y; this sets the full position of the segment, including z.
        pButton->SetPosition(&pSegment->position);
        if (GameInterface::AreMasksAllowed())
            pButton->SetViewClipEnabled(false);
    }
    return pButtons;
}

void SelectionMenu_UpdateList(SelectionMenu* pMenu, Button** pButtons, int32 count, float dt, bool* pBack,
                              bool* pForward)
{
    *pBack = *pForward = false;
    if (!pMenu->pScrollList)
        return;
    // The list advances before the buttons follow it, so they take this frame's positions and not
    // the last one's.
    pMenu->pScrollList->Update(dt);
    SelectionMenu_FollowSegments(pMenu, pButtons, count);
    *pBack = pMenu->pScrollList->CanScroll(SCROLL_BACK, 1);
    *pForward = pMenu->pScrollList->CanScroll(SCROLL_FORWARD, 1);
}

void SelectionMenu_EnableButton(Button* pButton, bool bEnabled)
{
    // Disabled equal to the wanted enabled state means the two disagree, which is the only case
    // that needs a change.
    if (pButton && pButton->IsDisabled() == bEnabled)
        pButton->SetDisabled(!bEnabled);
}

void SelectionMenu_UpdateArrows(SelectionMenu* pMenu, int32 count, int32 page, bool bBack, bool bForward)
{
    // Three songs with a page of three hide the arrows, while nine songs keep them in view but
    // disabled at the ends. An empty list also takes the second branch, with both arrows disabled.
    if (count == page)
    {
        SelectionMenu_ShowButton(pMenu->pScrollLeft, bBack);
        SelectionMenu_ShowButton(pMenu->pScrollRight, bForward);
    }
    else
    {
        SelectionMenu_EnableButton(pMenu->pScrollLeft, bBack);
        SelectionMenu_EnableButton(pMenu->pScrollRight, bForward);
    }
}

void SelectionMenu_ActivateListGroup(SelectionMenu* pMenu, Button* pGroupButton)
{
    if (pGroupButton && pMenu->pScrollList && pMenu->pScrollList->IsScrollDone())
        GameInterface::GetButtonManager()->SetGroupInactive(pGroupButton->GetGroup(), false);
}

static int32* SelectMusic_Slot()
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    return SelectionMenu_ChoiceSlot(&pPlayer->exhibitionSong, pPlayer->song);
}

int32 SelectionMenu::GetCurrentSong()
{
    return *SelectMusic_Slot();
}

// An index out of range changes nothing. A valid one is stored even when there is no button array
// or no button for it; the list selection and the music fade follow in either case.
void SelectionMenu::SetSong(int32 index)
{
    const int32 count = GetNumRoutines();
    WARNING(index >= 0 && index < count, "Song out of range");
    if (index < 0 || index >= count)
        return;
    SelectionMenu* pMenu = Get();
    if (Button* pChosen = SelectionMenu_MoveChoice(pMenu->pSongButtons, count, SelectMusic_Slot(), index))
    {
        // The chosen entry may lie outside the visible window with its button hidden. The next
        // list update sets the visibility from the segment again.
        SelectionMenu_ShowButton(pChosen, true);
        pChosen->SetSelected(true);
    }
    if (pMenu->pScrollList)
        pMenu->pScrollList->Select(index);
    GameInterface::SetMusicFadeOut(true);
}

void SelectionMenu::SelectMusic_Init(SelectionMenu* pMenu)
{
    const int32 count = GetNumRoutines();
    const ScrollSystemDesc desc = SelectionMenu_ListDesc({199.0f, 348.0f, 1.0f, 0.0f}, 90.0f, 128.0f, false, 0.0f,
                                                         MUSIC_PAGE, count, GetCurrentSong());
    SelectionMenu_MakeScrollList(pMenu, &desc);
    pMenu->pScrollLeft = GameInterface::AddButton("scroll_left", SELECTION_SCROLL_LEFT_X, SELECTION_SCROLL_ARROW_Y);
    pMenu->pScrollRight = GameInterface::AddButton("scroll_right", SELECTION_SCROLL_RIGHT_X, SELECTION_SCROLL_ARROW_Y);

    pMenu->pSongButtons = SelectionMenu_AddListButtons(pMenu, "music", MUSIC_SONGS_PER_LEVEL, count);
    const int32 current = GetCurrentSong();
    if (pMenu->pSongButtons && current >= 0 && current < count && pMenu->pSongButtons[current])
        pMenu->pSongButtons[current]->SetSelected(true);

    const int32 clip = Random(&gGeneralSeed, MUSIC_PROMPT_FIRST, MUSIC_PROMPT_END);
    SelectionMenu_QueueClip(Str_Printf("S_SS_Music_0%d", clip));
    GameInterface::SetCursorVisible(true);
}

void SelectionMenu::SelectMusic_Update(SelectionMenu* pMenu, float dt)
{
    ButtonManager* pButtons = GameInterface::GetButtonManager();
    const int32 count = GetNumRoutines();
    // Stands for the whole group in the paging calls; an empty list has no such button.
    Button* pFirst = count > 0 ? pMenu->pSongButtons[0] : NULL;
    SelectionMenu_PageList(pMenu, pButtons->GetReleasedButton(), pFirst, MUSIC_PAGE);
    if (Button* pSelected = pButtons->GetSelectedButton())
    {
        for (int32 i = 0; i < count; i++)
        {
            if (pMenu->pSongButtons[i] == pSelected)
                SetSong(i);
        }
    }
    // Paging and selection above act on the list before it advances here. The group is released
    // last, so it stays inactive for as long as the scroll started by an arrow is running.
    bool bBack, bForward;
    SelectionMenu_UpdateList(pMenu, pMenu->pSongButtons, count, dt, &bBack, &bForward);
    SelectionMenu_UpdateArrows(pMenu, count, MUSIC_PAGE, bBack, bForward);
    SelectionMenu_ActivateListGroup(pMenu, pFirst);
}

// Also the costume section's draw.
void SelectionMenu::SelectMusic_Draw(SelectionMenu* pMenu)
{
    SelectionMenu_DrawScene();
    GameInterface::DrawBorders();
    SelectionMenu_DrawObjects(&pMenu->pSelectionMask, 1);
    SelectionMenu_DrawObjects(pMenu->pSelectionScroll, 2);
}

void SelectionMenu::SelectMusic_Deinit(SelectionMenu* pMenu)
{
    SelectionMenu_FreeScrollList(pMenu);
    SelectionMenu_RemoveButton(&pMenu->pScrollLeft);
    SelectionMenu_RemoveButton(&pMenu->pScrollRight);
    // The count is worked out anew, so the mode and the last completed level must be the same as
    // when the array was allocated in Init.
    SelectionMenu_RemoveButtonList(&pMenu->pSongButtons, GetNumRoutines());
}
