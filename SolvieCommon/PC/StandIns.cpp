#include "StandIns.h"

#include "Assert.h"
#include "FileSys.h"
#include "Heap.h"
#include "Matrix.h"
#include "Str.h"
#include "Vector.h"

#include <cstdio>
#include <cstring>
#include <new>

// ---- stand-in: call log ----
// Fixed size: the frame must not allocate; a full log stops recording.
static const char* standInCalls[STANDIN_MAX_CALLS];
static int32 nmbrOfStandInCalls = 0;

void StandIn_Record(const char* name)
{
    if (nmbrOfStandInCalls < STANDIN_MAX_CALLS)
        standInCalls[nmbrOfStandInCalls++] = name;
}

int32 StandIn_GetCallCount()
{
    return nmbrOfStandInCalls;
}

const char* StandIn_GetCall(int32 index)
{
    return (index >= 0 && index < nmbrOfStandInCalls) ? standInCalls[index] : NULL;
}

void StandIn_ClearCalls()
{
    nmbrOfStandInCalls = 0;
}

// Constant-initialised, so registrations from other files' static initialisers find it ready.
#define STANDIN_MAX_RESETS 32
static StandInResetFn standInResets[STANDIN_MAX_RESETS];
static int32 nmbrOfStandInResets = 0;

bool StandIn_AddReset(StandInResetFn reset)
{
    if (nmbrOfStandInResets < STANDIN_MAX_RESETS)
        standInResets[nmbrOfStandInResets++] = reset;
    return true;
}

void StandIn_ResetAll()
{
    StandIn_ClearCalls();
    for (int32 i = 0; i < nmbrOfStandInResets; i++)
        standInResets[i]();
}
// ---- end call log ----

// ---- stand-in: Debug ----
Font* gpDebugFont = NULL;
static bool bDebugInit = false;

void Debug_Init()
{
    StandIn_Record("Debug_Init");
    ASSERT(!bDebugInit, "Debug_Init called twice");
    bDebugInit = true;
}

void Debug_Deinit()
{
    StandIn_Record("Debug_Deinit");
    bDebugInit = false;
}

void Debug_SetFont(Font* pFont)
{
    StandIn_Record("Debug_SetFont");
    gpDebugFont = pFont;
}
static void Debug_StandInReset()
{
    bDebugInit = false;
    gpDebugFont = NULL;
}
static const bool Debug_StandInResetAdded = StandIn_AddReset(Debug_StandInReset);
// ---- end Debug ----

// ---- stand-in: DebugOptions ----
#define DEBUGOPTIONS_MAX_MENUS 16
static DebugMenu debugMenus[DEBUGOPTIONS_MAX_MENUS];
static int32 nmbrOfDebugMenus = 0;

void DebugOptions_Init()
{
    StandIn_Record("DebugOptions_Init");
    nmbrOfDebugMenus = 1;
    std::memset(&debugMenus[0], 0, sizeof(DebugMenu));
    debugMenus[0].title = "Engine";
}

void DebugOptions_Deinit()
{
    StandIn_Record("DebugOptions_Deinit");
    nmbrOfDebugMenus = 0;
}

void DebugOptions_UpdateMenu()
{
    StandIn_Record("DebugOptions_UpdateMenu");
}
void DebugOptions_DrawMenu()
{
    StandIn_Record("DebugOptions_DrawMenu");
}

DebugMenu* DebugOptions_GetEngineMenu()
{
    return nmbrOfDebugMenus ? &debugMenus[0] : NULL;
}

