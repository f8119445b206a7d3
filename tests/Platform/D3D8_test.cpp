// The device's bookkeeping on the null device: no display or GL needed.
#include <windows.h>

#include "D3D8Test.h"
#include "PlatformTest.h"
#include "Win32Test.h"

#include <d3d8.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
// These parameters leave the back buffer size at zero, so the device takes it from the window, and
// their Flags allow the back buffer to be locked. The lock test clears Flags to take that away.
D3DPRESENT_PARAMETERS Windowed(HWND hWnd)
{
    return PlatformTest_WindowedParameters(hWnd);
}

// Starts from the windowed set, so the window, the back buffer format and the Flags carry over,
// and only what a fullscreen mode needs is replaced. The size has to be given here, because a
// fullscreen back buffer does not take it from the window.
D3DPRESENT_PARAMETERS Fullscreen(HWND hWnd, UINT width, UINT height)
{
    D3DPRESENT_PARAMETERS pp = Windowed(hWnd);
    pp.Windowed = FALSE;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_ONE;
    return pp;
}

// Each test starts with a window and a Direct3D object but no device. It makes the device itself,
// through Create or with its own parameters, because much of what is tested happens before or
// during creation. Whatever pDevice and pD3D hold at the end goes to TearDown, so a test that has
// given up its last device reference must set pDevice back to NULL.
class D3D8Null : public ::testing::Test
{
  protected:
    HWND hWnd = NULL;
    IDirect3D8* pD3D = NULL;
    IDirect3DDevice8* pDevice = NULL;

    void SetUp() override
    {
        Win32Test_Reset();
        // The controls are reset before the null device is asked for, and both come before
        // Direct3DCreate8, so nothing left by an earlier test reaches the objects made here.
        D3D8Test_Reset();
        D3D8Test_UseNullDevice(true);
        hWnd = PlatformTest_CreateWindow(WS_POPUP);
        ASSERT_NE(hWnd, (HWND)NULL);
        pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(pD3D, (IDirect3D8*)NULL);
    }
    // googletest runs this even when an ASSERT in SetUp or in the test body has failed, so either
    // pointer can still be NULL here.
    void TearDown() override { PlatformTest_End(pDevice, pD3D); }
    // The parameters are a local copy, so the size the device fills in is lost to the caller.
    // Tests that look at it, or need other parameters, call CreateDevice themselves.
    HRESULT Create(DWORD flags)
    {
        D3DPRESENT_PARAMETERS pp = Windowed(hWnd);
        return pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, flags, &pp, &pDevice);
    }
};
} // namespace

// Follows a program that falls back from hardware to mixed to software vertex processing, where
// each refusal must leave the next try possible.
TEST_F(D3D8Null, CreationFailsPerVertexProcessingFlagAndLogsEveryTry)
{
    D3D8Test_FailCreateDevice(D3DCREATE_HARDWARE_VERTEXPROCESSING, true);
    D3D8Test_FailCreateDevice(D3DCREATE_MIXED_VERTEXPROCESSING, true);
    EXPECT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3DERR_NOTAVAILABLE);
    // A refused creation leaves the pointer NULL, which TearDown relies on if the test stops here.
    EXPECT_EQ(pDevice, (IDirect3DDevice8*)NULL);
    EXPECT_EQ(Create(D3DCREATE_MIXED_VERTEXPROCESSING), D3DERR_NOTAVAILABLE);
    // Two processing flags together are an invalid call, not an unavailable one: the check of the
    // flags decides, even though creation with the hardware flag has been told to fail.
    EXPECT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3DERR_INVALIDCALL);
    ASSERT_EQ(Create(D3DCREATE_SOFTWARE_VERTEXPROCESSING), D3D_OK);
    EXPECT_EQ(D3D8Test_GetDevice(), pDevice);
    // The log holds the flags of every try in call order, refused ones included: two unavailable,
    // one invalid, one made, hence the count of 4 below.
    EXPECT_EQ(D3D8Test_GetCreateDeviceCalls(),
              (std::vector<DWORD>{D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
                                  D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                  D3DCREATE_SOFTWARE_VERTEXPROCESSING}));
    EXPECT_EQ(D3D8Test_GetCounters().createDevice, 4);
}

TEST_F(D3D8Null, CreationNeedsALiveWindowAndFillsInTheWindowSize)
{
    D3DPRESENT_PARAMETERS pp = Windowed(NULL);
    // The address of a local variable serves as a handle that is not NULL yet belongs to no
    // window, so a mere NULL check would not be enough to refuse it.
    EXPECT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, (HWND)&pp, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &pDevice),
              D3DERR_INVALIDCALL);
    // Built again because the first set named no window.
    pp = Windowed(hWnd);
    ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_MIXED_VERTEXPROCESSING, &pp, &pDevice), D3D_OK);
    // The log keeps the parameters as they were passed, with width 0, while the caller's own
    // structure is filled in with the window's 640 x 480. The two must not be mixed up when
    // reading the log.
    EXPECT_EQ(D3D8Test_GetLastPresentParameters().BackBufferWidth, 0u);
    EXPECT_EQ(pp.BackBufferWidth, 640u);
    EXPECT_EQ(pp.BackBufferHeight, 480u);
    D3DVIEWPORT8 vp;
    pDevice->GetViewport(&vp);
    // The first viewport covers the whole back buffer without having been set.
    EXPECT_EQ(vp.Width, 640u);
    EXPECT_EQ(vp.Height, 480u);
}

// Each answer is asked for, changed through a control and asked for again. The controls act on the
// next query, so they work on a Direct3D object that already exists.
TEST_F(D3D8Null, AdapterAnswersFollowTheTestControls)
{
    D3DCAPS8 caps;
    ASSERT_EQ(pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
    EXPECT_EQ(caps.VertexShaderVersion, D3DVS_VERSION(1, 1));
    D3D8Test_SetVertexShaderVersion(1, 0);
    pD3D->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
    EXPECT_EQ(D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion), 1u);
    EXPECT_EQ(D3DSHADER_VERSION_MINOR(caps.VertexShaderVersion), 0u);

    D3DADAPTER_IDENTIFIER8 id;
    ASSERT_EQ(pD3D->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id), D3D_OK);
    // Only a description that is not empty is expected by default; the exact text is left open.
    EXPECT_STRNE(id.Description, "");
    D3D8Test_SetAdapterDescription("Intel(R) 810 Chipset");
    pD3D->GetAdapterIdentifier(0, D3DENUM_NO_WHQL_LEVEL, &id);
    EXPECT_STREQ(id.Description, "Intel(R) 810 Chipset");

    D3DDISPLAYMODE mode;
    ASSERT_EQ(pD3D->GetAdapterDisplayMode(0, &mode), D3D_OK);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_GT(mode.Width, 0u);
    D3D8Test_SetDesktopFormat(D3DFMT_R8G8B8);
    pD3D->GetAdapterDisplayMode(0, &mode);
    EXPECT_EQ(mode.Format, D3DFMT_R8G8B8);

    EXPECT_EQ(pD3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
    // The 24-bit format is refused for a fullscreen device even though the line above made it the
    // desktop's format: what the desktop reports and what a device accepts are separate answers.
    EXPECT_EQ(pD3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R8G8B8, D3DFMT_R8G8B8, FALSE), D3DERR_NOTAVAILABLE);
    D3D8Test_SetSupportedFullscreenFormats({D3DFMT_X1R5G5B5});
    // The list replaces the default one instead of adding to it, so the format accepted three
    // lines earlier is now refused.
    EXPECT_EQ(pD3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(pD3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_X1R5G5B5, FALSE), D3D_OK);
    // A supported display format is not enough: the back buffer's format has to be acceptable with
    // it, and a 555 display does not go with a 565 back buffer.
    EXPECT_EQ(pD3D->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5, FALSE), D3DERR_NOTAVAILABLE);
}

