// Least stand-ins for the game modules and screens that are not built yet, so that the game starts, switches
// screens and quits. Each block carries the real module's names and goes when that module lands; calls are noted
// in the engine's stand-in call log.
#pragma once

#include "ScreenManager.h"
#include "Types.h"

// ---- stand-in: empty screens ----
// Fills a record with handlers that do nothing.
void StandIn_FillEmptyScreen(Screen* pScreen, const char* name);
// ---- end empty screens ----

// ---- stand-in: Skater ----
class Model;
// The character effects read only the skater's model.
class Skater
{
  public:
    Model* pModel;
};
// ---- end Skater ----

// ---- stand-in: GameScreen ----
class GameScreen
{
  public:
    Screen screen;
    void Register();
};
// ---- end GameScreen ----

// ---- stand-in: Introduction ----
class Introduction
{
  public:
    Screen screen;
    void Register();
};
// ---- end Introduction ----

// ---- stand-in: NameEntry ----
class NameEntry
{
  public:
    Screen screen;
    void Register();
};
// ---- end NameEntry ----

// ---- stand-in: MainMenu ----
class MainMenu
{
  public:
    Screen screen;
    void Register();
};
// ---- end MainMenu ----

// ---- stand-in: LoadReplay ----
class LoadReplay
{
  public:
    Screen screen;
    void Register();
};
// ---- end LoadReplay ----

// ---- stand-in: SaveReplay ----
class SaveReplay
{
  public:
    Screen screen;
    void Register();
};
// ---- end SaveReplay ----

// ---- stand-in: Credits ----
class Credits
{
  public:
    Screen screen;
    void Register();
};
// ---- end Credits ----
