// The music section of the selection screen: a horizontal list of song pictures, three visible, the three tracks
// of the rink in the tour show or those of every rink up to the last completed tour level in the exhibition
// modes. A choice goes into the profile's song and fades the music over to it. Also the pieces of the paged lists
// that the props section shares.
#pragma once

#include "SelectionMenu.h"

#define SELECTION_LIST_SCROLL_TIME 0.3f // seconds of a one-entry step

// The descriptor of a section's list: both colours 0, no mouse picking.
ScrollSystemDesc SelectionMenu_ListDesc(const Vector& origin, float width, float height, bool bVertical, float spacing,
                                        int32 visible, int32 count, int32 first);
// A paged list of buttons on pScrollList: made on the engine heap from the descriptor ("Could not allocate
// memory" when it cannot be had), none for a list of no entries; then, when the first visible entry is not a multiple
// of the page, the window goes back by the remainder at once.
void SelectionMenu_MakeScrollList(SelectionMenu* pMenu, const ScrollSystemDesc* pDesc);
// Releases the list's segments and the record, and clears the field.
void SelectionMenu_FreeScrollList(SelectionMenu* pMenu);
// The paging arrows: a released arrow scrolls one page with an animation while the list is at rest, and the
// buttons' radio group ignores the mouse until the list is at rest again. Returns the entries scrolled forward
// (negative back), 0 when the list did not move.
int32 SelectionMenu_PageList(SelectionMenu* pMenu, Button* pReleased, Button* pGroupButton, int32 page);
// One button per entry of the list, at its segment: "<prefix>_<rink>_<entry>" (two digits each, from 1) of the
// current rink, or of rink i / perRink + 1 in the exhibition modes; a heap array of count.
Button** SelectionMenu_AddListButtons(SelectionMenu* pMenu, const char* pPrefix, int32 perRink, int32 count);
// One update of the list: each button follows its segment (moved when its position differs, hidden and shown
// with it); whether the list can scroll back and forward by one entry (neither without a list).
void SelectionMenu_UpdateList(SelectionMenu* pMenu, Button** pButtons, int32 count, float dt, bool* pBack,
                              bool* pForward);
// Enables or disables a button, only when the state changes.
void SelectionMenu_EnableButton(Button* pButton, bool bEnabled);
// The page arrows of a list of one page are shown while the list can scroll their way and hidden otherwise; those
// of a longer list are enabled and disabled so.
void SelectionMenu_UpdateArrows(SelectionMenu* pMenu, int32 count, int32 page, bool bBack, bool bForward);
// Makes the list's buttons' group active again once the list is at rest.
void SelectionMenu_ActivateListGroup(SelectionMenu* pMenu, Button* pGroupButton);
