/*
 * Keeps a small pool of fonts shared by name and reference count, and turns text into textured
 * quads for Direct3D. A font comes either from a prebuilt glyph file or from cutting a picture
 * into glyphs; both ways end in the same 256-record glyph table and one material, which is what
 * measuring and drawing read. Font_Init must run before a font can be found or created, and each
 * successful create is matched by one Destroy. A draw call binds the material, checks its
 * arguments, places the text by its justify value, fills vertices through the blitter and then
 * sets the raster states back. An optional recorder notes the texts passed to the draw calls.
 */
#include "Font.h"

#include "Assert.h"
#include "Blitter.h"
#include "DebugOptions.h"
#include "FileSys.h"
#include "Heap.h"
#include "Image.h"
#include "Material.h"
#include "PtrListDL.h"
#include "Str.h"
#include "System.h"
#include "View.h"

#include <cstdio>
#include <cstring>

// Ten header words take 40 bytes; the word at 40 holds the glyph table's offset, which makes 44.
#define FONT_WFN_HEADER_SIZE 44
#define FONT_WFN_GLYPH_TABLE_OFFSET 40
// 256 records of 32 bytes, 8192 bytes, both in memory and in a prebuilt file.
#define FONT_GLYPH_TABLE_SIZE (FONT_GLYPHS * (int32)sizeof(FontGlyph))
// Size of the texture built by MakeFont; its glyph rectangles are divided by these two numbers to
// get 0..1 coordinates.
#define FONT_DEST_WIDTH 256
#define FONT_DEST_HEIGHT 512
#define FONT_FIXED_SHIFT 4 // positions in sixteenths of a pixel

// Read as a NULL-terminated array of pointers, which is what ends the walk in Font::Find.
static PtrListDL<Font> fontPool;
static bool initialised = false;

static bool bRecordTexts = false;
static FontTestText recordedTexts[FONT_TEST_MAX_TEXTS];
static int32 nmbrOfRecordedTexts = 0;

// Switching off only stops new notes; those already taken stay readable until Font_TestClearTexts.
void Font_TestRecordTexts(bool bOn)
{
    bRecordTexts = bOn;
}

// Only the count is reset, so a pointer got earlier from Font_TestGetText will see its slot
// overwritten by later texts.
void Font_TestClearTexts()
{
    nmbrOfRecordedTexts = 0;
}

int32 Font_TestGetTextCount()
{
    return nmbrOfRecordedTexts;
}

const FontTestText* Font_TestGetText(int32 index)
{
    return index >= 0 && index < nmbrOfRecordedTexts ? &recordedTexts[index] : NULL;
}

static void Font_RecordText(const Font* pFont, const char* pText, float x, float y, int32 justify, uint32 colour,
                            bool b3d)
{
    // Once the array is full the first texts are kept and later ones are dropped.
    if (!bRecordTexts || nmbrOfRecordedTexts >= FONT_TEST_MAX_TEXTS)
        return;
    FontTestText* pRecord = &recordedTexts[nmbrOfRecordedTexts++];
    // The font is noted without taking a reference, so the pointer does not keep it alive.
    pRecord->pFont = pFont;
    // The "%s" format keeps a percent sign inside the text from being read as a conversion.
    std::snprintf(pRecord->text, sizeof(pRecord->text), "%s", pText);
    pRecord->x = x;
    pRecord->y = y;
    pRecord->justify = justify;
    pRecord->colour = colour;
    pRecord->b3d = b3d;
}

// The "Font Options" menu's variables; the drawing does not read them.
static uint8 bShowFontWrapping = 0;
static float fontCrossHair[4];

void Font_Init()
{
    if (initialised)
    {
        Assert_Fail("!initialised", "There was an attempt to reinitialise the Font module", __FILE__, __LINE__);
        return;
    }
    fontPool.Init(FONT_MAX_FONTS);
    initialised = true;
    DebugMenu* pMenu = DebugOptions_CreateMenu(DebugOptions_GetEngineMenu(), "Font Options");
    DebugOptions_CreateToggle(pMenu, "Show font wrapping area", NULL, &bShowFontWrapping, NULL);
    DebugOptions_CreatePoint(pMenu, "CrossHair: ", NULL, fontCrossHair, NULL);
}

