// What the load-replay and save-replay screens share: their buttons and pictures placed from tables, the font, the
// name line and the list of the current profile's stored replays (one segment per used slot, in slot order), the
// names drawn at the list's visible segments, the current replay and the front end's particle layer.
#pragma once

#include "Types.h"

class Button;
class EditBox;
class Font;
class Object;
class ScrollSystem;

#define REPLAYSCREEN_FONT "gi_font_eff"
#define REPLAYSCREEN_NAME_CHARACTERS 32
#define REPLAYSCREEN_NAME_WIDTH 205 // font units
// The edit-box area: a click strictly inside starts a new name.
#define REPLAYSCREEN_EDIT_LEFT 280.0f
#define REPLAYSCREEN_EDIT_RIGHT 560.0f
#define REPLAYSCREEN_EDIT_TOP 10.0f
#define REPLAYSCREEN_EDIT_BOTTOM 74.0f

struct ReplayScreenButton
{
    const char* name; // also its type
    float x, y;
    const char* hoverClip;    // unprefixed voice clips; NULL none
    const char* activateClip; // NULL none
};

struct ReplayScreenPicture
{
    const char* name; // also its type
    float x, y, z;
};

// The sound id of a clip in the language's bank ("%s_%s" of the language code and the clip); 0 for NULL or a
// missing clip.
int32 ReplayScreen_FindVoice(const char* pClip);
// Loads the language's bank of that name; its id.
int32 ReplayScreen_LoadBank(const char* pBank);
void ReplayScreen_UnloadBank(int32 bank);
// Whether the voice line playing is that clip.
bool ReplayScreen_IsPlaying(int32 soundId);

// The buttons and pictures of a table, in the shell's managers; a failure is a fatal check.
void ReplayScreen_AddButtons(const ReplayScreenButton* table, int32 count, Button** buttons);
void ReplayScreen_AddPictures(const ReplayScreenPicture* table, int32 count, Object** pictures);
void ReplayScreen_RemovePictures(Object** pictures, int32 count);
void ReplayScreen_SetInactive(Button** buttons, int32 count, bool bInactive);
// Enables or disables a button only when it is not so already (a change loses the button's focus).
void ReplayScreen_SetEnabled(Button* pButton, bool bEnabled);

// The name line's font and the name line (inactive, empty); freed by the matching calls.
Font* ReplayScreen_CreateFont();
EditBox* ReplayScreen_CreateEditBox(Font* pFont);
void ReplayScreen_FreeEditBox(EditBox** ppEditBox);

// The stored replays of the current section. The current replay is made one that is stored when the current slot
// is empty; its relative slot, -1 when none is stored.
int32 ReplayScreen_CurrentReplay();
// A stored replay's name, "" when there is no such replay.
const char* ReplayScreen_ReplayName(int32 relativeSlot);

// The list of the stored replays, its window's first segment centred at originX, the current replay selected.
ScrollSystem* ReplayScreen_CreateList(float originX);
void ReplayScreen_FreeList(ScrollSystem** ppList);
// After the list's update: when a segment was picked, it becomes the selection and the current replay, and its
// name goes into the line (with the glitter over the whole text when the line showed another name). True then.
bool ReplayScreen_TakePick(ScrollSystem* pList, EditBox* pEditBox, int32* pSelected);
// The scroll buttons follow whether the list can scroll by one each way.
void ReplayScreen_FollowList(ScrollSystem* pList, Button* pUp, Button* pDown);
// Each stored replay's segment must exist; the names at the visible ones, in their colours.
void ReplayScreen_DrawNames(ScrollSystem* pList, Font* pFont);
// A fatal check unless the list has a segment for that stored replay.
void ReplayScreen_CheckSegment(ScrollSystem* pList, int32 relativeSlot);

// Whether the mouse's left button was released inside the edit-box area.
bool ReplayScreen_ClickedEditArea();
// The particle systems over the screen: the current view with the front end's projection and identity world
// and camera.
void ReplayScreen_DrawParticles();
