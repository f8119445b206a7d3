/*
 * Checks how the particle manager hands out its pools, keeps systems in one group per type, and
 * walks those groups to update and draw. The fixture starts the render environment, builds a
 * material and two types, and aims the camera, but leaves manager.Init to the tests because they
 * need different pool sizes. Updates are observed through a shared list filled by the types'
 * update callback, drawing through the device's draw log and the manager's statistics. A test that
 * ends with the manager initialised leaves its release to TearDown.
 */
#include "ParticleSystemManager.h"

#include "Debug.h"
#include "DebugOptions.h"
#include "FatalChecks.h"
#include "Font.h"
#include "FontWriter.h"
#include "ImageWriter.h"
#include "Material.h"
#include "RenderTestEnv.h"
#include "System.h"
#include "View.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The second entry is a size, not the opposite corner: at scale 1 the box runs from -1 to 1 on x,
// y and z.
const Vector BOX[2] = {{-1.0f, -1.0f, -1.0f, 0.0f}, {2.0f, 2.0f, 2.0f, 0.0f}};

// The systems whose update function ran, in order.
std::vector<ParticleSystem*> updated;
// Takes the place of the type's own motion and ageing, so particles stay exactly as they were
// created while the call order is recorded.
void RecordUpdate(ParticleSystem* pSystem)
{
    updated.push_back(pSystem);
}

class ParticleManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A prebuilt debug font of one glyph, for the statistics: their texts are read from the font's record.
        WfnFont font;
        font.nmbrOfChars = 1;
        font.height = 16.0f;
        font.glyphs[(int)'n'] = WfnGlyph{0.0f, 0.0f, 1.0f, 1.0f, 8.0f, 1};
        env.Write("DebugFont1.wfn", FontWriter_Wfn(font));
        env.Write("DebugFont1.tga", ImageWriter_PictureTga(16, 16, ImageWriter_Rgba(255, 255, 255), 0, ""));
        ASSERT_TRUE(env.Start());
        DebugOptions_Init();
        // These options are global, so they are set afresh here; otherwise a test that pauses
        // would affect the ones after it.
        gParticleSystemOptions = {0, 1, 0, 0};
        pMaterial = Material::Create("spark");
        for (StandardParticleType* pType : {&first, &second})
        {
            pType->Init(pType == &first ? "first" : "second", pMaterial, 10.0f, 0.1f, 0.1f, 1);
            // Without this flag a new system is inactive and CreateParticle gives null, which the
            // Create helper below dereferences unchecked.
            pType->flags = PARTICLE_TYPE_ALWAYS_ACTIVE;
            pType->update = RecordUpdate;
        }
        // The list lives outside the fixture and would still hold pointers from the previous test.
        updated.clear();
        const Vector eye = {0, 0, 0, 0}, target = {0, 0, 1, 0};
        pDefaultView->SetLookAt(&eye, &target);
        pDefaultView->Use();
    }
    void TearDown() override
    {
        // Deinit is fatal on a manager that is not initialised, and some tests never call Init on
        // this one or have already undone it.
        if (manager.particleSystems.IsInitialised())
            manager.Deinit();
        Font_TestRecordTexts(false);
        Debug_SetFont(NULL);
        if (Font_IsInitialised())
            Font_Deinit();
        // The types refer to this material, so it goes after the manager and the systems built
        // from them.
        pMaterial->Destroy();
        DebugOptions_Deinit();
    }

    // A system of the type with n particles.
    ParticleSystem* Create(StandardParticleType* pType, int32 nmbrOfParticles)
    {
        ParticleSystem* pSystem = ParticleSystem::Create(pType, &position, BOX, 1.0f, 1, &manager);
        // New particles have sine and cosine 0, and the recording callback never sets them. A
        // cosine of 1 stands the particle upright; with both at 0 its corners would fall together.
        for (int32 i = 0; i < nmbrOfParticles; i++)
            pSystem->CreateParticle()->cosine = 1.0f;
        return pSystem;
    }

    // Declared first so that it is destroyed last, after the manager and the types that were used
    // with its device.
    RenderTestEnv env;
    ParticleSystemManager manager;
    Material* pMaterial = nullptr;
    StandardParticleType first, second;
    Vector position = {0.0f, 0.0f, 10.0f, 0.0f};
};
} // namespace

