/*
 * Keeps short-lived debug shapes and texts in six pools of fixed size and draws them until their
 * life runs out. The DebugInfo_Add functions copy their arguments into a record got through
 * DebugInfo_Take, DebugInfo_Update lowers the lives and frees spent records, and DebugInfo_Draw
 * shows what is left without changing it. The pools exist only between DebugInfo_Init and
 * DebugInfo_Deinit; outside that span adds, updates and draws do nothing. Labels also need
 * gpDebugFont to be set.
 */
#include "DebugInfo.h"

#include "Assert.h"
#include "Blitter.h"
#include "Debug.h"
#include "Font.h"
#include "Material.h"
#include "PtrListDL.h"
#include "System.h"
#include "View.h"

#include <cstdio>

#define DEBUGINFO_LABEL_COLOUR 0x80606060u
#define DEBUGINFO_LABEL_JUSTIFY 4   // left edge, centred on y
#define DEBUGINFO_LABEL3D_JUSTIFY 5 // centred on the point

struct DebugLine
{
    Blitter_Line3D line;
    // Updates left, counting the one that gives the record back. DebugInfo_Take sets it and
    // DebugInfo_Age lowers it, in the other record types too.
    int32 life;
};
struct DebugParticle
{
    Blitter_Particle particle;
    int32 life;
};
struct DebugBox
{
    BlitterBox box;
    int32 life;
};
struct DebugSphere
{
    BlitterSphere sphere;
    int32 life;
};
struct DebugLabel
{
    // A copy, so the caller's string need not outlive the call.
    char text[DEBUGINFO_LABEL_SIZE];
    float x, y;
    int32 life;
};
struct DebugLabel3d
{
    char text[DEBUGINFO_LABEL_SIZE];
    // Copied when added: the label stays there even if the caller's vector moves later.
    Vector position;
    float size;
    int32 life;
};

static PtrListDL<DebugLine> debugLines;
static PtrListDL<DebugParticle> debugParticles;
static PtrListDL<DebugBox> debugBoxes;
static PtrListDL<DebugSphere> debugSpheres;
static PtrListDL<DebugLabel> debugLabels;
static PtrListDL<DebugLabel3d> debugLabels3d;
// May be NULL, in which case DebugInfo_Draw leaves the particles out.
static Material* pDebugParticleMaterial = NULL;
static bool gbDebugInfoInit = false;
// Stops the ageing only. Shapes can still be added and drawn, so a long hold can fill the pools.
static bool bDebugInfoHold = false;

static const Vector debugInfoWhite = {1.0f, 1.0f, 1.0f, 1.0f};

void DebugInfo_Init()
{
    ASSERT(!gbDebugInfoInit, "DebugInfo_Init(): Already initialised!");
    if (gbDebugInfoInit)
        return;
    pDebugParticleMaterial = Material::Create("DebugParticle");
    // Indexed by the same DEBUGINFO_ constants that DebugInfo_GetCount takes. The sizes are read
    // only here, so a later change has no effect until the next init.
    const int32* pSizes = gVNDefaults.debugInfoSizes;
    debugLines.Init(pSizes[DEBUGINFO_LINES]);
    debugParticles.Init(pSizes[DEBUGINFO_PARTICLES]);
    debugBoxes.Init(pSizes[DEBUGINFO_BOXES]);
    debugSpheres.Init(pSizes[DEBUGINFO_SPHERES]);
    debugLabels.Init(pSizes[DEBUGINFO_LABELS]);
    debugLabels3d.Init(pSizes[DEBUGINFO_LABELS3D]);
    bDebugInfoHold = false;
    gbDebugInfoInit = true;
}

// Unlike a second DebugInfo_Init, a call while the module is down is accepted without an assert.
void DebugInfo_Deinit()
{
    if (!gbDebugInfoInit)
        return;
    gbDebugInfoInit = false;
    if (pDebugParticleMaterial)
        pDebugParticleMaterial->Destroy();
    pDebugParticleMaterial = NULL;
    debugLines.Deinit();
    debugParticles.Deinit();
    debugBoxes.Deinit();
    debugSpheres.Deinit();
    debugLabels.Deinit();
    debugLabels3d.Deinit();
}

bool DebugInfo_IsInitialised()
{
    return gbDebugInfoInit;
}

