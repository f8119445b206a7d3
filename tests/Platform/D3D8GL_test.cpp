// Pictures drawn by the OpenGL device, read back. Needs a display (the tests run under Xvfb); skipped without one.
#include <windows.h>

#include "D3D8Test.h"
#include "PlatformTest.h"
#include "Win32Test.h"

#include "System.h"

#include <d3d8.h>
#include <d3dx8.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
// Draws small shapes through the Direct3D 8 interface and compares pixels read back from the back
// buffer or the window with colours worked out by hand. For each test the fixture makes a window,
// a device, one shared dynamic vertex buffer and a 2D projection in pixel-like units, so states
// set by one test do not reach the next. The usual path is to set states, clear with ClearTo, send
// the vertices of Quad through Draw, then read pixels. A test that resets the device must first
// release the shared buffer, and calls CreateBuffer if it wants to use Draw again. The last tests
// bypass Draw and use their own managed buffers and vertex programs.
struct Vertex
{
    float x, y, z;
    D3DCOLOR colour;
    float u, v;
};
// The number 24 is written out as the stride and as the size factor in Draw, CreateBuffer and the
// append test: 12 bytes of position, 4 of colour and 8 of texture coordinates. A new field must
// change those places too.
static_assert(sizeof(Vertex) == 24, "the engine's 24-byte vertex");
// The flags have to describe the struct above exactly, because the device finds each part of a
// vertex from them: position first, then the diffuse colour, then one pair of texture coordinates.
const DWORD FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// In a D3DCOLOR shift 0 is blue, 8 green, 16 red and 24 alpha, so Channel(0xFF302010, 16) is 0x30.
// The result is signed so that PixelIs can subtract two channels without wrapping.
int Channel(DWORD pixel, int shift)
{
    return (int)((pixel >> shift) & 0xFF);
}

// The back buffer's pixel has the expected colour, each channel within 1 (blending rounds either way).
::testing::AssertionResult PixelIs(int x, int y, DWORD expected)
{
    const DWORD pixel = D3D8Test_ReadPixel(x, y);
    // The four bytes are compared one at a time, alpha included, since a difference of 1 in red is
    // 0x10000 in the whole number. 0xFF7F8081 passes for 0xFF808080, and 0xFF7E8080 does not.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(Channel(pixel, shift) - Channel(expected, shift)) > 1)
            return ::testing::AssertionFailure()
                   << "pixel " << x << ", " << y << " is " << std::hex << pixel << ", not " << expected;
    return ::testing::AssertionSuccess();
}

// Holds what a drawing test needs and frees it in TearDown. Googletest builds a new object for
// each test, so the pointers start as NULL and the texture list starts empty.
class D3D8Gl : public ::testing::Test
{
  protected:
    HWND hWnd = NULL;
    IDirect3D8* pD3D = NULL;
    IDirect3DDevice8* pDevice = NULL;
    // NULL while a test has given the buffer up for a device reset. TearDown checks for this, so a
    // test may also end without making the buffer again.
    IDirect3DVertexBuffer8* pBuffer = NULL;
    // Holds the reference of each texture MakeTexture made. Tests pass the returned pointer
    // straight to SetTexture and never release it themselves.
    std::vector<IDirect3DTexture8*> textures;
    // The windowed settings as first built. Tests copy them before changing anything or calling
    // Reset, so they stay a good starting point for the way back to a window.
    D3DPRESENT_PARAMETERS pp = {};

    void SetUp() override
    {
        Win32Test_Reset();
        D3D8Test_Reset();
        // The skip leaves SetUp at once and the test body does not run, but TearDown still does,
        // with the pointers at NULL.
        if (!Win32Test_HaveDisplay())
            GTEST_SKIP() << "no display";
        hWnd = PlatformTest_CreateWindow(WS_POPUP | WS_VISIBLE);
        ASSERT_NE(hWnd, (HWND)NULL);
        pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(pD3D, (IDirect3D8*)NULL);
        pp = PlatformTest_WindowedParameters(hWnd);
        // CreateDevice takes a pointer it may write through, so it gets a copy and pp keeps the
        // values as they were asked for.
        D3DPRESENT_PARAMETERS given = pp;
        ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &given, &pDevice),
                  D3D_OK);
        CreateBuffer();
        // The engine's 2D projection: (0, 0) the top left, 639, 479 the far corner's pixel edge, depth = z.
        pd3dDevice = pDevice;
        // The call is given no device, which is why the global is set just before it.
        System_Set2DProjection(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, -1.0f);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // With view and world both the identity, vertex positions are already in the projection's
        // units, and tests can write them almost as pixel numbers.
        pDevice->SetTransform(D3DTS_VIEW, &identity);
        pDevice->SetTransform(D3DTS_WORLD, &identity);
        pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        // In Direct3D 8 this call takes either a vertex format or a program's handle. Giving it
        // the format selects the fixed-function path that Draw relies on.
        pDevice->SetVertexShader(FVF);
    }
    void TearDown() override
    {
        // Textures and the buffer belong to the device, so their references go before
        // PlatformTest_End is handed the device.
        for (IDirect3DTexture8* pTexture : textures)
            pTexture->Release();
        if (pBuffer)
            pBuffer->Release();
        // The global is only borrowed for the test and must not keep pointing at a device that is
        // about to go.
        pd3dDevice = NULL;
        PlatformTest_End(pDevice, pD3D);
    }
    // A texture of one level holding the texels, rows top first (16-bit formats take each texel's low half); or of
    // as many levels as colours, each level of that one colour.
    IDirect3DTexture8* MakeTexture(D3DFORMAT format, UINT width, UINT height, const std::vector<DWORD>& texels,
                                   const std::vector<DWORD>& levelColours = {})
    {
        IDirect3DTexture8* pTexture = NULL;
        // An empty levelColours means one level filled from texels. Otherwise texels is not read
        // and may be empty, and three colours make three levels.
        const UINT levels = levelColours.empty() ? 1 : (UINT)levelColours.size();
        // EXPECT is used and not ASSERT, because ASSERT returns without a value and this function
        // has to return a pointer. The NULL test below ends the failing case.
        EXPECT_EQ(pDevice->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED, &pTexture), D3D_OK);
        if (!pTexture)
            return NULL;
        textures.push_back(pTexture);
        // Formats other than A8R8G8B8 are taken as 16-bit. Copying two bytes of a DWORD then takes
        // its low half, as the machine is little-endian. A further 32-bit format would need adding
        // here.
        const UINT pixelSize = format == D3DFMT_A8R8G8B8 ? 4 : 2;
        for (UINT level = 0; level < levels; level++)
        {
            D3DSURFACE_DESC desc;
            // Each level has its own size, half the one before: a 4 x 4 texture has levels of 4, 2
            // and 1. The loops below must use this size, not the width and height passed in.
            pTexture->GetLevelDesc(level, &desc);
            D3DLOCKED_RECT locked;
            EXPECT_EQ(pTexture->LockRect(level, &locked, NULL, 0), D3D_OK);
            // Rows are placed by the locked pitch, which may be wider than the texels of a row.
            // The source rows are packed, so they are indexed by width alone.
            for (UINT y = 0; y < desc.Height; y++)
                for (UINT x = 0; x < desc.Width; x++)
                    std::memcpy((BYTE*)locked.pBits + y * locked.Pitch + x * pixelSize,
                                levelColours.empty() ? &texels[y * width + x] : &levelColours[level], pixelSize);
            EXPECT_EQ(pTexture->UnlockRect(level), D3D_OK);
        }
        return pTexture;
    }
    // Makes room for 2048 vertices. Default-pool buffers do not survive a device reset, so tests
    // release this one before Reset and call here afterwards.
    void CreateBuffer()
    {
        ASSERT_EQ(pDevice->CreateVertexBuffer(2048 * 24, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, FVF, D3DPOOL_DEFAULT,
                                              &pBuffer),
                  D3D_OK);
    }
    // Copies the vertices to the start of the shared buffer and draws them in a scene of their
    // own. The caller gives the number of triangles, which has to fit the vertices: 2 for a Quad,
    // 1 for three corners. At most 2048 vertices fit.
    void Draw(D3DPRIMITIVETYPE type, const std::vector<Vertex>& vertices, UINT primitives)
    {
        BYTE* pData = NULL;
        // The discard flag lets each call start again at offset 0 without disturbing draws already
        // issued from the old contents.
        ASSERT_EQ(pBuffer->Lock(0, (UINT)(vertices.size() * 24), &pData, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(pData, vertices.data(), vertices.size() * 24);
        pBuffer->Unlock();
        pDevice->SetStreamSource(0, pBuffer, 24);
        ASSERT_EQ(pDevice->BeginScene(), D3D_OK);
        EXPECT_EQ(pDevice->DrawPrimitive(type, 0, primitives), D3D_OK);
        pDevice->EndScene();
    }
    // Gives six vertices for a triangle list, both triangles clockwise on screen so that culling
    // treats them alike. u and v are the texture coordinates at the right and bottom edges, and
    // the left and top edges have 0. A value of 2 therefore runs across the texture twice.
    static std::vector<Vertex> Quad(float left, float top, float right, float bottom, float z, D3DCOLOR colour,
                                    float u = 1.0f, float v = 1.0f)
    {
        return {{left, top, z, colour, 0, 0},    {right, top, z, colour, u, 0}, {left, bottom, z, colour, 0, v},
                {left, bottom, z, colour, 0, v}, {right, top, z, colour, u, 0}, {right, bottom, z, colour, u, v}};
    }
    // Depth is cleared to 1.0, the farthest value, so the next quad at any depth from 0 to 1
    // passes a less-or-equal test. A draw after this does not depend on what was drawn before.
    void ClearTo(D3DCOLOR colour) { pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0); }
};
} // namespace

