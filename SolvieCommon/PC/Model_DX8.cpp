// The models' Direct3D 8 side: the strips' welded arrays and device buffers, and the vertex colours written after
// load.
#include "Model_local.h"

#include "Assert.h"
#include "Heap.h"
#include "LightList.h"
#include "Material.h"
#include "StandIns.h"
#include "System.h"

// A device vertex: position, colour, u v, normal, the constant registers of the two skinning matrices (i16 each)
// and their two weights.
#define MODEL_DEVICE_VERTEX_SIZE 48
#define MODEL_DEVICE_COLOUR 12
// The skinning palette begins at constant register 18; palette position k takes three registers.
#define MODEL_PALETTE_REGISTER 18

static uint8 Model_VertexColourByte(uint8 c)
{
    // 128 is full intensity in the file; the rule keeps 8 bits of (c x 255) >> 7.
    return (uint8)((c * 255) >> 7);
}

// Vertex i of a batch of n into a staging vertex.
static void Model_ReadBatchVertex(const uint8* pBatch, int32 n, int32 i, int32 skinType, bool bAdditive,
                                  ModelVertex* pVertex)
{
    const uint8* pPosition = pBatch + MDL_BATCH_POSITIONS + 12 * i;
    const uint8* pNormal = pBatch + MDL_BATCH_NORMALS(n) + 4 * i;
    const uint8* pUv = pBatch + MDL_BATCH_UVS(n) + 8 * i;
    const uint8* pColour = pBatch + MDL_BATCH_COLOURS(n) + 4 * i;
    pVertex->x = Mdl_ReadFloat(pPosition);
    pVertex->y = Mdl_ReadFloat(pPosition + 4);
    pVertex->z = Mdl_ReadFloat(pPosition + 8);
    pVertex->nx = (float)(int8)pNormal[0] / 127.0f;
    pVertex->ny = (float)(int8)pNormal[1] / 127.0f;
    pVertex->nz = (float)(int8)pNormal[2] / 127.0f;
    pVertex->r = Model_VertexColourByte(pColour[0]);
    pVertex->g = Model_VertexColourByte(pColour[1]);
    pVertex->b = Model_VertexColourByte(pColour[2]);
    pVertex->a = Model_VertexColourByte(pColour[3]);
    if (bAdditive)
    {
        const float alpha = (float)pVertex->a;
        pVertex->r = (uint8)((float)pVertex->r / 255.0f * alpha / 255.0f * 255.0f);
        pVertex->g = (uint8)((float)pVertex->g / 255.0f * alpha / 255.0f * 255.0f);
        pVertex->b = (uint8)((float)pVertex->b / 255.0f * alpha / 255.0f * 255.0f);
    }
    pVertex->u = (float)Mdl_ReadInt16(pUv) / 4096.0f;
    pVertex->v = (float)Mdl_ReadInt16(pUv + 2) / 4096.0f;
    pVertex->weight = (float)Mdl_ReadInt16(pUv + 4) / 4096.0f;
    pVertex->matrix1 = Mdl_ReadInt16(pUv + 6) >> 2;
    // Only two-matrix vertices had their second index made a palette position: any other takes the first twice.
    pVertex->matrix2 = skinType == MODEL_SKIN_TWO_MATRICES ? pNormal[3] >> 1 : pVertex->matrix1;
}

// One triangle of the ring, added so that it faces the way its vertex normals point: counter-clockwise seen from
// that side, which the materials' culling keeps.
static void Model_AddTriangle(ModelStripBuffers* pBuffers, const ModelVertex* pSlots)
{
    const ModelVertex& s0 = pSlots[0];
    const ModelVertex& s1 = pSlots[1];
    const ModelVertex& s2 = pSlots[2];
    const Vector e1 = {s1.x - s0.x, s1.y - s0.y, s1.z - s0.z, 0.0f};
    const Vector e2 = {s2.x - s0.x, s2.y - s0.y, s2.z - s0.z, 0.0f};
    Vector face = {0.0f, 0.0f, 0.0f, 0.0f};
    face.Cross(&e1, &e2);
    face.Normalise(&face);
    Vector average = {s0.nx + s1.nx + s2.nx, s0.ny + s1.ny + s2.ny, s0.nz + s1.nz + s2.nz, 0.0f};
    average.Normalise(&average);
    const bool bFacing = face.x * average.x + face.y * average.y + face.z * average.z >= 0.0f;
    ModelBuilder_AddVertex(pBuffers, bFacing ? &s0 : &s2);
    ModelBuilder_AddVertex(pBuffers, &s1);
    ModelBuilder_AddVertex(pBuffers, bFacing ? &s2 : &s0);
}

