/*
 * Builds small model and animation files in a scratch area, loads them with Model::Create, and
 * checks what the loader and the instance calls make of them. The builders in the anonymous
 * namespace give the tests a one-quad model to vary. A test writes its files first, then calls
 * Start, then creates models. Instances share one template per name, and Destroy only requests the
 * end of an instance, so tests that count what is left call Flush first. Fatal checks run under
 * EXPECT_EXIT in a child process, so the models of the test itself stay usable afterwards.
 */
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
// A rigid sub-object of one quad in the x-y plane facing -z, on a given matrix.
MdlWriterSubObject Rigid(const std::string& name, const std::string& material, int16_t matrixIndex = 0, float z = 0.0f)
{
    MdlWriterSubObject sub;
    sub.name = name;
    sub.matrixIndex = matrixIndex;
    // One strip holding one batch; z shifts the whole quad in depth, which the box test uses to
    // put a second sub-object at z = 10.
    sub.strips.push_back({material, {MdlShape_Quad({0, 0, z}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1})}});
    return sub;
}

// The quad is sub-object 0 on matrix 0 whatever nmbrOfMatrices says, so sub-objects a test appends
// start at index 1. The matrix count is declared, not derived from use, which lets tests try 127,
// 128, or an index beyond the count.
MdlWriterModel OneQuad(int16_t nmbrOfMatrices = 1)
{
    MdlWriterModel model;
    model.nmbrOfMatrices = nmbrOfMatrices;
    model.subObjects.push_back(Rigid("quad", "plain"));
    return model;
}

// A skinned sub-object whose three vertices (at x = 0, 1, 2) use the given first and second matrices.
MdlWriterSubObject Skinned(int32_t skinType, const int (&first)[3], const int (&second)[3])
{
    MdlWriterSubObject sub;
    sub.name = "skin";
    sub.skinType = skinType;
    MdlWriterBatch batch;
    for (int i = 0; i < 3; i++)
    {
        MdlShapeStyle style;
        style.matrix1 = first[i];
        style.matrix2 = second[i];
        style.weight = 0.75f;
        // The vertices are (0,0), (1,1) and (2,0): a real triangle, with a different x for each
        // vertex so that VertexAt can find it again after loading.
        batch.push_back(MdlShape_Vertex({(float)i, (float)(i % 2), 0}, {0, 0, -1}, 0, 0, style));
    }
    sub.strips.push_back({"skin", {batch}});
    return sub;
}

// The staging vertex of a strip at x.
const ModelVertex* VertexAt(const ModelStrip* pStrip, float x)
{
    // Looking a vertex up by x keeps the tests independent of the order in which the loader stores
    // vertices. The exact float comparison holds because the x values used are the small integers
    // 0, 1 and 2.
    for (int32 i = 0; i < pStrip->pBuffers->nmbrOfVertices; i++)
        if (pStrip->pBuffers->pVertices[i].x == x)
            return &pStrip->pBuffers->pVertices[i];
    return nullptr;
}

// One call of Model_FlushDestroyed stands for one frame start; an instance is gone at the third
// one after its Destroy.
void Flush(int times)
{
    for (int i = 0; i < times; i++)
        Model_FlushDestroyed();
}
} // namespace

TEST(ModelTemplate, NamesAreCutAtTheFirstDotAndSharedWithoutRegardToCase)
{
    ModelScratch scratch;
    scratch.WriteModel("Rink", OneQuad());
    scratch.Start();
    // The first dot after some text ends the name, so "rink.mdl.old" becomes "rink". Leading dots
    // do not end it: ".Rink" and "..rInK.x" still reach the same template.
    const char* names[] = {"Rink.lod1", "RINK", "rink.mdl.old", ".Rink", "..rInK.x"};
    std::vector<Model*> models;
    for (const char* pName : names)
    {
        models.push_back(Model::Create(pName, NULL));
        // An ASSERT, since the next line reads through the pointer and an EXPECT would carry on
        // with null.
        ASSERT_NE(models.back(), nullptr) << pName;
        EXPECT_EQ(models.back()->pTemplate, models[0]->pTemplate) << pName;
    }
    EXPECT_STREQ(models[0]->pTemplate->name, "Rink");
    // Five creations give five references to one template, although a single file was loaded.
    EXPECT_EQ(models[0]->pTemplate->referenceCount, 5);
    EXPECT_EQ(Model_GetNmbrOfTemplates(), 1);
    EXPECT_EQ(Model_GetNmbrOfInstances(), 5);
    for (Model* pModel : models)
        pModel->Destroy();
    // All five were requested before the first flush, so their countdowns end together at the
    // third, and the last reference takes the template with it.
    Flush(3);
    EXPECT_EQ(Model_GetNmbrOfTemplates(), 0);
}

