/*
 * Drives the debug menu through a simulated pad and checks what it changes, what it draws and
 * which misuse is fatal. Press and Sticks set the pad and have the input read; the menu then
 * reacts in DebugOptions_UpdateMenu and is drawn by DebugOptions_DrawMenu. The menu tree, its
 * cursor and the callback counters are shared state, so MenuTree rebuilds the whole menu and
 * clears the counters before a case. Options work on variables through the addresses given at
 * creation, so those variables have to live as long as the menu is used.
 */
#include "DebugOptions.h"

#include "Collision.h"
#include "Debug.h"
#include "Font.h"
#include "Input.h"
#include "SystemTestEnv.h"
#include "System_local.h"
#include "Translation.h"
#include "TranslationWriter.h"
#include "View.h"

#include "../../SolvieCommon/PC/StandIns.h"
#include "DataScratch.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The engine started with a pad on port 8.
class DebugOptionsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SystemTest_Start("-windowed");
        // Without the pad on its port no key or stick set by a test would reach the menu, so the
        // test stops here if it cannot be attached.
        ASSERT_TRUE(SystemTest_AttachPad());
    }
    void TearDown() override { SystemTest_Stop(); }
};

// One frame of the menu with the pad id going down on port 8, then one with it let go.
void Press(int32 id)
{
    SystemTest_SetPad(id, 255);
    SystemTest_ReadInput();
    DebugOptions_UpdateMenu();
    // The release is read by the input but the menu is not updated for it. One Press is therefore
    // one step of the menu, and pressing the same id again counts as a new press.
    SystemTest_SetPad(id, 0);
    SystemTest_ReadInput();
}

// One frame of the menu with the sticks (ids 16 to 19) where they are.
void Sticks(int32 lh, int32 lv, int32 rh, int32 rv)
{
    // Sets the sticks and reads them, but leaves the menu update to the caller. The sticks stay
    // where they are put, so a Press that follows runs its menu frame with them still deflected.
    SystemTest_SetPad(PSX_BID_LHORIZANALOG, lh);
    SystemTest_SetPad(PSX_BID_LVERTANALOG, lv);
    SystemTest_SetPad(PSX_BID_RHORIZANALOG, rh);
    SystemTest_SetPad(PSX_BID_RVERTANALOG, rv);
    SystemTest_ReadInput();
}

// Written by CountCallback and compared by the tests. MenuTree clears both, so the counts start
// from 0 with each new tree.
int32 nmbrOfCallbacks = 0;
void* pLastCallbackData = NULL;
void CountCallback(void* pData)
{
    nmbrOfCallbacks++;
    pLastCallbackData = pData;
}

// The NULL ends the list. The three names before it are the choices 0 to 2, so a step up from 2
// wraps to 0 and a step down from 0 wraps to 2.
const char* listChoices[] = {"Zero", "One", "Two", NULL};

// The root of a test menu (a fresh one in place of the engine's): a number, a float, an on/off and a list
// option, then after the engine's own menu a submenu with one option and an empty submenu:
//   0 "Number"  1 "Float"  2 "Toggle"  3 "List"  4 [Vandrel Options]  5 [Sub]  6 [Empty]
struct MenuTree
{
    // The options hold the addresses of these members, so a MenuTree must stay alive and in place
    // while its menu is updated.
    int32 number = 0;
    float value = 0.0f;
    uint8 toggle = 0;
    int32 list = 0;
    uint8 subToggle = 0;
    int32 tag = 0; // the list option's second data pointer
    DebugMenu* pSub = NULL;
    DebugMenu* pEmpty = NULL;

