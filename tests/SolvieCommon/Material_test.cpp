/*
 * Follows materials from the text of their definitions to the pixels they give. A test writes
 * sections to the definition file, starts the engine through the fixture, creates materials by
 * name and then inspects the record, the states Use left on the device, or pixels read back from
 * the screen. Definitions and picture files are written before the modules start. Materials and
 * textures are reference counted, so a second Create of a name needs a second Destroy. The current
 * material of a stage, the device and a few globals are shared state, which is why tests reset the
 * current material between uses and put the globals back.
 */
#include "Material.h"

#include "Blitter.h"
#include "Debug.h"
#include "Font.h"
#include "FatalChecks.h"
#include "Image.h"
#include "ImageWriter.h"
#include "MaterialWriter.h"
#include "RenderTestEnv.h"
#include "System.h"
#include "Texture.h"
#include "View.h"

#include "../../SolvieCommon/PC/StandIns.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Gives the texture on stage 0 for comparing addresses, or null when none is bound. The caller
// owns nothing and must not release the result. Keeping the reference instead would hold textures
// alive and upset tests that count live objects.
IDirect3DBaseTexture8* BoundTexture()
{
    IDirect3DBaseTexture8* pBound = NULL;
    pd3dDevice->GetTexture(0, &pBound);
    if (pBound)
        pBound->Release(); // GetTexture adds a reference
    return pBound;
}

class MaterialTest : public ::testing::Test
{
  protected:
    // gtest builds a new fixture object for each test, so no test sees the files or modules of
    // another through this member.
    RenderTestEnv env;
    // Writes "global.mad" and starts the modules.
    void Start(const std::vector<MaterialWriterSection>& sections)
    {
        env.Write(MATERIAL_DEFINITION_FILE, MaterialWriter_Text(sections));
        // The definitions are on disk by now, ready for the modules. ASSERT_TRUE needs a function
        // returning void, and on failure it leaves this helper only, not the test that called it.
        ASSERT_TRUE(env.Start());
    }
};
using MaterialDeathTest = MaterialTest;

// One material's section and the record it must give.
struct DefinitionCase
{
    // Printed with a failed check, because all cases run through one loop and the line number
    // alone would not tell them apart.
    const char* what;
    std::vector<std::string> lines;
    int32 type;
    int32 blend;
    // The whole flag word is compared for equality, so an extra bit fails a case just as a missing
    // one does.
    uint32 flags;
    const char* warning; // the last line's message, or "" when every line took effect
};
} // namespace

TEST_F(MaterialTest, AMaterialWithoutASectionTakesTheDefaults)
{
    // With no sections and no picture files, what is checked below comes from the defaults alone.
    Start({});
    Material* pMat = Material::Create("nowhere");
    ASSERT_NE(pMat, nullptr);
    EXPECT_STREQ(pMat->name, "nowhere");
    EXPECT_EQ(pMat->type, MATERIAL_TYPE_DECAL);
    EXPECT_EQ(pMat->blend, MATERIAL_BLEND_BLEND);
    EXPECT_EQ(pMat->flags, (uint32)MATERIAL_FLAG_MIPMAP);
    // INT32_MIN marks a material without an id. An id line that cannot be read leaves the same
    // value.
    EXPECT_EQ(pMat->id, INT32_MIN);
    EXPECT_EQ(pMat->effect, MATERIAL_EFFECT_NONE);
    EXPECT_EQ(pMat->colour.x, 1.0f);
    EXPECT_EQ(pMat->colour.w, 1.0f);
    EXPECT_EQ(pMat->alphaRef, 0.0f);
    EXPECT_EQ(pMat->referenceCount, 1);
    EXPECT_EQ(pMat->pOverlay, nullptr);
    // The defaults have to reach the device as well as the record. Blend mode BLEND has the same
    // source and destination factors as ALPHA, but keeps depth writes on, so the depth state is
    // what tells the two apart.
    pMat->Use(0);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_ZWRITEENABLE), (DWORD)TRUE);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_ZFUNC), (DWORD)D3DCMP_LESSEQUAL);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_SRCBLEND), (DWORD)D3DBLEND_SRCALPHA);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_DESTBLEND), (DWORD)D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(RenderTest_StageState(D3DTSS_MINFILTER), (DWORD)D3DTEXF_LINEAR);
    EXPECT_EQ(RenderTest_StageState(D3DTSS_ADDRESSU), (DWORD)D3DTADDRESS_WRAP);
    EXPECT_EQ(RenderTest_StageState(D3DTSS_ADDRESSV), (DWORD)D3DTADDRESS_WRAP);
    pMat->Destroy();
}

TEST_F(MaterialTest, TheEnginesOwnMaterialsLoadFromTheSampleData)
{
    env.WriteSampleData();
    ASSERT_TRUE(env.Start());
    for (const char* pName : {"DebugParticle"})
    {
        // A name whose picture cannot be loaded still gets a texture, so a non-null pointer proves
        // little; the texture's name is the real check.
        Material* pMat = Material::Create(pName);
        ASSERT_NE(pMat->pTexture, nullptr) << pName;
        EXPECT_STREQ(pMat->pTexture->name, pName); // its own picture, not the white stand-in
        pMat->Destroy();
    }
    // The loop destroyed its material, so this Create reads the definition again and the warning
    // checked below belongs to this section.
    Material* pParticle = Material::Create("DebugParticle");
    EXPECT_EQ(pParticle->blend, MATERIAL_BLEND_ADDITIVE);
    EXPECT_STREQ(Material_GetLastWarning(), "");
    pParticle->Destroy();
}

