/*
 * Checks the song list: how many tracks a mode offers, how the list pages, where a choice is
 * stored and which music file it starts. A show offers the three tracks of its rink, while an
 * exhibition joins those of the rinks completed so far into one list, where entry i is track i % 3
 * of level i / 3. Paging is a movement over several updates, so the tests keep calling Update
 * until the list has settled. The last test also takes the props and routine sections through an
 * empty list.
 */
#include "SelectMusic.h"

#include "Game.h"
#include "GameData.h"
#include "SelectionSectionTestEnv.h"
#include "StdMath.h"

#include <string>
#include <vector>

using SelectMusicTest = SelectionSectionTest;

TEST_F(SelectMusicTest, TheTourShowOffersTheRinksThreeTracksWithoutArrows)
{
    PlayerData* p = Profile(PLAYERMODE_SHOW, 3, 2);
    Enter(SCREENSECTION_SELECTMUSIC);
    ASSERT_EQ(SelectionMenu::GetNumRoutines(), 3);
    for (int32 i = 0; i < 3; i++)
    {
        // Names count rinks and tracks from 1, so level 3 gives music_04_01 to music_04_03.
        EXPECT_EQ(Name(pMenu->pSongButtons[i]), Str_Printf("music_04_%.2d", i + 1));
        EXPECT_EQ(pMenu->pSongButtons[i]->GetPosition()->x, pMenu->pScrollList->GetSegment(i)->position.x);
    }
    EXPECT_TRUE(pMenu->pSongButtons[0]->IsSelected());
    Update();
    EXPECT_FALSE(pMenu->pScrollLeft->IsVisible());
    EXPECT_FALSE(pMenu->pScrollRight->IsVisible());

    // A real click on the second song: stored for the rink, and the music fades over to its track.
    GameInterface::SetMusicFadeOut(false);
    Click(pMenu->pSongButtons[1]);
    EXPECT_EQ(p->song[3], 1);
    EXPECT_TRUE(pMenu->pSongButtons[1]->IsSelected());
    EXPECT_EQ(pMenu->pScrollList->GetSelected(), 1);
    // The flag was cleared before the click, so it can only be up because the new song started the
    // fade.
    EXPECT_TRUE(GameInterface::IsMusicFadingOut());
    EXPECT_STREQ(GameInterface::GetRoutineMusic(), GameData::GetLevel(3)->filenameMusic1);
    Draw();
}

