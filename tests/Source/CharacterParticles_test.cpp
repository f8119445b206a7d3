#include "CharacterParticles.h"

#include "Material.h"
#include "ShellTestEnv.h"
#include "View.h"

#include <D3D8Test.h>

#include <vector>

namespace
{
class IceMarkTest : public ShellTest
{
  protected:
    SkateTrail trail;

    void SetUp() override
    {
        ShellTest::SetUp();
        trail.Init();
    }
    void TearDown() override
    {
        trail.Release();
        ShellTest::TearDown();
    }
    // Segment n: two points at x = 2n and 2n + 1, z = n.
    void AddSegments(int32 from, int32 to, bool bLifted = false)
    {
        for (int32 n = from; n < to; n++)
        {
            const Vector a = {2.0f * n, 0.5f, (float)n, 7.0f}, b = {2.0f * n + 1.0f, 0.0f, (float)n, 7.0f};
            trail.AddSegment(&a, &b, bLifted);
        }
    }
    size_t Draw()
    {
        D3D8Test_ClearLogs();
        pd3dDevice->BeginScene();
        pDefaultView->Use();
        trail.Draw();
        pd3dDevice->EndScene();
        return D3D8Test_GetDraws().size();
    }
};
} // namespace

TEST_F(IceMarkTest, AStripNeedsThreePoints)
{
    EXPECT_EQ(trail.material, Material::Find(SKATETRAIL_MATERIAL));
    EXPECT_EQ(Draw(), 0u);
    AddSegments(0, 1);
    EXPECT_EQ(trail.count, 2);
    EXPECT_EQ(Draw(), 0u);
    AddSegments(1, 2);
    EXPECT_EQ(Draw(), 1u);
    EXPECT_EQ(D3D8Test_GetDraws().back().primitiveCount, 2u); // four points, two triangles
    trail.Reset();
    EXPECT_EQ(trail.count, 0);
    EXPECT_EQ(trail.head, 0);
    EXPECT_EQ(Draw(), 0u);
}

TEST_F(IceMarkTest, TheRingKeepsTheNewestPointsAndFadesThemIn)
{
    const struct
    {
        int32 segments;
        int32 count, head;
    } cases[] = {{3, 6, 6}, {100, 200, 0}, {101, 200, 2}, {157, 200, 114}};
    for (const auto& c : cases)
    {
        trail.Reset();
        AddSegments(0, c.segments);
        EXPECT_EQ(trail.count, c.count);
        EXPECT_EQ(trail.head, c.head);
        Draw();
        // Vertex i is point (points added - count + i), laid on the ice.
        int32 added = 2 * c.segments;
        for (int32 i = 0; i < c.count; i++)
        {
            int32 point = added - c.count + i;
            const Blitter_TriStrip& vertex = trail.vertices[i];
            EXPECT_EQ(vertex.position.x, (float)point) << i;
            EXPECT_EQ(vertex.position.z, (float)(point / 2)) << i;
            EXPECT_EQ(vertex.position.y, 0.01f);
            EXPECT_EQ(vertex.position.w, 0.0f);
            EXPECT_EQ(vertex.colour.w, (float)i * 0.005f * 0.9f) << i;
            EXPECT_EQ(vertex.colour.x, 1.0f);
        }
        EXPECT_EQ(trail.vertices[0].colour.w, 0.0f); // the oldest is fully transparent
    }
}

TEST_F(IceMarkTest, LiftedStretchesAreInvisible)
{
    AddSegments(0, 3);
    AddSegments(3, 5, true);
    AddSegments(5, 6);
    Draw();
    for (int32 i = 0; i < 12; i++)
    {
        bool bLifted = i >= 6 && i < 10;
        EXPECT_EQ(trail.vertices[i].position.w, bLifted ? 1.0f : 0.0f) << i;
        EXPECT_EQ(trail.vertices[i].colour.w, bLifted ? 0.0f : (float)i * 0.005f * 0.9f) << i;
    }
}

namespace
{
class IceSprayTest : public ShellTest
{
  protected:
    void TearDown() override
    {
        IceSpray_Deinit();
        ShellTest::TearDown();
    }
    static IceSprayRecord* Only()
    {
        PtrListDL<IceSprayRecord>* pPool = IceSpray_GetPool();
        EXPECT_EQ(pPool->GetNmbrOfUsed(), 1);
        return *pPool->GetFirst();
    }
};
} // namespace