TEST(ModelTemplate, MeshNamesHaveAtMost31Characters)
{
    // File names hold 31 characters, so the longest mesh name that can be loaded has 27; a 31-character one passes
    // the length check and is then looked for.
    const std::string name27(27, 'm');
    // 27 characters plus ".mdl" make exactly the 31 a file name can hold.
    ModelScratch scratch;
    scratch.WriteModel(name27, OneQuad());
    scratch.Start();
    Model* pModel = Model::Create(name27.c_str(), NULL);
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(pModel->pTemplate->name, name27);
    pModel->Destroy();
    const std::string name31(31, 'n');
    // The message shows which check stopped the call: 31 characters get as far as the missing
    // file, while 32 characters fail on length.
    EXPECT_EXIT(Model::Create(name31.c_str(), NULL), ::testing::ExitedWithCode(1),
                "Model::Create: " + name31 + ".mdl does not exist");
    EXPECT_EXIT(Model::Create((name31 + "n").c_str(), NULL), ::testing::ExitedWithCode(1),
                "mesh name too long. 31 character max");
    EXPECT_EXIT(Model::Create(NULL, NULL), ::testing::ExitedWithCode(1), "NULL pointer for mesh name");
}

TEST(ModelTemplate, AtMost127MatricesAtCreation)
{
    ModelScratch scratch;
    scratch.WriteModel("m127", OneQuad(127));
    // The writer accepts 128 matrices; the limit is applied when the model is created.
    scratch.WriteModel("m128", OneQuad(128));
    scratch.Start();
    Model* pModel = Model::Create("m127", NULL);
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(pModel->GetNmbrOfMatrices(), 127);
    // Matrices start as identity, so the last diagonal element is a quick sign that all 127 were
    // set up, including the last one.
    for (int32 i = 0; i < 127; i++)
        EXPECT_EQ(pModel->pMatrices[i].m[3][3], 1.0f);
    pModel->Destroy();
    EXPECT_EXIT(Model::Create("m128", NULL), ::testing::ExitedWithCode(1),
                "Model m128 has too many matrices \\(128\\). Max is 127.");
}

TEST(ModelInstance, StartsShownWhiteUnposedAndWithoutOverride)
{
    MdlWriterModel model = OneQuad(3);
    // A second sub-object, so that the flags checked below have two entries.
    model.subObjects.push_back(Rigid("second", "plain", 2));
    ModelScratch scratch;
    scratch.WriteModel("inst", model);
    scratch.Start();
    Model* pModel = Model::Create("inst", NULL);
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(pModel->pAnimation, nullptr);
    EXPECT_EQ(pModel->materialTypeOverride, -1);
    EXPECT_EQ(pModel->flags, 0u);
    // White is 1 in all four components, which add up to 4.
    EXPECT_EQ(pModel->colour.x + pModel->colour.y + pModel->colour.z + pModel->colour.w, 4.0f);
    Matrix identity;
    identity.SetIdentity();
    for (int32 i = 0; i < 3; i++)
    {
        // A comparison of bytes, stricter than one of floats: a negative zero would fail here.
        EXPECT_EQ(std::memcmp(&pModel->pMatrices[i], &identity, sizeof(Matrix)), 0) << i;
        EXPECT_EQ(pModel->pMatrixScales[i], 1.0f) << i;
    }
    // The OR is 0 only if both sub-objects start with no flag set, neither hidden nor culled.
    EXPECT_EQ(pModel->pSubObjectFlags[0] | pModel->pSubObjectFlags[1], 0);
    pModel->Destroy();
}

