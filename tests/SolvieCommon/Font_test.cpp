#include "Font.h"

#include "DebugOptions.h"
#include "FontWriter.h"
#include "ImageWriter.h"
#include "Material.h"
#include "PixelFont.h"
#include "RenderTestEnv.h"
#include "System.h"
#include "View.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
// The prebuilt fixture font "Test": 'A' 10 wide, 'B' 6 wide, 'a' 10 wide and the glyph of code 200 7 wide; spacing
// 1, space width 5, height 16; its texture a plain 16 x 16 picture.
WfnFont TestFont()
{
    WfnFont font;
    font.nmbrOfChars = 3;
    font.spacing = 1.0f;
    font.spaceWidth = 5.0f;
    font.aspectRatio = 1.8f;
    font.height = 16.0f;
    font.glyphs[(int)'A'] = WfnGlyph{0.0f, 0.0f, 0.5f, 0.5f, 10.0f, 1};
    font.glyphs[(int)'B'] = WfnGlyph{0.5f, 0.0f, 1.0f, 0.5f, 6.0f, 1};
    font.glyphs[(int)'a'] = WfnGlyph{0.0f, 0.5f, 0.5f, 1.0f, 10.0f, 1};
    font.glyphs[200] = WfnGlyph{0.5f, 0.5f, 1.0f, 1.0f, 7.0f, 1};
    return font;
}

// The render modules, the debug menu and the font module over a scratch folder that holds the fixture font; the
// test writes more files before Start.
class FontTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        env.Write("Test.wfn", FontWriter_Wfn(TestFont()));
        env.Write("Test.tga", ImageWriter_PictureTga(16, 16, ImageWriter_Rgba(255, 255, 255), 0, ""));
    }
    void TearDown() override
    {
        if (Font_IsInitialised())
            Font_Deinit();
        if (DebugOptions_IsInitialised())
            DebugOptions_Deinit();
        env.Stop();
    }
    bool Start(bool bPictures = false)
    {
        if (!env.Start(bPictures))
            return false;
        DebugOptions_Init();
        Font_Init();
        return true;
    }
    RenderTestEnv env;
};

// The vertices of the draws since the log was cleared, in order.
std::vector<DX8Vertex> DrawnVertices()
{
    std::vector<DX8Vertex> vertices;
    for (const D3D8TestDraw& draw : D3D8Test_GetDraws())
    {
        const DX8Vertex* p = (const DX8Vertex*)D3D8Test_GetVertexBufferData(draw.pStream) + draw.startVertex;
        UINT n = draw.type == D3DPT_TRIANGLELIST ? draw.primitiveCount * 3 : draw.primitiveCount + 2;
        vertices.insert(vertices.end(), p, p + n);
    }
    return vertices;
}

// A font made from a picture of glyphs in a row, each glyph a block of ink of the given width and the picture's
// height less its top and bottom rows, after and between single background columns.
std::vector<uint8_t> GlyphRowTga(const std::vector<int32_t>& widths, int32_t height)
{
    TgaWriterImage image;
    image.width = 1;
    for (int32_t w : widths)
        image.width += w + 1;
    image.height = height;
    image.pixels.assign((size_t)image.width * (size_t)height, ImageWriter_Rgba(0, 0, 0));
    int32_t x = 1;
    for (int32_t w : widths)
    {
        for (int32_t y = 1; y + 1 < height; y++)
            for (int32_t i = 0; i < w; i++)
                image.pixels[(size_t)y * (size_t)image.width + (size_t)(x + i)] = ImageWriter_Rgba(255, 255, 255);
        x += w + 1;
    }
    return TgaWriter_Write(image);
}
} // namespace

