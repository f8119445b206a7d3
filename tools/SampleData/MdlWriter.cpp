/*
 * Turns a model held in memory into the bytes of a model file, and gives bounds-checked access to
 * fields of the finished bytes. MdlWriter_Write works out the boxes and the record offsets first,
 * then appends header, records, strip data and names to one ByteOut buffer. A field that refers to
 * something placed later is written as zero, its byte position is remembered, and it is patched
 * when the target's offset is known. The order of appending must therefore agree with the offsets
 * computed beforehand.
 */
#include "MdlWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// A growing buffer that splits values by shifts, so the output is little-endian whatever the
// host's byte order. Size() is the offset of the next byte to be written, which is how the writer
// learns where a record or field begins.
class ByteOut
{
  public:
    std::vector<uint8_t> bytes;

    size_t Size() const { return bytes.size(); }
    void Pad4()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    void U8(uint8_t v) { bytes.push_back(v); }
    void I16(int16_t v)
    {
        uint16_t u = (uint16_t)v;
        bytes.push_back((uint8_t)u);
        bytes.push_back((uint8_t)(u >> 8));
    }
    void U32(uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            bytes.push_back((uint8_t)(v >> (8 * i)));
    }
    void I32(int32_t v) { U32((uint32_t)v); }
    void F32(float f)
    {
        // The float's bits are copied unchanged into an integer: 1.0 is 0x3F800000 and comes out
        // as 00 00 80 3F.
        uint32_t u;
        std::memcpy(&u, &f, 4);
        U32(u);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
};

// Rounds to the nearest step and clamps before the cast, since converting an out-of-range float to
// an integer is undefined. With scale 4096, 0.5 gives 2048, while 8.0 would be 32768 and is held
// at 32767.
int16_t Fixed(float value, float scale)
{
    const float scaled = std::round(value * scale);
    return (int16_t)std::max(-32768.0f, std::min(32767.0f, scaled));
}

int8_t NormalByte(float value)
{
    // Clamping at -127 rather than -128 keeps opposite normals symmetric: 1 gives 127 and -1 gives
    // -127.
    return (int8_t)std::max(-127.0f, std::min(127.0f, std::round(value * 127.0f)));
}

// The box of a sub-object's vertices: minimum and size, w 0.
void VertexBox(const MdlWriterSubObject& sub, float* pMinimum, float* pSize)
{
    std::vector<const float*> positions;
    for (const MdlWriterStrip& strip : sub.strips)
        for (const MdlWriterBatch& batch : strip.batches)
            for (const MdlWriterVertex& vertex : batch)
                positions.push_back(vertex.position);
    for (int i = 0; i < 3; i++)
    {
        // Starting from the first vertex, not from zero, keeps the origin out of the box: x values
        // 5 and 7 give minimum 5 and size 2. Without vertices, minimum and size are both 0.
        float lo = positions.empty() ? 0.0f : positions[0][i];
        float hi = lo;
        for (const float* pPosition : positions)
        {
            lo = std::min(lo, pPosition[i]);
            hi = std::max(hi, pPosition[i]);
        }
        pMinimum[i] = lo;
        pSize[i] = hi - lo;
    }
    pMinimum[3] = pSize[3] = 0.0f;
}

void Box(ByteOut& out, const float* pMinimum, const float* pSize)
{
    for (int i = 0; i < 4; i++)
        out.F32(pMinimum[i]);
    for (int i = 0; i < 4; i++)
        out.F32(pSize[i]);
}

// Writes each attribute as a block of its own for all n vertices: positions, normals, texture
// coordinates with weight, colours. A batch takes 64 + 28n bytes, so a quad of four takes 176, and
// any n keeps the next batch on a 4-byte boundary.
void Batch(ByteOut& out, const MdlWriterBatch& batch)
{
    const int32_t n = (int32_t)batch.size();
    out.U32(0);
    out.I32(n);
    out.Zeros(36);
    for (const MdlWriterVertex& vertex : batch)
        for (float p : vertex.position)
            out.F32(p);
    out.U32(0);
    for (const MdlWriterVertex& vertex : batch)
    {
        for (float c : vertex.normal)
            out.U8((uint8_t)NormalByte(c));
        // The doubled index has to fit in one byte, so matrix2 can go from 0 to 127; index 5 is
        // stored as 10.
        out.U8((uint8_t)(vertex.matrix2 * 2));
    }
    out.U32(0);
    for (const MdlWriterVertex& vertex : batch)
    {
        out.I16(Fixed(vertex.u, 4096.0f));
        out.I16(Fixed(vertex.v, 4096.0f));
        out.I16(Fixed(vertex.weight, 4096.0f));
        out.I16((int16_t)(vertex.matrix1 * 4));
    }
    out.U32(0);
    for (const MdlWriterVertex& vertex : batch)
        for (uint8_t c : vertex.colour)
            out.U8(c);
    out.Zeros(8);
}

// Names go at the end; a field that names something is patched once the name's place is known.
struct NamePatch
{
    // A byte offset, not a pointer, because the buffer may reallocate as it grows.
    size_t field;
    std::string name;
};

// Overwrites four bytes without a bounds check; the caller passes the position of a placeholder
// that has already been written.
void PatchU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + i] = (uint8_t)(value >> (8 * i));
}
} // namespace