TEST_F(SelectMusicTest, TheExhibitionPagesThroughEveryTrackOfTheTourSoFar)
{
    PlayerData* p = Profile(PLAYERMODE_EXHIBITION, 0, 3);
    Enter(SCREENSECTION_SELECTMUSIC);
    // The last completed level is 3, counted from 0, so four rinks with three tracks make 12
    // entries.
    ASSERT_EQ(SelectionMenu::GetNumRoutines(), 12);
    EXPECT_EQ(Name(pMenu->pSongButtons[7]), "music_03_02");
    Update();
    EXPECT_TRUE(pMenu->pScrollLeft->IsVisible());
    EXPECT_TRUE(pMenu->pScrollLeft->IsDisabled());
    EXPECT_FALSE(pMenu->pScrollRight->IsDisabled());
    EXPECT_EQ(Visible(pMenu->pSongButtons, 6), (std::vector<bool>{true, true, true, false, false, false}));

    // A page forward moves the list three entries, and a press while it moves does nothing.
    Update(nullptr, pMenu->pScrollRight);
    EXPECT_TRUE(pMenu->pSongButtons[0]->inactive);
    Update(nullptr, pMenu->pScrollRight);
    // Still 3 and not 6: the second press came while the list was moving and was dropped.
    EXPECT_EQ(pMenu->pScrollList->targetFirstVisible, 3);
    // The limit of 200 updates keeps a list that never settles from hanging the test; the checks
    // below would then fail instead.
    for (int32 i = 0; i < 200 && !pMenu->pScrollList->IsScrollDone(); i++)
        Update();
    Update();
    EXPECT_EQ(pMenu->pScrollList->GetFirstVisible(), 3);
    EXPECT_FALSE(pMenu->pSongButtons[0]->inactive);
    EXPECT_FALSE(pMenu->pScrollLeft->IsDisabled());
    EXPECT_EQ(Visible(pMenu->pSongButtons, 7), (std::vector<bool>{false, false, false, true, true, true, false}));
    EXPECT_EQ(pMenu->pSongButtons[4]->GetPosition()->x, pMenu->pScrollList->GetSegment(4)->position.x);

    Update(pMenu->pSongButtons[4]);
    EXPECT_EQ(p->exhibitionSong, 4);
    EXPECT_FALSE(pMenu->pSongButtons[0]->IsSelected());
    // Entry 4 is level 4 / 3 = 1 and track 4 % 3 = 1, hence filenameMusic1 of level 1.
    EXPECT_STREQ(GameInterface::GetRoutineMusic(), GameData::GetLevel(1)->filenameMusic1);
    SelectionMenu::SetSong(7);
    EXPECT_EQ(p->exhibitionSong, 7);
    EXPECT_STREQ(GameInterface::GetRoutineMusic(), GameData::GetLevel(2)->filenameMusic1);

    // Coming back starts on the page that holds the stored song.
    Leave();
    Enter(SCREENSECTION_SELECTMUSIC);
    // Song 7 lies on the page of entries 6 to 8, so the list starts at 6.
    EXPECT_EQ(pMenu->pScrollList->GetFirstVisible(), 6);
    EXPECT_TRUE(pMenu->pSongButtons[7]->IsSelected());
}

TEST_F(SelectMusicTest, EveryEntryOpensWithOneOfFourLinesDrawnFromTheGeneralSeed)
{
    Profile(PLAYERMODE_EXHIBITION_COMPLETE, 0, 4);
    for (int32 visit = 0; visit < 5; visit++)
    {
        uint32 seed = gGeneralSeed;
        const int32 expected = Random(&seed, 0, 4);
        Enter(SCREENSECTION_SELECTMUSIC);
        EXPECT_EQ(GameInterface::GetQueuedVoice(), Clip(Str_Printf("S_SS_Music_0%d", expected)));
        EXPECT_EQ(gGeneralSeed, seed);
        Leave();
    }
    EXPECT_EQ(pMenu->pScrollList, nullptr);
    EXPECT_EQ(pMenu->pSongButtons, nullptr);
    EXPECT_EQ(GameInterface::GetButtonManager()->FindButton("music_05_03"), nullptr);
}

TEST_F(SelectMusicTest, ASongOutsideTheListIsAWarning)
{
    Profile(PLAYERMODE_SHOW, 0, -1);
    Enter(SCREENSECTION_SELECTMUSIC);
    // EXPECT_EXIT runs the call in a child process, so the exit ends only the child and the
    // message is matched against its error output.
    EXPECT_EXIT(SelectionMenu::SetSong(-1), ::testing::ExitedWithCode(1), "Song out of range");
}

TEST_F(SelectMusicTest, AnExhibitionBeforeAnyCompletedLevelOffersNothingAndKeepsRunning)
{
    // A profile file can hold such a record; the paged sections show empty lists.
    Profile(PLAYERMODE_EXHIBITION, 0, -1);
    for (int32 id : {SCREENSECTION_SELECTMUSIC, SCREENSECTION_PLACEPROPS, SCREENSECTION_SELECTROUTINE})
    {
        SCOPED_TRACE(id);
        Enter(id);
        EXPECT_EQ(pMenu->pScrollList, nullptr);
        // Presses and a draw must cope with there being no list to move or show.
        Update(nullptr, pMenu->pScrollRight);
        Update(nullptr, pMenu->pScrollLeft);
        Draw();
        Leave();
    }
    EXPECT_EQ(SelectionMenu::GetNumRoutines(), 0);
    EXPECT_EQ(SelectionMenu::GetNumProps(), 0);
}
