/*
 * Enters the main menu with the player's profile in different states and checks the buttons,
 * pictures, voice lines, music and next-screen requests that result. Much of the menu follows from
 * two things read on entry, the levels practised or complete and whether a replay is stored, so
 * tests set these first and then call Enter. Enter closes a menu that is still open before it
 * starts the next, which lets a table of cases run through one fixture. Profile, stored replays
 * and heard prompts outlive the menu, so cases reset whichever of them they depend on.
 */
#include "MainMenu.h"

#include "FrontEndTestEnv.h"
#include "PlayerData.h"
#include "StdMath.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
class MainMenuTest : public FrontEndTest
{
  protected:
    MainMenu* pMenu = NULL;
    // True between Init and Deinit. It keeps the two paired, as Leave is called by Enter, by
    // TearDown and by some tests, often with no menu open.
    bool bOpen = false;

    void SetUp() override
    {
        FrontEndTest::SetUp();
        // Without a window no menu is made. pMenu stays NULL and bOpen false, so the Leave in
        // TearDown does not reach Deinit.
        if (!hWnd)
            return;
        pMenu = MakeScreen<MainMenu>();
        // Player() looks up the current profile, and the tests write to it at once, so one has to
        // exist before they start.
        GameData::AddPlayer("Ann");
    }
    void TearDown() override
    {
        // The menu is closed first, in the reverse order of SetUp, while the shared environment it
        // was built on is still there.
        Leave();
        FrontEndTest::TearDown();
    }
    static PlayerData* Player() { return GameData::GetPlayer(GameData::GetCurrentPlayer()); }
    // The profile's tour: the first `complete` levels practised and complete.
    static void SetTour(int32 complete)
    {
        // Writes both flags of every level, so a case also clears what the one before had set.
        // With 2, levels 0 and 1 are done and the rest are not; 0 clears the tour and
        // PLAYER_LEVELS completes it.
        for (int32 level = 0; level < PLAYER_LEVELS; level++)
            Player()->complete[level] = Player()->practised[level] = level < complete;
    }
    // A negative result means that nothing was stored. The assertion records a fatal failure but
    // returns only from this helper, so the calling test carries on.
    static void StoreReplay() { ASSERT_GE(Replay::StoreTemporary(), 0); }
    void Enter()
    {
        Leave();
        MainMenu::Init();
        bOpen = true;
    }
    void Leave()
    {
        if (bOpen)
            MainMenu::Deinit();
        bOpen = false;
        // Runs even when no menu was open, to end voice lines left from before. The music stream
        // has to survive it: the track test enters twice in a row and expects no second stream to
        // be opened.
        Sound_StopAll();
    }
    void UpdateScreen() override { MainMenu::Update(SHELLTEST_DT); }
    std::vector<std::string> EnabledButtons()
    {
        std::vector<std::string> names;
        // The order here is the order of the names in the tables that are compared with the
        // result. A button that was not made, such as pLoadReplay with no replay stored, is
        // skipped like a disabled one.
        Button* buttons[] = {pMenu->pBack,         pMenu->pHelp,           pMenu->pTourLevel[0],
                             pMenu->pTourLevel[1], pMenu->pTourLevel[2],   pMenu->pTourLevel[3],
                             pMenu->pTourLevel[4], pMenu->pExhibitionMode, pMenu->pLoadReplay};
        for (Button* pButton : buttons)
            if (pButton && !pButton->IsDisabled())
                names.push_back(pButton->name);
        return names;
    }
    static std::vector<std::string> Strings(std::initializer_list<const char*> names)
    {
        return std::vector<std::string>(names.begin(), names.end());
    }
};
} // namespace