TEST(ModelDestroy, InstancesGoAtTheThirdFrameStartAndTheTemplateWithTheLast)
{
    ModelScratch scratch;
    scratch.WriteModel("pair", OneQuad());
    scratch.Start();
    // Taken after Start, so that objects made by the start-up are in the baseline and a return to
    // this count means the model released its own.
    const int liveBefore = D3D8Test_GetLiveObjectCount();
    Model* pFirst = Model::Create("pair", NULL);
    Model* pSecond = Model::Create("pair", NULL);
    ASSERT_TRUE(pFirst && pSecond);
    // Kept to watch the reference count after the template is gone; this relies on the material
    // record staying readable at count 0.
    Material* pMaterial = pFirst->GetSubObject(0)->pStrips[0].pMaterial;
    EXPECT_GT(D3D8Test_GetLiveObjectCount(), liveBefore);

    pFirst->Destroy();
    // Two flushes are one short: the instance still counts, and it goes at the third.
    Flush(2);
    EXPECT_EQ(Model_GetNmbrOfInstances(), 2);
    Flush(1);
    EXPECT_EQ(Model_GetNmbrOfInstances(), 1);
    // The first instance gave back its reference but the second still holds one, so the template
    // stays findable.
    ASSERT_EQ(Model_FindTemplate("pair"), pSecond->pTemplate);
    EXPECT_EQ(pSecond->pTemplate->referenceCount, 1);

    pSecond->Destroy();
    Flush(2);
    EXPECT_EQ(Model_GetNmbrOfTemplates(), 1);
    // The template stays through the whole countdown of its last instance, and with it the single
    // reference its one strip has on the material.
    EXPECT_EQ(pMaterial->referenceCount, 1);
    Flush(1);
    EXPECT_EQ(Model_GetNmbrOfInstances(), 0);
    EXPECT_EQ(Model_FindTemplate("pair"), nullptr);
    EXPECT_EQ(pMaterial->referenceCount, 0);
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), liveBefore);

    // A later creation loads the file again.
    Model* pAgain = Model::Create("pair", NULL);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->pTemplate->referenceCount, 1);
    pAgain->Destroy();
}

TEST(ModelDestroy, DeinitCompletesWhatWasRequested)
{
    ModelScratch scratch;
    scratch.WriteModel("late", OneQuad());
    scratch.Start();
    const int liveBefore = D3D8Test_GetLiveObjectCount();
    Model* pModel = Model::Create("late", NULL);
    ASSERT_NE(pModel, nullptr);
    Material* pMaterial = pModel->GetSubObject(0)->pStrips[0].pMaterial;
    pModel->Destroy();
    // No flush has run since Destroy, so the countdown is still at its start; the deinit must
    // finish the removal by itself.
    Model_DeinitModule();
    EXPECT_EQ(pMaterial->referenceCount, 0);
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), liveBefore);
    // Puts the module back into the state Start left it in. A further Model_DeinitModule without
    // this would exit with "Module not initialised".
    Model_InitModule();
}

TEST(ModelDestroy, TheAnimationEndsAtTheRequest)
{
    ModelScratch scratch;
    // An animation needs one matrix more than it has nodes, so two nodes fit three matrices
    // exactly.
    scratch.WriteModel("walker", OneQuad(3));
    scratch.WriteAnimation("walk", ModelScratch::StillAnimation(2));
    scratch.Start();
    // The extension is dropped from the animation's name, as the name check below shows.
    Model* pModel = Model::Create("walker", "walk.anm");
    ASSERT_NE(pModel, nullptr);
    ASSERT_NE(pModel->pAnimation, nullptr);
    EXPECT_STREQ(pModel->pAnimation->GetName(), "walk");
    // The animation poses straight into the model's own matrix array; there is no second copy to
    // keep in step.
    EXPECT_EQ(pModel->pAnimation->pMatrices, pModel->pMatrices);
    EXPECT_EQ(pModel->flags, MODEL_FLAG_ANIMATED);
    pModel->Destroy();
    // Unlike the instance, the animation does not wait for the countdown: it is gone without a
    // flush.
    EXPECT_EQ(Animation_GetNmbrOfInstances(), 0);
    // The model may still be read here because no flush has run since its Destroy.
    EXPECT_EQ(pModel->pAnimation, nullptr);
    EXPECT_EQ(pModel->flags & MODEL_FLAG_ANIMATED, 0u);
    // The countdown lives in the flags and starts at 3, one step for each flush that the instance
    // outlasts or ends on.
    EXPECT_EQ(pModel->flags & MODEL_FLAGS_DESTROY_COUNTDOWN, 3u);
}

