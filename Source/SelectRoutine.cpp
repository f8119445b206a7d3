/*
 * Runs the routine section of the selection screen and holds helpers that the other sections share
 * for prompts, choices, pictures and pointer arrays. Init creates the buttons and preview pictures
 * of every page at once, so turning a page only changes which buttons are visible. Update turns
 * arrow releases into page changes and a selected button into a stored choice, and Draw shows the
 * previews of that choice. Button and picture arrays are all indexed by routine number, and their
 * length comes from GetNumRoutines, which must give the same answer from Init to Deinit.
 */
#include "SelectRoutine.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "GameData.h"
#include "GameInterface.h"
#include "Heap.h"
#include "Matrix.h"
#include "Model.h"
#include "Object.h"
#include "ObjectManager.h"
#include "PlayerData.h"
#include "Str.h"
#include "View.h"

// Button and preview positions by the routine's place on its page.
static const float ROUTINE_BUTTON_POSITIONS[SELECTION_ROUTINES_PER_LEVEL][2] = {
    {141.0f, 359.0f}, {302.0f, 360.0f}, {222.0f, 404.0f}};
// The two preview pictures stand 256 apart, the same distance as the two large scrolls at 154 and
// 410.
#define ROUTINE_BIG1_X 180.0f
#define ROUTINE_BIG2_X 436.0f
#define ROUTINE_BIG_Y 107.0f
// Press voices: routine r of level l is clip 3 + 3l + r.
#define ROUTINE_FIRST_VOICE 3
#define ROUTINE_PROMPT "S_PS_Routine_01"
#define ROUTINE_RETURN_PROMPT "S_PS_Routine_15"
// One bit of the profile's heardPrompts word, which the sections share, so it must not coincide
// with the bit of another prompt.
#define ROUTINE_PROMPT_HEARD 0x40u

int32 SelectionMenu_LastCompleted()
{
    return GameData::LastCompletedLevel(GameData::GetCurrentPlayer());
}

void SelectionMenu_ShowButton(Button* pButton, bool bVisible)
{
    // Setting visibility only on a change lets callers run this at every update without touching a
    // button that is already right.
    if (pButton && (pButton->IsVisible() != bVisible))
        pButton->SetVisible(bVisible);
}

void SelectionMenu_AddLargeScrolls(SelectionMenu* pMenu)
{
    pMenu->pLargeScroll[0] =
        GameInterface::AddPicture("large_scroll_00", SELECTION_LARGE_SCROLL_0_X, SELECTION_LARGE_SCROLL_Y);
    pMenu->pLargeScroll[1] =
        GameInterface::AddPicture("large_scroll_01", SELECTION_LARGE_SCROLL_1_X, SELECTION_LARGE_SCROLL_Y);
}

void SelectionMenu_RemoveLargeScrolls(SelectionMenu* pMenu)
{
    SelectionMenu_RemoveObject(&pMenu->pLargeScroll[0]);
    SelectionMenu_RemoveObject(&pMenu->pLargeScroll[1]);
}

void SelectionMenu_DrawTurnedRink()
{
    const Vector eye = {SELECTION_CAMERA_X, SELECTION_CAMERA_Y, SELECTION_CAMERA_Z, 0.0f};
    const Vector target = {SELECTION_TARGET_X, SELECTION_TARGET_Y, SELECTION_TARGET_Z, 0.0f};
    GameInterface::GetView()->SetLookAt(&eye, &target);
    const int32 level = GameData::GetCurrentLevel();
    Model* pRink = GameInterface::GetLevelModel(level, SHELL_SLOT_RINK);
    if (pRink)
    {
        // The turn is written into the level's own rink model, not into a copy, so it has to be
        // undone after drawing or later users of the model would find it turned. Each change of
        // the matrix is followed by InvalidatePose so that the model does not go on using a pose
        // worked out from the old one.
        pRink->pMatrices[0].SetRotationYaw(SELECTION_RINK_YAW);
        pRink->InvalidatePose();
    }
    // The level is drawn even when it has no rink model; only the turn is left out.
    GameInterface::DrawLevel(level);
    if (pRink)
    {
        pRink->pMatrices[0].SetIdentity();
        pRink->InvalidatePose();
    }
}

void SelectionMenu_DrawObjects(Object* const* pObjects, int32 count)
{
    for (int32 i = 0; i < count; i++)
    {
        if (pObjects[i])
            pObjects[i]->Draw();
    }
}

