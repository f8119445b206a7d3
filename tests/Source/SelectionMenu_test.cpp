/*
 * Drives the selection screen through its real entry points and checks what it leaves behind in
 * the player profile, the menu's fields, the voice queue and the drawn picture. A test writes the
 * profile, calls Enter so that Init reads it, feeds mouse input and updates through Frame, Click,
 * ClickTab and Silence, and closes with Deinit. The profile, the managers and the menu object
 * outlive a Deinit, so tests that loop over cases write the profile afresh before each Enter. Much
 * of the screen waits for the narrator to stop, so the helpers that cut voices short decide when a
 * request takes effect.
 */
#include "SelectionMenu.h"

#include "Button.h"
#include "ButtonManager.h"
#include "Heap.h"
#include "D3D8Test.h"
#include "Material.h"
#include "Matrix.h"
#include "Model.h"
#include "Object.h"
#include "ObjectManager.h"
#include "PlayerData.h"
#include "RenderTestEnv.h"
#include "ShellTestEnv.h"
#include "Str.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
class SelectionMenuTest : public ShellTest
{
  protected:
    // The fixture owns this object: SetUp creates and registers it, TearDown frees it. Deinit
    // leaves it allocated, which is why tests can still read its pointers after leaving the screen
    // and expect them to be null.
    SelectionMenu* pMenu = nullptr;
    PlayerData* pPlayer = nullptr;
    // Last button state sent to the window. Frame compares against it so that holding the button
    // over several steps sends one press message and not one per step.
    bool bHeld = false;

    void SetUp() override
    {
        // Without a window the set-up stops here and pMenu and pPlayer stay null, so TearDown has
        // to test pMenu before freeing it.
        ShellTest::SetUp();
        if (!hWnd)
            return;
        pMenu = Screen_Create<SelectionMenu>();
        pMenu->Register();
        GameData::AddPlayer("Tester");
        pPlayer = GameData::GetPlayer(GameData::GetCurrentPlayer());
        // A save file left by an earlier run would make the forward test pass without a save and
        // the back test fail, so each test starts with none on disk.
        std::remove(GAMEDATA_SAVE_FILE);
    }
    void TearDown() override
    {
        if (pMenu)
            Heap_MemFree(pMenu);
        ShellTest::TearDown();
    }

    // Enters the screen with the profile as set, in silence.
    void Enter()
    {
        // Init reads the profile, so mode, level, practised and complete have to be set before
        // this call; what is changed afterwards misses the normalising. The held flag is reset
        // without a message, on the assumption that the button is up.
        SelectionMenu::Init();
        bHeld = false;
    }
    // One update step of the screen with the cursor at (x, y) and the left button held or not.
    void Frame(int x = 600, int y = 10, bool bDown = false)
    {
        // The pointer moves first, then the button message goes out, then the screen updates, so
        // that one step sees the press at the new position and not at the old one.
        MoveMouse(x, y);
        if (bDown != bHeld)
            LeftButton(bDown, x, y);
        bHeld = bDown;
        SelectionMenu::Update(SHELLTEST_DT);
    }
    // Press and release over a button; the release is read one update later.
    // With bCursor the cursor is shown before each step, as if it had stayed on.
    void Click(Button* pButton, bool bCursor = false)
    {
        // A failed ASSERT in a helper returns from the helper only. The test itself goes on, so a
        // null button shows up as this failure followed by others.
        ASSERT_NE(pButton, nullptr);
        int x = (int)pButton->GetPosition()->x + 8, y = (int)pButton->GetPosition()->y + 8;
        // Four steps: hover, press, release, and one more in which the release is read. With the
        // button up at the start this sends just two button messages, the press in step two and
        // the release in step three.
        for (bool bDown : {false, true, false, false})
        {
            // The cursor is shown before each of the four steps and not just once, because the
            // screen may hide it again during an update while a request waits.
            if (bCursor)
                GameInterface::SetCursorVisible(true);
            Frame(x, y, bDown);
        }
    }
    // Steps with every line stopped as it starts (the buttons' own lines among them), and ends in silence.
    void Silence(int steps = 3)
    {
        // Stops before each step, and once more after the last, so a line started by the final
        // update is cut as well. Silence(1) is therefore stop, step, stop. The steps are real
        // updates: requests waiting for silence are carried out here and timers move on.
        for (int i = 0; i < steps; i++)
        {
            Sound_StopAll();
            Frame();
        }
        Sound_StopAll();
    }
    // A tab's click; its section opens once its hover line has been cut short.
    void ClickTab(int32 t)
    {
        Click(pMenu->pTabs[t]);
        Silence(2);
    }
    static int32 Voice(const char* pClip) { return GameInterface::FindVoice(pClip); }
    int32 Shown() const { return pMenu->stateMachine.nCurrent; }
    Button* Tab(int32 t) const { return pMenu->pTabs[t]; }
};
} // namespace

