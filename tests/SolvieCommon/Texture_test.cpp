/*
 * Checks the texture module against a test Direct3D 8 device, mostly by looking at the finished
 * Direct3D texture and its stored words. A test that needs TGA files writes them into the
 * RenderTestEnv, then calls Start, then creates textures either by name from a file or from an
 * Image in memory. Texel and Format do the reading back. The refused formats and the bTexture
 * flags are global and outlast a single texture, so TearDown or the test itself puts them back.
 * Fatal checks end the process with exit code 1 and are run in a child process.
 */
#include "Texture.h"

#include "FatalChecks.h"
#include "Image.h"
#include "ImageWriter.h"
#include "Material.h"
#include "RenderTestEnv.h"
#include "System.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
class TextureTest : public ::testing::Test
{
  protected:
    RenderTestEnv env;
    // Refused formats belong to the test device library and not to env, so without this a refusal
    // made by one test would change the formats the next one gets.
    void TearDown() override
    {
        D3D8Test_RefuseTextureFormat(D3DFMT_A8R8G8B8, false);
        D3D8Test_RefuseTextureFormat(D3DFMT_A4R4G4B4, false);
    }
};
using TextureDeathTest = TextureTest;

// A texel of a level, read back as the level stores it (a word of 4 or 2 bytes).
uint32_t Texel(Texture* pTex, UINT level, UINT x, UINT y)
{
    D3DSURFACE_DESC desc;
    pTex->pD3DTexture->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT locked;
    // The marker returned on a failed lock equals none of the texels expected below, so the
    // failure shows up as a mismatch.
    if (FAILED(pTex->pD3DTexture->LockRect(level, &locked, NULL, D3DLOCK_READONLY)))
        return 0xDEADBEEFu;
    const size_t bytes = desc.Format == D3DFMT_A8R8G8B8 ? 4 : 2;
    // Zeroed first because a 2-byte copy fills only the low half on a little-endian machine;
    // 0x7135 must come back as 0x00007135.
    uint32_t value = 0;
    // Rows are stepped by Pitch, the real distance in bytes between them, which may be larger than
    // width times bytes.
    std::memcpy(&value, (const uint8_t*)locked.pBits + y * locked.Pitch + x * bytes, bytes);
    pTex->pD3DTexture->UnlockRect(level);
    return value;
}

// Level 0 speaks for the whole texture, since all levels of a Direct3D 8 texture have the same
// format.
D3DFORMAT Format(Texture* pTex)
{
    D3DSURFACE_DESC desc;
    pTex->pD3DTexture->GetLevelDesc(0, &desc);
    return desc.Format;
}

} // namespace

TEST_F(TextureTest, NamesAreSharedWithoutRegardToCaseAndFreedWithTheLastReference)
{
    env.Write("Ice.tga", ImageWriter_FlatTga(8, 8, ImageWriter_Rgba(10, 20, 30)));
    ASSERT_TRUE(env.Start());
    // Counted after Start, so the objects the device already holds drop out and only differences
    // are compared.
    const int objects = D3D8Test_GetLiveObjectCount();
    Texture* pIce = Texture::Create("Ice");
    ASSERT_NE(pIce, nullptr);
    EXPECT_STREQ(pIce->name, "Ice");
    EXPECT_EQ(pIce->width, 8);
    EXPECT_EQ(pIce->height, 8);
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), objects + 1);
    // The second Create finds the held texture under another spelling and raises its count from 1
    // to 2, so two Destroy calls are needed to free it.
    EXPECT_EQ(Texture::Create("ICE"), pIce);
    EXPECT_EQ(pIce->referenceCount, 2);
    pIce->Destroy();
    EXPECT_EQ(Texture::Find("ice"), pIce);
    // This takes the count from 1 to 0: the name can no longer be found and the Direct3D object
    // goes too.
    pIce->Destroy();
    EXPECT_EQ(Texture::Find("ice"), nullptr);
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), objects);
}