// Covers the state a device stores: render states, texture stage states, transforms and the
// viewport. Each must start at Direct3D's default, read back as set, and stay as it was after a
// refused call.
TEST_F(D3D8Null, StatesReadBackAsSetAndStartAtTheirDefaults)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    struct Default
    {
        D3DRENDERSTATETYPE state;
        DWORD value;
    };
    const Default defaults[] = {{D3DRS_ZENABLE, D3DZB_TRUE},      {D3DRS_CULLMODE, D3DCULL_CCW},
                                {D3DRS_LIGHTING, TRUE},           {D3DRS_SRCBLEND, D3DBLEND_ONE},
                                {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
                                {D3DRS_ALPHABLENDENABLE, FALSE},  {D3DRS_FILLMODE, D3DFILL_SOLID},
                                {D3DRS_COLORWRITEENABLE, 0xF},    {D3DRS_TEXTUREFACTOR, 0xFFFFFFFF}};
    for (const Default& d : defaults)
    {
        // A value that is none of the defaults, so a GetRenderState that wrote nothing would be
        // noticed.
        DWORD value = 12345;
        ASSERT_EQ(pDevice->GetRenderState(d.state, &value), D3D_OK);
        EXPECT_EQ(value, d.value) << d.state;
        // The number is stored as given, without a check that it means anything for the state:
        // TRUE becomes 2 and must read back as 2. For the texture factor, 0xFFFFFFFF + 1 wraps
        // round to 0, and the comparison wraps with it.
        pDevice->SetRenderState(d.state, d.value + 1);
        pDevice->GetRenderState(d.state, &value);
        EXPECT_EQ(value, d.value + 1) << d.state;
    }
    DWORD value = 0;
    // The defaults differ by stage: stage 0 modulates, later stages are disabled, and each stage's
    // coordinate index is its own number, so stage 1 starts with 1.
    pDevice->GetTextureStageState(0, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, (DWORD)D3DTOP_MODULATE);
    pDevice->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, (DWORD)D3DTOP_DISABLE);
    pDevice->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &value);
    EXPECT_EQ(value, 1u);
    pDevice->SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE | D3DTA_COMPLEMENT);
    pDevice->GetTextureStageState(1, D3DTSS_ALPHAARG2, &value);
    EXPECT_EQ(value, (DWORD)(D3DTA_DIFFUSE | D3DTA_COMPLEMENT));
    // Stage 0 still has its default, which shows that the set on stage 1 went to that stage alone.
    pDevice->GetTextureStageState(0, D3DTSS_ALPHAARG2, &value);
    EXPECT_EQ(value, (DWORD)D3DTA_CURRENT);
    // There are eight stages, 0 to 7, so 8 is the first number refused. The render state below
    // lies beyond the range of known states in the same way.
    EXPECT_EQ(pDevice->SetTextureStageState(8, D3DTSS_COLOROP, D3DTOP_DISABLE), D3DERR_INVALIDCALL);
    EXPECT_EQ(pDevice->SetRenderState((D3DRENDERSTATETYPE)4000, 1), D3DERR_INVALIDCALL);

    // Each transform keeps its own matrix.
    const D3DTRANSFORMSTATETYPE kinds[] = {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_TEXTURE0,
                                           D3DTS_WORLDMATRIX(3)};
    // All five are set before any is read. If two kinds shared storage, the earlier one would read
    // back the later one's number in _41.
    for (int i = 0; i < 5; i++)
    {
        D3DMATRIX m = {};
        // Halves are exact in a float, so the read-back can be compared with plain equality.
        m._41 = (float)i + 0.5f;
        m._44 = 1.0f;
        ASSERT_EQ(pDevice->SetTransform(kinds[i], &m), D3D_OK);
    }
    for (int i = 0; i < 5; i++)
    {
        D3DMATRIX m;
        pDevice->GetTransform(kinds[i], &m);
        EXPECT_EQ(m._41, (float)i + 0.5f);
        EXPECT_EQ(m._11, 0.0f);
    }
    D3DMATRIX identity;
    // World matrix 1 was not set, although 0 and 3 were, so it must still be the identity and not
    // a matrix of zeros.
    pDevice->GetTransform(D3DTS_WORLD1, &identity);
    EXPECT_EQ(identity._11, 1.0f);

    const D3DVIEWPORT8 vp = {10, 20, 91, 31, 0.0f, 1.0f};
    ASSERT_EQ(pDevice->SetViewport(&vp), D3D_OK);
    D3DVIEWPORT8 back;
    pDevice->GetViewport(&back);
    EXPECT_EQ(std::memcmp(&vp, &back, sizeof(vp)), 0);
    // One pixel too wide: 600 + 41 = 641 on a 640-pixel back buffer.
    const D3DVIEWPORT8 outside = {600, 0, 41, 480, 0.0f, 1.0f};
    EXPECT_EQ(pDevice->SetViewport(&outside), D3DERR_INVALIDCALL);
    // The refused viewport must not have replaced the earlier one, so X is still 10.
    pDevice->GetViewport(&back);
    EXPECT_EQ(back.X, 10u);
}

// A Reset fails as long as a buffer of the default pool exists. Once it succeeds, it puts the
// states back to their defaults and takes the window to the new mode.
TEST_F(D3D8Null, ResetRestoresDefaultsAndNeedsTheDefaultPoolEmpty)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    IDirect3DVertexBuffer8* pBuffer = NULL;
    ASSERT_EQ(
        pDevice->CreateVertexBuffer(49152, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT, &pBuffer),
        D3D_OK);
    // Moved off its default, so that the check after the Reset can tell a restored state from an
    // untouched one.
    pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    D3DPRESENT_PARAMETERS pp = Fullscreen(hWnd, 640, 480);
    // Refused because pBuffer is still alive. After its release the same parameters are accepted.
    EXPECT_EQ(pDevice->Reset(&pp), D3DERR_INVALIDCALL);
    EXPECT_EQ(pBuffer->Release(), 0u);
    ASSERT_EQ(pDevice->Reset(&pp), D3D_OK);
    // Refused resets are counted too: one refused and one done so far.
    EXPECT_EQ(D3D8Test_GetCounters().reset, 2);
    EXPECT_FALSE(D3D8Test_GetLastPresentParameters().Windowed);
    EXPECT_EQ(D3D8Test_GetLastPresentParameters().SwapEffect, D3DSWAPEFFECT_FLIP);
    DWORD cull = 0;
    pDevice->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, (DWORD)D3DCULL_CCW);
    EXPECT_TRUE(Win32Test_IsFullscreen(hWnd));
    RECT window;
    GetWindowRect(hWnd, &window);
    // The fullscreen window covers the whole desktop whatever the back buffer's size, so it is
    // compared with the screen's resolution and not with 640 x 480.
    EXPECT_EQ(window.right - window.left, GetDeviceCaps(GetDC(NULL), HORZRES));
    EXPECT_EQ(window.bottom - window.top, GetDeviceCaps(GetDC(NULL), VERTRES));
    // Filled afresh, so that the format is the only thing that can make this Reset fail. The same
    // 24-bit format is accepted for a windowed device in the back buffer lock test.
    pp = Fullscreen(hWnd, 640, 480);
    pp.BackBufferFormat = D3DFMT_R8G8B8;
    EXPECT_EQ(pDevice->Reset(&pp), D3DERR_INVALIDCALL);
}

