/*
 * Checks what the blitter shapes send to Direct3D: the vertices they write, the draw calls, the
 * lock flags and the states they leave behind. The shapes share one vertex buffer and a cursor: a
 * draw appends behind the earlier vertices, or discards the buffer and starts at 0 when its own do
 * not fit. Most tests read the logs and the buffer of the Direct3D test layer, so the logs have to
 * be cleared before a call is counted. The last test draws real pixels and is skipped without a
 * display.
 */
#include "Blitter.h"

#include "FatalChecks.h"
#include "Image.h"
#include "Material.h"
#include "Matrix.h"
#include "RenderTestEnv.h"
#include "System.h"
#include "View.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
class BlitterTest : public ::testing::Test
{
  protected:
    RenderTestEnv env;
    void SetUp() override
    {
        ASSERT_TRUE(env.Start());
        // Removes what starting the environment has logged, so that ExpectOneDraw sees only the
        // calls of the test.
        D3D8Test_ClearLogs();
    }
};
using BlitterDeathTest = BlitterTest;

// The whole shared buffer, not the latest draw: after a second appended draw its vertices follow
// those of the first and have to be indexed from there.
const DX8Vertex* Vertices()
{
    return (const DX8Vertex*)D3D8Test_GetVertexBufferData(pVerticeList);
}

void ExpectPosition(const DX8Vertex& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

// The one draw and lock of a call.
void ExpectOneDraw(D3DPRIMITIVETYPE type, UINT start, UINT primitives, DWORD lockFlags)
{
    // Counts since the last clearing of the logs, so a test that draws again has to clear them
    // first.
    const std::vector<D3D8TestDraw>& draws = D3D8Test_GetDraws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].type, type);
    EXPECT_EQ(draws[0].startVertex, start);
    EXPECT_EQ(draws[0].primitiveCount, primitives);
    EXPECT_EQ(draws[0].vertexShader, (DWORD)DX8_VERTEX_FVF);
    EXPECT_EQ(draws[0].pStream, pVerticeList);
    // Three floats of position, a 4-byte colour and two texture coordinates: 12 + 4 + 8 bytes.
    EXPECT_EQ(draws[0].stride, 24u);
    ASSERT_EQ(D3D8Test_GetLocks().size(), 1u);
    EXPECT_EQ(D3D8Test_GetLocks()[0].flags, lockFlags);
}
} // namespace

TEST(Blitter, ColoursTruncateEachChannel)
{
    const struct
    {
        Vector colour;
        // Channels are scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so 0x7F, and
        // 0.999 gives 254.7 and so 0xFE. Alpha ends up in the top byte.
        uint32 argb;
    } cases[] = {
        {{1.0f, 0.5f, 0.0f, 1.0f}, 0xFFFF7F00u},
        {{0.0f, 0.0f, 1.0f, 0.5f}, 0x7F0000FFu},
        {{0.999f, 0.1f, 0.2f, 0.0f}, 0x00FE1933u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Blitter_Colour(&c.colour), c.argb);
}

TEST_F(BlitterTest, ABoxIsOneLineStripThroughItsCorners)
{
    // Opposite corners (0, 0, 0) and (1, 2, 3). A cube's 12 edges cannot be drawn in one stroke
    // without repeating some, so the strip has 15 segments and 16 vertices.
    BlitterBox box = {{0, 0, 0, 0}, {1, 2, 3, 0}, {1, 0.5f, 0, 1}, {0, 0, 0, 0}};
    box.Draw(1);
    ExpectOneDraw(D3DPT_LINESTRIP, 0, 15, D3DLOCK_NOOVERWRITE);
    const DX8Vertex* v = Vertices();
    ExpectPosition(v[0], 0, 0, 0, "corner 0");
    ExpectPosition(v[1], 0, 0, 3, "corner 1");
    ExpectPosition(v[2], 1, 0, 3, "corner 2");
    ExpectPosition(v[3], 1, 0, 0, "corner 3");
    ExpectPosition(v[4], 1, 2, 0, "corner 7");
    ExpectPosition(v[15], 1, 2, 3, "corner 6 ends the strip");
    EXPECT_EQ(v[7].colour, 0xFFFF7F00u);
    EXPECT_EQ(verticeListCursor, 16);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_ALPHABLENDENABLE), (DWORD)TRUE);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CW);
    // With culling switched off globally, the state after a draw has to be D3DCULL_NONE, where the
    // first half of the test found D3DCULL_CW.
    cullingDisabled = 1;
    System_SetDefaultRenderStates();
    box.Draw(1);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_NONE);
}

