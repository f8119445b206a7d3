/*
 * Runs six effects: trick sparkles, glitter, a cursor trail and thrown roses, which are particle
 * systems, and ice marks and ice spray, which keep their own points. Each particle effect fills a
 * static type with a material, envelope and callback, then creates an emitter on that type; Update
 * or Burst gives birth to particles, and the callback moves and fades them. Type and material
 * belong to the module, not to one object, so the type must be initialised before an emitter is
 * made. Ice marks live in a ring redrawn as one strip, and spray records in a pool that
 * IceSpray_Init must create first.
 */
#include "CharacterParticles.h"

#include "Assert.h"
#include "Game.h"
#include "GameInterface.h"
#include "Input.h"
#include "Material.h"
#include "Model.h"
#include "ParticleSystem.h"
#include "Skater.h"
#include "StdMath.h"
#include "System.h"
#include "View.h"

#include <cmath>
#include <initializer_list>

#define CP_PI 3.1415927f
#define CP_HALF_PI 1.5707964f

// ---------------------------------------------------------------------------------------------------------------
// What the effects' update callbacks share

// Takes the named material for an effect's type, giving back the one the module held (taken first, so that a
// material of the same name stays loaded).
static Material* CharacterParticles_TakeMaterial(Material** ppHeld, const char* pName, uint32 addFlags)
{
    Material* pMaterial = Material::Create(pName);
    if (*ppHeld)
        (*ppHeld)->Destroy();
    *ppHeld = pMaterial;
    // A failed load still replaces the held pointer, leaving it null, and then there are no flags
    // to add.
    if (pMaterial)
        pMaterial->flags |= addFlags;
    return pMaterial;
}

// An effect's Release: the module's material of the effect (once only: the pointer is cleared) and the emitter.
static void CharacterParticles_Release(Material** ppHeld, ParticleSystem** ppEmitter)
{
    if (*ppHeld)
        (*ppHeld)->Destroy();
    *ppHeld = NULL;
    if (*ppEmitter)
        (*ppEmitter)->Destroy();
    *ppEmitter = NULL;
}

// Frees, before anything moves, every particle whose lifetime has run out (born at or before time - lifetime).
static void CharacterParticles_Expire(ParticleSystem* pSystem)
{
    if (pSystem->pType->flags & PARTICLE_TYPE_NEVER_EXPIRE)
        return;
    // At time 10 with a lifetime of 2 the limit is 8, so a particle born at exactly 8 goes too.
    const float limit = pSystem->time - pSystem->pType->lifetime;
    // The walk keeps the address of the link, not just the chunk, because FreeParticle is handed
    // that link and may change it. When it does, the inner loop stops and the outer one goes on
    // with whatever the link now points to, without stepping over it.
    for (ParticleChunk** ppLink = &pSystem->pChunks; *ppLink != NULL;)
    {
        ParticleChunk* pChunk = *ppLink;
        // A freed slot takes the chunk's first live particle, which was already looked at.
        for (int32 i = pChunk->firstLive; i < PARTICLES_PER_CHUNK && *ppLink == pChunk; i++)
            if (pChunk->particles[i].birth <= limit)
                pSystem->FreeParticle(&pChunk->particles[i], ppLink);
        if (*ppLink == pChunk)
            ppLink = &pChunk->pNext;
    }
}

// Live particles fill a chunk from firstLive to its end. The visitor must not free any, since the
// chunk's next pointer is read after its particles are visited; this is why expiry is a separate
// pass.
template <typename F> static void CharacterParticles_ForEach(ParticleSystem* pSystem, F visit)
{
    for (ParticleChunk* pChunk = pSystem->pChunks; pChunk != NULL; pChunk = pChunk->pNext)
        for (int32 i = pChunk->firstLive; i < PARTICLES_PER_CHUNK; i++)
            visit(&pChunk->particles[i]);
}

// One envelope step: alpha (and the scale when asked) between the node before the particle's node and that node,
// which moves on by one when the particle has aged past it (never past the last).
static void CharacterParticles_Envelope(const ParticleSystem* pSystem, Particle* p, bool bScale)
{
    // The cast holds only for types with an envelope, so a callback may use this only when its
    // init has called SetEnvelope.
    const EnvelopeParticleType* pType = (const EnvelopeParticleType*)pSystem->pType;
    const float age = pSystem->time - p->birth;
    // envelopeNode is the node being approached and must be at least 1, since the one before it is
    // read below. It moves a single node per call, so after a very long step the fraction can
    // exceed 1 until later calls catch up.
    if (age > pType->pEnvelope[p->envelopeNode].ageTime && p->envelopeNode < pType->numEnvelopeNodes - 1)
        p->envelopeNode++;
    const ParticleEnvelopeNode* pNode = &pType->pEnvelope[p->envelopeNode - 1];
    // The start node carries the differences to the next. With ageTime 0.2, deltaAge 0.8, alpha 1
    // and deltaAlpha -1, an age of 0.6 gives f = 0.5 and alpha 0.5.
    const float f = (age - pNode->ageTime) / pNode->deltaAge;
    p->alpha = pNode->alpha + f * pNode->deltaAlpha;
    if (bScale)
        p->scale = pNode->scale + f * pNode->deltaScale;
}

