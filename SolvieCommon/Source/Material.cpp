/*
 * Keeps a pool of reference-counted materials, looked up by name, and turns them into Direct3D
 * render state. Creating a material either adds a reference to the one already there or takes a
 * slot, applies the defaults, runs a handler for each recognised key of its definition section and
 * then attaches a texture. Use sends the state to the device and remembers the material as current
 * for its stage, so that repeated calls cost little. A shared tick, advanced by Material_Update,
 * drives texture animation. Material_InitModule has to run before a material is created, because
 * it sets up the pool and opens the definitions.
 */
#include "Material.h"

#include "Assert.h"
#include "FileSys.h"
#include "Image.h"
#include "PtrListDL.h"
#include "StdMath.h"
#include "Str.h"
#include "System.h"
#include "Texture.h"
#include "TyndoIni.h"
#include "View.h"

#include "Debug.h"
#include "Font.h"
#include "VNGrass_PC.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdint>

#define MATERIAL_DEGREES_TO_RADIANS 0.017453292f
// A stepped animation wraps an offset that gets this close to 1.
#define MATERIAL_ANIMATE_WRAP 0.99f
#define MATERIAL_WARNING_SIZE 128

// Counts calls of Material_Update. Each material stores the tick it was last animated on and works
// out the elapsed time from the difference.
int32 gMaterialTick = 0;

static PtrListDL<Material> materialPool;
static TyndoIni materialDefinitions;
// The material last used on each stage. These pointers hold no reference, so Destroy has to clear
// them when a material goes away.
static Material* pCurrentMaterial[MATERIAL_NMBR_OF_STAGES];
static bool bMaterialInitialised = false;
// Empty when the last definition read gave no warning.
static char lastWarning[MATERIAL_WARNING_SIZE];

void Material_InitModule()
{
    if (bMaterialInitialised)
    {
        Assert_Fail("!bMaterialInitialised", "Material_InitModule: module already initialised", __FILE__, __LINE__);
        return;
    }
    materialPool.Init(gVNDefaults.maxMaterials);
    // No file leaves every material at the defaults.
    materialDefinitions.Open(MATERIAL_DEFINITION_FILE);
    for (int32 i = 0; i < MATERIAL_NMBR_OF_STAGES; i++)
        pCurrentMaterial[i] = NULL;
    gMaterialTick = 0;
    lastWarning[0] = 0;
    bMaterialInitialised = true;
}

void Material_DeinitModule()
{
    if (!bMaterialInitialised)
    {
        Assert_Fail("bMaterialInitialised", "Material_DeinitModule: module not initialised", __FILE__, __LINE__);
        return;
    }
    materialDefinitions.Close();
    materialPool.Deinit();
    // The pointers lead into the pool that was just closed, so none may remain for a later start
    // of the module.
    for (int32 i = 0; i < MATERIAL_NMBR_OF_STAGES; i++)
        pCurrentMaterial[i] = NULL;
    bMaterialInitialised = false;
}

void Material_Update()
{
    gMaterialTick++;
}

Material* Material_GetCurrent(int32 stage)
{
    return stage >= 0 && stage < MATERIAL_NMBR_OF_STAGES ? pCurrentMaterial[stage] : NULL;
}

const char* Material_GetLastWarning()
{
    return lastWarning;
}

// Forgets the material of stage 0, so that the next Use there sends its full state. Mode 1 does
// only that; other modes also put the device into a plain blended state with no texture. Clearing
// the pointer matters after D3DTOP_DISABLE: Use turns the colour operation back on only when the
// stage has no current material or the culling flag differs.
void Material_ResetCurrent(int32 mode)
{
    if (mode != 1)
    {
        pd3dDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        pd3dDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        pd3dDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        pd3dDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        pd3dDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
        pd3dDevice->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        pd3dDevice->SetTexture(0, NULL);
    }
    pCurrentMaterial[0] = NULL;
}

static void Material_CopyName(char* pDest, const char* pName)
{
    std::strncpy(pDest, pName, MATERIAL_NAME_SIZE - 1);
    // strncpy writes no terminator when the name fills the space, so the last byte is set by hand.
    pDest[MATERIAL_NAME_SIZE - 1] = 0;
}

Material* Material::Find(const char* pName)
{
    char cut[MATERIAL_NAME_SIZE];
    // Stored names are cut to MATERIAL_NAME_SIZE - 1 characters, so the search name is cut in the
    // same way; otherwise a long name would not match its own material. Two names that differ only
    // after the cut count as one material.
    Material_CopyName(cut, pName);
    // The loop relies on the pool's pointer array ending with a NULL entry.
    for (Material** ppMat = materialPool.GetFirst(); *ppMat; ppMat++)
        if (FileSys_CompareNames((*ppMat)->name, cut) == 0)
            return *ppMat;
    return NULL;
}