    MenuTree()
    {
        nmbrOfCallbacks = 0;
        pLastCallbackData = NULL;
        // The engine's collision option is given back before its menu goes.
        Collision_DeinitDebug();
        // The old menu has to end before the new one starts, since a second DebugOptions_Init in a
        // row is fatal. The new root already holds the engine's submenu, which is why that comes
        // ahead of "Sub" and "Empty".
        DebugOptions_Deinit();
        DebugOptions_Init();
        // The step of 3 tells a stepped change from a plain count: up, up, down ends at 3. The
        // float below moves by 0.5, so three steps down and one up end at -1.
        DebugOptions_Create(NULL, "Number", NULL, &number, 3, NULL);
        DebugOptions_CreateFloat(NULL, "Float", NULL, &value, 0.5f, NULL);
        DebugOptions_CreateToggle(NULL, "Toggle", NULL, &toggle, NULL);
        // The tag is given as the second data pointer, and that is what the callback receives in
        // place of the address of the list's index.
        DebugOptions_CreateList(NULL, "List", CountCallback, &list, listChoices, &tag);
        pSub = DebugOptions_CreateMenu(NULL, "Sub");
        DebugOptions_CreateToggle(pSub, "Sub Toggle", NULL, &subToggle, NULL);
        pEmpty = DebugOptions_CreateMenu(NULL, "Empty");
    }
};
} // namespace

