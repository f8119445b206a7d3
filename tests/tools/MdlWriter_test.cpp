// The ".mdl" writer against the engine's loader.
#include "MdlShapes.h"
#include "MdlWriter.h"
#include "ModelScratch.h"

#include <gtest/gtest.h>

// File colours use 128 as full intensity; the loader keeps 8 bits of (c x 255) >> 7, and data was made with that.
TEST(MdlWriter, VertexColoursLoadByTheColourRule)
{
    const uint8_t stored[5] = {0, 64, 128, 200, 255};
    const uint8_t loaded[5] = {0, 127, 255, 142, 252};
    MdlWriterBatch batch;
    for (int i = 0; i < 5; i++)
    {
        MdlShapeStyle style;
        for (uint8_t& c : style.colour)
            c = stored[i];
        batch.push_back(MdlShape_Vertex({(float)i, (float)(i % 2), 0}, {0, 0, -1}, 0, 0, style));
    }
    MdlWriterModel model;
    model.subObjects.push_back({"colours", 0, 0, {{"plain", {batch}}}});
    ModelScratch scratch;
    scratch.WriteModel("colours", model);
    scratch.Start();
    Model* pModel = Model::Create("colours", NULL);
    ASSERT_NE(pModel, nullptr);
    const ModelStripBuffers* pBuffers = pModel->GetSubObject(0)->pStrips[0].pBuffers;
    ASSERT_EQ(pBuffers->nmbrOfVertices, 5);
    for (int32 v = 0; v < 5; v++)
    {
        const ModelVertex& vertex = pBuffers->pVertices[v];
        const int i = (int)vertex.x;
        EXPECT_EQ(vertex.r, loaded[i]) << (int)stored[i];
        EXPECT_EQ(vertex.g, loaded[i]);
        EXPECT_EQ(vertex.b, loaded[i]);
        EXPECT_EQ(vertex.a, loaded[i]);
    }
    pModel->Destroy();
}
