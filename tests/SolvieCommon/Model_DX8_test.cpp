// The strips of a loaded model: triangles from the vertex batches, welding, the device vertices and vertex colours.
#include "Model.h"

#include "MdlShapes.h"
#include "MdlWriter.h"
#include "ModelScratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// A zig-zag strip of n vertices in the x-y plane (x = i / 2, y = i % 2) with every normal the same.
MdlWriterBatch ZigZag(int n, MdlShapePoint normal, const MdlShapeStyle& style = MdlShapeStyle())
{
    MdlWriterBatch batch;
    for (int i = 0; i < n; i++)
        batch.push_back(MdlShape_Vertex({(float)(i / 2) + 0.25f * (float)(i % 2), (float)(i % 2), 0.0f}, normal, 0.0f,
                                        0.0f, style));
    return batch;
}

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

const ModelStripBuffers* Buffers(Model* pModel, int32 strip)
{
    return pModel->GetSubObject(0)->pStrips[strip].pBuffers;
}

// The textbook cross product of a triangle's edges, dotted with a direction.
float Turn(const ModelVertex& a, const ModelVertex& b, const ModelVertex& c, MdlShapePoint n)
{
    const float e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
    return cross[0] * n.x + cross[1] * n.y + cross[2] * n.z;
}

template <typename T> T DeviceField(const ModelStripBuffers* pBuffers, int32 vertex, int32 offset)
{
    T value;
    std::memcpy(&value, D3D8Test_GetVertexBufferData(pBuffers->pDX8VertexBuffer) + 48 * vertex + offset, sizeof(T));
    return value;
}
} // namespace

TEST(ModelStrips, NVerticesGiveNMinusTwoTriangles)
{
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
        ASSERT_EQ(pBuffers->nmbrOfIndices, 12);
        for (int t = 0; t < 4; t++)
        {
            const ModelVertex* v = pBuffers->pVertices;
            const uint16* index = pBuffers->pIndices + 3 * t;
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
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(pA->pVertices[pA->pIndices[k]].x, pB->pVertices[pB->pIndices[2 - k]].x) << k;
    pFront->Destroy();
    pBack->Destroy();
}

TEST(ModelStrips, IdenticalVerticesShareAnIndexAndAColourMakesADifference)
{
    const MdlWriterBatch quad = MdlShape_Quad({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    MdlWriterBatch tinted = quad;
    tinted[3].colour[1] = 100;
    MdlWriterBatch weighted = quad;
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
    EXPECT_EQ(Buffers(pModel, 0)->nmbrOfVertices + Buffers(pModel, 1)->nmbrOfVertices, 8);
    pModel->Destroy();
}

TEST(ModelStrips, AStripHoldsFewerThan16384DistinctVertices)
{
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
    vertex.normal[0] = 0.6f;
    vertex.normal[1] = -0.8f;
    const MdlWriterBatch batch = {vertex, MdlShape_Vertex({0, 0, 0}, {0, -1, 0}, 0, 0, style),
                                  MdlShape_Vertex({1, 0, 1}, {0, -1, 0}, 0, 0, style)};
    ModelScratch scratch;
    scratch.WriteModel("plain", OneSubObject(1, {{"plain", {batch}}}, 4));
    scratch.WriteModel("glow", OneSubObject(1, {{"glow", {batch}}}, 4));
    scratch.Start();
    // Additive materials take their colour times their alpha.
    Material::Create("glow")->blend = 3;
    struct Case
    {
        const char* model;
        uint8 rgba[4];
    } cases[] = {{"plain", {255, 127, 0, 127}}, {"glow", {127, 63, 0, 127}}};
    for (const Case& c : cases)
    {
        Model* pModel = Model::Create(c.model, NULL);
        ASSERT_NE(pModel, nullptr);
        const ModelStripBuffers* pBuffers = Buffers(pModel, 0);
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
        EXPECT_EQ(std::vector<uint8>(rgba, rgba + 4), std::vector<uint8>(c.rgba, c.rgba + 4)) << c.model;
        pModel->Destroy();
    }
    Material::Find("glow")->Destroy();
}

TEST(ModelStrips, DeviceVerticesCarryTheColourAndTheSkinningRegisters)
{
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
    const DWORD usage[] = {D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING,
                           D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING, D3DUSAGE_WRITEONLY};
    for (int32 mode = 0; mode < 3; mode++)
    {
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
            EXPECT_EQ(desc.FVF, 0u);
            EXPECT_EQ(desc.Size, 48u * (UINT)pBuffers->nmbrOfVertices);
            if (mode > 0)
            {
                pModel->Destroy();
                continue;
            }
            int32 first = -1;
            for (int32 i = 0; i < pBuffers->nmbrOfVertices; i++)
                if (pBuffers->pVertices[i].x == 0.0f && pBuffers->pVertices[i].y == 0.0f)
                    first = i;
            ASSERT_GE(first, 0);
            EXPECT_EQ(DeviceField<float>(pBuffers, first, 8), 0.0f);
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
    pModel->SetVertexColour(white, NULL);
    const float grey[4] = {0.6f, 0.25f, 0.0f, 1.0f};
    pModel->SetVertexColour(grey, Material::Find("ice"));
    const DWORD expected[2] = {0xFF993F00u, 0xFFFFFFFFu};
    for (int32 strip = 0; strip < 2; strip++)
    {
        const ModelStripBuffers* pBuffers = Buffers(pModel, strip);
        for (int32 i = 0; i < pBuffers->nmbrOfVertices; i++)
        {
            const ModelVertex& v = pBuffers->pVertices[i];
            EXPECT_EQ(D3DCOLOR_ARGB(v.a, v.r, v.g, v.b), expected[strip]) << strip;
            EXPECT_EQ(DeviceField<DWORD>(pBuffers, i, 12), expected[strip]) << strip;
        }
    }
    pModel->Destroy();
}

TEST(ModelVertexColour, PointLightsAddByDistanceAndAccumulate)
{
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
    const PointLightParams off = {0.0f, 0.0f, 1.0f, 1.0f, 100.0f, 0};
    LightList::AddLight(pList, &origin, &warm);
    LightList::AddLight(pList, &origin, &off);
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
    for (int call = 0; call < 2; call++)
    {
        pModel->ApplyPointLights(pList, Material::Find("ice"));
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
