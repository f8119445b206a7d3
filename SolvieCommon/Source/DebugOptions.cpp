/*
 * Keeps a tree of menus whose options point at variables owned elsewhere, and edits those
 * variables from pad input. DebugOptions_Init has to run before the create calls, which take their
 * records from the fixed-size pools of a menu. Each frame DebugOptions_UpdateMenu flattens the
 * current menu into lines, uses the cursor as an index into them, and moves, enters, leaves or
 * changes what lies there. A change is written straight through the option's pData, then its
 * callback runs. The current menu, cursor and edited point are file-wide state that Init and
 * Deinit reset.
 */
#include "DebugOptions.h"

#include "Assert.h"
#include "Input.h"
#include "Str.h"

#include <cstdio>
#include <cstring>

// Pad ids of the menu keys on port 8.
#define DEBUGOPTIONS_ID_UP 4
#define DEBUGOPTIONS_ID_INCREASE 5
#define DEBUGOPTIONS_ID_DOWN 6
#define DEBUGOPTIONS_ID_DECREASE 7
#define DEBUGOPTIONS_ID_BACK 12
#define DEBUGOPTIONS_ID_ENTER 14

// The screen points live in the 640 x 512 screen of the engine's 2D drawing.
#define DEBUGOPTIONS_POINT_MAX_X 639.0f
#define DEBUGOPTIONS_POINT_MAX_Y 511.0f

static DebugMenu rootMenu;
static DebugMenu* pEngineMenu = NULL;
static DebugMenu* pCurrentMenu = NULL;
// Index into the lines DebugOptions_GetItems gives for pCurrentMenu, so it counts submenu titles
// and the lines of open submenus as well as options.
static int32 menuCursor = 0;
static float* pEditedPoint = NULL;
static bool bDebugOptionsInitialised = false;

static void DebugOptions_CopyName(char* pDest, const char* pSource)
{
    // Cuts the name to 32 characters plus the terminator, and a NULL source becomes an empty name.
    // The "%s" format keeps a percent sign in the name as plain text.
    std::snprintf(pDest, DEBUGOPTIONS_NAME_SIZE, "%s", pSource ? pSource : "");
}

static void DebugOptions_InitMenu(DebugMenu* pMenu, DebugMenu* pParent, const char* pTitle)
{
    DebugOptions_CopyName(pMenu->title, pTitle);
    pMenu->options.Init(DEBUGOPTIONS_POOL_SIZE);
    pMenu->submenus.Init(DEBUGOPTIONS_POOL_SIZE);
    pMenu->pParent = pParent;
    pMenu->open = 0;
    pMenu->rememberedCursor = 0;
}

// The used records of a pool in the order they were taken (the pool hands out its slots downwards).
template <typename T> static int32 DebugOptions_InCreationOrder(const PtrListDL<T>& list, T** ppOut, int32 maxOut)
{
    // The list is a NULL-ended array of pointers, newest first. It is walked to its end and read
    // backwards, so {third, second, first, NULL} comes out as first, second, third. An empty list
    // gives 0, and a small maxOut keeps the oldest records.
    T** ppEnd = list.GetFirst();
    while (*ppEnd)
        ppEnd++;
    int32 n = 0;
    for (T** pp = ppEnd - 1; pp >= list.GetFirst() && n < maxOut; pp--)
        ppOut[n++] = *pp;
    return n;
}

static void DebugOptions_FreeMenu(DebugMenu* pMenu)
{
    DebugMenu* pSubmenus[DEBUGOPTIONS_POOL_SIZE];
    int32 n = DebugOptions_InCreationOrder(pMenu->submenus, pSubmenus, DEBUGOPTIONS_POOL_SIZE);
    // The children go first: their own pools hang off records that live in this menu's submenu
    // pool, and those records are gone once it is deinitialised below.
    for (int32 i = 0; i < n; i++)
        DebugOptions_FreeMenu(pSubmenus[i]);
    pMenu->options.Deinit();
    pMenu->submenus.Deinit();
}

