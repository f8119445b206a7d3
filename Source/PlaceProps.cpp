/*
 * The screen on which the player decorates a rink: a paged list of props, arrows that step between
 * placements, and a camera that glides to the chosen one. Init finds the placements as named
 * points in the barrier model, Update turns released buttons into changes, and Draw shows the
 * level with a prop at each filled placement. The choices are written straight into the player's
 * data through a slot per placement, so they outlast the screen. A slot holds a list index or a
 * negative value for empty, and has to be turned into a prop number before a prop is loaded.
 */
#include "PlaceProps.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "Collision.h"
#include "Game.h"
#include "GameData.h"
#include "GameInterface.h"
#include "Matrix.h"
#include "Model.h"
#include "Object.h"
#include "PlayerData.h"
#include "SelectMusic.h"
#include "SelectRoutine.h"
#include "StdMath.h"
#include "Str.h"
#include "View.h"

#include <cmath>
#include <cstring>

#define PLACEPROPS_GRID 16
#define PLACEPROPS_FIRST_PROMPT "S_SS_Decoration_00"
#define PLACEPROPS_RETURN_PROMPT "S_SS_Decoration_03"
#define PLACEPROPS_FIRST_PRESS "S_SS_Decoration_01"
#define PLACEPROPS_PLACING_COMMENT "S_SS_Decoration_02"
// Comments 4 to 7 on the first of every three placings.
#define PLACEPROPS_COMMENT_FIRST 4
#define PLACEPROPS_COMMENT_END 8
#define PLACEPROPS_COMMENT_CYCLE 3
// These bits share the player's heardPrompts with the table of prompt bits below, so a new flag
// must not overlap any of them.
#define PLACEPROPS_PLACED 0x2000u
#define PLACEPROPS_COMMENT_HEARD 0x4000u
// The camera stands this many times its distance from the look point behind its base, at a fixed height.
#define PLACEPROPS_CAMERA_REACH 9.0f
#define PLACEPROPS_CAMERA_HEIGHT 5.0f
#define PLACEPROPS_LOOK_RAISE 3.0f
// Added to the yaw of each drawn prop, on top of the direction given by its camera.
#define PLACEPROPS_PROP_YAW 0.7853982f // pi/4

// The section's first prompt is heard once in each of these modes.
static const uint32 PLACEPROPS_PROMPT_HEARD[] = {
    0x1000u,     // PLAYERMODE_SHOW
    0x200000u,   // PLAYERMODE_EXHIBITION
    0x10000000u, // PLAYERMODE_EXHIBITION_COMPLETE
};

struct PlacePropsButton
{
    const char* pName;
    const char* pType;
    float x, y;
};

// The order here must match PlaceProps_ButtonField. The camera arrows reuse the scroll types under
// names of their own.
static const PlacePropsButton PLACEPROPS_BUTTONS[] = {
    {"scroll_left", "scroll_left", 164.0f, 418.0f}, {"scroll_right", "scroll_right", 504.0f, 418.0f},
    {"cameraprev", "scroll_left", 300.0f, 354.0f},  {"cameranext", "scroll_right", 380.0f, 354.0f},
    {"removeprop", "delete", 340.0f, 354.0f},
};

// Maps a row of PLACEPROPS_BUTTONS to the menu field that holds its button, so Init and Deinit can
// share one loop.
static Button** PlaceProps_ButtonField(SelectionMenu* pMenu, int32 i)
{
    Button** fields[] = {&pMenu->pScrollLeft, &pMenu->pScrollRight, &pMenu->pCameraPrev, &pMenu->pCameraNext,
                         &pMenu->pRemoveProp};
    return fields[i];
}

// A show offers the props of its own level. An exhibition offers those of each level up to the
// last completed one: a last completed level of 2 gives three levels' worth, and -1 would give
// none.
int32 SelectionMenu::GetNumProps()
{
    if (SelectionMenu_IsExhibition(SelectionMenu_GetPlayer()))
        return SelectionMenu_LastCompleted() * PLACEPROPS_PROPS_PER_LEVEL + PLACEPROPS_PROPS_PER_LEVEL;
    return PLACEPROPS_PROPS_PER_LEVEL;
}