TEST(Font, ColourConversionTable)
{
    struct Case
    {
        uint32 colour; // bytes red, green, blue, alpha; 128 full
        uint32 device; // ARGB
    } cases[] = {
        {0x80808080u, 0xFFFFFFFFu},                             // full white
        {0x40808080u, 0x7FFFFFFFu},                             // half alpha
        {0x00000000u, 0x00000000u}, {0x80000080u, 0xFFFF0000u}, // red
        {0x80204060u, 0xFFBF7F3Fu},                             // each channel (c x 255) >> 7
        {0x000000FFu, 0x00FC0100u}, // red above full: its ninth bit goes into green's lowest
        {0x0000FF00u, 0x0000FC01u}, // green into blue
        {0x00FF0000u, 0x010000FCu}, // blue into alpha
        {0xFF000000u, 0xFC000000u}, // alpha above full loses its ninth bit
    };
    for (const Case& c : cases)
        EXPECT_EQ(Font_ConvertColour(c.colour), c.device) << std::hex << c.colour;
}

TEST_F(FontTest, TextWidthAddsGlyphsAndSpacingAndASpaceWidthForTheRest)
{
    ASSERT_TRUE(Start());
    Font* pFont = Font::Create("Test", NULL, 0.0f, 0.0f, 0.0f);
    struct Case
    {
        const char* text;
        float width;
    } cases[] = {
        {"", 0.0f},          {"a b", 21.0f},  // 10 + 1, the space 5, 'b' missing 5
        {"AB", 18.0f},       {"A\tB", 23.0f}, // a control character takes the space width
        {"\xC8", 8.0f},                       // code 200 has a glyph: characters above 127 index the table as unsigned
        {"\xC9\xFF", 10.0f},                  // no glyph
    };
    for (const Case& c : cases)
        EXPECT_EQ(pFont->GetTextWidth(c.text), c.width) << c.text;
    EXPECT_EQ(pFont->GetHeight(), 16.0f);
    pFont->Destroy();
}

TEST_F(FontTest, DrawTextJustifyTable)
{
    ASSERT_TRUE(Start());
    Font* pFont = Font::Create("Test", NULL, 0.0f, 0.0f, 0.0f);
    // "AB" is 18 wide and 16 high at scale 1, drawn at (100, 50): in sixteenths x 1600, y 800, width 288, height 256.
    struct Case
    {
        int32 justify;
        float left, top; // the first glyph's top left corner
    } cases[] = {
        {0, 100, 50}, {1, 91, 50},  {2, 82, 50}, {4, 100, 42}, {5, 91, 42},
        {6, 82, 42},  {8, 100, 66}, {9, 91, 66}, {10, 82, 66},
    };
    for (const Case& c : cases)
    {
        D3D8Test_ClearLogs();
        pFont->DrawText("AB", 100.0f, 50.0f, 1.0f, 1.0f, c.justify, 0x80808080u);
        std::vector<DX8Vertex> v = DrawnVertices();
        ASSERT_EQ(v.size(), 12u) << c.justify;
        EXPECT_EQ(v[0].x, c.left) << c.justify;
        EXPECT_EQ(v[0].y, c.top) << c.justify;
        EXPECT_EQ(v[5].y, c.top + 17.0f) << c.justify; // the bottom is the height plus one below the top
    }
    pFont->Destroy();
}