// Fonts should be destroyed before this: Font::Destroy is what frees their maps, glyph tables and
// materials, and it needs the pool to take the record back.
void Font_Deinit()
{
    if (!initialised)
    {
        Assert_Fail("initialised", "Font module uninitialised", __FILE__, __LINE__);
        return;
    }
    fontPool.Deinit();
    initialised = false;
}

bool Font_IsInitialised()
{
    return initialised;
}

// Linear search that ignores case. It adds no reference; Create and LoadPrebuilt raise the count
// themselves when they hand out a font found here.
Font* Font::Find(const char* pName)
{
    if (!initialised)
    {
        Assert_Fail("initialised", "Font::Find - module is uninitialised", __FILE__, __LINE__);
        return NULL;
    }
    for (Font** pp = fontPool.GetFirst(); *pp; pp++)
    {
        if (FileSys_CompareNames((*pp)->name, pName) == 0)
            return *pp;
    }
    return NULL;
}

// A fresh record from the pool with the name (at most 31 characters) and one reference.
static Font* Font_Take(const char* pName)
{
    Font* pFont = fontPool.Add();
    if (!pFont)
        return NULL;
    // Clearing the record makes its pointers NULL, which Destroy relies on to tell what there is
    // to free.
    std::memset(pFont, 0, sizeof(Font));
    // Sharing works for names of up to 31 characters; a longer one is stored cut and no longer
    // equals the full name that Find is given.
    std::snprintf(pFont->name, sizeof(pFont->name), "%s", pName);
    pFont->referenceCount = 1;
    return pFont;
}

// Builds the little-endian word byte by byte, so the offset needs no alignment. The caller must
// have checked that four bytes exist there.
static uint32 Font_Read32(const uint8* pData, int32 offset)
{
    return (uint32)pData[offset] | ((uint32)pData[offset + 1] << 8) | ((uint32)pData[offset + 2] << 16) |
           ((uint32)pData[offset + 3] << 24);
}