TEST_F(SelectionMenuTest, InitNormalisesTheProfileAndOpensTheModesSection)
{
    // Each row holds the profile as stored, then what Init must turn it into, then the section
    // shown and the tabs left enabled. Only complete[4] is written for a finished tour, and that
    // alone switches between the two exhibition modes.
    const struct
    {
        int32 mode;
        bool bPractised, bAllComplete;
        int32 difficulty, skater;
        int32 mode2, difficulty2, skater2;
        bool bRoutineKept;
        int32 section;
        int32 enabledTabs; // bit per tab
    } cases[] = {
        // A show whose level is not practised is practice, with the skater and difficulty reset.
        {PLAYERMODE_SHOW, false, false, DIFFICULTY_ADVANCED, 2, PLAYERMODE_PRACTICE, 0, 0, false,
         SCREENSECTION_SELECTSKATER, 0x15},
        // The tour show keeps practice's skater and routines; freeskate becomes beginner.
        {PLAYERMODE_PRACTICE, true, false, DIFFICULTY_FREESKATE, 2, PLAYERMODE_SHOW, 0, 2, true,
         SCREENSECTION_SELECTCOSTUME, 0xE6},
        {PLAYERMODE_EXHIBITION, false, false, DIFFICULTY_INTERMEDIATE, 1, PLAYERMODE_EXHIBITION, 0, 0, false,
         SCREENSECTION_SELECTSKATER, 0xFF},
        // Either exhibition mode after the whole tour is the complete one.
        {PLAYERMODE_EXHIBITION, false, true, 0, 0, PLAYERMODE_EXHIBITION_COMPLETE, 0, 0, false,
         SCREENSECTION_SELECTSKATER, 0xFF},
        {PLAYERMODE_EXHIBITION_COMPLETE, false, false, 0, 0, PLAYERMODE_EXHIBITION, 0, 0, false,
         SCREENSECTION_SELECTSKATER, 0xFF},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode * 10 + c.mode2);
        // Init rewrites the profile, so every field a case depends on is written again for each
        // row; otherwise a row would start from the previous row's result.
        pPlayer->mode = c.mode;
        pPlayer->level = 1;
        pPlayer->practised[1] = c.bPractised;
        pPlayer->complete[4] = c.bAllComplete;
        pPlayer->difficulty = c.difficulty;
        pPlayer->skater = c.skater;
        // These are planted as values other than the reset ones, so the checks below can tell a
        // reset from a field that was untouched. The ice colour, prop and exhibition costume must
        // be cleared in every row, the routine in all but the tour show.
        pPlayer->routine[1] = 2;
        pPlayer->iceColourSet = 5;
        pPlayer->props[0][1][3] = 4;
        pPlayer->exhibitionCostume[1] = 3;
        Enter();
        EXPECT_EQ(pPlayer->mode, c.mode2);
        EXPECT_EQ(pPlayer->difficulty, c.difficulty2);
        EXPECT_EQ(pPlayer->skater, c.skater2);
        EXPECT_EQ(pPlayer->routine[1], c.bRoutineKept ? 2 : 0);
        EXPECT_EQ(pPlayer->iceColourSet, 0);
        EXPECT_EQ(pPlayer->props[0][1][3], -1);
        EXPECT_EQ(pPlayer->exhibitionCostume[1], 0);
        EXPECT_GT(pMenu->nBankId, 1);
        EXPECT_EQ(Shown(), c.section);
        EXPECT_EQ(pMenu->nShownSection, c.section);
        // Bit t of the mask stands for tab t. 0x15 is binary 00010101, so tabs 0, 2 and 4 must be
        // enabled and the rest disabled; 0xE6 is 11100110, which enables 1, 2, 5, 6 and 7; 0xFF
        // enables all eight.
        for (int32 t = 0; t < SELECTIONTAB_COUNT; t++)
            EXPECT_EQ(Tab(t)->IsDisabled(), !((c.enabledTabs >> t) & 1)) << "tab " << t;
        int32 firstTab = c.section == SCREENSECTION_SELECTCOSTUME ? SELECTIONTAB_COSTUME : SELECTIONTAB_SKATER;
        EXPECT_TRUE(Tab(firstTab)->IsSelected());
        EXPECT_FALSE(pMenu->pForward->IsDisabled());
        EXPECT_EQ(pMenu->pForward->GetVoice(BUTTON_VOICE_ACTIVATE), Voice("S_CM_Skate_00"));
        EXPECT_TRUE(GameInterface::IsCursorVisible());
        // Leaving has to empty the button manager and remove the scroll and mask objects, since
        // the next row enters the screen again with the same managers.
        SelectionMenu::Deinit();
        EXPECT_EQ(GameInterface::GetButtonManager()->buttonCount, 0);
        EXPECT_EQ(GameInterface::GetObjectManager()->FindObject("selection_scroll_00"), nullptr);
        EXPECT_EQ(GameInterface::GetObjectManager()->FindObject("selection_mask"), nullptr);
    }
}

TEST_F(SelectionMenuTest, ATabOpensItsSectionOnlyOnceTheNarratorIsSilent)
{
    pPlayer->mode = PLAYERMODE_EXHIBITION;
    // Marks every prompt as heard, so the screen opens with the lines of a later visit and no
    // first-time explanation gets in the way of the clicks.
    pPlayer->heardPrompts = 0xFFFFFFFF;
    Enter();
    Silence();
    ClickTab(SELECTIONTAB_DIFFICULTY);
    EXPECT_EQ(Shown(), SCREENSECTION_SELECTDIFFICULTY);
    EXPECT_TRUE(Tab(SELECTIONTAB_DIFFICULTY)->IsSelected());
    EXPECT_FALSE(Tab(SELECTIONTAB_SKATER)->IsSelected());

    // While a line plays the request waits with the cursor hidden; a second tab replaces it.
    StartLine();
    Click(Tab(SELECTIONTAB_LOCATION));
    EXPECT_FALSE(GameInterface::IsCursorVisible());
    EXPECT_EQ(pMenu->nRequestedSection, SCREENSECTION_SELECTLOCATION);
    // The first click left the cursor hidden, so this one shows it again before each step. Only
    // one request is kept: music overwrites location, and when silence comes the screen goes from
    // difficulty straight to music.
    Click(Tab(SELECTIONTAB_MUSIC), true);
    EXPECT_EQ(pMenu->nRequestedSection, SCREENSECTION_SELECTMUSIC);
    EXPECT_EQ(Shown(), SCREENSECTION_SELECTDIFFICULTY);
    Silence();
    EXPECT_EQ(Shown(), SCREENSECTION_SELECTMUSIC);
    EXPECT_TRUE(GameInterface::IsCursorVisible());

    // A second click on the selected tab leaves it selected and changes nothing.
    ClickTab(SELECTIONTAB_MUSIC);
    EXPECT_TRUE(Tab(SELECTIONTAB_MUSIC)->IsSelected());
    EXPECT_EQ(Shown(), SCREENSECTION_SELECTMUSIC);
    SelectionMenu::Deinit();
}

TEST_F(SelectionMenuTest, TheRoutineTabBuildsARoutineAtTheFifthLocationAndAfterTheTour)
{
    const struct
    {
        int32 mode, level;
        bool bAllComplete;
        int32 section;
    } cases[] = {
        {PLAYERMODE_PRACTICE, 0, false, SCREENSECTION_SELECTROUTINE},
        {PLAYERMODE_PRACTICE, 4, false, SCREENSECTION_CREATEROUTINE},
        {PLAYERMODE_EXHIBITION, 2, false, SCREENSECTION_SELECTROUTINE},
        {PLAYERMODE_EXHIBITION, 0, true, SCREENSECTION_CREATEROUTINE},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode * 10 + c.level);
        pPlayer->mode = c.mode;
        pPlayer->level = c.level;
        // Writes all levels for every row. With level 4 in practice, levels 0 to 3 are complete
        // and the fifth is not; in the last row all are, and Init turns the plain exhibition mode
        // into the complete one, which is what leads to building a routine.
        for (int32 l = 0; l < PLAYER_LEVELS; l++)
            pPlayer->complete[l] = c.bAllComplete || l < c.level;
        pPlayer->heardPrompts = 0xFFFFFFFF;
        Enter();
        Silence();
        ClickTab(SELECTIONTAB_ROUTINE);
        EXPECT_EQ(Shown(), c.section);
        SelectionMenu::Deinit();
    }
}

