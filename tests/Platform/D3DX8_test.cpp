/*
 * Checks the matrix and texture helpers of D3DX8 against numbers worked out by hand. Matrices act
 * on row vectors, so translation sits in the fourth row, and Apply sends points through the
 * projection in the same way. The filter test needs a device: it fills the top level of a small
 * texture, filters it, then reads the lower levels back and compares them pixel by pixel.
 */
#include "PlatformTest.h"

#include <d3dx8.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The point is a row vector with w = 1, which is why row 3 is added unscaled. Nothing is divided
// by w; out[3] holds it for the caller to check.
void Apply(const D3DXMATRIX& m, float x, float y, float z, float* out)
{
    for (int c = 0; c < 4; c++)
        out[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
}
} // namespace

TEST(D3DX8, OrthoOffCenterRightHandedMapsTheBoxOntoClipSpace)
{
    D3DXMATRIX m;
    // Top minus bottom is 0 - 479, so _22 is negative and y grows downward: y = 0 lands on +1 and
    // y = 479 on -1.
    EXPECT_EQ(D3DXMatrixOrthoOffCenterRH(&m, 0.0f, 639.0f, 479.0f, 0.0f, 0.0f, -1.0f), &m);
    EXPECT_FLOAT_EQ(m._11, 2.0f / 639.0f);
    EXPECT_FLOAT_EQ(m._22, -2.0f / 479.0f);
    EXPECT_FLOAT_EQ(m._33, 1.0f);
    EXPECT_FLOAT_EQ(m._41, -1.0f);
    EXPECT_FLOAT_EQ(m._42, 1.0f);
    EXPECT_FLOAT_EQ(m._43, 0.0f);
    EXPECT_FLOAT_EQ(m._44, 1.0f);
    EXPECT_EQ(m._12, 0.0f);
    EXPECT_EQ(m._14, 0.0f);
    EXPECT_EQ(m._34, 0.0f);

    float p[4];
    Apply(m, 0.0f, 0.0f, 0.0f, p);
    EXPECT_FLOAT_EQ(p[0], -1.0f);
    EXPECT_FLOAT_EQ(p[1], 1.0f);
    Apply(m, 639.0f, 479.0f, 0.0f, p);
    EXPECT_FLOAT_EQ(p[0], 1.0f);
    EXPECT_FLOAT_EQ(p[1], -1.0f);
    EXPECT_FLOAT_EQ(p[3], 1.0f);

    // The near plane at z = -zn goes to depth 0, the far one at z = -zf to depth 1.
    D3DXMatrixOrthoOffCenterRH(&m, -2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 10.0f);
    // _33 and _43 are both 1 / (1 - 10) = -1/9, so z = -1 gives 1/9 - 1/9 = 0 and z = -10 gives
    // 10/9 - 1/9 = 1.
    Apply(m, 0.0f, 0.0f, -1.0f, p);
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);
    Apply(m, 0.0f, 0.0f, -10.0f, p);
    EXPECT_NEAR(p[2], 1.0f, 1e-6f);
}

