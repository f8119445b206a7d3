/*
 * Follows particles from type to vertex buffer. A type supplies lifetime, size, envelope and
 * distances; a system made from it takes chunks of 24 particles from the manager, emits into them,
 * and ages and moves them in Update. Draw then decides whether the system is seen and writes six
 * vertices a particle into the shared buffer, where the tests read them back through the device
 * log. Many tests set fields directly between these steps to fix one input. The last test has its
 * own environment and checks pixels of a rendered picture.
 */
#include "ParticleSystem.h"

#include "DebugInfo.h"
#include "DebugOptions.h"
#include "FatalChecks.h"
#include "Image.h"
#include "Material.h"
#include "ParticleSystemManager.h"
#include "RenderTestEnv.h"
#include "StdMath.h"
#include "System.h"
#include "View.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Minimum corner and size, relative to the system's position: a system at z = 10 spans 9 to 11.
const Vector BOX[2] = {{-1.0f, -1.0f, -1.0f, 0.0f}, {2.0f, 2.0f, 2.0f, 0.0f}};

class ParticleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(env.Start());
        DebugOptions_Init();
        gParticleSystemOptions = {0, 1, 0, 0};
        // Eight chunks, so 192 particles in total, the limit that the exhausted pool reports
        // further down.
        manager.Init(8, 8 * PARTICLES_PER_CHUNK);
        pMaterial = Material::Create("spark");
        // Lifetime 2 seconds, half width 0.5, half height 0.25 and four texture frames; the
        // expected vertices and texture coordinates below are derived from these.
        type.Init("spark", pMaterial, 2.0f, 0.5f, 0.25f, 4);
        // Systems would otherwise start asleep and emit nothing until a draw within the far
        // distance and an update had woken them.
        type.flags = PARTICLE_TYPE_ALWAYS_ACTIVE;
        // The camera at the origin looks along +z; systems stand 10 in front of it.
        const Vector eye = {0, 0, 0, 0}, target = {0, 0, 1, 0};
        pDefaultView->SetLookAt(&eye, &target);
        // A quarter turn of view with the far plane at 20000, well beyond the 7000 used for the
        // distance tests, so it is the type's distances that reject a system there.
        pDefaultView->SetProjection(1.5707964f, 0.5f, 20000.0f);
        pDefaultView->Use();
        // Drops what the start-up itself logged, so tests can count from zero.
        D3D8Test_ClearLogs();
    }
    void TearDown() override
    {
        // Unconditional, because the tests of this fixture leave the manager initialised. The
        // material follows since the type still refers to it.
        manager.Deinit();
        pMaterial->Destroy();
        DebugOptions_Deinit();
    }

    // numDyn is the number of drawings of the same particles, each with its own entry in pDyn.
    ParticleSystem* Create(int32 numDyn = 1)
    {
        return ParticleSystem::Create(&type, &position, BOX, 1.0f, numDyn, &manager);
    }
    // The camera this far behind the system, looking at it.
    void CameraAt(float distance)
    {
        // The offset is along z alone, so the distance to the system is exactly the argument.
        const Vector eye = {position.x, position.y, position.z - distance, 0}, target = position;
        pDefaultView->SetLookAt(&eye, &target);
        pDefaultView->Use();
    }

    RenderTestEnv env;
    ParticleSystemManager manager;
    Material* pMaterial = nullptr;
    StandardParticleType type;
    Vector position = {0.0f, 0.0f, 10.0f, 0.0f};
};

// Finds the vertices of a logged draw in the shared buffer. The start is counted in vertices, not
// bytes. The pointer leads into the live buffer, so read it before later draws start the buffer
// over and write on top.
const DX8Vertex* DrawnVertices(const D3D8TestDraw& draw)
{
    return (const DX8Vertex*)D3D8Test_GetVertexBufferData(pVerticeList) + draw.startVertex;
}
} // namespace

TEST_F(ParticleTest, TypesStartWithTheirDefaults)
{
    // Init chooses the callback by the kind of type: standard and envelope types get their own, a
    // plain type gets none.
    EXPECT_EQ(type.update, &StandardParticleType::Update);
    // One frame's share of the texture's width: 1 / 4 frames.
    EXPECT_EQ(type.textureStep, 0.25f);
    EXPECT_EQ(type.lodNear, 2000.0f);
    EXPECT_EQ(type.lodMid, 5000.0f);
    EXPECT_EQ(type.lodFar, 6000.0f);
    // The squares are kept beside the distances, so a change to lodNear, lodMid or lodFar alone
    // would leave them out of step.
    EXPECT_EQ(type.nearSquared, 2000.0f * 2000.0f);
    EXPECT_EQ(type.midSquared, 5000.0f * 5000.0f);
    EXPECT_EQ(type.invMidSquared, 1.0f / (5000.0f * 5000.0f));
    EXPECT_EQ(type.farSquared, 6000.0f * 6000.0f);
    EXPECT_EQ(type.drag, 0.9999f);
    EXPECT_EQ(type.frameSpeed, 1.0f);
    EXPECT_EQ(type.numEnvelopeNodes, 2);
    // The default envelope is flat: two nodes with alpha and scale 1, so particles keep their look
    // for life. The sum checks three of those ones at once.
    EXPECT_EQ(type.pEnvelope[0].alpha + type.pEnvelope[1].alpha + type.pEnvelope[1].scale, 3.0f);
    EnvelopeParticleType envelope;
    envelope.Init("envelope", pMaterial, 1.0f, 1.0f, 1.0f, 1);
    EXPECT_EQ(envelope.update, &EnvelopeParticleType::Update);
    ParticleType plain;
    plain.Init("plain", pMaterial, 1.0f, 1.0f, 1.0f, 8);
    EXPECT_EQ(plain.update, nullptr);
    EXPECT_EQ(plain.flags, 0u);

    // Each of these has two bits set, so none is a power of 2; 6 and 12 also show that being even
    // is not enough.
    static const int32 frames[] = {3, 6, 12};
    for (int32 n : frames)
    {
        EXPECT_EXIT(plain.Init("bad", NULL, 1.0f, 1.0f, 1.0f, n), ::testing::ExitedWithCode(1),
                    "numTextures must be a power of 2")
            << n;
    }
}