TEST_F(SelectionMenuTest, BackAndForwardRequestTheirScreensAndForwardSavesFirst)
{
    pPlayer->mode = PLAYERMODE_PRACTICE;
    pPlayer->heardPrompts = 0xFFFFFFFF;
    Enter();
    Silence();
    Click(pMenu->pBack);
    Silence();
    // By now the request may still be held as the next screen or may already have been passed on
    // as the pending one, so whichever exists is compared.
    EXPECT_STREQ(GameInterface::GetNextScreen() ? GameInterface::GetNextScreen() : PendingScreen(), "MainMenu");
    EXPECT_EQ(std::fopen(GAMEDATA_SAVE_FILE, "rb"), nullptr);
    SelectionMenu::Deinit();

    Enter();
    Silence();
    // With a line playing the switch is held back, which lets the test see both stages: the save
    // file and the requested screen right after the click, and the pending screen only once the
    // voices are stopped. EXPECT_STREQ minds upper and lower case, so the two spellings expected
    // below are distinct strings.
    StartLine(); // the switch waits for the line
    Click(pMenu->pForward);
    FILE* pFile = std::fopen(GAMEDATA_SAVE_FILE, "rb");
    EXPECT_NE(pFile, nullptr);
    if (pFile)
        std::fclose(pFile);
    EXPECT_STREQ(GameInterface::GetNextScreen(), "InGame");
    EXPECT_FALSE(GameInterface::IsCursorVisible());
    Silence(); // and the forward button's own line
    EXPECT_STREQ(PendingScreen(), "Ingame");
    SelectionMenu::Deinit();
}

TEST_F(SelectionMenuTest, WithoutMasksThereIsNoMaskPicture)
{
    for (bool bMasks : {true, false})
    {
        // Set before Enter, because Init decides whether to create the mask. The picture has to be
        // absent both from the menu's pointer and from the object manager.
        GameInterface::Get()->masksAllowed = bMasks;
        Enter();
        EXPECT_EQ(pMenu->pSelectionMask != nullptr, bMasks);
        EXPECT_EQ(GameInterface::GetObjectManager()->FindObject("selection_mask") != nullptr, bMasks);
        SelectionMenu::Deinit();
        EXPECT_EQ(GameInterface::GetObjectManager()->FindObject("selection_mask"), nullptr);
        EXPECT_EQ(GameInterface::GetObjectManager()->FindObject("selection_scroll_01"), nullptr);
    }
}

TEST_F(SelectionMenuTest, PickingASkaterWritesTheProfileAndPromptsOnLaterVisitsOfTheTab)
{
    pPlayer->mode = PLAYERMODE_PRACTICE;
    // Bit 0x8 belongs to the practice opening, which is thereby already heard. Bit 0x10, the
    // skater prompt, stays clear so that the first-time line is still due.
    pPlayer->heardPrompts = 0x8;
    Enter();
    Silence();
    EXPECT_TRUE(pMenu->pSkaterButtons[1]->IsSelected()); // skater 0 is the middle button
    // Buttons are not in skater order: button 0 picks skater 1, button 1 skater 0 and button 2
    // skater 2.
    Click(pMenu->pSkaterButtons[0]);
    EXPECT_EQ(pPlayer->skater, 1);
    EXPECT_FALSE(pMenu->pSkaterButtons[1]->IsSelected());
    Click(pMenu->pSkaterButtons[2]);
    EXPECT_EQ(pPlayer->skater, 2);

    // Back on the tab after the opening: the first-time prompt, then the short one.
    const char* const prompts[] = {"S_PS_Skater_00", "S_PS_Skater_01"};
    for (const char* pPrompt : prompts)
    {
        // Going to another tab and back makes a new visit of the section. The first pass plays the
        // _00 line and sets bit 0x10; the second finds the bit set and gets _01. The extra Frame
        // is needed because ClickTab ends by stopping all sound.
        ClickTab(SELECTIONTAB_DIFFICULTY);
        ClickTab(SELECTIONTAB_SKATER);
        Frame();
        EXPECT_EQ(GameInterface::GetCurrentVoice(), Voice(pPrompt)) << pPrompt;
        EXPECT_TRUE(pPlayer->heardPrompts & 0x10);
        Silence();
    }
    SelectionMenu::Deinit();
    EXPECT_EQ(pMenu->pSkaterButtons[0], nullptr);
}

TEST_F(SelectionMenuTest, TheLocationsOfCompletedLevelsAreOfferedAndAPickAppliesOneStepLater)
{
    const struct
    {
        int32 mode;
        int32 completed; // levels complete from the first
        bool bFifthVoiced;
    } cases[] = {{PLAYERMODE_EXHIBITION, 3, false}, {PLAYERMODE_EXHIBITION, 5, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.completed);
        pPlayer->mode = c.mode;
        pPlayer->level = 0;
        // With 3 completed, levels 0 to 2 are offered and 3 and 4 are disabled. With 5,
        // complete[4] is set too, so Init changes the mode; that is why the mode is read again
        // below and not taken from the row.
        for (int32 l = 0; l < PLAYER_LEVELS; l++)
            pPlayer->complete[l] = l < c.completed;
        pPlayer->heardPrompts = 0xFFFFFFFF;
        Enter();
        Silence();
        ClickTab(SELECTIONTAB_LOCATION);
        ASSERT_EQ(Shown(), SCREENSECTION_SELECTLOCATION);
        for (int32 l = 0; l < PLAYER_LEVELS; l++)
            EXPECT_EQ(pMenu->pLevelButtons[l]->IsDisabled(), l >= c.completed) << "level " << l;
        bool bComplete = pPlayer->mode == PLAYERMODE_EXHIBITION_COMPLETE;
        EXPECT_EQ(pMenu->pLevelButtons[4]->GetVoice(BUTTON_VOICE_ACTIVATE),
                  bComplete ? Voice("S_UE_LocationChoice_04") : 0);
        EXPECT_EQ(pMenu->pLevelButtons[0]->GetVoice(BUTTON_VOICE_ACTIVATE), Voice("S_ES_LocationChoice_00"));

        // The pick hides the cursor for one step; the rink changes in the next.
        Button* pLevel = pMenu->pLevelButtons[2];
        // The click is spelled out step by step because Click runs a fourth update, in which the
        // pick would already be applied and the pending state gone.
        int x = (int)pLevel->GetPosition()->x + 8, y = (int)pLevel->GetPosition()->y + 8;
        Frame(x, y);
        Frame(x, y, true);
        Frame(x, y, false);
        EXPECT_EQ(pMenu->nPendingLocation, 2);
        EXPECT_EQ(pPlayer->level, 0);
        EXPECT_FALSE(GameInterface::IsCursorVisible());
        Frame(x, y);
        EXPECT_EQ(pPlayer->level, 2);
        EXPECT_EQ(pMenu->nPendingLocation, -1);
        EXPECT_TRUE(GameInterface::IsCursorVisible());
        // Changing location has to load the new rink and also release the old one; both halves are
        // checked.
        EXPECT_NE(GameInterface::GetLevelModel(2, SHELL_SLOT_RINK), nullptr);
        EXPECT_EQ(GameInterface::GetLevelModel(0, SHELL_SLOT_RINK), nullptr);
        SelectionMenu::Deinit();
    }
}

