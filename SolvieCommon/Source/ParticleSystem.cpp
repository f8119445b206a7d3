/*
 * Simulates and draws camera-facing particles. A type holds the shared settings and the update
 * function; a system keeps its particles in chunks borrowed from its manager. Each frame Update
 * ages, moves and expires particles through the type's function, and Draw turns every chunk into
 * triangles, once per entry of pDyn. Draw also steers the next Update and CreateParticle: it
 * stamps activationTime, which wakes a system or keeps it awake, and sets bOutsideView, which
 * stops the clock and new particles while the box is out of view.
 */
#include "ParticleSystem.h"

#include "Assert.h"
#include "Blitter.h"
#include "Heap.h"
#include "Material.h"
#include "Matrix.h"
#include "Model_local.h"
#include "ParticleSystemManager.h"
#include "DebugInfo.h"
#include "StdMath.h"
#include "Str.h"
#include "System.h"
#include "View.h"

#include <cmath>
#include <cstring>

// Recognised by its address, not its values: a drawing whose pTransform points here skips the
// transform, while another matrix with the same numbers is still applied.
const Matrix gParticleIdentity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// This is pi / 2 radians; adding it to an angle makes FastSin return the cosine.
#define PARTICLE_HALF_TURN 1.5707964f
// So low that the floor test in StandardParticleType::Update does not trigger for ordinary
// heights.
#define PARTICLE_NO_FLOOR -1.0e20f
// Differs from the starting time of 0, so a new system sleeps until a Draw stamps activationTime
// with the current time.
#define PARTICLE_ACTIVATION_AT_INIT -10.0f
// A system stops a little over this long after it was last drawn within the far distance.
#define PARTICLE_SLEEP_TIME 1.0f
#define PARTICLE_DEBUG_SPHERE_RADIUS 20.0f

// Systems initialised in the program, for their messages.
static int32 nmbrOfSerials = 0;

// ---- types ----

void ParticleType::Init(const char* pNewName, Material* pNewMaterial, float newLifetime, float newWidth,
                        float newHeight, int32 newNumTextures)
{
    // Drawing picks a frame with "& (numTextures - 1)", which wraps correctly only for powers of
    // 2: 8 & 7 is 0 and passes, 6 & 5 is 4 and fails.
    ASSERT(!(newNumTextures & (newNumTextures - 1)), "numTextures must be a power of 2");
    // The base type has no update of its own; a derived Init sets one after calling this.
    // ParticleSystem::Update skips the call while it is NULL.
    update = NULL;
    pName = pNewName;
    width = newWidth;
    height = newHeight;
    pMaterial = pNewMaterial;
    numTextures = newNumTextures;
    textureStep = 1.0f / (float)newNumTextures;
    lifetime = newLifetime;
    flags = 0;
    bMaterialUsed = 0;
    SetLODDistances(PARTICLE_LOD_NEAR, PARTICLE_LOD_MID, PARTICLE_LOD_FAR);
}

// Keeps the squares beside the distances so that visibility can compare squared lengths without a
// square root. mid must not be 0, since its square is divided by.
void ParticleType::SetLODDistances(float near, float mid, float far)
{
    lodNear = near;
    lodMid = mid;
    lodFar = far;
    midSquared = mid * mid;
    nearSquared = near * near;
    invMidSquared = 1.0f / midSquared;
    farSquared = far * far;
}

// Alpha and scale are 1 at both nodes, so their deltas are 0 and interpolation gives 1 whatever
// times are stored here. That is what lets types with different lifetimes share it.
static ParticleEnvelopeNode defaultEnvelope[2] = {{0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}};
static bool bDefaultEnvelopeValidated = false;

