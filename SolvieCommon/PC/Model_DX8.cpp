// The models' Direct3D 8 side: the strips' welded arrays and device buffers, and the vertex colours written after
// load.
#include "Model_local.h"

#include "Animation.h"
#include "Assert.h"
#include "DirectLight.h"
#include "Heap.h"
#include "LightList.h"
#include "Material.h"
#include "StandIns.h"
#include "Str.h"
#include "System.h"
#include "View.h"

// A device vertex: position, colour, u v, normal, the constant registers of the two skinning matrices (i16 each)
// and their two weights.
#define MODEL_DEVICE_VERTEX_SIZE 48
// Byte offset of the colour, right after the three position floats. It must agree with
// Model_WriteDeviceVertex and the vertex declaration, as Model_UploadColours writes there
// directly.
#define MODEL_DEVICE_COLOUR 12
// The skinning palette begins at constant register 18; palette position k takes three registers.
#define MODEL_PALETTE_REGISTER 18

// 128 becomes 32640 >> 7 = 255 and 64 becomes 127. Values above 128 wrap: 129 gives 256, which is
// stored as 0.
static uint8 Model_VertexColourByte(uint8 c)
{
    // 128 is full intensity in the file; the rule keeps 8 bits of (c x 255) >> 7.
    return (uint8)((c * 255) >> 7);
}

// Vertex i of a batch of n into a staging vertex.
static void Model_ReadBatchVertex(const uint8* pBatch, int32 n, int32 i, int32 skinType, bool bAdditive,
                                  ModelVertex* pVertex)
{
    // A batch keeps each attribute in an array of its own, with strides of 12, 4, 8 and 4 bytes.
    // Where the last three arrays start depends on n, so n must be the batch's own count and i
    // must be below it.
    const uint8* pPosition = pBatch + MDL_BATCH_POSITIONS + 12 * i;
    const uint8* pNormal = pBatch + MDL_BATCH_NORMALS(n) + 4 * i;
    const uint8* pUv = pBatch + MDL_BATCH_UVS(n) + 8 * i;
    const uint8* pColour = pBatch + MDL_BATCH_COLOURS(n) + 4 * i;
    pVertex->x = Mdl_ReadFloat(pPosition);
    pVertex->y = Mdl_ReadFloat(pPosition + 4);
    pVertex->z = Mdl_ReadFloat(pPosition + 8);
    // The cast to int8 brings back the sign before the division: byte 127 becomes 1.0 and byte
    // 0x81 becomes -1.0.
    pVertex->nx = (float)(int8)pNormal[0] / 127.0f;
    pVertex->ny = (float)(int8)pNormal[1] / 127.0f;
    pVertex->nz = (float)(int8)pNormal[2] / 127.0f;
    pVertex->r = Model_VertexColourByte(pColour[0]);
    pVertex->g = Model_VertexColourByte(pColour[1]);
    pVertex->b = Model_VertexColourByte(pColour[2]);
    pVertex->a = Model_VertexColourByte(pColour[3]);
    // Additive strips get their colour scaled by alpha once, here, after all four channels have
    // been converted: red 200 with alpha 128 becomes 100. Alpha itself is kept.
    if (bAdditive)
    {
        const float alpha = (float)pVertex->a;
        pVertex->r = (uint8)((float)pVertex->r / 255.0f * alpha / 255.0f * 255.0f);
        pVertex->g = (uint8)((float)pVertex->g / 255.0f * alpha / 255.0f * 255.0f);
        pVertex->b = (uint8)((float)pVertex->b / 255.0f * alpha / 255.0f * 255.0f);
    }
    // Texture coordinates and the weight are fixed point with 4096 as 1.0, so 2048 reads as 0.5.
    pVertex->u = (float)Mdl_ReadInt16(pUv) / 4096.0f;
    pVertex->v = (float)Mdl_ReadInt16(pUv + 2) / 4096.0f;
    pVertex->weight = (float)Mdl_ReadInt16(pUv + 4) / 4096.0f;
    // The shift takes off the low two bits of the stored value: 12 means palette position 3. This
    // is a position in the sub-object's matrix batch, not an index into the model's matrices.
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
    // The cross product of two edges gives the side the triangle faces in its present order; its
    // dot product with the summed vertex normals tells whether that is the side the normals mean.
    // Only the sign is used.
    face.Cross(&e1, &e2);
    face.Normalise(&face);
    Vector average = {s0.nx + s1.nx + s2.nx, s0.ny + s1.ny + s2.ny, s0.nz + s1.nz + s2.nz, 0.0f};
    average.Normalise(&average);
    const bool bFacing = face.x * average.x + face.y * average.y + face.z * average.z >= 0.0f;
    // Exchanging the first and last corner reverses the winding while the middle one stays. A dot
    // product of exactly 0 keeps the order as it came.
    ModelBuilder_AddVertex(pBuffers, bFacing ? &s0 : &s2);
    ModelBuilder_AddVertex(pBuffers, &s1);
    ModelBuilder_AddVertex(pBuffers, bFacing ? &s2 : &s0);
}

