// The debug options menu: an on-screen tree of menus whose options edit engine variables in place (numbers,
// floats, on/off flags, choices from a list, screen points). Modules create their options at start-up; the
// frame loop opens the menu, feeds it pad input from port 8 and draws it over the game in the debug font.
#pragma once

#include "PtrListDL.h"
#include "Types.h"

#define DEBUGOPTIONS_NAME_SIZE 33 // 32 characters: "Rendering / Materials / Textures" fills them
#define DEBUGOPTIONS_POOL_SIZE 40
#define DEBUGOPTIONS_RELEASE 89
#define DEBUGOPTIONS_PORT 8

enum
{
    DEBUGOPTION_NUMBER = 0, // int32, changed by its step
    DEBUGOPTION_FLOAT = 1,  // float, changed by its float step
    DEBUGOPTION_TOGGLE = 2, // uint8, flipped
    DEBUGOPTION_LIST = 3,   // int32 index into a NULL-ended list of strings
    DEBUGOPTION_POINT = 4,  // four floats: x, y, set x, set y
};

typedef void (*DebugOptionCallback)(void* pData);

struct DebugOption
{
    char description[DEBUGOPTIONS_NAME_SIZE];
    DebugOptionCallback callback; // called with pData2 after each change
    void* pData;
    void* pData2; // pData when none was given
    int32 step;
    float floatStep;
    int32 type;
    const char** strings;
};

struct DebugMenu
{
    char title[DEBUGOPTIONS_NAME_SIZE];
    PtrListDL<DebugOption> options;
    PtrListDL<DebugMenu> submenus;
    DebugMenu* pParent; // the root is its own parent
    uint8 open;
    int32 rememberedCursor;
};

// A line of the open menu: an option, or a submenu's title.
struct DebugMenuItem
{
    DebugOption* pOption;
    DebugMenu* pMenu;
    int32 depth; // 0 for the current menu's own items
};
#define DEBUGOPTIONS_MAX_ITEMS 256

void DebugOptions_Init();
void DebugOptions_Deinit();
bool DebugOptions_IsInitialised();

// The root menu and the engine's own menu ("Vandrel Options"), in which the modules put their options.
DebugMenu* DebugOptions_GetRootMenu();
DebugMenu* DebugOptions_GetEngineMenu();

// A NULL menu means the root.
DebugMenu* DebugOptions_CreateMenu(DebugMenu* pParent, const char* pTitle);
DebugOption* DebugOptions_Create(DebugMenu* pMenu, const char* pDescription, DebugOptionCallback callback, int32* pData,
                                 int32 step, void* pData2);
DebugOption* DebugOptions_CreateFloat(DebugMenu* pMenu, const char* pDescription, DebugOptionCallback callback,
                                      float* pData, float floatStep, void* pData2);
DebugOption* DebugOptions_CreateToggle(DebugMenu* pMenu, const char* pDescription, DebugOptionCallback callback,
                                       uint8* pData, void* pData2);
DebugOption* DebugOptions_CreateList(DebugMenu* pMenu, const char* pDescription, DebugOptionCallback callback,
                                     int32* pIndex, const char** strings, void* pData2);
// pPoint holds {x, y, set x, set y}; it starts at (320, 256, 0, 0).
DebugOption* DebugOptions_CreatePoint(DebugMenu* pMenu, const char* pDescription, DebugOptionCallback callback,
                                      float* pPoint, void* pData2);
void DebugOptions_Remove(DebugMenu* pMenu, DebugOption* pOption);

// One frame of menu input on port 8, while the menu is open.
void DebugOptions_UpdateMenu();
// Draws the current menu in the debug font (SolvieCommon/PC/DebugOptionsPC.cpp).
void DebugOptions_DrawMenu();

// The lines of a menu as the menu shows them: its options, then its submenus, each open submenu followed by its
// own lines. Returns how many were written (at most maxItems).
int32 DebugOptions_GetItems(DebugMenu* pMenu, DebugMenuItem* pItems, int32 maxItems);
DebugMenu* DebugOptions_GetCurrentMenu();
int32 DebugOptions_GetCursor();
// The screen point under edit, or NULL.
float* DebugOptions_GetEditedPoint();
// The option or submenu of that description or title in the menu or below it, or NULL (for tests and tools).
DebugOption* DebugOptions_Find(DebugMenu* pMenu, const char* pDescription);
DebugMenu* DebugOptions_FindMenu(DebugMenu* pMenu, const char* pTitle);