// Shows and exhibitions keep separate slots for the same level, so decorating one does not change
// the other. NULL when the placement or the player's level is out of range.
int32* SelectionMenu_GetPropSlot(int32 placement)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    if (placement < 0 || placement >= PLAYER_PROP_SLOTS || pPlayer->level < 0 || pPlayer->level >= PLAYER_LEVELS)
        return NULL;
    return &pPlayer->props[SelectionMenu_IsExhibition(pPlayer) ? 1 : 0][pPlayer->level][placement];
}

// In a show the slot counts within the level, so the level's first prop number is added: value 1
// on level 2 is 2 * PLACEPROPS_PROPS_PER_LEVEL + 1. An exhibition's list already runs across
// levels, and a negative value passes through as empty.
int32 SelectionMenu_GetPropNumber(int32 value)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    if (value < 0 || SelectionMenu_IsExhibition(pPlayer))
        return value;
    return pPlayer->level * PLACEPROPS_PROPS_PER_LEVEL + value;
}

// The current placement's slot; NULL when the rink has no placement.
static int32* PlaceProps_CurrentSlot(SelectionMenu* pMenu)
{
    if (pMenu->nCurrentPlacement < 0 || pMenu->nCurrentPlacement >= pMenu->nPlacements)
        return NULL;
    return SelectionMenu_GetPropSlot(pMenu->nCurrentPlacement);
}

// Writes the choice to the current placement, marks it in the list and loads the prop. The index
// is a list position, not a prop number. On a rink without placements nothing changes.
void SelectionMenu::SetProp(int32 index)
{
    WARNING(index >= 0 && index < GetNumProps(), "Prop out of range");
    if (index < 0 || index >= GetNumProps())
        return;
    SelectionMenu* pMenu = Get();
    int32* pSlot = PlaceProps_CurrentSlot(pMenu);
    if (!pSlot)
        return;
    *pSlot = index;
    if (pMenu->pScrollList)
        pMenu->pScrollList->Select(index);
    GameInterface::LoadUserProp(SelectionMenu_GetPropNumber(index));
}

// The placement pairs of the barrier model, at most one per prop slot of the rink.
static void PlaceProps_FindPlacements(SelectionMenu* pMenu, Model* pModel)
{
    pMenu->nPlacements = 0;
    while (pModel && pMenu->nPlacements < SELECTION_PLACEMENTS)
    {
        // Points are numbered from 01 while the arrays start at 0, so R_PlacementCamera_01 goes to
        // entry 0.
        const int32 n = pMenu->nPlacements + 1;
        int32 index;
        // The first missing number ends the search: cameras 01, 02 and 04 give two placements.
        if (!pModel->FindRefPoint(Str_Printf("R_PlacementCamera_%02d", n), &index))
            break;
        pModel->GetRefPointPosition(index, &pMenu->placementCameraPos[n - 1]);
        if (pModel->FindRefPoint(Str_Printf("R_PlacementObject_%02d", n), &index))
            pModel->GetRefPointPosition(index, &pMenu->placementObjectPos[n - 1]);
        else
            Assert_Fail("WARNING",
                        "A prop placement camera position was found,\nbut there was no matching object position.",
                        __FILE__, __LINE__);
        pMenu->nPlacements = n;
    }
    // A placement kept from another rink that this one lacks starts over at the first.
    if (pMenu->nCurrentPlacement >= pMenu->nPlacements || pMenu->nCurrentPlacement < 0)
        pMenu->nCurrentPlacement = 0;
}

