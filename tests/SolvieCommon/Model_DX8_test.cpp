// The strips of a loaded model: triangles from the vertex batches, welding, the device vertices and vertex colours.
#include "Model.h"

#include "DirectLight.h"
#include "Model_local.h"
#include "System.h"
#include "System_local.h"
#include "../Platform/PlatformTest.h"
#include "View.h"

#include "MdlShapes.h"
#include "MdlWriter.h"
#include "ModelScratch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// A zig-zag strip of n vertices in the x-y plane (x = i / 2, y = i % 2) with every normal the same.
MdlWriterBatch ZigZag(int n, MdlShapePoint normal, const MdlShapeStyle& style = MdlShapeStyle())
{
    MdlWriterBatch batch;
    // The integer division pairs the vertices, and an odd one sits a quarter to the right of its
    // partner: x runs 0, 0.25, 1, 1.25, 2. No two vertices of a strip coincide, so welding keeps
    // them all and a count of n in the file stays n in the buffers.
    for (int i = 0; i < n; i++)
        batch.push_back(MdlShape_Vertex({(float)(i / 2) + 0.25f * (float)(i % 2), (float)(i % 2), 0.0f}, normal, 0.0f,
                                        0.0f, style));
    return batch;
}

// Wraps the strips in a single sub-object, so that Buffers can reach them through sub-object 0 and
// the strip's place in the list. A test whose vertices use higher matrix numbers has to raise the
// matrix count as well, since it defaults to one.
MdlWriterModel OneSubObject(int32_t skinType, const std::vector<MdlWriterStrip>& strips, int16_t matrices = 1)
{
    MdlWriterModel model;
    model.nmbrOfMatrices = matrices;
    MdlWriterSubObject sub;
    sub.name = "strips";
    sub.skinType = skinType;
    sub.strips = strips;
    model.subObjects.push_back(sub);
    return model;
}

// The pointer is borrowed from the model, so the tests finish reading through it before they
// destroy the model.
const ModelStripBuffers* Buffers(Model* pModel, int32 strip)
{
    return pModel->GetSubObject(0)->pStrips[strip].pBuffers;
}

// The textbook cross product of a triangle's edges, dotted with a direction.
float Turn(const ModelVertex& a, const ModelVertex& b, const ModelVertex& c, MdlShapePoint n)
{
    // The sign is what matters to the callers. For edges (1, 0, 0) and (0, 1, 0) the cross product
    // is (0, 0, 1); with the direction (0, 0, -1) the result is -1, meaning that the product
    // points away from the normal.
    const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
    return cross[0] * n.x + cross[1] * n.y + cross[2] * n.z;
}

// Reads one field straight from the bytes of the device buffer, where a vertex takes 48 bytes. The
// offsets used by the tests are 4 and 8 for y and z, 12 for the colour, 16 and 20 for u and v, 32
// for the normal's z, 36 and 38 for the palette registers and 40 and 44 for the weights. Copying
// with memcpy avoids reading the bytes through a pointer of another type. A change of the device
// layout has to be followed in these offsets.
template <typename T> T DeviceField(const ModelStripBuffers* pBuffers, int32 vertex, int32 offset)
{
    T value;
    std::memcpy(&value, D3D8Test_GetVertexBufferData(pBuffers->pDX8VertexBuffer) + 48 * vertex + offset, sizeof(T));
    return value;
}
} // namespace

TEST(ModelStrips, NVerticesGiveNMinusTwoTriangles)
{
    // Counts 0, 1 and 2 are the degenerate strips, 3 is the smallest that gives a triangle, and 4
    // and 7 show the growth by one triangle for each further vertex.
    const int counts[] = {0, 1, 2, 3, 4, 7};
    ModelScratch scratch;
    for (int n : counts)
        scratch.WriteModel("zig" + std::to_string(n), OneSubObject(0, {{"plain", {ZigZag(n, {0, 0, -1})}}}));
    scratch.Start();
    for (int n : counts)
    {
        Model* pModel = Model::Create(("zig" + std::to_string(n)).c_str(), NULL);
        ASSERT_NE(pModel, nullptr);
        const ModelStripBuffers* pBuffers = Buffers(pModel, 0);
        // Seven vertices give 5 triangles and 15 indices. Two vertices give no triangle, and then
        // the vertex count is expected to be 0 as well, although the file holds two: vertices that
        // no triangle uses are not kept.
        const int triangles = n >= 3 ? n - 2 : 0;
        EXPECT_EQ(pBuffers->nmbrOfIndices, 3 * triangles) << n;
        EXPECT_EQ(pBuffers->nmbrOfVertices, triangles ? n : 0) << n;
        EXPECT_EQ(pBuffers->reserved, -1);
        // A strip without a triangle has no buffer to draw.
        EXPECT_EQ(pBuffers->pDX8VertexBuffer != nullptr, triangles > 0) << n;
        pModel->Destroy();
    }
}

TEST(ModelStrips, EveryTriangleFacesTheWayItsNormalsPoint)
{
    // Seen from the side the normals point to, each triangle turns counter-clockwise (the side the materials' cull
    // mode keeps): in this left-handed space the textbook cross product of its edges then points away from it.
    const MdlShapePoint normals[] = {{0, 0, -1}, {0, 0, 1}, {0.6f, 0, -0.8f}, {0, 1, 0.2f}};
    ModelScratch scratch;
    for (int i = 0; i < 4; i++)
        scratch.WriteModel("face" + std::to_string(i), OneSubObject(0, {{"plain", {ZigZag(6, normals[i])}}}));
    scratch.Start();
    for (int i = 0; i < 4; i++)
    {
        Model* pModel = Model::Create(("face" + std::to_string(i)).c_str(), NULL);
        ASSERT_NE(pModel, nullptr);
        const ModelStripBuffers* pBuffers = Buffers(pModel, 0);
        // Six vertices make four triangles of three indices. This has to be an assertion that
        // stops the test, because the loop below reads twelve indices.
        ASSERT_EQ(pBuffers->nmbrOfIndices, 12);
        for (int t = 0; t < 4; t++)
        {
            const ModelVertex* v = pBuffers->pVertices;
            const uint16* index = pBuffers->pIndices + 3 * t;
            // The strip lies flat in z, so the cross product has just a z part and the normal's z
            // alone decides the sign. The last normal leans almost wholly to y, yet its 0.2 in z
            // is enough to settle which way the triangle must turn. Consecutive triangles of a
            // strip wind in opposite directions, so a missing swap would show up in some of the
            // four.
            const float turn = Turn(v[index[0]], v[index[1]], v[index[2]], normals[i]);
            EXPECT_LT(turn, 0.0f) << "normal " << i << " triangle " << t;
        }
        pModel->Destroy();
    }
    // The same triangle with its normals turned over comes out in the other order.
    Model* pFront = Model::Create("face0", NULL);
    Model* pBack = Model::Create("face1", NULL);
    const ModelStripBuffers* pA = Buffers(pFront, 0);
    const ModelStripBuffers* pB = Buffers(pBack, 0);
    // Reversing a triangle swaps its first and last index and keeps the middle one, hence k
    // against 2 - k. Comparing x is enough to tell the vertices apart, since the first three lie
    // at 0, 0.25 and 1.
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(pA->pVertices[pA->pIndices[k]].x, pB->pVertices[pB->pIndices[2 - k]].x) << k;
    pFront->Destroy();
    pBack->Destroy();
}

TEST(ModelStrips, IdenticalVerticesShareAnIndexAndAColourMakesADifference)
{
    const MdlWriterBatch quad = MdlShape_Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    MdlWriterBatch tinted = quad;
    // One channel of one corner is changed. The other three corners still weld with those of the
    // plain quad, which gives 4 + 1 = 5 vertices, while the indices stay at two quads of 6.
    tinted[3].colour[1] = 100;
    MdlWriterBatch weighted = quad;
    // The sub-object has skin type 0, for which the device vertices carry the weights 1 and 0
    // whatever the file says. The weight still takes part in the comparison, so two corners that
    // would look the same on the device stay separate.
    weighted[0].weight = 0.5f;
    struct Case
    {
        const char* name;
        std::vector<MdlWriterBatch> batches;
        int32 vertices;
        int32 indices;
    } cases[] = {
        {"one quad", {quad}, 4, 6},
        {"the quad twice", {quad, quad}, 4, 12},
        {"a colour differs", {quad, tinted}, 5, 12},
        {"a weight differs", {quad, weighted}, 5, 12},
    };
    ModelScratch scratch;
    for (const Case& c : cases)
        scratch.WriteModel(c.name, OneSubObject(0, {{"plain", c.batches}}));
    // Welding is per strip: the same quad in two strips is two sets of vertices.
    scratch.WriteModel("two strips", OneSubObject(0, {{"plain", {quad}}, {"plain", {quad}}}));
    scratch.Start();
    for (const Case& c : cases)
    {
        Model* pModel = Model::Create(c.name, NULL);
        ASSERT_NE(pModel, nullptr);
        EXPECT_EQ(Buffers(pModel, 0)->nmbrOfVertices, c.vertices) << c.name;
        EXPECT_EQ(Buffers(pModel, 0)->nmbrOfIndices, c.indices) << c.name;
        pModel->Destroy();
    }
    Model* pModel = Model::Create("two strips", NULL);
    // Four vertices for each strip. Welding across strips would give a sum of 4 instead.
    EXPECT_EQ(Buffers(pModel, 0)->nmbrOfVertices + Buffers(pModel, 1)->nmbrOfVertices, 8);
    pModel->Destroy();
}

