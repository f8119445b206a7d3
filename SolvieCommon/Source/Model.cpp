/*
 * Loads ".mdl" meshes into shared, reference-counted templates and hands out instances that carry
 * their own pose. Model::Create finds the template by its cut name or loads it: the file image is
 * checked, resolved into native records that still point into it, given matrix palettes and
 * triangulated. Sub-object and reference-point queries read the template's data, while matrices
 * and hide flags belong to the instance. Destroy only starts a countdown, and Model_FlushDestroyed
 * frees the instance on its third call, with the template when that was the last reference.
 * Model_InitModule must come before any Create.
 */
#include "Model_local.h"

#include "Animation.h"
#include "Assert.h"
#include "DebugOptions.h"
#include "FileSys.h"
#include "Heap.h"
#include "Material.h"
#include "PtrList.h"
#include "StandIns.h"
#include "Str.h"
#include "System.h"

#include <cstdio>
#include <new>

// A ".mdl" header is 64 bytes; its records are 80 (sub-object), 16 (strip), 32 (reference point) and 16 (anim node).
#define MDL_HEADER_SIZE 64
#define MDL_SUBOBJECT_SIZE 80
#define MDL_STRIP_SIZE 16
#define MDL_REFPOINT_SIZE 32
#define MDL_ANIMNODE_SIZE 16

// One entry a loaded mesh, and one a live instance in the list below. Walks over either stop at a
// NULL entry, not at a count.
static PtrList<ModelTemplate> templateList;
static PtrList<Model> instanceList;
static bool moduleInitialised = false;

// The "Model Options" menu: its entries only change their own values.
static uint8 bDrawReferencePoints = 0;
static uint8 bDrawModelGrids = 0;
static uint8 bQuilDebug = 1;
static uint8 bDrawCollisionMaterials = 0;
static int32 drawBoundingBoxes = 0;
static int32 showOnlyModels = 0;
// The lists are handed to the menu without a count, so the closing NULL has to stay last.
static const char* drawBoundingBoxesNames[] = {"None", "Objects", "Sub-objects", "All", "Dynamic Collision Objects",
                                               NULL};
static const char* showOnlyModelsNames[] = {"All",         "Unclipped", "Clipped", "Scissored", "Animated",
                                            "NonAnimated", "Lit",       "Prelit",  NULL};

void Model_InitModule()
{
    ASSERT(!moduleInitialised, "Model_InitModule: Module already initialised");
    templateList.Init(gVNDefaults.maxModelTemplates);
    instanceList.Init(gVNDefaults.maxModelInstances);
    ModelBuilder_Init();

    // The options are statics and keep their values through a deinit, so a second init has to put
    // the defaults back.
    bDrawReferencePoints = 0;
    bDrawModelGrids = 0;
    bQuilDebug = 1;
    bDrawCollisionMaterials = 0;
    drawBoundingBoxes = 0;
    showOnlyModels = 0;
    DebugMenu* pMenu = DebugOptions_CreateMenu(NULL, "Model Options");
    DebugOptions_CreateToggle(pMenu, "Draw Reference Points", NULL, &bDrawReferencePoints, NULL);
    DebugOptions_CreateToggle(pMenu, "Draw Model Grids", NULL, &bDrawModelGrids, NULL);
    DebugOptions_CreateToggle(pMenu, "Quil debug", NULL, &bQuilDebug, NULL);
    DebugOptions_CreateToggle(pMenu, "Draw Collision Materials", NULL, &bDrawCollisionMaterials, NULL);
    DebugOptions_CreateList(pMenu, "Draw Bounding Boxes", NULL, &drawBoundingBoxes, drawBoundingBoxesNames, NULL);
    DebugOptions_CreateList(pMenu, "Show Only Models:", NULL, &showOnlyModels, showOnlyModelsNames, NULL);
    Model_CreateShaders();
    // Set last, because Model::Create refuses to work until this is true.
    moduleInitialised = true;
}

void Model_DeinitModule()
{
    ASSERT(moduleInitialised, "Model_DeinitModule: Module not initialised");
    if (!moduleInitialised)
        return;
    // Destroy sets a countdown of 3 and each flush takes one off, so three flushes free even an
    // instance destroyed just before this call. They must run while the lists still exist, since a
    // flush returns at once without its list. An instance never given to Destroy has no countdown
    // and is passed over.
    for (int32 i = 0; i < 3; i++)
        Model_FlushDestroyed();
    templateList.Deinit();
    instanceList.Deinit();
    Model_ReleaseShaders();
    ModelBuilder_Deinit();
    moduleInitialised = false;
}

// ---- Loading ----

// The file being fixed up, for the checks that name it.
struct ModelFile
{
    uint8* pImage;
    // Held in 64 bits, so that the sums of offsets and sizes compared with it cannot wrap round.
    int64 length;
    const char* pName;
};

// A file that lies about itself: the fatal check naming the file. Returns false for the caller to stop.
static bool ModelFile_Fail(const ModelFile& file, const char* condition, const char* detail)
{
    Assert_Fail(condition, Str_Printf("Model::Create: %.40s.mdl is damaged: %s", file.pName, detail), __FILE__,
                __LINE__);
    return false;
}

// The offset stored in the field at byte `field` of the image (0 = none). Every converted field lies on a 4-byte
// boundary.
static bool ModelFile_Offset(const ModelFile& file, int64 field, uint32* pOffset)
{
    // The range is tested before the read below, since the field position itself may derive from
    // an offset in the file.
    if (field < 0 || field + 4 > file.length)
        return ModelFile_Fail(file, "field + 4 <= length",
                              Str_Printf("the offset at byte %lld: past the end of the file", (long long)field));
    // The address is tested, not the offset, so this also relies on the image having been loaded
    // at a 4-byte boundary.
    if (((uintptr_t)(file.pImage + field) & 3) != 0)
    {
        Assert_Fail("(int(&x) & 3)==0", Str_Printf("Misaligned fixup pointer: %p", (void*)(file.pImage + field)),
                    __FILE__, __LINE__);
        return false;
    }
    *pOffset = (uint32)Mdl_ReadInt32(file.pImage + field);
    return true;
}

