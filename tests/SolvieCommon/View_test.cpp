/*
 * Checks views against matrices and rectangles worked out by hand, and reads the Direct3D 8 device
 * back to see that what a View stores also arrives there. RenderTestEnv brings up the device and
 * the view module before each test, so pDefaultView exists and a View built on the stack can send
 * its state at once. The camera, world and projection setters feed stored products, which are
 * compared in the object and, where they are sent, in the device. Matrices use row vectors, with
 * the translation in row 3 and products read from left to right. The last test drives the modules
 * into forbidden states and matches the fatal messages.
 */
#include "View.h"

#include "DirectLight.h"
#include "FatalChecks.h"
#include "RenderTestEnv.h"
#include "System.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
// A failed start ends the test before its body runs, because ASSERT_TRUE in SetUp is fatal, so the
// bodies can use pd3dDevice and pDefaultView without checking them.
class ViewTest : public ::testing::Test
{
  protected:
    RenderTestEnv env;
    void SetUp() override { ASSERT_TRUE(env.Start()); }
};

// Asks the device rather than the View, so a transform that was computed but not sent makes the
// comparison fail.
D3DMATRIX DeviceTransform(D3DTRANSFORMSTATETYPE state)
{
    D3DMATRIX m;
    pd3dDevice->GetTransform(state, &m);
    return m;
}

// The fog distances travel as DWORD render states that hold the bit pattern of a float, so they
// must be compared as bits and not as converted numbers: 120.0f is 0x42F00000, not 120. The memcpy
// reads the bits without breaking the aliasing rules.
DWORD Bits(float value)
{
    DWORD bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Takes the arrays by reference, so only 4 x 4 arrays compile, and uses EXPECT so that one run
// reports each element that is wrong.
void ExpectMatrix(const float (&actual)[4][4], const float (&expected)[4][4], const char* what)
{
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_NEAR(actual[r][c], expected[r][c], 1e-5f) << what << " [" << r << "][" << c << "]";
}

// Compares x, y and z only; the fourth component of a Vector is not checked. The tolerance is ten
// times that of ExpectMatrix.
void ExpectVector(const Vector& v, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(v.x, x, 1e-4f) << what;
    EXPECT_NEAR(v.y, y, 1e-4f) << what;
    EXPECT_NEAR(v.z, z, 1e-4f) << what;
}

const float IDENTITY[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
} // namespace

TEST_F(ViewTest, AFreshViewLooksAlongZWithTheDefaults)
{
    View view;
    ExpectMatrix(view.camera.m, IDENTITY, "camera");
    ExpectMatrix(view.view.m, IDENTITY, "view");
    ExpectVector(view.forward, 0.0f, 0.0f, 1.0f, "forward");
    // A quarter turn across, near 0.5, far 1000: q = 1000 / 999.5.
    const float projection[4][4] = {{1, 0, 0, 0}, {0, 1.3333334f, 0, 0}, {0, 0, 1.0005003f, 1}, {0, 0, -0.5002501f, 0}};
    // The x scale is 1 / tan(45 degrees) = 1, the y scale is 4/3 of it, and the z entry of the
    // last row is -q x near = -1.0005003 x 0.5 = -0.5002501.
    ExpectMatrix(view.projection.m, projection, "projection");
    // The view matrix is still the identity, so the product must equal the projection itself.
    ExpectMatrix(view.viewProjection.m, projection, "viewProjection");
    EXPECT_FLOAT_EQ(view.fieldOfView, 1.5707964f);
    EXPECT_FLOAT_EQ(view.nearClip, 0.5f);
    EXPECT_FLOAT_EQ(view.farClip, 1000.0f);
    EXPECT_FLOAT_EQ(view.fogStart, 500.0f);
    EXPECT_FLOAT_EQ(view.fogEnd, 900.0f);
    EXPECT_EQ(view.fogColour, 0x808080u);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_FOGCOLOR), 0xFF808080u);
    EXPECT_EQ(view.pLight, DirectLight_GetDefault());
    EXPECT_EQ(view.bDisableZWrite, 0);
    // The right and bottom edges are inclusive, so 639 and 479 stand for 640 x 480 pixels.
    const float viewport[4] = {0.0f, 0.0f, 639.0f, 479.0f};
    EXPECT_EQ(std::memcmp(view.viewport, viewport, sizeof(viewport)), 0);
    ExpectMatrix(DeviceTransform(D3DTS_PROJECTION).m, projection, "device projection");
}

