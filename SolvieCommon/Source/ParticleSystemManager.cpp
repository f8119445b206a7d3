/*
 * Serves particle systems and fixed-size particle chunks out of two pools sized once in Init, and
 * files each living system in a linked group for its type. Update and Draw walk those groups, and
 * a selected type narrows both to its own group. Init must run before anything is created, and
 * Deinit ends every system and group together. Draw starts a fresh set of statistics, which the
 * debug overlay then prints along with the pools' current counts.
 */
#include "ParticleSystemManager.h"

#include "Assert.h"
#include "Heap.h"
#include "Debug.h"
#include "DebugOptions.h"
#include "Font.h"
#include "Str.h"
#include "View.h"

#include <cstring>

#define PARTICLE_STATS_X 50.0f
#define PARTICLE_STATS_Y 100.0f
#define PARTICLE_STATS_LINE 20.0f
#define PARTICLE_STATS_COLOUR 0x80FFFFFFu

ParticleSystemManager gParticleSystemManager;
ParticleSystemOptions gParticleSystemOptions = {0, 1, 0, 0};
static bool bDebugMenuAdded = false;

void ParticleSystemManager_ForgetDebugMenu()
{
    bDebugMenuAdded = false;
}

static void ParticleSystemManager_ResetStats(ParticleSystemStats* pStats)
{
    std::memset(pStats, 0, sizeof(ParticleSystemStats));
    // The minimums start at the largest value so that the first sample lowers them. If nothing
    // does, DrawStats casts them to int32 and shows -1.
    pStats->minParticles = UINT32_MAX;
    pStats->minChunks = UINT32_MAX;
}

void ParticleSystemManager::Init(int32 maxSystems, int32 newMaxParticles)
{
    maxParticles = newMaxParticles;
    // Rounds up, so a partly filled chunk still counts: with 24 per chunk, 96 particles need 4
    // chunks and 100 need (100 + 23) / 24 = 5. Zero or a negative count gives 0 chunks.
    chunks.Init(newMaxParticles > 0 ? (newMaxParticles + PARTICLES_PER_CHUNK - 1) / PARTICLES_PER_CHUNK : 0);
    particleSystems.Init(maxSystems);
    pGroups = NULL;
    bDrawDebugInfo = 0;
    pSelectedType = NULL;
    ParticleSystemManager_ResetStats(&stats);
    // The menu is added once for the program, while the state above is set at every Init. "Draw
    // Debug Info" is bound to a member, so it switches the manager whose Init added the menu.
    if (bDebugMenuAdded)
        return;
    bDebugMenuAdded = true;
    DebugMenu* pMenu = DebugOptions_CreateMenu(NULL, "Particle System");
    DebugOptions_CreateToggle(pMenu, "Paused", NULL, &gParticleSystemOptions.bPaused, NULL);
    DebugOptions_CreateToggle(pMenu, "Draw Particle Systems", NULL, &gParticleSystemOptions.bDrawParticleSystems, NULL);
    DebugOptions_CreateToggle(pMenu, "Draw Debug Info", NULL, &bDrawDebugInfo, NULL);
    DebugOptions_CreateToggle(pMenu, "Draw Bounding Boxes", NULL, &gParticleSystemOptions.bDrawBoundingBoxes, NULL);
    DebugOptions_CreateToggle(pMenu, "Draw Positions", NULL, &gParticleSystemOptions.bDrawPositions, NULL);
}

void ParticleSystemManager::Deinit()
{
    // Systems still alive lose their memory with the pools; their own drawing records go first.
    for (ParticleSystemGroup* pGroup = pGroups; pGroup != NULL; pGroup = pGroup->pNext)
        for (ParticleSystem* pSystem = pGroup->pFirstSystem; pSystem != NULL; pSystem = pSystem->pNextInGroup)
            if (pSystem->numDyn > 1)
                Heap_MemFree(pSystem->pDyn);
    // The pools may go only after the loop above, which still reads the systems through their
    // group links.
    chunks.Deinit();
    particleSystems.Deinit();
    while (pGroups != NULL)
    {
        ParticleSystemGroup* pGroup = pGroups;
        pGroups = pGroup->pNext;
        Heap_MemFree(pGroup);
    }
    pSelectedType = NULL;
}

ParticleSystem* ParticleSystemManager::CreateParticleSystem(ParticleType* pType)
{
    // Tested before the group search, so a refused request leaves no new group behind. The message
    // works out the maximum as used plus free.
    if (particleSystems.IsFull())
    {
        const int32 used = particleSystems.GetNmbrOfUsed();
        Assert_Fail("!particleSystems.IsFull()",
                    Str_Printf("ParticleSystemManager::CreateParticleSystem: Reached the limit of particle systems, "
                               "cur: %d, max: %d",
                               used, used + particleSystems.GetNmbrOfFree()),
                    __FILE__, __LINE__);
        return NULL;
    }
    ParticleSystemGroup* pGroup = pGroups;
    while (pGroup != NULL && pGroup->pType != pType)
        pGroup = pGroup->pNext;
    // A type gets its group with its first system. The group stays when its last system is
    // released, so an empty list is normal and the next system of that type reuses it.
    if (pGroup == NULL)
    {
        pGroup = (ParticleSystemGroup*)Heap_MemAlloc(sizeof(ParticleSystemGroup));
        if (pGroup == NULL)
            return NULL;
        pGroup->pType = pType;
        pGroup->pFirstSystem = NULL;
        pGroup->pNext = pGroups;
        pGroups = pGroup;
    }
    ParticleSystem* pSystem = particleSystems.Add();
    if (pSystem == NULL)
        return NULL;
    // Clearing comes before the links are set, as it would wipe them.
    std::memset(pSystem, 0, sizeof(ParticleSystem));
    pSystem->pType = pType;
    pSystem->pNextInGroup = pGroup->pFirstSystem;
    pGroup->pFirstSystem = pSystem;
    pSystem->pManager = this;
    return pSystem;
}