void DebugInfo_Hold(bool bHold)
{
    bDebugInfoHold = bHold;
}

// A free record of the pool, or NULL when the module is down or the pool is full.
template <typename T> static T* DebugInfo_Take(PtrListDL<T>& pool, int32 life)
{
    // A full pool drops the new shape and keeps the old ones; callers get NULL and return
    // silently.
    if (!gbDebugInfoInit || pool.IsFull())
        return NULL;
    T* pRecord = pool.Add();
    // The extra step lets a record outlast as many updates as its life says. Life 2 is stored as
    // 3, becomes 2, then 1, and is freed by the third update; life 0 is freed by the first, so it
    // shows only if drawn before that.
    pRecord->life = life + 1;
    return pRecord;
}

// Longer text is cut to fit with its terminator, and NULL gives an empty label. Going through "%s"
// keeps percent signs in the text from being read as formats.
static void DebugInfo_CopyText(char* pDest, const char* pText)
{
    std::snprintf(pDest, DEBUGINFO_LABEL_SIZE, "%s", pText ? pText : "");
}

void DebugInfo_AddBox(const Vector* pVector1, const Vector* pVector2, int32 life, const Vector* pColour)
{
    ASSERT(pVector1 && pVector2, "NULL pointer passed");
    if (!pVector1 || !pVector2)
        return;
    DebugBox* pBox = DebugInfo_Take(debugBoxes, life);
    if (!pBox)
        return;
    const Vector* pC = pColour ? pColour : &debugInfoWhite;
    pBox->box.min = Vector{pVector1->x, pVector1->y, pVector1->z, 1.0f};
    // The box is kept as corner and extent: corners (1, 0, 2) and (4, 5, 6) give size (3, 5, 4).
    // The corners are not sorted, so a second corner below the first gives a negative size.
    pBox->box.size = Vector{pVector2->x - pVector1->x, pVector2->y - pVector1->y, pVector2->z - pVector1->z, 0.0f};
    pBox->box.colour = *pC;
    pBox->box.colour2 = *pC;
}

void DebugInfo_AddSphere(const Vector* pPos, float radius, int32 life, const Vector* pColour)
{
    ASSERT(pPos, "NULL pointer passed");
    if (!pPos)
        return;
    DebugSphere* pSphere = DebugInfo_Take(debugSpheres, life);
    if (!pSphere)
        return;
    pSphere->sphere.x = pPos->x;
    pSphere->sphere.y = pPos->y;
    pSphere->sphere.z = pPos->z;
    pSphere->sphere.radius = radius;
    pSphere->sphere.colour = pColour ? *pColour : debugInfoWhite;
}

void DebugInfo_AddLine(const Vector* pStart, const Vector* pEnd, int32 life, const Vector* pStartColour,
                       const Vector* pEndColour)
{
    ASSERT(pStart && pEnd, "NULL pointer passed");
    if (!pStart || !pEnd)
        return;
    DebugLine* pLine = DebugInfo_Take(debugLines, life);
    if (!pLine)
        return;
    pLine->line.start = *pStart;
    pLine->line.end = *pEnd;
    pLine->line.startColour = pStartColour ? *pStartColour : debugInfoWhite;
    // Falls back to the start colour, not to white, so one colour paints the whole line. The start
    // colour must therefore be stored first.
    pLine->line.endColour = pEndColour ? *pEndColour : pLine->line.startColour;
}

void DebugInfo_AddParticle(const Vector* pPos, float size, int32 life, const Vector* pColour)
{
    ASSERT(pPos, "NULL pointer passed");
    if (!pPos)
        return;
    DebugParticle* pParticle = DebugInfo_Take(debugParticles, life);
    if (!pParticle)
        return;
    pParticle->particle.position = *pPos;
    pParticle->particle.colour = pColour ? *pColour : debugInfoWhite;
    pParticle->particle.size = size;
    pParticle->particle.rotation = 0.0f;
}

// NULL text is not refused: it still takes a record, with an empty string.
void DebugInfo_AddLabel(const char* pText, float x, float y, int32 life)
{
    DebugLabel* pLabel = DebugInfo_Take(debugLabels, life);
    if (!pLabel)
        return;
    DebugInfo_CopyText(pLabel->text, pText);
    pLabel->x = x;
    pLabel->y = y;
}

