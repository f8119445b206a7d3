// Models: ".mdl" meshes loaded once per name into shared, counted templates, and the instances the game poses,
// queries and draws. A file's offsets, counts and names are checked against the file and resolved into the native
// records below at load; the strips become welded vertex and index arrays with their device buffers.
#pragma once

#include "Matrix.h"
#include "Types.h"
#include "Vector.h"

class Animation;
class LightList;
class Material;
class IDirect3DIndexBuffer8;
class IDirect3DVertexBuffer8;

#define MODEL_NAME_SIZE 32
// Matrices an instance may have; the palette counters of the fix-up hold 128.
#define MODEL_MAX_MATRICES 127
#define MODEL_MAX_MATRIX_INDEX 128
// Sub-objects skinned by the shaders have at most this many palette entries; more are skinned on the CPU.
#define MODEL_MAX_SHADER_PALETTE 26
// The single-matrix draw groups its strips by at most this many distinct materials.
#define MODEL_MAX_DRAW_MATERIALS 96

// Instance flag bits.
#define MODEL_FLAGS_DESTROY_COUNTDOWN 0x3u
#define MODEL_FLAG_ANIMATED 0x4u
#define MODEL_FLAG_COLLISION_TRACKING 0x10u

// Sub-object flag bits: bit 0 hidden; bits 6 and 7 are the drawing's own.
#define MODEL_SUBOBJECT_HIDDEN 0x01u
#define MODEL_SUBOBJECT_SAVED_HIDDEN 0x40u
#define MODEL_SUBOBJECT_CULLED 0x80u

// Skin types of a sub-object.
#define MODEL_SKIN_RIGID 0
#define MODEL_SKIN_ONE_MATRIX 1
#define MODEL_SKIN_TWO_MATRICES 2

// A staging vertex: kept after load for CPU skinning, relighting and collision. The matrices are palette positions
// (for rigid sub-objects the file's values, never read).
struct ModelVertex
{
    float x, y, z;
    uint8 r, g, b, a;
    float u, v;
    float nx, ny, nz;
    int32 matrix1;
    int32 matrix2;
    float weight;
};
static_assert(sizeof(ModelVertex) == 48, "a staging vertex is twelve words");

// One strip's welded arrays and device buffers; a strip that makes no triangle has none.
struct ModelStripBuffers
{
    int32 nmbrOfIndices;
    int32 nmbrOfVertices;
    ModelVertex* pVertices;
    int32 reserved; // -1
    uint16* pIndices;
    IDirect3DIndexBuffer8* pIndexBuffer;
    IDirect3DVertexBuffer8* pDX8VertexBuffer;
};

struct ModelStrip
{
    Material* pMaterial;
    const uint8* pStripData; // the vertex batches, in the file image (checked at load)
    ModelStripBuffers* pBuffers;
    int32 nmbrOfBatches;
};

// A sub-object; its first 32 bytes are the box, as in the file, and GetSubObject(-1) gives the model's box so.
struct ModelSubObject
{
    Vector boxMinimum;
    Vector boxSize;
    const char* pName; // NULL when the file gives none: lookups read it as ""
    int32 skinType;
    int16 matrixIndex; // of a rigid sub-object: 0 after load (the palette holds the file's index)
    int16 nmbrOfStrips;
    ModelStrip* pStrips;
    // The matrix palette: byte 0 the count k, bytes 1 to k the matrix indices in ascending order.
    uint8* pMatrixBatch;
};

struct ModelRefPoint
{
    Vector position;
    const char* pName; // NULL when the file gives none
    int16 node;        // 0: fixed to the root matrix; k > 0: follows animation node k - 1
};

// A loaded ".mdl" file: the native records resolved from its image, which it keeps (names point into it).
struct ModelData
{
    int16 nmbrOfMatrices;
    int16 nmbrOfSubObjects;
    int16 nmbrOfRefPoints;
    int16 nmbrOfAnimNodes; // 0: the model takes any animation
    ModelSubObject* pSubObjects;
    ModelRefPoint* pRefPoints;
    Vector* pAnimNodes; // per animation node its pivot (x, y, z, w); NULL when the file gives none
    ModelSubObject bounds;
    uint8* pImage;
    int32 imageLength;
};

struct ModelTemplate
{
    char name[MODEL_NAME_SIZE];
    int32 referenceCount;
    int32 length;
    int32 reserved;
    ModelData* pModelData;
    void* pGrass; // drawn with the model; cleared by every Model::Create, freed with the template
};

class Model
{
  public:
    ModelTemplate* pTemplate;
    Animation* pAnimation;
    Matrix* pMatrices; // matrix 0 is the root; the animation writes its nodes from matrix 1 on
    float* pMatrixScales;
    uint8* pSubObjectFlags;
    int32 materialTypeOverride; // -1: each material's own type
    uint32 flags;
    Vector colour; // r, g, b, a multiplier of the whole instance

    // A new instance of the mesh (cut at its first "."), loading the file when no template has the name; with an
    // animation name, animated by a new animation of that name.
    static Model* Create(const char* pMeshName, const char* pAnimName);
    // Requests destruction: the animation ends now, the instance at the third Model_FlushDestroyed after.
    void Destroy();

    void SetPosition(const Vector* pVector);
    void SetRotationPYR(const Vector* pAngles);
    // For a caller that wrote matrix 0 itself.
    void InvalidatePose();
    void SetAnimation(Animation* pAnimation);

    void EnableSubObject(int32 subObjectIndex, bool bOn);
    bool SubObjectExists(const char* pSubObjectName, int32* pIndex);
    int32 GetSubObjectIndex(const char* pSubObjectName);
    int32 GetSubObjectMatrixIndex(int32 subObjectIndex);
    // The sub-object record; an index below 0 gives the model's box. The index is not checked.
    ModelSubObject* GetSubObject(int32 index);
    int32 GetNmbrOfMatrices();
    int32 GetNmbrOfSubObjects();

    bool FindRefPoint(const char* pName, int32* pIndex);
    int32 GetRefPointIndex(const char* pRefPointName);
    // The point's position in world space (x, y, z, w). The index is not checked.
    void GetRefPointPosition(int32 index, Vector* pOut);

    // Draws the instance (only the sub-objects of the list when given: a count, then that many indices, bit 15 of
    // each ignored) in the current view. False when a one-matrix model lies outside the view.
    bool Draw(const uint16* pList);

    // Every vertex of every strip (only the strips of pMaterial when given) gets the colour (four floats, 0 to 1),
    // in the staging vertices and in the device buffers.
    void SetVertexColour(const float* pRGBA, Material* pMaterial);
    // Adds the list's lights that are on to the vertex colours of every strip (of pMaterial when given), by the
    // distance from each light to the vertex as stored; the result is the base of the next call.
    void ApplyPointLights(LightList* pLightList, Material* pMaterial);

    // Builds the welded arrays and the device buffers of every strip of a loaded file.
    static void CreateIndexedTriangles(ModelData* pModelData);
};

void Model_InitModule();
void Model_DeinitModule();
// Called at the start of every frame: completes the destructions requested three frames earlier.
void Model_FlushDestroyed();

// The loaded templates and live instances (for the debug tools and tests).
int32 Model_GetNmbrOfTemplates();
int32 Model_GetNmbrOfInstances();
ModelTemplate* Model_FindTemplate(const char* pName);
