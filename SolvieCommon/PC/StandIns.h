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
void DebugOptions_CreateList(DebugMenu* pMenu, const char* description, void (*callback)(void*), int32* pIndex,
                             const char** strings, void* pData2);
// The option of that description in the menu or its submenus, or NULL.
DebugOption* DebugOptions_Find(DebugMenu* pMenu, const char* description);
// ---- end DebugOptions ----

// ---- stand-in: DebugInfo ----
void DebugInfo_Init();
void DebugInfo_Update();
void DebugInfo_Draw();
void DebugInfo_Deinit();
void System_DrawDebugInfo();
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
void Font_Init();
void Font_Deinit();
class Font
{
  public:
    static Font* Create(const char* name, const char* charMap, float spacing, float aspectRatio, float spaceWidth);
    void Destroy();
    void DrawText(const char* text, float x, float y, float scaleX, float scaleY, int32 justify, uint32 colour);

    char name[32];
    char lastText[64];
    uint32 lastColour;
    int32 nmbrOfDraws;
};
// ---- end Font ----

// ---- stand-in: DirectLight ----
void DirectLight_Init();
void DirectLight_Deinit();
// ---- end DirectLight ----

// ---- stand-in: LightList ----
struct Vector;
class LightList;
// What LightList::AddLight takes.
struct PointLightParams
{
    float r, g, b, a;
    float range;
    uint8 enabled;
};
class PointLight
{
  public:
    float x, y, z;
    float invRangeSquared;
    float r, g, b;
    float invRange;
    float range;
    float rangeSquared;
    uint8 enabled;
    LightList* pOwner;
};
// A pool of point lights that a caller fills and bakes into a model's vertex colours; the lights in use are the
// pool's used records.
class LightList
{
  public:
    PtrListDL<PointLight> lights;
    uint32 settings[8];

    static LightList* Create(int32 maxLights, const void* pSettings);
    static void Destroy(LightList* pList);
    static PointLight* AddLight(LightList* pList, const Vector* pPosition, const PointLightParams* pLightParams);
};
// ---- end LightList ----

// ---- stand-in: View ----
class View
{
  public:
    void Use();
    void SetViewport(int32 x0, int32 y0, int32 x1, int32 y1);

    int32 viewport[4];
};
void View_Init();
void View_Deinit();
View* View_GetDefault();
View* View_GetCurrent();
// ---- end View ----

// ---- stand-in: Texture ----
void Texture_Init();
void Texture_Deinit();
// ---- end Texture ----

// ---- stand-in: Material ----
void Material_InitModule();
void Material_DeinitModule();
void Material_Update();
void Material_ResetCurrent(int32 id);
#define MATERIAL_FLAG_NO_COLLIDE 0x40
// Shared by name (the first 31 characters, without regard to case) and counted; every material takes the
// defaults of a missing "global.mad" section. Tests set the fields they need after Create.
class Material
{
  public:
    static Material* Find(const char* pName);
    static Material* Create(const char* pName);
    void Destroy();

    char name[32];
    int32 id;
    int32 type;
    int32 blend;
    uint32 flags;
    int32 referenceCount;
    Material* pOverlay;
};
// ---- end Material ----

// ---- stand-in: Grass ----
void Grass_Init(const char* typesFile);
// ---- end Grass ----

// ---- stand-in: Collision ----
void Collision_InitDebug();
void Collision_DeinitDebug();
void Collision_DrawDebugRays();
// ---- end Collision ----

// ---- stand-in: Video ----
void Video_Init();
// ---- end Video ----

// ---- stand-in: ParticleSystemManager ----
class ParticleSystemManager
{
  public:
    static void Init(int32 maxSystems, int32 maxParticles);
    static void Update();
    static void Deinit();
};
// ---- end ParticleSystemManager ----