void** SelectionMenu_AllocPointers(int32 count)
{
    // Room for at least one pointer is taken, so a count of 0 still gives a valid array and NULL
    // means only that the allocation failed.
    const size_t size = sizeof(void*) * (size_t)(count > 0 ? count : 1);
    void** pArray = (void**)Heap_MemAlloc(size);
    WARNING(pArray != NULL, "Could not allocate memory");
    for (int32 i = 0; pArray && i < (count > 0 ? count : 1); i++)
        pArray[i] = NULL;
    return pArray;
}

const char* SelectionMenu::GetSoundName(const char* pClip)
{
    // Puts the language in front of the clip name, so a clip has a separate sound for each
    // language.
    return Str_Printf("%s_%s", GameData::GetLanguage(), pClip);
}

int32 SelectionMenu::GetNumRoutines()
{
    if (SelectionMenu_IsExhibition(SelectionMenu_GetPlayer()))
        return (SelectionMenu_LastCompleted() + 1) * SELECTION_ROUTINES_PER_LEVEL;
    return SELECTION_ROUTINES_PER_LEVEL;
}

// Asking also marks the prompt as heard, so call this only when the prompt is about to be played.
bool SelectionMenu_FirstHearing(PlayerData* pPlayer, uint32 heardBit)
{
    if (pPlayer->heardPrompts & heardBit)
        return false;
    pPlayer->heardPrompts |= heardBit;
    return true;
}

// The result points into the profile and is picked by the present mode and level. Fetch it again
// for each use instead of keeping it across a change of either.
int32* SelectionMenu_ChoiceSlot(int32* pExhibitionChoice, int32* pRinkChoices)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    if (SelectionMenu_IsExhibition(pPlayer))
        return pExhibitionChoice;
    return &pRinkChoices[pPlayer->level];
}

// The button of a choice, NULL when the index names none.
static Button* SelectionMenu_ChoiceButton(Button** pButtons, int32 count, int32 index)
{
    if (!pButtons || index < 0 || index >= count)
        return NULL;
    return pButtons[index];
}

Button* SelectionMenu_MoveChoice(Button** pButtons, int32 count, int32* pSlot, int32 index)
{
    // The old button has to be looked up before the slot is overwritten, because the slot is the
    // only record of which one it was.
    Button* pCurrent = SelectionMenu_ChoiceButton(pButtons, count, *pSlot);
    if (pCurrent && pCurrent->IsSelected() && pCurrent->IsVisible())
        pCurrent->SetSelected(false);
    *pSlot = index;
    return SelectionMenu_ChoiceButton(pButtons, count, index);
}

static int32* SelectRoutine_Slot()
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    return SelectionMenu_ChoiceSlot(&pPlayer->exhibitionRoutine, pPlayer->routine);
}

int32 SelectionMenu::GetCurrentRoutine()
{
    return *SelectRoutine_Slot();
}

// An index out of range leaves the stored choice alone. The choice is stored even when the index
// has no button; only the marking is skipped then.
void SelectionMenu::SetRoutine(int32 index)
{
    const int32 count = GetNumRoutines();
    WARNING(index >= 0 && index < count, "Routine out of range");
    if (index < 0 || index >= count)
        return;
    if (Button* pChosen = SelectionMenu_MoveChoice(Get()->pRoutineButtons, count, SelectRoutine_Slot(), index))
        pChosen->SetSelected(true);
}

// Location (1 based) and routine (1 based) that routine i of the list names.
static void SelectRoutine_Numbers(const PlayerData* pPlayer, int32 i, int32* pLocation, int32* pRoutine)
{
    // In the exhibition modes routine 7 is location 3, routine 2. In the other modes the location
    // comes from the profile's level, so routine 1 on level 4 is location 5, routine 2.
    if (SelectionMenu_IsExhibition(pPlayer))
    {
        *pLocation = i / SELECTION_ROUTINES_PER_LEVEL + 1;
        *pRoutine = i % SELECTION_ROUTINES_PER_LEVEL + 1;
    }
    else
    {
        *pLocation = pPlayer->level + 1;
        *pRoutine = i + 1;
    }
}

// Every routine button on the page shown, every other hidden.
static void SelectRoutine_ShowPage(SelectionMenu* pMenu)
{
    // Meant for the exhibition modes only: in the others nRoutinePage holds the level, while the
    // three routines there would count as page 0. The arrows are hidden in those modes, so a page
    // change does not arise.
    const int32 count = SelectionMenu::GetNumRoutines();
    for (int32 i = 0; i < count; i++)
    {
        if (pMenu->pRoutineButtons[i])
            pMenu->pRoutineButtons[i]->SetVisible(i / SELECTION_ROUTINES_PER_LEVEL == pMenu->nRoutinePage);
    }
}