void ParticleSystemManager::ReleaseParticleSystem(ParticleSystem* pSystem)
{
    for (ParticleSystemGroup* pGroup = pGroups; pGroup != NULL; pGroup = pGroup->pNext)
    {
        // Walks the address of each link rather than the systems, so removing the first one needs
        // no special case. The system is unlinked before it goes back to the pool, or the group
        // would still lead to it.
        for (ParticleSystem** ppLink = &pGroup->pFirstSystem; *ppLink != NULL; ppLink = &(*ppLink)->pNextInGroup)
        {
            if (*ppLink == pSystem)
            {
                *ppLink = pSystem->pNextInGroup;
                pSystem->pNextInGroup = NULL;
                break;
            }
        }
    }
    particleSystems.Remove(pSystem);
}

ParticleChunk* ParticleSystemManager::TakeChunk()
{
    if (chunks.IsFull())
        return NULL;
    ParticleChunk* pChunk = chunks.Add();
    // An index one past the last slot means that no particle is live.
    pChunk->firstLive = PARTICLES_PER_CHUNK;
    pChunk->pNext = NULL;
    return pChunk;
}

void ParticleSystemManager::ReturnChunk(ParticleChunk* pChunk)
{
    // Takes back this one chunk and does not follow pNext, so a chain has to be returned chunk by
    // chunk.
    chunks.Remove(pChunk);
}

void ParticleSystemManager::Update()
{
    for (ParticleSystemGroup* pGroup = pGroups; pGroup != NULL; pGroup = pGroup->pNext)
    {
        if (pSelectedType != NULL && pGroup->pType != pSelectedType)
            continue;
        for (ParticleSystem* pSystem = pGroup->pFirstSystem; pSystem != NULL;)
        {
            // A system may fade out and be destroyed in its update: the next one is taken first.
            ParticleSystem* pNext = pSystem->pNextInGroup;
            pSystem->Update();
            pSystem = pNext;
        }
    }
}

void ParticleSystemManager::Draw()
{
    // Reset even when drawing is switched off, so the overlay then shows no counts from an earlier
    // frame.
    ParticleSystemManager_ResetStats(&stats);
    if (gParticleSystemOptions.bDrawParticleSystems)
    {
        View* pView = View_GetCurrent();
        // Without a view the whole call ends here, overlay included.
        if (pView == NULL)
            return;
        pView->SetWorldMatrix(NULL);
        for (ParticleSystemGroup* pGroup = pGroups; pGroup != NULL; pGroup = pGroup->pNext)
        {
            if ((pSelectedType != NULL && pGroup->pType != pSelectedType) || pGroup->pFirstSystem == NULL)
                continue;
            // Cleared once per type, before the first of its systems draws, so the flag covers the
            // whole group for this pass.
            pGroup->pType->bMaterialUsed = 0;
            for (ParticleSystem* pSystem = pGroup->pFirstSystem; pSystem != NULL; pSystem = pSystem->pNextInGroup)
                pSystem->Draw();
        }
    }
    if (bDrawDebugInfo)
    {
        float y = PARTICLE_STATS_Y;
        DrawStats(PARTICLE_STATS_X, &y);
    }
}

void ParticleSystemManager::DrawStats(float x, float* pY)
{
    if (gpDebugFont == NULL)
        return;
    const ParticleSystemStats& s = stats;
    // The strings are all made before the first is drawn, so each result of Str_Printf must last
    // until the loop below ends.
    const char* lines[] = {
        Str_Printf("numChunks: %d", chunks.GetNmbrOfUsed()),
        Str_Printf("numSystems: %d", particleSystems.GetNmbrOfUsed()),
        Str_Printf("CPU -- numParticles: %d, numVirtualParticles: %d, numChunks: %d", s.cpuCounters[0],
                   s.cpuCounters[1], s.cpuCounters[2]),
        Str_Printf("VU -- numParticles: %d, numVirtualParticles: %d, numChunks: %d", s.nmbrOfParticles,
                   s.nmbrOfVirtualParticles, s.nmbrOfChunks),
        Str_Printf("VU -- numCodeBytes: %d", s.nmbrOfCodeBytes),
        Str_Printf("numRejectedSystems: %d", s.nmbrOfRejected),
        Str_Printf("paused: %d", gParticleSystemOptions.bPaused),
        Str_Printf("minParticles: %d, maxParticles: %d, avgParticles: %g", (int32)s.minParticles, (int32)s.maxParticles,
                   (double)s.avgParticles),
        Str_Printf("minChunks: %d, maxChunks: %d, avgChunks: %g", (int32)s.minChunks, (int32)s.maxChunks,
                   (double)s.avgChunks),
    };
    for (const char* pLine : lines)
    {
        // *pY moves on with each line, so the caller gets back the position below the text: nine
        // lines from 100 end at 280. Without a font it stays as it was.
        gpDebugFont->DrawText(pLine, x, *pY, 1.0f, 1.0f, 0, PARTICLE_STATS_COLOUR);
        *pY += PARTICLE_STATS_LINE;
    }
}
