#include "CharacterParticles.h"

#include "Assert.h"
#include "Material.h"
#include "View.h"

#include <initializer_list>

// ---------------------------------------------------------------------------------------------------------------
// Ice marks

#define SKATETRAIL_ICE_HEIGHT 0.01f
#define SKATETRAIL_RESET_ALPHA 0.2f
#define SKATETRAIL_ALPHA_STEP 0.005f // per point from the oldest
#define SKATETRAIL_ALPHA_SCALE 0.9f

void SkateTrail::Init()
{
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
        pSlot->y = SKATETRAIL_ICE_HEIGHT;
        pSlot->w = bLifted ? 1.0f : 0.0f;
        head = (head + 1) % SKATETRAIL_POINTS;
    }
    count += 2;
    if (count > SKATETRAIL_POINTS)
        count = SKATETRAIL_POINTS;
}

void SkateTrail::Draw()
{
    Material_ResetCurrent(-1);
    int32 start = (head - count + SKATETRAIL_POINTS) % SKATETRAIL_POINTS;
    for (int32 i = 0; i < count; i++)
    {
        const Vector* pPoint = &ring[(start + i) % SKATETRAIL_POINTS];
        vertices[i].position = *pPoint;
        float alpha = pPoint->w == 1.0f ? 0.0f : (float)i * SKATETRAIL_ALPHA_STEP * SKATETRAIL_ALPHA_SCALE;
        vertices[i].colour = {1.0f, 1.0f, 1.0f, alpha};
    }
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
    pRecord->velocity.y = pRecord->velocity.y - dt * ICESPRAY_GRAVITY;
    pRecord->position.x += dt * pRecord->velocity.x;
    pRecord->position.y += dt * pRecord->velocity.y;
    pRecord->position.z += dt * pRecord->velocity.z;
    if (pRecord->position.y < 0.0f)
    {
        pRecord->position.y = 0.0f;
        pRecord->velocity.y = pRecord->velocity.y * ICESPRAY_BOUNCE;
    }
    if (pRecord->age >= ICESPRAY_LIFE)
        pRecord->active = 0;
    pRecord->age++;
}

void IceSpray_Update(float dt)
{
    if (!gpSprayPool)
        return;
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
