// Writer of the picture files the engine reads: uncompressed TGA data, stored as ".tga" or ".wtx" (the same
// bytes), and the sample data's pictures: a flat colour with a frame and a short label.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define TGA_WRITER_HEADER_SIZE 18

// Colours are RGBA words: the bytes red, green, blue, alpha in memory (0xAABBGGRR), as the engine keeps them.
inline uint32_t ImageWriter_Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return (r & 255) | ((g & 255) << 8) | ((b & 255) << 16) | ((a & 255) << 24);
}

struct TgaWriterImage
{
    int32_t width = 0;
    int32_t height = 0;
    int pixelDepth = 32;           // 8, 24 or 32 (any other for a file the engine refuses)
    int imageType = 2;             // 1 colour-mapped, 2 true colour (others for refused files)
    int colourMapEntrySize = 24;   // entries of an 8-bit image's colour map: 24 or 32 (16 is refused)
    bool bTopFirst = false;        // descriptor bit 5: rows stored top first
    std::string id;                // the ID field after the header
    std::vector<uint32_t> pixels;  // 24/32-bit images: width x height RGBA words, top row first
    std::vector<uint8_t> indices;  // 8-bit images: width x height colour-map indices, top row first
    std::vector<uint32_t> palette; // 8-bit images: the colour map's entries
};

// The file's bytes: the header, the ID field, the colour map, then the rows in the order the descriptor says.
std::vector<uint8_t> TgaWriter_Write(const TgaWriterImage& image);

// Overwrites a little-endian 16-bit header field (for files that lie about themselves).
void TgaWriter_SetField16(std::vector<uint8_t>& bytes, size_t offset, int value);

// A width x height picture in one colour with a one-pixel frame and a label in a small block font, scaled to fit
// (letters, digits, '_' and '-'; other characters leave a gap).
std::vector<uint32_t> ImageWriter_Picture(int32_t width, int32_t height, uint32_t fill, uint32_t frame,
                                          const std::string& label);
// A 32-bit TGA file of one colour.
std::vector<uint8_t> ImageWriter_FlatTga(int32_t width, int32_t height, uint32_t colour);
// The picture as a 32-bit TGA file.
std::vector<uint8_t> ImageWriter_PictureTga(int32_t width, int32_t height, uint32_t fill, uint32_t frame,
                                            const std::string& label);