void DebugInfo_AddLabel3d(const char* pText, const Vector* pPos, float size, int32 life)
{
    ASSERT(pPos, "NULL pointer passed");
    if (!pPos)
        return;
    DebugLabel3d* pLabel = DebugInfo_Take(debugLabels3d, life);
    if (!pLabel)
        return;
    DebugInfo_CopyText(pLabel->text, pText);
    pLabel->position = *pPos;
    pLabel->size = size;
}

// Takes a step of life from every record of the pool and gives back those with none left.
template <typename T> static void DebugInfo_Age(PtrListDL<T>& pool)
{
    for (T** pp = pool.GetFirst(); *pp; pp++)
    {
        // The record swapped into this slot came from the mark and was aged already.
        if (--(*pp)->life < 1)
            pool.RemoveAt(pp);
    }
}

// Each call is one step of life, whatever time has passed, so lives count calls and not seconds.
void DebugInfo_Update()
{
    if (!gbDebugInfoInit || bDebugInfoHold)
        return;
    DebugInfo_Age(debugLines);
    DebugInfo_Age(debugParticles);
    DebugInfo_Age(debugBoxes);
    DebugInfo_Age(debugSpheres);
    DebugInfo_Age(debugLabels);
    DebugInfo_Age(debugLabels3d);
}

int32 DebugInfo_GetCount(int32 pool)
{
    if (!gbDebugInfoInit)
        return 0;
    switch (pool)
    {
    case DEBUGINFO_LINES:
        return debugLines.GetNmbrOfUsed();
    case DEBUGINFO_PARTICLES:
        return debugParticles.GetNmbrOfUsed();
    case DEBUGINFO_BOXES:
        return debugBoxes.GetNmbrOfUsed();
    case DEBUGINFO_SPHERES:
        return debugSpheres.GetNmbrOfUsed();
    case DEBUGINFO_LABELS:
        return debugLabels.GetNmbrOfUsed();
    case DEBUGINFO_LABELS3D:
        return debugLabels3d.GetNmbrOfUsed();
    }
    // An index that names no pool counts as empty.
    return 0;
}

void DebugInfo_Draw()
{
    if (!gbDebugInfoInit)
        return;
    int32 total = 0;
    for (int32 pool = 0; pool < DEBUGINFO_NMBR_OF_POOLS; pool++)
        total += DebugInfo_GetCount(pool);
    // Nothing to show: no state change and no draw call of zero shapes.
    if (total == 0)
        return;

    View_GetCurrent()->SetWorldMatrix(NULL);
    // Lines, boxes and spheres are drawn without a material of their own, so the current one is
    // reset first. They come before the particles, which set theirs.
    if (!debugLines.IsEmpty() || !debugBoxes.IsEmpty() || !debugSpheres.IsEmpty())
        Material_ResetCurrent(-1);
    for (DebugLine** pp = debugLines.GetFirst(); *pp; pp++)
        (*pp)->line.Draw(1);
    for (DebugBox** pp = debugBoxes.GetFirst(); *pp; pp++)
        (*pp)->box.Draw(1);
    for (DebugSphere** pp = debugSpheres.GetFirst(); *pp; pp++)
        (*pp)->sphere.Draw(1);
    if (!debugParticles.IsEmpty() && pDebugParticleMaterial)
    {
        // Set once for the whole batch, and only when there are particles to draw.
        pDebugParticleMaterial->Use(0);
        for (DebugParticle** pp = debugParticles.GetFirst(); *pp; pp++)
            (*pp)->particle.Draw(1);
    }
    // Without a font the shapes above are still drawn; the labels are skipped but go on ageing.
    if (!gpDebugFont)
        return;
    for (DebugLabel** pp = debugLabels.GetFirst(); *pp; pp++)
        gpDebugFont->DrawText((*pp)->text, (*pp)->x, (*pp)->y, 1.0f, 1.0f, DEBUGINFO_LABEL_JUSTIFY,
                              DEBUGINFO_LABEL_COLOUR);
    for (DebugLabel3d** pp = debugLabels3d.GetFirst(); *pp; pp++)
        gpDebugFont->DrawText3d((*pp)->text, &(*pp)->position, (*pp)->size, (*pp)->size, DEBUGINFO_LABEL3D_JUSTIFY,
                                NULL, 0, 0, NULL, 0, 0);
}