TEST_F(BlitterTest, TheCursorAppendsWithoutOverwriteAndDiscardsWhenFull)
{
    const struct
    {
        // A box needs 16 vertices and the buffer holds 2048, but the end must stay below that
        // limit. From 2031 the box ends at 2047 and is appended; from 2032 it would end at exactly
        // 2048, so the buffer is discarded and the box starts at 0.
        int32 cursor;
        UINT start;
        DWORD flags;
        int32 after;
    } cases[] = {
        {0, 0, D3DLOCK_NOOVERWRITE, 16},
        {2031, 2031, D3DLOCK_NOOVERWRITE, 2047}, // 2031 + 16 < 2048
        {2032, 0, D3DLOCK_DISCARD, 16},
        {2040, 0, D3DLOCK_DISCARD, 16},
    };
    BlitterBox box = {{0, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}};
    for (const auto& c : cases)
    {
        D3D8Test_ClearLogs();
        verticeListCursor = c.cursor;
        box.Draw(1);
        ExpectOneDraw(D3DPT_LINESTRIP, c.start, 15, c.flags);
        // The lock covers just the new vertices, counted in bytes. Locking more without overwrite
        // would reach into vertices that earlier draws may still be using.
        EXPECT_EQ(D3D8Test_GetLocks()[0].offset, c.start * 24u) << c.cursor;
        EXPECT_EQ(D3D8Test_GetLocks()[0].size, 16u * 24u) << c.cursor;
        EXPECT_EQ(verticeListCursor, c.after) << c.cursor;
    }
}

TEST_F(BlitterTest, ASphereIsTwentyOpenRings)
{
    BlitterSphere sphere = {10, 20, 30, 2, {0, 1, 0, 1}};
    sphere.Draw(1);
    const std::vector<D3D8TestDraw>& draws = D3D8Test_GetDraws();
    // Every ring is a strip of its own with 10 vertices and 9 segments. The points are 36 degrees
    // apart, so the tenth lies at 324 degrees and the ring stays open.
    ASSERT_EQ(draws.size(), 20u);
    for (size_t i = 0; i < draws.size(); i++)
    {
        EXPECT_EQ(draws[i].type, D3DPT_LINESTRIP);
        EXPECT_EQ(draws[i].startVertex, i * 10);
        EXPECT_EQ(draws[i].primitiveCount, 9u);
    }
    EXPECT_EQ(verticeListCursor, 200);
    const DX8Vertex* v = Vertices();
    // The first latitude ring (at the pole) is one point; the first meridian runs down x = r sin a, z = r cos a.
    ExpectPosition(v[0], 10, 20, 32, "pole");
    ExpectPosition(v[9], 10, 20, 32, "pole again");
    ExpectPosition(v[10], 10, 20, 32, "meridian start");
    ExpectPosition(v[15], 10, 20, 28, "meridian at half a turn");
    // One step of 36 degrees along the meridian: sin 36 is 0.5878 and cos 36 is 0.8090, each times
    // the radius 2 and added to the centre.
    EXPECT_NEAR(v[11].x, 10 + 2 * 0.5877853f, 1e-3f);
    EXPECT_NEAR(v[11].z, 30 + 2 * 0.8090170f, 1e-3f);
    EXPECT_EQ(v[3].colour, 0xFF00FF00u);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CW);
}

TEST_F(BlitterTest, LinesAreOneListWithAColourAtEachEnd)
{
    Blitter_Line3D lines[2] = {
        {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 1}, {0, 0, 1, 1}},
        {{0, 1, 0, 0}, {0, 1, 5, 0}, {1, 1, 1, 1}, {0, 0, 0, 1}},
    };
    // A cursor other than 0 shows that the draw starts at the cursor: two lines add four vertices,
    // 7 to 10, and leave it at 11.
    verticeListCursor = 7;
    // Draw is called on the first element and reads the following ones from memory, so count must
    // not exceed the elements of the array from there on.
    lines[0].Draw(2);
    ExpectOneDraw(D3DPT_LINELIST, 7, 2, D3DLOCK_NOOVERWRITE);
    const DX8Vertex* v = Vertices() + 7;
    ExpectPosition(v[1], 1, 0, 0, "end of the first");
    ExpectPosition(v[3], 0, 1, 5, "end of the second");
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
    EXPECT_EQ(v[1].colour, 0xFF0000FFu);
    EXPECT_EQ(verticeListCursor, 11);
    // 1,023 lines fit a discarded buffer.
    std::vector<Blitter_Line3D> many(1023, lines[0]);
    D3D8Test_ClearLogs();
    // 1,023 lines need 2,046 vertices, which no longer fit behind the 11 already there but do fit
    // an empty buffer.
    many[0].Draw(1023);
    ExpectOneDraw(D3DPT_LINELIST, 0, 1023, D3DLOCK_DISCARD);
}

