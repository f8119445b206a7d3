// Bitmaps in system memory: 8-bit with a 256-entry palette or 32-bit, read from uncompressed TGA data (".wtx"
// tried before ".tga"), made blank at a size, and copied into one another. Nothing here touches the device.
#pragma once

#include "Types.h"

#define IMAGE_PALETTE_ENTRIES 256

// A 32-bit pixel or palette entry is the bytes red, green, blue, alpha (a little-endian 0xAABBGGRR). Rows run
// from the top down. Images loaded from files keep their 8-bit indices reversed (file index i is stored as
// 255 - i) and their palette reversed the same way, so each pixel keeps its colour.
class Image
{
  public:
    uint32* pPalette;  // 256 entries (owned) of an 8-bit image; NULL for a 32-bit image
    uint8* pImageData; // the pixels (owned): one byte a pixel when paletted, else four
    int32 height;
    int32 width;
    uint8 initialised;
    uint8* pPixel; // cursor set to the pixels when they are allocated, moved while an image is filled or copied

    Image();
    // Loads "<name>.wtx" when the file system has it, else "<name>.tga".
    void Init(const char* name);
    // A blank image, every pixel byte 0: 8-bit with a copy of the palette when one is given, else 32-bit.
    void Init(int32 imageWidth, int32 imageHeight, const uint32* pPaletteEntries);
    void Deinit();
    // Copies a copyWidth x copyHeight block from the source at (left, top) to (newLeft, newTop) here; both images
    // must be 8-bit or both 32-bit. The palette is not copied.
    void Copy(const Image* source, int32 left, int32 top, int32 copyWidth, int32 copyHeight, int32 newLeft,
              int32 newTop);
    int32 GetHeight() const { return height; }
    // Loads the whole file and parses it as uncompressed TGA data.
    void LoadTGA(const char* fileName);

  private:
    void ParseTGA(const uint8* pData, int32 size);
};
