// The welding vertex builder of the model loader and the box-visibility test of the model drawing.
#include "Model_local.h"

#include "Assert.h"
#include "Heap.h"
#include "Str.h"
#include "System.h"
#include "View.h"

#define MODEL_WELD_BUCKETS 4096
#define MODEL_ARRAY_STEP 64

struct ModelWeldEntry
{
    uint32 key;
    int32 vertexIndex;
    int32 next; // -1 ends the bucket
};

static int32 weldBuckets[MODEL_WELD_BUCKETS];
static ModelWeldEntry* pWeldPool = NULL;
static int32 weldPoolSize = 0;
static int32 VertArr_curr = 0; // pool entries taken in this strip
static int32 vertexCapacity = 0;
static int32 indexCapacity = 0;

void ModelBuilder_Init()
{
    weldPoolSize = gVNDefaults.mdl.maxVerticesArray > 0 ? gVNDefaults.mdl.maxVerticesArray : 1;
    pWeldPool = (ModelWeldEntry*)Heap_MemAlloc(sizeof(ModelWeldEntry) * (size_t)weldPoolSize);
    VertArr_curr = 0;
}

void ModelBuilder_Deinit()
{
    if (pWeldPool)
        Heap_MemFree(pWeldPool);
    pWeldPool = NULL;
    weldPoolSize = 0;
}

void ModelBuilder_BeginStrip(ModelStripBuffers* pBuffers)
{
    for (int32 i = 0; i < MODEL_WELD_BUCKETS; i++)
        weldBuckets[i] = -1;
    VertArr_curr = 0;
    pBuffers->nmbrOfIndices = 0;
    pBuffers->nmbrOfVertices = 0;
    pBuffers->pVertices = NULL;
    pBuffers->pIndices = NULL;
    vertexCapacity = 0;
    indexCapacity = 0;
}

// A float's whole part as the hardware truncation gives it; values outside 32 bits (and NaN) give the lowest int,
// as the processor's own conversion does, instead of undefined behaviour.
static int32 ModelBuilder_Trunc(float value)
{
    return (value > -2147483648.0f && value < 2147483648.0f) ? (int32)value : INT32_MIN;
}

// Grows an array by one step of entries when it is full.
static void* ModelBuilder_Grow(void* pOld, int32 count, int32* pCapacity, size_t entrySize)
{
    if (count < *pCapacity)
        return pOld;
    int32 capacity = *pCapacity + MODEL_ARRAY_STEP;
    void* pNew = Heap_MemAlloc(entrySize * (size_t)capacity);
    if (pOld)
    {
        std::memcpy(pNew, pOld, entrySize * (size_t)count);
        Heap_MemFree(pOld);
    }
    *pCapacity = capacity;
    return pNew;
}

static void ModelBuilder_AddIndex(ModelStripBuffers* pBuffers, int32 vertexIndex)
{
    pBuffers->pIndices =
        (uint16*)ModelBuilder_Grow(pBuffers->pIndices, pBuffers->nmbrOfIndices, &indexCapacity, sizeof(uint16));
    pBuffers->pIndices[pBuffers->nmbrOfIndices++] = (uint16)vertexIndex;
}

void ModelBuilder_AddVertex(ModelStripBuffers* pBuffers, const ModelVertex* pVertex)
{
    const uint32 key = ((((uint32)ModelBuilder_Trunc(pVertex->x) << 8) | (uint32)ModelBuilder_Trunc(pVertex->z) |
                         (uint32)ModelBuilder_Trunc(pVertex->y))
                        << 16) ^
                       (uint32)ModelBuilder_Trunc(pVertex->u + pVertex->v);
    // The key keeps the position in its upper half and u + v in its lower: its low 12 bits alone would put nearly
    // every vertex of a strip in one bucket, so the bucket mixes the whole key (which bucket only sets the speed).
    const int32 bucket = (int32)((key * 0x9E3779B1u) >> 20);
    for (int32 entry = weldBuckets[bucket]; entry >= 0; entry = pWeldPool[entry].next)
    {
        const ModelWeldEntry& weld = pWeldPool[entry];
        if (weld.key == key && std::memcmp(&pBuffers->pVertices[weld.vertexIndex], pVertex, sizeof(ModelVertex)) == 0)
        {
            ModelBuilder_AddIndex(pBuffers, weld.vertexIndex);
            return;
        }
    }

    const int32 entry = VertArr_curr++;
    if (!(VertArr_curr < gVNDefaults.mdl.maxVerticesArray) || entry >= weldPoolSize)
    {
        Assert_Fail("VertArr_curr < gVNDefaults.mdl.maxVerticesArray", "Out of vert elements!", __FILE__, __LINE__);
        VertArr_curr = entry;
        return;
    }
    ModelVertex* pVertices = (ModelVertex*)ModelBuilder_Grow(pBuffers->pVertices, pBuffers->nmbrOfVertices,
                                                             &vertexCapacity, sizeof(ModelVertex));
    if (!pVertices)
    {
        Assert_Fail("pVertices", Str_Printf("vertexCount = %d", pBuffers->nmbrOfVertices), __FILE__, __LINE__);
        return;
    }
    pBuffers->pVertices = pVertices;
    const int32 vertexIndex = pBuffers->nmbrOfVertices++;
    pVertices[vertexIndex] = *pVertex;
    pWeldPool[entry] = {key, vertexIndex, weldBuckets[bucket]};
    weldBuckets[bucket] = entry;
    ModelBuilder_AddIndex(pBuffers, vertexIndex);
}

int32 Model_BoxVisibility(const Vector* pBox, const Matrix* pT, float depthRange)
{
    const Vector& minimum = pBox[0];
    const Vector& size = pBox[1];
    const float(*m)[4] = pT->m;
    uint32 allCodes = 0x3F;
    uint32 anyCodes = 0;
    for (int32 corner = 0; corner < 8; corner++)
    {
        const float x = (corner & 1) ? minimum.x + size.x : minimum.x;
        const float y = (corner & 2) ? minimum.y + size.y : minimum.y;
        const float z = (corner & 4) ? minimum.z + size.z : minimum.z;
        const float cx = x * m[0][0] + y * m[1][0] + z * m[2][0] + m[3][0];
        const float cy = x * m[0][1] + y * m[1][1] + z * m[2][1] + m[3][1];
        const float cw = x * m[0][3] + y * m[1][3] + z * m[2][3] + m[3][3];
        uint32 code = 0;
        if (cw < 0.0f)
            code |= 0x01;
        if (cw > depthRange)
            code |= 0x02;
        if (cx < -cw)
            code |= 0x04;
        if (cy < -cw)
            code |= 0x08;
        if (cx > cw)
            code |= 0x10;
        if (cy > cw)
            code |= 0x20;
        allCodes &= code;
        anyCodes |= code;
    }
    if (allCodes != 0)
        return 0;
    return anyCodes == 0 ? 1 : -1;
}

int32 View_BoxVisibility(const Vector* pBox, const Matrix* pMatrix)
{
    const View* pView = View_GetCurrent();
    if (!pView)
        return 0;
    return Model_BoxVisibility(pBox, pMatrix, pView->farClip - pView->nearClip);
}
