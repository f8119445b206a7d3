/*
 * Drives the screen that names a just recorded show and keeps it in one of ten replay slots, using
 * posted keys and mouse clicks, and checks what ends up in the slots, their files and the shell.
 * The fixture puts a marked packet in the temporary recording; a test fills slots with Store,
 * calls Open, advances with Step, and then follows the mark into the slot that should hold the
 * show. Slots are filled before Open, because the list, the edit line and the spoken prompt depend
 * on how many are in use. Later tests cover flashes, music, a fatal check, a run through real
 * screen changes and a drawn picture.
 */
#include "SaveReplay.h"

#include "FatalChecks.h"
#include "ReplayScreenTestEnv.h"

#include <D3D8Test.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Keeps no state of its own: the helpers reach the screen through SaveReplay::Get(), so those that
// read its parts need it opened first.
class SaveReplayTest : public ReplayScreenTest<SaveReplay>
{
  protected:
    void SetUp() override
    {
        ReplayScreenTest<SaveReplay>::SetUp();
        // Without a window from the base set-up the rest is skipped, and neither the player nor
        // the packets are touched.
        if (!hWnd)
            return;
        // The show just recorded, by an exhibition profile.
        Player()->mode = PLAYERMODE_EXHIBITION;
        Player()->skater = 2;
        // Clearing has to come before the packet below is written, or it would wipe it again.
        Replay::ClearTemporary();
        // The count 42 marks the recorded show. Tests read the first packet of a slot and take 42
        // there as proof that the show was copied into it.
        Replay::GetTemporaryPackets()[0] = {0x11, {0, 0, 0}, 42};
    }
    static SaveReplay* Screen() { return SaveReplay::Get(); }
    static Button* ButtonAt(int32 which) { return SaveReplay::Get()->parts.buttons[which]; }
    static bool Editing() { return SaveReplay::Get()->parts.editBox->IsActive(); }
    // Each key goes down for one update and comes up again.
    void Type(const std::vector<int>& keys)
    {
        // Keys are virtual key codes sent without Shift, so 'M' arrives in the edit line as "m".
        // The Step after each half lets the screen see the key down before it is released.
        for (int vk : keys)
        {
            Win32Test_PostKey(hWnd, vk, true, false);
            Step();
            Win32Test_PostKey(hWnd, vk, false, false);
            Step();
        }
    }
    // A click here only asks for editing. The screen refuses while the show is already stored or
    // every slot is in use, and tests expect both refusals.
    void ClickEditArea() { Click(400, 40); }
    void AnswerDelete(bool bYes)
    {
        ClickButton(ButtonAt(REPLAYSCREEN_DELETE));
        // A fatal assertion inside a helper leaves only the helper: the calling test goes on, with
        // the failure recorded.
        ASSERT_TRUE(Screen()->confirmation.initialised);
        // The "Yes" button stands at x 340, so 360 falls on it; 270 falls on "No". Either answer
        // must close the question.
        Click(bYes ? 360 : 270, 216);
        EXPECT_FALSE(Screen()->confirmation.initialised);
    }
    // The stored header of a slot as its file holds it.
    static std::vector<uint8_t> FileOf(int32 slot)
    {
        std::vector<uint8_t> bytes(REPLAY_FILE_SIZE);
        FILE* pFile = std::fopen(Replay::GetFileName(Replay::GetCurrentSection(), slot), "rb");
        if (!pFile)
            return {};
        // Shrinks the buffer to the bytes really read, so a short file shows as a smaller vector,
        // and one that cannot be opened as an empty one. Code that indexes into the result depends
        // on that size.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), pFile));
        std::fclose(pFile);
        return bytes;
    }
    // Fills every slot, slot i under the name "Ri", so that no free slot is left for a new name.
    static void StoreTen()
    {
        std::vector<std::pair<int32, const char*>> slots;
        // A REPLAY_SLOTS above ten would leave null names at the end of this array; a smaller one
        // would not compile.
        static const char* const names[REPLAY_SLOTS] = {"R0", "R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9"};
        for (int32 i = 0; i < REPLAY_SLOTS; i++)
            slots.push_back({i, names[i]});
        Store(slots);
    }
};
} // namespace