TEST_F(BlitterTest, ParticlesFaceTheCameraAndTurnTheirTexture)
{
    const Vector position = {0, 0, -10, 0};
    const Vector target = {0, 0, 0, 0};
    pDefaultView->SetLookAt(&position, &target); // right (1, 0, 0), up (0, 1, 0)
    // Two different modes, neither of them the clamping used while drawing, so the checks at the
    // end notice a mode that was not restored or was swapped with the other.
    pd3dDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
    pd3dDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
    Blitter_Particle particles[2] = {
        {{5, 6, 7, 0}, {1, 1, 1, 1}, 2.0f, 0.0f},
        {{0, 0, 0, 0}, {1, 1, 1, 1}, 1.0f, 1.5707964f},
    };
    particles[0].Draw(2);
    ExpectOneDraw(D3DPT_TRIANGLELIST, 0, 4, D3DLOCK_NOOVERWRITE);
    // Six vertices per particle, two triangles sharing a diagonal. For the first one up - right is
    // (-1, 1, 0); times the size 2 and added to (5, 6, 7) it gives corner 0 at (3, 8, 7).
    const DX8Vertex* v = Vertices();
    // P + D, P - S, P + S, P - S, P + S, P - D with D = (up - right) s and S = (up + right) s.
    const float corners[6][5] = {{3, 8, 7, 0, 0}, {3, 4, 7, 0, 1}, {7, 8, 7, 1, 0},
                                 {3, 4, 7, 0, 1}, {7, 8, 7, 1, 0}, {7, 4, 7, 1, 1}};
    for (int i = 0; i < 6; i++)
    {
        ExpectPosition(v[i], corners[i][0], corners[i][1], corners[i][2], "corner");
        EXPECT_EQ(v[i].u, corners[i][3]) << i;
        EXPECT_EQ(v[i].v, corners[i][4]) << i;
    }
    // A quarter turn: corner 0 takes (1, 0), corner 3 (0, 1).
    EXPECT_NEAR(v[6].u, 1.0f, 1e-3f);
    EXPECT_NEAR(v[6].v, 0.0f, 1e-3f);
    EXPECT_NEAR(v[11].u, 0.0f, 1e-3f);
    EXPECT_NEAR(v[11].v, 1.0f, 1e-3f);
    // Clamped for the call, then as they were.
    EXPECT_EQ(RenderTest_StageState(D3DTSS_ADDRESSU), (DWORD)D3DTADDRESS_WRAP);
    EXPECT_EQ(RenderTest_StageState(D3DTSS_ADDRESSV), (DWORD)D3DTADDRESS_MIRROR);
}

