// Damaged ".mdl" files: every offset, count, index and name that lies is a fatal check naming the file.
#include "Model.h"

#include "MdlShapes.h"
#include "MdlWriter.h"
#include "ModelScratch.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Two sub-objects (a rigid quad, a two-matrix triangle), two reference points and two anim nodes.
MdlWriterModel Reference()
{
    MdlWriterModel model;
    // The skinned vertices below use matrices 1 to 3, so four is the smallest count that covers
    // them.
    model.nmbrOfMatrices = 4;
    MdlWriterSubObject board;
    board.name = "board";
    board.strips.push_back({"plain", {MdlShape_Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1})}});
    model.subObjects.push_back(board);
    MdlWriterSubObject skin;
    skin.name = "skin";
    skin.skinType = 2;
    MdlWriterBatch batch;
    // The positions are (0, 0), (1, 1) and (2, 0), a triangle with area. The first matrix runs
    // through 1, 2 and 3 while the second stays at 1.
    for (int i = 0; i < 3; i++)
    {
        MdlShapeStyle style;
        style.matrix1 = 1 + i;
        style.matrix2 = 1;
        batch.push_back(MdlShape_Vertex({(float)i, (float)(i % 2), 0}, {0, 0, -1}, 0, 0, style));
    }
    skin.strips.push_back({"skin", {batch}});
    model.subObjects.push_back(skin);
    model.refPoints.push_back({"R_One", {0, 0, 0}, 0});
    model.refPoints.push_back({"R_Two", {1, 0, 0}, 1});
    // The nodes differ only in y, so reading 1 from node 1 shows that the second record was found
    // at the right place.
    model.animNodes = {{0, 0, 0}, {0, 1, 0}};
    return model;
}

// One way to spoil a good file: the function edits a copy of its bytes, using the layout to find
// the field, and the message is what loading that copy must report.
struct Damage
{
    const char* what;
    std::function<void(std::vector<uint8_t>&, const MdlWriterLayout&)> damage;
    const char* message; // a regular expression
};
} // namespace

TEST(ModelFile, TheUndamagedReferenceLoads)
{
    ModelScratch scratch;
    // The file is written before Start, an order both tests follow.
    scratch.WriteModel("reference", Reference());
    scratch.Start();
    Model* pModel = Model::Create("reference", NULL);
    ASSERT_NE(pModel, nullptr);
    // Guards the damage test below: if the intact model did not load, a failure there would say
    // nothing about the damaged field.
    EXPECT_EQ(pModel->GetNmbrOfSubObjects(), 2);
    EXPECT_EQ(pModel->pTemplate->pModelData->nmbrOfRefPoints, 2);
    EXPECT_EQ(pModel->pTemplate->pModelData->pAnimNodes[1].y, 1.0f);
    pModel->Destroy();
}

