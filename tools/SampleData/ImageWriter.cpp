/*
 * Turns pixels held top row first into the bytes of a TGA file, and draws the framed, labelled
 * pictures that go into such files. The picture functions fill a TgaWriterImage and pass it to
 * TgaWriter_Write, which checks the pixel count before it lays out header, ID, colour map and
 * rows. Results are built in memory and returned to the caller. The glyph table is the only shared
 * data and is constant.
 */
#include "ImageWriter.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

// Low byte first, as TGA stores its 16-bit fields: 300 becomes 2C 01. Higher bits are dropped.
static void ImageWriter_Put16(std::vector<uint8_t>& bytes, int value)
{
    bytes.push_back((uint8_t)(value & 255));
    bytes.push_back((uint8_t)((value >> 8) & 255));
}

// The words keep red in the lowest byte while TGA wants blue first, so 0xFF332211 goes out as 33
// 22 11 FF. A count other than 4 gives three bytes, without alpha.
static void ImageWriter_PutColour(std::vector<uint8_t>& bytes, uint32_t rgba, int nmbrOfBytes)
{
    bytes.push_back((uint8_t)(rgba >> 16)); // blue
    bytes.push_back((uint8_t)(rgba >> 8));  // green
    bytes.push_back((uint8_t)rgba);         // red
    if (nmbrOfBytes == 4)
        bytes.push_back((uint8_t)(rgba >> 24));
}

std::vector<uint8_t> TgaWriter_Write(const TgaWriterImage& image)
{
    const bool bMapped = image.pixelDepth == 8;
    const size_t nmbrOfPixels = (size_t)(image.width > 0 ? image.width : 0) * (image.height > 0 ? image.height : 0);
    // The row loop below indexes the arrays without bounds checks, so a mismatch ends the program
    // here. An 8-bit image is measured by its indices, other depths by their pixels, and a
    // negative side counts as zero. The ID's length has a single header byte, hence the limit of
    // 255.
    if ((bMapped ? image.indices.size() : image.pixels.size()) != nmbrOfPixels || image.id.size() > 255)
    {
        std::fprintf(stderr, "TgaWriter: the pixels do not match the %d x %d image\n", image.width, image.height);
        std::exit(1);
    }
    std::vector<uint8_t> bytes;
    bytes.push_back((uint8_t)image.id.size());
    bytes.push_back(image.palette.empty() ? 0 : 1);
    bytes.push_back((uint8_t)image.imageType);
    // The colour map's first entry index: the map is stored from entry 0.
    ImageWriter_Put16(bytes, 0);
    ImageWriter_Put16(bytes, (int)image.palette.size());
    bytes.push_back((uint8_t)(image.palette.empty() ? 0 : image.colourMapEntrySize));
    ImageWriter_Put16(bytes, 0);
    ImageWriter_Put16(bytes, 0);
    ImageWriter_Put16(bytes, image.width);
    ImageWriter_Put16(bytes, image.height);
    bytes.push_back((uint8_t)image.pixelDepth);
    // Bit 5 marks rows stored from the top, and the low bits count the alpha bits, so a 32-bit
    // image with its top row first gets 0x28.
    bytes.push_back((uint8_t)((image.bTopFirst ? 0x20 : 0) | (image.pixelDepth == 32 ? 8 : 0)));
    bytes.insert(bytes.end(), image.id.begin(), image.id.end());
    for (uint32_t entry : image.palette)
        ImageWriter_PutColour(bytes, entry, image.colourMapEntrySize / 8);
    for (int32_t row = 0; row < image.height; row++)
    {
        // A bottom-first file takes the source rows backwards: with height 4, the first row
        // written is source row 3.
        const int32_t sourceRow = image.bTopFirst ? row : image.height - 1 - row;
        for (int32_t x = 0; x < image.width; x++)
        {
            const size_t i = (size_t)sourceRow * image.width + x;
            if (bMapped)
                bytes.push_back(image.indices[i]);
            else
                ImageWriter_PutColour(bytes, image.pixels[i], image.pixelDepth / 8);
        }
    }
    return bytes;
}

// The caller must keep offset + 1 inside the buffer. In the header written above, the width is at
// offset 12 and the height at 14.
void TgaWriter_SetField16(std::vector<uint8_t>& bytes, size_t offset, int value)
{
    bytes[offset] = (uint8_t)(value & 255);
    bytes[offset + 1] = (uint8_t)((value >> 8) & 255);
}

