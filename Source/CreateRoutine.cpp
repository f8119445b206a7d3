/*
 * Lets the player choose one trick for each segment of a routine by stepping through a scrolling
 * list of icons. The choice lives in the player data, and SetSegmentTrick is where this code
 * changes it, keeping the list, the icons and the arrows in step. Init builds the lists, arrows
 * and icons and then applies the stored choices; Update turns arrow releases into steps and moves
 * the icons along with their lists. The number of entries is worked out afresh from the player's
 * mode and level in each stage, so both must stay the same from Init to Deinit.
 */
#include "CreateRoutine.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "GameData.h"
#include "GameInterface.h"
#include "Object.h"
#include "ObjectManager.h"
#include "PlayerData.h"
#include "SelectMusic.h"
#include "SelectRoutine.h"
#include "Str.h"

#define CREATEROUTINE_TRICKS_A_LEVEL 12 // three for each of the four segments
// Levels count from 0 here, while the icon names count from 1, so this rink appears as 5 in them.
#define CREATEROUTINE_FIFTH_RINK 4
#define CREATEROUTINE_PROMPT "S_PS_Routine_02"
#define CREATEROUTINE_RETURN_PROMPT "S_PS_Routine_15"
#define CREATEROUTINE_PROMPT_HEARD 0x80u

// Each list's origin (x, y, z, w).
static const Vector CREATEROUTINE_LIST_ORIGINS[SELECTION_SEGMENTS] = {
    {161.0f, 98.0f, 1.0f, 0.0f}, {241.0f, 86.0f, 1.0f, 0.0f}, {326.0f, 84.0f, 1.0f, 0.0f}, {424.0f, 94.0f, 1.0f, 0.0f}};
// The up and the down arrow of each segment (x, y).
static const float CREATEROUTINE_ARROWS[SELECTION_SEGMENTS][2][2] = {
    {{219.0f, 84.0f}, {219.0f, 205.0f}},
    {{292.0f, 72.0f}, {292.0f, 198.0f}},
    {{371.0f, 72.0f}, {370.0f, 198.0f}},
    {{443.0f, 84.0f}, {443.0f, 205.0f}},
};
static const float CREATEROUTINE_SEGMENT_SELECT[2][2] = {{217.0f, 350.0f}, {473.0f, 350.0f}};

// Counts the tricks of all segments together: every level's in the completed exhibition, one
// level's on the fifth rink. Any other mode or level warns and returns -1, which
// SelectionMenu_GetTrickEntries divides down to 0, so the lists come out empty.
int32 SelectionMenu::GetNumTricks()
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    if (pPlayer->mode == PLAYERMODE_EXHIBITION_COMPLETE)
        return GameData::GetLevelCount() * CREATEROUTINE_TRICKS_A_LEVEL;
    if ((pPlayer->mode == PLAYERMODE_SHOW || pPlayer->mode == PLAYERMODE_PRACTICE) &&
        pPlayer->level == CREATEROUTINE_FIFTH_RINK)
        return CREATEROUTINE_TRICKS_A_LEVEL;
    Assert_Fail("WARNING", "Should not be calling this function in this game mode", __FILE__, __LINE__);
    return -1;
}

// Entries in one segment's list: 12 / 4 = 3 on the fifth rink, and 3 for each level in the
// completed exhibition.
int32 SelectionMenu_GetTrickEntries()
{
    return SelectionMenu::GetNumTricks() / SELECTION_SEGMENTS;
}

// The completed exhibition keeps its choices behind those of the other modes, so the two never
// overwrite each other: segment 1 is slot 1 in a show and slot 5 in the exhibition.
int32* SelectionMenu_GetSegmentTrickSlot(int32 segment)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    return &pPlayer->segmentTricks[pPlayer->mode == PLAYERMODE_EXHIBITION_COMPLETE ? segment + SELECTION_SEGMENTS
                                                                                   : segment];
}

int32 SelectionMenu::GetSegmentTrick(int32 segment)
{
    return *SelectionMenu_GetSegmentTrickSlot(segment);
}

// Icon t of a segment, NULL when there is none.
static Object* CreateRoutine_Icon(SelectionMenu* pMenu, int32 segment, int32 t)
{
    if (!pMenu->pTrickIcons[segment] || t < 0 || t >= SelectionMenu_GetTrickEntries())
        return NULL;
    return pMenu->pTrickIcons[segment][t];
}