TEST_F(FontTest, DrawTextPutsEachGlyphAfterTheLastWithItsSpacingAndScale)
{
    ASSERT_TRUE(Start());
    Font* pFont = Font::Create("Test", NULL, 0.0f, 0.0f, 0.0f);
    D3D8Test_ClearLogs();
    pFont->DrawText("A B", 10.0f, 20.0f, 2.0f, 0.5f, 0, 0x40808080u);
    ASSERT_EQ(D3D8Test_GetDraws().size(), 1u);
    EXPECT_EQ(D3D8Test_GetDraws()[0].type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(D3D8Test_GetDraws()[0].primitiveCount, 4u);
    std::vector<DX8Vertex> v = DrawnVertices();
    ASSERT_EQ(v.size(), 12u);
    // 'A' from 10 to 30 (2 x 10), the pen then at 32 (2 x (10 + 1)), the space 10 more, 'B' from 42 to 54; the
    // height is 8 (0.5 x 16) and the bottom one more.
    struct Corner
    {
        float x, y, u, v;
    } corners[12] = {
        {10, 20, 0, 0},       {30, 20, 0.5f, 0},    {10, 29, 0, 0.5f},    {30, 20, 0.5f, 0},
        {10, 29, 0, 0.5f},    {30, 29, 0.5f, 0.5f}, {42, 20, 0.5f, 0},    {54, 20, 1, 0},
        {42, 29, 0.5f, 0.5f}, {54, 20, 1, 0},       {42, 29, 0.5f, 0.5f}, {54, 29, 1, 0.5f},
    };
    for (int32 i = 0; i < 12; i++)
    {
        EXPECT_EQ(v[i].x, corners[i].x) << i;
        EXPECT_EQ(v[i].y, corners[i].y) << i;
        EXPECT_EQ(v[i].u, corners[i].u) << i;
        EXPECT_EQ(v[i].v, corners[i].v) << i;
        EXPECT_EQ(v[i].z, 1.0f) << i;
        EXPECT_EQ(v[i].colour, 0x7FFFFFFFu) << i;
    }
    // Spaces alone draw nothing at all.
    D3D8Test_ClearLogs();
    pFont->DrawText("   ", 10.0f, 20.0f, 1.0f, 1.0f, 0, 0x80808080u);
    EXPECT_TRUE(D3D8Test_GetDraws().empty());
    EXPECT_TRUE(D3D8Test_GetLocks().empty());
    pFont->Destroy();
}

TEST_F(FontTest, PositionsRoundDownToWholePixelsFromSixteenths)
{
    ASSERT_TRUE(Start());
    Font* pFont = Font::Create("Test", NULL, 0.0f, 0.0f, 0.0f);
    struct Case
    {
        float x;
        float left;
    } cases[] = {
        {10.9f, 10},    {0.0f, 0},   {-0.03f, 0}, // -0.48 sixteenths truncate to 0
        {-0.0625f, -1}, {-0.5f, -1},              // -1 and -8 sixteenths round down to -1
        {-1.0f, -1},    {-1.5f, -2},              // -24 sixteenths
    };
    for (const Case& c : cases)
    {
        D3D8Test_ClearLogs();
        pFont->DrawText("A", c.x, 0.0f, 1.0f, 1.0f, 0, 0x80808080u);
        std::vector<DX8Vertex> v = DrawnVertices();
        ASSERT_FALSE(v.empty()) << c.x;
        EXPECT_EQ(v[0].x, c.left) << c.x;
    }
    // The current view's viewport origin moves the text.
    pDefaultView->SetViewport(5.0f, 7.0f, 639.0f, 479.0f);
    D3D8Test_ClearLogs();
    pFont->DrawText("A", 1.0f, 2.0f, 1.0f, 1.0f, 0, 0x80808080u);
    EXPECT_EQ(DrawnVertices()[0].x, 6.0f);
    EXPECT_EQ(DrawnVertices()[0].y, 9.0f);
    pFont->Destroy();
}

TEST_F(FontTest, DrawTextStateAndTransformsComeBackAfterwards)
{
    ASSERT_TRUE(Start());
    Font* pFont = Font::Create("Test", NULL, 0.0f, 0.0f, 0.0f);
    pd3dDevice->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    D3DMATRIX projectionBefore;
    pd3dDevice->GetTransform(D3DTS_PROJECTION, &projectionBefore);
    struct Case
    {
        const char* what;
        std::function<void()> draw;
        DWORD zWrite, zFunc; // afterwards
        float z;
    } cases[] = {
        {"DrawText", [&] { pFont->DrawText("A", 0, 0, 1, 1, 0, 0x80808080u); }, TRUE, D3DCMP_LESSEQUAL, 1.0f},
        {"DrawTextZ leaves the depth state", [&] { pFont->DrawTextZ("A", 0, 0, 0.25f, 1, 1, 0, 0x80808080u); }, FALSE,
         D3DCMP_GREATER, 0.25f},
    };
    for (const Case& c : cases)
    {
        pd3dDevice->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        pd3dDevice->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
        D3D8Test_ClearLogs();
        c.draw();
        EXPECT_EQ(DrawnVertices().at(0).z, c.z) << c.what;
        EXPECT_EQ(RenderTest_RenderState(D3DRS_ZWRITEENABLE), c.zWrite) << c.what;
        EXPECT_EQ(RenderTest_RenderState(D3DRS_ZFUNC), c.zFunc) << c.what;
        // The debug fill mode (solid here) and the default culling; the view's own transforms.
        EXPECT_EQ(RenderTest_RenderState(D3DRS_FILLMODE), (DWORD)D3DFILL_SOLID) << c.what;
        EXPECT_EQ(RenderTest_RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_CW) << c.what;
        D3DMATRIX projection;
        pd3dDevice->GetTransform(D3DTS_PROJECTION, &projection);
        EXPECT_EQ(std::memcmp(&projection, &projectionBefore, sizeof(projection)), 0) << c.what;
        EXPECT_EQ(Material_GetCurrent(0), pFont->pFontMaterial) << c.what;
    }
    pFont->Destroy();
}

TEST_F(FontTest, DrawText3dQuadsTakeTheOffsetsAndColoursInTurn)
{
    ASSERT_TRUE(Start());
    Font* pFont = Font::Create("Test", NULL, 0.0f, 0.0f, 0.0f);
    const Vector position = {100.0f, 50.0f, 7.0f, 1.0f};
    const Vector offsets[2] = {{0, 0, 0, 0}, {0, 1, 2, 0}};
    const uint32 colours[3] = {0x80000080u, 0x80008000u, 0x80800000u};
    D3D8Test_ClearLogs();
    // "AB A" is 34 wide (11 + 7 + 5 + 11) and 8 high at scales 1 and 0.5: centred (justify 5) it starts at x 83
    // and y 54 (up by half its height).
    pFont->DrawText3d("AB A", &position, 1.0f, 0.5f, 5, offsets, 2, 1, colours, 3, 2);
    ASSERT_EQ(D3D8Test_GetDraws().size(), 3u);
    for (const D3D8TestDraw& draw : D3D8Test_GetDraws())
    {
        EXPECT_EQ(draw.type, D3DPT_TRIANGLESTRIP);
        EXPECT_EQ(draw.primitiveCount, 2u);
    }
    std::vector<DX8Vertex> v = DrawnVertices();
    struct Glyph
    {
        float left, right, top, z;
        DWORD colour;
    } glyphs[3] = {
        {83, 93, 55, 9, 0xFF0000FFu},   // 'A': offset 1, colour 2
        {94, 100, 54, 7, 0xFFFF0000u},  // 'B': offset 0, colour 0
        {106, 116, 55, 9, 0xFF00FF00u}, // 'A' after the space: offset 1, colour 1
    };
    for (int32 i = 0; i < 3; i++)
    {
        const DX8Vertex* q = &v[(size_t)i * 4];
        EXPECT_EQ(std::vector<float>({q[0].x, q[1].x, q[2].x, q[3].x}),
                  (std::vector<float>{glyphs[i].left, glyphs[i].right, glyphs[i].left, glyphs[i].right}))
            << i;
        EXPECT_EQ(std::vector<float>({q[0].y, q[1].y, q[2].y, q[3].y}),
                  (std::vector<float>{glyphs[i].top, glyphs[i].top, glyphs[i].top - 8, glyphs[i].top - 8}))
            << i;
        EXPECT_EQ(q[0].z, glyphs[i].z) << i;
        EXPECT_EQ(q[3].colour, glyphs[i].colour) << i;
    }
    // Without colours every glyph is white; a text of no glyphs draws nothing.
    D3D8Test_ClearLogs();
    pFont->DrawText3d("B", &position, 1.0f, 1.0f, 0, NULL, 0, 0, NULL, 0, 0);
    EXPECT_EQ(DrawnVertices().at(0).colour, 0xFFFFFFFFu);
    EXPECT_EQ(DrawnVertices().at(0).x, 100.0f);
    EXPECT_EQ(DrawnVertices().at(0).y, 50.0f);
    D3D8Test_ClearLogs();
    pFont->DrawText3d("  x", &position, 1.0f, 1.0f, 0, NULL, 0, 0, NULL, 0, 0);
    EXPECT_TRUE(D3D8Test_GetDraws().empty());
    pFont->Destroy();
}

TEST_F(FontTest, PrebuiltFontIsSharedByNameAndIgnoresTheOtherArguments)
{
    WfnFont font = TestFont();
    font.charMapWord = 0xDEADBEEFu; // a pointer of the program that wrote it: never read as one
    env.Write("Mapped.wfn", FontWriter_Wfn(font));
    env.Write("Mapped.tga", ImageWriter_PictureTga(16, 16, ImageWriter_Rgba(255, 255, 255), 0, ""));
    ASSERT_TRUE(Start());
    // No map and no aspect ratio: both would be fatal for a font built from a picture.
    Font* pFont = Font::Create("Mapped", NULL, 9.0f, 0.0f, 9.0f);
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->fontData.pCharMap, nullptr);
    EXPECT_EQ(pFont->fontData.spacing, 1.0f);
    EXPECT_EQ(pFont->fontData.spaceWidth, 5.0f);
    EXPECT_EQ(pFont->fontData.aspectRatio, 1.8f);
    EXPECT_EQ(pFont->fontData.nmbrOfChars, 3);
    EXPECT_EQ(pFont->pGlyphs[200].width, 7.0f);
    EXPECT_EQ(pFont->pGlyphs[200].present, 1);
    EXPECT_EQ(pFont->pGlyphs[(int)'C'].present, 0);
    ASSERT_NE(pFont->pFontMaterial, nullptr);
    EXPECT_STREQ(pFont->pFontMaterial->name, "Mapped");

    EXPECT_EQ(Font::Create("MAPPED", "xyz", 1.0f, 1.0f, 1.0f), pFont);
    EXPECT_EQ(pFont->referenceCount, 2);
    EXPECT_EQ(Font::Find("mapped"), pFont);
    EXPECT_EQ(Font::Find("other"), nullptr);
    pFont->Destroy();
    EXPECT_EQ(Font::Find("Mapped"), pFont);
    pFont->Destroy(); // the last reference: the map word was not freed as a pointer
    EXPECT_EQ(Font::Find("Mapped"), nullptr);
    EXPECT_EQ(Material::Find("Mapped"), nullptr);
}