TEST_F(SelectionMenuTest, TheTourShowOffersTheLocationsFiveCostumesWithoutArrows)
{
    pPlayer->mode = PLAYERMODE_SHOW;
    pPlayer->level = 3;
    pPlayer->practised[3] = 1;
    pPlayer->heardPrompts = 0xFFFFFFFF;
    Enter();
    Silence();
    ASSERT_EQ(Shown(), SCREENSECTION_SELECTCOSTUME);
    ASSERT_EQ(SelectionMenu::GetNumCostumes(), 5);
    // Level and costume are counted from 0 in the profile but from 1 in the names, so level 3
    // gives costume_04_01 to costume_04_05.
    for (int32 i = 0; i < 5; i++)
        EXPECT_STREQ(pMenu->pCostumeButtons[i]->name, Str_Printf("costume_04_%.2d", i + 1));
    EXPECT_FALSE(pMenu->pScrollLeft->IsVisible());
    EXPECT_FALSE(pMenu->pScrollRight->IsVisible());
    Click(pMenu->pCostumeButtons[2]);
    EXPECT_EQ(pPlayer->costume[3][0], 2);
    // With five costumes to a level, level 3 and costume 2 give 3 * 5 + 2 = 17, and the material's
    // name counts from one: s04 and c03. The slot is 0 because skater 0 is chosen.
    ASSERT_NE(GameInterface::Get()->costumeMaterials[0], nullptr);
    EXPECT_STREQ(GameInterface::Get()->costumeMaterials[0]->name, "solvie_s04_c03"); // costume id 17
    EXPECT_TRUE(pMenu->pCostumeButtons[2]->IsSelected());
    EXPECT_FALSE(pMenu->pCostumeButtons[0]->IsSelected());
    // The chosen one again: it stays selected and is no new choice.
    Silence();
    int32 choices = pMenu->nCostumeChoices;
    Click(pMenu->pCostumeButtons[2]);
    EXPECT_TRUE(pMenu->pCostumeButtons[2]->IsSelected());
    EXPECT_EQ(pMenu->nCostumeChoices, choices);
    SelectionMenu::Deinit();
    EXPECT_EQ(pMenu->pCostumeButtons, nullptr);
    EXPECT_EQ(pMenu->pScrollList, nullptr);
}

TEST_F(SelectionMenuTest, ExhibitionCostumesArePagedFiveAtATime)
{
    pPlayer->mode = PLAYERMODE_EXHIBITION;
    pPlayer->complete[0] = pPlayer->complete[1] = 1;
    pPlayer->heardPrompts = 0xFFFFFFFF;
    Enter();
    Silence();
    ClickTab(SELECTIONTAB_COSTUME);
    ASSERT_EQ(Shown(), SCREENSECTION_SELECTCOSTUME);
    ASSERT_EQ(SelectionMenu::GetNumCostumes(), 10);
    // Two completed levels offer 2 * 5 = 10 costumes in one list. Index 7 is level 7 / 5 = 1 and
    // costume 7 % 5 = 2, hence 02 and 03 in the name.
    EXPECT_STREQ(pMenu->pCostumeButtons[7]->name, "costume_02_03");
    Frame();
    EXPECT_TRUE(pMenu->pScrollLeft->IsDisabled());
    EXPECT_FALSE(pMenu->pScrollRight->IsDisabled());
    EXPECT_FALSE(pMenu->pCostumeButtons[5]->IsVisible());
    Click(pMenu->pScrollRight);
    // Paging moves five segments, which at 0.3 s each take 1.5 s. At 60 steps a second, the rate
    // the highlights test below counts with, 120 steps are 2 s, so the scroll has come to rest
    // before the checks.
    for (int i = 0; i < 120; i++) // 0.3 s a segment
        Frame();
    EXPECT_EQ(pMenu->pScrollList->GetFirstVisible(), 5);
    EXPECT_TRUE(pMenu->pCostumeButtons[5]->IsVisible());
    EXPECT_FALSE(pMenu->pCostumeButtons[0]->IsVisible());
    EXPECT_TRUE(pMenu->pScrollRight->IsDisabled());
    EXPECT_FALSE(pMenu->pScrollLeft->IsDisabled());
    Click(pMenu->pCostumeButtons[7]);
    EXPECT_EQ(pPlayer->exhibitionCostume[0], 7);

    // Coming back opens the page that holds the costume.
    ClickTab(SELECTIONTAB_MUSIC);
    // The section is torn down on the way to music and built anew here, so the page cannot come
    // from the old scroll list; it has to follow from the stored costume, 7, which lies on the
    // page starting at 5.
    ClickTab(SELECTIONTAB_COSTUME);
    ASSERT_EQ(Shown(), SCREENSECTION_SELECTCOSTUME);
    EXPECT_EQ(pMenu->pScrollList->GetFirstVisible(), 5);
    EXPECT_TRUE(pMenu->pCostumeButtons[7]->IsSelected());
    SelectionMenu::Deinit();
}

TEST_F(SelectionMenuTest, EveryThirdCostumeChoiceIsCommented)
{
    pPlayer->mode = PLAYERMODE_SHOW;
    pPlayer->practised[0] = 1;
    pPlayer->heardPrompts = 0xFFFFFFFF;
    Enter();
    Silence();
    // Choices 0 and 3 carry a comment, 1 and 2 do not. The picks are costumes 1, 2, 3 and 4, each
    // different from the one before, because picking the selected costume again does not count as
    // a choice.
    const bool commented[] = {true, false, false, true};
    for (int32 n = 0; n < 4; n++)
    {
        SCOPED_TRACE(n);
        Frame();
        // The comment is read before the click: it is already attached to the buttons as their
        // activation voice, ready for whichever costume is picked next. Any of the four comment
        // lines may be the one, so the loop accepts each.
        int32 voice = pMenu->pCostumeButtons[(n + 1) % 5]->GetVoice(BUTTON_VOICE_ACTIVATE);
        EXPECT_EQ(voice != 0, commented[n]);
        if (commented[n])
        {
            bool bComment = false;
            for (int32 k = 0; k < 4; k++)
                bComment |= voice == Voice(Str_Printf("S_SS_CostumeComment_0%d", k));
            EXPECT_TRUE(bComment);
        }
        Click(pMenu->pCostumeButtons[(n + 1) % 5]);
        EXPECT_EQ(pPlayer->costume[0][0], (n + 1) % 5);
        Silence();
    }
    SelectionMenu::Deinit();
}