TEST_F(ParticleManagerTest, ThePoolsHoldTheSystemsAndTheChunksForTheParticles)
{
    // A chunk holds 24 particles and the count is rounded up: 100000 / 24 is 4166.7, giving 4167
    // chunks, and 25 needs a second chunk. Zero particles is allowed and gives an empty pool.
    const struct
    {
        int32 particles, chunks;
    } cases[] = {{100000, 4167}, {24, 1}, {25, 2}, {1, 1}, {0, 0}};
    for (const auto& c : cases)
    {
        manager.Init(50, c.particles);
        EXPECT_EQ(manager.chunks.GetNmbrOfFree(), c.chunks) << c.particles;
        EXPECT_EQ(manager.particleSystems.GetNmbrOfFree(), 50) << c.particles;
        EXPECT_EQ(manager.pGroups, nullptr);
        manager.Deinit();
    }
    // 100 particles make five chunks. The fifty systems are created without particles and so take
    // none of them, which keeps the two limits apart.
    manager.Init(50, 100);
    for (int i = 0; i < 50; i++)
        ASSERT_NE(Create(&first, 0), nullptr) << i;
    // The exit check runs the statement in a child process, so this manager still has its fifty
    // systems and five free chunks afterwards.
    EXPECT_EXIT(Create(&first, 0), ::testing::ExitedWithCode(1),
                "ParticleSystemManager::CreateParticleSystem: Reached the limit of particle systems, cur: 50, max: "
                "50");
    EXPECT_EQ(manager.chunks.IsFull(), false);
    // An empty pool of chunks gives none.
    while (manager.TakeChunk() != nullptr)
    {
    }
    EXPECT_EQ(manager.chunks.GetNmbrOfFree(), 0);
}

TEST_F(ParticleManagerTest, EachTypeHasAGroupAndTheNewestComesFirst)
{
    manager.Init(8, 240);
    ParticleSystem* pFirstA = Create(&first, 1);
    ParticleSystem* pSecondB = Create(&second, 1);
    ParticleSystem* pThirdA = Create(&first, 1);
    ASSERT_NE(manager.pGroups, nullptr);
    // A type's group is made with its first system and put at the head, so the type seen last
    // leads; the third system joins the existing group of its type.
    EXPECT_EQ(manager.pGroups->pType, &second);
    ASSERT_NE(manager.pGroups->pNext, nullptr);
    EXPECT_EQ(manager.pGroups->pNext->pType, &first);
    EXPECT_EQ(manager.pGroups->pNext->pNext, nullptr);
    EXPECT_EQ(pFirstA->pManager, &manager);

    manager.Update();
    // Groups are walked from the head and systems within a group newest first, hence B, then the
    // third system, then the first.
    EXPECT_EQ(updated, (std::vector<ParticleSystem*>{pSecondB, pThirdA, pFirstA}));
    D3D8Test_ClearLogs();
    manager.Draw();
    const std::vector<D3D8TestDraw>& draws = D3D8Test_GetDraws();
    ASSERT_EQ(draws.size(), 3u);
    // The second type's drawing comes first; the first type's material was made current once for its group.
    EXPECT_EQ(first.bMaterialUsed, 1);
    EXPECT_EQ(second.bMaterialUsed, 1);

    // With a type selected, the others neither update nor draw.
    manager.pSelectedType = &first;
    updated.clear();
    // The unchanged time shows that the manager passes over the whole system, not just its type's
    // callback.
    const float secondTime = pSecondB->time;
    manager.Update();
    EXPECT_EQ(updated, (std::vector<ParticleSystem*>{pThirdA, pFirstA}));
    EXPECT_EQ(pSecondB->time, secondTime);
    D3D8Test_ClearLogs();
    manager.Draw();
    EXPECT_EQ(D3D8Test_GetDraws().size(), 2u);
    // The count belongs to the latest Draw: two particles, not added to the three of the draw
    // before.
    EXPECT_EQ(manager.stats.nmbrOfParticles, 2);
}

TEST_F(ParticleManagerTest, PausedSystemsNeitherAgeNorEmit)
{
    manager.Init(8, 240);
    ParticleSystem* pSystem = Create(&first, 1);
    gParticleSystemOptions.bPaused = 1;
    manager.Update();
    EXPECT_EQ(pSystem->time, 0.0f);
    EXPECT_TRUE(updated.empty());
    EXPECT_EQ(pSystem->CreateParticle(), nullptr);
    gParticleSystemOptions.bPaused = 0;
    manager.Update();
    // The clock starts at 0, so a single unpaused update leaves exactly one frame time on it, with
    // nothing caught up from the pause.
    EXPECT_EQ(pSystem->time, DisplaySettings.frameTime);
    EXPECT_NE(pSystem->CreateParticle(), nullptr);
}

