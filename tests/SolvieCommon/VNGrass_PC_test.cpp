/*
 * Checks how grass types are read from an ini file and what is built from them: the stored
 * numbers, the values derived from them, the materials and the vertex buffer of blades. Most tests
 * call Load, which replaces the current types with those of a given text, and then look at them
 * through Grass_GetType and Grass_FindType. The blades are read back from the test device's copy
 * of the buffer. The fatal cases start an engine of their own inside the child process instead of
 * using the fixture.
 */
#include "VNGrass_PC.h"

#include "Material.h"
#include "ScratchFolder.h"
#include "SystemTestEnv.h"
#include "System_local.h"

#include "../../SolvieCommon/PC/StandIns.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The grass module over a file of the test's own, on the started engine's device.
class GrassTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SystemTest_Start("-windowed");
        // The engine's start has already loaded grass types. They are dropped so that a test sees
        // only what it loads. Load and TearDown call Grass_Deinit as well, so it has to accept
        // being called with nothing loaded.
        Grass_Deinit(); // the sample data's types
    }
    void TearDown() override
    {
        // The types go first, while the engine and the device that their materials and blade
        // buffers were made on are still there.
        Grass_Deinit();
        scratch.reset();
        SystemTest_Stop();
    }
    void Load(const std::string& text)
    {
        Grass_Deinit();
        // The old folder has to be gone before the next one is made. Assigning alone would
        // construct the new ScratchFolder first and destroy the old one afterwards.
        scratch.reset();
        scratch = std::make_unique<ScratchFolder>();
        scratch->Write("grass_types.ini", text);
        scratch->Start();
        Grass_Init("grass_types.ini");
    }
    std::unique_ptr<ScratchFolder> scratch;
};

// The stored numbers of a type, in file-key order.
struct Numbers
{
    float highDetailRadius, maxVisibleRadius;
    int32 clumpSize, density;
    float minHeight, maxHeight, width, movement, animSpeed, pushAwayRadius, maxPushAway;
    int32 numTextures;
    float upVector, textureAnimSpeed;
};

// Stored values, not file values: distances and sizes are 100 times the number in the file, so the
// width of 20 would be written as 0.2. Counts, animSpeed, maxPushAway, upVector and
// textureAnimSpeed are stored as written.
const Numbers builtIn = {5000, 10000, 16, 1, 50, 150, 20, 8, 30, 150, 83, 1, 1.0f, 0};

// Takes n by value, so the caller's numbers stay as they are and calls can build on one another:
// maxHeight 400 on top of wide keeps the width of 30. Only float fields can be changed this way.
Numbers With(Numbers n, float Numbers::*field, float value)
{
    n.*field = value;
    return n;
}

void ExpectNumbers(const GrassType* pType, const Numbers& n)
{
    EXPECT_FLOAT_EQ(pType->highDetailRadius, n.highDetailRadius);
    EXPECT_FLOAT_EQ(pType->maxVisibleRadius, n.maxVisibleRadius);
    EXPECT_EQ(pType->clumpSize, n.clumpSize);
    EXPECT_EQ(pType->density, n.density);
    EXPECT_FLOAT_EQ(pType->minHeight, n.minHeight);
    EXPECT_FLOAT_EQ(pType->maxHeight, n.maxHeight);
    EXPECT_FLOAT_EQ(pType->width, n.width);
    EXPECT_FLOAT_EQ(pType->movement, n.movement);
    EXPECT_FLOAT_EQ(pType->animSpeed, n.animSpeed);
    EXPECT_FLOAT_EQ(pType->pushAwayRadius, n.pushAwayRadius);
    EXPECT_FLOAT_EQ(pType->maxPushAway, n.maxPushAway);
    EXPECT_EQ(pType->numTextures, n.numTextures);
    EXPECT_FLOAT_EQ(pType->upVector, n.upVector);
    EXPECT_FLOAT_EQ(pType->textureAnimSpeed, n.textureAnimSpeed);
}

struct Expected
{
    const char* name;
    Numbers numbers;
};
} // namespace