// The root has seven items, 0 to 6, so UP from the start lands on 6, a second UP on 5 ("Sub") and
// four of them on 3 ("List"). BACK in the root keeps the menu but puts the cursor at 0: after DOWN
// it goes from 1 to 0. Coming back from a submenu instead restores the cursor the parent had.
TEST_F(DebugOptionsTest, NavigationTable)
{
    // Pad ids of the menu's keys. The other tests in this file pass the same ids to Press as plain
    // numbers, such as 4 and then 14 to open the last item of the root.
    enum
    {
        UP = 4,
        INCREASE = 5,
        DOWN = 6,
        DECREASE = 7,
        BACK = 12,
        ENTER = 14
    };
    struct Case
    {
        const char* what;
        std::vector<int32> keys;
        const char* menu; // title of the current menu afterwards ("" the root)
        int32 cursor;
        int32 number;
        float value;
        uint8 toggle;
        int32 list;
        int32 callbacks;
        uint8 subToggle;
    } cases[] = {
        {"up wraps from the first item to the last", {UP}, "", 6, 0, 0.0f, 0, 0, 0, 0},
        {"down wraps from the last item to the first", {UP, DOWN}, "", 0, 0, 0.0f, 0, 0, 0, 0},
        {"down and up", {DOWN, DOWN, UP}, "", 1, 0, 0.0f, 0, 0, 0, 0},
        {"a number goes up and down by its step", {INCREASE, INCREASE, DECREASE}, "", 0, 3, 0.0f, 0, 0, 0, 0},
        {"a float by its float step", {DOWN, DECREASE, DECREASE, DECREASE, INCREASE}, "", 1, 0, -1.0f, 0, 0, 0, 0},
        {"an on/off flips either way", {DOWN, DOWN, INCREASE}, "", 2, 0, 0.0f, 1, 0, 0, 0},
        {"an on/off flips back", {DOWN, DOWN, INCREASE, DECREASE}, "", 2, 0, 0.0f, 0, 0, 0, 0},
        {"a list wraps at its end and calls back each change",
         {UP, UP, UP, UP, INCREASE, INCREASE, INCREASE},
         "",
         3,
         0,
         0.0f,
         0,
         0,
         3,
         0},
        {"a list wraps at its start", {UP, UP, UP, UP, DECREASE}, "", 3, 0, 0.0f, 0, 2, 1, 0},
        {"enter on an option changes nothing", {ENTER}, "", 0, 0, 0.0f, 0, 0, 0, 0},
        {"enter opens a submenu at its first item", {UP, UP, ENTER}, "Sub", 0, 0, 0.0f, 0, 0, 0, 0},
        {"a submenu's options change", {UP, UP, ENTER, INCREASE}, "Sub", 0, 0, 0.0f, 0, 0, 0, 1},
        {"back returns to the remembered cursor", {UP, UP, ENTER, BACK}, "", 5, 0, 0.0f, 0, 0, 0, 0},
        {"in an empty submenu nothing but back acts",
         {UP, ENTER, UP, DOWN, INCREASE, DECREASE, ENTER},
         "Empty",
         0,
         0,
         0.0f,
         0,
         0,
         0,
         0},
        {"up and down keep an empty submenu's cursor at 0", {UP, ENTER, DOWN, UP}, "Empty", 0, 0, 0.0f, 0, 0, 0, 0},
        {"back leaves an empty submenu", {UP, ENTER, DOWN, BACK}, "", 6, 0, 0.0f, 0, 0, 0, 0},
        {"back at the root stays there", {DOWN, BACK}, "", 0, 0, 0.0f, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new tree for each case, so values, cursor and counters start from zero whatever the
        // case before did.
        MenuTree tree;
        for (int32 key : c.keys)
            Press(key);
        DebugMenu* pMenu = DebugOptions_GetCurrentMenu();
        // The root is recognised by its pointer and written as "", so the table need not know its
        // title.
        EXPECT_STREQ(pMenu == DebugOptions_GetRootMenu() ? "" : pMenu->title, c.menu);
        EXPECT_EQ(DebugOptions_GetCursor(), c.cursor);
        EXPECT_EQ(tree.number, c.number);
        EXPECT_EQ(tree.value, c.value);
        EXPECT_EQ(tree.toggle, c.toggle);
        EXPECT_EQ(tree.list, c.list);
        EXPECT_EQ(nmbrOfCallbacks, c.callbacks);
        EXPECT_EQ(tree.subToggle, c.subToggle);
        // If nothing was called back, the pointer is still the NULL that MenuTree set.
        EXPECT_EQ(pLastCallbackData, c.callbacks ? &tree.tag : nullptr);
    }
}

TEST_F(DebugOptionsTest, OptionsComeInCreationOrderThenSubmenusAndOpenOnesListTheirItems)
{
    MenuTree tree;
    EXPECT_EQ(SystemTest_MenuLines(DebugOptions_GetRootMenu()),
              (std::vector<std::string>{"Number", "Float", "Toggle", "List", "[Vandrel Options]", "[Sub]", "[Empty]"}));
    // Opening is set directly on the submenu. Its items are then listed right behind its own line,
    // ahead of the next submenu.
    tree.pSub->open = 1;
    EXPECT_EQ(SystemTest_MenuLines(DebugOptions_GetRootMenu()),
              (std::vector<std::string>{"Number", "Float", "Toggle", "List", "[Vandrel Options]", "[Sub]", "Sub Toggle",
                                        "[Empty]"}));
    // A removed option leaves the menu; one without a second data pointer gives its own.
    DebugOptions_Remove(NULL, DebugOptions_Find(DebugOptions_GetRootMenu(), "Float"));
    EXPECT_EQ(DebugOptions_Find(DebugOptions_GetRootMenu(), "Float"), nullptr);
    DebugOption* pNumber = DebugOptions_Find(DebugOptions_GetRootMenu(), "Number");
    EXPECT_EQ(pNumber->pData2, &tree.number);
    EXPECT_EQ(pNumber->step, 3);
    // DebugOptions_CreateList takes no step; a list moves by 1.
    EXPECT_EQ(DebugOptions_Find(DebugOptions_GetRootMenu(), "List")->step, 1);
}

TEST_F(DebugOptionsTest, ScreenPointFollowsTheSticksInWholeStepsAndSetsOnEnter)
{
    MenuTree tree;
    // The first two values are the moving position, the last two the position set with enter.
    // Creating the option overwrites all four: the position starts at (320, 256) and the set one
    // at (0, 0), so the -1s must be gone afterwards.
    float point[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    DebugOptions_CreatePoint(tree.pEmpty, "Cross", CountCallback, point, NULL);
    EXPECT_EQ(std::vector<float>(point, point + 4), (std::vector<float>{320.0f, 256.0f, 0.0f, 0.0f}));
    // Up wraps from the first item to the last, which is "Empty". Entering it puts the cursor on
    // item 0, the point, and that makes the sticks move it.
    Press(4);
    Press(14); // into "Empty", which now holds the point

    struct Case
    {
        const char* what;
        // The results agree with a step of (stick - 128) / 32 cut towards zero: 255 gives 3.97 and
        // so 3, 0 gives -4, 192 gives 2, and the rest position 127 gives -0.03 and so 0. That is
        // why full right and full left differ by one.
        int32 lh, lv, rh, rv; // sticks: ids 17, 16, 19, 18
        float x, y;           // after one frame, from (320, 256)
    } cases[] = {
        {"sticks at rest (127) move nothing", 127, 127, 127, 127, 320.0f, 256.0f},
        {"centred at 128 moves nothing", 128, 128, 128, 128, 320.0f, 256.0f},
        {"full right and down", 255, 255, 127, 127, 323.0f, 259.0f},
        {"full left and up", 0, 0, 127, 127, 316.0f, 252.0f},
        {"the fine sticks move less than a whole step", 127, 127, 255, 0, 320.0f, 256.0f},
        {"half way", 192, 64, 127, 127, 322.0f, 254.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Put back for each case, since the point keeps moving from wherever the last frame left
        // it.
        point[0] = 320.0f;
        point[1] = 256.0f;
        Sticks(c.lh, c.lv, c.rh, c.rv);
        DebugOptions_UpdateMenu();
        EXPECT_EQ(point[0], c.x);
        EXPECT_EQ(point[1], c.y);
        // The menu reports the point as being edited even in frames in which the sticks do not
        // move it.
        EXPECT_EQ(DebugOptions_GetEditedPoint(), point);
    }

    // Clamped to the screen; while it is edited the increase and back keys do nothing.
    point[0] = 638.0f;
    point[1] = 1.0f;
    Sticks(255, 0, 127, 127);
    // This press runs the one menu frame that moves the point: 638 + 3 is held at 639 and 1 - 4 at
    // 0. The back key pressed in the same frame does not leave the menu.
    Press(12);
    EXPECT_EQ(point[0], 639.0f);
    EXPECT_EQ(point[1], 0.0f);
    EXPECT_STREQ(DebugOptions_GetCurrentMenu()->title, "Empty");
    Sticks(127, 127, 127, 127);
    // Enter copies the moving position to the last two values.
    Press(14);
    EXPECT_EQ(point[2], 639.0f);
    EXPECT_EQ(point[3], 0.0f);
    // Moving the point in all the frames before made no callback; enter made the one. With no
    // second data pointer given, the callback receives the point itself.
    EXPECT_EQ(nmbrOfCallbacks, 1);
    EXPECT_EQ(pLastCallbackData, point);
}

// Each case runs in a child process that ends with the failed check. The cases therefore start the
// module themselves, or leave it out where the missing start is what is tested.
TEST(DebugOptionsDeathTest, CreationAndUseChecks)
{
    struct Case
    {
        const char* what;
        void (*run)();
        const char* message;
    } cases[] = {
        {"a NULL description",
         []
         {
             static int32 value;
             DebugOptions_Init();
             DebugOptions_Create(NULL, NULL, NULL, &value, 1, NULL);
         },
         "pDescription != NULL.*DebugOptions_Create: NULL pDescription given"},
        {"a NULL variable",
         []
         {
             DebugOptions_Init();
             // The expected message names DebugOptions_Create, so a toggle goes through the same
             // check as a plain option.
             DebugOptions_CreateToggle(NULL, "x", NULL, NULL, NULL);
         },
         "pData != NULL.*DebugOptions_Create: NULL pData pointer given"},
        {"the 41st option of a menu",
         []
         {
             static uint8 flag;
             DebugOptions_Init();
             for (int32 i = 0; i < 41; i++)
                 DebugOptions_CreateToggle(NULL, "x", NULL, &flag, NULL);
         },
         "!IsFull\\(\\).*list full"},
        {"the 41st submenu of a menu",
         []
         {
             DebugOptions_Init();
             // DebugOptions_Init has already put the engine's submenu in the root, so the 40th one
             // made here is the 41st in the list.
             for (int32 i = 0; i < 40; i++)
                 DebugOptions_CreateMenu(NULL, "m");
         },
         "list full"},
        {"removing an option of another menu",
         []
         {
             static uint8 flag;
             DebugOptions_Init();
             DebugOption* pOption = DebugOptions_CreateToggle(NULL, "x", NULL, &flag, NULL);
             // The option sits in the root, but the engine's menu is asked to remove it. It is
             // searched for in the given menu alone.
             DebugOptions_Remove(DebugOptions_GetEngineMenu(), pOption);
         },
         "false.*item not found"},
        {"a second start", [] { DebugOptions_Init(), DebugOptions_Init(); }, "DebugOptions module re-initialised"},
        {"an end before the start", [] { DebugOptions_Deinit(); }, "DebugOptions module not initialised"},
        {"an option before the start",
         []
         {
             static uint8 flag;
             DebugOptions_CreateToggle(NULL, "x", NULL, &flag, NULL);
         },
         "DebugOptions module not initialised"},
        {"drawing without the debug font",
         []
         {
             DebugOptions_Init();
             Debug_SetFont(NULL);
             DebugOptions_DrawMenu();
         },
         "gpDebugFont != NULL.*Must set debug font!"},
    };
    for (const Case& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1), c.message) << c.what;
}

namespace
{
class DebugMenuDrawTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        SystemTest_Start("-windowed");
        ASSERT_TRUE(SystemTest_AttachPad());
    }
    void TearDown() override { SystemTest_Stop(); }
};

// The part of a vertex the drawing test compares.
struct Corner
{
    float x, y;
    DWORD colour;
};
} // namespace

