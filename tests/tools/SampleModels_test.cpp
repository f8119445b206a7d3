// The sample models load and hold what the game looks up in them.
#include "SampleModels.h"

#include "Collision.h"
#include "GameDataWriter.h"
#include "SampleData.h"
#include "SkaterAnimation.h"
#include "ModelScratch.h"
#include "SkaterSkeleton.h"
#include "Texture.h"
#include "View.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Gives each test its own scratch folder, holding the sample models and the one animation the
// skaters share, with the engine started on it. The files are written before the start, so a test
// can create models by name straight away. Tests that need the complete sample data, materials and
// pictures included, use a ModelScratch of their own instead.
class SampleModelsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for (const SampleModelFile& file : SampleModels_All())
            scratch.WriteModel(file.name, file.model);
        // The skaters' shared animation.
        for (const SampleDataStep& step : SampleData_Steps())
        {
            // The steps write all kinds of sample files; only the one whose name is the
            // animation's with ".anm" is run, which keeps the setup short.
            if (std::string(step.name) == SKATER_ANIMATION_NAME ".anm")
                step.write(scratch.Dir());
        }
        scratch.Start();
    }
    ModelScratch scratch;
};

// Searches the strips of each sub-object for a material of exactly this name, letter case
// included, and stops at the first match. A model without strips gives false.
bool UsesMaterial(Model* pModel, const char* pMaterial)
{
    for (int32 i = 0; i < pModel->GetNmbrOfSubObjects(); i++)
        for (int32 s = 0; s < pModel->GetSubObject(i)->nmbrOfStrips; s++)
            if (std::strcmp(pModel->GetSubObject(i)->pStrips[s].pMaterial->name, pMaterial) == 0)
                return true;
    return false;
}
} // namespace

TEST_F(SampleModelsTest, EveryModelLoadsWithTrianglesInEveryStrip)
{
    for (const SampleModelFile& file : SampleModels_All())
    {
        Model* pModel = Model::Create(file.name.c_str(), NULL);
        ASSERT_NE(pModel, nullptr) << file.name;
        for (int32 i = 0; i < pModel->GetNmbrOfSubObjects(); i++)
        {
            const ModelSubObject* pSub = pModel->GetSubObject(i);
            // The index count is checked per strip, so one empty strip fails even when the rest of
            // the model is full; the message names the file and the sub-object.
            for (int32 s = 0; s < pSub->nmbrOfStrips; s++)
                EXPECT_GT(pSub->pStrips[s].pBuffers->nmbrOfIndices, 0) << file.name << " " << pSub->pName;
        }
        pModel->Destroy();
    }
}

