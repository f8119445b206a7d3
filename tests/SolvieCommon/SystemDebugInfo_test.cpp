/*
 * Runs frames in debug mode and checks what the debug overlay puts on screen: its text lines,
 * their places and colour, and the sphere drawn at the view's camera. The fixture starts the
 * engine with -DebugMode and enters the main loop. Each test then sets fields of gLoop or
 * DisplaySettings, draws, and reads back the logs kept by the font and Direct3D test layers. Those
 * logs accumulate, so they are cleared just before the drawing under test.
 */
#include "Camera.h"
#include "FakeGame.h"
#include "Font.h"
#include "SystemTestEnv.h"
#include "System_local.h"

#include "../../SolvieCommon/PC/StandIns.h"
#include "Material.h"
#include "View.h"

#include <D3D8Test.h>
#include <Win32Test.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class DebugOverlayTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SystemTest_Start("-windowed -DebugMode");
        System_BeginMainLoop();
    }
    void TearDown() override { SystemTest_Stop(); }

    // The texts of one debug-mode frame, without the frame-rate text.
    std::vector<std::string> FrameTexts()
    {
        Font_TestClearTexts();
        SystemTest_AdvanceTicks(1);
        System_RunFrame();
        std::vector<std::string> texts;
        // The frame-rate text is left out because its number depends on timing, which would make
        // an exact comparison of the list fragile.
        for (const std::string& text : SystemTest_Texts())
            if (text.compare(0, 4, "FPS=") != 0)
                texts.push_back(text);
        return texts;
    }
};
} // namespace

TEST_F(DebugOverlayTest, DebugModeFrameShowsStateFrameAndBothCameras)
{
    // The frame runs paused, so no update step moves the counter on and the overlay still shows
    // 42.
    gLoop.updateCount = 42;
    const Vector position = {1.0f, 2.0f, 3.0f, 0.0f};
    const Vector target = {1.0f, 2.0f, 4.0f, 0.0f};
    // Target minus position is (0, 0, 1), which is the direction line expected below.
    gpDebugCamera->Reposition(CM_NO_TARGET, &position, &target);
    D3D8Test_ClearLogs();
    std::vector<std::string> texts = FrameTexts();
    EXPECT_EQ(texts, (std::vector<std::string>{"Debug Mode", "Game State: Paused", "Frame: 42",
                                               "Game Camera:", "pos: (0.000, 0.000, 0.000)",
                                               "Camera:", "pos: (1.000, 2.000, 3.000)", "target: (1.000, 2.000, 4.000)",
                                               "dir: (0.000, 0.000, 1.000)", "mode: no target"}));
    struct Place
    {
        float x, y;
    } places[] = {{10, 20},  {15, 40},  {15, 60},  {15, 80},  {20, 100},
                  {15, 120}, {25, 140}, {25, 160}, {25, 180}, {25, 200}};
    // Font_TestGetText counts every text of the frame, including the frame-rate text that
    // FrameTexts drops, so these indices hold only while the overlay's ten lines are drawn first.
    // Lines are 20 apart in y, and x grows with the nesting of the entry.
    for (int32 i = 0; i < 10; i++)
    {
        const FontTestText* pText = Font_TestGetText(i);
        EXPECT_EQ(pText->x, places[i].x) << i;
        EXPECT_EQ(pText->y, places[i].y) << i;
        EXPECT_EQ(pText->justify, 0) << i;
        EXPECT_EQ(pText->colour, 0x40808080u) << i;
    }
    // The white sphere of radius 10 at the view's camera (the origin), drawn first: its first ring starts 10 along
    // z.
    std::vector<std::string> draws = SystemTest_Draws();
    // Stops the test here if there are fewer draws, since the range below would otherwise run past
    // the end of the vector.
    ASSERT_GE(draws.size(), 20u);
    EXPECT_EQ(std::vector<std::string>(draws.begin(), draws.begin() + 20), std::vector<std::string>(20, "LINESTRIP 9"));
    const DX8Vertex* pV = SystemTest_DrawVertices(0);
    EXPECT_EQ(std::vector<float>({pV[0].x, pV[0].y, pV[0].z}), (std::vector<float>{0, 0, 10}));
    EXPECT_EQ(pV[0].colour, 0xFFFFFFFFu);
}

TEST_F(DebugOverlayTest, GameStateLineFollowsThePauseAndTheStepsLeft)
{
    struct Case
    {
        uint8 bPause;
        int32 stepsLeft;
        // Steps left matter only while the pause option is on: with it set, 0 steps reads as
        // paused and 2 as single step.
        const char* line;
    } cases[] = {{1, 0, "Game State: Paused"}, {1, 2, "Game State: Single Step"}, {0, 0, "Game State: Running"}};
    for (const Case& c : cases)
    {
        DisplaySettings.bPauseInDebugMode = c.bPause;
        gLoop.stepsLeft = c.stepsLeft;
        // System_DrawDebugInfo is called here without a frame around it, so the current view and
        // the overlay view are set by hand.
        pDefaultView->Use();
        gLoop.pOverlayView = pDefaultView;
        Font_TestClearTexts();
        System_DrawDebugInfo();
        // Text 0 is the "Debug Mode" heading and the state line is text 1, so at least two texts
        // must exist before it is read.
        ASSERT_GT(Font_TestGetTextCount(), 1);
        EXPECT_STREQ(Font_TestGetText(1)->text, c.line);
    }
}

TEST_F(DebugOverlayTest, WithShowDebugInfoOffDebugModeDrawsNoOverlay)
{
    gLoop.bShowDebugInfo = 0;
    // FrameTexts filters the frame-rate text out of the texts only; its draw would still appear in
    // the draw log checked below.
    System_SetShowFPS(false);
    D3D8Test_ClearLogs();
    EXPECT_EQ(FrameTexts(), std::vector<std::string>{});
    EXPECT_EQ(SystemTest_Draws(), std::vector<std::string>{}); // the sample game draws nothing either
}