// count records of `size` bytes at offset lie inside the file (none needs no offset).
static bool ModelFile_Block(const ModelFile& file, uint32 offset, int64 count, int64 size, const char* pWhat)
{
    // An empty block passes whatever its offset says, so callers must not use the offset when the
    // count is 0. A negative count would slip through the size test below, so callers rule it out
    // first.
    if (count == 0)
        return true;
    if (offset == 0)
        return ModelFile_Fail(file, "offset != 0", Str_Printf("%s: no offset", pWhat));
    // Worked in 64 bits: 3 sub-object records at offset 64 need 64 + 3 * 80 = 304 bytes of file.
    if ((int64)offset + count * size > file.length)
        return ModelFile_Fail(file, "offset + count * size <= length",
                              Str_Printf("%s: past the end of the file", pWhat));
    return true;
}

// A converted offset that is never read still points into the file.
static bool ModelFile_Unread(const ModelFile& file, int64 field, const char* pWhat)
{
    uint32 offset = 0;
    if (!ModelFile_Offset(file, field, &offset))
        return false;
    // An offset equal to the length is accepted, as nothing is read through it, and so is 0.
    if ((int64)offset > file.length)
        return ModelFile_Fail(file, "offset <= length", Str_Printf("%s: past the end of the file", pWhat));
    return true;
}

// The name whose offset is in the field: NULL for offset 0, else a string that ends inside the file.
static bool ModelFile_Name(const ModelFile& file, int64 field, const char** ppName, const char* pWhat)
{
    // The name is not copied: the result points into the image and lives only as long as the image
    // does.
    uint32 offset = 0;
    if (!ModelFile_Offset(file, field, &offset))
        return false;
    *ppName = NULL;
    if (offset == 0)
        return true;
    // The offset must be below the length, not equal to it, because even an empty name needs its
    // terminating zero. The search for that zero stops at the end of the file.
    if ((int64)offset >= file.length || !std::memchr(file.pImage + offset, 0, (size_t)(file.length - offset)))
        return ModelFile_Fail(file, "name inside the file",
                              Str_Printf("the name of %s: past the end of the file", pWhat));
    *ppName = (const char*)(file.pImage + offset);
    return true;
}

// Copied bytewise, so the position needs no alignment. There is no range check here: the caller
// must already have checked the record that holds the vector.
static Vector ModelFile_Vector(const ModelFile& file, int64 at)
{
    Vector v;
    std::memcpy(&v, file.pImage + at, sizeof(Vector));
    return v;
}

// A strip's vertex batches lie inside the file, each with a vertex count of 0 or more.
static bool ModelFile_Batches(const ModelFile& file, uint32 dataOffset, int32 nmbrOfBatches, const char* pWhat)
{
    if (nmbrOfBatches < 0)
        return ModelFile_Fail(file, "nmbrOfBatches >= 0", Str_Printf("%s has %d vertex batches", pWhat, nmbrOfBatches));
    if (nmbrOfBatches == 0)
        return true;
    char data[80];
    std::snprintf(data, sizeof(data), "the data of %s", pWhat);
    // Only the header can be checked as a block. The batches vary in size, so the loop below has
    // to walk them one by one.
    if (!ModelFile_Block(file, dataOffset, 1, MDL_STRIP_DATA_HEADER, data))
        return false;
    int64 at = (int64)dataOffset + MDL_STRIP_DATA_HEADER;
    for (int32 batch = 0; batch < nmbrOfBatches; batch++)
    {
        // The fixed front of the batch must be inside the file before its vertex count may be
        // read.
        if (at + MDL_BATCH_POSITIONS > file.length)
            return ModelFile_Fail(file, "batch inside the file",
                                  Str_Printf("vertex batch %d of %s: past the end of the file", batch, pWhat));
        const int32 n = MdlBatch_Count(file.pImage + at);
        // A negative count is caught before it is used as a size. A count of 0 is valid, and the
        // walk still moves on by the size of an empty batch.
        if (n < 0 || at + MDL_BATCH_SIZE(n) > file.length)
            return ModelFile_Fail(
                file, "n >= 0 && batch inside the file",
                Str_Printf("vertex batch %d of %s (%d vertices): past the end of the file", batch, pWhat, n));
        at += MDL_BATCH_SIZE(n);
    }
    return true;
}

// Visits every vertex of every batch of every strip of a sub-object: visit(batch data, vertex count, vertex).
template <typename Visit> static void Model_ForEachVertex(const ModelSubObject* pSub, uint8* pImage, Visit visit)
{
    // Nothing is range-checked here, so the strips must have passed ModelFile_Batches first.
    for (int32 s = 0; s < pSub->nmbrOfStrips; s++)
    {
        const ModelStrip* pStrip = &pSub->pStrips[s];
        // A strip without batches has a NULL data pointer, so it must be left out before its first
        // batch is asked for.
        if (pStrip->nmbrOfBatches <= 0)
            continue;
        // The batch's distance from the image start is added back to the writable image pointer,
        // which lets the visitor change vertices although the sub-object is const.
        uint8* pBatch = pImage + (MdlStrip_FirstBatch(pStrip) - pImage);
        for (int32 b = 0; b < pStrip->nmbrOfBatches; b++)
        {
            const int32 n = MdlBatch_Count(pBatch);
            for (int32 i = 0; i < n; i++)
                visit(pBatch, n, i);
            pBatch += MDL_BATCH_SIZE(n);
        }
    }
}

