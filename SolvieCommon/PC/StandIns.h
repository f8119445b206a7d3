// Least stand-ins for the engine modules that are not built yet, so that start-up, the frame and shutdown run.
// Each block carries the real module's names and goes when that module lands. Every call is noted in one call
// log that tests read.
#pragma once

#include "PtrListDL.h"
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
class Material;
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
    Material* pFontMaterial; // the glyph texture's material; the stand-in makes none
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