void DebugOptions_Init()
{
    if (bDebugOptionsInitialised)
    {
        Assert_Fail("!initialised", "DebugOptions module re-initialised", __FILE__, __LINE__);
        return;
    }
    DebugOptions_InitMenu(&rootMenu, &rootMenu, Str_Printf("Main Menu - Vandrel Release %d", DEBUGOPTIONS_RELEASE));
    // Set before the first DebugOptions_CreateMenu, which checks this flag and would otherwise
    // assert and return NULL. The root has to be set up by then too, as the NULL parent below
    // resolves to it.
    bDebugOptionsInitialised = true;
    pEngineMenu = DebugOptions_CreateMenu(NULL, "Vandrel Options");
    DebugOptions_CreateMenu(pEngineMenu, "Rendering / Materials / Textures");
    pCurrentMenu = &rootMenu;
    menuCursor = 0;
    pEditedPoint = NULL;
}

// The check of every call that needs the module running; false when it is not.
static bool DebugOptions_CheckInitialised()
{
    if (!bDebugOptionsInitialised)
        Assert_Fail("initialised", "DebugOptions module not initialised", __FILE__, __LINE__);
    return bDebugOptionsInitialised;
}

void DebugOptions_Deinit()
{
    if (!DebugOptions_CheckInitialised())
        return;
    DebugOptions_FreeMenu(&rootMenu);
    bDebugOptionsInitialised = false;
    pEngineMenu = NULL;
    pCurrentMenu = NULL;
    menuCursor = 0;
    pEditedPoint = NULL;
}

bool DebugOptions_IsInitialised()
{
    return bDebugOptionsInitialised;
}

DebugMenu* DebugOptions_GetRootMenu()
{
    return bDebugOptionsInitialised ? &rootMenu : NULL;
}

DebugMenu* DebugOptions_GetEngineMenu()
{
    return pEngineMenu;
}

DebugMenu* DebugOptions_GetCurrentMenu()
{
    return pCurrentMenu;
}

int32 DebugOptions_GetCursor()
{
    return menuCursor;
}

float* DebugOptions_GetEditedPoint()
{
    return pEditedPoint;
}

// The menu a creator puts its entry in, or NULL when the module is not running.
static DebugMenu* DebugOptions_MenuOrRoot(DebugMenu* pMenu)
{
    if (!DebugOptions_CheckInitialised())
        return NULL;
    return pMenu ? pMenu : &rootMenu;
}

DebugMenu* DebugOptions_CreateMenu(DebugMenu* pParent, const char* pTitle)
{
    DebugMenu* pMenuIn = DebugOptions_MenuOrRoot(pParent);
    if (!pMenuIn)
        return NULL;
    DebugMenu* pMenu = pMenuIn->submenus.Add();
    if (!pMenu)
        return NULL;
    DebugOptions_InitMenu(pMenu, pMenuIn, pTitle);
    return pMenu;
}

// Takes an option from the menu's pool and fills the fields every kind has.
static DebugOption* DebugOptions_Add(DebugMenu* pMenu, int32 type, const char* pDescription,
                                     DebugOptionCallback callback, void* pData, void* pData2)
{
    ASSERT(pDescription != NULL, "DebugOptions_Create: NULL pDescription given");
    ASSERT(pData != NULL, "DebugOptions_Create: NULL pData pointer given");
    DebugMenu* pMenuIn = DebugOptions_MenuOrRoot(pMenu);
    // Tested again after the ASSERT, so that a NULL pData yields no option if execution carries
    // on. Callers get NULL here, when the module is not running and when the pool has no record
    // left.
    if (!pMenuIn || !pData)
        return NULL;
    DebugOption* pOption = pMenuIn->options.Add();
    if (!pOption)
        return NULL;
    // Clears what an earlier option may have left in a reused record, so the fields a kind does
    // not set (strings, floatStep) are zero.
    std::memset(pOption, 0, sizeof(DebugOption));
    DebugOptions_CopyName(pOption->description, pDescription);
    pOption->callback = callback;
    pOption->pData = pData;
    // The callback receives pData2; with none given it gets the edited variable itself.
    pOption->pData2 = pData2 ? pData2 : pData;
    pOption->type = type;
    pOption->step = 1;
    return pOption;
}

DebugOption* DebugOptions_Create(DebugMenu* pMenu, const char* pDescription, DebugOptionCallback callback, int32* pData,
                                 int32 step, void* pData2)
{
    DebugOption* pOption = DebugOptions_Add(pMenu, DEBUGOPTION_NUMBER, pDescription, callback, pData, pData2);
    if (pOption)
        pOption->step = step;
    return pOption;
}

