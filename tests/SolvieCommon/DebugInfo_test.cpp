#include "DebugInfo.h"

#include "SystemTestEnv.h"
#include "System_local.h"

#include "../../SolvieCommon/PC/StandIns.h"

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
        View_GetDefault()->Use();
    }
    void TearDown() override { SystemTest_Stop(); }

    // What one DebugInfo_Draw drew: the blitter calls and the texts.
    std::vector<std::string> Drawn()
    {
        StandIn_ClearCalls();
        StandIn_ClearTexts();
        DebugInfo_Draw();
        std::vector<std::string> drawn =
            SystemTest_CallsAmong({"Blitter_Line3D::Draw", "Blitter_Particle::Draw", "BlitterBox::Draw",
                                   "BlitterSphere::Draw", "Material::Use", "Material_ResetCurrent"});
        for (const std::string& text : SystemTest_Texts())
            drawn.push_back(text);
        return drawn;
    }
};

const Vector origin = {0.0f, 0.0f, 0.0f, 1.0f};
const Vector corner = {1.0f, 2.0f, 3.0f, 1.0f};

struct Kind
{
    const char* name;
    int32 pool;
    std::function<void(int32 life)> add;
    const char* drawn; // the blitter call or text it draws
};

const Kind kinds[] = {
    {"line", DEBUGINFO_LINES, [](int32 life) { DebugInfo_AddLine(&origin, &corner, life, NULL, NULL); },
     "Blitter_Line3D::Draw"},
    {"particle", DEBUGINFO_PARTICLES, [](int32 life) { DebugInfo_AddParticle(&origin, 2.0f, life, NULL); },
     "Blitter_Particle::Draw"},
    {"box", DEBUGINFO_BOXES, [](int32 life) { DebugInfo_AddBox(&origin, &corner, life, NULL); }, "BlitterBox::Draw"},
    {"sphere", DEBUGINFO_SPHERES, [](int32 life) { DebugInfo_AddSphere(&origin, 1.0f, life, NULL); },
     "BlitterSphere::Draw"},
    {"label", DEBUGINFO_LABELS, [](int32 life) { DebugInfo_AddLabel("here", 10.0f, 20.0f, life); }, "here"},
    {"3D label", DEBUGINFO_LABELS3D, [](int32 life) { DebugInfo_AddLabel3d("there", &corner, 0.5f, life); }, "there"},
};
} // namespace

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
            std::vector<std::string> drawn = Drawn();
            EXPECT_EQ(std::count(drawn.begin(), drawn.end(), kind.drawn), c.alive);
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
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Material_ResetCurrent", "Blitter_Line3D::Draw", "BlitterBox::Draw",
                                                 "BlitterSphere::Draw", "Material::Use", "Blitter_Particle::Draw",
                                                 "here", "there"}));
    const StandInText* pLabel = StandIn_GetText(0);
    EXPECT_EQ(pLabel->x, 10.0f);
    EXPECT_EQ(pLabel->y, 20.0f);
    EXPECT_EQ(pLabel->justify, 4);
    EXPECT_EQ(pLabel->colour, 0x80606060u);
    EXPECT_FALSE(pLabel->b3d);
    const StandInText* pLabel3d = StandIn_GetText(1);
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
        Vector expected;
    } cases[] = {{NULL, {1.0f, 1.0f, 1.0f, 1.0f}}, {&red, red}};
    for (const Case& c : cases)
    {
        DebugInfo_AddBox(&from, &to, 0, c.pColour);
        Drawn();
        DebugInfo_Update();
        const BlitterBox* pBox = StandIn_GetLastBox();
        EXPECT_EQ(std::vector<float>({pBox->min.x, pBox->min.y, pBox->min.z}), (std::vector<float>{1, -2, 3}));
        EXPECT_EQ(std::vector<float>({pBox->size.x, pBox->size.y, pBox->size.z}), (std::vector<float>{3, 4, -1}));
        for (const Vector* pColour : {&pBox->colour, &pBox->colour2})
            EXPECT_EQ(std::vector<float>({pColour->x, pColour->y, pColour->z, pColour->w}),
                      std::vector<float>({c.expected.x, c.expected.y, c.expected.z, c.expected.w}));
    }
    DebugInfo_AddSphere(&from, 7.0f, 0, &red);
    Drawn();
    const BlitterSphere* pSphere = StandIn_GetLastSphere();
    EXPECT_EQ(std::vector<float>({pSphere->x, pSphere->y, pSphere->z, pSphere->radius, pSphere->colour.w}),
              (std::vector<float>{1, -2, 3, 7, 0.5f}));
}

TEST_F(DebugInfoTest, FullPoolsIgnoreMoreAndHoldFreezesTheAgeing)
{
    for (int32 i = 0; i < 51; i++)
        DebugInfo_AddSphere(&origin, 1.0f, 0, NULL);
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_SPHERES), 50);
    DebugInfo_Hold(true);
    DebugInfo_Update();
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_SPHERES), 50);
    DebugInfo_Hold(false);
    DebugInfo_Update();
    EXPECT_EQ(DebugInfo_GetCount(DEBUGINFO_SPHERES), 0);

    // A capacity of 0 in the defaults gives a pool that takes nothing; the others are unaffected.
    DebugInfo_Deinit();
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
    DebugInfo_Init();
}

TEST_F(DebugInfoTest, DebugParticleMaterialLivesWithTheModule)
{
    int32 materials = StandIn_GetMaterialCount();
    DebugInfo_Deinit();
    EXPECT_EQ(StandIn_GetMaterialCount(), materials - 1);
    DebugInfo_Init();
    EXPECT_EQ(StandIn_GetMaterialCount(), materials);
}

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