TEST(ModelFile, EveryLyingFieldIsAFatalCheckNamingTheFile)
{
    typedef std::vector<uint8_t> Bytes;
    typedef const MdlWriterLayout& Layout;
    // Byte position of a field in sub-object record i: the start of the records, plus i whole
    // records, plus the field's offset within one.
    const auto sub = [](Layout l, int i, int field) { return l.subObjects + MDL_WRITER_SUBOBJECT_SIZE * i + field; };
    // Indexed by sub-object; each has a single strip here, so this is also the record of its strip
    // 0.
    const auto strip = [](Layout l, int i, int field) { return l.stripRecords[i] + field; };
    // Vertex 0 of the skinned sub-object's only batch (three vertices): its first-matrix field.
    const auto firstMatrix = [](Layout l) { return l.stripData[1][0] + 8 + 52 + 16 * 3 + 6; };
    // Counts are read as signed, so 0xFFFF means -1 and 0x8000 means -32768. Offsets such as the
    // size less 80 start inside the file but leave too little room for the records. 0xFFFFFFF0 and
    // the 0x7FFFFFFF vertices catch a bounds check that wraps: 0xFFFFFFF0 + 0x20 is 0x10 in 32
    // bits, which would look valid. Matrix numbers are stored times four, so 128 * 4 stands for
    // matrix 128 and -4 for matrix -1.
    const Damage damages[] = {
        {"a file shorter than a header", [](Bytes& b, Layout) { b.resize(40); }, "has 40 bytes, fewer than a header"},
        {"no matrices", [](Bytes& b, Layout) { MdlWriter_Poke16(b, 4, 0); }, "it has 0 matrices"},
        {"a negative sub-object count", [](Bytes& b, Layout) { MdlWriter_Poke16(b, 6, 0xFFFF); },
         "a count is negative"},
        {"a negative reference-point count", [](Bytes& b, Layout) { MdlWriter_Poke16(b, 8, 0x8000); },
         "a count is negative"},
        {"a negative anim-node count", [](Bytes& b, Layout) { MdlWriter_Poke16(b, 10, 0xFFFE); },
         "a count is negative"},
        {"sub-object records past the end", [](Bytes& b, Layout) { MdlWriter_Poke32(b, 12, (uint32_t)b.size() - 80); },
         "the sub-object records: past the end of the file"},
        {"sub-objects without an offset", [](Bytes& b, Layout) { MdlWriter_Poke32(b, 12, 0); },
         "the sub-object records: no offset"},
        {"an offset far past the end", [](Bytes& b, Layout) { MdlWriter_Poke32(b, 12, 0xFFFFFFF0u); },
         "the sub-object records: past the end of the file"},
        {"misaligned sub-object records", [](Bytes& b, Layout l) { MdlWriter_Poke32(b, 12, l.subObjects + 2); },
         "Misaligned fixup pointer: 0x"},
        {"a sub-object name past the end",
         [=](Bytes& b, Layout l) { MdlWriter_Poke32(b, sub(l, 0, 48), (uint32_t)b.size() + 100); },
         "the name of sub-object 0: past the end of the file"},
        {"a sub-object name that never ends",
         [=](Bytes& b, Layout l)
         {
             // The offset has to be set before the insert, while the size is still the old end of
             // the file, where the new name will begin.
             MdlWriter_Poke32(b, sub(l, 1, 48), (uint32_t)b.size());
             // No zero follows the four letters, so the name starts inside the file but the search
             // for its end runs out of bytes.
             b.insert(b.end(), {'s', 'k', 'i', 'n'});
         },
         "the name of sub-object 1: past the end of the file"},
        {"a sub-object's unread offset past the end",
         [=](Bytes& b, Layout l) { MdlWriter_Poke32(b, sub(l, 0, 52), (uint32_t)b.size() + 4); },
         "the offset at 52 of sub-object 0: past the end of the file"},
        {"a negative strip count", [=](Bytes& b, Layout l) { MdlWriter_Poke16(b, sub(l, 1, 66), 0xFFFF); },
         "sub-object 1 has -1 strips"},
        {"strip records past the end",
         [=](Bytes& b, Layout l) { MdlWriter_Poke32(b, sub(l, 1, 68), (uint32_t)b.size() - 8); },
         "the strip records of sub-object 1: past the end of the file"},
        {"misaligned strip records",
         [=](Bytes& b, Layout l) { MdlWriter_Poke32(b, sub(l, 0, 68), l.stripRecords[0] + 1); },
         "Misaligned fixup pointer"},
        {"a strip without a material name", [=](Bytes& b, Layout l) { MdlWriter_Poke32(b, strip(l, 0, 0), 0); },
         "strip 0 of sub-object 0 names no material"},
        {"a material name past the end",
         [=](Bytes& b, Layout l) { MdlWriter_Poke32(b, strip(l, 1, 0), (uint32_t)b.size()); },
         "the name of strip 0 of sub-object 1: past the end of the file"},
        {"strip data past the end",
         [=](Bytes& b, Layout l) { MdlWriter_Poke32(b, strip(l, 0, 4), (uint32_t)b.size() - 4); },
         "the data of strip 0 of sub-object 0: past the end of the file"},
        {"strip data without an offset", [=](Bytes& b, Layout l) { MdlWriter_Poke32(b, strip(l, 1, 4), 0); },
         "the data of strip 0 of sub-object 1: no offset"},
        {"a negative batch count", [=](Bytes& b, Layout l) { MdlWriter_Poke32(b, strip(l, 0, 12), 0xFFFFFFFFu); },
         "strip 0 of sub-object 0 has -1 vertex batches"},
        {"more batches than the data holds", [=](Bytes& b, Layout l) { MdlWriter_Poke32(b, strip(l, 0, 12), 1000); },
         "vertex batch [0-9]+ of strip 0 of sub-object 0.*past the end of the file"},
        {"a negative vertex count",
         [](Bytes& b, Layout l) { MdlWriter_Poke32(b, l.stripData[1][0] + 8 + 4, 0xFFFFFFFFu); },
         "vertex batch 0 of strip 0 of sub-object 1 \\(-1 vertices\\): past the end of the file"},
        {"more vertices than the data holds",
         [](Bytes& b, Layout l) { MdlWriter_Poke32(b, l.stripData[0][0] + 8 + 4, 0x7FFFFFFF); },
         "vertex batch 0 of strip 0 of sub-object 0 \\(2147483647 vertices\\)"},
        {"reference-point records past the end",
         [](Bytes& b, Layout) { MdlWriter_Poke32(b, 16, (uint32_t)b.size() - 32); },
         "the reference-point records: past the end of the file"},
        {"misaligned reference-point records", [](Bytes& b, Layout l) { MdlWriter_Poke32(b, 16, l.refPoints + 2); },
         "Misaligned fixup pointer"},
        {"a reference-point name past the end",
         [](Bytes& b, Layout l) { MdlWriter_Poke32(b, l.refPoints + 32 + 16, (uint32_t)b.size() + 1); },
         "the name of reference point 1: past the end of the file"},
        {"anim-node records past the end", [](Bytes& b, Layout) { MdlWriter_Poke32(b, 20, (uint32_t)b.size() - 16); },
         "the anim-node records: past the end of the file"},
        {"the header's unread offset past the end",
         [](Bytes& b, Layout) { MdlWriter_Poke32(b, 24, (uint32_t)b.size() + 1); },
         "the header's offset at 24: past the end of the file"},
        // The palette counts 128 matrices: an index outside them would be counted outside the table.
        {"a vertex on matrix 128", [=](Bytes& b, Layout l) { MdlWriter_Poke16(b, firstMatrix(l), 128 * 4); },
         "a vertex of sub-object 1 uses matrix 128 \\(the matrices are 0 to 127\\)"},
        {"a vertex on matrix -1", [=](Bytes& b, Layout l) { MdlWriter_Poke16(b, firstMatrix(l), (uint16_t)-4); },
         "a vertex of sub-object 1 uses matrix -1"},
    };
    ModelScratch scratch;
    MdlWriterLayout layout;
    // Written once: the layout describes the undamaged bytes, and its offsets hold for every copy
    // because a case edits the bytes only after the copy is made.
    const std::vector<uint8_t> reference = MdlWriter_Write(Reference(), &layout);
    for (size_t i = 0; i < sizeof(damages) / sizeof(damages[0]); i++)
    {
        // A fresh copy per case keeps damage from piling up, so a case cannot pass on an earlier
        // one's fault.
        std::vector<uint8_t> bytes = reference;
        damages[i].damage(bytes, layout);
        // The table index names the file, bad0.mdl for the first row, and the second loop rebuilds
        // the same name from the same index.
        scratch.Write("bad" + std::to_string(i) + ".mdl", bytes);
    }
    // All the damaged files are in place before the single Start; the loads come after it.
    scratch.Start();
    for (size_t i = 0; i < sizeof(damages) / sizeof(damages[0]); i++)
    {
        const std::string name = "bad" + std::to_string(i);
        // True when the message begins with "Misaligned". Those cases are matched on their text
        // alone, without the file name in front.
        const bool bAlignment = std::string(damages[i].message).find("Misaligned") == 0;
        // For the first row this gives "Model::Create: bad0.mdl is damaged: .*has 40 bytes, fewer
        // than a header". The ".*" allows for wording between the prefix and the part the row
        // cares about.
        const std::string expected =
            bAlignment ? damages[i].message : "Model::Create: " + name + ".mdl is damaged: .*" + damages[i].message;
        // The load runs in a child process that must exit with code 1, so a file that loads, or a
        // crash, fails the case. The case's description is added to the failure, since the file
        // name alone says little.
        EXPECT_EXIT(Model::Create(name.c_str(), NULL), ::testing::ExitedWithCode(1), expected) << damages[i].what;
    }
}