DebugOption* DebugOptions_CreateFloat(DebugMenu* pMenu, const char* pDescription, DebugOptionCallback callback,
                                      float* pData, float floatStep, void* pData2)
{
    DebugOption* pOption = DebugOptions_Add(pMenu, DEBUGOPTION_FLOAT, pDescription, callback, pData, pData2);
    if (pOption)
        pOption->floatStep = floatStep;
    return pOption;
}

DebugOption* DebugOptions_CreateToggle(DebugMenu* pMenu, const char* pDescription, DebugOptionCallback callback,
                                       uint8* pData, void* pData2)
{
    return DebugOptions_Add(pMenu, DEBUGOPTION_TOGGLE, pDescription, callback, pData, pData2);
}

DebugOption* DebugOptions_CreateList(DebugMenu* pMenu, const char* pDescription, DebugOptionCallback callback,
                                     int32* pIndex, const char** strings, void* pData2)
{
    DebugOption* pOption = DebugOptions_Add(pMenu, DEBUGOPTION_LIST, pDescription, callback, pIndex, pData2);
    if (pOption)
        pOption->strings = strings;
    return pOption;
}

DebugOption* DebugOptions_CreatePoint(DebugMenu* pMenu, const char* pDescription, DebugOptionCallback callback,
                                      float* pPoint, void* pData2)
{
    DebugOption* pOption = DebugOptions_Add(pMenu, DEBUGOPTION_POINT, pDescription, callback, pPoint, pData2);
    if (pOption)
    {
        // Overwrites whatever the caller had in the four floats: x and y start at the middle of
        // the 640 x 512 screen, the set position at 0, 0. Nothing is written when no option could
        // be made.
        pPoint[0] = 320.0f;
        pPoint[1] = 256.0f;
        pPoint[2] = 0.0f;
        pPoint[3] = 0.0f;
    }
    return pOption;
}

void DebugOptions_Remove(DebugMenu* pMenu, DebugOption* pOption)
{
    DebugMenu* pMenuIn = DebugOptions_MenuOrRoot(pMenu);
    if (!pMenuIn)
        return;
    // Ends the edit of a point whose option goes away, so DebugOptions_GetEditedPoint stops
    // returning its address. This reads pOption->pData and so has to come before the record is
    // given back to the pool.
    if (pEditedPoint && pOption && pEditedPoint == (float*)pOption->pData)
        pEditedPoint = NULL;
    pMenuIn->options.Remove(pOption);
}

static int32 DebugOptions_AddItems(DebugMenu* pMenu, int32 depth, DebugMenuItem* pItems, int32 n, int32 maxItems)
{
    DebugOption* pOptions[DEBUGOPTIONS_POOL_SIZE];
    int32 nmbrOfOptions = DebugOptions_InCreationOrder(pMenu->options, pOptions, DEBUGOPTIONS_POOL_SIZE);
    for (int32 i = 0; i < nmbrOfOptions && n < maxItems; i++)
        pItems[n++] = DebugMenuItem{pOptions[i], NULL, depth};
    DebugMenu* pSubmenus[DEBUGOPTIONS_POOL_SIZE];
    int32 nmbrOfSubmenus = DebugOptions_InCreationOrder(pMenu->submenus, pSubmenus, DEBUGOPTIONS_POOL_SIZE);
    for (int32 i = 0; i < nmbrOfSubmenus && n < maxItems; i++)
    {
        // The title keeps its parent's depth and the lines below it get one more. With two options
        // and one open submenu holding one option, the depths are 0, 0, 0, 1 and n ends at 4. The
        // recursion returns the running count, which lets the loop go on after the nested lines.
        pItems[n++] = DebugMenuItem{NULL, pSubmenus[i], depth};
        if (pSubmenus[i]->open)
            n = DebugOptions_AddItems(pSubmenus[i], depth + 1, pItems, n, maxItems);
    }
    return n;
}

int32 DebugOptions_GetItems(DebugMenu* pMenu, DebugMenuItem* pItems, int32 maxItems)
{
    if (!pMenu || !pItems)
        return 0;
    return DebugOptions_AddItems(pMenu, 0, pItems, 0, maxItems);
}