TEST_F(SelectionMenuTest, ATourVisitOpensWithTheLocationLineThenTheExplanationWithItsHighlights)
{
    pPlayer->mode = PLAYERMODE_SHOW;
    pPlayer->level = 2;
    pPlayer->practised[2] = 1;
    pPlayer->heardPrompts = 0;
    Enter();
    Frame();
    Frame();
    // The location line is numbered by the level, here 2. The explanation waits behind it as the
    // opening voice and gets its turn when the line is stopped.
    EXPECT_EQ(GameInterface::GetCurrentVoice(), Voice("S_SS_Intro_02"));
    EXPECT_TRUE(GameInterface::IsOpeningVoiceQueued());
    Sound_StopAll();
    Frame();
    Frame();
    EXPECT_EQ(GameInterface::GetCurrentVoice(), Voice("S_SS_Intro_05"));
    EXPECT_TRUE(pPlayer->heardPrompts & 0x100);
    Frame();
    // The follow-up is queued while the explanation still plays, and its bit 0x200 is already set
    // at that point, before a word of it is heard.
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Voice("S_SS_Intro_06"));
    EXPECT_TRUE(pPlayer->heardPrompts & 0x200);

    // The tabs flash at 2, 4, 6, 8 and 10 s of the line.
    const struct
    {
        int32 tab;
        float second;
    } flashes[] = {{SELECTIONTAB_COSTUME, 2.0f},
                   {SELECTIONTAB_DIFFICULTY, 4.0f},
                   {SELECTIONTAB_ICECOLOUR, 6.0f},
                   {SELECTIONTAB_PLACEPROPS, 8.0f},
                   {SELECTIONTAB_MUSIC, 10.0f}};
    for (const auto& f : flashes)
    {
        // Checked before the clock is run on, so a tab that flashes too early fails. The
        // difficulty tab, for instance, must still be still just after the costume tab started at
        // 2 s.
        EXPECT_FALSE(Tab(f.tab)->flashing) << f.tab;
        while (GameInterface::GetVoiceTime() < f.second)
            Frame();
        EXPECT_TRUE(Tab(f.tab)->flashing) << f.tab;
    }
    EXPECT_FALSE(Tab(SELECTIONTAB_SKATER)->flashing);

    // The follow-up starts its own clock from 0; forward flashes at 2 s.
    Sound_StopAll();
    Frame();
    EXPECT_EQ(GameInterface::GetCurrentVoice(), Voice("S_SS_Intro_06"));
    EXPECT_LT(GameInterface::GetVoiceTime(), 0.1f);
    while (GameInterface::GetVoiceTime() < 2.0f)
        Frame();
    EXPECT_TRUE(pMenu->pForward->flashing);
    Silence();
    EXPECT_EQ(GameInterface::GetVoiceTime(), 0.0f);
    SelectionMenu::Deinit();
}

TEST_F(SelectionMenuTest, ASelectionBeforeTheExplanationSkipsItForTheVisit)
{
    pPlayer->mode = PLAYERMODE_SHOW;
    pPlayer->practised[0] = 1;
    pPlayer->heardPrompts = 0;
    Enter();
    Frame();
    Click(Tab(SELECTIONTAB_DIFFICULTY));
    Silence(5);
    // The heard bit is set when the explanation plays and is not cleared by stopping the sound, so
    // it also covers the five silent steps: had the line started in one of them, the bit would
    // show it.
    EXPECT_FALSE(pPlayer->heardPrompts & 0x100);
    EXPECT_NE(GameInterface::GetCurrentVoice(), Voice("S_SS_Intro_05"));
    SelectionMenu::Deinit();
}

TEST_F(SelectionMenuTest, ExhibitionVisitsAfterTheFirstOpenWithAGreeting)
{
    const struct
    {
        int32 mode;
        bool bAllComplete;
        const char* greetings[2];
    } cases[] = {{PLAYERMODE_EXHIBITION, false, {"S_ES_Intro_01", "S_ES_Intro_02"}},
                 {PLAYERMODE_EXHIBITION, true, {"S_UE_Intro_01", "S_UE_Intro_02"}}};
    for (const auto& c : cases)
    {
        pPlayer->mode = c.mode;
        // Both rows store the plain exhibition mode; complete[4] makes Init switch the second to
        // the complete mode, which has greetings of its own. Either of the two greetings may come,
        // so both are accepted.
        pPlayer->complete[4] = c.bAllComplete;
        pPlayer->heardPrompts = 0xFFFFFFFF;
        Enter();
        Frame();
        Frame();
        int32 voice = GameInterface::GetCurrentVoice();
        EXPECT_TRUE(voice == Voice(c.greetings[0]) || voice == Voice(c.greetings[1]));
        EXPECT_NE(voice, 0);
        Silence(4); // once a visit
        EXPECT_EQ(GameInterface::GetCurrentVoice(), 0);
        SelectionMenu::Deinit();
    }
}

TEST_F(SelectionMenuTest, TheIdleLineComesAfterAQuietSpell)
{
    pPlayer->mode = PLAYERMODE_PRACTICE;
    pPlayer->heardPrompts = 0xFFFFFFFF;
    Enter();
    Silence();
    EXPECT_EQ(GameInterface::GetCurrentVoice(), 0);
    // Update is called directly, since Frame would send a mouse move with each step and the spell
    // has to stay free of input. The timer condition lets the loop end at -1 even if no line
    // comes, so the check below can fail instead of the loop running on.
    while (GameInterface::GetCurrentVoice() == 0 && GameInterface::GetIdleTimer() > -1.0f)
        SelectionMenu::Update(SHELLTEST_DT);
    EXPECT_EQ(GameInterface::GetCurrentVoice(), Voice("S_PS_Idle_00"));
    // That line's highlight: forward at 3 s.
    while (GameInterface::GetVoiceTime() < 3.0f)
        SelectionMenu::Update(SHELLTEST_DT);
    EXPECT_TRUE(pMenu->pForward->flashing);
    SelectionMenu::Deinit();
}