// Larger flakes fall faster.
static float CharacterParticles_SizeClass(float scale)
{
    // The result multiplies the type's downward acceleration, in bands: scale 0.15 gives 0.2,
    // scale 0.35 gives 0.3 and scale 0.5 gives 0.5. Above 0.8 the scale is used as it is.
    if (scale <= 0.2f)
        return 0.2f;
    if (scale <= 0.4f)
        return 0.3f;
    if (scale <= 0.6f)
        return 0.5f;
    if (scale <= 0.8f)
        return 0.7f;
    return scale;
}

static void CharacterParticles_Rotate(Particle* p)
{
    p->sine = FastSin(p->angle);
    // The sine a quarter turn ahead is the cosine, so angle 0 gives sine 0 and cosine 1, which is
    // upright.
    p->cosine = FastSin(p->angle + CP_HALF_PI);
}

// The emitters' boxes, each a minimum and a size.
static const Vector TRAIL_BOX[2] = {{-1.0f, -1.0f, 0.0f, 0.0f}, {2.0f, 2.0f, 1.0f, 0.0f}};
// A minimum of -1 and a size of 2 span -1 to 1 on each axis, whereas the trail box spans only 0 to
// 1 in z.
static const Vector ROSE_BOX[2] = {{-1.0f, -1.0f, -1.0f, 0.0f}, {2.0f, 2.0f, 2.0f, 0.0f}};

// ---------------------------------------------------------------------------------------------------------------
// Trick sparkles

#define TRICK_SPREAD 0.2f // units either side in x and z
#define TRICK_SPEED 0.01f // of the blade's direction, per update
#define TRICK_STILL 1e-6f // a squared move this small keeps its raw direction

static StandardParticleType gTrickType;
static Material* gpTrickMaterial = NULL;
static ParticleEnvelopeNode gTrickEnvelope[3];

static void TrickParticles_UpdateParticles(ParticleSystem* pSystem)
{
    // Expiry comes first so that no particle past its lifetime is run through the envelope.
    CharacterParticles_Expire(pSystem);
    const StandardParticleType* pType = (const StandardParticleType*)pSystem->pType;
    CharacterParticles_ForEach(pSystem,
                               [&](Particle* p)
                               {
                                   p->y += pType->drift.y; // once an update, not scaled by the step
                                   CharacterParticles_Envelope(pSystem, p, true);
                                   // Velocities are distances per update, like the drift, so the
                                   // path depends on the update rate: at 60 updates a second the
                                   // drift adds 1.8 units a second and the blade's direction at
                                   // most about 0.6.
                                   p->x += p->vx;
                                   p->y += p->vy;
                                   p->z += p->vz;
                               });
}

void TrickParticles::InitType()
{
    Material* pMaterial = CharacterParticles_TakeMaterial(&gpTrickMaterial, TRICKPARTICLES_MATERIAL, 0);
    gTrickType.Init("Trick Particles", pMaterial, 1.6f, 0.085f, 0.085f, 1);
    // Sparkles fade in and grow quickly, then fade out and shrink more slowly; the callback asks
    // for the scale as well as the alpha.
    gTrickEnvelope[0] = {0.0f, 0.0f, 0.2f};
    gTrickEnvelope[1] = {0.2f, 1.0f, 1.0f};
    gTrickEnvelope[2] = {1.0f, 0.0f, 0.2f};
    gTrickType.SetEnvelope(3, gTrickEnvelope);
    gTrickType.drift.y = 0.03f;
    gTrickType.update = TrickParticles_UpdateParticles;
}

void TrickParticles::Attach(Skater* pSkater, const char* pRefPointName)
{
    if (!pSkater)
    {
        Assert_Fail("pChar", "Need a valid skater pointer", __FILE__, __LINE__);
        return;
    }
    skater = pSkater;
    skaterModel = pSkater->pModel;
    // Nothing is emitted after attaching until enabled is set from outside.
    enabled = 0;
    refPointIndex = skaterModel->GetRefPointIndex(pRefPointName);
    // The position is filled in before the emitter is created, because the emitter is given its
    // address. This object must therefore stay where it is in memory while the emitter lives.
    skaterModel->GetRefPointPosition(refPointIndex, &position);
    emitter = ParticleSystem::Create(&gTrickType, &position, &skaterModel->GetSubObject(-1)->boxMinimum, 1.0f, 1, NULL);
    // Starting both points together keeps the first Update from seeing a jump from an old place.
    lastPosition = position;
}

