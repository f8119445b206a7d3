/*
 * Checks how an Image is filled, from a TGA file or as a blank picture, and how blocks are copied
 * between images. The file tests describe a picture, have the TGA writer turn it into bytes, put
 * those in a scratch folder and load them by base name; the results are then compared as 32-bit
 * pixels or as palette indices, depending on the image's form. The death tests expect status 1 and
 * a message, and the failing call runs in a child process, so the parent's objects are unchanged
 * by it. An image that was initialised in the parent is ended with Deinit before it goes out of
 * scope.
 */
#include "Image.h"

#include "DataScratch.h"
#include "FatalChecks.h"
#include "ImageWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
const uint32_t RED = ImageWriter_Rgba(255, 0, 0);
const uint32_t GREEN = ImageWriter_Rgba(0, 255, 0);
const uint32_t BLUE = ImageWriter_Rgba(0, 0, 255);
const uint32_t GREY = ImageWriter_Rgba(0x40, 0x50, 0x60);

// Only for images without a palette: it reads four bytes per pixel, while a paletted image is read
// at one byte per pixel and would be overrun. The cast comes before the multiplication so that the
// product is worked out as size_t.
std::vector<uint32_t> Pixels32(const Image& image)
{
    std::vector<uint32_t> pixels((size_t)image.width * image.height);
    std::memcpy(pixels.data(), image.pImageData, pixels.size() * 4);
    return pixels;
}

// The paletted counterpart of Pixels32: one byte per pixel, so a 2 x 2 image gives four indices in
// stored order.
std::vector<uint8_t> Indices(const Image& image)
{
    return std::vector<uint8_t>(image.pImageData, image.pImageData + (size_t)image.width * image.height);
}

// Loads the file's bytes as "pic.tga" from a scratch folder of its own.
void LoadPicture(const std::vector<uint8_t>& bytes, Image* pImage)
{
    // The file has to be written before Start, and Init gets the name without its extension. The
    // scratch folder object ends with this function, so the tests afterwards look only at what
    // Init has put into the image.
    DataScratch scratch;
    scratch.Write("pic.tga", bytes);
    scratch.Start();
    pImage->Init("pic");
}

// Pixels are listed top row first whatever order the file stores them in. The image type is left
// at the writer's default, which the loader must accept as uncompressed true colour.
TgaWriterImage TrueColour(int32_t width, int32_t height, int depth, std::vector<uint32_t> pixels)
{
    TgaWriterImage image;
    image.width = width;
    image.height = height;
    image.pixelDepth = depth;
    image.pixels = pixels;
    return image;
}

// Image type 1 is the uncompressed colour-mapped form. The pixel depth of 8 is the size of an
// index, while entrySize is the number of bits in one palette entry.
TgaWriterImage Mapped(int32_t width, int32_t height, int entrySize, std::vector<uint32_t> palette,
                      std::vector<uint8_t> indices)
{
    TgaWriterImage image;
    image.width = width;
    image.height = height;
    image.pixelDepth = 8;
    image.imageType = 1;
    image.colourMapEntrySize = entrySize;
    image.palette = palette;
    image.indices = indices;
    return image;
}
} // namespace

