/*
 * Opens the replay-picking screen over a few stored replays and checks what it shows, says and
 * leaves set when a replay is picked, watched or left alone. Tests call Store before Open, because
 * the list, the selected row and the name in the line are expected to match what is stored by
 * then. List rows count only stored replays while slot numbers may have gaps, so a row index and a
 * slot number are two different things here. The current slot is kept by Replay, outside the
 * screen, which lets a choice outlast Close.
 */
#include "LoadReplay.h"

#include "FatalChecks.h"
#include "Font.h"
#include "ReplayScreenTestEnv.h"

#include <D3D8Test.h>

#include <string>
#include <vector>

namespace
{
class LoadReplayTest : public ReplayScreenTest<LoadReplay>
{
  protected:
    static LoadReplay* Screen() { return LoadReplay::Get(); }
    // The index is one of the REPLAYSCREEN_ button constants and is used unchecked. The screen is
    // fetched again at each call, so no test holds on to an old button array.
    static Button* ButtonAt(int32 which) { return LoadReplay::Get()->parts.buttons[which]; }
};
} // namespace

TEST_F(LoadReplayTest, InitShowsTheCurrentReplayInTheLineAndTheList)
{
    // Slots 1, 4 and 7 become rows 0, 1 and 2, so making slot 4 current has to select row 1 of a
    // list with three segments.
    Store({{1, "Spin"}, {4, "Glide"}, {7, "Twirl"}});
    Replay::SetCurrentAbsoluteSlot(4);
    Open();
    LoadReplay* p = Screen();
    ASSERT_NE(p->parts.list, nullptr);
    EXPECT_EQ(p->parts.list->desc.segmentCount, 3);
    EXPECT_EQ(p->parts.list->GetSelected(), 1);
    EXPECT_EQ(p->parts.list->desc.origin.x, 440.0f);
    EXPECT_EQ(p->parts.selected, 1);
    EXPECT_EQ(Text(p->parts.editBox), "Glide");
    EXPECT_FALSE(p->parts.editBox->IsActive());
    // No update has run since Open, so the prompt is still waiting in the queue. It becomes the
    // current voice with the first Step, which the prompt test relies on.
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Voice("S_PB_Load_00"));
    EXPECT_TRUE(GameInterface::IsCursorVisible());
    EXPECT_TRUE(GameInterface::IsMouseTrailOn());

    const struct
    {
        int32 which;
        const char* name;
        float x, y;
        const char* hover;
        // A NULL hover or activation clip means that the button must have voice 0 for that event.
        const char* activation;
    } buttons[] = {{REPLAYSCREEN_BACK, "back", -15, 415, "S_CM_Return_00", NULL},
                   {REPLAYSCREEN_LOAD, "loadreplay_sm", 529, 375, "S_PB_Hint_00", NULL},
                   {REPLAYSCREEN_HELP, "help", 100, 415, "S_CM_Help_00", "S_PB_Load_00"},
                   {REPLAYSCREEN_SCROLL_UP, "scroll_up", 280, 125, NULL, NULL},
                   {REPLAYSCREEN_SCROLL_DOWN, "scroll_down", 280, 290, NULL, NULL}};
    for (const auto& b : buttons)
    {
        Button* pButton = ButtonAt(b.which);
        ASSERT_EQ(pButton, GameInterface::GetButtonManager()->FindButton(b.name)) << b.name;
        EXPECT_EQ(pButton->GetPosition()->x, b.x) << b.name;
        EXPECT_EQ(pButton->GetPosition()->y, b.y) << b.name;
        // A clip that the bank lacks would give 0, and the comparison below would then pass for a
        // button without a voice. The clip is therefore checked first.
        if (b.hover)
        {
            EXPECT_NE(Voice(b.hover), 0) << b.hover; // the sample data's bank holds it
        }
        EXPECT_EQ(pButton->GetVoice(BUTTON_VOICE_HOVER), b.hover ? Voice(b.hover) : 0) << b.name;
        EXPECT_EQ(pButton->GetVoice(BUTTON_VOICE_ACTIVATE), b.activation ? Voice(b.activation) : 0) << b.name;
    }
    EXPECT_NE(Voice("S_PB_Load_00"), 0);
    const struct
    {
        const char* name;
        // The rows must stand in the order of parts.pictures, since the loop below uses one index
        // for both. The selection box is four tiles set 256 apart: 260 + 256 = 516 across and 95 +
        // 256 = 351 down.
        float x, y, z;
    } pictures[] = {{"nameentry_editbox_00", 290, 17, 0},         {"nameentry_editbox_01", 546, 17, 0},
                    {"loadreplay_selectionbox_00", 260, 95, 1},   {"loadreplay_selectionbox_01", 516, 95, 1},
                    {"loadreplay_selectionbox_02", 260, 351, 1},  {"loadreplay_selectionbox_03", 516, 351, 1},
                    {"loadreplay_selectionbox_mask", 312, 96, 0}, {"solvie_loadreplay_00", 50, 0, 0},
                    {"solvie_loadreplay_01", 50, 256, 0}};
    for (int32 i = 0; i < REPLAYSCREEN_PICTURES; i++)
    {
        // Comparing pointers shows that the screen holds the very object registered under that
        // name, not merely one that looks like it.
        ASSERT_EQ(p->parts.pictures[i], GameInterface::GetObjectManager()->FindObject(pictures[i].name))
            << pictures[i].name;
        const Vector* pAt = p->parts.pictures[i]->GetSubObjectPosition(0);
        EXPECT_EQ(pAt->x, pictures[i].x) << pictures[i].name;
        EXPECT_EQ(pAt->y, pictures[i].y) << pictures[i].name;
        EXPECT_EQ(pAt->z, pictures[i].z) << pictures[i].name;
    }

    Close();
    EXPECT_EQ(GameInterface::GetButtonManager()->buttonCount, 0);
    for (const auto& picture : pictures)
        EXPECT_EQ(GameInterface::GetObjectManager()->FindObject(picture.name), nullptr) << picture.name;
}