TEST(ModelModule, InitAndDeinitAreGuardedAndTheOptionsMenuIsMade)
{
    ModelScratch scratch;
    scratch.Start();
    struct Case
    {
        const char* description;
        int32 type;
        int32 value;
    } cases[] = {
        {"Draw Reference Points", DEBUGOPTION_TOGGLE, 0},
        {"Draw Model Grids", DEBUGOPTION_TOGGLE, 0},
        {"Quil debug", DEBUGOPTION_TOGGLE, 1},
        {"Draw Collision Materials", DEBUGOPTION_TOGGLE, 0},
        {"Draw Bounding Boxes", DEBUGOPTION_LIST, 0},
        {"Show Only Models:", DEBUGOPTION_LIST, 0},
    };
    // Under the root menu.
    DebugMenu* pMenu = DebugOptions_FindMenu(DebugOptions_GetRootMenu(), "Model Options");
    ASSERT_NE(pMenu, nullptr);
    EXPECT_EQ(pMenu->pParent, DebugOptions_GetRootMenu());
    for (const Case& c : cases)
    {
        DebugOption* pOption = DebugOptions_Find(pMenu, c.description);
        ASSERT_NE(pOption, nullptr) << c.description;
        EXPECT_EQ(pOption->type, c.type) << c.description;
        // A toggle's variable is one byte and a list's is an int32. Reading a toggle as int32
        // would mix in the three bytes next to it.
        const int32 value = c.type == DEBUGOPTION_TOGGLE ? *(uint8*)pOption->pData : *(int32*)pOption->pData;
        EXPECT_EQ(value, c.value) << c.description;
    }
    EXPECT_STREQ(DebugOptions_Find(pMenu, "Show Only Models:")->strings[7], "Prelit");
    // The list of strings ends with a null pointer, so this fixes the number of choices at eight,
    // 0 to 7.
    EXPECT_EQ(DebugOptions_Find(pMenu, "Show Only Models:")->strings[8], nullptr);
    // Start has already initialised the module, so one more call is the second.
    EXPECT_EXIT(Model_InitModule(), ::testing::ExitedWithCode(1), "Model_InitModule: Module already initialised");
    // The first deinit succeeds and the second exits. Both happen in the child process, so the
    // module of this test stays initialised.
    EXPECT_EXIT(
        {
            Model_DeinitModule();
            Model_DeinitModule();
        },
        ::testing::ExitedWithCode(1), "Model_DeinitModule: Module not initialised");
}

