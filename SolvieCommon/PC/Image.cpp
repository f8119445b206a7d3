/*
 * Builds bitmaps in system memory, either from TGA data read through the file system or as a
 * zeroed block, and copies rectangles between them. A load runs from Init through LoadTGA, which
 * fetches the whole file into a heap block, to ParseTGA, which turns it into pixels and a palette
 * owned by the image. A second Init is refused until Deinit has run. Failures are reported through
 * Assert_Fail and then return, so a caller can be left with an image that holds no pixels. The
 * parser's messages take the file name from one static pointer, so parses must not run side by
 * side.
 */
#include "Image.h"

#include "Assert.h"
#include "FileSys.h"
#include "Heap.h"
#include "Str.h"

#include <cstring>

#define TGA_HEADER_SIZE 18
#define TGA_TYPE_COLOUR_MAPPED 1
#define TGA_TYPE_TRUE_COLOUR 2
#define TGA_DESCRIPTOR_TOP_FIRST 0x20

// The 18-byte TGA header, read byte by byte (little-endian).
struct TgaHeader
{
    uint8 idLength;
    uint8 colorMapType;
    uint8 imageType;
    int16 firstEntry;
    int16 color_map_length;
    uint8 colorMapEntrySize;
    int16 xOrigin;
    int16 yOrigin;
    int16 width;
    int16 height;
    uint8 pixelDepth;
    uint8 descriptor;
};

// The file being parsed, for the parser's messages.
static const char* pTgaFileName = "";

// The second byte is the high one: 0x40, 0x01 gives 0x0140 = 320. A high byte of 0x80 or more
// makes the result negative, which is how ParseTGA's size check comes to refuse sides above 32767.
static int16 Image_ReadInt16(const uint8* p)
{
    return (int16)(uint16)(p[0] | (p[1] << 8));
}

// Picks each field from its fixed offset instead of casting the bytes to TgaHeader, because the
// struct is padded in memory and the file is not. The caller must already have checked that 18
// bytes are there.
static void Image_ReadHeader(const uint8* p, TgaHeader* pHeader)
{
    pHeader->idLength = p[0];
    pHeader->colorMapType = p[1];
    pHeader->imageType = p[2];
    pHeader->firstEntry = Image_ReadInt16(p + 3);
    pHeader->color_map_length = Image_ReadInt16(p + 5);
    pHeader->colorMapEntrySize = p[7];
    pHeader->xOrigin = Image_ReadInt16(p + 8);
    pHeader->yOrigin = Image_ReadInt16(p + 10);
    pHeader->width = Image_ReadInt16(p + 12);
    pHeader->height = Image_ReadInt16(p + 14);
    pHeader->pixelDepth = p[16];
    pHeader->descriptor = p[17];
}

// The file's bytes are outside input: every block is checked against the file before it is read.
static bool Image_FitsInFile(int64 offset, int64 length, int32 fileSize, const char* what)
{
    // The sum is taken in 64 bits: a 32767 x 32767 image at 4 bytes a pixel asks for 4294705156
    // bytes, more than an int32 holds. A block that ends exactly at the file's end passes, such as
    // offset 18 and length 82 in a file of 100 bytes.
    if (offset + length <= (int64)fileSize)
        return true;
    Assert_Fail("offset + length <= fileSize",
                Str_Printf("LoadTGA '%s': the file ends inside %s (%lld bytes at %lld, file %d bytes)", pTgaFileName,
                           what, (long long)length, (long long)offset, fileSize),
                __FILE__, __LINE__);
    return false;
}

// Allocates nothing. With width and height at 0, a Copy into an image that was never set up fails
// its position checks before it reaches the NULL pixels.
Image::Image() : pPalette(NULL), pImageData(NULL), height(0), width(0), initialised(0), pPixel(NULL) {}