TEST_F(BlitterTest, ImagesAre2DQuadsAndPutTheTransformsBack)
{
    // An oblique view, so that a view matrix left at the identity or at the 2D setting would
    // differ from the saved one.
    const Vector position = {1, 2, 3, 0};
    const Vector target = {4, 5, 6, 0};
    pDefaultView->SetLookAt(&position, &target);
    D3DMATRIX viewBefore, projectionBefore;
    pd3dDevice->GetTransform(D3DTS_VIEW, &viewBefore);
    pd3dDevice->GetTransform(D3DTS_PROJECTION, &projectionBefore);

    // The fields are left, top, right, bottom and depth, then u, v, width and height in the
    // texture, a scale and the colour: u runs from 0.25 to 0.75 and v from 0.5 to 1.
    Blitter_Image image = {10, 20, 30, 40, 0.5f, 0.25f, 0.5f, 0.75f, 1.0f, {1, 1, 1, 0.5f}};
    image.Draw(1);
    ExpectOneDraw(D3DPT_TRIANGLELIST, 0, 2, D3DLOCK_NOOVERWRITE);
    const DX8Vertex* v = Vertices();
    const float expected[6][4] = {{10, 20, 0.25f, 0.5f}, {10, 40, 0.25f, 1.0f}, {30, 20, 0.75f, 0.5f},
                                  {10, 40, 0.25f, 1.0f}, {30, 20, 0.75f, 0.5f}, {30, 40, 0.75f, 1.0f}};
    for (int i = 0; i < 6; i++)
    {
        ExpectPosition(v[i], expected[i][0], expected[i][1], 0.5f, "image corner");
        EXPECT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_EQ(v[i].v, expected[i][3]) << i;
        EXPECT_EQ(v[i].colour, 0x7FFFFFFFu) << i;
    }
    D3DMATRIX viewAfter, projectionAfter, world;
    pd3dDevice->GetTransform(D3DTS_VIEW, &viewAfter);
    pd3dDevice->GetTransform(D3DTS_PROJECTION, &projectionAfter);
    pd3dDevice->GetTransform(D3DTS_WORLD, &world);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
        {
            EXPECT_EQ(viewAfter.m[r][c], viewBefore.m[r][c]) << r << c;
            EXPECT_EQ(projectionAfter.m[r][c], projectionBefore.m[r][c]) << r << c;
        }
    EXPECT_EQ(world.m[3][0], 0.0f); // the world through the current view: the identity
    EXPECT_EQ(world.m[0][0], 1.0f);

    // Each corner through the matrix first: a translation by (100, 200).
    Matrix move;
    move.SetIdentity();
    move.m[3][0] = 100.0f;
    move.m[3][1] = 200.0f;
    image.Draw(1, &move);
    // The second draw is appended, so its vertices are 6 to 11. The top left corner (10, 20) moves
    // to (110, 220).
    ExpectPosition(Vertices()[6], 110, 220, 0.5f, "moved top left");
    ExpectPosition(Vertices()[11], 130, 240, 0.5f, "moved bottom right");
    EXPECT_EQ(verticeListCursor, 12);
}

TEST_F(BlitterTest, UntexturedImagesResetTheMaterialAndTurnTheirColour)
{
    // Starts from a textured stage, so that D3DTOP_DISABLE afterwards can only come from the draw
    // resetting the material.
    pd3dDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    // Bytes red 0x10, green 0x20, blue 0x40, alpha 0x80.
    Blitter_UntexturedImage image = {0, 0, 8, 4, 0.0f, 0x80402010u};
    image.Draw(1);
    ExpectOneDraw(D3DPT_TRIANGLELIST, 0, 2, D3DLOCK_NOOVERWRITE);
    EXPECT_EQ(RenderTest_StageState(D3DTSS_COLOROP), (DWORD)D3DTOP_DISABLE);
    const DX8Vertex* v = Vertices();
    const float corners[6][2] = {{0, 0}, {0, 4}, {8, 0}, {8, 0}, {0, 4}, {8, 4}};
    for (int i = 0; i < 6; i++)
    {
        ExpectPosition(v[i], corners[i][0], corners[i][1], 0.0f, "untextured corner");
        // This colour is stored with red in the lowest byte, while Direct3D wants blue there. Red
        // and blue change places, and 0x80402010 becomes 0x80102040.
        EXPECT_EQ(v[i].colour, 0x80102040u) << i;
    }
}

TEST_F(BlitterTest, StripsAndFansDrawTheirVerticesAsGiven)
{
    Blitter_TriStrip strip[3] = {
        {{0, 0, 0, 0}, {1, 0, 0, 1}, 0, 0}, {{1, 0, 0, 0}, {0, 1, 0, 1}, 1, 0}, {{0, 1, 0, 0}, {0, 0, 1, 1}, 0, 1}};
    strip[0].Draw(3, 1.0f);
    ExpectOneDraw(D3DPT_TRIANGLESTRIP, 0, 1, D3DLOCK_NOOVERWRITE);
    EXPECT_EQ(Vertices()[1].colour, 0xFF00FF00u);
    EXPECT_EQ(Vertices()[2].v, 1.0f);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CW);

    D3D8Test_ClearLogs();
    Blitter_TriFan fan[4] = {{{50, 50, 0, 0}, {1, 1, 1, 1}, 0.5f, 0.5f},
                             {{40, 40, 0, 0}, {1, 1, 1, 1}, 0, 0},
                             {{60, 40, 0, 0}, {1, 1, 1, 1}, 1, 0},
                             {{60, 60, 0, 0}, {1, 1, 1, 1}, 1, 1}};
    fan[0].Draw2D(4, 0.0f);
    // A strip or fan of n vertices gives n - 2 triangles. The fan's four follow the strip's three,
    // hence start 3, two triangles and a cursor of 7.
    ExpectOneDraw(D3DPT_TRIANGLEFAN, 3, 2, D3DLOCK_NOOVERWRITE);
    ExpectPosition(Vertices()[6], 60, 60, 0, "fan end");
    EXPECT_EQ(verticeListCursor, 7);

    // The longest strip fits a discarded buffer.
    std::vector<Blitter_TriStrip> longStrip(2047, strip[0]);
    D3D8Test_ClearLogs();
    // 2,047 is the largest count below the limit of 2,048. Behind the 7 vertices already there it
    // does not fit, so the buffer is discarded.
    longStrip[0].Draw(2047, 1.0f);
    ExpectOneDraw(D3DPT_TRIANGLESTRIP, 0, 2045, D3DLOCK_DISCARD);
}