void TrickParticles::Update()
{
    if (!emitter || !enabled)
        return;
    // The old point is saved before it is overwritten. While disabled neither point moves, so the
    // first move after enabling covers the whole gap; normalising it leaves only the direction.
    previousPosition = lastPosition;
    skaterModel->GetRefPointPosition(refPointIndex, &position);
    lastPosition = position;
    const Vector move = {lastPosition.x - previousPosition.x, lastPosition.y - previousPosition.y,
                         lastPosition.z - previousPosition.z, 0.0f};
    Vector direction = move;
    direction.Normalise(&move); // leaves a move of TRICK_STILL or less as it is
    Particle* p = emitter->CreateParticle();
    // The position history has already moved on, so a failed creation loses one sparkle but does
    // not disturb the next direction.
    if (!p)
        return;
    p->x += Randomf(&gTrickSeed, -TRICK_SPREAD, TRICK_SPREAD);
    p->z += Randomf(&gTrickSeed, -TRICK_SPREAD, TRICK_SPREAD);
    // A move of (0.3, 0, 0.4) normalises to (0.6, 0, 0.8), giving a velocity of (0.006, 0, 0.008)
    // per update.
    p->vx = direction.x * TRICK_SPEED;
    p->vy = direction.y * TRICK_SPEED;
    p->vz = direction.z * TRICK_SPEED;
    // No rotation. The callback never turns sparkles, so setting this once at birth is enough.
    p->sine = 0.0f;
    p->cosine = 1.0f;
}

void TrickParticles::Reset()
{
    if (!emitter)
        return;
    emitter->FreeAllParticles();
    enabled = 0;
    // The model is fetched again in case the skater has been given another. The reference point
    // index is kept, so it has to mean the same point on the new model.
    skaterModel = skater->pModel;
    skaterModel->GetRefPointPosition(refPointIndex, &position);
    lastPosition = position;
}

void TrickParticles::Release()
{
    CharacterParticles_Release(&gpTrickMaterial, &emitter);
}

// ---------------------------------------------------------------------------------------------------------------
// Glitter trail

#define GLITTER_SPEED 0.3f                 // either way in x and y
#define GLITTER_TURN (2.0f * CP_PI / 3.0f) // radians a second either way

static StandardParticleType gGlitterType;
static Material* gpGlitterMaterial = NULL;
static ParticleEnvelopeNode gGlitterEnvelope[4];

static void GlitterTrail_UpdateParticles(ParticleSystem* pSystem)
{
    const float dt = DisplaySettings.frameTime;
    CharacterParticles_Expire(pSystem);
    const StandardParticleType* pType = (const StandardParticleType*)pSystem->pType;
    CharacterParticles_ForEach(pSystem,
                               [&](Particle* p)
                               {
                                   p->x += dt * p->vx;
                                   // Drag is applied once an update and not scaled by the step: at
                                   // 0.9, about 35 percent of the speed is left after ten updates.
                                   p->vx *= pType->drag;
                                   p->y += dt * p->vy;
                                   p->vy *= pType->drag;
                                   // The scale changes every update, so a flake that shrinks into
                                   // a lower band also falls more slowly.
                                   p->vy += CharacterParticles_SizeClass(p->scale) * dt * pType->acceleration.y;
                                   p->angle += dt * p->rotationSpeed;
                                   // The envelope must leave the scale alone here, or it would
                                   // overwrite the flicker accumulated by the next line.
                                   CharacterParticles_Envelope(pSystem, p, false);
                                   // The factor averages 0.98, so flakes twinkle in size while
                                   // shrinking overall, to roughly 30 percent on average after 60
                                   // updates.
                                   p->scale *= Randomf(&gGeneralSeed, 0.84f, 1.12f);
                                   CharacterParticles_Rotate(p);
                               });
}

// Both screens share one type and one held material, so whichever init ran last decides how the
// glitter looks.
static void GlitterTrail_InitSystem(const char* pMaterialName, uint32 addFlags)
{
    Material* pMaterial = CharacterParticles_TakeMaterial(&gpGlitterMaterial, pMaterialName, addFlags);
    gGlitterType.Init("Glitter Trail Particles", pMaterial, 2.4f, 0.035f, 0.035f, 1);
    gGlitterEnvelope[0] = {0.0f, 0.0f, 1.0f};
    gGlitterEnvelope[1] = {0.1f, 1.0f, 1.0f};
    gGlitterEnvelope[2] = {0.4f, 1.0f, 1.0f};
    gGlitterEnvelope[3] = {1.0f, 0.0f, 1.0f};
    gGlitterType.SetEnvelope(4, gGlitterEnvelope);
    gGlitterType.update = GlitterTrail_UpdateParticles;
}

void GlitterTrail::InitSystemNameEntry()
{
    // Without depth reads or writes these flakes are not hidden by the scene's depth and leave
    // none behind for later drawing.
    GlitterTrail_InitSystem(GLITTER_MATERIAL_NAMEENTRY, MATERIAL_FLAG_NO_Z_READ | MATERIAL_FLAG_NO_Z_WRITE);
}

void GlitterTrail::InitSystemMainMenu()
{
    GlitterTrail_InitSystem(GLITTER_MATERIAL_MAINMENU, 0);
}

void GlitterTrail::Create()
{
    active = 1;
    emitter = ParticleSystem::Create(&gGlitterType, &position, TRAIL_BOX, 1.0f, 1, NULL);
    // The callback reads acceleration and drag through the type at every update, so setting them
    // after the emitter is created is early enough. They apply to every emitter on this type.
    gGlitterType.acceleration.y = -0.6f;
    gGlitterType.drag = 0.9f;
}