TEST_F(SelectionMenuTest, TheSectionsDrawTheSceneAndLeaveTheRinkStraight)
{
    pPlayer->mode = PLAYERMODE_EXHIBITION;
    pPlayer->complete[0] = 1;
    pPlayer->heardPrompts = 0xFFFFFFFF;
    Enter();
    Silence();
    Model* pRink = GameInterface::GetLevelModel(0, SHELL_SLOT_RINK);
    ASSERT_NE(pRink, nullptr);
    Matrix identity;
    identity.SetIdentity();
    for (int32 tab : {SELECTIONTAB_SKATER, SELECTIONTAB_COSTUME, SELECTIONTAB_LOCATION})
    {
        if (tab != SELECTIONTAB_SKATER)
            ClickTab(tab);
        SCOPED_TRACE(Shown());
        // The log is cleared after the tab's click so that the draws found below belong to this
        // one Draw. The skater tab is not clicked because the screen opens on it.
        D3D8Test_ClearLogs();
        pd3dDevice->BeginScene();
        SelectionMenu::Draw();
        pd3dDevice->EndScene();
        EXPECT_FALSE(D3D8Test_GetDraws().empty());
        // Draw may turn the rink for a section's view but must hand it back unturned. The
        // comparison is byte for byte, so a matrix turned back by arithmetic with a rounding
        // remainder would fail too.
        EXPECT_EQ(std::memcmp(pRink->pMatrices[0].m, identity.m, sizeof(identity.m)), 0);
    }
    SelectionMenu::Deinit();
}

using SelectionMenuDeathTest = SelectionMenuTest;

TEST_F(SelectionMenuDeathTest, ACostumeOutsideTheOfferIsFatal)
{
    pPlayer->mode = PLAYERMODE_SHOW;
    pPlayer->practised[0] = 1;
    Enter();
    // The statement runs in a child process, so the menu here survives the exit and can be tested
    // again and left properly. One level offers costumes 0 to 4; 5 and -1 are the values just
    // outside.
    EXPECT_EXIT(SelectionMenu::SetCostume(5), ::testing::ExitedWithCode(1), "Costume out of range");
    EXPECT_EXIT(SelectionMenu::SetCostume(-1), ::testing::ExitedWithCode(1), "Costume out of range");
    SelectionMenu::Deinit();
}

TEST_F(SelectionMenuTest, TheMusicFadesOverOnlyWhenTheTrackChangesOrInPractice)
{
    const char* pSong = GameData::GetLevel(0)->filenameMusic0;
    const struct
    {
        int32 mode, level;
        const char* pPlaying;
        bool bFades;
        const char* pTrack; // what plays once the screen has run a while
    } cases[] = {
        {PLAYERMODE_SHOW, 0, pSong, false, "Scene_01_Music_01"},
        {PLAYERMODE_SHOW, 0, "SolvieoniceIntro", true, "Scene_01_Music_01"},
        {PLAYERMODE_EXHIBITION, 0, pSong, false, "Scene_01_Music_01"},
        {PLAYERMODE_PRACTICE, 0, pSong, true, "Scene_010305_Practice_01"},
        {PLAYERMODE_PRACTICE, 2, pSong, true, "Scene_0204_Practice_01"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.pTrack);
        pPlayer->mode = c.mode;
        pPlayer->level = c.level;
        // A show whose level is not practised would be turned into practice by Init, so only the
        // show rows set this.
        pPlayer->practised[c.level] = c.mode == PLAYERMODE_SHOW;
        pPlayer->complete[0] = 1;
        pPlayer->heardPrompts = 0xFFFFFFFF;
        // The music has to be running before Enter, because the fade is decided against the track
        // already playing. The level's own song goes on unbroken in the show and exhibition rows,
        // while practice fades even from that song to a track of its own.
        GameInterface::PlayMusic(c.pPlaying, true, 0);
        GameInterface::SetMusicFadeIn(true);
        Enter();
        EXPECT_EQ(GameInterface::IsMusicFadingOut(), c.bFades);
        // Gives the fade time to finish and the new track time to start, with voices cut so that
        // they play no part.
        for (int32 n = 0; n < 120; n++)
            Silence(1);
        ASSERT_NE(GameInterface::GetMusicName(), nullptr);
        EXPECT_STREQ(GameInterface::GetMusicName(), c.pTrack);
        EXPECT_TRUE(GameInterface::IsMusicPlaying());
        SelectionMenu::Deinit();
        GameInterface::StopMusic();
    }
}

