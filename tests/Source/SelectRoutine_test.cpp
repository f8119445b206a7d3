/*
 * Checks the routine section: which routines are offered, how they are paged, where the choice is
 * kept and which previews are drawn. Practice offers the three routines of its rink and stores one
 * choice a rink, whereas an exhibition lists those of the completed rinks and keeps a single index
 * for the whole list. Entry i is shown on page i / 3 in place i % 3, and entering opens the page
 * of the stored routine. An arrow press only changes the page; the profile changes when a routine
 * button is pressed.
 */
#include "SelectRoutine.h"

#include "SelectionSectionTestEnv.h"

#include <string>
#include <vector>

namespace
{
class SelectRoutineTest : public SelectionSectionTest
{
  protected:
    // The menu has one count for songs and routines, so the music tests read the same function.
    int32 Count() { return SelectionMenu::GetNumRoutines(); }
};
} // namespace

TEST_F(SelectRoutineTest, PracticeOffersTheRinksThreeRoutinesWithTheirPressVoices)
{
    // Screen places of the three buttons on a page; an exhibition uses them again on its later
    // pages.
    const float positions[3][2] = {{141, 359}, {302, 360}, {222, 404}};
    for (int32 level = 0; level < 4; level++)
    {
        SCOPED_TRACE(level);
        // The last completed level is the one before the rink, which makes it -1 for the first
        // rink. Practice must offer its three routines even then.
        PlayerData* p = Profile(PLAYERMODE_PRACTICE, level, level - 1);
        // Stores the middle routine rather than the first, so the selected button has to come from
        // the profile and not from a default of 0.
        p->routine[level] = 1;
        Enter(SCREENSECTION_SELECTROUTINE);
        ASSERT_EQ(Count(), 3);
        for (int32 r = 0; r < 3; r++)
        {
            Button* pButton = pMenu->pRoutineButtons[r];
            EXPECT_EQ(Name(pButton), Str_Printf("lev%d_routine%d", level + 1, r + 1));
            EXPECT_EQ(pButton->GetPosition()->x, positions[r][0]);
            EXPECT_EQ(pButton->GetPosition()->y, positions[r][1]);
            EXPECT_EQ(pButton->GetVoice(BUTTON_VOICE_ACTIVATE),
                      Clip(Str_Printf("S_PS_Routine_%.2d", 3 + 3 * level + r)));
            EXPECT_EQ(pButton->IsSelected(), r == 1);
            EXPECT_STREQ(pMenu->pRoutineBig2[r]->name, Str_Printf("lev%d_routine%d_big2", level + 1, r + 1));
        }
        EXPECT_FALSE(pMenu->pScrollLeft->IsVisible());
        EXPECT_FALSE(pMenu->pScrollRight->IsVisible());
        Leave();
    }
}

TEST_F(SelectRoutineTest, ThePracticePromptIsHeardOnceThenTheShortLine)
{
    EXPECT_STREQ(SelectionMenu::GetSoundName("S_PS_Routine_01"), "EN_S_PS_Routine_01");
    PlayerData* p = Profile(PLAYERMODE_PRACTICE, 1, 0);
    // The third visit repeats the second, since the bit set on the first one stays set.
    for (const char* pExpected : {"S_PS_Routine_01", "S_PS_Routine_15", "S_PS_Routine_15"})
    {
        GameInterface::QueueVoice(0);
        Enter(SCREENSECTION_SELECTROUTINE);
        EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip(pExpected));
        EXPECT_TRUE(p->heardPrompts & 0x40u);
        Leave();
    }
    // The exhibition has only the short line and leaves the practice bit alone.
    p = Profile(PLAYERMODE_EXHIBITION, 0, 0);
    // Starts with no bits at all, so the check for 0 after Enter proves that the exhibition sets
    // none.
    p->heardPrompts = 0;
    GameInterface::QueueVoice(0);
    Enter(SCREENSECTION_SELECTROUTINE);
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip("S_PS_Routine_15"));
    EXPECT_EQ(p->heardPrompts, 0u);
}

TEST_F(SelectRoutineTest, ExhibitionPagesThroughTheRinksOfTheTourSoFar)
{
    PlayerData* p = Profile(PLAYERMODE_EXHIBITION, 0, 2);
    Enter(SCREENSECTION_SELECTROUTINE);
    ASSERT_EQ(Count(), 9);
    EXPECT_EQ(Name(pMenu->pRoutineButtons[7]), "lev3_routine2");
    EXPECT_EQ(pMenu->pRoutineButtons[7]->GetVoice(BUTTON_VOICE_ACTIVATE), Clip("S_PS_Routine_10"));
    // Button 5 is the third on its page, 5 % 3 = 2, so it takes the third x position, 222.
    EXPECT_EQ(pMenu->pRoutineButtons[5]->GetPosition()->x, 222.0f);
    const std::vector<bool> page0 = {true, true, true, false, false, false, false, false, false};
    EXPECT_EQ(Visible(pMenu->pRoutineButtons, 9), page0);
    // On the first page the left arrow is hidden here, while the song list shows it disabled.
    EXPECT_FALSE(pMenu->pScrollLeft->IsVisible());
    EXPECT_TRUE(pMenu->pScrollRight->IsVisible());

    // Expected state after one more press of the right arrow, starting from page 0; the rows
    // depend on that order.
    const struct
    {
        int32 page;
        bool left, right;
    } steps[] = {{1, true, true}, {2, true, false}};
    for (const auto& step : steps)
    {
        // The page turns within this one update, with no scrolling to wait for as in the song
        // list.
        Update(nullptr, pMenu->pScrollRight);
        EXPECT_EQ(pMenu->nRoutinePage, step.page);
        EXPECT_EQ(pMenu->pScrollLeft->IsVisible(), step.left);
        EXPECT_EQ(pMenu->pScrollRight->IsVisible(), step.right);
        for (int32 i = 0; i < 9; i++)
            EXPECT_EQ(pMenu->pRoutineButtons[i]->IsVisible(), i / 3 == step.page) << i;
    }
    // Paging leaves the stored routine and its selected button where they were.
    EXPECT_EQ(p->exhibitionRoutine, 0);
    EXPECT_TRUE(pMenu->pRoutineButtons[0]->IsSelected());
    Update(nullptr, pMenu->pScrollLeft);
    EXPECT_EQ(pMenu->nRoutinePage, 1);
}