void GlitterTrail::Burst()
{
    if (!emitter || !active)
        return;
    for (int32 i = 0; i < GLITTER_BURST; i++)
    {
        // A system that cannot emit now (not yet woken by a draw near the camera) takes no draws either.
        Particle* p = emitter->CreateParticle();
        if (!p)
            continue;
        // The burst starts from one exact point, replacing the place CreateParticle chose.
        p->x = position.x;
        p->y = position.y;
        p->z = position.z;
        p->vx = Randomf(&gGeneralSeed, -GLITTER_SPEED, GLITTER_SPEED);
        p->vy = Randomf(&gGeneralSeed, -GLITTER_SPEED, GLITTER_SPEED);
        // This size also sets the fall speed through the size bands, so a burst spreads out
        // vertically as it drops.
        p->scale *= Randomf(&gGeneralSeed, 0.4f, 1.0f);
        p->angle = Randomf(&gGeneralSeed, -CP_PI, CP_PI);
        // Up to 120 degrees a second in either direction.
        p->rotationSpeed = Randomf(&gGeneralSeed, -GLITTER_TURN, GLITTER_TURN);
    }
}

void GlitterTrail::Reset()
{
    if (!emitter)
        return;
    emitter->FreeAllParticles();
    // Reset leaves glitter ready to burst, unlike the trick sparkles, which it switches off.
    active = 1;
}

void GlitterTrail::Release()
{
    CharacterParticles_Release(&gpGlitterMaterial, &emitter);
}

// ---------------------------------------------------------------------------------------------------------------
// Cursor trail

#define MOUSETRAIL_SCREEN_CENTRE 320.0f
#define MOUSETRAIL_PULL 0.00125f   // of the pointer's distance from the centre, the flakes' sideways speed
#define MOUSETRAIL_STEER 0.01f     // of that speed, the step by which a flake turns to it
#define MOUSETRAIL_SIDE_DRAG 0.97f // sideways speed kept an update
#define MOUSETRAIL_WOBBLE 0.4f
#define MOUSETRAIL_SCATTER 0.04f

static StandardParticleType gMouseTrailType;
static Material* gpMouseTrailMaterial = NULL;
static ParticleEnvelopeNode gMouseTrailEnvelope[4];

static void MouseTrail_UpdateParticles(ParticleSystem* pSystem)
{
    const float dt = DisplaySettings.frameTime;
    CharacterParticles_Expire(pSystem);
    const StandardParticleType* pType = (const StandardParticleType*)pSystem->pType;
    const float mx = (float)Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_X);
    // Read once for all flakes: a pointer at x = 640 gives 0.4, at 320 gives 0 and at 0 gives
    // -0.4.
    const float nx = (mx - MOUSETRAIL_SCREEN_CENTRE) * MOUSETRAIL_PULL;
    const bool bCursor = GameInterface::IsCursorVisible();
    CharacterParticles_ForEach(pSystem,
                               [&](Particle* p)
                               {
                                   p->x += dt * p->vx;
                                   p->vx *= MOUSETRAIL_SIDE_DRAG;
                                   p->y += dt * p->vy;
                                   p->vy *= pType->drag;
                                   p->vy += CharacterParticles_SizeClass(p->scale) * dt * pType->acceleration.y;
                                   const float r = Randomf(&gGeneralSeed, -MOUSETRAIL_WOBBLE, MOUSETRAIL_WOBBLE);
                                   p->x += dt * p->vx;
                                   // A small random push, scaled by the step, keeps neighbouring
                                   // flakes from moving in unison.
                                   p->vx += r * dt;
                                   if (bCursor)
                                   {
                                       // Flakes are steered towards the sideways speed nx in steps
                                       // of one hundredth of it. With nx = 0.4, a slower flake
                                       // gains 0.004 an update and one at or above 0.4 loses
                                       // 0.004, so it hovers around the target. A centred pointer
                                       // has no target speed, so the sideways motion is damped
                                       // instead.
                                       if (nx == 0.0f)
                                       {
                                           if (p->vx != 0.0f)
                                               p->vx *= pType->drag;
                                       }
                                       else if ((nx < 0.0f && p->vx > nx) || (nx > 0.0f && p->vx < nx))
                                           p->vx += MOUSETRAIL_STEER * nx;
                                       else
                                           p->vx -= MOUSETRAIL_STEER * nx;
                                       // The spin is redrawn each update and takes its sign from
                                       // the pointer's side of the screen. At nx = 0.4 it lies
                                       // between about 0.63 and 2.51 radians a second; at the
                                       // centre it is zero.
                                       p->rotationSpeed = Randomf(&gGeneralSeed, CP_HALF_PI, 2.0f * CP_PI) * nx;
                                       p->angle += p->rotationSpeed * dt;
                                   }
                                   // The scale is left out so that each flake keeps the random
                                   // size it was born with.
                                   CharacterParticles_Envelope(pSystem, p, false);
                                   CharacterParticles_Rotate(p);
                               });
}

