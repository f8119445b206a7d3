// What the model module's files share: the byte layout of a vertex batch in a ".mdl" file, the welding vertex
// builder and the strip-buffer release.
#pragma once

#include "Model.h"

#include <cstring>

// A vertex batch of n vertices is 64 + 28 n bytes; its fields by offset in the batch.
#define MDL_BATCH_SIZE(n) (64 + 28 * (int64)(n))
#define MDL_BATCH_COUNT 4
#define MDL_BATCH_POSITIONS 44
#define MDL_BATCH_NORMALS(n) (48 + 12 * (n))
#define MDL_BATCH_UVS(n) (52 + 16 * (n))
#define MDL_BATCH_COLOURS(n) (56 + 24 * (n))
// Strip data begins with 8 bytes that are not read.
#define MDL_STRIP_DATA_HEADER 8

inline int32 Mdl_ReadInt32(const uint8* p)
{
    int32 value;
    std::memcpy(&value, p, 4);
    return value;
}
inline int16 Mdl_ReadInt16(const uint8* p)
{
    int16 value;
    std::memcpy(&value, p, 2);
    return value;
}
inline float Mdl_ReadFloat(const uint8* p)
{
    float value;
    std::memcpy(&value, p, 4);
    return value;
}
inline void Mdl_WriteInt16(uint8* p, int16 value)
{
    std::memcpy(p, &value, 2);
}

// The vertex count of a batch, and the next batch (batches were checked against the file at load).
inline int32 MdlBatch_Count(const uint8* pBatch)
{
    return Mdl_ReadInt32(pBatch + MDL_BATCH_COUNT);
}
inline const uint8* MdlBatch_Next(const uint8* pBatch)
{
    return pBatch + MDL_BATCH_SIZE(MdlBatch_Count(pBatch));
}
inline const uint8* MdlStrip_FirstBatch(const ModelStrip* pStrip)
{
    return pStrip->pStripData + MDL_STRIP_DATA_HEADER;
}

// The welding builder: identical vertices of one strip share one index. Its entry pool holds
// gVNDefaults.mdl.maxVerticesArray distinct vertices.
void ModelBuilder_Init();
void ModelBuilder_Deinit();
// Starts a strip: the table and its pool are cleared, the arrays emptied.
void ModelBuilder_BeginStrip(ModelStripBuffers* pBuffers);
// Appends the index of the vertex, adding the vertex when no earlier one of the strip equals it in all 12 words.
void ModelBuilder_AddVertex(ModelStripBuffers* pBuffers, const ModelVertex* pVertex);

// The six vertex programs of the drawing: made at module start, deleted at its end; their handles (for tests).
void Model_CreateShaders();
void Model_ReleaseShaders();
uint32 Model_GetShader(int32 index);
// Materials a strip draws with at the most: its own and its overlays.
#define MODEL_MAX_OVERLAYS 512

// Frees a strip's arrays and releases its device buffers.
void Model_ReleaseStripBuffers(ModelStripBuffers* pBuffers);

// The box test on a box (minimum, size) under T, with the depth range far - near of the view: 0 outside, 1 inside,
// -1 crossing an edge.
int32 Model_BoxVisibility(const Vector* pBox, const Matrix* pT, float depthRange);
