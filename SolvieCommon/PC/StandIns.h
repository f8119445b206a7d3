// Least stand-ins for the engine modules that are not built yet, so that start-up, the frame and shutdown run.
// Each block carries the real module's names and goes when that module lands. Every call is noted in one call
// log that tests read.
#pragma once

#include "PtrListDL.h"
#include "Types.h"

// ---- stand-in: call log ----
#define STANDIN_MAX_CALLS 4096
void StandIn_Record(const char* name);
int32 StandIn_GetCallCount();
const char* StandIn_GetCall(int32 index);
void StandIn_ClearCalls();
// Each stand-in with state registers how to put it back to its start (from a static initialiser).
typedef void (*StandInResetFn)();
bool StandIn_AddReset(StandInResetFn reset);
// Every stand-in, engine and game, back to its starting state, and the log emptied.
void StandIn_ResetAll();
// ---- end call log ----

// ---- stand-in: Debug ----
class Font;
extern Font* gpDebugFont;
void Debug_Init();
void Debug_Deinit();
void Debug_SetFont(Font* pFont);
// ---- end Debug ----

// ---- stand-in: DebugOptions ----
#define DEBUGOPTION_MENU 0
#define DEBUGOPTION_NUMBER 1
#define DEBUGOPTION_TOGGLE 2
#define DEBUGOPTION_LIST 3
#define DEBUGMENU_MAX_ITEMS 32
struct DebugMenu;
struct DebugOption
{
    int32 type;
    const char* description;
    void (*callback)(void*);
    void* pData;
    int32 step;
    const char** strings;
    void* pData2;
    DebugMenu* pSubMenu;
};
struct DebugMenu
{
    const char* title;
    DebugMenu* pParent;
    int32 nmbrOfItems;
    DebugOption items[DEBUGMENU_MAX_ITEMS];
};
void DebugOptions_Init();
void DebugOptions_Deinit();
void DebugOptions_UpdateMenu();
void DebugOptions_DrawMenu();
DebugMenu* DebugOptions_GetEngineMenu();
DebugMenu* DebugOptions_CreateMenu(DebugMenu* pParent, const char* title);
void DebugOptions_Create(DebugMenu* pMenu, const char* description, void (*callback)(void*), int32* pData, int32 step,
                         void* pData2);
void DebugOptions_CreateToggle(DebugMenu* pMenu, const char* description, void (*callback)(void*), uint8* pData,
                               void* pData2);
DebugOption* DebugOptions_CreateList(DebugMenu* pMenu, const char* description, void (*callback)(void*), int32* pIndex,
                                     const char** strings, void* pData2);
// Gives an option of the menu back; one not in it is the fatal check "item not found".
void DebugOptions_Remove(DebugMenu* pMenu, DebugOption* pOption);
// The option of that description in the menu or its submenus, or NULL.
DebugOption* DebugOptions_Find(DebugMenu* pMenu, const char* description);
// The stand-in has one top menu: it serves as the root too.
DebugMenu* DebugOptions_GetRootMenu();
// The submenu of that title in the menu or below it, or NULL.
DebugMenu* DebugOptions_FindMenu(DebugMenu* pMenu, const char* pTitle);
// ---- end DebugOptions ----

// ---- stand-in: DebugInfo ----
void DebugInfo_Init();
void DebugInfo_Update();
void DebugInfo_Draw();
void DebugInfo_Deinit();
void System_DrawDebugInfo();
enum
{
    DEBUGINFO_LINES,
    DEBUGINFO_PARTICLES,
    DEBUGINFO_BOXES,
    DEBUGINFO_SPHERES,
    DEBUGINFO_LABELS,
    DEBUGINFO_LABELS3D,
    DEBUGINFO_NMBR_OF_POOLS
};
struct Vector;
// Boxes and spheres are recorded, not drawn. A NULL colour is white.
void DebugInfo_AddBox(const Vector* pVector1, const Vector* pVector2, int32 life, const Vector* pColour);
void DebugInfo_AddSphere(const Vector* pPos, float radius, int32 life, const Vector* pColour);
// The shapes of a kind added since the last reset.
int32 DebugInfo_GetCount(int32 pool);
// Test control: the last box (corner, opposite corner) or sphere (centre, radius) added, and its colour.
struct StandInDebugShape
{
    float a[3], b[3];
    float radius;
    float colour[4];
    int32 life;
};
const StandInDebugShape* StandIn_GetLastDebugShape(int32 pool);
// ---- end DebugInfo ----

// ---- stand-in: Camera ----
class Camera
{
  public:
    Camera();
    void Reposition(int32 mode, const float* pPosition, const float* pTarget);
    // False while the camera's modifier button is not held.
    bool Update(int32 port, const float* pTargetPosition);
    static void InitControls();

    int32 mode;
    float position[3];
    float target[3];
    int32 nmbrOfRepositions;
};
// Test control: whether Camera::Update reports the modifier button held (it starts not held).
void StandIn_SetCameraModifierHeld(bool bHeld);
// ---- end Camera ----

// ---- stand-in: Font ----
class Material;
void Font_Init();
void Font_Deinit();
class Font
{
  public:
    static Font* Create(const char* name, const char* charMap, float spacing, float aspectRatio, float spaceWidth);
    void Destroy();
    void DrawText(const char* text, float x, float y, float scaleX, float scaleY, int32 justify, uint32 colour);

    char name[32];
    Material* pFontMaterial; // the glyph texture's material; the stand-in makes none
    char lastText[64];
    uint32 lastColour;
    int32 nmbrOfDraws;
};
// Test control: every text drawn by any stand-in font since the last reset, in order (a full log stops).
#define STANDIN_MAX_TEXTS 256
struct StandInText
{
    char text[96];
    float x, y;
    int32 justify;
    uint32 colour;
};
int32 StandIn_GetTextCount();
const StandInText* StandIn_GetText(int32 index);
void StandIn_ClearTexts();
// ---- end Font ----

// ---- stand-in: Grass ----
void Grass_Init(const char* typesFile);
// There are no grass types yet: every name answers -1.
int32 Grass_FindType(const char* name);
// ---- end Grass ----
