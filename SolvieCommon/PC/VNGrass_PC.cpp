/*
 * Loads grass types from an ini file, one per section, and builds for each a vertex buffer of
 * random blades with the constants that go with it. A section header opens a type filled with
 * default values, and the keys after it overwrite them. Derived values and blades wait for a
 * second pass, since heights and movement are not final until the file has been read. The types
 * live in one array that Grass_Init allocates, the lookups read, and Grass_Deinit frees along with
 * the buffers and materials.
 */
#include "VNGrass_PC.h"

#include "Assert.h"
#include "FileSys.h"
#include "Heap.h"
#include "Material.h"
#include "StdMath.h"
#include "Str.h"
#include "System.h"
#include "TyndoIni.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

// Each blade shows a strip one eighth of the texture wide. Strips start at 0, 0.125 and so on up
// to 0.75; the next start would be 0.875 and goes back to 0, so seven strips are used.
#define GRASS_U_STEP 0.125f
#define GRASS_U_WRAP 0.875f

static GrassType* pGrassTypes = NULL;
static int32 nmbrGrassTypes = 0;
static float grassSwayTable[GRASS_SWAY_TABLE_SIZE];

static const uint32 grassChannelMasks[4] = {0x000000FFu, 0x0000FF00u, 0x00FF0000u, 0xFF000000u};

enum GrassFieldKind
{
    GRASS_FLOAT,
    GRASS_INT,
    GRASS_MATERIAL
};

// Ties an ini key to the place of its value in GrassType; the scale is applied to floats only.
// With a scale of 100, a highDetailRadius of 50 in the file is stored as 5000.
struct GrassField
{
    const char* pKey;
    size_t offset;
    GrassFieldKind kind;
    float scale;
};

static const GrassField grassFields[] = {
    {"highDetailRadius", offsetof(GrassType, highDetailRadius), GRASS_FLOAT, 100.0f},
    {"maxVisibleRadius", offsetof(GrassType, maxVisibleRadius), GRASS_FLOAT, 100.0f},
    {"clumpSize", offsetof(GrassType, clumpSize), GRASS_INT, 1.0f},
    {"density", offsetof(GrassType, density), GRASS_INT, 1.0f},
    {"minHeight", offsetof(GrassType, minHeight), GRASS_FLOAT, 100.0f},
    {"maxHeight", offsetof(GrassType, maxHeight), GRASS_FLOAT, 100.0f},
    {"width", offsetof(GrassType, width), GRASS_FLOAT, 100.0f},
    {"movement", offsetof(GrassType, movement), GRASS_FLOAT, 100.0f},
    {"animSpeed", offsetof(GrassType, animSpeed), GRASS_FLOAT, 1.0f},
    {"pushAwayRadius", offsetof(GrassType, pushAwayRadius), GRASS_FLOAT, 100.0f},
    {"maxPushAway", offsetof(GrassType, maxPushAway), GRASS_FLOAT, 1.0f},
    {"numTextures", offsetof(GrassType, numTextures), GRASS_INT, 1.0f},
    {"upVector", offsetof(GrassType, upVector), GRASS_FLOAT, 1.0f},
    {"textureAnimSpeed", offsetof(GrassType, textureAnimSpeed), GRASS_FLOAT, 1.0f},
    {"material", offsetof(GrassType, pMaterial), GRASS_MATERIAL, 1.0f},
};

// The values a type takes when no "default" section came before it (stored, that is scaled).
static void GrassType_SetBuiltInDefaults(GrassType* pType)
{
    pType->highDetailRadius = 5000.0f;
    pType->maxVisibleRadius = 10000.0f;
    pType->clumpSize = 16;
    pType->density = 1;
    pType->minHeight = 50.0f;
    pType->maxHeight = 150.0f;
    pType->width = 20.0f;
    pType->movement = 8.0f;
    pType->animSpeed = 30.0f;
    pType->pushAwayRadius = 150.0f;
    pType->maxPushAway = 83.0f;
    pType->numTextures = 1;
    pType->upVector = 1.0f;
    pType->textureAnimSpeed = 0.0f;
    pType->highDetailRadiusSquared = 25000000.0f;
}