// Runs the same checks on each skater and on her reflection. Both share skeleton, body material
// and animation; the accessories and the blade points must be on the skater and absent from the
// reflection.
TEST_F(SampleModelsTest, SkatersHaveTheSkeletonAccessoriesAndBlades)
{
    for (int skater = 0; skater < SKATER_SKELETON_SKATERS; skater++)
    {
        for (bool bReflection : {false, true})
        {
            const std::string name =
                bReflection ? SampleModels_ReflectionName(skater) : SampleModels_SkaterName(skater);
            // As the game makes them: the shared animation, named in its own letter case.
            Model* pModel = Model::Create(name.c_str(), "Act_01_Solvie");
            ASSERT_NE(pModel, nullptr) << name;
            ASSERT_NE(pModel->pAnimation, nullptr);
            // One matrix more than the skeleton has nodes. An animation node added to the skeleton
            // changes this and the palette check below together.
            EXPECT_EQ(pModel->GetNmbrOfMatrices(), SKATER_SKELETON_NODES + 1);
            // Each skater turns about her own joints.
            float hips[3];
            SkaterSkeleton_Pivot(skater, SKATER_NODE_HIPS, hips);
            // Compared exactly: the pivot in the loaded animation must be the very float the
            // skeleton table gives for this skater, which shows that the shared animation was
            // fitted to her and not left with another's joints.
            EXPECT_EQ(pModel->pAnimation->GetNodes()[SKATER_NODE_HIPS].pPivot->y, hips[1]);
            // The body is skinned by the shaders: every node, within the palette the shaders hold.
            const ModelSubObject* pBody = pModel->GetSubObject(pModel->GetSubObjectIndex("body"));
            // The batch starts with its number of matrices, so the first element is a count and
            // not an index.
            EXPECT_EQ(pBody->pMatrixBatch[0], SKATER_SKELETON_NODES);
            EXPECT_LE(pBody->pMatrixBatch[0], MODEL_MAX_SHADER_PALETTE);
            EXPECT_TRUE(
                UsesMaterial(pModel, (std::string(SampleModels_SkaterMaterialBase(skater)) + "_s0x_c0x").c_str()));
            // Index -1 gives the box of the model as a whole, used the same way for the sky and
            // the props below.
            const ModelSubObject* pBox = pModel->GetSubObject(-1);
            EXPECT_EQ(pBox->boxMinimum.y, 0.0f) << name; // standing on the ice
            for (const char* pAccessory : SAMPLE_SKATER_ACCESSORIES)
                EXPECT_EQ(pModel->SubObjectExists(pAccessory, NULL), !bReflection) << name << " " << pAccessory;
            for (const char* pBlade : SAMPLE_SKATER_BLADES)
            {
                int32 index = -1;
                // The expected result flips with bReflection, and the assertion stops the test
                // before an index that was not found could be used.
                ASSERT_EQ(pModel->FindRefPoint(pBlade, &index), !bReflection) << name << " " << pBlade;
                if (bReflection)
                    continue;
                Vector point;
                pModel->GetRefPointPosition(index, &point);
                EXPECT_EQ(point.y, 0.0f) << pBlade;
            }
            pModel->Destroy();
        }
    }
}