// One long visit in which the order matters: an empty line, a typed name, the stored show, then
// watching. Each part relies on the state left by the one before.
TEST_F(SaveReplayTest, AFirstVisitTypesANameAndStoresTheShowUnderIt)
{
    Open();
    Step();
    // After the first update the prompt is only queued; it becomes the current voice in the
    // second, hence two single steps with a check after each.
    EXPECT_EQ(GameInterface::GetQueuedVoice(), Voice("S_PB_Intro_01"));
    Step();
    EXPECT_TRUE(Editing());
    EXPECT_EQ(Screen()->parts.list, nullptr);
    EXPECT_EQ(GameInterface::GetCurrentVoice(), Voice("S_PB_Intro_01"));
    EXPECT_EQ(ButtonAt(REPLAYSCREEN_HELP)->GetVoice(BUTTON_VOICE_ACTIVATE), Voice("S_PB_Intro_01"));
    EXPECT_TRUE(ButtonAt(REPLAYSCREEN_LOAD)->IsDisabled());
    EXPECT_TRUE(ButtonAt(REPLAYSCREEN_DELETE)->IsDisabled());
    EXPECT_TRUE(GameInterface::IsMusicPlaying());
    // Load follows the text in the line: one letter enables it and removing that letter disables
    // it again, although no replay is stored yet.
    Type({'A'});
    EXPECT_FALSE(ButtonAt(REPLAYSCREEN_LOAD)->IsDisabled());
    Type({VK_BACK});
    EXPECT_TRUE(ButtonAt(REPLAYSCREEN_LOAD)->IsDisabled());
    // Enter on an empty line keeps editing.
    Type({VK_RETURN});
    EXPECT_TRUE(Editing());
    EXPECT_EQ(Replay::CountUsedSlots(), 0);

    Type({'M', 'Y', VK_SPACE, 'S', 'P', 'I', 'N', VK_RETURN});
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"my spin"}));
    ReplayHeader* pHeader = Replay::GetHeader(0);
    // Skater 2 and the exhibition mode are what the fixture gave the player, so the header was
    // filled from the player when the show was stored.
    EXPECT_EQ(pHeader->player.skater, 2);
    EXPECT_EQ(pHeader->player.mode, PLAYERMODE_EXHIBITION);
    EXPECT_EQ(Replay::GetSlotPackets(Replay::GetCurrentSection(), 0)[0].count, 42u);
    // Written at once: the profile and every replay file.
    const std::vector<uint8_t> file = FileOf(0);
    ASSERT_EQ(file.size(), (size_t)REPLAY_FILE_SIZE);
    EXPECT_EQ(std::string((const char*)&file[REPLAYHEADER_STORED_NAME]), "my spin");
    // Slot 9 holds no replay, yet its file has the full size too.
    EXPECT_EQ(FileOf(9).size(), (size_t)REPLAY_FILE_SIZE);
    // The list is built with exactly the one replay, and the show is stored once.
    ASSERT_NE(Screen()->parts.list, nullptr);
    EXPECT_EQ(Screen()->parts.list->desc.segmentCount, 1);
    EXPECT_EQ(Screen()->parts.list->desc.origin.x, 430.0f);
    EXPECT_TRUE(Screen()->saved);
    EXPECT_STREQ(Screen()->savedName, "my spin");
    EXPECT_FALSE(Editing());
    EXPECT_FALSE(ButtonAt(REPLAYSCREEN_LOAD)->IsDisabled());
    EXPECT_FALSE(ButtonAt(REPLAYSCREEN_DELETE)->IsDisabled());
    // With a single replay in the list there is nothing to scroll to.
    EXPECT_TRUE(ButtonAt(REPLAYSCREEN_SCROLL_UP)->IsDisabled());
    ClickEditArea();
    EXPECT_FALSE(Editing());

    // Watching plays the stored copy.
    ClickButton(ButtonAt(REPLAYSCREEN_LOAD));
    ASSERT_NE(GameInterface::GetNextScreen(), nullptr);
    EXPECT_STREQ(GameInterface::GetNextScreen(), "InGame");
    EXPECT_EQ(Player()->mode, PLAYERMODE_REPLAY);
    // Still one slot in use, so Load did not store the show a second time. The header keeps the
    // exhibition mode although the player is now in replay mode: the stored copy does not follow
    // later changes to the player.
    EXPECT_EQ(Replay::CountUsedSlots(), 1);
    EXPECT_EQ(Replay::GetCurrentRelativeSlot(), 0);
    EXPECT_EQ(Replay::GetHeader(0)->player.mode, PLAYERMODE_EXHIBITION);
}

