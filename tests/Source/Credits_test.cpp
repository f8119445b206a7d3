/*
 * Steps the credits screen from Init to the end of the program. Init clears what the shell had
 * waiting and places the backdrop, the pages and the borders; each Update then moves the pages up
 * by one pixel until the end offset or an input sets the screen manager's quit flag. The offset
 * and the quit flag outlive Init and Deinit, so tests that depend on them reset them first. Two
 * further tests run the screen inside the whole game and check the drawing order by pixels.
 */
#include "Credits.h"

#include "Object.h"
#include "ObjectManager.h"
#include "RenderTestEnv.h"
#include "ReplayScreenTestEnv.h"
#include "Str.h"

#include <D3D8Test.h>

#include <string>
#include <vector>

namespace
{
class CreditsTest : public ShellTest
{
  protected:
    // Stays null when there is no window, which TearDown checks for.
    Credits* pCredits = NULL;

    void SetUp() override
    {
        ShellTest::SetUp();
        if (!hWnd)
            return;
        pCredits = Screen_Create<Credits>();
        // The static Credits calls work on the registered object, which is why the tests can read
        // the results of Credits::Init() from pCredits.
        pCredits->Register();
        Credits::ResetOffset();
    }
    void TearDown() override
    {
        // The screen is registered but was not given to ScreenManager::AddScreen, so the fixture
        // frees it itself, before the base class takes the shell down.
        if (pCredits)
            Heap_MemFree(pCredits);
        ShellTest::TearDown();
    }
    // Updates until the program is asked to end, at most `limit` updates; the number of updates run.
    int32 RunUntilQuit(int32 limit)
    {
        // The flag is tested before each update, so a quit left over from an earlier run returns 0
        // at once. A return equal to the limit can mean that no quit came.
        int32 n = 0;
        while (n < limit && !ScreenManager::GetQuit())
        {
            PumpInput();
            Credits::Update(SHELLTEST_DT);
            n++;
        }
        return n;
    }
    // Returns a copy, so a place read earlier does not change when the page scrolls on.
    static Vector Place(Object* pObject) { return *pObject->GetSubObjectPosition(0); }
};
} // namespace

TEST_F(CreditsTest, InitClearsTheShellsVoiceAndRequestAndPlacesTheFixedPictures)
{
    // Each value is set to something other than zero first, or the checks after Init would prove
    // nothing.
    GameInterface::QueueVoice(clip);
    GameInterface::SetCurrentVoice(clip);
    GameInterface::SetVoiceCut(5);
    GameInterface::SetApplauseHandle(6);
    GameInterface::SetNextScreen("MainMenu");
    ObjectManager* pObjects = GameInterface::GetObjectManager();
    Credits::Init();
    EXPECT_EQ(GameInterface::GetQueuedVoice(), 0);
    EXPECT_EQ(GameInterface::GetCurrentVoice(), 0);
    EXPECT_EQ(GameInterface::GetVoiceCut(), 0);
    EXPECT_EQ(GameInterface::GetApplauseHandle(), 0);
    EXPECT_EQ(GameInterface::GetNextScreen(), nullptr);

    const struct
    {
        const char* name;
        // The tiles are 256 apart. 00 to 03 fill the two left columns row by row, while 04 and 05
        // are the right column from top to bottom.
        float x, y;
    } places[] = {{"creditsbackdrop_00", 0, 0},     {"creditsbackdrop_01", 256, 0}, {"creditsbackdrop_02", 0, 256},
                  {"creditsbackdrop_03", 256, 256}, {"creditsbackdrop_04", 512, 0}, {"creditsbackdrop_05", 512, 256},
                  {"creditsborder_00", 96, 352},    {"creditsborder_01", 352, 352}};
    for (const auto& place : places)
    {
        Object* pObject = pObjects->FindObject(place.name);
        ASSERT_NE(pObject, nullptr) << place.name;
        EXPECT_EQ(Place(pObject).x, place.x) << place.name;
        EXPECT_EQ(Place(pObject).y, place.y) << place.name;
    }
    for (int32 i = 0; i < CREDITS_PAGES; i++)
        EXPECT_EQ(pObjects->FindObject(Str_Printf("credits_%.2d", i)), pCredits->pages[i]) << i;

    // Drawn: the six tiles, the eighteen pages and the two borders (the cursor is hidden here).
    GameInterface::SetCursorVisible(false);
    D3D8Test_ClearLogs();
    pd3dDevice->BeginScene();
    Credits::Draw();
    pd3dDevice->EndScene();
    EXPECT_EQ(D3D8Test_GetDraws().size(), (size_t)(CREDITS_BACKDROPS + CREDITS_PAGES + CREDITS_BORDERS));

    Credits::Deinit();
    for (const auto& place : places)
        EXPECT_EQ(pObjects->FindObject(place.name), nullptr) << place.name;
    for (int32 i = 0; i < CREDITS_PAGES; i++)
        EXPECT_EQ(pObjects->FindObject(Str_Printf("credits_%.2d", i)), nullptr) << i;
}