TEST(ModelStrips, AStripHoldsFewerThan16384DistinctVertices)
{
    // The limit is a strict one: 16383 distinct vertices pass and 16384 stop the program. The
    // first model has two strips at the highest permitted count, which shows that the count starts
    // again with each strip and is not a total for the model.
    ModelScratch scratch;
    scratch.WriteModel(
        "most", OneSubObject(0, {{"plain", {ZigZag(16383, {0, 0, -1})}}, {"plain", {ZigZag(16383, {0, 0, -1})}}}));
    scratch.WriteModel("toomany", OneSubObject(0, {{"plain", {ZigZag(16384, {0, 0, -1})}}}));
    scratch.Start();
    Model* pModel = Model::Create("most", NULL);
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(Buffers(pModel, 0)->nmbrOfVertices, 16383);
    EXPECT_EQ(Buffers(pModel, 1)->nmbrOfVertices, 16383);
    pModel->Destroy();
    // A death test runs its statement in a child process, so the fatal exit ends the child and the
    // test run goes on. The message is a regular expression, which is why the brackets of the
    // condition are escaped.
    EXPECT_EXIT(Model::Create("toomany", NULL), ::testing::ExitedWithCode(1),
                "Failed Condition: \\(VertArr_curr < gVNDefaults.mdl.maxVerticesArray\\)\nOut of vert elements!");
}

TEST(ModelStrips, StagingVerticesFollowTheFileAndTheColourRule)
{
    MdlShapeStyle style;
    style.colour[0] = 128;
    style.colour[1] = 64;
    style.colour[2] = 0;
    style.colour[3] = 64;
    style.matrix1 = 3;
    MdlWriterVertex vertex = MdlShape_Vertex({1.5f, -2.0f, 3.25f}, {0, -1, 0}, 0.5f, -1.25f, style);
    // The normal is replaced after the vertex was made, to get components that do not fall on a
    // whole byte. 0.6 x 127 = 76.2 becomes 76 and -0.8 x 127 = -101.6 becomes -102, so the
    // conversion rounds to the nearest byte; cutting off the fraction would give -101.
    vertex.normal[0] = 0.6f;
    vertex.normal[1] = -0.8f;
    // Three vertices are the least that give a triangle, and without one the strip would keep no
    // vertex to look at. The other two are there just for that.
    const MdlWriterBatch batch = {vertex, MdlShape_Vertex({0, 0, 0}, {0, -1, 0}, 0, 0, style),
                                  MdlShape_Vertex({1, 0, 1}, {0, -1, 0}, 0, 0, style)};
    ModelScratch scratch;
    scratch.WriteModel("plain", OneSubObject(1, {{"plain", {batch}}}, 4));
    scratch.WriteModel("glow", OneSubObject(1, {{"glow", {batch}}}, 4));
    scratch.Start();
    // Additive materials take their colour times their alpha.
    Material::Create("glow")->blend = 3;
    // A file colour of 128 stands for full intensity: 128 becomes 255, and 64 becomes 0.5 x 255 =
    // 127.5, cut to 127. With the additive blend the colour is multiplied by the alpha of 0.5 as
    // well: red gives 127 and green 0.5 x 0.5 x 255 = 63.75, cut to 63. The alpha itself stays 127
    // in both cases.
    struct Case
    {
        const char* model;
        uint8 rgba[4];
    } cases[] = {{"plain", {255, 127, 0, 127}}, {"glow", {127, 63, 0, 127}}};
    for (const Case& c : cases)
    {
        // The blend mode was set before this call because the vertex colours are worked out while
        // the model is created. A material changed afterwards would leave the staging colours read
        // below as they were.
        Model* pModel = Model::Create(c.model, NULL);
        ASSERT_NE(pModel, nullptr);
        const ModelStripBuffers* pBuffers = Buffers(pModel, 0);
        // The vertex is found by its x of 1.5, which no other vertex of the batch has. Its place
        // in the buffer is not relied on, since the build may swap the order within a triangle to
        // match the normals.
        const ModelVertex* pVertex = nullptr;
        for (int32 i = 0; i < pBuffers->nmbrOfVertices; i++)
            if (pBuffers->pVertices[i].x == 1.5f)
                pVertex = &pBuffers->pVertices[i];
        ASSERT_NE(pVertex, nullptr);
        EXPECT_EQ(pVertex->y, -2.0f);
        EXPECT_EQ(pVertex->z, 3.25f);
        EXPECT_EQ(pVertex->nx, 76.0f / 127.0f); // 0.6 stored as the byte 76
        EXPECT_EQ(pVertex->ny, -102.0f / 127.0f);
        EXPECT_EQ(pVertex->nz, 0.0f);
        EXPECT_EQ(pVertex->u, 0.5f);
        EXPECT_EQ(pVertex->v, -1.25f);
        EXPECT_EQ(pVertex->weight, 1.0f);
        EXPECT_EQ(pVertex->matrix1, 0); // matrix 3 is palette position 0
        const uint8 rgba[4] = {pVertex->r, pVertex->g, pVertex->b, pVertex->a};
        // Turning the four bytes into vectors compares them in one step, and a failure then prints
        // all the channels instead of a single one.
        EXPECT_EQ(std::vector<uint8>(rgba, rgba + 4), std::vector<uint8>(c.rgba, c.rgba + 4)) << c.model;
        pModel->Destroy();
    }
    // The material made by this test outlives the models that used it, so it is looked up by name
    // and destroyed here. Otherwise its blend mode could carry over to a later use of the same
    // name.
    Material::Find("glow")->Destroy();
}

TEST(ModelStrips, DeviceVerticesCarryTheColourAndTheSkinningRegisters)
{
    // The two matrices are different and neither is 0 or 1, so a file matrix number cannot be
    // mistaken for a palette position. The weight of 0.25 is uneven so that swapped weights would
    // show.
    MdlShapeStyle style;
    style.matrix1 = 2;
    style.matrix2 = 5;
    style.weight = 0.25f;
    style.colour[0] = 128;
    style.colour[1] = 64;
    style.colour[2] = 32;
    style.colour[3] = 128;
    const MdlWriterBatch batch = {MdlShape_Vertex({0, 0, 0}, {0, 0, -1}, 0.5f, 0.75f, style),
                                  MdlShape_Vertex({1, 0, 0}, {0, 0, -1}, 0, 0, style),
                                  MdlShape_Vertex({0, 1, 0}, {0, 0, -1}, 0, 0, style)};
    // A palette position p is stored as the number of its first constant register, 18 + 3p, as a
    // position takes three registers. Position 0 therefore gives 18 and position 1 gives 21. The
    // second weight is what the first leaves over, 1 - 0.25 = 0.75, except for the rigid type,
    // which puts everything on the first matrix.
    struct Case
    {
        int32_t skinType;
        int16 registers[2];
        float weights[2];
    } cases[] = {
        {0, {18, 0}, {1.0f, 0.0f}},    // rigid: palette position 0
        {1, {18, 18}, {0.25f, 0.75f}}, // one matrix: the first twice
        {2, {18, 21}, {0.25f, 0.75f}}, // two matrices: positions 0 (matrix 2) and 1 (matrix 5)
    };
    // Indexed by the start mode of the loop below. Modes 0 and 1 need buffers that software vertex
    // processing can read; mode 2 leaves that flag out.
    const DWORD usage[] = {D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING,
                           D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING, D3DUSAGE_WRITEONLY};
    for (int32 mode = 0; mode < 3; mode++)
    {
        // The scratch lives inside the loop so that each mode begins with its own start and ends
        // with its own clean-up. The model files are therefore written again on every pass.
        ModelScratch scratch;
        for (const Case& c : cases)
            scratch.WriteModel("skin" + std::to_string(c.skinType), OneSubObject(c.skinType, {{"plain", {batch}}}, 6));
        scratch.Start(mode);
        for (const Case& c : cases)
        {
            Model* pModel = Model::Create(("skin" + std::to_string(c.skinType)).c_str(), NULL);
            ASSERT_NE(pModel, nullptr);
            const ModelStripBuffers* pBuffers = Buffers(pModel, 0);
            D3DVERTEXBUFFER_DESC desc = {};
            pBuffers->pDX8VertexBuffer->GetDesc(&desc);
            EXPECT_EQ(desc.Usage, usage[mode]) << "mode " << mode;
            EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
            // An FVF of 0 makes a buffer without a fixed-function format in Direct3D 8. Its layout
            // is given by the declaration of the vertex shader, so the usual FVF codes do not
            // describe these 48 bytes.
            EXPECT_EQ(desc.FVF, 0u);
            EXPECT_EQ(desc.Size, 48u * (UINT)pBuffers->nmbrOfVertices);
            // The contents are compared in mode 0; the other modes stop after the description of
            // the buffer. The model has to be destroyed on this path too, since the continue skips
            // the call at the end of the loop.
            if (mode > 0)
            {
                pModel->Destroy();
                continue;
            }
            // Both coordinates are needed to find the corner at the origin, because the third
            // vertex also has x = 0. This corner is the one with the texture coordinates 0.5 and
            // 0.75.
            int32 first = -1;
            for (int32 i = 0; i < pBuffers->nmbrOfVertices; i++)
                if (pBuffers->pVertices[i].x == 0.0f && pBuffers->pVertices[i].y == 0.0f)
                    first = i;
            ASSERT_GE(first, 0);
            EXPECT_EQ(DeviceField<float>(pBuffers, first, 8), 0.0f);
            // The colour is packed as alpha, red, green, blue. File values 128, 64 and 32 become
            // FF, 7F and 3F: 32 / 128 x 255 = 63.75, cut to 63. The alpha of 128 gives the leading
            // FF.
            EXPECT_EQ(DeviceField<DWORD>(pBuffers, first, 12), 0xFFFF7F3Fu) << c.skinType;
            EXPECT_EQ(DeviceField<float>(pBuffers, first, 16), 0.5f);
            EXPECT_EQ(DeviceField<float>(pBuffers, first, 20), 0.75f);
            EXPECT_EQ(DeviceField<float>(pBuffers, first, 32), -1.0f);
            EXPECT_EQ(DeviceField<int16>(pBuffers, first, 36), c.registers[0]) << c.skinType;
            EXPECT_EQ(DeviceField<int16>(pBuffers, first, 38), c.registers[1]) << c.skinType;
            EXPECT_EQ(DeviceField<float>(pBuffers, first, 40), c.weights[0]) << c.skinType;
            EXPECT_EQ(DeviceField<float>(pBuffers, first, 44), c.weights[1]) << c.skinType;
            pModel->Destroy();
        }
    }
}