TEST_F(D3D8Gl, ClearedColourReadsBackInPlace)
{
    ClearTo(0xFF102030);
    EXPECT_EQ(D3D8Test_ReadPixel(0, 0), 0xFF102030u);
    EXPECT_EQ(D3D8Test_ReadPixel(639, 479), 0xFF102030u);
    const D3DVIEWPORT8 vp = {0, 0, 320, 10, 0.0f, 1.0f};
    // Clear is limited to the viewport. This one covers columns 0 to 319 and rows 0 to 9, so the
    // pixels next to its right and lower edges must keep the first colour.
    pDevice->SetViewport(&vp);
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(D3D8Test_ReadPixel(319, 9), 0xFFFFFFFFu);
    EXPECT_EQ(D3D8Test_ReadPixel(320, 9), 0xFF102030u);
    EXPECT_EQ(D3D8Test_ReadPixel(319, 10), 0xFF102030u);
}

// The triangle sits in one corner of the picture, so a picture flipped either way would put it at
// one of the other probed places.
TEST_F(D3D8Gl, ClockwiseTriangleAtTheTopLeftIsDrawnThereAndCulledByCullCw)
{
    // On screen (y downwards) these corners run clockwise.
    const std::vector<Vertex> triangle = {
        {0, 0, 0.5f, 0xFF00FF00, 0, 0}, {100, 0, 0.5f, 0xFF00FF00, 0, 0}, {0, 100, 0.5f, 0xFF00FF00, 0, 0}};
    ClearTo(0xFF000080);
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Draw(D3DPT_TRIANGLELIST, triangle, 1);
    EXPECT_EQ(D3D8Test_ReadPixel(10, 10), 0xFF00FF00u);
    // The long side runs along x + y = 100, and (90, 90) lies well past it. This tells a triangle
    // from a filled square.
    EXPECT_EQ(D3D8Test_ReadPixel(90, 90), 0xFF000080u);
    // Green here would mean the picture is upside down, and green at (630, 10) that it is mirrored
    // left to right.
    EXPECT_EQ(D3D8Test_ReadPixel(10, 470), 0xFF000080u);
    EXPECT_EQ(D3D8Test_ReadPixel(630, 10), 0xFF000080u);

    ClearTo(0xFF000080);
    // The same corners with the other cull mode must leave the cleared colour. Without the new
    // clear the triangle from the first draw would still be there.
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    Draw(D3DPT_TRIANGLELIST, triangle, 1);
    EXPECT_EQ(D3D8Test_ReadPixel(10, 10), 0xFF000080u);
}

TEST_F(D3D8Gl, PixelCentresAreAtIntegerCoordinates)
{
    // A quad from x = 0.25 to 10.25 covers the pixels whose centres 1..10 it holds.
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ClearTo(0xFF000000);
    Draw(D3DPT_TRIANGLELIST, Quad(0.25f, 0.25f, 10.25f, 10.25f, 0.5f, 0xFFFFFFFF), 2);
    // Pixels 0 and 11 lie just outside the quad and 1 and 10 just inside, so a shift of half a
    // pixel either way changes one of them. Row 5 and column 5 are inside and carry the two scans.
    for (int along = 0; along < 12; along++)
    {
        const DWORD expected = along >= 1 && along <= 10 ? 0xFFFFFFFFu : 0xFF000000u;
        EXPECT_EQ(D3D8Test_ReadPixel(along, 5), expected) << "x " << along;
        EXPECT_EQ(D3D8Test_ReadPixel(5, along), expected) << "y " << along;
    }
}

TEST_F(D3D8Gl, ViewportPlacesDrawsFromTheTopLeftWithItsOwnPixelCentres)
{
    // A viewport off the corner: its (0, 0) is pixel (100, 50), and half a pixel there is half of its own pixel.
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ClearTo(0xFF000000);
    const D3DVIEWPORT8 vp = {100, 50, 200, 100, 0.0f, 1.0f};
    ASSERT_EQ(pDevice->SetViewport(&vp), D3D_OK);
    // The projection is set again for the viewport's own 200 x 100, so that one unit is still
    // about one pixel. With the 640 x 480 one the quad would shrink.
    System_Set2DProjection(0.0f, 200.0f, 100.0f, 0.0f, 0.0f, -1.0f);
    Draw(D3DPT_TRIANGLELIST, Quad(0.25f, 0.25f, 10.25f, 10.25f, 0.5f, 0xFFFFFFFF), 2);
    for (int along = 0; along < 12; along++)
    {
        const DWORD expected = along >= 1 && along <= 10 ? 0xFFFFFFFFu : 0xFF000000u;
        EXPECT_EQ(D3D8Test_ReadPixel(100 + along, 55), expected) << "x " << along;
        EXPECT_EQ(D3D8Test_ReadPixel(105, 50 + along), expected) << "y " << along;
    }
    // White here would mean the viewport's offset was ignored.
    EXPECT_EQ(D3D8Test_ReadPixel(5, 5), 0xFF000000u);
    // OpenGL measures a viewport from the bottom of the picture. If y = 50 were passed on without
    // turning it over, the quad would not be near the top, and this pixel is the mirror image of
    // (105, 55).
    EXPECT_EQ(D3D8Test_ReadPixel(105, 480 - 55), 0xFF000000u);
}

