// The routine section of the selection screen: the built-in routines of a rink (practice) or of every rink up to
// the last completed tour level (exhibition, three to a page), each a button with two preview pictures. The
// choice goes into the profile's routine of the rink or its exhibition routine. Also the pieces the other
// sections take from it: the large scroll pictures and the turned rink seen from the sections' camera.
#pragma once

#include "SelectionMenu.h"

#define SELECTION_LARGE_SCROLL_Y 50.0f
#define SELECTION_LARGE_SCROLL_0_X 154.0f
#define SELECTION_LARGE_SCROLL_1_X 410.0f
#define SELECTION_ROUTINES_PER_LEVEL 3

// "large_scroll_00" and "large_scroll_01" into pLargeScroll, and their removal.
void SelectionMenu_AddLargeScrolls(SelectionMenu* pMenu);
void SelectionMenu_RemoveLargeScrolls(SelectionMenu* pMenu);
// The shell view's camera of the sections, then the current rink turned by SELECTION_RINK_YAW, drawn, and its
// root matrix set back to the identity.
void SelectionMenu_DrawTurnedRink();
// Draws each picture of the list that exists.
void SelectionMenu_DrawObjects(Object* const* pObjects, int32 count);
// The last completed tour level of the current profile (-1 when none).
int32 SelectionMenu_LastCompleted();
// A zeroed array of count pointers on the engine heap ("Could not allocate memory" when it cannot be had).
void** SelectionMenu_AllocPointers(int32 count);
// Removes every button (picture) of a heap list that exists, frees the list and clears its field.
void SelectionMenu_RemoveButtonList(Button*** pppButtons, int32 count);
void SelectionMenu_RemoveObjectList(Object*** pppObjects, int32 count);
// True the first time: when the profile has not heard the prompt of that bit yet, the bit is set.
bool SelectionMenu_FirstHearing(PlayerData* pPlayer, uint32 heardBit);
// A per-rink choice (routine, song): the exhibition modes keep their own field, the other modes the rink's entry.
int32* SelectionMenu_ChoiceSlot(int32* pExhibitionChoice, int32* pRinkChoices);
// Moves a choice of a button list: the button of the stored choice is unselected when it is selected and
// visible, then the index is stored; returns the index's button (NULL when it has none).
Button* SelectionMenu_MoveChoice(Button** pButtons, int32 count, int32* pSlot, int32 index);
// Shows or hides a button when it exists and its visibility changes.
void SelectionMenu_ShowButton(Button* pButton, bool bVisible);
