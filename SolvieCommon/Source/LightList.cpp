/*
 * Creates a light list on the engine heap and fills in the lights added to it. Create sizes the
 * light pool once, AddLight takes entries from it and returns NULL when it yields none, and
 * Destroy releases the pool before the list itself.
 */
#include "LightList.h"

#include "Heap.h"

#include <cstring>
#include <new>

void PointLight::SetPosition(const Vector* pPosition)
{
    x = pPosition->x;
    y = pPosition->y;
    z = pPosition->z;
}

void PointLight::SetParams(const PointLightParams* pLightParams)
{
    range = pLightParams->range;
    rangeSquared = range * range;
    r = pLightParams->r;
    g = pLightParams->g;
    b = pLightParams->b;
    enabled = pLightParams->enabled;
    // Derived here so that they stay in step with range, which must not be 0.
    invRangeSquared = 1.0f / rangeSquared;
    invRange = 1.0f / range;
}

LightList* LightList::Create(int32 maxLights, const void* pSettings)
{
    LightList* pList = new (Heap_MemAlloc(sizeof(LightList))) LightList();
    pList->lights.Init(maxLights);
    if (pSettings)
        std::memcpy(pList->settings, pSettings, sizeof(pList->settings));
    else
        std::memset(pList->settings, 0, sizeof(pList->settings));
    return pList;
}

void LightList::Destroy(LightList* pList)
{
    pList->lights.Deinit();
    // Placement new built the list, so its destructor is called by hand before the memory is
    // freed.
    pList->~LightList();
    Heap_MemFree(pList);
}

PointLight* LightList::AddLight(LightList* pList, const Vector* pPosition, const PointLightParams* pLightParams)
{
    PointLight* pLight = pList->lights.Add();
    if (!pLight)
        return NULL;
    pLight->pOwner = NULL;
    pLight->SetPosition(pPosition);
    pLight->SetParams(pLightParams);
    pLight->pOwner = pList;
    return pLight;
}