TEST_F(MainMenuTest, ProgressUnlocksOneTourLevelTheExhibitionAndTheReplays)
{
    const struct
    {
        int32 complete;
        bool bReplay;
        std::vector<std::string> enabled;
        const char* rose; // NULL: none
        // The help button repeats the line for the current progress, so the expected clip changes
        // with the number of complete levels.
        const char* helpVoice;
    } cases[] = {
        {0, false, Strings({"back", "help", "tour_level1"}), "rose_00", "S_MM_Intro_01"},
        {1, false, Strings({"back", "help", "tour_level2", "exhibitionmode"}), "rose_01", "S_MM_Intro_03"},
        {3, true, Strings({"back", "help", "tour_level4", "exhibitionmode", "loadreplay"}), "rose_03", "S_MM_Intro_05"},
        {5, true, Strings({"back", "help", "exhibitionmode", "loadreplay"}), NULL, "S_MM_Intro_07"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.complete);
        SetTour(c.complete);
        // Nothing in this test removes a replay, so once a case has stored one it is there for the
        // later cases too. Rows without a replay must therefore come before those with one; the
        // last row uses the replay stored for the row before it.
        if (c.bReplay && Replay::CountUsedSlots() == 0)
            StoreReplay();
        Enter();
        EXPECT_EQ(EnabledButtons(), c.enabled);
        // With no replay stored the button is missing altogether, not just disabled.
        EXPECT_EQ(pMenu->pLoadReplay != nullptr, c.bReplay);
        // Complete levels show their complete type.
        for (int32 level = 0; level < PLAYER_LEVELS; level++)
        {
            const std::string type = std::string("tour_level") + std::to_string(level + 1);
            EXPECT_EQ(std::string(pMenu->pTourLevel[level]->typeName), level < c.complete ? type + "_complete" : type);
        }
        // Counts the roses that exist, each non-null pointer adding 1. This catches a second rose,
        // which looking up the expected name alone would miss.
        int32 roses = 0;
        for (Object* pRose : pMenu->pRose)
            roses += pRose != nullptr;
        EXPECT_EQ(roses, c.rose ? 1 : 0);
        if (c.rose)
        {
            ASSERT_NE(FindObject(c.rose), nullptr);
            // The index is the number of complete levels: with 3 complete, pRose[3] holds rose_03.
            // With all 5 complete there is no rose.
            EXPECT_EQ(FindObject(c.rose), pMenu->pRose[c.complete]);
        }
        EXPECT_EQ(pMenu->pHelp->GetVoice(BUTTON_VOICE_ACTIVATE), Voice(c.helpVoice));
        // A missing clip would give 0, and the comparison above could then pass with no voice on
        // either side.
        EXPECT_GT(Voice(c.helpVoice), 0);
        EXPECT_EQ(pMenu->pTourLevel[0]->GetVoice(BUTTON_VOICE_HOVER), Voice("S_MM_Hint_00"));
        EXPECT_EQ(pMenu->pTourLevel[4]->GetVoice(BUTTON_VOICE_ACTIVATE), Voice("S_CM_Skate_00"));
        EXPECT_EQ(pMenu->pBack->GetVoice(BUTTON_VOICE_ACTIVATE), 0);
        EXPECT_EQ(pMenu->pTourLevel[2]->GetPosition()->x, 224.0f);
        EXPECT_EQ(pMenu->pTourLevel[2]->GetPosition()->y, -42.0f);
        EXPECT_TRUE(GameInterface::IsCursorVisible());
        EXPECT_TRUE(GameInterface::IsMouseTrailOn());
    }
}