TEST_F(CreditsTest, PagesScrollOnePixelAnUpdateInTheirRowsAndColumns)
{
    Credits::Init();
    // A long step scrolls no faster.
    Credits::Update(0.5f);
    Credits::Update(SHELLTEST_DT);
    // The offset starts at 480 and loses one in each of the two updates, although the first step
    // was half a second long.
    EXPECT_EQ(Credits::GetOffset(), 478.0f);
    // Pages 0 and 1 share the first row at x 78 and 334. The single pages follow at x 206, 256
    // apart, so page 9 is eight rows down; 16 and 17 share the row at 15 * 256 = 3840.
    const struct
    {
        int32 page;
        float x, y;
    } places[] = {{0, 78, 478},
                  {1, 334, 478},
                  {2, 206, 478 + 256},
                  {9, 206, 478 + 256 * 8},
                  {15, 206, 478 + 256 * 14},
                  {16, 78, 478 + 3840},
                  {17, 334, 478 + 3840}};
    for (const auto& place : places)
    {
        const Vector at = Place(pCredits->pages[place.page]);
        EXPECT_EQ(at.x, place.x) << place.page;
        EXPECT_EQ(at.y, place.y) << place.page;
        EXPECT_EQ(at.z, 0.0f) << place.page;
    }
    EXPECT_FALSE(ScreenManager::GetQuit());
    Credits::Deinit();
}

TEST_F(CreditsTest, TheProgramEndsAtTheEndOfTheScrollOrAtAnyKey)
{
    const struct
    {
        const char* what;
        int key; // pressed before the first update; 0 none
        // From 480 down to -4150 at one pixel an update makes 4630 updates. With input, the first
        // update already quits.
        int32 updates;
    } cases[] = {
        {"no input: the offset reaches -4150", 0, 4630},
        {"a key on the very first update", 'A', 1},
        {"a mouse button", VK_LBUTTON, 1},
    };
    for (const auto& c : cases)
    {
        // Without both resets, the second case would start at the end of the scroll with the quit
        // flag still set, and RunUntilQuit would return 0.
        Credits::ResetOffset();
        ScreenManager::Get()->bQuit = 0;
        Credits::Init();
        if (c.key == VK_LBUTTON)
            Win32Test_PostMouseButton(hWnd, VK_LBUTTON, true, 10, 10);
        else if (c.key)
            Win32Test_PostKey(hWnd, c.key, true, false);
        // The limit is above 4630, so a missed end shows up as 5000 instead of a hang.
        EXPECT_EQ(RunUntilQuit(5000), c.updates) << c.what;
        EXPECT_TRUE(ScreenManager::GetQuit()) << c.what;
        // Straight to the end: no request waits in the shell.
        EXPECT_EQ(GameInterface::GetNextScreen(), nullptr) << c.what;
        if (!c.key)
        {
            EXPECT_EQ(Credits::GetOffset(), CREDITS_END_OFFSET);
            // Page 17 stands at -4150 + 3840 = -310, more than a row height of 256 above the top
            // edge.
            EXPECT_EQ(Place(pCredits->pages[17]).y, -310.0f);
        }
        // The input is released and pumped before the next case, which would otherwise begin with
        // it held.
        if (c.key == VK_LBUTTON)
            Win32Test_PostMouseButton(hWnd, VK_LBUTTON, false, 10, 10);
        else if (c.key)
            Win32Test_PostKey(hWnd, c.key, false, false);
        PumpInput();
        Credits::Deinit();
    }
}

TEST_F(ReplayGameTest, TheCreditsWaitForSilenceAndAKeyEndsTheGame)
{
    Credits::ResetOffset();
    ASSERT_GT(Sound_LoadBank("EN_im_sounds"), 0);
    GameInterface::QueueVoice(Sound_FindSound("EN_S_IM_Intro_03"));
    // One frame lets the game take up the queued line before the credits are requested.
    Frame();
    GameInterface::SetNextScreen("Credits");
    for (int32 i = 0; i < 200; i++)
        Frame();
    EXPECT_STRNE(Active(), "Credits");
    Sound_StopAll();
    ASSERT_TRUE(RunUntil("Credits", 3));
    // Frame returns false while the game goes on and true once it has ended.
    EXPECT_FALSE(Frame());
    Win32Test_PostKey(hWnd, VK_SPACE, true, false);
    EXPECT_TRUE(Frame());
}

using CreditsPictureTest = ReplayPictureTest<CreditsTest>;

TEST_F(CreditsPictureTest, PagesPassOverTheBackdropAndUnderTheBorders)
{
    Credits::Init();
    // The first pages reach the borders' row (y 352) after 128 steps.
    for (int32 i = 0; i < 128; i++)
        Credits::Update(SHELLTEST_DT);
    GameInterface::SetCursorVisible(false);
    RenderTest_AsTheGameRuns();
    pd3dDevice->BeginScene();
    Credits::Draw();
    pd3dDevice->EndScene();
    RenderTest_SavePicture("credits_screen");
    // The sample pictures: a page dark blue, a border golden; where both are, the border.
    auto Rgb = [](int x, int y)
    {
        const DWORD pixel = D3D8Test_ReadPixel(x, y);
        return std::vector<int>{(int)((pixel >> 16) & 255), (int)((pixel >> 8) & 255), (int)(pixel & 255)};
    };
    // Page 0 begins at x 78 and the border at x 96, so x 85 meets the page alone and x 200 meets
    // both.
    const std::vector<int> border = Rgb(200, 430), pageOnly = Rgb(85, 430), below = Rgb(200, 470);
    EXPECT_GT(border[0], 150) << "border over the page";
    EXPECT_LT(pageOnly[0], 100) << "the page beside the border";
    EXPECT_LT(pageOnly[0], pageOnly[2]) << "the page beside the border";
    EXPECT_GT(below[0], 150) << "the border below the page";
    Credits::Deinit();
}