// Checks the nodes and fills in the derived values that Particle_ApplyEnvelope reads. Ages are
// fractions of the lifetime: with a lifetime of 2, ages 0, 0.25 and 1 become ageTime 0, 0.5 and 2,
// and deltaAge 0.5 and 1.5. It must run again when the lifetime or a node changes.
static void Particle_ValidateEnvelope(int32 numEnvelopeNodes, ParticleEnvelopeNode* pEnvelope, float lifetime)
{
    // Fewer than two nodes cannot begin at 0 and end at 1 (and none has no last node to read).
    if (pEnvelope == NULL || numEnvelopeNodes < 2)
    {
        Assert_Fail("pEnvelope != NULL && numEnvelopeNodes >= 2", "Invalid Particle Envelope", __FILE__, __LINE__);
        return;
    }
    if (!(pEnvelope[0].age == 0.0f))
        Assert_Fail("pEnvelope[0].age == 0.0f", "Invalid Particle Envelope", __FILE__, __LINE__);
    if (!(pEnvelope[numEnvelopeNodes - 1].age == 1.0f))
        Assert_Fail("pEnvelope[numEnvelopeNodes-1].age == 1.0f", "Invalid Particle Envelope", __FILE__, __LINE__);
    for (int32 x = 0; x < numEnvelopeNodes; x++)
    {
        if (!(pEnvelope[x].age >= 0.0f && pEnvelope[x].age <= 1.0f))
            Assert_Fail("pEnvelope[x].age >= 0.0f && pEnvelope[x].age <= 1.0f", "Invalid Particle Envelope", __FILE__,
                        __LINE__);
        pEnvelope[x].ageTime = pEnvelope[x].age * lifetime;
    }
    // A second pass, because each difference needs the ageTime of the node after it. The last node
    // has no successor and gets zeros.
    for (int32 i = 0; i < numEnvelopeNodes; i++)
    {
        ParticleEnvelopeNode& node = pEnvelope[i];
        if (i == numEnvelopeNodes - 1)
        {
            node.deltaAge = node.deltaAlpha = node.deltaScale = 0.0f;
            break;
        }
        const ParticleEnvelopeNode& next = pEnvelope[i + 1];
        node.deltaAge = next.ageTime - node.ageTime;
        node.deltaAlpha = next.alpha - node.alpha;
        node.deltaScale = next.scale - node.scale;
        if (!(node.deltaAge >= 0.0f))
            Assert_Fail("pEnvelope[i].deltaAge >= 0.0f", "Invalid Particle Envelope", __FILE__, __LINE__);
    }
}

void EnvelopeParticleType::Init(const char* pNewName, Material* pNewMaterial, float newLifetime, float newWidth,
                                float newHeight, int32 newNumTextures)
{
    ParticleType::Init(pNewName, pNewMaterial, newLifetime, newWidth, newHeight, newNumTextures);
    update = EnvelopeParticleType::Update;
    acceleration = {0.0f, 0.0f, 0.0f};
    numEnvelopeNodes = 2;
    pEnvelope = defaultEnvelope;
    // The shared default keeps the times of the first type that took it.
    if (!bDefaultEnvelopeValidated)
        Particle_ValidateEnvelope(2, defaultEnvelope, lifetime);
    bDefaultEnvelopeValidated = true;
}

// Keeps the caller's array and writes the derived values into it, so the array must be writable
// and outlive its use by the type. Call it after Init, which sets the lifetime used here and would
// put the default envelope back.
void EnvelopeParticleType::SetEnvelope(int32 newNumEnvelopeNodes, ParticleEnvelopeNode* pNewEnvelope)
{
    numEnvelopeNodes = newNumEnvelopeNodes;
    pEnvelope = pNewEnvelope;
    Particle_ValidateEnvelope(newNumEnvelopeNodes, pNewEnvelope, lifetime);
}

void StandardParticleType::Init(const char* pNewName, Material* pNewMaterial, float newLifetime, float newWidth,
                                float newHeight, int32 newNumTextures)
{
    EnvelopeParticleType::Init(pNewName, pNewMaterial, newLifetime, newWidth, newHeight, newNumTextures);
    // Must follow the base Init, which installs its own update function.
    update = StandardParticleType::Update;
    scrollSpeedU = 0.0f;
    scrollSpeedV = 0.0f;
    frameSpeed = 1.0f;
    drag = 0.9999f;
    drift = {0.0f, 0.0f, 0.0f};
}

// ---- update functions ----

// Frees every particle whose lifetime has run out (its birth at or before time - lifetime).
static void Particle_Expire(ParticleSystem* pSystem)
{
    const float limit = pSystem->time - pSystem->pType->lifetime;
    // Walks by the link that points to the chunk, because FreeParticle may unlink the chunk
    // through it. The link then already holds the next chunk and must not be advanced.
    for (ParticleChunk** ppLink = &pSystem->pChunks; *ppLink != NULL;)
    {
        ParticleChunk* pChunk = *ppLink;
        for (int32 i = pChunk->firstLive; i < PARTICLES_PER_CHUNK; i++)
        {
            if (pChunk->particles[i].birth <= limit)
            {
                // Freeing moves the first live particle into slot i. That particle was either this
                // one or one already tested and kept, so going on with i + 1 skips none.
                pSystem->FreeParticle(&pChunk->particles[i], ppLink);
                if (*ppLink != pChunk)
                    break; // the chunk went back with its last particle
            }
        }
        if (*ppLink == pChunk)
            ppLink = &pChunk->pNext;
    }
}

// One envelope step: at most one node further, then alpha and scale between the node before and the next.
static void Particle_ApplyEnvelope(const EnvelopeParticleType* pType, float time, Particle* p)
{
    // envelopeNode is the index of the node ahead; it starts at 1, so envelopeNode - 1 is valid.
    // With nodes at 0, 1 and 2 seconds and alphas 0, 1 and 0, an age of 1.5 moves it to 2, f is
    // 0.5 and alpha is 1 + 0.5 * -1 = 0.5.
    const float age = time - p->birth;
    const ParticleEnvelopeNode* pEnvelope = pType->pEnvelope;
    if (pEnvelope[p->envelopeNode].ageTime < age && p->envelopeNode < pType->numEnvelopeNodes - 1)
        p->envelopeNode++;
    const ParticleEnvelopeNode& node = pEnvelope[p->envelopeNode - 1];
    // A step of no length is already over: the later node's values.
    const float f = node.deltaAge == 0.0f ? 1.0f : (age - node.ageTime) / node.deltaAge;
    p->alpha = node.alpha + f * node.deltaAlpha;
    p->scale = node.scale + f * node.deltaScale;
}