// An option made while the menu is not started (a module's test on its own) is kept nowhere.
static DebugOption* DebugOptions_Add(DebugMenu* pMenu, int32 type, const char* description,
                                     void (*callback)(void*) = NULL, void* pData = NULL, void* pData2 = NULL)
{
    static DebugOption unlisted;
    if (!pMenu)
        pMenu = DebugOptions_GetEngineMenu();
    DebugOption* pOption = &unlisted;
    if (pMenu)
    {
        ASSERT(pMenu->nmbrOfItems < DEBUGMENU_MAX_ITEMS, "debug menu full");
        pOption = &pMenu->items[pMenu->nmbrOfItems++];
    }
    std::memset(pOption, 0, sizeof(DebugOption));
    pOption->type = type;
    pOption->description = description;
    pOption->callback = callback;
    pOption->pData = pData;
    pOption->pData2 = pData2;
    return pOption;
}

DebugMenu* DebugOptions_CreateMenu(DebugMenu* pParent, const char* title)
{
    StandIn_Record("DebugOptions_CreateMenu");
    ASSERT(nmbrOfDebugMenus > 0 && nmbrOfDebugMenus < DEBUGOPTIONS_MAX_MENUS, "too many debug menus");
    if (nmbrOfDebugMenus <= 0 || nmbrOfDebugMenus >= DEBUGOPTIONS_MAX_MENUS)
        return NULL; // the check returned: its options go to the engine menu
    DebugMenu* pMenu = &debugMenus[nmbrOfDebugMenus++];
    std::memset(pMenu, 0, sizeof(DebugMenu));
    pMenu->title = title;
    pMenu->pParent = pParent ? pParent : DebugOptions_GetEngineMenu();
    DebugOptions_Add(pMenu->pParent, DEBUGOPTION_MENU, title)->pSubMenu = pMenu;
    return pMenu;
}

void DebugOptions_Create(DebugMenu* pMenu, const char* description, void (*callback)(void*), int32* pData, int32 step,
                         void* pData2)
{
    StandIn_Record("DebugOptions_Create");
    DebugOptions_Add(pMenu, DEBUGOPTION_NUMBER, description, callback, pData, pData2)->step = step;
}

void DebugOptions_CreateToggle(DebugMenu* pMenu, const char* description, void (*callback)(void*), uint8* pData,
                               void* pData2)
{
    StandIn_Record("DebugOptions_CreateToggle");
    DebugOptions_Add(pMenu, DEBUGOPTION_TOGGLE, description, callback, pData, pData2);
}

DebugOption* DebugOptions_CreateList(DebugMenu* pMenu, const char* description, void (*callback)(void*), int32* pIndex,
                                     const char** strings, void* pData2)
{
    StandIn_Record("DebugOptions_CreateList");
    DebugOption* pOption = DebugOptions_Add(pMenu, DEBUGOPTION_LIST, description, callback, pIndex, pData2);
    pOption->strings = strings;
    return pOption;
}

void DebugOptions_Remove(DebugMenu* pMenu, DebugOption* pOption)
{
    StandIn_Record("DebugOptions_Remove");
    if (!pMenu)
        pMenu = DebugOptions_GetEngineMenu();
    // Options made while the menu was not started were kept nowhere.
    if (!pMenu)
        return;
    for (int32 i = 0; i < pMenu->nmbrOfItems; i++)
    {
        if (&pMenu->items[i] != pOption)
            continue;
        std::memmove(&pMenu->items[i], &pMenu->items[i + 1],
                     (size_t)(pMenu->nmbrOfItems - i - 1) * sizeof(DebugOption));
        pMenu->nmbrOfItems--;
        return;
    }
    ASSERT(false, "item not found");
}

DebugOption* DebugOptions_Find(DebugMenu* pMenu, const char* description)
{
    if (!pMenu)
        return NULL;
    for (int32 i = 0; i < pMenu->nmbrOfItems; i++)
    {
        DebugOption* pOption = &pMenu->items[i];
        if (pOption->description && std::strcmp(pOption->description, description) == 0)
            return pOption;
        if (pOption->pSubMenu)
        {
            DebugOption* pFound = DebugOptions_Find(pOption->pSubMenu, description);
            if (pFound)
                return pFound;
        }
    }
    return NULL;
}
DebugMenu* DebugOptions_GetRootMenu()
{
    return DebugOptions_GetEngineMenu();
}