TEST_F(MaterialTest, EveryKeyOfADefinition)
{
    // Mipmapping is on by default, so this bit is in every expected flag word except that of
    // "mipmap 0".
    const uint32 MIP = MATERIAL_FLAG_MIPMAP;
    const uint32 NOZW = MATERIAL_FLAG_NO_Z_WRITE;
    // The number in a definition is not the number in the record: "blend 5" is alpha, stored as 2,
    // "blend 6" is blend, stored as 1, and "blend 2" is subtractive, stored as 4. Plain numbers in
    // the type and blend columns are stored values, with 0 for decal and for opaque. The lines of
    // a case take effect in order, so a later one can undo an earlier one, as "zread 1" does after
    // "zread 0".
    const DefinitionCase cases[] = {
        // Blend modes by name or number; alpha, additive and subtractive stop depth writes.
        {"blend by number", {"blend 5"}, 0, MATERIAL_BLEND_ALPHA, MIP | NOZW, ""},
        {"blend by name", {"blend alpha"}, 0, MATERIAL_BLEND_ALPHA, MIP | NOZW, ""},
        {"keys and names in any case", {"BLEND Opaque"}, 0, MATERIAL_BLEND_OPAQUE, MIP, ""},
        {"blend 6", {"blend 6"}, 0, MATERIAL_BLEND_BLEND, MIP, ""},
        {"blend 2 is subtractive", {"blend 2"}, MATERIAL_TYPE_ALPHAFOG, MATERIAL_BLEND_SUBTRACTIVE, MIP | NOZW, ""},
        {"a bad number leaves the blend", {"blend 3"}, 0, MATERIAL_BLEND_BLEND, MIP, "Bad blend type 3"},
        {"a bad name", {"blend fuzzy"}, 0, MATERIAL_BLEND_BLEND, MIP, "Unknown blend mode fuzzy"},
        {"no blend value", {"blend"}, 0, MATERIAL_BLEND_BLEND, MIP, "Missing blend value!"},
        {"opaque clears the depth flags", {"zread 0", "zwrite 0", "blend opaque"}, 0, 0, MIP, ""},
        {"alpha clears the depth test flag", {"zread 0", "blend alpha"}, 0, 2, MIP | NOZW, ""},
        // Additive and subtractive decal or prelit materials become alphaFog.
        {"additive without a type",
         {"blend additive"},
         MATERIAL_TYPE_ALPHAFOG,
         MATERIAL_BLEND_ADDITIVE,
         MIP | NOZW,
         ""},
        {"additive envmap", {"blend additive", "type envmap"}, MATERIAL_TYPE_ENVMAP, 3, MIP | NOZW, ""},
        {"subtractive prelit", {"type prelit", "blend subtractive"}, MATERIAL_TYPE_ALPHAFOG, 4, MIP | NOZW, ""},
        {"type names", {"type caustic"}, MATERIAL_TYPE_CAUSTIC, 1, MIP, ""},
        {"type edgefadeout", {"type edgefadeout"}, MATERIAL_TYPE_EDGEFADEOUT, 1, MIP, ""},
        {"a bad type", {"type shiny"}, 0, 1, MIP, "Unknown type mode shiny"},
        {"no type", {"type"}, 0, 1, MIP, "Missing type value!"},
        {"envmap", {"envmap"}, MATERIAL_TYPE_ENVMAP, 1, MIP, ""},
        {"ambient above 0", {"ambient 0.5"}, MATERIAL_TYPE_PRELIT, 1, MIP, ""},
        {"ambient 0", {"ambient 0"}, 0, 1, MIP, ""},
        // Flags.
        {"invisible", {"invisible true"}, 0, 1, MIP | MATERIAL_FLAG_INVISIBLE, ""},
        {"invisible off", {"invisible on", "invisible off"}, 0, 1, MIP, ""},
        {"bad invisible", {"invisible maybe"}, 0, 1, MIP, "Bad data"},
        {"doublesided",
         {"doublesided on"},
         0,
         1,
         MIP | MATERIAL_FLAG_DOUBLE_SIDED | MATERIAL_FLAG_DOUBLE_SIDED_SET,
         ""},
        {"doublesided off", {"doublesided off"}, 0, 1, MIP | MATERIAL_FLAG_DOUBLE_SIDED_SET, ""},
        {"nocollide", {"nocollide 1"}, 0, 1, MIP | MATERIAL_FLAG_NO_COLLIDE, ""},
        {"nocollide false clears", {"nocollide 1", "nocollide false"}, 0, 1, MIP, ""},
        {"address clamps both", {"address true"}, 0, 1, MIP | MATERIAL_FLAG_CLAMP_U | MATERIAL_FLAG_CLAMP_V, ""},
        {"address false", {"address true", "address false"}, 0, 1, MIP, ""},
        {"clampUV", {"clampUV 1 0"}, 0, 1, MIP | MATERIAL_FLAG_CLAMP_U, ""},
        {"clampUV short", {"clampUV 1"}, 0, 1, MIP, "Bad data"},
        {"masked", {"masked on"}, 0, 1, MIP | MATERIAL_FLAG_MASKED, ""},
        {"zread 0", {"zread 0"}, 0, 1, MIP | MATERIAL_FLAG_NO_Z_READ, ""},
        {"zread 1", {"zread 0", "zread 1"}, 0, 1, MIP, ""},
        {"zwrite 0", {"zwrite 0"}, 0, 1, MIP | NOZW, ""},
        {"zwrite without a number", {"zwrite off"}, 0, 1, MIP, "Missing on/off"},
        {"mipmap 0", {"mipmap 0"}, 0, 1, 0, ""},
        {"mipBias has no effect", {"mipBias 2"}, 0, 1, MIP, ""},
        {"no mip bias", {"mipBias"}, 0, 1, MIP, "Missing mip bias"},
        {"unknown keys", {"shininess 3"}, 0, 1, MIP, "Unknown field name"},
        {"effect without a value", {"effect"}, 0, 1, MIP, ""},
        // Texture matrices: one a section.
        {"scroll", {"scroll 0.5 0"}, 0, 1, MIP | MATERIAL_FLAG_SCROLL | MATERIAL_FLAG_MATRIX, ""},
        {"scroll then rotate",
         {"scroll 0.5 0", "rotate 0.5 0.5 1"},
         0,
         1,
         MIP | MATERIAL_FLAG_SCROLL | MATERIAL_FLAG_MATRIX,
         "rotate cannot be combined with animate/scrolling/rotating"},
        {"matrix then scroll",
         {"matrix", "scroll 1 1"},
         0,
         1,
         MIP | MATERIAL_FLAG_MATRIX,
         "scroll cannot be combined with animate/scrolling/rotating"},
        {"rotate then matrix",
         {"rotate 0.5 0.5 1", "matrix"},
         0,
         1,
         MIP | MATERIAL_FLAG_ROTATE | MATERIAL_FLAG_MATRIX,
         "rotate cannot be combined with animate/scrolling/rotating"},
        {"animate twice",
         {"animate 0.25 0 1", "animate 0.5 0 1"},
         0,
         1,
         MIP | MATERIAL_FLAG_ANIMATE | MATERIAL_FLAG_MATRIX,
         "animate cannot be combined with animate/scrolling/rotating"},
        {"animate without values", {"animate"}, 0, 1, MIP, "Missing parameters for 'animate'"},
        {"scroll without values", {"scroll"}, 0, 1, MIP, "Missing parameters"},
        {"sinrotate", {"sinrotate 0.5 0.5 2 10"}, 0, 1, MIP | MATERIAL_FLAG_SINROTATE | MATERIAL_FLAG_MATRIX, ""},
    };
    // The cases become sections m0, m1 and so on in a single file. The modules start once, and the
    // loop below finds the material of a case by the same index.
    std::vector<MaterialWriterSection> sections;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
        sections.push_back({"m" + std::to_string(i), cases[i].lines});
    Start(sections);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        const DefinitionCase& c = cases[i];
        Material* pMat = Material::Create(("m" + std::to_string(i)).c_str());
        ASSERT_NE(pMat, nullptr) << c.what;
        EXPECT_EQ(pMat->type, c.type) << c.what;
        EXPECT_EQ(pMat->blend, c.blend) << c.what;
        EXPECT_EQ(pMat->flags, c.flags) << c.what << std::hex << " flags " << pMat->flags;
        // The warning is one text shared by all materials, so it has to be read before the next
        // Create. A case expecting "" right after one with a message also shows that Create clears
        // the old text.
        EXPECT_STREQ(Material_GetLastWarning(), c.warning) << c.what;
        // Destroying within the loop keeps the pool from filling up, however long the table grows.
        pMat->Destroy();
    }
}

