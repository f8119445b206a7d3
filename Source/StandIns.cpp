#include "StandIns.h"

#include "GameData.h"
#include "GameInterface.h"
#include "Object.h"
#include "PlayerData.h"
#include "SelectionMenu.h"

#include "../SolvieCommon/PC/StandIns.h"

// ---- stand-in: empty screens ----
static void StandIn_EmptyUpdate(float dt)
{
    (void)dt;
    // Every screen's update begins with the shell's, which carries out screen changes.
    GameInterface::Update(dt);
}

void StandIn_FillEmptyScreen(Screen* pScreen, const char* name)
{
    Screen_Fill(pScreen, Screen_NullHandler, Screen_NullHandler, Screen_NullHandler, StandIn_EmptyUpdate,
                Screen_NullHandler, name);
}
// ---- end empty screens ----

// ---- stand-in: selection sections ----
// The scene the selection sections not built yet show: rink, skater, borders, the mask and the scroll pictures.
void StandIn_DrawSelectionScene(SelectionMenu* pMenu)
{
    SelectionMenu_DrawScene();
    GameInterface::DrawBorders();
    if (pMenu->pSelectionMask)
        pMenu->pSelectionMask->Draw();
    for (Object* pScroll : pMenu->pSelectionScroll)
        if (pScroll)
            pScroll->Draw();
}
// ---- end selection sections ----

// ---- stand-in: SelectDifficulty ----
void SelectionMenu::SelectDifficulty_Init(SelectionMenu* pMenu)
{
    (void)pMenu;
    GameInterface::SetCursorVisible(true);
}

void SelectionMenu::SelectDifficulty_Update(SelectionMenu* pMenu, float dt)
{
    (void)pMenu;
    (void)dt;
}

void SelectionMenu::SelectDifficulty_Draw(SelectionMenu* pMenu)
{
    StandIn_DrawSelectionScene(pMenu);
}

void SelectionMenu::SelectDifficulty_Deinit(SelectionMenu* pMenu)
{
    (void)pMenu;
}
// ---- end SelectDifficulty ----

// ---- stand-in: SelectRoutine ----
int32 SelectionMenu::GetNumRoutines()
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    if (SelectionMenu_IsExhibition(pPlayer))
        return (GameData::LastCompletedLevel(GameData::GetCurrentPlayer()) + 1) * 3;
    return 3;
}

void SelectionMenu::SelectRoutine_Init(SelectionMenu* pMenu)
{
    (void)pMenu;
    GameInterface::SetCursorVisible(true);
}

void SelectionMenu::SelectRoutine_Update(SelectionMenu* pMenu, float dt)
{
    (void)pMenu;
    (void)dt;
}

void SelectionMenu::SelectRoutine_Draw(SelectionMenu* pMenu)
{
    StandIn_DrawSelectionScene(pMenu);
}

void SelectionMenu::SelectRoutine_Deinit(SelectionMenu* pMenu)
{
    (void)pMenu;
}
// ---- end SelectRoutine ----

// ---- stand-in: CreateRoutine ----
void SelectionMenu::CreateRoutine_Init(SelectionMenu* pMenu)
{
    (void)pMenu;
    GameInterface::SetCursorVisible(true);
}

void SelectionMenu::CreateRoutine_Update(SelectionMenu* pMenu, float dt)
{
    (void)pMenu;
    (void)dt;
}

void SelectionMenu::CreateRoutine_Draw(SelectionMenu* pMenu)
{
    StandIn_DrawSelectionScene(pMenu);
}

void SelectionMenu::CreateRoutine_Deinit(SelectionMenu* pMenu)
{
    (void)pMenu;
}
// ---- end CreateRoutine ----

// ---- stand-in: SelectIceColour ----
void SelectionMenu::SelectIceColour_Init(SelectionMenu* pMenu)
{
    (void)pMenu;
    GameInterface::SetCursorVisible(true);
}

void SelectionMenu::SelectIceColour_Update(SelectionMenu* pMenu, float dt)
{
    (void)pMenu;
    (void)dt;
}

void SelectionMenu::SelectIceColour_Draw(SelectionMenu* pMenu)
{
    StandIn_DrawSelectionScene(pMenu);
}

void SelectionMenu::SelectIceColour_Deinit(SelectionMenu* pMenu)
{
    (void)pMenu;
}
// ---- end SelectIceColour ----

// ---- stand-in: PlaceProps ----
int32 SelectionMenu::GetNumProps()
{
    PlayerData* pPlayer = SelectionMenu_GetPlayer();
    if (SelectionMenu_IsExhibition(pPlayer))
        return GameData::LastCompletedLevel(GameData::GetCurrentPlayer()) * 8 + 8;
    return 8;
}

void SelectionMenu::PlaceProps_Init(SelectionMenu* pMenu)
{
    (void)pMenu;
    GameInterface::SetCursorVisible(true);
}

void SelectionMenu::PlaceProps_Update(SelectionMenu* pMenu, float dt)
{
    (void)pMenu;
    (void)dt;
}

void SelectionMenu::PlaceProps_Draw(SelectionMenu* pMenu)
{
    StandIn_DrawSelectionScene(pMenu);
}

void SelectionMenu::PlaceProps_Deinit(SelectionMenu* pMenu)
{
    (void)pMenu;
}
// ---- end PlaceProps ----

// ---- stand-in: SelectMusic ----
void SelectionMenu::SelectMusic_Init(SelectionMenu* pMenu)
{
    (void)pMenu;
    GameInterface::SetCursorVisible(true);
}

void SelectionMenu::SelectMusic_Update(SelectionMenu* pMenu, float dt)
{
    (void)pMenu;
    (void)dt;
}

// The costume section draws through this one as well.
void SelectionMenu::SelectMusic_Draw(SelectionMenu* pMenu)
{
    StandIn_DrawSelectionScene(pMenu);
}

void SelectionMenu::SelectMusic_Deinit(SelectionMenu* pMenu)
{
    (void)pMenu;
}
// ---- end SelectMusic ----