TEST_F(SelectRoutineTest, AChosenRoutineIsStoredAndItsButtonAloneSelected)
{
    PlayerData* p = Profile(PLAYERMODE_EXHIBITION, 0, 2);
    Enter(SCREENSECTION_SELECTROUTINE);
    // Two presses reach page 2, where button 7 lies, as 7 / 3 = 2.
    Update(nullptr, pMenu->pScrollRight);
    Update(nullptr, pMenu->pScrollRight);
    Update(pMenu->pRoutineButtons[7]);
    EXPECT_EQ(p->exhibitionRoutine, 7);
    EXPECT_EQ(SelectionMenu::GetCurrentRoutine(), 7);
    EXPECT_TRUE(pMenu->pRoutineButtons[7]->IsSelected());
    EXPECT_STREQ(pMenu->pRoutineBig1[7]->name, "lev3_routine2_big1");
    Draw();
    // Coming back starts on the page of the stored routine.
    Leave();
    Enter(SCREENSECTION_SELECTROUTINE);
    EXPECT_EQ(pMenu->nRoutinePage, 2);
    EXPECT_TRUE(pMenu->pRoutineButtons[7]->IsSelected());
    EXPECT_TRUE(pMenu->pRoutineButtons[7]->IsVisible());
    Leave();

    // Practice keeps one routine a rink.
    p = Profile(PLAYERMODE_PRACTICE, 2, 1);
    Enter(SCREENSECTION_SELECTROUTINE);
    Update(pMenu->pRoutineButtons[2]);
    EXPECT_EQ(p->routine[2], 2);
    EXPECT_EQ(p->routine[1], 0);
    // The exhibition's choice from the first half of the test is still there, so practice writes
    // only to its own rink's entry.
    EXPECT_EQ(p->exhibitionRoutine, 7);
}

TEST_F(SelectRoutineTest, LeavingRemovesEveryButtonAndPicture)
{
    const int32 buttons = GameInterface::GetButtonManager()->buttonCount;
    Profile(PLAYERMODE_EXHIBITION, 0, 3);
    Enter(SCREENSECTION_SELECTROUTINE);
    // Two arrows and, for levels 0 to 3, twelve routine buttons.
    EXPECT_EQ(GameInterface::GetButtonManager()->buttonCount, buttons + 2 + 12);
    Leave();
    EXPECT_EQ(GameInterface::GetButtonManager()->buttonCount, buttons);
    EXPECT_EQ(pMenu->pRoutineButtons, nullptr);
    EXPECT_EQ(pMenu->pRoutineBig1, nullptr);
    EXPECT_EQ(pMenu->pScrollLeft, nullptr);
    EXPECT_EQ(pMenu->pLargeScroll[0], nullptr);
    for (const char* pName : {"large_scroll_00", "lev4_routine3_big2", "lev1_routine1_big1"})
        EXPECT_EQ(GameInterface::GetObjectManager()->FindObject(pName), nullptr) << pName;
}

TEST_F(SelectRoutineTest, ARoutineOutsideTheListIsAWarning)
{
    Profile(PLAYERMODE_PRACTICE, 0, -1);
    Enter(SCREENSECTION_SELECTROUTINE);
    // Practice has indices 0 to 2, so 3 is the first one refused.
    EXPECT_EXIT(SelectionMenu::SetRoutine(3), ::testing::ExitedWithCode(1), "Routine out of range");
}

using SelectRoutinePictureTest = SelectionPictureTest;

TEST_F(SelectRoutinePictureTest, TheDrawShowsBothPreviewsOfTheStoredRoutine)
{
    Profile(PLAYERMODE_EXHIBITION, 0, 1);
    Enter(SCREENSECTION_SELECTROUTINE);
    // The order goes back from 2 to 0 on the first page and then on to 4 on the second, so one
    // press of the right arrow is enough.
    for (int32 routine : {2, 0, 4})
    {
        SCOPED_TRACE(routine);
        if (routine / 3 != pMenu->nRoutinePage)
            Update(nullptr, pMenu->pScrollRight);
        Update(pMenu->pRoutineButtons[routine]);
        Draw();
        RenderTest_SavePicture(Str_Printf("select_routine_%d", routine));
        EXPECT_EQ(Read(pMenu->pRoutineBig1[routine], 128, 160), Fill(pMenu->pRoutineBig1[routine]->name));
        EXPECT_EQ(Read(pMenu->pRoutineBig2[routine], 128, 160), Fill(pMenu->pRoutineBig2[routine]->name));
    }
}
