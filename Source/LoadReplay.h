// The load-replay screen: the current profile's stored replays in a scrolling list beside the name line, which
// only shows the selected replay's name. Picking a replay makes it the current one; the load button watches it
// ("InGame" in replay viewing), back returns to the main menu.
#pragma once

#include "ScreenManager.h"
#include "Types.h"

#include <cstddef>

class Button;
class EditBox;
class Font;
class Object;
class ScrollSystem;

// The buttons, in order.
enum LoadReplayButton
{
    LOADREPLAY_BACK,
    LOADREPLAY_LOAD, // "loadreplay_sm"
    LOADREPLAY_HELP,
    LOADREPLAY_SCROLL_UP,
    LOADREPLAY_SCROLL_DOWN,
    LOADREPLAY_BUTTONS
};
// The pictures, in order: the edit box's art, the four selection boxes, the mask, the portrait.
enum LoadReplayPicture
{
    LOADREPLAY_EDITBOX_ART,
    LOADREPLAY_SELECTION_BOX = LOADREPLAY_EDITBOX_ART + 2,
    LOADREPLAY_MASK = LOADREPLAY_SELECTION_BOX + 4,
    LOADREPLAY_PORTRAIT,
    LOADREPLAY_PICTURES = LOADREPLAY_PORTRAIT + 2
};

class LoadReplay
{
  public:
    Screen screen;
    Button* buttons[LOADREPLAY_BUTTONS];
    Object* pictures[LOADREPLAY_PICTURES];
    Font* font;
    ScrollSystem* list; // one segment per stored replay; NULL while none is stored
    EditBox* editBox;   // never takes typing
    int32 selected;     // relative slot of the selected replay; -1 after Clear
    int32 bank;

    void Register();
    static void Init();
    static void Deinit();
    static void Clear();
    static void Update(float dt);
    static void Draw();
    static LoadReplay* Get();

  private:
    static LoadReplay* pInstance;
};
static_assert(offsetof(LoadReplay, screen) == 0, "a screen object begins with its record");