TEST(Image, EveryAcceptedTgaFormLoadsThePixelsItHolds)
{
    struct Case
    {
        const char* what;
        TgaWriterImage file;
        std::vector<uint32_t> pixels; // 32-bit results, top row first
    };
    // Uses the same pixel list as the bottom-first case and differs only in the flag, so both
    // files must load to the same image.
    TgaWriterImage topFirst = TrueColour(2, 2, 24, {RED, GREEN, BLUE, GREY});
    topFirst.bTopFirst = true;
    // The 14-character ID lies between the header and the pixels. A loader that did not skip it
    // would take the text for pixel data.
    TgaWriterImage withId = TrueColour(3, 2, 32, {RED, GREEN, BLUE, GREY, 0x11223344u, 0x80FFFFFFu});
    withId.id = "sample picture";
    // An alpha of 128 is neither clear nor opaque, so a loader that forced alpha to either end
    // would fail the 32-bit case.
    const uint32_t half = ImageWriter_Rgba(10, 20, 30, 128);
    const Case cases[] = {
        // The rows are stored bottom first; the image keeps them top first, opaque.
        {"24-bit, bottom row first", TrueColour(2, 2, 24, {RED, GREEN, BLUE, GREY}), {RED, GREEN, BLUE, GREY}},
        {"24-bit, top row first", topFirst, {RED, GREEN, BLUE, GREY}},
        {"32-bit keeps alpha", TrueColour(1, 2, 32, {half, GREEN}), {half, GREEN}},
        {"odd width after an ID field", withId, {RED, GREEN, BLUE, GREY, 0x11223344u, 0x80FFFFFFu}},
    };
    for (const Case& c : cases)
    {
        Image image;
        LoadPicture(TgaWriter_Write(c.file), &image);
        EXPECT_EQ(image.initialised, 1) << c.what;
        EXPECT_EQ(image.pPalette, nullptr) << c.what;
        EXPECT_EQ(image.width, c.file.width) << c.what;
        EXPECT_EQ(image.GetHeight(), c.file.height) << c.what;
        EXPECT_EQ(Pixels32(image), c.pixels) << c.what;
        image.Deinit();
    }
}

TEST(Image, ColourMappedFilesKeepIndicesAndPaletteReversed)
{
    struct Case
    {
        const char* what;
        TgaWriterImage file;
        std::vector<uint8_t> indices;                  // as stored: 255 - the file's index
        std::vector<std::pair<int, uint32_t>> entries; // palette entries as stored
    };
    const uint32_t seeThrough = ImageWriter_Rgba(1, 2, 3, 0);
    TgaWriterImage topFirst = Mapped(2, 2, 24, {RED, GREEN}, {0, 1, 1, 0});
    topFirst.bTopFirst = true;
    TgaWriterImage noMap = Mapped(2, 1, 24, {}, {7, 9});
    // Indices and palette are reversed together, so a lookup still gives the file's colour: file
    // index 1 is stored as 254, and GREEN, the file's entry 1, is at pPalette[254]. Without a
    // colour map, 7 and 9 still become 248 and 246, and the palette exists but holds zeros.
    const Case cases[] = {
        {"24-bit entries",
         Mapped(2, 2, 24, {RED, GREEN, BLUE}, {0, 1, 2, 0}),
         {255, 254, 253, 255},
         {{255, RED}, {254, GREEN}, {253, BLUE}, {252, 0}, {0, 0}}},
        {"32-bit entries keep alpha",
         Mapped(3, 1, 32, {seeThrough, GREY}, {1, 0, 1}),
         {254, 255, 254},
         {{255, seeThrough}, {254, GREY}, {1, 0}}},
        // Entries the file does not fill stay 0.
        {"a two-entry map, top row first", topFirst, {255, 254, 254, 255}, {{255, RED}, {254, GREEN}, {128, 0}}},
        {"no colour map", noMap, {248, 246}, {{255, 0}, {0, 0}}},
    };
    for (const Case& c : cases)
    {
        Image image;
        LoadPicture(TgaWriter_Write(c.file), &image);
        // An assertion that stops the test, because the loop below reads through this pointer.
        ASSERT_NE(image.pPalette, nullptr) << c.what;
        EXPECT_EQ(Indices(image), c.indices) << c.what;
        for (const auto& entry : c.entries)
            EXPECT_EQ(image.pPalette[entry.first], entry.second) << c.what << " entry " << entry.first;
        image.Deinit();
        EXPECT_EQ(image.pPalette, nullptr);
        EXPECT_EQ(image.initialised, 0);
    }
}