// The View keeps the colour as it was given, and only the device copy is rearranged: 0x123456 is
// sent as 0x563412 with the top byte set to FF. The last case shows that a top byte in the input
// (AA) is replaced, not passed on.
TEST_F(ViewTest, FogColourSwapsRedAndBlueForTheDevice)
{
    const struct
    {
        uint32 colour;
        DWORD device;
    } cases[] = {{0x0000FF, 0xFFFF0000u}, {0x808080, 0xFF808080u}, {0x123456, 0xFF563412u}, {0xAA00FF00, 0xFF00FF00u}};
    View view;
    for (const auto& c : cases)
    {
        view.SetFogColour(c.colour);
        EXPECT_EQ(view.fogColour, c.colour);
        EXPECT_EQ(RenderTest_RenderState(D3DRS_FOGCOLOR), c.device) << std::hex << c.colour;
    }
}

TEST_F(ViewTest, FogRangePreparesLinearFogButLeavesItOff)
{
    pDefaultView->SetFogRange(120.0f, 450.5f);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_FOGVERTEXMODE), (DWORD)D3DFOG_LINEAR);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_FOGSTART), Bits(120.0f));
    EXPECT_EQ(RenderTest_RenderState(D3DRS_FOGEND), Bits(450.5f));
    // Setting the range must not switch fog on by itself; it only prepares the mode and the
    // distances.
    EXPECT_EQ(RenderTest_RenderState(D3DRS_FOGENABLE), (DWORD)FALSE);
    EXPECT_FLOAT_EQ(pDefaultView->fogStart, 120.0f);
    EXPECT_FLOAT_EQ(pDefaultView->fogEnd, 450.5f);
}

TEST_F(ViewTest, ViewportRectanglesBecomeWholeDevicePixels)
{
    const struct
    {
        float left, top, right, bottom;
        DWORD x, y, width, height;
    } cases[] = {
        {0.0f, 0.0f, 639.0f, 479.0f, 0, 0, 640, 480},
        {10.7f, 20.2f, 100.9f, 50.0f, 10, 20, 91, 31},
        {320.0f, 0.0f, 639.0f, 239.0f, 320, 0, 320, 240},
    };
    for (const auto& c : cases)
    {
        // The constructor alone has to set the device viewport, since it is read back before any
        // call to Use.
        View view(c.left, c.top, c.right, c.bottom);
        D3DVIEWPORT8 vp = {};
        pd3dDevice->GetViewport(&vp);
        EXPECT_EQ(vp.X, c.x);
        EXPECT_EQ(vp.Y, c.y);
        EXPECT_EQ(vp.Width, c.width);
        EXPECT_EQ(vp.Height, c.height);
        EXPECT_EQ(vp.MinZ, 0.0f);
        EXPECT_EQ(vp.MaxZ, 1.0f);
        // Use sends the stored rectangle again.
        pDefaultView->Use();
        // The default view was made current just before, so the check of View_GetCurrent below can
        // pass only if this call switches back.
        view.Use();
        D3DVIEWPORT8 again = {};
        pd3dDevice->GetViewport(&again);
        EXPECT_EQ(again.Width, c.width);
        EXPECT_EQ(View_GetCurrent(), &view);
    }
}