TEST_F(FontTest, PictureFontTakesItsGlyphsInMapOrderAndNeverMoreThanTheMapHas)
{
    env.Write("Two.tga", GlyphRowTga({3, 2}, 6));
    env.Write("Three.tga", GlyphRowTga({3, 2, 4}, 6));
    ASSERT_TRUE(Start());
    Font* pTwo = Font::Create("Two", "AB", 1.0f, 1.0f, 0.0f);
    ASSERT_NE(pTwo, nullptr);
    EXPECT_EQ(pTwo->GetHeight(), 6.0f);
    EXPECT_STREQ(pTwo->fontData.pCharMap, "AB");
    // 'A' at x 1, y 1 of the 256 x 512 atlas, its rectangle one texel wider and higher than the glyph.
    const FontGlyph& a = pTwo->pGlyphs[(int)'A'];
    EXPECT_EQ(a.present, 1);
    EXPECT_EQ(std::vector<float>({a.left, a.top, a.right, a.bottom, a.width}),
              (std::vector<float>{1.0f / 256, 1.0f / 512, 5.0f / 256, 8.0f / 512, 4.0f}));
    // 'B' after it and a gap: x 1 + 3 + 2.
    const FontGlyph& b = pTwo->pGlyphs[(int)'B'];
    EXPECT_EQ(std::vector<float>({b.left, b.right, b.width}), (std::vector<float>{6.0f / 256, 9.0f / 256, 3.0f}));
    // No '2' in the map: the space width is the empty glyph's 0 plus the spacing.
    EXPECT_EQ(pTwo->fontData.spaceWidth, 1.0f);

    // Three glyphs in the picture but two characters in the map: the third is not taken.
    Font* pThree = Font::Create("Three", "AB", 1.0f, 1.0f, 0.0f);
    int32 present = 0;
    for (int32 i = 0; i < 256; i++)
        present += pThree->pGlyphs[i].present;
    EXPECT_EQ(present, 2);
    // A map with '2': its glyph's width plus the spacing.
    pThree->Destroy();
    Font* pDigits = Font::Create("Three", "12", 2.0f, 1.0f, 0.0f);
    EXPECT_EQ(pDigits->fontData.spaceWidth, 3.0f + 2.0f);
    pDigits->Destroy();
    pTwo->Destroy();
}