TEST_F(MaterialTest, ValuesOfADefinition)
{
    Start({
        {"red", {"color 1 0 0"}},
        {"tinted", {"color 0.5 0.25 0 0.5", "aref 0.25", "id 42"}},
        {"masked", {"masked on"}},
        {"spun", {"sinrotate 0.5 0.25 2 10"}},
        {"stepped", {"animate 0.25 0.5 0.09"}},
        {"grassy", {"effect grass 3"}},
        {"badid", {"id x"}},
    });
    Material* pRed = Material::Create("red");
    // Three numbers are enough for a colour. They are compared exactly, since 0, 1, 0.5 and 0.25
    // have exact float values.
    EXPECT_EQ(pRed->colour.x, 1.0f);
    EXPECT_EQ(pRed->colour.y, 0.0f);
    EXPECT_EQ(pRed->colour.z, 0.0f);
    EXPECT_EQ(pRed->colour.w, 1.0f); // a missing alpha is 1
    Material* pTinted = Material::Create("tinted");
    EXPECT_EQ(pTinted->colour.w, 0.5f);
    EXPECT_EQ(pTinted->alphaRef, 0.25f);
    EXPECT_EQ(pTinted->id, 42);
    Material* pMasked = Material::Create("masked");
    EXPECT_EQ(pMasked->alphaRef, 0.5f); // the defaults' masked reference
    Material* pSpun = Material::Create("spun");
    // The fourth number of the line, 10, lands in slot 4 and not in slot 3, which the line does
    // not set and which stays 0. The comparison is by bytes, so every slot has to match exactly.
    const float spun[MATERIAL_NMBR_OF_ANIM_PARAMS] = {0.5f, 0.25f, 2.0f, 0.0f, 10.0f};
    EXPECT_EQ(std::memcmp(pSpun->animParams, spun, sizeof(spun)), 0);
    Material* pStepped = Material::Create("stepped");
    EXPECT_EQ(pStepped->animParams[2], 0.09f);
    // A type number is the grass type itself; only -1 would be missing.
    Material* pGrassy = Material::Create("grassy");
    EXPECT_EQ(pGrassy->effect, MATERIAL_EFFECT_GRASS);
    EXPECT_EQ(pGrassy->effectSubtype, 3);
    // Created last, because the warning checked below is the one left by the latest Create.
    Material* pBadId = Material::Create("badid");
    EXPECT_EQ(pBadId->id, INT32_MIN);
    EXPECT_STREQ(Material_GetLastWarning(), "Missing ID");
    for (Material* pMat : {pRed, pTinted, pMasked, pSpun, pStepped, pGrassy, pBadId})
        pMat->Destroy();
}

TEST_F(MaterialDeathTest, GrassEffectsNeedAnExistingType)
{
    // Starting the modules with these sections succeeds; the checks fire later, when
    // Material::Create works through the lines of the material asked for. That lets each case fail
    // by itself after a single start.
    Start({
        {"leaves", {"effect leaves 1"}},
        {"typeless", {"effect grass"}},
        {"named", {"effect grass tall"}},
    });
    // The expected texts are regular expressions, hence the escaped parentheses: first the failed
    // condition, then the message. A bare "effect" passes without a warning, but once an effect is
    // named, an unknown name or a grass effect without a usable type ends the process.
    const FatalCheckCase cases[] = {
        {"another effect", [] { Material::Create("leaves"); },
         "\\(false\\)\nError: Unrecognised effect type 'leaves' in material 'leaves'"},
        {"no type", [] { Material::Create("typeless"); },
         "\\(bResult\\)\nMaterial::InitFromMatDefs: Error loading grass effect in material typeless"},
        // No grass types exist yet: every name is missing.
        {"a type name", [] { Material::Create("named"); },
         "\\(effectSubtype != -1\\)\nMaterial::InitFromMatDefs: Grass type 'tall', applied to material 'named' does "
         "not exist!"},
    };
    ExpectFatalChecks(cases);
}

TEST_F(MaterialTest, TexturesComeFromTheAliasOrTheNameAndOverlaysAreCreated)
{
    // The two pictures cover both ways to a texture: "stone" is reached through the alias of
    // "wall", "Ice" through the material's own name. They also cover both file extensions.
    env.Write("stone.tga", ImageWriter_FlatTga(4, 4, ImageWriter_Rgba(90, 90, 90)));
    env.Write("Ice.wtx", ImageWriter_FlatTga(8, 8, ImageWriter_Rgba(200, 220, 255)));
    Start({
        {"wall", {"alias stone", "overlay Ice"}},
        {"Ice", {"mipmap 0"}},
    });
    Material* pWall = Material::Create("wall");
    ASSERT_NE(pWall->pTexture, nullptr);
    // The texture is named after the alias, not after the material, so materials with the same
    // alias can share it.
    EXPECT_STREQ(pWall->pTexture->name, "stone");
    // A 4 x 4 picture has levels of 4, 2 and 1 texels a side.
    EXPECT_EQ(pWall->pTexture->pD3DTexture->GetLevelCount(), 3u); // mips by default
    Material* pIce = pWall->pOverlay;
    ASSERT_NE(pIce, nullptr);
    EXPECT_STREQ(pIce->name, "Ice");
    EXPECT_STREQ(pIce->pTexture->name, "Ice");
    // With mips an 8 x 8 picture would have four levels. A single one shows that the overlay was
    // created by its own section and did not take over the options of the wall.
    EXPECT_EQ(pIce->pTexture->pD3DTexture->GetLevelCount(), 1u); // "mipmap 0"
    // Creating "Ice" again shares the record.
    EXPECT_EQ(Material::Create("ICE"), pIce);
    // One reference belongs to the wall, which holds Ice as its overlay, and one to the Create
    // just above.
    EXPECT_EQ(pIce->referenceCount, 2);
    EXPECT_EQ(bTextureMakeMips, 1); // the options are put back
    EXPECT_EQ(bTextureMaskColourZero, 0);
    // Counted while both textures are alive. Destroying the wall frees one object, the stone
    // texture, because Ice still has the reference taken by the second Create. Destroying Ice then
    // frees the other, which makes two fewer in all.
    const int objects = D3D8Test_GetLiveObjectCount();
    pWall->Destroy(); // drops its overlay's reference too
    EXPECT_EQ(pIce->referenceCount, 1);
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), objects - 1);
    pIce->Destroy();
    EXPECT_EQ(Material::Find("ice"), nullptr);
    EXPECT_EQ(D3D8Test_GetLiveObjectCount(), objects - 2);
}

