/*
 * Enters the routine builder with different player profiles, presses the arrows of its four
 * segments and checks what is stored, shown and spoken. A press travels from Update to the
 * segment's list, from there to the profile's segmentTricks and to the arrows, which are disabled
 * at the ends of the list. Practice offers the tricks of a single rink, the completed exhibition
 * those of all five, and each keeps its choices in its own half of segmentTricks. The last test
 * compares drawn pixels with the chosen icons.
 */
#include "CreateRoutine.h"

#include "SelectionSectionTestEnv.h"

#include <vector>

namespace
{
class CreateRoutineTest : public SelectionSectionTest
{
  protected:
    // Which icons of a segment are shown.
    std::vector<bool> Icons(int32 segment)
    {
        // Call this only between Enter and Leave: leaving sets the icon rows to null.
        std::vector<bool> shown;
        for (int32 t = 0; t < SelectionMenu_GetTrickEntries(); t++)
            shown.push_back(pMenu->pTrickIcons[segment][t]->IsVisible());
        return shown;
    }
};
} // namespace

TEST_F(CreateRoutineTest, PracticeOnTheFifthRinkBuildsFourListsOfItsThreeTricks)
{
    // The rink index counts from zero while the picture names count from one, so rink 4 gives the
    // lev5 names.
    PlayerData* p = Profile(PLAYERMODE_PRACTICE, 4, 3);
    Enter(SCREENSECTION_CREATEROUTINE);
    // Twelve is four segments times three entries.
    ASSERT_EQ(SelectionMenu::GetNumTricks(), 12);
    ASSERT_EQ(SelectionMenu_GetTrickEntries(), 3);
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip("S_PS_Routine_02"));
    EXPECT_TRUE(p->heardPrompts & 0x80u);
    for (int32 s = 0; s < 4; s++)
    {
        for (int32 t = 0; t < 3; t++)
        {
            EXPECT_STREQ(pMenu->pTrickIcons[s][t]->typeName, Str_Printf("seg%d_lev5_trick%d_normal", s + 1, t + 1));
            EXPECT_STREQ(pMenu->pTrickIcons[s][t]->name, Str_Printf("seg%d_lev5_trick%d_focus", s + 1, t + 1));
        }
        EXPECT_EQ(Name(pMenu->pSegmentUp[s]), Str_Printf("scroll_up %d", s));
        // Each list starts at entry 0, so there is nothing above it and only the down arrow works.
        EXPECT_TRUE(pMenu->pSegmentUp[s]->IsDisabled()) << s;
        EXPECT_FALSE(pMenu->pSegmentDown[s]->IsDisabled()) << s;
    }
    EXPECT_EQ(pMenu->pSegmentDown[2]->GetPosition()->x, 370.0f);

    // Down twice on segment 1: the last entry disables its down arrow and the up arrow is enabled.
    const struct
    {
        // The rows hold button pointers, so the table can be built only after Enter has made the
        // arrows.
        Button* pPress;
        int32 stored;
        bool upDisabled, downDisabled;
    } presses[] = {
        {pMenu->pSegmentDown[1], 1, false, false},
        {pMenu->pSegmentDown[1], 2, false, true},
        {pMenu->pSegmentUp[1], 1, false, false},
        {pMenu->pSegmentUp[1], 0, true, false},
    };
    for (const auto& press : presses)
    {
        Update(nullptr, press.pPress);
        EXPECT_EQ(p->segmentTricks[1], press.stored);
        EXPECT_EQ(pMenu->pSegmentUp[1]->IsDisabled(), press.upDisabled) << press.stored;
        EXPECT_EQ(pMenu->pSegmentDown[1]->IsDisabled(), press.downDisabled) << press.stored;
    }
    // Presses on segment 1 must leave its neighbour's choice alone.
    EXPECT_EQ(p->segmentTricks[0], 0);
    Leave();

    // The queue is emptied so that the check sees the line of the second visit. The first visit
    // has set the 0x80 bit in the profile, and clip 15 now comes in place of clip 02.
    GameInterface::QueueVoice(0);
    Enter(SCREENSECTION_CREATEROUTINE);
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip("S_PS_Routine_15"));
}

TEST_F(CreateRoutineTest, AChoiceJumpsItsListAndOnlyItsIconShowsAfterTheNextUpdate)
{
    Profile(PLAYERMODE_PRACTICE, 4, 3);
    Enter(SCREENSECTION_CREATEROUTINE);
    Update();
    EXPECT_EQ(Icons(3), (std::vector<bool>{true, false, false}));
    Update(nullptr, pMenu->pSegmentDown[3]);
    EXPECT_EQ(pMenu->segmentLists[3].selected, 1);
    const Vector* pAt = pMenu->pTrickIcons[3][1]->GetSubObjectPosition(0);
    const ScrollSegment* pSegment = pMenu->segmentLists[3].GetSegment(1);
    // The icon must stand where its list segment does, as the two are moved separately from the
    // test's point of view.
    EXPECT_EQ(pAt->x, pSegment->position.x);
    EXPECT_EQ(pAt->y, pSegment->position.y);
    EXPECT_EQ(pAt->y, 94.0f); // at once in the window's place, no scroll animation
    EXPECT_EQ(Icons(3), (std::vector<bool>{false, true, false}));
    Draw();
}

