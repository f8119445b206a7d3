// The character effects: the glitter trail of the edit box and the main menu; the ice marks each blade leaves (a
// ring of points drawn as one triangle strip) and the spray of ice the blades throw up (a pool of small particles
// of the module's own).
#pragma once

#include "Blitter.h"
#include "PtrListDL.h"
#include "Types.h"
#include "Vector.h"

class Material;
class ParticleSystem;

// ---- Glitter trail ----

// The edit box's and the main menu's burst of glitter at a position.
struct GlitterTrail
{
    ParticleSystem* emitter;
    uint8 active;
    float position[3];
};

// ---- Ice marks ----

#define SKATETRAIL_POINTS 200
#define SKATETRAIL_MATERIAL "BlankWhite"

class SkateTrail
{
  public:
    Blitter_TriStrip vertices[SKATETRAIL_POINTS]; // filled from the ring at each draw
    Material* material;
    Vector ring[SKATETRAIL_POINTS]; // w: 1.0 where the blade was off the ice
    int32 head;                     // the next slot to write
    int32 count;                    // points stored

    void Init();
    void Release();
    void Reset();
    // Two points, laid on the ice (y 0.01); the oldest go once the ring is full.
    void AddSegment(const Vector* pA, const Vector* pB, bool bLifted);
    // The strip from the oldest point, fading in toward the newest; lifted stretches are invisible.
    void Draw();
};

// ---- Ice spray ----

#define ICESPRAY_MAX_RECORDS 120
#define ICESPRAY_MATERIAL "Particle_Ice_01"

struct IceSprayRecord
{
    Vector position;
    Vector velocity;
    int32 age; // update steps since spawning
    uint8 active;
};

// The pool lives between Init and Deinit; every call does nothing outside that time.
void IceSpray_Init();
void IceSpray_Deinit();
// Only kind 0 spawns; with every record in use nothing happens.
void IceSpray_Spawn(int32 kind, const Vector* pPosition, const Vector* pVelocity);
void IceSpray_Update(float dt);
void IceSpray_Draw();
// The pool, NULL outside Init .. Deinit (for tests).
PtrListDL<IceSprayRecord>* IceSpray_GetPool();
