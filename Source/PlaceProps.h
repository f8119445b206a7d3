// The props section of the selection screen: the camera glides between the placement spots of the rink (pairs
// of reference points of its barrier model), and at each spot the player puts one of the user props from a
// horizontal picture list, or removes it. The choices go into the profile's prop slots of the rink.
#pragma once

#include "SelectionMenu.h"

#define PLACEPROPS_PROPS_PER_LEVEL 8
#define PLACEPROPS_PAGE 4
// The camera covers this share of the way to its spot each update step.
#define PLACEPROPS_CAMERA_EASE 0.05f

// The profile's slot of a placement of the current rink (props block 0 in the tour show, 1 in the exhibition
// modes), NULL when the placement is not one of the rink's slots.
int32* SelectionMenu_GetPropSlot(int32 placement);
// The user prop a slot value shows (-1 none): in the tour show the value is the list entry of the rink's props.
int32 SelectionMenu_GetPropNumber(int32 value);
