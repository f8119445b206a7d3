// The difficulty section of the selection screen: beginner, intermediate, advanced and, in the exhibition modes,
// freeskate, with a large picture of the choice and the key pictures of the controls it uses. The choice goes
// into the profile's difficulty.
#pragma once

#include "SelectionMenu.h"

// The key pictures in the order of pControlPictures.
enum DifficultyControlPicture
{
    DIFFICULTYPICTURE_LEFT_RIGHT = 0,
    DIFFICULTYPICTURE_LEFT_RIGHT_FOCUS,
    DIFFICULTYPICTURE_UP_DOWN,
    DIFFICULTYPICTURE_UP_DOWN_FOCUS,
    DIFFICULTYPICTURE_SPACEBAR,
    DIFFICULTYPICTURE_SPACEBAR_FOCUS,
};

// The key pictures drawn for a difficulty: left-right arrows, up-down arrows, space bar.
extern const int32 DIFFICULTY_DRAWN_PICTURES[SELECTION_DIFFICULTIES][3];