TEST(ModelPalette, ASkinnedSubObjectTakesTheMatricesItsVerticesUseInOrder)
{
    // A palette lists the matrices used, ascending and without duplicates, and a vertex stores
    // positions in it. In the first case skin type 1 ignores the second matrices: 100 is left out,
    // and matrix2 repeats matrix1. In the second case both sets count: 40, 3, 3 and 7, 7, 40 give
    // 3, 7, 40, so the vertex on 40 and 7 gets positions 2 and 1.
    struct Case
    {
        int32_t skinType;
        int first[3];
        int second[3];
        std::vector<int> palette;
        int positions[3][2];
    } cases[] = {
        {1, {40, 3, 7}, {100, 100, 100}, {3, 7, 40}, {{2, 2}, {0, 0}, {1, 1}}},
        {2, {40, 3, 3}, {7, 7, 40}, {3, 7, 40}, {{2, 1}, {0, 1}, {0, 2}}},
        {2, {5, 5, 5}, {5, 0, 5}, {0, 5}, {{1, 1}, {1, 0}, {1, 1}}},
    };
    for (const Case& c : cases)
    {
        MdlWriterModel model;
        // Enough for index 100, the highest one the cases use.
        model.nmbrOfMatrices = 101;
        model.subObjects.push_back(Skinned(c.skinType, c.first, c.second));
        ModelScratch scratch;
        scratch.WriteModel("skin", model);
        scratch.Start();
        Model* pModel = Model::Create("skin", NULL);
        ASSERT_NE(pModel, nullptr);
        const ModelSubObject* pSub = pModel->GetSubObject(0);
        ASSERT_NE(pSub->pMatrixBatch, nullptr);
        // Entry 0 of pMatrixBatch is the number of matrices; the indices follow it.
        std::vector<int> palette(pSub->pMatrixBatch + 1, pSub->pMatrixBatch + 1 + pSub->pMatrixBatch[0]);
        EXPECT_EQ(palette, c.palette) << "skin type " << c.skinType;
        // For a skinned sub-object the answer is the first palette entry, which is its lowest
        // matrix.
        EXPECT_EQ(pModel->GetSubObjectMatrixIndex(0), c.palette[0]);
        for (int i = 0; i < 3; i++)
        {
            const ModelVertex* pVertex = VertexAt(&pSub->pStrips[0], (float)i);
            ASSERT_NE(pVertex, nullptr);
            EXPECT_EQ(pVertex->matrix1, c.positions[i][0]) << "vertex " << i;
            EXPECT_EQ(pVertex->matrix2, c.positions[i][1]) << "vertex " << i;
            EXPECT_EQ(pVertex->weight, 0.75f);
        }
        pModel->Destroy();
    }
}

TEST(ModelPalette, ARigidSubObjectTakesItsOwnMatrix)
{
    MdlWriterModel model = OneQuad(10);
    model.subObjects.push_back(Rigid("on nine", "plain", 9));
    ModelScratch scratch;
    scratch.WriteModel("rigid", model);
    scratch.Start();
    Model* pModel = Model::Create("rigid", NULL);
    ASSERT_NE(pModel, nullptr);
    for (int32 i = 0; i < 2; i++)
    {
        const ModelSubObject* pSub = pModel->GetSubObject(i);
        EXPECT_EQ(pSub->pMatrixBatch[0], 1);
        EXPECT_EQ(pSub->pMatrixBatch[1], i == 0 ? 0 : 9);
        // This index is a position in the palette, so it is 0 even for the sub-object on matrix 9;
        // GetSubObjectMatrixIndex turns it back into the model's matrix.
        EXPECT_EQ(pSub->matrixIndex, 0);
        EXPECT_EQ(pModel->GetSubObjectMatrixIndex(i), i == 0 ? 0 : 9);
    }
    // With two sub-objects, 2 is the first index out of range.
    EXPECT_EXIT(pModel->GetSubObjectMatrixIndex(2), ::testing::ExitedWithCode(1),
                "Model::GetSubObjectMatrixIndex: invalid subobject index 2");
    pModel->Destroy();
}

TEST(ModelPalette, AMatrixBeyondTheInstanceStillLoadsForASingleMatrixModel)
{
    // A one-matrix model never reads its palette (it draws with matrix 0 alone).
    MdlWriterModel model = OneQuad(1);
    model.subObjects.push_back(Rigid("far", "plain", 9));
    // Skinned on matrices 20 and 21 of a model that has just one. The palette is still built from
    // the file, so the query below gives 20.
    model.subObjects.push_back(Skinned(2, {20, 20, 21}, {20, 20, 20}));
    ModelScratch scratch;
    scratch.WriteModel("single", model);
    scratch.Start();
    Model* pModel = Model::Create("single", NULL);
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(pModel->GetSubObjectMatrixIndex(1), 9);
    EXPECT_EQ(pModel->GetSubObjectMatrixIndex(2), 20);
    pModel->Destroy();
}