// ---- reading a definition ----

// What the key handlers share while a section is read.
struct MaterialDefinition
{
    Material* pMat;
    TyndoIniLine* pLine;
    // Stays empty when the section has no alias; the material's own name then names the texture.
    char alias[MATERIAL_NAME_SIZE];
    // Only noted while the lines are read; the overlay material is created after the last line.
    char overlay[MATERIAL_NAME_SIZE];
};

// A handler returns NULL when the line took effect, else the message that the reader's warning discards.
typedef const char* (*MaterialKeyFn)(MaterialDefinition* pDef);

struct MaterialNamedValue
{
    const char* name;
    int32 number; // the number that also selects it, or -1
    int32 value;
};

static const MaterialNamedValue materialBlends[] = {
    {"opaque", 0, MATERIAL_BLEND_OPAQUE},
    {"blend", 6, MATERIAL_BLEND_BLEND},
    {"alpha", 5, MATERIAL_BLEND_ALPHA},
    {"additive", 1, MATERIAL_BLEND_ADDITIVE},
    {"subtractive", 2, MATERIAL_BLEND_SUBTRACTIVE},
};

static const MaterialNamedValue materialTypes[] = {
    {"decal", -1, MATERIAL_TYPE_DECAL},     {"edgefadeout", -1, MATERIAL_TYPE_EDGEFADEOUT},
    {"envmap", -1, MATERIAL_TYPE_ENVMAP},   {"prelit", -1, MATERIAL_TYPE_PRELIT},
    {"caustic", -1, MATERIAL_TYPE_CAUSTIC}, {"alphaFog", -1, MATERIAL_TYPE_ALPHAFOG},
};

static void Material_SetFlag(Material* pMat, uint32 flag, bool bOn)
{
    if (bOn)
        pMat->flags |= flag;
    else
        pMat->flags &= ~flag;
}

// A value that reads as a number is matched by number alone, otherwise by name: 1 and "additive"
// give the same result. The line also resets both depth flags, so "zread" and "zwrite" take effect
// only when they come after "blend" in the section. With additive, depth is tested but not
// written. An unknown value changes nothing.
static const char* Material_KeyBlend(MaterialDefinition* pDef)
{
    const char* pValue;
    if (!pDef->pLine->ReadString(0, &pValue))
        return "Missing blend value!";
    int32 number;
    const bool bNumber = pDef->pLine->ReadInt(0, &number);
    for (const MaterialNamedValue& blend : materialBlends)
    {
        if (bNumber ? number != blend.number : FileSys_CompareNames(pValue, blend.name) != 0)
            continue;
        pDef->pMat->blend = blend.value;
        // Only opaque and blended materials write depth.
        pDef->pMat->flags &= ~MATERIAL_FLAG_NO_Z_READ;
        Material_SetFlag(pDef->pMat, MATERIAL_FLAG_NO_Z_WRITE,
                         blend.value != MATERIAL_BLEND_OPAQUE && blend.value != MATERIAL_BLEND_BLEND);
        return NULL;
    }
    return bNumber ? Str_Printf("Bad blend type %d", number) : Str_Printf("Unknown blend mode %s", pValue);
}

static const char* Material_KeyType(MaterialDefinition* pDef)
{
    const char* pValue;
    if (!pDef->pLine->ReadString(0, &pValue))
        return "Missing type value!";
    for (const MaterialNamedValue& type : materialTypes)
    {
        if (FileSys_CompareNames(pValue, type.name) == 0)
        {
            pDef->pMat->type = type.value;
            return NULL;
        }
    }
    return Str_Printf("Unknown type mode %s", pValue);
}

static const char* Material_ReadName(MaterialDefinition* pDef, char* pDest, const char* missing)
{
    const char* pValue;
    if (!pDef->pLine->ReadString(0, &pValue))
        return missing;
    Material_CopyName(pDest, pValue);
    return NULL;
}

static const char* Material_KeyAlias(MaterialDefinition* pDef)
{
    return Material_ReadName(pDef, pDef->alias, "Missing alias");
}

static const char* Material_KeyOverlay(MaterialDefinition* pDef)
{
    return Material_ReadName(pDef, pDef->overlay, "Missing overlay name");
}

// A boolean key that sets or clears flags.
static const char* Material_SetFromBool(MaterialDefinition* pDef, uint32 flag)
{
    int32 value;
    if (!pDef->pLine->ReadBool(0, &value))
        return "Bad data";
    Material_SetFlag(pDef->pMat, flag, value != 0);
    return NULL;
}

static const char* Material_KeyInvisible(MaterialDefinition* pDef)
{
    return Material_SetFromBool(pDef, MATERIAL_FLAG_INVISIBLE);
}

