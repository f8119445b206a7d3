/*
 * Starts the engine on a test Direct3D 8 layer and checks how it creates the device and what state
 * it leaves there. A test passes Start a setup function that describes the pretend hardware, then
 * compares the recorded CreateDevice calls, the present parameters, the shared vertex buffer and
 * the device states with what that hardware should lead to. Engine and layer keep global state, so
 * each start begins with a reset, and tests that start several times shut the modules down between
 * cases.
 */
#include "FakeGame.h"
#include "SystemTestEnv.h"
#include "System_local.h"

#include "Heap.h"

#include <D3D8Test.h>
#include <Win32Test.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
const DWORD VERTEX_PROCESSING_FLAGS =
    D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING;

// Returns one entry for each CreateDevice call, in call order, so a failed attempt and its
// fallback both show. Other creation flags are masked off, so they can't disturb the comparison.
std::vector<DWORD> CreateDeviceProcessing()
{
    std::vector<DWORD> flags;
    for (DWORD call : D3D8Test_GetCreateDeviceCalls())
        flags.push_back(call & VERTEX_PROCESSING_FLAGS);
    return flags;
}

// The shared buffer must exist, as pVerticeList is used without a check; callers test it first.
D3DVERTEXBUFFER_DESC SharedBufferDesc()
{
    D3DVERTEXBUFFER_DESC desc = {};
    pVerticeList->GetDesc(&desc);
    return desc;
}

class SystemDeviceTest : public ::testing::Test
{
  protected:
    void SetUp() override { SystemTest_ResetAll(); }
    void TearDown() override
    {
        // Tests that loop over cases have already shut the modules down by now, so the heap tells
        // whether there is still anything to close.
        if (Heap_IsInitialised())
            System_DeinitModules();
        SystemTest_ResetAll();
    }
    // Start-up with the layer prepared by setup (run after the reset that start-up does first).
    void Start(void (*setup)(), const char* commandLine = "-windowed")
    {
        SystemTest_ResetAll();
        if (setup)
            setup();
        System_RegisterWindowClass(NULL);
        Game_SetAppInfo();
        System_InitModules(commandLine);
    }
};
} // namespace