// visit must not free particles: that would shift the slots being walked and could hand the chunk
// back before its pNext is read.
template <typename F> static void Particle_ForEachLive(ParticleSystem* pSystem, F visit)
{
    for (ParticleChunk* pChunk = pSystem->pChunks; pChunk != NULL; pChunk = pChunk->pNext)
        for (int32 i = pChunk->firstLive; i < PARTICLES_PER_CHUNK; i++)
            visit(&pChunk->particles[i]);
}

// Expires first, so that no time goes into particles about to vanish, then moves each one by its
// old velocity before accelerating it. Sine 0 and cosine 1 keep the quads upright, as this type
// does not rotate them.
void EnvelopeParticleType::Update(ParticleSystem* pSystem)
{
    const EnvelopeParticleType* pType = (const EnvelopeParticleType*)pSystem->pType;
    const float dt = DisplaySettings.frameTime;
    if (!(pType->flags & PARTICLE_TYPE_NEVER_EXPIRE))
        Particle_Expire(pSystem);
    const float time = pSystem->time;
    Particle_ForEachLive(pSystem,
                         [&](Particle* p)
                         {
                             p->x += dt * p->vx;
                             p->y += dt * p->vy;
                             p->z += dt * p->vz;
                             p->vx += dt * pType->acceleration.x;
                             p->vy += dt * pType->acceleration.y;
                             p->vz += dt * pType->acceleration.z;
                             Particle_ApplyEnvelope(pType, time, p);
                             p->sine = 0.0f;
                             p->cosine = 1.0f;
                         });
}

void StandardParticleType::Update(ParticleSystem* pSystem)
{
    const StandardParticleType* pType = (const StandardParticleType*)pSystem->pType;
    const float dt = DisplaySettings.frameTime;
    pSystem->scrollU += dt * pType->scrollSpeedU;
    if (pSystem->scrollU > 1.0f)
        pSystem->scrollU -= 1.0f;
    pSystem->scrollV += dt * pType->scrollSpeedV;
    if (pSystem->scrollV > 1.0f)
        pSystem->scrollV -= 1.0f;
    // Taking off numTextures leaves the displayed frame unchanged, because drawing masks the frame
    // number with numTextures - 1.
    pSystem->textureFrame += dt * pType->frameSpeed;
    if (pSystem->textureFrame > (float)pType->numTextures)
        pSystem->textureFrame -= (float)pType->numTextures;
    if (!(pType->flags & PARTICLE_TYPE_NEVER_EXPIRE))
        Particle_Expire(pSystem);
    const float time = pSystem->time;
    const float floor = pSystem->floorHeight;
    const float band = pSystem->floorBand;
    Particle_ForEachLive(pSystem,
                         [&](Particle* p)
                         {
                             // Drift shifts the position directly, so drag does not wear it down
                             // and it never enters the velocity.
                             p->x += dt * p->vx + dt * pType->drift.x;
                             p->y += dt * p->vy + dt * pType->drift.y;
                             p->z += dt * p->vz + dt * pType->drift.z;
                             // Drag is a factor per update, not per second, unlike the
                             // acceleration, which is scaled by dt. At 0.9999, sixty updates leave
                             // about 99.4% of the speed.
                             p->vx = pType->drag * p->vx + dt * pType->acceleration.x;
                             p->vy = pType->drag * p->vy + dt * pType->acceleration.y;
                             p->vz = pType->drag * p->vz + dt * pType->acceleration.z;
                             p->angle += dt * p->rotationSpeed;
                             // Below the band under the floor a particle bounces; within the band
                             // it comes to rest on the floor. With floor 0 and band 1, y = -3 and
                             // vy = -8 become y = 3 and vy = 4, while y = -0.5 becomes 0 with no
                             // velocity.
                             if (p->y <= floor)
                             {
                                 if (p->y < floor - band)
                                 {
                                     p->y = floor + (floor - p->y);
                                     p->vy = std::fabs(p->vy) * 0.5f;
                                 }
                                 else
                                 {
                                     p->y = floor;
                                     p->vx = p->vy = p->vz = 0.0f;
                                 }
                             }
                             Particle_ApplyEnvelope(pType, time, p);
                             p->sine = FastSin(p->angle);
                             p->cosine = FastSin(p->angle + PARTICLE_HALF_TURN);
                         });
}

