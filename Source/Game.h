// The game's hooks into the engine: application info, start, one update step, the debug pause, drawing and the
// end. The engine calls them by name; everything else of the game is reached through the screen manager.
#pragma once

#include "System.h"

// Seconds of game time per update step.
#define GAME_STEP_TIME (1.0f / 60.0f)