TEST(Image, WtxIsTriedBeforeTga)
{
    DataScratch scratch;
    // Both files called "both" are written in TGA form and differ only in colour, so BLUE shows
    // that the .wtx was chosen. "only" has no .wtx and shows the fallback to .tga.
    scratch.Write("both.tga", TgaWriter_Write(TrueColour(1, 1, 24, {RED})));
    scratch.Write("both.wtx", TgaWriter_Write(TrueColour(1, 1, 24, {BLUE})));
    scratch.Write("only.tga", TgaWriter_Write(TrueColour(1, 1, 24, {GREEN})));
    scratch.Start();
    Image both, only;
    both.Init("both");
    only.Init("only");
    EXPECT_EQ(Pixels32(both), std::vector<uint32_t>{BLUE});
    EXPECT_EQ(Pixels32(only), std::vector<uint32_t>{GREEN});
    both.Deinit();
    only.Deinit();
}

TEST(ImageDeathTest, RefusedAndMalformedFilesAreFatalChecksNamingTheFile)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // These two valid files are the base of nearly all the cases. The helpers below take their
    // bytes by value, so each case spoils a copy and has just the faults it names.
    const std::vector<uint8_t> good = TgaWriter_Write(TrueColour(2, 2, 24, {RED, GREEN, BLUE, GREY}));
    const std::vector<uint8_t> mapped = TgaWriter_Write(Mapped(2, 2, 24, {RED, GREEN, BLUE}, {0, 1, 2, 0}));
    // The offsets used are those of the TGA header: 0 is the ID length, 2 the image type, 7 the
    // bits per palette entry and 16 the bits per pixel.
    auto withByte = [](std::vector<uint8_t> bytes, size_t offset, uint8_t value)
    {
        bytes[offset] = value;
        return bytes;
    };
    // Sets a 16-bit header field: 5 is the palette length, 12 the width and 14 the height. The
    // loader reads sizes as signed, so a height of -2 is reported as -2 and not as 65534. A width
    // of 30000 claims 30000 * 2 * 3 = 180000 bytes of pixels where the file has 12.
    auto withField = [](std::vector<uint8_t> bytes, size_t offset, int value)
    {
        TgaWriter_SetField16(bytes, offset, value);
        return bytes;
    };
    // Cutting the mapped file to 24 bytes leaves 6 after the 18-byte header, which is two 3-byte
    // palette entries. With the length field at 3 the palette needs 9 bytes, so the file ends
    // inside it.
    auto cut = [](std::vector<uint8_t> bytes, size_t size)
    {
        bytes.resize(size);
        return bytes;
    };
    // One entry more than the 256 that the loader accepts.
    std::vector<uint8_t> longMap = TgaWriter_Write(Mapped(1, 1, 24, std::vector<uint32_t>(257, GREY), {0}));
    const Case cases[] = {
        // Refused forms.
        {"run-length true colour", withByte(good, 2, 10),
         "LoadTGA 'bad.tga': Invalid TGA format, must be uncompressed"},
        {"run-length colour-mapped", withByte(mapped, 2, 9), "Invalid TGA format"},
        {"run-length grey", withByte(good, 2, 11), "Invalid TGA format"},
        {"no image data", withByte(good, 2, 0), "Invalid TGA format"},
        {"257 palette entries", longMap, "color_map_length <= 256.*LoadTGA 'bad.tga': Too many entries"},
        {"16-bit palette", withByte(mapped, 7, 16), "LoadTGA bad.tga: 16 bit paletted image type not supported"},
        {"16-bit true colour", withByte(good, 16, 16), "\\(0\\)\nUnsupported TGA format"},
        // Files that lie about themselves.
        {"shorter than the header", cut(good, 10), "LoadTGA 'bad.tga': the file ends inside the 18-byte header"},
        {"ID field past the end", withByte(good, 0, 200), "LoadTGA 'bad.tga': the file ends inside the ID field"},
        {"zero width", withField(good, 12, 0), "LoadTGA 'bad.tga': the image is 0 x 2 pixels"},
        {"negative height", withField(good, 14, -2), "LoadTGA 'bad.tga': the image is 2 x -2 pixels"},
        {"palette past the end", withField(cut(mapped, 24), 5, 3),
         "LoadTGA 'bad.tga': the file ends inside the colour map"},
        {"pixels past the end", cut(good, good.size() - 1), "LoadTGA 'bad.tga': the file ends inside the pixels"},
        {"mapped pixels past the end", cut(mapped, mapped.size() - 1),
         "LoadTGA 'bad.tga': the file ends inside the pixels"},
        {"larger than it is", withField(good, 12, 30000), "LoadTGA 'bad.tga': the file ends inside the pixels"},
    };
    for (const Case& c : cases)
    {
        // A new scratch folder for each case, so "bad.tga" holds that case's bytes alone.
        DataScratch scratch;
        scratch.Write("bad.tga", c.bytes);
        scratch.Start();
        // Init runs only in the child process, so this image stays uninitialised here and needs no
        // Deinit.
        Image image;
        EXPECT_EXIT(image.Init("bad"), ::testing::ExitedWithCode(1), c.message) << c.what;
    }
}