TEST(ModelSubObjects, AreFoundByNameWithoutRegardToCaseAndShownOrHidden)
{
    MdlWriterModel model = OneQuad();
    model.subObjects.push_back(Rigid("A_Hat", "plain"));
    model.subObjects.push_back(Rigid("", "plain")); // no name in the file
    model.subObjects.push_back(Rigid("a_hat", "plain"));
    ModelScratch scratch;
    scratch.WriteModel("subs", model);
    scratch.Start();
    Model* pModel = Model::Create("subs", NULL);
    ASSERT_NE(pModel, nullptr);
    EXPECT_EQ(pModel->GetNmbrOfSubObjects(), 4);
    // An empty name in the file is held as a null pointer, yet a search for "" finds this
    // sub-object.
    EXPECT_EQ(pModel->GetSubObject(2)->pName, nullptr);
    struct Case
    {
        const char* name;
        bool bFound;
        // "A_Hat" and "a_hat" are equal without regard to case, so the first of them, index 1,
        // wins over index 3. "a_ha" finds nothing because the whole name must match.
        int32 index;
    } cases[] = {{"a_hat", true, 1}, {"A_HAT", true, 1}, {"Quad", true, 0}, {"", true, 2}, {"a_ha", false, -1}};
    for (const Case& c : cases)
    {
        int32 index = -1;
        EXPECT_EQ(pModel->SubObjectExists(c.name, &index), c.bFound) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        // GetSubObjectIndex exits on a name that is not found, so it is asked only for those that
        // are.
        if (c.bFound)
        {
            EXPECT_EQ(pModel->GetSubObjectIndex(c.name), c.index) << c.name;
        }
    }
    EXPECT_TRUE(pModel->SubObjectExists("quad", NULL));

    pModel->EnableSubObject(1, false);
    EXPECT_EQ(pModel->pSubObjectFlags[1], MODEL_SUBOBJECT_HIDDEN);
    // The culled bit is set by hand to show that EnableSubObject changes the hidden bit and leaves
    // the others alone.
    pModel->pSubObjectFlags[1] |= MODEL_SUBOBJECT_CULLED;
    pModel->EnableSubObject(1, true);
    EXPECT_EQ(pModel->pSubObjectFlags[1], MODEL_SUBOBJECT_CULLED);

    EXPECT_EXIT(pModel->GetSubObjectIndex("a_ha"), ::testing::ExitedWithCode(1),
                "Model::GetSubObjectIndex: SubObject a_ha does not exist in model subs");
    EXPECT_EXIT(pModel->GetSubObjectIndex(NULL), ::testing::ExitedWithCode(1),
                "Model::GetSubObjectIndex passed NULL pSubObjectName");
    EXPECT_EXIT(pModel->SubObjectExists(NULL, NULL), ::testing::ExitedWithCode(1),
                "Model::SubObjectExists passed NULL pSubObjectName");
    EXPECT_EXIT(pModel->EnableSubObject(4, true), ::testing::ExitedWithCode(1),
                "Model::EnableSubObject: index 4 is invalid for model subs \\(4 subobjects\\)");
    // -1 stands for the whole model in GetSubObject, but it is no valid index here.
    EXPECT_EXIT(pModel->EnableSubObject(-1, true), ::testing::ExitedWithCode(1), "index -1 is invalid");
    pModel->Destroy();
}