TEST_F(MaterialTest, AMissingTextureFileBorrowsTheDebugFontsTextureOrTheSharedWhite)
{
    // No picture file is written in this test, so materials created by name alone have to borrow a
    // texture.
    Start({});
    // Before the debug font: one shared 1 x 1 white texture, counted like any other.
    Material* pFirst = Material::Create("nofile1");
    Material* pSecond = Material::Create("nofile2");
    Texture* pWhite = Texture::Find(MATERIAL_WHITE_TEXTURE);
    ASSERT_NE(pWhite, nullptr);
    EXPECT_EQ(pFirst->pTexture, pWhite);
    EXPECT_EQ(pSecond->pTexture, pWhite);
    // Each borrower holds a reference of its own. The white texture therefore lasts until the
    // second material is destroyed, and the lookup after that finds nothing.
    EXPECT_EQ(pWhite->referenceCount, 2);
    EXPECT_EQ(pWhite->width, 1);
    pFirst->Destroy();
    pSecond->Destroy();
    EXPECT_EQ(Texture::Find(MATERIAL_WHITE_TEXTURE), nullptr);

    // With a debug font that has a material: its texture, or its replacement when it has one.
    Image glyphs;
    glyphs.Init(16, 16, NULL);
    Font font;
    // The lookup needs just the font's material, so the remaining fields are left zeroed.
    std::memset(&font, 0, sizeof(font));
    font.pFontMaterial = Material::Create("DebugFont1", &glyphs);
    // The global now points at a local variable, so it has to be cleared again before this test
    // ends.
    gpDebugFont = &font;
    Material* pBorrower = Material::Create("nofile3");
    EXPECT_EQ(pBorrower->pTexture, font.pFontMaterial->pTexture);
    // One reference is held by the font's material and one by the borrower.
    EXPECT_EQ(font.pFontMaterial->pTexture->referenceCount, 2);
    Image other;
    other.Init(2, 2, NULL);
    Texture* pReplacement = Texture::Create("replacement", &other);
    // The replacement goes in beside the material's own texture, which stays in pTexture. From
    // here on borrowers are given the replacement.
    font.pFontMaterial->SetTexture(pReplacement);
    Material* pLater = Material::Create("nofile4");
    EXPECT_EQ(pLater->pTexture, pReplacement);
    // Three holders: this test through Texture::Create, the font's material through SetTexture,
    // and the material that borrowed it.
    EXPECT_EQ(pReplacement->referenceCount, 3);
    // Cleared before the font's material is destroyed, so that nothing can borrow through a
    // released material.
    gpDebugFont = NULL;
    for (Material* pMat : {pBorrower, pLater, font.pFontMaterial})
        pMat->Destroy();
    // The materials have dropped their references by now, so this one is the last and the name
    // disappears from the lookup.
    pReplacement->Destroy();
    EXPECT_EQ(Texture::Find("replacement"), nullptr);
    EXPECT_EQ(Texture::Find("DebugFont1"), nullptr);
    glyphs.Deinit();
    other.Deinit();
}

TEST_F(MaterialTest, SetTextureTakesTheNewReferenceBeforeDroppingTheOld)
{
    Start({});
    Image image;
    image.Init(2, 2, NULL);
    Material* pMat = Material::Create("ice", &image);
    // Remembered for the end of the test, where passing this texture back is the way to remove a
    // replacement.
    Texture* pOwn = pMat->pTexture;
    Texture* pOther = Texture::Create("other", &image);
    pMat->SetTexture(pOther);
    EXPECT_EQ(pMat->pCurrentTexture, pOther);
    // SetTexture takes a reference of its own beside the one from Texture::Create, so the test may
    // give up its own without losing the texture.
    EXPECT_EQ(pOther->referenceCount, 2);
    pOther->Destroy(); // now only the material holds it
    // Setting the same texture again keeps it alive.
    pMat->SetTexture(pOther);
    // The material is the sole holder here. Taking the new reference first moves the count from 1
    // to 2 and back to 1; dropping the old one first would reach 0 and free the very texture being
    // set.
    EXPECT_EQ(pOther->referenceCount, 1);
    EXPECT_EQ(Texture::Find("other"), pOther);
    EXPECT_NE(pOther->pD3DTexture, nullptr);
    // The material's own texture clears the replacement, which goes.
    pMat->SetTexture(pOwn);
    EXPECT_EQ(pMat->pCurrentTexture, nullptr);
    EXPECT_EQ(Texture::Find("other"), nullptr);
    // The material kept the reference to its own texture while the replacement was in place, so
    // going back to it adds none.
    EXPECT_EQ(pOwn->referenceCount, 1);
    pMat->Destroy();
    image.Deinit();
}

