// Writer of prebuilt fonts (".wfn": the ten-word font header, the glyph table's offset and 256 glyph records) and
// of the sample fonts made from the pixel font: a prebuilt one with its glyph texture, and a picture of the glyphs
// in a row from which the engine builds a font itself.
#pragma once

#include "PixelFont.h"

#include <cstdint>
#include <vector>

#define WFN_HEADER_SIZE 44 // ten words and the glyph table's offset
#define WFN_GLYPH_SIZE 32
#define WFN_GLYPHS 256

struct WfnGlyph
{
    float left = 0, top = 0, right = 0, bottom = 0; // texture rectangle, 0..1
    float width = 0;                                // font pixels
    int32_t present = 0;
};

struct WfnFont
{
    int32_t nmbrOfChars = 0;
    float spacing = 0;
    float spaceWidth = 0;
    float aspectRatio = 1;
    float height = 0;
    uint32_t charMapWord = 0; // 0 in a sound file
    uint32_t glyphTableOffset = WFN_HEADER_SIZE;
    WfnGlyph glyphs[WFN_GLYPHS];
};

// The file's bytes, little-endian; the glyph table at its offset (the bytes between stay 0).
std::vector<uint8_t> FontWriter_Wfn(const WfnFont& font);

// A prebuilt font of the pixel font's characters packed into a texture of the given size: glyph k at its place
// with one empty texel column and row after it, which its rectangle and width take in (as the engine's own
// packing does), so that text drawn at scale 1 maps one texel to one pixel.
struct PrebuiltPixelFont
{
    WfnFont wfn;
    PixelFontPicture texture;
};
PrebuiltPixelFont FontWriter_PixelFont(const PixelFontStyle& style, int32_t textureWidth, int32_t textureHeight,
                                       float spacing, float spaceWidth);

// A picture as a 32-bit TGA file.
std::vector<uint8_t> FontWriter_PictureTga(const PixelFontPicture& picture);

// The sample fonts: "DebugFont1" built by the engine from its picture of "!" to "~" (white on black, two picture
// pixels a font pixel), and "gi_font_eff" prebuilt (light blue with a dark blue shadow, three pixels a font pixel).
#define FONTWRITER_DEBUG_FONT "DebugFont1"
#define FONTWRITER_EDIT_FONT "gi_font_eff"
PixelFontStyle FontWriter_DebugFontStyle();
PixelFontStyle FontWriter_EditFontStyle();
