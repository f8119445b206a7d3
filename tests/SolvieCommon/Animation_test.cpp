/*
 * Checks keyframe animation from the quaternion blend up to whole files: sampling between keys,
 * blending poses, building node matrices, playing definitions, sharing templates and refusing
 * damaged input. A typical test fills an AnimWriter, writes it to the scratch folder, calls Start,
 * creates an instance and reads node matrices back. Those matrices live in the fixture's array,
 * with the model's root in element 0 and node n in element n + 1. Several files tie a node's x to
 * the frame, so that a translation tells which frame or blend was applied. Fatal input runs under
 * EXPECT_EXIT, whose child process ends in place of the test.
 */
#include "Animation.h"

#include "AnimationScratch.h"
#include "System.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
const float HALF_PI = 1.5707964f;

// A key that only moves its node. The expected matrices rely on AnimWriter_Key leaving the node
// unturned and at scale 1.
AnimWriterKey KeyAt(int32_t frame, float x, float y, float z)
{
    AnimWriterKey key = AnimWriter_Key(frame);
    key.position[0] = x;
    key.position[1] = y;
    key.position[2] = z;
    return key;
}

// With its pivot on the origin, no parent and an identity root matrix, such a node's translation
// is its sampled position, so tests can read keys straight out of the matrix.
AnimWriterNode RootNode(std::vector<AnimWriterKey> keys)
{
    return AnimWriterNode{{0, 0, 0}, -1, keys};
}

// Where a point goes under a matrix.
Vector Transformed(float x, float y, float z, const Matrix* pMatrix)
{
    // The w of 1 brings the matrix's translation row into the result; with 0 the point would only
    // be turned and scaled.
    Vector p = {x, y, z, 1};
    Vector out;
    out.ApplyMatrix(&p, pMatrix);
    return out;
}

// Compares x, y and z and leaves w out, so a wrong w passes unnoticed here.
void ExpectNear(const Vector& v, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

// Matrices act on row vectors, so the offset sits in row 3 and rows 0 to 2 show where the axes go.
Vector Translation(const Matrix* pMatrix)
{
    return Vector{pMatrix->m[3][0], pMatrix->m[3][1], pMatrix->m[3][2], pMatrix->m[3][3]};
}
} // namespace

class AnimationTest : public AnimationScratchTest
{
  protected:
    // Where a point goes under one node of the file, loaded afresh.
    Vector PointUnderNode(const AnimWriter& writer, int32 node, float x, float y, float z)
    {
        // Each call overwrites the same file. That works because Destroy below releases the only
        // instance and with it the template; a surviving "pose" template would be shared by name
        // and the new keys would not be read.
        Write("pose.anm", writer);
        Start();
        Animation* pAnimation = Create("pose");
        // NaN fails every EXPECT_NEAR, so a failed load shows up as a failed comparison in the
        // caller instead of a NULL dereference here.
        if (!pAnimation)
            return Vector{NAN, NAN, NAN, NAN};
        Vector point = Transformed(x, y, z, pAnimation->GetNodeMatrix(node));
        Destroy(pAnimation);
        return point;
    }
};