TEST_F(SaveReplayTest, ButtonsPicturesAndTheDeleteQuestionStandWithTheirVoices)
{
    // Slots 2 and 5 become rows 0 and 1, since rows count only used slots. "Next" in slot 5 is
    // therefore reached with ClickRow(1).
    Store({{2, "Kept"}, {5, "Next"}});
    Open();
    SaveReplay* p = Screen();
    const struct
    {
        int32 which;
        float x, y;
        const char* hover;
    } buttons[] = {{REPLAYSCREEN_BACK, -15, 415, "S_CM_Return_00"}, {REPLAYSCREEN_LOAD, 529, 375, "S_PB_Hint_03"},
                   {REPLAYSCREEN_HELP, 100, 415, "S_CM_Help_00"},   {REPLAYSCREEN_SCROLL_UP, 280, 125, NULL},
                   {REPLAYSCREEN_SCROLL_DOWN, 280, 290, NULL},      {REPLAYSCREEN_DELETE, 565, 250, "S_PB_Hint_01"}};
    for (const auto& b : buttons)
    {
        Button* pButton = ButtonAt(b.which);
        ASSERT_NE(pButton, nullptr) << b.which;
        EXPECT_EQ(pButton->GetPosition()->x, b.x) << b.which;
        EXPECT_EQ(pButton->GetPosition()->y, b.y) << b.which;
        if (b.hover)
        {
            // Guards the comparison below: if Voice gave 0 for this name, a button without any
            // voice would pass as correct.
            EXPECT_NE(Voice(b.hover), 0) << b.hover;
        }
        EXPECT_EQ(pButton->GetVoice(BUTTON_VOICE_HOVER), b.hover ? Voice(b.hover) : 0) << b.which;
    }
    const struct
    {
        int32 index;
        const char* name;
        float x, y, z;
    } pictures[] = {{REPLAYSCREEN_EDITBOX_ART + 1, "nameentry_editbox_01", 546, 17, 0},
                    {REPLAYSCREEN_SELECTION_BOX, "nameentry_selectionbox_00", 260, 95, 1},
                    {REPLAYSCREEN_MASK, "nameentry_selectionbox_mask", 311, 96, 0},
                    {REPLAYSCREEN_PORTRAIT + 1, "solvie_loadreplay_01", 50, 256, 0}};
    for (const auto& picture : pictures)
    {
        // The screen must hold the very object that the manager finds under this name, not just a
        // picture at the same place.
        ASSERT_EQ(p->parts.pictures[picture.index], GameInterface::GetObjectManager()->FindObject(picture.name));
        const Vector* pAt = p->parts.pictures[picture.index]->GetSubObjectPosition(0);
        EXPECT_EQ(pAt->x, picture.x) << picture.name;
        EXPECT_EQ(pAt->y, picture.y) << picture.name;
        EXPECT_EQ(pAt->z, picture.z) << picture.name;
    }

    // Stored replays but a free slot: a new name is asked for, the current one first in the list.
    EXPECT_TRUE(Editing());
    EXPECT_EQ(Text(p->parts.editBox), "");
    EXPECT_EQ(p->parts.list->GetSelected(), 0);
    ClickRow(1);
    // Picking a stored replay ends the naming: the line leaves edit mode and shows the picked name
    // instead.
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Text(p->parts.editBox), "Next");
    EXPECT_FALSE(ButtonAt(REPLAYSCREEN_DELETE)->IsDisabled());

    ClickButton(ButtonAt(REPLAYSCREEN_DELETE));
    ASSERT_TRUE(p->confirmation.initialised);
    EXPECT_EQ(p->confirmation.desc.boxVoice, Voice("S_SI_X_00"));
    EXPECT_NE(Voice("S_SI_X_00"), 0);
    EXPECT_EQ(p->confirmation.buttons[0]->GetVoice(BUTTON_VOICE_HOVER), Voice("S_CM_No_00"));
    EXPECT_EQ(p->confirmation.buttons[1]->GetVoice(BUTTON_VOICE_HOVER), Voice("S_CM_Yes_00"));
    EXPECT_EQ(p->confirmation.buttons[1]->GetPosition()->x, 340.0f);
    // Inactive is a separate flag from disabled. It is set on every screen button while the
    // question is open and cleared once it closes, so the enabled or disabled state need not be
    // rebuilt.
    for (Button* pButton : p->parts.buttons)
        EXPECT_TRUE(pButton->inactive);
    // While it is open nothing else is taken.
    ClickRow(0);
    // Row 0 holds "Kept", so a line that still reads "Next" shows that the click did not reach the
    // list.
    EXPECT_EQ(Text(p->parts.editBox), "Next");
    Click(270, 216); // "No"
    EXPECT_FALSE(p->confirmation.initialised);
    for (Button* pButton : p->parts.buttons)
        EXPECT_FALSE(pButton->inactive);
    EXPECT_EQ(Replay::CountUsedSlots(), 2);
}