static DWORD Model_DeviceColour(const ModelVertex* pVertex)
{
    return D3DCOLOR_ARGB(pVertex->a, pVertex->r, pVertex->g, pVertex->b);
}

static void Model_WriteDeviceVertex(BYTE* pOut, const ModelVertex* pVertex, int32 skinType)
{
    const float position[3] = {pVertex->x, pVertex->y, pVertex->z};
    const DWORD colour = Model_DeviceColour(pVertex);
    const float uv[2] = {pVertex->u, pVertex->v};
    const float normal[3] = {pVertex->nx, pVertex->ny, pVertex->nz};
    int16 registers[2] = {MODEL_PALETTE_REGISTER, 0};
    float weights[2] = {1.0f, 0.0f};
    if (skinType != MODEL_SKIN_RIGID)
    {
        registers[0] = (int16)(MODEL_PALETTE_REGISTER + 3 * pVertex->matrix1);
        registers[1] = (int16)(MODEL_PALETTE_REGISTER + 3 * pVertex->matrix2);
        weights[0] = pVertex->weight;
        weights[1] = 1.0f - pVertex->weight;
    }
    std::memcpy(pOut, position, 12);
    std::memcpy(pOut + 12, &colour, 4);
    std::memcpy(pOut + 16, uv, 8);
    std::memcpy(pOut + 24, normal, 12);
    std::memcpy(pOut + 36, registers, 4);
    std::memcpy(pOut + 40, weights, 8);
}

static void Model_CreateDeviceBuffers(ModelStripBuffers* pBuffers, int32 skinType)
{
    // A strip without a triangle has nothing to draw: a buffer of no bytes cannot be made.
    if (pBuffers->nmbrOfVertices == 0)
        return;
    DWORD usage = D3DUSAGE_WRITEONLY;
    if (System_GetVertexProcessingMode() != 2)
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    HRESULT result = pd3dDevice->CreateVertexBuffer((UINT)pBuffers->nmbrOfVertices * MODEL_DEVICE_VERTEX_SIZE, usage, 0,
                                                    D3DPOOL_MANAGED, &pBuffers->pDX8VertexBuffer);
    if (FAILED(result))
    {
        Assert_Fail("SUCCEEDED(result)", "Model::CreateIndexedTriangles: failed to create Vertex Buffer", __FILE__,
                    __LINE__);
        pBuffers->pDX8VertexBuffer = NULL;
        return;
    }
    BYTE* pData = NULL;
    if (FAILED(pBuffers->pDX8VertexBuffer->Lock(0, 0, &pData, 0)))
        return;
    for (int32 i = 0; i < pBuffers->nmbrOfVertices; i++)
        Model_WriteDeviceVertex(pData + MODEL_DEVICE_VERTEX_SIZE * i, &pBuffers->pVertices[i], skinType);
    pBuffers->pDX8VertexBuffer->Unlock();
}

void Model::CreateIndexedTriangles(ModelData* pModelData)
{
    for (int32 i = 0; i < pModelData->nmbrOfSubObjects; i++)
    {
        const ModelSubObject* pSub = &pModelData->pSubObjects[i];
        for (int32 s = 0; s < pSub->nmbrOfStrips; s++)
        {
            ModelStrip* pStrip = &pSub->pStrips[s];
            ModelStripBuffers* pBuffers = (ModelStripBuffers*)Heap_MemAlloc(sizeof(ModelStripBuffers));
            std::memset(pBuffers, 0, sizeof(ModelStripBuffers));
            pBuffers->reserved = -1;
            pStrip->pBuffers = pBuffers;
            ModelBuilder_BeginStrip(pBuffers);
            const bool bAdditive = pStrip->pMaterial && pStrip->pMaterial->blend == 3;
            const uint8* pBatch = pStrip->nmbrOfBatches > 0 ? MdlStrip_FirstBatch(pStrip) : NULL;
            for (int32 b = 0; b < pStrip->nmbrOfBatches; b++)
            {
                const int32 n = MdlBatch_Count(pBatch);
                ModelVertex slots[3];
                for (int32 v = 0; v < n; v++)
                {
                    Model_ReadBatchVertex(pBatch, n, v, pSub->skinType, bAdditive, &slots[v % 3]);
                    if (v >= 2)
                        Model_AddTriangle(pBuffers, slots);
                }
                pBatch = MdlBatch_Next(pBatch);
            }
            Model_CreateDeviceBuffers(pBuffers, pSub->skinType);
        }
    }
}