TEST_F(BlitterDeathTest, CountsThatCannotBeDrawn)
{
    const FatalCheckCase cases[] = {
        {"no box", [] { BlitterBox().Draw(0); }, "\\(count >= 1\\)\nCount is less than 1"},
        {"no sphere", [] { BlitterSphere().Draw(0); }, "\\(count >= 1\\)\nCount is less than 1"},
        {"no line", [] { Blitter_Line3D().Draw(0); }, "\\(count >= 1\\)\nCount is less than 1"},
        {"no particle", [] { Blitter_Particle().Draw(-1); }, "\\(count >= 1\\)\nCount is less than 1"},
        {"no image", [] { Blitter_Image().Draw(0); }, "\\(count >= 1\\)\nCount is less than 1"},
        {"no untextured image", [] { Blitter_UntexturedImage().Draw(0); }, "\\(count >= 1\\)\nCount is less than 1"},
        {"no matrix",
         []
         {
             Blitter_Image image = {};
             image.Draw(1, NULL);
         },
         "\\(pMatrix\\)\nNULL pointer"},
        {"a two-vertex strip", [] { Blitter_TriStrip().Draw(2, 1.0f); }, "\\(count >= 3\\)\nCount is less than 3"},
        {"a two-vertex fan", [] { Blitter_TriFan().Draw2D(2, 1.0f); },
         "\\(count > 2\\)\nBlitter_TriFan::Draw2D - not enough vertices to draw a trifan"},
        {"1,024 lines",
         []
         {
             // Two vertices per line make 2,048, which is not below the limit, so 1,023 is the
             // most. The array is static to keep it off the stack.
             static Blitter_Line3D lines[1024];
             lines[0].Draw(1024);
         },
         "\\(count\\*2 < DX8_MAX_VERTICES\\)\nBlitter_Line3D::Draw - too many vertices to fit in buffer"},
        {"a 2,048-vertex strip",
         []
         {
             static Blitter_TriStrip strip[2048];
             strip[0].Draw(2048, 1.0f);
         },
         "\\(count < DX8_MAX_VERTICES\\)\nBlitter_TriStrip::Draw - too many vertices to fit in buffer"},
        {"a 2,048-vertex fan",
         []
         {
             static Blitter_TriFan fan[2048];
             fan[0].Draw2D(2048, 1.0f);
         },
         "\\(count < DX8_MAX_VERTICES\\)\nBlitter_TriFan::Draw2D - too many vertices to fit in buffer"},
        // Too many particles for the buffer: the lock fails and its check fires.
        {"342 particles",
         []
         {
             // Six vertices each make 2,052, more than the buffer's 2,048; 341 particles would
             // need 2,046 and fit.
             static Blitter_Particle particles[342];
             particles[0].Draw(342);
         },
         "\\(SUCCEEDED\\(result\\)\\)\nBlitter_Particle::Draw: failed to lock pVerticeBuffer"},
    };
    ExpectFatalChecks(cases);
}