void MouseTrail::InitType()
{
    Material* pMaterial = CharacterParticles_TakeMaterial(&gpMouseTrailMaterial, MOUSETRAIL_MATERIAL,
                                                          MATERIAL_FLAG_NO_Z_READ | MATERIAL_FLAG_NO_Z_WRITE);
    gMouseTrailType.Init("Mouse Trail Particles", pMaterial, 4.0f, 0.05f, 0.05f, 1);
    gMouseTrailEnvelope[0] = {0.0f, 0.0f, 1.0f};
    gMouseTrailEnvelope[1] = {0.1f, 1.0f, 1.0f};
    gMouseTrailEnvelope[2] = {0.5f, 1.0f, 1.0f};
    gMouseTrailEnvelope[3] = {1.0f, 0.0f, 1.0f};
    gMouseTrailType.SetEnvelope(4, gMouseTrailEnvelope);
    // The trail has to run wherever the pointer goes, so it does not wait to be woken by a draw.
    // The flags are added to those already in the type.
    gMouseTrailType.flags |=
        PARTICLE_TYPE_ALWAYS_ACTIVE | PARTICLE_TYPE_NO_BOUNDING_BOX | PARTICLE_TYPE_UPDATE_OUTSIDE_VIEW;
    gMouseTrailType.update = MouseTrail_UpdateParticles;
}

void MouseTrail::UpdateCursorPoint()
{
    // Each call shifts the current point into the previous one. A second call in the same frame
    // would make the two equal, and HasMoved would miss the movement.
    previousCursorPoint = cursorPoint;
    cursorPoint.x = (float)(Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_X) + MOUSETRAIL_CURSOR_OFFSET);
    cursorPoint.y = (float)(Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_Y) + MOUSETRAIL_CURSOR_OFFSET);
    cursorPoint.z = 0.0f;
    // The emitter is given the address of worldPoint, so refreshing it here also moves the place
    // where flakes are born.
    GameInterface::GetView()->ScreenToWorld(cursorPoint.x, cursorPoint.y, CHARACTERPARTICLES_DEPTH, &worldPoint);
}

bool MouseTrail::HasMoved()
{
    const Vector move = {cursorPoint.x - previousCursorPoint.x, cursorPoint.y - previousCursorPoint.y,
                         cursorPoint.z - previousCursorPoint.z, 0.0f};
    // z is 0 in both points, so only screen movement in x and y counts.
    return move.Magnitude() > 0.0f;
}

void MouseTrail::Create()
{
    moved = 0;
    // Done before the emitter is created, so that it starts at the pointer and not at an old world
    // point.
    UpdateCursorPoint();
    emitter = ParticleSystem::Create(&gMouseTrailType, &worldPoint, TRAIL_BOX, 1.0f, 1, NULL);
    gMouseTrailType.acceleration.y = -9.8f;
    gMouseTrailType.drag = 0.3f;
}

void MouseTrail::Update()
{
    if (!emitter)
        return;
    UpdateCursorPoint();
    // The points were refreshed even if the cursor is hidden, so its reappearance does not count
    // as one large jump.
    moved = GameInterface::IsCursorVisible() && HasMoved();
    if (!moved)
        return;
    Particle* p = emitter->CreateParticle();
    if (!p)
        return;
    p->x += Randomf(&gGeneralSeed, -MOUSETRAIL_SCATTER, MOUSETRAIL_SCATTER);
    p->y += Randomf(&gGeneralSeed, -MOUSETRAIL_SCATTER, MOUSETRAIL_SCATTER);
    p->scale *= Randomf(&gGeneralSeed, 0.1f, 1.0f);
    // Flakes inherit some of the pointer's sideways motion: 20 pixels to the right give a speed
    // between 0.02 and 0.06, and moving left makes it negative.
    p->vx = Randomf(&gGeneralSeed, 0.001f, 0.003f) * (cursorPoint.x - previousCursorPoint.x);
    p->angle = Randomf(&gGeneralSeed, -CP_PI, CP_PI);
}

void MouseTrail::Reset()
{
    if (!emitter)
        return;
    emitter->FreeAllParticles();
    moved = 0;
    // Brings the stored point up to date, so the next Update measures movement from here.
    UpdateCursorPoint();
    emitter->pPosition = &worldPoint;
}

void MouseTrail::Release()
{
    CharacterParticles_Release(&gpMouseTrailMaterial, &emitter);
}

// ---------------------------------------------------------------------------------------------------------------
// Roses

#define ROSE_SIDE 4.0f  // units left or right of the camera
#define ROSE_SPEED 0.1f // towards the skater, per update
#define ROSE_SCATTER 0.05f
#define ROSE_MOST_PER_SCORE 40.0f // roses gathered after a perfect show
#define ROSE_LEAST 5.0f
#define ROSE_ICE_DRAG 0.94f
#define ROSE_ICE_BOUNCE 0.99f
#define ROSE_ICE_REST 0.1f // a bounce slower than this stops

static StandardParticleType gRoseType;
static Material* gpRoseMaterial = NULL;
static ParticleEnvelopeNode gRoseEnvelope[2];