TEST_F(D3D8Gl, VertexColourChannelsKeepTheirOrder)
{
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ClearTo(0xFF000000);
    // Red, green and blue are all different, so any swap of channels shows. The picture is
    // expected to read back with alpha FF although the vertices have 80.
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 20, 20, 0.5f, 0x80FF8040), 2);
    EXPECT_EQ(D3D8Test_ReadPixel(5, 5), 0xFFFF8040u);
}

TEST_F(D3D8Gl, DepthTestKeepsTheNearerQuadUnlessTurnedOff)
{
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ClearTo(0xFF000000);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 50, 50, 0.2f, 0xFF00FF00), 2);
    // Depth 0.8 is greater than the stored 0.2, so the red quad is rejected although it is drawn
    // later.
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 50, 50, 0.8f, 0xFFFF0000), 2);
    EXPECT_EQ(D3D8Test_ReadPixel(25, 25), 0xFF00FF00u);
    // With the test always passing, drawing order alone decides, and the far red quad now covers
    // the green one.
    pDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 50, 50, 0.8f, 0xFFFF0000), 2);
    EXPECT_EQ(D3D8Test_ReadPixel(25, 25), 0xFFFF0000u);
    // Without depth writes the far quad leaves the depth of the near one in place.
    pDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    ClearTo(0xFF000000);
    // The near quad puts down its colour but leaves the cleared 1.0 in the depth buffer. The red
    // quad at 0.8 then passes, whereas with 0.2 stored it would fail.
    pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 50, 50, 0.2f, 0xFF00FF00), 2);
    pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 50, 50, 0.8f, 0xFFFF0000), 2);
    EXPECT_EQ(D3D8Test_ReadPixel(25, 25), 0xFFFF0000u);
}

TEST_F(D3D8Gl, StageOperationsCombineTextureDiffuseAndFactor)
{
    // With no texture set, the texture argument is opaque white.
    struct Case
    {
        DWORD stage0Op, stage0Arg1, stage0Arg2;
        DWORD stage1Op, stage1Arg1, stage1Arg2;
        DWORD expected;
    };
    const DWORD diffuse = 0xFF604020, factor = 0xFF808080;
    // White times the diffuse gives the diffuse. A disabled stage 0 ends the chain, so stage 1 is
    // not reached and the diffuse comes out, not the factor. With the factor, 0x60 x 0x80 / 255 is
    // 0x30 for the modulate and 0x60 + 0x80 is 0xE0 for the add. The complement of 0x60 is 0xFF -
    // 0x60 = 0x9F.
    const Case cases[] = {
        {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, 0xFF604020},
        {D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, 0xFFFFFFFF},
        {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_DISABLE, 0, 0, 0xFF604020},
        {D3DTOP_DISABLE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TFACTOR, 0, 0xFF604020},
        {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, D3DTOP_MODULATE, D3DTA_CURRENT, D3DTA_TFACTOR, 0xFF302010},
        {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, D3DTOP_ADD, D3DTA_CURRENT, D3DTA_TFACTOR, 0xFFE0C0A0},
        {D3DTOP_SELECTARG1, D3DTA_DIFFUSE, 0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE | D3DTA_COMPLEMENT, 0, 0xFF9FBFDF},
    };
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
    for (const Case& c : cases)
    {
        // The device keeps stage states from one case to the next, so both stages are written in
        // full each time, even where an operation ignores an argument.
        pDevice->SetTextureStageState(0, D3DTSS_COLOROP, c.stage0Op);
        pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, c.stage0Arg1);
        pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, c.stage0Arg2);
        pDevice->SetTextureStageState(1, D3DTSS_COLOROP, c.stage1Op);
        pDevice->SetTextureStageState(1, D3DTSS_COLORARG1, c.stage1Arg1);
        pDevice->SetTextureStageState(1, D3DTSS_COLORARG2, c.stage1Arg2);
        ClearTo(0xFF000000);
        Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 20, 20, 0.5f, diffuse), 2);
        EXPECT_TRUE(PixelIs(5, 5, c.expected)) << c.stage0Op << " " << c.stage1Op;
    }
}

// Checks where argument 0 goes: it is the term added in MULTIPLYADD and the weight in LERP.
TEST_F(D3D8Gl, ThreeArgumentOperationsUseTheFirstArgument)
{
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF404040);
    // diffuse + factor * factor, then a lerp by the factor between white and diffuse.
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MULTIPLYADD);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_DIFFUSE);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    ClearTo(0xFF000000);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 20, 20, 0.5f, 0xFF200000), 2);
    DWORD pixel = D3D8Test_ReadPixel(5, 5);
    // The product is 0x40 x 0x40 / 255 = 0x10. Red adds its diffuse 0x20 to that, while blue has
    // no diffuse and shows the product alone.
    EXPECT_NEAR(Channel(pixel, 16), 0x20 + 0x10, 1);
    EXPECT_NEAR(Channel(pixel, 0), 0x10, 1);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_LERP);
    // The weight goes in argument 0. With no texture set argument 1 is white, so a quarter of
    // white over black diffuse gives 0x40. Swapping arguments 1 and 2 would give about 0xBF.
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TFACTOR);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    ClearTo(0xFF000000);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 20, 20, 0.5f, 0xFF000000), 2);
    pixel = D3D8Test_ReadPixel(5, 5);
    EXPECT_NEAR(Channel(pixel, 8), 0x40, 1);
}

TEST_F(D3D8Gl, AlphaBlendAndAlphaTestFollowTheirStates)
{
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The vertex alpha has to be routed through stage 0 by hand. Blending and the alpha test both
    // use the alpha that leaves the stages.
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    ClearTo(0xFF000000);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 20, 20, 0.5f, 0x80FFFFFF), 2);
    // White weighted by 0x80 / 255 over black gives 0x80.
    EXPECT_NEAR(Channel(D3D8Test_ReadPixel(5, 5), 8), 0x80, 1);
    // Blending is switched off so that a pixel let through by the alpha test would be plain white
    // and easy to tell from one that was rejected.
    pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    pDevice->SetRenderState(D3DRS_ALPHAREF, 0x90);
    pDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    ClearTo(0xFF000000);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 20, 20, 0.5f, 0x80FFFFFF), 2);
    // The quad's alpha 0x80 is below the reference 0x90, so the greater-or-equal test drops it and
    // the clear colour stays.
    EXPECT_EQ(D3D8Test_ReadPixel(5, 5), 0xFF000000u);
}

TEST_F(D3D8Gl, WorldAndViewTransformsMoveTheGeometry)
{
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DXMATRIX world, view;
    D3DXMatrixIdentity(&world);
    D3DXMatrixIdentity(&view);
    // Direct3D matrices act on row vectors, so the translation is in the fourth row. World moves x
    // by 100 and view moves y by 50, which makes it visible if either one is left out.
    world._41 = 100.0f;
    view._42 = 50.0f;
    pDevice->SetTransform(D3DTS_WORLD, &world);
    pDevice->SetTransform(D3DTS_VIEW, &view);
    ClearTo(0xFF000000);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 10, 10, 0.5f, 0xFFFFFFFF), 2);
    // The quad must have left its untransformed place. It now covers about 100 to 110 across and
    // 50 to 60 down.
    EXPECT_EQ(D3D8Test_ReadPixel(5, 5), 0xFF000000u);
    EXPECT_EQ(D3D8Test_ReadPixel(105, 55), 0xFFFFFFFFu);
}