TEST_F(BlitterDeathTest, AFailedLockNamesTheClass)
{
    const FatalCheckCase cases[] = {
        {"box", [] { BlitterBox().Draw(1); }, "BlitterBox::Draw: failed to lock pVerticeList"},
        {"sphere", [] { BlitterSphere().Draw(1); }, "BlitterSphere::Draw: failed to lock pVerticeList"},
        {"line", [] { Blitter_Line3D().Draw(1); }, "Blitter_Line3D::Draw: failed to lock pVerticeList"},
        {"particle", [] { Blitter_Particle().Draw(1); }, "Blitter_Particle::Draw: failed to lock pVerticeBuffer"},
        {"image", [] { Blitter_Image().Draw(1); }, "Blitter_Image::Draw: failed to lock pVerticeList"},
        {"moved image",
         []
         {
             Matrix m;
             m.SetIdentity();
             Blitter_Image().Draw(1, &m);
         },
         "Blitter_Image::Draw: failed to lock pVerticeList"},
        {"untextured", [] { Blitter_UntexturedImage().Draw(1); },
         "Blitter_UntexturedImage::Draw: failed to lock pVerticeList"},
        {"strip",
         []
         {
             // Three vertices are the minimum, so the count check passes and the failed lock is
             // what gets reported.
             Blitter_TriStrip strip[3] = {};
             strip[0].Draw(3, 1.0f);
         },
         "Blitter_TriStrip::Draw: failed to lock pVerticeList"},
        {"fan",
         []
         {
             Blitter_TriFan fan[3] = {};
             fan[0].Draw2D(3, 1.0f);
         },
         "Blitter_TriFan::Draw2D: failed to lock pVerticeList"},
    };
    // Makes every lock fail until it is switched off again below, which the tests that follow
    // depend on.
    D3D8Test_FailVertexBufferLock(true);
    ExpectFatalChecks(cases);
    D3D8Test_FailVertexBufferLock(false);
}

TEST(BlitterPictures, QuadsFansAndTexelsLandWhereTheyAreDrawn)
{
    RenderTestEnv env;
    if (!env.Start(true))
        GTEST_SKIP() << "no display";
    RenderTest_AsTheGameRuns();
    // A 2 x 2 texture, point-filtered: red, green over blue, white.
    Image image;
    image.Init(2, 2, NULL);
    const uint32 texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu}; // bytes R, G, B, A
    std::memcpy(image.pImageData, texels, sizeof(texels));
    Material* pChecker = Material::Create("checker", &image);
    // Point filtering and clamping keep neighbouring texels from mixing, so the samples can be
    // compared with exact colours.
    pChecker->flags |= MATERIAL_FLAG_POINT_FILTER | MATERIAL_FLAG_CLAMP_U | MATERIAL_FLAG_CLAMP_V;
    // The image is released before the material is used, so the material must not depend on its
    // pixels any more.
    image.Deinit();

    pd3dDevice->BeginScene();
    View_Clear(0, 0, 0, 0xFF);
    Blitter_UntexturedImage untextured = {20, 20, 100, 60, 0.0f, 0xFF20C0E0u}; // bytes E0, C0, 20
    untextured.Draw(1);
    Blitter_TriFan fan[4] = {{{300, 100, 0, 0}, {1, 1, 0, 1}, 0, 0},
                             {{250, 50, 0, 0}, {1, 1, 0, 1}, 0, 0},
                             {{350, 50, 0, 0}, {1, 1, 0, 1}, 0, 0},
                             {{350, 150, 0, 0}, {1, 1, 0, 1}, 0, 0}};
    // Leaves no material current, so the fan shows its plain vertex colour.
    Material_ResetCurrent(-1);
    fan[0].Draw2D(4, 1.0f);
    pChecker->Use(0);
    // Two texels across 80 pixels make each 40 pixels wide, and the samples at 420 and 460 hit the
    // texel centres.
    Blitter_Image quad = {400, 200, 480, 280, 0.0f, 0, 0, 1, 1, {1, 1, 1, 1}};
    quad.Draw(1);
    pd3dDevice->EndScene();
    RenderTest_SavePicture("blitter");

    const struct
    {
        const char* what;
        int x, y;
        DWORD expected;
    } samples[] = {
        {"untextured inside", 60, 40, 0xFFE0C020},
        {"left of it", 10, 40, 0xFF000000},
        {"below it", 60, 70, 0xFF000000},
        {"fan, first triangle", 300, 70, 0xFFFFFF00},
        {"fan, second triangle", 340, 100, 0xFFFFFF00},
        {"outside the fan", 260, 120, 0xFF000000},
        {"texel 0 top left", 420, 220, 0xFFFF0000},
        {"texel 1 top right", 460, 220, 0xFF00FF00},
        {"texel 2 bottom left", 420, 260, 0xFF0000FF},
        {"texel 3 bottom right", 460, 260, 0xFFFFFFFF},
    };
    for (const auto& s : samples)
        EXPECT_EQ(D3D8Test_ReadPixel(s.x, s.y), s.expected) << s.what;
    // The checker is still the current material here, so it is reset before being destroyed.
    Material_ResetCurrent(-1);
    pChecker->Destroy();
}