// The matrix palette of a sub-object: {1, index} for a rigid one, else every matrix its vertices use, ascending,
// with the vertices' index fields rewritten to palette positions.
static bool Model_BuildMatrixBatch(const ModelFile& file, ModelSubObject* pSub, int32 subIndex)
{
    // A rigid sub-object has no per-vertex indices to rewrite. With matrix 5 its palette becomes
    // {1, 5} and matrixIndex becomes 0, the position of that matrix in the palette.
    // GetSubObjectMatrixIndex therefore has to read the palette to get 5 back.
    if (pSub->skinType == MODEL_SKIN_RIGID)
    {
        pSub->pMatrixBatch = (uint8*)Heap_MemAlloc(2);
        pSub->pMatrixBatch[0] = 1;
        pSub->pMatrixBatch[1] = (uint8)(pSub->matrixIndex & 0xFF);
        pSub->matrixIndex = 0;
        return true;
    }
    const bool bTwoMatrices = pSub->skinType == MODEL_SKIN_TWO_MATRICES;
    // Uses per matrix number. Only zero or not zero matters afterwards.
    int32 counters[MODEL_MAX_MATRIX_INDEX] = {};
    int32 badIndex = 0;
    bool bBad = false;
    // This first pass only counts and checks. Nothing in the image changes until every vertex
    // index is known to be in range.
    Model_ForEachVertex(pSub, file.pImage,
                        [&](uint8* pBatch, int32 n, int32 i)
                        {
                            // The index sits times 4 in the last two bytes of the vertex's 8-byte
                            // UV record, so a stored 28 means matrix 7. A negative value stays
                            // negative after the shift and fails the test below.
                            const int32 first = Mdl_ReadInt16(pBatch + MDL_BATCH_UVS(n) + 8 * i + 6) >> 2;
                            if (first < 0 || first >= MODEL_MAX_MATRIX_INDEX)
                            {
                                bBad = true;
                                badIndex = first;
                                // This leaves the visitor for one vertex only and the walk goes
                                // on, so the failure is remembered and reported after it, with the
                                // last bad index found.
                                return;
                            }
                            counters[first]++;
                            // The second index sits times 2 in the fourth byte of the normal. A
                            // byte halved is at most 127, so it needs no range test.
                            if (bTwoMatrices)
                                counters[pBatch[MDL_BATCH_NORMALS(n) + 4 * i + 3] >> 1]++;
                        });
    if (bBad)
        return ModelFile_Fail(
            file, "index >= 0 && index < 128",
            Str_Printf("a vertex of sub-object %d uses matrix %d (the matrices are 0 to 127)", subIndex, badIndex));

    int32 boneCount = 0;
    for (int32 index = 0; index < MODEL_MAX_MATRIX_INDEX; index++)
        boneCount += counters[index] != 0 ? 1 : 0;
    // One byte more than the matrices used, for the count in front. A sub-object without vertices
    // gets the palette {0}.
    pSub->pMatrixBatch = (uint8*)Heap_MemAlloc((size_t)boneCount + 1);
    uint8 positions[MODEL_MAX_MATRIX_INDEX] = {};
    int32 j = 0;
    // Walking the numbers upwards gives the ascending order and the reverse table together.
    // Matrices 3, 7 and 12 give the palette {3, 3, 7, 12}, with positions[7] = 1.
    for (int32 index = 0; index < MODEL_MAX_MATRIX_INDEX; index++)
    {
        if (counters[index] == 0)
            continue;
        positions[index] = (uint8)j;
        pSub->pMatrixBatch[1 + j++] = (uint8)index;
    }
    pSub->pMatrixBatch[0] = (uint8)boneCount;
    ASSERT(j == boneCount, Str_Printf("Whoops: j=%d boneCount=%d", j, boneCount));

    // The second pass replaces matrix numbers by palette positions in the image itself. It may run
    // only once on an image, because a second run would take positions for matrix numbers.
    Model_ForEachVertex(pSub, file.pImage,
                        [&](uint8* pBatch, int32 n, int32 i)
                        {
                            uint8* pIndex = pBatch + MDL_BATCH_UVS(n) + 8 * i + 6;
                            const int32 first = Mdl_ReadInt16(pIndex) >> 2;
                            // Stored times 4 again, as it was read: with the palette {3, 3, 7, 12}
                            // a field of 28 (matrix 7) becomes 4 (position 1). The second index
                            // below goes from 14 to 2 in the same way.
                            Mdl_WriteInt16(pIndex, (int16)(positions[first & 0x7F] * 4));
                            if (bTwoMatrices)
                            {
                                uint8* pSecond = pBatch + MDL_BATCH_NORMALS(n) + 4 * i + 3;
                                *pSecond = (uint8)(positions[*pSecond >> 1] * 2);
                            }
                        });
    return true;
}