void SelectionMenu::SelectRoutine_Init(SelectionMenu* pMenu)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    const bool bExhibition = SelectionMenu_IsExhibition(pPlayer);
    const int32 last = SelectionMenu_LastCompleted();
    pMenu->pScrollLeft = GameInterface::AddButton("scroll_left", SELECTION_SCROLL_LEFT_X, SELECTION_SCROLL_ARROW_Y);
    pMenu->pScrollRight = GameInterface::AddButton("scroll_right", SELECTION_SCROLL_RIGHT_X, SELECTION_SCROLL_ARROW_Y);
    if (bExhibition)
    {
        // Opens on the page that holds the stored choice: routine 7 is on page 2.
        pMenu->nRoutinePage = pPlayer->exhibitionRoutine / SELECTION_ROUTINES_PER_LEVEL;
        if (pMenu->nRoutinePage == 0)
            pMenu->pScrollLeft->SetVisible(false);
        if (pMenu->nRoutinePage == last)
            pMenu->pScrollRight->SetVisible(false);
    }
    else
    {
        pMenu->nRoutinePage = pPlayer->level;
        pMenu->pScrollLeft->SetVisible(false);
        pMenu->pScrollRight->SetVisible(false);
    }

    const int32 count = GetNumRoutines();
    // Three parallel arrays, one entry per routine. Entries start as NULL, which the drawing and
    // removal helpers rely on for pictures that could not be added.
    pMenu->pRoutineButtons = (Button**)SelectionMenu_AllocPointers(count);
    pMenu->pRoutineBig1 = (Object**)SelectionMenu_AllocPointers(count);
    pMenu->pRoutineBig2 = (Object**)SelectionMenu_AllocPointers(count);
    for (int32 i = 0; i < count; i++)
    {
        int32 location, routine;
        SelectRoutine_Numbers(pPlayer, i, &location, &routine);
        // Places repeat on each page, so routines 1, 4 and 7 share one position and only one of
        // them may be visible at a time.
        const float* position = ROUTINE_BUTTON_POSITIONS[i % SELECTION_ROUTINES_PER_LEVEL];
        Button* pButton =
            GameInterface::AddButton(Str_Printf("lev%.1d_routine%.1d", location, routine), position[0], position[1]);
        pMenu->pRoutineButtons[i] = pButton;
        if (bExhibition && i / SELECTION_ROUTINES_PER_LEVEL != pMenu->nRoutinePage)
            pButton->SetVisible(false);
        // Location 3, routine 2 gives 3 + 6 + 1, which is clip S_PS_Routine_10.
        const int32 clip = ROUTINE_FIRST_VOICE + (location - 1) * SELECTION_ROUTINES_PER_LEVEL + (routine - 1);
        pButton->SetVoice(BUTTON_VOICE_ACTIVATE, GameInterface::FindVoice(Str_Printf("S_PS_Routine_%.2d", clip)));
    }
    const int32 current = GetCurrentRoutine();
    if (current >= 0 && current < count && pMenu->pRoutineButtons[current])
        pMenu->pRoutineButtons[current]->SetSelected(true);

    SelectionMenu_AddLargeScrolls(pMenu);
    for (int32 i = 0; i < count; i++)
    {
        int32 location, routine;
        SelectRoutine_Numbers(pPlayer, i, &location, &routine);
        ObjectManager* pObjects = GameInterface::GetObjectManager();
        const char* pName = Str_Printf("lev%.1d_routine%.1d_big1", location, routine);
        // A preview that cannot be added is reported and left NULL; its position is then skipped
        // below and Draw passes over it.
        pMenu->pRoutineBig1[i] = pObjects->AddObject(pName, pName);
        WARNING(pMenu->pRoutineBig1[i] != NULL, "Could not add button");
        pName = Str_Printf("lev%.1d_routine%.1d_big2", location, routine);
        pMenu->pRoutineBig2[i] = pObjects->AddObject(pName, pName);
        WARNING(pMenu->pRoutineBig2[i] != NULL, "Could not add button");
        const Vector big1 = {ROUTINE_BIG1_X, ROUTINE_BIG_Y, 0.0f, 0.0f};
        const Vector big2 = {ROUTINE_BIG2_X, ROUTINE_BIG_Y, 0.0f, 0.0f};
        if (pMenu->pRoutineBig1[i])
            pMenu->pRoutineBig1[i]->SetSubObjectPosition(&big1, 0);
        if (pMenu->pRoutineBig2[i])
            pMenu->pRoutineBig2[i]->SetSubObjectPosition(&big2, 0);
    }

    // The mode is tested first, so an exhibition visit does not use up the first hearing that
    // belongs to practice.
    const bool bFirst = !bExhibition && SelectionMenu_FirstHearing(pPlayer, ROUTINE_PROMPT_HEARD);
    SelectionMenu_QueueClip(bFirst ? ROUTINE_PROMPT : ROUTINE_RETURN_PROMPT);
    GameInterface::SetCursorVisible(true);
}