TEST(ModelVertexColour, SetsTheStagingAndTheDeviceColourOfTheChosenStrips)
{
    const MdlWriterBatch quad = MdlShape_Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    ModelScratch scratch;
    scratch.WriteModel("ice", OneSubObject(0, {{"ice", {quad}}, {"board", {quad}}}));
    scratch.Start();
    Model* pModel = Model::Create("ice", NULL);
    ASSERT_NE(pModel, nullptr);
    const float white[4] = {1, 1, 1, 1};
    // A NULL material selects the strips of every material. This puts both strips in a known state
    // before the second call, which names a material and should reach the first strip alone.
    pModel->SetVertexColour(white, NULL);
    const float grey[4] = {0.6f, 0.25f, 0.0f, 1.0f};
    pModel->SetVertexColour(grey, Material::Find("ice"));
    // The channels are scaled by 255 and cut: 0.6 gives 153 (99), 0.25 gives 63.75, cut to 63
    // (3F), and 0 stays 0. The second strip keeps the white of the first call.
    const DWORD expected[2] = {0xFF993F00u, 0xFFFFFFFFu};
    for (int32 strip = 0; strip < 2; strip++)
    {
        const ModelStripBuffers* pBuffers = Buffers(pModel, strip);
        for (int32 i = 0; i < pBuffers->nmbrOfVertices; i++)
        {
            const ModelVertex& v = pBuffers->pVertices[i];
            // The staging vertices and the device buffer hold separate copies of the colour, and a
            // change has to reach both. If just one were written, later work on the staging
            // colours would start from a value that is not the one on screen.
            EXPECT_EQ(D3DCOLOR_ARGB(v.a, v.r, v.g, v.b), expected[strip]) << strip;
            EXPECT_EQ(DeviceField<DWORD>(pBuffers, i, 12), expected[strip]) << strip;
        }
    }
    pModel->Destroy();
}

TEST(ModelVertexColour, PointLightsAddByDistanceAndAccumulate)
{
    // Starting from black makes the stored colour equal to what the lights add. The alpha keeps
    // its default, which is why the expected values below still begin with FF.
    MdlShapeStyle black;
    black.colour[0] = black.colour[1] = black.colour[2] = 0;
    const MdlWriterBatch quad = MdlShape_Quad({0, 0, 0}, {0.5f, 0, 0}, {0, 1, 0}, {0, 0, -1}, black);
    ModelScratch scratch;
    scratch.WriteModel("lit", OneSubObject(0, {{"ice", {quad}}, {"board", {quad}}}));
    scratch.Start();
    Model* pModel = Model::Create("lit", NULL);
    ASSERT_NE(pModel, nullptr);
    LightList* pList = LightList::Create(2, pModel->GetSubObject(-1));
    const Vector origin = {0, 0, 0, 0};
    const PointLightParams warm = {1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 1};
    // This light is blue and has a range of 100, so it would colour all the corners if it were
    // used. Its last field is 0, which switches it off, and the expected blue of 0 proves that it
    // is passed over.
    const PointLightParams off = {0.0f, 0.0f, 1.0f, 1.0f, 100.0f, 0};
    LightList::AddLight(pList, &origin, &warm);
    LightList::AddLight(pList, &origin, &off);
    // The light falls off linearly, by 1 - distance / range, and the result is cut to a byte
    // before it is added. At half the range green gives 0.5 x 0.5 x 255 = 63 (3F), and two calls
    // give 126 (7E), not 127. At the light red would reach 510 and is held at 255, while green
    // goes from 7F to FE.
    struct Case
    {
        float x, y;
        DWORD first, second; // after one call, after two
    } cases[] = {
        {0.0f, 0.0f, 0xFFFF7F00u, 0xFFFFFE00u}, // at the light: its whole colour, then clamped
        {0.5f, 0.0f, 0xFF7F3F00u, 0xFFFE7E00u}, // half the range away: half the colour
        {0.0f, 1.0f, 0xFF000000u, 0xFF000000u}, // exactly at the range: nothing
        {0.5f, 1.0f, 0xFF000000u, 0xFF000000u}, // beyond it
    };
    // The colours are not reset between the calls, so the second one adds to what the first left
    // behind.
    for (int call = 0; call < 2; call++)
    {
        pModel->ApplyPointLights(pList, Material::Find("ice"));
        // Counts the corners that were compared. Vertices that match no case are passed over in
        // silence, so without the count a wrong position would let the test pass without comparing
        // anything. Two strips of four corners make 8.
        int matched = 0;
        for (int32 strip = 0; strip < 2; strip++)
        {
            const ModelStripBuffers* pBuffers = Buffers(pModel, strip);
            for (int32 i = 0; i < pBuffers->nmbrOfVertices; i++)
            {
                const ModelVertex& v = pBuffers->pVertices[i];
                for (const Case& c : cases)
                {
                    if (v.x != c.x || v.y != c.y)
                        continue;
                    // The second strip has another material than the one passed in, so it must
                    // stay black after both calls.
                    const DWORD expected = strip == 1 ? 0xFF000000u : call == 0 ? c.first : c.second;
                    EXPECT_EQ(D3DCOLOR_ARGB(v.a, v.r, v.g, v.b), expected) << c.x << "," << c.y << " call " << call;
                    EXPECT_EQ(DeviceField<DWORD>(pBuffers, i, 12), expected);
                    matched++;
                }
            }
        }
        EXPECT_EQ(matched, 8);
    }
    LightList::Destroy(pList);
    pModel->Destroy();
}

// ---- Drawing ----

