/*
 * Turns the pixel font into the font files of the sample data: a packed glyph texture with its
 * binary glyph table, and a plain picture of the characters in a row. FontWriter_PixelFont draws
 * the texture and fills the table in one pass, so the rectangles fit the pixels only while both
 * come from the same call. FontWriter_Wfn then lays the table out as bytes, FontWriter_PictureTga
 * wraps either picture as an image, and the step at the end writes the results to the data
 * directory.
 */
#include "FontWriter.h"

#include "ImageWriter.h"
#include "SampleData.h"

#include <cstdlib>
#include <cstring>

// Stores the lowest byte first whatever the host's byte order. The four bytes from offset on must
// already exist, as nothing here grows the buffer.
static void FontWriter_Put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[offset + (size_t)i] = (uint8_t)(value >> (8 * i));
}

static void FontWriter_PutFloat(std::vector<uint8_t>& bytes, size_t offset, float value)
{
    uint32_t bits;
    // Copying the bits keeps the float's exact pattern; reading it through an integer pointer
    // would break the aliasing rules.
    std::memcpy(&bits, &value, sizeof(bits));
    FontWriter_Put32(bytes, offset, bits);
}

std::vector<uint8_t> FontWriter_Wfn(const WfnFont& font)
{
    size_t tableEnd = (size_t)font.glyphTableOffset + WFN_GLYPHS * WFN_GLYPH_SIZE;
    // With the default offset of 44 this is 44 + 256 * 32 = 8,236 bytes. Header words that no line
    // below sets, such as the one at 4, stay 0.
    std::vector<uint8_t> bytes(tableEnd > WFN_HEADER_SIZE ? tableEnd : WFN_HEADER_SIZE, 0);
    FontWriter_Put32(bytes, 0, (uint32_t)font.nmbrOfChars);
    FontWriter_PutFloat(bytes, 8, font.spacing);
    FontWriter_PutFloat(bytes, 12, font.spaceWidth);
    FontWriter_PutFloat(bytes, 16, font.aspectRatio);
    FontWriter_Put32(bytes, 32, font.charMapWord);
    FontWriter_PutFloat(bytes, 36, font.height);
    FontWriter_Put32(bytes, 40, font.glyphTableOffset);
    for (int i = 0; i < WFN_GLYPHS; i++)
    {
        size_t at = (size_t)font.glyphTableOffset + (size_t)i * WFN_GLYPH_SIZE;
        if (at + WFN_GLYPH_SIZE > bytes.size())
            break;
        const WfnGlyph& glyph = font.glyphs[i];
        // The first eight bytes of each record stay 0.
        FontWriter_PutFloat(bytes, at + 8, glyph.left);
        FontWriter_PutFloat(bytes, at + 12, glyph.top);
        FontWriter_PutFloat(bytes, at + 16, glyph.right);
        FontWriter_PutFloat(bytes, at + 20, glyph.bottom);
        FontWriter_PutFloat(bytes, at + 24, glyph.width);
        FontWriter_Put32(bytes, at + 28, (uint32_t)glyph.present);
    }
    return bytes;
}

PrebuiltPixelFont FontWriter_PixelFont(const PixelFontStyle& style, int32_t textureWidth, int32_t textureHeight,
                                       float spacing, float spaceWidth)
{
    PrebuiltPixelFont font;
    PixelFontPicture& texture = font.texture;
    texture.width = textureWidth;
    texture.height = textureHeight;
    // Transparent between the glyphs, in the background's colour so that filtering brings in no other.
    uint32_t clear = style.background & 0x00FFFFFFu;
    texture.pixels.assign((size_t)textureWidth * (size_t)textureHeight, clear);
    PixelFontStyle drawn = style;
    // Glyph cells must get the same zero alpha as the gaps, or each would keep the alpha of the
    // style's own background.
    drawn.background = clear;
    int32_t height = PixelFont_PictureHeight(style);
    std::string map = PixelFont_CharMap();
    int32_t x = 0, y = 0;
    for (char c : map)
    {
        int32_t w = PixelFont_GlyphWidth(c, style);
        // The cell is the glyph plus one empty column: in a texture 256 wide, a glyph of 17 still
        // fits at x = 238 (238 + 18 = 256) but wraps from 239 on.
        if (x + w + 1 > textureWidth)
        {
            x = 0;
            y += height + 1;
        }
        if (y + height + 1 > textureHeight)
            std::abort(); // a sample-data layout that does not fit is a fault of the builder
        PixelFont_Draw(&texture, c, x, y, drawn);
        // The table is indexed by character code; the cast keeps the index in 0..255 where char is
        // signed.
        WfnGlyph& glyph = font.wfn.glyphs[(unsigned char)c];
        glyph.left = (float)x / (float)textureWidth;
        glyph.top = (float)y / (float)textureHeight;
        // For x = 18 and w = 17 in a width of 256, left is 18/256 and right 36/256: 18 texels, the
        // same as the width stored below.
        glyph.right = (float)(x + w + 1) / (float)textureWidth;
        glyph.bottom = (float)(y + height + 1) / (float)textureHeight;
        glyph.width = (float)(w + 1);
        glyph.present = 1;
        x += w + 1;
    }
    font.wfn.nmbrOfChars = (int32_t)map.size();
    font.wfn.spacing = spacing;
    font.wfn.spaceWidth = spaceWidth;
    font.wfn.aspectRatio = 1.0f;
    font.wfn.height = (float)height;
    return font;
}

std::vector<uint8_t> FontWriter_PictureTga(const PixelFontPicture& picture)
{
    TgaWriterImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.pixelDepth = 32;
    image.pixels = picture.pixels;
    return TgaWriter_Write(image);
}

PixelFontStyle FontWriter_DebugFontStyle()
{
    PixelFontStyle style;
    style.scale = 2;
    style.ink = ImageWriter_Rgba(255, 255, 255);
    style.shadow = ImageWriter_Rgba(48, 48, 48);
    style.background = ImageWriter_Rgba(0, 0, 0);
    return style;
}

PixelFontStyle FontWriter_EditFontStyle()
{
    PixelFontStyle style;
    style.scale = 3;
    style.ink = ImageWriter_Rgba(150, 210, 255);
    style.shadow = ImageWriter_Rgba(20, 40, 110);
    style.background = ImageWriter_Rgba(0, 0, 0);
    return style;
}

static void FontWriter_WriteSampleFonts(const std::string& dataDir)
{
    const std::vector<uint8_t> picture =
        FontWriter_PictureTga(PixelFont_Row(PixelFont_CharMap(), FontWriter_DebugFontStyle(), 2));
    SampleData_WriteFile(dataDir, FONTWRITER_DEBUG_FONT ".tga", picture.data(), picture.size());

    PrebuiltPixelFont font = FontWriter_PixelFont(FontWriter_EditFontStyle(), 256, 256, 1.0f, 9.0f);
    const std::vector<uint8_t> wfn = FontWriter_Wfn(font.wfn);
    SampleData_WriteFile(dataDir, FONTWRITER_EDIT_FONT ".wfn", wfn.data(), wfn.size());
    const std::vector<uint8_t> texture = FontWriter_PictureTga(font.texture);
    SampleData_WriteFile(dataDir, FONTWRITER_EDIT_FONT ".tga", texture.data(), texture.size());
}
SAMPLE_DATA_STEP("fonts", FontWriter_WriteSampleFonts);
