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
    pScreen->Init = Screen_NullHandler;
    pScreen->Deinit = Screen_NullHandler;
    pScreen->Restart = Screen_NullHandler;
    pScreen->Update = StandIn_EmptyUpdate;
    pScreen->Draw = Screen_NullHandler;
    pScreen->name = name;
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

// ---- stand-in: LoadReplay ----
void LoadReplay::Register()
{
    StandIn_FillEmptyScreen(&screen, "LoadReplay");
}
// ---- end LoadReplay ----

// ---- stand-in: SaveReplay ----
void SaveReplay::Register()
{
    StandIn_FillEmptyScreen(&screen, "SaveReplay");
}
// ---- end SaveReplay ----

// ---- stand-in: Credits ----
void Credits::Register()
{
    StandIn_FillEmptyScreen(&screen, "Credits");
}
// ---- end Credits ----