namespace
{
// The (sub-object, strip) that a logged draw drew from, by its vertex buffer; (-1, -1) when none of the model's.
std::pair<int32, int32> DrawnStrip(Model* pModel, const D3D8TestDraw& draw)
{
    // Strips do not share vertex buffers, so the address of the buffer is enough to tell which
    // strip a draw came from. The log itself knows nothing of models.
    for (int32 i = 0; i < pModel->GetNmbrOfSubObjects(); i++)
        for (int32 s = 0; s < pModel->GetSubObject(i)->nmbrOfStrips; s++)
            if (pModel->GetSubObject(i)->pStrips[s].pBuffers->pDX8VertexBuffer == draw.pStream)
                return {i, s};
    return {-1, -1};
}

std::vector<std::pair<int32, int32>> DrawnStrips(Model* pModel)
{
    // The order of the log is kept, because callers test the order of the draws as well as which
    // strips were drawn. A strip drawn twice appears twice.
    std::vector<std::pair<int32, int32>> strips;
    for (const D3D8TestDraw& draw : D3D8Test_GetDraws())
        strips.push_back(DrawnStrip(pModel, draw));
    return strips;
}

// Four floats of a register at a logged draw.
std::vector<float> Register(const D3D8TestDraw& draw, int32 reg)
{
    // The constants are a flat array of floats, four to a register, so register 2 is floats 8 to
    // 11. They were recorded with the draw, so the values for an earlier draw can still be read
    // after a later one has loaded others.
    return std::vector<float>(draw.constants.begin() + 4 * reg, draw.constants.begin() + 4 * reg + 4);
}

// The column of a matrix as a register holds it (a transposed load).
std::vector<float> Column(const Matrix& m, int32 column)
{
    // Vectors are rows here, multiplied from the left, so one component of the result is the dot
    // product of the vector with one column. A vertex program computes that with one register,
    // which is why the registers hold columns.
    return {m.m[0][column], m.m[1][column], m.m[2][column], m.m[3][column]};
}

// A quad sub-object at z facing -z (towards a camera at the origin looking along +z).
MdlWriterSubObject QuadAt(const std::string& name, const std::vector<std::string>& materials, float x, float z,
                          int16_t matrix = 0)
{
    MdlWriterSubObject sub;
    sub.name = name;
    sub.matrixIndex = matrix;
    // All the strips get the same quad, from (x, 0, z) to (x + 1, 1, z), and differ in their
    // material alone. An empty list of materials gives a sub-object without strips, to which a
    // caller can add its own.
    for (const std::string& material : materials)
        sub.strips.push_back({material, {MdlShape_Quad({x, 0, z}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1})}});
    return sub;
}

// A model of one quad in front of the camera, a strip for each material.
MdlWriterModel QuadModel(const std::vector<std::string>& materials)
{
    MdlWriterModel model;
    model.subObjects.push_back(QuadAt("q", materials, 0, 5));
    return model;
}

void LookFromOrigin()
{
    // The camera stands at the origin and looks along +z, which makes the view rotation the
    // identity and keeps the expected registers simple. The field of view is a right angle, so at
    // depth 5 the view reaches 5 units to the left and right. The range of depths is 0.5 to 100,
    // and the settings are handed on by the final call to Use.
    const Vector eye = {0, 0, 0, 0}, ahead = {0, 0, 1, 0};
    pDefaultView->SetLookAt(&eye, &ahead);
    pDefaultView->SetProjection(1.5707964f, 0.5f, 100.0f);
    pDefaultView->Use();
}

// Draws a model inside a scene with a fresh log.
bool DrawLogged(Model* pModel, const uint16* pList = NULL)
{
    // Clearing first drops what was logged while the model was being created or drawn before, so
    // the log then describes this one draw. The draws must be read before the next call, which
    // empties the log again.
    D3D8Test_ClearLogs();
    pd3dDevice->BeginScene();
    const bool bDrawn = pModel->Draw(pList);
    pd3dDevice->EndScene();
    return bDrawn;
}
} // namespace

TEST(ModelDraw, OneMatrixModelsAreBoxTestedAndDrawnGroupedByMaterial)
{
    MdlWriterModel model;
    model.subObjects.push_back(QuadAt("a", {"stone", "wood"}, 0, 5));
    model.subObjects.push_back(QuadAt("b", {"wood"}, 1, 5));
    model.subObjects.push_back(QuadAt("behind", {"stone"}, 0, -5)); // outside the view while the model crosses it
    model.subObjects.push_back(QuadAt("c", {"stone"}, -1, 5));
    // A second model with nothing in front of the camera. The sub-object behind in the first model
    // tests the box of a part; this one tests the case where the whole model is out of view and
    // Draw returns false.
    MdlWriterModel behind;
    behind.subObjects.push_back(QuadAt("back", {"stone"}, 0, -5));
    ModelScratch scratch;
    scratch.WriteModel("group", model);
    scratch.WriteModel("behind", behind);
    scratch.Start();
    LookFromOrigin();
    Model* pModel = Model::Create("group", NULL);
    Model* pBehind = Model::Create("behind", NULL);
    ASSERT_TRUE(pModel && pBehind);

    EXPECT_TRUE(DrawLogged(pModel));
    // The draws are grouped by material in the order in which the materials are first met: the
    // stone strips of sub-objects 0 and 3, then the wood strips of 0 and 1. Going through the
    // sub-objects one by one would give {0, 0}, {0, 1}, {1, 0}, {3, 0} and switch material more
    // often.
    const std::vector<std::pair<int32, int32>> expected = {{0, 0}, {3, 0}, {0, 1}, {1, 0}};
    EXPECT_EQ(DrawnStrips(pModel), expected);
    // The result of the box test stays in the flags after the draw, where it can be read.
    // Sub-object 2 lies at z = -5 and is marked; the visible ones keep 0.
    EXPECT_EQ(pModel->pSubObjectFlags[2], MODEL_SUBOBJECT_CULLED);
    EXPECT_EQ(pModel->pSubObjectFlags[0], 0);
    for (const D3D8TestDraw& draw : D3D8Test_GetDraws())
    {
        EXPECT_TRUE(draw.bIndexed);
        EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(draw.primitiveCount, 2u);
        EXPECT_EQ(draw.numVertices, 4u);
        EXPECT_EQ(draw.stride, 48u);
        EXPECT_EQ(draw.vertexShader, Model_GetShader(2)); // decal materials are lit
    }
    // c2-c5: the transposed matrix 0 x view x projection.
    const Vector at = {0, 0, 2, 0};
    // The model is moved so that its matrix 0 differs from the plain one at the origin. A product
    // that left this matrix out would then give other registers.
    pModel->SetPosition(&at);
    EXPECT_TRUE(DrawLogged(pModel));
    Matrix T;
    // The same function with the same operands in the same order gives the same floats, so an
    // exact comparison is possible. Another grouping of the product could differ in the last bit.
    T.Multiply4x4(&pModel->pMatrices[0], &pDefaultView->viewProjection);
    for (int32 c = 0; c < 4; c++)
        EXPECT_EQ(Register(D3D8Test_GetDraws()[0], 2 + c), Column(T, c)) << c;

    // A model wholly behind the camera draws nothing.
    EXPECT_FALSE(DrawLogged(pBehind));
    EXPECT_TRUE(D3D8Test_GetDraws().empty());
    pModel->Destroy();
    pBehind->Destroy();
}

TEST(ModelDraw, ManyMatrixModelsDrawEachSubObjectOnItsMatrix)
{
    MdlWriterModel model;
    model.nmbrOfMatrices = 3;
    model.subObjects.push_back(QuadAt("root", {"stone"}, 0, 5));
    model.subObjects.push_back(QuadAt("arm", {"stone"}, 0, -5, 2)); // behind: no box test on this path
    ModelScratch scratch;
    scratch.WriteModel("multi", model);
    scratch.Start();
    LookFromOrigin();
    Model* pModel = Model::Create("multi", NULL);
    ASSERT_NE(pModel, nullptr);
    const Vector at = {1, 2, 3, 0};
    // Both matrices get values of their own: matrix 0 a position, matrix 2 a turn and a height of
    // 4 in row 3, which holds the translation. A mix-up between them, or a product in the wrong
    // order, changes the result.
    pModel->SetPosition(&at);
    pModel->pMatrices[2].SetRotationYaw(0.5f);
    pModel->pMatrices[2].m[3][1] = 4.0f;

    EXPECT_TRUE(DrawLogged(pModel));
    ASSERT_EQ(D3D8Test_GetDraws().size(), 2u);
    // Matrix 2 is relative to matrix 0, so the second sub-object is placed by matrix 2 x matrix 0
    // and then taken through the view. The first one sits on matrix 0 and needs no such step.
    Matrix first, drawing, second;
    first.Multiply4x4(&pModel->pMatrices[0], &pDefaultView->viewProjection);
    drawing.Multiply4x4(&pModel->pMatrices[2], &pModel->pMatrices[0]);
    second.Multiply4x4(&drawing, &pDefaultView->viewProjection);
    for (int32 c = 0; c < 4; c++)
    {
        EXPECT_EQ(Register(D3D8Test_GetDraws()[0], 2 + c), Column(first, c)) << c;
        EXPECT_EQ(Register(D3D8Test_GetDraws()[1], 2 + c), Column(second, c)) << c;
    }
    // Lights are turned into each sub-object's own space: a normal n there lights as n x R does in the world.
    const DirectLight* pLight = pDefaultView->pLight;
    const std::vector<float> c6 = Register(D3D8Test_GetDraws()[1], 6);
    const Vector n = {0, 0, -1, 0};
    Vector world;
    world.ApplyRotMatrix(&n, &drawing);
    const Vector& d = pLight->directions[0];
    // Turning the normal by R and comparing it with the light gives the same number as leaving the
    // normal alone and turning the light back by R. The second way costs one turn for a sub-object
    // instead of one for each vertex. The two sides are rounded differently, hence the small
    // tolerance.
    EXPECT_NEAR(n.x * c6[0] + n.y * c6[1] + n.z * c6[2], world.x * d.x + world.y * d.y + world.z * d.z, 1e-5f);
    // Registers 9 to 12 hold the light colours row by row, unlike registers 2 to 5, which hold
    // columns of their matrix.
    for (int32 row = 0; row < 4; row++)
        EXPECT_EQ(Register(D3D8Test_GetDraws()[1], 9 + row),
                  std::vector<float>(pLight->colourMatrix.m[row], pLight->colourMatrix.m[row] + 4));
    pModel->Destroy();
}