TEST_F(LoadReplayTest, AnEmptyCurrentSlotGivesWayToTheFirstStoredReplay)
{
    // The profile's slot 0 is current; its replay was deleted while later ones stay.
    Store({{2, "Axel"}, {5, "Loop"}});
    // Slot 0 is current but empty, as only 2 and 5 are stored. If the current slot held a replay,
    // the move to another one would not be tested.
    ASSERT_EQ(Replay::GetCurrentAbsoluteSlot(), 0);
    Open();
    EXPECT_EQ(Replay::GetCurrentAbsoluteSlot(), 2);
    EXPECT_EQ(Screen()->parts.selected, 0);
    EXPECT_EQ(Text(Screen()->parts.editBox), "Axel");
    // Drawn each frame with the current replay's segment there.
    pd3dDevice->BeginScene();
    // Draw ends the program when a replay has no segment, as the death test shows, so getting
    // through it proves that slot 2 is matched with a row.
    LoadReplay::Draw();
    pd3dDevice->EndScene();
}

TEST_F(LoadReplayTest, WithOneReplayTheScrollButtonsAreDisabledAndLoadWatchesIt)
{
    Store({{0, "Solo"}});
    // Starting from a mode other than replay means that the check after the click can pass only if
    // the load button changes the mode.
    Player()->mode = PLAYERMODE_EXHIBITION;
    Open();
    Step();
    EXPECT_TRUE(ButtonAt(REPLAYSCREEN_SCROLL_UP)->IsDisabled());
    EXPECT_TRUE(ButtonAt(REPLAYSCREEN_SCROLL_DOWN)->IsDisabled());
    EXPECT_FALSE(ButtonAt(REPLAYSCREEN_LOAD)->IsDisabled());
    ClickButton(ButtonAt(REPLAYSCREEN_LOAD));
    EXPECT_EQ(Player()->mode, PLAYERMODE_REPLAY);
    EXPECT_FALSE(GameInterface::IsCursorVisible());
    // The prompt still plays: the request waits for it.
    ASSERT_NE(GameInterface::GetNextScreen(), nullptr);
    EXPECT_STREQ(GameInterface::GetNextScreen(), "InGame");
    EXPECT_EQ(Replay::GetCurrentAbsoluteSlot(), 0);
}

TEST_F(LoadReplayTest, PickingAReplayMakesItCurrentAndBackKeepsIt)
{
    Store({{0, "First"}, {3, "Second"}, {6, "Third"}});
    Open();
    WakeParticles();
    // Counted after opening, so only particles added by the click are measured. The expected
    // difference is one GLITTER_BURST for each of the five letters of "Third".
    const int32 particlesBefore = Screen()->parts.editBox->glitterTrail.emitter->nmbrOfParticles;
    ClickRow(2);
    EXPECT_EQ(Screen()->parts.selected, 2);
    EXPECT_EQ(Replay::GetCurrentAbsoluteSlot(), 6);
    EXPECT_EQ(Text(Screen()->parts.editBox), "Third");
    // The new name glittered over every character.
    EXPECT_EQ(Screen()->parts.editBox->glitterTrail.emitter->nmbrOfParticles - particlesBefore, GLITTER_BURST * 5);

    // The replay already selected: no glitter, still current.
    const int32 particlesAfter = Screen()->parts.editBox->glitterTrail.emitter->nmbrOfParticles;
    ClickRow(2);
    EXPECT_EQ(Screen()->parts.editBox->glitterTrail.emitter->nmbrOfParticles, particlesAfter);
    EXPECT_EQ(Replay::GetCurrentAbsoluteSlot(), 6);

    // Back is not a cancel: the pick made above stays current, both when the next screen is asked
    // for and after Close.
    ClickButton(ButtonAt(REPLAYSCREEN_BACK));
    ASSERT_NE(GameInterface::GetNextScreen(), nullptr);
    EXPECT_STREQ(GameInterface::GetNextScreen(), "MainMenu");
    EXPECT_EQ(Player()->mode, PLAYERMODE_PRACTICE); // not watching
    Close();
    EXPECT_EQ(Replay::GetCurrentAbsoluteSlot(), 6);
}

