/*
 * Lets the player pick an ice colour set and shows the pick on the rink straight away. Init
 * creates the pictures and buttons and marks the stored set, Update copies the index of the
 * selected button into the profile and relights the ice model from it, and Deinit removes what
 * Init added. The button's place in the array is the number stored in the profile, so reordering
 * the buttons changes what a stored value selects.
 */
#include "SelectIceColour.h"

#include "Button.h"
#include "ButtonManager.h"
#include "Game.h"
#include "GameData.h"
#include "GameInterface.h"
#include "Object.h"
#include "PlayerData.h"
#include "SelectRoutine.h"
#include "StdMath.h"
#include "Str.h"

static const float ICECOLOUR_BUTTON_POSITIONS[SELECTION_ICE_COLOURS][2] = {
    {197.0f, 364.0f}, {255.0f, 349.0f}, {318.0f, 347.0f}, {380.0f, 349.0f},
    {436.0f, 362.0f}, {250.0f, 403.0f}, {315.0f, 401.0f}, {379.0f, 401.0f},
};
static const float ICECOLOUR_SCROLL_POSITIONS[2][2] = {{160.0f, 353.0f}, {416.0f, 355.0f}};

// The section's first prompt is heard once in each of these modes.
static const uint32 ICECOLOUR_PROMPT_HEARD[] = {
    0x800u,     // PLAYERMODE_SHOW
    0x100000u,  // PLAYERMODE_EXHIBITION
    0x8000000u, // PLAYERMODE_EXHIBITION_COMPLETE
};
#define ICECOLOUR_PROMPT "S_SS_IceColor_00"
// Later visits: clip 1 or 2.
#define ICECOLOUR_RETURN_FIRST 1
#define ICECOLOUR_RETURN_END 3

void SelectionMenu::SelectIceColour_Init(SelectionMenu* pMenu)
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    for (int32 i = 0; i < 2; i++)
        pMenu->pIceColourScroll[i] =
            GameInterface::AddPicture(Str_Printf("icecolour_selection_scroll_%d", i), ICECOLOUR_SCROLL_POSITIONS[i][0],
                                      ICECOLOUR_SCROLL_POSITIONS[i][1]);
    // Picture names count from 1 but the stored set counts from 0: button 0 is icecolour_01 and
    // stores 0.
    for (int32 i = 0; i < SELECTION_ICE_COLOURS; i++)
        pMenu->pIceColourButtons[i] = GameInterface::AddButton(
            Str_Printf("icecolour_%.2d", i + 1), ICECOLOUR_BUTTON_POSITIONS[i][0], ICECOLOUR_BUTTON_POSITIONS[i][1]);
    const int32 set = pPlayer->iceColourSet;
    // A stored set outside the table, or one whose button could not be added, simply leaves no
    // button marked.
    if (set >= 0 && set < SELECTION_ICE_COLOURS && pMenu->pIceColourButtons[set])
        pMenu->pIceColourButtons[set]->SetSelected(true);

    if (pPlayer->mode >= PLAYERMODE_SHOW && pPlayer->mode <= PLAYERMODE_EXHIBITION_COMPLETE)
    {
        // The mode itself is the table index, so these three modes must have the values 0 to 2 in
        // the table's order. The range test above keeps other modes from reading past the table,
        // and they get no prompt.
        if (SelectionMenu_FirstHearing(pPlayer, ICECOLOUR_PROMPT_HEARD[pPlayer->mode]))
            SelectionMenu_QueueClip(ICECOLOUR_PROMPT);
        else
        {
            const int32 clip = Random(&gGeneralSeed, ICECOLOUR_RETURN_FIRST, ICECOLOUR_RETURN_END);
            SelectionMenu_QueueClip(Str_Printf("S_SS_IceColor_0%d", clip));
        }
    }
    GameInterface::SetCursorVisible(true);
}

void SelectionMenu::SelectIceColour_Update(SelectionMenu* pMenu, float dt)
{
    (void)dt;
    Button* pSelected = GameInterface::GetButtonManager()->GetSelectedButton();
    if (!pSelected)
        return;
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    for (int32 i = 0; i < SELECTION_ICE_COLOURS; i++)
    {
        if (pMenu->pIceColourButtons[i] == pSelected)
            pPlayer->iceColourSet = i;
    }
    // Relighting comes after the loop because LightIce is handed the profile, which must already
    // hold the new index.
    Model* pBarrier = GameInterface::GetLevelModel(GameData::GetCurrentLevel(), SHELL_SLOT_BARRIER);
    if (pBarrier)
        GameInterface::LightIce(pPlayer, pBarrier);
}

void SelectionMenu::SelectIceColour_Draw(SelectionMenu* pMenu)
{
    SelectionMenu_DrawScene();
    GameInterface::DrawBorders();
    SelectionMenu_DrawObjects(pMenu->pIceColourScroll, 2);
}

void SelectionMenu::SelectIceColour_Deinit(SelectionMenu* pMenu)
{
    for (Button*& pButton : pMenu->pIceColourButtons)
        SelectionMenu_RemoveButton(&pButton);
    for (Object*& pObject : pMenu->pIceColourScroll)
        SelectionMenu_RemoveObject(&pObject);
}