// Resolves one 80-byte record, which the caller has already found to lie inside the file. On
// failure it just returns false: whatever it has allocated hangs on pSub, and Model_FreeModelData
// releases it.
static bool Model_FixupSubObject(const ModelFile& file, int64 at, ModelSubObject* pSub, int32 subIndex)
{
    pSub->boxMinimum = ModelFile_Vector(file, at);
    pSub->boxSize = ModelFile_Vector(file, at + 16);
    pSub->skinType = Mdl_ReadInt32(file.pImage + at + 60);
    pSub->matrixIndex = Mdl_ReadInt16(file.pImage + at + 64);
    pSub->nmbrOfStrips = Mdl_ReadInt16(file.pImage + at + 66);
    char what[64];
    std::snprintf(what, sizeof(what), "sub-object %d", subIndex);
    uint32 stripOffset = 0;
    char unread[64];
    std::snprintf(unread, sizeof(unread), "the offset at 52 of sub-object %d", subIndex);
    if (!ModelFile_Name(file, at + 48, &pSub->pName, what) || !ModelFile_Unread(file, at + 52, unread) ||
        !ModelFile_Offset(file, at + 68, &stripOffset))
        return false;
    // A negative count has to stop here, since the block check would let it pass and the
    // allocation size is computed from it.
    if (pSub->nmbrOfStrips < 0)
        return ModelFile_Fail(file, "nmbrOfStrips >= 0",
                              Str_Printf("sub-object %d has %d strips", subIndex, pSub->nmbrOfStrips));
    std::snprintf(what, sizeof(what), "the strip records of sub-object %d", subIndex);
    if (!ModelFile_Block(file, stripOffset, pSub->nmbrOfStrips, MDL_STRIP_SIZE, what))
        return false;
    if (pSub->nmbrOfStrips > 0)
    {
        pSub->pStrips = (ModelStrip*)Heap_MemAlloc(sizeof(ModelStrip) * (size_t)pSub->nmbrOfStrips);
        // Zeroed so that a failure part of the way through leaves NULL materials and buffers in
        // the strips not yet reached, which Model_FreeModelData skips.
        std::memset(pSub->pStrips, 0, sizeof(ModelStrip) * (size_t)pSub->nmbrOfStrips);
    }
    for (int32 s = 0; s < pSub->nmbrOfStrips; s++)
    {
        ModelStrip* pStrip = &pSub->pStrips[s];
        // A strip record holds the offset of its material name at byte 0, the offset of its data
        // at 4 and its batch count at 12.
        const int64 stripAt = (int64)stripOffset + (int64)s * MDL_STRIP_SIZE;
        std::snprintf(what, sizeof(what), "strip %d of sub-object %d", s, subIndex);
        const char* pMaterialName = NULL;
        uint32 dataOffset = 0;
        if (!ModelFile_Name(file, stripAt, &pMaterialName, what) || !ModelFile_Offset(file, stripAt + 4, &dataOffset))
            return false;
        pStrip->nmbrOfBatches = Mdl_ReadInt32(file.pImage + stripAt + 12);
        if (!ModelFile_Batches(file, dataOffset, pStrip->nmbrOfBatches, what))
            return false;
        if (!pMaterialName)
            return ModelFile_Fail(file, "pMaterialName", Str_Printf("%s names no material", what));
        // The data offset of a strip without batches was never checked, so no pointer is made from
        // it.
        pStrip->pStripData = pStrip->nmbrOfBatches > 0 ? file.pImage + dataOffset : NULL;
        // Takes one material reference a strip, given back in Model_FreeModelData. It comes after
        // the strip's checks, so a damaged strip takes none.
        pStrip->pMaterial = Material::Create(pMaterialName);
    }
    return true;
}

// Frees what a template's file data holds: strip buffers and materials, palettes, records and the image.
static void Model_FreeModelData(ModelData* pData)
{
    // Also called on half-built data after a failed load, so each pointer is tested. This relies
    // on the records having been zeroed when they were allocated. What a record owns is released
    // before the record itself.
    for (int32 i = 0; pData->pSubObjects && i < pData->nmbrOfSubObjects; i++)
    {
        ModelSubObject* pSub = &pData->pSubObjects[i];
        for (int32 s = 0; pSub->pStrips && s < pSub->nmbrOfStrips; s++)
        {
            ModelStrip* pStrip = &pSub->pStrips[s];
            if (pStrip->pBuffers)
            {
                // Two steps: the first releases what the buffer record holds, the second frees the
                // record.
                Model_ReleaseStripBuffers(pStrip->pBuffers);
                Heap_MemFree(pStrip->pBuffers);
            }
            if (pStrip->pMaterial)
                pStrip->pMaterial->Destroy();
        }
        if (pSub->pMatrixBatch)
            Heap_MemFree(pSub->pMatrixBatch);
        if (pSub->pStrips)
            Heap_MemFree(pSub->pStrips);
    }
    if (pData->pSubObjects)
        Heap_MemFree(pData->pSubObjects);
    if (pData->pRefPoints)
        Heap_MemFree(pData->pRefPoints);
    if (pData->pAnimNodes)
        Heap_MemFree(pData->pAnimNodes);
    // Names and strip data are pointers into this block, so they have no frees of their own and
    // die here.
    if (pData->pImage)
        Heap_MemFree(pData->pImage);
    Heap_MemFree(pData);
}

