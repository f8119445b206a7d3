/*
 * Checks that the screen manager calls the handlers of its screens in the right order and ends the
 * program with the right message when it is misused. Each test screen writes its calls into one
 * shared log, which a test empties with TakeLog and compares with the expected lines. The fixture
 * registers four screens and starts "Introduction"; a requested switch then waits for the next
 * Update. The tests without the fixture call Init themselves, since they need a manager that is
 * full, empty or without an active screen.
 */
#include "ScreenManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> gScreenLog;
const char* const testScreenNames[] = {"Ingame", "Introduction", "MainMenu", "Credits"};

// A handler is a plain function pointer and gets no hint of which screen it serves, so the index N
// is compiled in and picks the name for the log.
template <int N> void TestInit()
{
    gScreenLog.push_back(std::string(testScreenNames[N]) + ".Init");
}
template <int N> void TestDeinit()
{
    gScreenLog.push_back(std::string(testScreenNames[N]) + ".Deinit");
}
template <int N> void TestUpdate(float dt)
{
    gScreenLog.push_back(std::string(testScreenNames[N]) + ".Update " + std::to_string(dt));
}
template <int N> void TestDraw()
{
    gScreenLog.push_back(std::string(testScreenNames[N]) + ".Draw");
}

// A screen type with data of its own behind the Screen part, so that what Screen_Create makes is
// larger than the part the manager is given.
struct TestScreen
{
    Screen screen;
    int32 payload;
};

// The returned pointer is the one handed to the manager, so tests can compare it with
// pActiveScreen and pNextScreen.
template <int N> Screen* AddTestScreen()
{
    TestScreen* pScreen = Screen_Create<TestScreen>();
    pScreen->screen = {TestInit<N>, TestDeinit<N>, Screen_NullHandler, TestUpdate<N>, TestDraw<N>, testScreenNames[N]};
    EXPECT_TRUE(ScreenManager::AddScreen(&pScreen->screen));
    return &pScreen->screen;
}

class ScreenManagerTest : public ::testing::Test
{
  protected:
    // Screens must be added before SetFirstScreen can find one by name. That call runs Init at
    // once, so the log of every test begins with "Introduction.Init"; tests that do not want it
    // call TakeLog first.
    void SetUp() override
    {
        gScreenLog.clear();
        ScreenManager::Init();
        pIngame = AddTestScreen<0>();
        pIntroduction = AddTestScreen<1>();
        pMainMenu = AddTestScreen<2>();
        pCredits = AddTestScreen<3>();
        ASSERT_TRUE(ScreenManager::SetFirstScreen("Introduction"));
    }
    void TearDown() override
    {
        // A test may already have ended the manager itself, and then there is nothing left to end.
        if (ScreenManager::Exists())
            ScreenManager::Deinit();
    }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        // Swapping with an empty vector also clears the shared log, so the next comparison sees
        // only calls made after this one.
        log.swap(gScreenLog);
        return log;
    }
    ScreenManager* Manager() { return ScreenManager::Get(); }

    Screen* pIngame = NULL;
    Screen* pIntroduction = NULL;
    Screen* pMainMenu = NULL;
    Screen* pCredits = NULL;
};

// Built with to_string from the same float that the tests pass to Update, so it matches the text
// TestUpdate logs.
const std::string DT = std::to_string(1.0f / 60.0f);
} // namespace

TEST_F(ScreenManagerTest, FirstScreenIsInitialisedAtOnceAndThenUpdatedAndDrawn)
{
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Introduction.Init"}));
    EXPECT_EQ(Manager()->pActiveScreen, pIntroduction);
    EXPECT_EQ(Manager()->pNextScreen, pIntroduction);
    ScreenManager::Update(1.0f / 60.0f);
    ScreenManager::Draw();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Introduction.Update " + DT, "Introduction.Draw"}));
}