// Both cases start with slots 1 and 3 in use, so slot 0 is the first free one. The new name leaves
// slots 0, 1 and 3 used, which gives three names; replacing "Other" empties slot 3 and leaves 0
// and 1, which gives two.
TEST_F(SaveReplayTest, TypedNamesAddOrReplaceWithoutRegardToCase)
{
    const struct
    {
        const char* what;
        std::vector<int> keys; // then Enter
        std::vector<std::string> names;
        int32 current; // absolute slot of the stored show
    } cases[] = {
        {"a new name takes the first free slot", {'N', 'E', 'W'}, {"new", "Old", "Other"}, 0},
        // The replaced one's slot is freed first, and the show goes to the first free one: it moves up the list.
        {"an existing name in another case replaces it, as typed", {'O', 'T', 'H', 'E', 'R'}, {"other", "Old"}, 0},
    };
    for (const auto& c : cases)
    {
        // Removes what the case before stored. Otherwise slot 0 would still be taken and the next
        // show would land elsewhere.
        Replay::ClearAll();
        Store({{1, "Old"}, {3, "Other"}});
        Open();
        Step();
        ASSERT_TRUE(Editing()) << c.what;
        std::vector<int> keys = c.keys;
        keys.push_back(VK_RETURN);
        Type(keys);
        EXPECT_EQ(StoredNames(), c.names) << c.what;
        EXPECT_EQ(Replay::GetCurrentAbsoluteSlot(), c.current) << c.what;
        // The list has a segment for each and selects the stored show.
        EXPECT_EQ(Screen()->parts.list->desc.segmentCount, (int32)c.names.size()) << c.what;
        // List rows count used slots only, so they are compared with the relative slot and not
        // with the absolute one checked above.
        EXPECT_EQ(Screen()->parts.list->GetSelected(), Replay::GetCurrentRelativeSlot()) << c.what;
        EXPECT_EQ(Screen()->parts.selected, Replay::GetCurrentRelativeSlot()) << c.what;
        // SetUp marks the recording once for both cases, so the second one relies on storing to
        // copy the packets and leave the recording as it was.
        EXPECT_EQ(Replay::GetSlotPackets(Replay::GetCurrentSection(), c.current)[0].count, 42u) << c.what;
        Close();
    }
}

TEST_F(SaveReplayTest, WithTenStoredWatchingReplacesTheSelectedReplayUnderItsName)
{
    StoreTen();
    // The current slot decides which row opens selected, and with it which replay the show will
    // overwrite.
    Replay::SetCurrentAbsoluteSlot(4);
    Open();
    Steps(2);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Text(Screen()->parts.editBox), "R4");
    EXPECT_EQ(Screen()->parts.list->desc.segmentCount, 10);
    EXPECT_EQ(GameInterface::GetCurrentVoice(), Voice("S_PB_Intro_02"));
    EXPECT_FALSE(ButtonAt(REPLAYSCREEN_LOAD)->IsDisabled());
    // No new name with every slot in use.
    ClickEditArea();
    EXPECT_FALSE(Editing());
    ClickButton(ButtonAt(REPLAYSCREEN_LOAD));
    // The overwrite happens in place: still ten used slots, and slot 4 still called "R4", but its
    // first packet now carries the 42 of the recorded show.
    EXPECT_EQ(Replay::CountUsedSlots(), 10);
    EXPECT_EQ(Replay::GetCurrentAbsoluteSlot(), 4);
    EXPECT_STREQ(Replay::GetHeader(4)->name, "R4");
    EXPECT_EQ(Replay::GetSlotPackets(Replay::GetCurrentSection(), 4)[0].count, 42u);
    EXPECT_EQ(Replay::GetHeader(4)->player.mode, PLAYERMODE_EXHIBITION);
    EXPECT_EQ(Player()->mode, PLAYERMODE_REPLAY);
    EXPECT_STREQ(GameInterface::GetNextScreen(), "InGame");
}