// Used for the first fill and for later colour uploads, so both pack the channels in the same
// order, 0xAARRGGBB.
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
    // A rigid vertex gets the palette's first register and weights 1 and 0, which the rigid
    // programs do not read. For skinned vertices each palette position takes three registers:
    // position 2 gives 18 + 3 x 2 = 24. The second weight is the remainder, so the two add up to
    // 1.
    int16 registers[2] = {MODEL_PALETTE_REGISTER, 0};
    float weights[2] = {1.0f, 0.0f};
    if (skinType != MODEL_SKIN_RIGID)
    {
        registers[0] = (int16)(MODEL_PALETTE_REGISTER + 3 * pVertex->matrix1);
        registers[1] = (int16)(MODEL_PALETTE_REGISTER + 3 * pVertex->matrix2);
        weights[0] = pVertex->weight;
        weights[1] = 1.0f - pVertex->weight;
    }
    // These offsets are the layout that MODEL_DECLARATION describes to the device: 12 + 4 + 8 + 12
    // + 4 + 8 = 48 bytes. A change here needs the same change there, in the vertex size and in the
    // offsets used by the colour upload and the CPU skinning.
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
    // In every mode but 2 the buffers are made for software vertex processing. Model_CreateShaders
    // applies the same test, so buffers and programs agree.
    DWORD usage = D3DUSAGE_WRITEONLY;
    if (System_GetVertexProcessingMode() != 2)
        usage |= D3DUSAGE_SOFTWAREPROCESSING;
    // The managed pool lets Direct3D keep a system copy and restore the buffer after a device
    // reset, so nothing here has to refill it.
    HRESULT result = pd3dDevice->CreateVertexBuffer((UINT)pBuffers->nmbrOfVertices * MODEL_DEVICE_VERTEX_SIZE, usage, 0,
                                                    D3DPOOL_MANAGED, &pBuffers->pDX8VertexBuffer);
    if (FAILED(result))
    {
        Assert_Fail("SUCCEEDED(result)", "Model::CreateIndexedTriangles: failed to create Vertex Buffer", __FILE__,
                    __LINE__);
        // A NULL buffer is the mark for a strip that cannot be drawn: Model_DrawStrip, the colour
        // upload and the CPU skinning test for it before use.
        pBuffers->pDX8VertexBuffer = NULL;
        return;
    }
    BYTE* pData = NULL;
    if (FAILED(pBuffers->pDX8VertexBuffer->Lock(0, 0, &pData, 0)))
        return;
    for (int32 i = 0; i < pBuffers->nmbrOfVertices; i++)
        Model_WriteDeviceVertex(pData + MODEL_DEVICE_VERTEX_SIZE * i, &pBuffers->pVertices[i], skinType);
    pBuffers->pDX8VertexBuffer->Unlock();

    // Indices are 16 bits, hence two bytes each both here and in the copy below.
    result = pd3dDevice->CreateIndexBuffer((UINT)pBuffers->nmbrOfIndices * 2, usage, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                           &pBuffers->pIndexBuffer);
    if (FAILED(result))
    {
        Assert_Fail("SUCCEEDED(result)", "Model::CreateIndexedTriangles: failed to create Index Buffer", __FILE__,
                    __LINE__);
        pBuffers->pIndexBuffer = NULL;
        return;
    }
    if (FAILED(pBuffers->pIndexBuffer->Lock(0, 0, &pData, 0)))
        return;
    std::memcpy(pData, pBuffers->pIndices, (size_t)pBuffers->nmbrOfIndices * 2);
    pBuffers->pIndexBuffer->Unlock();
}

