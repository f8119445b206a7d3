// Particle effects: a type describes a kind of particle (material, size, lifetime, texture strip, envelope,
// behaviour flags and the function that moves a system's particles), a system emits and owns particles of one
// type at a position, in chunks of 24 from its manager. The engine ages the systems, culls and fades them by
// distance and draws every live particle as a camera-facing quad. The game's update functions read and write
// these records directly: their fields and their order are part of the interface.
#pragma once

#include "Types.h"
#include "Vector.h"

class Material;
class ParticleSystem;
class ParticleSystemManager;
struct Matrix;

#define PARTICLES_PER_CHUNK 24

// Type flag bits.
#define PARTICLE_TYPE_NEVER_EXPIRE 0x1u
#define PARTICLE_TYPE_ALWAYS_ACTIVE 0x2u
#define PARTICLE_TYPE_NO_DISTANCE_CULL 0x4u
#define PARTICLE_TYPE_NO_BOUNDING_BOX 0x8u
#define PARTICLE_TYPE_UPDATE_OUTSIDE_VIEW 0x100u

// Distances at Init.
#define PARTICLE_LOD_NEAR 2000.0f
#define PARTICLE_LOD_MID 5000.0f
#define PARTICLE_LOD_FAR 6000.0f

typedef void (*ParticleUpdateFn)(ParticleSystem* pSystem);

struct ParticleXYZ
{
    float x, y, z;
};

class ParticleType
{
  public:
    ParticleUpdateFn update; // called by ParticleSystem::Update; each Init sets it, the game may replace it
    const char* pName;
    float width;  // half-width of a quad at scale 1
    float height; // half-height
    Material* pMaterial;
    int32 numTextures; // frames of the texture strip, a power of 2
    float textureStep; // 1 / numTextures
    float lifetime;    // seconds
    float lodNear, lodMid, lodFar;
    uint32 flags;
    uint8 bMaterialUsed; // the material was made current in this draw
    float midSquared, nearSquared, invMidSquared, farSquared;

    void Init(const char* pName, Material* pMaterial, float lifetime, float width, float height, int32 numTextures);
    void SetLODDistances(float near, float mid, float far);
    bool IgnoreBoundingBox() const { return (flags & PARTICLE_TYPE_NO_BOUNDING_BOX) != 0; }
};

struct ParticleEnvelopeNode
{
    float age; // 0 to 1, fraction of the lifetime
    float alpha;
    float scale;
    // Filled by validation (the last node's changes are 0), so an envelope gives only the three above:
    float ageTime = 0.0f;    // age x lifetime
    float deltaAge = 0.0f;   // time to the next node
    float deltaAlpha = 0.0f; // alpha change to the next node
    float deltaScale = 0.0f; // scale change to the next node
};

class EnvelopeParticleType : public ParticleType
{
  public:
    ParticleXYZ acceleration;
    int32 numEnvelopeNodes;
    ParticleEnvelopeNode* pEnvelope;

    // The default envelope: two nodes of alpha 1 and scale 1.
    void Init(const char* pName, Material* pMaterial, float lifetime, float width, float height, int32 numTextures);
    // Attaches the envelope and fills its nodes' times and changes with this type's lifetime.
    void SetEnvelope(int32 numEnvelopeNodes, ParticleEnvelopeNode* pEnvelope);
    static void Update(ParticleSystem* pSystem);
};

class StandardParticleType : public EnvelopeParticleType
{
  public:
    float scrollSpeedU, scrollSpeedV; // texture scroll per second
    float frameSpeed;                 // texture frames per second
    float drag;                       // velocity factor per update
    ParticleXYZ drift;                // velocity added to every particle's

    void Init(const char* pName, Material* pMaterial, float lifetime, float width, float height, int32 numTextures);
    static void Update(ParticleSystem* pSystem);
};

// 24 words, zero-filled when created.
struct Particle
{
    float x, y, z;
    float birth; // the system's time at creation
    float red, green, blue;
    float alpha;
    float vx, vy, vz;
    int32 envelopeNode;  // 1 at creation
    float scale;         // envelope node 0's at creation
    float frameOffset;   // numTextures - the system's frame at creation: a new particle shows frame 0
    float angle;         // radians
    float rotationSpeed; // radians per second
    float u, v;          // texture offset
    float sine, cosine;  // of the rotation, set by the update function (0 and 1 for none)
    float sizeFactor;
    float alphaFactor;
    float user[2]; // free for the game
};
static_assert(sizeof(Particle) == 96, "a particle is 24 words");

struct ParticleChunk
{
    Particle particles[PARTICLES_PER_CHUNK];
    int32 firstLive; // live particles fill the slots from here to the last; 24: empty
    ParticleChunk* pNext;
};

// One drawing of a system: a system may be drawn several times, each through its own matrix.
struct ParticleSystemDyn
{
    float alphaFactor;
    float sizeFactor;
    const Matrix* pTransform; // the shared identity matrix by default
    float lodAlpha;           // computed each draw
    uint8 bBoxCulled;
};

class ParticleSystem
{
  public:
    ParticleType* pType;
    ParticleSystemDyn* pDyn; // numDyn records: the embedded one when numDyn is 1, else allocated
    int32 numDyn;
    const Vector* pPosition; // the emitter position, owned by the caller
    Vector boxMinimum;       // bounding box relative to the position
    Vector boxSize;
    float alphaFactor;
    float sizeFactor;
    float floorHeight; // -1e20: no floor
    float floorBand;
    int32 reserved;
    float scrollU, scrollV; // wrap at 1
    float textureFrame;     // wraps at numTextures
    ParticleSystemManager* pManager;
    ParticleSystemDyn dyn;
    ParticleChunk* pChunks;
    int32 nmbrOfChunks;
    int32 nmbrOfParticles;
    uint8 bActive;
    uint8 bOutsideView; // set by a draw in which every drawing was outside the view
    float activationTime;
    uint8 bFading; // set by the owner: the system fades out and is destroyed
    float fadeTimeLeft;
    float fadeFactor;
    float time; // seconds the system has run
    ParticleSystem* pNextInGroup;
    int32 serial;

    // A system from the manager (the global one when NULL), initialised. pBoundingBox is a minimum and a size
    // (two vectors, as at the start of a model's box), or NULL for a type that ignores boxes.
    static ParticleSystem* Create(ParticleType* pType, const Vector* pPosition, const Vector* pBoundingBox, float scale,
                                  int32 numDyn, ParticleSystemManager* pManager);
    void Init(ParticleType* pType, const Vector* pPos, const Vector* pBoundingBox, float scale, int32 numDyn);
    // Frees the particles and gives the system back to its manager.
    void Destroy();
    // A new particle at the system's position, or NULL while the system cannot emit.
    Particle* CreateParticle();
    // Frees a live particle of the chunk that *ppLink points to: the chunk's first live particle takes its slot.
    // An emptied chunk goes back to the manager and *ppLink moves on to the next chunk.
    void FreeParticle(Particle* pParticle, ParticleChunk** ppLink);
    void FreeAllParticles();
    void Update();
    void Draw();
};

// The identity matrix every drawing takes by default.
extern const Matrix gParticleIdentity;
