// Least stand-ins for the engine modules that are not built yet, so that start-up, the frame and shutdown run.
// Each block carries the real module's names and goes when that module lands. Every call is noted in one call
// log that tests read.
#pragma once

#include "Matrix.h"
#include "Types.h"
#include "Vector.h"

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

// ---- stand-in: Font ----
void Font_Init();
void Font_Deinit();
class Font
{
  public:
    static Font* Create(const char* name, const char* charMap, float spacing, float aspectRatio, float spaceWidth);
    void Destroy();
    void DrawText(const char* text, float x, float y, float scaleX, float scaleY, int32 justify, uint32 colour);
    void DrawText3d(const char* text, const Vector* pPos, float scaleX, float scaleY, int32 justify,
                    const Vector* pOffsets, int32 nmbrOfOffsets, int32 firstOffset, const uint32* pColours,
                    int32 nmbrOfColours, int32 firstColour);
    float GetHeight();

    char name[32];
    char lastText[64];
    uint32 lastColour;
    int32 nmbrOfDraws;
};
// Test control: every text drawn by any stand-in font since the last reset, in order (a full log stops).
#define STANDIN_MAX_TEXTS 256
#define STANDIN_FONT_HEIGHT 16.0f
struct StandInText
{
    char text[64];
    float x, y;
    int32 justify;
    uint32 colour;
    bool b3d;
};
int32 StandIn_GetTextCount();
const StandInText* StandIn_GetText(int32 index);
void StandIn_ClearTexts();
// ---- end Font ----

// ---- stand-in: DirectLight ----
void DirectLight_Init();
void DirectLight_Deinit();
// ---- end DirectLight ----

// ---- stand-in: View ----
class View
{
  public:
    void Use();
    void SetViewport(int32 x0, int32 y0, int32 x1, int32 y1);
    void SetWorldMatrix(const Matrix* pMatrix);

    int32 viewport[4];
    Matrix camera; // rows right, up, forward, position
};
void View_Init();
void View_Deinit();
View* View_GetDefault();
View* View_GetCurrent();
// ---- end View ----

// ---- stand-in: Input ----
void Input_Init();
void Input_Update();
float Input_GetValue(int32 port, int32 id);
bool Input_Pressed(int32 port, int32 id);
// 0 when the port's device is present, 2 when absent.
int32 Input_GetPortStatus(int32 port);
void Input_SetKeyboardPad(bool bOn);
bool Input_GetKeyboardPad();
// Test control: what a button reads until the next Input_Update (pressed) or until changed (value).
void StandIn_SetInput(int32 port, int32 id, float value, bool bPressed);
// Test control: whether the joystick answers on ports 0 and 8 (it starts absent; keyboard and mouse present).
void StandIn_SetJoystickConnected(bool bConnected);
// ---- end Input ----

// ---- stand-in: Texture ----
void Texture_Init();
void Texture_Deinit();
// ---- end Texture ----

// ---- stand-in: Material ----
void Material_InitModule();
void Material_DeinitModule();
void Material_Update();
void Material_ResetCurrent(int32 id);
class Material
{
  public:
    static Material* Create(const char* pName);
    void Destroy();
    void Use(int32 stage);

    char name[32];
    int32 referenceCount;
};
// Test control: the materials alive (created and not yet destroyed).
int32 StandIn_GetMaterialCount();
// ---- end Material ----

// ---- stand-in: Blitter ----
// Each Draw notes "<class>::Draw" in the call log.
class BlitterBox
{
  public:
    Vector min;
    Vector size;
    Vector colour;
    Vector colour2;
    void Draw(int32 count);
};
class BlitterSphere
{
  public:
    float x, y, z;
    float radius;
    Vector colour;
    void Draw(int32 count);
};
class Blitter_Line3D
{
  public:
    Vector start;
    Vector end;
    Vector startColour;
    Vector endColour;
    void Draw(int32 count);
};
class Blitter_Particle
{
  public:
    Vector position;
    Vector colour;
    float size;
    float rotation;
    void Draw(int32 count);
};
// Test control: the first record of the last box and sphere drawn.
const BlitterBox* StandIn_GetLastBox();
const BlitterSphere* StandIn_GetLastSphere();
// ---- end Blitter ----

// ---- stand-in: Model ----
void Model_InitModule();
void Model_DeinitModule();
void Model_FlushDestroyed();
// ---- end Model ----

// ---- stand-in: Animation ----
void Animation_Init();
void Animation_Deinit();
// ---- end Animation ----

// ---- stand-in: VNAnimScript ----
void VNAnimScript_InitModule();
void VNAnimScript_DeinitModule();
// ---- end VNAnimScript ----

// ---- stand-in: Collision ----
void Collision_InitDebug();
void Collision_DeinitDebug();
void Collision_DrawDebugRays();
// ---- end Collision ----

// ---- stand-in: Sound ----
void Sound_Init();
void Sound_Deinit();
void Sound_Update();
void Sound_PauseAll();
void Sound_ResumeAll();
bool StandIn_IsSoundPaused();
// ---- end Sound ----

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