// MATERIAL_FLAG_DOUBLE_SIDED_SET records that the section gave a valid value, whichever it was. A
// false value clears MATERIAL_FLAG_DOUBLE_SIDED but still sets this second flag, which tells it
// apart from a section without the key.
static const char* Material_KeyDoubleSided(MaterialDefinition* pDef)
{
    const char* pMessage = Material_SetFromBool(pDef, MATERIAL_FLAG_DOUBLE_SIDED);
    if (!pMessage)
        pDef->pMat->flags |= MATERIAL_FLAG_DOUBLE_SIDED_SET;
    return pMessage;
}

// A false value clears the bit, as "invisible" and "doublesided" do.
static const char* Material_KeyNoCollide(MaterialDefinition* pDef)
{
    return Material_SetFromBool(pDef, MATERIAL_FLAG_NO_COLLIDE);
}

static const char* Material_KeyAddress(MaterialDefinition* pDef)
{
    return Material_SetFromBool(pDef, MATERIAL_FLAG_CLAMP_U | MATERIAL_FLAG_CLAMP_V);
}

static const char* Material_KeyClampUV(MaterialDefinition* pDef)
{
    int32 u, v;
    // Both values are read before either flag changes, so a line with one value leaves both flags
    // as they were.
    if (!pDef->pLine->ReadBool(0, &u) || !pDef->pLine->ReadBool(1, &v))
        return "Bad data";
    Material_SetFlag(pDef->pMat, MATERIAL_FLAG_CLAMP_U, u != 0);
    Material_SetFlag(pDef->pMat, MATERIAL_FLAG_CLAMP_V, v != 0);
    return NULL;
}

static const char* Material_KeyMasked(MaterialDefinition* pDef)
{
    int32 value;
    if (!pDef->pLine->ReadBool(0, &value))
        return "Bad data";
    Material_SetFlag(pDef->pMat, MATERIAL_FLAG_MASKED, value != 0);
    // Replaces the alpha reference of an earlier "aref" line; an "aref" after this one wins. A
    // false value leaves the reference alone.
    if (value)
        pDef->pMat->alphaRef = gVNDefaults.defaultAlphaRef;
    return NULL;
}

static const char* Material_KeyMipBias(MaterialDefinition* pDef)
{
    int32 bias;
    return pDef->pLine->ReadInt(0, &bias) ? NULL : "Missing mip bias";
}

static const char* Material_KeyId(MaterialDefinition* pDef)
{
    return pDef->pLine->ReadInt(0, &pDef->pMat->id) ? NULL : "Missing ID";
}

// Faults here are raised as asserts, and the handler returns NULL in every case, so they do not
// show up as the last warning.
static const char* Material_KeyEffect(MaterialDefinition* pDef)
{
    Material* pMat = pDef->pMat;
    const char* pEffect;
    if (!pDef->pLine->ReadString(0, &pEffect))
        return NULL; // no value: the line is ignored
    if (FileSys_CompareNames(pEffect, "grass") != 0)
    {
        Assert_Fail("false", Str_Printf("Error: Unrecognised effect type '%s' in material '%s'", pEffect, pMat->name),
                    __FILE__, __LINE__);
        return NULL;
    }
    const char* pType;
    const bool bResult = pDef->pLine->ReadString(1, &pType);
    if (!bResult)
    {
        Assert_Fail("bResult",
                    Str_Printf("Material::InitFromMatDefs: Error loading grass effect in material %s", pMat->name),
                    __FILE__, __LINE__);
        return NULL;
    }
    // Set before the subtype is known, so a grass name that is not found leaves the material with
    // the grass effect and subtype -1.
    pMat->effect = MATERIAL_EFFECT_GRASS;
    // The first character decides: "3" is stored as subtype 3 without a lookup, while a value that
    // starts with anything but a digit goes to Grass_FindType.
    const bool bNumber = pType[0] >= '0' && pType[0] <= '9';
    if (bNumber)
        pDef->pLine->ReadInt(1, &pMat->effectSubtype);
    else
        pMat->effectSubtype = Grass_FindType(pType);
    if (pMat->effectSubtype == -1)
    {
        const char* pMessage =
            bNumber ? Str_Printf("Material::InitFromMatDefs: Grass type '%d', applied to material '%s' does not exist!",
                                 pMat->effectSubtype, pMat->name)
                    : Str_Printf("Material::InitFromMatDefs: Grass type '%s', applied to material '%s' does not exist!",
                                 pType, pMat->name);
        Assert_Fail("effectSubtype != -1", pMessage, __FILE__, __LINE__);
    }
    return NULL;
}

// The key alone is enough; a value on the line is not looked at. Like "type" and "ambient" it
// writes the material type, so the later line wins.
static const char* Material_KeyEnvMap(MaterialDefinition* pDef)
{
    pDef->pMat->type = MATERIAL_TYPE_ENVMAP;
    return NULL;
}