static void GrassType_Setup(GrassType* pType, const GrassType* pDefault)
{
    // The default section's own keys have been read by the time another section starts, so their
    // values are what is copied. Types placed before it get the built-in values. A new numeric
    // field has to sit between highDetailRadius and pMaterial to be inherited.
    if (pDefault)
    {
        // Every numeric field, highDetailRadius through textureAnimSpeed; never the material.
        std::memcpy(&pType->highDetailRadius, &pDefault->highDetailRadius,
                    offsetof(GrassType, pMaterial) - offsetof(GrassType, highDetailRadius));
        pType->highDetailRadiusSquared = pDefault->highDetailRadiusSquared;
    }
    else
        GrassType_SetBuiltInDefaults(pType);
    // Mode 0 is software vertex processing, and the buffer has to be made for it. The managed pool
    // keeps the contents through a device reset, so the blades need filling just once.
    DWORD usage = System_GetVertexProcessingMode() == 0 ? D3DUSAGE_SOFTWAREPROCESSING : 0;
    HRESULT result =
        pd3dDevice->CreateVertexBuffer(GRASS_BLADE_BUFFER_SIZE, usage, 0, D3DPOOL_MANAGED, &pType->pBladeBuffer);
    ASSERT(SUCCEEDED(result), "CreateVertexBuffer failed");
    pType->pSwayTable = grassSwayTable;
}

static void GrassType_ReadKey(GrassType* pType, const TyndoIniLine* pLine)
{
    const char* pKey = pLine->GetKey();
    for (const GrassField& field : grassFields)
    {
        if (FileSys_CompareNames(pKey, field.pKey) != 0)
            continue;
        void* pField = (char*)pType + field.offset;
        if (field.kind == GRASS_FLOAT)
        {
            float value = 0.0f;
            pLine->ReadFloat(0, &value);
            *(float*)pField = value * field.scale;
        }
        else if (field.kind == GRASS_INT)
        {
            int32 value = 0;
            pLine->ReadInt(0, &value);
            *(int32*)pField = value;
        }
        else
        {
            const char* pName = NULL;
            if (!pLine->ReadString(0, &pName))
                return;
            // A second "material" line replaces the first without keeping its reference.
            if (pType->pMaterial)
                pType->pMaterial->Destroy();
            pType->pMaterial = Material::Create(pName);
        }
        return;
    }
    Assert_Fail("false", Str_Printf("Wot's this then? '%s'", pKey), __FILE__, __LINE__);
}

// The 64 blades of a type, drawn from the generator seed shared by all types in file order.
static void GrassType_FillBlades(GrassType* pType, uint32* pSeed)
{
    if (!pType->pBladeBuffer)
        return;
    BYTE* pData = NULL;
    HRESULT result = pType->pBladeBuffer->Lock(0, 0, &pData, 0);
    ASSERT(SUCCEEDED(result), "Grass_Init: failed to lock the blade buffer");
    if (FAILED(result) || !pData)
        return;
    GrassBladeVertex* pVertex = (GrassBladeVertex*)pData;
    float u = 0.0f;
    for (int32 blade = 0; blade < GRASS_BLADES; blade++)
    {
        float weights[3];
        for (int32 i = 0; i < 3; i++)
            weights[i] = Randomf(pSeed, 0.0f, 1.0f);
        // Dividing by the sum makes the three weights add up to 1: 0.9, 0.6 and 0.3 become about
        // 0.5, 0.33 and 0.17.
        float sum = weights[0] + weights[1] + weights[2];
        for (int32 i = 0; i < 3; i++)
            weights[i] /= sum;
        // One random number serves two values: its lowest two bits choose the channel mask and the
        // six above them give a phase from 0 to 63. With 183 in the low byte, the mask is
        // 0xFF000000 and the phase 45.
        int32 b = RandomBits(pSeed);
        uint32 mask = grassChannelMasks[b & 3];
        uint16 phase = (uint16)((b & 255) >> 2);
        float h = Randomf(pSeed, pType->minHeight, pType->maxHeight);
        const float m = pType->movement;
        // Two triangles, corners 0, 1, 2 and 0, 2, 3. Corners 0 and 1 are the top edge and carry
        // the movement and height; corners 2 and 3 are the foot and have 0 for both.
        const struct
        {
            uint16 corner;
            float u, v, sway, height;
        } corners[GRASS_VERTICES_PER_BLADE] = {
            {0, u, 0.0f, m, h}, {1, u + GRASS_U_STEP, 0.0f, m, h},       {2, u + GRASS_U_STEP, 1.0f, 0.0f, 0.0f},
            {0, u, 0.0f, m, h}, {2, u + GRASS_U_STEP, 1.0f, 0.0f, 0.0f}, {3, u, 1.0f, 0.0f, 0.0f},
        };
        for (const auto& c : corners)
        {
            std::memcpy(pVertex->weights, weights, sizeof(weights));
            pVertex->corner = c.corner;
            pVertex->phase = phase;
            pVertex->u = c.u;
            pVertex->v = c.v;
            pVertex->sway = c.sway;
            pVertex->height = c.height;
            pVertex->channelMask = mask;
            pVertex++;
        }
        u += GRASS_U_STEP;
        if (u >= GRASS_U_WRAP)
            u = 0.0f;
    }
    pType->pBladeBuffer->Unlock();
}