// Turns the batches of each strip into one welded triangle list, first in system memory and then
// in device buffers. The staging arrays are kept afterwards, because recolouring and CPU skinning
// start from them. Each strip's pBuffers is overwritten without a look at its old value, so
// earlier buffers must be released beforehand.
void Model::CreateIndexedTriangles(ModelData* pModelData)
{
    for (int32 i = 0; i < pModelData->nmbrOfSubObjects; i++)
    {
        const ModelSubObject* pSub = &pModelData->pSubObjects[i];
        for (int32 s = 0; s < pSub->nmbrOfStrips; s++)
        {
            ModelStrip* pStrip = &pSub->pStrips[s];
            ModelStripBuffers* pBuffers = (ModelStripBuffers*)Heap_MemAlloc(sizeof(ModelStripBuffers));
            // The zeros matter: the device buffer pointers have to read as NULL until they are
            // made, even when creation stops early.
            std::memset(pBuffers, 0, sizeof(ModelStripBuffers));
            pBuffers->reserved = -1;
            pStrip->pBuffers = pBuffers;
            ModelBuilder_BeginStrip(pBuffers);
            const bool bAdditive = pStrip->pMaterial && pStrip->pMaterial->blend == 3;
            const uint8* pBatch = pStrip->nmbrOfBatches > 0 ? MdlStrip_FirstBatch(pStrip) : NULL;
            for (int32 b = 0; b < pStrip->nmbrOfBatches; b++)
            {
                const int32 n = MdlBatch_Count(pBatch);
                // A ring of the last three vertices. Vertices 0, 1, 2 give the first triangle;
                // vertex 3 replaces slot 0 for (3, 1, 2), and vertex 4 replaces slot 1 for (3, 4,
                // 2). Since the turning direction alternates along a strip, Model_AddTriangle
                // settles it from the normals. The ring starts afresh with each batch, so no
                // triangle spans two batches and one with fewer than three vertices adds none.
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

// Frees what the record points to but not the record itself, which stays with the caller. Pointers
// and counts are cleared, so a second call does nothing and a draw skips the strip.
void Model_ReleaseStripBuffers(ModelStripBuffers* pBuffers)
{
    if (pBuffers->pDX8VertexBuffer)
        pBuffers->pDX8VertexBuffer->Release();
    pBuffers->pDX8VertexBuffer = NULL;
    if (pBuffers->pIndexBuffer)
        pBuffers->pIndexBuffer->Release();
    pBuffers->pIndexBuffer = NULL;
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
    // Locked without a discard flag, so the positions, normals and weights around the four colour
    // bytes keep their contents. The buffer was made write-only, which is why the colours come
    // from the staging vertices and are never read back.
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
            // Compares the strip's own material and does not look along its overlay chain.
            if (!pMaterial || pStrip->pMaterial == pMaterial)
                visit(pStrip->pBuffers);
        }
    }
}

// A colour channel as a byte: the truncated channel x 255, in 8 bits.
static uint8 Model_ChannelByte(float channel)
{
    // 1.0 gives 255 and 0.5 gives 127. Nothing is clamped: 1.5 gives 382, which is stored as 126,
    // so callers keep channels within 0 to 1.
    return (uint8)(int32)(channel * 255.0f);
}

// The strips belong to the template's data, so the new colours show on every model that uses the
// same template. The staging vertices are changed first and then uploaded, which keeps them the
// source for later changes.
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

// Adds the lights to the colours already in the staging vertices, so calling it twice brightens
// twice; SetVertexColour can set a fresh base first. As there, all models of the template are
// affected.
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
                               // The list is walked up to a NULL pointer, not by count.
                               for (PointLight** ppLight = pLightList->lights.GetFirst(); *ppLight; ppLight++)
                               {
                                   const PointLight* pLight = *ppLight;
                                   if (!pLight->enabled)
                                       continue;
                                   // The vertex position is used as stored, with no matrix
                                   // applied, so the light positions have to be in the model's own
                                   // space. Normals play no part: a vertex turned away from the
                                   // light is lit as well.
                                   const Vector offset = {pVertex->x - pLight->x, pVertex->y - pLight->y,
                                                          pVertex->z - pLight->z, 0.0f};
                                   const float d = offset.Magnitude();
                                   if (d > pLight->range)
                                       continue;
                                   // Falls off in a straight line from 1 at the light to 0 at its
                                   // range: at distance 4 of range 10 the share is 0.6. Alpha gets
                                   // no light added.
                                   const float share = 1.0f - d / pLight->range;
                                   c.x += share * pLight->r;
                                   c.y += share * pLight->g;
                                   c.z += share * pLight->b;
                                   // Clamped after each light, because Model_ChannelByte would
                                   // wrap a sum above 1 to a dark value.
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

// ---- Vertex programs ----

// The six programs in this layer's convention: GLSL text in place of vs.1.1 tokens (see d3d8.h). Registers: v0
// position, v1 normal, v2 colour, v3 u v, v4 the constant registers of the two skinning matrices, v5 their weights.
#define MODEL_PROGRAM_HEADER                                                                                           \
    "#version 120\n"                                                                                                   \
    "attribute vec4 v0;\n"                                                                                             \
    "attribute vec4 v1;\n"                                                                                             \
    "attribute vec4 v2;\n"                                                                                             \
    "attribute vec4 v3;\n"                                                                                             \
    "attribute vec4 v4;\n"                                                                                             \
    "attribute vec4 v5;\n"                                                                                             \
    "uniform vec4 c[96];\n"                                                                                            \
    "vec4 ToClip(vec4 p) { return vec4(dot(p, c[2]), dot(p, c[3]), dot(p, c[4]), dot(p, c[5])); }\n"                   \
    "vec4 Texture(vec4 t) { return vec4(dot(t, c[13]), dot(t, c[14]), 0.0, 1.0); }\n"                                  \
    "vec4 Lit(vec3 n) {\n"                                                                                             \
    "    vec4 light = c[12];\n"                                                                                        \
    "    for (int i = 0; i < 3; i++)\n"                                                                                \
    "        light += max(c[0].x, -dot(n, c[6 + i].xyz)) * c[9 + i];\n"                                                \
    "    return light;\n"                                                                                              \
    "}\n"                                                                                                              \
    "vec4 Reflected(vec3 n) { vec4 r = vec4(n, 1.0); return vec4(dot(r, c[15]), dot(r, c[16]), 0.0, 1.0); }\n"         \
    "vec3 Skin(vec4 p, int r) { return vec3(dot(p, c[r]), dot(p, c[r + 1]), dot(p, c[r + 2])); }\n"                    \
    "vec3 SkinNormal(vec3 n, int r) { return vec3(dot(n, c[r].xyz), dot(n, c[r + 1].xyz), dot(n, c[r + 2].xyz)); }\n"  \
    "vec4 SkinnedPosition() {\n"                                                                                       \
    "    vec4 p = vec4(v0.xyz, 1.0);\n"                                                                                \
    "    vec3 s = Skin(p, int(v4.x)) * v5.x + Skin(p, int(v4.y)) * v5.y;\n"                                            \
    "    return vec4(s, c[1].y);\n"                                                                                    \
    "}\n"                                                                                                              \
    "vec3 SkinnedNormal() { return SkinNormal(v1.xyz, int(v4.x)) * v5.x + SkinNormal(v1.xyz, int(v4.y)) * v5.y; }\n"   \
    "void Finish(vec4 clip, vec4 colour, vec4 tex) {\n"                                                                \
    "    gl_Position = clip;\n"                                                                                        \
    "    gl_FrontColor = colour;\n"                                                                                    \
    "    gl_TexCoord[0] = tex;\n"                                                                                      \
    "    gl_FogFragCoord = clip.w;\n"                                                                                  \
    "}\n"

// The order must follow the shader enum below. Constants as the programs read them: c0 and c1
// fixed values, c2-c5 clip matrix, c6-c8 light directions, c9-c11 light colours, c12 the light
// added without a direction, c13-c14 texture matrix, c15-c16 environment map, c17 tint, c18 onward
// the skinning palette. The loaders further down use the same numbers.
static const char* const MODEL_PROGRAMS[6] = {
    // rigid unlit
    MODEL_PROGRAM_HEADER "void main() { Finish(ToClip(vec4(v0.xyz, 1.0)), v2 * c[17], Texture(v3)); }\n",
    // rigid environment
    MODEL_PROGRAM_HEADER "void main() { Finish(ToClip(vec4(v0.xyz, 1.0)), v2 * c[17], Texture(Reflected(v1.xyz))); }\n",
    // rigid lit
    MODEL_PROGRAM_HEADER "void main() { Finish(ToClip(vec4(v0.xyz, 1.0)), v2 * Lit(v1.xyz) * c[17], Texture(v3)); }\n",
    // skinned unlit
    MODEL_PROGRAM_HEADER "void main() { Finish(ToClip(SkinnedPosition()), v2 * c[17], Texture(v3)); }\n",
    // skinned environment
    MODEL_PROGRAM_HEADER
    "void main() { Finish(ToClip(SkinnedPosition()), v2 * c[17], Texture(Reflected(SkinnedNormal()))); }\n",
    // skinned lit
    MODEL_PROGRAM_HEADER
    "void main() { Finish(ToClip(SkinnedPosition()), v2 * Lit(SkinnedNormal()) * c[17], Texture(v3)); }\n",
};

// The skinned three repeat the order of the rigid three, because Model_UseMaterial reaches them by
// adding MODEL_SHADER_SKINNED_UNLIT: rigid lit is 2, skinned lit 2 + 3 = 5.
enum
{
    MODEL_SHADER_RIGID_UNLIT,
    MODEL_SHADER_RIGID_ENVIRONMENT,
    MODEL_SHADER_RIGID_LIT,
    MODEL_SHADER_SKINNED_UNLIT,
    MODEL_SHADER_SKINNED_ENVIRONMENT,
    MODEL_SHADER_SKINNED_LIT,
    MODEL_NMBR_OF_SHADERS
};

// Stream 0 as the device vertices lie: v0, v2, v3, v1, v4, v5.
static const DWORD MODEL_DECLARATION[] = {
    D3DVSD_STREAM(0),
    D3DVSD_REG(0, D3DVSDT_FLOAT3),
    D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
    D3DVSD_REG(3, D3DVSDT_FLOAT2),
    D3DVSD_REG(1, D3DVSDT_FLOAT3),
    D3DVSD_REG(4, D3DVSDT_SHORT2),
    D3DVSD_REG(5, D3DVSDT_FLOAT2),
    D3DVSD_END(),
};

static DWORD modelShaders[MODEL_NMBR_OF_SHADERS];

void Model_CreateShaders()
{
    const DWORD usage = System_GetVertexProcessingMode() == 2 ? 0 : D3DUSAGE_SOFTWAREPROCESSING;
    for (int32 i = 0; i < MODEL_NMBR_OF_SHADERS; i++)
    {
        const HRESULT hr =
            pd3dDevice->CreateVertexShader(MODEL_DECLARATION, (const DWORD*)MODEL_PROGRAMS[i], &modelShaders[i], usage);
        if (FAILED(hr))
        {
            Assert_Fail("SUCCEEDED(hr)", "Error creating vertex shader", __FILE__, __LINE__);
            // One failed program does not stop the others; 0 stands for a program that is not
            // there.
            modelShaders[i] = 0;
        }
    }
}

// The handles are cleared even when the device has gone, so the function can run twice and stale
// handles are not used again.
void Model_ReleaseShaders()
{
    for (DWORD& shader : modelShaders)
    {
        if (shader && pd3dDevice)
            pd3dDevice->DeleteVertexShader(shader);
        shader = 0;
    }
}

uint32 Model_GetShader(int32 index)
{
    return index >= 0 && index < MODEL_NMBR_OF_SHADERS ? modelShaders[index] : 0;
}

// ---- Drawing ----

// What one model draw keeps: the shader-state cache (the current program, the keys of the last light and
// environment loads), the last material, palette and buffers, and how the strips are drawn.
struct ModelDrawState
{
    DWORD shader;
    bool bLightLoaded;
    const DirectLight* pLightKey;
    Matrix lightMatrix;
    int32 lightIndex;
    bool bEnvironmentLoaded;
    const View* pViewKey;
    Matrix environmentMatrix;
    int32 environmentIndex;
    Material* pLastMaterial;
    // The matrix batch whose palette is in the registers now, compared by address, so sub-objects
    // in a row that share a batch load it once.
    const uint8* pLastBatch;
    const ModelStripBuffers* pLastBuffers;
    // The drawing matrix and the matrix index of the constant loads; world space (skinned) has none.
    const Matrix* pDrawing;
    int32 matrixIndex;
    bool bSkinned;
    View* pView;
    Model* pModel;
};

// One shared record, so one model is drawn at a time. The helpers below take the view, the model
// and the matrix from here instead of as parameters.
static ModelDrawState modelDraw;

static void Model_SetConstant(int32 reg, float x, float y, float z, float w)
{
    const float value[4] = {x, y, z, w};
    pd3dDevice->SetVertexShaderConstant((DWORD)reg, value, 1);
}

// Four registers from reg: the transposed matrix, so that each register is a column.
static void Model_SetTransposed(int32 reg, const Matrix* pMatrix, int32 nmbrOfColumns)
{
    // Points are row vectors here, so each output component is the dot product of the point with a
    // matrix column. Transposing lays the columns out as registers, and nmbrOfColumns says how
    // many are sent: four for clip space, three for a palette matrix, two for texture coordinates.
    Matrix transposed;
    transposed.Transpose(pMatrix);
    pd3dDevice->SetVertexShaderConstant((DWORD)reg, &transposed.m[0][0], (DWORD)nmbrOfColumns);
}

// The constants every program reads: the lower bound of light intensities and the w of skinned positions.
static void Model_SetFixedConstants()
{
    // c0.x is the 0 that the lit programs take as the least light, and c1.y is the 1 they put in w
    // after skinning.
    Model_SetConstant(0, 0.0f, 0.0f, 0.0f, 1.0f);
    Model_SetConstant(1, 0.5f, 1.0f, 0.0f, 1.0f);
}

static void Model_ResetDrawState(Model* pModel, View* pView)
{
    // Each draw starts with an empty cache, since other drawing may have changed the program,
    // constants and buffers in between. The index -2 equals no real matrix index, and not the -1
    // of world space either.
    std::memset(&modelDraw, 0, sizeof(modelDraw));
    modelDraw.lightIndex = modelDraw.environmentIndex = -2;
    modelDraw.pView = pView;
    modelDraw.pModel = pModel;
    Model_SetFixedConstants();
}

// The light directions in the space of the vertex normals: d x the transposed 3 x 3 of the drawing matrix.
static void Model_LoadLightConstants()
{
    const DirectLight* pLight = modelDraw.pView->pLight;
    if (!pLight)
        return;
    Matrix drawing;
    // Without a drawing matrix the normals are already in world space after skinning, and the
    // light directions are used unrotated.
    drawing.SetIdentity();
    if (modelDraw.pDrawing)
        drawing = *modelDraw.pDrawing;
    // The matrix is compared by value as well as by index, because the multi-matrix draw rebuilds
    // its matrix in one local variable: the address stays the same while the contents change.
    if (modelDraw.bLightLoaded && modelDraw.pLightKey == pLight && modelDraw.lightIndex == modelDraw.matrixIndex &&
        std::memcmp(&modelDraw.lightMatrix, &drawing, sizeof(Matrix)) == 0)
        return;
    Matrix toNormals;
    // The dot product of n with d x transposed M equals that of n x M with d. Rotating three
    // directions once thus saves rotating every normal in the program.
    toNormals.Transpose3x3(&drawing);
    for (int32 i = 0; i < DIRECTLIGHT_NMBR_OF_LIGHTS; i++)
    {
        Vector direction = pLight->directions[i];
        if (modelDraw.pDrawing)
            direction.ApplyRotMatrix(&pLight->directions[i], &toNormals);
        Model_SetConstant(6 + i, direction.x, direction.y, direction.z, 0.0f);
    }
    // Four rows fill c9 to c12: a colour for each of the three directions and the light that is
    // added regardless of them.
    pd3dDevice->SetVertexShaderConstant(9, &pLight->colourMatrix.m[0][0], 4);
    modelDraw.bLightLoaded = true;
    modelDraw.pLightKey = pLight;
    modelDraw.lightMatrix = drawing;
    modelDraw.lightIndex = modelDraw.matrixIndex;
}

// The environment projection: the 3 x 3 of (drawing x view), or of the view for world space, times the map from
// a view-space normal to u, v; its columns 0 and 1.
static void Model_LoadEnvironmentConstants()
{
    const View* pView = modelDraw.pView;
    Matrix drawing;
    drawing.SetIdentity();
    if (modelDraw.pDrawing)
        drawing = *modelDraw.pDrawing;
    if (modelDraw.bEnvironmentLoaded && modelDraw.pViewKey == pView &&
        modelDraw.environmentIndex == modelDraw.matrixIndex &&
        std::memcmp(&modelDraw.environmentMatrix, &drawing, sizeof(Matrix)) == 0)
        return;
    Matrix toView;
    toView.Multiply4x4(&drawing, &pView->view);
    Matrix rotation;
    rotation.SetIdentity();
    rotation.CopyRotation(&toView);
    // With the last column cleared in these rows, the product stays a plain rotation followed by
    // the map's own offset.
    for (int32 row = 0; row < 3; row++)
        rotation.m[row][3] = 0.0f;
    // Gives u = 0.5 x + 0.5 and v = 0.5 - 0.5 y. A normal along the view axis lands at the
    // texture's centre (0.5, 0.5), one pointing right at (1, 0.5) and one pointing up at (0.5, 0),
    // so unit normals stay within 0 to 1.
    const Matrix map = {
        {{0.5f, 0.0f, 0.0f, 0.0f}, {0.0f, -0.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.0f, 1.0f}}};
    Matrix projection;
    projection.Multiply4x4(&rotation, &map);
    Model_SetTransposed(15, &projection, 2);
    modelDraw.bEnvironmentLoaded = true;
    modelDraw.pViewKey = pView;
    modelDraw.environmentMatrix = drawing;
    modelDraw.environmentIndex = modelDraw.matrixIndex;
}

// Makes a material current with its constants and program.
static void Model_UseMaterial(Material* pMaterial)
{
    pMaterial->Use(0);
    Model_SetTransposed(13, &pMaterial->textureMatrix, 2);
    const Vector& tint = modelDraw.pModel->colour;
    // The model's tint multiplies the material's colour channel by channel, alpha included, so
    // white with alpha 1 leaves the material as it is.
    Model_SetConstant(17, tint.x * pMaterial->colour.x, tint.y * pMaterial->colour.y, tint.z * pMaterial->colour.z,
                      tint.w * pMaterial->colour.w);
    const int32 override = modelDraw.pModel->materialTypeOverride;
    // An override of -1 leaves the choice to the material. Any other value picks the program for
    // all materials of the model, while textures and colour still come from each material.
    const int32 type = override != -1 ? override : pMaterial->type;
    int32 shader = MODEL_SHADER_RIGID_UNLIT;
    switch (type)
    {
    case MATERIAL_TYPE_DECAL:
        Model_LoadLightConstants();
        shader = MODEL_SHADER_RIGID_LIT;
        break;
    case MATERIAL_TYPE_ENVMAP:
        Model_LoadEnvironmentConstants();
        shader = MODEL_SHADER_RIGID_ENVIRONMENT;
        break;
    // These types need no constants beyond those already loaded and keep the unlit program. An
    // unknown type is reported below and then drawn unlit too.
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
        break;
    default:
        Assert_Fail("false", Str_Printf("Unknown material type: %d", type), __FILE__, __LINE__);
        break;
    }
    if (modelDraw.bSkinned)
        shader += MODEL_SHADER_SKINNED_UNLIT;
    // Compares the handle, not the table index, so a change of material that keeps the same
    // program costs no device call.
    if (modelShaders[shader] != modelDraw.shader)
    {
        pd3dDevice->SetVertexShader(modelShaders[shader]);
        modelDraw.shader = modelShaders[shader];
    }
}

static void Model_SetBuffers(const ModelStripBuffers* pBuffers)
{
    if (modelDraw.pLastBuffers == pBuffers)
        return;
    pd3dDevice->SetStreamSource(0, pBuffers->pDX8VertexBuffer, MODEL_DEVICE_VERTEX_SIZE);
    pd3dDevice->SetIndices(pBuffers->pIndexBuffer, 0);
    modelDraw.pLastBuffers = pBuffers;
}

// A strip with its material and then its overlays, one draw each. A chain that comes back to a material it drew
// ends there.
static void Model_DrawStrip(const ModelStrip* pStrip)
{
    const ModelStripBuffers* pBuffers = pStrip->pBuffers;
    if (!pBuffers->pDX8VertexBuffer || !pBuffers->pIndexBuffer)
        return;
    Model_SetBuffers(pBuffers);
    // Static, so the function must not be entered again while it runs. Entries beyond nmbrInChain
    // are left over from earlier strips and are not read.
    static const Material* chain[MODEL_MAX_OVERLAYS];
    int32 nmbrInChain = 0;
    for (Material* pMaterial = pStrip->pMaterial; pMaterial && nmbrInChain < MODEL_MAX_OVERLAYS;
         pMaterial = pMaterial->pOverlay == pMaterial ? NULL : pMaterial->pOverlay)
    {
        bool bSeen = false;
        // Catches loops of any length: with A, B, C and back to B, the chain ends after C. A
        // material that names itself as its overlay is already ended by the loop's step.
        for (int32 i = 0; i < nmbrInChain; i++)
            bSeen = bSeen || chain[i] == pMaterial;
        if (bSeen)
            break;
        chain[nmbrInChain++] = pMaterial;
        // Skips this layer alone; the loop still moves on to its overlay.
        if (pMaterial->flags & MATERIAL_FLAG_INVISIBLE)
            continue;
        // A strip with an overlay leaves the overlay as the last material, so the next strip sets
        // its first material again even when it is the same one.
        if (pMaterial != modelDraw.pLastMaterial)
        {
            Model_UseMaterial(pMaterial);
            modelDraw.pLastMaterial = pMaterial;
        }
        pd3dDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, (UINT)pBuffers->nmbrOfVertices, 0,
                                         (UINT)pBuffers->nmbrOfIndices / 3);
    }
}

// A matrix index of a palette must be one of the instance's matrices.
static bool Model_CheckMatrix(const Model* pModel, int32 subObject, int32 matrix)
{
    // The indices come from bytes or have been tested against -1 before, so the upper limit is the
    // one left to check.
    const int32 count = pModel->pTemplate->pModelData->nmbrOfMatrices;
    if (matrix < count)
        return true;
    Assert_Fail("matrix < nmbrOfMatrices",
                Str_Printf("Model::Draw: sub-object %d of model %s uses matrix %d, but the model has %d matrices",
                           subObject, pModel->pTemplate->name, matrix, count),
                __FILE__, __LINE__);
    return false;
}

// A sub-object whose palette the shaders cannot hold: its vertices posed here, then drawn as world-space vertices.
static void Model_SkinOnTheCpu(Model* pModel, int32 subObject, const ModelSubObject* pSub)
{
    // Its strips take the rigid programs: the material (and with it the program) is chosen afresh, before and after.
    modelDraw.pLastMaterial = NULL;
    // Byte 0 of a matrix batch is the count and the bytes after it are matrix indices. All are
    // checked before any buffer is locked, so a bad index leaves the sub-object undrawn, not half
    // posed.
    const uint8* pBatch = pSub->pMatrixBatch;
    for (int32 i = 0; i < pBatch[0]; i++)
        if (!Model_CheckMatrix(pModel, subObject, pBatch[1 + i]))
            return;
    for (int32 s = 0; s < pSub->nmbrOfStrips; s++)
    {
        const ModelStrip* pStrip = &pSub->pStrips[s];
        const ModelStripBuffers* pBuffers = pStrip->pBuffers;
        if (!pBuffers->pDX8VertexBuffer)
            continue;
        BYTE* pData = NULL;
        const HRESULT result = pBuffers->pDX8VertexBuffer->Lock(0, 0, &pData, 0);
        if (FAILED(result))
        {
            Assert_Fail("SUCCEEDED(result)", "Model::Draw: failed to lock pDX8VertexBuffer", __FILE__, __LINE__);
            return;
        }
        // Starts from the staging vertices, which keep the unposed shape, so poses do not pile up
        // from draw to draw. The device buffer belongs to the template and is overwritten for each
        // model, which is why the strip is drawn right after it is filled.
        for (int32 v = 0; v < pBuffers->nmbrOfVertices; v++)
        {
            const ModelVertex& vertex = pBuffers->pVertices[v];
            const Vector position = {vertex.x, vertex.y, vertex.z, 1.0f};
            const Vector normal = {vertex.nx, vertex.ny, vertex.nz, 0.0f};
            const Matrix* pFirst = &pModel->pMatrices[pBatch[1 + vertex.matrix1]];
            Vector p, n;
            p.ApplyMatrix(&position, pFirst);
            n.ApplyRotMatrix(&normal, pFirst);
            // A weight of 1 leaves nothing for the second matrix, so its work is skipped.
            // Otherwise the two results are mixed: weight 0.75 takes three quarters of the first
            // and one quarter of the second.
            if (vertex.weight != 1.0f)
            {
                const Matrix* pSecond = &pModel->pMatrices[pBatch[1 + vertex.matrix2]];
                Vector p2, n2;
                p2.ApplyMatrix(&position, pSecond);
                n2.ApplyRotMatrix(&normal, pSecond);
                const float w = vertex.weight, u = 1.0f - vertex.weight;
                p = {w * p.x + u * p2.x, w * p.y + u * p2.y, w * p.z + u * p2.z, 1.0f};
                n = {w * n.x + u * n2.x, w * n.y + u * n2.y, w * n.z + u * n2.z, 0.0f};
            }
            const float out[6] = {p.x, p.y, p.z, n.x, n.y, n.z};
            // Writes position at byte 0 and normal at byte 24 and leaves colour, texture
            // coordinates and weights as they were.
            std::memcpy(pData + MODEL_DEVICE_VERTEX_SIZE * v, out, 12);
            std::memcpy(pData + MODEL_DEVICE_VERTEX_SIZE * v + 24, out + 3, 12);
        }
        pBuffers->pDX8VertexBuffer->Unlock();
        // Makes Model_UseMaterial pick a rigid program for this draw, which takes the posed
        // vertices as they are. The clip matrix already loaded is the plain view projection, which
        // is what world-space vertices need. The flag goes back up for the sub-objects that
        // follow.
        modelDraw.bSkinned = false;
        Model_DrawStrip(pStrip);
        modelDraw.bSkinned = true;
    }
    // Otherwise the next sub-object, if it has the same material, would skip Model_UseMaterial and
    // be drawn with the rigid program.
    modelDraw.pLastMaterial = NULL;
}

static bool Model_DrawAnimated(Model* pModel, View* pView)
{
    Model_ResetDrawState(pModel, pView);
    // Must come before the palettes are loaded, because they are read from the model's matrices.
    pModel->pAnimation->ComputeMatrices();
    Model_SetTransposed(2, &pView->viewProjection, 4);
    modelDraw.bSkinned = true;
    modelDraw.pDrawing = NULL;
    // World space: the palette takes vertices all the way there, so one clip matrix serves every
    // sub-object and the light constants stay valid between materials.
    modelDraw.matrixIndex = -1;
    const ModelData* pData = pModel->pTemplate->pModelData;
    for (int32 i = 0; i < pData->nmbrOfSubObjects; i++)
    {
        if (pModel->pSubObjectFlags[i] & MODEL_SUBOBJECT_HIDDEN)
            continue;
        const ModelSubObject* pSub = &pData->pSubObjects[i];
        const uint8* pBatch = pSub->pMatrixBatch;
        if (!pBatch)
        {
            Assert_Fail("pSub->pMatrixBatch", "pSub->pMatrixBatch is NULL", __FILE__, __LINE__);
            return true;
        }
        // An oversized batch is never recorded as the last one, so each sub-object that uses it
        // goes to the CPU. The palette in the registers is not touched by that, and pLastBatch
        // stays true.
        if (pBatch != modelDraw.pLastBatch)
        {
            if (pBatch[0] > MODEL_MAX_SHADER_PALETTE)
            {
                Model_SkinOnTheCpu(pModel, i, pSub);
                continue;
            }
            for (int32 k = 0; k < pBatch[0]; k++)
            {
                // Gives up on the rest of the model; sub-objects drawn before this one remain on
                // screen. The result is still true, since false means that nothing was in view.
                if (!Model_CheckMatrix(pModel, i, pBatch[1 + k]))
                    return true;
                // Three registers a matrix: position 4 goes to registers 30 to 32, as
                // Model_WriteDeviceVertex computed for the vertices. The 96 registers of the
                // programs leave room for (96 - 18) / 3 = 26 matrices.
                Model_SetTransposed(18 + 3 * k, &pModel->pMatrices[pBatch[1 + k]], 3);
            }
            modelDraw.pLastBatch = pBatch;
        }
        for (int32 s = 0; s < pSub->nmbrOfStrips; s++)
            Model_DrawStrip(&pSub->pStrips[s]);
    }
    return true;
}

// Draws in two passes. The first tests each sub-object's box and lists the materials in view; the
// second draws the strips grouped by material, so a material shared by many strips is set up fewer
// times.
static bool Model_DrawSingleMatrix(Model* pModel, View* pView)
{
    Model_ResetDrawState(pModel, pView);
    Matrix T;
    T.Multiply4x4(&pModel->pMatrices[0], &pView->viewProjection);
    ModelData* pData = pModel->pTemplate->pModelData;
    const float depthRange = pView->farClip - pView->nearClip;
    // The whole model is tested first. Being out of view here is the one case in which a draw with
    // a current view returns false.
    if (Model_BoxVisibility(&pData->bounds.boxMinimum, &T, depthRange) == 0)
        return false;
    Model_SetTransposed(2, &T, 4);
    modelDraw.pDrawing = &pModel->pMatrices[0];
    modelDraw.matrixIndex = 0;
    // The distinct first materials of the strips of the sub-objects in view, in the order met.
    Material* materials[MODEL_MAX_DRAW_MATERIALS];
    int32 nmbrOfMaterials = 0;
    for (int32 i = 0; i < pData->nmbrOfSubObjects; i++)
    {
        uint8& flags = pModel->pSubObjectFlags[i];
        if (flags & MODEL_SUBOBJECT_HIDDEN)
            continue;
        // Worked out anew for each draw, so a sub-object that comes back into view is not left
        // culled. Hidden ones are passed over with their old mark, which does no harm because the
        // second pass tests both bits.
        flags &= (uint8)~MODEL_SUBOBJECT_CULLED;
        const ModelSubObject* pSub = &pData->pSubObjects[i];
        if (Model_BoxVisibility(&pSub->boxMinimum, &T, depthRange) == 0)
        {
            flags |= MODEL_SUBOBJECT_CULLED;
            continue;
        }
        for (int32 s = 0; s < pSub->nmbrOfStrips; s++)
        {
            Material* pMaterial = pSub->pStrips[s].pMaterial;
            bool bListed = false;
            for (int32 m = 0; m < nmbrOfMaterials; m++)
                bListed = bListed || materials[m] == pMaterial;
            if (bListed)
                continue;
            // Reached before any strip is drawn, so a model over the limit does not appear at all.
            if (nmbrOfMaterials == MODEL_MAX_DRAW_MATERIALS)
            {
                Assert_Fail(
                    "nmbrOfMaterials < 96",
                    Str_Printf("Model::Draw: model %s has more than 96 materials in view", pModel->pTemplate->name),
                    __FILE__, __LINE__);
                return true;
            }
            materials[nmbrOfMaterials++] = pMaterial;
        }
    }
    // Each strip has one first material and each material is listed once, so no strip is drawn
    // twice. Materials are drawn in the order they were met, and overlays follow their strip at
    // once.
    for (int32 m = 0; m < nmbrOfMaterials; m++)
        for (int32 i = 0; i < pData->nmbrOfSubObjects; i++)
        {
            if (pModel->pSubObjectFlags[i] & (MODEL_SUBOBJECT_HIDDEN | MODEL_SUBOBJECT_CULLED))
                continue;
            const ModelSubObject* pSub = &pData->pSubObjects[i];
            for (int32 s = 0; s < pSub->nmbrOfStrips; s++)
                if (pSub->pStrips[s].pMaterial == materials[m])
                    Model_DrawStrip(&pSub->pStrips[s]);
        }
    return true;
}

static bool Model_DrawMultiMatrix(Model* pModel, View* pView)
{
    Model_ResetDrawState(pModel, pView);
    const ModelData* pData = pModel->pTemplate->pModelData;
    Matrix drawing;
    for (int32 i = 0; i < pData->nmbrOfSubObjects; i++)
    {
        if (pModel->pSubObjectFlags[i] & MODEL_SUBOBJECT_HIDDEN)
            continue;
        const ModelSubObject* pSub = &pData->pSubObjects[i];
        // Each sub-object moves with the first matrix of its batch. One without a batch, or with
        // an empty one, has no matrix and is not drawn.
        const int32 m = pSub->pMatrixBatch && pSub->pMatrixBatch[0] ? pSub->pMatrixBatch[1] : -1;
        if (m == -1)
            continue;
        if (!Model_CheckMatrix(pModel, i, m))
            return true;
        // Matrix 0 places the whole model and the others are relative to it, so they are
        // multiplied by it. Matrix 0 itself must not be, or it would be applied twice.
        if (m == 0)
            drawing = pModel->pMatrices[0];
        else
            drawing.Multiply4x4(&pModel->pMatrices[m], &pModel->pMatrices[0]);
        Matrix T;
        T.Multiply4x4(&drawing, &pView->viewProjection);
        Model_SetTransposed(2, &T, 4);
        // Points to a local variable and is good only until this function returns. Every kind of
        // draw begins with Model_ResetDrawState, which replaces it before it is used again.
        modelDraw.pDrawing = &drawing;
        modelDraw.matrixIndex = m;
        // A material met again on another matrix is used again, so that its lights follow the new matrix.
        modelDraw.pLastMaterial = NULL;
        for (int32 s = 0; s < pSub->nmbrOfStrips; s++)
            Model_DrawStrip(&pSub->pStrips[s]);
    }
    return true;
}

// Picks one of three ways to draw, by the animated flag and the number of matrices. With a list,
// the hidden bits are changed for the length of the draw and put back afterwards, so the code
// between must not return early. False means no current view, or a single-matrix model out of
// view.
bool Model::Draw(const uint16* pList)
{
    View* pView = View_GetCurrent();
    if (!pView)
        return false;
    // In mode 1 the device is switched to software vertex processing for the model and back
    // afterwards, matching the usage its buffers and programs were made with.
    const bool bMixed = System_GetVertexProcessingMode() == 1;
    if (bMixed)
        pd3dDevice->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE);
    ModelData* pData = pTemplate->pModelData;
    if (pList)
    {
        // Each hidden bit is kept in bit 6 while only the listed sub-objects are shown.
        for (int32 i = 0; i < pData->nmbrOfSubObjects; i++)
        {
            uint8& bits = pSubObjectFlags[i];
            const uint8 saved = (bits & MODEL_SUBOBJECT_HIDDEN) ? MODEL_SUBOBJECT_SAVED_HIDDEN : 0;
            // Everything is hidden first and the listed sub-objects are shown again below,
            // including any that were hidden before the call. An old saved bit is cleared so that
            // it cannot pass for this call's.
            bits = (uint8)((bits & ~MODEL_SUBOBJECT_SAVED_HIDDEN) | saved | MODEL_SUBOBJECT_HIDDEN);
        }
        for (int32 i = 0; i < pList[0]; i++)
        {
            // Entry 0 of the list is the count. The top bit of each entry is dropped, so 0x8003
            // means sub-object 3; a number past the last sub-object is reported and skipped.
            const int32 sub = pList[1 + i] & 0x7FFF;
            if (!(sub >= 0 && sub < pData->nmbrOfSubObjects))
            {
                Assert_Fail("sub >= 0 && sub < pTemplate->pModelData->nmbrOfSubObjects",
                            Str_Printf("Subobject index out of range: %d (nmbrSubObjects=%d count=%d i=%d)", sub,
                                       pData->nmbrOfSubObjects, pList[0], i),
                            __FILE__, __LINE__);
                continue;
            }
            pSubObjectFlags[sub] &= (uint8)~MODEL_SUBOBJECT_HIDDEN;
        }
    }
    bool bDrawn;
    if (flags & MODEL_FLAG_ANIMATED)
        bDrawn = Model_DrawAnimated(this, pView);
    else if (pData->nmbrOfMatrices == 1)
        bDrawn = Model_DrawSingleMatrix(this, pView);
    else
        bDrawn = Model_DrawMultiMatrix(this, pView);
    if (pList)
        for (int32 i = 0; i < pData->nmbrOfSubObjects; i++)
        {
            uint8& bits = pSubObjectFlags[i];
            // A sub-object hidden before the call has its saved bit set and is hidden again; the
            // others are shown, listed or not. The saved bit is cleared, and the culled bit set
            // during the draw is kept.
            const uint8 hidden = (bits & MODEL_SUBOBJECT_SAVED_HIDDEN) ? MODEL_SUBOBJECT_HIDDEN : 0;
            bits = (uint8)((bits & ~(MODEL_SUBOBJECT_HIDDEN | MODEL_SUBOBJECT_SAVED_HIDDEN)) | hidden);
        }
    if (bMixed)
        pd3dDevice->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, FALSE);
    return bDrawn;
}