TEST_F(ParticleTest, EnvelopesAreFilledWithTheTypesLifetimeOrRefused)
{
    ParticleEnvelopeNode nodes[3] = {{0.0f, 0.0f, 0.2f}, {0.2f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.2f}};
    // The lifetime must be set before the envelope, because SetEnvelope turns relative ages into
    // seconds: 0.2 * 1.6 = 0.32. Changing it later leaves the old times in the nodes.
    type.lifetime = 1.6f;
    // The results are written into the caller's own array.
    type.SetEnvelope(3, nodes);
    EXPECT_EQ(nodes[1].ageTime, 0.2f * 1.6f);
    EXPECT_EQ(nodes[0].deltaAge, nodes[1].ageTime - nodes[0].ageTime);
    // A plain difference to the next node, not a rate per second: alpha goes from 0 to 1, so 1.
    EXPECT_EQ(nodes[0].deltaAlpha, 1.0f);
    EXPECT_EQ(nodes[1].deltaScale, 0.2f - 1.0f);
    // The last node has nothing after it, so its differences are zero.
    EXPECT_EQ(nodes[2].deltaAge + nodes[2].deltaAlpha + nodes[2].deltaScale, 0.0f);

    static StandardParticleType* pType = &type;
    // Ages must run from exactly 0 to exactly 1 without going back. Equal neighbours are allowed,
    // since the check is for a difference of at least 0.
    const FatalCheckCase cases[] = {
        {"first age not 0",
         []
         {
             ParticleEnvelopeNode bad[2] = {{0.1f, 1, 1}, {1.0f, 1, 1}};
             pType->SetEnvelope(2, bad);
         },
         "Invalid Particle Envelope"},
        {"last age not 1",
         []
         {
             ParticleEnvelopeNode bad[2] = {{0.0f, 1, 1}, {0.9f, 1, 1}};
             pType->SetEnvelope(2, bad);
         },
         "pEnvelope\\[numEnvelopeNodes-1\\].age == 1.0f"},
        {"an age past 1",
         []
         {
             // 1.5 followed by 1 also goes back, but the range complaint comes first, so the
             // expected message differs from that of the next case.
             ParticleEnvelopeNode bad[3] = {{0.0f, 1, 1}, {1.5f, 1, 1}, {1.0f, 1, 1}};
             pType->SetEnvelope(3, bad);
         },
         "Invalid Particle Envelope"},
        {"ages going back",
         []
         {
             // These ages are within 0 and 1; it is the step from 0.6 to 0.3 that is refused.
             ParticleEnvelopeNode back[4] = {{0.0f, 1, 1}, {0.6f, 1, 1}, {0.3f, 1, 1}, {1.0f, 1, 1}};
             pType->SetEnvelope(4, back);
         },
         "pEnvelope\\[i\\].deltaAge >= 0.0f"},
        {"no nodes", [] { pType->SetEnvelope(0, NULL); }, "Invalid Particle Envelope"},
    };
    ExpectFatalChecks(cases);
}

TEST_F(ParticleTest, AlphaAndScaleFollowTheEnvelopeOneNodeAStep)
{
    // The trick sparkles' envelope, and one with a step of no length at half the lifetime.
    ParticleEnvelopeNode sparkle[3] = {{0.0f, 0.0f, 0.2f}, {0.2f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.2f}};
    // At age 0.5 alpha drops from 0.5 to 0.25 and scale jumps from 2 to 3, with no time between
    // them.
    ParticleEnvelopeNode jump[4] = {{0.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 2.0f}, {0.5f, 0.25f, 3.0f}, {1.0f, 0.0f, 4.0f}};
    struct
    {
        const char* what;
        ParticleEnvelopeNode* pNodes;
        int32 nmbrOfNodes;
    } cases[] = {{"sparkle", sparkle, 3}, {"a step of no length", jump, 4}};
    for (const auto& c : cases)
    {
        // Init puts the default envelope back, so the case's own envelope has to be set after it.
        type.Init("envelope", pMaterial, 1.0f, 0.1f, 0.1f, 1);
        type.flags = PARTICLE_TYPE_ALWAYS_ACTIVE;
        type.drag = 1.0f;
        type.SetEnvelope(c.nmbrOfNodes, c.pNodes);
        ParticleSystem* pSystem = Create();
        Particle* p = pSystem->CreateParticle();
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(p->alpha, c.pNodes[0].alpha) << c.what;
        EXPECT_EQ(p->scale, c.pNodes[0].scale) << c.what;
        bool bSawTheJump = false;
        // The node a particle is heading for, not the one it left; a new particle starts with 1.
        int32 node = 1;
        // At 60 updates a second, 59 steps end at an age of about 0.983. The sixtieth could reach
        // the lifetime of 1 and free the particle that p still points to.
        for (int32 step = 0; step < 59; step++)
        {
            pSystem->Update();
            const float age = pSystem->time - p->birth;
            // Past the current node's time the particle moves on by one node an update, never past the last.
            if (c.pNodes[node].ageTime < age && node < c.nmbrOfNodes - 1)
                node++;
            ASSERT_EQ(p->envelopeNode, node) << c.what << " at " << age;
            const int32 k = node - 1;
            const ParticleEnvelopeNode& from = c.pNodes[k];
            const ParticleEnvelopeNode& to = c.pNodes[k + 1];
            // Interpolating here would divide by zero, so the particle takes the target node's
            // values for this update and moves on at the next.
            if (to.ageTime == from.ageTime)
            {
                EXPECT_EQ(p->alpha, to.alpha) << c.what;
                EXPECT_EQ(p->scale, to.scale) << c.what;
                bSawTheJump = true;
                continue;
            }
            // For the sparkle at age 0.1, f is 0.1 / 0.2 = 0.5, which gives alpha 0.5 and scale
            // 0.2 + 0.5 * 0.8 = 0.6.
            const float f = (age - from.ageTime) / (to.ageTime - from.ageTime);
            EXPECT_NEAR(p->alpha, from.alpha + f * (to.alpha - from.alpha), 1e-6f) << c.what << " at " << age;
            EXPECT_NEAR(p->scale, from.scale + f * (to.scale - from.scale), 1e-6f) << c.what << " at " << age;
        }
        // Guards the test itself: the four-node envelope must have reached its empty step, and the
        // other has none to reach.
        EXPECT_EQ(bSawTheJump, c.nmbrOfNodes == 4) << c.what;
        pSystem->Destroy();
    }
}