TEST_F(TextureTest, NamesAreCutTo31Characters)
{
    const std::string longName = "a_texture_name_of_forty_characters_long";
    ASSERT_TRUE(env.Start());
    Image image;
    image.Init(1, 1, NULL);
    Texture* pTex = Texture::Create(longName.c_str(), &image);
    EXPECT_EQ(std::string(pTex->name), longName.substr(0, 31));
    // Find cuts its argument the same way: 31 characters plus XYZ is 34, cut back to the same 31.
    // Long names that differ only after character 31 therefore mean one texture.
    EXPECT_EQ(Texture::Find((longName.substr(0, 31) + "XYZ").c_str()), pTex);
    pTex->Destroy();
    image.Deinit();
}

// Width and height are checked separately. Below 16 any size passes, so 12 and 15 do; from 16 on
// the low four bits must be zero, so 24 (24 & 0xf is 8) and 20 (20 & 0xf is 4) end the process.
TEST_F(TextureTest, FileImagesFrom16OnMustBeMultiplesOf16)
{
    const struct
    {
        int32_t width, height;
        const char* pattern; // NULL: accepted
    } cases[] = {
        {8, 8, NULL},
        {16, 48, NULL},
        {12, 12, NULL},
        {15, 32, NULL},
        {8, 24, "\\(\\(pTex->height < 16\\) \\|\\| \\(\\(pTex->height & 0xf\\) == 0\\)\\)\nTex pic : Bad height 24"},
        {20, 8, "\\(\\(pTex->width < 16\\) \\|\\| \\(\\(pTex->width & 0xf\\) == 0\\)\\)\nTex pic : Bad width 20"},
    };
    for (const auto& c : cases)
    {
        // Hides the fixture's env, so that each case has its pic.tga in place before its own
        // Start.
        RenderTestEnv env;
        env.Write("pic.tga", ImageWriter_FlatTga(c.width, c.height, ImageWriter_Rgba(1, 2, 3)));
        ASSERT_TRUE(env.Start());
        if (c.pattern)
        {
            EXPECT_EXIT(Texture::Create("pic"), ::testing::ExitedWithCode(1), c.pattern);
            continue;
        }
        Texture* pTex = Texture::Create("pic");
        ASSERT_NE(pTex, nullptr);
        EXPECT_EQ(pTex->width, c.width);
        pTex->Destroy();
    }
}

// Creating from an Image does not apply the size rule, so 24 x 8 passes. Creating by name does,
// even when the texture is already loaded.
TEST_F(TextureDeathTest, TheSizeRuleHoldsForASharedTextureButNotForOneMadeInMemory)
{
    ASSERT_TRUE(env.Start());
    Image image;
    image.Init(24, 8, NULL);
    Texture* pTex = Texture::Create("odd", &image);
    ASSERT_NE(pTex, nullptr);
    EXPECT_EQ(pTex->width, 24);
    // The texture has to be held here: there is no odd file, so the name can only lead to the one
    // made above.
    EXPECT_EXIT(Texture::Create("odd"), ::testing::ExitedWithCode(1), "Tex odd : Bad width 24");
    pTex->Destroy();
    image.Deinit();
}

TEST_F(TextureTest, PixelsFollowTheFirstFormatTheDeviceTakes)
{
    ASSERT_TRUE(env.Start());
    const struct
    {
        std::vector<D3DFORMAT> refused;
        D3DFORMAT format;
        uint32_t texel;
    } cases[] = {
        {{}, D3DFMT_A8R8G8B8, 0x78123456u},
        {{D3DFMT_A8R8G8B8}, D3DFMT_A4R4G4B4, 0x7135u},
        // (0 << 15) | (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | (0x56 >> 3)
        {{D3DFMT_A8R8G8B8, D3DFMT_A4R4G4B4}, D3DFMT_A1R5G5B5, 0x08CAu},
    };
    Image image;
    image.Init(1, 1, NULL);
    // Bytes in the order R, G, B, A. As A8R8G8B8 the alpha moves to the top, giving 0x78123456;
    // A4R4G4B4 keeps the high four bits of each, 7, 1, 3 and 5, giving 0x7135.
    const uint8_t rgba[4] = {0x12, 0x34, 0x56, 0x78};
    std::memcpy(image.pImageData, rgba, 4);
    int n = 0;
    for (const auto& c : cases)
    {
        // Refusals add up from case to case, as nothing lifts them before TearDown. The cases must
        // therefore stay ordered from none refused to two refused.
        for (D3DFORMAT format : c.refused)
            D3D8Test_RefuseTextureFormat(format, true);
        Texture* pTex = Texture::Create(("pixel" + std::to_string(n++)).c_str(), &image);
        ASSERT_NE(pTex->pD3DTexture, nullptr);
        EXPECT_EQ(Format(pTex), c.format);
        EXPECT_EQ(Texel(pTex, 0, 0, 0), c.texel) << std::hex << c.format;
        pTex->Destroy();
    }
    image.Deinit();
}