DebugOption* DebugOptions_Find(DebugMenu* pMenu, const char* pDescription)
{
    DebugMenuItem items[DEBUGOPTIONS_MAX_ITEMS];
    int32 n = DebugOptions_GetItems(pMenu, items, DEBUGOPTIONS_MAX_ITEMS);
    for (int32 i = 0; i < n; i++)
    {
        if (items[i].pOption && std::strcmp(items[i].pOption->description, pDescription) == 0)
            return items[i].pOption;
        // An open submenu has its lines in items already, so only closed ones are searched by
        // recursion. The first match in display order wins, with a closed submenu searched at the
        // place of its title.
        if (items[i].pMenu && !items[i].pMenu->open)
        {
            DebugOption* pFound = DebugOptions_Find(items[i].pMenu, pDescription);
            if (pFound)
                return pFound;
        }
    }
    return NULL;
}

// Walks like DebugOptions_Find, but compares titles. The starting menu's own title is not
// compared, only those below it, and a NULL pMenu has no lines and gives NULL.
DebugMenu* DebugOptions_FindMenu(DebugMenu* pMenu, const char* pTitle)
{
    DebugMenuItem items[DEBUGOPTIONS_MAX_ITEMS];
    int32 n = DebugOptions_GetItems(pMenu, items, DEBUGOPTIONS_MAX_ITEMS);
    for (int32 i = 0; i < n; i++)
    {
        if (!items[i].pMenu)
            continue;
        if (std::strcmp(items[i].pMenu->title, pTitle) == 0)
            return items[i].pMenu;
        if (!items[i].pMenu->open)
        {
            DebugMenu* pFound = DebugOptions_FindMenu(items[i].pMenu, pTitle);
            if (pFound)
                return pFound;
        }
    }
    return NULL;
}

static int32 DebugOptions_CountStrings(const char** strings)
{
    int32 count = 0;
    // The array must end in NULL, as that entry alone stops the count; a NULL array counts as
    // empty.
    while (strings && strings[count])
        count++;
    return count;
}

// Changes an option by one step down (-1) or up (+1), then tells its owner.
static void DebugOptions_Change(DebugOption* pOption, int32 direction)
{
    // Numbers and floats are not clamped to a range. A toggle flips whichever way the step goes: 0
    // becomes 1, and a nonzero value becomes 0. A point is not changed here and returns without a
    // callback.
    switch (pOption->type)
    {
    case DEBUGOPTION_NUMBER:
        *(int32*)pOption->pData += direction * pOption->step;
        break;
    case DEBUGOPTION_FLOAT:
        *(float*)pOption->pData += (float)direction * pOption->floatStep;
        break;
    case DEBUGOPTION_TOGGLE:
        *(uint8*)pOption->pData = !*(uint8*)pOption->pData;
        break;
    case DEBUGOPTION_LIST:
    {
        int32 count = DebugOptions_CountStrings(pOption->strings);
        // With no strings there is no valid index to choose, so the value stays as it is and the
        // owner is not called.
        if (count == 0)
            return;
        // With 3 strings, up takes 2 to 0 and down takes 0 to 2. From an outside index of 7, up
        // gives 0 and down gives 2, so the result is within 0 to count - 1 either way.
        int32* pIndex = (int32*)pOption->pData;
        // An index outside the list (set by its owner) comes back in at the end it leaves from.
        if (direction > 0)
            *pIndex = (*pIndex < 0 || *pIndex + 1 >= count) ? 0 : *pIndex + 1;
        else
            *pIndex = (*pIndex <= 0 || *pIndex > count) ? count - 1 : *pIndex - 1;
        break;
    }
    default:
        return;
    }
    if (pOption->callback)
        pOption->callback(pOption->pData2);
}

