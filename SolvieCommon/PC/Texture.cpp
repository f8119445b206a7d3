/*
 * Keeps one device texture per name and counts its users. A request first looks through the pool;
 * only a new name takes a slot, which is filled by converting the image's pixels to the format the
 * device granted and filtering the smaller levels from them. Failures on the device side are
 * reported, yet the record stays in the pool with a count of 1 and is shared and destroyed like
 * the others. Texture_Init has to come first, and the last Destroy gives the slot back.
 */
#include "Texture.h"

#include "Assert.h"
#include "FileSys.h"
#include "Heap.h"
#include "Image.h"
#include "Material.h"
#include "PtrListDL.h"
#include "Str.h"
#include "System.h"

#include <d3dx8.h>

#include <cstring>

// Sides of file images from this size on must be multiples of 16.
#define TEXTURE_SIZE_STEP 16

uint8 bTextureMaskColourZero = 0;
uint8 bTextureMakeMips = 1;

static PtrListDL<Texture> texturePool;
static bool initialised = false;

void Texture_Init()
{
    if (initialised != false)
    {
        Assert_Fail("initialised == false", "Tried to Re-Init the Texture module", __FILE__, __LINE__);
        return;
    }
    texturePool.Init(TEXTURE_MAX_TEXTURES);
    initialised = true;
}

// Device textures are released in Texture::Destroy and not here, so their users have to be done
// with them before the pool goes.
void Texture_Deinit()
{
    if (initialised != true)
    {
        Assert_Fail("initialised == true", "Tried to Deinit texture module before initialising it", __FILE__, __LINE__);
        return;
    }
    texturePool.Deinit();
    initialised = false;
}

// strncpy writes no terminator when the name fills the space, hence the last line. A name of 40
// characters keeps its first 31, so two names that differ only after that share one texture.
static void Texture_CopyName(char* pDest, const char* pName)
{
    std::strncpy(pDest, pName, TEXTURE_NAME_SIZE - 1);
    pDest[TEXTURE_NAME_SIZE - 1] = 0;
}

Texture* Texture::Find(const char* name)
{
    if (!initialised)
    {
        Assert_Fail("initialised", "Texture::Find - module is uninitialised", __FILE__, __LINE__);
        return NULL;
    }
    // Stored names are already cut, so an uncut long name would never match its own record.
    char cut[TEXTURE_NAME_SIZE];
    Texture_CopyName(cut, name);
    for (Texture** ppTex = texturePool.GetFirst(); *ppTex; ppTex++)
        if (FileSys_CompareNames((*ppTex)->name, cut) == 0)
            return *ppTex;
    return NULL;
}

Texture* Texture::TakeSlot(const char* textureName)
{
    Texture* pTex = texturePool.Add();
    if (pTex == NULL)
    {
        Assert_Fail("pTex != NULL", "Texture::Create - out of texture slots", __FILE__, __LINE__);
        return NULL;
    }
    std::memset(pTex, 0, sizeof(Texture));
    Texture_CopyName(pTex->name, textureName);
    return pTex;
}

Texture* Texture::Create(const char* name)
{
    // A name already in the pool is returned as it was first made: the creation options and the
    // image file are not looked at again.
    Texture* pTex = Find(name);
    if (pTex)
        pTex->referenceCount++;
    else
    {
        pTex = TakeSlot(name);
        if (!pTex)
            return NULL;
        Image image;
        image.Init(name);
        // With the palette stored reversed, stored entry 0 is the file's entry 255.
        if (bTextureMaskColourZero && image.pPalette)
            image.pPalette[0] &= 0x00FFFFFFu;
        pTex->InitFromImage(name, &image);
        image.Deinit();
    }
    // The size checks run for shared textures too and only report: the texture is returned either
    // way. A width of 8 passes because it is below 16, 32 passes, and 24 is reported because 24 &
    // 0xf is 8.
    if (pTex->width >= TEXTURE_SIZE_STEP && (pTex->width & 0xf) != 0)
        Assert_Fail("(pTex->width < 16) || ((pTex->width & 0xf) == 0)",
                    Str_Printf("Tex %s : Bad width %d", pTex->name, pTex->width), __FILE__, __LINE__);
    if (pTex->height >= TEXTURE_SIZE_STEP && (pTex->height & 0xf) != 0)
        Assert_Fail("(pTex->height < 16) || ((pTex->height & 0xf) == 0)",
                    Str_Printf("Tex %s : Bad height %d", pTex->name, pTex->height), __FILE__, __LINE__);
    return pTex;
}

Texture* Texture::Create(const char* name, Image* pImage)
{
    Texture* pTex = Find(name);
    if (pTex)
    {
        pTex->referenceCount++;
        return pTex;
    }
    pTex = TakeSlot(name);
    if (pTex)
        pTex->InitFromImage(name, pImage);
    return pTex;
}

void Texture::Destroy()
{
    if (referenceCount <= 0)
    {
        Assert_Fail("referenceCount > 0", "Texture::Destroy: referenceCount <= 0", __FILE__, __LINE__);
        return;
    }
    if (--referenceCount > 0)
        return;
    if (pD3DTexture)
    {
        pD3DTexture->Release();
        pD3DTexture = NULL;
    }
    texturePool.Remove(this);
}

void Texture::Set()
{
    pd3dDevice->SetTexture(0, pD3DTexture);
}