TEST_F(SaveReplayTest, AStoredShowIsNotStoredAgainOverTheReplayPickedToWatch)
{
    Store({{0, "Keep"}});
    Open();
    Step();
    Type({'S', 'H', 'O', 'W', VK_RETURN});
    ASSERT_EQ(StoredNames(), (std::vector<std::string>{"Keep", "show"}));
    // Gives "Keep" a mark other than 42, so that an overwrite by the show would be noticed at the
    // end.
    Replay::GetSlotPackets(Replay::GetCurrentSection(), 0)[0].count = 7;
    ClickRow(0);
    EXPECT_EQ(Text(Screen()->parts.editBox), "Keep");
    // The show is already in slot 1, so Load must only watch here. With ten replays stored and the
    // show not yet saved, the same click writes over the selected slot.
    ClickButton(ButtonAt(REPLAYSCREEN_LOAD));
    EXPECT_STREQ(GameInterface::GetNextScreen(), "InGame");
    // The picked replay is watched as it is.
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Keep", "show"}));
    EXPECT_EQ(Replay::GetCurrentAbsoluteSlot(), 0);
    EXPECT_EQ(Replay::GetSlotPackets(Replay::GetCurrentSection(), 0)[0].count, 7u);
}

TEST_F(SaveReplayTest, DeletingTheStoredShowLetsTheLineTakeANewName)
{
    Store({{0, "A"}, {1, "B"}, {2, "C"}});
    Open();
    Step();
    // The first free slot is 3, so "d" becomes the fourth name and the current replay.
    Type({'D', VK_RETURN});
    ASSERT_EQ(StoredNames(), (std::vector<std::string>{"A", "B", "C", "d"}));
    ClickEditArea();
    EXPECT_FALSE(Editing());
    // "No" keeps it.
    AnswerDelete(false);
    EXPECT_EQ(Replay::CountUsedSlots(), 4);
    AnswerDelete(true);
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"A", "B", "C"}));
    // With its stored copy gone the show counts as unsaved again, which is why the edit line
    // accepts a click further down.
    EXPECT_FALSE(Screen()->saved);
    EXPECT_EQ(Screen()->parts.list->desc.segmentCount, 3);
    // The last was deleted: the one before it is current.
    EXPECT_EQ(Text(Screen()->parts.editBox), "C");
    // Slot 2 is also row 2, because slots 0 to 2 are all in use.
    EXPECT_EQ(Replay::GetCurrentAbsoluteSlot(), 2);
    EXPECT_EQ(Screen()->parts.list->GetSelected(), 2);
    // Only the slot in memory changed; the files follow at the next store.
    EXPECT_EQ(std::string((const char*)&FileOf(3)[REPLAYHEADER_STORED_NAME]), "d");
    ClickEditArea();
    EXPECT_TRUE(Editing());
    EXPECT_EQ(Text(Screen()->parts.editBox), "");
}

TEST_F(SaveReplayTest, DeletingTheLastReplayRemovesTheListAndEmptiesTheLine)
{
    Store({{6, "Only"}});
    Open();
    Step();
    // Free slots made the screen open in edit mode; picking the row ends that before the deletion.
    ClickRow(0);
    EXPECT_FALSE(Editing());
    AnswerDelete(true);
    EXPECT_EQ(Replay::CountUsedSlots(), 0);
    EXPECT_EQ(Screen()->parts.list, nullptr);
    // Without a list the selection is -1, so it cannot be mistaken for row 0.
    EXPECT_EQ(Screen()->parts.selected, -1);
    EXPECT_EQ(Text(Screen()->parts.editBox), "");
    EXPECT_FALSE(Editing());
    EXPECT_TRUE(ButtonAt(REPLAYSCREEN_DELETE)->IsDisabled());
    Step();
    EXPECT_TRUE(ButtonAt(REPLAYSCREEN_LOAD)->IsDisabled()); // the empty line
    // Draws once while parts.list is null, which Draw has to cope with. Direct3D 8 wants drawing
    // calls between BeginScene and EndScene.
    pd3dDevice->BeginScene();
    SaveReplay::Draw();
    pd3dDevice->EndScene();
    ClickEditArea();
    EXPECT_TRUE(Editing());
}