TEST(D3DX8, MatrixSharesTheDeviceMatrixLayout)
{
    static_assert(sizeof(D3DXMATRIX) == sizeof(D3DMATRIX), "same size");
    D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(a.m[1][2], 7.0f);
    EXPECT_EQ(a(3, 0), 13.0f);
    // Rows lie one after another, so row 1, column 2 is at 1 * 4 + 2 = 6.
    EXPECT_EQ(((const float*)a)[6], 7.0f);
    D3DXMATRIX identity;
    EXPECT_EQ(D3DXMatrixIdentity(&identity), &identity);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(identity.m[i / 4][i % 4], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST(D3DX8, FilterTextureAveragesEachTwoByTwoBlockIntoTheLevelBelow)
{
    Win32Test_Reset();
    D3D8Test_Reset();
    D3D8Test_UseNullDevice(true);
    HWND hWnd = PlatformTest_CreateWindow(WS_POPUP);
    IDirect3D8* pD3D = Direct3DCreate8(D3D_SDK_VERSION);
    IDirect3DDevice8* pDevice = NULL;
    D3DPRESENT_PARAMETERS pp = PlatformTest_WindowedParameters(hWnd);
    ASSERT_EQ(pD3D->CreateDevice(0, D3DDEVTYPE_HAL, hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp, &pDevice), D3D_OK);
    struct Case
    {
        D3DFORMAT format;
        UINT width, height;
        std::vector<DWORD> top;
        // Every level below the top one, in order, pixels row by row.
        std::vector<std::vector<DWORD>> below;
    };
    const Case cases[] = {
        // Each channel is (sum + 2) / 4: blue 0x17F, green 0x80, red 0x17F and alpha 0x27E.
        {D3DFMT_A8R8G8B8, 2, 2, {0xFF000000, 0xFF0000FF, 0x00FF0000, 0x80808080}, {{0xA0602060}}},
        {D3DFMT_A4R4G4B4, 2, 2, {0xF000, 0x000F, 0x0F00, 0x8888}, {{0x6626}}},
        {D3DFMT_A1R5G5B5, 2, 2, {0x8000, 0x001F, 0x7C00, 0x8421}, {{0xA008}}},
        // A side already 1 long repeats its row: 4 x 1 gives 2 x 1 and 1 x 1.
        {D3DFMT_A8R8G8B8, 4, 1, {0x00, 0x04, 0x08, 0x0C}, {{0x02, 0x0A}, {0x06}}},
        // A flat colour stays flat all the way down.
        {D3DFMT_A4R4G4B4, 4, 4, std::vector<DWORD>(16, 0x7A5C), {std::vector<DWORD>(4, 0x7A5C), {0x7A5C}}},
    };
    for (const Case& c : cases)
    {
        IDirect3DTexture8* pTexture = NULL;
        ASSERT_EQ(pDevice->CreateTexture(c.width, c.height, 0, 0, c.format, D3DPOOL_MANAGED, &pTexture), D3D_OK);
        // Asking for 0 levels builds the whole chain down to 1 x 1, so 4 x 4 has three: the top
        // and two below.
        ASSERT_EQ(pTexture->GetLevelCount(), (DWORD)c.below.size() + 1);
        const UINT pixelSize = c.format == D3DFMT_A8R8G8B8 ? 4 : 2;
        D3DLOCKED_RECT locked;
        pTexture->LockRect(0, &locked, NULL, 0);
        // Pixels go in back to back without locked.Pitch, which relies on rows that have no
        // padding. For 16-bit formats the copy takes the low half of the DWORD.
        for (size_t i = 0; i < c.top.size(); i++)
            std::memcpy((BYTE*)locked.pBits + i * pixelSize, &c.top[i], pixelSize);
        pTexture->UnlockRect(0);
        ASSERT_EQ(D3DXFilterTexture(pTexture, NULL, 0, D3DX_DEFAULT), D3D_OK);
        for (UINT level = 1; level < pTexture->GetLevelCount(); level++)
        {
            pTexture->LockRect(level, &locked, NULL, D3DLOCK_READONLY);
            const std::vector<DWORD>& expected = c.below[level - 1];
            for (size_t i = 0; i < expected.size(); i++)
            {
                // Zeroed first, since a 16-bit pixel fills only the low two bytes.
                DWORD pixel = 0;
                std::memcpy(&pixel, (const BYTE*)locked.pBits + i * pixelSize, pixelSize);
                EXPECT_EQ(pixel, expected[i]) << "format " << c.format << " level " << level << " pixel " << i;
            }
            pTexture->UnlockRect(level);
        }
        // Levels run from 0 to the count minus 1, so the count itself names none.
        EXPECT_EQ(D3DXFilterTexture(pTexture, NULL, pTexture->GetLevelCount(), D3DX_DEFAULT), D3DERR_INVALIDCALL);
        EXPECT_EQ(D3DXFilterTexture(pTexture, NULL, 0, D3DX_FILTER_BOX + 1), D3DERR_INVALIDCALL);
        pTexture->Release();
    }
    EXPECT_EQ(D3DXFilterTexture(NULL, NULL, 0, D3DX_DEFAULT), D3DERR_INVALIDCALL);
    PlatformTest_End(pDevice, pD3D);
}
