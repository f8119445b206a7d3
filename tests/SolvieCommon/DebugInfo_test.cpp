/*
 * Checks the debug shapes (lines, particles, boxes, spheres and two kinds of label) by adding
 * them, ageing them with DebugInfo_Update and comparing what DebugInfo_Draw sends to the test
 * device and the font's text log. The kinds table describes one shape of each sort, so lifetime
 * and draw order are tested with the same data. The pools are shared module state: a test that
 * adds shapes and goes on to another case has to age them away first, and capacities are changed
 * between a Deinit and an Init.
 */
#include "DebugInfo.h"

#include "Font.h"
#include "Material.h"
#include "SystemTestEnv.h"
#include "System_local.h"
#include "View.h"

#include "../../SolvieCommon/PC/StandIns.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
class DebugInfoTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SystemTest_Start("-windowed");
        pDefaultView->Use();
    }
    void TearDown() override { SystemTest_Stop(); }

    // What one DebugInfo_Draw drew: the device's draws, then the texts.
    std::vector<std::string> Drawn()
    {
        // Both logs are cleared first, so the result holds the output of this one DebugInfo_Draw
        // and nothing from earlier frames.
        D3D8Test_ClearLogs();
        Font_TestClearTexts();
        DebugInfo_Draw();
        std::vector<std::string> drawn = SystemTest_Draws();
        for (const std::string& text : SystemTest_Texts())
            drawn.push_back(text);
        return drawn;
    }
};

const Vector origin = {0.0f, 0.0f, 0.0f, 1.0f};
const Vector corner = {1.0f, 2.0f, 3.0f, 1.0f};

// One sort of shape: the pool it is counted in, how to add one with a given life, and what a
// single one draws. The life is the one thing the tests vary.
struct Kind
{
    const char* name;
    int32 pool;
    std::function<void(int32 life)> add;
    std::vector<std::string> drawn; // the draws or the text of one shape
};

// Other tests pick kinds[2], the box, and kinds[3], the sphere, by position, so the order of the
// entries matters. The label counts follow from the text: "here" has four glyphs and so 8
// triangles in one list, "there" has five and so five strips of 2.
const Kind kinds[] = {
    {"line",
     DEBUGINFO_LINES,
     [](int32 life) { DebugInfo_AddLine(&origin, &corner, life, NULL, NULL); },
     {"LINELIST 1"}},
    {"particle",
     DEBUGINFO_PARTICLES,
     [](int32 life) { DebugInfo_AddParticle(&origin, 2.0f, life, NULL); },
     {"TRIANGLELIST 2"}},
    {"box", DEBUGINFO_BOXES, [](int32 life) { DebugInfo_AddBox(&origin, &corner, life, NULL); }, {"LINESTRIP 15"}},
    {"sphere", DEBUGINFO_SPHERES, [](int32 life) { DebugInfo_AddSphere(&origin, 1.0f, life, NULL); },
     std::vector<std::string>(20, "LINESTRIP 9")},
    // Two triangles a glyph.
    {"label",
     DEBUGINFO_LABELS,
     [](int32 life) { DebugInfo_AddLabel("here", 10.0f, 20.0f, life); },
     {"TRIANGLELIST 8", "here"}},
    {"3D label",
     DEBUGINFO_LABELS3D,
     [](int32 life) { DebugInfo_AddLabel3d("there", &corner, 0.5f, life); },
     {"TRIANGLESTRIP 2", "TRIANGLESTRIP 2", "TRIANGLESTRIP 2", "TRIANGLESTRIP 2", "TRIANGLESTRIP 2", "there"}},
};
} // namespace