DebugMenu* DebugOptions_FindMenu(DebugMenu* pMenu, const char* pTitle)
{
    if (!pMenu)
        return NULL;
    for (int32 i = 0; i < pMenu->nmbrOfItems; i++)
    {
        DebugMenu* pSubMenu = pMenu->items[i].pSubMenu;
        if (!pSubMenu)
            continue;
        if (std::strcmp(pSubMenu->title, pTitle) == 0)
            return pSubMenu;
        if (DebugMenu* pFound = DebugOptions_FindMenu(pSubMenu, pTitle))
            return pFound;
    }
    return NULL;
}

static void DebugOptions_StandInReset()
{
    nmbrOfDebugMenus = 0;
}
static const bool DebugOptions_StandInResetAdded = StandIn_AddReset(DebugOptions_StandInReset);
// ---- end DebugOptions ----

// ---- stand-in: DebugInfo ----
void DebugInfo_Init()
{
    StandIn_Record("DebugInfo_Init");
}
void DebugInfo_Update()
{
    StandIn_Record("DebugInfo_Update");
}
void DebugInfo_Draw()
{
    StandIn_Record("DebugInfo_Draw");
}
void DebugInfo_Deinit()
{
    StandIn_Record("DebugInfo_Deinit");
}
void System_DrawDebugInfo()
{
    StandIn_Record("System_DrawDebugInfo");
}

static int32 debugShapeCounts[DEBUGINFO_NMBR_OF_POOLS];
static StandInDebugShape lastDebugShapes[DEBUGINFO_NMBR_OF_POOLS];

static void DebugInfo_RecordShape(int32 pool, const Vector* pA, const Vector* pB, float radius, int32 life,
                                  const Vector* pColour)
{
    StandInDebugShape& shape = lastDebugShapes[pool];
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    shape.a[0] = pA->x;
    shape.a[1] = pA->y;
    shape.a[2] = pA->z;
    for (int32 k = 0; k < 3; k++)
        shape.b[k] = pB ? (&pB->x)[k] : 0.0f;
    shape.radius = radius;
    for (int32 k = 0; k < 4; k++)
        shape.colour[k] = pColour ? (&pColour->x)[k] : white[k];
    shape.life = life;
    debugShapeCounts[pool]++;
}

void DebugInfo_AddBox(const Vector* pVector1, const Vector* pVector2, int32 life, const Vector* pColour)
{
    StandIn_Record("DebugInfo_AddBox");
    ASSERT(pVector1 && pVector2, "NULL pointer passed");
    if (pVector1 && pVector2)
        DebugInfo_RecordShape(DEBUGINFO_BOXES, pVector1, pVector2, 0.0f, life, pColour);
}

void DebugInfo_AddSphere(const Vector* pPos, float radius, int32 life, const Vector* pColour)
{
    StandIn_Record("DebugInfo_AddSphere");
    ASSERT(pPos, "NULL pointer passed");
    if (pPos)
        DebugInfo_RecordShape(DEBUGINFO_SPHERES, pPos, NULL, radius, life, pColour);
}

int32 DebugInfo_GetCount(int32 pool)
{
    return pool >= 0 && pool < DEBUGINFO_NMBR_OF_POOLS ? debugShapeCounts[pool] : 0;
}

const StandInDebugShape* StandIn_GetLastDebugShape(int32 pool)
{
    return pool >= 0 && pool < DEBUGINFO_NMBR_OF_POOLS && debugShapeCounts[pool] > 0 ? &lastDebugShapes[pool] : NULL;
}

static void DebugInfo_StandInReset()
{
    std::memset(debugShapeCounts, 0, sizeof(debugShapeCounts));
}
static const bool DebugInfo_StandInResetAdded = StandIn_AddReset(DebugInfo_StandInReset);
// ---- end DebugInfo ----

// ---- stand-in: Camera ----
Camera::Camera() : mode(0), position{0, 0, 0}, target{0, 0, 0}, nmbrOfRepositions(0)
{
    StandIn_Record("Camera::Camera");
}