TEST_F(ParticleTest, AZeroLifetimeFreesItsParticlesAtTheFirstUpdate)
{
    // A particle expires once its birth is no later than the time less the lifetime; with lifetime
    // 0 that already holds at the first update.
    type.Init("flash", pMaterial, 0.0f, 0.1f, 0.1f, 1);
    type.flags = PARTICLE_TYPE_ALWAYS_ACTIVE;
    ParticleSystem* pSystem = Create();
    ASSERT_NE(pSystem->CreateParticle(), nullptr);
    pSystem->Update();
    EXPECT_EQ(pSystem->nmbrOfParticles, 0);
    // Freeing the last particle also returns its chunk to the manager.
    EXPECT_EQ(manager.chunks.GetNmbrOfUsed(), 0);
    // Kept for ever, every envelope step has no length: the particle takes the last node's values.
    type.flags |= PARTICLE_TYPE_NEVER_EXPIRE;
    Particle* p = pSystem->CreateParticle();
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 3; i++)
        pSystem->Update();
    EXPECT_EQ(p->alpha, 1.0f);
    EXPECT_EQ(p->scale, 1.0f);
    pSystem->Destroy();
}

TEST_F(ParticleTest, ParticlesExpireInTheFirstUpdateWhereTheirAgeReachesTheLifetime)
{
    type.lifetime = 0.1f;
    ParticleSystem* pSystem = Create();
    // Moves the clock off zero first, so an age wrongly measured from the system's start would
    // show.
    pSystem->Update();
    ASSERT_NE(pSystem->CreateParticle(), nullptr);
    const float birth = pSystem->time;
    for (int32 step = 0; step < 20 && pSystem->nmbrOfParticles > 0; step++)
    {
        // Computed with the same float operations as the update. A lifetime of 0.1 is about six
        // frames, and rounding decides which update crosses it, so a fixed step number would be
        // fragile.
        const float timeAfter = pSystem->time + DisplaySettings.frameTime;
        pSystem->Update();
        EXPECT_EQ(pSystem->nmbrOfParticles, birth <= timeAfter - type.lifetime ? 0 : 1) << step;
    }
    EXPECT_EQ(pSystem->nmbrOfParticles, 0);
    pSystem->Destroy();
}

TEST_F(ParticleTest, NewParticlesStartAtTheSystemWithTheEnvelopesFirstNode)
{
    ParticleEnvelopeNode nodes[2] = {{0.0f, 0.25f, 3.0f}, {1.0f, 1.0f, 1.0f}};
    type.SetEnvelope(2, nodes);
    ParticleSystem* pSystem = Create();
    // Birth is stamped from the system's own clock, which is set by hand to tell it from zero.
    pSystem->time = 4.5f;
    pSystem->textureFrame = 1.5f;
    Particle* p = pSystem->CreateParticle();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->x, position.x);
    EXPECT_EQ(p->y, position.y);
    EXPECT_EQ(p->z, position.z);
    EXPECT_EQ(p->birth, 4.5f);
    EXPECT_EQ(p->red + p->green + p->blue, 3.0f);
    EXPECT_EQ(p->alpha, 0.25f);
    EXPECT_EQ(p->scale, 3.0f);
    EXPECT_EQ(p->envelopeNode, 1);
    // The frame offset cancels the system's current frame: 2.5 + 1.5 = 4, which wraps to frame 0
    // of 4. A particle so begins with the first frame whenever it is born.
    EXPECT_EQ(p->frameOffset, 4.0f - 1.5f);
    EXPECT_EQ(p->sizeFactor, 1.0f);
    EXPECT_EQ(p->alphaFactor, 1.0f);
    // Sine and cosine stay 0 until an update derives them from the angle. Tests that draw without
    // updating must set them.
    EXPECT_EQ(p->vx + p->vy + p->vz + p->angle + p->rotationSpeed + p->u + p->v + p->sine + p->cosine, 0.0f);
    EXPECT_EQ(pSystem->nmbrOfParticles, 1);
    pSystem->Destroy();
}

TEST_F(ParticleTest, SystemsThatCannotEmitGiveNoParticle)
{
    // Emission needs an active system, no pause, and a system in view unless its type updates
    // outside the view.
    const struct
    {
        const char* what;
        uint32 flags;
        bool bPaused;
        bool bOutsideView;
        bool bGiven;
    } cases[] = {
        {"active", PARTICLE_TYPE_ALWAYS_ACTIVE, false, false, true},
        {"inactive", 0, false, false, false},
        {"paused", PARTICLE_TYPE_ALWAYS_ACTIVE, true, false, false},
        {"outside the view", PARTICLE_TYPE_ALWAYS_ACTIVE, false, true, false},
        {"outside the view, emitting there", PARTICLE_TYPE_ALWAYS_ACTIVE | PARTICLE_TYPE_UPDATE_OUTSIDE_VIEW, false,
         true, true},
    };
    for (const auto& c : cases)
    {
        type.flags = c.flags;
        ParticleSystem* pSystem = Create();
        // Normally set by Draw; written by hand here so that no camera is needed.
        pSystem->bOutsideView = c.bOutsideView;
        gParticleSystemOptions.bPaused = c.bPaused;
        EXPECT_EQ(pSystem->CreateParticle() != nullptr, c.bGiven) << c.what;
        // Reset before the next case, since the option is global.
        gParticleSystemOptions.bPaused = 0;
        pSystem->Destroy();
    }
}

