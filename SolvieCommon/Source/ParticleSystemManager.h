// The particle system manager owns the memory of every particle effect: a pool of systems and a pool of chunks
// of 24 particles, both made once. It groups its systems by type, updates them all once per update step and
// draws them all once a frame (or only one type's), and keeps each frame's statistics for a debug overlay.
#pragma once

#include "ParticleSystem.h"
#include "PtrListDL.h"
#include "Types.h"

// The systems of one type, newest first.
struct ParticleSystemGroup
{
    ParticleType* pType;
    ParticleSystem* pFirstSystem;
    ParticleSystemGroup* pNext;
};

struct ParticleSystemStats
{
    int32 nmbrOfParticles;
    int32 nmbrOfVirtualParticles; // particles x drawings
    int32 nmbrOfChunks;
    int32 nmbrOfVirtualChunks;
    int32 cpuCounters[4];  // stay 0
    int32 nmbrOfRejected;  // drawings rejected by distance or box
    int32 nmbrOfCodeBytes; // stays 0
    uint32 minParticles, maxParticles;
    uint32 minChunks, maxChunks;
    float avgParticles, avgChunks;
};

class ParticleSystemManager
{
  public:
    // Empty until Init, so that a manager never initialised ends with the pools' own check.
    ParticleSystemGroup* pGroups = NULL; // newest first
    PtrListDL<ParticleChunk> chunks;
    PtrListDL<ParticleSystem> particleSystems;
    uint8 bDrawDebugInfo = 0;
    ParticleSystemStats stats = {};
    ParticleType* pSelectedType = NULL; // NULL: every type
    int32 maxParticles = 0;

    // Chunks for maxParticles particles ((maxParticles + 23) / 24) and maxSystems systems.
    void Init(int32 maxSystems, int32 maxParticles);
    // Frees both pools and every group; systems still alive go with them.
    void Deinit();
    // A system of the pool linked into its type's group, for ParticleSystem::Init to set up.
    ParticleSystem* CreateParticleSystem(ParticleType* pType);
    void ReleaseParticleSystem(ParticleSystem* pSystem);
    // An empty chunk, or NULL when none is left.
    ParticleChunk* TakeChunk();
    void ReturnChunk(ParticleChunk* pChunk);
    // Every system once (the selected type's only, when one is selected), groups in list order.
    void Update();
    void Draw();
    // The statistics as text lines in the debug font from (x, *pY) down, 20 apart.
    void DrawStats(float x, float* pY);
};

// The game's one manager, which ParticleSystem::Create takes when given none.
extern ParticleSystemManager gParticleSystemManager;

// The module's options, one set for the program (the "Particle System" debug menu edits them).
struct ParticleSystemOptions
{
    uint8 bPaused; // no system ages or emits
    uint8 bDrawParticleSystems;
    uint8 bDrawBoundingBoxes;
    uint8 bDrawPositions;
};
extern ParticleSystemOptions gParticleSystemOptions;

// Test control: the next Init adds the debug menu again (it is added at the first Init of the program).
void ParticleSystemManager_ForgetDebugMenu();