// A shape is still there after as many updates as its life and goes with the next one: life 3
// survives three updates and is gone after the fourth, and life 0 goes with the first.
TEST_F(DebugInfoTest, ShapesAreDrawnTheFrameTheyAreAddedAndLastTheirLifePlusOneStep)
{
    struct Case
    {
        int32 life;
        int32 updates;
        int32 alive;
    } cases[] = {
        {1, 0, 1},            // drawn in the frame it was added in
        {1, 1, 1}, {1, 2, 0}, // gone with the second following step
        {0, 1, 0}, {3, 3, 1}, {3, 4, 0},
    };
    for (const Kind& kind : kinds)
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(kind.name) + " life " + std::to_string(c.life) + " after " +
                         std::to_string(c.updates));
            kind.add(c.life);
            for (int32 i = 0; i < c.updates; i++)
                DebugInfo_Update();
            EXPECT_EQ(DebugInfo_GetCount(kind.pool), c.alive);
            EXPECT_EQ(Drawn(), c.alive ? kind.drawn : std::vector<std::string>{});
            // Ages away what is left, since the next case counts the same pool and expects one
            // shape at most.
            while (DebugInfo_GetCount(kind.pool) > 0)
                DebugInfo_Update();
        }
    }
}

TEST_F(DebugInfoTest, EmptyPoolsDrawNothingAtAll)
{
    EXPECT_EQ(Drawn(), std::vector<std::string>{});
    kinds[3].add(0);
    DebugInfo_Update();
    EXPECT_EQ(Drawn(), std::vector<std::string>{});
}

TEST_F(DebugInfoTest, EachKindDrawsInItsOwnWay)
{
    for (const Kind& kind : kinds)
        kind.add(5);
    // Lines, boxes and spheres, then the particles, then the labels: a quad a glyph, and a strip a glyph in 3D.
    std::vector<std::string> expected = {"LINELIST 1", "LINESTRIP 15"};
    expected.insert(expected.end(), 20, "LINESTRIP 9");
    expected.insert(expected.end(), {"TRIANGLELIST 2", "TRIANGLELIST 8"});
    expected.insert(expected.end(), 5, "TRIANGLESTRIP 2");
    expected.insert(expected.end(), {"here", "there"});
    EXPECT_EQ(Drawn(), expected);
    // The text log keeps the drawing order, so the flat label is text 0 and the 3D one text 1.
    const FontTestText* pLabel = Font_TestGetText(0);
    EXPECT_EQ(pLabel->x, 10.0f);
    EXPECT_EQ(pLabel->y, 20.0f);
    EXPECT_EQ(pLabel->justify, 4);
    EXPECT_EQ(pLabel->colour, 0x80606060u);
    EXPECT_FALSE(pLabel->b3d);
    const FontTestText* pLabel3d = Font_TestGetText(1);
    EXPECT_TRUE(pLabel3d->b3d);
    EXPECT_EQ(pLabel3d->justify, 5);
    EXPECT_EQ(pLabel3d->x, corner.x);
}

TEST_F(DebugInfoTest, BoxRunsFromItsCornerToTheOppositeOneInWhiteUnlessColoured)
{
    const Vector from = {1.0f, -2.0f, 3.0f, 1.0f};
    const Vector to = {4.0f, 2.0f, 2.0f, 1.0f};
    const Vector red = {1.0f, 0.0f, 0.0f, 0.5f};
    struct Case
    {
        const Vector* pColour;
        // The float colour becomes ARGB bytes with the fraction cut off: alpha 0.5 * 255 = 127.5
        // gives 0x7F and red 1.0 gives 0xFF, hence 0x7FFF0000. NULL gives opaque white.
        DWORD device;
    } cases[] = {{NULL, 0xFFFFFFFFu}, {&red, 0x7FFF0000u}};
    for (const Case& c : cases)
    {
        DebugInfo_AddBox(&from, &to, 0, c.pColour);
        Drawn();
        DebugInfo_Update();
        // The box's first corners: min, then along z by the size, then along x.
        const DX8Vertex* pV = SystemTest_DrawVertices(0);
        // The corners are not sorted: z runs from 3 to 2, so the second vertex lies at z 2, below
        // the first. The third has moved along x from 1 to 4.
        EXPECT_EQ(std::vector<float>({pV[0].x, pV[0].y, pV[0].z, pV[1].z, pV[2].x}),
                  (std::vector<float>{1, -2, 3, 2, 4}));
        EXPECT_EQ(pV[0].colour, c.device);
    }
    DebugInfo_AddSphere(&from, 7.0f, 0, &red);
    Drawn();
    // The first ring starts at the centre plus the radius along z.
    const DX8Vertex* pV = SystemTest_DrawVertices(0);
    // The centre's z of 3 plus the radius of 7 gives 10, while x and y stay those of the centre.
    EXPECT_EQ(std::vector<float>({pV[0].x, pV[0].y, pV[0].z}), (std::vector<float>{1, -2, 10}));
    EXPECT_EQ(pV[0].colour, 0x7FFF0000u);
}