TEST_F(DebugMenuDrawTest, PanelAndCursorBarThenTheLinesInTheirColours)
{
    // Static, because the options keep these addresses and the menu still exists when TearDown
    // runs, after the locals of the test are gone.
    static int32 number = -5;
    static float value = 1.25f;
    static uint8 flag = 1;
    static int32 choice = 1;
    static float point[4];
    DebugMenu* pMenu = DebugOptions_CreateMenu(NULL, "Drawn");
    DebugOptions_Create(pMenu, "Number", NULL, &number, 1, NULL);
    DebugOptions_CreateFloat(pMenu, "Float", NULL, &value, 0.25f, NULL);
    DebugOptions_CreateToggle(pMenu, "Flag", NULL, &flag, NULL);
    DebugOptions_CreateList(pMenu, "List", NULL, &choice, listChoices, NULL);
    DebugOptions_CreatePoint(pMenu, "Point", NULL, point, NULL);
    DebugOptions_CreateMenu(pMenu, "Below");
    // Into "Drawn" (the root's last item), then down two lines.
    std::vector<std::string> rootLines = SystemTest_MenuLines(DebugOptions_GetRootMenu());
    // "Drawn" must be the root's last item for the next two presses to work: up wraps to it from
    // the first item, and enter opens it.
    ASSERT_EQ(rootLines.back(), "[Drawn]");
    Press(4);
    Press(14);
    Press(6);
    Press(6);
    ASSERT_STREQ(DebugOptions_GetCurrentMenu()->title, "Drawn");

    pDefaultView->Use();
    Font_TestClearTexts();
    D3D8Test_ClearLogs();
    // A cursor away from 0 shows that the menu appends its vertices at the shared buffer's cursor;
    // the draw must then start at vertex 100.
    verticeListCursor = 100;
    DebugOptions_DrawMenu();

    // Twelve vertices at the buffer's cursor: the panel over the title and six lines, then the bar one unit
    // inside the cursor's line (the third item, the fourth line).
    const float h = gpDebugFont->GetHeight();
    ASSERT_FALSE(D3D8Test_GetDraws().empty());
    const D3D8TestDraw& draw = D3D8Test_GetDraws()[0]; // the panel first, then the lines
    EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(draw.startVertex, 100u);
    EXPECT_EQ(draw.primitiveCount, 4u);
    const DX8Vertex* pVertices = (const DX8Vertex*)D3D8Test_GetVertexBufferData(pVerticeList) + 100;
    // Two quads of two triangles each, with the vertices in the order top left, bottom left, top
    // right, then top right, bottom left, bottom right. The panel is seven lines high, one for the
    // title and six for the items. The bar comes second so that it is drawn over the panel, and it
    // is 8 units narrower at either side.
    const Corner expected[12] = {
        {20, 64, 0x80000000u},
        {20, 64 + 7 * h, 0x80000000u},
        {620, 64, 0x80000000u},
        {620, 64, 0x80000000u},
        {20, 64 + 7 * h, 0x80000000u},
        {620, 64 + 7 * h, 0x80000000u},
        {28, 64 + 3 * h + 1, 0x80FFFFFFu},
        {28, 64 + 4 * h - 1, 0x80FFFFFFu},
        {612, 64 + 3 * h + 1, 0x80FFFFFFu},
        {612, 64 + 3 * h + 1, 0x80FFFFFFu},
        {28, 64 + 4 * h - 1, 0x80FFFFFFu},
        {612, 64 + 4 * h - 1, 0x80FFFFFFu},
    };
    for (int32 i = 0; i < 12; i++)
    {
        EXPECT_EQ(pVertices[i].x, expected[i].x) << i;
        EXPECT_EQ(pVertices[i].y, expected[i].y) << i;
        EXPECT_EQ(pVertices[i].colour, expected[i].colour) << i;
    }

    struct Line
    {
        std::string text;
        float x, y;
        int32 justify;
        uint32 colour;
    } lines[] = {
        {"Drawn", 300, 64, 1, 0x80704040u},
        {"Number -5    ", 32, 64 + h, 0, 0x80707070u},
        {"Float 1.25     ", 32, 64 + 2 * h, 0, 0x80707070u},
        {"Flag ON", 32, 64 + 3 * h, 0, 0x80707070u},
        {"List One", 32, 64 + 4 * h, 0, 0x80707070u},
        {"Point 320.00,256.00 (0.00,0.00)", 32, 64 + 5 * h, 0, 0x80707070u},
        {"Below", 32, 64 + 6 * h, 0, 0x80808020u},
    };
    ASSERT_EQ(Font_TestGetTextCount(), 7);
    for (int32 i = 0; i < 7; i++)
    {
        const FontTestText* pText = Font_TestGetText(i);
        EXPECT_EQ(pText->text, lines[i].text) << i;
        EXPECT_EQ(pText->x, lines[i].x) << i;
        EXPECT_EQ(pText->y, lines[i].y) << i;
        EXPECT_EQ(pText->justify, lines[i].justify) << i;
        EXPECT_EQ(pText->colour, lines[i].colour) << i;
    }
}