static void RoseParticles_UpdateParticles(ParticleSystem* pSystem)
{
    const float dt = DisplaySettings.frameTime;
    CharacterParticles_Expire(pSystem); // roses never expire
    const StandardParticleType* pType = (const StandardParticleType*)pSystem->pType;
    const float floor = pSystem->floorHeight;
    CharacterParticles_ForEach(pSystem,
                               [&](Particle* p)
                               {
                                   p->x += p->vx;
                                   p->y += p->vy;
                                   p->z += p->vz;
                                   // Drag and gravity balance at a steady fall: with a step of
                                   // 1/60, drag 0.8 and acceleration -0.5, vy settles near -0.042
                                   // per update.
                                   p->vy = pType->drag * p->vy + dt * pType->acceleration.y;
                                   p->vx += pType->acceleration.x;
                                   p->vz += pType->acceleration.z;
                                   if (p->y <= floor)
                                   {
                                       // Sliding is slowed only while the rose is at or below
                                       // floor height; about half the sideways speed is left after
                                       // 11 updates.
                                       p->vx *= ROSE_ICE_DRAG;
                                       // The absolute value always sends the rose upwards. A plain
                                       // sign change would push one that is still below the floor
                                       // but already rising back down.
                                       p->vy = std::fabs(p->vy) * ROSE_ICE_BOUNCE;
                                       // A rose landing at 0.042 would bounce at about 0.041,
                                       // under the threshold, so it stops dead. Gravity adds a
                                       // little fall each later update, but this clears it again
                                       // before the rose moves.
                                       if (p->vy < ROSE_ICE_REST)
                                           p->vy = 0.0f;
                                       p->vz *= ROSE_ICE_DRAG;
                                   }
                               });
}

void RoseParticles::InitType()
{
    Material* pMaterial = CharacterParticles_TakeMaterial(&gpRoseMaterial, ROSEPARTICLES_MATERIAL, 0);
    gRoseType.Init("Rose Particles", pMaterial, 5.0f, 0.2f, 0.2f, 4);
    gRoseEnvelope[0] = {0.0f, 1.0f, 1.0f};
    gRoseEnvelope[1] = {1.0f, 1.0f, 1.0f};
    gRoseType.SetEnvelope(2, gRoseEnvelope);
    // Since roses never age out, the count limit in Update is what stops them from piling up.
    gRoseType.flags |= PARTICLE_TYPE_NEVER_EXPIRE | PARTICLE_TYPE_ALWAYS_ACTIVE | PARTICLE_TYPE_NO_BOUNDING_BOX |
                       PARTICLE_TYPE_UPDATE_OUTSIDE_VIEW;
    gRoseType.update = RoseParticles_UpdateParticles;
}

// The camera position: the translation row of the camera matrix.
static void RoseParticles_CameraPosition(const View* pCamera, Vector* pOut)
{
    *pOut = {pCamera->camera.m[3][0], pCamera->camera.m[3][1], pCamera->camera.m[3][2], 0.0f};
}

void RoseParticles::Create(View* pCamera, const Vector* pTarget)
{
    // Both pointers are kept and read at each throw and again by Reset, so the camera and the
    // target must outlive this object.
    camera = pCamera;
    target = pTarget;
    counter = 0;
    emit = 0;
    RoseParticles_CameraPosition(camera, &position);
    emitter = ParticleSystem::Create(&gRoseType, &position, ROSE_BOX, 1.0f, 1, NULL);
    gRoseType.acceleration.y = -0.5f;
    gRoseType.drag = 0.8f;
    // Roses come to rest with their position at 0.8 of their height above zero, not at zero
    // itself.
    if (emitter)
        emitter->floorHeight = 0.8f * gRoseType.height;
    // Reset calls Release, which gives the material back, and then comes here without running
    // InitType. The material is therefore loaded again and put back into the type, which would
    // otherwise keep the old pointer.
    if (!gpRoseMaterial)
        gpRoseMaterial = Material::Create(ROSEPARTICLES_MATERIAL);
    gRoseType.pMaterial = gpRoseMaterial;
}