TEST(ModelDraw, AnimatedModelsLoadTheirPaletteFromTheNodeMatrices)
{
    MdlWriterModel model;
    model.nmbrOfMatrices = 4;
    MdlWriterSubObject skin;
    skin.name = "skin";
    skin.skinType = 2;
    MdlWriterBatch batch;
    // The file meets matrix 3 before matrix 1, yet the palette is expected as {1, 3}. Positions
    // therefore follow the matrix numbers and not the order of first use. The pairs also cover a
    // vertex on two matrices and vertices that name the same one twice.
    const int matrices[3][2] = {{3, 1}, {1, 1}, {3, 3}};
    for (int i = 0; i < 3; i++)
    {
        MdlShapeStyle style;
        style.matrix1 = matrices[i][0];
        style.matrix2 = matrices[i][1];
        style.weight = 0.5f;
        batch.push_back(MdlShape_Vertex({(float)i, (float)(i % 2), 5}, {0, 0, -1}, 0, 0, style));
    }
    skin.strips.push_back({"skin", {batch}});
    model.subObjects.push_back(skin);
    // This sub-object is not skinned, but in an animated model it still follows a node. It gets a
    // palette of the one matrix it sits on and is drawn by the same skinned program.
    model.subObjects.push_back(QuadAt("hat", {"felt"}, 0, 5, 2));
    // Node k turned about z by (k + 1) / 4 and moved k along x.
    AnimWriter pose = ModelScratch::StillAnimation(3);
    for (int k = 0; k < 3; k++)
    {
        pose.nodes[k].keys[0] = AnimWriter_TurnKey(0, 0, 0, 1, 0.25f * (float)(k + 1));
        pose.nodes[k].keys[0].position[0] = (float)k;
    }
    ModelScratch scratch;
    scratch.WriteModel("posed", model);
    scratch.WriteAnimation("pose", pose);
    scratch.Start();
    LookFromOrigin();
    Model* pModel = Model::Create("posed", "pose");
    ASSERT_NE(pModel, nullptr);

    EXPECT_TRUE(DrawLogged(pModel));
    // The draw built every node's matrix (node k into matrix k + 1); the turns are really there.
    const Matrix* node = pModel->pMatrices + 1;
    // Node 1 is turned by (1 + 1) x 0.25 = 0.5, so the off-diagonal element has the size sin(0.5).
    // The absolute value leaves the direction of the turn open. These two lines make sure that the
    // matrices are not plain identities, with which the comparisons below would prove little.
    EXPECT_NEAR(std::fabs(node[1].m[0][1]), std::sin(0.5f), 1e-5f);
    EXPECT_EQ(node[2].m[3][0], 2.0f);
    ASSERT_EQ(D3D8Test_GetDraws().size(), 2u);
    const D3D8TestDraw& skinned = D3D8Test_GetDraws()[0];
    const D3D8TestDraw& rigid = D3D8Test_GetDraws()[1];
    EXPECT_EQ(skinned.vertexShader, Model_GetShader(5)); // skinned lit
    EXPECT_EQ(rigid.vertexShader, Model_GetShader(5));
    // The palette {1, 3}: positions 0 and 1 hold nodes 0 and 2 (matrices 1 and 3), three columns each.
    for (int32 c = 0; c < 3; c++)
    {
        // Three columns are enough for a position: the last column of these matrices is (0, 0, 0,
        // 1) and adds nothing. Position 0 fills registers 18 to 20 and position 1 fills 21 to 23.
        EXPECT_EQ(Register(skinned, 18 + c), Column(node[0], c)) << c;
        EXPECT_EQ(Register(skinned, 21 + c), Column(node[2], c)) << c;
        // The hat's palette {2}: node 1.
        EXPECT_EQ(Register(rigid, 18 + c), Column(node[1], c)) << c;
    }
    // The palette has already taken the vertices into the world, so the view and projection follow
    // alone. Multiplying by matrix 0 here, as for the models without animation, would place the
    // model twice.
    for (int32 c = 0; c < 4; c++)
        EXPECT_EQ(Register(skinned, 2 + c), Column(pDefaultView->viewProjection, c)) << c;
    EXPECT_EQ(Register(skinned, 0), std::vector<float>({0, 0, 0, 1}));
    EXPECT_EQ(Register(skinned, 1), std::vector<float>({0.5f, 1, 0, 1}));
    // World-space vertices take the light directions as they are.
    EXPECT_EQ(Register(skinned, 6)[1], pDefaultView->pLight->directions[0].y);
    pModel->Destroy();
}

TEST(ModelDraw, AListDrawsOnlyItsSubObjectsAndLeavesTheHiddenBits)
{
    MdlWriterModel model;
    for (int i = 0; i < 4; i++)
        model.subObjects.push_back(QuadAt("part" + std::to_string(i), {"stone"}, (float)i - 2.0f, 5));
    ModelScratch scratch;
    scratch.WriteModel("parts", model);
    scratch.Start();
    LookFromOrigin();
    Model* pModel = Model::Create("parts", NULL);
    ASSERT_NE(pModel, nullptr);
    pModel->EnableSubObject(3, false);
    pModel->EnableSubObject(2, false);
    // The first element is the number of entries, here 2, and the entries follow it. 0x8002
    // without its top bit is 2.
    const uint16 list[] = {2, 0x8002, 1}; // bit 15 is ignored; a hidden sub-object listed is drawn
    EXPECT_TRUE(DrawLogged(pModel, list));
    // The list names 2 before 1, but the draws come in the order of the sub-objects. The list
    // chooses what is drawn and not when.
    const std::vector<std::pair<int32, int32>> expected = {{1, 0}, {2, 0}};
    EXPECT_EQ(DrawnStrips(pModel), expected);
    // Drawing a hidden sub-object through a list must not show it for good, so its bit is still
    // set afterwards. Sub-object 0 was left out by the list and yet ends with no flag.
    const uint8 flags[4] = {0, 0, MODEL_SUBOBJECT_HIDDEN, MODEL_SUBOBJECT_HIDDEN};
    EXPECT_EQ(std::vector<uint8>(pModel->pSubObjectFlags, pModel->pSubObjectFlags + 4),
              std::vector<uint8>(flags, flags + 4));
    // Four sub-objects are numbered 0 to 3, so 4 is the first index out of range.
    const uint16 outside[] = {1, 4};
    EXPECT_EXIT(DrawLogged(pModel, outside), ::testing::ExitedWithCode(1),
                "Subobject index out of range: 4 \\(nmbrSubObjects=4 count=1 i=0\\)");
    pModel->Destroy();
}

TEST(ModelDraw, MaterialTypesChooseTheProgramAndTheOverrideWins)
{
    const MdlWriterModel model = QuadModel({"decal", "envmap", "prelit", "caustic", "alphafog"});
    MdlWriterModel fading;
    fading.subObjects.push_back(QuadAt("q", {"fade"}, 0, 5));
    ModelScratch scratch;
    scratch.WriteModel("types", model);
    scratch.WriteModel("fading", fading);
    scratch.Start();
    LookFromOrigin();
    // The types map to three programs: type 0 is lit, type 2 uses the environment program, and 3,
    // 4 and 5 share the unlit one. Type 1 has no program at all and is kept in a model of its own,
    // because drawing it ends the process.
    const struct
    {
        const char* name;
        int32 type;
    } types[] = {{"decal", 0}, {"envmap", 2}, {"prelit", 3}, {"caustic", 4}, {"alphafog", 5}, {"fade", 1}};
    for (const auto& t : types)
        Material::Create(t.name)->type = t.type;
    // The model finds its materials by name, so it uses the ones created above together with the
    // types set on them.
    Model* pModel = Model::Create("types", NULL);
    ASSERT_NE(pModel, nullptr);
    EXPECT_TRUE(DrawLogged(pModel));
    const uint32 lit = Model_GetShader(2), env = Model_GetShader(1), unlit = Model_GetShader(0);
    std::vector<uint32> shaders;
    for (const D3D8TestDraw& draw : D3D8Test_GetDraws())
        shaders.push_back(draw.vertexShader);
    EXPECT_EQ(shaders, std::vector<uint32>({lit, env, unlit, unlit, unlit}));
    // The environment projection: the view's 3 x 3 (the identity here) onto u = 0.5 x + 0.5, v = 0.5 - 0.5 y.
    EXPECT_EQ(Register(D3D8Test_GetDraws()[1], 15), std::vector<float>({0.5f, 0, 0, 0.5f}));
    EXPECT_EQ(Register(D3D8Test_GetDraws()[1], 16), std::vector<float>({0, -0.5f, 0, 0.5f}));

    // The override belongs to the model and replaces the type of each of its materials. The lit
    // and environment strips now use the unlit program too.
    pModel->materialTypeOverride = 3;
    EXPECT_TRUE(DrawLogged(pModel));
    for (const D3D8TestDraw& draw : D3D8Test_GetDraws())
        EXPECT_EQ(draw.vertexShader, unlit);
    pModel->Destroy();

    Model* pFading = Model::Create("fading", NULL);
    // Loading the model went through; the unknown type is caught when it is drawn.
    EXPECT_EXIT(DrawLogged(pFading), ::testing::ExitedWithCode(1), "Unknown material type: 1");
    pFading->materialTypeOverride = 1;
    EXPECT_EXIT(DrawLogged(pFading), ::testing::ExitedWithCode(1), "Unknown material type: 1");
    pFading->Destroy();
    for (const auto& t : types)
        Material::Find(t.name)->Destroy();
}