// Builds the list, the buttons and the camera data for one visit. The list's first entry and the
// current placement are carried over from the menu, so a return can resume where the player left
// off.
void SelectionMenu::PlaceProps_Init(SelectionMenu* pMenu)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    const int32 count = GetNumProps();
    const ScrollSystemDesc desc = SelectionMenu_ListDesc({212.0f, 389.0f, 0.1f, 0.0f}, 65.0f, 95.0f, false, 5.0f,
                                                         PLACEPROPS_PAGE, count, pMenu->nPropListFirst);
    SelectionMenu_MakeScrollList(pMenu, &desc);

    ButtonManager* pButtons = GameInterface::GetButtonManager();
    for (int32 i = 0; i < (int32)(sizeof(PLACEPROPS_BUTTONS) / sizeof(PLACEPROPS_BUTTONS[0])); i++)
    {
        const PlacePropsButton* pEntry = &PLACEPROPS_BUTTONS[i];
        Button* pButton = pButtons->AddButton(pEntry->pType, pEntry->pName);
        WARNING(pButton != NULL, "Could not add button");
        if (pButton)
        {
            const Vector at = {pEntry->x, pEntry->y, 0.0f, 0.0f};
            pButton->SetPosition(&at);
        }
        *PlaceProps_ButtonField(pMenu, i) = pButton;
    }

    // Until the player has placed a prop, each prop button carries a first-press line. Marking
    // that line as played keeps it quiet afterwards.
    const bool bPlaced = (pPlayer->heardPrompts & PLACEPROPS_PLACED) != 0;
    pMenu->pPropButtons = SelectionMenu_AddListButtons(pMenu, "userprop", PLACEPROPS_PROPS_PER_LEVEL, count);
    // Gaps in the list are allowed, as a button that could not be made is NULL, so each entry is
    // tested before use.
    for (int32 i = 0; pMenu->pPropButtons && i < count; i++)
    {
        Button* pButton = pMenu->pPropButtons[i];
        if (!pButton)
            continue;
        pButton->SetFirstVoicePlayed(bPlaced);
        if (!bPlaced)
            pButton->SetVoice(BUTTON_VOICE_FIRST, GameInterface::FindVoice(PLACEPROPS_FIRST_PRESS));
    }

    const int32 level = GameData::GetCurrentLevel();
    Model* pBarrier = GameInterface::GetLevelModel(level, SHELL_SLOT_BARRIER);
    // Collision data is built from this model and released by PlaceProps_Deinit.
    if (pBarrier)
        Collision_InitFromModel(GameData::GetLevel(level)->collisionTableSize, pBarrier, PLACEPROPS_GRID,
                                PLACEPROPS_GRID);
    PlaceProps_FindPlacements(pMenu, pBarrier);
    // Both points start at the origin, so the camera glides in from there during the first
    // updates.
    std::memset(&pMenu->lookPoint, 0, sizeof(pMenu->lookPoint));
    std::memset(&pMenu->cameraBase, 0, sizeof(pMenu->cameraBase));

    if (pPlayer->mode >= PLAYERMODE_SHOW && pPlayer->mode <= PLAYERMODE_EXHIBITION_COMPLETE)
    {
        // The mode is the table index as it stands, so the range test above and the order of the
        // table have to change together.
        const bool bFirst = SelectionMenu_FirstHearing(pPlayer, PLACEPROPS_PROMPT_HEARD[pPlayer->mode]);
        SelectionMenu_QueueClip(bFirst ? PLACEPROPS_FIRST_PROMPT : PLACEPROPS_RETURN_PROMPT);
    }
    // Zero makes the first placing of the visit one that gets a comment.
    pMenu->nPropChoices = 0;
    GameInterface::SetCursorVisible(true);
}

// A prop button was pressed: the prompts it ends, the comment counter, and the choice.
static void PlaceProps_Choose(SelectionMenu* pMenu, int32 index, int32 count)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    pPlayer->heardPrompts |= PLACEPROPS_PLACED;
    if (SelectionMenu_FirstHearing(pPlayer, PLACEPROPS_COMMENT_HEARD))
        SelectionMenu_QueueClip(PLACEPROPS_PLACING_COMMENT);
    // The flag was set just above, so this silences the first-press line on the whole list, not
    // only on the pressed button.
    for (int32 i = 0; i < count; i++)
    {
        if (pMenu->pPropButtons[i])
            pMenu->pPropButtons[i]->SetFirstVoicePlayed((pPlayer->heardPrompts & PLACEPROPS_PLACED) != 0);
    }
    // Counts 0, 1, 2, 0. PlaceProps_Update gives the buttons a comment while this is 0, so
    // placings 1, 4 and 7 of a visit are spoken over.
    pMenu->nPropChoices = (pMenu->nPropChoices + 1) % PLACEPROPS_COMMENT_CYCLE;
    SelectionMenu::SetProp(index);
}