// A field reaching past the end makes at() throw std::out_of_range.
uint32_t MdlWriter_Read32(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; i++)
        value |= (uint32_t)bytes.at(at + i) << (8 * i);
    return value;
}

// Bytes are stored one by one, so a field that straddles the end is partly changed before at()
// throws.
void MdlWriter_Poke32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes.at(at + i) = (uint8_t)(value >> (8 * i));
}

void MdlWriter_Poke16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes.at(at) = (uint8_t)value;
    bytes.at(at + 1) = (uint8_t)(value >> 8);
}

std::vector<uint8_t> MdlWriter_Write(const MdlWriterModel& model, MdlWriterLayout* pLayout)
{
    MdlWriterLayout layout;
    std::vector<NamePatch> names;
    ByteOut out;

    // Boxes first: the model's spans its sub-objects' unless given.
    std::vector<std::vector<float>> boxes;
    float modelLo[3] = {0, 0, 0}, modelHi[3] = {0, 0, 0};
    for (size_t i = 0; i < model.subObjects.size(); i++)
    {
        const MdlWriterSubObject& sub = model.subObjects[i];
        std::vector<float> box(8);
        if (sub.bBox)
        {
            std::copy(sub.boxMinimum, sub.boxMinimum + 4, box.begin());
            std::copy(sub.boxSize, sub.boxSize + 4, box.begin() + 4);
        }
        else
            VertexBox(sub, &box[0], &box[4]);
        for (int a = 0; a < 3; a++)
        {
            // The first sub-object sets the bounds and later ones widen them, so the initial zeros
            // do not count. Size is turned into a maximum here (minimum + size) because only
            // corners can be compared.
            modelLo[a] = i == 0 ? box[a] : std::min(modelLo[a], box[a]);
            modelHi[a] = i == 0 ? box[a] + box[4 + a] : std::max(modelHi[a], box[a] + box[4 + a]);
        }
        boxes.push_back(box);
    }
    float modelMinimum[4] = {modelLo[0], modelLo[1], modelLo[2], 0.0f};
    float modelSize[4] = {modelHi[0] - modelLo[0], modelHi[1] - modelLo[1], modelHi[2] - modelLo[2], 0.0f};
    if (model.bBox)
    {
        std::memcpy(modelMinimum, model.boxMinimum, sizeof(modelMinimum));
        std::memcpy(modelSize, model.boxSize, sizeof(modelSize));
    }

    const uint32_t nmbrOfSubObjects = (uint32_t)model.subObjects.size();
    const uint32_t nmbrOfRefPoints = (uint32_t)model.refPoints.size();
    const uint32_t nmbrOfAnimNodes = (uint32_t)model.animNodes.size();
    // The three tables follow the header directly, in this order. Two sub-objects and one
    // reference point give offsets 64, 224 (64 + 2 x 80) and 256 (224 + 32). An empty table gets
    // offset 0.
    layout.subObjects = nmbrOfSubObjects ? MDL_WRITER_HEADER_SIZE : 0;
    const uint32_t afterSubObjects = MDL_WRITER_HEADER_SIZE + nmbrOfSubObjects * MDL_WRITER_SUBOBJECT_SIZE;
    layout.refPoints = nmbrOfRefPoints ? afterSubObjects : 0;
    const uint32_t afterRefPoints = afterSubObjects + nmbrOfRefPoints * MDL_WRITER_REFPOINT_SIZE;
    layout.animNodes = nmbrOfAnimNodes ? afterRefPoints : 0;

    out.U32(0);
    out.I16(model.nmbrOfMatrices);
    out.I16((int16_t)nmbrOfSubObjects);
    out.I16((int16_t)nmbrOfRefPoints);
    out.I16((int16_t)nmbrOfAnimNodes);
    out.U32(layout.subObjects);
    out.U32(layout.refPoints);
    out.U32(layout.animNodes);
    out.U32(0);
    out.U32(0);
    Box(out, modelMinimum, modelSize);

    // Sub-object records; their strip offsets are patched when the strips are placed.
    std::vector<size_t> stripFields;
    for (size_t i = 0; i < model.subObjects.size(); i++)
    {
        const MdlWriterSubObject& sub = model.subObjects[i];
        Box(out, &boxes[i][0], &boxes[i][4]);
        out.Zeros(16);
        // The position is taken just before the placeholder is written, so it is the offset of the
        // name field itself.
        names.push_back({out.Size(), sub.name});
        out.U32(0); // name
        out.U32(0); // converted, not read
        out.U32(0);
        out.I32(sub.skinType);
        out.I16(sub.matrixIndex);
        out.I16((int16_t)sub.strips.size());
        stripFields.push_back(out.Size());
        out.U32(0); // strips
        out.U32(0);
        out.U32(0); // filled at load
    }
    for (const MdlWriterRefPoint& point : model.refPoints)
    {
        for (float p : point.position)
            out.F32(p);
        out.F32(1.0f);
        names.push_back({out.Size(), point.name});
        out.U32(0);
        out.I16(point.node);
        out.Zeros(10);
    }
    for (const std::vector<float>& pivot : model.animNodes)
    {
        // A pivot with fewer than three values is filled up with zeros; further values are
        // ignored.
        for (int i = 0; i < 3; i++)
            out.F32(i < (int)pivot.size() ? pivot[i] : 0.0f);
        out.F32(1.0f);
    }

    // Strip records of each sub-object, then their data.
    std::vector<std::vector<size_t>> dataFields(model.subObjects.size());
    for (size_t i = 0; i < model.subObjects.size(); i++)
    {
        const MdlWriterSubObject& sub = model.subObjects[i];
        // A sub-object's strip records lie next to each other, so this one offset and the strip
        // count in its record reach them all.
        const uint32_t at = sub.strips.empty() ? 0 : (uint32_t)out.Size();
        PatchU32(out.bytes, stripFields[i], at);
        layout.stripRecords.push_back(at);
        for (const MdlWriterStrip& strip : sub.strips)
        {
            names.push_back({out.Size(), strip.material});
            out.U32(0);
            dataFields[i].push_back(out.Size());
            out.U32(0);
            out.U32(0);
            out.I32((int32_t)strip.batches.size());
        }
    }
    layout.stripData.resize(model.subObjects.size());
    for (size_t i = 0; i < model.subObjects.size(); i++)
    {
        for (size_t s = 0; s < model.subObjects[i].strips.size(); s++)
        {
            // The offset points at the eight zero bytes that come before the strip's first batch,
            // not at the batch.
            const uint32_t at = (uint32_t)out.Size();
            PatchU32(out.bytes, dataFields[i][s], at);
            layout.stripData[i].push_back(at);
            out.Zeros(8);
            for (const MdlWriterBatch& batch : model.subObjects[i].strips[s].batches)
                Batch(out, batch);
        }
    }

    // Names, each once, in the order first met.
    out.Pad4();
    layout.names = (uint32_t)out.Size();
    std::vector<std::pair<std::string, uint32_t>> placed;
    for (const NamePatch& patch : names)
    {
        // An empty name is written as no name (offset 0).
        if (patch.name.empty())
            continue;
        // Zero can stand for "not placed yet" because names lie behind the 64-byte header. A name
        // used twice, such as a material shared by two strips, is stored once and both fields get
        // the same offset.
        uint32_t at = 0;
        for (const auto& name : placed)
            if (name.first == patch.name)
                at = name.second;
        if (at == 0)
        {
            at = (uint32_t)out.Size();
            placed.push_back({patch.name, at});
            out.bytes.insert(out.bytes.end(), patch.name.begin(), patch.name.end());
            out.U8(0);
        }
        PatchU32(out.bytes, patch.field, at);
    }
    out.Pad4();
    if (pLayout)
        *pLayout = layout;
    return out.bytes;
}