TEST_F(IceSprayTest, NothingHappensOutsideInitAndDeinit)
{
    const Vector p = {0, 1, 0, 0}, v = {0, 0, 0, 0};
    IceSpray_Spawn(0, &p, &v);
    IceSpray_Update(SHELLTEST_DT);
    IceSpray_Draw(); // no pool: not even the view is asked for
    EXPECT_EQ(IceSpray_GetPool(), nullptr);
    IceSpray_Init();
    EXPECT_EQ(Material::Find(ICESPRAY_MATERIAL)->referenceCount, 1);
    IceSpray_Spawn(1, &p, &v); // only kind 0 spawns
    EXPECT_EQ(IceSpray_GetPool()->GetNmbrOfUsed(), 0);
    IceSpray_Deinit();
    EXPECT_EQ(IceSpray_GetPool(), nullptr);
    EXPECT_EQ(Material::Find(ICESPRAY_MATERIAL), nullptr);
}

TEST_F(IceSprayTest, ParticlesFallBounceOnTheIceAndRetire)
{
    IceSpray_Init();
    const Vector start = {1.0f, 0.01f, 2.0f, 1.0f}, velocity = {0.5f, -0.3f, 0.25f, 0.0f};
    IceSpray_Spawn(0, &start, &velocity);
    IceSprayRecord expected = {start, velocity, 0, 1};
    const float dt = SHELLTEST_DT;
    bool bBounced = false;
    for (int32 update = 1; update <= 81; update++)
    {
        IceSpray_Update(dt);
        expected.velocity.y = expected.velocity.y - dt * 0.15f;
        expected.position.x += dt * expected.velocity.x;
        expected.position.y += dt * expected.velocity.y;
        expected.position.z += dt * expected.velocity.z;
        if (expected.position.y < 0.0f)
        {
            float before = expected.velocity.y;
            expected.position.y = 0.0f;
            expected.velocity.y = expected.velocity.y * -0.3f;
            EXPECT_GT(expected.velocity.y, 0.0f);
            EXPECT_EQ(expected.velocity.y, before * -0.3f);
            bBounced = true;
        }
        if (update == 81)
            break;
        IceSprayRecord* pRecord = Only();
        EXPECT_EQ(pRecord->position.x, expected.position.x) << update;
        EXPECT_EQ(pRecord->position.y, expected.position.y) << update;
        EXPECT_EQ(pRecord->position.z, expected.position.z) << update;
        EXPECT_EQ(pRecord->velocity.y, expected.velocity.y) << update;
        EXPECT_GE(pRecord->position.y, 0.0f);
        EXPECT_EQ(pRecord->age, update);
        EXPECT_TRUE(pRecord->active);
    }
    EXPECT_TRUE(bBounced);
    // The update after the 80th retires it.
    EXPECT_EQ(IceSpray_GetPool()->GetNmbrOfUsed(), 0);
}

TEST_F(IceSprayTest, TheSprayHoldsAtMost120AndDrawsEachLiveOne)
{
    IceSpray_Init();
    const Vector v = {0, 0.1f, 0, 0};
    for (int32 i = 0; i < ICESPRAY_MAX_RECORDS + 10; i++)
    {
        const Vector p = {(float)i, 1.0f, 0.0f, 1.0f};
        IceSpray_Spawn(0, &p, &v); // beyond the pool's room: ignored, no message
        if (i == 40)
            for (int32 n = 0; n < 40; n++)
                IceSpray_Update(SHELLTEST_DT);
    }
    EXPECT_EQ(IceSpray_GetPool()->GetNmbrOfUsed(), ICESPRAY_MAX_RECORDS);
    D3D8Test_ClearLogs();
    pd3dDevice->BeginScene();
    pDefaultView->Use();
    IceSpray_Draw();
    pd3dDevice->EndScene();
    EXPECT_EQ(D3D8Test_GetDraws().size(), (size_t)ICESPRAY_MAX_RECORDS);
    // The 41 oldest retire 41 updates before the others: every one is walked, none twice.
    for (int32 n = 0; n < 41; n++)
        IceSpray_Update(SHELLTEST_DT);
    EXPECT_EQ(IceSpray_GetPool()->GetNmbrOfUsed(), ICESPRAY_MAX_RECORDS - 41);
    for (IceSprayRecord** pp = IceSpray_GetPool()->GetFirst(); *pp; pp++)
        EXPECT_EQ((*pp)->age, 41);
    for (int32 n = 0; n < 40; n++)
        IceSpray_Update(SHELLTEST_DT);
    EXPECT_EQ(IceSpray_GetPool()->GetNmbrOfUsed(), 0);
}
