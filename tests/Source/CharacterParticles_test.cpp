/*
 * Tests the ice marks, the ice spray and four particle effects by running them in a shell test
 * environment and comparing their state, their logged draws and the game's random seeds with
 * values worked out here. The random effects become predictable through SeedTrace, which copies
 * both seeds just before a call and repeats the same draws in the same order. Effects make
 * particles in their own Burst or Update, while gParticleSystemManager.Update moves them, so the
 * tests call the two apart and pin the draws of each. Most float checks are exact, so the expected
 * expressions must keep their order of operations and their single precision.
 */
#include "CharacterParticles.h"

#include "Material.h"
#include "MdlShapes.h"
#include "MdlWriter.h"
#include "Model.h"
#include "ParticleSystem.h"
#include "ParticleSystemManager.h"
#include "ShellTestEnv.h"
#include "Skater.h"
#include "StdMath.h"
#include "View.h"

#include <D3D8Test.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Gives each test a freshly initialised trail. Init runs after the shell is up and Release runs
// before it goes down, since the trail uses a material and a device that belong to the shell's
// lifetime.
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
        // Because every segment adds two points, a point's x equals its running number and its z
        // is that number halved, which lets a test identify any vertex. The heights 0.5 and 0 and
        // the w of 7 are deliberately unlike the expected output, so a trail that merely copied
        // them would fail.
        for (int32 n = from; n < to; n++)
        {
            const Vector a = {2.0f * n, 0.5f, (float)n, 7.0f}, b = {2.0f * n + 1.0f, 0.0f, (float)n, 7.0f};
            trail.AddSegment(&a, &b, bLifted);
        }
    }
    size_t Draw()
    {
        // The logs are cleared first, so the returned size counts the draws of this call alone.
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
    // One segment is only two points, too few for a triangle, so no draw is issued. The second
    // segment makes four points, and a strip of n points holds n - 2 triangles.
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
        // The ring has room for 200 points and head is the next slot to write, that is, points
        // added modulo 200. With 101 segments 202 points go in, so head is 2 and the two oldest
        // are overwritten; with 157 it is 314 - 200 = 114.
        int32 count, head;
    } cases[] = {{3, 6, 6}, {100, 200, 0}, {101, 200, 2}, {157, 200, 114}};
    for (const auto& c : cases)
    {
        trail.Reset();
        AddSegments(0, c.segments);
        EXPECT_EQ(trail.count, c.count);
        EXPECT_EQ(trail.head, c.head);
        // The vertices are checked after a draw, where they must run from oldest to newest
        // whatever the head is. After 101 segments vertex 0 is point 202 - 200 = 2, at x = 2 and z
        // = 1.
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
            // Alpha depends on the place in the strip divided by the full 200, not by the current
            // count. With six points the newest reaches only 5 * 0.005 * 0.9 = 0.0225, and in a
            // full ring vertex 199 reaches 0.8955.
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
        // Segments 3 and 4 supply points 6 to 9. They still take up places in the fade, so vertex
        // 10, the first one after them, has alpha 10 * 0.0045 = 0.045 instead of starting again
        // from zero. The lifted state shows in position.w as 1.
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
        // The pool is shared by the whole module, so it is given back after each test. One test
        // has already called Deinit itself by then, which means a repeated call must do nothing.
        IceSpray_Deinit();
        ShellTest::TearDown();
    }
    static IceSprayRecord* Only()
    {
        PtrListDL<IceSprayRecord>* pPool = IceSpray_GetPool();
        // An EXPECT is used because the ASSERT macros return without a value and so cannot stand
        // in a function that returns a pointer.
        EXPECT_EQ(pPool->GetNmbrOfUsed(), 1);
        return *pPool->GetFirst();
    }
};
} // namespace

