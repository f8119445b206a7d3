// Point lights: a small pool of lights with a position, colour and range that the game fills and bakes into a
// model's vertex colours once.
#pragma once

#include "PtrListDL.h"
#include "Types.h"
#include "Vector.h"

#define LIGHTLIST_NMBR_OF_SETTINGS 8

// What LightList::AddLight takes.
struct PointLightParams
{
    float r, g, b, a;
    float range;
    uint8 enabled;
};

class LightList;

class PointLight
{
  public:
    float x, y, z;
    float invRangeSquared;
    float r, g, b;
    float invRange;
    float range;
    float rangeSquared;
    uint8 enabled;
    LightList* pOwner;

    void SetPosition(const Vector* pPosition);
    void SetParams(const PointLightParams* pLightParams);
};

class LightList
{
  public:
    PtrListDL<PointLight> lights;
    // Copied from the settings given at creation (the game passes the lit model's bounding record).
    uint32 settings[LIGHTLIST_NMBR_OF_SETTINGS];

    // A list with a pool of maxLights lights (none for 0); pSettings, when given, is eight words.
    static LightList* Create(int32 maxLights, const void* pSettings);
    static void Destroy(LightList* pList);
    // A full pool is the fatal check "list full".
    static PointLight* AddLight(LightList* pList, const Vector* pPosition, const PointLightParams* pLightParams);
};