static float Font_ReadFloat(const uint8* pData, int32 offset)
{
    // The bits are copied rather than read through a cast pointer, which would break the aliasing
    // rules.
    uint32 bits = Font_Read32(pData, offset);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// Returns the shared font with one more reference, or reads the file into a new record. The file
// block is temporary: every path after the load frees it, and the font keeps only its own copies.
Font* Font::LoadPrebuilt(const char* pName)
{
    if (!initialised)
    {
        Assert_Fail("initialised", "Font::Create: module is uninitialised", __FILE__, __LINE__);
        return NULL;
    }
    Font* pFont = Find(pName);
    if (pFont)
    {
        pFont->referenceCount++;
        return pFont;
    }
    const char* pFileName = Str_Printf("%s.wfn", pName);
    int32 length = 0;
    uint8* pData = (uint8*)FileSys_Load(pFileName, &length, NULL, -1);
    // The file is outside input: its header and its glyph table must lie inside it.
    if (!pData || length < FONT_WFN_HEADER_SIZE)
    {
        Assert_Fail("length >= FONT_WFN_HEADER_SIZE",
                    Str_Printf("Font::Create: %s is shorter than a font header", pFileName), __FILE__, __LINE__);
        if (pData)
            Heap_MemFree(pData);
        return NULL;
    }
    uint32 tableOffset = Font_Read32(pData, FONT_WFN_GLYPH_TABLE_OFFSET);
    // The first test keeps the subtraction from wrapping, and no sum is formed that could
    // overflow. With a length of 8236, an offset of 44 leaves exactly 8192 bytes and passes; 45
    // leaves 8191 and fails.
    if (tableOffset > (uint32)length || (uint32)length - tableOffset < (uint32)FONT_GLYPH_TABLE_SIZE)
    {
        Assert_Fail("glyphTableOffset + 8192 <= length",
                    Str_Printf("Font::Create: the glyph table of %s lies outside the file", pFileName), __FILE__,
                    __LINE__);
        Heap_MemFree(pData);
        return NULL;
    }
    // The record is taken only after the file has passed its checks, so a bad file uses up no
    // place in the pool.
    pFont = Font_Take(pName);
    if (!pFont)
    {
        Heap_MemFree(pData);
        return NULL;
    }
    // Field by field: the file's map word is a pointer of the program that wrote it, never one of ours.
    FontData& data = pFont->fontData;
    data.nmbrOfChars = (int32)Font_Read32(pData, 0);
    data.unused1 = (int32)Font_Read32(pData, 4);
    data.spacing = Font_ReadFloat(pData, 8);
    data.spaceWidth = Font_ReadFloat(pData, 12);
    data.aspectRatio = Font_ReadFloat(pData, 16);
    for (int32 i = 0; i < 3; i++)
        data.unused5[i] = (int32)Font_Read32(pData, 20 + 4 * i);
    data.pCharMap = NULL;
    data.height = Font_ReadFloat(pData, 36);
    pFont->pGlyphs = (FontGlyph*)Heap_MemAlloc(FONT_GLYPH_TABLE_SIZE);
    for (int32 i = 0; i < FONT_GLYPHS; i++)
    {
        int32 at = (int32)tableOffset + i * (int32)sizeof(FontGlyph);
        FontGlyph& glyph = pFont->pGlyphs[i];
        glyph.unused[0] = (int32)Font_Read32(pData, at);
        glyph.unused[1] = (int32)Font_Read32(pData, at + 4);
        glyph.left = Font_ReadFloat(pData, at + 8);
        glyph.top = Font_ReadFloat(pData, at + 12);
        glyph.right = Font_ReadFloat(pData, at + 16);
        glyph.bottom = Font_ReadFloat(pData, at + 20);
        glyph.width = Font_ReadFloat(pData, at + 24);
        glyph.present = (int32)Font_Read32(pData, at + 28);
    }
    Heap_MemFree(pData);
    pFont->pFontMaterial = Material::Create(pName);
    return pFont;
}

// The prebuilt file wins over the picture whenever it exists. For the picture the arguments are
// checked before a record is taken, so a refused call leaves the pool as it was.
Font* Font::Create(const char* pName, const char* pCharMap, float spacing, float aspectRatio, float spaceWidth)
{
    int32 length = 0;
    if (pName && FileSys_Exists(Str_Printf("%s.wfn", pName), &length))
        return LoadPrebuilt(pName);
    if (!initialised)
    {
        Assert_Fail("initialised", "Font::Create: module is uninitialised", __FILE__, __LINE__);
        return NULL;
    }
    // Written as a negated comparison so that a NaN is refused too.
    if (!(aspectRatio > 0.0f))
    {
        Assert_Fail("aspectRatio > 0.0f", "Font::Create: aspectRatio must be a positive value greater than zero.",
                    __FILE__, __LINE__);
        return NULL;
    }
    if (!(pCharMap != NULL))
    {
        Assert_Fail("pCharMap != NULL", "Font::Create: a map of the characters in this font was not given (pCharMap).",
                    __FILE__, __LINE__);
        return NULL;
    }
    Font* pFont = Find(pName);
    if (pFont)
    {
        // A font already in the pool is returned as it is; the map, spacing and widths given now
        // are ignored.
        pFont->referenceCount++;
        return pFont;
    }
    size_t mapLength = std::strlen(pCharMap);
    if (!(mapLength < 256))
    {
        Assert_Fail("pFont->fontData.nmbrOfChars < 256",
                    "Font::Create: Only standard alphanumeric characters supported, from 0x33 to 0xff", __FILE__,
                    __LINE__);
        return NULL;
    }
    pFont = Font_Take(pName);
    if (!pFont)
        return NULL;
    pFont->fontData.nmbrOfChars = (int32)mapLength;
    pFont->fontData.aspectRatio = aspectRatio;
    pFont->fontData.spacing = spacing;
    pFont->fontData.spaceWidth = spaceWidth;
    pFont->fontData.pCharMap = (char*)Heap_MemAlloc(mapLength + 1);
    // The copy includes the terminating NUL and belongs to the font until Destroy, so the caller's
    // string may go away.
    std::memcpy(pFont->fontData.pCharMap, pCharMap, mapLength + 1);
    pFont->pGlyphs = (FontGlyph*)Heap_MemAlloc(FONT_GLYPH_TABLE_SIZE);
    // Characters outside the map must read as not present with width 0, since MakeFont writes only
    // the glyphs it finds.
    std::memset(pFont->pGlyphs, 0, FONT_GLYPH_TABLE_SIZE);
    pFont->MakeFont();
    return pFont;
}

// Gives back one reference; the last one frees the font's parts and its pool record. A font
// without a material is refused, as that marks one not fully created or already destroyed.
void Font::Destroy()
{
    if (!(pFontMaterial != NULL))
    {
        Assert_Fail("pFontMaterial != NULL", "Font::Destroy - cannot destroy font before creation", __FILE__, __LINE__);
        return;
    }
    if (--referenceCount > 0)
        return;
    pFontMaterial->Destroy();
    pFontMaterial = NULL;
    if (fontData.pCharMap)
        Heap_MemFree(fontData.pCharMap);
    fontData.pCharMap = NULL;
    if (pGlyphs)
        Heap_MemFree(pGlyphs);
    pGlyphs = NULL;
    // Must come last: the record goes back to the pool here, and the caller's pointer is no longer
    // valid.
    fontPool.Remove(this);
}

// Whether two pixels of an image have the same colour (red, green and blue; the index when paletted).
static bool Font_SameColour(const Image* pImage, int32 x0, int32 y0, int32 x1, int32 y1)
{
    // A paletted image has one byte per pixel, others have four; the fourth is left out so that
    // transparency does not affect the comparison.
    if (pImage->pPalette)
        return pImage->pImageData[y0 * pImage->width + x0] == pImage->pImageData[y1 * pImage->width + x1];
    const uint8* a = pImage->pImageData + (y0 * pImage->width + x0) * 4;
    const uint8* b = pImage->pImageData + (y1 * pImage->width + x1) * 4;
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Scans the picture from left to right, splits it at the gap columns and packs the pieces in rows
// into a 256 by 512 image that becomes the material. With a gap at column 0, a glyph in columns 1
// to 5 and a gap at 6, start is 1 and w is 5 when column 6 triggers the copy, and start then moves
// to 7.
void Font::MakeFont()
{
    Image source;
    source.Init(name);
    int32 height = source.height;
    fontData.height = (float)height;

    // The top left pixel's colour is the background: it becomes transparent.
    if (source.pPalette)
        source.pPalette[source.pImageData[0]] &= 0x00FFFFFFu;
    else
    {
        const uint8 key[3] = {source.pImageData[0], source.pImageData[1], source.pImageData[2]};
        for (int32 i = 0; i < source.width * source.height; i++)
        {
            uint8* pPixel = source.pImageData + i * 4;
            if (pPixel[0] == key[0] && pPixel[1] == key[1] && pPixel[2] == key[2])
                pPixel[3] = 0;
        }
    }

    Image dest;
    uint32 palette[256];
    if (source.pPalette)
    {
        std::memcpy(palette, source.pPalette, sizeof(palette));
        // Entry 255 becomes transparent in the new image whatever colour the picture gave it.
        palette[255] &= 0x00FFFFFFu;
    }
    dest.Init(FONT_DEST_WIDTH, FONT_DEST_HEIGHT, source.pPalette ? palette : NULL);

    // A column is a gap between glyphs when each pixel has the colour of the one below it (the last row has none
    // below it).
    int32 start = 0, w = 0, destX = 1, destY = 1, nmbrOfGlyphs = 0;
    bool bInGlyph = false;
    // Stops when the map is used up, so further shapes in the picture are ignored.
    for (int32 x = 0; x < source.width && nmbrOfGlyphs < fontData.nmbrOfChars; x++)
    {
        bool bSeparator = true;
        // A column of one colour counts as a gap whatever that colour is, so a solid stroke over
        // the full height would split a glyph.
        for (int32 y = 0; y + 1 < height && bSeparator; y++)
            bSeparator = Font_SameColour(&source, x, y, x, y + 1);
        if (!bSeparator)
        {
            bInGlyph = true;
            w++;
            continue;
        }
        // Extra gap columns only move the start of the next glyph along; they use up no character
        // of the map.
        if (!bInGlyph)
        {
            start++;
            continue;
        }
        // A glyph that does not fit in the rest of the row starts a new one, with a blank line
        // between rows. With w at 20, destX may be at most 236.
        if (destX > FONT_DEST_WIDTH - w)
        {
            destX = 1;
            destY += height + 1;
        }
        // Leaves room for the extra line in the glyph's rectangle: with height 32 the largest
        // destY is 479, and 479 + 33 is exactly 512. After the break the remaining characters have
        // no glyph and draw as spaces.
        if (!(destY < (dest.GetHeight() - height)))
        {
            Assert_Fail("destY < (fontDest.GetHeight() - copyHeight)",
                        "Font::MakeFont: destination image is not large enough", __FILE__, __LINE__);
            break;
        }
        dest.Copy(&source, start, 0, w, height, destX, destY);
        // The k-th glyph found is the k-th character of the map; characters 128 to 255 index as unsigned.
        FontGlyph& glyph = pGlyphs[(uint8)fontData.pCharMap[nmbrOfGlyphs++]];
        glyph.left = (float)destX / (float)FONT_DEST_WIDTH;
        glyph.top = (float)destY / (float)FONT_DEST_HEIGHT;
        // The rectangle and the width take in one column and one line beyond the copied pixels.
        // For w of 5 at destX 1 it spans columns 1 to 7, the width is 6 and the next glyph starts
        // at 8, one column clear of it.
        glyph.right = (float)(destX + w + 1) / (float)FONT_DEST_WIDTH;
        glyph.bottom = (float)(destY + height + 1) / (float)FONT_DEST_HEIGHT;
        glyph.width = (float)(w + 1);
        glyph.present = 1;
        destX += w + 2;
        start += w + 1;
        w = 0;
        bInGlyph = false;
    }

    // A space width of 0 asks for a default: the advance of the digit 2. If the map has no 2, its
    // cleared record gives width 0 and the spacing alone is used.
    if (fontData.spaceWidth == 0.0f)
        fontData.spaceWidth = pGlyphs[(uint8)'2'].width + fontData.spacing;

    pFontMaterial = Material::Create(name, &dest);
    if (!(pFontMaterial != NULL))
        Assert_Fail("pFontMaterial != NULL", "Font::MakeFont: failed to create material.", __FILE__, __LINE__);
    source.Deinit();
    dest.Deinit();
}

// The glyph a character draws with, or NULL for a space, a control character or a missing glyph.
static const FontGlyph* Font_Glyph(const FontGlyph* pGlyphs, char c)
{
    // The cast matters where char is signed: codes from 128 up would otherwise be negative
    // indices.
    uint8 code = (uint8)c;
    if (code <= 32 || !pGlyphs[code].present)
        return NULL;
    return &pGlyphs[code];
}

// Sums the advances in unscaled font pixels; a NULL text gives 0. The spacing after the last glyph
// is included: with glyph widths 6 and 8, spacing 1 and space width 5, "A B" gives 7 + 5 + 9 = 21.
float Font::GetTextWidth(const char* pText) const
{
    float width = 0.0f;
    for (const char* p = pText; p && *p; p++)
    {
        const FontGlyph* pGlyph = Font_Glyph(pGlyphs, *p);
        width += pGlyph ? pGlyph->width + fontData.spacing : fontData.spaceWidth;
    }
    return width;
}

uint32 Font_ConvertColour(uint32 colour)
{
    // Each byte (128 full) times 255 / 128 at its own place; a red, green or blue above 255 carries its ninth
    // bit into the byte above, an alpha above 255 loses it.
    uint32 packed = 0;
    for (int32 i = 0; i < 4; i++)
    {
        uint32 c = (colour >> (8 * i)) & 0xFFu;
        // 128 gives 255 and 64 gives 127. The largest input, 255, gives 508, so at most one bit
        // lies above the byte.
        uint32 v = (c * 255u) >> 7;
        packed |= (v & 0xFFu) << (8 * i);
        if (i < 3)
            packed |= ((v >> 8) & 1u) << (8 * (i + 1));
    }
    uint32 r = packed & 0xFFu, g = (packed >> 8) & 0xFFu, b = (packed >> 16) & 0xFFu, a = packed >> 24;
    // Red and blue change places: red comes in as the lowest byte, while the device word has blue
    // there.
    return (a << 24) | (r << 16) | (g << 8) | b;
}

static bool Font_CheckJustify(int32 justify)
{
    // 3, 7 and 11 would set centre and right together, and 12 upwards sets both vertical bits.
    if (justify == 3 || justify == 7 || justify > 10)
    {
        Assert_Fail("false", Str_Printf("Bad justify value %d", justify), __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Whole pixels from sixteenths, rounding down (towards minus infinity for negative positions too).
static int32 Font_ToPixels(int32 sixteenths)
{
    // Negative values are negated first because shifting them right was not portable: -1 gives -1,
    // -16 gives -1 and -17 gives -2.
    return sixteenths >= 0 ? sixteenths >> FONT_FIXED_SHIFT : -((-sixteenths + 15) >> FONT_FIXED_SHIFT);
}

// An index into a table of n entries that repeats (a negative first index counts from the end).
static int32 Font_Cycle(int32 index, int32 n)
{
    // The remainder takes the sign of the index, so -1 with 3 entries is first -1 and then becomes
    // 2. n must be above zero; both callers check that.
    int32 i = index % n;
    return i < 0 ? i + n : i;
}

static void Font_PutVertex(DX8Vertex* pVertex, float x, float y, float z, DWORD colour, float u, float v)
{
    pVertex->x = x;
    pVertex->y = y;
    pVertex->z = z;
    pVertex->colour = colour;
    pVertex->u = u;
    pVertex->v = v;
}

// The cull mode and fill mode every drawing leaves behind.
static void Font_RestoreRaster()
{
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, cullingDisabled ? D3DCULL_NONE : D3DCULL_CW);
    pd3dDevice->SetRenderState(D3DRS_FILLMODE, System_GetDebugFillMode());
}

// What every drawing starts with: the font's material on stage 0, the current view and the checks of the text
// and the justify value. NULL (after the check) when the text cannot be drawn.
static View* Font_BeginDraw(Material* pMaterial, const char* pText, int32 justify)
{
    // Bound before the checks, so even a refused text leaves this material on stage 0.
    pMaterial->Use(0);
    View* pView = View_GetCurrent();
    if (!(pText != NULL))
    {
        Assert_Fail("pText != NULL", "Attempt to draw NULL text", __FILE__, __LINE__);
        return NULL;
    }
    if (!(pView != NULL))
    {
        Assert_Fail("pView != NULL", Str_Printf("No current view to draw text '%s' to!", pText), __FILE__, __LINE__);
        return NULL;
    }
    return Font_CheckJustify(justify) ? pView : NULL;
}

// Works in two passes with the same glyph test: the first counts glyphs to size the vertex lock,
// the second writes six vertices for each. The two must agree, or the writes would not match the
// locked range.
void Font::DrawText2d(const char* pText, float x, float y, float z, float scaleX, float scaleY, int32 justify,
                      uint32 colour, bool bDepthAlways)
{
    View* pView = Font_BeginDraw(pFontMaterial, pText, justify);
    if (!pView)
        return;
    // Noted before the test for visible glyphs, so a text of spaces alone is recorded though
    // nothing is drawn.
    Font_RecordText(this, pText, x, y, justify, colour, false);

    // Position and justification are worked out in sixteenths and rounded down to whole pixels
    // once, before drawing; the pen then moves in floats.
    int32 X = (int32)((x + pView->viewport[0]) * 16.0f);
    int32 Y = (int32)((y + pView->viewport[1]) * 16.0f);
    int32 H = (int32)(scaleY * fontData.height * 16.0f);
    float W = scaleX * GetTextWidth(pText);
    int32 nmbrOfGlyphs = 0;
    for (const char* p = pText; *p; p++)
        nmbrOfGlyphs += Font_Glyph(pGlyphs, *p) ? 1 : 0;
    switch (justify & 3)
    {
    case FONT_JUSTIFY_CENTRE:
        // Half the width in sixteenths is W times 8. For x 100.5, a viewport at 0 and W 21, X goes
        // from 1608 to 1440, which is pixel 90.
        X -= (int32)(W * 8.0f);
        break;
    case FONT_JUSTIFY_RIGHT:
        X -= (int32)(W * 16.0f);
        break;
    }
    if (justify & FONT_JUSTIFY_VCENTRE)
        Y -= H / 2;
    else if (justify & FONT_JUSTIFY_BOTTOM)
        Y += H;
    X = Font_ToPixels(X);
    Y = Font_ToPixels(Y);
    H = Font_ToPixels(H);
    DWORD deviceColour = Font_ConvertColour(colour);

    // Nothing to draw (no glyph in the text): no state changes, no vertices.
    if (nmbrOfGlyphs == 0)
        return;

    if (bDepthAlways)
    {
        pd3dDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        pd3dDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    }
    Blitter_SetStream();
    pd3dDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    // Needed because the two triangles of each glyph below wind in opposite directions; with
    // culling on, one of them would vanish.
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);

    int32 nmbrOfVertices = nmbrOfGlyphs * 6;
    DX8Vertex* pVertex =
        Blitter_LockVertices(nmbrOfVertices, "result == D3D_OK", "Font::DrawText: failed to lock pVerticeList");
    if (!pVertex)
        return;
    float pen = (float)X;
    float top = (float)Y;
    // The extra pixel matches the extra line in the glyph rectangles of MakeFont, so at scale 1
    // one texel falls on one pixel.
    float bottom = (float)(Y + H + 1);
    for (const char* p = pText; *p; p++)
    {
        const FontGlyph* pGlyph = Font_Glyph(pGlyphs, *p);
        if (!pGlyph)
        {
            pen += scaleX * fontData.spaceWidth;
            continue;
        }
        float right = pen + scaleX * pGlyph->width;
        Font_PutVertex(pVertex++, pen, top, z, deviceColour, pGlyph->left, pGlyph->top);
        Font_PutVertex(pVertex++, right, top, z, deviceColour, pGlyph->right, pGlyph->top);
        Font_PutVertex(pVertex++, pen, bottom, z, deviceColour, pGlyph->left, pGlyph->bottom);
        Font_PutVertex(pVertex++, right, top, z, deviceColour, pGlyph->right, pGlyph->top);
        Font_PutVertex(pVertex++, pen, bottom, z, deviceColour, pGlyph->left, pGlyph->bottom);
        Font_PutVertex(pVertex++, right, bottom, z, deviceColour, pGlyph->right, pGlyph->bottom);
        pen += scaleX * (pGlyph->width + fontData.spacing);
    }
    // The buffer must be unlocked before the device draws from it.
    pVerticeList->Unlock();

    Blitter2D saved;
    Blitter_Begin2D(&saved);
    Blitter_DrawAtCursor(D3DPT_TRIANGLELIST, nmbrOfVertices, (UINT)nmbrOfGlyphs * 2);

    if (bDepthAlways)
    {
        // These are set to fixed values, not to what was there before, so a caller using other
        // depth states must set them again.
        pd3dDevice->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        pd3dDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    }
    Font_RestoreRaster();
    Blitter_End2D(&saved);
}

void Font::DrawText(const char* pText, float x, float y, float scaleX, float scaleY, int32 justify, uint32 colour)
{
    // With the depth test always passing and depth writes off, the z of 1 does not decide what is
    // visible.
    DrawText2d(pText, x, y, 1.0f, scaleX, scaleY, justify, colour, true);
}

void Font::DrawTextZ(const char* pText, float x, float y, float z, float scaleX, float scaleY, int32 justify,
                     uint32 colour)
{
    DrawText2d(pText, x, y, z, scaleX, scaleY, justify, colour, false);
}

// Draws each glyph as its own four-vertex strip, so each can have its own offset and colour. The
// scales turn font pixels into world units.
void Font::DrawText3d(const char* pText, const Vector* pPos, float scaleX, float scaleY, int32 justify,
                      const Vector* pOffsets, int32 nmbrOfOffsets, int32 firstOffset, const uint32* pColours,
                      int32 nmbrOfColours, int32 firstColour)
{
    if (!Font_BeginDraw(pFontMaterial, pText, justify))
        return;
    if (!(pPos != NULL))
    {
        Assert_Fail("pPos != NULL", "Must give text a world position", __FILE__, __LINE__);
        return;
    }
    Font_RecordText(this, pText, pPos->x, pPos->y, justify, 0x80808080u, true);
    bool bAnyGlyph = false;
    for (const char* p = pText; *p && !bAnyGlyph; p++)
        bAnyGlyph = Font_Glyph(pGlyphs, *p) != NULL;
    if (!bAnyGlyph)
        return;

    float width = GetTextWidth(pText) * scaleX;
    float height = fontData.height * scaleY;
    float x = pPos->x, y = pPos->y, z = pPos->z;
    switch (justify & 3)
    {
    case FONT_JUSTIFY_CENTRE:
        x -= width / 2.0f;
        break;
    case FONT_JUSTIFY_RIGHT:
        x -= width;
        break;
    }
    // World y points up and y is the top edge. With a height of 8 and a position of 10, centring
    // spans 14 down to 6, and bottom justification 18 down to 10.
    if (justify & FONT_JUSTIFY_VCENTRE)
        y += height / 2.0f;
    else if (justify & FONT_JUSTIFY_BOTTOM)
        y += height;

    Blitter_SetStream();
    pd3dDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    pd3dDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // 128 in each byte converts to 0xFFFFFFFF, which is used when no colours are given.
    const DWORD white = Font_ConvertColour(0x80808080u);
    float pen = x;
    int32 glyphIndex = 0;
    for (const char* p = pText; *p; p++)
    {
        const FontGlyph* pGlyph = Font_Glyph(pGlyphs, *p);
        if (!pGlyph)
        {
            pen += scaleX * fontData.spaceWidth;
            continue;
        }
        Vector offset = {0.0f, 0.0f, 0.0f, 0.0f};
        // The offset moves only this glyph; the pen is untouched, so the following glyphs keep
        // their places.
        if (pOffsets && nmbrOfOffsets > 0)
            offset = pOffsets[Font_Cycle(firstOffset + glyphIndex, nmbrOfOffsets)];
        DWORD colour = white;
        if (pColours && nmbrOfColours > 0)
            colour = Font_ConvertColour(pColours[Font_Cycle(firstColour + glyphIndex, nmbrOfColours)]);
        // Counts drawn glyphs only: in "A B" the B takes the second offset and colour, not the
        // third.
        glyphIndex++;
        float left = pen + offset.x, right = pen + scaleX * pGlyph->width + offset.x;
        float top = y + offset.y, bottom = y - height + offset.y;
        float depth = z + offset.z;
        DX8Vertex* pVertex =
            Blitter_LockVertices(4, "result == D3D_OK", "Font::DrawText3d: failed to lock pVerticeList");
        // Leaves the loop rather than the function, so the raster states are still restored below.
        if (!pVertex)
            break;
        Font_PutVertex(pVertex + 0, left, top, depth, colour, pGlyph->left, pGlyph->top);
        Font_PutVertex(pVertex + 1, right, top, depth, colour, pGlyph->right, pGlyph->top);
        Font_PutVertex(pVertex + 2, left, bottom, depth, colour, pGlyph->left, pGlyph->bottom);
        Font_PutVertex(pVertex + 3, right, bottom, depth, colour, pGlyph->right, pGlyph->bottom);
        pVerticeList->Unlock();
        // Drawn without the Blitter_Begin2D and Blitter_End2D pair of DrawText2d, as these
        // positions are in the world and not on the screen.
        Blitter_DrawAtCursor(D3DPT_TRIANGLESTRIP, 4, 2);
        pen += scaleX * (pGlyph->width + fontData.spacing);
    }
    Font_RestoreRaster();
}