TEST_F(SelectionMenuTest, TheHighlightsFollowTheModesTableAndTheLinesClock)
{
    enum Target
    {
        LEFT_RIGHT,
        COSTUMES,
        ARROWS,
        ROUTINES,
    };
    const struct
    {
        int32 mode, level;
        const char* line;
        Target target;
        float second; // when the target first flashes; 0 for never
    } cases[] = {
        {PLAYERMODE_EXHIBITION, 0, "S_PS_Style_03", LEFT_RIGHT, 6.0f},
        {PLAYERMODE_EXHIBITION_COMPLETE, 0, "S_PS_Style_03", LEFT_RIGHT, 7.0f},
        {PLAYERMODE_PRACTICE, 0, "S_PS_Style_03", LEFT_RIGHT, 7.0f},
        // The lines of a group share their row.
        {PLAYERMODE_SHOW, 0, "S_SS_Costume_03", COSTUMES, 1.0f},
        {PLAYERMODE_EXHIBITION, 0, "S_SS_Costume_05", COSTUMES, 1.0f},
        // A disabled arrow flashes the picture it shows; at the fifth location the line names the arrows.
        {PLAYERMODE_PRACTICE, 4, "S_PS_Routine_15", ARROWS, 0.0001f},
        {PLAYERMODE_PRACTICE, 0, "S_PS_Routine_15", ROUTINES, 0.0001f},
        {PLAYERMODE_EXHIBITION_COMPLETE, 0, "S_PS_Routine_15", ARROWS, 0.0001f},
        // A line the mode's table does not know flashes nothing and keeps no clock.
        {PLAYERMODE_PRACTICE, 0, "S_SS_Costume_03", COSTUMES, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.line) + " in mode " + std::to_string(c.mode));
        pPlayer->mode = c.mode;
        pPlayer->level = c.level;
        pPlayer->practised[c.level] = c.mode == PLAYERMODE_SHOW;
        pPlayer->complete[0] = 1;
        // The complete mode holds only with complete[4] set; without it Init would fall back to
        // plain exhibition and the row would test the wrong table.
        pPlayer->complete[4] = c.mode == PLAYERMODE_EXHIBITION_COMPLETE;
        pPlayer->heardPrompts = 0xFFFFFFFF;
        Enter();
        Silence();
        // What the other sections would hold while their lines play.
        ObjectManager* pObjects = GameInterface::GetObjectManager();
        Object* pLeftRight = pObjects->AddObject("selection_mask", "left_right");
        Object* pLeftRightFocus = pObjects->AddObject("selection_mask", "left_right_focus");
        pMenu->pControlPictures[0] = pLeftRight;
        pMenu->pControlPictures[1] = pLeftRightFocus;
        ButtonManager* pButtons = GameInterface::GetButtonManager();
        Button* pArrow = pButtons->AddButton("scroll_left", "scroll_up 0");
        // Disabled on purpose: the flash then has to land on the picture shown for the arrow's
        // current state and not on the button itself, which the ARROWS case below checks both
        // ways.
        pArrow->SetDisabled(true);
        pMenu->pSegmentUp[0] = pArrow;
        Button* routines[3];
        for (int32 i = 0; i < 3; i++)
            routines[i] = pButtons->AddButton("back", Str_Printf("routine %d", i));
        // Points the menu at an array on this stack frame. It has to be set back to null before
        // Deinit and before the loop body ends, or the menu would keep an address that is no
        // longer valid.
        pMenu->pRoutineButtons = routines;
        Button* costumes[10] = {};
        Button** pOwnCostumes = pMenu->pCostumeButtons;
        if (!pOwnCostumes)
        {
            for (int32 i = 0; i < 5; i++)
                costumes[i] = pButtons->AddButton("scroll_right", Str_Printf("costume %d", i));
            pMenu->pCostumeButtons = costumes;
        }
        auto flashes = [&]() -> bool
        {
            switch (c.target)
            {
            case LEFT_RIGHT:
                return pLeftRight->flashing && pLeftRightFocus->flashing;
            case COSTUMES:
                return pMenu->pCostumeButtons[0]->flashing != 0;
            case ARROWS:
                return pArrow->GetStateObject(pArrow->GetState())->flashing && !pArrow->flashing;
            case ROUTINES:
                return routines[0]->flashing && routines[2]->flashing;
            }
            return false;
        };

        // Guards against a clip name that is not found, which would leave nothing to play and make
        // the "flashes nothing" row pass for the wrong reason.
        ASSERT_GT(Voice(c.line), 0);
        GameInterface::QueueVoice(Voice(c.line));
        Frame();
        ASSERT_EQ(GameInterface::GetCurrentVoice(), Voice(c.line));
        float last = c.second > 0.0f ? c.second : 12.0f;
        // For 6 s the limit is 6 * 60 + 2 = 362 steps, for 0.0001 s it is 2, and for a row that
        // must not flash 12 s or 722 steps. Until the target flashes, the clock must stay below
        // the expected second; in the no-flash row it must stay near 0 throughout.
        for (int32 n = 0; n < (int32)(last * 60.0f) + 2 && !flashes(); n++)
        {
            EXPECT_LT(GameInterface::GetVoiceTime(), c.second > 0.0f ? c.second : 0.001f);
            Frame();
        }
        EXPECT_EQ(flashes(), c.second > 0.0f);
        if (c.second > 0.0f)
        {
            // Truncating leaves 6 and 7 as they are and turns 0.0001 into 0, so the immediate rows
            // accept any clock from 0 on.
            EXPECT_GE(GameInterface::GetVoiceTime(), (float)(int32)c.second);
        }

        // Voices stop first, so that no line is flashing these objects when they are removed. The
        // borrowed pointers are then cleared before Deinit, which would otherwise find buttons and
        // pictures that are already gone.
        Silence();
        if (!pOwnCostumes)
        {
            for (Button* pButton : costumes)
                if (pButton)
                    pButtons->RemoveButton(pButton);
            pMenu->pCostumeButtons = nullptr;
        }
        for (Button* pButton : routines)
            pButtons->RemoveButton(pButton);
        pMenu->pRoutineButtons = nullptr;
        pButtons->RemoveButton(pArrow);
        pMenu->pSegmentUp[0] = nullptr;
        pObjects->RemoveObject(pLeftRight);
        pObjects->RemoveObject(pLeftRightFocus);
        pMenu->pControlPictures[0] = pMenu->pControlPictures[1] = nullptr;
        SelectionMenu::Deinit();
    }
}

TEST_F(SelectionMenuTest, AFirstVisitOpensWithTheModesLinesAndMarksThemHeard)
{
    const struct
    {
        int32 mode;
        bool bAllComplete;
        const char* lines[3]; // in the order they play; NULL ends
        uint32 bits;
    } cases[] = {
        {PLAYERMODE_SHOW, false, {"S_SS_Intro_01", "S_SS_Intro_05", "S_SS_Intro_06"}, 0x100 | 0x200},
        {PLAYERMODE_PRACTICE, false, {"S_PS_Intro_02", "S_PS_Intro_01", "S_PS_Idle_00"}, 0x8},
        {PLAYERMODE_EXHIBITION, false, {"S_ES_Intro_00", "S_ES_Intro_03", NULL}, 0x8000 | 0x10000},
        {PLAYERMODE_EXHIBITION, true, {"S_UE_Intro_00", "S_UE_Intro_03", NULL}, 0x400000 | 0x800000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.lines[0]);
        pPlayer->mode = c.mode;
        pPlayer->level = 1;
        pPlayer->practised[1] = c.mode == PLAYERMODE_SHOW;
        pPlayer->complete[0] = 1;
        pPlayer->complete[4] = c.bAllComplete;
        pPlayer->heardPrompts = 0;
        Enter();
        for (const char* pLine : c.lines)
        {
            if (!pLine)
                break;
            // A line may need a few updates to start, four at the most. It is then cut and one
            // more step is run so that the next in the row can follow.
            for (int32 n = 0; n < 4 && GameInterface::GetCurrentVoice() == 0; n++)
                Frame();
            EXPECT_EQ(GameInterface::GetCurrentVoice(), Voice(pLine)) << pLine;
            Sound_StopAll();
            Frame();
        }
        // Compares the whole word, not single bits, so a prompt marked as heard without being due
        // fails as well. The show row, for example, must end at exactly 0x300.
        EXPECT_EQ(pPlayer->heardPrompts, c.bits);
        SelectionMenu::Deinit();
    }
}

TEST_F(SelectionMenuTest, AnExhibitionProfileWithoutACompletedLevelIsOfferedNothingAndKeepsRunning)
{
    pPlayer->mode = PLAYERMODE_EXHIBITION; // as a damaged "Game.dat" may hold it
    pPlayer->heardPrompts = 0xFFFFFFFF;
    Enter();
    Silence();
    ClickTab(SELECTIONTAB_COSTUME);
    EXPECT_EQ(Shown(), SCREENSECTION_SELECTCOSTUME);
    EXPECT_EQ(pMenu->pCostumeButtons, nullptr);
    // An ordinary update with no costume buttons at all: the section has to cope with the null
    // list while it is open, not just when it is built.
    Frame();
    ClickTab(SELECTIONTAB_LOCATION);
    EXPECT_EQ(Shown(), SCREENSECTION_SELECTLOCATION);
    for (Button* pLevel : pMenu->pLevelButtons)
        EXPECT_TRUE(pLevel->IsDisabled());
    SelectionMenu::Deinit();
}

