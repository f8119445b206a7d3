// The routine builder of the selection screen: four segments, each a vertical list that shows one trick icon at
// a time with an up and a down arrow. The four choices go into the profile's segment tricks (entries 4 to 7 in the
// exhibition after the whole tour, 0 to 3 otherwise).
#pragma once

#include "SelectionMenu.h"

#define CREATEROUTINE_TRICKS_PER_LEVEL 3
// Entries of each segment's list.
int32 SelectionMenu_GetTrickEntries();
// The profile's entry of a segment's choice.
int32* SelectionMenu_GetSegmentTrickSlot(int32 segment);