TEST_F(MaterialTest, UseOfTheCurrentMaterialCostsNothingUntilItsTextureChanges)
{
    Start({});
    Image image;
    image.Init(2, 2, NULL);
    Material* pIce = Material::Create("Ice", &image);
    EXPECT_EQ(Material::Create("Ice"), pIce);
    EXPECT_EQ(pIce->referenceCount, 2);
    pIce->Use(0);
    EXPECT_EQ(Material_GetCurrent(0), pIce);
    EXPECT_EQ(BoundTexture(), pIce->pTexture->pD3DTexture);
    // Alpha testing serves as a marker. Use switches it on whenever it applies a material's state,
    // so turning it off by hand shows whether the next Use touched the device.
    pd3dDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    pIce->Use(0); // current: nothing happens
    EXPECT_EQ(RenderTest_RenderState(D3DRS_ALPHATESTENABLE), (DWORD)FALSE);

    Texture* pOther = Texture::Create("other", &image);
    // The material is still current at this point, so the texture change is the one thing that can
    // make the next Use do its work.
    pIce->Use(0);
    pIce->SetTexture(pOther);
    EXPECT_TRUE(pIce->flags & MATERIAL_FLAG_TEXTURE_CHANGED);
    pd3dDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    pIce->Use(0); // the changed texture applies the state again
    EXPECT_EQ(RenderTest_RenderState(D3DRS_ALPHATESTENABLE), (DWORD)TRUE);
    EXPECT_EQ(BoundTexture(), pOther->pD3DTexture);
    // The flag is spent by one Use. If it stayed set, every later Use of this material would pay
    // for the full state again.
    EXPECT_FALSE(pIce->flags & MATERIAL_FLAG_TEXTURE_CHANGED);

    // Mode 1 only forgets: no state changes, but the next use sets it all again.
    pd3dDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    Material_ResetCurrent(1);
    EXPECT_EQ(Material_GetCurrent(0), nullptr);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_ALPHATESTENABLE), (DWORD)FALSE);
    EXPECT_EQ(BoundTexture(), pOther->pD3DTexture);
    pIce->Use(0);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_ALPHATESTENABLE), (DWORD)TRUE);

    // Any other mode puts the untextured defaults on the device.
    pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    // These states are spoiled on purpose, so a reset that merely forgot the material would be
    // caught by the checks below.
    pd3dDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    pd3dDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    Material_ResetCurrent(-1);
    EXPECT_EQ(Material_GetCurrent(0), nullptr);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_SRCBLEND), (DWORD)D3DBLEND_SRCALPHA);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_DESTBLEND), (DWORD)D3DBLEND_INVSRCALPHA);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_ZFUNC), (DWORD)D3DCMP_LESSEQUAL);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_ZWRITEENABLE), (DWORD)TRUE);
    // Alpha testing is off in the defaults, although every material applied in these tests turns
    // it on.
    EXPECT_EQ(RenderTest_RenderState(D3DRS_ALPHATESTENABLE), (DWORD)FALSE);
    EXPECT_EQ(RenderTest_StageState(D3DTSS_COLOROP), (DWORD)D3DTOP_DISABLE);
    EXPECT_EQ(BoundTexture(), nullptr);

    // This gives up the test's own reference; the material still holds the texture as its
    // replacement. The material itself was created twice under one name and so is destroyed twice.
    pOther->Destroy();
    pIce->Destroy();
    pIce->Destroy();
    image.Deinit();
}

TEST_F(MaterialTest, AFreedCurrentMaterialIsForgotten)
{
    env.Write("shared.tga", ImageWriter_FlatTga(2, 2, ImageWriter_Rgba(1, 2, 3)));
    Start({{"keeper", {"alias shared"}}, {"first", {"alias shared"}}, {"second", {"alias shared", "blend additive"}}});
    Material* pKeeper = Material::Create("keeper"); // keeps the shared texture alive
    Material* pFirst = Material::Create("first");
    // Used on both stages, so that freeing the material has to clear two records and not just the
    // first.
    pFirst->Use(0);
    pFirst->Use(1);
    pFirst->Destroy();
    EXPECT_EQ(Material_GetCurrent(0), nullptr);
    EXPECT_EQ(Material_GetCurrent(1), nullptr);
    // The next material takes the same slot and shares the texture (no reset on creation): it is not current.
    Material* pSecond = Material::Create("second");
    // The pool hands out the freed slot at once, so both materials have the same address. A record
    // still pointing there would take the new material for the current one, and Use would skip it.
    EXPECT_EQ(pSecond, pFirst);
    pSecond->Use(0);
    // The first material blended with D3DBLEND_INVSRCALPHA as its destination factor. Seeing
    // D3DBLEND_ONE proves that the second one was really applied, since the texture they share
    // could not show it.
    EXPECT_EQ(RenderTest_RenderState(D3DRS_DESTBLEND), (DWORD)D3DBLEND_ONE);
    pSecond->Destroy();
    pKeeper->Destroy();
}

TEST_F(MaterialTest, UseSetsTheStateOfEachBlendModeAndFlag)
{
    const struct
    {
        std::vector<std::string> lines;
        // Plain numbers are Direct3D values: address 1 is wrap and 3 is clamp, filter 2 is linear.
        // The alpha reference is scaled from 0..1 to 0..255 and cut off, so the masked reference
        // of 0.5 gives 127.5 and is stored as 127, while 1 gives 255.
        DWORD srcBlend, destBlend, zWrite, zFunc, addressU, addressV, filter, cull, alphaRef;
    } cases[] = {
        {{"blend opaque"}, D3DBLEND_ONE, D3DBLEND_ZERO, TRUE, D3DCMP_LESSEQUAL, 1, 1, D3DTEXF_LINEAR, D3DCULL_CW, 0},
        {{"blend blend"}, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DCMP_LESSEQUAL, 1, 1, 2, D3DCULL_CW, 0},
        {{"blend alpha"}, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, FALSE, D3DCMP_LESSEQUAL, 1, 1, 2, D3DCULL_CW, 0},
        {{"blend additive"}, D3DBLEND_ONE, D3DBLEND_ONE, FALSE, D3DCMP_LESSEQUAL, 1, 1, 2, D3DCULL_CW, 0},
        {{"blend subtractive"}, D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, FALSE, D3DCMP_LESSEQUAL, 1, 1, 2, D3DCULL_CW, 0},
        {{"zread 0"}, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DCMP_ALWAYS, 1, 1, 2, D3DCULL_CW, 0},
        {{"clampUV 0 1"}, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DCMP_LESSEQUAL, 1, 3, 2, D3DCULL_CW, 0},
        {{"address 1"}, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DCMP_LESSEQUAL, 3, 3, 2, D3DCULL_CW, 0},
        {{"doublesided 1"}, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DCMP_LESSEQUAL, 1, 1, 2, D3DCULL_NONE, 0},
        {{"masked 1"}, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DCMP_LESSEQUAL, 1, 1, 2, D3DCULL_CW, 127},
        {{"aref 1"}, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DCMP_LESSEQUAL, 1, 1, 2, D3DCULL_CW, 255},
    };
    std::vector<MaterialWriterSection> sections;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
        sections.push_back({"m" + std::to_string(i), cases[i].lines});
    Start(sections);
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        const auto& c = cases[i];
        Material* pMat = Material::Create(("m" + std::to_string(i)).c_str());
        // The reset puts known defaults on the device, so the states read below were set by this
        // Use and are not left over from the case before.
        Material_ResetCurrent(-1);
        pMat->Use(0);
        const std::string what = cases[i].lines[0];
        EXPECT_EQ(RenderTest_RenderState(D3DRS_SRCBLEND), c.srcBlend) << what;
        EXPECT_EQ(RenderTest_RenderState(D3DRS_DESTBLEND), c.destBlend) << what;
        EXPECT_EQ(RenderTest_RenderState(D3DRS_ZWRITEENABLE), c.zWrite) << what;
        EXPECT_EQ(RenderTest_RenderState(D3DRS_ZFUNC), c.zFunc) << what;
        EXPECT_EQ(RenderTest_StageState(D3DTSS_ADDRESSU), c.addressU) << what;
        EXPECT_EQ(RenderTest_StageState(D3DTSS_ADDRESSV), c.addressV) << what;
        EXPECT_EQ(RenderTest_StageState(D3DTSS_MAGFILTER), c.filter) << what;
        EXPECT_EQ(RenderTest_StageState(D3DTSS_MIPFILTER), c.filter) << what;
        EXPECT_EQ(RenderTest_RenderState(D3DRS_CULLMODE), c.cull) << what;
        EXPECT_EQ(RenderTest_RenderState(D3DRS_ALPHAREF), c.alphaRef) << what;
        // The alpha test is the same for every mode, even opaque: with a reference of 0 and
        // D3DCMP_GREATER, a texel of alpha 0 is dropped whatever the blend.
        EXPECT_EQ(RenderTest_RenderState(D3DRS_ALPHATESTENABLE), (DWORD)TRUE) << what;
        EXPECT_EQ(RenderTest_RenderState(D3DRS_ALPHAFUNC), (DWORD)D3DCMP_GREATER) << what;
        EXPECT_EQ(RenderTest_StageState(D3DTSS_COLOROP), (DWORD)D3DTOP_MODULATE) << what;
        pMat->Destroy();
    }
}

