#include <d3dx8.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
void Apply(const D3DXMATRIX& m, float x, float y, float z, float* out)
{
    for (int c = 0; c < 4; c++)
        out[c] = x * m.m[0][c] + y * m.m[1][c] + z * m.m[2][c] + m.m[3][c];
}
} // namespace

TEST(D3DX8, OrthoOffCenterRightHandedMapsTheBoxOntoClipSpace)
{
    D3DXMATRIX m;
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
    Apply(m, 0.0f, 0.0f, -1.0f, p);
    EXPECT_NEAR(p[2], 0.0f, 1e-6f);
    Apply(m, 0.0f, 0.0f, -10.0f, p);
    EXPECT_NEAR(p[2], 1.0f, 1e-6f);
    D3DXMatrixOrthoOffCenterLH(&m, -2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 10.0f);
    Apply(m, 0.0f, 0.0f, 10.0f, p);
    EXPECT_NEAR(p[2], 1.0f, 1e-6f);
}

TEST(D3DX8, MatrixSharesTheDeviceMatrixLayout)
{
    static_assert(sizeof(D3DXMATRIX) == sizeof(D3DMATRIX), "same size");
    D3DXMATRIX a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(a.m[1][2], 7.0f);
    EXPECT_EQ(a(3, 0), 13.0f);
    EXPECT_EQ(((const float*)a)[6], 7.0f);
    D3DXMATRIX identity, product;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixMultiply(&product, &a, &identity);
    EXPECT_EQ(std::memcmp(&product, &a, sizeof(a)), 0);
}
