// The ice colour section of the selection screen: eight buttons, one for each ice colour set of the game data;
// a choice goes into the profile's ice colour set and relights the rink's ice at once.
#pragma once

#include "SelectionMenu.h"