TEST_F(LoadReplayTest, ScrollButtonsMoveTheListAndFollowWhereItCanGo)
{
    // Five replays in a window of three rows let the first visible row run from 0 to 5 - 3 = 2.
    // Two clicks down therefore reach the end, where the down button must be disabled.
    Store({{0, "A"}, {1, "B"}, {2, "C"}, {3, "D"}, {4, "E"}});
    Open();
    Step();
    EXPECT_TRUE(ButtonAt(REPLAYSCREEN_SCROLL_UP)->IsDisabled());
    EXPECT_FALSE(ButtonAt(REPLAYSCREEN_SCROLL_DOWN)->IsDisabled());
    for (int32 n = 1; n <= 2; n++)
    {
        ClickButton(ButtonAt(REPLAYSCREEN_SCROLL_DOWN));
        Steps(30); // the step's animation
        EXPECT_EQ(Screen()->parts.list->GetFirstVisible(), n);
    }
    EXPECT_FALSE(ButtonAt(REPLAYSCREEN_SCROLL_UP)->IsDisabled());
    EXPECT_TRUE(ButtonAt(REPLAYSCREEN_SCROLL_DOWN)->IsDisabled());
    // Row 0 of the window is now the third replay.
    ClickRow(0);
    // The list index is the first visible row plus the row clicked: 2 + 0 = 2, which is "C".
    EXPECT_EQ(Text(Screen()->parts.editBox), "C");
    ClickButton(ButtonAt(REPLAYSCREEN_SCROLL_UP));
    Steps(30);
    EXPECT_EQ(Screen()->parts.list->GetFirstVisible(), 1);
}

TEST_F(LoadReplayTest, ThePromptFlashesTheBoxesThenLoadThenBack)
{
    Store({{0, "A"}, {1, "B"}});
    Open();
    LoadReplay* p = Screen();
    Step(); // the prompt starts
    ASSERT_EQ(GameInterface::GetCurrentVoice(), Voice("S_PB_Load_00"));
    const struct
    {
        // These times must rise, because the loop only steps forward through one playing of the
        // prompt. A time lower than the one before would be checked at the moment already reached.
        float seconds; // of the prompt, reached by steps
        bool bMask;
        bool bBoxesFlash, bLoadFlashes, bBackFlashes;
    } moments[] = {{0.5f, true, false, false, false},
                   {1.2f, false, true, false, false},
                   {3.5f, false, false, true, false}, // each flash lasts 1.3 s from its last start
                   {8.5f, false, false, false, true}};
    for (const auto& m : moments)
    {
        // Stops at the first update at or past the moment, so the checks run slightly late and
        // each moment has to keep clear of a change. The prompt must last beyond the final moment,
        // since its end sets the voice time back to 0.
        while (GameInterface::GetVoiceTime() < m.seconds)
            Step();
        EXPECT_EQ(p->parts.pictures[REPLAYSCREEN_MASK]->IsVisible(), m.bMask) << m.seconds;
        for (int32 i = 0; i < 4; i++)
            EXPECT_EQ(p->parts.pictures[REPLAYSCREEN_SELECTION_BOX + i]->flashing != 0, m.bBoxesFlash) << m.seconds;
        EXPECT_EQ(ButtonAt(REPLAYSCREEN_LOAD)->flashing != 0, m.bLoadFlashes) << m.seconds;
        EXPECT_EQ(ButtonAt(REPLAYSCREEN_BACK)->flashing != 0, m.bBackFlashes) << m.seconds;
    }
    // A released button shows the mask again; help asks for the prompt once the line ends.
    ClickButton(ButtonAt(REPLAYSCREEN_HELP));
    EXPECT_TRUE(p->parts.pictures[REPLAYSCREEN_MASK]->IsVisible());
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Voice("S_PB_Load_00"));
    // The queued prompt waits for the line that is playing. Stopping all sounds takes the place of
    // that line's natural end, and the next update can start the prompt.
    Sound_StopAll();
    Step();
    EXPECT_EQ(GameInterface::GetCurrentVoice(), Voice("S_PB_Load_00"));
    // The end of the line sets the voice time back.
    Sound_StopAll();
    Step();
    EXPECT_EQ(GameInterface::GetVoiceTime(), 0.0f);
    // After thirty quiet seconds the prompt comes again.
    GameInterface::SetIdleTimer(SHELLTEST_DT / 2); // runs out in the shell's update
    Step();
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Voice("S_PB_Load_00"));
}

