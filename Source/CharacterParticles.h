// The character effects. On the engine's particle systems: the sparkles at the skater's blades during tricks,
// the glitter trail of the edit box and the main menu, the snowflake trail of the mouse cursor and the roses
// thrown onto the ice at the end of a show; each owns one particle type of the module whose update slot is the
// effect's own callback. Beside them: the ice marks each blade leaves (a ring of points drawn as one triangle
// strip) and the spray of ice the blades throw up (a pool of small particles of the module's own). Random draws
// come from the game's two seeds in a fixed order, which replays depend on.
#pragma once

#include "Blitter.h"
#include "PtrListDL.h"
#include "Types.h"
#include "Vector.h"

class Material;
class Model;
class ParticleSystem;
class Skater;
class View;

#define TRICKPARTICLES_MATERIAL "Particle_Sparkle_01"
#define GLITTER_MATERIAL_NAMEENTRY "Particle_Glitter_NameEntry"
#define GLITTER_MATERIAL_MAINMENU "Particle_Glitter_MainMenu"
#define MOUSETRAIL_MATERIAL "Particle_Snowflake_FrontEnd"
#define ROSEPARTICLES_MATERIAL "Particle_Rose_01"
#define GLITTER_BURST 10              // particles of one burst
#define MOUSETRAIL_CURSOR_OFFSET 20   // pixels right of and below the pointer's position
#define CHARACTERPARTICLES_DEPTH 5.0f // world units in front of the shell view's camera of the 2D trails

// ---- Trick sparkles ----

// One blade's sparkles: a sparkle at its reference point each update while enabled.
class TrickParticles
{
  public:
    ParticleSystem* emitter;
    Skater* skater;
    Model* skaterModel;
    int32 refPointIndex;
    uint8 enabled;
    Vector lastPosition;
    Vector previousPosition;
    Vector position; // the emitter's position: the reference point as last read

    static void InitType();
    // The emitter at the skater model's reference point of that name.
    void Attach(Skater* pSkater, const char* pRefPointName);
    void Update();
    // No sparkles, disabled, the model taken from the skater again and the point read afresh.
    void Reset();
    void Release();
};

// ---- Glitter trail ----

// The edit box's and the main menu's bursts of glitter at a position.
class GlitterTrail
{
  public:
    ParticleSystem* emitter;
    uint8 active;
    Vector position; // x, y, z

    // The two forms share one type: the set-up that ran last defines it. The edit box's glitter is drawn over
    // everything (no depth test or write); the main menu's keeps its material's depth settings.
    static void InitSystemNameEntry();
    static void InitSystemMainMenu();
    void Create();
    void Burst();
    void Reset();
    void Release();
};

// ---- Cursor trail ----

// Snowflakes falling from the mouse cursor while it moves.
class MouseTrail
{
  public:
    ParticleSystem* emitter;
    Vector worldPoint;
    Vector cursorPoint;
    Vector previousCursorPoint;
    uint8 moved;

    static void InitType();
    void Create();
    void Update();
    void Reset();
    void Release();
    // The cursor point below and right of the pointer, and the world point under it on the shell view.
    void UpdateCursorPoint();
    bool HasMoved();
};

// ---- Roses ----

// Roses thrown from beside the camera towards the skater at the end of a show; they settle on the ice and stay.
class RoseParticles
{
  public:
    ParticleSystem* emitter;
    View* camera;         // the game camera's view: its camera matrix places the throw
    const Vector* target; // the skater model's position
    int32 counter;
    uint8 emit;
    Vector position; // the emitter's position: the camera's as last read

    static void InitType();
    void Create(View* pCamera, const Vector* pTarget);
    // One update of the throw for the show's score (0 to 1): more roses gather the better the show.
    void Update(float score);
    // Release, then Create with the same camera and target.
    void Reset();
    void Release();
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