TEST_F(IceSprayTest, NothingHappensOutsideInitAndDeinit)
{
    const Vector p = {0, 1, 0, 0}, v = {0, 0, 0, 0};
    // All three calls come before Init and must leave the module without a pool; the draw is even
    // made outside a scene.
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
    // A model of the record, advanced by the same arithmetic as the spray. The last two values are
    // the age and the active flag.
    IceSprayRecord expected = {start, velocity, 0, 1};
    const float dt = SHELLTEST_DT;
    bool bBounced = false;
    for (int32 update = 1; update <= 81; update++)
    {
        IceSpray_Update(dt);
        // Velocity changes before position, so each move already uses the new fall speed. Swapping
        // the two steps would shift every expected height and break the exact comparisons.
        expected.velocity.y = expected.velocity.y - dt * 0.15f;
        expected.position.x += dt * expected.velocity.x;
        expected.position.y += dt * expected.velocity.y;
        expected.position.z += dt * expected.velocity.z;
        // A particle that passes the ice is put back at height 0 and keeps 0.3 of its speed,
        // upwards: one falling at 0.5 leaves at 0.15. The horizontal speed is not touched. The
        // start height of 0.01 with a downward velocity is there to make this happen during the
        // test.
        if (expected.position.y < 0.0f)
        {
            float before = expected.velocity.y;
            expected.position.y = 0.0f;
            expected.velocity.y = expected.velocity.y * -0.3f;
            EXPECT_GT(expected.velocity.y, 0.0f);
            EXPECT_EQ(expected.velocity.y, before * -0.3f);
            bBounced = true;
        }
        // Age equals the number of updates up to 80, and the 81st removes the record. The loop
        // must leave before Only(), which expects one record in use.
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
    // The first 41 particles (i = 0 to 40) are spawned and aged by 40 updates before the rest are
    // added. That leaves two age groups, 41 at age 40 and 79 at age 0, and the last ten spawns
    // find the pool full.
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
    // The old group has now had 40 + 41 = 81 updates and is gone, while the other 79 records stand
    // at age 41. A walk that skipped an entry when its neighbour was removed would leave wrong
    // ages or a wrong count here.
    EXPECT_EQ(IceSpray_GetPool()->GetNmbrOfUsed(), ICESPRAY_MAX_RECORDS - 41);
    for (IceSprayRecord** pp = IceSpray_GetPool()->GetFirst(); *pp; pp++)
        EXPECT_EQ((*pp)->age, 41);
    // Forty more updates bring the second group to 81 as well.
    for (int32 n = 0; n < 40; n++)
        IceSpray_Update(SHELLTEST_DT);
    EXPECT_EQ(IceSpray_GetPool()->GetNmbrOfUsed(), 0);
}

// ---------------------------------------------------------------------------------------------------------------
// The particle effects

namespace
{
#define PI_F 3.1415927f

// The draws an effect should take, made on copies of the game's two seeds; after the effect ran, both seeds must
// stand where the copies do (so the number of draws from each is pinned) and each drawn value must be where the
// effect put it (so their order is).
struct SeedTrace
{
    // The copies are taken when the object is built, so build it directly before the call under
    // test and after any assignment to a seed. G, T, GI and TI advance only these copies and leave
    // the game's seeds alone.
    uint32 general = gGeneralSeed;
    uint32 trick = gTrickSeed;

    float G(float min, float max) { return Randomf(&general, min, max); }
    float T(float min, float max) { return Randomf(&trick, min, max); }
    int32 GI(int32 min, int32 max) { return Random(&general, min, max); }
    int32 TI(int32 min, int32 max) { return Random(&trick, min, max); }
    void ExpectReached(const char* what) const
    {
        // Both seeds are compared, so a draw taken from the wrong one shows up even if the total
        // number is right. A trace with no draws at all proves that the call drew nothing.
        EXPECT_EQ(gGeneralSeed, general) << what << ": draws from the general seed";
        EXPECT_EQ(gTrickSeed, trick) << what << ": draws from the trick seed";
    }
};

// Live particles in the order they were made (the system's one chunk fills from its last slot down).
std::vector<Particle*> Made(ParticleSystem* pSystem)
{
    // The pointers lead to the live slots and are not copies. A test that needs the values from
    // before an update must copy the particle first.
    std::vector<Particle*> particles;
    for (ParticleChunk* pChunk = pSystem->pChunks; pChunk; pChunk = pChunk->pNext)
        for (int32 i = PARTICLES_PER_CHUNK - 1; i >= pChunk->firstLive; i--)
            particles.push_back(&pChunk->particles[i]);
    return particles;
}

// Larger flakes fall faster.
float SizeClass(float scale)
{
    // A step function up to 0.8 and the scale itself above it: 0.1 counts as 0.2, 0.35 as 0.3 and
    // 0.9 as 0.9. The result multiplies the fall acceleration.
    return scale <= 0.2f ? 0.2f : scale <= 0.4f ? 0.3f : scale <= 0.6f ? 0.5f : scale <= 0.8f ? 0.7f : scale;
}

float Sine(float angle)
{
    return FastSin(angle);
}
float Cosine(float angle)
{
    // The cosine is the same FastSin a quarter turn further on. A library cosine might differ in
    // the last bits and fail the exact comparisons.
    return FastSin(angle + 1.5707964f);
}

class EffectTest : public ShellTest
{
  protected:
    static float Dt() { return DisplaySettings.frameTime; }
};
} // namespace

TEST_F(EffectTest, GlitterBurstsTenParticlesOfFiveGeneralDrawsEachAndEachUpdateTakesOneAParticle)
{
    GlitterTrail trail = {};
    GlitterTrail::InitSystemNameEntry();
    trail.position = {0.5f, -0.25f, 5.0f, 0.0f};
    trail.Create();
    ASSERT_NE(trail.emitter, nullptr);
    SeedTrace none;
    trail.Burst(); // not woken yet: no particle, and no draws for it
    EXPECT_EQ(trail.emitter->nmbrOfParticles, 0);
    none.ExpectReached("a burst that makes nothing");

    WakeParticles();
    // The seed must be set before the trace is built, or the trace would copy the old value.
    gGeneralSeed = 777u; // any start
    SeedTrace expected;
    trail.Burst();
    std::vector<Particle*> made = Made(trail.emitter);
    ASSERT_EQ(made.size(), (size_t)GLITTER_BURST);
    for (Particle* p : made)
    {
        EXPECT_EQ(p->x, 0.5f);
        EXPECT_EQ(p->y, -0.25f);
        EXPECT_EQ(p->z, 5.0f);
        // Each check uses up one draw, so the order of these lines is part of the test: both
        // velocities, then scale, angle and spin. Moving one would give every later check the
        // wrong number.
        EXPECT_EQ(p->vx, expected.G(-0.3f, 0.3f));
        EXPECT_EQ(p->vy, expected.G(-0.3f, 0.3f));
        EXPECT_EQ(p->scale, expected.G(0.4f, 1.0f)); // of the envelope's 1.0
        EXPECT_EQ(p->angle, expected.G(-PI_F, PI_F));
        EXPECT_EQ(p->rotationSpeed, expected.G(-2.0f * PI_F / 3.0f, 2.0f * PI_F / 3.0f));
    }
    expected.ExpectReached("one burst");

    // The update walks the chunk from its first live slot: a scale draw each, after the move.
    std::vector<Particle> before;
    // This runs from the newest particle to the oldest, the reverse of Made, because the update
    // hands out its scale draws in slot order. Whole particles are copied, as the update
    // overwrites them in place.
    for (int32 i = trail.emitter->pChunks->firstLive; i < PARTICLES_PER_CHUNK; i++)
        before.push_back(trail.emitter->pChunks->particles[i]);
    SeedTrace update;
    gParticleSystemManager.Update();
    const float dt = Dt();
    for (size_t n = 0; n < before.size(); n++)
    {
        const Particle& b = before[n];
        const Particle& p = trail.emitter->pChunks->particles[trail.emitter->pChunks->firstLive + n];
        EXPECT_EQ(p.x, b.x + dt * b.vx);
        EXPECT_EQ(p.vx, b.vx * 0.9f);
        // The fall uses the scale from before this update, and the position above uses the
        // velocity from before the drag. The new scale is a factor on the old one, so the flicker
        // of successive updates multiplies up.
        EXPECT_EQ(p.vy, b.vy * 0.9f + SizeClass(b.scale) * dt * -0.6f);
        EXPECT_EQ(p.angle, b.angle + dt * b.rotationSpeed);
        EXPECT_EQ(p.scale, b.scale * update.G(0.84f, 1.12f));
        EXPECT_EQ(p.sine, Sine(p.angle));
        EXPECT_EQ(p.cosine, Cosine(p.angle));
    }
    update.ExpectReached("a glitter update");
    trail.Reset();
    EXPECT_EQ(trail.emitter->nmbrOfParticles, 0);
    EXPECT_TRUE(trail.active);
    trail.Release();
    EXPECT_EQ(trail.emitter, nullptr);
}

TEST_F(EffectTest, TheEditBoxGlitterDrawsOverEverythingAndTheMainMenusKeepsItsDepth)
{
    const struct
    {
        void (*setUp)();
        const char* material;
        uint32 added;
    } forms[] = {
        {GlitterTrail::InitSystemNameEntry, GLITTER_MATERIAL_NAMEENTRY,
         MATERIAL_FLAG_NO_Z_READ | MATERIAL_FLAG_NO_Z_WRITE},
        {GlitterTrail::InitSystemMainMenu, GLITTER_MATERIAL_MAINMENU, 0},
    };
    for (const auto& form : forms)
    {
        // The test takes its own reference before the effect is set up. That shows the flags
        // before setUp can add any, and it keeps the material alive after trail.Release so that
        // its count can still be read.
        Material* pLoaded = Material::Create(form.material); // as the file gives it
        const uint32 fileFlags = pLoaded->flags;
        form.setUp();
        GlitterTrail trail = {};
        trail.Create();
        ASSERT_NE(trail.emitter, nullptr);
        EXPECT_EQ(trail.emitter->pType->pMaterial, pLoaded) << form.material;
        // The name entry form must add the two depth flags to what the file gives, and the main
        // menu form must add none.
        EXPECT_EQ(pLoaded->flags, fileFlags | form.added) << form.material;
        EXPECT_STREQ(trail.emitter->pType->pName, "Glitter Trail Particles");
        trail.Release();
        EXPECT_EQ(pLoaded->referenceCount, 1) << form.material; // the effect gave its reference back
        pLoaded->Destroy();
    }
}

TEST_F(EffectTest, TheCursorTrailEmitsOnlyWhileTheVisibleCursorMovesAndItsFlakesDrawOneOrTwoEachUpdate)
{
    MouseTrail* pTrail = &GameInterface::Get()->mouseTrail;
    ASSERT_NE(pTrail->emitter, nullptr);
    MoveMouse(100, 100);
    SeedTrace trace;
    pTrail->Update();
    // The trail point lies 20 pixels right of and below the mouse position. It is then projected
    // into the world at depth 5.
    EXPECT_EQ(pTrail->cursorPoint.x, 120.0f);
    EXPECT_EQ(pTrail->cursorPoint.y, 120.0f);
    Vector world;
    GameInterface::GetView()->ScreenToWorld(120.0f, 120.0f, 5.0f, &world);
    EXPECT_EQ(pTrail->worldPoint.x, world.x);
    EXPECT_EQ(pTrail->worldPoint.z, world.z);
    ASSERT_TRUE(pTrail->moved);
    std::vector<Particle*> made = Made(pTrail->emitter);
    ASSERT_EQ(made.size(), 1u);
    // The sideways speed is proportional to the cursor's movement in pixels: a step of 10 gives
    // between 0.01 and 0.03. The step must not be zero, or the check of vx would say nothing about
    // the factor.
    const float dx = 120.0f - pTrail->previousCursorPoint.x;
    ASSERT_NE(dx, 0.0f);
    EXPECT_EQ(made[0]->x, world.x + trace.G(-0.04f, 0.04f));
    EXPECT_EQ(made[0]->y, world.y + trace.G(-0.04f, 0.04f));
    EXPECT_EQ(made[0]->scale, trace.G(0.1f, 1.0f));
    EXPECT_EQ(made[0]->vx, trace.G(0.001f, 0.003f) * dx);
    EXPECT_EQ(made[0]->angle, trace.G(-PI_F, PI_F));
    trace.ExpectReached("an emission");

    // Standing still, or moving while the cursor is hidden, emits nothing and draws nothing.
    SeedTrace still;
    pTrail->Update();
    EXPECT_FALSE(pTrail->moved);
    GameInterface::SetCursorVisible(false);
    MoveMouse(200, 150);
    pTrail->Update();
    EXPECT_FALSE(pTrail->moved);
    still.ExpectReached("no emission");
    EXPECT_EQ(pTrail->emitter->nmbrOfParticles, 1);

    // Each flake takes a wobble draw; while the cursor shows, a spin draw after it. At x = 320 the flakes are
    // pulled nowhere and their sideways speed decays by the drag.
    const struct
    {
        bool bCursor;
        int mouseX;
    } updates[] = {{false, 200}, {true, 320}, {true, 480}, {true, 100}};
    const float dt = Dt();
    for (const auto& u : updates)
    {
        GameInterface::SetCursorVisible(u.bCursor);
        MoveMouse(u.mouseX, 150);
        const Particle b = *made[0];
        SeedTrace flake;
        // Only the particle system is updated here and not the trail, so moving the mouse creates
        // no new flakes and made[0] remains the one flake that takes draws.
        gParticleSystemManager.Update();
        const Particle& p = *made[0];
        const float r = flake.G(-0.4f, 0.4f);
        float vx = b.vx * 0.97f;
        // The flake moves twice in one update, once with its old speed and once with the speed
        // after drag: a speed of 1 covers 1.97 * dt. The wobble is added afterwards and first
        // affects the position in the next update.
        const float x = b.x + dt * b.vx + dt * vx;
        vx += r * dt;
        float angle = b.angle;
        // The mouse's distance from x = 320, scaled: 480 gives 0.2, 100 gives -0.275 and 320 gives
        // exactly 0.
        const float nx = ((float)u.mouseX - 320.0f) * 0.00125f;
        if (u.bCursor)
        {
            // Away from the centre the speed is drawn towards nx in steps of 0.01 * nx. With nx =
            // 0.2 a flake at 0.1 gains 0.002 and one at 0.3 loses 0.002. The signs are tested
            // apart because "not there yet" means below nx on the right and above it on the left.
            if (nx == 0.0f)
                vx *= 0.3f;
            else if ((nx < 0.0f && vx > nx) || (nx > 0.0f && vx < nx))
                vx += 0.01f * nx;
            else
                vx -= 0.01f * nx;
            // The spin takes its direction and strength from nx. At the centre it is zero but the
            // draw is still taken; under a hidden cursor there is no draw and the angle stays as
            // it was.
            const float spin = flake.G(PI_F / 2.0f, 2.0f * PI_F) * nx;
            EXPECT_EQ(p.rotationSpeed, spin);
            angle += spin * dt;
        }
        flake.ExpectReached(u.bCursor ? "a flake under a visible cursor" : "a flake under a hidden cursor");
        EXPECT_EQ(p.x, x) << u.mouseX;
        EXPECT_EQ(p.vx, vx) << u.mouseX;
        EXPECT_EQ(p.angle, angle) << u.mouseX;
        EXPECT_EQ(p.vy, b.vy * 0.3f + SizeClass(b.scale) * dt * -9.8f);
        EXPECT_EQ(p.sine, Sine(p.angle));
    }
}

namespace
{
// A skater of one quad with the two blade points fixed to its root, and the skater record the effects read.
class TrickTest : public EffectTest
{
  protected:
    Skater skater = {};
    Model* pModel = NULL;

    void SetUp() override
    {
        EffectTest::SetUp();
        // Without a window nothing is built. pModel then stays NULL, which is why TearDown checks
        // it before destroying the model.
        if (!hWnd)
            return;
        MdlWriterModel model;
        MdlWriterSubObject body;
        body.name = "body";
        body.strips.push_back({"BlankWhite", {MdlShape_Quad({0, 1, 0}, {0.3f, 0, 0}, {0, 1, 0}, {0, 0, -1})}});
        model.subObjects.push_back(body);
        MdlWriterRefPoint left, right;
        // The tests attach with lower-case names, so finding these points depends on a lookup that
        // ignores case.
        left.name = "R_Blade_BL";
        left.position[0] = 0.1f;
        right.name = "R_Blade_BR "; // the model's name carries the blank
        right.position[0] = -0.1f;
        model.refPoints = {left, right};
        AddFile("cptest_skater.mdl", MdlWriter_Write(model));
        pModel = Model::Create("cptest_skater", NULL);
        ASSERT_NE(pModel, nullptr);
        skater.pModel = pModel;
        Place(0.0f, 0.0f, 10.0f); // in front of the shell view's camera
    }
    void TearDown() override
    {
        if (pModel)
            pModel->Destroy();
        EffectTest::TearDown();
    }
    void Place(float x, float y, float z)
    {
        const Vector at = {x, y, z, 1.0f};
        // The blade points are fixed at 0.1 either side of this position, so the left blade ends
        // up at x + 0.1.
        pModel->SetPosition(&at);
    }
};
} // namespace

TEST_F(TrickTest, ASparkleAnUpdateWhileEnabledTakesTwoTrickDrawsAndFollowsTheBlade)
{
    TrickParticles::InitType();
    TrickParticles blade = {};
    blade.Attach(&skater, "r_blade_bl");
    ASSERT_NE(blade.emitter, nullptr);
    EXPECT_EQ(blade.skaterModel, pModel);
    EXPECT_EQ(blade.position.x, 0.1f);
    EXPECT_EQ(blade.position.z, 10.0f);
    EXPECT_EQ(blade.lastPosition.x, 0.1f);
    EXPECT_FALSE(blade.enabled);
    WakeParticles();

    SeedTrace disabled;
    blade.Update();
    EXPECT_EQ(blade.emitter->nmbrOfParticles, 0);
    disabled.ExpectReached("a disabled blade");

    // A move of 0.5 along x gives the sparkle 0.01 along x; a move of 0.0005 (squared below 1e-6) keeps its raw
    // direction, so that sparkle barely moves but drifts up.
    const struct
    {
        float x;
        bool bNormalised;
    } moves[] = {{0.6f, true}, {0.6005f, false}};
    blade.enabled = 1;
    for (const auto& move : moves)
    {
        Place(move.x - 0.1f, 0.0f, 10.0f);
        SeedTrace trace;
        // The two draws can be taken before the update because they come from the trace's copies.
        // The first offsets x and the second z; y is not scattered.
        const float dx = trace.T(-0.2f, 0.2f);
        const float dz = trace.T(-0.2f, 0.2f);
        blade.Update();
        trace.ExpectReached("a sparkle");
        EXPECT_FLOAT_EQ(blade.position.x, move.x);
        EXPECT_EQ(blade.lastPosition.x, blade.position.x);
        Particle* p = Made(blade.emitter).back();
        EXPECT_EQ(p->x, blade.position.x + dx);
        EXPECT_EQ(p->y, 0.0f);
        EXPECT_EQ(p->z, blade.position.z + dz);
        // After an update lastPosition already equals the new position, so the step must be
        // measured from previousPosition. For the second move that is about 0.0005, giving a speed
        // near 0.000005.
        const float moved = blade.lastPosition.x - blade.previousPosition.x;
        EXPECT_EQ(p->vx, move.bNormalised ? 0.01f : moved * 0.01f) << move.x;
        EXPECT_EQ(p->vy, 0.0f);
        EXPECT_EQ(p->vz, 0.0f);
        EXPECT_EQ(p->sine, 0.0f);
        EXPECT_EQ(p->cosine, 1.0f);
    }
    // The update takes no draws: the sparkles drift up once an update, move by their velocity and follow their
    // envelope (rising from alpha 0 and scale 0.2 to full at a fifth of their 1.6 s).
    std::vector<Particle*> made = Made(blade.emitter);
    const Particle first = *made[0];
    SeedTrace update;
    gParticleSystemManager.Update();
    update.ExpectReached("a sparkle update");
    const float age = blade.emitter->time - first.birth;
    // The rise and the velocity apply per update and are not multiplied by the frame time, unlike
    // in the glitter.
    EXPECT_EQ(made[0]->y, first.y + 0.03f + first.vy);
    EXPECT_EQ(made[0]->x, first.x + first.vx);
    // A fifth of 1.6 s is 0.32 s. Halfway there, at 0.16 s, alpha is 0.5 and scale 0.6. The two
    // formulas hold only during this rise.
    EXPECT_FLOAT_EQ(made[0]->alpha, age / 0.32f);
    EXPECT_FLOAT_EQ(made[0]->scale, 0.2f + 0.8f * age / 0.32f);

    // Reset: no sparkles, disabled, the point read afresh.
    Place(1.9f, 0.0f, 10.0f);
    blade.Reset();
    EXPECT_EQ(blade.emitter->nmbrOfParticles, 0);
    EXPECT_FALSE(blade.enabled);
    // The blade was moved to 1.9 + 0.1 = 2.0 just before. With lastPosition set to the same point,
    // the jump does not count as movement for the next sparkle.
    EXPECT_FLOAT_EQ(blade.position.x, 2.0f);
    EXPECT_EQ(blade.lastPosition.x, blade.position.x);
    blade.Release();
}

TEST_F(TrickTest, BothBladesShareTheMaterialWhichTheFirstReleaseGivesBack)
{
    TrickParticles::InitType();
    TrickParticles blades[2] = {};
    blades[0].Attach(&skater, "r_blade_bl");
    blades[1].Attach(&skater, "r_blade_br ");
    EXPECT_EQ(blades[1].position.x, -0.1f);
    ASSERT_NE(Material::Find(TRICKPARTICLES_MATERIAL), nullptr);
    // The count is 1 with two blades attached, so the reference belongs to the shared type and not
    // to each blade.
    EXPECT_EQ(Material::Find(TRICKPARTICLES_MATERIAL)->referenceCount, 1);
    blades[0].Release();
    EXPECT_EQ(blades[0].emitter, nullptr);
    EXPECT_EQ(Material::Find(TRICKPARTICLES_MATERIAL), nullptr);
    blades[1].Release(); // the module holds none any more: released once only
    EXPECT_EQ(blades[1].emitter, nullptr);
    blades[1].Update(); // nothing without an emitter
    blades[1].Reset();
}

using TrickDeathTest = TrickTest;

TEST_F(TrickDeathTest, AttachingWithoutASkaterOrToAPointTheModelLacksIsFatal)
{
    TrickParticles::InitType();
    TrickParticles blade = {};
    // EXPECT_EXIT runs the statement in a child process, so neither attempt changes blade in this
    // process. Both failures must end with exit code 1 and the given message.
    EXPECT_EXIT(blade.Attach(NULL, "r_blade_bl"), ::testing::ExitedWithCode(1), "Need a valid skater pointer");
    EXPECT_EXIT(blade.Attach(&skater, "r_blade_fl"), ::testing::ExitedWithCode(1),
                "Reference point r_blade_fl not found in model cptest_skater");
    blade.Release(); // the type's material
}

namespace
{
// The throw is seen from (0, 2, -10) looking at the skater at the origin.
class RoseTest : public EffectTest
{
  protected:
    std::unique_ptr<View> pCamera; // made once the view module is up
    Vector target = {0.0f, 0.0f, 0.0f, 1.0f};
    RoseParticles roses = {};

    void SetUp() override
    {
        EffectTest::SetUp();
        if (!hWnd)
            return;
        const Vector eye = {0.0f, 2.0f, -10.0f, 0.0f};
        pCamera.reset(new View());
        pCamera->SetLookAt(&eye, &target);
        RoseParticles::InitType();
        roses.Create(pCamera.get(), &target);
        ASSERT_NE(roses.emitter, nullptr);
    }
    void TearDown() override
    {
        roses.Release();
        EffectTest::TearDown();
    }
};
} // namespace

TEST_F(RoseTest, EachUpdateDrawsItsPeriodAndEachThrowTwoOrThreeRosesOfElevenDrawsEach)
{
    EXPECT_EQ(roses.emitter->floorHeight, 0.8f * 0.2f);
    const Matrix& camera = pCamera->camera;
    // The camera matrix holds its position in row 3 and its sideways axis in row 0. The side
    // vector is normalised so that the offset of 4 below is a true distance.
    const Vector eye = {camera.m[3][0], camera.m[3][1], camera.m[3][2], 0.0f};
    Vector side = {camera.m[0][0], camera.m[0][1], camera.m[0][2], 0.0f};
    side.Normalise(&side);
    int32 throws = 0;
    for (int32 update = 0; update < 3000 && throws < 4; update++)
    {
        SeedTrace trace;
        const int32 before = roses.emitter->nmbrOfParticles;
        // The period is drawn anew at every update, whether or not a throw follows. Throws are
        // therefore not evenly spaced: update 50 throws only if the draw is 25.
        const int32 period = trace.GI(25, 30);
        const bool bThrow = (update % period) == 0; // the first update always throws
        roses.Update(1.0f);
        if (!bThrow)
        {
            trace.ExpectReached("an update without a throw");
            EXPECT_EQ(roses.emitter->nmbrOfParticles, before);
            continue;
        }
        throws++;
        // The upper bound is exclusive, so the draw is 1 or 2 and the throw has two or three
        // roses.
        const int32 n = trace.TI(1, 3) + 1;
        ASSERT_EQ(roses.emitter->nmbrOfParticles, before + n);
        std::vector<Particle*> made = Made(roses.emitter);
        for (int32 i = 0; i < n; i++)
        {
            const Particle* p = made[(size_t)(before + i)];
            const float toSide = trace.TI(0, 2) == 1 ? -4.0f : 4.0f;
            const Vector d = {side.x * toSide, side.y * toSide, side.z * toSide, 0.0f};
            // The rose starts 4 units to one side of the eye and is aimed from there at the
            // target. From (4, 2, -10) the aim is (-4, -2, 10) with length about 10.95, so the y
            // direction is about -0.18. At speed 0.1 that is -0.018, and the draw of 0.1 to 0.2
            // turns it into an upward throw.
            const Vector aim = {target.x - eye.x - d.x, target.y - eye.y - d.y, target.z - eye.z - d.z, 0.0f};
            Vector v = aim;
            v.Normalise(&aim);
            EXPECT_EQ(p->x, eye.x + d.x + trace.T(-0.05f, 0.05f));
            EXPECT_EQ(p->y, eye.y + d.y + trace.T(-0.05f, 0.05f));
            EXPECT_EQ(p->z, eye.z + d.z + trace.T(-0.05f, 0.05f));
            EXPECT_EQ(p->vx, v.x * 0.1f + trace.T(-0.01f, 0.01f));
            EXPECT_EQ(p->vy, v.y * 0.1f + trace.T(0.1f, 0.2f));
            EXPECT_EQ(p->vz, v.z * 0.1f + trace.T(-0.01f, 0.01f));
            EXPECT_EQ(p->frameOffset, (float)trace.TI(0, 4));
            // The flip is drawn from the general seed although the draws around it use the trick
            // seed. It mirrors the tilt, so 20 degrees becomes 160.
            const bool bFlip = trace.GI(0, 2) != 0;
            const float angle = trace.T(PI_F / 16.0f, PI_F / 8.0f);
            EXPECT_EQ(p->angle, bFlip ? PI_F - angle : angle);
            EXPECT_EQ(p->sine, Sine(p->angle));
            EXPECT_EQ(p->cosine, Cosine(p->angle));
        }
        trace.ExpectReached("a throw");
        // The roses fly without a draw.
        SeedTrace flight;
        gParticleSystemManager.Update();
        flight.ExpectReached("the roses' update");
    }
    EXPECT_EQ(throws, 4);
}

TEST_F(RoseTest, TheScoreSetsHowManyGatherAndTheyStayOnTheIce)
{
    const struct
    {
        float score;
        // The limits fit 40 times the score with a minimum of 5: a score of 0.5 gives 20, while
        // 0.05 would give only 2 and is raised to 5.
        int32 limit;
    } shows[] = {{0.0f, 5}, {0.05f, 5}, {0.5f, 20}, {1.0f, 40}};
    for (const auto& show : shows)
    {
        roses.Reset();
        int32 most = 0;
        for (int32 update = 0; update < 60 * 60; update++)
        {
            const int32 before = roses.emitter->nmbrOfParticles;
            roses.Update(show.score);
            gParticleSystemManager.Update();
            // The limit is checked before a throw, so a throw may pass it by up to three.
            if (roses.emitter->nmbrOfParticles > before)
            {
                EXPECT_LE(before, show.limit) << show.score;
            }
            most = std::max(most, roses.emitter->nmbrOfParticles);
        }
        // A count equal to the limit still allows a throw, so the peak must lie above it: with a
        // limit of 5 it is 6 to 8.
        EXPECT_GT(most, show.limit) << show.score;
        EXPECT_LE(most, show.limit + 3) << show.score;
        EXPECT_EQ(roses.emitter->nmbrOfParticles, most) << "roses never expire";
        // A minute on, every rose lies on the ice at rest.
        for (Particle* p : Made(roses.emitter))
        {
            EXPECT_LE(p->y, roses.emitter->floorHeight);
            EXPECT_EQ(p->vy, 0.0f);
            // The sideways speed is compared with a small bound and not with zero, while the
            // vertical speed must be exactly zero.
            EXPECT_LT(std::fabs(p->vx), 1e-6f);
        }
    }
}