TEST(QuatBlend, RulesTable)
{
    // A quaternion holds the sine and cosine of half the angle: a 90 degree turn has sin 45 = cos
    // 45 = sqrt(0.5), and the 45 degree result below uses 22.5 degrees, 0.3926991 radians.
    const float s45 = std::sqrt(0.5f);
    struct Case
    {
        const char* what;
        QuatRotation a, b;
        float t;
        // When the w components differ by 1 or more, a is negated before blending. With w 1 and 0
        // at t 0 the result is therefore -a, (0, 0, 0, -1), and not a. In the last row both w are
        // 0, so a stays (1, 0, 0, 0); halfway to (-1, 0, 0, 0) the sum has no length to normalise,
        // and b is returned.
        QuatRotation expected;
    } cases[] = {
        // A turn of 90 degrees about y and none: halfway is the turn of 45 degrees.
        {"short arc halfway", {0, 0, 0, 1}, {0, s45, 0, s45}, 0.5f, {0, std::sin(0.3926991f), 0, std::cos(0.3926991f)}},
        {"t 1 gives b", {0, 0, 0, 1}, {0, s45, 0, s45}, 1.0f, {0, s45, 0, s45}},
        // w components 2 apart: the blend runs through the negated a.
        {"w differing by 2", {0, 0, 0, 1}, {0, 0, 0, -1}, 0.5f, {0, 0, 0, -1}},
        {"w differing by exactly 1 takes the negated a", {0, 0, 0, 1}, {0, 1, 0, 0}, 0.0f, {0, 0, 0, -1}},
        {"opposite vectors cancel: the result is b", {1, 0, 0, 0}, {-1, 0, 0, 0}, 0.5f, {-1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QuatRotation result;
        Quat_Blend(&c.a, &c.b, c.t, &result);
        // Compared component by component because q and -q are the same turn: a test of the
        // resulting rotation would not notice whether a had been negated.
        EXPECT_NEAR(result.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(result.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(result.z, c.expected.z, 1e-6f);
        EXPECT_NEAR(result.w, c.expected.w, 1e-6f);
    }
}

TEST_F(AnimationTest, TweenSamplesAtAndBetweenKeys)
{
    AnimWriter writer;
    // The last valid frame is one below this count. 41 admits frame 40, ten frames past the last
    // key, which the extrapolation row needs.
    writer.nmbrOfFrames = 41;
    AnimWriterKey turned = AnimWriter_TurnKey(10, 0, 1, 0, HALF_PI);
    turned.position[0] = 10;
    turned.position[1] = -4;
    turned.position[2] = 2;
    // Scaling x alone keeps the scale apart from the turn: row 0 shows both, while m[1][1] has to
    // stay 1.
    turned.scale[0] = 2;
    // Two keys on frame 20, as exporters write them.
    writer.nodes.push_back(
        RootNode({KeyAt(0, 0, 0, 0), turned, KeyAt(20, 20, 0, 0), KeyAt(20, 30, 0, 0), KeyAt(30, 40, 0, 0)}));
    // A node whose only two keys share one frame.
    writer.nodes.push_back(RootNode({KeyAt(5, 1, 0, 0), KeyAt(5, 2, 0, 0)}));
    Write("walk.anm", writer);
    Start();
    Animation* pAnimation = Create("walk");
    ASSERT_NE(pAnimation, nullptr);

    struct Case
    {
        const char* what;
        float frame;
        // Of the two keys on frame 20, x 20 ends the span before and x 30 begins the span after.
        // Frame 15 lies halfway from 10 to 20 and gives 15, and frame 25 lies halfway from 30 to
        // 40 and gives 35. Frame 40 continues that last span at one unit a frame: 40 + 10 = 50.
        float x, y, z; // node 0 position
        float angle;   // node 0 turn about y
        float scaleX;  // node 0 scale along x
        float sharedX; // node 1 position
    } cases[] = {
        {"on the first key", 0, 0, 0, 0, 0, 1, 1},
        {"on a key: the key itself", 10, 10, -4, 2, HALF_PI, 2, 1},
        {"halfway between keys", 5, 5, -2, 1, HALF_PI / 2, 1.5f, 1},
        {"halfway to a turn back", 15, 15, -2, 1, HALF_PI / 2, 1.5f, 1},
        {"on two keys of one frame: the later", 20, 30, 0, 0, 0, 1, 1},
        {"after two keys of one frame: from the later", 25, 35, 0, 0, 0, 1, 1},
        {"beyond the last key: extrapolated", 40, 50, 0, 0, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The weight of 1 replaces the held pose entirely, so no row depends on the one before it.
        pAnimation->Tween(c.frame, 1.0f);
        const Matrix* pNode = pAnimation->GetNodeMatrix(0);
        ExpectNear(Translation(pNode), c.x, c.y, c.z, 1e-4f);
        // Row 0 is the x axis: turned about y and scaled.
        EXPECT_NEAR(pNode->m[0][0], std::cos(c.angle) * c.scaleX, 1e-5f);
        // At frame 15 the turn is 45 degrees and the scale 1.5, so both elements of row 0 are
        // about 1.06. The positive sign fixes the direction of turning: +x goes towards +z.
        EXPECT_NEAR(pNode->m[0][2], std::sin(c.angle) * c.scaleX, 1e-5f);
        EXPECT_NEAR(pNode->m[1][1], 1.0f, 1e-6f);
        // Node 1's keys have no span to divide: every frame takes the first of them.
        ExpectNear(Translation(pAnimation->GetNodeMatrix(1)), c.sharedX, 0, 0);
    }
    // Node n writes element n + 1, because element 0 belongs to the model's root matrix.
    EXPECT_EQ(pAnimation->GetNodeMatrix(0), &matrices[1]);
    EXPECT_EQ(pAnimation->GetNodeMatrix(1), &matrices[2]);
}

TEST_F(AnimationTest, WeightsBlendTheHeldPose)
{
    AnimWriter writer;
    writer.nmbrOfFrames = 11;
    // From frame 0 to 10 the node's x equals the frame, so a blended x can be worked out from the
    // frames and weights alone.
    writer.nodes.push_back(RootNode({KeyAt(0, 0, 0, 0), KeyAt(10, 10, 0, 0)}));
    Write("blend.anm", writer);
    Start();
    Animation* pAnimation = Create("blend");
    ASSERT_NE(pAnimation, nullptr);

    struct Step
    {
        float frame, weight;
        // Leaving this false keeps the blend pending, so the next Tween has to settle it first.
        // Each case sets it on its last step, because the check reads the matrix array without
        // asking for a rebuild.
        bool bBuild; // build the matrix after this step
    };
    struct Case
    {
        const char* what;
        std::vector<Step> steps;
        // For the two pending blends: x starts at 0, half the way to 10 gives 5, and half the way
        // from there to 0 gives 2.5. Dropping the first blend would give 0 instead.
        float x;
    } cases[] = {
        {"a weight above 1 acts as 1", {{10, 1, true}, {0, 1.5f, true}}, 0},
        {"a negative weight acts as 0: the pose stays", {{10, 1, true}, {0, -1, true}}, 10},
        {"a weight of one half goes halfway", {{10, 1, true}, {0, 0.5f, true}}, 5},
        // Nothing built between: the pose asked for first is sampled before the blend starts from it.
        {"a blend starts from the pose asked for before", {{10, 1, false}, {0, 0.5f, true}}, 5},
        {"two pending blends in turn", {{0, 1, true}, {10, 0.5f, false}, {0, 0.5f, true}}, 2.5f},
        {"a later full weight replaces what was pending", {{10, 0.5f, false}, {4, 1, true}}, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One instance serves all the cases and keeps its pose between them. Each case contains a
        // step of weight 1 or more, which wipes out what the previous case left.
        for (const Step& step : c.steps)
        {
            pAnimation->Tween(step.frame, step.weight);
            if (step.bBuild)
                pAnimation->ComputeMatrices();
        }
        EXPECT_FLOAT_EQ(matrices[1].m[3][0], c.x);
    }
}

TEST_F(AnimationTest, NodeMatricesFollowParentsAndPivots)
{
    // The arm lies along x with pivots at 0, 1 and 2, and the hand's pivot is followed. With both
    // quarter turns the shoulder carries the elbow to (0, 0, 1), and the forearm, now turned by
    // 180 degrees, points to -x, which puts the hand at (-1, 0, 1). A root offset of (5, 0, 3)
    // moves it on to (4, 0, 4).
    struct Case
    {
        const char* what;
        float shoulderTurn, elbowTurn; // about y
        float shoulderScale;
        float rootX, rootZ; // translation of the model's root matrix
        float handX, handY, handZ;
    } cases[] = {
        {"at rest every point stays", 0, 0, 1, 0, 0, 2, 0, 0},
        // A quarter turn about y carries +x to +z.
        {"the shoulder turns the whole arm", HALF_PI, 0, 1, 0, 0, 0, 0, 2},
        {"the elbow turns about its own pivot", 0, HALF_PI, 1, 0, 0, 1, 0, 1},
        {"both turns add up", HALF_PI, HALF_PI, 1, 0, 0, -1, 0, 1},
        {"the root matrix carries every node", HALF_PI, HALF_PI, 1, 5, 3, 4, 0, 4},
        {"a parent's scale scales its children", 0, 0, 2, 0, 0, 4, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimWriter writer;
        writer.nmbrOfFrames = 1;
        AnimWriterKey shoulder = AnimWriter_TurnKey(0, 0, 1, 0, c.shoulderTurn);
        for (float& s : shoulder.scale)
            s = c.shoulderScale;
        writer.nodes.push_back({{0, 0, 0}, -1, {shoulder}});
        writer.nodes.push_back({{1, 0, 0}, 0, {AnimWriter_TurnKey(0, 0, 1, 0, c.elbowTurn)}});
        writer.nodes.push_back({{2, 0, 0}, 1, {AnimWriter_Key(0)}});
        // Has to be set before PointUnderNode, which builds the node matrices on top of this
        // element. Resetting it also drops the offset of the previous case.
        matrices[0].SetIdentity();
        matrices[0].m[3][0] = c.rootX;
        matrices[0].m[3][2] = c.rootZ;
        // The hand's pivot, carried by the hand node.
        ExpectNear(PointUnderNode(writer, 2, 2, 0, 0), c.handX, c.handY, c.handZ);
    }
}

// A position key of exactly zero means "stay at the pivot", while for a node with a parent any
// other value replaces the offset between the pivots. The elbow's pivot is at x 1, so a key of
// 0.25 puts it at 0.25 and not at 1.25, and a tiny z of 0.001 pulls its x from 1 to 0.
TEST_F(AnimationTest, PositionKeysPlaceANodeFromItsParentsPivot)
{
    struct Case
    {
        const char* what;
        int32_t parent;
        float x, y, z; // the elbow's position key
        float elbowX, elbowY, elbowZ;
    } cases[] = {
        {"a zero position leaves the node at its own pivot", 0, 0, 0, 0, 1, 0, 0},
        {"a position is measured from the parent's pivot", 0, 0.25f, 0, 0, 0.25f, 0, 0},
        {"the smallest position jumps to the parent's pivot", 0, 0, 0, 0.001f, 0, 0, 0.001f},
        {"a root node's position is added to its pivot", -1, 0.25f, 0, 0, 1.25f, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimWriter writer;
        writer.nodes.push_back({{0, 0, 0}, -1, {AnimWriter_Key(0)}});
        // The pivot is the same in every row and only the parent changes, so the same key of 0.25
        // yields 0.25 under node 0 and 1.25 as a root.
        writer.nodes.push_back({{1, 0, 0}, c.parent, {KeyAt(0, c.x, c.y, c.z)}});
        ExpectNear(PointUnderNode(writer, 1, 1, 0, 0), c.elbowX, c.elbowY, c.elbowZ);
    }
}

TEST_F(AnimationTest, LocalAndParentMatrixBits)
{
    AnimWriter writer;
    // The parent only shifts by 3 along z and the child only turns, so each contributes to the
    // result in its own way.
    writer.nodes.push_back({{0, 0, 0}, -1, {KeyAt(0, 0, 0, 3)}});
    writer.nodes.push_back({{1, 0, 0}, 0, {AnimWriter_TurnKey(0, 0, 1, 0, HALF_PI)}});
    Write("bits.anm", writer);
    Start();
    Animation* pAnimation = Create("bits");
    ASSERT_NE(pAnimation, nullptr);
    Matrix local;
    local.SetIdentity();
    local.m[3][1] = 7; // a lift along y

    struct Case
    {
        const char* what;
        uint32 bits;
        // Node 1 turns (2, 0, 0) about (1, 0, 0) to (1, 0, 1), and the parent's 3 makes that (1,
        // 0, 4). With the parent's matrix in place of its own the turn drops out, leaving (2, 0,
        // 3). The local matrix adds its 7 to y in either case.
        float x, y, z; // where (2, 0, 0) goes under node 1
    } cases[] = {
        {"own transform: turned about (1, 0, 0), then the parent's offset", 0, 1, 0, 4},
        {"the parent's matrix instead of its own", ANIMNODE_USE_PARENT_MATRIX, 2, 0, 3},
        {"the local matrix first", ANIMNODE_USE_LOCAL_MATRIX, 1, 7, 4},
        {"the local matrix on the parent's", ANIMNODE_USE_LOCAL_MATRIX | ANIMNODE_USE_PARENT_MATRIX, 2, 7, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AnimNode* pNode = &pAnimation->GetNodes()[1];
        // Set in every case, also where its bit is off, so the first two rows show that the matrix
        // is ignored without ANIMNODE_USE_LOCAL_MATRIX.
        pNode->localMatrix = local;
        // Only the two bits under test are replaced; the pose and matrix validity bits share this
        // word and have to survive.
        pNode->state = (pNode->state & ~(uint32)(ANIMNODE_USE_LOCAL_MATRIX | ANIMNODE_USE_PARENT_MATRIX)) | c.bits;
        // Without this the matrix built for the previous case would still count as valid, and
        // GetNodeMatrix would hand it back unchanged.
        pAnimation->InvalidateMatrices();
        ExpectNear(Transformed(2, 0, 0, pAnimation->GetNodeMatrix(1)), c.x, c.y, c.z);
    }
}

TEST_F(AnimationTest, ANodeMatrixBuildsOnlyTheParentsItNeeds)
{
    AnimWriter writer;
    // Nodes 0 and 1 form a chain and node 2 stands alone. Asking for node 1 has to build node 0 as
    // well, giving (1, 0, 0) + (0, 2, 0), but has no reason to touch node 2.
    writer.nodes.push_back(RootNode({KeyAt(0, 1, 0, 0)}));
    writer.nodes.push_back({{0, 0, 0}, 0, {KeyAt(0, 0, 2, 0)}});
    writer.nodes.push_back(RootNode({KeyAt(0, 0, 0, 3)}));
    Write("lazy.anm", writer);
    Start();
    Animation* pAnimation = Create("lazy");
    ASSERT_NE(pAnimation, nullptr);
    AnimNode* pNodes = pAnimation->GetNodes();
    matrices[3].m[3][0] = 99; // node 2's element: untouched until it is built

    ExpectNear(Translation(pAnimation->GetNodeMatrix(1)), 1, 2, 0);
    EXPECT_TRUE(pNodes[0].state & ANIMNODE_MATRIX_VALID);
    EXPECT_FALSE(pNodes[2].state & ANIMNODE_POSE_VALID);
    EXPECT_FALSE(pNodes[2].state & ANIMNODE_MATRIX_VALID);
    EXPECT_EQ(matrices[3].m[3][0], 99);

    // A stale root matrix: invalidated nodes follow it when built again.
    matrices[0].m[3][2] = 5;
    EXPECT_EQ(pAnimation->GetNodeMatrix(1)->m[3][2], 0); // still valid: not rebuilt
    pAnimation->InvalidateMatrices();
    ExpectNear(Translation(pAnimation->GetNodeMatrix(1)), 1, 2, 5);
    // Unlike GetNodeMatrix this builds node 2 as well: its own z of 3 and the root's 5 make 8.
    pAnimation->ComputeMatrices();
    ExpectNear(Translation(&matrices[3]), 0, 0, 8);
}

TEST_F(AnimationTest, PivotsCanComeFromTheModel)
{
    AnimWriter writer;
    // The file's pivot is the origin, so without the replacement below the quarter turn would
    // leave the origin where it is.
    writer.nodes.push_back({{0, 0, 0}, -1, {AnimWriter_TurnKey(0, 0, 1, 0, HALF_PI)}});
    Write("pivot.anm", writer);
    Start();
    Animation* pAnimation = Create("pivot");
    ASSERT_NE(pAnimation, nullptr);
    Vector modelPivot = {1, 0, 0, 1};
    pAnimation->SetNodePivot(0, &modelPivot);
    pAnimation->InvalidateMatrices();
    // Turned about (1, 0, 0): that point stays, the origin moves.
    ExpectNear(Transformed(1, 0, 0, pAnimation->GetNodeMatrix(0)), 1, 0, 0);
    // Seen from the pivot the origin lies at (-1, 0, 0). The quarter turn takes that to (0, 0,
    // -1), and adding the pivot back gives (1, 0, -1).
    ExpectNear(Transformed(0, 0, 0, pAnimation->GetNodeMatrix(0)), 1, 0, -1);
}

namespace
{
// A 40-frame file whose node's x is the frame, with definitions for each way of playing. The
// numbers in a definition are its first and last frame. The mixed case of "Chain_B" checks that
// letter case does not affect the order or the lookup.
AnimWriter PlayWriter()
{
    AnimWriter writer = AnimationScratch_FrameRamp(40);
    // Sorted by name, so "chain_a" is followed by "chain_b" and "zlast" ends the table.
    writer.defs = {
        {"hold", ANIMDEF_MODE_ONCE, 0, 2, 0},
        {"loop", ANIMDEF_MODE_LOOP, 4, 6, 0},
        {"Chain_B", ANIMDEF_MODE_LOOP, 20, 21, 0},
        {"chain_a", ANIMDEF_MODE_ONCE, 10, 11, ANIMDEF_FLAG_CHAIN},
        {"still", 0, 8, 9, 0},
        {"zlast", ANIMDEF_MODE_ONCE, 30, 31, ANIMDEF_FLAG_CHAIN},
        {"pingpong", ANIMDEF_MODE_PINGPONG, 0, 4, 0},
        {"long", ANIMDEF_MODE_ONCE, 2, 38, 0},
    };
    return writer;
}
} // namespace

TEST_F(AnimationTest, PlayAndUpdateTable)
{
    Write("moves.anm", PlayWriter());
    Start();
    // Animations run at 30 frames a second, so 60 updates a second advance them by 30 / 60 of a
    // frame each.
    const float step = 0.5f; // frames per update at 60 updates a second
    struct Case
    {
        const char* what;
        const char* def;
        float speed;
        // Written as 1 + n: the first update only ends the blend and lands on the first frame, and
        // n updates then advance. For "chain_a", 1 + 3 runs 10, 10.5, 11, 11.5; the last is 0.5
        // past the end and becomes 20.5 in "Chain_B". "loop" at 6.5 returns to 4 exactly.
        int32 updates; // the first one ends the blend of a 0-second Play
        float frame;
        const char* endDef;
    } cases[] = {
        {"playing", "hold", 1, 1 + 2, 0 + 2 * step, "hold"},
        {"once: reaches the last frame", "hold", 1, 1 + 4, 2, "hold"},
        {"once: holds the last frame", "hold", 1, 1 + 9, 2, "hold"},
        {"loop: reaches the last frame", "loop", 1, 1 + 4, 6, "loop"},
        {"loop: past it, back to the first (the overshoot dropped)", "loop", 1, 1 + 5, 4, "loop"},
        {"chain: the overshoot carries into the next definition", "chain_a", 1, 1 + 3, 20 + 0.5f, "Chain_B"},
        {"chain: the next definition plays on", "CHAIN_A", 1, 1 + 4, 21, "Chain_B"},
        {"the last definition's chain bit is ignored", "zlast", 1, 1 + 6, 31, "zlast"},
        {"speed factor 2", "hold", 2, 1 + 1, 2 * step, "hold"},
        {"speed factor 0.5", "loop", 0.5f, 1 + 3, 4 + 3 * step / 2, "loop"},
        {"another mode does not advance", "still", 1, 1 + 5, 8, "still"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Animation* pAnimation = Create("moves");
        ASSERT_NE(pAnimation, nullptr);
        // A factor on top of the step for the display rate, not a replacement for it: 2 advances
        // one whole frame per update here.
        pAnimation->SetSpeed(c.speed);
        AnimDef* pDef = pAnimation->GetAnimDef(c.def);
        ASSERT_NE(pDef, nullptr);
        pAnimation->Play(pDef, 0.0f, 0);
        // Even a blend of 0 seconds takes one update, so the new definition becomes current in
        // Update and not in Play.
        EXPECT_EQ(pAnimation->blendFrames, 1);
        for (int32 i = 0; i < c.updates; i++)
            pAnimation->Update();
        EXPECT_FLOAT_EQ(pAnimation->currentFrame, c.frame);
        ASSERT_NE(pAnimation->pCurrentDef, nullptr);
        EXPECT_STREQ(pAnimation->pCurrentDef->pName, c.endDef);
        // The pose follows: the node's x is the frame.
        EXPECT_FLOAT_EQ(pAnimation->GetNodeMatrix(0)->m[3][0], c.frame);
        Destroy(pAnimation);
    }
}

TEST_F(AnimationTest, BlendsEndExactlyOnTheNextDefinition)
{
    Write("moves.anm", PlayWriter());
    Start();
    Animation* pAnimation = Create("moves");
    ASSERT_NE(pAnimation, nullptr);
    pAnimation->Play(pAnimation->GetAnimDef("hold"), 0.0f, 0);
    // Ends the blend and puts the pose on frame 0, so that the long blend below starts from x 0.
    pAnimation->Update();
    // One second at 60 updates a second: the pose moves by 1/60, 1/59 ... 1/1 of the way.
    pAnimation->Play(pAnimation->GetAnimDef("zlast"), 1.0f, 0);
    EXPECT_EQ(pAnimation->blendFrames, 60);
    float previous = 0;
    // These shares add up to even steps: after i updates x is 30 * i / 60, so the 59th reaches
    // 29.5 and stays below the target.
    for (int32 i = 1; i < 60; i++)
    {
        pAnimation->Update();
        float x = pAnimation->GetNodeMatrix(0)->m[3][0];
        EXPECT_GT(x, previous) << "update " << i;
        EXPECT_LT(x, 30.0f) << "update " << i;
        previous = x;
    }
    // The old definition stays current throughout the blend; the switch comes with the last
    // update.
    EXPECT_EQ(pAnimation->pCurrentDef, pAnimation->GetAnimDef("hold"));
    pAnimation->Update();
    // An exact comparison is justified because the last weight is 1, which takes over the target
    // pose without mixing in the old one.
    EXPECT_EQ(pAnimation->GetNodeMatrix(0)->m[3][0], 30.0f);
    EXPECT_EQ(pAnimation->pCurrentDef, pAnimation->GetAnimDef("zlast"));
    EXPECT_EQ(pAnimation->blendFrames, 0);

    struct Case
    {
        const char* what;
        uint32 flags;
        // "loop" starts at 4, and four half-frame steps bring it to 6, its last frame. A fifth
        // would wrap it back to 4, so the check comes before that.
        float current; // after 4 of the 6 updates of the blend
        float next;    // when it ends
    } cases[] = {
        {"neither advances", 0, 4, 2},
        {"the current one keeps playing", ANIMBLEND_ADVANCE_CURRENT, 4 + 4 * 0.5f, 2},
        {"the next one plays while it blends in", ANIMBLEND_ADVANCE_NEXT, 4, 2 + 6 * 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        pAnimation->Play(pAnimation->GetAnimDef("loop"), 0.0f, 0);
        pAnimation->Update();
        pAnimation->Play(pAnimation->GetAnimDef("long"), 0.1f, c.flags);
        // 0.1 seconds at 60 updates a second are 6 updates; the counts in the table depend on it.
        ASSERT_EQ(pAnimation->blendFrames, 6);
        for (int32 i = 0; i < 4; i++)
            pAnimation->Update();
        EXPECT_FLOAT_EQ(pAnimation->currentFrame, c.current);
        pAnimation->Update();
        pAnimation->Update();
        // With the sixth update currentFrame switches from the old definition's frame to that of
        // the new one, including what ANIMBLEND_ADVANCE_NEXT has added to it meanwhile.
        EXPECT_FLOAT_EQ(pAnimation->currentFrame, c.next);
        EXPECT_EQ(pAnimation->pCurrentDef, pAnimation->GetAnimDef("long"));
        EXPECT_FLOAT_EQ(pAnimation->GetNodeMatrix(0)->m[3][0], c.next);
    }
}

TEST_F(AnimationTest, FrameRateComesFromTheDisplaySettings)
{
    Write("moves.anm", PlayWriter());
    // Starts only the file system. The fixture's Start would initialise the animation module at
    // once, before the loop has set the refresh rate which Animation_Init reads.
    scratch.Start();
    float savedRate = DisplaySettings.refreshRate;
    struct Case
    {
        const char* what;
        float rateAtInit, rateLater;
        // 30 divided by the rate in use: 30 / 60 = 0.5, 30 / 30 = 1 and 30 / 50 = 0.6. In the
        // second row the later rate of 60 is ignored, because the one read at initialisation was
        // usable.
        float speed;
        int32 blendFrames; // of a 1-second Play
    } cases[] = {
        {"60 updates a second", 60, 60, 0.5f, 60},
        {"30 updates a second", 30, 60, 1.0f, 30},
        {"a rate of 0 is read again when used", 0, 50, 0.6f, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DisplaySettings.refreshRate = c.rateAtInit;
        Animation_Init();
        DisplaySettings.refreshRate = c.rateLater;
        Animation* pAnimation = Create("moves");
        ASSERT_NE(pAnimation, nullptr);
        EXPECT_FLOAT_EQ(pAnimation->speed, c.speed);
        pAnimation->Play(pAnimation->GetAnimDef("hold"), 1.0f, 0);
        EXPECT_EQ(pAnimation->blendFrames, c.blendFrames);
        // Blend times too long or not a number still give a count of updates.
        pAnimation->Play(pAnimation->GetAnimDef("hold"), 1e30f, 0);
        // The number of updates is clamped to the largest int32, since converting such a float
        // directly would be undefined.
        EXPECT_EQ(pAnimation->blendFrames, INT32_MAX);
        pAnimation->Play(pAnimation->GetAnimDef("hold"), std::nanf(""), 0);
        EXPECT_EQ(pAnimation->blendFrames, 1);
        // The instance has to go before the module is shut down, and the module has to restart for
        // the next rate to be read.
        Destroy(pAnimation);
        Animation_Deinit();
    }
    DisplaySettings.refreshRate = savedRate;
}

TEST_F(AnimationTest, TemplatesAreSharedByNameAndCounted)
{
    AnimWriter writer;
    writer.nmbrOfFrames = 5;
    writer.nodes.push_back(RootNode({KeyAt(0, 1, 0, 0)}));
    Write("skate.anm", writer);
    Start();
    // The extension is dropped and letter case ignored, so both calls name the same template.
    Animation* pFirst = Create("skate.anim");
    Animation* pSecond = Create("SKATE");
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pFirst->pTemplate, pSecond->pTemplate);
    EXPECT_EQ(pFirst->pTemplate->referenceCount, 2);
    EXPECT_STREQ(pFirst->GetName(), "skate");
    EXPECT_EQ(pFirst->GetNmbrOfNodes(), 1);
    EXPECT_EQ(pFirst->GetNmbrOfFrames(), 5);
    EXPECT_EQ(Animation_GetNmbrOfTemplates(), 1);
    EXPECT_EQ(Animation_GetNmbrOfInstances(), 2);

    // The fixture's Destroy also takes the instance off its list; otherwise TearDown would destroy
    // it a second time.
    Destroy(pFirst);
    EXPECT_EQ(pSecond->pTemplate->referenceCount, 1);
    EXPECT_EQ(Animation_GetNmbrOfTemplates(), 1);
    Destroy(pSecond);
    EXPECT_EQ(Animation_GetNmbrOfTemplates(), 0);
    EXPECT_EQ(Animation_GetNmbrOfInstances(), 0);

    // Once freed, the next Create reads the file again.
    writer.nodes[0].keys[0].position[0] = 2;
    Write("skate.anm", writer);
    Animation* pAgain = Create("skate");
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(pAgain->GetNodeMatrix(0)->m[3][0], 2);
}

TEST_F(AnimationTest, AnInstanceStartsOnFrameZeroAtRest)
{
    AnimWriter writer;
    writer.nmbrOfFrames = 3;
    writer.nodes.push_back(RootNode({KeyAt(0, 0, 1, 0), KeyAt(2, 0, 3, 0)}));
    writer.nodes.push_back({{0, 0, 0}, 0, {AnimWriter_Key(0)}});
    Write("rest.anm", writer);
    Start();
    Animation* pAnimation = Create("rest");
    ASSERT_NE(pAnimation, nullptr);
    EXPECT_EQ(pAnimation->pMatrices, matrices);
    EXPECT_EQ(pAnimation->pCurrentDef, nullptr);
    EXPECT_EQ(pAnimation->pNextDef, nullptr);
    EXPECT_EQ(pAnimation->blendFrames, 0);
    EXPECT_EQ(pAnimation->blendFlags, 0u);
    EXPECT_FLOAT_EQ(pAnimation->speed, 0.5f);
    for (int32 i = 0; i < 2; i++)
    {
        AnimNode* pNode = &pAnimation->GetNodes()[i];
        // No pose or matrix is valid yet, so the work is put off until a matrix is asked for.
        EXPECT_EQ(pNode->state, 0u) << i;
        // The pivot is not copied per instance: it points into the template's file data until
        // SetNodePivot replaces it.
        EXPECT_EQ(pNode->pPivot, &pAnimation->pTemplate->pAnimData->pNodes[i].pivot) << i;
    }
    ExpectNear(Translation(pAnimation->GetNodeMatrix(1)), 0, 1, 0);
    // Updates with nothing played stay on frame 0.
    pAnimation->Update();
    EXPECT_EQ(pAnimation->currentFrame, 0);
}

TEST_F(AnimationTest, InstanceListHolds512)
{
    AnimWriter writer;
    writer.nodes.push_back(RootNode({AnimWriter_Key(0)}));
    Write("many.anm", writer);
    Start();
    for (int32 i = 0; i < ANIMATION_MAX_INSTANCES; i++)
        ASSERT_NE(Create("many"), nullptr) << i;
    EXPECT_EQ(Animation_GetNmbrOfInstances(), ANIMATION_MAX_INSTANCES);
    // Calls Animation::Create directly and in the child process, so this process keeps its 512
    // instances for TearDown to release.
    EXPECT_EXIT(Animation::Create("many", matrices), ::testing::ExitedWithCode(1), "list full");
}

TEST_F(AnimationTest, FatalChecks)
{
    Write("moves.anm", PlayWriter());
    std::string longName(31, 'a');
    Start();
    // The last frame is accepted.
    Animation* pAnimation = Create("moves");
    ASSERT_NE(pAnimation, nullptr);
    // With 40 frames the last index is 39. This and frame 0 have to pass here so that the rows at
    // 39.01 and -0.01 mark the exact limits.
    pAnimation->Tween(39.0f, 1.0f);
    pAnimation->Tween(0.0f, 1.0f);

    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* message;
    } cases[] = {
        {"NULL name", [&] { Animation::Create(NULL, matrices); }, "NULL pointer passed to Animation::Create"},
        {"32 characters", [&] { Animation::Create((longName + "b").c_str(), matrices); }, "Filename too long a"},
        // (no loose file name holds 31 characters and ".anm", so the file is looked for and not found)
        {"31 characters are looked for", [&] { Animation::Create(longName.c_str(), matrices); },
         "Animation::Create: a{31}\\.anm does not exist"},
        {"missing file", [&] { Animation::Create("nothere.x", matrices); }, "Animation::Create: nothere.anm does not"},
        {"frame above the last", [&] { pAnimation->Tween(39.01f, 1.0f); }, "moves frameNmbr \\(39.01\\) out of range"},
        {"frame below 0", [&] { pAnimation->Tween(-0.01f, 1.0f); }, "out of range \\(last frame is 39\\)"},
        {"node below 0", [&] { pAnimation->GetNodeMatrix(-1); }, "Node index -1 out of range \\(1\\)"},
        {"node past the last", [&] { pAnimation->GetNodeMatrix(1); }, "Node index 1 out of range \\(1\\)"},
        {"missing definition", [&] { pAnimation->GetAnimDef("jump"); }, "Animation 'jump' not found"},
        {"ping-pong",
         [&]
         {
             // The first update only ends the blend; the second is the first that has to advance
             // the ping-pong definition.
             pAnimation->Play(pAnimation->GetAnimDef("pingpong"), 0, 0);
             pAnimation->Update();
             pAnimation->Update();
         },
         "PINGPONG not supported yet"},
        {"destroyed once too often",
         [&]
         {
             // The count is spoilt in the child process only, so the instance here keeps its real
             // count and TearDown can destroy it.
             pAnimation->pTemplate->referenceCount = 0;
             pAnimation->Destroy();
         },
         "Animation::Destroy: Illegal reference count: 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(1), c.message);
    }
}

TEST_F(AnimationTest, MalformedFilesTable)
{
    AnimWriter writer;
    writer.nmbrOfFrames = 10;
    writer.nodes.push_back(RootNode({KeyAt(0, 0, 0, 0), KeyAt(5, 1, 0, 0), KeyAt(9, 2, 0, 0)}));
    writer.nodes.push_back({{1, 0, 0}, 0, {KeyAt(0, 0, 0, 0), KeyAt(9, 1, 0, 0)}});
    writer.defs = {{"walk", ANIMDEF_MODE_LOOP, 0, 9, 0}, {"zwalk", ANIMDEF_MODE_LOOP, 0, 9, 0}};
    // The intact file from which every row starts. Each row damages one thing, so that the message
    // can be traced to that field.
    const std::vector<uint8_t> good = writer.Build();
    AnmFileHeader header;
    std::memcpy(&header, good.data(), sizeof(header));
    // Byte position of a node record. Within it the rows patch the parent at +20, the number of
    // keys at +24 and the offset of the key table at +28.
    auto nodeAt = [&](int32 n) { return header.nodesOffset + (uint32)n * sizeof(AnmFileNode); };
    auto node = [&](const std::vector<uint8_t>& bytes, int32 n)
    {
        AnmFileNode record;
        std::memcpy(&record, bytes.data() + nodeAt(n), sizeof(record));
        return record;
    };
    // Patches four bytes through memcpy, because the position need not be aligned for a uint32. In
    // the header the rows use +4 for the frames, +8 and +12 for the count and offset of the nodes,
    // and +16 and +20 for those of the definitions.
    auto put = [](std::vector<uint8_t>& bytes, size_t at, uint32 value) { std::memcpy(&bytes[at], &value, 4); };
    auto get = [](const std::vector<uint8_t>& bytes, size_t at)
    {
        uint32 value;
        std::memcpy(&value, &bytes[at], 4);
        return value;
    };
    const uint32 size = (uint32)good.size();
    // The second key of node 0, whose fields are offsets of further records. A key with a
    // predecessor is needed for the case of decreasing frames.
    const uint32 key1 = node(good, 0).keysOffset + sizeof(AnmFileKey);

    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        // A regular expression searched for in the child's error output, hence the escaped
        // brackets. With 0 frames the last frame is -1, so even the starting frame 0 is out of
        // range.
        const char* message;
    } cases[] = {
        {"too short", [](std::vector<uint8_t>& b) { b.resize(20); }, "bad.anm: the file is too short"},
        {"node table outside", [&](std::vector<uint8_t>& b) { put(b, 12, size - 32); }, "node table: 2 records"},
        {"node table misaligned", [&](std::vector<uint8_t>& b) { put(b, 12, header.nodesOffset + 2); },
         "Misaligned fixup pointer"},
        {"parent past the last node", [&](std::vector<uint8_t>& b) { put(b, nodeAt(1) + 20, 2); },
         "node 1 has parent 2 \\(2 nodes\\)"},
        {"parent below -1", [&](std::vector<uint8_t>& b) { put(b, nodeAt(1) + 20, (uint32)-2); },
         "node 1 has parent -2"},
        {"a node its own parent", [&](std::vector<uint8_t>& b) { put(b, nodeAt(0) + 20, 0); },
         "node 0 is its own ancestor"},
        {"two nodes each other's parent", [&](std::vector<uint8_t>& b) { put(b, nodeAt(0) + 20, 1); },
         "is its own ancestor"},
        {"no keys", [&](std::vector<uint8_t>& b) { put(b, nodeAt(1) + 24, 0); }, "node 1 has 0 keys"},
        {"key table outside", [&](std::vector<uint8_t>& b) { put(b, nodeAt(0) + 28, size - 8); },
         "node 0 key table: 3 records"},
        {"key record outside", [&](std::vector<uint8_t>& b) { put(b, key1 + 4, size - 8); },
         "node 0 key 1: 1 records of 16 bytes"},
        {"key record missing", [&](std::vector<uint8_t>& b) { put(b, key1 + 8, 0); }, "node 0 key 1: no offset"},
        {"key frames decrease", [&](std::vector<uint8_t>& b) { put(b, get(b, key1) + 12, (uint32)-1); },
         "node 0 key 1 is at frame -1, before frame 0"},
        {"two nodes share a key table",
         [&](std::vector<uint8_t>& b) { put(b, nodeAt(1) + 28, node(good, 0).keysOffset); },
         "overlaps one read before"},
        {"definition table outside", [&](std::vector<uint8_t>& b) { put(b, 20, size - 16); },
         "definition table: 2 records"},
        {"negative definition count", [&](std::vector<uint8_t>& b) { put(b, 16, (uint32)-1); }, "negative count -1"},
        {"definition name not ended in the file",
         [&](std::vector<uint8_t>& b)
         {
             // The name is made to start on the file's last byte, now an 'x', so no terminator
             // follows before the data ends.
             b.back() = 'x';
             put(b, header.animDefsOffset + 16, size - 1);
         },
         "definition 1: the name at"},
        {"no nodes", [&](std::vector<uint8_t>& b) { put(b, 8, 0); }, "Animation 'bad' has no nodes"},
        {"no frames", [&](std::vector<uint8_t>& b) { put(b, 4, 0); }, "out of range \\(last frame is -1\\)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        scratch.Write("bad.anm", bytes);
        Start();
        EXPECT_EXIT(Animation::Create("bad", matrices), ::testing::ExitedWithCode(1), c.message);
        // Create exits in the child only, so here the module is still running without an instance
        // and can be stopped; the next Start initialises it again.
        Animation_Deinit();
    }
    // The undamaged file loads.
    scratch.Write("bad.anm", good);
    Start();
    EXPECT_NE(Create("bad"), nullptr);
}