// Walks through Direct3D's two stages of loss. While the device is lost, neither Present nor Reset
// works; once it reports that it can be reset, a Reset brings it back.
TEST_F(D3D8Null, LostDeviceFailsResetAndPresentUntilItCanBeReset)
{
    ASSERT_EQ(Create(D3DCREATE_MIXED_VERTEXPROCESSING), D3D_OK);
    D3DPRESENT_PARAMETERS pp = Windowed(hWnd);
    D3D8Test_SetCooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(pDevice->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(pDevice->Present(NULL, NULL, NULL, NULL), D3DERR_DEVICELOST);
    EXPECT_EQ(pDevice->Reset(&pp), D3DERR_DEVICELOST);
    D3D8Test_SetCooperativeLevel(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(pDevice->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // The successful Reset itself returns the cooperative level to D3D_OK; no control is called in
    // between.
    EXPECT_EQ(pDevice->Reset(&pp), D3D_OK);
    EXPECT_EQ(pDevice->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);
    // This makes Present report a loss without the cooperative level having been set, the case
    // where a program first learns of the loss from Present.
    D3D8Test_FailPresent(true);
    EXPECT_EQ(pDevice->Present(NULL, NULL, NULL, NULL), D3DERR_DEVICELOST);
    // Failed calls count as well: presents while lost, after the reset and with the forced failure
    // make 3; the refused and the accepted Reset make 2.
    EXPECT_EQ(D3D8Test_GetCounters().present, 3);
    EXPECT_EQ(D3D8Test_GetCounters().reset, 2);
}

// Locks are checked against the buffer's 480 bytes and against a lock already held, and each call
// to Lock is logged whether it succeeds or not.
TEST_F(D3D8Null, VertexBufferLocksStayInsideTheBufferAndAreLogged)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    D3D8Test_FailCreateVertexBuffer(true);
    IDirect3DVertexBuffer8* pBuffer = NULL;
    EXPECT_EQ(pDevice->CreateVertexBuffer(480, D3DUSAGE_DYNAMIC, 0x142, D3DPOOL_DEFAULT, &pBuffer),
              D3DERR_OUTOFVIDEOMEMORY);
    // A failed creation leaves the pointer NULL, so a caller can test it as well as the result.
    EXPECT_EQ(pBuffer, (IDirect3DVertexBuffer8*)NULL);
    D3D8Test_FailCreateVertexBuffer(false);
    ASSERT_EQ(pDevice->CreateVertexBuffer(480, D3DUSAGE_DYNAMIC, 0x142, D3DPOOL_DEFAULT, &pBuffer), D3D_OK);

    BYTE* pData = NULL;
    ASSERT_EQ(pBuffer->Lock(48, 24, &pData, D3DLOCK_NOOVERWRITE), D3D_OK);
    BYTE* pAgain = NULL;
    // A second lock is refused while the first is held. It gets its own pointer, so that pData
    // keeps the valid one written through below.
    EXPECT_EQ(pBuffer->Lock(0, 0, &pAgain, 0), D3DERR_INVALIDCALL);
    pData[0] = 0xAB;
    pBuffer->Unlock();
    // The lock began at byte 48, so pData[0] is the buffer's byte 48.
    EXPECT_EQ(D3D8Test_GetVertexBufferData(pBuffer)[48], 0xAB);
    // Offset 0 with size 0 locks the whole buffer, so the pointer is the start of its storage.
    ASSERT_EQ(pBuffer->Lock(0, 0, &pData, D3DLOCK_DISCARD), D3D_OK);
    EXPECT_EQ(pData, D3D8Test_GetVertexBufferData(pBuffer));
    pBuffer->Unlock();
    // Starts inside but ends outside: 464 + 24 = 488, past 480. The refused lock also sets the
    // caller's pointer to NULL, so the one from the earlier lock cannot be used by mistake.
    EXPECT_EQ(pBuffer->Lock(464, 24, &pData, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(pData, (BYTE*)NULL);
    // Size 0 means the rest of the buffer, and at offset 480 there is no rest, so this is refused
    // and not treated as an empty lock.
    EXPECT_EQ(pBuffer->Lock(480, 0, &pData, 0), D3DERR_INVALIDCALL);
    // Size 0 from an offset: the rest of the buffer.
    ASSERT_EQ(pBuffer->Lock(456, 0, &pData, 0), D3D_OK);
    EXPECT_EQ(pData, D3D8Test_GetVertexBufferData(pBuffer) + 456);
    pBuffer->Unlock();
    D3D8Test_FailVertexBufferLock(true);
    EXPECT_EQ(pBuffer->Lock(0, 24, &pData, 0), D3DERR_INVALIDCALL);
    const std::vector<D3D8TestLock>& locks = D3D8Test_GetLocks();
    // Seven calls in order: the first lock, the one refused while it was held, the discard, the
    // two outside the buffer, the tail from 456, and the forced failure. The discard is therefore
    // entry 2, not 1.
    ASSERT_EQ(locks.size(), 7u);
    EXPECT_EQ(locks[0].offset, 48u);
    EXPECT_EQ(locks[0].size, 24u);
    EXPECT_EQ(locks[0].flags, (DWORD)D3DLOCK_NOOVERWRITE);
    EXPECT_EQ(locks[2].flags, (DWORD)D3DLOCK_DISCARD);
    EXPECT_EQ(pBuffer->Release(), 0u);
}

// A draw needs an open scene, and the vertices it reads must all lie in the stream. The count of
// vertices depends on the primitive type, so lists and strips are tried on both sides of the
// limit.
TEST_F(D3D8Null, DrawsNeedASceneAndVerticesInsideTheStream)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    IDirect3DVertexBuffer8* pBuffer = NULL;
    // Six vertices of 24 bytes: a position of 12, a colour of 4 and one pair of texture
    // coordinates of 8.
    ASSERT_EQ(pDevice->CreateVertexBuffer(24 * 6, D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT, &pBuffer), D3D_OK);
    pDevice->SetStreamSource(0, pBuffer, 24);
    pDevice->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // Refused only because no scene is open; the same kind of draw succeeds after BeginScene.
    EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    ASSERT_EQ(pDevice->BeginScene(), D3D_OK);
    // Scenes do not nest.
    EXPECT_EQ(pDevice->BeginScene(), D3DERR_INVALIDCALL);
    // Vertices 3, 4 and 5, the last three of the six. Starting at 4 would need vertex 6, one too
    // many.
    EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 1), D3D_OK);
    EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 4, 1), D3DERR_INVALIDCALL);
    // A strip of n triangles uses n + 2 vertices, so 4 triangles use exactly 6. A line strip uses
    // n + 1, so the 6 lines below need 7 and are refused.
    EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 4), D3D_OK);
    EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_LINESTRIP, 0, 6), D3DERR_INVALIDCALL);
    // A line list uses two vertices a line: 2 lines from vertex 2 read vertices 2 to 5.
    EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_LINELIST, 2, 2), D3D_OK);
    // Present is refused until EndScene has closed the scene.
    EXPECT_EQ(pDevice->Present(NULL, NULL, NULL, NULL), D3DERR_INVALIDCALL);
    ASSERT_EQ(pDevice->EndScene(), D3D_OK);
    const std::vector<D3D8TestDraw>& draws = D3D8Test_GetDraws();
    // Refused draws are logged as well, so entry 0 is the one outside the scene and entry 1 the
    // first that was accepted.
    ASSERT_EQ(draws.size(), 6u);
    EXPECT_EQ(draws[1].type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draws[1].startVertex, 3u);
    EXPECT_EQ(draws[1].vertexShader, 0x142u);
    EXPECT_EQ(draws[1].pStream, pBuffer);
    EXPECT_EQ(draws[1].stride, 24u);
    EXPECT_EQ(D3D8Test_GetCounters().drawPrimitive, 6);
    EXPECT_EQ(D3D8Test_GetCounters().beginScene, 2);
    // The stream's last user keeps the device alive.
    EXPECT_EQ(pDevice->Release(), 1u);
    // The test's own device reference is gone, and the buffer's release below gives up the last
    // one. Cleared so that TearDown does not get a pointer to a destroyed device. That release
    // returns 0 although the buffer is still the stream source: the stream does not show in the
    // buffer's count, unlike a texture's stages.
    pDevice = NULL;
    EXPECT_EQ(pBuffer->Release(), 0u);
}

// Without rectangles a Clear fills the viewport and not the whole back buffer; with rectangles it
// fills the part of them that lies inside the viewport.
TEST_F(D3D8Null, ClearFillsTheViewportOfTheNullBackBuffer)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    // The viewport is still the whole back buffer, so this gives every pixel a known background.
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
    const D3DVIEWPORT8 vp = {100, 50, 20, 10, 0.0f, 1.0f};
    pDevice->SetViewport(&vp);
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0x00336699, 1.0f, 0);
    // The viewport covers x 100 to 119 and y 50 to 59, so its first and last pixels are coloured
    // and their neighbours at x 120 and y 60 keep the background. The colour was given with alpha
    // 0 but reads back opaque.
    EXPECT_EQ(D3D8Test_ReadPixel(100, 50), 0xFF336699u);
    EXPECT_EQ(D3D8Test_ReadPixel(119, 59), 0xFF336699u);
    EXPECT_EQ(D3D8Test_ReadPixel(120, 59), 0xFF000000u);
    EXPECT_EQ(D3D8Test_ReadPixel(100, 60), 0xFF000000u);
    // Two corners, not a corner and a size: x 110 to 199 and y 0 to 54. Cut to the viewport, x 110
    // to 119 and y 50 to 54 remain, which the three reads below check at the edges.
    const D3DRECT part = {110, 0, 200, 55};
    pDevice->Clear(1, &part, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(D3D8Test_ReadPixel(110, 54), 0xFFFFFFFFu);
    EXPECT_EQ(D3D8Test_ReadPixel(109, 54), 0xFF336699u);
    EXPECT_EQ(D3D8Test_ReadPixel(110, 55), 0xFF336699u);
    // A pixel outside the back buffer reads as 0, which no pixel inside can give, since those read
    // back with full alpha.
    EXPECT_EQ(D3D8Test_ReadPixel(640, 0), 0u);
    EXPECT_EQ(D3D8Test_GetCounters().clear, 3);
}

