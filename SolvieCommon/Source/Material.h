// Materials: named, reference-counted render state (texture, blend mode, depth test and writes, culling,
// addressing, alpha test, colour, an animated texture transform, a grass effect), each defined by a section of
// "global.mad". The module remembers the current material so that using it again costs nothing, and keeps the
// material clock that drives texture animation.
#pragma once

#include "Matrix.h"
#include "Types.h"
#include "Vector.h"

#define MATERIAL_NAME_SIZE 32
#define MATERIAL_DEFINITION_FILE "global.mad"
// Current-material records: one a stage, every device state going to texture stage 0.
#define MATERIAL_NMBR_OF_STAGES 2
#define MATERIAL_NMBR_OF_ANIM_PARAMS 5

// Flag bits.
#define MATERIAL_FLAG_POINT_FILTER 0x1
#define MATERIAL_FLAG_CLAMP_U 0x2
#define MATERIAL_FLAG_CLAMP_V 0x4
#define MATERIAL_FLAG_NO_Z_READ 0x8
#define MATERIAL_FLAG_NO_Z_WRITE 0x10
#define MATERIAL_FLAG_INVISIBLE 0x20
#define MATERIAL_FLAG_NO_COLLIDE 0x40
#define MATERIAL_FLAG_DOUBLE_SIDED 0x80
#define MATERIAL_FLAG_MASKED 0x100
#define MATERIAL_FLAG_DOUBLE_SIDED_SET 0x800
#define MATERIAL_FLAG_TEXTURE_CHANGED 0x1000
#define MATERIAL_FLAG_MATRIX 0x2000
#define MATERIAL_FLAG_MIPMAP 0x4000
#define MATERIAL_FLAG_SCROLL 0x10000
#define MATERIAL_FLAG_ANIMATE 0x20000
#define MATERIAL_FLAG_ROTATE 0x40000
#define MATERIAL_FLAG_SINROTATE 0x80000
#define MATERIAL_FLAGS_ANIMATION                                                                                       \
    (MATERIAL_FLAG_SCROLL | MATERIAL_FLAG_ANIMATE | MATERIAL_FLAG_ROTATE | MATERIAL_FLAG_SINROTATE)

// How models shade a material.
#define MATERIAL_TYPE_DECAL 0
#define MATERIAL_TYPE_EDGEFADEOUT 1
#define MATERIAL_TYPE_ENVMAP 2
#define MATERIAL_TYPE_PRELIT 3
#define MATERIAL_TYPE_CAUSTIC 4
#define MATERIAL_TYPE_ALPHAFOG 5

// Blend modes.
#define MATERIAL_BLEND_OPAQUE 0
#define MATERIAL_BLEND_BLEND 1
#define MATERIAL_BLEND_ALPHA 2
#define MATERIAL_BLEND_ADDITIVE 3
#define MATERIAL_BLEND_SUBTRACTIVE 4

#define MATERIAL_EFFECT_NONE 0
#define MATERIAL_EFFECT_GRASS 1

class Image;
class Texture;

class Material
{
  public:
    char name[MATERIAL_NAME_SIZE]; // at most 31 characters; lookups ignore case
    int32 id;
    int32 type;
    int32 blend;
    uint32 flags;
    int32 effect;
    int32 effectSubtype; // the grass type when effect is grass
    Vector colour;       // r, g, b, a multiplier
    int32 referenceCount;
    Material* pOverlay;                             // one reference
    Texture* pTexture;                              // the material's own texture (one reference)
    Texture* pCurrentTexture;                       // the replacement set by SetTexture (one reference), or NULL
    float alphaRef;                                 // alpha-test reference, 0..1
    Matrix textureMatrix;                           // row 3 carries the texture offsets u ([3][0]) and v ([3][1])
    float animParams[MATERIAL_NMBR_OF_ANIM_PARAMS]; // p0, p1, p2, the running time or angle, the amplitude
    int32 animTick;                                 // the clock at the last animation update

    // The material whose name equals the first 31 characters of the name, without regard to case, or NULL.
    static Material* Find(const char* pName);
    // Shared (one more reference), or new with its texture from the file of its texture name. Without that file
    // it borrows the debug font's texture, or before there is one the shared 1 x 1 white texture.
    static Material* Create(const char* pName);
    // New, with its texture made from an image in memory (fonts); the name must not be in use.
    static Material* Create(const char* pName, Image* pImage);
    void Destroy();
    // Draws with another texture from now on; the material's own texture clears the replacement.
    void SetTexture(Texture* pNewTexture);
    // Makes the material current on the stage's record and sets the device state.
    void Use(int32 stage);
    void AnimateTexture();
    // Reads the material's section of "global.mad" into a fresh record; returns the texture name (a temporary
    // string: the alias when one was given, else the material's name).
    const char* InitFromMatDefs(const char* pName);

  private:
    static Material* TakeSlot();
    static void SetTextureOptions(uint32 materialFlags);
};

// Update steps counted by Material_Update.
extern int32 gMaterialTick;

void Material_InitModule();
void Material_DeinitModule();
// Any mode but 1 also puts the untextured default state on the device; every mode forgets the stage-0 material.
void Material_ResetCurrent(int32 mode);
void Material_Update();
// The material current on a stage, or NULL.
Material* Material_GetCurrent(int32 stage);
// The message of the last line skipped in the definition read last, or "" (the reader discards such messages;
// tests read them here).
const char* Material_GetLastWarning();
// The name of the shared 1 x 1 white texture.
#define MATERIAL_WHITE_TEXTURE "_Material_White"