void RoseParticles::Update(float score)
{
    // The period is drawn anew each update, so throws come at irregular intervals. The first
    // update always passes, as 0 divides evenly; a counter of 50 passes only if 25 is drawn.
    const int32 period = Random(&gGeneralSeed, 25, 30);
    emit = (counter % period) == 0;
    counter++;
    // A score of 0.5 allows 20 roses, while 0.1 would allow 4 and is raised to 5. The count is
    // tested before the throw, so one batch can carry it past the limit.
    float limit = ROSE_MOST_PER_SCORE * score;
    if (limit < ROSE_LEAST)
        limit = ROSE_LEAST;
    if (!emitter || !emit || (float)emitter->nmbrOfParticles > limit)
        return;
    RoseParticles_CameraPosition(camera, &position);
    const int32 roses = Random(&gTrickSeed, 1, 3) + 1;
    for (int32 i = 0; i < roses; i++)
    {
        // The first row of the camera matrix is its sideways axis; normalising it makes the offset
        // exactly ROSE_SIDE units.
        const Vector side = {camera->camera.m[0][0], camera->camera.m[0][1], camera->camera.m[0][2], 0.0f};
        Vector d = side;
        d.Normalise(&side);
        const float toSide = Random(&gTrickSeed, 0, 2) == 1 ? -ROSE_SIDE : ROSE_SIDE;
        d = {d.x * toSide, d.y * toSide, d.z * toSide, 0.0f};
        // Aimed from the shifted starting point, not from the camera, so roses from either side
        // converge on the target.
        const Vector aim = {target->x - position.x - d.x, target->y - position.y - d.y, target->z - position.z - d.z,
                            0.0f};
        Vector v = aim;
        v.Normalise(&aim);
        Particle* p = emitter->CreateParticle();
        if (!p)
            continue;
        p->x = position.x + d.x + Randomf(&gTrickSeed, -ROSE_SCATTER, ROSE_SCATTER);
        p->y = position.y + d.y + Randomf(&gTrickSeed, -ROSE_SCATTER, ROSE_SCATTER);
        p->z = position.z + d.z + Randomf(&gTrickSeed, -ROSE_SCATTER, ROSE_SCATTER);
        p->vx = v.x * ROSE_SPEED + Randomf(&gTrickSeed, -0.01f, 0.01f);
        // The extra upward speed makes a lob: drag keeps only 0.8 of it each update, so the rose
        // rises briskly and then sinks.
        p->vy = v.y * ROSE_SPEED + Randomf(&gTrickSeed, 0.1f, 0.2f);
        p->vz = v.z * ROSE_SPEED + Randomf(&gTrickSeed, -0.01f, 0.01f);
        // Each rose picks one of the type's textures at birth.
        p->frameOffset = (float)Random(&gTrickSeed, 0, gRoseType.numTextures);
        const bool bFlip = Random(&gGeneralSeed, 0, 2) != 0; // the side is drawn first
        const float angle = Randomf(&gTrickSeed, CP_PI / 16.0f, CP_PI / 8.0f);
        // The tilt is 11.25 to 22.5 degrees, or its mirror image at 157.5 to 168.75 degrees. The
        // callback does not turn roses, so sine and cosine are worked out only here.
        p->angle = bFlip ? CP_PI - angle : angle;
        CharacterParticles_Rotate(p);
    }
}

void RoseParticles::Reset()
{
    Release();
    Create(camera, target);
}

void RoseParticles::Release()
{
    CharacterParticles_Release(&gpRoseMaterial, &emitter);
}

// ---------------------------------------------------------------------------------------------------------------
// Ice marks

#define SKATETRAIL_ICE_HEIGHT 0.01f
#define SKATETRAIL_RESET_ALPHA 0.2f
#define SKATETRAIL_ALPHA_STEP 0.005f // per point from the oldest
#define SKATETRAIL_ALPHA_SCALE 0.9f

void SkateTrail::Init()
{
    // Any material already held is not given back here, so each Init needs its own Release.
    material = Material::Create(SKATETRAIL_MATERIAL);
    Reset();
}

void SkateTrail::Release()
{
    if (material)
        material->Destroy();
    material = NULL;
}

void SkateTrail::Reset()
{
    for (int32 i = 0; i < SKATETRAIL_POINTS; i++)
    {
        ring[i] = {0.0f, 0.0f, 0.0f, 0.0f};
        vertices[i].colour = {1.0f, 1.0f, 1.0f, SKATETRAIL_RESET_ALPHA};
        // Draw rewrites only positions and colours, so the texture coordinates set here stay in
        // force.
        vertices[i].u = vertices[i].v = 0.0f;
    }
    head = 0;
    count = 0;
}

void SkateTrail::AddSegment(const Vector* pA, const Vector* pB, bool bLifted)
{
    for (const Vector* pPoint : {pA, pB})
    {
        Vector* pSlot = &ring[head];
        *pSlot = *pPoint;
        // Marks are flattened to just above height zero, so they do not fight with ice at that
        // height for the same depth.
        pSlot->y = SKATETRAIL_ICE_HEIGHT;
        // The fourth component serves as the lifted flag, which Draw tests to hide the point.
        pSlot->w = bLifted ? 1.0f : 0.0f;
        head = (head + 1) % SKATETRAIL_POINTS;
    }
    // Once the ring is full the count stays at its maximum and new points overwrite the oldest.
    count += 2;
    if (count > SKATETRAIL_POINTS)
        count = SKATETRAIL_POINTS;
}