// Makes three devices in turn: one whose back buffer can be locked, one whose cannot, and one for
// the limits of the rectangle. Each device's surface is released before the device is.
TEST_F(D3D8Null, BackBufferLocksOnlyWhenLockable)
{
    D3DPRESENT_PARAMETERS pp = Windowed(hWnd);
    ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice), D3D_OK);
    pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xFF204060, 1.0f, 0);
    IDirect3DSurface8* pSurface = NULL;
    ASSERT_EQ(pDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pSurface), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(pSurface->LockRect(&locked, NULL, 0), D3D_OK);
    EXPECT_EQ(locked.Pitch, 640 * 4);
    // The top byte of this format is unused, so it is masked off before comparing.
    EXPECT_EQ(((DWORD*)locked.pBits)[5] & 0xFFFFFF, 0x204060u);
    ((DWORD*)((BYTE*)locked.pBits + 3 * locked.Pitch))[7] = 0xFF00FF00;
    pSurface->UnlockRect();
    // The pixel was written in column 7 of the row three pitches down, and it is read after
    // UnlockRect, which is what brings the locked pixels back to the back buffer.
    EXPECT_EQ(D3D8Test_ReadPixel(7, 3), 0xFF00FF00u);
    pSurface->Release();
    pDevice->Release();
    // The next creation writes a new device here. If it failed with the old pointer still in
    // place, TearDown would get a device already released.
    pDevice = NULL;

    pp = Windowed(hWnd);
    // Takes away the lockable flag. The surface can still be fetched afterwards; only locking it
    // is refused.
    pp.Flags = 0;
    ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice), D3D_OK);
    ASSERT_EQ(pDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pSurface), D3D_OK);
    EXPECT_EQ(pSurface->LockRect(&locked, NULL, 0), D3DERR_INVALIDCALL);
    pSurface->Release();
    pDevice->Release();
    pDevice = NULL;

    // A locked rectangle must lie inside the back buffer.
    pp = Windowed(hWnd);
    ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice), D3D_OK);
    ASSERT_EQ(pDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pSurface), D3D_OK);
    // In order: left of the buffer, one pixel too wide, one row too low, no width, and a bottom
    // above its top. Empty and reversed rectangles are refused, not taken as nothing to do.
    const RECT outside[] = {{-1, 0, 10, 10}, {0, 0, 641, 10}, {630, 470, 640, 481}, {5, 5, 5, 6}, {0, 9, 10, 8}};
    for (const RECT& r : outside)
        EXPECT_EQ(pSurface->LockRect(&locked, &r, 0), D3DERR_INVALIDCALL) << r.left << "," << r.top;
    // Right and bottom are exclusive, so 640 and 480 are the largest values allowed.
    const RECT whole = {0, 0, 640, 480};
    EXPECT_EQ(pSurface->LockRect(&locked, &whole, 0), D3D_OK);
    EXPECT_EQ(pSurface->LockRect(&locked, &whole, 0), D3DERR_INVALIDCALL); // locked already
    EXPECT_EQ(pSurface->UnlockRect(), D3D_OK);
    // An unlock without a lock is an error, so locks and unlocks have to be paired.
    EXPECT_EQ(pSurface->UnlockRect(), D3DERR_INVALIDCALL);
    pSurface->Release();
}

// A lock converts the rectangle's pixels to the surface's format, and the unlock converts them
// back. In the formats with fewer bits this changes even pixels nobody wrote to, which is how the
// test tells pixels that went through the lock from those that did not.
TEST_F(D3D8Null, BackBufferLockHandsOutTheFormatsPixelsAndWritesBackOnlyTheRectangle)
{
    // The back buffer cleared to one colour; a lock of a rectangle reads it in the format, one pixel is written
    // with another colour, and the unlock brings the rectangle back (in the format's precision).
    const DWORD cleared = 0xFF204060; // and 0xFFE0301C written
    // An example of the values, for 565: 0x20, 0x40 and 0x60 keep their top 5, 6 and 5 bits as 4,
    // 16 and 12, packed as 0x220C. On the way back the top bits are repeated in the low ones: 4
    // gives 0x21, 16 gives 0x41 and 12 gives 0x63, hence 0xFF214163. The 8-bit formats lose
    // nothing.
    const struct
    {
        D3DFORMAT format;
        UINT bytes;
        DWORD clearedValue, writtenValue; // as the format holds them
        DWORD clearedBack, writtenBack;   // read back after the unlock
    } cases[] = {
        {D3DFMT_X8R8G8B8, 4, 0xFF204060, 0x00E0301C, 0xFF204060, 0xFFE0301C},
        {D3DFMT_R8G8B8, 3, 0x204060, 0xE0301C, 0xFF204060, 0xFFE0301C},
        {D3DFMT_R5G6B5, 2, 0x220C, 0xE183, 0xFF214163, 0xFFE73018},
        {D3DFMT_X1R5G5B5, 2, 0x110C, 0x70C3, 0xFF214263, 0xFFE73118},
        {D3DFMT_X4R4G4B4, 2, 0x0246, 0x0E31, 0xFF224466, 0xFFEE3311},
    };
    // 21 pixels by 5, covering x 10 to 30 and y 20 to 24. The odd width makes the 2-byte and
    // 3-byte rows, 42 and 63 bytes, not a multiple of 4, so the check of the pitch below means
    // something.
    const RECT r = {10, 20, 31, 25};
    for (const auto& c : cases)
    {
        D3DPRESENT_PARAMETERS pp = Windowed(hWnd);
        pp.BackBufferFormat = c.format;
        ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice),
                  D3D_OK);
        pDevice->Clear(0, NULL, D3DCLEAR_TARGET, cleared, 1.0f, 0);
        IDirect3DSurface8* pSurface = NULL;
        ASSERT_EQ(pDevice->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &pSurface), D3D_OK);
        D3DSURFACE_DESC desc;
        pSurface->GetDesc(&desc);
        EXPECT_EQ(desc.Format, c.format);
        // The size is that of the packed pixels, without the rounding a locked row may have.
        EXPECT_EQ(desc.Size, 640u * 480u * c.bytes);
        D3DLOCKED_RECT locked;
        ASSERT_EQ(pSurface->LockRect(&locked, &r, D3DLOCK_NOSYSLOCK), D3D_OK) << c.format;
        // The pitch belongs to the rectangle's rows and is rounded up to 4 bytes: at least 44 for
        // two-byte pixels and 64 for three-byte ones. Rows must be stepped by the pitch and not by
        // the width.
        EXPECT_GE(locked.Pitch, (INT)(21 * c.bytes));
        EXPECT_EQ(locked.Pitch % 4, 0);
        BYTE* pBits = (BYTE*)locked.pBits;
        auto at = [&](int x, int y) { return pBits + (size_t)y * locked.Pitch + (size_t)x * c.bytes; };
        // Zeroed first because only c.bytes of its four bytes are copied. The copied ones are the
        // low bytes on a little-endian machine, so the rest must be 0 for the comparison.
        DWORD value = 0;
        std::memcpy(&value, at(20, 4), c.bytes); // the rectangle's last pixel
        EXPECT_EQ(value, c.clearedValue) << c.format;
        // Position (3, 2) in the rectangle is (13, 22) in the back buffer, since the rectangle
        // starts at (10, 20).
        std::memcpy(at(3, 2), &c.writtenValue, c.bytes);
        pSurface->UnlockRect();
        EXPECT_EQ(D3D8Test_ReadPixel(13, 22), c.writtenBack) << c.format;
        // The rectangle's first and last pixels were not written to, yet they come back in the
        // format's precision because the whole rectangle is converted.
        EXPECT_EQ(D3D8Test_ReadPixel(10, 20), c.clearedBack) << c.format;
        EXPECT_EQ(D3D8Test_ReadPixel(30, 24), c.clearedBack) << c.format;
        // Outside the rectangle nothing went through the format.
        const int outside[][2] = {{9, 20}, {31, 20}, {10, 19}, {30, 25}, {0, 0}};
        // These touch the rectangle on its left, right, top and bottom, plus one far corner. They
        // must hold the exact cleared colour, so a write-back one pixel too large shows up in the
        // 16-bit formats.
        for (const auto& point : outside)
            EXPECT_EQ(D3D8Test_ReadPixel(point[0], point[1]), cleared) << c.format;
        pSurface->Release();
        pDevice->Release();
        // The device is made anew for each format, as the back buffer's format is fixed at
        // creation. Cleared so that a failed creation in the next round leaves NULL for TearDown.
        pDevice = NULL;
    }
}