TEST_F(SystemDeviceTest, VertexShaderVersionChoosesHardwareOrMixedProcessing)
{
    struct Case
    {
        void (*setup)();
        std::vector<DWORD> calls;
        // The value expected in gDevice.vertexProcessingMode: 2 for hardware, 1 for mixed and 0
        // for software, the mode reached when the first choice fails.
        int32 mode;
    } cases[] = {
        {[] { D3D8Test_SetVertexShaderVersion(1, 1); }, {D3DCREATE_HARDWARE_VERTEXPROCESSING}, 2},
        {[] { D3D8Test_SetVertexShaderVersion(1, 0); }, {D3DCREATE_MIXED_VERTEXPROCESSING}, 1},
        // Major and minor compared each on its own: 2.0 is not taken for hardware processing.
        {[] { D3D8Test_SetVertexShaderVersion(2, 0); }, {D3DCREATE_MIXED_VERTEXPROCESSING}, 1},
        {[] { D3D8Test_SetVertexShaderVersion(0, 0); }, {D3DCREATE_MIXED_VERTEXPROCESSING}, 1},
        {[]
         {
             // Version 1.0 picks mixed processing first; as that is made to fail, a second call
             // with software processing must follow.
             D3D8Test_SetVertexShaderVersion(1, 0);
             D3D8Test_FailCreateDevice(D3DCREATE_MIXED_VERTEXPROCESSING, true);
         },
         {D3DCREATE_MIXED_VERTEXPROCESSING, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
         0},
        {[] { D3D8Test_FailCreateDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING, true); },
         {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
         0},
    };
    for (const Case& c : cases)
    {
        Start(c.setup);
        EXPECT_EQ(CreateDeviceProcessing(), c.calls);
        EXPECT_EQ(gDevice.vertexProcessingMode, c.mode);
        ASSERT_NE(pVerticeList, nullptr);
        D3DVERTEXBUFFER_DESC desc = SharedBufferDesc();
        // Only software processing (mode 0) adds D3DUSAGE_SOFTWAREPROCESSING to the buffer's
        // usage.
        DWORD expectedUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | (c.mode == 0 ? D3DUSAGE_SOFTWAREPROCESSING : 0);
        EXPECT_EQ(desc.Usage, expectedUsage) << "mode " << c.mode;
        // A vertex of this format takes 12 bytes of position, 4 of colour and 8 of texture
        // coordinates, 24 in all, so the buffer holds 49,152 / 24 = 2,048 vertices.
        EXPECT_EQ(desc.Size, 49152u);
        EXPECT_EQ(desc.FVF, (DWORD)(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1));
        EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
        EXPECT_EQ(verticeListCursor, 0);
        System_DeinitModules();
    }
}

TEST_F(SystemDeviceTest, WindowedPresentParametersFollowTheDesktop)
{
    // The desktop is set to a 16-bit format so that the back buffer format below can only match by
    // following it.
    Start([] { D3D8Test_SetDesktopFormat(D3DFMT_R5G6B5); });
    EXPECT_EQ(D3D8Test_GetLastSdkVersion(), 220u);
    const D3DPRESENT_PARAMETERS& pp = D3D8Test_GetLastPresentParameters();
    EXPECT_TRUE(pp.Windowed);
    EXPECT_EQ(pp.SwapEffect, D3DSWAPEFFECT_DISCARD);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_R5G6B5);
    // In windowed mode Direct3D takes a width or height of zero from the client area of the device
    // window.
    EXPECT_EQ(pp.BackBufferWidth, 0u);
    EXPECT_EQ(pp.BackBufferHeight, 0u);
    EXPECT_EQ(pp.BackBufferCount, 2u);
    EXPECT_TRUE(pp.EnableAutoDepthStencil);
    EXPECT_EQ(pp.AutoDepthStencilFormat, D3DFMT_D16);
    EXPECT_EQ(pp.Flags, (DWORD)D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
    EXPECT_EQ(pp.hDeviceWindow, gSystem.hWnd);
    // Direct3D requires a refresh rate of zero for a windowed device.
    EXPECT_EQ(pp.FullScreen_RefreshRateInHz, 0u);
    EXPECT_EQ(pp.FullScreen_PresentationInterval, 0u);
}

TEST_F(SystemDeviceTest, FullScreenTakesTheFirstSupportedFormat)
{
    struct Case
    {
        void (*setup)();
        // Position of the chosen format in the engine's order of preference; a lower index wins.
        // With both R5G6B5 and X1R5G5B5 supported, index 3 is taken before index 4.
        int32 index;
        D3DFORMAT format;
    } cases[] = {
        // A 16-bit desktop with X8R8G8B8 support runs full screen in X8R8G8B8.
        {[]
         {
             D3D8Test_SetDesktopFormat(D3DFMT_R5G6B5);
             D3D8Test_SetSupportedFullscreenFormats({D3DFMT_R5G6B5, D3DFMT_X8R8G8B8});
         },
         0, D3DFMT_X8R8G8B8},
        {[] {
             D3D8Test_SetSupportedFullscreenFormats({D3DFMT_R5G6B5, D3DFMT_X1R5G5B5});
         },
         3, D3DFMT_X1R5G5B5},
        {[] { D3D8Test_SetSupportedFullscreenFormats({D3DFMT_R5G6B5}); }, 4, D3DFMT_R5G6B5},
    };
    for (const Case& c : cases)
    {
        // The empty command line replaces the default "-windowed", which is what makes this start
        // full screen.
        Start(c.setup, "");
        EXPECT_EQ(gDevice.d3dFullscreenMode, c.index);
        EXPECT_FALSE(D3D8Test_GetLastPresentParameters().Windowed);
        EXPECT_EQ(D3D8Test_GetLastPresentParameters().BackBufferFormat, c.format);
        System_DeinitModules();
    }
}

TEST_F(SystemDeviceTest, AdapterIdentifierStaysAvailable)
{
    Start([] { D3D8Test_SetAdapterDescription("Some Adapter 810"); });
    EXPECT_STREQ(gAdapterIdentifier.Description, "Some Adapter 810");
}

TEST_F(SystemDeviceTest, DefaultRenderStatesReadBackFromTheDevice)
{
    Start(NULL);
    struct RenderCase
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } renderCases[] = {
        {D3DRS_FILLMODE, D3DFILL_SOLID},     {D3DRS_CULLMODE, D3DCULL_CW},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_ALPHABLENDENABLE, TRUE},      {D3DRS_FOGENABLE, FALSE},
        {D3DRS_FOGTABLEMODE, D3DFOG_NONE},   {D3DRS_CLIPPING, TRUE},
        {D3DRS_COLORVERTEX, TRUE},           {D3DRS_LIGHTING, FALSE},
        {D3DRS_LOCALVIEWER, FALSE},          {D3DRS_AMBIENT, 0xFFFFFFFF},
    };
    struct StageCase
    {
        DWORD stage;
        D3DTEXTURESTAGESTATETYPE type;
        DWORD value;
    } stageCases[] = {
        {0, D3DTSS_COLOROP, D3DTOP_MODULATE},  {0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
        {0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},  {0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
        {0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},  {0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
        {1, D3DTSS_COLOROP, D3DTOP_DISABLE},   {1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
        {0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR}, {0, D3DTSS_MINFILTER, D3DTEXF_LINEAR},
        {0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR},
    };
    // Disturb every state first, so that each value read back was set by the defaults.
    for (const RenderCase& c : renderCases)
        pd3dDevice->SetRenderState(c.state, c.value + 7);
    for (const StageCase& c : stageCases)
        pd3dDevice->SetTextureStageState(c.stage, c.type, c.value + 7);
    // Start has set the defaults once already; this second call has to restore them. Adding 7
    // moved every state off its expected value, even D3DRS_AMBIENT, where 0xFFFFFFFF + 7 wraps
    // round to 6.
    System_SetDefaultRenderStates();
    for (const RenderCase& c : renderCases)
    {
        DWORD value = 0;
        pd3dDevice->GetRenderState(c.state, &value);
        EXPECT_EQ(value, c.value) << "render state " << c.state;
    }
    for (const StageCase& c : stageCases)
    {
        DWORD value = 0;
        pd3dDevice->GetTextureStageState(c.stage, c.type, &value);
        EXPECT_EQ(value, c.value) << "stage " << c.stage << " state " << c.type;
    }

    // With this flag set the same function must choose D3DCULL_NONE in place of the D3DCULL_CW
    // expected in the table.
    cullingDisabled = 1;
    System_SetDefaultRenderStates();
    DWORD cull = 0;
    pd3dDevice->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, (DWORD)D3DCULL_NONE);
}

TEST_F(SystemDeviceTest, TwoDProjectionMapsTheVirtualScreenOntoClipSpace)
{
    Start(NULL);
    // The arguments give x from 0 to 640, y from 480 at the bottom to 0 at the top, and z from 0
    // to -1.
    System_Set2DProjection(0.0f, 640.0f, 480.0f, 0.0f, 0.0f, -1.0f);
    D3DMATRIX m;
    ASSERT_EQ(pd3dDevice->GetTransform(D3DTS_PROJECTION, &m), D3D_OK);
    // Row vectors: clip = (x, y, z, 1) * m.
    auto project = [&](float x, float y, float z, float out[3])
    {
        for (int c = 0; c < 3; c++)
            out[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
    };
    float p[3];
    project(0.0f, 0.0f, 0.0f, p); // top left
    EXPECT_FLOAT_EQ(p[0], -1.0f);
    EXPECT_FLOAT_EQ(p[1], 1.0f);
    EXPECT_FLOAT_EQ(p[2], 0.0f);
    // The last pixel, not the size, lands on the edge of clip space: x is scaled by 2 / 639, so
    // 639 * 2 / 639 - 1 = 1, and y likewise by -2 / 479.
    project(639.0f, 479.0f, -1.0f, p); // bottom right, far plane
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], -1.0f);
    EXPECT_FLOAT_EQ(p[2], -1.0f); // right-handed: 1 / (near - far) scales z
    // These two entries belong to the column that yields w; 0 and 1 there fit a projection without
    // perspective.
    EXPECT_FLOAT_EQ(m.m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(m.m[3][3], 1.0f);
}
