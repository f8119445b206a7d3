// The game's hooks into the engine: application info, start, one update step, the debug pause, drawing and the
// end. The engine calls them by name; everything else of the game is reached through the screen manager.
#pragma once

#include "System.h"

// The particle manager's pools.
#define GAME_MAX_PARTICLE_SYSTEMS 50
#define GAME_MAX_PARTICLES 100000

// Seconds of game time per update step.
#define GAME_STEP_TIME (1.0f / 60.0f)

// The game's random seeds (stepped by Random and Randomf): the general one draws voice choices, the skating
// spray, the glitter and cursor trails and the front-end choices; the trick one the trick sparkles and roses.
// Replays depend on every draw coming in the same order.
#define GAME_SEED_START 12345u
extern uint32 gGeneralSeed;
extern uint32 gTrickSeed;