// Applies a released button: paging the list, stepping the placement, emptying it, or choosing a
// prop.
static void PlaceProps_Release(SelectionMenu* pMenu, Button* pReleased, int32 count)
{
    Button* pFirst = count > 0 ? pMenu->pPropButtons[0] : NULL;
    pMenu->nPropListFirst += SelectionMenu_PageList(pMenu, pReleased, pFirst, PLACEPROPS_PAGE);
    // Without this test, stepping on a rink with no placements would move the index to -1 or 1.
    if (pMenu->nPlacements > 0)
    {
        // Stepping wraps at both ends: with three placements, back from 0 goes to 2 and forward
        // from 2 goes to 0.
        if (pReleased == pMenu->pCameraPrev)
            pMenu->nCurrentPlacement =
                pMenu->nCurrentPlacement == 0 ? pMenu->nPlacements - 1 : pMenu->nCurrentPlacement - 1;
        else if (pReleased == pMenu->pCameraNext)
            pMenu->nCurrentPlacement =
                pMenu->nCurrentPlacement == pMenu->nPlacements - 1 ? 0 : pMenu->nCurrentPlacement + 1;
    }
    if (pReleased == pMenu->pRemoveProp)
    {
        // -1 marks the slot empty; GetPropNumber passes it on and Draw skips it.
        if (int32* pSlot = PlaceProps_CurrentSlot(pMenu))
            *pSlot = -1;
    }
    for (int32 i = 0; i < count; i++)
    {
        if (pMenu->pPropButtons[i] == pReleased)
            PlaceProps_Choose(pMenu, i, count);
    }
}

// One update step of the camera: look from behind the base, then both points ease toward the current spot.
static void PlaceProps_MoveCamera(SelectionMenu* pMenu)
{
    Vector* pT = &pMenu->lookPoint;
    Vector* pC = &pMenu->cameraBase;
    // Extends the line from the look point through the base. With the look point at x 1 and the
    // base at x 2 the eye is at 2 + 9 * 1 = 11. Height is fixed, so the base's y does not affect
    // the eye.
    const Vector eye = {pC->x + PLACEPROPS_CAMERA_REACH * (pC->x - pT->x), PLACEPROPS_CAMERA_HEIGHT,
                        pC->z + PLACEPROPS_CAMERA_REACH * (pC->z - pT->z), 0.0f};
    const Vector target = {pT->x, pT->y + PLACEPROPS_LOOK_RAISE, pT->z, 0.0f};
    GameInterface::GetView()->SetLookAt(&eye, &target);
    // With no placement to go to, both points stay where they are.
    if (pMenu->nCurrentPlacement < 0 || pMenu->nCurrentPlacement >= pMenu->nPlacements)
        return;
    const Vector* pCamera = &pMenu->placementCameraPos[pMenu->nCurrentPlacement];
    const Vector* pObject = &pMenu->placementObjectPos[pMenu->nCurrentPlacement];
    // Each update covers the same fraction of the gap that is left, so the move is quick at first
    // and slows near the spot. The step does not depend on dt.
    pC->x = pC->x + (pCamera->x - pC->x) * PLACEPROPS_CAMERA_EASE;
    pC->y = pC->y + (pCamera->y - pC->y) * PLACEPROPS_CAMERA_EASE;
    pC->z = pC->z + (pCamera->z - pC->z) * PLACEPROPS_CAMERA_EASE;
    pT->x = pT->x + (pObject->x - pT->x) * PLACEPROPS_CAMERA_EASE;
    pT->y = pT->y + (pObject->y - pT->y) * PLACEPROPS_CAMERA_EASE;
    pT->z = pT->z + (pObject->z - pT->z) * PLACEPROPS_CAMERA_EASE;
}