TEST_F(D3D8Gl, WindowedPresentShowsTheBackBufferOneToOne)
{
    D3D8Test_CaptureWindow(true);
    ClearTo(0xFF203040);
    // The right and bottom of the rectangle are exclusive, so it starts at column 600 and column
    // 599, probed below, keeps the background.
    const D3DRECT corner = {600, 440, 640, 480};
    pDevice->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFFFF00, 1.0f, 0);
    ASSERT_EQ(pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);
    const RECT target = D3D8Test_GetPresentRect();
    EXPECT_EQ(target.left, 0);
    EXPECT_EQ(target.top, 0);
    EXPECT_EQ(target.right, 640);
    EXPECT_EQ(target.bottom, 480);
    EXPECT_EQ(D3D8Test_ReadWindowPixel(10, 10), 0xFF203040u);
    EXPECT_EQ(D3D8Test_ReadWindowPixel(620, 460), 0xFFFFFF00u);
    EXPECT_EQ(D3D8Test_ReadWindowPixel(599, 460), 0xFF203040u);
}

TEST_F(D3D8Gl, WindowedPresentOfASmallerPictureLeavesTheRestBlack)
{
    // The shared buffer is in the default pool and has to be gone before Reset.
    pBuffer->Release();
    pBuffer = NULL;
    D3DPRESENT_PARAMETERS small = pp;
    small.BackBufferWidth = 320;
    small.BackBufferHeight = 200;
    ASSERT_EQ(pDevice->Reset(&small), D3D_OK);
    D3D8Test_CaptureWindow(true);
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF408020, 1.0f, 0);
    ASSERT_EQ(pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);
    // The black bands right of and below the picture reach neither into it nor short of the window's edge.
    const RECT target = D3D8Test_GetPresentRect();
    EXPECT_EQ(target.right, 320);
    EXPECT_EQ(target.bottom, 200);
    // The probes sit on both sides of each edge: 319 and 199 are the last column and row of the
    // picture, 320 and 200 the first black ones.
    EXPECT_EQ(D3D8Test_ReadWindowPixel(0, 0), 0xFF408020u);
    EXPECT_EQ(D3D8Test_ReadWindowPixel(319, 199), 0xFF408020u);
    EXPECT_EQ(D3D8Test_ReadWindowPixel(320, 100), 0xFF000000u);
    EXPECT_EQ(D3D8Test_ReadWindowPixel(100, 200), 0xFF000000u);
    EXPECT_EQ(D3D8Test_ReadWindowPixel(639, 479), 0xFF000000u);
    CreateBuffer();
}

TEST_F(D3D8Gl, WindowThatChangesSizeStillShowsThePictureAtItsTopLeft)
{
    // Drawn straight into the window while it is the picture's size; once it is not, the frames after the next
    // Present are copied into it. Either way the picture stands at the window's top left.
    struct Case
    {
        int windowWidth, windowHeight;
        // Points of the window outside the picture, expected black. The list is empty when window
        // and picture have the same size.
        std::vector<POINT> black;
    };
    // The window grows and then returns to 640 x 480, so the change is made in both directions. At
    // 800 x 600, (700, 100) lies to the right of the picture and (100, 550) below it.
    const Case cases[] = {{800, 600, {{700, 100}, {100, 550}}}, {640, 480, {}}};
    D3D8Test_CaptureWindow(true);
    for (const Case& c : cases)
    {
        SetWindowPos(hWnd, HWND_NOTOPMOST, 0, 0, c.windowWidth, c.windowHeight, 0);
        // Two frames are presented because the new size takes effect after the next Present. The
        // colours differ, so the checks below cannot pass on the first frame's picture.
        for (D3DCOLOR colour : {0xFF102030u, 0xFF405060u})
        {
            pDevice->Clear(0, NULL, D3DCLEAR_TARGET, colour, 1.0f, 0);
            ASSERT_EQ(pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);
        }
        EXPECT_EQ(D3D8Test_ReadWindowPixel(0, 0), 0xFF405060u) << c.windowWidth;
        EXPECT_EQ(D3D8Test_ReadWindowPixel(639, 479), 0xFF405060u) << c.windowWidth;
        for (const POINT& p : c.black)
            EXPECT_EQ(D3D8Test_ReadWindowPixel(p.x, p.y), 0xFF000000u) << p.x << ", " << p.y;
    }
}

TEST_F(D3D8Gl, FullScreenCoversTheDesktopAndLetterboxesThePicture)
{
    pBuffer->Release();
    pBuffer = NULL;
    RECT saved;
    // Kept so that the window can be put back in its place when the test returns to windowed mode.
    GetWindowRect(hWnd, &saved);
    D3DPRESENT_PARAMETERS full = pp;
    full.Windowed = FALSE;
    full.SwapEffect = D3DSWAPEFFECT_FLIP;
    full.BackBufferWidth = 640;
    full.BackBufferHeight = 400;
    full.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    ASSERT_EQ(pDevice->Reset(&full), D3D_OK);
    EXPECT_TRUE(Win32Test_IsFullscreen(hWnd));
    int desktopWidth = 0, desktopHeight = 0;
    Win32Test_GetWindowSize(hWnd, &desktopWidth, &desktopHeight);
    // The window takes the desktop's size, not that of the 640 x 400 picture. The picture is
    // scaled when it is presented.
    EXPECT_EQ(desktopWidth, GetDeviceCaps(GetDC(NULL), HORZRES));
    EXPECT_EQ(desktopHeight, GetDeviceCaps(GetDC(NULL), VERTRES));
    RECT client;
    GetClientRect(hWnd, &client);
    EXPECT_EQ(client.right, desktopWidth);
    EXPECT_EQ(client.bottom, desktopHeight);

    D3D8Test_CaptureWindow(true);
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0);
    ASSERT_EQ(pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);
    // 640 x 400 scaled by the smaller ratio fills the width; the bands above and below stay black.
    const float scale = std::min(desktopWidth / 640.0f, desktopHeight / 400.0f);
    // Rounded to the nearest pixel. On a 1280 x 1024 desktop the scale is 2, the picture is 1280 x
    // 800 and the bands are (1024 - 800) / 2 = 112 rows each.
    const int shownHeight = (int)(400 * scale + 0.5f);
    const RECT target = D3D8Test_GetPresentRect();
    EXPECT_EQ(target.right - target.left, (int)(640 * scale + 0.5f));
    EXPECT_EQ(target.bottom - target.top, shownHeight);
    EXPECT_EQ(target.top, (desktopHeight - shownHeight) / 2);
    EXPECT_EQ(D3D8Test_ReadWindowPixel(desktopWidth / 2, desktopHeight / 2), 0xFF00FF00u);
    // On a wide desktop there are no bands above and below: at 1920 x 1080 the scale is 2.7, the
    // picture is 1080 rows high and top is 0. Then there is no row to probe.
    if (target.top > 1)
    {
        EXPECT_EQ(D3D8Test_ReadWindowPixel(desktopWidth / 2, target.top / 2), 0xFF000000u);
        EXPECT_EQ(D3D8Test_ReadWindowPixel(desktopWidth / 2, desktopHeight - 1 - target.top / 2), 0xFF000000u);
    }
    // The back buffer keeps its own size whatever the scaling in the window, so its last pixel is
    // still (639, 399).
    EXPECT_EQ(D3D8Test_ReadPixel(639, 399), 0xFF00FF00u);

    // Back to a window, placed where it was as the engine does.
    D3DPRESENT_PARAMETERS windowed = pp;
    windowed.BackBufferWidth = 640;
    windowed.BackBufferHeight = 480;
    ASSERT_EQ(pDevice->Reset(&windowed), D3D_OK);
    EXPECT_FALSE(Win32Test_IsFullscreen(hWnd));
    SetWindowPos(hWnd, HWND_NOTOPMOST, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top,
                 SWP_FRAMECHANGED);
    ShowWindow(hWnd, SW_RESTORE);
    RECT back;
    GetWindowRect(hWnd, &back);
    EXPECT_EQ(back.right - back.left, 640);
    EXPECT_EQ(back.bottom - back.top, 480);
    CreateBuffer();
}