TEST_F(FontTest, SeparatorTestLooksAtEveryRowButTheLast)
{
    // A column that differs from the one below it only at its last row is part of a glyph; a column of one colour
    // down to its last row but a different last pixel is not a gap either; only a column of one colour is.
    TgaWriterImage image;
    image.width = 5;
    image.height = 4;
    image.pixels.assign(20, ImageWriter_Rgba(0, 0, 0));
    image.pixels[3 * 5 + 1] = ImageWriter_Rgba(255, 255, 255); // column 1: ink in the last row only
    image.pixels[3 * 5 + 2] = ImageWriter_Rgba(255, 255, 255);
    env.Write("Low.tga", TgaWriter_Write(image));
    ASSERT_TRUE(Start());
    Font* pFont = Font::Create("Low", "L", 1.0f, 1.0f, 0.0f);
    EXPECT_EQ(pFont->pGlyphs[(int)'L'].present, 1);
    EXPECT_EQ(pFont->pGlyphs[(int)'L'].width, 3.0f); // columns 1 and 2
    pFont->Destroy();
}

TEST_F(FontTest, FontOptionsMenuHoldsItsTwoEntries)
{
    ASSERT_TRUE(Start());
    DebugMenu* pMenu = DebugOptions_FindMenu(DebugOptions_GetEngineMenu(), "Font Options");
    ASSERT_NE(pMenu, nullptr);
    DebugOption* pWrap = DebugOptions_Find(pMenu, "Show font wrapping area");
    DebugOption* pCross = DebugOptions_Find(pMenu, "CrossHair: ");
    ASSERT_NE(pWrap, nullptr);
    ASSERT_NE(pCross, nullptr);
    EXPECT_EQ(pWrap->type, DEBUGOPTION_TOGGLE);
    EXPECT_EQ(pCross->type, DEBUGOPTION_POINT);
}

