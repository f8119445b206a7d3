// Debug support: the font every debug text is drawn in, and the list of debug targets (points in the world the
// debug camera may follow) with a cursor that the debug step keys move through.
#pragma once

#include "Types.h"
#include "Vector.h"

class Font;

// The font of the debug menu, the debug overlay and the frame-rate text; NULL until start-up sets it.
extern Font* gpDebugFont;

#define DEBUG_MAX_TARGETS 100

// A debug target: its first word points to the position it follows (x, y, z).
struct DebugTarget
{
    const Vector* pPosition;
};

void Debug_Init();
void Debug_Deinit();
void Debug_SetFont(Font* pFont);

// Adds a target following the position; the first target added becomes the current one.
DebugTarget* Debug_AddTarget(const Vector* pPosition);
void Debug_RemoveTarget(DebugTarget* pTarget);
// The current target, or NULL when there is none.
DebugTarget* Debug_GetCurrentTarget();
// The current target's position, or NULL when there is none.
const Vector* Debug_GetCurrentTargetPosition();
// Steps the cursor to the next target (the first after the last) or the previous one (the last before the
// first); with no target each does nothing.
void Debug_NextTarget();
void Debug_PrevTarget();