TEST_F(D3D8Gl, LockedBackBufferReadsAndWritesPixelsTopRowFirst)
{
    // At the window's size the picture is drawn in the window itself; smaller, in a buffer of its own.
    pBuffer->Release();
    pBuffer = NULL;
    // The two sizes take the two drawing paths, and the same lock must behave alike on both.
    const int sizes[2][2] = {{640, 480}, {320, 240}};
    for (const auto& size : sizes)
    {
        const int w = size[0], h = size[1];
        D3DPRESENT_PARAMETERS sized = pp;
        sized.BackBufferWidth = (UINT)w;
        sized.BackBufferHeight = (UINT)h;
        ASSERT_EQ(pDevice->Reset(&sized), D3D_OK);
        ClearTo(0xFF000000);
        // One row high, so the locked memory tells the top row from the one below it.
        const D3DRECT top = {0, 0, w, 1};
        pDevice->Clear(1, &top, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        IDirect3DSurface8* pSurface = NULL;
        ASSERT_EQ(pDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pSurface), D3D_OK);
        D3DSURFACE_DESC desc;
        pSurface->GetDesc(&desc);
        EXPECT_EQ(desc.Width, (UINT)w);
        EXPECT_EQ(desc.Height, (UINT)h);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(pSurface->LockRect(&locked, NULL, 0), D3D_OK);
        EXPECT_EQ(((DWORD*)locked.pBits)[3] & 0xFFFFFF, 0x0000FFu) << w;
        // One pitch further on is the second row, which must still be black. If the rows came
        // bottom first, the first row would be black instead and the check above would fail.
        EXPECT_EQ(((DWORD*)((BYTE*)locked.pBits + locked.Pitch))[3] & 0xFFFFFF, 0u) << w;
        ((DWORD*)((BYTE*)locked.pBits + (h - 1) * locked.Pitch))[w - 1] = 0xFFFF0000;
        // The pixel written through the lock is read back only after the unlock, which ends the
        // access and lets the change reach the picture.
        pSurface->UnlockRect();
        // GetBackBuffer hands out a reference. It has to be given back before the Reset of the
        // next round, because Direct3D refuses to reset while the back buffer is still held.
        pSurface->Release();
        EXPECT_EQ(D3D8Test_ReadPixel(w - 1, h - 1), 0xFFFF0000u) << w;
        // The blue row must survive the write-back. A copy that turned the rows over or cleared
        // the rest would lose it.
        EXPECT_EQ(D3D8Test_ReadPixel(3, 0), 0xFF0000FFu) << w;
    }
    CreateBuffer();
}

TEST_F(D3D8Gl, AppendedVerticesDrawFromTheirOffsetAndKeepEarlierDraws)
{
    // The blitter's pattern: a discard at 0, then no-overwrite appends drawn from their own start vertex.
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ClearTo(0xFF000000);
    // The stream is set by hand because Draw discards the buffer on each call and so could not
    // append.
    pDevice->SetStreamSource(0, pBuffer, 24);
    ASSERT_EQ(pDevice->BeginScene(), D3D_OK);
    const std::vector<Vertex> first = Quad(0, 0, 10, 10, 0.5f, 0xFFFF0000);
    const std::vector<Vertex> second = Quad(20, 0, 30, 10, 0.5f, 0xFF0000FF);
    BYTE* pData = NULL;
    ASSERT_EQ(pBuffer->Lock(0, 6 * 24, &pData, D3DLOCK_DISCARD), D3D_OK);
    std::memcpy(pData, first.data(), 6 * 24);
    pBuffer->Unlock();
    pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2);
    // The no-overwrite flag promises that bytes used by earlier draws stay untouched. The lock
    // therefore starts behind the first six vertices, at byte 144.
    ASSERT_EQ(pBuffer->Lock(6 * 24, 6 * 24, &pData, D3DLOCK_NOOVERWRITE), D3D_OK);
    std::memcpy(pData, second.data(), 6 * 24);
    pBuffer->Unlock();
    // Start vertex 6 is byte offset 144 divided by the stride of 24, and must move together with
    // the lock's offset.
    pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 6, 2);
    // A lock of size 0 covers the whole buffer. Both quads are then overwritten with zeros before
    // the scene ends, and the draws already issued must still show their old vertices.
    ASSERT_EQ(pBuffer->Lock(0, 0, &pData, D3DLOCK_DISCARD), D3D_OK);
    std::memset(pData, 0, 12 * 24);
    pBuffer->Unlock();
    pDevice->EndScene();
    EXPECT_EQ(D3D8Test_ReadPixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(D3D8Test_ReadPixel(25, 5), 0xFF0000FFu);
}

TEST_F(D3D8Gl, WireframeFillLeavesTheInsideEmpty)
{
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    ClearTo(0xFF000000);
    Draw(D3DPT_TRIANGLELIST, Quad(10, 10, 100, 100, 0.5f, 0xFFFFFFFF), 2);
    // The diagonal runs along x + y = 110. This point has a sum of 80, so it is clear of the
    // diagonal as well as of the outer edges. The next point is on the left edge.
    EXPECT_EQ(D3D8Test_ReadPixel(30, 50), 0xFF000000u);
    EXPECT_EQ(D3D8Test_ReadPixel(10, 50), 0xFFFFFFFFu);
    pDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    Draw(D3DPT_TRIANGLELIST, Quad(10, 10, 100, 100, 0.5f, 0xFFFFFFFF), 2);
    EXPECT_EQ(D3D8Test_ReadPixel(30, 50), 0xFFFFFFFFu);
}

namespace
{
// Where a pixel edge of the back buffer lies in the 2D projection's units (639 of them span 640 pixels).
float EdgeX(float pixelEdge)
{
    // Pixel centres are whole numbers, so pixel 0 runs from -0.5 to 0.5. EdgeX(3.5) is about
    // 3.4945, which the projection stretches by 640/639 back to 3.5. Used where a quad must meet
    // pixel edges exactly.
    return pixelEdge * 639.0f / 640.0f;
}
float EdgeY(float pixelEdge)
{
    return pixelEdge * 479.0f / 480.0f;
}
} // namespace