TEST(ModelSubObjects, BoxesAreTheFilesAndIndexMinusOneIsTheModels)
{
    MdlWriterModel model = OneQuad();
    model.subObjects[0].bBox = true;
    // A box unlike the quad's own extent, which is flat in z, so a box recomputed from the
    // vertices would not pass for the one in the file.
    const float minimum[4] = {-1, -2, -3, 0}, size[4] = {2, 4, 6, 0};
    std::copy(minimum, minimum + 4, model.subObjects[0].boxMinimum);
    std::copy(size, size + 4, model.subObjects[0].boxSize);
    model.subObjects.push_back(Rigid("far", "plain", 0, 10.0f));
    ModelScratch scratch;
    scratch.WriteModel("boxes", model);
    scratch.Start();
    Model* pModel = Model::Create("boxes", NULL);
    ASSERT_NE(pModel, nullptr);
    const ModelSubObject* pFirst = pModel->GetSubObject(0);
    // 16 bytes are the four floats of the vector, w included.
    EXPECT_EQ(std::memcmp(&pFirst->boxMinimum, minimum, 16), 0);
    EXPECT_EQ(std::memcmp(&pFirst->boxSize, size, 16), 0);
    // The writer's model box spans its sub-objects' boxes: z from -3 to 10.
    const ModelSubObject* pWhole = pModel->GetSubObject(-1);
    // The same address, not just equal values: the bounds belong to the template's data and are
    // shared by its instances.
    EXPECT_EQ(pWhole, &pModel->pTemplate->pModelData->bounds);
    EXPECT_EQ(pWhole->boxMinimum.z, -3.0f);
    EXPECT_EQ(pWhole->boxSize.z, 13.0f);
    pModel->Destroy();
}