TEST_F(SaveReplayTest, TheOpeningPromptFlashesBackTheLineArtAndLoad)
{
    Open();
    Steps(2);
    ASSERT_EQ(GameInterface::GetCurrentVoice(), Voice("S_PB_Intro_01"));
    SaveReplay* p = Screen();
    Button* pLoad = ButtonAt(REPLAYSCREEN_LOAD);
    // The times are seconds into the prompt and must rise from row to row, because the loop below
    // can only step forward.
    const struct
    {
        float seconds;
        bool bBack, bArt, bLoadPicture;
    } moments[] = {{2.5f, false, false, false},
                   {3.5f, true, false, false},
                   {8.5f, false, true, false},
                   {10.5f, false, false, true}}; // each flash lasts 1.3 s from its last start
    for (const auto& m : moments)
    {
        while (GameInterface::GetVoiceTime() < m.seconds)
            Step();
        // Every row looks at all three objects, so a flash that goes on too long is caught as
        // well: at 8.5 Back must have stopped while the line art flashes.
        EXPECT_EQ(ButtonAt(REPLAYSCREEN_BACK)->flashing != 0, m.bBack) << m.seconds;
        EXPECT_EQ(p->parts.pictures[REPLAYSCREEN_EDITBOX_ART + 1]->flashing != 0, m.bArt) << m.seconds;
        // Disabled: its picture flashes, not the button.
        EXPECT_EQ(pLoad->GetStateObject(BUTTON_STATE_DISABLED)->flashing != 0, m.bLoadPicture) << m.seconds;
        EXPECT_FALSE(pLoad->flashing) << m.seconds;
    }
}

TEST_F(SaveReplayTest, WithEverySlotInUseThePromptFlashesTheListThenDelete)
{
    StoreTen();
    Open();
    Steps(2);
    ASSERT_EQ(GameInterface::GetCurrentVoice(), Voice("S_PB_Intro_02"));
    EXPECT_EQ(ButtonAt(REPLAYSCREEN_HELP)->GetVoice(BUTTON_VOICE_ACTIVATE), Voice("S_PB_Intro_02"));
    SaveReplay* p = Screen();
    // One thing at a time is pointed out: at 5.5 the mask, at 6.5 the selection boxes, at 8.5
    // Delete.
    const struct
    {
        float seconds;
        bool bMask, bBoxes, bDelete;
    } moments[] = {{5.5f, true, false, false}, {6.5f, false, true, false}, {8.5f, false, false, true}};
    for (const auto& m : moments)
    {
        while (GameInterface::GetVoiceTime() < m.seconds)
            Step();
        // The mask is shown and hidden, so its visibility is read; the others are judged by their
        // flashing field.
        EXPECT_EQ(p->parts.pictures[REPLAYSCREEN_MASK]->IsVisible(), m.bMask) << m.seconds;
        for (int32 i = 0; i < 4; i++)
            EXPECT_EQ(p->parts.pictures[REPLAYSCREEN_SELECTION_BOX + i]->flashing != 0, m.bBoxes) << m.seconds;
        EXPECT_EQ(ButtonAt(REPLAYSCREEN_DELETE)->flashing != 0, m.bDelete) << m.seconds;
    }
}