// Checks a loaded image against itself and resolves it into native records, which take the image over. NULL (the
// image freed) when a check failed and returned.
static ModelData* Model_FixupPointers(uint8* pImage, int32 length, const char* pName)
{
    const ModelFile file = {pImage, length, pName};
    ModelData* pData = (ModelData*)Heap_MemAlloc(sizeof(ModelData));
    std::memset(pData, 0, sizeof(ModelData));
    // Attached before any check, so that freeing pData on the failure path frees the image too.
    pData->pImage = pImage;
    pData->imageLength = length;
    // ModelFile_Fail returns false, so a failed test both reports and clears bOk. The steps that
    // follow are skipped once it is false.
    bool bOk = length >= MDL_HEADER_SIZE ||
               ModelFile_Fail(file, "length >= 64", Str_Printf("it has %d bytes, fewer than a header", length));
    uint32 subOffset = 0, refOffset = 0, animOffset = 0;
    if (bOk)
    {
        // The counts are stored unchecked. The chain below rejects negative ones before it sizes
        // blocks with them, and its order matters for that reason. An anim-node offset of 0 is
        // accepted even with a count above 0, and pAnimNodes then stays NULL.
        pData->nmbrOfMatrices = Mdl_ReadInt16(pImage + 4);
        pData->nmbrOfSubObjects = Mdl_ReadInt16(pImage + 6);
        pData->nmbrOfRefPoints = Mdl_ReadInt16(pImage + 8);
        pData->nmbrOfAnimNodes = Mdl_ReadInt16(pImage + 10);
        // The box of the whole model, which GetSubObject hands out for a negative index.
        pData->bounds.boxMinimum = ModelFile_Vector(file, 32);
        pData->bounds.boxSize = ModelFile_Vector(file, 48);
        // An instance's root is matrix 0: a model has at least one matrix.
        bOk = (pData->nmbrOfMatrices >= 1 ||
               ModelFile_Fail(file, "nmbrOfMatrices >= 1", Str_Printf("it has %d matrices", pData->nmbrOfMatrices))) &&
              ((pData->nmbrOfSubObjects >= 0 && pData->nmbrOfRefPoints >= 0 && pData->nmbrOfAnimNodes >= 0) ||
               ModelFile_Fail(file, "counts >= 0", "a count is negative")) &&
              ModelFile_Offset(file, 12, &subOffset) && ModelFile_Offset(file, 16, &refOffset) &&
              ModelFile_Offset(file, 20, &animOffset) &&
              ModelFile_Block(file, subOffset, pData->nmbrOfSubObjects, MDL_SUBOBJECT_SIZE, "the sub-object records") &&
              ModelFile_Block(file, refOffset, pData->nmbrOfRefPoints, MDL_REFPOINT_SIZE,
                              "the reference-point records") &&
              (animOffset == 0 ||
               ModelFile_Block(file, animOffset, pData->nmbrOfAnimNodes, MDL_ANIMNODE_SIZE, "the anim-node records"));
    }
    if (bOk && pData->nmbrOfSubObjects > 0)
    {
        const size_t size = sizeof(ModelSubObject) * (size_t)pData->nmbrOfSubObjects;
        pData->pSubObjects = (ModelSubObject*)Heap_MemAlloc(size);
        // Zeroed because a failure in an early sub-object leaves the later ones untouched, and the
        // clean-up visits them all.
        std::memset(pData->pSubObjects, 0, size);
    }
    for (int32 i = 0; bOk && i < pData->nmbrOfSubObjects; i++)
        bOk = Model_FixupSubObject(file, (int64)subOffset + (int64)i * MDL_SUBOBJECT_SIZE, &pData->pSubObjects[i], i);
    if (bOk && pData->nmbrOfRefPoints > 0)
        pData->pRefPoints = (ModelRefPoint*)Heap_MemAlloc(sizeof(ModelRefPoint) * (size_t)pData->nmbrOfRefPoints);
    for (int32 i = 0; bOk && i < pData->nmbrOfRefPoints; i++)
    {
        // A reference point holds its position at byte 0, its name offset at 16 and its node
        // number at 20.
        const int64 at = (int64)refOffset + (int64)i * MDL_REFPOINT_SIZE;
        ModelRefPoint* pPoint = &pData->pRefPoints[i];
        pPoint->position = ModelFile_Vector(file, at);
        pPoint->node = Mdl_ReadInt16(pImage + at + 20);
        char what[48];
        std::snprintf(what, sizeof(what), "reference point %d", i);
        bOk = ModelFile_Name(file, at + 16, &pPoint->pName, what);
    }
    bOk = bOk && ModelFile_Unread(file, 24, "the header's offset at 24");
    if (bOk && animOffset != 0 && pData->nmbrOfAnimNodes > 0)
    {
        pData->pAnimNodes = (Vector*)Heap_MemAlloc(sizeof(Vector) * (size_t)pData->nmbrOfAnimNodes);
        // Copied out of the image into an array of its own, which SetAnimation later reads by node
        // number.
        std::memcpy(pData->pAnimNodes, pImage + animOffset, sizeof(Vector) * (size_t)pData->nmbrOfAnimNodes);
    }
    // Comes after all sub-objects are resolved, because it walks their strips and rewrites
    // vertices in the image.
    for (int32 i = 0; bOk && i < pData->nmbrOfSubObjects; i++)
        bOk = Model_BuildMatrixBatch(file, &pData->pSubObjects[i], i);
    if (!bOk)
    {
        Model_FreeModelData(pData);
        return NULL;
    }
    return pData;
}

// ---- Templates and instances ----

// The text before the first "." (leading dots skipped), cut to the buffer.
static void Model_CutName(const char* pName, char* pOut, size_t outSize)
{
    // Makes spellings of one mesh meet in one template: "..barrel.mdl" and "barrel" both give
    // "barrel". The loop keeps a byte free for the terminator, so a long name is cut and still
    // ends properly.
    while (*pName == '.')
        pName++;
    size_t n = 0;
    while (pName[n] && pName[n] != '.' && n + 1 < outSize)
    {
        pOut[n] = pName[n];
        n++;
    }
    pOut[n] = 0;
}

// Names compare without regard to case; a name the file does not give reads as "".
static bool Model_NamesEqual(const char* pA, const char* pB)
{
    // As a result a lookup for "" matches a record without a name.
    return FileSys_CompareNames(pA ? pA : "", pB ? pB : "") == 0;
}

// The first record whose name equals pName; writes its index when pIndex is given.
template <typename Record>
static bool Model_FindByName(const Record* pRecords, int32 count, const char* pName, int32* pIndex)
{
    // With duplicate names the lowest index wins. When nothing matches, pIndex is not written, so
    // callers preset it.
    for (int32 i = 0; i < count; i++)
    {
        if (Model_NamesEqual(pRecords[i].pName, pName))
        {
            if (pIndex)
                *pIndex = i;
            return true;
        }
    }
    return false;
}

// Adds no reference, so the result is good only while some instance still holds the template.
ModelTemplate* Model_FindTemplate(const char* pName)
{
    if (!templateList.IsInitialised())
        return NULL;
    for (ModelTemplate** pp = templateList.GetFirst(); *pp; pp++)
        if (Model_NamesEqual((*pp)->name, pName))
            return *pp;
    return NULL;
}