// Ignores a trick outside the list, so callers may pass the current one plus or minus 1 without
// checking the ends. The lists, arrows and icons should exist by the time it is called.
void SelectionMenu::SetSegmentTrick(int32 segment, int32 trick)
{
    SelectionMenu* pMenu = Get();
    const int32 entries = SelectionMenu_GetTrickEntries();
    if (trick < 0 || trick >= entries)
        return;
    // The old icon is looked up through the stored choice, so this has to come before the store.
    // Hiding comes before showing because Init passes the choice already stored, where both are
    // the same icon.
    Object* pOld = CreateRoutine_Icon(pMenu, segment, GetSegmentTrick(segment));
    if (pOld && pOld->IsVisible())
        pOld->SetVisible(false);
    *SelectionMenu_GetSegmentTrickSlot(segment) = trick;
    if (Object* pNew = CreateRoutine_Icon(pMenu, segment, trick))
        pNew->SetVisible(true);
    pMenu->segmentLists[segment].ScrollTo(trick, false);
    Button* pUp = pMenu->pSegmentUp[segment];
    Button* pDown = pMenu->pSegmentDown[segment];
    // An arrow is disabled at its own end of the list, and both come back in between. With 3
    // entries, trick 0 disables up, trick 2 disables down and trick 1 enables both.
    if (trick == 0 && pUp)
        pUp->SetDisabled(true);
    if (trick >= entries - 1 && pDown)
        pDown->SetDisabled(true);
    if (trick > 0 && trick < entries - 1)
    {
        if (pUp && pUp->IsDisabled())
            pUp->SetDisabled(false);
        if (pDown && pDown->IsDisabled())
            pDown->SetDisabled(false);
    }
}

// The segment number in the name tells the four buttons of one type apart, as in "scroll_up 2".
static Button* CreateRoutine_AddArrow(const char* pType, int32 segment, const float* pAt)
{
    Button* pButton = GameInterface::GetButtonManager()->AddButton(pType, Str_Printf("%s %d", pType, segment));
    WARNING(pButton != NULL, "Could not add button");
    if (pButton)
    {
        const Vector at = {pAt[0], pAt[1], 0.0f, 0.0f};
        pButton->SetPosition(&at);
    }
    return pButton;
}

void SelectionMenu::CreateRoutine_Init(SelectionMenu* pMenu)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    const bool bAllRinks = pPlayer->mode == PLAYERMODE_EXHIBITION_COMPLETE;
    const int32 entries = SelectionMenu_GetTrickEntries();
    for (int32 s = 0; s < SELECTION_SEGMENTS; s++)
    {
        const ScrollSystemDesc desc =
            SelectionMenu_ListDesc(CREATEROUTINE_LIST_ORIGINS[s], 128.0f, 128.0f, true, 0.0f, 1, entries, 0);
        pMenu->segmentLists[s].Init(&desc);
    }
    for (int32 s = 0; s < SELECTION_SEGMENTS; s++)
    {
        pMenu->pSegmentUp[s] = CreateRoutine_AddArrow("scroll_up", s, CREATEROUTINE_ARROWS[s][0]);
        pMenu->pSegmentDown[s] = CreateRoutine_AddArrow("scroll_down", s, CREATEROUTINE_ARROWS[s][1]);
    }
    for (int32 i = 0; i < 2; i++)
        pMenu->pSegmentSelect[i] = GameInterface::AddPicture(
            Str_Printf("segmentselect_%d", i), CREATEROUTINE_SEGMENT_SELECT[i][0], CREATEROUTINE_SEGMENT_SELECT[i][1]);
    SelectionMenu_AddLargeScrolls(pMenu);

    ObjectManager* pObjects = GameInterface::GetObjectManager();
    for (int32 s = 0; s < SELECTION_SEGMENTS; s++)
    {
        pMenu->pTrickIcons[s] = (Object**)SelectionMenu_AllocPointers(entries);
        for (int32 t = 0; pMenu->pTrickIcons[s] && t < entries; t++)
        {
            // With all rinks, t runs through the tricks of one level after another: at three a
            // level, t 4 gives rink 2, trick 2. On the fifth rink alone the rink is fixed at 5,
            // and t 1 gives trick 2.
            const int32 rink = bAllRinks ? t / CREATEROUTINE_TRICKS_PER_LEVEL + 1 : CREATEROUTINE_FIFTH_RINK + 1;
            const int32 trick = bAllRinks ? t % CREATEROUTINE_TRICKS_PER_LEVEL + 1 : t + 1;
            const char* pType = Str_Printf("seg%.1d_lev%.1d_trick%.1d_normal", s + 1, rink, trick);
            pMenu->pTrickIcons[s][t] =
                pObjects->AddObject(pType, Str_Printf("seg%.1d_lev%.1d_trick%.1d_focus", s + 1, rink, trick));
            WARNING(pMenu->pTrickIcons[s][t] != NULL, "Could not add button");
        }
        // Shows the stored choice, scrolls the list to it and sets the arrows for its place. It
        // must follow the icon loop, since the lookup finds nothing before that.
        SetSegmentTrick(s, GetSegmentTrick(s));
    }

    // The first prompt is for the fifth rink only; the completed exhibition gets the return prompt
    // each time, without asking whether the first was heard.
    const bool bFirst = !bAllRinks && SelectionMenu_FirstHearing(pPlayer, CREATEROUTINE_PROMPT_HEARD);
    SelectionMenu_QueueClip(bFirst ? CREATEROUTINE_PROMPT : CREATEROUTINE_RETURN_PROMPT);
    GameInterface::SetCursorVisible(true);
}