TEST(ImageDeathTest, AMissingFileNamesTheBaseName)
{
    // Started with no files written, so neither extension can be found.
    DataScratch scratch;
    scratch.Start();
    Image image;
    EXPECT_EXIT(image.Init("nowhere"), ::testing::ExitedWithCode(1),
                "Image::Init: file not found, or unsupported image type in file nowhere");
}

TEST(Image, BlankImagesStartCleared)
{
    // Each entry repeats its number in all four bytes, such as 0xC8C8C8C8 for entry 200, so a
    // value copied from the wrong place would show.
    uint32_t palette[IMAGE_PALETTE_ENTRIES];
    for (int i = 0; i < IMAGE_PALETTE_ENTRIES; i++)
        palette[i] = 0x01010101u * (uint32_t)i;
    Image mapped, full;
    mapped.Init(3, 3, palette);
    full.Init(3, 3, NULL);
    ASSERT_NE(mapped.pPalette, nullptr);
    EXPECT_NE(mapped.pPalette, palette); // a copy
    EXPECT_EQ(mapped.pPalette[200], palette[200]);
    EXPECT_EQ(Indices(mapped), std::vector<uint8_t>(9, 0));
    EXPECT_EQ(full.pPalette, nullptr);
    EXPECT_EQ(Pixels32(full), std::vector<uint32_t>(9, 0));
    EXPECT_EQ(full.pPixel, full.pImageData);
    mapped.Deinit();
    full.Deinit();
}

TEST(Image, CopyMovesABlockAndLeavesTheCursorBelowIt)
{
    Image source, target;
    source.Init(3, 2, NULL);
    target.Init(4, 4, NULL);
    // Numbers the source pixels in reading order: 0x100 to 0x102 in the top row, 0x103 to 0x105
    // below.
    uint32_t* pSource = (uint32_t*)source.pImageData;
    for (int i = 0; i < 6; i++)
        pSource[i] = 0x100u + (uint32_t)i;
    // The block reaching the source's last row and column is accepted.
    target.Copy(&source, 1, 0, 2, 2, 2, 1);
    // The 2 x 2 block at column 1, row 0 of the source holds 0x101, 0x102, 0x104 and 0x105. It
    // lands at column 2, row 1 of the 4-wide target, at positions 6, 7, 10 and 11, and the other
    // pixels keep their zeros.
    const std::vector<uint32_t> expected = {0, 0, 0, 0, 0, 0, 0x101, 0x102, 0, 0, 0x104, 0x105, 0, 0, 0, 0};
    EXPECT_EQ(Pixels32(target), expected);
    // Row 3 is newTop 1 plus the 2 rows copied, and column 2 is newLeft: the cursor is 56 bytes
    // in, where a further row of the block would start.
    EXPECT_EQ(target.pPixel, target.pImageData + (3 * 4 + 2) * 4);
    source.Deinit();
    target.Deinit();
}