int32 Model_GetNmbrOfTemplates()
{
    return templateList.IsInitialised() ? templateList.GetNmbrOfUsed() : 0;
}

int32 Model_GetNmbrOfInstances()
{
    return instanceList.IsInitialised() ? instanceList.GetNmbrOfUsed() : 0;
}

// Expects a name already cut by Model_CutName. The new template starts with one reference, which
// belongs to the instance being created.
static ModelTemplate* Model_LoadTemplate(const char* pName)
{
    // Room for 31 characters, ".mdl" and the terminator.
    char fileName[MODEL_NAME_SIZE + 8];
    std::snprintf(fileName, sizeof(fileName), "%s.mdl", pName);
    if (!FileSys_Exists(fileName, NULL))
    {
        Assert_Fail("false", Str_Printf("Model::Create: %s.mdl does not exist", pName), __FILE__, __LINE__);
        return NULL;
    }
    ModelTemplate* pTemplate = (ModelTemplate*)Heap_MemAlloc(sizeof(ModelTemplate));
    std::memset(pTemplate, 0, sizeof(ModelTemplate));
    std::snprintf(pTemplate->name, sizeof(pTemplate->name), "%s", pName);
    int32 length = 0;
    uint8* pImage = (uint8*)FileSys_Load(fileName, &length, NULL, -1);
    // The image now belongs to the fix-up, which frees it on failure, so there is no free for it
    // here.
    if (pImage)
        pTemplate->pModelData = Model_FixupPointers(pImage, length, pName);
    // Covers both a file that could not be loaded and one that failed its checks, since either
    // leaves the pointer NULL.
    if (!pTemplate->pModelData)
    {
        Heap_MemFree(pTemplate);
        return NULL;
    }
    pTemplate->length = length;
    Model::CreateIndexedTriangles(pTemplate->pModelData);
    pTemplate->referenceCount = 1;
    // Added only when complete, so a failed load leaves nothing behind for Model_FindTemplate to
    // find.
    templateList.Add(pTemplate);
    return pTemplate;
}

// Called when the last reference is gone. The template must leave the list before its memory is
// freed, or a later lookup would read it.
static void Model_FreeTemplate(ModelTemplate* pTemplate)
{
    if (pTemplate->pGrass)
        Heap_MemFree(pTemplate->pGrass);
    Model_FreeModelData(pTemplate->pModelData);
    templateList.Remove(pTemplate);
    Heap_MemFree(pTemplate);
}

Model* Model::Create(const char* pMeshName, const char* pAnimName)
{
    if (!moduleInitialised)
    {
        Assert_Fail("moduleInitialised", "Model::Create: Module not initialised", __FILE__, __LINE__);
        return NULL;
    }
    if (!pMeshName)
    {
        Assert_Fail("pMeshName", "NULL pointer for mesh name", __FILE__, __LINE__);
        return NULL;
    }
    // The length is taken before the extension is cut off: 27 characters plus ".mdl" pass, 28 plus
    // ".mdl" do not.
    if (!(std::strlen(pMeshName) < MODEL_NAME_SIZE))
    {
        Assert_Fail("strlen(pMeshName) < 32", "mesh name too long. 31 character max", __FILE__, __LINE__);
        return NULL;
    }
    char meshName[MODEL_NAME_SIZE];
    Model_CutName(pMeshName, meshName, sizeof(meshName));

    ModelTemplate* pTemplate = Model_FindTemplate(meshName);
    if (pTemplate)
        pTemplate->referenceCount++;
    else if (!(pTemplate = Model_LoadTemplate(meshName)))
        return NULL;
    pTemplate->pGrass = NULL;
    const ModelData* pData = pTemplate->pModelData;
    if (!(pData->nmbrOfMatrices <= MODEL_MAX_MATRICES))
    {
        Assert_Fail(
            "pTemplate->pModelData->nmbrOfMatrices <= 127",
            Str_Printf("Model %s has too many matrices (%d). Max is 127.", pTemplate->name, pData->nmbrOfMatrices),
            __FILE__, __LINE__);
        return NULL;
    }

    const size_t nmbrOfMatrices = (size_t)pData->nmbrOfMatrices;
    // Rounded up to a multiple of 16 so that the matrices start on such a step from the block's
    // start: 100 bytes would become 112.
    const size_t recordSize = (sizeof(Model) + 15) & ~(size_t)15;
    const size_t matricesSize = sizeof(Matrix) * nmbrOfMatrices;
    const size_t scalesSize = sizeof(float) * nmbrOfMatrices;
    // One block holds the record, the matrices, the scales and the flags, in that order, with the
    // single bytes last so that they disturb no alignment. For 3 matrices and 5 sub-objects the
    // parts after the record take 192, 12 and 5 bytes.
    uint8* pBlock = (uint8*)Heap_MemAlloc(recordSize + matricesSize + scalesSize + (size_t)pData->nmbrOfSubObjects);
    // Built at the very start of the block, so freeing the model pointer later frees all four
    // parts at once.
    Model* pModel = new (pBlock) Model();
    pModel->pTemplate = pTemplate;
    pModel->pMatrices = (Matrix*)(pBlock + recordSize);
    pModel->pMatrixScales = (float*)(pBlock + recordSize + matricesSize);
    pModel->pSubObjectFlags = pBlock + recordSize + matricesSize + scalesSize;
    // Material types start at 0, so -1 is none of them.
    pModel->materialTypeOverride = -1;
    pModel->flags = 0;
    pModel->colour = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < nmbrOfMatrices; i++)
    {
        pModel->pMatrices[i].SetIdentity();
        pModel->pMatrixScales[i] = 1.0f;
    }
    std::memset(pModel->pSubObjectFlags, 0, (size_t)pData->nmbrOfSubObjects);
    instanceList.Add(pModel);

    if (pAnimName)
    {
        // Longer than the buffer still reads as too long to the animation's own check.
        char animName[2 * MODEL_NAME_SIZE];
        Model_CutName(pAnimName, animName, sizeof(animName));
        // The animation is given this instance's own matrix array, so two instances of one mesh
        // can hold different poses. If it cannot be created, the model is still returned, without
        // the animated flag.
        Animation* pAnimation = Animation::Create(animName, pModel->pMatrices);
        if (pAnimation)
        {
            pModel->SetAnimation(pAnimation);
            pModel->flags |= MODEL_FLAG_ANIMATED;
        }
    }
    return pModel;
}