TEST_F(ParticleTest, ChunksOf24AreTakenAtTheHeadAndGivenBackWhenEmpty)
{
    ParticleSystem* pSystem = Create();
    std::vector<Particle*> particles;
    for (int i = 0; i < 24; i++)
    {
        particles.push_back(pSystem->CreateParticle());
        // Tags the particle with its order of creation, which allows it to be recognised after it
        // has moved to another slot.
        particles.back()->user[0] = (float)i;
    }
    EXPECT_EQ(pSystem->nmbrOfChunks, 1);
    ParticleChunk* pFirst = pSystem->pChunks;
    // Live particles fill the slots from firstLive to 23, so a full chunk has firstLive 0 and a
    // chunk with one particle has 23.
    EXPECT_EQ(pFirst->firstLive, 0);
    // The first particle takes the last slot, the next ones the slots below it.
    EXPECT_EQ(particles[0], &pFirst->particles[23]);
    EXPECT_EQ(particles[23], &pFirst->particles[0]);
    Particle* p25 = pSystem->CreateParticle();
    EXPECT_EQ(pSystem->nmbrOfChunks, 2);
    ASSERT_NE(pSystem->pChunks, pFirst);
    // The new chunk goes in at the head, so the full one becomes its successor.
    EXPECT_EQ(pSystem->pChunks->pNext, pFirst);
    EXPECT_EQ(p25, &pSystem->pChunks->particles[23]);
    EXPECT_EQ(manager.chunks.GetNmbrOfUsed(), 2);

    // Freeing slot 10 while slot 8 is the first live one moves slot 8's particle into slot 10.
    ParticleChunk** ppLink = &pSystem->pChunks->pNext;
    // Freeing the first live slot moves nothing and just raises firstLive; slots 0 to 7 in turn
    // bring it to 8.
    pSystem->FreeParticle(&pFirst->particles[0], ppLink);
    pSystem->FreeParticle(&pFirst->particles[1], ppLink);
    pSystem->FreeParticle(&pFirst->particles[2], ppLink);
    pSystem->FreeParticle(&pFirst->particles[3], ppLink);
    pSystem->FreeParticle(&pFirst->particles[4], ppLink);
    pSystem->FreeParticle(&pFirst->particles[5], ppLink);
    pSystem->FreeParticle(&pFirst->particles[6], ppLink);
    pSystem->FreeParticle(&pFirst->particles[7], ppLink);
    ASSERT_EQ(pFirst->firstLive, 8);
    const float inSlot8 = pFirst->particles[8].user[0];
    // The live range has to stay without gaps, so the first live particle fills the hole. A
    // Particle pointer kept across a free can therefore end up at a different particle or at an
    // unused slot.
    pSystem->FreeParticle(&pFirst->particles[10], ppLink);
    EXPECT_EQ(pFirst->firstLive, 9);
    EXPECT_EQ(pFirst->particles[10].user[0], inSlot8);
    EXPECT_EQ(pSystem->nmbrOfParticles, 25 - 9);

    // Emptying the chunk gives it back and unlinks it.
    while (*ppLink == pFirst)
        pSystem->FreeParticle(&pFirst->particles[pFirst->firstLive], ppLink);
    EXPECT_EQ(pSystem->nmbrOfChunks, 1);
    EXPECT_EQ(pSystem->pChunks->pNext, nullptr);
    EXPECT_EQ(manager.chunks.GetNmbrOfUsed(), 1);
    EXPECT_EQ(pSystem->nmbrOfParticles, 1);

    static ParticleSystem* pStatic = pSystem;
    // The head chunk holds one particle, in slot 23, so slot 0 lies below firstLive and freeing it
    // is refused.
    const FatalCheckCase cases[] = {
        {"a free slot", [] { pStatic->FreeParticle(&pStatic->pChunks->particles[0], &pStatic->pChunks); },
         "Tryed to free particle not owned by chunk!"},
        {"past the pool",
         []
         {
             // One particle already exists, so the 192nd call in this loop asks for a 193rd and
             // finds no chunk left.
             for (int i = 0; i < 8 * 24; i++)
                 pStatic->CreateParticle();
         },
         "ParticleSystem::CreateParticle \\(spark_[0-9]+\\): unable to create more particles, the system limit "
         "of 192 particles has been reached."},
    };
    ExpectFatalChecks(cases);
    pSystem->Destroy();
    EXPECT_EQ(manager.chunks.GetNmbrOfUsed(), 0);
}

TEST_F(ParticleTest, StandardParticlesMoveDragBounceAndTurn)
{
    // Long enough that no particle expires while its motion is measured.
    type.lifetime = 100.0f;
    type.drag = 0.5f;
    type.acceleration = {0.0f, -6.0f, 0.0f};
    // Drift shifts the position without entering the velocity: x moves by (3 + 0.6) / 60 = 0.06,
    // while vx becomes 1.5 from drag alone.
    type.drift = {0.6f, 0.0f, 0.0f};
    type.scrollSpeedU = 90.0f; // 1.5 a step: wraps once to 0.5
    type.frameSpeed = 300.0f;  // 5 frames a step: wraps to 1 of 4
    const float dt = DisplaySettings.frameTime;
    // Position uses the velocity from before drag and acceleration. In the air y gains 0.1 and vy
    // becomes 3 - 0.1 = 2.9. Landing ends 0.05 under the floor, inside the band of 0.5, and rests
    // there. The last case ends 1.0 under, past the band: y is mirrored to 1.0 and vy turned
    // upwards and halved, |-3.1| * 0.5 = 1.55.
    const struct
    {
        const char* what;
        float y, vy;
        float floor, band;
        float expectedY, expectedVy;
        bool bStopped;
    } cases[] = {
        {"in the air", 5.0f, 6.0f, -1e20f, 0.0f, 5.0f + dt * 6.0f, 0.5f * 6.0f + dt * -6.0f, false},
        {"landing in the band", 0.05f, -6.0f, 0.0f, 0.5f, 0.0f, 0.0f, true},
        {"below the band", -0.9f, -6.0f, 0.0f, 0.5f, 0.9f + dt * 6.0f, std::fabs(0.5f * -6.0f + dt * -6.0f) * 0.5f,
         false},
    };
    for (const auto& c : cases)
    {
        // A fresh system per case, because the scroll and texture frame belong to the system and
        // would otherwise carry over.
        ParticleSystem* pSystem = Create();
        pSystem->floorHeight = c.floor;
        pSystem->floorBand = c.band;
        Particle* p = pSystem->CreateParticle();
        p->x = 1.0f;
        p->y = c.y;
        p->vx = 3.0f;
        p->vy = c.vy;
        p->rotationSpeed = 6.0f;
        pSystem->Update();
        EXPECT_EQ(p->x, 1.0f + (dt * 3.0f + dt * 0.6f)) << c.what;
        EXPECT_NEAR(p->y, c.expectedY, 1e-5f) << c.what;
        EXPECT_NEAR(p->vy, c.expectedVy, 1e-5f) << c.what;
        // Resting on the floor clears the sideways speed as well, after this update's move has
        // been made.
        EXPECT_EQ(p->vx, c.bStopped ? 0.0f : 0.5f * 3.0f) << c.what;
        EXPECT_EQ(p->angle, dt * 6.0f) << c.what;
        EXPECT_EQ(p->sine, FastSin(dt * 6.0f)) << c.what;
        // The cosine comes from the same sine function, a quarter turn further on.
        EXPECT_EQ(p->cosine, FastSin(dt * 6.0f + 1.5707964f)) << c.what;
        EXPECT_NEAR(pSystem->scrollU, 0.5f, 1e-6f) << c.what;
        EXPECT_NEAR(pSystem->textureFrame, 1.0f, 1e-5f) << c.what;
        pSystem->Destroy();
    }
}

