// Collision against a level's static geometry: the triangles of a model's rigid sub-objects, copied into world
// space in one block of fixed size and indexed by a uniform grid over x and z, answer sphere and segment tests.
// The rays cast since the last frame are kept for a debug drawing.
#pragma once

#include "Types.h"
#include "Vector.h"

class Model;

// One contact. Results of a sphere test are written one after another.
struct CollisionResult
{
    Vector position; // a ray's hit point (w not written); a sphere's: the triangle's corner 0, w its colour word
    Vector normal;   // towards the tested side; w the triangle's fourth normal word
    Vector colour;   // r, g, b, a in 0..1 at the position
    Model* pModel;   // hit by the dynamic pass; NULL for a triangle
    int32 subObject;
    uint32 materialId;
    uint8* pEnable; // the item's enable byte, or NULL
    float t;        // a ray's hit on a triangle: the fraction of the segment
};

// Ray modes: dynamic items, then triangles; dynamic items only; triangles only.
#define COLLISION_RAY_ALL 0
#define COLLISION_RAY_DYNAMIC 1
#define COLLISION_RAY_STATIC 2

// Rays kept for the debug drawing each frame.
#define COLLISION_MAX_DEBUG_RAYS 256
// Dynamic items the pool holds (nothing adds any).
#define COLLISION_MAX_DYNAMIC_ITEMS 1024
// Distinct enable bytes the items of one world may name.
#define COLLISION_MAX_ENABLES 1024
// Grids asked of Collision_InitFromModel are at least this many cells a side.
#define COLLISION_MIN_MODEL_GRID 64

// A world over x from originX to originX + sizeX and z likewise (originY is not used), of heapSize bytes.
void Collision_Init(int32 heapSize, float originX, float originY, float originZ, float sizeX, float sizeZ,
                    int32 gridWidth, int32 gridHeight);
// A world over the box of the model as placed by its matrix 0, with a margin.
void Collision_InitFromModel(int32 heapSize, Model* pModel, int32 gridWidth, int32 gridHeight);
// Adds the triangles of one rigid sub-object, or of every one (subObject < 0). While pEnable is not NULL and
// its byte is 0, the tests skip them.
void Collision_AddStaticModel(Model* pModel, uint8* pEnable, int32 subObject);
void Collision_Deinit();

// The contacts of a sphere (at most maxResults, copied to pResults when given), skipping materials whose id
// shares a bit with ignoreMask.
int32 Collision_SphereCollide(const Vector* pCentre, float radius, CollisionResult* pResults, uint32 ignoreMask,
                              int32 maxResults);
// The nearest hit of the segment from pStart to pEnd.
bool Collision_RayCollide(const Vector* pStart, const Vector* pEnd, CollisionResult* pResult, int32 mode,
                          uint32 ignoreMask);
// The segment against a model's box, or one sub-object's (subObject >= 0).
bool Collision_RayCollideDynamicModel(const Vector* pStart, const Vector* pEnd, CollisionResult* pResult, Model* pModel,
                                      int32 subObject);

// The debug option and the ray records, for the engine's life.
void Collision_InitDebug();
void Collision_DeinitDebug();
// Once a frame after the game's draw: draws the recorded rays as the option says, then forgets them.
void Collision_DrawDebugRays();

// The world's state, for the tools and tests.
bool Collision_IsInitialised();
int32 Collision_GetHeapIndex();
int32 Collision_GetHeapSize();
int32 Collision_GetNmbrOfTriangles();
int32 Collision_GetNmbrOfDebugRays();
// The grid frame: minimum x and z, maximum x and z, cell width and depth, columns and rows.
struct CollisionGridFrame
{
    int32 minimumX, minimumZ;
    int32 maximumX, maximumZ;
    int32 cellWidth, cellDepth;
    int32 gridWidth, gridHeight;
};
void Collision_GetGridFrame(CollisionGridFrame* pFrame);
// How many triangle entries a cell holds.
int32 Collision_GetNmbrOfCellEntries(int32 column, int32 row);