TEST_F(SampleModelsTest, BarriersHoldTheIcePlacementsAndCollisionGeometry)
{
    for (int level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
    {
        const GameDataWriterLevel data = GameDataWriter_SampleLevel(level);
        Model* pBarrier = Model::Create(data.filenameBarrier.c_str(), NULL);
        ASSERT_NE(pBarrier, nullptr);
        EXPECT_TRUE(UsesMaterial(pBarrier, "scene_02_ice"));
        // The game reads as many placements as the level asks for, each a camera and an object point.
        for (int n = 1; n <= data.objectPlacementGridCount; n++)
        {
            // The numbers start at 1 and have two digits, as in "R_PlacementCamera_03". The
            // longest name takes 21 bytes with its terminator.
            char name[32];
            std::snprintf(name, sizeof(name), "R_PlacementCamera_%02d", n);
            EXPECT_TRUE(pBarrier->FindRefPoint(name, NULL)) << name;
            std::snprintf(name, sizeof(name), "R_PlacementObject_%02d", n);
            EXPECT_TRUE(pBarrier->FindRefPoint(name, NULL)) << name;
        }
        // Collision takes the rigid sub-objects whose names do not begin with "o_": the ice and the boards.
        int32 colliding = 0;
        for (int32 i = 0; i < pBarrier->GetNmbrOfSubObjects(); i++)
        {
            const ModelSubObject* pSub = pBarrier->GetSubObject(i);
            // The prefix is compared without regard to case, so "O_" is left out too, and a
            // sub-object with any skinning is left out whatever its name.
            if (pSub->skinType == 0 && strncasecmp(pSub->pName, "o_", 2) != 0)
                colliding++;
        }
        // An extra rigid sub-object added to a barrier must carry the "o_" prefix, or it counts
        // here as a third collider.
        EXPECT_EQ(colliding, 2);
        Model* pRink = Model::Create(data.filenameRink.c_str(), NULL);
        Model* pSky = Model::Create(data.filenameSky.c_str(), NULL);
        ASSERT_TRUE(pRink && pSky);
        // The sky stays inside the levels' far plane wherever the camera is.
        EXPECT_LT(pSky->GetSubObject(-1)->boxSize.x * 0.5f, data.planeFar);
        pBarrier->Destroy();
        pRink->Destroy();
        pSky->Destroy();
    }
}

TEST_F(SampleModelsTest, PropsHaveAFootprint)
{
    for (int id = 0; id < 40; id++)
    {
        Model* pProp = Model::Create(SampleModels_PropName(id).c_str(), NULL);
        ASSERT_NE(pProp, nullptr);
        // The cast drops the fraction, so a size of 0.9 counts as 0 and fails: each prop must
        // cover at least one whole unit in x and in z.
        EXPECT_GE((int)pProp->GetSubObject(-1)->boxSize.x, 1) << id;
        EXPECT_GE((int)pProp->GetSubObject(-1)->boxSize.z, 1) << id;
        pProp->Destroy();
    }
}

TEST(SampleModels, EveryMaterialIsListedOnce)
{
    const std::vector<SampleModelMaterial> materials = SampleModels_Materials();
    for (const SampleModelFile& file : SampleModels_All())
        for (const MdlWriterSubObject& sub : file.model.subObjects)
            for (const MdlWriterStrip& strip : sub.strips)
            {
                // Counts instead of stopping at the first match, so that both mistakes show: 0 is
                // a material missing from the list, 2 one listed twice. Listed materials that no
                // strip uses are not noticed.
                int count = 0;
                for (const SampleModelMaterial& material : materials)
                    count += material.name == strip.material ? 1 : 0;
                EXPECT_EQ(count, 1) << strip.material;
            }
}

TEST(SampleModels, EveryMaterialHasItsSectionAndPicture)
{
    ModelScratch scratch;
    scratch.WriteSampleData();
    scratch.Start();
    for (const SampleModelMaterial& entry : SampleModels_Materials())
    {
        Material* pMaterial = Material::Create(entry.name.c_str());
        ASSERT_NE(pMaterial->pTexture, nullptr) << entry.name;
        EXPECT_STREQ(pMaterial->pTexture->name, entry.name.c_str()); // its own picture, not a stand-in's
        pMaterial->Destroy();
    }
    Material* pIce = Material::Create("scene_02_ice");
    // The rink's ice must keep the prelit type, which the name and picture checks above would not
    // reveal.
    EXPECT_EQ(pIce->type, MATERIAL_TYPE_PRELIT);
    pIce->Destroy();
}

// Draws the first level's sky, rink and barrier with a skater, then again with her in a spiral,
// and judges the pictures by a few pixels. Without a display it is skipped, not failed.
TEST(SamplePicture, TheSkaterStandsOnTheIceInHerRink)
{
    ModelScratch scratch;
    scratch.WriteSampleData();
    if (!scratch.Start(2, true))
        GTEST_SKIP() << "no display";
    const Vector eye = {3.0f, 2.0f, -6.0f, 0}, target = {0, 1.0f, 0, 0};
    // The camera looks from (3, 2, -6) at a point one unit above the origin, which puts the
    // skater's body in the middle of the picture.
    pDefaultView->SetLookAt(&eye, &target);
    pDefaultView->SetProjection(0.9f, 0.5f, 1000.0f);
    pDefaultView->Use();
    const GameDataWriterLevel level = GameDataWriter_SampleLevel(0);
    Model* pModels[4] = {
        Model::Create(level.filenameSky.c_str(), NULL), Model::Create(level.filenameRink.c_str(), NULL),
        Model::Create(level.filenameBarrier.c_str(), NULL), Model::Create(SampleModels_SkaterName(0), "act_01_solvie")};
    // As the game shows her: one accessory, the rest hidden.
    for (int32 i = 1; i < 6; i++)
        pModels[3]->EnableSubObject(pModels[3]->GetSubObjectIndex(SAMPLE_SKATER_ACCESSORIES[i]), false);
    View_Clear(0, 0, 0, 255);
    pd3dDevice->BeginScene();
    // Centres the sky on the camera, so that it surrounds the eye and not the origin.
    pModels[0]->SetPosition(&eye);
    for (Model* pModel : pModels)
        pModel->Draw(NULL);
    pd3dDevice->EndScene();
    RenderTest_SavePicture("sample_skater");
    // The costume's colour is where the skater's body is: the middle of the picture.
    const DWORD middle = D3D8Test_ReadPixel(320, 240);
    // Red is in bits 16 to 23 and green in bits 8 to 15. The costume must be redder than green,
    // which ice or sky showing at that spot would be unlikely to meet.
    EXPECT_GT((middle >> 16) & 0xFF, (middle >> 8) & 0xFF) << std::hex << middle;
    // Taken before the second drawing, because that one clears and overwrites the same target.
    const std::vector<DWORD> upright = ModelScratch_Picture();
    // And in a spiral, skinned by her animation: a leg and the arms have moved.
    Animation* pAnimation = pModels[3]->pAnimation;
    // Goes 40 frames past the spiral's first frame, at full weight, so nothing of the upright pose
    // is mixed in. The camera and the other models stay as they were, and the pixels that differ
    // come from the skater.
    pAnimation->Tween((float)pAnimation->GetAnimDef("spiral_01")->firstFrame + 40.0f, 1.0f);
    View_Clear(0, 0, 0, 255);
    pd3dDevice->BeginScene();
    for (Model* pModel : pModels)
        pModel->Draw(NULL);
    pd3dDevice->EndScene();
    RenderTest_SavePicture("sample_skater_spiral");
    const std::vector<DWORD> spiral = ModelScratch_Picture();
    // The loop below indexes both pictures with one counter, so they must be equally large.
    ASSERT_EQ(spiral.size(), upright.size());
    int moved = 0;
    for (size_t p = 0; p < spiral.size(); p++)
        moved += spiral[p] != upright[p] ? 1 : 0;
    // A whole limb has to move; a few changed edge pixels would not be enough.
    EXPECT_GT(moved, 1000);
    for (Model* pModel : pModels)
        pModel->Destroy();
}

TEST_F(SampleModelsTest, BarriersBuildTheCollisionWorldInTheirLevelsTable)
{
    for (int level = 0; level < GAMEDATA_SAMPLE_LEVELS; level++)
    {
        const GameDataWriterLevel data = GameDataWriter_SampleLevel(level);
        Model* pBarrier = Model::Create(data.filenameBarrier.c_str(), NULL);
        ASSERT_NE(pBarrier, nullptr);
        // As the in-game screen builds it.
        Collision_InitFromModel(data.collisionTableSize, pBarrier, 16, 16);
        // Comes after the table has been set up, since the triangles go into it.
        Collision_AddStaticModel(pBarrier, NULL, -1);
        EXPECT_GT(Collision_GetNmbrOfTriangles(), 0) << level;
        // The skater stands on the ice at the start, clear of the boards; the camera's wall ray meets the boards.
        const Vector start = {data.startPosition[0], 5.0f, data.startPosition[2], 0.0f};
        // The ray falls straight down from 5 to -5, so it crosses the ice at height 0 and should
        // meet a normal pointing up.
        const Vector below = {data.startPosition[0], -5.0f, data.startPosition[2], 0.0f};
        CollisionResult hit;
        ASSERT_TRUE(Collision_RayCollide(&start, &below, &hit, COLLISION_RAY_STATIC, 0)) << level;
        EXPECT_NEAR(hit.position.y, 0.0f, 1e-5f) << level;
        EXPECT_GT(hit.normal.y, 0.99f) << level;
        // Ties the hit to the ice by its material, so another flat surface at the same height
        // would not pass.
        EXPECT_EQ(hit.materialId, (uint32)Material::Find("scene_02_ice")->id) << level;
        // With radius 1 and its centre at 1.1, the sphere ends 0.1 above the ice. Any contact
        // would therefore come from the boards or another obstacle, not from the ground.
        const Vector skater = {data.startPosition[0], 1.1f, data.startPosition[2], 0.0f};
        EXPECT_EQ(Collision_SphereCollide(&skater, 1.0f, NULL, 2, 1), 0) << level;
        const Vector centre = {0.0f, 1.0f, 0.0f, 0.0f}, outside = {40.0f, 1.0f, 0.0f, 0.0f};
        ASSERT_TRUE(Collision_RayCollide(&centre, &outside, &hit, COLLISION_RAY_STATIC, 0)) << level;
        // The boards stand about 15 units from the centre along x, well before the ray's end at
        // 40. The negative normal shows that their inner side was hit, facing back to the middle.
        EXPECT_NEAR(hit.position.x, 15.0f, 0.1f) << level;
        EXPECT_LT(hit.normal.x, 0.0f) << level;
        // Taken down on each pass, so the next level builds its world with its own table size.
        Collision_Deinit();
        pBarrier->Destroy();
    }
}