TEST_F(SaveReplayTest, TheFrontEndTrackPlaysOrTheOneThatPlaysFadesOut)
{
    const struct
    {
        const char* what;
        const char* playing; // NULL: silence
        bool bFadingOut;
    } cases[] = {{"silence: the track starts at full volume", NULL, false},
                 {"the same track goes on", SHELLTEST_TRACK, false},
                 {"another track fades out", "SolvieoniceIntro2", true}};
    for (const auto& c : cases)
    {
        GameInterface::StopMusic();
        GameInterface* pShell = GameInterface::Get();
        // The fade flags belong to the shell and outlive a screen, so a fade left by something
        // earlier would distort the result of this case.
        pShell->musicFadingOut = pShell->musicFadingIn = pShell->musicStartPending = 0;
        if (c.playing)
        {
            GameInterface::PlayMusic(SHELLTEST_TRACK, true, 0);
            // Only the name changes while the sound stays SHELLTEST_TRACK. That is enough for the
            // screen to treat it as another track and fade it out.
            GameInterface::SetMusicName(c.playing);
        }
        Open();
        EXPECT_TRUE(GameInterface::IsMusicPlaying()) << c.what;
        EXPECT_STREQ(GameInterface::GetMusicName(), c.playing ? c.playing : SHELLTEST_TRACK) << c.what;
        EXPECT_EQ(GameInterface::IsMusicFadingOut(), c.bFadingOut) << c.what;
        if (!c.playing)
        {
            // The volume is checked only where the screen started the track itself.
            EXPECT_EQ(GameInterface::GetMusicVolume(), 50) << c.what;
        }
        Close();
    }
}

using SaveReplayDeathTest = SaveReplayTest;

TEST_F(SaveReplayDeathTest, AListWithoutReplaysIsFatal)
{
    // Opening without replays is allowed, because no list is built then. InitScroll called
    // directly must end the death test's child process with exit code 1.
    Open();
    EXPECT_EXIT(SaveReplay::InitScroll(), ::testing::ExitedWithCode(1),
                "Cannot init scrolling when the replay count is zero");
}

// Does without Open and Step: screens change through SetNextScreen and RunUntil, so the waits on
// leaving a screen are covered too.
TEST_F(ReplayGameTest, AShowIsStoredThenWatchedFromTheLoadScreen)
{
    GameData::AddPlayer("Skater");
    PlayerData* pPlayer = GameData::GetPlayer(0);
    pPlayer->mode = PLAYERMODE_EXHIBITION;
    // Count 99 marks this show the way 42 does in SaveReplayTest, whose SetUp does not run here.
    Replay::GetTemporaryPackets()[0] = {0x01, {0, 0, 0}, 99};
    GameInterface::SetNextScreen("SaveReplay");
    ASSERT_TRUE(RunUntil("SaveReplay", 5));
    for (int vk : {(int)'S', (int)'H', (int)'O', (int)'W', VK_RETURN})
        Key(vk);
    ASSERT_EQ(Replay::CountUsedSlots(), 1);
    EXPECT_STREQ(Replay::GetHeader(0)->name, "show");
    // Back waits at most two seconds for the prompt.
    Click(20, 430);
    ASSERT_TRUE(RunUntil("MainMenu", 130));

    // Watching the stored replay from the load screen: the skater plays the current slot.
    // The main menu's own prompt may hold the change for up to two seconds.
    Replay::SetCurrentAbsoluteSlot(5);
    GameInterface::SetNextScreen("LoadReplay");
    ASSERT_TRUE(RunUntil("LoadReplay", 130));
    // Slot 5 is empty, so opening the load screen must have moved the current slot to 0, the only
    // one in use.
    EXPECT_EQ(Replay::GetCurrentAbsoluteSlot(), 0);
    Click(560, 400);
    ASSERT_TRUE(RunUntil("Ingame", 130));
    EXPECT_EQ(pPlayer->mode, PLAYERMODE_REPLAY);
    Replay::LoadCurrentSlot();
    EXPECT_EQ(Replay::GetTemporaryPackets()[0].count, 99u);
}

using SaveReplayPictureTest = ReplayPictureTest<SaveReplayTest>;

TEST_F(SaveReplayPictureTest, TheSelectedNameStandsInItsRowInTheSelectedColour)
{
    Store({{0, "AXEL"}, {4, "LOOP"}, {7, "TOE"}});
    // Slot 4 is the second used slot, so its name belongs in the middle of the three rows. The x
    // range 320 to 540 read below reaches 110 to each side of the list's x, 430.
    Replay::SetCurrentAbsoluteSlot(4);
    Open();
    Step();
    DrawPicture("savereplay_screen");
    // The second row of the window, about x 430.
    EXPECT_EQ(SelectedRows(320, 540), (std::vector<bool>{false, true, false}));
}
