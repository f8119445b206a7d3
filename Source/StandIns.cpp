#include "StandIns.h"

#include "GameInterface.h"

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

// ---- stand-in: GameScreen ----
void GameScreen::Register()
{
    StandIn_FillEmptyScreen(&screen, "Ingame");
}
// ---- end GameScreen ----

// ---- stand-in: Introduction ----
void Introduction::Register()
{
    StandIn_FillEmptyScreen(&screen, "Introduction");
}
// ---- end Introduction ----

// ---- stand-in: NameEntry ----
void NameEntry::Register()
{
    StandIn_FillEmptyScreen(&screen, "NameEntry");
}
// ---- end NameEntry ----

// ---- stand-in: MainMenu ----
void MainMenu::Register()
{
    StandIn_FillEmptyScreen(&screen, "MainMenu");
}
// ---- end MainMenu ----

// ---- stand-in: SelectionMenu ----
void SelectionMenu::Register()
{
    StandIn_FillEmptyScreen(&screen, "SelectionMenu");
}
// ---- end SelectionMenu ----