// A table of small scenes. For each row the states are put back to a common base, the background
// is cleared, the row's own function sets its states and draws, and its probes are compared with a
// tolerance of 1 per channel.
TEST_F(D3D8Gl, EachStateDrawsItsExpectedPixels)
{
    struct Probe
    {
        int x, y;
        DWORD expected;
    };
    struct Row
    {
        const char* name;
        D3DCOLOR background;
        // Sets whatever differs from the base states and issues the draws. It runs after the
        // clear, so it must not count on anything left by an earlier row.
        std::function<void()> draw;
        std::vector<Probe> probes;
    };
    const DWORD t0 = 0xFF102030, t1 = 0xFF405060, t2 = 0xFF708090, t3 = 0xFFA0B0C0;
    const std::vector<DWORD> twoByTwo = {t0, t1, t2, t3};
    auto whole = [&](const std::vector<Vertex>& quad) { Draw(D3DPT_TRIANGLELIST, quad, 2); };
    // For a 20 x 20 quad at the corner with texture coordinates from 0 to 1. A 2 x 2 texture
    // changes texel at about pixel 10, so the probes at 5 and 15 are near the texel centres.
    auto quadrants = [](DWORD topLeft, DWORD topRight, DWORD bottomLeft, DWORD bottomRight) {
        return std::vector<Probe>{{5, 5, topLeft}, {15, 5, topRight}, {5, 15, bottomLeft}, {15, 15, bottomRight}};
    };
    // The four texel columns (and rows) met by pixels 0..3 under u, v from 0 to 2 on their outer edges.
    auto texelGrid = [&](const int(&along)[4])
    {
        std::vector<Probe> probes;
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
                probes.push_back({x, y, twoByTwo[along[y] * 2 + along[x]]});
        return probes;
    };
    // Four pixel centres over coordinates 0 to 2 fall at 0.25, 0.75, 1.25 and 1.75. The first two
    // meet texels 0 and 1. Beyond 1.0, wrapping starts again with 0 and 1, while clamping stays on
    // texel 1.
    const int wrapped[4] = {0, 1, 0, 1}, clamped[4] = {0, 1, 1, 1};
    auto texelQuad = [&](DWORD address)
    {
        pDevice->SetTexture(0, MakeTexture(D3DFMT_A8R8G8B8, 2, 2, twoByTwo));
        pDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, address);
        pDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, address);
        // The quad's edges lie exactly on pixel edges, so each of the 4 x 4 pixels samples the
        // middle of a texel.
        whole(Quad(EdgeX(-0.5f), EdgeY(-0.5f), EdgeX(3.5f), EdgeY(3.5f), 0.5f, 0xFFFFFFFF, 2.0f, 2.0f));
    };
    const Row rows[] = {
        {"A8R8G8B8 texels, bytes B G R A", 0xFF000000,
         [&]
         {
             pDevice->SetTexture(0, MakeTexture(D3DFMT_A8R8G8B8, 2, 2, twoByTwo));
             whole(Quad(0, 0, 20, 20, 0.5f, 0xFFFFFFFF));
         },
         quadrants(t0, t1, t2, t3)},
        {"A4R4G4B4 texels", 0xFF000000,
         [&]
         {
             // Each four-bit channel is widened by repeating its digit: 0xF7A5 has red 7, green A
             // and blue 5 and becomes 77, AA, 55.
             pDevice->SetTexture(0, MakeTexture(D3DFMT_A4R4G4B4, 2, 2, {0xF7A5, 0xF0F0, 0xFF00, 0xF00F}));
             whole(Quad(0, 0, 20, 20, 0.5f, 0xFFFFFFFF));
         },
         quadrants(0xFF77AA55, 0xFF00FF00, 0xFFFF0000, 0xFF0000FF)},
        {"A1R5G5B5 texels", 0xFF000000,
         [&]
         {
             // The top bit is alpha, followed by five bits each of red, green and blue. 0xFC00 is
             // alpha plus full red, 0x83E0 alpha plus green and 0x801F alpha plus blue.
             pDevice->SetTexture(0, MakeTexture(D3DFMT_A1R5G5B5, 2, 2, {0xFC00, 0x83E0, 0x801F, 0xFFFF}));
             whole(Quad(0, 0, 20, 20, 0.5f, 0xFFFFFFFF));
         },
         quadrants(0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF)},
        {"alpha blend",
         0xFF000000,
         [&]
         {
             pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
             pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
             pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
             whole(Quad(0, 0, 20, 20, 0.5f, 0x80FFFFFF));
         },
         {{5, 5, 0xFF808080}}},
        {"additive blend",
         0xFF204060,
         [&]
         {
             pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
             pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
             pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
             // Both factors are one, so the channels simply add: 0x20 + 0x10, 0x40 + 0x20 and 0x60
             // + 0x30.
             whole(Quad(0, 0, 20, 20, 0.5f, 0xFF102030));
         },
         {{5, 5, 0xFF306090}}},
        {"alpha test",
         0xFF000000,
         [&]
         {
             pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
             pDevice->SetRenderState(D3DRS_ALPHAREF, 0x90);
             pDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
             // The two quads lie on either side of the reference 0x90: 0x80 is dropped and 0xA0 is
             // drawn.
             whole(Quad(0, 0, 10, 10, 0.5f, 0x80FFFFFF));
             whole(Quad(20, 0, 30, 10, 0.5f, 0xA0FFFFFF));
         },
         {{5, 5, 0xFF000000}, {25, 5, 0xFFFFFFFF}}},
        {"z test",
         0xFF000000,
         [&]
         {
             // The first pair is drawn near then far, the second far then near. Green must win
             // both times, so neither drawing order nor a dead depth test can pass.
             whole(Quad(0, 0, 20, 20, 0.2f, 0xFF00FF00));
             whole(Quad(0, 0, 20, 20, 0.8f, 0xFFFF0000));
             whole(Quad(30, 0, 50, 20, 0.8f, 0xFFFF0000));
             whole(Quad(30, 0, 50, 20, 0.2f, 0xFF00FF00));
         },
         {{5, 5, 0xFF00FF00}, {35, 5, 0xFF00FF00}}},
        {"one-level texture under a linear mip filter",
         0xFF000000,
         [&]
         {
             // OpenGL treats a texture as incomplete when its filter expects mip levels it does
             // not have, and then does not sample its texels. The colour must come through
             // although a mip filter is set on a single level.
             pDevice->SetTexture(0, MakeTexture(D3DFMT_A8R8G8B8, 4, 4, std::vector<DWORD>(16, 0xFF336699)));
             pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
             pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
             pDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
             whole(Quad(0, 0, 2, 2, 0.5f, 0xFFFFFFFF));
         },
         {{1, 1, 0xFF336699}}},
        // 4 x 4 texels over one pixel is level 2's texel, over two pixels level 1's.
        {"each level's own texels under a point mip filter",
         0xFF000000,
         [&]
         {
             // The level sizes are 4, 2 and 1, each in its own colour, so the colour drawn names
             // the level used.
             pDevice->SetTexture(0, MakeTexture(D3DFMT_A8R8G8B8, 4, 4, {}, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}));
             pDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
             // Four texels to a pixel is level log2(4) = 2, blue. The next quad has two texels to
             // a pixel, which is level 1, green.
             whole(Quad(EdgeX(-0.5f), EdgeY(-0.5f), EdgeX(0.5f), EdgeY(0.5f), 0.5f, 0xFFFFFFFF));
             whole(Quad(EdgeX(9.5f), EdgeY(-0.5f), EdgeX(11.5f), EdgeY(1.5f), 0.5f, 0xFFFFFFFF));
         },
         {{0, 0, 0xFF0000FF}, {10, 0, 0xFF00FF00}, {11, 1, 0xFF00FF00}}},
        {"2 x 2 texels over 4 x 4 pixels, wrapped", 0xFF000000, [&] { texelQuad(D3DTADDRESS_WRAP); },
         texelGrid(wrapped)},
        {"2 x 2 texels over 4 x 4 pixels, clamped", 0xFF000000, [&] { texelQuad(D3DTADDRESS_CLAMP); },
         texelGrid(clamped)},
        // 637.5..638.5 of the 2D screen is pixel 639's span, not pixel 638's; z = 0 is the near plane, drawn.
        {"2D projection: the 640/639 stretch, z = 0 in front",
         0xFF000000,
         [&]
         {
             // The red quad reaches 639 units, which is the picture's edge at 640 pixels. The
             // white one is stretched to about 638.498 to 639.499 and so holds the centre of pixel
             // 639 and not of 638.
             whole(Quad(630, 470, 639, 479, 0.5f, 0xFFFF0000));
             whole(Quad(637.5f, 477.5f, 638.5f, 478.5f, 0.0f, 0xFFFFFFFF));
         },
         {{639, 479, 0xFFFFFFFF}, {638, 478, 0xFFFF0000}, {638, 479, 0xFFFF0000}, {639, 478, 0xFFFF0000}}},
    };
    for (const Row& row : rows)
    {
        // The device keeps its states between rows, so what a row may switch is put back here. A
        // new row that changes another state needs a line here as well, or it will affect the rows
        // after it.
        pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        pDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        // Alpha is texture times diffuse, so the vertex alpha reaches the blend and alpha test
        // rows, where no texture is set and its alpha counts as one.
        pDevice->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        pDevice->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        pDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        pDevice->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        // Point filtering makes a probe show one texel and no mixture with its neighbours. The row
        // that wants linear filters sets them itself.
        pDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        pDevice->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        pDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
        pDevice->SetTexture(0, NULL);
        ClearTo(row.background);
        row.draw();
        for (const Probe& probe : row.probes)
            EXPECT_TRUE(PixelIs(probe.x, probe.y, probe.expected)) << row.name;
    }
}