TEST_F(TextureDeathTest, NoFormatAtAllIsAFatalCheck)
{
    ASSERT_TRUE(env.Start());
    // The refusals are made inside the tested statement and so stay in the child process. That
    // matters for A1R5G5B5, which TearDown does not lift.
    EXPECT_EXIT(
        {
            D3D8Test_RefuseTextureFormat(D3DFMT_A8R8G8B8, true);
            D3D8Test_RefuseTextureFormat(D3DFMT_A4R4G4B4, true);
            D3D8Test_RefuseTextureFormat(D3DFMT_A1R5G5B5, true);
            Image image;
            image.Init(1, 1, NULL);
            Texture::Create("none", &image);
        },
        ::testing::ExitedWithCode(1),
        "\\(SUCCEEDED\\(result\\)\\)\nTexture::InitFromImage: CreateTexture failed, no suitable format was available");
}

TEST_F(TextureTest, MipsAreTheWholeChainFilteredFromLevelZero)
{
    ASSERT_TRUE(env.Start());
    // Black and white columns: the level below is their mean grey.
    Image image;
    // The chain for 8 x 4 is 8 x 4, 4 x 2, 2 x 1 and 1 x 1, hence the 4 levels expected below.
    image.Init(8, 4, NULL);
    uint32_t* pPixels = (uint32_t*)image.pImageData;
    for (int i = 0; i < 32; i++)
        pPixels[i] = (i % 2) ? 0xFFFFFFFFu : 0xFF000000u;
    Texture* pMipped = Texture::Create("mipped", &image);
    EXPECT_EQ(pMipped->pD3DTexture->GetLevelCount(), 4u);
    EXPECT_EQ(Texel(pMipped, 0, 1, 0), 0xFFFFFFFFu);
    // One texel of level 1 covers two black and two white texels, a mean of 127.5, and the
    // tolerance of 1 accepts either rounding. Alpha is 0xFF in all four, so it must stay 0xFF.
    const uint32_t grey = Texel(pMipped, 1, 0, 0);
    EXPECT_NEAR((int)(grey & 0xFF), 128, 1);
    EXPECT_EQ(grey >> 24, 0xFFu);
    // The flag matters while a texture is made, so it is put back right after Create. The new name
    // is needed too: "mipped" is still held and would be shared with its 4 levels.
    bTextureMakeMips = 0;
    Texture* pFlat = Texture::Create("flat", &image);
    bTextureMakeMips = 1;
    EXPECT_EQ(pFlat->pD3DTexture->GetLevelCount(), 1u);
    pMipped->Destroy();
    pFlat->Destroy();
    image.Deinit();
}