static void GrassType_Prepare(GrassType* pType, uint32* pSeed)
{
    // Computed again for each type, since a key may have changed the radius after the default
    // square was stored. With the built-in radii, 10000 - 5000 gives a range of 5000, a square of
    // 25000000 and a fadeFactor of 0.00000004.
    pType->highDetailRadiusSquared = pType->highDetailRadius * pType->highDetailRadius;
    float fadeRange = pType->maxVisibleRadius - pType->highDetailRadius;
    pType->fadeRangeSquared = fadeRange * fadeRange;
    pType->fadeFactor = 1.0f / pType->fadeRangeSquared;
    pType->bladesPerClump = pType->clumpSize * pType->density;
    const float w = pType->width;
    const float up = pType->upVector;
    // The rows follow the corner numbers stored in the blade vertices: 0 and 1 at the top, 2 and 3
    // at the foot. The two orders have to change together.
    const float corners[4][4] = {
        {-w, up, 0.0f, 1.0f}, {w, up, 0.0f, 1.0f}, {w, 0.0f, 0.0f, 0.0f}, {-w, 0.0f, 0.0f, 0.0f}};
    std::memcpy(pType->cornerTemplate, corners, sizeof(corners));
    GrassType_FillBlades(pType, pSeed);
}

void Grass_Init(const char* pFileName)
{
    ASSERT(pGrassTypes == NULL && nmbrGrassTypes == 0, "Grass module re-initialised");
    if (pGrassTypes)
        return;
    for (int32 i = 0; i < GRASS_SWAY_TABLE_SIZE; i++)
        grassSwayTable[i] = (float)std::sin((double)i * 3.14159265358979323846 / 128.0);

    TyndoIni ini;
    ini.Open(pFileName);
    if (ini.nmbrOfSections <= 0)
        return;
    pGrassTypes = (GrassType*)Heap_MemAlloc((size_t)ini.nmbrOfSections * sizeof(GrassType));
    // The zeros make the material and buffer pointers NULL, which the tests in GrassType_ReadKey
    // and Grass_Deinit depend on.
    std::memset(pGrassTypes, 0, (size_t)ini.nmbrOfSections * sizeof(GrassType));
    nmbrGrassTypes = ini.nmbrOfSections;

    int32 grassIndex = -1;
    // Points into the array, which does not move during the read. The default section is also a
    // type itself, with an index and blades of its own.
    const GrassType* pDefault = NULL;
    for (int32 i = 0; i < ini.GetNmbrOfLines(); i++)
    {
        const TyndoIniLine* pLine = ini.GetLine(i);
        if (pLine->GetSection())
        {
            grassIndex++;
            ASSERT(grassIndex < nmbrGrassTypes, "too many grass types");
            if (grassIndex >= nmbrGrassTypes)
                break;
            GrassType* pType = &pGrassTypes[grassIndex];
            GrassType_Setup(pType, pDefault);
            std::snprintf(pType->name, sizeof(pType->name), "%s", pLine->GetSection());
            if (FileSys_CompareNames(pType->name, "default") == 0)
                pDefault = pType;
        }
        // A key before the first section belongs to no type.
        if (pLine->GetKey() && grassIndex >= 0)
            GrassType_ReadKey(&pGrassTypes[grassIndex], pLine);
    }
    ini.Close();

    // One seed runs through all types, so a type inserted or taken out shifts the random draws of
    // those after it, as does a change to the order of draws in GrassType_FillBlades.
    uint32 seed = 0;
    for (int32 i = 0; i < nmbrGrassTypes; i++)
        GrassType_Prepare(&pGrassTypes[i], &seed);
}

void Grass_Deinit()
{
    for (int32 i = 0; i < nmbrGrassTypes; i++)
    {
        GrassType* pType = &pGrassTypes[i];
        if (pType->pBladeBuffer)
            pType->pBladeBuffer->Release();
        if (pType->pMaterial)
            pType->pMaterial->Destroy();
    }
    if (pGrassTypes)
        Heap_MemFree(pGrassTypes);
    pGrassTypes = NULL;
    nmbrGrassTypes = 0;
}

int32 Grass_FindType(const char* pName)
{
    if (!pName)
        return -1;
    // The index is the section's place in the file, and the first match wins when two sections
    // have the same name.
    for (int32 i = 0; i < nmbrGrassTypes; i++)
    {
        if (FileSys_CompareNames(pGrassTypes[i].name, pName) == 0)
            return i;
    }
    return -1;
}

int32 Grass_GetNmbrOfTypes()
{
    return nmbrGrassTypes;
}

const GrassType* Grass_GetType(int32 index)
{
    // The -1 of a failed Grass_FindType can be passed in and gives NULL.
    return index >= 0 && index < nmbrGrassTypes ? &pGrassTypes[index] : NULL;
}

void Grass_Draw(ModelInstance* pInstance, uint32 subObjectFlags)
{
    (void)pInstance;
    (void)subObjectFlags;
}