TEST_F(MainMenuTest, PromptChainsPlayTheirFirstTimePartsOncePerProfile)
{
    const struct
    {
        int32 complete;
        bool bReplay;
        // The first list is what a profile hears on its first entry in this state, the second what
        // it hears on entering again.
        std::vector<const char*> first, later;
    } cases[] = {
        {0, false, {"S_MM_Intro_00", "S_MM_Intro_01"}, {"S_MM_Intro_01"}},
        {1, false, {"S_MM_Intro_02", "S_MM_Intro_03"}, {"S_MM_Intro_03"}},
        {0, true, {"S_MM_Intro_00", "S_MM_Intro_01"}, {"S_MM_Intro_01"}}, // no replay hint before the tour
        {2, true, {"S_MM_Intro_08", "S_MM_Intro_04"}, {"S_MM_Intro_04"}},
        {5, true, {"S_MM_Intro_08", "S_MM_Intro_07"}, {"S_MM_Intro_07"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.complete) + (c.bReplay ? " with a replay" : ""));
        // Forgets the prompts heard in earlier cases. Without this, the third case would miss
        // S_MM_Intro_00, which the first case has already played to the same profile.
        Player()->heardPrompts = 0;
        SetTour(c.complete);
        Replay::ClearSection(Replay::GetCurrentSection());
        if (c.bReplay)
            StoreReplay();
        Enter();
        EXPECT_EQ(HearPrompts(), Voices(c.first));
        // The heard bits are left alone between the two entries, so this time the first-time line
        // must be gone and only the repeated one remain.
        Enter();
        EXPECT_EQ(HearPrompts(), Voices(c.later));
    }
    // Only the chain's own bits were set.
    EXPECT_EQ(Player()->heardPrompts & ~(MAINMENU_HEARD_WELCOME | MAINMENU_HEARD_PROGRESS | MAINMENU_HEARD_REPLAYS),
              0u);
}

TEST_F(MainMenuTest, TheButtonAPromptTalksAboutFlashesAtItsSecond)
{
    const struct
    {
        int32 complete;
        bool bReplay;
        const char* clip;
        std::vector<std::pair<int32, int32>> flashes; // whole second, button (index of pTourLevel; 5 exhibition,
                                                      // 6 loadreplay)
    } cases[] = {
        {0, false, "S_MM_Intro_01", {{3, 0}}},         {1, false, "S_MM_Intro_02", {{3, 5}}},
        {1, false, "S_MM_Intro_03", {{3, 1}, {8, 5}}}, {3, false, "S_MM_Intro_05", {{5, 3}}},
        {2, true, "S_MM_Intro_08", {{3, 6}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clip);
        SetTour(c.complete);
        Replay::ClearSection(Replay::GetCurrentSection());
        if (c.bReplay)
            StoreReplay();
        Enter();
        GameInterface::SetOpeningVoiceQueued(true); // the line is played as help plays it
        GameInterface::QueueVoice(Voice(c.clip));
        // Reads the pointers when called, so it gives the buttons of the menu just entered. Index
        // 6 is NULL unless the case stored a replay, which the assertion below checks before the
        // button is used.
        auto button = [this](int32 index) {
            return index < 5 ? pMenu->pTourLevel[index] : index == 5 ? pMenu->pExhibitionMode : pMenu->pLoadReplay;
        };
        // The flashes of a case must be listed by rising time, since they are met during a single
        // playing of the line.
        for (const auto& flash : c.flashes)
        {
            Button* pButton = button(flash.second);
            ASSERT_NE(pButton, nullptr);
            // Until the second is reached the button does not flash; in it, it does.
            while (GameInterface::GetVoiceTime() < (float)flash.first - 0.05f)
            {
                Frame();
                // Keeps the wait from running forever: if the line ended early, the voice time
                // would go back to 0 and never reach the second.
                ASSERT_TRUE(Sound_IsVoicePlaying(GameInterface::GetVoiceHandle()));
            }
            EXPECT_EQ(pButton->flashing, 0) << flash.first;
            // For a flash at 3 the wait ends at about 2.95 s. Six updates of a sixtieth of a
            // second add 0.1 s, so the next check falls at about 3.05 s, just inside the second.
            for (int32 n = 0; n < 6; n++)
                Frame();
            EXPECT_EQ(pButton->flashing, 1) << flash.first;
        }
        // When the line ends the voice time goes back to 0.
        EndLine();
        Frame();
        EXPECT_EQ(GameInterface::GetVoiceTime(), 0.0f);
    }
    // Other lines flash nothing and keep no voice time.
    Enter();
    GameInterface::SetOpeningVoiceQueued(true);
    GameInterface::QueueVoice(Voice("S_MM_Hint_00"));
    for (int32 n = 0; n < 10; n++)
        Frame();
    // The line has to be playing still, or a voice time of 0 would only show that it had ended.
    // Had it kept a time, ten updates would have brought it to about 0.17 s.
    EXPECT_TRUE(Sound_IsVoicePlaying(GameInterface::GetVoiceHandle()));
    EXPECT_EQ(GameInterface::GetVoiceTime(), 0.0f);
}

TEST_F(MainMenuTest, ButtonsSetTheProfilesModeAndLevelAndAskForTheNextScreen)
{
    const struct
    {
        const char* what;
        int32 complete;
        bool bPractisedNext; // the first level not complete is practised
        // A function and not a pointer, because the buttons are made by the Enter of each case,
        // after this table is built.
        std::function<Button*(MainMenu*)> button;
        const char* screen;
        // For the exhibition the level is the last complete one, so 3 complete gives 2, while the
        // whole tour has its own mode and level 0. The replays button leaves the level as it was.
        int32 mode, level;
    } cases[] = {
        {"back", 0, false, [](MainMenu* p) { return p->pBack; }, "NameEntry", PLAYERMODE_PRACTICE, 0},
        {"tour, to practise", 2, false, [](MainMenu* p) { return p->pTourLevel[2]; }, "SelectionMenu",
         PLAYERMODE_PRACTICE, 2},
        {"tour, practised", 2, true, [](MainMenu* p) { return p->pTourLevel[2]; }, "SelectionMenu", PLAYERMODE_SHOW, 2},
        {"exhibition", 3, false, [](MainMenu* p) { return p->pExhibitionMode; }, "SelectionMenu", PLAYERMODE_EXHIBITION,
         2},
        {"exhibition, whole tour", 5, false, [](MainMenu* p) { return p->pExhibitionMode; }, "SelectionMenu",
         PLAYERMODE_EXHIBITION_COMPLETE, 0},
        {"replays", 1, false, [](MainMenu* p) { return p->pLoadReplay; }, "LoadReplay", PLAYERMODE_REPLAY, 1},
    };
    // Stored once for all cases, since the last one needs the load button to exist.
    StoreReplay();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetTour(c.complete);
        Player()->mode = PLAYERMODE_PRACTICE;
        // With the whole tour complete there is no next level, so level 0 is used. The same
        // condition guards the write below, where index 5 would be past the end of practised.
        Player()->level = c.complete < PLAYER_LEVELS ? c.complete : 0;
        // The flag decides what the tour button does: the level opens for practice while it is
        // false and as a show once it is true.
        if (c.complete < PLAYER_LEVELS)
            Player()->practised[c.complete] = c.bPractisedNext;
        Enter();
        GameInterface::SetOpeningVoiceQueued(true);
        Click(c.button(pMenu));
        EXPECT_STREQ(GameInterface::GetNextScreen(), c.screen);
        EXPECT_FALSE(GameInterface::IsCursorVisible());
        EXPECT_EQ(Player()->mode, c.mode);
        EXPECT_EQ(Player()->level, c.level);
    }
}