TEST_F(MaterialTest, PointFilteringCullingOffAndAViewWithoutDepthWrites)
{
    Start({{"pointy", {"blend blend"}}, {"sides", {"doublesided 1"}}});
    Material* pMat = Material::Create("pointy");
    // Set before the first Use, since using a material that is already current would not apply the
    // changed flag.
    pMat->flags |= MATERIAL_FLAG_POINT_FILTER; // the game sets it; no key does
    pMat->Use(0);
    EXPECT_EQ(RenderTest_StageState(D3DTSS_MAGFILTER), (DWORD)D3DTEXF_POINT);
    EXPECT_EQ(RenderTest_StageState(D3DTSS_MINFILTER), (DWORD)D3DTEXF_POINT);
    EXPECT_EQ(RenderTest_StageState(D3DTSS_MIPFILTER), (DWORD)D3DTEXF_POINT);

    // Culling is chosen again only when the double-sided flag differs from the current material's.
    Material* pSides = Material::Create("sides");
    pSides->Use(0);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_NONE);
    // With culling switched off for the whole engine, the default states hold D3DCULL_NONE. After
    // the reset, using a single-sided material must not bring D3DCULL_CW back.
    cullingDisabled = 1;
    System_SetDefaultRenderStates();
    Material_ResetCurrent(-1);
    pMat->Use(0);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_NONE);
    cullingDisabled = 0;
    // This makes a double-sided material current with the switch back to normal. D3DCULL_CCW is
    // then set by hand because neither material uses it, so finding D3DCULL_CW afterwards means
    // that Use wrote it. Reset mode 1 leaves the device alone and could not have done so.
    pSides->Use(0);
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    Material_ResetCurrent(1);
    pMat->Use(0);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CW);

    View sky;
    // The view overrides the material: this one has no flag against depth writes, yet they end up
    // off while such a view is in use.
    sky.bDisableZWrite = 1;
    sky.Use();
    Material_ResetCurrent(-1);
    pMat->Use(0);
    EXPECT_EQ(RenderTest_RenderState(D3DRS_ZWRITEENABLE), (DWORD)FALSE);
    // The other view is a local variable, so the default one is put back in use before that goes
    // out of scope.
    pDefaultView->Use();
    pMat->Destroy();
    pSides->Destroy();
}

TEST_F(MaterialTest, TextureAnimationFollowsTheMaterialClock)
{
    // The speeds of both rotations are in radians a second, so 1.5707964 is a quarter turn and
    // 3.1415927 half a turn. The last number of "sinrotate" is in degrees and gives the widest
    // angle of the swing.
    Start({
        {"scroll", {"scroll 0.5 0"}},
        {"animate", {"animate 0.25 0.5 0.09"}},
        {"rotate", {"rotate 0.5 0.5 1.5707964"}},
        {"sinrotate", {"sinrotate 0.5 0.5 3.1415927 90"}},
    });
    // As the frame loop runs: a step of the clock, then the frame's use of the material and its reset.
    auto run = [](Material* pMat, int steps)
    {
        for (int i = 0; i < steps; i++)
        {
            // One call moves the clock on by a sixtieth of a second, so 60 steps make one second.
            Material_Update();
            pMat->Use(0);
            Material_ResetCurrent(-1);
        }
    };
    // Where the texture matrix takes the texture point (u, v).
    auto apply = [](const Material* pMat, float u, float v)
    {
        // A point has to be sent through the matrix for the rotations, where several elements
        // change together. For scrolling and stepping the offsets in row 3 can be read directly.
        Vector in = {u, v, 0.0f, 0.0f};
        Vector out;
        out.ApplyMatrix(&in, &pMat->textureMatrix);
        return out;
    };

    Material* pScroll = Material::Create("scroll");
    run(pScroll, 30);
    EXPECT_NEAR(pScroll->textureMatrix.m[3][0], 0.25f, 1e-5f); // 0.5 x 30 / 60
    EXPECT_EQ(pScroll->textureMatrix.m[3][1], 0.0f);
    run(pScroll, 120);
    EXPECT_NEAR(pScroll->textureMatrix.m[3][0], 0.25f, 1e-4f); // 150 steps: 1.25, wrapped
    // Used twice within one step, it moves once.
    Material_Update();
    pScroll->Use(0);
    Material_ResetCurrent(-1);
    // After the reset the second Use applies the material afresh. The step of the clock alone
    // decides whether the offset moves, so a material used several times in a frame does not run
    // faster.
    const float once = pScroll->textureMatrix.m[3][0];
    pScroll->Use(0);
    EXPECT_EQ(pScroll->textureMatrix.m[3][0], once);

    // Stepped: every 0.09 s by (0.25, 0.5); an offset reaching 0.99 goes back to 0.
    Material* pAnimate = Material::Create("animate");
    // Five steps are 5 / 60 = 0.083 s, just short of the 0.09 s interval.
    run(pAnimate, 5);
    EXPECT_EQ(pAnimate->textureMatrix.m[3][0], 0.0f);
    run(pAnimate, 1); // 6 steps: 0.1 s
    EXPECT_EQ(pAnimate->textureMatrix.m[3][0], 0.25f);
    EXPECT_EQ(pAnimate->textureMatrix.m[3][1], 0.5f);
    run(pAnimate, 5); // 11 steps: the second step, v reaches 1
    // Eleven steps are 0.183 s, past the second step due at 2 x 0.09 = 0.18 s. Had the interval
    // been counted again from the first change at 0.1 s, it would have been due at 0.19 s and not
    // been seen yet. The u offset goes from 0.25 to 0.5.
    EXPECT_EQ(pAnimate->textureMatrix.m[3][0], 0.5f);
    EXPECT_EQ(pAnimate->textureMatrix.m[3][1], 0.0f);

    // A quarter turn a second about (0.5, 0.5): after one second (1, 0.5) lies at (0.5, 0).
    Material* pRotate = Material::Create("rotate");
    run(pRotate, 60);
    Vector turned = apply(pRotate, 1.0f, 0.5f);
    EXPECT_NEAR(turned.x, 0.5f, 2e-3f);
    EXPECT_NEAR(turned.y, 0.0f, 2e-3f);
    // A turn about the origin would carry the centre away with everything else. That it stays
    // where it is shows that the matrix moves the pivot there and back.
    Vector centre = apply(pRotate, 0.5f, 0.5f);
    EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-4f);

    // Swinging: half a second at half a turn a second is the sine's top, a 90-degree turn.
    Material* pSwing = Material::Create("sinrotate");
    // The sine of 3.1415927 x 0.5 is 1, which gives the full 90 degrees. The point therefore lands
    // where the steady rotation put it after a whole second.
    run(pSwing, 30);
    turned = apply(pSwing, 1.0f, 0.5f);
    EXPECT_NEAR(turned.x, 0.5f, 2e-3f);
    EXPECT_NEAR(turned.y, 0.0f, 2e-3f);

    for (Material* pMat : {pScroll, pAnimate, pRotate, pSwing})
        pMat->Destroy();
}