TEST_F(SelectionMenuTest, HelpReplaysTheExplanationWithItsHighlightsAndFollowUp)
{
    pPlayer->mode = PLAYERMODE_SHOW;
    pPlayer->practised[0] = 1;
    pPlayer->heardPrompts = 0xFFFFFFFF;
    Enter();
    Silence();
    Click(pMenu->pHelp);
    // The help button's hover line gives way to the explanation it replays.
    for (int32 n = 0; n < 6 && GameInterface::GetCurrentVoice() != Voice("S_SS_Intro_05"); n++)
    {
        if (GameInterface::GetCurrentVoice() == Voice("S_CM_Help_00"))
            Sound_StopAll();
        Frame();
    }
    EXPECT_EQ(GameInterface::GetCurrentVoice(), Voice("S_SS_Intro_05"));
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Voice("S_SS_Intro_06"));
    while (GameInterface::GetVoiceTime() < 2.0f)
        Frame();
    EXPECT_EQ(GameInterface::GetCurrentVoice(), Voice("S_SS_Intro_05"));
    EXPECT_TRUE(Tab(SELECTIONTAB_COSTUME)->flashing);
    SelectionMenu::Deinit();
}

TEST_F(SelectionMenuTest, AChosenCostumeDressesTheSkaterWhoCheers)
{
    pPlayer->mode = PLAYERMODE_EXHIBITION;
    pPlayer->complete[0] = 1;
    pPlayer->heardPrompts = 0xFFFFFFFF;
    Enter();
    Silence();
    ClickTab(SELECTIONTAB_SKATER);
    Click(pMenu->pSkaterButtons[2]); // skater 2 in her own exhibition costume
    ClickTab(SELECTIONTAB_COSTUME);
    VNAnimScript* pScript = GameInterface::GetAnimScript();
    Click(pMenu->pCostumeButtons[4]);
    // The exhibition costume is stored per skater, so slot 2 changes for skater 2. Index 4 is
    // level 0 and costume 4, which the material's name gives as s01 and c05.
    EXPECT_EQ(pPlayer->exhibitionCostume[2], 4);
    ASSERT_NE(GameInterface::Get()->costumeMaterials[2], nullptr);
    EXPECT_STREQ(GameInterface::Get()->costumeMaterials[2]->name, "avrine_s01_c05");
    EXPECT_EQ(pScript->pTweenAnim, pScript->GetAnim("yay"));
    SelectionMenu::Deinit();
}

namespace
{
class SelectionMenuPictureTest : public SelectionMenuTest
{
  protected:
    void SetUp() override
    {
        // Set before the base SetUp runs so that the flag is in place while the test environment
        // is built; the render settings come after it because they need the window.
        bPictures = true;
        SelectionMenuTest::SetUp();
        if (hWnd)
            RenderTest_AsTheGameRuns();
    }
    // Draws without an update, so the picture shows the state the last step left. The pixels come
    // back row by row, 640 to a row, which the test below relies on for its indices.
    std::vector<DWORD> DrawScreen(const char* pPictureName)
    {
        pd3dDevice->BeginScene();
        SelectionMenu::Draw();
        pd3dDevice->EndScene();
        return ReadPicture(pPictureName);
    }
};
} // namespace

TEST_F(SelectionMenuPictureTest, TheChosenTabAndCostumeShowSelectedOverTheScene)
{
    pPlayer->mode = PLAYERMODE_EXHIBITION;
    pPlayer->complete[0] = 1;
    pPlayer->heardPrompts = 0xFFFFFFFF;
    Enter();
    Silence();
    const std::vector<DWORD> skater = DrawScreen("selection_skater");
    ClickTab(SELECTIONTAB_COSTUME);
    ASSERT_EQ(Shown(), SCREENSECTION_SELECTCOSTUME);
    ASSERT_NE(pMenu->pCostumeButtons, nullptr);
    const std::vector<DWORD> costume = DrawScreen("selection_costume");
    // The chosen costume's button shows its selected picture (green in the sample data) through the scroll.
    const Vector* pAt = pMenu->pCostumeButtons[0]->GetPosition();
    const size_t at = (size_t)((int)pAt->y + 60) * 640 + (size_t)((int)pAt->x + 20);
    // Green must exceed red by more than 30. A pixel of 0xFF20A020 has green 160 against 32 + 30
    // and passes; the grey 0xFF808080 has 128 against 158 and does not.
    auto green = [](DWORD pixel) { return (int)((pixel >> 8) & 0xFF) > (int)((pixel >> 16) & 0xFF) + 30; };
    EXPECT_TRUE(green(costume[at])) << std::hex << costume[at];
    // The same spot in the skater picture must not be green, which shows that the colour comes
    // from the costume button and not from the scene behind it.
    EXPECT_FALSE(green(skater[at])) << std::hex << skater[at];
    // The selected tab is green too, the others not.
    const size_t skaterTab = 40 * 640 + 85, costumeTab = (58 + 40) * 640 + 85;
    EXPECT_TRUE(green(costume[costumeTab]));
    EXPECT_FALSE(green(costume[skaterTab]));
    EXPECT_TRUE(green(skater[skaterTab]));
    EXPECT_FALSE(green(skater[costumeTab]));
    SelectionMenu::Deinit();
}

TEST_F(SelectionMenuTest, AnIdleAnimAtRestBlendsIntoTheNextIdleAnim)
{
    pPlayer->mode = PLAYERMODE_PRACTICE;
    pPlayer->heardPrompts = 0xFFFFFFFF;
    Enter();
    Silence();
    VNAnimScript* pScript = GameInterface::GetAnimScript();
    for (int32 n = 0; n < 3; n++)
    {
        // Played to the end of a range that stops, with no blend running.
        pScript->step = 0.0f;
        pScript->tweenUpdates = 0;
        pScript->pTweenAnim = nullptr;
        Frame();
        EXPECT_TRUE(pScript->pTweenAnim == pScript->GetAnim("Charsel_03") ||
                    pScript->pTweenAnim == pScript->GetAnim("Charsel_02"));
        EXPECT_GT(pScript->tweenUpdates, 25);
    }
    SelectionMenu::Deinit();
}