// 3 x 5 block letters, rows from the top, '#' set.
struct ImageWriterGlyph
{
    char c;
    // Indexed as row * 3 + column; ImageWriter_Picture goes through 15 cells, so a new glyph needs
    // all 15 characters.
    const char* rows;
};
static const ImageWriterGlyph imageWriterGlyphs[] = {
    {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."}, {'C', ".###..#..#...##"}, {'D', "##.#.##.##.###."},
    {'E', "####..##.#..###"}, {'F', "####..##.#..#.."}, {'G', ".###..#.##.#.##"}, {'H', "#.##.#####.##.#"},
    {'I', "###.#..#..#.###"}, {'J', "..#..#..##.#.#."}, {'K', "#.##.###.#.##.#"}, {'L', "#..#..#..#..###"},
    {'M', "#.########.##.#"}, {'N', "##.#.##.##.##.#"}, {'O', ".#.#.##.##.#.#."}, {'P', "##.#.###.#..#.."},
    {'Q', ".#.#.##.###..##"}, {'R', "##.#.###.#.##.#"}, {'S', ".###...#...###."}, {'T', "###.#..#..#..#."},
    {'U', "#.##.##.##.####"}, {'V', "#.##.##.##.#.#."}, {'W', "#.##.########.#"}, {'X', "#.##.#.#.#.##.#"},
    {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"}, {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"},
    {'2', "##...#.#.#..###"}, {'3', "##...#.#...###."}, {'4', "#.##.####..#..#"}, {'5', "####..##...###."},
    {'6', ".###..####.####"}, {'7', "###..#.#..#..#."}, {'8', "####.#####.####"}, {'9', "####.####..###."},
    {'_', "............###"}, {'-', "......###......"},
};

// Lower case finds the upper-case glyph, and NULL means the table has none. The cast matters
// because toupper is not defined for negative char values.
static const char* ImageWriter_FindGlyph(char c)
{
    c = (char)std::toupper((unsigned char)c);
    for (const ImageWriterGlyph& glyph : imageWriterGlyphs)
        if (glyph.c == c)
            return glyph.rows;
    return NULL;
}

std::vector<uint32_t> ImageWriter_Picture(int32_t width, int32_t height, uint32_t fill, uint32_t frame,
                                          const std::string& label)
{
    std::vector<uint32_t> pixels((size_t)width * height, fill);
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++)
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                pixels[(size_t)y * width + x] = frame;
    // Each letter takes 3 x 5 cells and a gap of one; the label keeps two pixels clear of the frame.
    const int32_t cellsWide = (int32_t)label.size() * 4 - 1;
    // Past this test the scale is at least 1. An empty label must leave here, as its cellsWide is
    // -1.
    if (label.empty() || width < 4 + cellsWide || height < 9)
        return pixels;
    // The largest whole scale that fits both ways: "AB" on 64 x 32 is 7 cells wide, so 60 / 7 = 8
    // across but 28 / 5 = 5 down, and 5 is used, with left 14 and top 3.
    int32_t scale = (width - 4) / cellsWide;
    if ((height - 4) / 5 < scale)
        scale = (height - 4) / 5;
    const int32_t left = (width - cellsWide * scale) / 2;
    const int32_t top = (height - 5 * scale) / 2;
    for (size_t i = 0; i < label.size(); i++)
    {
        const char* pRows = ImageWriter_FindGlyph(label[i]);
        if (!pRows)
            continue;
        for (int32_t cell = 0; cell < 15; cell++)
        {
            if (pRows[cell] != '#')
                continue;
            // A character advances four cells, so in that example the "B" starts at x = 14 + 4 * 5
            // = 34.
            const int32_t cx = left + ((int32_t)i * 4 + cell % 3) * scale;
            const int32_t cy = top + (cell / 3) * scale;
            for (int32_t dy = 0; dy < scale; dy++)
                for (int32_t dx = 0; dx < scale; dx++)
                    pixels[(size_t)(cy + dy) * width + cx + dx] = frame;
        }
    }
    return pixels;
}

// Keeps the defaults of TgaWriterImage, so the file is true colour with its bottom row first.
std::vector<uint8_t> ImageWriter_PictureTga(int32_t width, int32_t height, uint32_t fill, uint32_t frame,
                                            const std::string& label)
{
    TgaWriterImage image;
    image.width = width;
    image.height = height;
    image.pixels = ImageWriter_Picture(width, height, fill, frame, label);
    return TgaWriter_Write(image);
}

std::vector<uint8_t> ImageWriter_FlatTga(int32_t width, int32_t height, uint32_t colour)
{
    TgaWriterImage image;
    image.width = width;
    image.height = height;
    image.pixels.assign((size_t)width * height, colour);
    return TgaWriter_Write(image);
}