TEST_F(MaterialDeathTest, CreationAndUseChecks)
{
    Start({});
    const FatalCheckCase cases[] = {
        {"no name", [] { Material::Create(NULL); },
         "\\(pName != NULL\\)\nMaterial::Create: Name must be a valid string"},
        {"no name for an image", [] { Material::Create(NULL, NULL); },
         "\\(pName != NULL\\)\nMaterial::Create: Name must be a valid string"},
        {"an image material twice",
         []
         {
             // The lookup ignores case, so "FONT" meets "font". Creating by name would share the
             // existing record, but creating from an image refuses a name already in use.
             Image image;
             image.Init(1, 1, NULL);
             Material::Create("font", &image);
             Material::Create("FONT", &image);
         },
         "\\(Find\\(pName\\) == NULL\\)\nMaterial FONT already exists"},
        {"destroy too often",
         []
         {
             // The first Destroy brings the count to 0. The second is stopped by the check on the
             // count, before it could release anything again.
             Material* pMat = Material::Create("once");
             pMat->Destroy();
             pMat->Destroy();
         },
         "\\(referenceCount > 0\\)\nMaterial 'once' reference count <= 0"},
        {"no texture",
         []
         {
             // The texture's reference is given back by hand and the pointer cleared. The material
             // has no replacement either, so Use is left with nothing to bind.
             Material* pMat = Material::Create("bare");
             pMat->pTexture->Destroy();
             pMat->pTexture = NULL;
             pMat->Use(0);
         },
         "\\(pTex != NULL\\)\nMaterial bare has no texture!"},
        {"a stage without a record", [] { Material::Create("staged")->Use(2); },
         "Material::Use: no stage 2 for material staged"},
        {"a full pool",
         []
         {
             // The pool gets its size when the module starts, so the module is taken down and
             // started again around the new limit. Two materials fit and the third does not.
             Material_DeinitModule();
             gVNDefaults.maxMaterials = 2;
             Material_InitModule();
             Material::Create("a");
             Material::Create("b");
             Material::Create("c");
         },
         "\\(!IsFull\\(\\)\\)\nlist full"},
        {"use outside a frame",
         []
         {
             // Restarting the view module leaves it as it is before any frame has begun, with no
             // view in use. Using a material depends on the current view and so fails.
             View_Deinit();
             View_Init();
             Material::Create("early")->Use(0);
         },
         "Cant use view outside of Game_Draw"},
    };
    ExpectFatalChecks(cases);
}