TEST_F(DebugMenuDrawTest, FullBufferIsDiscardedAndTheTransformsComeBack)
{
    // The view's own projection before, and after the panel and the lines in the 2D one.
    pDefaultView->SetProjection(1.0f, 2.0f, 300.0f);
    pDefaultView->Use();
    D3D8Test_ClearLogs();
    // Exactly twelve vertices would still fit, yet the menu starts again at 0 with a discarding
    // lock. A buffer that these twelve would fill to the end thus already counts as full.
    verticeListCursor = DX8_MAX_VERTICES - 12;
    DebugOptions_DrawMenu();
    ASSERT_FALSE(D3D8Test_GetLocks().empty());
    EXPECT_EQ(D3D8Test_GetLocks().front().flags, (DWORD)D3DLOCK_DISCARD);
    EXPECT_EQ(D3D8Test_GetLocks().front().offset, 0u);
    EXPECT_EQ(D3D8Test_GetDraws().front().startVertex, 0u);
    D3DMATRIX after;
    pd3dDevice->GetTransform(D3DTS_PROJECTION, &after);
    // Compared byte for byte, so the menu has to put back the view's own matrix and not merely a
    // similar one.
    EXPECT_EQ(std::memcmp(&after, &pDefaultView->projection, sizeof(after)), 0);
}

