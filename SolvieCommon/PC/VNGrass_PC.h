// Grass types read from "grass_types.ini" at start-up: blade sizes, density, reach, material and sway, and for
// each type a prepared buffer of 64 blades. Materials name a grass type in their "effect" line; a model template
// that carries grass patches would draw them with Grass_Draw.
#pragma once

#include "Types.h"

#include <d3d8.h>

class Material;

#define GRASS_NAME_SIZE 32
#define GRASS_BLADES 64
#define GRASS_VERTICES_PER_BLADE 6
#define GRASS_SWAY_TABLE_SIZE 256

struct GrassType
{
    char name[GRASS_NAME_SIZE];
    // Read from the file (distances and sizes in hundredths of their file value).
    float highDetailRadius;
    float maxVisibleRadius;
    int32 clumpSize;
    int32 density;
    float minHeight;
    float maxHeight;
    float width;
    float movement;
    float animSpeed;
    float pushAwayRadius;
    float maxPushAway;
    int32 numTextures;
    float upVector;
    float textureAnimSpeed;
    Material* pMaterial;
    // Prepared at start-up.
    IDirect3DVertexBuffer8* pBladeBuffer;
    float cornerTemplate[4][4];
    float highDetailRadiusSquared;
    float fadeRangeSquared;
    float fadeFactor;
    int32 bladesPerClump;
    const float* pSwayTable;
};

// One corner of a blade in the blade buffer.
struct GrassBladeVertex
{
    float weights[3]; // where the blade stands in its patch's triangle (summing to 1)
    uint16 corner;    // 0 to 3, into the corner template
    uint16 phase;     // 0 to 63, into the sway table
    float u, v;
    float sway;   // how far the corner sways (0 at the root)
    float height; // 0 at the root
    uint32 channelMask;
};
static_assert(sizeof(GrassBladeVertex) == 36, "blade vertices are 36 bytes");
#define GRASS_BLADE_BUFFER_SIZE (GRASS_BLADES * GRASS_VERTICES_PER_BLADE * (int32)sizeof(GrassBladeVertex))

void Grass_Init(const char* pFileName);
// Releases the blade buffers and the materials (at shutdown, before the device goes).
void Grass_Deinit();
// The index of the type of that name (without regard to case), or -1.
int32 Grass_FindType(const char* pName);
int32 Grass_GetNmbrOfTypes();
const GrassType* Grass_GetType(int32 index);

class ModelInstance;
// Draws the grass patches of a model template. No template carries grass here, so it draws nothing.
void Grass_Draw(ModelInstance* pInstance, uint32 subObjectFlags);