void Image::Init(const char* name)
{
    if (initialised)
    {
        Assert_Fail("!initialised", "Image::Init: Module already in use", __FILE__, __LINE__);
        return;
    }
    // Set before the load, so an image whose file was missing or refused still counts as in use
    // and needs Deinit before another Init.
    initialised = 1;
    pPalette = NULL;
    pImageData = NULL;
    const char* pWtx = Str_Printf("%s.wtx", name);
    if (FileSys_Exists(pWtx, NULL))
    {
        LoadTGA(pWtx);
        return;
    }
    // Tried when the .wtx name does not exist; a .wtx that exists but fails to parse does not fall
    // back to this one.
    const char* pTga = Str_Printf("%s%s", name, ".tga");
    if (FileSys_Exists(pTga, NULL))
    {
        LoadTGA(pTga);
        return;
    }
    Assert_Fail("false", Str_Printf("Image::Init: file not found, or unsupported image type in file %s", name),
                __FILE__, __LINE__);
}

void Image::Init(int32 imageWidth, int32 imageHeight, const uint32* pPaletteEntries)
{
    if (initialised)
    {
        Assert_Fail("!initialised", "Image::Init: Module already in use", __FILE__, __LINE__);
        return;
    }
    if (imageWidth <= 0)
    {
        Assert_Fail("imageWidth > 0", "Image::Init: imageWidth is not valid", __FILE__, __LINE__);
        return;
    }
    if (imageHeight <= 0)
    {
        Assert_Fail("imageHeight > 0", "Image::Init: imageHeight is not valid", __FILE__, __LINE__);
        return;
    }
    initialised = 1;
    width = imageWidth;
    height = imageHeight;
    // One byte a pixel with a palette, four without: 64 x 32 takes 2048 or 8192 bytes.
    size_t bytes = (size_t)imageWidth * (size_t)imageHeight;
    if (pPaletteEntries)
    {
        // The image takes its own copy because Deinit frees pPalette. The caller keeps its table,
        // which must hold all 256 entries.
        pPalette = (uint32*)Heap_MemAlloc(IMAGE_PALETTE_ENTRIES * sizeof(uint32));
        std::memcpy(pPalette, pPaletteEntries, IMAGE_PALETTE_ENTRIES * sizeof(uint32));
    }
    else
    {
        pPalette = NULL;
        bytes *= 4;
    }
    pImageData = (uint8*)Heap_MemAlloc(bytes);
    pPixel = pImageData;
    std::memset(pImageData, 0, bytes);
}

void Image::Deinit()
{
    if (!initialised)
    {
        Assert_Fail("initialised", "Image::Deinit: Attempted deinit when module was not initialised", __FILE__,
                    __LINE__);
        return;
    }
    // Either pointer may be NULL here, after a failed load or for a 32-bit image. Clearing them
    // along with initialised lets the same object go through Init again; width and height keep
    // their last values.
    initialised = 0;
    if (pPalette)
        Heap_MemFree(pPalette);
    if (pImageData)
        Heap_MemFree(pImageData);
    pPalette = NULL;
    pImageData = NULL;
    pPixel = NULL;
}

