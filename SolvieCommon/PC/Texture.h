// Device textures made from images, loaded by name or handed over by the caller, shared by name with a reference
// count in a pool of 512. Materials own most of them.
#pragma once

#include "Types.h"

#include <d3d8.h>

#define TEXTURE_MAX_TEXTURES 512
#define TEXTURE_NAME_SIZE 32

// Creation options that Material::Create sets around the texture it makes and then puts back.
// The next texture loaded from a file gets stored palette entry 0 made fully transparent.
extern uint8 bTextureMaskColourZero; // default 0
// Textures get a full mip chain filtered from level 0.
extern uint8 bTextureMakeMips; // default 1

class Image;

class Texture
{
  public:
    char name[TEXTURE_NAME_SIZE]; // at most 31 characters
    int32 width;                  // of the source image
    int32 height;
    int32 referenceCount;
    IDirect3DTexture8* pD3DTexture; // owned

    // The texture whose name equals the first 31 characters of the name, without regard to case, or NULL.
    static Texture* Find(const char* name);
    // Shared, or loaded from the name's image file. A file image 16 or more wide or high must be a multiple of 16
    // on that side.
    static Texture* Create(const char* name);
    // Shared, or made from the caller's image (which stays the caller's); no size rule.
    static Texture* Create(const char* name, Image* pImage);
    // Drops a reference; the last one frees the device texture and the slot.
    void Destroy();
    // The texture of stage 0.
    void Set();
    // Fills a fresh record: the device texture in the first format the device takes (A8R8G8B8, A4R4G4B4,
    // A1R5G5B5), level 0 from the image and, with mips, the levels below filtered from it.
    void InitFromImage(const char* textureName, Image* pImage);

  private:
    static Texture* TakeSlot(const char* textureName);
};

void Texture_Init();
void Texture_Deinit();