TEST_F(TextureTest, PalettedImagesGoThroughTheirPaletteAndTheMaskClearsStoredEntryZero)
{
    // File entry 255 is stored entry 0: with the mask its colour turns transparent.
    TgaWriterImage file;
    // TGA image type 1 is uncompressed and colour-mapped: the two texels are indices into the
    // palette, here 3 and 255.
    file.width = 2;
    file.height = 1;
    file.pixelDepth = 8;
    file.imageType = 1;
    file.palette.assign(256, ImageWriter_Rgba(0, 0, 0));
    file.palette[3] = ImageWriter_Rgba(0xFF, 0x80, 0x00);
    file.palette[255] = ImageWriter_Rgba(0x00, 0x00, 0xFF);
    file.indices = {3, 255};
    env.Write("plain.tga", TgaWriter_Write(file));
    env.Write("masked.tga", TgaWriter_Write(file));
    ASSERT_TRUE(env.Start());
    Texture* pPlain = Texture::Create("plain");
    // The mask is on for this one Create only. The same bytes were written under two names because
    // a second Create of "plain" would return the unmasked texture.
    bTextureMaskColourZero = 1;
    Texture* pMasked = Texture::Create("masked");
    bTextureMaskColourZero = 0;
    EXPECT_EQ(Texel(pPlain, 0, 0, 0), 0xFFFF8000u);
    EXPECT_EQ(Texel(pPlain, 0, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(Texel(pMasked, 0, 0, 0), 0xFFFF8000u);
    // Only the alpha is cleared, from 0xFF0000FF to 0x000000FF; the blue stays, and the texel
    // using entry 3 is the same in both textures.
    EXPECT_EQ(Texel(pMasked, 0, 1, 0), 0x000000FFu);
    pPlain->Destroy();
    pMasked->Destroy();
}

TEST_F(TextureTest, SetBindsStageZeroAndCreationResetsTheCurrentMaterial)
{
    ASSERT_TRUE(env.Start());
    // A state other than the expected one is set first, so that reading D3DTOP_DISABLE after
    // Create shows that a reset took place.
    pd3dDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    Image image;
    image.Init(2, 2, NULL);
    Texture* pTex = Texture::Create("bound", &image);
    DWORD colourOp = 0;
    pd3dDevice->GetTextureStageState(0, D3DTSS_COLOROP, &colourOp);
    EXPECT_EQ(colourOp, (DWORD)D3DTOP_DISABLE); // the untextured default state
    pTex->Set();
    IDirect3DBaseTexture8* pBound = NULL;
    pd3dDevice->GetTexture(0, &pBound);
    EXPECT_EQ(pBound, pTex->pD3DTexture);
    // GetTexture adds a reference to the texture it returns, which has to be given back.
    if (pBound)
        pBound->Release();
    // The device holds a reference to a bound texture, so it is unbound before Destroy to let the
    // Direct3D object really go.
    pd3dDevice->SetTexture(0, NULL);
    pTex->Destroy();
    image.Deinit();
}

TEST_F(TextureDeathTest, PoolAndModuleChecks)
{
    // Start has already initialised the Texture module, so one more Texture_Init is a fault at
    // once, while the deinit case needs two calls: the first is valid, the second is not.
    ASSERT_TRUE(env.Start());
    const FatalCheckCase cases[] = {
        {"the 513th texture",
         []
         {
             Image image;
             image.Init(1, 1, NULL);
             // The <= makes one texture more than the pool holds. Each needs its own name, since
             // an equal name would share an entry and never fill the pool.
             for (int i = 0; i <= TEXTURE_MAX_TEXTURES; i++)
                 Texture::Create(("t" + std::to_string(i)).c_str(), &image);
         },
         "\\(!IsFull\\(\\)\\)\nlist full"},
        {"destroyed once too often",
         []
         {
             Image image;
             image.Init(1, 1, NULL);
             Texture* pTex = Texture::Create("twice", &image);
             pTex->Destroy();
             pTex->Destroy();
         },
         "\\(referenceCount > 0\\)\nTexture::Destroy: referenceCount <= 0"},
        {"init twice", [] { Texture_Init(); }, "\\(initialised == false\\)\nTried to Re-Init the Texture module"},
        {"deinit twice",
         []
         {
             Texture_Deinit();
             Texture_Deinit();
         },
         "\\(initialised == true\\)\nTried to Deinit texture module before initialising it"},
        {"find before init",
         []
         {
             Texture_Deinit();
             Texture::Find("x");
         },
         "\\(initialised\\)\nTexture::Find - module is uninitialised"},
    };
    ExpectFatalChecks(cases);
}