TEST_F(D3D8Gl, ClearLeavesDepthWritesOffWhenTheStateSaysSo)
{
    // Clear writes depth with GL's depth mask on; the next draw must switch it off again.
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    ClearTo(0xFF000000);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 20, 20, 0.5f, 0xFF0000FF), 2);
    // The second clear is the one that matters: the draw before it already had depth writes off,
    // so the layer must notice that the clear changed the mask since then.
    ClearTo(0xFF000000);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 20, 20, 0.2f, 0xFF00FF00), 2);
    // The depth is still 1.0, so a farther quad passes.
    pDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 20, 20, 0.9f, 0xFFFF0000), 2);
    // If the mask had stayed on, the green quad would have stored 0.2 and the red one at 0.9 would
    // have been rejected.
    EXPECT_EQ(D3D8Test_ReadPixel(10, 10), 0xFFFF0000u);
}

// Counts the groups of states a draw hands to OpenGL after each change. The cases run on one
// device and build on each other, so their order is part of the test.
TEST_F(D3D8Gl, StateThatDoesNotChangeIsNotIssuedAgain)
{
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ClearTo(0xFF000000);
    // This first draw hands over the states still outstanding from SetUp and the line above, so
    // the first case can expect zero.
    Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 20, 20, 0.5f, 0xFFFFFFFF), 2);
    struct Case
    {
        const char* name;
        std::function<void()> set;
        int groups;
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"the same values",
         [&]
         {
             pDevice->SetVertexShader(FVF);
             pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
             // These are values the states already hold, some of them never set by this test. A
             // comparison by value must find nothing to do.
             pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
             pDevice->SetTexture(0, NULL);
             D3DMATRIX projection;
             // The current projection is read and set again through another variable, so the
             // comparison has to be of the numbers in the matrix, not of its address.
             pDevice->GetTransform(D3DTS_PROJECTION, &projection);
             pDevice->SetTransform(D3DTS_PROJECTION, &projection);
         },
         0},
        {"a blend factor", [&] { pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE); }, 1},
        {"depth and fog",
         [&]
         {
             pDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
             pDevice->SetRenderState(D3DRS_FOGCOLOR, 0xFF102030);
         },
         2},
        // States no draw of this layer reads.
        {"lighting and a later world matrix",
         [&]
         {
             pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
             D3DMATRIX m = {};
             pDevice->SetTransform(D3DTS_WORLD1, &m);
         },
         0},
        // Stage 1 is off: its state waits until it draws.
        {"a stage past the first disabled one",
         [&] { pDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_DIFFUSE); }, 0},
        {"a stage's sampler", [&] { pDevice->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP); }, 1},
    };
    for (const Case& c : cases)
    {
        c.set();
        // The counters are cleared between the change and the draw, so the number compared below
        // is what the draw itself issued.
        D3D8Test_Reset();
        Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 20, 20, 0.5f, 0xFFFFFFFF), 2);
        EXPECT_EQ(D3D8Test_GetCounters().stateGroupsIssued, c.groups) << c.name;
    }
}

TEST_F(D3D8Gl, StageSwitchedOffAfterDrawingPassesNothingOn)
{
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    pDevice->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF808080);
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    pDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    pDevice->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    // Halving by the factor turns 80, 40, 20 into 40, 20, 10. With stage 1 disabled the diffuse
    // must come out whole, with nothing left from the draw before, and switching it on again must
    // halve as at first.
    const DWORD expected[] = {0xFF402010, 0xFF804020, 0xFF402010};
    const DWORD stage1[] = {D3DTOP_MODULATE, D3DTOP_DISABLE, D3DTOP_MODULATE};
    for (int i = 0; i < 3; i++)
    {
        pDevice->SetTextureStageState(1, D3DTSS_COLOROP, stage1[i]);
        ClearTo(0xFF000000);
        Draw(D3DPT_TRIANGLELIST, Quad(0, 0, 20, 20, 0.5f, 0xFF804020), 2);
        EXPECT_TRUE(PixelIs(5, 5, expected[i])) << i;
    }
}

namespace
{
// Programs in this layer's convention: GLSL text. v0 a position already in clip space, v2 a colour; or v4 a
// register number whose constant is the colour.
const DWORD POSITION_COLOUR[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
                                 D3DVSD_END()};
// The GLSL text is passed to CreateVertexShader through a DWORD pointer. The attribute names v0
// and v2 match the register numbers in the declaration above.
const char* const COLOURED = "#version 120\nattribute vec4 v0;\nattribute vec4 v2;\n"
                             "void main() { gl_Position = v0; gl_FrontColor = v2; }\n";
const DWORD POSITION_INDEX[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(4, D3DVSDT_SHORT2),
                                D3DVSD_END()};
// The second short of v4 picks the constant. It has to arrive as a plain number: scaled to the
// range of a fraction, 40 would become about 0.001 and pick register 0.
const char* const LOOKED_UP = "#version 120\nattribute vec4 v0;\nattribute vec4 v4;\nuniform vec4 c[96];\n"
                              "void main() { gl_Position = v0; gl_FrontColor = c[int(v4.y)]; }\n";

// The vertex of the program tests, 16 bytes to match the stride given in UseProgram. The positions
// skip the 2D projection: x and y run from -1 to 1 over the picture and y points up.
struct ClipVertex
{
    float x, y, z;
    DWORD colour; // or two shorts: 0 and a register
};
static_assert(sizeof(ClipVertex) == 16, "four words a vertex");

// The quad from x0 to x1 (clip space, y from -0.5 to 0.5) as four strip-ordered vertices.
void ClipQuad(ClipVertex* pOut, float x0, float x1, DWORD colour)
{
    // The order is lower left, lower right, upper left, upper right, which works as a strip and
    // with the indices 0, 1, 2, 2, 1, 3. pOut needs room for four vertices. On a 640 x 480
    // picture, y from -0.5 to 0.5 covers rows 120 to 360.
    const ClipVertex quad[4] = {
        {x0, -0.5f, 0.5f, colour}, {x1, -0.5f, 0.5f, colour}, {x0, 0.5f, 0.5f, colour}, {x1, 0.5f, 0.5f, colour}};
    std::memcpy(pOut, quad, sizeof(quad));
}

// A managed buffer holding one quad across the middle of the picture.
IDirect3DVertexBuffer8* MiddleQuad(IDirect3DDevice8* pDevice, DWORD colour)
{
    // The caller owns the returned buffer and releases it. The result is NULL if it could not be
    // created, and the buffer is returned unfilled if the lock failed.
    IDirect3DVertexBuffer8* pVertices = NULL;
    EXPECT_EQ(pDevice->CreateVertexBuffer(4 * 16, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &pVertices), D3D_OK);
    BYTE* pData = NULL;
    if (!pVertices || pVertices->Lock(0, 0, &pData, 0) != D3D_OK)
        return pVertices;
    ClipQuad((ClipVertex*)pData, -0.5f, 0.5f, colour);
    pVertices->Unlock();
    return pVertices;
}

// The program draws from the buffer, its colour straight to the picture, both faces.
void UseProgram(IDirect3DDevice8* pDevice, DWORD shader, IDirect3DVertexBuffer8* pVertices)
{
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Only the diffuse argument is used, so the colour written by the program is not changed by a
    // texture or another stage setting.
    pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    pDevice->SetVertexShader(shader);
    pDevice->SetStreamSource(0, pVertices, 16);
}
} // namespace