void SelectionMenu::SelectRoutine_Update(SelectionMenu* pMenu, float dt)
{
    (void)dt;
    ButtonManager* pButtons = GameInterface::GetButtonManager();
    Button* pReleased = pButtons->GetReleasedButton();
    if (pReleased && (pReleased == pMenu->pScrollLeft || pReleased == pMenu->pScrollRight))
    {
        // The page is not clamped here. It stays in range because the arrow that would lead past
        // either end is hidden. Turning the page does not change the stored choice, so the
        // previews stay as they were.
        pMenu->nRoutinePage += pReleased == pMenu->pScrollLeft ? -1 : 1;
        SelectRoutine_ShowPage(pMenu);
    }
    if (Button* pSelected = pButtons->GetSelectedButton())
    {
        const int32 count = GetNumRoutines();
        for (int32 i = 0; i < count; i++)
        {
            if (pMenu->pRoutineButtons[i] == pSelected)
                SetRoutine(i);
        }
    }
    if (SelectionMenu_IsExhibition(SelectionMenu_GetPlayer()))
    {
        // Runs after the page change, so the arrows already fit the new page. With nothing
        // completed the last level is -1 and both arrows are hidden.
        const int32 last = SelectionMenu_LastCompleted();
        SelectionMenu_ShowButton(pMenu->pScrollLeft, pMenu->nRoutinePage > 0);
        SelectionMenu_ShowButton(pMenu->pScrollRight, pMenu->nRoutinePage < last);
    }
}

void SelectionMenu::SelectRoutine_Draw(SelectionMenu* pMenu)
{
    SelectionMenu_DrawTurnedRink();
    GameInterface::DrawBorders();
    SelectionMenu_DrawObjects(pMenu->pLargeScroll, 2);
    // Only the pair of the current choice is drawn, whichever page is showing. The range test
    // covers an empty exhibition list and a stored index beyond the routines now offered.
    const int32 current = GetCurrentRoutine();
    if (current >= 0 && current < GetNumRoutines())
    {
        SelectionMenu_DrawObjects(&pMenu->pRoutineBig1[current], 1);
        SelectionMenu_DrawObjects(&pMenu->pRoutineBig2[current], 1);
    }
    SelectionMenu_DrawObjects(pMenu->pSelectionScroll, 2);
    SelectionMenu_DrawObjects(&pMenu->pSelectionMask, 1);
}

void SelectionMenu_RemoveButtonList(Button*** pppButtons, int32 count)
{
    if (!*pppButtons)
        return;
    // The address of each array entry is handed on, not a copy of the pointer. The array itself is
    // freed last because the loop still reads it, and count must be the length it was allocated
    // with.
    for (int32 i = 0; i < count; i++)
        SelectionMenu_RemoveButton(&(*pppButtons)[i]);
    Heap_MemFree(*pppButtons);
    *pppButtons = NULL;
}

void SelectionMenu_RemoveObjectList(Object*** pppObjects, int32 count)
{
    if (!*pppObjects)
        return;
    for (int32 i = 0; i < count; i++)
        SelectionMenu_RemoveObject(&(*pppObjects)[i]);
    Heap_MemFree(*pppObjects);
    *pppObjects = NULL;
}

void SelectionMenu::SelectRoutine_Deinit(SelectionMenu* pMenu)
{
    SelectionMenu_RemoveButton(&pMenu->pScrollLeft);
    SelectionMenu_RemoveButton(&pMenu->pScrollRight);
    // Read once for the three arrays, which Init allocated with the same count.
    const int32 count = GetNumRoutines();
    SelectionMenu_RemoveButtonList(&pMenu->pRoutineButtons, count);
    SelectionMenu_RemoveObjectList(&pMenu->pRoutineBig1, count);
    SelectionMenu_RemoveObjectList(&pMenu->pRoutineBig2, count);
    SelectionMenu_RemoveLargeScrolls(pMenu);
}