TEST(ImageDeathTest, CopyChecksTheBlockAndTheForms)
{
    struct Case
    {
        const char* what;
        bool bSourcePaletted, bTargetPaletted;
        // A block may touch an edge but not cross it: left 2 with copyWidth 2 fails because 2 is
        // more than 3 - 2 = 1, and newLeft 3 fails because 3 is more than 4 - 2 = 2. The two cases
        // that mix forms use a valid 1 x 1 block, so that only the form can be refused.
        int32 left, top, copyWidth, copyHeight, newLeft, newTop; // from a 3 x 2 source into a 4 x 4 target
        const char* pattern;
    };
    const Case cases[] = {
        {"one column past the source", false, false, 2, 0, 2, 2, 0, 0,
         "\\(\\(left >= 0\\) && \\(left <= \\(source->width-copyWidth\\)\\)\\)\nImage::Copy: left is not valid"},
        {"one row past the source", false, false, 0, 1, 2, 2, 0, 0, "Image::Copy: top is not valid"},
        {"left of the source", false, false, -1, 0, 1, 1, 0, 0, "Image::Copy: left is not valid"},
        {"past the target's side", false, false, 0, 0, 2, 2, 3, 0, "Image::Copy: newLeft is not valid"},
        {"past the target's bottom", false, false, 0, 0, 2, 2, 0, 3, "Image::Copy: newTop is not valid"},
        {"no columns", false, false, 0, 0, 0, 1, 0, 0, "Image::Copy: copyWidth is too small"},
        {"no rows", false, false, 0, 0, 1, 0, 0, 0, "Image::Copy: copyHeight is too small"},
        {"32-bit into paletted", false, true, 0, 0, 1, 1, 0, 0,
         "Image::Copy: Tried to copy non-paletted image to paletted image"},
        {"paletted into 32-bit", true, false, 0, 0, 1, 1, 0, 0,
         "Image::Copy: Tried to copy paletted image to non-paletted image"},
    };
    // The colours do not matter here; passing a palette instead of NULL is what makes Init build a
    // paletted image.
    static const uint32_t palette[IMAGE_PALETTE_ENTRIES] = {};
    for (const Case& c : cases)
    {
        Image source, target;
        source.Init(3, 2, c.bSourcePaletted ? palette : NULL);
        target.Init(4, 4, c.bTargetPaletted ? palette : NULL);
        EXPECT_EXIT(target.Copy(&source, c.left, c.top, c.copyWidth, c.copyHeight, c.newLeft, c.newTop),
                    ::testing::ExitedWithCode(1), c.pattern)
            << c.what;
        // Both images were initialised in this process and only Copy ran in the child, so they
        // must be ended here.
        source.Deinit();
        target.Deinit();
    }
}

TEST(ImageDeathTest, InitAndDeinitChecks)
{
    // The cases on a temporary Image() start from a state that was never initialised. Deinit must
    // refuse that state, and Copy must report the null source even so.
    const FatalCheckCase cases[] = {
        {"no source", [] { Image().Copy(NULL, 0, 0, 1, 1, 0, 0); }, "Image::Copy: source image is null"},
        {"init twice",
         []
         {
             // The first Init must pass, so that the second is refused for the image being in use
             // and not for its arguments.
             Image image;
             image.Init(1, 1, NULL);
             image.Init(1, 1, NULL);
         },
         "\\(!initialised\\)\nImage::Init: Module already in use"},
        {"zero width", [] { Image().Init(0, 1, NULL); }, "\\(imageWidth > 0\\)\nImage::Init: imageWidth is not valid"},
        {"zero height", [] { Image().Init(1, 0, NULL); }, "Image::Init: imageHeight is not valid"},
        {"deinit unused", [] { Image().Deinit(); }, "Image::Deinit: Attempted deinit when module was not initialised"},
    };
    ExpectFatalChecks(cases);
}