void Image::Copy(const Image* source, int32 left, int32 top, int32 copyWidth, int32 copyHeight, int32 newLeft,
                 int32 newTop)
{
    struct Check
    {
        bool bHolds;
        const char* condition;
        const char* message;
    };
    // Every condition is worked out before the loop looks at the first, so the entries that read
    // source test it for NULL themselves. The loop reports the first that fails, before anything
    // is copied. The limits include the last position that fits: with a 64-wide source and a
    // copyWidth of 16, left may be 0 to 48.
    const Check checks[] = {
        {source != NULL, "source != NULL", "Image::Copy: source image is null"},
        {copyWidth > 0, "copyWidth > 0", "Image::Copy: copyWidth is too small"},
        {copyHeight > 0, "copyHeight > 0", "Image::Copy: copyHeight is too small"},
        {source && top >= 0 && top <= source->height - copyHeight, "(top >= 0) && (top <= (source->height-copyHeight))",
         "Image::Copy: top is not valid"},
        {source && left >= 0 && left <= source->width - copyWidth, "(left >= 0) && (left <= (source->width-copyWidth))",
         "Image::Copy: left is not valid"},
        {newTop >= 0 && newTop <= height - copyHeight, "(newTop >= 0) && (newTop <= height-copyHeight)",
         "Image::Copy: newTop is not valid"},
        {newLeft >= 0 && newLeft <= width - copyWidth, "(newLeft >= 0) && (newLeft <= width-copyWidth)",
         "Image::Copy: newLeft is not valid"},
        {!source || source->pPalette != NULL || pPalette == NULL, "pPalette == NULL",
         "Image::Copy: Tried to copy non-paletted image to paletted image"},
        {!source || source->pPalette == NULL || pPalette != NULL, "pPalette != NULL",
         "Image::Copy: Tried to copy paletted image to non-paletted image"},
    };
    for (const Check& check : checks)
    {
        if (!check.bHolds)
        {
            Assert_Fail(check.condition, check.message, __FILE__, __LINE__);
            return;
        }
    }
    // The palette checks have made sure that both images are of the same kind, so this image's
    // pixel size serves for the source too.
    const size_t pixelBytes = pPalette ? 1 : 4;
    const size_t rowBytes = (size_t)copyWidth * pixelBytes;
    // Byte position of the block's first pixel: top 3, left 2 in a 10-wide image is pixel 32, or
    // byte 128 at four bytes a pixel. Each pointer then steps by the full width of its own image,
    // as the two widths may differ.
    const uint8* pSource = source->pImageData + ((size_t)top * (size_t)source->width + (size_t)left) * pixelBytes;
    pPixel = pImageData + ((size_t)newTop * (size_t)width + (size_t)newLeft) * pixelBytes;
    for (int32 row = 0; row < copyHeight; row++)
    {
        std::memcpy(pPixel, pSource, rowBytes);
        pSource += (size_t)source->width * pixelBytes;
        pPixel += (size_t)width * pixelBytes;
    }
}

void Image::LoadTGA(const char* fileName)
{
    int32 size = 0;
    // With no buffer passed in, the returned block is this method's to free. That happens below
    // whether or not the parse succeeds, since ParseTGA copies what it keeps.
    uint8* pFileData = (uint8*)FileSys_Load(fileName, &size, NULL, -1);
    if (!pFileData)
    {
        Assert_Fail("pFileData", Str_Printf("Image::LoadTGA: Cannot open image %s", fileName), __FILE__, __LINE__);
        return;
    }
    pTgaFileName = fileName;
    ParseTGA(pFileData, size);
    pTgaFileName = "";
    Heap_MemFree(pFileData);
}