// Frees no model memory: the instance stays in the list until Model_FlushDestroyed has run its
// countdown down. The animation, in contrast, goes at once.
void Model::Destroy()
{
    if (!(pTemplate->referenceCount > 0))
    {
        Assert_Fail("pTemplate->referenceCount>0",
                    Str_Printf("Model::Destroy : invalid reference count %d", pTemplate->referenceCount), __FILE__,
                    __LINE__);
        return;
    }
    // The countdown lives in bits of flags, so the other flags are kept. Calling Destroy again
    // before the end sets it back to 3.
    flags = (flags & ~MODEL_FLAGS_DESTROY_COUNTDOWN) | 3u;
    if (flags & MODEL_FLAG_ANIMATED)
    {
        pAnimation->Destroy();
        pAnimation = NULL;
        // InvalidatePose and GetRefPointPosition test this flag before they use pAnimation, so it
        // has to be cleared together with the pointer.
        flags &= ~MODEL_FLAG_ANIMATED;
    }
}

void Model_FlushDestroyed()
{
    if (!instanceList.IsInitialised())
        return;
    for (Model** pp = instanceList.GetFirst(); *pp; pp++)
    {
        Model* pModel = *pp;
        const uint32 countdown = pModel->flags & MODEL_FLAGS_DESTROY_COUNTDOWN;
        // 0 marks a live instance, not one that is due.
        if (countdown == 0)
            continue;
        pModel->flags = (pModel->flags & ~MODEL_FLAGS_DESTROY_COUNTDOWN) | (countdown - 1);
        // The countdown runs 3, 2, 1 over three calls, and the call that finds 1 goes on to free
        // the instance.
        if (countdown > 1)
            continue;
        ModelTemplate* pTemplate = pModel->pTemplate;
        // The reference taken in Create is given back here and not in Destroy, so a Create of the
        // same mesh during the countdown still finds the template loaded.
        if (--pTemplate->referenceCount == 0)
            Model_FreeTemplate(pTemplate);
        instanceList.RemoveAt(pp);
        Heap_MemFree(pModel);
    }
}

// ---- Posing ----

void Model::SetPosition(const Vector* pVector)
{
    // Matrix 0 is the root of the instance. Only three floats are written, and the fourth keeps
    // the 1 that SetIdentity gave it.
    pMatrices[0].m[3][0] = pVector->x;
    pMatrices[0].m[3][1] = pVector->y;
    pMatrices[0].m[3][2] = pVector->z;
    InvalidatePose();
}

void Model::SetRotationPYR(const Vector* pAngles)
{
    // Replaces the root's rotation and keeps its position, so it can be called before or after
    // SetPosition.
    pMatrices[0].SetRotationPYR(pAngles);
    InvalidatePose();
}

// To be called after each change to the root matrix, because an animated model's node matrices
// then have to be worked out again. Without an animation there is nothing to refresh.
void Model::InvalidatePose()
{
    if (flags & MODEL_FLAG_ANIMATED)
        pAnimation->InvalidateMatrices();
}

void Model::SetAnimation(Animation* pNewAnimation)
{
    const ModelData* pData = pTemplate->pModelData;
    const int32 nmbrOfNodes = pNewAnimation->GetNmbrOfNodes();
    // Matrix 0 is the root and comes on top of the animation's nodes, so 20 nodes need a model
    // with 21 matrices.
    if (!(nmbrOfNodes + 1 <= pData->nmbrOfMatrices))
    {
        Assert_Fail("pAnimation->GetNmbrOfNodes()+1 <= pTemplate->pModelData->nmbrOfMatrices",
                    Str_Printf("Model::SetAnimation: Animation %s requires %d matrices, but model %s only has %d "
                               "matrices",
                               pNewAnimation->GetName(), nmbrOfNodes + 1, pTemplate->name, pData->nmbrOfMatrices),
                    __FILE__, __LINE__);
        return;
    }
    // Set before the node counts are compared, so a mismatch below leaves the animation attached
    // but sets no pivots.
    pAnimation = pNewAnimation;
    // A mesh without anim nodes takes any animation that fits its matrices, and no pivots are set.
    if (pData->nmbrOfAnimNodes == 0)
        return;
    if (!(pData->nmbrOfAnimNodes == nmbrOfNodes))
    {
        Assert_Fail("pTemplate->pModelData->nmbrOfAnimNodes == pAnimation->GetNmbrOfNodes()",
                    Str_Printf("Model::SetAnimation: Animation %s has %d nodes, mesh %s expects animation with %d "
                               "nodes",
                               pNewAnimation->GetName(), nmbrOfNodes, pTemplate->name, pData->nmbrOfAnimNodes),
                    __FILE__, __LINE__);
        return;
    }
    // The pointer is tested as well because a file may give a node count but no offset for the
    // nodes.
    for (int32 node = 0; pData->pAnimNodes && node < nmbrOfNodes; node++)
        pAnimation->SetNodePivot(node, &pData->pAnimNodes[node]);
}

// ---- Sub-objects and reference points ----