// Once its window is destroyed, the device still answers: Present reports success and states can
// be set, so a program shutting down in this order meets no error.
TEST_F(D3D8Null, DeviceOutlivesItsWindowWithoutDrawing)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    DestroyWindow(hWnd);
    EXPECT_EQ(pDevice->Present(NULL, NULL, NULL, NULL), D3D_OK);
    EXPECT_EQ(pDevice->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
}

// Written without the fixture, whose SetUp would reset the controls and so turn on the logging
// that must be off here.
TEST(D3D8TestLog, KeptOnlyOnceATestHasResetTheControls)
{
    // A child started afresh, as the game is: it never resets the controls, so its frames must leave no record
    // that grows with every draw and lock.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    // In this style googletest starts the test program again for the child instead of only
    // forking, so the child does not inherit controls that earlier tests have reset in this
    // process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child draws and locks once, then turns what was logged into its exit status: bit 0 for
    // draws, bit 1 for locks, so 3 means both and 0 neither. It leaves through _exit, which skips
    // the exit handlers, so nothing but this status decides the result.
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            D3D8Test_UseNullDevice(true);
            HWND hWnd = PlatformTest_CreateWindow(WS_POPUP);
            IDirect3D8* pD3D = Direct3DCreate8(D3D_SDK_VERSION);
            IDirect3DDevice8* pDevice = NULL;
            D3DPRESENT_PARAMETERS pp = PlatformTest_WindowedParameters(hWnd);
            // Exit statuses 1 to 3 say what was logged; 4, that the device could not be made.
            if (!pD3D || pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                            &pDevice) != D3D_OK)
                _exit(4);
            IDirect3DVertexBuffer8* pBuffer = NULL;
            pDevice->CreateVertexBuffer(24 * 3, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0x142, D3DPOOL_DEFAULT,
                                        &pBuffer);
            BYTE* pData = NULL;
            pBuffer->Lock(0, 0, &pData, D3DLOCK_DISCARD);
            pBuffer->Unlock();
            pDevice->SetStreamSource(0, pBuffer, 24);
            pDevice->SetVertexShader(0x142);
            pDevice->BeginScene();
            pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
            pDevice->EndScene();
            const int logged = (D3D8Test_GetDraws().empty() ? 0 : 1) | (D3D8Test_GetLocks().empty() ? 0 : 2);
            pBuffer->Release();
            pDevice->Release();
            pD3D->Release();
            Win32Test_Reset();
            _exit(logged);
        },
        ::testing::ExitedWithCode(0), "");
    // The flag belongs to the whole process, so the earlier style is put back for the tests that
    // follow.
    GTEST_FLAG_SET(death_test_style, style);
}

// Zero levels ask for the full chain down to 1 x 1; any other number asks for exactly that many,
// up to the chain's length. Each case lists the sizes expected at each level.
TEST_F(D3D8Null, TextureLevelsMakeTheChainOrTheCountAsked)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    struct Case
    {
        UINT width, height, levels;
        D3DFORMAT format;
        HRESULT result;
        std::vector<UINT> widths, heights;
        UINT pixelSize;
    };
    // Each level halves both sides, rounding down but not below 1. So 5 x 3 gives 2 x 1 and then 1
    // x 1, and in 256 x 64 the height reaches 1 at the seventh level while the width goes on to
    // the ninth. An 8 x 8 chain has four levels, which is why five are refused.
    const Case cases[] = {
        {256, 64, 0, D3DFMT_A8R8G8B8, D3D_OK, {256, 128, 64, 32, 16, 8, 4, 2, 1}, {64, 32, 16, 8, 4, 2, 1, 1, 1}, 4},
        {5, 3, 0, D3DFMT_A4R4G4B4, D3D_OK, {5, 2, 1}, {3, 1, 1}, 2},
        {1, 1, 0, D3DFMT_A1R5G5B5, D3D_OK, {1}, {1}, 2},
        {16, 16, 1, D3DFMT_A8R8G8B8, D3D_OK, {16}, {16}, 4},
        {16, 8, 2, D3DFMT_A4R4G4B4, D3D_OK, {16, 8}, {8, 4}, 2},
        // More levels than the chain has, a format or pool this layer does not make, no size.
        {8, 8, 5, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL, {}, {}, 0},
        {8, 8, 0, D3DFMT_X8R8G8B8, D3DERR_INVALIDCALL, {}, {}, 0},
        {8, 8, 0, D3DFMT_R5G6B5, D3DERR_INVALIDCALL, {}, {}, 0},
        {0, 8, 0, D3DFMT_A8R8G8B8, D3DERR_INVALIDCALL, {}, {}, 0},
    };
    for (const Case& c : cases)
    {
        IDirect3DTexture8* pTexture = NULL;
        EXPECT_EQ(pDevice->CreateTexture(c.width, c.height, c.levels, 0, c.format, D3DPOOL_MANAGED, &pTexture),
                  c.result)
            << c.width << " x " << c.height << " levels " << c.levels;
        // A refusal must leave the pointer NULL, and there are no levels to look at.
        if (FAILED(c.result))
        {
            EXPECT_EQ(pTexture, (IDirect3DTexture8*)NULL);
            continue;
        }
        ASSERT_NE(pTexture, (IDirect3DTexture8*)NULL);
        ASSERT_EQ(pTexture->GetLevelCount(), (DWORD)c.widths.size());
        for (UINT level = 0; level < c.widths.size(); level++)
        {
            D3DSURFACE_DESC desc;
            ASSERT_EQ(pTexture->GetLevelDesc(level, &desc), D3D_OK);
            EXPECT_EQ(desc.Format, c.format);
            EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
            EXPECT_EQ(desc.Width, c.widths[level]);
            EXPECT_EQ(desc.Height, c.heights[level]);
            D3DLOCKED_RECT locked;
            ASSERT_EQ(pTexture->LockRect(level, &locked, NULL, D3DLOCK_READONLY), D3D_OK);
            // Texture rows are packed without padding, unlike the back buffer's locked rows: the
            // 5-pixel level with 2-byte pixels has a pitch of 10.
            EXPECT_EQ(locked.Pitch, (INT)(c.widths[level] * c.pixelSize));
            EXPECT_EQ(desc.Size, (UINT)locked.Pitch * c.heights[level]);
            pTexture->UnlockRect(level);
        }
        D3DSURFACE_DESC desc;
        // Levels are numbered from 0, so the count itself is the first number that does not exist.
        EXPECT_EQ(pTexture->GetLevelDesc((UINT)c.widths.size(), &desc), D3DERR_INVALIDCALL);
        EXPECT_EQ(pTexture->Release(), 0u);
    }
    IDirect3DTexture8* pTexture = NULL;
    // Size and format are ones accepted above, so the pool alone, and the render target usage in
    // the next call, cause the refusal.
    EXPECT_EQ(pDevice->CreateTexture(8, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pTexture), D3DERR_INVALIDCALL);
    EXPECT_EQ(pDevice->CreateTexture(8, 8, 0, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture),
              D3DERR_INVALIDCALL);
}