TEST(ModelDraw, ColoursAndTextureTransformReachTheirRegisters)
{
    const MdlWriterModel model = QuadModel({"tinted"});
    ModelScratch scratch;
    scratch.WriteModel("tint", model);
    scratch.Start();
    LookFromOrigin();
    Material* pMaterial = Material::Create("tinted");
    pMaterial->colour = {0.5f, 1.0f, 0.25f, 1.0f};
    // Row 3 of the texture matrix is the translation and the diagonal is the scale, so this pair
    // of settings means u + 0.25 and 2v. Different changes to u and v make a swap of the two
    // registers visible.
    pMaterial->textureMatrix.m[3][0] = 0.25f; // a u offset
    pMaterial->textureMatrix.m[1][1] = 2.0f;
    Model* pModel = Model::Create("tint", NULL);
    ASSERT_NE(pModel, nullptr);
    pModel->colour = {1.0f, 0.5f, 1.0f, 0.6f};
    EXPECT_TRUE(DrawLogged(pModel));
    const D3D8TestDraw& draw = D3D8Test_GetDraws()[0];
    // The colours of the material and the model are multiplied channel by channel: 0.5 x 1, 1 x
    // 0.5, 0.25 x 1 and 1 x 0.6. No channel comes out as a plain copy of both sides, so a missing
    // factor would be noticed.
    EXPECT_EQ(Register(draw, 17), std::vector<float>({0.5f, 0.5f, 0.25f, 0.6f}));
    // Registers 13 and 14 hold the first two columns of the texture matrix, one for u and one for
    // v. The offset from row 3 therefore ends up in the last float of register 13.
    EXPECT_EQ(Register(draw, 13), std::vector<float>({1, 0, 0, 0.25f}));
    EXPECT_EQ(Register(draw, 14), std::vector<float>({0, 2, 0, 0}));
    pModel->Destroy();
    pMaterial->Destroy();
}

TEST(ModelDraw, OverlaysFollowTheirMaterialOnceEachAndInvisibleOnesAreSkipped)
{
    const MdlWriterModel model = QuadModel({"base"});
    ModelScratch scratch;
    scratch.WriteModel("layered", model);
    scratch.Start();
    LookFromOrigin();
    Material* pBase = Material::Create("base");
    Material* pGloss = Material::Create("gloss");
    Material* pHidden = Material::Create("hidden");
    Material* pShine = Material::Create("shine");
    pHidden->flags |= MATERIAL_FLAG_INVISIBLE;
    Model* pModel = Model::Create("layered", NULL);
    ASSERT_NE(pModel, nullptr);
    // The four pointers are the overlays given to base, gloss, hidden and shine in that order. In
    // the second case base leads to gloss, gloss to hidden and hidden to shine: the invisible one
    // is not drawn but the chain goes on through it, which makes 3 draws and not 4 or 2.
    struct Case
    {
        const char* what;
        Material* overlays[4]; // base, gloss, hidden, shine
        int draws;
    } cases[] = {
        {"no overlay", {NULL, NULL, NULL, NULL}, 1},
        {"a chain ending in NULL", {pGloss, pHidden, pShine, NULL}, 3},
        {"a chain ending on itself", {pGloss, pGloss, NULL, NULL}, 2},
        // A loop back to an earlier material ends the chain instead of drawing for ever.
        {"a chain looping back", {pGloss, pShine, NULL, pBase}, 3},
        {"a loop of two", {pGloss, pBase, NULL, NULL}, 2},
    };
    for (const Case& c : cases)
    {
        Material* materials[4] = {pBase, pGloss, pHidden, pShine};
        // All four links are set for each case, so none is left over from the case before.
        for (int i = 0; i < 4; i++)
            materials[i]->pOverlay = c.overlays[i];
        EXPECT_TRUE(DrawLogged(pModel)) << c.what;
        EXPECT_EQ((int)D3D8Test_GetDraws().size(), c.draws) << c.what;
    }
    // The links are cleared before a material is destroyed, so no overlay still refers to a
    // material that has gone, and the loop of the last case is opened.
    for (Material* pMaterial : {pBase, pGloss, pHidden, pShine})
    {
        pMaterial->pOverlay = NULL;
        pMaterial->Destroy();
    }
    pModel->Destroy();
}

TEST(ModelDraw, MoreThan96MaterialsInViewIsAFatalCheck)
{
    ModelScratch scratch;
    for (int count : {96, 97})
    {
        MdlWriterModel model;
        // The empty list gives a sub-object without strips. The loop adds them one by one, each
        // with a material name of its own, so that the number of materials equals the count.
        MdlWriterSubObject sub = QuadAt("q", {}, 0, 5);
        for (int m = 0; m < count; m++)
            sub.strips.push_back(
                {"m" + std::to_string(m), {MdlShape_Quad({0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1})}});
        model.subObjects.push_back(sub);
        scratch.WriteModel("materials" + std::to_string(count), model);
    }
    scratch.Start();
    LookFromOrigin();
    Model* pMost = Model::Create("materials96", NULL);
    ASSERT_NE(pMost, nullptr);
    EXPECT_TRUE(DrawLogged(pMost));
    // With one strip for each material there are as many draws as materials. The highest permitted
    // count must lose none of them.
    EXPECT_EQ(D3D8Test_GetDraws().size(), 96u);
    pMost->Destroy();
    Model* pTooMany = Model::Create("materials97", NULL);
    // The limit applies to the draw and not to the load, so the larger model is created normally
    // first and the fatal message comes from drawing it.
    EXPECT_EXIT(DrawLogged(pTooMany), ::testing::ExitedWithCode(1),
                "Model::Draw: model materials97 has more than 96 materials in view");
    pTooMany->Destroy();
}

TEST(ModelDraw, AMatrixBeyondTheInstanceIsAFatalCheckWhereADrawWouldReadIt)
{
    MdlWriterModel multi;
    multi.nmbrOfMatrices = 3;
    multi.subObjects.push_back(QuadAt("far", {"stone"}, 0, 5, 7));
    MdlWriterModel animated;
    animated.nmbrOfMatrices = 3;
    MdlWriterSubObject skin = QuadAt("skin", {"stone"}, 0, 5);
    skin.skinType = 1;
    // The matrix numbers of the finished quad are overwritten. The model has matrices 0 to 2, so 5
    // lies outside it, and here the number sits in the vertices and reaches the draw through the
    // palette. In the first model it is the sub-object's own matrix that is out of range.
    for (MdlWriterVertex& vertex : skin.strips[0].batches[0])
        vertex.matrix1 = 5;
    animated.subObjects.push_back(skin);
    ModelScratch scratch;
    scratch.WriteModel("multi", multi);
    scratch.WriteModel("animated", animated);
    // Node k drives matrix k + 1 and matrix 0 belongs to the model itself, so a model of three
    // matrices goes with an animation of two nodes.
    scratch.WriteAnimation("pose", ModelScratch::StillAnimation(2));
    scratch.Start();
    LookFromOrigin();
    Model* pMulti = Model::Create("multi", NULL);
    ASSERT_NE(pMulti, nullptr);
    EXPECT_EXIT(DrawLogged(pMulti), ::testing::ExitedWithCode(1),
                "Model::Draw: sub-object 0 of model multi uses matrix 7, but the model has 3 matrices");
    pMulti->Destroy();
    Model* pAnimated = Model::Create("animated", "pose");
    ASSERT_NE(pAnimated, nullptr);
    EXPECT_EXIT(DrawLogged(pAnimated), ::testing::ExitedWithCode(1),
                "Model::Draw: sub-object 0 of model animated uses matrix 5, but the model has 3 matrices");
    pAnimated->Destroy();
}