void SkateTrail::Draw()
{
    Material_ResetCurrent(-1);
    // Adding the ring size keeps the remainder from going negative: in a ring of 100, head 10 and
    // count 40 give 70. When the ring is full, the start is the head itself, the oldest point.
    int32 start = (head - count + SKATETRAIL_POINTS) % SKATETRAIL_POINTS;
    for (int32 i = 0; i < count; i++)
    {
        const Vector* pPoint = &ring[(start + i) % SKATETRAIL_POINTS];
        vertices[i].position = *pPoint;
        // Marks strengthen towards the newest: point 0 is invisible and point 100 has alpha 0.45.
        // Lifted points get 0, so the strip can run on across a jump without showing.
        float alpha = pPoint->w == 1.0f ? 0.0f : (float)i * SKATETRAIL_ALPHA_STEP * SKATETRAIL_ALPHA_SCALE;
        vertices[i].colour = {1.0f, 1.0f, 1.0f, alpha};
    }
    // Points come in pairs, so this leaves a lone first segment undrawn; two points cannot form a
    // triangle.
    if (count < 3 || !material)
        return;
    material->Use(0);
    vertices[0].Draw(count, 1.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Ice spray

#define ICESPRAY_GRAVITY 0.15f // units a second each second
#define ICESPRAY_BOUNCE -0.3f  // of the vertical speed kept, reversed
#define ICESPRAY_LIFE 80       // update steps before a record retires
// Matched to the life: 80 steps of 0.0125 bring alpha from 1 to exactly 0, so changing either
// constant means changing the other.
#define ICESPRAY_FADE 0.0125f  // alpha lost an update step
#define ICESPRAY_SIZE 0.02f

static PtrListDL<IceSprayRecord>* gpSprayPool = NULL;
static Material* gpIceMaterial = NULL;
static uint8 bIceMaterialLoaded = 0;
static float gSprayStep = 0.0f; // of the update in progress

void IceSpray_Init()
{
    if (!gpSprayPool)
    {
        gpSprayPool = new PtrListDL<IceSprayRecord>();
        gpSprayPool->Init(ICESPRAY_MAX_RECORDS);
    }
    if (!bIceMaterialLoaded)
    {
        gpIceMaterial = Material::Create(ICESPRAY_MATERIAL);
        bIceMaterialLoaded = 1;
    }
}

void IceSpray_Deinit()
{
    if (bIceMaterialLoaded)
    {
        gpIceMaterial->Destroy();
        gpIceMaterial = NULL;
        bIceMaterialLoaded = 0;
    }
    if (gpSprayPool)
    {
        gpSprayPool->Deinit();
        delete gpSprayPool;
        gpSprayPool = NULL;
    }
}

PtrListDL<IceSprayRecord>* IceSpray_GetPool()
{
    return gpSprayPool;
}

void IceSpray_Spawn(int32 kind, const Vector* pPosition, const Vector* pVelocity)
{
    // When the pool is full the new drop is discarded, and those already flying are left alone.
    if (kind != 0 || !gpSprayPool || gpSprayPool->IsFull())
        return;
    IceSprayRecord* pRecord = gpSprayPool->Add();
    pRecord->position = *pPosition;
    pRecord->velocity = *pVelocity;
    pRecord->age = 0;
    pRecord->active = 1;
}

static void IceSpray_UpdateRecord(IceSprayRecord* pRecord)
{
    const float dt = gSprayStep;
    // Velocity is updated before position, so gravity already acts on the first step.
    pRecord->velocity.y = pRecord->velocity.y - dt * ICESPRAY_GRAVITY;
    pRecord->position.x += dt * pRecord->velocity.x;
    pRecord->position.y += dt * pRecord->velocity.y;
    pRecord->position.z += dt * pRecord->velocity.z;
    if (pRecord->position.y < 0.0f)
    {
        // Lifted back to the ice before the bounce, so the next step does not start below it. A
        // fall at -0.5 comes back up at 0.15.
        pRecord->position.y = 0.0f;
        pRecord->velocity.y = pRecord->velocity.y * ICESPRAY_BOUNCE;
    }
    // Tested before the age is raised, so a record is retired in its 81st update. By then its last
    // drawn age was 80, which keeps the alpha from going negative.
    if (pRecord->age >= ICESPRAY_LIFE)
        pRecord->active = 0;
    pRecord->age++;
}

void IceSpray_Update(float dt)
{
    if (!gpSprayPool)
        return;
    // UpdateRecord receives only the record, so the step reaches it through this static.
    gSprayStep = dt;
    // A record given back takes the slot of one already updated, so the walk goes straight on.
    for (IceSprayRecord** ppRecord = gpSprayPool->GetFirst(); *ppRecord; ppRecord++)
    {
        IceSpray_UpdateRecord(*ppRecord);
        if (!(*ppRecord)->active)
            gpSprayPool->RemoveAt(ppRecord);
    }
}

void IceSpray_Draw()
{
    if (!gpSprayPool)
        return;
    View* pView = View_GetCurrent();
    if (!pView)
        return;
    pView->SetWorldMatrix(NULL);
    for (IceSprayRecord** ppRecord = gpSprayPool->GetFirst(); *ppRecord; ppRecord++)
    {
        const IceSprayRecord* pRecord = *ppRecord;
        if (!pRecord->active)
            continue;
        if (gpIceMaterial)
            gpIceMaterial->Use(0);
        Blitter_Particle particle;
        particle.position = pRecord->position;
        particle.colour = {1.0f, 1.0f, 1.0f, 1.0f - (float)pRecord->age * ICESPRAY_FADE};
        particle.size = ICESPRAY_SIZE;
        particle.rotation = 0.0f;
        particle.Draw(1);
    }
}