void SelectionMenu::CreateRoutine_Update(SelectionMenu* pMenu, float dt)
{
    const int32 entries = SelectionMenu_GetTrickEntries();
    if (Button* pReleased = GameInterface::GetButtonManager()->GetReleasedButton())
    {
        for (int32 s = 0; s < SELECTION_SEGMENTS; s++)
        {
            if (pReleased == pMenu->pSegmentUp[s])
                SetSegmentTrick(s, GetSegmentTrick(s) - 1);
            else if (pReleased == pMenu->pSegmentDown[s])
                SetSegmentTrick(s, GetSegmentTrick(s) + 1);
        }
    }
    for (int32 s = 0; s < SELECTION_SEGMENTS; s++)
    {
        ScrollBox* pList = &pMenu->segmentLists[s];
        // The list moves first, so the icons below take this update's positions and not the last
        // one's.
        pList->Update(dt);
        for (int32 t = 0; t < entries; t++)
        {
            Object* pIcon = CreateRoutine_Icon(pMenu, s, t);
            if (!pIcon)
                continue;
            const ScrollSegment* pSegment = pList->GetSegment(t);
            const Vector* pAt = pIcon->GetSubObjectPosition(0);
            // The position is written only when x, y or z differs, so icons of a list at rest are
            // left untouched.
            if (pAt->x != pSegment->position.x || pAt->y != pSegment->position.y || pAt->z != pSegment->position.z)
                pIcon->SetSubObjectPosition(&pSegment->position, 0);
            // The list has the last word on visibility: whatever SetSegmentTrick showed or hid is
            // brought in line with the segment here.
            if (pIcon->IsVisible() != (pSegment->visible != 0))
                pIcon->SetVisible(pSegment->visible != 0);
        }
    }
}

// Draws from back to front: the rink and borders, the scrolls, each segment's arrows and icons,
// and the selection mask last, on top of them all.
void SelectionMenu::CreateRoutine_Draw(SelectionMenu* pMenu)
{
    SelectionMenu_DrawTurnedRink();
    GameInterface::DrawBorders();
    SelectionMenu_DrawObjects(pMenu->pLargeScroll, 2);
    SelectionMenu_DrawObjects(pMenu->pSelectionScroll, 2);
    const int32 entries = SelectionMenu_GetTrickEntries();
    for (int32 s = 0; s < SELECTION_SEGMENTS; s++)
    {
        if (pMenu->pSegmentUp[s])
            pMenu->pSegmentUp[s]->Draw();
        if (pMenu->pSegmentDown[s])
            pMenu->pSegmentDown[s]->Draw();
        if (pMenu->pTrickIcons[s])
            SelectionMenu_DrawObjects(pMenu->pTrickIcons[s], entries);
    }
    SelectionMenu_DrawObjects(pMenu->pSegmentSelect, 2);
    SelectionMenu_DrawObjects(&pMenu->pSelectionMask, 1);
}

void SelectionMenu::CreateRoutine_Deinit(SelectionMenu* pMenu)
{
    // Must equal the count Init allocated with, as it tells how many icons each list holds.
    const int32 entries = SelectionMenu_GetTrickEntries();
    for (int32 s = 0; s < SELECTION_SEGMENTS; s++)
    {
        pMenu->segmentLists[s].Deinit();
        SelectionMenu_RemoveButton(&pMenu->pSegmentUp[s]);
        SelectionMenu_RemoveButton(&pMenu->pSegmentDown[s]);
        SelectionMenu_RemoveObjectList(&pMenu->pTrickIcons[s], entries);
    }
    SelectionMenu_RemoveLargeScrolls(pMenu);
    for (Object*& pObject : pMenu->pSegmentSelect)
        SelectionMenu_RemoveObject(&pObject);
}