TEST_F(LoadReplayTest, NamesStandCentredAtTheVisibleSegmentsInTheirColours)
{
    Store({{0, "A"}, {2, "Bee"}, {5, "Sea"}, {9, "Dee"}});
    Replay::SetCurrentAbsoluteSlot(2);
    Open();
    Font_TestRecordTexts(true);
    // Earlier texts are dropped so that the list read below holds those of a single draw.
    Font_TestClearTexts();
    pd3dDevice->BeginScene();
    LoadReplay::Draw();
    pd3dDevice->EndScene();
    Font_TestRecordTexts(false);
    std::vector<std::string> names;
    for (int32 i = 0; i < Font_TestGetTextCount(); i++)
    {
        const FontTestText* pText = Font_TestGetText(i);
        if (pText->y < 160.0f)
            continue; // the line
        names.push_back(pText->text);
        EXPECT_EQ(pText->x, 440.0f) << pText->text;
        EXPECT_EQ(pText->justify, FONT_JUSTIFY_CENTRE) << pText->text;
        // The name was added just above, so size - 1 is its row: the first name is compared with
        // segments[0]. This holds because the list is not scrolled and names are drawn from the
        // top row down.
        const float* pColour = Screen()->parts.list->segments[names.size() - 1].colour;
        EXPECT_EQ(pText->colour, Colour_PackRGBA128(pColour)) << pText->text;
    }
    // Three visible; the selected one in the selected colour.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "Bee", "Sea"}));
    EXPECT_EQ(Screen()->parts.list->segments[1].colour[2], 0.0f);
    EXPECT_EQ(Screen()->parts.list->segments[0].colour[2], 0.63f);
}

TEST_F(LoadReplayTest, ANameOfAllItsBytesAndUnprintableOnesIsShownAsRead)
{
    // Names come from the replay files: 32 bytes without a terminator of their own, any byte values.
    std::string full(REPLAY_NAME_SIZE, 'W'), odd = "\x01\x7f\x80\xff" + std::string(28, '~');
    // Four unusual bytes and 28 tildes make 32, so both names fill the stored field and leave no
    // room for a terminating zero. A reader that looked for one would run past the name.
    Store({{0, full.c_str()}, {1, odd.c_str()}});
    Open();
    EXPECT_EQ(Text(Screen()->parts.editBox), full);
    ClickRow(1);
    EXPECT_EQ(Text(Screen()->parts.editBox), odd);
    EXPECT_EQ(Replay::GetCurrentAbsoluteSlot(), 1);
    pd3dDevice->BeginScene();
    LoadReplay::Draw();
    pd3dDevice->EndScene();
}

using LoadReplayDeathTest = LoadReplayTest;

TEST_F(LoadReplayDeathTest, AStoredReplayWithoutASegmentIsFatalWhenDrawn)
{
    Store({{0, "A"}});
    // The list was made at Open with a segment for "A" alone, and storing later does not rebuild
    // it.
    Open();
    // A replay the list was not made for.
    Store({{1, "B"}});
    // The statement runs in a child process, so the exit and the scene left open do not touch this
    // one. The text is matched against the child's error output and has to keep the spelling the
    // program prints.
    EXPECT_EXIT(
        {
            pd3dDevice->BeginScene();
            LoadReplay::Draw();
        },
        ::testing::ExitedWithCode(1), "Could not retrive segment");
}

using LoadReplayPictureTest = ReplayPictureTest<LoadReplayTest>;

TEST_F(LoadReplayPictureTest, TheCurrentReplaysNameStandsInItsRowInTheSelectedColour)
{
    Store({{1, "AXEL"}, {2, "LOOP"}, {3, "TOE"}, {8, "LUTZ"}});
    // Slots 1, 2, 3 and 8 are rows 0 to 3, so slot 3 is row 2, the last of the three visible. The
    // strip searched for the selected colour below, 330 to 550, reaches 110 to either side of the
    // list's centre at 440.
    Replay::SetCurrentAbsoluteSlot(3);
    Open();
    Step();
    DrawPicture("loadreplay_screen");
    // The third row of the window, about x 440.
    EXPECT_EQ(SelectedRows(330, 550), (std::vector<bool>{false, false, true}));
}