TEST_F(DebugInfoTest, FullPoolsIgnoreMoreAndHoldFreezesTheAgeing)
{
    // The 51st sphere finds the pool full and is dropped without an error.
    for (int32 i = 0; i < 51; i++)
        DebugInfo_AddSphere(&origin, 1.0f, 0, NULL);
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_SPHERES), 50);
    // With life 0 the spheres would go at the next update. While held they all stay, and the first
    // update after the hold ends removes them.
    DebugInfo_Hold(true);
    DebugInfo_Update();
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_SPHERES), 50);
    DebugInfo_Hold(false);
    DebugInfo_Update();
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_SPHERES), 0);

    // A capacity of 0 in the defaults gives a pool that takes nothing; the others are unaffected.
    DebugInfo_Deinit();
    // The capacity is changed while the module is down, because DebugInfo_Init sizes the pools
    // from these defaults.
    gVNDefaults.debugInfoSizes[DEBUGINFO_BOXES] = 0;
    DebugInfo_Init();
    kinds[2].add(5);
    kinds[3].add(5);
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_BOXES), 0);
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_SPHERES), 1);
    // Nothing is added before the start or after the end.
    DebugInfo_Deinit();
    kinds[3].add(5);
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_SPHERES), 0);
    DebugInfo_Draw();
    // Started again so that TearDown finds the module running, as SetUp left it.
    DebugInfo_Init();
}

TEST_F(DebugInfoTest, DebugParticleMaterialLivesWithTheModule)
{
    Material* pMaterial = Material::Find("DebugParticle");
    ASSERT_NE(pMaterial, nullptr);
    int32 references = pMaterial->referenceCount;
    DebugInfo_Deinit();
    // With a count of 1 the module held the last reference, so ending it removes the material.
    // With more, somebody else still holds it and it stays. Starting again brings the count back
    // to where it was.
    EXPECT_EQ(Material::Find("DebugParticle"), references == 1 ? nullptr : pMaterial);
    DebugInfo_Init();
    ASSERT_NE(Material::Find("DebugParticle"), nullptr);
    EXPECT_EQ(Material::Find("DebugParticle")->referenceCount, references);
}

// EXPECT_EXIT runs each case in a child process, so a fatal exit or a started engine does not
// reach the next case. The first two cases do not start the engine themselves, and the pointer
// check still fires. In the last one SystemTest_Start has already started the module, which makes
// the explicit DebugInfo_Init the second start.
TEST(DebugInfoDeathTest, NullPointsAndASecondStartAreFatal)
{
    struct Case
    {
        const char* what;
        void (*run)();
        const char* message;
    } cases[] = {
        {"box without a corner", [] { DebugInfo_AddBox(&origin, NULL, 1, NULL); },
         "pVector1 && pVector2.*NULL pointer passed"},
        {"sphere without a centre", [] { DebugInfo_AddSphere(NULL, 1.0f, 1, NULL); }, "pPos.*NULL pointer passed"},
        {"second start",
         []
         {
             SystemTest_Start("-windowed");
             DebugInfo_Init();
         },
         "!gbDebugInfoInit.*DebugInfo_Init\\(\\): Already initialised!"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), c.message) << c.what;
}