// Two quads share one buffer and one set of indices. The base vertex chooses which is drawn, and
// later the left one is recoloured through partial locks.
TEST_F(D3D8Gl, VertexProgramsDrawIndexedFromManagedBuffersAtTheirBaseVertex)
{
    IDirect3DVertexBuffer8* pVertices = NULL;
    IDirect3DIndexBuffer8* pIndices = NULL;
    ASSERT_EQ(pDevice->CreateVertexBuffer(8 * 16, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &pVertices), D3D_OK);
    ASSERT_EQ(pDevice->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIndices),
              D3D_OK);
    // The managed buffer must already have an OpenGL buffer object before it is filled or drawn.
    EXPECT_NE(D3D8Test_GetGlBuffer(pVertices), 0u);
    BYTE* pData = NULL;
    pVertices->Lock(0, 0, &pData, 0);
    ClipQuad((ClipVertex*)pData, -1.0f, -0.5f, 0xFFFF0000u);   // vertices 0-3: red on the left
    ClipQuad((ClipVertex*)pData + 4, 0.5f, 1.0f, 0xFF0000FFu); // vertices 4-7: blue on the right
    pVertices->Unlock();
    const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
    pIndices->Lock(0, 0, &pData, 0);
    std::memcpy(pData, triangles, sizeof(triangles));
    pIndices->Unlock();
    DWORD shader = 0;
    ASSERT_EQ(pDevice->CreateVertexShader(POSITION_COLOUR, (const DWORD*)COLOURED, &shader, 0), D3D_OK);
    UseProgram(pDevice, shader, pVertices);
    ClearTo(0xFF000000u);
    pDevice->BeginScene();
    // The base vertex is added to each index, so 0 to 3 fetch vertices 4 to 7, the blue quad.
    pDevice->SetIndices(pIndices, 4);
    EXPECT_EQ(pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    pDevice->EndScene();
    EXPECT_TRUE(PixelIs(600, 240, 0xFF0000FFu)); // the base vertex chose the second quad
    // The left quad covers columns 0 to 160 and must not have been drawn yet.
    EXPECT_TRUE(PixelIs(40, 240, 0xFF000000u));
    // A lock of part of the buffer hands just that part over: the left quad turns green.
    pVertices->Lock(12, 4, &pData, 0);
    const DWORD green = 0xFF00FF00u;
    std::memcpy(pData, &green, 4);
    pVertices->Unlock();
    // The offset is that of vertex 2's colour. The 20 bytes run up to the end of vertex 3 and so
    // include its position, which is not written here and must keep its value.
    pVertices->Lock(2 * 16 + 12, 16 + 4, &pData, 0);
    std::memcpy(pData, &green, 4);
    std::memcpy(pData + 16, &green, 4);
    pVertices->Unlock();
    // Vertex 1 comes last, so the changed parts are neither in order nor in one piece. If one were
    // lost, the quad would not be plain green.
    pVertices->Lock(16 + 12, 4, &pData, 0);
    std::memcpy(pData, &green, 4);
    pVertices->Unlock();
    pDevice->BeginScene();
    pDevice->SetIndices(pIndices, 0);
    EXPECT_EQ(pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
    pDevice->EndScene();
    EXPECT_TRUE(PixelIs(40, 240, green));
    // Back to the fixed-function arrays: a format draw after the program draws as ever.
    pDevice->SetVertexShader(FVF);
    // The stage still passes the diffuse alone, which suits this untextured quad. There is no
    // clear in between, so the blue quad from the first draw can be checked once more below.
    Draw(D3DPT_TRIANGLELIST, Quad(300, 200, 340, 280, 0.5f, 0xFFFFFF00u), 2);
    EXPECT_TRUE(PixelIs(320, 240, 0xFFFFFF00u));
    EXPECT_TRUE(PixelIs(600, 240, 0xFF0000FFu));
    pDevice->DeleteVertexShader(shader);
    pIndices->Release();
    pVertices->Release();
}

TEST_F(D3D8Gl, ShortRegistersArePlainNumbersAndConstantsGoToGlOnlyWhenChanged)
{
    // On a little-endian machine the low half of the word is the first short, 0, and the high half
    // the second, 40.
    IDirect3DVertexBuffer8* pVertices = MiddleQuad(pDevice, 40u << 16); // the shorts (0, 40): register 40
    ASSERT_NE(pVertices, nullptr);
    DWORD shader = 0;
    ASSERT_EQ(pDevice->CreateVertexShader(POSITION_INDEX, (const DWORD*)LOOKED_UP, &shader, 0), D3D_OK);
    UseProgram(pDevice, shader, pVertices);
    const float magenta[4] = {1, 0, 1, 1}, cyan[4] = {0, 1, 1, 1};
    struct Step
    {
        const float* pColour;
        DWORD expected;
        // The whole array of 96 goes over when a single register has changed, and nothing goes
        // when the same values are set again.
        int uploaded; // registers handed to GL by this step's draw
    } steps[] = {{magenta, 0xFFFF00FFu, 96}, {magenta, 0xFFFF00FFu, 0}, {cyan, 0xFF00FFFFu, 96}};
    for (const Step& step : steps)
    {
        pDevice->SetVertexShaderConstant(40, step.pColour, 1);
        // The counter runs on through the steps, so each draw is judged by the difference.
        const int before = D3D8Test_GetCounters().constantsUploaded;
        pDevice->BeginScene();
        EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        pDevice->EndScene();
        EXPECT_EQ(D3D8Test_GetCounters().constantsUploaded - before, step.uploaded);
        EXPECT_TRUE(PixelIs(320, 240, step.expected));
    }
    pDevice->DeleteVertexShader(shader);
    pVertices->Release();
}

TEST_F(D3D8Gl, ManagedBuffersAndProgramsDrawAgainAfterAReset)
{
    IDirect3DVertexBuffer8* pVertices = MiddleQuad(pDevice, 0xFFFF8000u);
    ASSERT_NE(pVertices, nullptr);
    DWORD shader = 0;
    ASSERT_EQ(pDevice->CreateVertexShader(POSITION_COLOUR, (const DWORD*)COLOURED, &shader, 0), D3D_OK);
    // The shared dynamic buffer is the default pool's: it goes before the reset, as the engine does.
    pBuffer->Release();
    // The buffer is not made again in this test, since it draws from its managed one. TearDown
    // skips the NULL.
    pBuffer = NULL;
    D3DPRESENT_PARAMETERS again = pp;
    ASSERT_EQ(pDevice->Reset(&again), D3D_OK);
    // Reset returns the device's states to their defaults and unbinds the stream, so the program,
    // buffer and states are set again. The buffer's contents and the program's handle are the ones
    // from before the reset, and that is what is being tested.
    UseProgram(pDevice, shader, pVertices);
    ClearTo(0xFF000000u);
    pDevice->BeginScene();
    EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    pDevice->EndScene();
    EXPECT_TRUE(PixelIs(320, 240, 0xFFFF8000u));
    pDevice->DeleteVertexShader(shader);
    pVertices->Release();
}