void Camera::Reposition(int32 newMode, const float* pPosition, const float* pTarget)
{
    StandIn_Record("Camera::Reposition");
    mode = newMode;
    std::memcpy(position, pPosition, sizeof(position));
    std::memcpy(target, pTarget, sizeof(target));
    nmbrOfRepositions++;
}

static bool bCameraModifierHeld = false;

void StandIn_SetCameraModifierHeld(bool bHeld)
{
    bCameraModifierHeld = bHeld;
}

bool Camera::Update(int32 port, const float* pTargetPosition)
{
    (void)port;
    (void)pTargetPosition;
    StandIn_Record("Camera::Update");
    return bCameraModifierHeld;
}

static void Camera_StandInReset()
{
    bCameraModifierHeld = false;
}
static const bool Camera_StandInResetAdded = StandIn_AddReset(Camera_StandInReset);

void Camera::InitControls()
{
    StandIn_Record("Camera::InitControls");
}
// ---- end Camera ----

// ---- stand-in: Font ----
#define FONT_MAX_FONTS 4
static Font fonts[FONT_MAX_FONTS];
static bool fontUsed[FONT_MAX_FONTS];

void Font_Init()
{
    StandIn_Record("Font_Init");
}
void Font_Deinit()
{
    StandIn_Record("Font_Deinit");
}

Font* Font::Create(const char* name, const char* charMap, float spacing, float aspectRatio, float spaceWidth)
{
    (void)charMap;
    (void)spacing;
    (void)aspectRatio;
    (void)spaceWidth;
    StandIn_Record("Font::Create");
    for (int32 i = 0; i < FONT_MAX_FONTS; i++)
    {
        if (fontUsed[i])
            continue;
        fontUsed[i] = true;
        Font* pFont = &fonts[i];
        std::memset(pFont, 0, sizeof(Font));
        std::snprintf(pFont->name, sizeof(pFont->name), "%s", name);
        return pFont;
    }
    ASSERT(false, "Font::Create: too many fonts");
    return NULL;
}

void Font::Destroy()
{
    StandIn_Record("Font::Destroy");
    fontUsed[this - fonts] = false;
}

static StandInText standInTexts[STANDIN_MAX_TEXTS];
static int32 nmbrOfStandInTexts = 0;

void Font::DrawText(const char* text, float x, float y, float scaleX, float scaleY, int32 justify, uint32 colour)
{
    (void)scaleX;
    (void)scaleY;
    std::snprintf(lastText, sizeof(lastText), "%s", text);
    lastColour = colour;
    nmbrOfDraws++;
    if (nmbrOfStandInTexts >= STANDIN_MAX_TEXTS)
        return;
    StandInText* pText = &standInTexts[nmbrOfStandInTexts++];
    std::snprintf(pText->text, sizeof(pText->text), "%s", text);
    pText->x = x;
    pText->y = y;
    pText->justify = justify;
    pText->colour = colour;
}

int32 StandIn_GetTextCount()
{
    return nmbrOfStandInTexts;
}

const StandInText* StandIn_GetText(int32 index)
{
    return index >= 0 && index < nmbrOfStandInTexts ? &standInTexts[index] : NULL;
}

void StandIn_ClearTexts()
{
    nmbrOfStandInTexts = 0;
}

static void Font_StandInReset()
{
    std::memset(fontUsed, 0, sizeof(fontUsed));
    nmbrOfStandInTexts = 0;
}
static const bool Font_StandInResetAdded = StandIn_AddReset(Font_StandInReset);
// ---- end Font ----

// ---- stand-in: Grass ----
void Grass_Init(const char* typesFile)
{
    (void)typesFile;
    StandIn_Record("Grass_Init");
}

int32 Grass_FindType(const char* name)
{
    (void)name;
    StandIn_Record("Grass_FindType");
    return -1;
}
// ---- end Grass ----