TEST(DebugMenuDrawDeathTest, FailedLockIsFatal)
{
    // The engine is started inside the statement, so the failing lock is switched on in the child
    // process and cannot spoil other tests.
    EXPECT_EXIT(
        {
            SystemTest_Start("-windowed");
            pDefaultView->Use();
            D3D8Test_FailVertexBufferLock(true);
            DebugOptions_DrawMenu();
        },
        ::testing::ExitedWithCode(1), "result == D3D_OK.*DebugOptions_DrawDebugOptions: failed to lock pVerticeList");
}

TEST_F(DebugOptionsTest, LanguageChosenInTheMenuLoadsItsFile)
{
    // A fresh menu and a data folder with two languages.
    Translation_Deinit();
    Collision_DeinitDebug();
    DebugOptions_Deinit();
    DebugOptions_Init();
    DataScratch scratch;
    ASSERT_TRUE(scratch.Ok());
    scratch.Write("Translations.English.txt", TranslationWriter().String("TEXT_WindowTitle", "Skating").Text());
    scratch.Write("Translations.German.txt", TranslationWriter().String("TEXT_WindowTitle", "Eislauf").Text());
    scratch.Start();
    // Comes after scratch.Start, so that it finds the two files just written. The list then has
    // two entries: 0 is English and 1 is German.
    Translation_Init();
    Translation_SetLanguage(LANGUAGE_ENGLISH);
    // The engine menu is the root's only item: into it, then down to "Language", its first option.
    Press(14);
    ASSERT_EQ(DebugOptions_GetCurrentMenu(), DebugOptions_GetEngineMenu());
    ASSERT_EQ(SystemTest_MenuLines(DebugOptions_GetEngineMenu())[0], "Language");

    // The option's index and the language are checked separately, because the index counts the
    // entries of the list while the language is a LANGUAGE_ value.
    struct Case
    {
        const char* what;
        int32 key;
        int32 optionIndex;
        int32 language;
        const char* title;
    } cases[] = {
        {"the next language", 5, 1, LANGUAGE_GERMAN, "Eislauf"},
        {"back round to the first", 5, 0, LANGUAGE_ENGLISH, "Skating"},
        {"backwards wraps to the last", 7, 1, LANGUAGE_GERMAN, "Eislauf"},
    };
    for (const Case& c : cases)
    {
        Press(c.key);
        EXPECT_EQ(*Translation_GetLanguageOption(), c.optionIndex) << c.what;
        EXPECT_EQ(Translation_GetLanguage(), c.language) << c.what;
        // The title is looked up anew after each change: its text differs between the two files,
        // so it shows that the chosen file was really loaded.
        EXPECT_STREQ(Translation_GetString(Translation_Validate(0, "TEXT_WindowTitle"), "TEXT_WindowTitle"), c.title)
            << c.what;
    }
    // An index the list does not hold (no language behind it): the option goes back to its first entry and the
    // language stays.
    *Translation_GetLanguageOption() = 5;
    // The callback is called directly, because the keys wrap inside the list and could not bring
    // the index to 5.
    DebugOptions_Find(DebugOptions_GetEngineMenu(), "Language")->callback(Translation_GetLanguageOption());
    EXPECT_EQ(*Translation_GetLanguageOption(), 0);
    EXPECT_EQ(Translation_GetLanguage(), LANGUAGE_GERMAN);
}
