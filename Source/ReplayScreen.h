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

// The buttons of the two screens, in order (the load screen has no delete).
enum ReplayScreenButtonIndex
{
    REPLAYSCREEN_BACK,
    REPLAYSCREEN_LOAD, // "loadreplay_sm"
    REPLAYSCREEN_HELP,
    REPLAYSCREEN_SCROLL_UP,
    REPLAYSCREEN_SCROLL_DOWN,
    REPLAYSCREEN_DELETE,
    REPLAYSCREEN_BUTTONS
};
// Their pictures, in order: the edit box's art, the four selection boxes, the mask, the portrait.
enum ReplayScreenPictureIndex
{
    REPLAYSCREEN_EDITBOX_ART,
    REPLAYSCREEN_SELECTION_BOX = REPLAYSCREEN_EDITBOX_ART + 2,
    REPLAYSCREEN_MASK = REPLAYSCREEN_SELECTION_BOX + 4,
    REPLAYSCREEN_PORTRAIT,
    REPLAYSCREEN_PICTURES = REPLAYSCREEN_PORTRAIT + 2
};

// What both screens hold.
struct ReplayScreenParts
{
    Button* buttons[REPLAYSCREEN_BUTTONS];
    Object* pictures[REPLAYSCREEN_PICTURES];
    Font* font;
    ScrollSystem* list; // one segment per stored replay; NULL while none is stored
    EditBox* editBox;   // the name line
    int32 selected;     // relative slot of the selected replay; -1 after a clear
    int32 bank;         // of the screen's voice lines
};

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

// The parts empty and the shell's voice lines, opening line, idle timer and screen request reset.
void ReplayScreen_Clear(ReplayScreenParts* pParts);
// The voice bank, the buttons (a table of count), the pictures, the font and the name line.
void ReplayScreen_Open(ReplayScreenParts* pParts, const char* pBank, const ReplayScreenButton* buttons, int32 count,
                       const ReplayScreenPicture* pictures);
// The bank unloaded, the list, the line, the font and the pictures freed, every button removed.
void ReplayScreen_Close(ReplayScreenParts* pParts);
// A released button: back asks for the main menu with the cursor hidden, the scroll buttons scroll the list by one,
// animated; after any, the mask shows.
void ReplayScreen_TakeRelease(ReplayScreenParts* pParts, Button* pReleased);
// The view, the backdrop and borders, the portrait, the selection boxes, the mask, the names and the edit box's art.
void ReplayScreen_DrawUnder(ReplayScreenParts* pParts);
void ReplayScreen_FlashPictures(ReplayScreenParts* pParts, int32 first, int32 count);
void ReplayScreen_FlashButton(Button* pButton);

// Whether the voice line playing is that clip.
bool ReplayScreen_IsPlaying(int32 soundId);

void ReplayScreen_SetInactive(Button** buttons, int32 count, bool bInactive);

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
// Each stored replay's segment must exist; the names at the visible ones, in their colours.
void ReplayScreen_DrawNames(ScrollSystem* pList, Font* pFont);
// A fatal check unless the list has a segment for that stored replay.
void ReplayScreen_CheckSegment(ScrollSystem* pList, int32 relativeSlot);

// The particle systems over the screen: the current view with the front end's projection and identity world
// and camera.
void ReplayScreen_DrawParticles();