// The rows are right, up, forward and position. For "along x", the target is 10 away, so forward
// is (10, 0, 0) / 10 = (1, 0, 0); right is +Y x forward = (0, 0, -1), and up is forward x right =
// (0, 1, 0). The degenerate cases must give zero rows and not NaN, which would fail each
// comparison.
TEST_F(ViewTest, LookAtBuildsTheCameraRows)
{
    const struct
    {
        const char* what;
        Vector position, target;
        float camera[4][4];
    } cases[] = {
        {"along x", {1, 2, 3, 0}, {11, 2, 3, 0}, {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 2, 3, 1}}},
        // Straight above or below: the cross product with +Y vanishes and is left unnormalised.
        {"straight up", {0, 0, 0, 0}, {0, 5, 0, 0}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 1}}},
        {"straight down", {0, 4, 0, 0}, {0, -1, 0, 0}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, -1, 0, 0}, {0, 4, 0, 1}}},
        // The target on the position leaves forward zero.
        {"on the spot", {7, 8, 9, 0}, {7, 8, 9, 0}, {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {7, 8, 9, 1}}},
    };
    for (const auto& c : cases)
    {
        View view;
        view.SetLookAt(&c.position, &c.target);
        ExpectMatrix(view.camera.m, c.camera, c.what);
        ExpectVector(view.forward, c.camera[2][0], c.camera[2][1], c.camera[2][2], c.what);
        ExpectVector(view.position, c.position.x, c.position.y, c.position.z, c.what);
        ExpectVector(view.target, c.target.x, c.target.y, c.target.z, c.what);
    }
}

TEST_F(ViewTest, TransformsReachTheDeviceAsTheirProducts)
{
    View view;
    const Vector position = {0, 0, -10, 1};
    const Vector target = {0, 0, 0, 1};
    view.SetLookAt(&position, &target);
    // The camera 10 back along z: its view matrix moves points 10 forward.
    const float viewMatrix[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 10, 1}};
    ExpectMatrix(view.view.m, viewMatrix, "view");
    ExpectMatrix(DeviceTransform(D3DTS_VIEW).m, viewMatrix, "device view");

    Matrix world;
    world.SetIdentity();
    world.m[3][0] = 5.0f;
    view.SetWorldMatrix(&world);
    ExpectMatrix(DeviceTransform(D3DTS_WORLD).m, world.m, "device world");
    ExpectMatrix(DeviceTransform(D3DTS_VIEW).m, viewMatrix, "device view after the world");
    // world x view x projection of the point (0, 0, 0): x 5, z 10 before the projection.
    EXPECT_NEAR(view.worldViewProjection.m[3][0], 5.0f, 1e-5f);
    // The projection copies the view-space z into w, so the 10 appears here undivided.
    EXPECT_NEAR(view.worldViewProjection.m[3][3], 10.0f, 1e-5f);

    // UpdateTransforms hands the device world x view as its view transform and leaves its world alone.
    Matrix otherWorld;
    otherWorld.SetIdentity();
    // Changes the device's world behind the View's back. If UpdateTransforms wrote the world
    // transform, the identity set here would be lost; the 5 has to arrive through the view
    // transform instead.
    pd3dDevice->SetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(&otherWorld));
    view.UpdateTransforms();
    const float worldView[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 0, 10, 1}};
    ExpectMatrix(DeviceTransform(D3DTS_VIEW).m, worldView, "device world x view");
    ExpectMatrix(DeviceTransform(D3DTS_WORLD).m, IDENTITY, "device world untouched");

    // NULL stands for the identity world, which makes the full product equal to viewProjection.
    view.SetWorldMatrix(NULL);
    ExpectMatrix(view.world.m, IDENTITY, "identity world");
    ExpectMatrix(view.worldViewProjection.m, view.viewProjection.m, "no world");
}