static const char* Material_KeyColour(MaterialDefinition* pDef)
{
    Vector& colour = pDef->pMat->colour;
    pDef->pLine->ReadFloat(0, &colour.x);
    pDef->pLine->ReadFloat(1, &colour.y);
    pDef->pLine->ReadFloat(2, &colour.z);
    // The fourth value is optional. Without it w becomes 1, even if an earlier "color" line had
    // set something else.
    if (!pDef->pLine->ReadFloat(3, &colour.w))
        colour.w = 1.0f;
    return NULL;
}

static const char* Material_KeyAmbient(MaterialDefinition* pDef)
{
    float ambient;
    pDef->pLine->ReadFloat(0, &ambient);
    // Only the sign counts: 0.2 and 1.0 both select prelit, while 0 leaves the type as it was.
    if (ambient > 0.0f)
        pDef->pMat->type = MATERIAL_TYPE_PRELIT;
    return NULL;
}

static const char* Material_KeyAlphaRef(MaterialDefinition* pDef)
{
    pDef->pLine->ReadFloat(0, &pDef->pMat->alphaRef);
    return NULL;
}

// "zread", "zwrite" and "mipmap": 0 sets the flag (or clears it, for mipmap), other values the reverse.
static const char* Material_SetFromOnOff(MaterialDefinition* pDef, uint32 flag, bool bSetWhenZero)
{
    int32 value;
    if (!pDef->pLine->ReadInt(0, &value))
        return "Missing on/off";
    // For "zwrite" with 0, (true) == true sets the no-write flag. For "mipmap" with 0, (true) ==
    // false clears the mipmap flag, and with 1, (false) == false sets it.
    Material_SetFlag(pDef->pMat, flag, (value == 0) == bSetWhenZero);
    return NULL;
}

static const char* Material_KeyZRead(MaterialDefinition* pDef)
{
    return Material_SetFromOnOff(pDef, MATERIAL_FLAG_NO_Z_READ, true);
}

static const char* Material_KeyZWrite(MaterialDefinition* pDef)
{
    return Material_SetFromOnOff(pDef, MATERIAL_FLAG_NO_Z_WRITE, true);
}

static const char* Material_KeyMipmap(MaterialDefinition* pDef)
{
    return Material_SetFromOnOff(pDef, MATERIAL_FLAG_MIPMAP, false);
}

// A section carries at most one of the texture-matrix keys.
static bool Material_HasTextureMatrix(const Material* pMat)
{
    return (pMat->flags & (MATERIAL_FLAG_MATRIX | MATERIAL_FLAGS_ANIMATION)) != 0;
}

