// Fonts: named, shared bitmap fonts whose glyphs sit in one texture drawn through the font's material. A font is
// loaded prebuilt from a ".wfn" file or built from a picture of its characters in a row; text is drawn as
// textured quads in the 2D screen or in the world.
#pragma once

#include "Types.h"
#include "Vector.h"

class Material;

#define FONT_MAX_FONTS 7
#define FONT_NAME_SIZE 32
#define FONT_GLYPHS 256

// Horizontal (0 left edge at x, 1 centred, 2 right edge) plus vertical (0 top at y, 4 centred, 8 bottom at y).
enum FontJustify
{
    FONT_JUSTIFY_LEFT = 0,
    FONT_JUSTIFY_CENTRE = 1,
    FONT_JUSTIFY_RIGHT = 2,
    FONT_JUSTIFY_VCENTRE = 4,
    FONT_JUSTIFY_BOTTOM = 8,
};

// The font header: the first ten words of a ".wfn" file (held in memory with a pointer for the map).
struct FontData
{
    int32 nmbrOfChars;
    int32 unused1;
    float spacing;    // added after each glyph, in font pixels
    float spaceWidth; // advance of a space, a control character or a missing glyph
    float aspectRatio;
    int32 unused5[3];
    char* pCharMap; // an owned copy of the map of a font built from a picture; NULL for a prebuilt one
    float height;   // font pixels
};

// A glyph record, the same 32 bytes in memory and in a ".wfn" file.
struct FontGlyph
{
    int32 unused[2];
    float left, top, right, bottom; // texture rectangle, 0..1
    float width;                    // font pixels
    int32 present;
};
static_assert(sizeof(FontGlyph) == 32, "glyph records are 32 bytes");

class Font
{
  public:
    FontData fontData;
    FontGlyph* pGlyphs; // 256, by character code
    Material* pFontMaterial;
    char name[FONT_NAME_SIZE];
    int32 referenceCount;

    // Shared by name: a ".wfn" file of the name is loaded and the other arguments are not used; else the font is
    // built from the picture of the name with the characters of the map in the order they stand there.
    static Font* Create(const char* pName, const char* pCharMap, float spacing, float aspectRatio, float spaceWidth);
    static Font* Find(const char* pName);
    void Destroy();

    float GetTextWidth(const char* pText) const;
    float GetHeight() const { return fontData.height; }

    // Colours are words whose bytes are red, green, blue, alpha in memory, 128 full intensity.
    void DrawText(const char* pText, float x, float y, float scaleX, float scaleY, int32 justify, uint32 colour);
    // The same at vertex depth z, depth-tested and written as the current state says.
    void DrawTextZ(const char* pText, float x, float y, float z, float scaleX, float scaleY, int32 justify,
                   uint32 colour);
    // Text in the world's x-y plane at a point; glyph i moved by pOffsets[(firstOffset + i) % nmbrOfOffsets] and
    // coloured by pColours[(firstColour + i) % nmbrOfColours] when given.
    void DrawText3d(const char* pText, const Vector* pPos, float scaleX, float scaleY, int32 justify,
                    const Vector* pOffsets, int32 nmbrOfOffsets, int32 firstOffset, const uint32* pColours,
                    int32 nmbrOfColours, int32 firstColour);

  private:
    static Font* LoadPrebuilt(const char* pName);
    void MakeFont();
    void DrawText2d(const char* pText, float x, float y, float z, float scaleX, float scaleY, int32 justify,
                    uint32 colour, bool bDepthAlways);
};

void Font_Init();
void Font_Deinit();
bool Font_IsInitialised();

// A text colour (bytes red, green, blue, alpha; 128 full) as the device's ARGB word.
uint32 Font_ConvertColour(uint32 colour);

// Test control: while on, every text drawn is noted, in order (up to FONT_TEST_MAX_TEXTS texts, each cut to 63
// characters). Off at start: the running game keeps no such record.
#define FONT_TEST_MAX_TEXTS 256
struct FontTestText
{
    const Font* pFont;
    char text[64];
    float x, y; // as given (a 3D text: its position's x and y)
    int32 justify;
    uint32 colour; // as given; 3D texts note 0x80808080
    bool b3d;
};
void Font_TestRecordTexts(bool bOn);
void Font_TestClearTexts();
int32 Font_TestGetTextCount();
const FontTestText* Font_TestGetText(int32 index);