TEST_F(ParticleManagerTest, ASystemDestroyedInItsOwnUpdateLeavesTheOthersToUpdate)
{
    manager.Init(8, 240);
    // The group's order is newest first: the fading one is the first or the middle one in turn.
    for (int32 fading = 0; fading < 3; fading++)
    {
        // With newest first, index 0 is last in the group, 1 is in the middle and 2 is at the
        // head, so the three rounds cover each place a system can be unlinked from.
        ParticleSystem* pSystems[3];
        for (ParticleSystem*& pSystem : pSystems)
            pSystem = Create(&first, 1);
        pSystems[fading]->bFading = 1;
        // Shorter than one frame, so the first update ends the fade and the system destroys itself
        // while the manager is walking the group.
        pSystems[fading]->fadeTimeLeft = 0.001f;
        updated.clear();
        manager.Update();
        EXPECT_EQ(manager.particleSystems.GetNmbrOfUsed(), 2) << fading;
        // The faded system goes before its type's callback is reached, so just the two survivors
        // are recorded.
        EXPECT_EQ(updated.size(), 2u) << fading;
        for (int32 i = 0; i < 3; i++)
        {
            if (i == fading)
                continue;
            // Exactly one frame shows that the walk neither skipped a survivor nor visited it
            // twice.
            EXPECT_EQ(pSystems[i]->time, DisplaySettings.frameTime) << fading << " " << i;
            pSystems[i]->Destroy();
        }
        EXPECT_EQ(manager.chunks.GetNmbrOfUsed(), 0) << fading;
    }
}

TEST_F(ParticleManagerTest, TheGlobalManagerServesSystemsMadeWithoutOne)
{
    // A null manager makes Create fall back on the global one, which has to be initialised first.
    // TearDown does not cover it, so it is released by hand below.
    gParticleSystemManager.Init(2, 48);
    ParticleSystem* pSystem = ParticleSystem::Create(&first, &position, BOX, 1.0f, 1, NULL);
    ASSERT_NE(pSystem, nullptr);
    EXPECT_EQ(pSystem->pManager, &gParticleSystemManager);
    EXPECT_EQ(gParticleSystemManager.particleSystems.GetNmbrOfUsed(), 1);
    pSystem->Destroy();
    EXPECT_EQ(gParticleSystemManager.particleSystems.GetNmbrOfUsed(), 0);
    gParticleSystemManager.Deinit();
}

TEST_F(ParticleManagerTest, StatisticsOfTheDrawnSystemsAreShownInTheDebugFont)
{
    manager.Init(8, 240);
    Font_Init();
    Debug_SetFont(Font::Create("DebugFont1", NULL, 1.0f, 1.8f, 0.0f));
    ASSERT_NE(gpDebugFont, nullptr);
    Font_TestRecordTexts(true);
    // 25 particles fill one chunk and start a second, and the other system's 5 take a third.
    ParticleSystem* pBig = Create(&first, 25);
    Create(&second, 5);
    manager.bDrawDebugInfo = 1;
    Font_TestClearTexts();
    manager.Draw();
    // The second type is drawn first: the running averages take 5, then 25.
    const char* expected[] = {
        "numChunks: 3",
        "numSystems: 2",
        "CPU -- numParticles: 0, numVirtualParticles: 0, numChunks: 0",
        "VU -- numParticles: 30, numVirtualParticles: 30, numChunks: 3",
        "VU -- numCodeBytes: 0",
        "numRejectedSystems: 0",
        "paused: 0",
        "minParticles: 5, maxParticles: 25, avgParticles: 13.75",
        "minChunks: 1, maxChunks: 2, avgChunks: 1.25",
    };
    ASSERT_EQ(Font_TestGetTextCount(), 9);
    for (int32 i = 0; i < 9; i++)
    {
        const FontTestText* pText = Font_TestGetText(i);
        EXPECT_STREQ(pText->text, expected[i]) << i;
        EXPECT_EQ(pText->x, 50.0f) << i;
        EXPECT_EQ(pText->y, 100.0f + 20.0f * (float)i) << i;
        EXPECT_EQ(pText->justify, 0) << i;
        EXPECT_EQ(pText->colour, 0x80FFFFFFu) << i;
    }
    // A drawing out of sight counts as rejected; the minimums of a frame without drawings stay at their start.
    position = {0.0f, 0.0f, -50.0f, 0.0f};
    Font_TestClearTexts();
    manager.Draw();
    EXPECT_STREQ(Font_TestGetText(5)->text, "numRejectedSystems: 2");
    EXPECT_STREQ(Font_TestGetText(7)->text, "minParticles: -1, maxParticles: 0, avgParticles: 0");
    EXPECT_EQ(pBig->nmbrOfChunks, 2);
    gpDebugFont->Destroy();
}