TEST_F(CreateRoutineTest, AfterTheWholeTourEveryRinkIsOfferedAndItsChoicesKeptApart)
{
    PlayerData* p = Profile(PLAYERMODE_EXHIBITION_COMPLETE, 2, 4);
    // The first four slots belong to practice and the next four to the whole tour. Filling the
    // first four with 2 makes a write to the wrong half visible; slot 6 is 4 + 2, the tour's
    // choice for segment 2.
    for (int32 s = 0; s < 4; s++)
        p->segmentTricks[s] = 2;
    p->segmentTricks[6] = 14;
    Enter(SCREENSECTION_CREATEROUTINE);
    ASSERT_EQ(SelectionMenu_GetTrickEntries(), 15);
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip("S_PS_Routine_15"));
    // With all rinks offered, entry n is rink n / 3 + 1 and trick n % 3 + 1: entry 7 is lev3
    // trick2, and entry 14, the last, is lev5 trick3.
    EXPECT_STREQ(pMenu->pTrickIcons[0][7]->typeName, "seg1_lev3_trick2_normal");
    EXPECT_STREQ(pMenu->pTrickIcons[3][14]->typeName, "seg4_lev5_trick3_normal");
    EXPECT_TRUE(pMenu->pSegmentDown[2]->IsDisabled());
    EXPECT_FALSE(pMenu->pSegmentUp[2]->IsDisabled());
    Update(nullptr, pMenu->pSegmentUp[2]);
    Update(nullptr, pMenu->pSegmentDown[0]);
    // Up takes segment 2 from 14 to 13 in slot 6, and down takes segment 0 from 0 to 1 in slot 4.
    // The practice slots stay at 2.
    EXPECT_EQ(SelectionMenu::GetSegmentTrick(2), 13);
    EXPECT_EQ(std::vector<int32>(p->segmentTricks, p->segmentTricks + 8),
              (std::vector<int32>{2, 2, 2, 2, 1, 0, 13, 0}));
}

TEST_F(CreateRoutineTest, LeavingRemovesArrowsIconsAndPictures)
{
    const int32 buttons = GameInterface::GetButtonManager()->buttonCount;
    Profile(PLAYERMODE_EXHIBITION_COMPLETE, 0, 4);
    Enter(SCREENSECTION_CREATEROUTINE);
    // Eight buttons are one up and one down arrow for each of the four segments.
    EXPECT_EQ(GameInterface::GetButtonManager()->buttonCount, buttons + 8);
    Leave();
    EXPECT_EQ(GameInterface::GetButtonManager()->buttonCount, buttons);
    for (int32 s = 0; s < 4; s++)
    {
        EXPECT_EQ(pMenu->pTrickIcons[s], nullptr);
        EXPECT_EQ(pMenu->pSegmentUp[s], nullptr);
        EXPECT_EQ(pMenu->segmentLists[s].segments, nullptr);
    }
    for (const char* pName : {"seg2_lev4_trick1_focus", "segmentselect_1", "large_scroll_00"})
        EXPECT_EQ(GameInterface::GetObjectManager()->FindObject(pName), nullptr) << pName;
}

TEST_F(CreateRoutineTest, TheTrickCountOutsideTheBuilderIsAWarning)
{
    Profile(PLAYERMODE_EXHIBITION, 4, 3);
    // The call ends the process with code 1 in this mode, so it runs in a child process.
    EXPECT_EXIT(SelectionMenu::GetNumTricks(), ::testing::ExitedWithCode(1),
                "Should not be calling this function in this game mode");
}

using CreateRoutinePictureTest = SelectionPictureTest;

TEST_F(CreateRoutinePictureTest, EachSegmentShowsTheIconOfItsChoice)
{
    Profile(PLAYERMODE_EXHIBITION_COMPLETE, 1, 4);
    Enter(SCREENSECTION_CREATEROUTINE);
    // The presses leave the choices at 1, 0, 2 and 0, so a segment that drew its first entry
    // regardless would be caught in segments 0 and 2.
    Update(nullptr, pMenu->pSegmentDown[0]);
    Update(nullptr, pMenu->pSegmentDown[2]);
    Update(nullptr, pMenu->pSegmentDown[2]);
    Update();
    Draw();
    RenderTest_SavePicture("create_routine");
    for (int32 s = 0; s < 4; s++)
    {
        SCOPED_TRACE(s);
        const Object* pIcon = pMenu->pTrickIcons[s][SelectionMenu::GetSegmentTrick(s)];
        // The expected colour is derived from the picture name of the chosen entry, which ties the
        // pixel on screen to the stored choice.
        EXPECT_EQ(Read(pIcon, 64, 64), Fill(pIcon->typeName));
    }
}