void Model_ReleaseStripBuffers(ModelStripBuffers* pBuffers)
{
    if (pBuffers->pDX8VertexBuffer)
        pBuffers->pDX8VertexBuffer->Release();
    pBuffers->pDX8VertexBuffer = NULL;
    if (pBuffers->pVertices)
        Heap_MemFree(pBuffers->pVertices);
    if (pBuffers->pIndices)
        Heap_MemFree(pBuffers->pIndices);
    pBuffers->pVertices = NULL;
    pBuffers->pIndices = NULL;
    pBuffers->nmbrOfVertices = 0;
    pBuffers->nmbrOfIndices = 0;
}

// Writes the staging colours of a strip into its device buffer.
static void Model_UploadColours(const ModelStripBuffers* pBuffers)
{
    BYTE* pData = NULL;
    if (!pBuffers->pDX8VertexBuffer || FAILED(pBuffers->pDX8VertexBuffer->Lock(0, 0, &pData, 0)))
        return;
    for (int32 i = 0; i < pBuffers->nmbrOfVertices; i++)
    {
        const DWORD colour = Model_DeviceColour(&pBuffers->pVertices[i]);
        std::memcpy(pData + MODEL_DEVICE_VERTEX_SIZE * i + MODEL_DEVICE_COLOUR, &colour, 4);
    }
    pBuffers->pDX8VertexBuffer->Unlock();
}

// Visits the buffers of every strip of the model, or only of the strips of pMaterial when given.
template <typename Visit> static void Model_ForEachStrip(const ModelData* pData, const Material* pMaterial, Visit visit)
{
    for (int32 i = 0; i < pData->nmbrOfSubObjects; i++)
    {
        const ModelSubObject* pSub = &pData->pSubObjects[i];
        for (int32 s = 0; s < pSub->nmbrOfStrips; s++)
        {
            const ModelStrip* pStrip = &pSub->pStrips[s];
            if (!pMaterial || pStrip->pMaterial == pMaterial)
                visit(pStrip->pBuffers);
        }
    }
}

// A colour channel as a byte: the truncated channel x 255, in 8 bits.
static uint8 Model_ChannelByte(float channel)
{
    return (uint8)(int32)(channel * 255.0f);
}

void Model::SetVertexColour(const float* pRGBA, Material* pMaterial)
{
    uint8 bytes[4];
    for (int32 c = 0; c < 4; c++)
        bytes[c] = Model_ChannelByte(pRGBA[c]);
    Model_ForEachStrip(pTemplate->pModelData, pMaterial,
                       [&](ModelStripBuffers* pBuffers)
                       {
                           for (int32 v = 0; v < pBuffers->nmbrOfVertices; v++)
                           {
                               ModelVertex* pVertex = &pBuffers->pVertices[v];
                               pVertex->r = bytes[0];
                               pVertex->g = bytes[1];
                               pVertex->b = bytes[2];
                               pVertex->a = bytes[3];
                           }
                           Model_UploadColours(pBuffers);
                       });
}

void Model::ApplyPointLights(LightList* pLightList, Material* pMaterial)
{
    Model_ForEachStrip(pTemplate->pModelData, pMaterial,
                       [&](ModelStripBuffers* pBuffers)
                       {
                           for (int32 v = 0; v < pBuffers->nmbrOfVertices; v++)
                           {
                               ModelVertex* pVertex = &pBuffers->pVertices[v];
                               Vector c = {(float)pVertex->r / 255.0f, (float)pVertex->g / 255.0f,
                                           (float)pVertex->b / 255.0f, (float)pVertex->a / 255.0f};
                               for (PointLight** ppLight = pLightList->lights.GetFirst(); *ppLight; ppLight++)
                               {
                                   const PointLight* pLight = *ppLight;
                                   if (!pLight->enabled)
                                       continue;
                                   const Vector offset = {pVertex->x - pLight->x, pVertex->y - pLight->y,
                                                          pVertex->z - pLight->z, 0.0f};
                                   const float d = offset.Magnitude();
                                   if (d > pLight->range)
                                       continue;
                                   const float share = 1.0f - d / pLight->range;
                                   c.x += share * pLight->r;
                                   c.y += share * pLight->g;
                                   c.z += share * pLight->b;
                                   c.CClamp(&c, 0.0f, 1.0f);
                               }
                               pVertex->r = Model_ChannelByte(c.x);
                               pVertex->g = Model_ChannelByte(c.y);
                               pVertex->b = Model_ChannelByte(c.z);
                               pVertex->a = Model_ChannelByte(c.w);
                           }
                           Model_UploadColours(pBuffers);
                       });
}