TEST_F(ParticleTest, DistanceWakesSetsTheLODAlphaAndRejects)
{
    // With no box to test, distance is what decides whether a system is drawn.
    type.flags = PARTICLE_TYPE_NO_BOUNDING_BOX;
    // Alpha is 1 - (d² - near²) / mid². The divisor is mid², not the difference of the squares, so
    // alpha does not reach 0 at the mid distance: 1 - 21/25 = 0.16. At 5100 it is about 0.12. The
    // -1 in the undrawn row is not compared.
    const struct
    {
        const char* what;
        float distance;
        uint32 flags;
        bool bDrawn;
        float lodAlpha;
    } cases[] = {
        {"near", 2000.0f, 0, true, 1.0f},
        {"at the mid distance", 5000.0f, 0, true, 1.0f - (5000.0f * 5000.0f - 2000.0f * 2000.0f) / (5000.0f * 5000.0f)},
        {"past the mid distance", 5001.0f, 0, false, -1.0f},
        {"past the mid distance, never culled", 5100.0f, PARTICLE_TYPE_NO_DISTANCE_CULL, true,
         1.0f - (5100.0f * 5100.0f - 2000.0f * 2000.0f) / (5000.0f * 5000.0f)},
    };
    for (const auto& c : cases)
    {
        type.flags = PARTICLE_TYPE_NO_BOUNDING_BOX | PARTICLE_TYPE_ALWAYS_ACTIVE | c.flags;
        ParticleSystem* pSystem = Create();
        ASSERT_NE(pSystem->CreateParticle(), nullptr);
        CameraAt(c.distance);
        D3D8Test_ClearLogs();
        // Draw works out the distance and the alpha itself, so no update is needed between moving
        // the camera and this call.
        manager.Draw();
        EXPECT_EQ(D3D8Test_GetDraws().size(), c.bDrawn ? 1u : 0u) << c.what;
        if (c.bDrawn)
        {
            EXPECT_NEAR(pSystem->pDyn[0].lodAlpha, c.lodAlpha, 1e-6f) << c.what;
        }
        EXPECT_EQ(manager.stats.nmbrOfRejected, c.bDrawn ? 0 : 1) << c.what;
        pSystem->Destroy();
    }
    // Ties the formula used in the table to a plain number, as the table repeats the calculation
    // under test.
    EXPECT_NEAR(1.0f - (5000.0f * 5000.0f - 2000.0f * 2000.0f) / (5000.0f * 5000.0f), 0.16f, 1e-6f);
}

TEST_F(ParticleTest, SystemsWakeWithinTheFarDistanceAndSleepAboutASecondAfterTheLastDraw)
{
    // Leaves out the always-active flag, so waking and sleeping depend on the camera.
    type.flags = PARTICLE_TYPE_NO_BOUNDING_BOX;
    ParticleSystem* pSystem = Create();
    CameraAt(6001.0f);
    // Draw notes whether the camera is near enough and the following Update acts on it, so both
    // are needed before a system can wake. At 6001 it is just past the far distance of 6000.
    manager.Draw();
    manager.Update();
    EXPECT_EQ(pSystem->CreateParticle(), nullptr);
    CameraAt(5999.0f);
    manager.Draw();
    EXPECT_EQ(pSystem->CreateParticle(), nullptr); // not before the next update
    manager.Update();
    ASSERT_NE(pSystem->CreateParticle(), nullptr);

    CameraAt(100.0f);
    manager.Draw();
    const float lastDrawn = pSystem->time;
    // Beyond the far distance, draws no longer keep the system awake and its time since the last
    // one begins to count.
    CameraAt(7000.0f);
    int32 updates = 0;
    // The bound of 200 updates, over three seconds, stops the loop if the system never falls
    // asleep.
    while (pSystem->bActive && updates < 200)
    {
        manager.Update();
        manager.Draw();
        updates++;
    }
    EXPECT_FALSE(pSystem->bActive);
    // Falling asleep empties the system. The particle's own lifetime is 2 seconds, so expiry
    // cannot be what removed it.
    EXPECT_EQ(pSystem->nmbrOfParticles, 0);
    EXPECT_EQ(manager.chunks.GetNmbrOfUsed(), 0);
    // A little over a second.
    EXPECT_GT(pSystem->time - lastDrawn, 1.0f);
    // The margin of two and a half frames allows for the updates between the last draw in range
    // and the check that notices the second has passed.
    EXPECT_LT(pSystem->time - lastDrawn, 1.0f + 2.5f * DisplaySettings.frameTime);
    pSystem->Destroy();
}

