/*
 * Checks the built-in pixel font from its glyph rows up to the finished font. The first tests look
 * at single glyphs and at a row drawn with ink, shadow and background. The later ones read the
 * serialised font at fixed byte offsets and compare each packed glyph's texture coordinates with
 * its size in pixels. Expected sizes follow from the style's scale, so a change to the font's
 * rows, the shadow or the scale moves many of these numbers at once.
 */
#include "FontWriter.h"
#include "PixelFont.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

TEST(PixelFont, EveryPrintableCharacterHasAGlyphWithInkInEveryColumn)
{
    std::string map = PixelFont_CharMap();
    // '!' is 0x21 and '~' is 0x7E, which makes 94 characters; the space before them and 0x7F after
    // them have no glyph.
    ASSERT_EQ(map.size(), 94u);
    EXPECT_EQ(map.front(), '!');
    EXPECT_EQ(map.back(), '~');
    for (char c : map)
    {
        std::vector<std::string> rows = PixelFont_Glyph(c);
        ASSERT_EQ(rows.size(), (size_t)PIXELFONT_ROWS) << c;
        for (const std::string& row : rows)
        {
            EXPECT_EQ(row.size(), rows[0].size()) << c;
            EXPECT_EQ(row.find_first_not_of("#."), std::string::npos) << c;
        }
        // A column without ink would read as the gap between two glyphs in a picture font.
        for (size_t column = 0; column < rows[0].size(); column++)
        {
            bool bInk = false;
            for (const std::string& row : rows)
                bInk = bInk || row[column] == '#';
            EXPECT_TRUE(bInk) << c << " column " << column;
        }
    }
    EXPECT_TRUE(PixelFont_Glyph(' ').empty());
    EXPECT_TRUE(PixelFont_Glyph('\x7f').empty());
}

TEST(PixelFont, RowPutsGlyphsBetweenBackgroundColumnsWithMarginsAboveAndBelow)
{
    PixelFontStyle style;
    PixelFontPicture row = PixelFont_Row("|-", style, 2);
    EXPECT_EQ(row.height, 20);
    // At two pixels per font column, '|' takes 3 pixels and '-' takes 9, each with one shadow
    // column. With three background strips of 2 that is 18: '|' has its ink in columns 2 and 3 and
    // its shadow in 4.
    EXPECT_EQ(row.width, 2 + (1 * 2 + 1) + 2 + (4 * 2 + 1) + 2);
    auto at = [&](int x, int y) { return row.pixels[(size_t)y * (size_t)row.width + (size_t)x]; };
    for (int y = 0; y < row.height; y++)
    {
        EXPECT_EQ(at(0, y), style.background);
        EXPECT_EQ(at(1, y), style.background);
        EXPECT_EQ(at(5, y), style.background); // after '|' and its shadow
    }
    // '|' fills rows 1 to 8 of the font: picture rows 2 to 17; its shadow is one pixel to the right and below.
    EXPECT_EQ(at(2, 1), style.background);
    EXPECT_EQ(at(2, 2), style.ink);
    EXPECT_EQ(at(3, 17), style.ink);
    EXPECT_EQ(at(4, 18), style.shadow);
    // The shadow is shifted right as well as down, so below the glyph it starts at column 3, not
    // 2.
    EXPECT_EQ(at(2, 18), style.background);
}

TEST(FontWriter, WfnHoldsTheHeaderWordsAndTheGlyphTableAtItsOffset)
{
    WfnFont font;
    font.nmbrOfChars = 94;
    font.spacing = 1.5f;
    font.spaceWidth = 6.0f;
    font.aspectRatio = 1.8f;
    font.height = 20.0f;
    font.glyphTableOffset = 48;
    font.glyphs[200] = WfnGlyph{0.25f, 0.5f, 0.75f, 1.0f, 9.0f, 1};
    std::vector<uint8_t> bytes = FontWriter_Wfn(font);
    // 256 glyph records of 32 bytes follow the 48 header bytes. Record 200 therefore starts at
    // 6448, and its six fields fill bytes 8 to 31 after two leading words.
    ASSERT_EQ(bytes.size(), 48u + 8192u);
    auto word = [&](size_t at)
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; i++)
            value |= (uint32_t)bytes[at + (size_t)i] << (8 * i);
        return value;
    };
    auto real = [&](size_t at)
    {
        uint32_t bits = word(at);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    };
    EXPECT_EQ(word(0), 94u);
    EXPECT_EQ(real(8), 1.5f);
    EXPECT_EQ(real(12), 6.0f);
    EXPECT_EQ(real(16), 1.8f);
    EXPECT_EQ(word(32), 0u);
    EXPECT_EQ(real(36), 20.0f);
    EXPECT_EQ(word(40), 48u);
    size_t glyph = 48 + 200 * 32;
    EXPECT_EQ(word(glyph), 0u);
    EXPECT_EQ(real(glyph + 8), 0.25f);
    EXPECT_EQ(real(glyph + 20), 1.0f);
    EXPECT_EQ(real(glyph + 24), 9.0f);
    EXPECT_EQ(word(glyph + 28), 1u);
}

TEST(FontWriter, PrebuiltPixelFontPacksEveryGlyphInsideItsTexture)
{
    PixelFontStyle style;
    style.scale = 3;
    PrebuiltPixelFont font = FontWriter_PixelFont(style, 256, 256, 1.0f, 9.0f);
    EXPECT_EQ(font.wfn.height, 30.0f);
    EXPECT_EQ(font.wfn.nmbrOfChars, 94);
    int32_t present = 0;
    for (int i = 0; i < WFN_GLYPHS; i++)
    {
        const WfnGlyph& g = font.wfn.glyphs[i];
        // Added as a number, so the total of 94 also relies on the flag being exactly 0 or 1.
        present += g.present;
        if (!g.present)
            continue;
        EXPECT_GE(g.left, 0.0f);
        EXPECT_LE(g.right, 1.0f);
        EXPECT_LE(g.bottom, 1.0f);
        // Exact comparison works because multiples of 1/256 have no rounding error in a float: a
        // glyph 5 pixels wide gives exactly 5.
        EXPECT_EQ((g.right - g.left) * 256.0f, g.width) << i;
        // One row more than the font height of 30.
        EXPECT_EQ((g.bottom - g.top) * 256.0f, 31.0f) << i;
    }
    EXPECT_EQ(present, 94);
    EXPECT_EQ(font.wfn.glyphs[(int)'!'].width, 5.0f); // one column of 3 pixels, its shadow and the empty column
}