namespace
{
struct FontFatalCase
{
    const char* what;
    std::function<void(RenderTestEnv&)> write;
    std::function<void()> run;
    const char* pattern;
};

void RunFatal(const FontFatalCase& c)
{
    RenderTestEnv env;
    env.Write("Test.wfn", FontWriter_Wfn(TestFont()));
    env.Write("Test.tga", ImageWriter_PictureTga(16, 16, ImageWriter_Rgba(255, 255, 255), 0, ""));
    if (c.write)
        c.write(env);
    env.Start();
    DebugOptions_Init();
    Font_Init();
    c.run();
    std::fprintf(stderr, "no check\n");
    _exit(0);
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}
} // namespace

TEST(FontDeathTest, FontFilesAndCallsOutsideTheRulesAreFatalChecks)
{
    auto create = [](const char* pName) { Font::Create(pName, "AB", 1.0f, 1.0f, 0.0f); };
    auto draw = [](int32 justify)
    {
        Font* pFont = Font::Create("Test", NULL, 0.0f, 0.0f, 0.0f);
        pFont->DrawText("A", 0, 0, 1, 1, justify, 0x80808080u);
    };
    WfnFont farTable = TestFont();
    farTable.glyphTableOffset = 0xFFFFFFF0u;
    const FontFatalCase cases[] = {
        {"a font file shorter than its header",
         [](RenderTestEnv& env) { env.Write("Short.wfn", Truncated(FontWriter_Wfn(TestFont()), 43)); },
         [&] { create("Short"); }, "Short\\.wfn is shorter than a font header"},
        {"a glyph table running past the file's end",
         [](RenderTestEnv& env) { env.Write("Cut.wfn", Truncated(FontWriter_Wfn(TestFont()), 44 + 8191)); },
         [&] { create("Cut"); }, "the glyph table of Cut\\.wfn lies outside the file"},
        {"a glyph table offset far outside the file",
         [&](RenderTestEnv& env) { env.Write("Far.wfn", Truncated(FontWriter_Wfn(farTable), 44 + 8192)); },
         [&] { create("Far"); }, "the glyph table of Far\\.wfn lies outside the file"},
        {"justify 3", nullptr, [&] { draw(3); }, "false.*Bad justify value 3"},
        {"justify 7", nullptr, [&] { draw(7); }, "Bad justify value 7"},
        {"justify 11", nullptr, [&] { draw(11); }, "Bad justify value 11"},
        {"NULL text", nullptr,
         []
         {
             Font* pFont = Font::Create("Test", NULL, 0.0f, 0.0f, 0.0f);
             pFont->DrawText(NULL, 0, 0, 1, 1, 0, 0);
         },
         "pText != NULL.*Attempt to draw NULL text"},
        {"a 3D text without a position", nullptr,
         []
         {
             Font* pFont = Font::Create("Test", NULL, 0.0f, 0.0f, 0.0f);
             pFont->DrawText3d("A", NULL, 1, 1, 0, NULL, 0, 0, NULL, 0, 0);
         },
         "pPos != NULL.*Must give text a world position"},
        {"a picture font without a map", [](RenderTestEnv& env) { env.Write("Pic.tga", GlyphRowTga({2}, 4)); },
         [] { Font::Create("Pic", NULL, 1.0f, 1.0f, 0.0f); },
         "pCharMap != NULL.*a map of the characters in this font was not given"},
        {"an aspect ratio of 0", [](RenderTestEnv& env) { env.Write("Pic.tga", GlyphRowTga({2}, 4)); },
         [] { Font::Create("Pic", "A", 1.0f, 0.0f, 0.0f); },
         "aspectRatio > 0.0f.*aspectRatio must be a positive value greater than zero"},
        {"a map of 256 characters", [](RenderTestEnv& env) { env.Write("Pic.tga", GlyphRowTga({2}, 4)); },
         []
         {
             std::string map(256, 'x');
             Font::Create("Pic", map.c_str(), 1.0f, 1.0f, 0.0f);
         },
         "nmbrOfChars < 256.*Only standard alphanumeric characters supported"},
        {"glyphs that do not fit the atlas",
         // Two rows of 200 x 200 glyphs fill the 512 rows; the third glyph finds no room.
         [](RenderTestEnv& env) {
             env.Write("Tall.tga", GlyphRowTga({200, 200, 200}, 200));
         },
         [] { Font::Create("Tall", "ABC", 1.0f, 1.0f, 0.0f); },
         "destY < \\(fontDest.GetHeight\\(\\) - copyHeight\\).*destination image is not large enough"},
        {"the eighth font",
         [](RenderTestEnv& env)
         {
             for (char c = '1'; c <= '8'; c++)
                 env.Write(std::string("F") + c + ".wfn", FontWriter_Wfn(TestFont()));
         },
         []
         {
             for (char c = '1'; c <= '8'; c++)
                 Font::Create((std::string("F") + c).c_str(), NULL, 0.0f, 0.0f, 0.0f);
         },
         "!IsFull\\(\\).*list full"},
        {"a second start", nullptr, [] { Font_Init(); }, "!initialised.*There was an attempt to reinitialise"},
        {"an end before the start", nullptr,
         []
         {
             Font_Deinit();
             Font_Deinit();
         },
         "initialised.*Font module uninitialised"},
        {"a search before the start", nullptr,
         []
         {
             Font_Deinit();
             Font::Find("Test");
         },
         "Font::Find - module is uninitialised"},
    };
    for (const FontFatalCase& c : cases)
        EXPECT_EXIT(RunFatal(c), ::testing::ExitedWithCode(1), c.pattern) << c.what;
}