// ---- systems ----

ParticleSystem* ParticleSystem::Create(ParticleType* pType, const Vector* pPosition, const Vector* pBoundingBox,
                                       float scale, int32 numDyn, ParticleSystemManager* pManager)
{
    if (pManager == NULL)
        pManager = &gParticleSystemManager;
    // Init does not set the system's pManager, which CreateParticle and Destroy rely on, so it has
    // to be set by the time this returns. A NULL result is passed on to the caller.
    ParticleSystem* pSystem = pManager->CreateParticleSystem(pType);
    if (pSystem)
        pSystem->Init(pType, pPosition, pBoundingBox, scale, numDyn);
    return pSystem;
}

// "name_serial", for the messages.
static const char* ParticleSystem_Label(const ParticleSystem* pSystem)
{
    return Str_Printf("%s_%d", pSystem->pType->pName, pSystem->serial);
}

void ParticleSystem::Init(ParticleType* pNewType, const Vector* pPos, const Vector* pBoundingBox, float scale,
                          int32 newNumDyn)
{
    if (pNewType->pName == NULL)
    {
        Assert_Fail("pType->pName != NULL", "ParticleSystem::Init: pType->pName is NULL", __FILE__, __LINE__);
        return;
    }
    // Type and serial are set before the remaining checks because ParticleSystem_Label reads both
    // for their messages.
    pType = pNewType;
    serial = nmbrOfSerials++;
    if (pPos == NULL)
    {
        Assert_Fail("pPos != NULL",
                    Str_Printf("ParticleSystem::Init (%s): Invalid position passed in", ParticleSystem_Label(this)),
                    __FILE__, __LINE__);
        return;
    }
    if (!(newNumDyn > 0))
    {
        Assert_Fail("numDyn > 0",
                    Str_Printf("ParticleSystem::Init (%s): numDyn = %d, it should be greater than 0",
                               ParticleSystem_Label(this), newNumDyn),
                    __FILE__, __LINE__);
        return;
    }
    // The pointer is kept, not the value, so the vector must outlive the system. Moving it moves
    // the box and the birthplace of new particles, while particles already alive stay where they
    // are.
    pPosition = pPos;
    if (pBoundingBox == NULL)
    {
        if (!pType->IgnoreBoundingBox())
            Assert_Fail("pType->IgnoreBoundingBox()",
                        "ParticleSystem::Init: The bounding box not is set and the ingore flag is off!", __FILE__,
                        __LINE__);
        boxMinimum = {0.0f, 0.0f, 0.0f, 0.0f};
        boxSize = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    else
    {
        boxMinimum = pBoundingBox[0];
        boxSize = pBoundingBox[1];
        boxMinimum.x *= scale;
        boxMinimum.y *= scale;
        boxMinimum.z *= scale;
        boxSize.x *= scale;
        boxSize.y *= scale;
        boxSize.z *= scale;
    }
    numDyn = newNumDyn;
    // A single drawing uses the record inside the system and needs no allocation. Destroy decides
    // by numDyn whether to free the array, so numDyn must not change in between.
    pDyn = numDyn == 1 ? &dyn : (ParticleSystemDyn*)Heap_MemAlloc(sizeof(ParticleSystemDyn) * (size_t)numDyn);
    for (int32 i = 0; i < numDyn; i++)
        pDyn[i] = {1.0f, 1.0f, &gParticleIdentity, 0.0f, 0};
    activationTime = PARTICLE_ACTIVATION_AT_INIT;
    bActive = (pType->flags & PARTICLE_TYPE_ALWAYS_ACTIVE) ? 1 : 0;
    bOutsideView = 0;
    time = 0.0f;
    alphaFactor = 1.0f;
    sizeFactor = 1.0f;
    floorHeight = PARTICLE_NO_FLOOR;
    floorBand = 0.0f;
    reserved = 0;
    scrollU = scrollV = 0.0f;
    textureFrame = 0.0f;
    bFading = 0;
    fadeTimeLeft = 1.0f;
    fadeFactor = 1.0f;
    pChunks = NULL;
    nmbrOfChunks = 0;
    nmbrOfParticles = 0;
    // Recomputes the squares from the type's distances, so that values written straight into
    // lodNear, lodMid or lodFar take effect.
    pType->SetLODDistances(pType->lodNear, pType->lodMid, pType->lodFar);
}

// Gives the chunks back while the manager link is still in use, then releases the system itself;
// the caller must not touch it afterwards.
void ParticleSystem::Destroy()
{
    FreeAllParticles();
    if (numDyn > 1)
        Heap_MemFree(pDyn);
    pDyn = NULL;
    numDyn = 0;
    pManager->ReleaseParticleSystem(this);
}

// Returns a particle at the system's position with default values, for the caller to adjust, or
// NULL when none can be made. The pointer holds only until particles are freed, since freeing
// moves particles between slots.
Particle* ParticleSystem::CreateParticle()
{
    // Matches the conditions under which Update does not run the simulation. With the clock
    // stopped, new particles would pile up with the same birth time.
    if (!bActive || gParticleSystemOptions.bPaused ||
        (bOutsideView && !(pType->flags & PARTICLE_TYPE_UPDATE_OUTSIDE_VIEW)))
        return NULL;
    // A chunk with firstLive 0 is full. A newly taken chunk goes to the head of the list, where
    // the next search finds it at once.
    ParticleChunk* pChunk = pChunks;
    while (pChunk != NULL && pChunk->firstLive == 0)
        pChunk = pChunk->pNext;
    if (pChunk == NULL)
    {
        pChunk = pManager->TakeChunk();
        if (pChunk == NULL)
        {
            Assert_Fail("p != NULL",
                        Str_Printf("ParticleSystem::CreateParticle (%s): unable to create more particles, the system "
                                   "limit of %d particles has been reached.",
                                   ParticleSystem_Label(this), pManager->maxParticles),
                        __FILE__, __LINE__);
            return NULL;
        }
        pChunk->pNext = pChunks;
        pChunks = pChunk;
        nmbrOfChunks++;
    }
    // Live particles fill a chunk from its end downwards, in slots firstLive to
    // PARTICLES_PER_CHUNK - 1. A chunk from the manager must therefore arrive with firstLive above
    // 0.
    Particle* p = &pChunk->particles[--pChunk->firstLive];
    // This also leaves sine and cosine at 0, so until an update or the caller sets them the quad
    // has no area.
    std::memset(p, 0, sizeof(Particle));
    // Needs a type derived from EnvelopeParticleType with its envelope set; a plain ParticleType
    // has no pEnvelope to read.
    const EnvelopeParticleType* pEnvelopeType = (const EnvelopeParticleType*)pType;
    p->x = pPosition->x;
    p->y = pPosition->y;
    p->z = pPosition->z;
    p->birth = time;
    p->red = p->green = p->blue = 1.0f;
    p->alpha = pEnvelopeType->pEnvelope[0].alpha;
    p->scale = pEnvelopeType->pEnvelope[0].scale;
    p->envelopeNode = 1;
    // Makes each particle start at frame 0 although textureFrame is shared by the system. With 4
    // textures and textureFrame 2.5 the offset is 1.5; the sum 4 masked with 3 is 0, and one frame
    // later 5 gives 1.
    p->frameOffset = (float)pType->numTextures - textureFrame;
    p->sizeFactor = 1.0f;
    p->alphaFactor = 1.0f;
    nmbrOfParticles++;
    return p;
}

// Fills the gap with the chunk's first live particle and raises firstLive, so the live slots stay
// contiguous without shifting the rest. ppLink must be the link that points to the particle's
// chunk, because an emptied chunk is cut out through it and returned to the manager.
void ParticleSystem::FreeParticle(Particle* pParticle, ParticleChunk** ppLink)
{
    ParticleChunk* pChunk = *ppLink;
    const ptrdiff_t slot = pParticle - pChunk->particles;
    if (slot < pChunk->firstLive || slot >= PARTICLES_PER_CHUNK)
    {
        Assert_Fail("IsOwnerOf(p)", "Tryed to free particle not owned by chunk!", __FILE__, __LINE__);
        return;
    }
    *pParticle = pChunk->particles[pChunk->firstLive];
    pChunk->firstLive++;
    nmbrOfParticles--;
    if (pChunk->firstLive == PARTICLES_PER_CHUNK)
    {
        *ppLink = pChunk->pNext;
        nmbrOfChunks--;
        pManager->ReturnChunk(pChunk);
    }
}

void ParticleSystem::FreeAllParticles()
{
    while (pChunks != NULL)
    {
        ParticleChunk* pChunk = pChunks;
        // The next link is read before the chunk goes back, since after that it belongs to the
        // manager.
        pChunks = pChunk->pNext;
        pManager->ReturnChunk(pChunk);
    }
    nmbrOfChunks = 0;
    nmbrOfParticles = 0;
}

// Runs the fade, then waking and sleeping, then the simulation. The system may destroy itself here
// when its fade ends, so a caller walking a list of systems must allow for that. A pause holds
// everything, the fade included.
void ParticleSystem::Update()
{
    if (gParticleSystemOptions.bPaused)
        return;
    const float dt = DisplaySettings.frameTime;
    if (bFading)
    {
        fadeTimeLeft -= dt;
        if (fadeTimeLeft <= 0.0f)
        {
            // The system has been released at this point, so no member may be touched after it.
            Destroy();
            return;
        }
        // The factors multiply out to a straight line. Starting from 1 second with dt 0.25, the
        // first step gives 0.75 / 1 = 0.75 and the second 0.75 * (0.5 / 0.75) = 0.5.
        fadeFactor *= fadeTimeLeft / (fadeTimeLeft + dt);
    }
    if (!(pType->flags & PARTICLE_TYPE_ALWAYS_ACTIVE))
    {
        if (!bActive)
        {
            // Exact equality works because Draw copies time unchanged and time moves only in
            // Update. It holds when the system was drawn within the far distance since the
            // previous Update.
            if (activationTime == time)
                bActive = 1;
        }
        else if (activationTime < time - PARTICLE_SLEEP_TIME)
        {
            FreeAllParticles();
            bActive = 0;
        }
        if (!bActive)
        {
            // The clock runs on while asleep, so that an old activationTime no longer equals it
            // and only a new Draw wakes the system.
            time += dt;
            return;
        }
    }
    // With its box outside the view the system freezes whole: time stands still too, so particles
    // neither age nor expire, and it does not fall asleep.
    if ((pType->flags & PARTICLE_TYPE_UPDATE_OUTSIDE_VIEW) || !bOutsideView)
    {
        time += dt;
        if (nmbrOfParticles != 0 && pType->update != NULL)
            pType->update(this);
    }
}

// ---- drawing ----

// A channel of 0..1 times 255 as a byte, clamped (a colour above 1 or below 0 stays in its byte).
static uint32 Particle_Channel(float value)
{
    const float scaled = value * 255.0f;
    // Written as a negated comparison so that a value that is no number also gives 0. Both range
    // tests come before the cast, which is undefined for values that do not fit.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return (uint32)(int32)scaled;
}

// Truncation of a texture frame that may be no number or huge.
static int32 Particle_Frame(float frame)
{
    if (!(frame > -1.0e9f && frame < 1.0e9f))
        return 0;
    return (int32)frame;
}

// Writes two triangles per live particle for one drawing of one chunk. The lock of 6 * n vertices,
// the six written per particle and the final count of 2 * n triangles must stay in step.
static void ParticleSystem_DrawChunk(const ParticleSystem* pSystem, const ParticleSystemDyn* pDyn,
                                     const ParticleChunk* pChunk, const View* pView)
{
    const int32 n = PARTICLES_PER_CHUNK - pChunk->firstLive;
    if (n <= 0)
        return;
    const ParticleType* pType = pSystem->pType;
    const float A = pSystem->fadeFactor * pSystem->alphaFactor * pDyn->lodAlpha * pDyn->alphaFactor;
    const float S = pSystem->sizeFactor * pDyn->sizeFactor;
    Blitter_SetStream();
    DX8Vertex* pVertex =
        Blitter_LockVertices(6 * n, "SUCCEEDED(result)", "ParticleSystem::DrawCPUChunk: failed to lock pVerticeList");
    if (pVertex == NULL)
        return;
    const Matrix& camera = pView->camera;
    // The first two rows of the camera matrix serve as its right and up directions; quads built
    // along them face the viewer.
    const Vector R = {camera.m[0][0], camera.m[0][1], camera.m[0][2], 0.0f};
    const Vector U = {camera.m[1][0], camera.m[1][1], camera.m[1][2], 0.0f};
    const bool bTransform = pDyn->pTransform != &gParticleIdentity;
    const bool bAdditive = pType->pMaterial != NULL && (pType->pMaterial->blend == MATERIAL_BLEND_ADDITIVE ||
                                                        pType->pMaterial->blend == MATERIAL_BLEND_SUBTRACTIVE);
    for (int32 i = pChunk->firstLive; i < PARTICLES_PER_CHUNK; i++)
    {
        const Particle* p = &pChunk->particles[i];
        const float s = p->sine, c = p->cosine;
        // The up and right directions turned by the particle's angle. Width and height are half
        // extents: at a scale of 1, a width of 2 gives a quad 4 units wide.
        const Vector e1 = {pType->height * (c * U.x - s * R.x), pType->height * (c * U.y - s * R.y),
                           pType->height * (c * U.z - s * R.z), 0.0f};
        const Vector e2 = {pType->width * (s * U.x + c * R.x), pType->width * (s * U.y + c * R.y),
                           pType->width * (s * U.z + c * R.z), 0.0f};
        const float k = p->scale * p->sizeFactor * S;
        const Vector a = {(e1.x - e2.x) * k, (e1.y - e2.y) * k, (e1.z - e2.z) * k, 0.0f};
        const Vector b = {(e1.x + e2.x) * k, (e1.y + e2.y) * k, (e1.z + e2.z) * k, 0.0f};
        Vector P = {p->x, p->y, p->z, 1.0f};
        // Only the centre goes through the transform, so its rotation or scaling moves particles
        // about but does not turn or enlarge their quads.
        if (bTransform)
        {
            const Vector local = P;
            P.ApplyMatrix(&local, pDyn->pTransform);
        }
        // Frames lie side by side along u. With 4 textures a frame sum of 5.5 is cut to 5, 5 & 3
        // is 1, and the quad spans u from 0.25 to 0.5 before the offsets.
        const float ua = (float)(Particle_Frame(p->frameOffset + pSystem->textureFrame) & (pType->numTextures - 1)) *
                             pType->textureStep +
                         p->u + pSystem->scrollU;
        const float ub = ua + pType->textureStep;
        const float va = p->v + pSystem->scrollV;
        const float vb = va + 1.0f;
        const float alpha = p->alpha * p->alphaFactor * A;
        // Additive and subtractive materials fade through the colour, as a darker colour adds or
        // removes less; alpha 0.5 with red 1 gives a red byte of 127. Other materials fade through
        // the vertex alpha and keep their colour.
        uint32 colour;
        if (bAdditive)
            colour = (255u << 24) | (Particle_Channel(alpha * p->red) << 16) |
                     (Particle_Channel(alpha * p->green) << 8) | Particle_Channel(alpha * p->blue);
        else
            colour = (Particle_Channel(alpha) << 24) | (Particle_Channel(p->red) << 16) |
                     (Particle_Channel(p->green) << 8) | Particle_Channel(p->blue);
        // The quad is split along the P - b to P + b diagonal. Its triangles wind in opposite
        // directions, so both show only with back-face culling off. The order must match uvs
        // below.
        const float corners[6][3] = {{P.x + a.x, P.y + a.y, P.z + a.z}, {P.x - b.x, P.y - b.y, P.z - b.z},
                                     {P.x + b.x, P.y + b.y, P.z + b.z}, {P.x - b.x, P.y - b.y, P.z - b.z},
                                     {P.x + b.x, P.y + b.y, P.z + b.z}, {P.x - a.x, P.y - a.y, P.z - a.z}};
        const float uvs[6][2] = {{ua, va}, {ub, va}, {ua, vb}, {ub, va}, {ua, vb}, {ub, vb}};
        for (int32 v = 0; v < 6; v++)
        {
            pVertex->x = corners[v][0];
            pVertex->y = corners[v][1];
            pVertex->z = corners[v][2];
            pVertex->colour = colour;
            pVertex->u = uvs[v][0];
            pVertex->v = uvs[v][1];
            pVertex++;
        }
    }
    // The buffer has to be unlocked before the device draws from it.
    pVerticeList->Unlock();
    Blitter_DrawAtCursor(D3DPT_TRIANGLELIST, 6 * n, (UINT)(2 * n));
}

// The box (minimum + position, size), through the transform when it is not the identity (both as points).
static void ParticleSystem_WorldBox(const ParticleSystem* pSystem, const ParticleSystemDyn* pDyn, Vector* pBox)
{
    pBox[0] = {pSystem->boxMinimum.x + pSystem->pPosition->x, pSystem->boxMinimum.y + pSystem->pPosition->y,
               pSystem->boxMinimum.z + pSystem->pPosition->z, pSystem->boxMinimum.w};
    pBox[1] = pSystem->boxSize;
    if (pDyn->pTransform != &gParticleIdentity)
    {
        // Copies keep the source of ApplyMatrix apart from the box it writes.
        const Vector minimum = pBox[0], size = pBox[1];
        pBox[0].ApplyMatrix(&minimum, pDyn->pTransform);
        pBox[1].ApplyMatrix(&size, pDyn->pTransform);
    }
}

// The visibility test of one drawing: its distance from the camera wakes the system, sets the LOD alpha and may
// reject it, then its box is tested against the view.
static bool ParticleSystem_IsVisible(ParticleSystem* pSystem, ParticleSystemDyn* pDyn, const View* pView)
{
    const ParticleType* pType = pSystem->pType;
    const Matrix* pT = pDyn->pTransform;
    const float dx = pSystem->pPosition->x + pT->m[3][0] - pView->camera.m[3][0];
    const float dy = pSystem->pPosition->y + pT->m[3][1] - pView->camera.m[3][1];
    const float dz = pSystem->pPosition->z + pT->m[3][2] - pView->camera.m[3][2];
    const float d2 = dx * dx + dy * dy + dz * dz;
    // Comes before the rejections below on purpose: a sleeping system has no particles and would
    // be rejected as empty, so it could never wake if the stamp came later.
    if (d2 < pType->farSquared)
        pSystem->activationTime = pSystem->time;
    // Alpha is 1 up to the near distance and then falls with the squared distance. With near 10
    // and mid 20, a distance of 20 gives 1 - (400 - 100) / 400 = 0.25. Types without distance
    // culling reach 0 at a squared distance of 500.
    pDyn->lodAlpha = 1.0f - std::fmax(0.0f, d2 - pType->nearSquared) * pType->invMidSquared;
    if (pSystem->nmbrOfParticles == 0 || pDyn->alphaFactor == 0.0f ||
        (!(pType->flags & PARTICLE_TYPE_NO_DISTANCE_CULL) && d2 > pType->midSquared))
    {
        // An empty, faded-out or distant drawing does not count as outside the view. Clearing
        // bOutsideView lets the system go on updating, and lets an empty one create its first
        // particles.
        pSystem->pManager->stats.nmbrOfRejected++;
        pDyn->bBoxCulled = 0;
        pSystem->bOutsideView = 0;
        return false;
    }
    if (!(pType->flags & PARTICLE_TYPE_NO_BOUNDING_BOX))
    {
        Vector box[2];
        ParticleSystem_WorldBox(pSystem, pDyn, box);
        // Only 0 means wholly outside; a box crossing an edge gives -1 and is drawn. On rejection
        // bOutsideView keeps the 1 set by Draw, unless another drawing clears it.
        if (Model_BoxVisibility(box, &pView->worldViewProjection, pView->farClip - pView->nearClip) == 0)
        {
            pSystem->pManager->stats.nmbrOfRejected++;
            pDyn->bBoxCulled = 1;
            return false;
        }
    }
    pDyn->bBoxCulled = 0;
    pSystem->bOutsideView = 0;
    return true;
}

static void ParticleSystem_AddStats(const ParticleSystem* pSystem)
{
    ParticleSystemStats& stats = pSystem->pManager->stats;
    const uint32 particles = (uint32)pSystem->nmbrOfParticles;
    const uint32 chunks = (uint32)pSystem->nmbrOfChunks;
    stats.nmbrOfParticles += pSystem->nmbrOfParticles;
    stats.nmbrOfChunks += pSystem->nmbrOfChunks;
    // The virtual counts are what is drawn, as every drawing repeats the same particles: 3
    // drawings of 100 particles count as 300.
    stats.nmbrOfVirtualParticles += pSystem->numDyn * pSystem->nmbrOfParticles;
    stats.nmbrOfVirtualChunks += pSystem->numDyn * pSystem->nmbrOfChunks;
    if (particles < stats.minParticles)
        stats.minParticles = particles;
    if (particles > stats.maxParticles)
        stats.maxParticles = particles;
    if (chunks < stats.minChunks)
        stats.minChunks = chunks;
    if (chunks > stats.maxChunks)
        stats.maxChunks = chunks;
    // A running average in which the latest system weighs half, not a true mean: from 0, two
    // systems of 100 particles give 50 and then 75.
    stats.avgParticles = ((float)pSystem->nmbrOfParticles + stats.avgParticles) * 0.5f;
    stats.avgChunks = ((float)pSystem->nmbrOfChunks + stats.avgChunks) * 0.5f;
}

void ParticleSystem::Draw()
{
    View* pView = View_GetCurrent();
    if (pView == NULL)
        return;
    // Assumed outside until ParticleSystem_IsVisible clears it for at least one drawing. The loop
    // does not stop at the first visible one, because each drawing needs its own lodAlpha and
    // bBoxCulled refreshed.
    bOutsideView = 1;
    bool bVisible = false;
    for (int32 i = 0; i < numDyn; i++)
        if (ParticleSystem_IsVisible(this, &pDyn[i], pView))
            bVisible = true;
    if (bVisible)
    {
        // The material is set once for all systems of a type until bMaterialUsed is cleared, which
        // relies on no other material being set between their draws.
        if (!pType->bMaterialUsed && pType->pMaterial != NULL)
            pType->pMaterial->Use(0);
        pType->bMaterialUsed = 1;
        for (int32 i = 0; i < numDyn; i++)
        {
            if (!(pDyn[i].lodAlpha > 0.0f))
                continue;
            for (const ParticleChunk* pChunk = pChunks; pChunk != NULL; pChunk = pChunk->pNext)
                ParticleSystem_DrawChunk(this, &pDyn[i], pChunk, pView);
        }
        ParticleSystem_AddStats(this);
    }
    // The debug shapes also appear for systems that were not drawn but whose box was not culled,
    // such as empty ones.
    if (bOutsideView)
        return;
    static const Vector positionColour = {1.0f, 0.0f, 0.5f, 1.0f};
    for (int32 i = 0; i < numDyn; i++)
    {
        const ParticleSystemDyn* pDrawing = &pDyn[i];
        if (!(pDrawing->lodAlpha > 0.0f) || pDrawing->bBoxCulled)
            continue;
        if (gParticleSystemOptions.bDrawBoundingBoxes)
        {
            Vector box[2];
            ParticleSystem_WorldBox(this, pDrawing, box);
            // The size is turned into the opposite corner, the form in which the box is passed on.
            const Vector opposite = {box[0].x + box[1].x, box[0].y + box[1].y, box[0].z + box[1].z, 0.0f};
            DebugInfo_AddBox(&box[0], &opposite, 0, NULL);
        }
        if (gParticleSystemOptions.bDrawPositions)
            DebugInfo_AddSphere(pPosition, PARTICLE_DEBUG_SPHERE_RADIUS, 0, &positionColour);
    }
}