TEST_F(ParticleTest, AChunkIsSixVerticesAParticleThroughTheSharedBuffer)
{
    ParticleSystem* pSystem = Create();
    pSystem->textureFrame = 1.5f;
    pSystem->scrollU = 0.05f;
    pSystem->scrollV = 0.3f;
    pSystem->sizeFactor = 2.0f;
    const struct
    {
        const char* what;
        float sine, cosine;
    } turns[] = {{"upright", 0.0f, 1.0f}, {"a quarter turn", 1.0f, 0.0f}};
    // Drawing models leaves a vertex shader bound: the particle draw sets its own stream and format.
    pd3dDevice->SetVertexShader(0x1234);
    for (const auto& turn : turns)
    {
        pSystem->FreeAllParticles();
        // Set to 0 just for the emission, so that the particle's frame offset is a round 4.
        pSystem->textureFrame = 0.0f;
        Particle* p = pSystem->CreateParticle();
        pSystem->textureFrame = 1.5f; // frame offset 4 + 1.5: frame 5, the second of four
        // No update follows, since it would recompute sine and cosine from the angle.
        p->sine = turn.sine;
        p->cosine = turn.cosine;
        p->scale = 1.5f;
        p->u = 0.1f;
        p->v = 0.2f;
        D3D8Test_ClearLogs();
        manager.Draw();
        ASSERT_EQ(D3D8Test_GetDraws().size(), 1u) << turn.what;
        const D3D8TestDraw& draw = D3D8Test_GetDraws()[0];
        EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST) << turn.what;
        EXPECT_EQ(draw.primitiveCount, 2u) << turn.what;
        EXPECT_EQ(draw.vertexShader, (DWORD)DX8_VERTEX_FVF) << turn.what;
        EXPECT_EQ(draw.pStream, pVerticeList) << turn.what;
        EXPECT_EQ(draw.stride, 24u) << turn.what;
        // The camera's right is +x and its up +y: e1 runs along the turned up axis, e2 along the turned right.
        const float k = 1.5f * 1.0f * 2.0f;
        const float e1[2] = {0.25f * -turn.sine, 0.25f * turn.cosine};
        const float e2[2] = {0.5f * turn.cosine, 0.5f * turn.sine};
        // The two half diagonals. Upright, a is (-0.5, 0.25) * 3 = (-1.5, 0.75), the upper left
        // corner, and b is (1.5, 0.75), the upper right; their negatives are the opposite corners.
        const float a[2] = {(e1[0] - e2[0]) * k, (e1[1] - e2[1]) * k};
        const float b[2] = {(e1[0] + e2[0]) * k, (e1[1] + e2[1]) * k};
        // Two triangles sharing the diagonal from -b to b, whose two vertices are written out
        // twice because the draw uses no indices.
        const float corners[6][2] = {{a[0], a[1]},   {-b[0], -b[1]}, {b[0], b[1]},
                                     {-b[0], -b[1]}, {b[0], b[1]},   {-a[0], -a[1]}};
        // Frame 5 wraps to 1 of 4, so u starts at 0.25 + 0.1 + 0.05 = 0.4 and ends at 0.65; v runs
        // from 0.5 to 1.5. Particle offset and system scroll are both added in.
        const float ua = 1.0f * 0.25f + 0.1f + 0.05f, ub = ua + 0.25f, va = 0.2f + 0.3f, vb = va + 1.0f;
        const float uvs[6][2] = {{ua, va}, {ub, va}, {ua, vb}, {ub, va}, {ua, vb}, {ub, vb}};
        const DX8Vertex* v = DrawnVertices(draw);
        for (int i = 0; i < 6; i++)
        {
            EXPECT_NEAR(v[i].x, position.x + corners[i][0], 1e-6f) << turn.what << " " << i;
            EXPECT_NEAR(v[i].y, position.y + corners[i][1], 1e-6f) << turn.what << " " << i;
            // The camera looks straight along z, so a particle that faces it has no depth.
            EXPECT_EQ(v[i].z, position.z) << turn.what << " " << i;
            EXPECT_FLOAT_EQ(v[i].u, uvs[i][0]) << turn.what << " " << i;
            EXPECT_FLOAT_EQ(v[i].v, uvs[i][1]) << turn.what << " " << i;
        }
    }
    pSystem->Destroy();
}

TEST_F(ParticleTest, ColoursPackAsARGBScaledByAlphaForAdditiveMaterialsAndClamped)
{
    ParticleSystem* pSystem = Create();
    // Channels are multiplied by 255 and cut off: 0.5 gives 127, 0x7F. Additive and subtractive
    // blending put the alpha into the colour and leave the alpha byte full: 0.5 * 0.5 gives 0x3F.
    // Clamping follows that product: blue 0.25 with alpha 2 gives 0.5, 0x7F, where clamping alpha
    // first would give 0x3F.
    const struct
    {
        const char* what;
        int32 blend;
        float red, green, blue, alpha;
        uint32 colour;
    } cases[] = {
        {"blended", MATERIAL_BLEND_BLEND, 0.5f, 0.25f, 1.0f, 0.5f, 0x7F7F3FFFu},
        {"additive", MATERIAL_BLEND_ADDITIVE, 0.5f, 0.25f, 1.0f, 0.5f, 0xFF3F1F7Fu},
        {"subtractive", MATERIAL_BLEND_SUBTRACTIVE, 0.5f, 0.25f, 1.0f, 0.5f, 0xFF3F1F7Fu},
        {"blended, out of range", MATERIAL_BLEND_BLEND, 2.0f, -1.0f, 1.0f, 1.5f, 0xFFFF00FFu},
        {"additive, out of range", MATERIAL_BLEND_ADDITIVE, 1.0f, -0.5f, 0.25f, 2.0f, 0xFFFF007Fu},
    };
    for (const auto& c : cases)
    {
        // The blend mode is read when drawing, so changing the shared material affects the
        // existing system.
        pMaterial->blend = c.blend;
        pSystem->FreeAllParticles();
        Particle* p = pSystem->CreateParticle();
        p->red = c.red;
        p->green = c.green;
        p->blue = c.blue;
        p->alpha = c.alpha;
        p->cosine = 1.0f;
        D3D8Test_ClearLogs();
        manager.Draw();
        ASSERT_EQ(D3D8Test_GetDraws().size(), 1u) << c.what;
        const DX8Vertex* v = DrawnVertices(D3D8Test_GetDraws()[0]);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(v[i].colour, c.colour) << c.what << " " << i;
    }
    pSystem->Destroy();
}