TEST_F(GrassTest, ParseTable)
{
    // 30 is the stored form of the "width 0.3" in the texts below.
    const Numbers wide = With(builtIn, &Numbers::width, 30);
    Numbers everyKey = {200, 300, 4, 5, 60, 70, 80, 90, 1.5f, 110, 2.5f, 3, 0.75f, 0.25f};
    struct Case
    {
        const char* what;
        std::string text;
        std::vector<Expected> types;
    } cases[] = {
        {"a default section, then a type that starts from it",
         "[default]\nwidth 0.3\n[tall]\nmaxHeight 4\n",
         {{"default", wide}, {"tall", With(wide, &Numbers::maxHeight, 400)}}},
        {"a section before the default takes the built-in values",
         "[first]\n[default]\nwidth 0.3\n[after]\n",
         {{"first", builtIn}, {"default", wide}, {"after", wide}}},
        {"every key, scaled by 100 where it is a distance or a size",
         "[all]\nhighDetailRadius 2\nmaxVisibleRadius 3\nclumpSize 4\ndensity 5\nminHeight 0.6\nmaxHeight 0.7\n"
         "width 0.8\nmovement 0.9\nanimSpeed 1.5\npushAwayRadius 1.1\nmaxPushAway 2.5\nnumTextures 3\n"
         "upVector 0.75\ntextureAnimSpeed 0.25\n",
         {{"all", everyKey}}},
        {"keys compare without regard to case", "[a]\nWIDTH 1\n", {{"a", With(builtIn, &Numbers::width, 100)}}},
        {"a missing value reads as 0", "[a]\nwidth\n", {{"a", With(builtIn, &Numbers::width, 0)}}},
        // The reader does not count "name" sections: the types are counted from "[" lines only.
        {"a name line alone counts no type", "name Meadow\nwidth 1\n", {}},
        {"a key before the first section belongs to no type", "width 5\nclumpSize 9\n[a]\n", {{"a", builtIn}}},
        {"a long name keeps 31 characters",
         "[abcdefghijklmnopqrstuvwxyz0123456789]\n",
         {{"abcdefghijklmnopqrstuvwxyz01234", builtIn}}},
        {"an empty file has no types", "", {}},
        {"keys without any section give no types", "width 5\n", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Load(c.text);
        // Asserted rather than expected, since the loop below would otherwise ask for types that
        // do not exist.
        ASSERT_EQ(Grass_GetNmbrOfTypes(), (int32)c.types.size());
        for (int32 i = 0; i < (int32)c.types.size(); i++)
        {
            const GrassType* pType = Grass_GetType(i);
            EXPECT_STREQ(pType->name, c.types[i].name);
            ExpectNumbers(pType, c.types[i].numbers);
            const Numbers& n = c.types[i].numbers;
            EXPECT_FLOAT_EQ(pType->highDetailRadiusSquared, n.highDetailRadius * n.highDetailRadius);
            // Fading runs from the high detail radius to the visible radius. The built-in 5000 and
            // 10000 give 5000, squared 25,000,000; everyKey gives 300 - 200 = 100, squared 10,000,
            // and a factor of 0.0001. A new case needs two radii that differ, as the factor
            // divides by this square.
            float fade = n.maxVisibleRadius - n.highDetailRadius;
            EXPECT_FLOAT_EQ(pType->fadeRangeSquared, fade * fade);
            EXPECT_FLOAT_EQ(pType->fadeFactor, 1.0f / (fade * fade));
            EXPECT_EQ(pType->bladesPerClump, n.clumpSize * n.density);
            EXPECT_EQ(pType->pMaterial, nullptr);
            EXPECT_NE(pType->pBladeBuffer, nullptr);
            EXPECT_EQ(Grass_FindType(c.types[i].name), i);
        }
        EXPECT_EQ(Grass_FindType("nothing"), -1);
    }
    // Rests on the last row of the table, which gives no types. The types named "a" from earlier
    // rows must be gone by then, so keep such a row at the end.
    EXPECT_EQ(Grass_GetNmbrOfTypes(), 0);
    EXPECT_EQ(Grass_FindType("a"), -1);
}

TEST_F(GrassTest, FindTypeIgnoresCaseAndTheDefaultIsATypeToo)
{
    Load("[default]\nwidth 0.3\n[tall]\nmaxHeight 4\n");
    EXPECT_EQ(Grass_FindType("default"), 0);
    EXPECT_EQ(Grass_FindType("TALL"), 1);
    EXPECT_EQ(Grass_FindType("Tall"), 1);
    EXPECT_EQ(Grass_FindType(""), -1);
    // Unlike GetAnim of the anim scripts, a NULL name is not fatal here and simply finds nothing.
    EXPECT_EQ(Grass_FindType(NULL), -1);
}

TEST_F(GrassTest, MaterialIsCreatedForItsOwnTypeOnlyAndReleasedAtTheEnd)
{
    Load("[default]\nmaterial grass_a\n[b]\n[c]\nmaterial grass_c\nmaterial grass_d\n");
    EXPECT_NE(Grass_GetType(0)->pMaterial, nullptr);
    EXPECT_STREQ(Grass_GetType(0)->pMaterial->name, "grass_a");
    EXPECT_EQ(Grass_GetType(1)->pMaterial, nullptr); // not inherited from the default
    EXPECT_STREQ(Grass_GetType(2)->pMaterial->name, "grass_d");
    EXPECT_EQ(Material::Find("grass_c"), nullptr); // replaced by the second line, and let go
    // One reference, held by the default type. Had the other sections taken over its material as
    // they take over its numbers, the count would be higher.
    EXPECT_EQ(Material::Find("grass_a")->referenceCount, 1);
    Grass_Deinit();
    EXPECT_EQ(Material::Find("grass_a"), nullptr);
    EXPECT_EQ(Material::Find("grass_d"), nullptr);
}

TEST_F(GrassTest, CornerTemplateAndBladesOfEachType)
{
    // Both types have the same numbers, so a difference between their blades can only come from
    // the random draws.
    Load("[a]\nwidth 0.5\nupVector 2\nminHeight 1\nmaxHeight 2\nmovement 0.1\n[b]\nwidth 0.5\nupVector 2\n"
         "minHeight 1\nmaxHeight 2\nmovement 0.1\n");
    const GrassType* pA = Grass_GetType(0);
    // Each row is one corner: top left, top right, bottom right, bottom left. The stored width of
    // 50 reaches to either side of the middle, so the quad is 100 across. upVector and the final 1
    // appear only in the top corners.
    const float corners[4][4] = {{-50, 2, 0, 1}, {50, 2, 0, 1}, {50, 0, 0, 0}, {-50, 0, 0, 0}};
    for (int32 i = 0; i < 4; i++)
        for (int32 j = 0; j < 4; j++)
            EXPECT_FLOAT_EQ(pA->cornerTemplate[i][j], corners[i][j]) << i << "," << j;
    EXPECT_NE(pA->pSwayTable, nullptr);
    EXPECT_EQ(pA->pSwayTable[0], 0.0f);
    EXPECT_NEAR(pA->pSwayTable[64], 1.0f, 1e-6f);

    const GrassBladeVertex* pBlades = (const GrassBladeVertex*)D3D8Test_GetVertexBufferData(pA->pBladeBuffer);
    ASSERT_NE(pBlades, nullptr);
    // The texture column steps by an eighth and starts again after seven blades.
    const float columns[9] = {0, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0, 0.125f};
    // Six corners per blade: two triangles, the top corners swaying at the blade's height.
    const uint16 cornerOrder[6] = {0, 1, 2, 0, 2, 3};
    const float du[6] = {0, 0.125f, 0.125f, 0, 0.125f, 0};
    const float v[6] = {0, 0, 1, 0, 1, 1};
    const bool top[6] = {true, true, false, true, false, false};
    for (int32 blade = 0; blade < GRASS_BLADES; blade++)
    {
        const GrassBladeVertex* pBlade = pBlades + blade * GRASS_VERTICES_PER_BLADE;
        // The weights, phase, mask and height are taken from the blade's first vertex, a top
        // corner. The loop below then checks that the other vertices agree with it.
        float weightSum = pBlade->weights[0] + pBlade->weights[1] + pBlade->weights[2];
        EXPECT_NEAR(weightSum, 1.0f, 1e-6f) << blade;
        EXPECT_LT(pBlade->phase, 64) << blade;
        uint32 mask = pBlade->channelMask;
        // Exactly one of the four bytes is set, so each blade selects a single channel.
        EXPECT_TRUE(mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u) << blade;
        float height = pBlade[0].height;
        EXPECT_GE(height, 100.0f);
        EXPECT_LT(height, 200.0f);
        for (int32 i = 0; i < 6; i++)
        {
            const GrassBladeVertex& vertex = pBlade[i];
            EXPECT_EQ(vertex.corner, cornerOrder[i]);
            if (blade < 9)
            {
                EXPECT_EQ(vertex.u, columns[blade] + du[i]) << blade;
            }
            EXPECT_EQ(vertex.v, v[i]);
            // Movement 0.1 is stored as 10. The bottom corners have no sway and no height, which
            // keeps the foot of the blade in place.
            EXPECT_FLOAT_EQ(vertex.sway, top[i] ? 10.0f : 0.0f);
            EXPECT_EQ(vertex.height, top[i] ? height : 0.0f);
            EXPECT_EQ(vertex.phase, pBlade->phase);
            EXPECT_EQ(vertex.channelMask, mask);
            // Copied into vectors because comparing the arrays directly would compare their
            // addresses.
            EXPECT_EQ(std::vector<float>(vertex.weights, vertex.weights + 3),
                      std::vector<float>(pBlade->weights, pBlade->weights + 3));
        }
    }
    // The draws go on from the first type's seed: the second type's blades are others.
    const GrassBladeVertex* pB = (const GrassBladeVertex*)D3D8Test_GetVertexBufferData(Grass_GetType(1)->pBladeBuffer);
    EXPECT_NE(pB[0].height, pBlades[0].height);
    // The texture columns start over with each type; only the random draws go on.
    EXPECT_EQ(pB[0].u, 0.0f);
}

// googletest runs suites whose names end in DeathTest before the others. The third case is fatal
// because types are counted from the "[" lines, one here, while the name line opens a second
// section.
TEST(GrassDeathTest, UnknownKeyAndFailedBufferAreFatal)
{
    struct Case
    {
        const char* what;
        const char* text;
        bool bFailBuffer;
        const char* message;
    } cases[] = {
        {"a key not in the table", "[a]\ncolour 1\n", false, "false.*Wot's this then\\? 'colour'"},
        {"the blade buffer not made", "[a]\n", true, "SUCCEEDED\\(result\\).*CreateVertexBuffer failed"},
        {"more sections than counted", "[a]\nname B\n", false, "grassIndex < nmbrGrassTypes.*too many grass types"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                SystemTest_Start("-windowed");
                Grass_Deinit();
                ScratchFolder scratch;
                scratch.Write("grass_types.ini", c.text);
                scratch.Start();
                D3D8Test_FailCreateVertexBuffer(c.bFailBuffer);
                Grass_Init("grass_types.ini");
            },
            ::testing::ExitedWithCode(1), c.message)
            << c.what;
}