// SetCamera replaces the camera matrix and the view matrix derived from it, while position, target
// and forward keep what the last SetLookAt stored. Code that reads those fields after SetCamera
// gets the older values.
TEST_F(ViewTest, SetCameraChangesTheViewButNotTheLookAtRecord)
{
    View view;
    const Vector position = {1, 2, 3, 0};
    const Vector target = {1, 2, 4, 0};
    view.SetLookAt(&position, &target);
    Matrix camera;
    camera.SetIdentity();
    camera.SetRotationYaw(1.5707964f);
    camera.m[3][0] = 20.0f;
    view.SetCamera(&camera);
    ExpectMatrix(view.camera.m, camera.m, "camera");
    EXPECT_NEAR(view.view.m[3][2], 20.0f, 1e-4f); // the inverse moves the camera's x back (turned onto z)
    ExpectVector(view.position, 1, 2, 3, "position");
    ExpectVector(view.target, 1, 2, 4, "target");
    ExpectVector(view.forward, 0, 0, 1, "forward");
}

// The distance is measured along the forward axis and not along the ray through the pixel, so the
// corner point also has z = 3 + 10 = 13. For (640, 0) at distance 10 the offsets are 10 to the
// right and 10 x 0.75 = 7.5 up, which gives (11, 9.5, 13).
TEST_F(ViewTest, ScreenToWorldFindsPointsInFrontOfTheCamera)
{
    View view; // a quarter turn across: the visible width at a distance d is 2 d
    const Vector position = {1, 2, 3, 0};
    const Vector target = {1, 2, 30, 0};
    view.SetLookAt(&position, &target);
    const struct
    {
        float x, y, distance;
        Vector expected;
    } cases[] = {
        {320.0f, 256.0f, 10.0f, {1, 2, 13, 0}},   // the centre of the 640 x 512 screen
        {0.0f, 256.0f, 10.0f, {-9, 2, 13, 0}},    // half the visible width to the left
        {640.0f, 0.0f, 10.0f, {11, 9.5f, 13, 0}}, // top right: up by half the width x 0.75
    };
    for (const auto& c : cases)
    {
        Vector out = {0, 0, 0, 0};
        view.ScreenToWorld(c.x, c.y, c.distance, &out);
        ExpectVector(out, c.expected.x, c.expected.y, c.expected.z, "screen to world");
    }
}

TEST_F(ViewTest, ClearsFillTheTargetOrOnlyTheDepth)
{
    View_Clear(0x10, 0x20, 0x30, 0xFF);
    EXPECT_EQ(D3D8Test_ReadPixel(5, 5), 0xFF102030u);
    // Clearing the depth must leave the colour from the call before, here read at the far corner
    // of the target.
    View_ClearZBuffer();
    EXPECT_EQ(D3D8Test_ReadPixel(639, 479), 0xFF102030u);
    View_Clear(255, 0, 0, 0);
    // This clear passes alpha 0, and the mask keeps the top byte out of the comparison.
    EXPECT_EQ(D3D8Test_ReadPixel(0, 0) & 0x00FFFFFF, 0xFF0000u);
}

using ViewDeathTest = ViewTest;

// The fixture has already initialised the modules, so a single View_Init is the second one and
// must fail. Each other case first brings about its own bad state, such as a View built after the
// light has gone. The messages are patterns, hence the escaped brackets.
TEST_F(ViewDeathTest, ModuleChecks)
{
    const FatalCheckCase cases[] = {
        {"init twice", [] { View_Init(); }, "\\(pDefaultView == NULL\\)\nAttempt to reinit the view module"},
        {"deinit twice",
         []
         {
             View_Deinit();
             View_Deinit();
         },
         "\\(pDefaultView\\)\nTried to deinit view before Init"},
        {"no view current yet",
         []
         {
             // A fresh init creates the default view but makes none current, so View_GetCurrent
             // must fail until some view is used.
             View_Deinit();
             View_Init();
             View_GetCurrent();
         },
         "\\(pCurrentView\\)\nCant use view outside of Game_Draw"},
        {"no light",
         []
         {
             DirectLight_Deinit();
             View view;
         },
         "\\(pDefaultLight\\)\nDirectLight not initialised"},
        {"no camera", [] { pDefaultView->SetCamera(NULL); }, "\\(pCamera != NULL\\)\nCamera matrix is NULL!"},
    };
    ExpectFatalChecks(cases);
}