TEST_F(ParticleTest, ChunksAppendToTheBufferUntilItIsFullThenDiscardIt)
{
    ParticleSystem* pSystem = Create();
    pSystem->CreateParticle()->cosine = 1.0f;
    pSystem->CreateParticle()->cosine = 1.0f;
    // Two particles need 12 vertices. From 2035 the block ends at 2047 and is still appended; from
    // 2036 it would end at 2048 and the buffer starts over. No-overwrite promises the driver that
    // vertices already queued stay untouched, while discard asks for fresh memory.
    const struct
    {
        int32 cursor;
        DWORD flags;
        UINT start;
    } cases[] = {{0, D3DLOCK_NOOVERWRITE, 0},
                 {2000, D3DLOCK_NOOVERWRITE, 2000},
                 {2035, D3DLOCK_NOOVERWRITE, 2035},
                 {2036, D3DLOCK_DISCARD, 0},
                 {2040, D3DLOCK_DISCARD, 0}};
    for (const auto& c : cases)
    {
        // The cursor is shared by users of the buffer, so it can be placed by hand to reach the
        // edge.
        verticeListCursor = c.cursor;
        D3D8Test_ClearLogs();
        manager.Draw();
        ASSERT_EQ(D3D8Test_GetLocks().size(), 1u) << c.cursor;
        EXPECT_EQ(D3D8Test_GetLocks()[0].flags, c.flags) << c.cursor;
        EXPECT_EQ(D3D8Test_GetLocks()[0].offset, c.start * 24u) << c.cursor;
        EXPECT_EQ(D3D8Test_GetLocks()[0].size, 12u * 24u) << c.cursor;
        ASSERT_EQ(D3D8Test_GetDraws().size(), 1u) << c.cursor;
        EXPECT_EQ(D3D8Test_GetDraws()[0].startVertex, c.start) << c.cursor;
        EXPECT_EQ(verticeListCursor, (int32)c.start + 12) << c.cursor;
    }
    // The exit check runs in a child process, so the failure switch stays on in this one and must
    // be turned off before anything else draws.
    D3D8Test_FailVertexBufferLock(true);
    EXPECT_EXIT(manager.Draw(), ::testing::ExitedWithCode(1),
                "ParticleSystem::DrawCPUChunk: failed to lock pVerticeList");
    D3D8Test_FailVertexBufferLock(false);
    pSystem->Destroy();
}

TEST_F(ParticleTest, BoxesOutsideTheViewAreCulledAndStopTheSystem)
{
    ParticleSystem* pSystem = Create();
    ASSERT_NE(pSystem->CreateParticle(), nullptr);
    // Behind the camera.
    const Vector behind = {0.0f, 0.0f, -10.0f, 0.0f};
    // The system reads its position through the pointer it was given, so this moves it without a
    // call. Its box then lies wholly behind the camera.
    position = behind;
    manager.Draw();
    EXPECT_TRUE(D3D8Test_GetDraws().empty());
    EXPECT_EQ(pSystem->bOutsideView, 1);
    EXPECT_EQ(pSystem->pDyn[0].bBoxCulled, 1);
    EXPECT_EQ(manager.stats.nmbrOfRejected, 1);
    const float time = pSystem->time;
    // The flag left by Draw stops the clock and emission but keeps the particle, which is drawn
    // again once the box is back in view.
    pSystem->Update();
    EXPECT_EQ(pSystem->time, time);
    EXPECT_EQ(pSystem->CreateParticle(), nullptr);
    position = {0.0f, 0.0f, 10.0f, 0.0f};
    manager.Draw();
    // Draw tests the box even for a stopped system; otherwise nothing could clear the flag.
    EXPECT_EQ(pSystem->bOutsideView, 0);
    EXPECT_EQ(D3D8Test_GetDraws().size(), 1u);
    pSystem->Destroy();
}

TEST_F(ParticleTest, FadingSystemsFadeLinearlyAndGoWhenTheTimeRunsOut)
{
    ParticleSystem* pSystem = Create();
    pSystem->bFading = 1;
    pSystem->fadeTimeLeft = 0.5f;
    int32 updates = 0;
    while (manager.particleSystems.GetNmbrOfUsed() == 1 && updates < 100)
    {
        // Worked out before the update, because Update may destroy the system and its fields must
        // not be read afterwards.
        const float left = pSystem->fadeTimeLeft - DisplaySettings.frameTime;
        manager.Update();
        updates++;
        if (left <= 0.0f)
            break;
        // The fade is measured against the time it began with: with 0.25 of 0.5 seconds left, the
        // factor is 0.5.
        EXPECT_NEAR(pSystem->fadeFactor, left / 0.5f, 1e-5f) << updates;
    }
    EXPECT_EQ(manager.particleSystems.GetNmbrOfUsed(), 0);
    // The group outlives its last system, with an empty list.
    EXPECT_EQ(manager.pGroups->pFirstSystem, nullptr);
    EXPECT_NEAR((float)updates * DisplaySettings.frameTime, 0.5f, DisplaySettings.frameTime);
}

TEST_F(ParticleTest, DebugShapesMarkTheBoxAndThePositionOfDrawnSystems)
{
    DebugInfo_Init();
    ParticleSystem* pSystem = Create();
    ASSERT_NE(pSystem->CreateParticle(), nullptr);
    manager.Draw();
    // Both shape options start off, so a drawn system adds none.
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_BOXES) + DebugInfo_GetCount(DEBUGINFO_SPHERES), 0);
    gParticleSystemOptions.bDrawBoundingBoxes = 1;
    gParticleSystemOptions.bDrawPositions = 1;
    manager.Draw();
    ASSERT_EQ(DebugInfo_GetCount(DEBUGINFO_BOXES), 1);
    ASSERT_EQ(DebugInfo_GetCount(DEBUGINFO_SPHERES), 1);
    // The shapes as the debug overlay draws them: the box's line strip first, then the sphere's rings.
    D3D8Test_ClearLogs();
    DebugInfo_Draw();
    ASSERT_GE(D3D8Test_GetDraws().size(), 2u);
    // The box's first corners: its minimum, then along z by its size, then along x.
    const DX8Vertex* pBox = DrawnVertices(D3D8Test_GetDraws()[0]);
    // With the system at z = 10, z runs from 10 - 1 = 9 to 9 + 2 = 11 and x from -1 to 1.
    EXPECT_EQ(std::vector<float>({pBox[0].x, pBox[0].y, pBox[0].z, pBox[1].z, pBox[2].x}),
              (std::vector<float>{-1.0f, -1.0f, 9.0f, 11.0f, 1.0f}));
    EXPECT_EQ(pBox[0].colour, 0xFFFFFFFFu);
    // The sphere's first ring starts at the centre plus the radius along z, in (1, 0, 0.5, 1).
    const DX8Vertex* pSphere = DrawnVertices(D3D8Test_GetDraws()[1]);
    EXPECT_EQ(std::vector<float>({pSphere[0].x, pSphere[0].y, pSphere[0].z}), (std::vector<float>{0.0f, 0.0f, 30.0f}));
    EXPECT_EQ(pSphere[0].colour, 0xFFFF007Fu);
    // A system out of sight draws none.
    DebugInfo_Update();
    position = {0.0f, 0.0f, -10.0f, 0.0f};
    manager.Draw();
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_BOXES), 0);
    pSystem->Destroy();
    DebugInfo_Deinit();
}