TEST_F(ParticleManagerTest, TheFirstInitAddsTheDebugMenu)
{
    // The menu is added once per process, and an earlier test's Init may have done it already;
    // forgetting it lets the next Init add it again.
    ParticleSystemManager_ForgetDebugMenu();
    manager.Init(1, 1);
    const struct
    {
        const char* description;
        void* pData;
    } toggles[] = {
        {"Paused", &gParticleSystemOptions.bPaused},
        {"Draw Particle Systems", &gParticleSystemOptions.bDrawParticleSystems},
        {"Draw Debug Info", &manager.bDrawDebugInfo},
        {"Draw Bounding Boxes", &gParticleSystemOptions.bDrawBoundingBoxes},
        {"Draw Positions", &gParticleSystemOptions.bDrawPositions},
    };
    DebugMenu* pMenu = DebugOptions_FindMenu(DebugOptions_GetRootMenu(), "Particle System");
    ASSERT_NE(pMenu, nullptr);
    for (const auto& t : toggles)
    {
        DebugOption* pOption = DebugOptions_Find(pMenu, t.description);
        ASSERT_NE(pOption, nullptr) << t.description;
        EXPECT_EQ(pOption->type, DEBUGOPTION_TOGGLE) << t.description;
        EXPECT_EQ(pOption->pData, t.pData) << t.description;
    }
    EXPECT_EQ(gParticleSystemOptions.bDrawParticleSystems, 1);
    // A later Init adds nothing: the options still edit the first manager's flag.
    manager.Deinit();
    // This manager has a flag of its own, yet the menu keeps pointing into the first one, which
    // therefore has to outlive the menu's use.
    ParticleSystemManager other;
    other.Init(1, 1);
    EXPECT_EQ(DebugOptions_Find(pMenu, "Draw Debug Info")->pData, &manager.bDrawDebugInfo);
    other.Deinit();
}

TEST_F(ParticleManagerTest, MisuseIsFatal)
{
    // Lambdas without captures can still reach static variables, so the fixture's members are
    // passed to the cases through these pointers.
    static ParticleSystemManager* pManager = &manager;
    static StandardParticleType* pType = &first;
    static Vector* pPosition = &position;
    // The code after the cases relies on their leaving no trace here: it calls Init again and uses
    // the type whose name one case clears. Messages call a system by type name, underscore and
    // number.
    const FatalCheckCase cases[] = {
        {"deinit before init", [] { pManager->Deinit(); }, "not initialised"},
        {"a system of another manager",
         []
         {
             pManager->Init(2, 24);
             ParticleSystemManager other;
             other.Init(2, 24);
             // The system comes from the other manager's pool, so this manager's pool cannot find
             // it.
             pManager->ReleaseParticleSystem(other.CreateParticleSystem(pType));
         },
         "item not found"},
        {"no position",
         []
         {
             pManager->Init(2, 24);
             ParticleSystem::Create(pType, NULL, BOX, 1.0f, 1, pManager);
         },
         "ParticleSystem::Init \\(first_[0-9]+\\): Invalid position passed in"},
        {"no drawing",
         []
         {
             pManager->Init(2, 24);
             ParticleSystem::Create(pType, pPosition, BOX, 1.0f, 0, pManager);
         },
         "ParticleSystem::Init \\(first_[0-9]+\\): numDyn = 0, it should be greater than 0"},
        {"no box for a type that needs one",
         []
         {
             pManager->Init(2, 24);
             ParticleSystem::Create(pType, pPosition, NULL, 1.0f, 1, pManager);
         },
         "ParticleSystem::Init: The bounding box not is set and the ingore flag is off!"},
        {"a type without a name",
         []
         {
             pManager->Init(2, 24);
             pType->pName = NULL;
             ParticleSystem::Create(pType, pPosition, BOX, 1.0f, 1, pManager);
         },
         "ParticleSystem::Init: pType->pName is NULL"},
    };
    ExpectFatalChecks(cases);
    // A type that ignores boxes needs none, and a box is scaled with the system.
    manager.Init(2, 24);
    first.flags |= PARTICLE_TYPE_NO_BOUNDING_BOX;
    ParticleSystem* pSystem = ParticleSystem::Create(&first, &position, NULL, 1.0f, 1, &manager);
    ASSERT_NE(pSystem, nullptr);
    pSystem->Destroy();
    pSystem = ParticleSystem::Create(&first, &position, BOX, 3.0f, 1, &manager);
    // Both entries are multiplied by the scale: -1 * 3 = -3 for the minimum and 2 * 3 = 6 for the
    // size, while w stays 0.
    EXPECT_EQ(pSystem->boxMinimum.x, -3.0f);
    EXPECT_EQ(pSystem->boxSize.z, 6.0f);
    EXPECT_EQ(pSystem->boxMinimum.w, 0.0f);
    pSystem->Destroy();
}