TEST_F(ScreenManagerTest, SwitchTakesEffectAtTheStartOfTheNextUpdate)
{
    TakeLog();
    EXPECT_TRUE(ScreenManager::SwitchTo("MainMenu"));
    EXPECT_TRUE(Manager()->bSwitchPending);
    EXPECT_EQ(Manager()->pActiveScreen, pIntroduction);
    ScreenManager::Draw(); // the old screen is still drawn until then
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Introduction.Draw"}));
    ScreenManager::Update(1.0f / 60.0f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Introduction.Deinit", "MainMenu.Init", "MainMenu.Update " + DT}));
    EXPECT_EQ(Manager()->pActiveScreen, pMainMenu);
}

TEST_F(ScreenManagerTest, SwitchToTheActiveScreenRunsNoDeinitOrInit)
{
    TakeLog();
    // The lower-case name still finds the active screen. The request succeeds, but the next update
    // logs no Deinit or Init.
    EXPECT_TRUE(ScreenManager::SwitchTo("introduction"));
    ScreenManager::Update(0.5f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Introduction.Update " + std::to_string(0.5f)}));
}

TEST_F(ScreenManagerTest, LaterRequestWins)
{
    TakeLog();
    ScreenManager::SwitchTo("MainMenu");
    // Replaces the request before any update ran, so "MainMenu" never gets an Init or a Deinit.
    ScreenManager::SwitchTo("Credits");
    ScreenManager::Update(1.0f / 60.0f);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Introduction.Deinit", "Credits.Init", "Credits.Update " + DT}));
}

TEST_F(ScreenManagerTest, NamesCompareWithoutCase)
{
    struct Case
    {
        const char* name;
        Screen** ppScreen;
    } cases[] = {{"InGame", &pIngame}, {"INGAME", &pIngame}, {"credits", &pCredits}, {"mainMENU", &pMainMenu}};
    for (const Case& c : cases)
    {
        EXPECT_TRUE(ScreenManager::SwitchTo(c.name)) << c.name;
        // No update runs in this loop, so only the pending target changes and each request
        // replaces the one before.
        EXPECT_EQ(Manager()->pNextScreen, *c.ppScreen) << c.name;
    }
}

TEST_F(ScreenManagerTest, QuitInAnyCaseSetsTheQuitFlagAndKeepsTheScreen)
{
    for (const char* name : {"quit", "QUIT", "Quit"})
    {
        // Cleared for each spelling, or the flag set by "quit" would hide a failure of the next
        // two.
        Manager()->bQuit = 0;
        EXPECT_TRUE(ScreenManager::SwitchTo(name));
        EXPECT_TRUE(ScreenManager::GetQuit()) << name;
        EXPECT_EQ(Manager()->pNextScreen, pIntroduction);
    }
}

TEST_F(ScreenManagerTest, DeinitEndsTheActiveScreenFreesAllAndTheManager)
{
    ScreenManager::SwitchTo("Credits");
    ScreenManager::Update(1.0f / 60.0f);
    // Drops the lines from the switch, so that only calls made by the manager's Deinit remain.
    // "Introduction" was ended during the switch and must not be ended again.
    TakeLog();
    ScreenManager::Deinit();
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Credits.Deinit"}));
    EXPECT_FALSE(ScreenManager::Exists());
}

// The limit is one below MAX_SCREENS, which is 20 here. All nineteen share one name, so AddScreen
// does not refuse duplicates, and Deinit also works with no screen ever made active.
TEST(ScreenManager, NineteenScreensFit)
{
    ScreenManager::Init();
    for (int i = 0; i < MAX_SCREENS - 1; i++)
        AddTestScreen<0>();
    EXPECT_EQ(ScreenManager::Get()->screenCount, 19);
    ScreenManager::Deinit();
}

TEST(ScreenManagerDeathTest, TwentiethScreenIsFatal)
{
    // The statement runs in a child process. If the check does not fire, _exit(0) ends the child
    // with code 0, and the expected code 1 makes the test fail. The four backslashes in the
    // pattern match a single one in the message.
    EXPECT_EXIT(
        {
            ScreenManager::Init();
            for (int i = 0; i < MAX_SCREENS; i++)
                AddTestScreen<0>();
            _exit(0);
        },
        ::testing::ExitedWithCode(1),
        "Failed Condition: \\(screenCount < MAX_SCREENS-1\\)\nno previous screen\nFile: Source\\\\ScreenManager\nLine: "
        "153");
}

TEST(ScreenManagerDeathTest, ChecksNameTheirConditionMessageAndLine)
{
    struct Case
    {
        // Lambdas without captures convert to this plain pointer type, so each case carries its
        // own steps.
        void (*run)();
        const char* expected;
    } cases[] = {
        {[]
         {
             ScreenManager::Init();
             ScreenManager::AddScreen(NULL);
         },
         "\\(pScreen\\)\nnull screen pointer passed\nFile: Source\\\\ScreenManager\nLine: 154"},
        {[]
         {
             ScreenManager::Init();
             // No first screen was set, so there is no active one to update.
             ScreenManager::Update(0.0f);
         },
         "\\(pActiveScreen!=0\\)\nno active screen\nFile: Source\\\\ScreenManager\nLine: 101"},
        {[]
         {
             ScreenManager::Init();
             ScreenManager::Draw();
         },
         "\\(pActiveScreen!=0\\)\nno active screen\nFile: Source\\\\ScreenManager\nLine: 133"},
        {[]
         {
             ScreenManager::Init();
             AddTestScreen<1>();
             ScreenManager::SetFirstScreen("Nowhere");
         },
         "\\(false\\)\ninvalid screen name passed\nFile: Source\\\\ScreenManager\nLine: 238"},
        {[]
         {
             ScreenManager::Init();
             AddTestScreen<1>();
             ScreenManager::SwitchTo("Nowhere");
         },
         "\\(WARNING\\)\nAn attempt was made to switch to an invalid screen - \"Nowhere\"\nFile: "
         "Source\\\\ScreenManager\nLine: 204"},
    };
    // Each case has its own child process, so every Init starts without a manager and nothing has
    // to be ended here.
    for (const Case& c : cases)
        EXPECT_EXIT(
            {
                c.run();
                _exit(0);
            },
            ::testing::ExitedWithCode(1), c.expected);
}