// Refusals are kept per format and add up. Lifting one leaves the others, and a reset of the
// controls lifts them all.
TEST_F(D3D8Null, RefusedTextureFormatFailsUntilAllowedAgain)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    D3D8Test_RefuseTextureFormat(D3DFMT_A8R8G8B8, true);
    D3D8Test_RefuseTextureFormat(D3DFMT_A4R4G4B4, true);
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5};
    const HRESULT results[] = {D3DERR_INVALIDCALL, D3DERR_INVALIDCALL, D3D_OK};
    for (int i = 0; i < 3; i++)
    {
        IDirect3DTexture8* pTexture = NULL;
        EXPECT_EQ(pDevice->CreateTexture(16, 16, 0, 0, formats[i], D3DPOOL_MANAGED, &pTexture), results[i]);
        // Only the format that was not refused makes a texture; after the others the pointer is
        // still NULL.
        if (pTexture)
            pTexture->Release();
    }
    D3D8Test_RefuseTextureFormat(D3DFMT_A8R8G8B8, false);
    IDirect3DTexture8* pTexture = NULL;
    EXPECT_EQ(pDevice->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture), D3D_OK);
    pTexture->Release();
    // Done while the device is alive: the device stays usable, and A4R4G4B4, which was still
    // refused, is allowed again. The null device is then asked for once more, in the same order as
    // in SetUp.
    D3D8Test_Reset();
    D3D8Test_UseNullDevice(true);
    EXPECT_EQ(pDevice->CreateTexture(16, 16, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &pTexture), D3D_OK);
    pTexture->Release();
}

// Every level has its own pixels and its own lock. The texture is 8 x 4 with four levels, and
// level 1, which most of this works on, is 4 x 2.
TEST_F(D3D8Null, TextureLevelLocksKeepTheirPixelsPerLevel)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    IDirect3DTexture8* pTexture = NULL;
    ASSERT_EQ(pDevice->CreateTexture(8, 4, 0, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &pTexture), D3D_OK);
    D3DLOCKED_RECT whole, part, again;
    ASSERT_EQ(pTexture->LockRect(1, &whole, NULL, 0), D3D_OK);
    // Uses a separate structure, so that the first lock's pointer and pitch stay usable for the
    // writes below.
    EXPECT_EQ(pTexture->LockRect(1, &again, NULL, 0), D3DERR_INVALIDCALL);
    // Another level locks on its own.
    ASSERT_EQ(pTexture->LockRect(0, &part, NULL, 0), D3D_OK);
    ((WORD*)whole.pBits)[3] = 0x1234;
    ((WORD*)((BYTE*)whole.pBits + whole.Pitch))[0] = 0xABCD;
    // By now level 1 holds 0x1234 at (3, 0) and 0xABCD at (0, 1). The two values let the later
    // lock show where it points.
    EXPECT_EQ(pTexture->UnlockRect(1), D3D_OK);
    EXPECT_EQ(pTexture->UnlockRect(1), D3DERR_INVALIDCALL);
    EXPECT_EQ(pTexture->UnlockRect(0), D3D_OK);

    // A rectangle starts at its own corner of the level.
    const RECT r = {3, 1, 4, 2};
    // A single pixel, (3, 1), the last of level 1.
    ASSERT_EQ(pTexture->LockRect(1, &part, &r, D3DLOCK_READONLY), D3D_OK);
    ASSERT_EQ(pTexture->LockRect(0, &whole, NULL, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(*(WORD*)part.pBits, 0u);
    // A rectangle's pointer leads straight into the level's pixels and has the whole level's
    // pitch. Three pixels back is therefore (0, 1), and one pitch back is (3, 0), where the
    // earlier writes went.
    EXPECT_EQ(*((WORD*)part.pBits - 3), 0xABCDu);
    EXPECT_EQ(*(WORD*)((BYTE*)part.pBits - part.Pitch), 0x1234u);
    // The same position on level 0 is still 0: the write went to level 1 alone, and new levels
    // start out zeroed.
    EXPECT_EQ(((WORD*)whole.pBits)[3], 0u);
    pTexture->UnlockRect(0);
    pTexture->UnlockRect(1);
    const RECT outside = {3, 1, 5, 2};
    // The right edge of 5 is past the level's width of 4, although it would fit in level 0: the
    // limits are those of the level locked.
    EXPECT_EQ(pTexture->LockRect(1, &part, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(pTexture->LockRect(4, &part, NULL, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(pTexture->Release(), 0u);
}

// Follows the reference counts in both directions. A stage holds a reference to its texture, and a
// texture holds one to the device only while someone outside the device holds the texture;
// otherwise the two would keep each other alive for good. AddRef and Release in pairs read a count
// without changing it.
TEST_F(D3D8Null, StagesHoldTheirTexturesAndTexturesTheirDevice)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    IDirect3DTexture8 *pFirst = NULL, *pSecond = NULL;
    ASSERT_EQ(pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pFirst), D3D_OK);
    ASSERT_EQ(pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pSecond), D3D_OK);
    // Each texture held from outside holds the device once.
    EXPECT_EQ(pDevice->AddRef(), 4u);
    EXPECT_EQ(pDevice->Release(), 3u);

    ASSERT_EQ(pDevice->SetTexture(0, pFirst), D3D_OK);
    // One reference from the test, one from stage 0 and this one.
    EXPECT_EQ(pFirst->AddRef(), 3u);
    EXPECT_EQ(pFirst->Release(), 2u);
    // Setting it again, or on another stage too.
    pDevice->SetTexture(0, pFirst);
    pDevice->SetTexture(1, pFirst);
    // Setting the same texture on the same stage again adds nothing, while stage 1 adds one: the
    // test's, two stages' and this one make 4.
    EXPECT_EQ(pFirst->AddRef(), 4u);
    EXPECT_EQ(pFirst->Release(), 3u);
    IDirect3DBaseTexture8* pGot = NULL;
    ASSERT_EQ(pDevice->GetTexture(1, &pGot), D3D_OK);
    EXPECT_EQ(pGot, (IDirect3DBaseTexture8*)pFirst);
    // GetTexture adds a reference for its caller, which has to be released. Afterwards the count
    // is back to 3.
    EXPECT_EQ(pGot->Release(), 3u);
    pDevice->SetTexture(1, pSecond);
    // Replacing the texture on stage 1 gave back that stage's reference.
    EXPECT_EQ(pFirst->AddRef(), 3u);
    EXPECT_EQ(pFirst->Release(), 2u);
    pDevice->GetTexture(2, &pGot);
    EXPECT_EQ(pGot, (IDirect3DBaseTexture8*)NULL);

    // Released while set: the stage keeps it, but it no longer holds the device.
    const int live = D3D8Test_GetLiveObjectCount();
    // The 1 left is the reference of stage 0, so the object stays alive and the live count below
    // does not change.
    EXPECT_EQ(pFirst->Release(), 1u);
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), live);
    // The device's count fell from 3 to 2, the test's own and that of pSecond, and this AddRef
    // makes it 3.
    EXPECT_EQ(pDevice->AddRef(), 3u);
    EXPECT_EQ(pDevice->Release(), 2u);
    // A stage that lets go of the last reference frees it.
    pDevice->SetTexture(0, pSecond);
    // Stage 0 held the last reference to the first texture, so replacing it there destroyed the
    // texture.
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), live - 1);

    // A texture held from outside keeps the device alive; one held only by a stage goes with it.
    EXPECT_EQ(pDevice->Release(), 1u);
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), live - 1);
    // Its last outside reference lets the device go, and the device its stages (the count is the two stages').
    EXPECT_EQ(pSecond->Release(), 2u);
    // The device went with the last outside reference to pSecond, so TearDown must not get this
    // pointer. The one object still alive below is pD3D, which TearDown takes care of.
    pDevice = NULL;
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), 1);
}

TEST_F(D3D8Null, ResetLetsGoOfTheStagesTextures)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    IDirect3DTexture8* pTexture = NULL;
    ASSERT_EQ(pDevice->CreateTexture(4, 4, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture), D3D_OK);
    pDevice->SetTexture(3, pTexture);
    D3DPRESENT_PARAMETERS pp = Windowed(hWnd);
    ASSERT_EQ(pDevice->Reset(&pp), D3D_OK);
    // Starts out as the texture and not as NULL, so the check passes only if GetTexture writes
    // NULL for the emptied stage.
    IDirect3DBaseTexture8* pGot = pTexture;
    pDevice->GetTexture(3, &pGot);
    EXPECT_EQ(pGot, (IDirect3DBaseTexture8*)NULL);
    // Managed textures outlive the reset.
    EXPECT_EQ(pTexture->GetLevelCount(), 3u);
    EXPECT_EQ(pTexture->Release(), 0u);
}

