// Writer of ".mdl" model files: sub-objects (rigid, or skinned with one or two matrices per vertex) made of
// triangle-strip batches with their material names, reference points, anim-node pivots and bounding boxes, laid out
// as the engine's loader reads them (little-endian, every record on a 4-byte boundary, names at the end; an empty
// name is written as none).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct MdlWriterVertex
{
    float position[3] = {0.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 1.0f, 0.0f};     // stored as signed bytes (x 127)
    float u = 0.0f, v = 0.0f;                 // stored x 4096
    float weight = 1.0f;                      // of the first matrix; stored x 4096
    int matrix1 = 0;                          // model matrix index; stored x 4 as an i16
    int matrix2 = 0;                          // of two-matrix vertices; stored x 2 in a byte
    uint8_t colour[4] = {128, 128, 128, 128}; // red, green, blue, alpha; 128 is full intensity
};

// One triangle strip: n vertices make n - 2 triangles.
typedef std::vector<MdlWriterVertex> MdlWriterBatch;

struct MdlWriterStrip
{
    std::string material;
    std::vector<MdlWriterBatch> batches;
};

struct MdlWriterSubObject
{
    std::string name;
    int32_t skinType = 0;    // 0 rigid, 1 one matrix per vertex, 2 two matrices with a weight
    int16_t matrixIndex = 0; // of a rigid sub-object
    std::vector<MdlWriterStrip> strips;
    bool bBox = false; // false: the box is that of the vertices
    float boxMinimum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float boxSize[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

struct MdlWriterRefPoint
{
    std::string name;
    float position[3] = {0.0f, 0.0f, 0.0f};
    int16_t node = 0; // 0: the root matrix; k: animation node k - 1
};

struct MdlWriterModel
{
    int16_t nmbrOfMatrices = 1;
    std::vector<MdlWriterSubObject> subObjects;
    std::vector<MdlWriterRefPoint> refPoints;
    std::vector<std::vector<float>> animNodes; // pivot x, y, z per animation node
    bool bBox = false;                         // false: the box of every sub-object's box
    float boxMinimum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float boxSize[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Where the writer put things, for tests that damage a file on purpose (byte offsets from the file start).
struct MdlWriterLayout
{
    uint32_t subObjects = 0;
    uint32_t refPoints = 0;
    uint32_t animNodes = 0;
    std::vector<uint32_t> stripRecords;           // per sub-object, its first strip record
    std::vector<std::vector<uint32_t>> stripData; // per sub-object, per strip
    uint32_t names = 0;                           // the first name
};

#define MDL_WRITER_HEADER_SIZE 64
#define MDL_WRITER_SUBOBJECT_SIZE 80
#define MDL_WRITER_STRIP_SIZE 16
#define MDL_WRITER_REFPOINT_SIZE 32

std::vector<uint8_t> MdlWriter_Write(const MdlWriterModel& model, MdlWriterLayout* pLayout = nullptr);

// Little-endian field access for tests that read or damage a written file.
uint32_t MdlWriter_Read32(const std::vector<uint8_t>& bytes, size_t at);
void MdlWriter_Poke32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
void MdlWriter_Poke16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