// Sets the activation voices before handling the release, so they follow the comment counter as
// the previous update left it.
void SelectionMenu::PlaceProps_Update(SelectionMenu* pMenu, float dt)
{
    const int32 count = GetNumProps();
    for (int32 i = 0; i < count; i++)
    {
        Button* pButton = pMenu->pPropButtons[i];
        if (!pButton)
            continue;
        int32 voice = 0;
        // Voice 0 leaves the button without a comment. While the counter is 0, each button gets a
        // fresh random comment on every update.
        if (pMenu->nPropChoices == 0)
            voice = GameInterface::FindVoice(Str_Printf(
                "S_SS_Decoration_0%d", Random(&gGeneralSeed, PLACEPROPS_COMMENT_FIRST, PLACEPROPS_COMMENT_END)));
        pButton->SetVoice(BUTTON_VOICE_ACTIVATE, voice);
    }
    PlaceProps_Release(pMenu, GameInterface::GetButtonManager()->GetReleasedButton(), count);

    bool bBack, bForward;
    SelectionMenu_UpdateList(pMenu, pMenu->pPropButtons, count, dt, &bBack, &bForward);
    // An arrow is enabled only when the list can still move that way.
    SelectionMenu_EnableButton(pMenu->pScrollLeft, bBack);
    SelectionMenu_EnableButton(pMenu->pScrollRight, bForward);
    SelectionMenu_ActivateListGroup(pMenu, count > 0 ? pMenu->pPropButtons[0] : NULL);
    PlaceProps_MoveCamera(pMenu);
}

// Draws back to front: the level, the props, then the borders, mask and scroll pictures over them.
void SelectionMenu::PlaceProps_Draw(SelectionMenu* pMenu)
{
    GameInterface::DrawLevel(GameData::GetCurrentLevel());
    for (int32 n = 0; n < pMenu->nPlacements; n++)
    {
        const int32* pSlot = SelectionMenu_GetPropSlot(n);
        // An unavailable slot is treated like an empty one, and the range test below skips both.
        const int32 prop = pSlot ? SelectionMenu_GetPropNumber(*pSlot) : -1;
        if (prop < 0 || prop >= SHELL_USER_PROPS)
            continue;
        // Loading is requested here as well as in SetProp, because a slot may hold a choice made
        // on an earlier visit.
        GameInterface::LoadUserProp(prop);
        UserProp* pProp = GameInterface::GetUserProp(prop);
        if (!pProp || !pProp->object)
        {
            Assert_Fail("WARNING", "SelectionMenu::PlaceProps_Draw() - User prop isn't loaded", __FILE__, __LINE__);
            continue;
        }
        View_GetCurrent()->SetWorldMatrix(NULL);
        Model* pModel = pProp->object->GetModel();
        const Vector* pObject = &pMenu->placementObjectPos[n];
        const Vector* pCamera = &pMenu->placementCameraPos[n];
        // The yaw is pi/4 less the heading from the placement's camera to its object. An object
        // straight along +z from its camera gives pi/4, one straight along +x gives pi/4 - pi/2 =
        // -pi/4.
        const Vector angles = {0.0f, PLACEPROPS_PROP_YAW - std::atan2(pObject->x - pCamera->x, pObject->z - pCamera->z),
                               0.0f, 0.0f};
        // Position and angles are set right before each draw, so one prop chosen for two
        // placements can use the same model for both.
        pModel->SetPosition(pObject);
        pModel->SetRotationPYR(&angles);
        pModel->Draw(NULL);
    }
    GameInterface::DrawBorders();
    SelectionMenu_DrawObjects(&pMenu->pSelectionMask, 1);
    SelectionMenu_DrawObjects(pMenu->pSelectionScroll, 2);
}

void SelectionMenu::PlaceProps_Deinit(SelectionMenu* pMenu)
{
    SelectionMenu_FreeScrollList(pMenu);
    for (int32 i = 0; i < (int32)(sizeof(PLACEPROPS_BUTTONS) / sizeof(PLACEPROPS_BUTTONS[0])); i++)
        SelectionMenu_RemoveButton(PlaceProps_ButtonField(pMenu, i));
    // The count is worked out again, so the player's mode and last completed level must still be
    // what they were in Init for it to match the allocated list.
    SelectionMenu_RemoveButtonList(&pMenu->pPropButtons, GetNumProps());
    Collision_Deinit();
}
