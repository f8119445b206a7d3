// D3DX8 helpers: matrices and the box filter of mip chains, on the public Direct3D 8 calls alone.
#include <d3dx8.h>

#include <algorithm>
#include <cstring>

namespace
{
// Where a format keeps its four channels: shift and width of each.
struct Channels
{
    // In bytes. It is the copy length in and out of a DWORD, so it may not exceed 4.
    UINT pixelSize;
    int shift[4];
    int bits[4];
};

// On false, *pChannels is left unset; D3DXFilterTexture then refuses the texture before it locks a
// level.
bool ChannelsOf(D3DFORMAT format, Channels* pChannels)
{
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
        *pChannels = {4, {0, 8, 16, 24}, {8, 8, 8, 8}};
        return true;
    case D3DFMT_A4R4G4B4:
        *pChannels = {2, {0, 4, 8, 12}, {4, 4, 4, 4}};
        return true;
    // With one alpha bit the rounding in BoxFilter acts as a vote: two set pixels of four give (2
    // + 2) / 4 = 1, one gives (1 + 2) / 4 = 0.
    case D3DFMT_A1R5G5B5:
        *pChannels = {2, {0, 5, 10, 15}, {5, 5, 5, 1}};
        return true;
    default:
        return false;
    }
}

// Zeroing the DWORD first matters for 2-byte pixels: on a little-endian machine they fill its low
// half, where the shifts expect them, and the upper half stays 0.
DWORD ReadPixel(const BYTE* pRow, UINT x, UINT pixelSize)
{
    DWORD pixel = 0;
    std::memcpy(&pixel, pRow + (size_t)x * pixelSize, pixelSize);
    return pixel;
}

// One level from the one above it.
void BoxFilter(const D3DLOCKED_RECT& from, UINT fromWidth, UINT fromHeight, const D3DLOCKED_RECT& to, UINT toWidth,
               UINT toHeight, const Channels& c)
{
    for (UINT y = 0; y < toHeight; y++)
    {
        // The clamp keeps a side of 1 inside the level: with fromHeight 1 both rows are 0. An odd
        // side loses its last line: 5 rows shrink to 2, which read rows 0 to 3.
        const UINT y0 = std::min(2 * y, fromHeight - 1), y1 = std::min(2 * y + 1, fromHeight - 1);
        const BYTE* pRow0 = (const BYTE*)from.pBits + (size_t)y0 * from.Pitch;
        const BYTE* pRow1 = (const BYTE*)from.pBits + (size_t)y1 * from.Pitch;
        BYTE* pOut = (BYTE*)to.pBits + (size_t)y * to.Pitch;
        for (UINT x = 0; x < toWidth; x++)
        {
            const UINT x0 = std::min(2 * x, fromWidth - 1), x1 = std::min(2 * x + 1, fromWidth - 1);
            const DWORD block[4] = {ReadPixel(pRow0, x0, c.pixelSize), ReadPixel(pRow0, x1, c.pixelSize),
                                    ReadPixel(pRow1, x0, c.pixelSize), ReadPixel(pRow1, x1, c.pixelSize)};
            DWORD pixel = 0;
            for (int channel = 0; channel < 4; channel++)
            {
                const DWORD mask = (1u << c.bits[channel]) - 1;
                // Starting at 2, half the divisor, rounds to nearest: 10, 11, 11, 11 sum to 45 and
                // give 11, not 10. Four times 255 gives 1022 / 4 = 255, so a channel can't spill
                // into its neighbour.
                DWORD sum = 2;
                for (DWORD p : block)
                    sum += (p >> c.shift[channel]) & mask;
                pixel |= (sum / 4) << c.shift[channel];
            }
            std::memcpy(pOut + (size_t)x * c.pixelSize, &pixel, c.pixelSize);
        }
    }
}
} // namespace

D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23, float m24,
                       float m31, float m32, float m33, float m34, float m41, float m42, float m43, float m44)
{
    _11 = m11, _12 = m12, _13 = m13, _14 = m14;
    _21 = m21, _22 = m22, _23 = m23, _24 = m24;
    _31 = m31, _32 = m32, _33 = m33, _34 = m34;
    _41 = m41, _42 = m42, _43 = m43, _44 = m44;
}

D3DXMATRIX* WINAPI D3DXMatrixIdentity(D3DXMATRIX* pOut)
{
    std::memset(pOut->m, 0, sizeof(pOut->m));
    pOut->_11 = pOut->_22 = pOut->_33 = pOut->_44 = 1.0f;
    return pOut;
}

D3DXMATRIX* WINAPI D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* pOut, float l, float r, float b, float t, float zn, float zf)
{
    // Supplies the zeros and the 1 in _44 that the lines below don't write.
    D3DXMatrixIdentity(pOut);
    pOut->_11 = 2.0f / (r - l);
    pOut->_22 = 2.0f / (t - b);
    pOut->_33 = 1.0f / (zn - zf);
    // Moves the scaled box to its place: for l = 0, r = 640, _41 is -1, so x = 0 lands on -1 and x
    // = 640 on 2 - 1 = 1. Opposite sides must differ, or the divisions have a zero divisor.
    pOut->_41 = (l + r) / (l - r);
    pOut->_42 = (t + b) / (b - t);
    pOut->_43 = zn / (zn - zf);
    return pOut;
}

HRESULT WINAPI D3DXFilterTexture(LPDIRECT3DBASETEXTURE8 pBaseTexture, const PALETTEENTRY*, UINT SrcLevel, DWORD Filter)
{
    // The type must be checked before the cast below, which checks nothing itself.
    if (!pBaseTexture || pBaseTexture->GetType() != D3DRTYPE_TEXTURE ||
        (Filter != D3DX_DEFAULT && Filter != D3DX_FILTER_BOX))
        return D3DERR_INVALIDCALL;
    IDirect3DTexture8* pTexture = static_cast<IDirect3DTexture8*>(pBaseTexture);
    const UINT source = SrcLevel == D3DX_DEFAULT ? 0 : SrcLevel;
    const UINT nmbrOfLevels = pTexture->GetLevelCount();
    D3DSURFACE_DESC desc;
    Channels channels;
    if (source >= nmbrOfLevels || FAILED(pTexture->GetLevelDesc(source, &desc)) || !ChannelsOf(desc.Format, &channels))
        return D3DERR_INVALIDCALL;
    // Runs downwards in size because each level is read from the one just written. When the source
    // is the last level, nothing is done and the call succeeds.
    for (UINT level = source + 1; level < nmbrOfLevels; level++)
    {
        D3DSURFACE_DESC fromDesc, toDesc;
        D3DLOCKED_RECT from, to;
        pTexture->GetLevelDesc(level - 1, &fromDesc);
        pTexture->GetLevelDesc(level, &toDesc);
        if (FAILED(pTexture->LockRect(level - 1, &from, NULL, D3DLOCK_READONLY)))
            return D3DERR_INVALIDCALL;
        if (FAILED(pTexture->LockRect(level, &to, NULL, 0)))
        {
            // The upper level is already locked here and must be released before leaving. Levels
            // filled in earlier rounds keep their new contents.
            pTexture->UnlockRect(level - 1);
            return D3DERR_INVALIDCALL;
        }
        BoxFilter(from, fromDesc.Width, fromDesc.Height, to, toDesc.Width, toDesc.Height, channels);
        pTexture->UnlockRect(level - 1);
        pTexture->UnlockRect(level);
    }
    return D3D_OK;
}
