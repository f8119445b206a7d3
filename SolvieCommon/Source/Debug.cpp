#include "Debug.h"

#include "Assert.h"
#include "PtrListDL.h"

Font* gpDebugFont = NULL;

static PtrListDL<DebugTarget> debugTargets;
static DebugTarget* pCurrentTarget = NULL;
static bool bDebugInitialised = false;

void Debug_Init()
{
    ASSERT(!bDebugInitialised, "Debug module re-initialised");
    if (bDebugInitialised)
        return;
    gpDebugFont = NULL;
    debugTargets.Init(DEBUG_MAX_TARGETS);
    pCurrentTarget = NULL;
    bDebugInitialised = true;
}

void Debug_Deinit()
{
    ASSERT(bDebugInitialised, "Debug module not initialised");
    if (!bDebugInitialised)
        return;
    debugTargets.Deinit();
    pCurrentTarget = NULL;
    bDebugInitialised = false;
}

void Debug_SetFont(Font* pFont)
{
    gpDebugFont = pFont;
}

DebugTarget* Debug_AddTarget(const Vector* pPosition)
{
    ASSERT(pPosition != NULL, "Debug_AddTarget: NULL position");
    ASSERT(bDebugInitialised, "Debug module not initialised");
    if (!bDebugInitialised || !pPosition)
        return NULL;
    DebugTarget* pTarget = debugTargets.Add();
    if (!pTarget)
        return NULL;
    pTarget->pPosition = pPosition;
    if (!pCurrentTarget)
        pCurrentTarget = pTarget;
    return pTarget;
}

// The slot of a used target in the pool's table, or NULL.
static DebugTarget** Debug_FindSlot(const DebugTarget* pTarget)
{
    if (!bDebugInitialised || !pTarget)
        return NULL;
    for (DebugTarget** pp = debugTargets.GetFirst(); *pp; pp++)
    {
        if (*pp == pTarget)
            return pp;
    }
    return NULL;
}

void Debug_RemoveTarget(DebugTarget* pTarget)
{
    if (pTarget == pCurrentTarget)
        Debug_NextTarget();
    if (pTarget == pCurrentTarget)
        pCurrentTarget = NULL; // it was the only one
    debugTargets.Remove(pTarget);
}

DebugTarget* Debug_GetCurrentTarget()
{
    return pCurrentTarget;
}

const Vector* Debug_GetCurrentTargetPosition()
{
    return pCurrentTarget ? pCurrentTarget->pPosition : NULL;
}

// The targets run in the order they were added: the pool hands out its slots downwards, so the list runs from
// the top slot down to the mark.
void Debug_NextTarget()
{
    DebugTarget** pp = Debug_FindSlot(pCurrentTarget);
    if (!pp)
        return;
    if (pp != debugTargets.GetFirst())
    {
        pCurrentTarget = pp[-1];
        return;
    }
    while (pp[1])
        pp++;
    pCurrentTarget = *pp;
}

void Debug_PrevTarget()
{
    DebugTarget** pp = Debug_FindSlot(pCurrentTarget);
    if (!pp)
        return;
    pCurrentTarget = pp[1] ? pp[1] : *debugTargets.GetFirst();
}