TEST(FontPictures, ALineOfTextInTheDebugFontShowsItsGlyphs)
{
    // The sample data's debug font: its picture, and the font start-up builds from it.
    const PixelFontStyle style = FontWriter_DebugFontStyle();
    const PixelFontPicture row = PixelFont_Row(PixelFont_CharMap(), style, 2);
    RenderTestEnv env;
    env.Write("DebugFont1.tga", FontWriter_PictureTga(row));
    if (!env.Start(true))
        GTEST_SKIP() << "no display";
    System_SetScreenSize(640, 480); // as the game has it
    DebugOptions_Init();
    Font_Init();
    const std::string map = PixelFont_CharMap();
    Font* pFont = Font::Create("DebugFont1", map.c_str(), 1.0f, 1.8f, 0.0f);
    ASSERT_NE(pFont, nullptr);
    EXPECT_EQ(pFont->GetHeight(), 20.0f);

    const char* pText = "Frostella 42!";
    const int32 left = 16, top = 30;
    pd3dDevice->BeginScene();
    View_Clear(0, 0, 64, 255);
    pFont->DrawText(pText, (float)left, (float)top, 1.0f, 1.0f, 0, 0x80808080u);
    pd3dDevice->EndScene();
    RenderTest_SavePicture("font");

    // Where each character's glyph starts in the row picture.
    std::vector<int32> glyphStart(256, -1);
    int32 x = 2;
    for (char c : map)
    {
        glyphStart[(uint8)c] = x;
        x += PixelFont_GlyphWidth(c, style) + 2;
    }
    // A texel of a glyph as the font's texture holds it: the picture's, an empty column and row after it.
    auto texel = [&](char c, int32 i, int32 j)
    {
        int32 w = PixelFont_GlyphWidth(c, style);
        if (i < 0 || j < 0 || i >= w || j >= row.height)
            return style.background;
        return row.pixels[(size_t)j * (size_t)row.width + (size_t)(glyphStart[(uint8)c] + i)];
    };
    // Each screen pixel of a glyph shows its texel, or at most the texels around it blended (filtering): where a
    // pixel's texel and its neighbours are all ink it shows the ink, where all are background the clear colour.
    const DWORD clear = 0xFF000040u;
    int32 pen = left, inkPixels = 0, clearPixels = 0;
    for (const char* p = pText; *p; p++)
    {
        if (*p == ' ')
        {
            pen += (int32)pFont->fontData.spaceWidth;
            continue;
        }
        int32 w = PixelFont_GlyphWidth(*p, style);
        for (int32 j = 0; j <= row.height; j++)
            for (int32 i = 0; i <= w; i++)
            {
                bool bAllInk = true, bAllClear = true;
                for (int32 dj = -1; dj <= 1; dj++)
                    for (int32 di = -1; di <= 1; di++)
                    {
                        uint32 t = texel(*p, i + di, j + dj);
                        bool bNear = di <= 0 && dj <= 0;
                        bAllInk = bAllInk && (!bNear || t == style.ink);
                        bAllClear = bAllClear && t == style.background;
                    }
                DWORD pixel = D3D8Test_ReadPixel(pen + i, top + j);
                if (bAllInk)
                {
                    inkPixels++;
                    EXPECT_GE(pixel & 0xFF, 0xC0u) << *p << " " << i << "," << j;
                    EXPECT_GE((pixel >> 16) & 0xFF, 0xC0u) << *p << " " << i << "," << j;
                }
                else if (bAllClear)
                {
                    clearPixels++;
                    EXPECT_EQ(pixel, clear) << *p << " " << i << "," << j;
                }
            }
        pen += w + 1 + 1; // the glyph's width and the spacing
    }
    EXPECT_GT(inkPixels, 100);
    EXPECT_GT(clearPixels, 1000);
    // Nothing is drawn past the text's end or above and below its line.
    for (int32 i = pen; i < pen + 40; i++)
        EXPECT_EQ(D3D8Test_ReadPixel(i, top + 10), clear) << i;
    for (int32 i = left; i < pen; i++)
    {
        EXPECT_EQ(D3D8Test_ReadPixel(i, top - 2), clear) << i;
        EXPECT_EQ(D3D8Test_ReadPixel(i, top + 23), clear) << i;
    }
    pFont->Destroy();
    Font_Deinit();
    DebugOptions_Deinit();
}