namespace
{
// Channels of two 0xAARRGGBB pixels agree within the device's rounding of blends.
::testing::AssertionResult PixelNear(DWORD actual, DWORD expected)
{
    // Shifts of 0, 8 and 16 pick out blue, green and red; the alpha byte is not compared. A
    // difference of 2 still agrees, so 0x80 matches 0x82 but not 0x83.
    for (int shift = 0; shift < 24; shift += 8)
    {
        const int a = (int)((actual >> shift) & 0xFF), e = (int)((expected >> shift) & 0xFF);
        if (a - e > 2 || e - a > 2)
        {
            char text[64];
            std::snprintf(text, sizeof(text), "pixel 0x%08X, expected 0x%08X", (unsigned)actual, (unsigned)expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// A 1 x 1 texture of the texel (bytes red, green, blue, alpha) under a material of those lines.
Material* FlatMaterial(const char* pName, uint32_t texel)
{
    // Init with null data provides a pixel buffer, which the texel is then copied into byte by
    // byte. The lines of the material come from the section named pName, which the test has to
    // write to the definition file before it starts the modules.
    Image image;
    image.Init(1, 1, NULL);
    std::memcpy(image.pImageData, &texel, 4);
    Material* pMat = Material::Create(pName, &image);
    // The image can go right away: the material draws from the texture made out of it.
    image.Deinit();
    return pMat;
}

// A 2D quad through the material, white unless a vertex colour is given.
void DrawQuad(Material* pMat, float left, float top, float z, Vector colour = {1, 1, 1, 1})
{
    // The material is applied first because the quad is drawn with whatever state is on the
    // device. It covers 80 x 80 pixels, so one placed at (100, 100) reaches to (180, 180), and the
    // picture is stretched over it once.
    pMat->Use(0);
    Blitter_Image quad = {left, top, left + 80, top + 80, z, 0, 0, 1, 1, colour};
    quad.Draw(1);
}
} // namespace

TEST_F(MaterialTest, PicturesOfTheBlendModesAndTests)
{
    const struct
    {
        const char* what;
        std::vector<std::string> lines;
        uint32_t texel;      // bytes red, green, blue, alpha
        DWORD background;    // 0xAARRGGBB
        Vector vertexColour; // modulates the texel
        // Follows from the blend factors. Alpha 128 of 255 gives red 128 and leaves blue 127, so
        // 0x80 and 0x7F. Additive sums to 100 + 50 = 150, 50 + 50 = 100 and 0 + 50 = 50.
        // Subtractive scales the background of 200 by one minus the texel: 0 for 255, about 100
        // for 128 and 200 for 0.
        DWORD expected;
    } cases[] = {
        // The bytes reach the screen in their places (a swap of red and blue would read 0xFF1040C0).
        {"textured quad", {"blend opaque"}, ImageWriter_Rgba(0xC0, 0x40, 0x10), 0xFF000000, {1, 1, 1, 1}, 0xFFC04010},
        {"vertex colour",
         {"blend opaque"},
         ImageWriter_Rgba(255, 255, 255),
         0xFF000000,
         {1, 0.5f, 0.25f, 1},
         0xFFFF8040},
        {"opaque ignores alpha",
         {"blend opaque"},
         ImageWriter_Rgba(0, 255, 0, 64),
         0xFF0000FF,
         {1, 1, 1, 1},
         0xFF00FF00},
        {"alpha blend", {"blend alpha"}, ImageWriter_Rgba(255, 0, 0, 128), 0xFF0000FF, {1, 1, 1, 1}, 0xFF80007F},
        {"additive", {"blend additive"}, ImageWriter_Rgba(100, 50, 0), 0xFF323232, {1, 1, 1, 1}, 0xFF966432},
        {"subtractive", {"blend subtractive"}, ImageWriter_Rgba(255, 128, 0), 0xFFC8C8C8, {1, 1, 1, 1}, 0xFF0064C8},
        // The alpha test passes alpha above the reference: 0 for a plain material, 0.5 for a masked one.
        {"alpha 0 is never drawn",
         {"blend opaque"},
         ImageWriter_Rgba(255, 0, 0, 0),
         0xFF0000FF,
         {1, 1, 1, 1},
         0xFF0000FF},
        {"masked, below the reference",
         {"masked on", "blend opaque"},
         ImageWriter_Rgba(255, 0, 0, 100),
         0xFF0000FF,
         {1, 1, 1, 1},
         0xFF0000FF},
        {"masked, above the reference",
         {"masked on", "blend opaque"},
         ImageWriter_Rgba(255, 0, 0, 200),
         0xFF0000FF,
         {1, 1, 1, 1},
         0xFFFF0000},
    };
    std::vector<MaterialWriterSection> sections;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
        sections.push_back({"p" + std::to_string(i), cases[i].lines});
    // Written here and not through the fixture's Start, which would fail the test where no display
    // can be opened. These pictures need one, and a machine without it skips them.
    env.Write(MATERIAL_DEFINITION_FILE, MaterialWriter_Text(sections));
    if (!env.Start(true))
        GTEST_SKIP() << "no display";
    // As the game runs: its 640 x 480 screen and no culling (the image quad's two triangles turn opposite ways).
    RenderTest_AsTheGameRuns();
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        const auto& c = cases[i];
        Material* pMat = FlatMaterial(("p" + std::to_string(i)).c_str(), c.texel);
        pd3dDevice->BeginScene();
        View_Clear((c.background >> 16) & 0xFF, (c.background >> 8) & 0xFF, c.background & 0xFF, 0xFF);
        DrawQuad(pMat, 100, 100, 0.5f, c.vertexColour);
        pd3dDevice->EndScene();
        // (140, 140) is the middle of the quad and (60, 60) lies outside it, where the cleared
        // background has to be untouched.
        EXPECT_TRUE(PixelNear(D3D8Test_ReadPixel(140, 140), c.expected)) << c.what;
        EXPECT_TRUE(PixelNear(D3D8Test_ReadPixel(60, 60), c.background)) << c.what << ": outside the quad";
        RenderTest_SavePicture(("material_" + std::to_string(i)).c_str());
        // The reset also takes the texture off the device before the material releases it, and the
        // next case starts from the defaults.
        Material_ResetCurrent(-1);
        pMat->Destroy();
    }
}

TEST_F(MaterialTest, PicturesOfTheDepthTestAndDepthWrites)
{
    env.Write(MATERIAL_DEFINITION_FILE, MaterialWriter_Text({{"red", {"blend opaque"}},
                                                             {"green", {"blend opaque"}},
                                                             {"always", {"blend opaque", "zread 0"}},
                                                             {"nowrite", {"blend opaque", "zwrite 0"}}}));
    if (!env.Start(true))
        GTEST_SKIP() << "no display";
    // As the game runs: its 640 x 480 screen and no culling (the image quad's two triangles turn opposite ways).
    RenderTest_AsTheGameRuns();
    // All four are opaque, so a sampled pixel has the plain colour of one quad and tells directly
    // which of the two won.
    Material* pRed = FlatMaterial("red", ImageWriter_Rgba(255, 0, 0));
    Material* pGreen = FlatMaterial("green", ImageWriter_Rgba(0, 255, 0));
    Material* pAlways = FlatMaterial("always", ImageWriter_Rgba(0, 0, 255));
    Material* pNoWrite = FlatMaterial("nowrite", ImageWriter_Rgba(255, 255, 0));
    // A smaller z is nearer. The second quad is drawn later and covers the first wherever the
    // depth test lets it through; equal depth passes because the comparison is less-or-equal. In
    // the last case the first quad leaves no depth behind, so even a farther one draws over it.
    const struct
    {
        const char* what;
        Material* pFirst;
        float firstZ;
        Material* pSecond;
        float secondZ;
        DWORD expected;
    } cases[] = {
        {"a farther quad stays behind", pRed, 0.2f, pGreen, 0.8f, 0xFFFF0000},
        {"a nearer quad covers", pGreen, 0.8f, pRed, 0.2f, 0xFFFF0000},
        {"equal depth passes", pRed, 0.5f, pGreen, 0.5f, 0xFF00FF00},
        {"no depth test", pRed, 0.2f, pAlways, 0.8f, 0xFF0000FF},
        {"no depth write", pNoWrite, 0.2f, pGreen, 0.8f, 0xFF00FF00},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); i++)
    {
        const auto& c = cases[i];
        pd3dDevice->BeginScene();
        // The depth buffer has to be cleared along with the colours. The second case leaves a
        // depth of 0.2 at the sampled pixel, and both quads of the third, at 0.5, would otherwise
        // be rejected there.
        View_Clear(0, 0, 0, 0xFF);
        DrawQuad(c.pFirst, 100, 100, c.firstZ);
        // Shifted by 20 pixels, so the quads overlap from 120 to 180 and the sampled point (150,
        // 150) is in the middle of the overlap.
        DrawQuad(c.pSecond, 120, 120, c.secondZ);
        pd3dDevice->EndScene();
        EXPECT_TRUE(PixelNear(D3D8Test_ReadPixel(150, 150), c.expected)) << c.what;
        RenderTest_SavePicture(("depth_" + std::to_string(i)).c_str());
        Material_ResetCurrent(-1);
    }
    // Several cases share these materials, so they are released after the loop and not inside it.
    for (Material* pMat : {pRed, pGreen, pAlways, pNoWrite})
        pMat->Destroy();
}