TEST_F(MainMenuTest, EnteringAfterAShowOrAReplayNormalisesTheProfile)
{
    const struct
    {
        const char* what;
        int32 mode, level, complete;
        bool bPractised, bReplay;
        // For example, level 1 with two levels complete moves on to level 2, and level 4 with all
        // five complete goes round to 0. A level that is only practised stays, and so does the
        // level of an exhibition even when it is complete.
        int32 modeAfter, levelAfter;
    } cases[] = {
        // Back to the show of level 0, which is done, so on to the next.
        {"replay, none stored", PLAYERMODE_REPLAY, 3, 1, false, false, PLAYERMODE_SHOW, 1},
        {"replay, none stored, nothing done", PLAYERMODE_REPLAY, 3, 0, false, false, PLAYERMODE_SHOW, 0},
        {"replay, stored", PLAYERMODE_REPLAY, 3, 1, false, true, PLAYERMODE_REPLAY, 3},
        {"level done", PLAYERMODE_SHOW, 1, 2, true, false, PLAYERMODE_SHOW, 2},
        {"practice of a done level", PLAYERMODE_PRACTICE, 1, 2, true, false, PLAYERMODE_PRACTICE, 2},
        {"last level done", PLAYERMODE_SHOW, 4, 5, true, false, PLAYERMODE_SHOW, 0},
        {"only practised", PLAYERMODE_SHOW, 2, 2, true, false, PLAYERMODE_SHOW, 2},
        {"exhibition", PLAYERMODE_EXHIBITION, 1, 2, true, false, PLAYERMODE_EXHIBITION, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A replay left by an earlier case would keep the replay mode valid and hide the change
        // that the cases without one expect.
        Replay::ClearSection(Replay::GetCurrentSection());
        if (c.bReplay)
            StoreReplay();
        SetTour(c.complete);
        // Replaces the flag SetTour wrote for this one level, so that practised and complete can
        // differ. In "only practised", level 2 is practised while only levels 0 and 1 are
        // complete.
        Player()->practised[c.level] = c.bPractised;
        Player()->mode = c.mode;
        Player()->level = c.level;
        Enter();
        EXPECT_EQ(Player()->mode, c.modeAfter);
        EXPECT_EQ(Player()->level, c.levelAfter);
    }
}

TEST_F(MainMenuTest, TheFrontEndTrackGoesOnAndAnyOtherIsReplaced)
{
    // Silence: the track starts at full volume.
    Enter();
    EXPECT_TRUE(Sound_IsStreamPlaying());
    EXPECT_STREQ(GameInterface::GetMusicName(), GAMEINTERFACE_FRONTEND_MUSIC);
    EXPECT_EQ(Sound_GetStreamVolume(), GAMEINTERFACE_MUSIC_MAX_VOLUME);
    // Taken once the track is running, as the base for the later counts: coming back must add
    // nothing to it.
    const int32 opens = FSoundTest_GetCounters().streamOpens;
    // Coming back with it playing: neither restarted nor faded.
    Enter();
    // Long enough for a fade begun on entry to show in the volume, which must still be at its
    // maximum.
    for (int32 n = 0; n < 40; n++)
        Frame();
    EXPECT_EQ(FSoundTest_GetCounters().streamOpens, opens);
    EXPECT_EQ(Sound_GetStreamVolume(), GAMEINTERFACE_MUSIC_MAX_VOLUME);
    // Another track (a name that differs in its letters' case counts as another) fades out and is replaced.
    Leave();
    GameInterface::PlayMusic("solvieoniceintro", true, 0);
    Enter();
    EXPECT_TRUE(GameInterface::IsMusicFadingOut());
    for (int32 n = 0; n < 60; n++)
        Frame();
    // One open is for the other track started above and one for the front-end track that replaces
    // it after the fade.
    EXPECT_EQ(FSoundTest_GetCounters().streamOpens, opens + 2);
    EXPECT_STREQ(GameInterface::GetMusicName(), GAMEINTERFACE_FRONTEND_MUSIC);
    EXPECT_EQ(Sound_GetStreamVolume(), GAMEINTERFACE_MUSIC_MAX_VOLUME);
}

TEST_F(MainMenuTest, TheWholeTourCompleteGlittersOverTheExhibitionAndHasItsIdleLine)
{
    const struct
    {
        int32 complete;
        const char* idle;
        bool bGlitter;
    } cases[] = {{2, "S_MM_Idle_00", false}, {5, "S_MM_Idle_01", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.complete);
        SetTour(c.complete);
        Enter();
        GameInterface::SetOpeningVoiceQueued(true);
        GameInterface::SetMouseTrail(false); // its snowflakes draw from the same seed
        WakeParticles();
        // Random draws from the shared generator advance this seed, so comparing it across one
        // update shows whether a glitter burst was made.
        const uint32 seed = gGeneralSeed;
        Frame();
        // Two draws place the burst over the button, then its particles take theirs.
        EXPECT_EQ(gGeneralSeed != seed, c.bGlitter);
        if (c.bGlitter)
        {
            uint32 expected = seed;
            const Vector* pPosition = pMenu->pExhibitionMode->GetPosition();
            Object* pPicture = pMenu->pExhibitionMode->GetStateObject(pMenu->pExhibitionMode->GetState());
            // Repeats the menu's own draws from the saved seed. Each draw advances the seed, so x
            // has to come before y as it does in the menu. The margins keep the burst inside the
            // picture: 5 at either side, 30 at the top and 40 at the bottom.
            const float x = Randomf(&expected, pPosition->x + 5.0f, pPosition->x + pPicture->GetWidth() - 5.0f);
            const float y = Randomf(&expected, pPosition->y + 30.0f, pPosition->y + pPicture->GetHeight() - 40.0f);
            Vector world;
            GameInterface::GetView()->ScreenToWorld(x, y, 5.0f, &world);
            // An exact comparison works because both positions come from the same seed through the
            // same arithmetic.
            EXPECT_EQ(pMenu->glitterTrail.position.x, world.x);
            EXPECT_EQ(pMenu->glitterTrail.position.y, world.y);
            EXPECT_GT(pMenu->glitterTrail.emitter->nmbrOfParticles, 0);
        }
        // Quiet for the idle time: the idle line of the progress.
        GameInterface::SetIdleTimer(SHELLTEST_DT);
        Frame();
        EXPECT_EQ(GameInterface::GetQueuedVoice(), Voice(c.idle));
        EXPECT_GT(Voice(c.idle), 0);
    }
}

TEST_F(MainMenuTest, DeinitTakesAwayEveryButtonPictureAndTheBank)
{
    ObjectManager* pObjects = GameInterface::GetObjectManager();
    ButtonManager* pButtons = GameInterface::GetButtonManager();
    // The environment may hold objects of its own, so the menu's are measured as a difference. The
    // whole table is scanned because free entries are null and can lie between used ones.
    int32 objectsBefore = 0;
    for (int32 i = 0; i < pObjects->maxObjects; i++)
        objectsBefore += pObjects->objects[i] != nullptr;
    // With a replay stored the menu has its full set of nine buttons: back, help, five tour
    // levels, exhibition and replays.
    StoreReplay();
    Enter();
    EXPECT_EQ(pButtons->buttonCount, 9);
    int32 objects = 0;
    for (int32 i = 0; i < pObjects->maxObjects; i++)
        objects += pObjects->objects[i] != nullptr;
    EXPECT_EQ(objects, objectsBefore + 25);
    EXPECT_GT(pMenu->nBankId, 1);
    EXPECT_GT(Voice("S_MM_Intro_00"), 0);
    EXPECT_EQ(FindObject("backdrop_roseribbon_04")->GetSubObjectPosition(0)->x, 128.0f);
    EXPECT_EQ(FindObject("backdrop_roseribbon_04")->GetSubObjectPosition(0)->y, 45.0f);
    EXPECT_EQ(FindObject("exhibition_level3_disabled")->GetSubObjectPosition(0)->x, 244.0f);

    // Drawn without a fault, the glitter's system among the rest.
    const Vector eye = {0.0f, 1.0f, 9.0f, 0.0f}, target = {0.0f, 0.0f, 0.0f, 0.0f};
    // Gives the view a camera that is not the identity, so the matrix check after the draw can
    // pass only if Draw set it anew.
    GameInterface::GetView()->SetLookAt(&eye, &target);
    pd3dDevice->BeginScene();
    MainMenu::Draw();
    pd3dDevice->EndScene();
    // The particles are drawn, then the shell's view is left set for the front-end particle layer.
    View* pView = GameInterface::GetView();
    EXPECT_EQ(pView->fieldOfView, 0.62831855f);
    EXPECT_EQ(pView->nearClip, 4.0f);
    EXPECT_EQ(pView->farClip, 100.0f);
    for (int row = 0; row < 4; row++)
        for (int column = 0; column < 4; column++)
            EXPECT_EQ(pView->camera.m[row][column], row == column ? 1.0f : 0.0f) << row << column;

    // Called here so that the state after closing can be examined. It also clears bOpen, so
    // TearDown does not call Deinit a second time.
    Leave();
    EXPECT_EQ(pButtons->buttonCount, 0);
    objects = 0;
    for (int32 i = 0; i < pObjects->maxObjects; i++)
        objects += pObjects->objects[i] != nullptr;
    EXPECT_EQ(objects, objectsBefore);
    EXPECT_EQ(Voice("S_MM_Intro_00"), 0);
    // The menu object itself outlives Deinit, so its pointers must be cleared and not left
    // pointing at things that were removed.
    EXPECT_EQ(pMenu->glitterTrail.emitter, nullptr);
    EXPECT_EQ(pMenu->pRose[0], nullptr);
}

namespace
{
using MainMenuPictureTest = FrontEndPictures<MainMenuTest>;
} // namespace

TEST_F(MainMenuPictureTest, TheExhibitionPicturesAndTheRibbonShowTheProgress)
{
    const int NORMAL[3] = {250, 220, 90}, DISABLED[3] = {90, 90, 90};
    const int RIBBON_ON[3] = {250, 90, 140}, RIBBON_OFF[3] = {110, 90, 100};
    // The pictures stand 42 apart, so level 3 is at 160 + 2 * 42 = 244, the position the Deinit
    // test reads from the object itself.
    const int pictureX[5] = {160, 202, 244, 286, 328};
    for (int32 complete : {2, 5})
    {
        SCOPED_TRACE(complete);
        SetTour(complete);
        Enter();
        pd3dDevice->BeginScene();
        MainMenu::Draw();
        pd3dDevice->EndScene();
        RenderTest_SavePicture(complete == 2 ? "mainmenu_progress_2" : "mainmenu_progress_5");
        for (int32 level = 0; level < 5; level++)
        {
            const int* colour = level < complete ? NORMAL : DISABLED;
            const int x = pictureX[level];
            // The searched box is 32 by 30, or 960 pixels, and about a third of them must have the
            // colour. That leaves room for the parts of the picture drawn in other colours.
            EXPECT_GT(FrontEnd_CountPixels(x, 190, x + 32, 220, colour[0], colour[1], colour[2]), 300) << level;
        }
        // The ribbon's end: lit once the fourth level is complete.
        const int* ribbon = complete >= 4 ? RIBBON_ON : RIBBON_OFF;
        // The lit and unlit ribbon are looked for in different places, each in a box of 60 by 20.
        // More than 600 of those 1200 pixels must match, which is over half.
        const int ribbonX = complete >= 4 ? 560 : 450, ribbonY = complete >= 4 ? 0 : 75;
        EXPECT_GT(FrontEnd_CountPixels(ribbonX, ribbonY, ribbonX + 60, ribbonY + 20, ribbon[0], ribbon[1], ribbon[2]),
                  600);
    }
}

TEST_F(MainMenuTest, HelpReplaysTheProgressPromptAndItsHighlights)
{
    // One complete level makes S_MM_Intro_03 the progress prompt and tour_level2, at index 1, the
    // button it talks about.
    SetTour(1);
    Enter();
    GameInterface::SetOpeningVoiceQueued(true);
    Click(pMenu->pHelp);
    EXPECT_EQ(GameInterface::GetNextScreen(), nullptr); // help leaves nothing
    // Once the hover line is cut, the progress prompt plays, and tour_level2 flashes 3 s into it.
    for (int32 n = 0; n < 60 && GameInterface::GetCurrentVoice() != Voice("S_MM_Intro_03"); n++)
        Frame();
    // The wait above gives up after 60 updates, so this stops the test if the prompt never
    // started.
    ASSERT_EQ(GameInterface::GetCurrentVoice(), Voice("S_MM_Intro_03"));
    // Waits to 3.1 s to be clearly inside the third second. The second condition ends the wait if
    // the line stops, as its voice time would then return to 0.
    while (GameInterface::GetVoiceTime() < 3.1f && Sound_IsVoicePlaying(GameInterface::GetVoiceHandle()))
        Frame();
    EXPECT_EQ(pMenu->pTourLevel[1]->flashing, 1);
}