void Model::EnableSubObject(int32 subObjectIndex, bool bOn)
{
    // The hide flags belong to the instance, so other models made from the same template are not
    // affected.
    const int32 count = pTemplate->pModelData->nmbrOfSubObjects;
    if (!(subObjectIndex >= 0 && subObjectIndex < count))
    {
        Assert_Fail("subObjectIndex >= 0 && subObjectIndex < pTemplate->pModelData->nmbrOfSubObjects",
                    Str_Printf("Model::EnableSubObject: index %d is invalid for model %s (%d subobjects)",
                               subObjectIndex, pTemplate->name, count),
                    __FILE__, __LINE__);
        return;
    }
    if (bOn)
        pSubObjectFlags[subObjectIndex] &= (uint8)~MODEL_SUBOBJECT_HIDDEN;
    else
        pSubObjectFlags[subObjectIndex] |= MODEL_SUBOBJECT_HIDDEN;
}

// The quiet test: a missing name just returns false, whereas GetSubObjectIndex treats it as an
// error.
bool Model::SubObjectExists(const char* pSubObjectName, int32* pIndex)
{
    if (!pSubObjectName)
    {
        Assert_Fail("pSubObjectName", "Model::SubObjectExists passed NULL pSubObjectName", __FILE__, __LINE__);
        return false;
    }
    const ModelData* pData = pTemplate->pModelData;
    return Model_FindByName(pData->pSubObjects, pData->nmbrOfSubObjects, pSubObjectName, pIndex);
}

int32 Model::GetSubObjectIndex(const char* pSubObjectName)
{
    if (!pSubObjectName)
    {
        Assert_Fail("pSubObjectName", "Model::GetSubObjectIndex passed NULL pSubObjectName", __FILE__, __LINE__);
        return -1;
    }
    // Stays -1 when the name is missing and the check returns, so the caller can still tell.
    int32 index = -1;
    if (!SubObjectExists(pSubObjectName, &index))
        Assert_Fail("gAssertBool",
                    Str_Printf("Model::GetSubObjectIndex: SubObject %.64s does not exist in model %s", pSubObjectName,
                               pTemplate->name),
                    __FILE__, __LINE__);
    return index;
}

int32 Model::GetSubObjectMatrixIndex(int32 subObjectIndex)
{
    const ModelData* pData = pTemplate->pModelData;
    if (!(subObjectIndex < pData->nmbrOfSubObjects))
    {
        Assert_Fail("subObjectIndex<pTemplate->pModelData->nmbrOfSubObjects",
                    Str_Printf("Model::GetSubObjectMatrixIndex: invalid subobject index %d", subObjectIndex), __FILE__,
                    __LINE__);
        return 0;
    }
    // The palette comes first because the load has set a rigid sub-object's matrixIndex to 0. A
    // skinned sub-object gives the lowest matrix its vertices use, and an empty palette falls back
    // to matrixIndex.
    const ModelSubObject* pSub = &pData->pSubObjects[subObjectIndex];
    if (pSub->pMatrixBatch && pSub->pMatrixBatch[0] > 0)
        return pSub->pMatrixBatch[1];
    return pSub->matrixIndex;
}

ModelSubObject* Model::GetSubObject(int32 index)
{
    ModelData* pData = pTemplate->pModelData;
    // A negative index gives the record for the whole model, in which only the box is filled in.
    // The result is the template's own record, so changing it changes every instance of the mesh.
    // The upper end of the index is not checked.
    return index < 0 ? &pData->bounds : &pData->pSubObjects[index];
}

int32 Model::GetNmbrOfMatrices()
{
    return pTemplate->pModelData->nmbrOfMatrices;
}

int32 Model::GetNmbrOfSubObjects()
{
    return pTemplate->pModelData->nmbrOfSubObjects;
}

bool Model::FindRefPoint(const char* pName, int32* pIndex)
{
    const ModelData* pData = pTemplate->pModelData;
    return Model_FindByName(pData->pRefPoints, pData->nmbrOfRefPoints, pName, pIndex);
}

int32 Model::GetRefPointIndex(const char* pRefPointName)
{
    if (!pRefPointName)
    {
        Assert_Fail("pRefPointName", "Model::GetRefPointIndex passed NULL pRefPointName", __FILE__, __LINE__);
        return -1;
    }
    // Preset because FindRefPoint writes the index only when it finds the name.
    int32 index = -1;
    if (!FindRefPoint(pRefPointName, &index))
        Assert_Fail("gAssertBool",
                    Str_Printf("Model::GetRefPointIndex: Reference point %.64s not found in model %s", pRefPointName,
                               pTemplate->name),
                    __FILE__, __LINE__);
    return index;
}

void Model::GetRefPointPosition(int32 index, Vector* pOut)
{
    // The index is not checked, so the -1 of a failed lookup must not be passed in.
    const ModelRefPoint* pPoint = &pTemplate->pModelData->pRefPoints[index];
    *pOut = pPoint->position;
    // Node 0 is the model's root, and node k above 0 is the animation's node k - 1. A point with
    // node 3 therefore follows animation node 2.
    if (pPoint->node == 0)
    {
        pOut->ApplyMatrix(pOut, &pMatrices[0]);
        return;
    }
    // A point on a node needs the animation that poses it.
    if (!(flags & MODEL_FLAG_ANIMATED))
    {
        Assert_Fail("pAnimation",
                    Str_Printf("Model::GetRefPointPosition: reference point %.64s of model %s follows node %d, but the "
                               "model is not animated",
                               pPoint->pName ? pPoint->pName : "", pTemplate->name, pPoint->node - 1),
                    __FILE__, __LINE__);
        // On this path pOut holds the point's stored position, not yet moved by any matrix.
        return;
    }
    pOut->ApplyMatrix(pOut, pAnimation->GetNodeMatrix(pPoint->node - 1));
}