// The draw works out how many bytes the vertex format needs and refuses a stride smaller than
// that, as well as formats it cannot draw. SetStreamSource and SetVertexShader are not checked
// here; the refusal is looked for at the draw.
TEST_F(D3D8Null, DrawsThisLayerCannotDoAreRefused)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    IDirect3DVertexBuffer8* pBuffer = NULL;
    // Room for six vertices of 48 bytes. The largest stride used is 44 and each draw reads three
    // vertices, so the stream's length cannot be the cause of a refusal.
    ASSERT_EQ(pDevice->CreateVertexBuffer(48 * 6, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &pBuffer), D3D_OK);
    struct Case
    {
        DWORD format;
        UINT stride;
        HRESULT result;
    };
    // Position 12, colour 4 and a pair of coordinates 8 make 24; a stride of 32 leaves a gap and
    // is fine, 20 is too short. With a normal and two pairs it is 12 + 12 + 4 + 16 = 44, and with
    // three weights and four coordinates 12 + 12 + 16 = 40. The transformed position is refused
    // although its 20 bytes fit, and so is a format without a position.
    const Case cases[] = {
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 24, D3D_OK},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 32, D3D_OK},
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1, 20, D3DERR_INVALIDCALL},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2, 44, D3D_OK},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX2, 40, D3DERR_INVALIDCALL},
        // Three blend weights after the position, a four-float texture-coordinate set.
        {0x00A | D3DFVF_TEX1 | (2u << 16), 40, D3D_OK},
        {0x00A | D3DFVF_TEX1 | (2u << 16), 36, D3DERR_INVALIDCALL},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20, D3DERR_INVALIDCALL},
        {D3DFVF_DIFFUSE | D3DFVF_TEX1, 12, D3DERR_INVALIDCALL},
        {0, 24, D3DERR_INVALIDCALL},
        // A vertex program's handle: none exists.
        {D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_RESERVED0, 24, D3DERR_INVALIDCALL},
    };
    ASSERT_EQ(pDevice->BeginScene(), D3D_OK);
    for (const Case& c : cases)
    {
        pDevice->SetStreamSource(0, pBuffer, c.stride);
        pDevice->SetVertexShader(c.format);
        EXPECT_EQ(pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), c.result)
            << std::hex << c.format << " stride " << std::dec << c.stride;
    }
    pDevice->EndScene();
    EXPECT_EQ(pBuffer->Release(), 0u);
}

namespace
{
// A declaration of a position (v0, three floats) and a colour (v2).
const DWORD POSITION_COLOUR[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
                                 D3DVSD_END()};
// The program is GLSL text, passed where Direct3D takes shader code as DWORDs. Its attributes v0
// and v2 bear the numbers of the registers in the declaration above, which is how the stream's
// data finds them, so the two must be changed together.
const char* const PASS_THROUGH = "#version 120\nattribute vec4 v0;\nattribute vec4 v2;\n"
                                 "void main() { gl_Position = v0; gl_FrontColor = v2; }\n";
} // namespace

TEST_F(D3D8Null, IndexBuffersHoldSixteenBitIndicesAndLockInsideThemselves)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    IDirect3DIndexBuffer8* pIndices = NULL;
    // Each row has one thing wrong: no length, 32-bit indices, dynamic usage, and the scratch
    // pool.
    struct Refused
    {
        UINT length;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
    } refused[] = {{0, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED},
                   {12, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED},
                   {12, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_MANAGED},
                   {12, 0, D3DFMT_INDEX16, D3DPOOL_SCRATCH}};
    for (const Refused& r : refused)
        EXPECT_EQ(pDevice->CreateIndexBuffer(r.length, r.usage, r.format, r.pool, &pIndices), D3DERR_INVALIDCALL);
    D3D8Test_FailCreateIndexBuffer(true);
    EXPECT_EQ(pDevice->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIndices), D3DERR_OUTOFVIDEOMEMORY);
    D3D8Test_FailCreateIndexBuffer(false);
    // Software processing is accepted on buffers and changes nothing here.
    const DWORD usage = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING;
    ASSERT_EQ(pDevice->CreateIndexBuffer(12, usage, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIndices), D3D_OK);
    D3DINDEXBUFFER_DESC desc = {};
    pIndices->GetDesc(&desc);
    EXPECT_EQ(desc.Format, D3DFMT_INDEX16);
    EXPECT_EQ(desc.Type, D3DRTYPE_INDEXBUFFER);
    // The usage is reported exactly as it was asked for, including the software processing flag
    // that has no effect.
    EXPECT_EQ(desc.Usage, usage);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Size, 12u);
    BYTE* pData = NULL;
    // 10 + 4 = 14, past the buffer's 12 bytes.
    EXPECT_EQ(pIndices->Lock(10, 4, &pData, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(pIndices->Lock(4, 0, &pData, 0), D3D_OK);
    EXPECT_EQ(pIndices->Lock(0, 0, &pData, 0), D3DERR_INVALIDCALL); // one lock at a time
    ASSERT_EQ(pIndices->Unlock(), D3D_OK);
    // Locked afresh because the refused lock above was given the same pData, so the pointer from
    // the first lock can no longer be counted on. From byte 4 to the end are 8 bytes, room for the
    // four indices.
    ASSERT_EQ(pIndices->Lock(4, 0, &pData, 0), D3D_OK);
    const uint16_t written[4] = {7, 8, 9, 10};
    std::memcpy(pData, written, 8);
    pIndices->Unlock();
    EXPECT_EQ(pIndices->Unlock(), D3DERR_INVALIDCALL);
    EXPECT_EQ(std::memcmp(D3D8Test_GetIndexBufferData(pIndices) + 4, written, 8), 0);
    // Counts every attempt: four refused, one forced to fail and one made.
    EXPECT_EQ(D3D8Test_GetCounters().createIndexBuffer, 6);
    pIndices->Release();
}

// An indexed draw must pass three limits: its indices lie in the index buffer, each index lies in
// the range the call declares, and that range, moved by the base vertex, lies in the stream.
TEST_F(D3D8Null, IndexedDrawsStayInsideTheirIndicesTheirRangeAndTheStream)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    IDirect3DVertexBuffer8* pVertices = NULL;
    IDirect3DIndexBuffer8* pIndices = NULL;
    // Eight vertices of 16 bytes, a position of 12 and a colour of 4, to match POSITION_COLOUR.
    ASSERT_EQ(pDevice->CreateVertexBuffer(16 * 8, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &pVertices), D3D_OK);
    ASSERT_EQ(pDevice->CreateIndexBuffer(6 * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIndices),
              D3D_OK);
    const uint16_t triangles[6] = {0, 1, 2, 2, 1, 3};
    BYTE* pData = NULL;
    pIndices->Lock(0, 0, &pData, 0);
    std::memcpy(pData, triangles, sizeof(triangles));
    pIndices->Unlock();
    DWORD shader = 0;
    ASSERT_EQ(pDevice->CreateVertexShader(POSITION_COLOUR, (const DWORD*)PASS_THROUGH, &shader, 0), D3D_OK);
    pDevice->SetVertexShader(shader);
    pDevice->SetStreamSource(0, pVertices, 16);
    pDevice->BeginScene();
    EXPECT_EQ(pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL); // no indices
    // The base of 4 is added to each index, so indices 0 to 3 read vertices 4 to 7, the last of
    // the stream.
    pDevice->SetIndices(pIndices, 4);
    struct Case
    {
        const char* what;
        UINT minIndex, numVertices, startIndex, primitives;
        HRESULT result;
    } cases[] = {
        {"both triangles, vertices 4 to 7", 0, 4, 0, 2, D3D_OK},
        {"the second only", 1, 3, 3, 1, D3D_OK},
        {"an index below the range", 1, 3, 0, 1, D3DERR_INVALIDCALL},
        {"an index past the range", 0, 3, 3, 1, D3DERR_INVALIDCALL},
        {"past the index buffer", 0, 4, 3, 2, D3DERR_INVALIDCALL},
        {"the range past the stream (base 4 + 5)", 0, 5, 0, 2, D3DERR_INVALIDCALL},
        {"nothing to draw", 0, 4, 0, 0, D3DERR_INVALIDCALL},
    };
    // For example, the second triangle has the indices 2, 1 and 3. Declared as 3 vertices from 1
    // it fits; declared as 3 from 0 the range ends at 2, and index 3 is refused. Two triangles
    // from index 3 would read up to 9 of the 6 indices. A range of 5 from base 4 ends at 9 of 8
    // vertices and is refused even though no index reaches that far.
    for (const Case& c : cases)
        EXPECT_EQ(
            pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, c.minIndex, c.numVertices, c.startIndex, c.primitives),
            c.result)
            << c.what;
    pIndices->Lock(0, 0, &pData, 0);
    EXPECT_EQ(pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3DERR_INVALIDCALL); // locked
    pIndices->Unlock();
    pDevice->EndScene();
    // Entry 0 is the draw refused for want of indices, so entry 1 is the first row of the table.
    const D3D8TestDraw& first = D3D8Test_GetDraws()[1];
    EXPECT_TRUE(first.bIndexed);
    EXPECT_EQ(first.startVertex, 0u);
    EXPECT_EQ(first.numVertices, 4u);
    EXPECT_EQ(first.baseVertexIndex, 4u);
    EXPECT_EQ(first.pIndices, pIndices);
    EXPECT_EQ(first.vertexShader, shader);
    // The log copies all 96 constant registers, four floats each, with the draw.
    EXPECT_EQ(first.constants.size(), 4u * 96u);
    // One draw without indices, seven from the table and one while the buffer was locked.
    EXPECT_EQ(D3D8Test_GetCounters().drawIndexedPrimitive, 9);
    pDevice->DeleteVertexShader(shader);
    pIndices->Release();
    pVertices->Release();
}