TEST(ModelRefPoints, AreFoundByNameAndPlacedByTheRootOrTheirNode)
{
    // Eight matrices leave room for the six-node animation, which needs seven.
    MdlWriterModel model = OneQuad(8);
    model.refPoints.push_back({"R_Blade_FL", {1, 2, 3}, 0});
    // The last number is a matrix index: 0 is the root, and 5 is node 4, because node n uses
    // matrix n + 1.
    model.refPoints.push_back({"R_Blade_BR ", {0, 0, 1}, 5});
    model.refPoints.push_back({"", {0, 0, 0}, 0});
    ModelScratch scratch;
    scratch.WriteModel("points", model);
    // Node 4 lifted by 5 along y.
    AnimWriter animation = ModelScratch::StillAnimation(6);
    animation.nodes[4].keys[0].position[1] = 5;
    scratch.WriteAnimation("points", animation);
    scratch.Start();
    Model* pModel = Model::Create("points", "points");
    ASSERT_NE(pModel, nullptr);
    int32 index = -1;
    EXPECT_TRUE(pModel->FindRefPoint("r_blade_fl", &index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(pModel->FindRefPoint("R_Blade_BR", &index)); // the trailing blank is part of the name
    EXPECT_EQ(pModel->GetRefPointIndex("r_blade_br "), 1);
    EXPECT_TRUE(pModel->FindRefPoint("", &index));
    EXPECT_EQ(index, 2);

    const Vector position = {10, 0, 0, 0};
    const Vector yaw = {0, 1.5707964f, 0, 0};
    pModel->SetRotationPYR(&yaw);
    pModel->SetPosition(&position);
    Vector out;
    // The point (1, 2, 3) turns to (-3, 2, 1) and then moves to (7, 2, 1). The position is added
    // after the turn, so it is not rotated itself.
    pModel->GetRefPointPosition(0, &out);
    // A quarter turn of yaw carries +x to +z and +z to -x; then 10 along x.
    EXPECT_NEAR(out.x, 7.0f, 1e-4f);
    EXPECT_NEAR(out.y, 2.0f, 1e-4f);
    EXPECT_NEAR(out.z, 1.0f, 1e-4f);
    EXPECT_EQ(out.w, 1.0f);

    // Node 4 lifts (0, 0, 1) to (0, 5, 1); the root turns that to (-1, 5, 0) and moves it 10 along x.
    pModel->GetRefPointPosition(1, &out);
    EXPECT_NEAR(out.x, 9.0f, 1e-4f);
    EXPECT_NEAR(out.y, 5.0f, 1e-4f);
    EXPECT_NEAR(out.z, 0.0f, 1e-4f);
    EXPECT_EQ(pModel->pAnimation->GetNodeMatrix(4), &pModel->pMatrices[5]);

    EXPECT_EXIT(pModel->GetRefPointIndex("R_Blade_XX"), ::testing::ExitedWithCode(1),
                "Model::GetRefPointIndex: Reference point R_Blade_XX not found in model points");
    EXPECT_EXIT(pModel->GetRefPointIndex(NULL), ::testing::ExitedWithCode(1),
                "Model::GetRefPointIndex passed NULL pRefPointName");
    pModel->Destroy();

    // A point on a node needs an animation: without one it is a check, never a read through no animation.
    Model* pStill = Model::Create("points", NULL);
    ASSERT_NE(pStill, nullptr);
    // The two blanks after R_Blade_BR are meant: one belongs to the name and one to the message.
    EXPECT_EXIT(pStill->GetRefPointPosition(1, &out), ::testing::ExitedWithCode(1),
                "reference point R_Blade_BR  of model points follows node 4, but the model is not animated");
    pStill->Destroy();
}

TEST(ModelAnimation, SetAnimationChecksTheNodesAndGivesThemTheModelsPivots)
{
    MdlWriterModel withPivots = OneQuad(4);
    // Three pivots make the mesh expect exactly three nodes. Their y values are the node number
    // plus 1, so a swapped pivot would show.
    withPivots.animNodes = {{0, 1, 0}, {0, 2, 0}, {0.5f, 3, 0}};
    ModelScratch scratch;
    scratch.WriteModel("pivots", withPivots);
    // Without pivots in the mesh the node count is free, as long as the matrices suffice: up to
    // three nodes for four matrices.
    scratch.WriteModel("any", OneQuad(4));
    scratch.WriteAnimation("dance", ModelScratch::StillAnimation(3));
    scratch.WriteAnimation("short", ModelScratch::StillAnimation(2));
    scratch.WriteAnimation("long", ModelScratch::StillAnimation(4));
    scratch.Start();
    Model* pModel = Model::Create("pivots", "dance");
    ASSERT_NE(pModel, nullptr);
    const ModelData* pData = pModel->pTemplate->pModelData;
    for (int32 node = 0; node < 3; node++)
    {
        const Vector* pPivot = pModel->pAnimation->GetNodes()[node].pPivot;
        // The nodes point into the template's data instead of holding copies, so that data must
        // last as long as the animation uses it.
        EXPECT_EQ(pPivot, &pData->pAnimNodes[node]);
        EXPECT_EQ(pPivot->y, (float)(node + 1));
    }
    EXPECT_EQ(pData->pAnimNodes[2].x, 0.5f);

    // Moving or turning the root, or saying it changed, makes the nodes stale.
    static const Vector at = {1, 2, 3, 0};
    // The lambdas convert to plain function pointers because they capture nothing; this is why the
    // vector they use is static.
    void (*changes[])(Model*) = {[](Model* p) { p->SetPosition(&at); }, [](Model* p) { p->SetRotationPYR(&at); },
                                 [](Model* p) { p->InvalidatePose(); }};
    for (auto change : changes)
    {
        // Asking for the matrix computes it and sets the valid bit. Without this the change would
        // have nothing to clear and the check after it would prove nothing.
        pModel->pAnimation->GetNodeMatrix(1);
        ASSERT_TRUE(pModel->pAnimation->GetNodes()[1].state & ANIMNODE_MATRIX_VALID);
        change(pModel);
        EXPECT_FALSE(pModel->pAnimation->GetNodes()[1].state & ANIMNODE_MATRIX_VALID);
    }

    Model* pAny = Model::Create("any", "short");
    ASSERT_NE(pAny, nullptr);
    EXPECT_EQ(pAny->pAnimation->GetNmbrOfNodes(), 2);
    // The two matrices of difference are no issue here: two nodes would fit four matrices, but the
    // pivots call for three nodes.
    EXPECT_EXIT(Model::Create("pivots", "short"), ::testing::ExitedWithCode(1),
                "Model::SetAnimation: Animation short has 2 nodes, mesh pivots expects animation with 3 nodes");
    // Four nodes plus the root need five matrices, one more than the mesh has.
    EXPECT_EXIT(Model::Create("any", "long"), ::testing::ExitedWithCode(1),
                "Model::SetAnimation: Animation long requires 5 matrices, but model any only has 4 matrices");
    pModel->Destroy();
    pAny->Destroy();
}
