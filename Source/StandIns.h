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

// ---- stand-in: selection sections ----
class SelectionMenu;
// Rink, skater, borders, mask and scroll pictures: what the selection sections not built yet draw.
void StandIn_DrawSelectionScene(SelectionMenu* pMenu);
// ---- end selection sections ----
