// The sample data's own pixel font: the 94 printable characters "!" to "~" drawn on a grid of 8 rows (7 above the
// baseline, 1 below), each glyph as wide as it needs, and the pictures made from it: a row of glyphs separated by
// background columns (for fonts built from a picture) and a texture of packed glyphs (for prebuilt fonts).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#define PIXELFONT_ROWS 8
#define PIXELFONT_FIRST '!'
#define PIXELFONT_LAST '~'

// The glyph of a character: PIXELFONT_ROWS rows of '#' (ink) and '.' (none), all of one width. Characters outside
// "!" to "~" have none (an empty vector).
std::vector<std::string> PixelFont_Glyph(char c);
// "!" to "~" in ASCII order: the character map of the sample fonts.
std::string PixelFont_CharMap();

// How a picture of the font looks: each font pixel a scale x scale block of the ink colour with a shadow one
// picture pixel to the right and below, on the background colour, with one font pixel of background above and
// below the glyphs. Colours are RGBA words (bytes red, green, blue, alpha in memory).
struct PixelFontStyle
{
    int32_t scale = 2;
    uint32_t ink = 0xFFFFFFFFu;
    uint32_t shadow = 0xFF202020u;
    uint32_t background = 0xFF000000u;
};

struct PixelFontPicture
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels; // top row first
};

// The height of a picture of the style, and the width of one glyph in it (shadow included).
int32_t PixelFont_PictureHeight(const PixelFontStyle& style);
int32_t PixelFont_GlyphWidth(char c, const PixelFontStyle& style);
// Draws a character's glyph with its top left at (x, y) of the picture.
void PixelFont_Draw(PixelFontPicture* pPicture, char c, int32_t x, int32_t y, const PixelFontStyle& style);

// The characters side by side, each followed by `gap` columns of background, after `gap` leading ones.
PixelFontPicture PixelFont_Row(const std::string& characters, const PixelFontStyle& style, int32_t gap = 1);
