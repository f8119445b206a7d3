// The sample skaters' animation "act_01_solvie" (".anm", on the sample skeleton with skater 0's pivots) and its
// script (".bad"): every move the skater's states and the selection screen start, as simple procedural motions,
// each in its own block of frames, with the events the show reacts to (movement start and stop, sparkles, foot
// scrapes, landings, compliments and the four fails).
#pragma once

#include "AnimScriptWriter.h"
#include "AnimWriter.h"

#define SKATER_ANIMATION_NAME "act_01_solvie"

AnimWriter SkaterAnimation_Anm();
AnimScriptDesc SkaterAnimation_Script();
