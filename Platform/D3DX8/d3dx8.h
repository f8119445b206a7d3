// The D3DX8 helpers the engine uses: its matrix type, the orthographic projection of 2D drawing and the filling of
// a texture's mip chain.
#pragma once

#include <d3d8.h>

// A D3DMATRIX with the same layout; rows are multiplied from the left by row vectors.
struct D3DXMATRIX : public D3DMATRIX
{
    D3DXMATRIX() {}
    D3DXMATRIX(const D3DMATRIX& other) : D3DMATRIX(other) {}
    D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24, float m31,
               float m32, float m33, float m34, float m41, float m42, float m43, float m44);
    float& operator()(UINT row, UINT col) { return m[row][col]; }
    float operator()(UINT row, UINT col) const { return m[row][col]; }
    operator float*() { return &_11; }
    operator const float*() const { return &_11; }
};
static_assert(sizeof(D3DXMATRIX) == 64, "D3DXMATRIX is a D3DMATRIX");

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* pOut);
// Right-handed orthographic projection of the box l..r, b..t, zn..zf onto x, y in -1..1 and z in 0..1.
D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* pOut, float l, float r, float b, float t, float zn, float zf);

#define D3DX_DEFAULT ((UINT)-1)
#define D3DX_FILTER_BOX 5

// Fills every level below SrcLevel (D3DX_DEFAULT: 0) from the one above it, each pixel the rounded mean of the 2 x 2
// block above it (a side already 1 wide repeats its pixel). Filter D3DX_DEFAULT or D3DX_FILTER_BOX; the palette is
// not used (no format of this layer has one).
HRESULT WINAPI D3DXFilterTexture(LPDIRECT3DBASETEXTURE8 pBaseTexture, const PALETTEENTRY* pPalette, UINT SrcLevel,
                                 DWORD Filter);