// Checks what a declaration may contain and that handles can be told from vertex formats.
// SetVertexShader takes both in the same argument, so a handle has the lowest bit set, which no
// usable vertex format has.
TEST_F(D3D8Null, VertexShadersTakeAStreamZeroDeclarationAndHaveOddHandles)
{
    ASSERT_EQ(Create(D3DCREATE_MIXED_VERTEXPROCESSING), D3D_OK);
    const DWORD otherStream[] = {D3DVSD_STREAM(1), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_END()};
    const DWORD twice[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, D3DVSDT_FLOAT3), D3DVSD_REG(0, D3DVSDT_FLOAT2),
                           D3DVSD_END()};
    // 9 is not one of the data types a declaration can name, and below, 16 is the first number
    // past registers 0 to 15.
    const DWORD unknownType[] = {D3DVSD_STREAM(0), D3DVSD_REG(0, 9), D3DVSD_END()};
    const DWORD registerSixteen[] = {D3DVSD_STREAM(0), D3DVSD_REG(16, D3DVSDT_FLOAT3), D3DVSD_END()};
    DWORD shader = 0;
    for (const DWORD* pDeclaration : {otherStream, twice, unknownType, registerSixteen})
        EXPECT_EQ(pDevice->CreateVertexShader(pDeclaration, (const DWORD*)PASS_THROUGH, &shader, 0),
                  D3DERR_INVALIDCALL);
    // The declaration and program are the good ones, so the usage alone is at fault.
    EXPECT_EQ(pDevice->CreateVertexShader(POSITION_COLOUR, (const DWORD*)PASS_THROUGH, &shader, D3DUSAGE_DYNAMIC),
              D3DERR_INVALIDCALL);
    D3D8Test_FailCreateVertexShader(true);
    EXPECT_EQ(pDevice->CreateVertexShader(POSITION_COLOUR, (const DWORD*)PASS_THROUGH, &shader, 0), D3DERR_INVALIDCALL);
    D3D8Test_FailCreateVertexShader(false);
    DWORD handles[2] = {};
    // The same declaration and program twice: nothing is shared, so each creation gives a handle
    // of its own.
    for (DWORD& handle : handles)
        ASSERT_EQ(pDevice->CreateVertexShader(POSITION_COLOUR, (const DWORD*)PASS_THROUGH, &handle,
                                              D3DUSAGE_SOFTWAREPROCESSING),
                  D3D_OK);
    EXPECT_NE(handles[0], handles[1]);
    for (DWORD handle : handles)
    {
        EXPECT_EQ(handle & D3DFVF_RESERVED0, (DWORD)D3DFVF_RESERVED0);
        EXPECT_TRUE(D3D8Test_IsVertexShader(handle));
    }
    // Adding 2 keeps the handle odd, so it still looks like a handle, but it names no program.
    EXPECT_EQ(pDevice->SetVertexShader(handles[0] + 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(pDevice->SetVertexShader(handles[0]), D3D_OK);
    // Mixed processing switches software processing on and off per draw; it changes nothing here.
    EXPECT_EQ(pDevice->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE), D3D_OK);
    EXPECT_EQ(pDevice->DeleteVertexShader(handles[0]), D3D_OK);
    EXPECT_FALSE(D3D8Test_IsVertexShader(handles[0]));
    // A deleted handle is no longer valid, so a second delete is refused.
    EXPECT_EQ(pDevice->DeleteVertexShader(handles[0]), D3DERR_INVALIDCALL);
    // Four refused declarations, one refused usage, one forced failure and two programs made.
    EXPECT_EQ(D3D8Test_GetCounters().createVertexShader, 8);
    // The device's end takes the programs still alive.
}

TEST_F(D3D8Null, ShaderConstantsReadBackInsideTheir96Registers)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Registers 94 and 95, the last two. One register further on, the same call would need
    // register 96 and is refused.
    EXPECT_EQ(pDevice->SetVertexShaderConstant(94, values, 2), D3D_OK);
    EXPECT_EQ(pDevice->SetVertexShaderConstant(95, values, 2), D3DERR_INVALIDCALL);
    EXPECT_EQ(pDevice->SetVertexShaderConstant(0, NULL, 1), D3DERR_INVALIDCALL);
    float read[8] = {};
    EXPECT_EQ(pDevice->GetVertexShaderConstant(94, read, 2), D3D_OK);
    // Also shows that the refused call from register 95 wrote nothing: had it filled the one
    // register that exists, 95 would now hold 1 to 4 and not 5 to 8.
    EXPECT_EQ(std::memcmp(read, values, sizeof(values)), 0);
    EXPECT_EQ(pDevice->GetVertexShaderConstant(96, read, 1), D3DERR_INVALIDCALL);
}

TEST_F(D3D8Null, ManagedBuffersLiveThroughAResetWhichTheyDoNotBlock)
{
    ASSERT_EQ(Create(D3DCREATE_HARDWARE_VERTEXPROCESSING), D3D_OK);
    IDirect3DVertexBuffer8* pVertices = NULL;
    IDirect3DIndexBuffer8* pIndices = NULL;
    ASSERT_EQ(pDevice->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &pVertices), D3D_OK);
    ASSERT_EQ(pDevice->CreateIndexBuffer(64, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIndices), D3D_OK);
    BYTE* pData = NULL;
    pIndices->Lock(0, 0, &pData, 0);
    pData[5] = 0x5A;
    pIndices->Unlock();
    // The buffer is also the device's current index buffer during the Reset, which must neither
    // fail because of that nor touch its contents.
    pDevice->SetIndices(pIndices, 3);
    D3DPRESENT_PARAMETERS pp = Windowed(hWnd);
    EXPECT_EQ(pDevice->Reset(&pp), D3D_OK);
    EXPECT_EQ(D3D8Test_GetIndexBufferData(pIndices)[5], 0x5A);
    // A buffer of the default pool does block it, as in Direct3D.
    IDirect3DIndexBuffer8* pDefault = NULL;
    ASSERT_EQ(pDevice->CreateIndexBuffer(64, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &pDefault), D3D_OK);
    EXPECT_EQ(pDevice->Reset(&pp), D3DERR_INVALIDCALL);
    pDefault->Release();
    // With the default-pool buffer released, the same Reset succeeds while both managed buffers
    // are still alive.
    EXPECT_EQ(pDevice->Reset(&pp), D3D_OK);
    pIndices->Release();
    pVertices->Release();
}