// The screen point under the cursor follows the sticks; a resting stick (127 or 128) leaves it still.
static void DebugOptions_EditPoint(DebugOption* pOption)
{
    float* pPoint = (float*)pOption->pData;
    // Set again on each frame the cursor rests on the point; DebugOptions_UpdateMenu clears it
    // first, so it is gone as soon as the cursor leaves.
    pEditedPoint = pPoint;
    int32 port = DEBUGOPTIONS_PORT;
    // The integer division drops the fraction and so makes the dead zone: 127 gives -1 / 32 = 0.
    // For the left stick 255 gives 127 / 32 = 3 and 0 gives -128 / 32 = -4, the step in screen
    // units per frame.
    int32 dx = (Input_GetValue(port, PSX_BID_LHORIZANALOG) - 128) / 32 +
               (Input_GetValue(port, PSX_BID_RHORIZANALOG) - 128) / 512;
    int32 dy = (Input_GetValue(port, PSX_BID_LVERTANALOG) - 128) / 32 +
               (Input_GetValue(port, PSX_BID_RVERTANALOG) - 128) / 512;
    float x = pPoint[0] + (float)dx;
    float y = pPoint[1] + (float)dy;
    pPoint[0] = x < 0.0f ? 0.0f : (x > DEBUGOPTIONS_POINT_MAX_X ? DEBUGOPTIONS_POINT_MAX_X : x);
    pPoint[1] = y < 0.0f ? 0.0f : (y > DEBUGOPTIONS_POINT_MAX_Y ? DEBUGOPTIONS_POINT_MAX_Y : y);
    if (Input_Pressed(port, DEBUGOPTIONS_ID_ENTER))
    {
        // Enter copies the moving position into the set position, and the callback runs only then,
        // not while the stick moves the point.
        pPoint[2] = pPoint[0];
        pPoint[3] = pPoint[1];
        if (pOption->callback)
            pOption->callback(pOption->pData2);
    }
}

void DebugOptions_UpdateMenu()
{
    if (!DebugOptions_CheckInitialised())
        return;
    int32 port = DEBUGOPTIONS_PORT;
    DebugMenuItem items[DEBUGOPTIONS_MAX_ITEMS];
    int32 n = DebugOptions_GetItems(pCurrentMenu, items, DEBUGOPTIONS_MAX_ITEMS);
    // The list can be shorter than last frame, for example after DebugOptions_Remove, so the
    // cursor is pulled back to the last line before it is used as an index. An empty list puts it
    // at 0.
    if (menuCursor >= n)
        menuCursor = n > 0 ? n - 1 : 0;
    if (menuCursor < 0)
        menuCursor = 0;

    // At most one key acts per call, in the order tested. Moving comes first, so it works on every
    // kind of line, and it wraps: with 5 lines, up from 0 goes to 4 and down from 4 goes to 0.
    if (Input_Pressed(port, DEBUGOPTIONS_ID_UP))
    {
        if (n > 0)
            menuCursor = menuCursor == 0 ? n - 1 : menuCursor - 1;
        pEditedPoint = NULL;
        return;
    }
    if (Input_Pressed(port, DEBUGOPTIONS_ID_DOWN))
    {
        if (n > 0)
            menuCursor = menuCursor >= n - 1 ? 0 : menuCursor + 1;
        pEditedPoint = NULL;
        return;
    }

    // An empty menu has no item under the cursor: only going back acts there.
    DebugMenuItem* pItem = n > 0 ? &items[menuCursor] : NULL;
    pEditedPoint = NULL;
    // A point takes the rest of the frame. Enter sets its position, and the back, decrease and
    // increase keys are not looked at until the cursor moves off it.
    if (pItem && pItem->pOption && pItem->pOption->type == DEBUGOPTION_POINT)
    {
        DebugOptions_EditPoint(pItem->pOption);
        return;
    }
    if (pItem && pItem->pMenu && Input_Pressed(port, DEBUGOPTIONS_ID_ENTER))
    {
        pItem->pMenu->open = 1;
        // The cursor has to be stored in the menu being left before pCurrentMenu changes; going
        // back reads it from there.
        pCurrentMenu->rememberedCursor = menuCursor;
        pCurrentMenu = pItem->pMenu;
        menuCursor = 0;
        return;
    }
    if (Input_Pressed(port, DEBUGOPTIONS_ID_BACK))
    {
        // On the root this stays in the root, which is its own parent, so pCurrentMenu does not
        // become NULL; the cursor then goes to the root's remembered line.
        pCurrentMenu->open = 0;
        pCurrentMenu = pCurrentMenu->pParent;
        menuCursor = pCurrentMenu->rememberedCursor;
        return;
    }
    if (pItem && pItem->pOption)
    {
        if (Input_Pressed(port, DEBUGOPTIONS_ID_DECREASE))
            DebugOptions_Change(pItem->pOption, -1);
        else if (Input_Pressed(port, DEBUGOPTIONS_ID_INCREASE))
            DebugOptions_Change(pItem->pOption, +1);
    }
}