// Walks the file in stored order (header, ID field, colour map, pixels), moving offset past each
// part. A refusal returns early, and whatever was allocated by then stays in the image for Deinit
// to free.
void Image::ParseTGA(const uint8* pData, int32 size)
{
    if (!Image_FitsInFile(0, TGA_HEADER_SIZE, size, "the 18-byte header"))
        return;
    TgaHeader tgah;
    Image_ReadHeader(pData, &tgah);
    if (tgah.imageType != TGA_TYPE_COLOUR_MAPPED && tgah.imageType != TGA_TYPE_TRUE_COLOUR)
    {
        Assert_Fail("false",
                    Str_Printf("LoadTGA '%s': Invalid TGA format, must be uncompressed, 24/32 bit or 8 bit paletted.",
                               pTgaFileName),
                    __FILE__, __LINE__);
        return;
    }
    int64 offset = TGA_HEADER_SIZE;
    if (!Image_FitsInFile(offset, tgah.idLength, size, "the ID field"))
        return;
    offset += tgah.idLength;
    if (tgah.width <= 0 || tgah.height <= 0)
    {
        Assert_Fail("(tgah.width > 0) && (tgah.height > 0)",
                    Str_Printf("LoadTGA '%s': the image is %d x %d pixels", pTgaFileName, tgah.width, tgah.height),
                    __FILE__, __LINE__);
        return;
    }
    height = tgah.height;
    width = tgah.width;
    const bool bTopFirst = (tgah.descriptor & TGA_DESCRIPTOR_TOP_FIRST) != 0;
    const size_t nmbrOfPixels = (size_t)width * (size_t)height;

    if (tgah.pixelDepth == 32 || tgah.pixelDepth == 24)
    {
        const int32 fileBytes = tgah.pixelDepth / 8;
        if (!Image_FitsInFile(offset, (int64)nmbrOfPixels * fileBytes, size, "the pixels"))
            return;
        pImageData = (uint8*)Heap_MemAlloc(nmbrOfPixels * 4);
        for (int32 row = 0; row < height; row++)
        {
            // Rows are stored bottom first unless the descriptor says otherwise; memory is top first.
            const int32 fileRow = bTopFirst ? row : height - 1 - row;
            const uint8* pIn = pData + offset + (size_t)fileRow * (size_t)width * fileBytes;
            uint8* pOut = pImageData + (size_t)row * (size_t)width * 4;
            for (int32 x = 0; x < width; x++, pIn += fileBytes, pOut += 4)
            {
                // The file stores blue, green, red and memory wants red first, so bytes 0 and 2
                // change places. A 24-bit pixel has no fourth byte and becomes opaque with alpha
                // 255.
                pOut[0] = pIn[2];
                pOut[1] = pIn[1];
                pOut[2] = pIn[0];
                pOut[3] = fileBytes == 4 ? pIn[3] : 255;
            }
        }
    }
    else if (tgah.pixelDepth == 8)
    {
        if (tgah.color_map_length > IMAGE_PALETTE_ENTRIES)
        {
            Assert_Fail("tgah.color_map_length <= 256",
                        Str_Printf("LoadTGA '%s': Too many entries in colour palette.", pTgaFileName), __FILE__,
                        __LINE__);
            return;
        }
        // Entries the file does not fill stay 0.
        pPalette = (uint32*)Heap_MemAlloc(IMAGE_PALETTE_ENTRIES * sizeof(uint32));
        std::memset(pPalette, 0, IMAGE_PALETTE_ENTRIES * sizeof(uint32));
        // The length was read as signed, so a negative one counts as no entries.
        const int32 nmbrOfEntries = tgah.color_map_length > 0 ? tgah.color_map_length : 0;
        if (tgah.colorMapEntrySize == 16)
        {
            Assert_Fail("false", Str_Printf("LoadTGA %s: 16 bit paletted image type not supported.", pTgaFileName),
                        __FILE__, __LINE__);
            return;
        }
        if (tgah.colorMapEntrySize == 24 || tgah.colorMapEntrySize == 32)
        {
            const int32 entryBytes = tgah.colorMapEntrySize / 8;
            if (!Image_FitsInFile(offset, (int64)nmbrOfEntries * entryBytes, size, "the colour map"))
                return;
            const uint8* pIn = pData + offset;
            for (int32 i = 0; i < nmbrOfEntries; i++, pIn += entryBytes)
            {
                const uint32 alpha = entryBytes == 4 ? pIn[3] : 255;
                // File entry i goes to slot 255 - i to match the pixel loop below: file index 3 is
                // stored as 252 and finds file entry 3 there. Red ends up in the low byte, so the
                // 24-bit entry 0x10, 0x20, 0x30 becomes 0xFF102030.
                pPalette[255 - i] = (uint32)pIn[2] | ((uint32)pIn[1] << 8) | ((uint32)pIn[0] << 16) | (alpha << 24);
            }
            // The pixels begin right after the map: 256 entries of 3 bytes move the offset by 768.
            offset += (int64)nmbrOfEntries * entryBytes;
        }
        if (!Image_FitsInFile(offset, (int64)nmbrOfPixels, size, "the pixels"))
            return;
        pImageData = (uint8*)Heap_MemAlloc(nmbrOfPixels);
        for (int32 row = 0; row < height; row++)
        {
            // With a height of 4 stored bottom first, memory row 0 comes from file row 3 and
            // memory row 3 from file row 0.
            const int32 fileRow = bTopFirst ? row : height - 1 - row;
            const uint8* pIn = pData + offset + (size_t)fileRow * (size_t)width;
            uint8* pOut = pImageData + (size_t)row * (size_t)width;
            for (int32 x = 0; x < width; x++)
                pOut[x] = (uint8)(255 - pIn[x]);
        }
    }
    else
    {
        Assert_Fail("0", "Unsupported TGA format", __FILE__, __LINE__);
        return;
    }
    pPixel = pImageData;
}