TEST_F(ParticleTest, SeveralDrawingsGoThroughTheirOwnMatrices)
{
    ParticleSystem* pSystem = Create(2);
    // The drawing keeps a pointer to this matrix, so it must live until the draws are done.
    Matrix moved;
    moved.SetIdentity();
    // Row 3 holds the translation, here 3 along x. That is small enough to stay in view 10 units
    // ahead.
    moved.m[3][0] = 3.0f;
    pSystem->pDyn[1].pTransform = &moved;
    pSystem->pDyn[1].alphaFactor = 0.5f;
    Particle* p = pSystem->CreateParticle();
    p->cosine = 1.0f;
    manager.Draw();
    ASSERT_EQ(D3D8Test_GetDraws().size(), 2u);
    const DX8Vertex* first = DrawnVertices(D3D8Test_GetDraws()[0]);
    const DX8Vertex* second = DrawnVertices(D3D8Test_GetDraws()[1]);
    EXPECT_EQ(second[0].x, first[0].x + 3.0f);
    // A new particle has alpha 1, so the drawing's factor of 0.5 gives 127 once the fraction is
    // cut off.
    EXPECT_EQ(second[0].colour >> 24, (uint32)(int32)(0.5f * 255.0f));
    // Virtual particles count once per drawing and particles once per system: one particle with
    // two drawings gives 2 and 1.
    EXPECT_EQ(manager.stats.nmbrOfVirtualParticles, 2);
    EXPECT_EQ(manager.stats.nmbrOfParticles, 1);
    pSystem->Destroy();
}

TEST(ParticlePicture, AdditiveParticlesAddTheirAlphaScaledColourToThePicture)
{
    RenderTestEnv env;
    // Asks for an environment that really renders, since this test reads pixels; a machine without
    // a display skips it.
    if (!env.Start(true))
        GTEST_SKIP() << "no display";
    RenderTest_AsTheGameRuns();
    DebugOptions_Init();
    gParticleSystemOptions = {0, 1, 0, 0};
    Image image;
    image.Init(2, 2, NULL);
    // Four white texels of 4 bytes each, so the texture leaves the particle colour unchanged.
    std::memset(image.pImageData, 0xFF, 16);
    Material* pGlow = Material::Create("glow", &image);
    // Released before drawing, so the material must not depend on the image's memory from here on.
    image.Deinit();
    pGlow->blend = MATERIAL_BLEND_ADDITIVE;
    // Without depth writes, the first quad cannot hide the second where they overlap at the same
    // depth.
    pGlow->flags |= MATERIAL_FLAG_NO_Z_WRITE;
    ParticleSystemManager manager;
    manager.Init(2, 24);
    StandardParticleType type;
    type.Init("glow", pGlow, 10.0f, 2.0f, 2.0f, 1);
    type.flags = PARTICLE_TYPE_ALWAYS_ACTIVE;
    const Vector position = {0.0f, 0.0f, 10.0f, 0.0f};
    ParticleSystem* pSystem = ParticleSystem::Create(&type, &position, BOX, 1.0f, 1, &manager);
    // Half-strength red left of the middle, half-strength green right of it; 2 units wide each side, they
    // overlap from x = -1 to 1.
    const float colours[2][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    for (int i = 0; i < 2; i++)
    {
        Particle* p = pSystem->CreateParticle();
        // Particle positions are in world space. With a half width of 2 the quads span -3 to 1 and
        // -1 to 3.
        p->x = i == 0 ? -1.0f : 1.0f;
        p->red = colours[i][0];
        p->green = colours[i][1];
        p->blue = colours[i][2];
        p->alpha = 0.5f;
        p->cosine = 1.0f;
    }
    const Vector eye = {0, 0, 0, 0}, target = {0, 0, 1, 0};
    pDefaultView->SetLookAt(&eye, &target);
    pDefaultView->Use();

    pd3dDevice->BeginScene();
    // The blue of 64 shows whether drawing adds: it must remain under the particles, which bring
    // no blue.
    View_Clear(0, 0, 64, 0xFF);
    manager.Draw();
    pd3dDevice->EndScene();
    RenderTest_SavePicture("particles_additive");

    // A quarter turn of view: one unit at 10 ahead is 32 pixels across and 42.7 up.
    const struct
    {
        const char* what;
        int x, y;
        int red, green, blue;
    } samples[] = {
        {"red alone", 256, 240, 127, 0, 64},      {"both", 320, 240, 127, 127, 64},
        {"green alone", 384, 240, 0, 127, 64},    {"background left", 200, 240, 0, 0, 64},
        {"background above", 320, 150, 0, 0, 64},
    };
    for (const auto& s : samples)
    {
        const DWORD pixel = D3D8Test_ReadPixel(s.x, s.y);
        // The tolerance of 2 allows for rounding in blending and in the picture's pixel format.
        EXPECT_NEAR((int)((pixel >> 16) & 255), s.red, 2) << s.what;
        EXPECT_NEAR((int)((pixel >> 8) & 255), s.green, 2) << s.what;
        EXPECT_NEAR((int)(pixel & 255), s.blue, 2) << s.what;
    }
    // The manager goes first, then the material its system's type refers to.
    manager.Deinit();
    pGlow->Destroy();
    DebugOptions_Deinit();
}
