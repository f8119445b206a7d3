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

static void Font_NoteText(const char* text, float x, float y, int32 justify, uint32 colour, bool b3d)
{
    if (nmbrOfStandInTexts >= STANDIN_MAX_TEXTS)
        return;
    StandInText* pText = &standInTexts[nmbrOfStandInTexts++];
    std::snprintf(pText->text, sizeof(pText->text), "%s", text);
    pText->x = x;
    pText->y = y;
    pText->justify = justify;
    pText->colour = colour;
    pText->b3d = b3d;
}

void Font::DrawText(const char* text, float x, float y, float scaleX, float scaleY, int32 justify, uint32 colour)
{
    (void)scaleX;
    (void)scaleY;
    std::snprintf(lastText, sizeof(lastText), "%s", text);
    lastColour = colour;
    nmbrOfDraws++;
    Font_NoteText(text, x, y, justify, colour, false);
}

void Font::DrawText3d(const char* text, const Vector* pPos, float scaleX, float scaleY, int32 justify,
                      const Vector* pOffsets, int32 nmbrOfOffsets, int32 firstOffset, const uint32* pColours,
                      int32 nmbrOfColours, int32 firstColour)
{
    (void)scaleX;
    (void)scaleY;
    (void)pOffsets;
    (void)nmbrOfOffsets;
    (void)firstOffset;
    (void)pColours;
    (void)nmbrOfColours;
    (void)firstColour;
    Font_NoteText(text, pPos->x, pPos->y, justify, 0x80808080u, true);
}

float Font::GetHeight()
{
    return STANDIN_FONT_HEIGHT;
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

// ---- stand-in: Collision ----
void Collision_InitDebug()
{
    StandIn_Record("Collision_InitDebug");
}
void Collision_DeinitDebug()
{
    StandIn_Record("Collision_DeinitDebug");
}
void Collision_DrawDebugRays()
{
    StandIn_Record("Collision_DrawDebugRays");
}
// ---- end Collision ----

// ---- stand-in: Video ----
void Video_Init()
{
    StandIn_Record("Video_Init");
}
// ---- end Video ----

// ---- stand-in: ParticleSystemManager ----
void ParticleSystemManager::Init(int32 maxSystems, int32 maxParticles)
{
    (void)maxSystems;
    (void)maxParticles;
    StandIn_Record("ParticleSystemManager::Init");
}

void ParticleSystemManager::Update()
{
    StandIn_Record("ParticleSystemManager::Update");
}
void ParticleSystemManager::Deinit()
{
    StandIn_Record("ParticleSystemManager::Deinit");
}
// ---- end ParticleSystemManager ----