TEST(ModelDraw, MoreThan26PaletteEntriesAreSkinnedOnTheCpu)
{
    // One quad on matrices 1 to n, each vertex moved by its own node.
    ModelScratch scratch;
    // The palette starts at register 18 and takes three registers for each entry. With 26 entries
    // it ends at 18 + 78 - 1 = 95, the last of the 96 constants that vertex shader 1.1 guarantees.
    // A 27th entry does not fit, so its vertices are posed by the CPU. The two counts lie on
    // either side of that limit.
    for (int n : {26, 27})
    {
        MdlWriterModel model;
        model.nmbrOfMatrices = 28;
        MdlWriterSubObject sub;
        sub.name = "skin";
        sub.skinType = 1;
        MdlWriterBatch batch;
        for (int i = 0; i < n; i++)
        {
            MdlShapeStyle style;
            style.matrix1 = i + 1;
            batch.push_back(MdlShape_Vertex({(float)(i / 2), (float)(i % 2), 5}, {0, 0, -1}, 0, 0, style));
        }
        sub.strips.push_back({"skin", {batch}});
        model.subObjects.push_back(sub);
        scratch.WriteModel("palette" + std::to_string(n), model);
    }
    // Node k lifted by 10 (k + 1).
    AnimWriter lift = ModelScratch::StillAnimation(27);
    for (int k = 0; k < 27; k++)
        lift.nodes[k].keys[0].position[1] = 10.0f * (float)(k + 1);
    scratch.WriteAnimation("pose", lift);
    scratch.Start();
    LookFromOrigin();
    for (int n : {26, 27})
    {
        Model* pModel = Model::Create(("palette" + std::to_string(n)).c_str(), "pose");
        ASSERT_NE(pModel, nullptr);
        D3D8Test_ClearLogs();
        EXPECT_TRUE(DrawLogged(pModel));
        ASSERT_EQ(D3D8Test_GetDraws().size(), 1u);
        const D3D8TestDraw& draw = D3D8Test_GetDraws()[0];
        const ModelStripBuffers* pBuffers = pModel->GetSubObject(0)->pStrips[0].pBuffers;
        const bool bCpu = n == 27;
        // The rigid lit program for vertices posed here, the skinned one for the palette in registers.
        EXPECT_EQ(draw.vertexShader, Model_GetShader(bCpu ? 2 : 5)) << n;
        // Posing on the CPU writes the result into the vertex buffer during the draw, which needs
        // a lock. With the palette in registers the buffer is left alone, so the log of locks
        // stays empty.
        EXPECT_EQ(D3D8Test_GetLocks().empty(), !bCpu) << n;
        for (int32 v = 0; v < pBuffers->nmbrOfVertices; v++)
        {
            const ModelVertex& vertex = pBuffers->pVertices[v];
            // The staging vertex holds a palette position and not a matrix number. The palette is
            // {1, 2, ...}, so position p is matrix p + 1, moved by node p, which lifts by 10 (p +
            // 1). The vertex with y = 1 at position 3 ends at 41. The staging y keeps its rest
            // value after the draw, so it can serve as the source for the next pose.
            const float lifted = vertex.y + 10.0f * (float)(vertex.matrix1 + 1);
            EXPECT_EQ(DeviceField<float>(pBuffers, v, 4), bCpu ? lifted : vertex.y) << n << " vertex " << v;
        }
        pModel->Destroy();
    }
}

TEST(ModelDraw, MixedProcessingSwitchesSoftwareProcessingOnForTheDrawOnly)
{
    const MdlWriterModel model = QuadModel({"stone"});
    ModelScratch scratch;
    scratch.WriteModel("mixed", model);
    scratch.Start(1);
    LookFromOrigin();
    Model* pModel = Model::Create("mixed", NULL);
    ASSERT_NE(pModel, nullptr);
    // The state is switched on beforehand, so that finding it off afterwards shows that the draw
    // itself turned it off, not that it was off from the start.
    pd3dDevice->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE);
    EXPECT_TRUE(DrawLogged(pModel));
    EXPECT_EQ(RenderTest_RenderState(D3DRS_SOFTWAREVERTEXPROCESSING), (DWORD)FALSE);
    EXPECT_EQ(D3D8Test_GetDraws().size(), 1u);
    pModel->Destroy();
}

// ---- Pictures ----

namespace
{
// A band of quads up the y axis (row r at height r / 4), its vertices on matrices 1 to 26 in turn, each blending
// with the matrix below. In the second form some vertices of matrix 1 take matrix 27 instead, which is posed the
// same: the same picture, skinned on the CPU (27 palette entries) instead of by the program (26).
MdlWriterModel Band(bool bTwentySeven)
{
    MdlWriterModel model;
    model.nmbrOfMatrices = 28;
    MdlWriterSubObject sub;
    sub.name = "band";
    sub.skinType = 2;
    MdlWriterBatch batch;
    for (int row = 0; row < 26; row++)
        for (int side = 0; side < 2; side++)
        {
            MdlShapeStyle style;
            style.matrix1 = row + 1;
            // Row 0 has no matrix below it and names matrix 1 twice, which keeps it rigid. Row 5
            // blends matrix 6 at 0.7 with matrix 5 at 0.3.
            style.matrix2 = row > 0 ? row : 1;
            style.weight = 0.7f;
            // Just one corner moves to matrix 27. Matrix 1 is still used by the other corner of
            // row 0 and by row 1, so the palette grows from 26 to 27 entries instead of trading
            // one for another.
            if (bTwentySeven && row == 0 && side == 1)
                style.matrix1 = style.matrix2 = 27;
            batch.push_back(MdlShape_Vertex({side ? 0.6f : -0.6f, 0.25f * (float)row, 0}, {0, 0, -1}, 0, 0, style));
        }
    sub.strips.push_back({"band", {batch}});
    model.subObjects.push_back(sub);
    return model;
}

// Each node bends the band a little more about a tilted axis and moves it a little along x; node 26 is node 0
// again (at rest).
AnimWriter BandPose()
{
    AnimWriter pose = ModelScratch::StillAnimation(27);
    // The loop stops before node 26, which keeps its still pose. Node 0 gets a turn and an offset
    // of zero, so the two are posed alike and the corner on matrix 27 does not move. The axis
    // (0.894, 0, 0.447) has length 1, and the last node turned reaches 0.045 x 25 = 1.125.
    for (int k = 0; k < 26; k++)
    {
        pose.nodes[k].keys[0] = AnimWriter_TurnKey(0, 0.8944272f, 0.0f, 0.4472136f, 0.045f * (float)k);
        pose.nodes[k].keys[0].position[0] = 0.05f * (float)k;
    }
    return pose;
}

void LookAt(float x, float y, float z, float tx, float ty, float tz)
{
    const Vector eye = {x, y, z, 0}, target = {tx, ty, tz, 0};
    pDefaultView->SetLookAt(&eye, &target);
    pDefaultView->SetProjection(1.5707964f, 0.5f, 100.0f);
    pDefaultView->Use();
}

// Gives the largest difference among blue, green and red; the alpha in the top byte is left out.
// The channels become signed integers before the subtraction, as an unsigned difference would wrap
// when b is the larger. For 0x141E28 and 0x141F26 the result is 2.
int ChannelDifference(DWORD a, DWORD b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(most, std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)));
    return most;
}
} // namespace

TEST(ModelPicture, ShaderAndCpuSkinningDrawTheSamePicture)
{
    ModelScratch scratch;
    scratch.WriteModel("band26", Band(false));
    scratch.WriteModel("band27", Band(true));
    scratch.WriteAnimation("bend", BandPose());
    // Start returns false when no picture can be drawn, and the test is then skipped instead of
    // failing on a machine without a display.
    if (!scratch.Start(2, true))
        GTEST_SKIP() << "no display";
    LookAt(0, 3, -8, 1, 3, 0);
    std::vector<DWORD> pictures[2];
    const char* names[2] = {"band26", "band27"};
    for (int i = 0; i < 2; i++)
    {
        Model* pModel = Model::Create(names[i], "bend");
        ASSERT_NE(pModel, nullptr);
        // The first element is the number of entries in the palette. Testing it makes sure that
        // the two models really go down different paths; otherwise two equal pictures would prove
        // nothing.
        EXPECT_EQ(pModel->GetSubObject(0)->pMatrixBatch[0], 26 + i);
        View_Clear(20, 30, 40, 255);
        pd3dDevice->BeginScene();
        EXPECT_TRUE(pModel->Draw(NULL));
        pd3dDevice->EndScene();
        RenderTest_SavePicture(names[i]);
        pictures[i] = ModelScratch_Picture();
        pModel->Destroy();
    }
    int covered = 0, differing = 0, most = 0;
    for (size_t p = 0; p < pictures[0].size(); p++)
    {
        // 0xFF141E28 is the clear colour of 20, 30, 40 with full alpha, so this counts the pixels
        // that the band covers. Two empty pictures would also be equal, which is why a minimum is
        // asked for below. If the clear colour changes, this value has to follow.
        covered += pictures[0][p] != 0xFF141E28u ? 1 : 0;
        const int difference = ChannelDifference(pictures[0][p], pictures[1][p]);
        // A difference of up to 2 in a channel is put down to rounding; larger ones count as a
        // differing pixel.
        differing += difference > 2 ? 1 : 0;
        most = std::max(most, difference);
    }
    EXPECT_GT(covered, 5000); // the band is there
    // Edge pixels may fall either way where the two sums round apart.
    EXPECT_LT(differing, 60) << "largest channel difference " << most;
}