// One image pixel (bytes R, G, B, A) in a level format; false for a format this module does not write.
static bool Texture_ConvertPixel(const uint8* pRgba, D3DFORMAT format, uint8* pOut)
{
    // The 16-bit formats keep the high bits of each channel. R 255, G 128, B 0, A 255 becomes
    // 0xFF80 in A4R4G4B4 and 0xFE00 in A1R5G5B5, where the single alpha bit is set from 128 up.
    const uint32 r = pRgba[0], g = pRgba[1], b = pRgba[2], a = pRgba[3];
    uint16 word;
    switch (format)
    {
    case D3DFMT_A8R8G8B8:
        pOut[0] = (uint8)b;
        pOut[1] = (uint8)g;
        pOut[2] = (uint8)r;
        pOut[3] = (uint8)a;
        return true;
    case D3DFMT_A4R4G4B4:
        word = (uint16)(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
        break;
    case D3DFMT_A1R5G5B5:
        word = (uint16)(((a >> 7) << 15) | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
        break;
    default:
        return false;
    }
    std::memcpy(pOut, &word, sizeof(word));
    return true;
}

void Texture::InitFromImage(const char* textureName, Image* pImage)
{
    Texture_CopyName(name, textureName);
    width = pImage->width;
    height = pImage->height;
    // Set before the first possible return, so a texture whose image or device texture failed can
    // still be shared and destroyed.
    referenceCount = 1;
    if (!pImage->pImageData)
        return; // the image's own check has been reported

    static const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4, D3DFMT_A1R5G5B5};
    const UINT levels = bTextureMakeMips ? 0 : 1; // 0: the whole chain
    HRESULT result = E_FAIL;
    for (D3DFORMAT format : formats)
    {
        result = pd3dDevice->CreateTexture((UINT)width, (UINT)height, levels, 0, format, D3DPOOL_MANAGED, &pD3DTexture);
        if (SUCCEEDED(result))
            break;
    }
    if (FAILED(result))
    {
        Assert_Fail("SUCCEEDED(result)",
                    "Texture::InitFromImage: CreateTexture failed, no suitable format was available", __FILE__,
                    __LINE__);
        pD3DTexture = NULL;
        return;
    }
    D3DSURFACE_DESC desc;
    result = pD3DTexture->GetLevelDesc(0, &desc);
    if (FAILED(result))
    {
        Assert_Fail("SUCCEEDED(result)", "Texture::InitFromImage: GetLevelDesc failed", __FILE__, __LINE__);
        return;
    }
    D3DLOCKED_RECT locked;
    result = pD3DTexture->LockRect(0, &locked, NULL, 0);
    if (FAILED(result))
    {
        Assert_Fail("SUCCEEDED(result)", "Texture::InitFromImage: LockRect failed", __FILE__, __LINE__);
        return;
    }

    // The pixels as bytes R, G, B, A: a paletted image through its palette.
    const size_t nmbrOfPixels = (size_t)width * (size_t)height;
    uint32* pExpanded = NULL;
    const uint8* pSource = pImage->pImageData;
    // The palette turns each one-byte index into a four-byte colour, so both kinds of image reach
    // the loop below with 4 bytes per pixel. A 64 by 32 image takes 2048 * 4 = 8192 bytes for
    // this.
    if (pImage->pPalette)
    {
        pExpanded = (uint32*)Heap_MemAlloc(nmbrOfPixels * sizeof(uint32));
        for (size_t i = 0; i < nmbrOfPixels; i++)
            pExpanded[i] = pImage->pPalette[pImage->pImageData[i]];
        pSource = (const uint8*)pExpanded;
    }

    // As many rows and columns as the level has; a level larger than the image repeats its last row and column.
    const size_t pixelBytes = desc.Format == D3DFMT_A8R8G8B8 ? 4 : 2;
    // Cleared by the first pixel that cannot be converted. Both loops then end, and the code still
    // goes on to free the expanded pixels and unlock the level.
    bool bConverted = true;
    for (UINT y = 0; y < desc.Height && bConverted; y++)
    {
        const UINT sourceY = y < (UINT)height ? y : (UINT)height - 1;
        // Rows of the level are Pitch bytes apart, which may be more than their pixels take up,
        // while the source rows are packed. In a source 64 wide, the pixel at x 3, y 2 starts at
        // byte (2 * 64 + 3) * 4 = 524.
        uint8* pOut = (uint8*)locked.pBits + (size_t)y * (size_t)locked.Pitch;
        for (UINT x = 0; x < desc.Width; x++, pOut += pixelBytes)
        {
            const UINT sourceX = x < (UINT)width ? x : (UINT)width - 1;
            if (!Texture_ConvertPixel(pSource + ((size_t)sourceY * (size_t)width + sourceX) * 4, desc.Format, pOut))
            {
                bConverted = false;
                break;
            }
        }
    }
    if (pExpanded)
        Heap_MemFree(pExpanded);
    if (!bConverted)
        Assert_Fail(
            "false",
            Str_Printf("Texture::InitFromImage: destination texture format unsupported (format %d)", (int)desc.Format),
            __FILE__, __LINE__);
    result = pD3DTexture->UnlockRect(0);
    if (FAILED(result))
    {
        Assert_Fail("SUCCEEDED(result)", "Texture::InitFromImage: UnlockRect failed", __FILE__, __LINE__);
        return;
    }
    // The filter reads level 0 and writes the levels below it, so it has to wait until that level
    // is filled and unlocked.
    if (bTextureMakeMips)
    {
        result = D3DXFilterTexture(pD3DTexture, NULL, 0, D3DX_DEFAULT);
        if (FAILED(result))
            Assert_Fail("SUCCEEDED(result)", "Texture::InitFromImage: D3DXFilterTexture failed", __FILE__, __LINE__);
    }
    Material_ResetCurrent(-1);
}