// The texture-matrix keys: nmbrOfParams values into p0.. (the fourth, when read, is the amplitude).
static const char* Material_SetAnimation(MaterialDefinition* pDef, uint32 flag, int32 nmbrOfParams,
                                         const char* combined, const char* missing)
{
    Material* pMat = pDef->pMat;
    // The first of these keys wins; a later one is refused with its message and leaves the
    // parameters and flags untouched.
    if (Material_HasTextureMatrix(pMat))
        return combined;
    float params[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Only the first value is required; a missing later one does not refuse the line.
    if (nmbrOfParams > 0 && !pDef->pLine->ReadFloat(0, &params[0]))
        return missing;
    for (int32 i = 1; i < nmbrOfParams; i++)
        pDef->pLine->ReadFloat(i, &params[i]);
    for (int32 i = 0; i < nmbrOfParams && i < 3; i++)
        pMat->animParams[i] = params[i];
    // Slot 3 is skipped because AnimateTexture keeps its running time or angle there. The values
    // 0.5 0.5 2 10 of "sinrotate" go to slots 0, 1, 2 and 4.
    if (nmbrOfParams == 4)
        pMat->animParams[4] = params[3];
    pMat->flags |= flag | MATERIAL_FLAG_MATRIX;
    return NULL;
}

static const char* Material_KeyAnimate(MaterialDefinition* pDef)
{
    return Material_SetAnimation(pDef, MATERIAL_FLAG_ANIMATE, 3,
                                 "animate cannot be combined with animate/scrolling/rotating",
                                 "Missing parameters for 'animate'");
}

static const char* Material_KeyScroll(MaterialDefinition* pDef)
{
    return Material_SetAnimation(pDef, MATERIAL_FLAG_SCROLL, 2,
                                 "scroll cannot be combined with animate/scrolling/rotating", "Missing parameters");
}

static const char* Material_KeyRotate(MaterialDefinition* pDef)
{
    return Material_SetAnimation(pDef, MATERIAL_FLAG_ROTATE, 3,
                                 "rotate cannot be combined with animate/scrolling/rotating", "Missing parameters");
}

static const char* Material_KeySinRotate(MaterialDefinition* pDef)
{
    return Material_SetAnimation(pDef, MATERIAL_FLAG_SINROTATE, 4,
                                 "rotate cannot be combined with animate/scrolling/rotating", "Missing parameters");
}

// With no parameters and no animation flag this sets MATERIAL_FLAG_MATRIX alone, so Use does not
// animate the matrix. The missing message can be NULL because it is returned only when values are
// expected.
static const char* Material_KeyMatrix(MaterialDefinition* pDef)
{
    return Material_SetAnimation(pDef, 0, 0, "rotate cannot be combined with animate/scrolling/rotating", NULL);
}

struct MaterialKey
{
    const char* key;
    MaterialKeyFn handle;
};

// Searched from the top for each line, and the first match handles it. A new key needs a row here
// as well as its handler, or its lines end in the "Unknown field name" warning.
static const MaterialKey materialKeys[] = {
    {"blend", Material_KeyBlend},
    {"type", Material_KeyType},
    {"alias", Material_KeyAlias},
    {"invisible", Material_KeyInvisible},
    {"doublesided", Material_KeyDoubleSided},
    {"mipBias", Material_KeyMipBias},
    {"id", Material_KeyId},
    {"nocollide", Material_KeyNoCollide},
    {"address", Material_KeyAddress},
    {"clampUV", Material_KeyClampUV},
    {"effect", Material_KeyEffect},
    {"masked", Material_KeyMasked},
    {"envmap", Material_KeyEnvMap},
    {"color", Material_KeyColour},
    {"overlay", Material_KeyOverlay},
    {"ambient", Material_KeyAmbient},
    {"aref", Material_KeyAlphaRef},
    {"zread", Material_KeyZRead},
    {"zwrite", Material_KeyZWrite},
    {"animate", Material_KeyAnimate},
    {"scroll", Material_KeyScroll},
    {"rotate", Material_KeyRotate},
    {"sinrotate", Material_KeySinRotate},
    {"matrix", Material_KeyMatrix},
    {"mipmap", Material_KeyMipmap},
};

// The reader's warning: the message is dropped (tests read the last one).
static void Material_Warning(const char* pMessage)
{
    // Longer messages are cut to MATERIAL_WARNING_SIZE - 1 characters, and each warning replaces
    // the one before.
    std::snprintf(lastWarning, sizeof(lastWarning), "%s", pMessage);
}

// Sets every default first and then applies the section's lines in file order, so a material
// without a section is still complete and a later line generally overrides an earlier one. Returns
// the name of the texture to load, which is the alias if there is one. The slot's reference count
// is left as TakeSlot set it.
const char* Material::InitFromMatDefs(const char* pName)
{
    Material_CopyName(name, pName);
    lastWarning[0] = 0;
    id = gVNDefaults.defaultMaterialId;
    type = gVNDefaults.defaultMaterialType;
    blend = gVNDefaults.defaultMaterialBlend;
    flags = (uint32)gVNDefaults.defaultMaterialFlags | MATERIAL_FLAG_MIPMAP;
    effect = MATERIAL_EFFECT_NONE;
    effectSubtype = 0;
    colour = {1.0f, 1.0f, 1.0f, 1.0f};
    pOverlay = NULL;
    pTexture = NULL;
    pCurrentTexture = NULL;
    alphaRef = 0.0f;
    textureMatrix.SetIdentity();
    for (float& param : animParams)
        param = 0.0f;
    // Starting from the present tick keeps the time before the material existed out of its first
    // animation step.
    animTick = gMaterialTick;

    MaterialDefinition def;
    def.pMat = this;
    def.alias[0] = 0;
    def.overlay[0] = 0;
    for (TyndoIniLine* pLine = materialDefinitions.FindSection(name); pLine; pLine = pLine->GetNext())
    {
        if (!pLine->GetKey())
            continue;
        def.pLine = pLine;
        const char* pMessage = "Unknown field name";
        for (const MaterialKey& key : materialKeys)
        {
            if (FileSys_CompareNames(pLine->GetKey(), key.key) == 0)
            {
                pMessage = key.handle(&def);
                break;
            }
        }
        if (pMessage)
            Material_Warning(pMessage);
    }

    // Done after the loop so that it does not matter whether "blend" or "type" came first. A decal
    // with additive blending becomes alphaFog here.
    if ((blend == MATERIAL_BLEND_ADDITIVE || blend == MATERIAL_BLEND_SUBTRACTIVE) &&
        (type == MATERIAL_TYPE_DECAL || type == MATERIAL_TYPE_PRELIT))
        type = MATERIAL_TYPE_ALPHAFOG;
    // This re-enters InitFromMatDefs for the overlay, which clears the last warning and works with
    // its own definition record. The reference gained here is given back in Destroy.
    if (def.overlay[0])
        pOverlay = Material::Create(def.overlay);
    // The alias lives in a local record, so its text is passed out through Str_Printf and not as a
    // pointer to it.
    return Str_Printf("%s", def.alias[0] ? def.alias : name);
}

// ---- creation and release ----

Material* Material::TakeSlot()
{
    Material* pMat = materialPool.Add();
    if (pMat == NULL)
    {
        Assert_Fail("pMat != NULL", "Material::Create - out of material slots", __FILE__, __LINE__);
        return NULL;
    }
    // Wipes whatever an earlier material left in the slot. The single reference set next belongs
    // to the caller of Create.
    std::memset(pMat, 0, sizeof(Material));
    pMat->referenceCount = 1;
    return pMat;
}

// Puts the material's choices into shared settings for the texture creation that follows. Both
// forms of Create return them to 0 and 1 afterwards, so that one material's flags do not carry
// over to the next texture.
void Material::SetTextureOptions(uint32 materialFlags)
{
    bTextureMaskColourZero = (materialFlags & MATERIAL_FLAG_MASKED) ? 1 : 0;
    bTextureMakeMips = (materialFlags & MATERIAL_FLAG_MIPMAP) ? 1 : 0;
}

// A texture for a material whose file is missing: the debug font's, or the shared white one.
static Texture* Material_BorrowTexture()
{
    Material* pFontMaterial = gpDebugFont ? gpDebugFont->pFontMaterial : NULL;
    Texture* pTex = NULL;
    // A replacement texture set on the font material is preferred to its own.
    if (pFontMaterial)
        pTex = pFontMaterial->pCurrentTexture ? pFontMaterial->pCurrentTexture : pFontMaterial->pTexture;
    if (!pTex)
        pTex = Texture::Find(MATERIAL_WHITE_TEXTURE);
    if (pTex)
    {
        // The borrowing material destroys its texture like any other, so it needs a reference of
        // its own.
        pTex->referenceCount++;
        return pTex;
    }
    Image white;
    white.Init(1, 1, NULL);
    // One pixel of four bytes, all at full value.
    std::memset(white.pImageData, 0xFF, 4);
    pTex = Texture::Create(MATERIAL_WHITE_TEXTURE, &white);
    white.Deinit();
    return pTex;
}

Material* Material::Create(const char* pName)
{
    if (pName == NULL)
    {
        Assert_Fail("pName != NULL", "Material::Create: Name must be a valid string", __FILE__, __LINE__);
        return NULL;
    }
    Material* pMat = Find(pName);
    // An existing material is shared as it stands; its definition is not read again.
    if (pMat)
    {
        pMat->referenceCount++;
        return pMat;
    }
    pMat = TakeSlot();
    if (!pMat)
        return NULL;
    char textureName[MATERIAL_NAME_SIZE];
    // Copied at once, because Str_Printf is called again below while the name is still needed.
    Material_CopyName(textureName, pMat->InitFromMatDefs(pName));
    // Has to come after InitFromMatDefs: the flags are not known earlier, and creating an overlay
    // in there resets these same settings.
    SetTextureOptions(pMat->flags);
    // The texture name decides, not the material name: "wall2" with the alias "wall" looks for
    // wall.tga and wall.wtx.
    if (FileSys_Exists(Str_Printf("%s.tga", textureName), NULL) ||
        FileSys_Exists(Str_Printf("%s.wtx", textureName), NULL))
        pMat->pTexture = Texture::Create(textureName);
    else
        pMat->pTexture = Material_BorrowTexture();
    bTextureMaskColourZero = 0;
    bTextureMakeMips = 1;
    return pMat;
}

Material* Material::Create(const char* pName, Image* pImage)
{
    if (pName == NULL)
    {
        Assert_Fail("pName != NULL", "Material::Create: Name must be a valid string", __FILE__, __LINE__);
        return NULL;
    }
    // An image cannot be given to a material that already exists, so here a known name is an error
    // and gains no reference.
    if (Find(pName) != NULL)
    {
        Assert_Fail("Find(pName) == NULL", Str_Printf("Material %s already exists", pName), __FILE__, __LINE__);
        return NULL;
    }
    Material* pMat = TakeSlot();
    if (!pMat)
        return NULL;
    char textureName[MATERIAL_NAME_SIZE];
    Material_CopyName(textureName, pMat->InitFromMatDefs(pName));
    SetTextureOptions(pMat->flags);
    pMat->pTexture = Texture::Create(textureName, pImage);
    bTextureMaskColourZero = 0;
    bTextureMakeMips = 1;
    return pMat;
}

void Material::Destroy()
{
    // A caller may hold a NULL material (a call through it is undefined, but reaches here on the usual compilers);
    // the address is read through a volatile so that the check is not optimised away.
    volatile uintptr_t self = (uintptr_t)this;
    if (self == 0)
    {
        Assert_Fail("this != NULL", "Tried to destroy a NULL material", __FILE__, __LINE__);
        return;
    }
    if (referenceCount <= 0)
    {
        Assert_Fail("referenceCount > 0", Str_Printf("Material '%s' reference count <= 0", name), __FILE__, __LINE__);
        return;
    }
    // Other holders remain, so the material and its textures stay as they are.
    if (--referenceCount > 0)
        return;
    // Gives back the references this material holds: the overlay and own texture from creation,
    // the replacement from SetTexture. The overlay may in turn be freed by this call.
    if (pOverlay)
        pOverlay->Destroy();
    if (pTexture)
        pTexture->Destroy();
    if (pCurrentTexture)
        pCurrentTexture->Destroy();
    pOverlay = NULL;
    pTexture = NULL;
    pCurrentTexture = NULL;
    // A later material in this slot must not pass for the current one.
    for (int32 i = 0; i < MATERIAL_NMBR_OF_STAGES; i++)
        if (pCurrentMaterial[i] == this)
            pCurrentMaterial[i] = NULL;
    // Comes last, since the steps above still use the slot's fields.
    materialPool.Remove(this);
}

void Material::SetTexture(Texture* pNewTexture)
{
    // The material's own texture clears the replacement.
    Texture* pReplacement = pNewTexture == pTexture ? NULL : pNewTexture;
    // The new reference first: setting the same replacement again must not free it on the way.
    if (pReplacement)
        pReplacement->referenceCount++;
    if (pCurrentTexture)
        pCurrentTexture->Destroy();
    pCurrentTexture = pReplacement;
    // Makes the next Use go past its early return even if this material is already current, so
    // that the new texture reaches the device. Passing NULL also ends a replacement.
    flags |= MATERIAL_FLAG_TEXTURE_CHANGED;
}

// ---- drawing state ----

void Material::Use(int32 stage)
{
    if (stage < 0 || stage >= MATERIAL_NMBR_OF_STAGES)
    {
        Assert_Fail("(stage >= 0) && (stage < MATERIAL_NMBR_OF_STAGES)",
                    Str_Printf("Material::Use: no stage %d for material %s", (int)stage, name), __FILE__, __LINE__);
        return;
    }
    Material* pCurrent = pCurrentMaterial[stage];
    if (pCurrent == this && !(flags & MATERIAL_FLAG_TEXTURE_CHANGED))
        return;
    // The tick test limits the animation to one step per tick, however many stages or draws use
    // the material. Ticks on which it was not used are made up through the elapsed time.
    if ((flags & MATERIAL_FLAGS_ANIMATION) && animTick != gMaterialTick)
        AnimateTexture();
    // The exclusive or leaves the bit set only when the two materials differ in it, so the cull
    // mode is sent on a change or when nothing is current.
    if (!pCurrent || ((pCurrent->flags ^ flags) & MATERIAL_FLAG_DOUBLE_SIDED))
    {
        const bool bNoCulling = (flags & MATERIAL_FLAG_DOUBLE_SIDED) || cullingDisabled;
        pd3dDevice->SetRenderState(D3DRS_CULLMODE, bNoCulling ? D3DCULL_NONE : D3DCULL_CW);
        pd3dDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    }
    pd3dDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    pd3dDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    // Truncated to a whole number: 0.5 gives 127, and with the greater-than test alpha 128 passes
    // while 127 is dropped. A reference of 0 still drops fully transparent pixels.
    pd3dDevice->SetRenderState(D3DRS_ALPHAREF, (DWORD)(int32)(alphaRef * 255.0f));
    flags &= ~MATERIAL_FLAG_TEXTURE_CHANGED;
    pCurrentMaterial[stage] = this;

    Texture* pTex = pCurrentTexture ? pCurrentTexture : pTexture;
    if (pTex == NULL)
    {
        Assert_Fail("pTex != NULL", Str_Printf("Material %s has no texture!", name), __FILE__, __LINE__);
        return;
    }
    pTex->Set();

    // Indexed by the material's blend value, so the rows must keep the order of those constants.
    // The subtractive row darkens: a source of 0.25 over 0.8 leaves 0.8 x (1 - 0.25) = 0.6.
    static const DWORD blendFactors[][2] = {
        {D3DBLEND_ONE, D3DBLEND_ZERO},             // opaque
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, // blend
        {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA}, // alpha
        {D3DBLEND_ONE, D3DBLEND_ONE},              // additive
        {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR},     // subtractive
    };
    // A blend value outside the table falls back to row 1, ordinary alpha blending.
    const int32 mode = blend >= MATERIAL_BLEND_OPAQUE && blend <= MATERIAL_BLEND_SUBTRACTIVE ? blend : 1;
    pd3dDevice->SetRenderState(D3DRS_SRCBLEND, blendFactors[mode][0]);
    pd3dDevice->SetRenderState(D3DRS_DESTBLEND, blendFactors[mode][1]);

    pd3dDevice->SetRenderState(D3DRS_ZWRITEENABLE, (flags & MATERIAL_FLAG_NO_Z_WRITE) ? FALSE : TRUE);
    // Passing every pixel, instead of turning the depth buffer off, lets a material skip the test
    // and still write depth.
    pd3dDevice->SetRenderState(D3DRS_ZFUNC, (flags & MATERIAL_FLAG_NO_Z_READ) ? D3DCMP_ALWAYS : D3DCMP_LESSEQUAL);
    pd3dDevice->SetTextureStageState(0, D3DTSS_ADDRESSU,
                                     (flags & MATERIAL_FLAG_CLAMP_U) ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
    pd3dDevice->SetTextureStageState(0, D3DTSS_ADDRESSV,
                                     (flags & MATERIAL_FLAG_CLAMP_V) ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
    const DWORD filter = (flags & MATERIAL_FLAG_POINT_FILTER) ? D3DTEXF_POINT : D3DTEXF_LINEAR;
    pd3dDevice->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    pd3dDevice->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    pd3dDevice->SetTextureStageState(0, D3DTSS_MIPFILTER, filter);
    // Must follow the material's own depth-write state, since the view overrides it. A current
    // view has to exist, as the result is used directly.
    if (View_GetCurrent()->bDisableZWrite)
        pd3dDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
}

// The texture matrix turned by an angle about the centre (p0, p1): T(-p0, -p1) x R(angle) x T(p0, p1).
static void Material_TurnAboutCentre(Matrix* pMatrix, float centreU, float centreV, float angle)
{
    // Built from identity on each call, so the angle is the total turn and rounding does not pile
    // up in the matrix. The centre itself stays fixed: (0.5, 0.5) moves to the origin, is
    // unchanged by the turn and moves back.
    Matrix toCentre, turn, back, partial;
    toCentre.SetIdentity();
    toCentre.m[3][0] = -centreU;
    toCentre.m[3][1] = -centreV;
    turn.SetIdentity();
    turn.SetRotationRoll(angle);
    back.SetIdentity();
    back.m[3][0] = centreU;
    back.m[3][1] = centreV;
    partial.Multiply4x4(&toCentre, &turn);
    pMatrix->Multiply4x4(&partial, &back);
}

void Material::AnimateTexture()
{
    // Time since the last animation, not just one frame: 3 ticks at a frame time of 0.02 give
    // 0.06.
    const float dt = (float)(gMaterialTick - animTick) * DisplaySettings.frameTime;
    animTick = gMaterialTick;
    float& u = textureMatrix.m[3][0];
    float& v = textureMatrix.m[3][1];
    float& running = animParams[3];
    if (flags & MATERIAL_FLAG_SCROLL)
    {
        // Keeps the offset within one texture repeat: 0.9 + 0.3 becomes 0.2. fmod keeps the sign,
        // so a negative speed runs from 0 down towards -1, and -1.2 becomes -0.2.
        u = std::fmod(u + dt * animParams[0], 1.0f);
        v = std::fmod(v + dt * animParams[1], 1.0f);
    }
    else if (flags & MATERIAL_FLAG_ANIMATE)
    {
        running += dt;
        // One step at most per call, with the remaining time kept: at an interval of 0.1, a
        // running time of 0.25 makes one step and leaves 0.15 for the next call.
        if (running > animParams[2])
        {
            running -= animParams[2];
            u += animParams[0];
            v += animParams[1];
            // Set to 0 and not reduced by 1, so rounding errors end with each cycle. Steps of 0.25
            // give 0.25, 0.5, 0.75 and then 0 again.
            if (u >= MATERIAL_ANIMATE_WRAP)
                u = 0.0f;
            if (v >= MATERIAL_ANIMATE_WRAP)
                v = 0.0f;
        }
    }
    else if (flags & MATERIAL_FLAG_ROTATE)
    {
        // Here the running value is the angle itself and parameter 2 its speed; wrapping keeps it
        // from growing without limit.
        running = AngleWrap(running + dt * animParams[2]);
        Material_TurnAboutCentre(&textureMatrix, animParams[0], animParams[1], running);
    }
    else if (flags & MATERIAL_FLAG_SINROTATE)
    {
        running = AngleWrap(running + dt * animParams[2]);
        // The running value is now the phase of a swing, and parameter 4 its reach in degrees. A
        // reach of 10 turns the texture between about -0.175 and 0.175 radians.
        const float turn = FastSin(running) * animParams[4] * MATERIAL_DEGREES_TO_RADIANS;
        Material_TurnAboutCentre(&textureMatrix, animParams[0], animParams[1], turn);
    }
}
