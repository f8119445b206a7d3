// Short-lived debug shapes: lines, particles, boxes, spheres and text labels added with a life in update steps,
// aged once per update step and drawn once per frame over the game.
#pragma once

#include "Types.h"
#include "Vector.h"

#define DEBUGINFO_LABEL_SIZE 64

void DebugInfo_Init();
void DebugInfo_Deinit();
bool DebugInfo_IsInitialised();

// Each adds a shape that lives for `life` more update steps (it is drawn in the frame it was added in); a full
// pool ignores the call. A NULL colour is white.
void DebugInfo_AddBox(const Vector* pVector1, const Vector* pVector2, int32 life, const Vector* pColour);
void DebugInfo_AddSphere(const Vector* pPos, float radius, int32 life, const Vector* pColour);
void DebugInfo_AddLine(const Vector* pStart, const Vector* pEnd, int32 life, const Vector* pStartColour,
                       const Vector* pEndColour);
void DebugInfo_AddParticle(const Vector* pPos, float size, int32 life, const Vector* pColour);
// A label at a point of the 2D screen, and one at a point of the world.
void DebugInfo_AddLabel(const char* pText, float x, float y, int32 life);
void DebugInfo_AddLabel3d(const char* pText, const Vector* pPos, float size, int32 life);

// While held, nothing ages.
void DebugInfo_Hold(bool bHold);

// Once per update step: every shape loses one step of life and goes when none is left.
void DebugInfo_Update();
// Once per frame, after the game's draw.
void DebugInfo_Draw();

// How many shapes of each kind are alive (lines, particles, boxes, spheres, labels, 3D labels), for tests.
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
int32 DebugInfo_GetCount(int32 pool);