TEST(ModelPicture, AModelFarFromTheCameraAndA2DQuadMeetAtOnePixelEdge)
{
    // The model's quad spans clip x from -w at w = 10, the 2D quad from the same x at w = 1 to the right: both edges
    // lie at x = 320.3 (in pixels with their centres on whole numbers), so pixel 320 is the model's and 321 the
    // quad's. Were the pixel-centre shift not scaled by w, the model's edge would fall a third of a pixel short.
    const float edge = 0.3f / 320.0f; // in normalised device coordinates
    MdlWriterModel model;
    MdlShapeStyle red;
    red.colour[1] = red.colour[2] = 0;
    MdlWriterSubObject sub;
    // The quad begins at x = -10 and is 10 + 10 x edge wide, so its right side lies at x = 10 x
    // edge. At depth 10 the division by w turns this into edge, the same place where the 2D quad
    // starts.
    sub.name = "left";
    sub.strips.push_back({"flat", {MdlShape_Quad({-10, -5, 10}, {10 + 10 * edge, 0, 0}, {0, 10, 0}, {0, 0, -1}, red)}});
    model.subObjects.push_back(sub);
    ModelScratch scratch;
    scratch.WriteModel("left", model);
    if (!scratch.Start(2, true))
        GTEST_SKIP() << "no display";
    LookAt(0, 0, 0, 0, 0, 1);
    Model* pModel = Model::Create("left", NULL);
    ASSERT_NE(pModel, nullptr);
    // Type 3 is drawn unlit, so the red of the vertices arrives unchanged and the pixels can be
    // compared exactly.
    pModel->materialTypeOverride = 3;
    View_Clear(0, 0, 0, 255);
    pd3dDevice->BeginScene();
    EXPECT_TRUE(pModel->Draw(NULL));

    // With all three transforms at the identity, the coordinates of the 2D quad are already
    // normalised device coordinates with w = 1.
    D3DMATRIX identity = {};
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    pd3dDevice->SetTransform(D3DTS_WORLD, &identity);
    pd3dDevice->SetTransform(D3DTS_VIEW, &identity);
    pd3dDevice->SetTransform(D3DTS_PROJECTION, &identity);
    Material_ResetCurrent(-1);
    // The two triangles are not arranged for the cull mode that the materials use, so culling is
    // turned off for them.
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    const DWORD green = 0xFF00FF00u;
    const DX8Vertex quad[6] = {{edge, -0.5f, 0.5f, green, 0, 0}, {1, -0.5f, 0.5f, green, 0, 0},
                               {edge, 0.5f, 0.5f, green, 0, 0},  {1, -0.5f, 0.5f, green, 0, 0},
                               {1, 0.5f, 0.5f, green, 0, 0},     {edge, 0.5f, 0.5f, green, 0, 0}};
    BYTE* pData = NULL;
    // Discarding hands over fresh memory, so the write need not wait for draws that still read the
    // old contents. It is asserted because pData would stay NULL after a failed lock.
    ASSERT_EQ(pVerticeList->Lock(0, sizeof(quad), &pData, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(pData, quad, sizeof(quad));
    pVerticeList->Unlock();
    pd3dDevice->SetStreamSource(0, pVerticeList, sizeof(DX8Vertex));
    // In Direct3D 8 an FVF code passed here selects the fixed-function pipeline. The model left
    // its own program set, and without this call the quad would be read in the model's vertex
    // layout.
    pd3dDevice->SetVertexShader(DX8_VERTEX_FVF);
    EXPECT_EQ(pd3dDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    pd3dDevice->EndScene();
    RenderTest_SavePicture("edge");
    // The edge is vertical, so three rows through the middle must agree. Pixels 320 and 321 lie
    // next to it on either side; 319 and 322 show that neither a gap nor an overlap lies just
    // beyond.
    for (int y : {200, 240, 280})
    {
        EXPECT_EQ(D3D8Test_ReadPixel(319, y), 0xFFFF0000u) << y;
        EXPECT_EQ(D3D8Test_ReadPixel(320, y), 0xFFFF0000u) << y;
        EXPECT_EQ(D3D8Test_ReadPixel(321, y), green) << y;
        EXPECT_EQ(D3D8Test_ReadPixel(322, y), green) << y;
    }
    // The model's own left edge is the viewport's.
    EXPECT_EQ(D3D8Test_ReadPixel(0, 240), 0xFFFF0000u);
    pModel->Destroy();
}

TEST(ModelDraw, ALoadedModelNeitherBlocksAResetNorLosesItsBuffers)
{
    const MdlWriterModel model = QuadModel({"stone"});
    ModelScratch scratch;
    scratch.WriteModel("kept", model);
    scratch.Start();
    Model* pModel = Model::Create("kept", NULL);
    ASSERT_NE(pModel, nullptr);
    // As the frame loop resets a device: the shared buffer of the default pool goes first and comes back after.
    System_ReleaseVertexBuffer();
    D3DPRESENT_PARAMETERS pp = PlatformTest_WindowedParameters(gSystem.hWnd);
    EXPECT_EQ(pd3dDevice->Reset(&pp), D3D_OK);
    System_CreateVertexBuffer();
    // A reset puts the render states back to the defaults of Direct3D, so the program's own have
    // to be set again, and the view after them, before anything is drawn.
    System_SetDefaultRenderStates();
    LookFromOrigin();
    EXPECT_TRUE(DrawLogged(pModel));
    ASSERT_EQ(D3D8Test_GetDraws().size(), 1u);
    const ModelStripBuffers* pBuffers = pModel->GetSubObject(0)->pStrips[0].pBuffers;
    EXPECT_EQ(D3D8Test_GetDraws()[0].pStream, pBuffers->pDX8VertexBuffer);
    // All the corners of this quad have z = 5, so the first vertex will do. Reading it shows that
    // the contents survived and not just the buffer object.
    EXPECT_EQ(DeviceField<float>(pBuffers, 0, 8), 5.0f);
    pModel->Destroy();
}

TEST(ModelDraw, DeviceFailuresAreTheirFatalChecks)
{
    MdlWriterModel skinned;
    skinned.nmbrOfMatrices = 28;
    MdlWriterSubObject sub = QuadAt("skin", {"stone"}, 0, 5);
    sub.skinType = 1;
    // Adds vertices on matrices 1 to 27 to those of the quad, which is more than a palette in
    // registers can take. The draw then has to pose on the CPU and lock the vertex buffer, which
    // is the step that is made to fail below.
    for (int i = 0; i < 27; i++)
    {
        MdlShapeStyle style;
        style.matrix1 = i + 1;
        sub.strips[0].batches[0].push_back(MdlShape_Vertex({(float)i, 1, 5}, {0, 0, -1}, 0, 0, style));
    }
    skinned.subObjects.push_back(sub);
    ModelScratch scratch;
    scratch.WriteModel("plain", QuadModel({"stone"}));
    scratch.WriteModel("cpu", skinned);
    scratch.WriteAnimation("pose", ModelScratch::StillAnimation(27));
    scratch.Start();
    LookFromOrigin();
    // The failure is switched on inside the death test and so in the child process alone. The
    // parent keeps a working device and needs no switching back between the cases.
    EXPECT_EXIT(
        {
            D3D8Test_FailCreateVertexBuffer(true);
            Model::Create("plain", NULL);
        },
        ::testing::ExitedWithCode(1), "Model::CreateIndexedTriangles: failed to create Vertex Buffer");
    EXPECT_EXIT(
        {
            D3D8Test_FailCreateIndexBuffer(true);
            Model::Create("plain", NULL);
        },
        ::testing::ExitedWithCode(1), "Model::CreateIndexedTriangles: failed to create Index Buffer");
    // Starting the scratch has already created the programs. The module is taken down first so
    // that the second start has to create them again and meets the failure.
    EXPECT_EXIT(
        {
            Model_DeinitModule();
            D3D8Test_FailCreateVertexShader(true);
            Model_InitModule();
        },
        ::testing::ExitedWithCode(1), "Failed Condition: \\(SUCCEEDED\\(hr\\)\\)\nError creating vertex shader");
    // Created in the parent while locks still work, so the lock that fails is the one made by the
    // draw.
    Model* pModel = Model::Create("cpu", "pose");
    ASSERT_NE(pModel, nullptr);
    ASSERT_GT(pModel->GetSubObject(0)->pMatrixBatch[0], MODEL_MAX_SHADER_PALETTE); // skinned on the CPU
    EXPECT_EXIT(
        {
            D3D8Test_FailVertexBufferLock(true);
            DrawLogged(pModel);
        },
        ::testing::ExitedWithCode(1), "Model::Draw: failed to lock pDX8VertexBuffer");
    pModel->Destroy();
}
