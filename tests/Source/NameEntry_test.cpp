/*
 * Drives the name-entry screen with simulated keys, clicks and frames, then compares its widgets
 * and the profiles held by GameData with what a player should get. A test adds its profiles first,
 * since the screen reads them when it opens, then calls Enter, acts, and often calls Leave,
 * because closing the screen is what makes the selected profile current. List indices follow
 * GameData's order, newest profile first. Tests that loop over a table of cases start GameData
 * again for each one. Later tests cover the spoken prompts, the drawn picture, scrolling, fatal
 * errors and the idle lines.
 */
#include "NameEntry.h"

#include "EditBox.h"
#include "FrontEndTestEnv.h"
#include "PlayerData.h"
#include "ScrollSystem.h"
#include "StdMath.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class NameEntryTest : public FrontEndTest
{
  protected:
    // Stays NULL when the base fixture has no window.
    NameEntry* pEntry = NULL;
    // True between the screen's Init and its Deinit, so that Leave knows whether there is anything
    // to close.
    bool bOpen = false;

    void SetUp() override
    {
        FrontEndTest::SetUp();
        // Returning early from the base's SetUp does not end this one, so the missing window has
        // to be tested again here.
        if (!hWnd)
            return;
        pEntry = MakeScreen<NameEntry>();
    }
    void TearDown() override
    {
        // The screen closes before the base takes down what it runs on, and before GameData can
        // go, which closing still uses.
        Leave();
        FrontEndTest::TearDown();
    }
    void UpdateScreen() override { NameEntry::Update(SHELLTEST_DT); }
    // Profiles made before the screen opens; the last one given is first in the list.
    static void AddProfiles(const std::vector<const char*>& names)
    {
        for (const char* name : names)
            GameData::AddPlayer(name);
    }
    // The screen closed, and the game data started again without profiles.
    void FreshProfiles()
    {
        // The order matters: closing the screen still changes the current profile, so GameData
        // must be alive for it. The save file goes after Deinit and before Init, so that Init
        // finds no profiles from the case before.
        Leave();
        GameData::Deinit();
        std::remove(GAMEDATA_SAVE_FILE);
        GameData::Init("gamedata.ini");
    }
    void Enter()
    {
        // Closes a screen that is still open, so every Init is paired with one Deinit even when a
        // test enters twice.
        Leave();
        NameEntry::Init();
        bOpen = true;
        GameInterface::SetOpeningVoiceQueued(true); // the prompts have their own test
    }
    void Leave()
    {
        // Tests call this to see what closing does, and Enter, FreshProfiles and TearDown call it
        // again. The flag keeps a second call from running Deinit on a closed screen; the sounds
        // are stopped either way.
        if (bOpen)
            NameEntry::Deinit();
        bOpen = false;
        Sound_StopAll();
    }
    void Type(const char* text)
    {
        // Windows' virtual-key codes for letters are the capital ASCII codes, so 'a' goes out as
        // 'A' (0x41). Sent as it is, 0x61 would be a key of the number pad. Digits have the same
        // code in both and pass unchanged.
        for (const char* c = text; *c; c++)
            TypeKey(*c >= 'a' && *c <= 'z' ? *c - 'a' + 'A' : *c);
    }
    static std::vector<std::string> Profiles()
    {
        // The names are copied into strings, so a result stays valid when profiles are added or
        // deleted afterwards.
        std::vector<std::string> names;
        for (int32 i = 0; i < GameData::GetPlayerCount(); i++)
            names.push_back(GameData::GetPlayer(i)->name);
        return names;
    }
    static std::string CurrentName()
    {
        const int32 current = GameData::GetCurrentPlayer();
        // A negative index means that no profile is current; it gives "", which the deletion table
        // also uses for none.
        return current >= 0 ? GameData::GetPlayer(current)->name : "";
    }
    std::string Text() const { return pEntry->pEditBox->GetText(); }
    bool EditMode() const { return pEntry->pEditBox->IsActive(); }
    // Opens the question with the button and answers it.
    void Answer(Button* pButton, bool bYes)
    {
        Click(pButton);
        // In a helper a failed ASSERT returns from the helper only; the calling test goes on with
        // its own checks.
        ASSERT_NE(pEntry->confirmationKind, NAMEENTRY_CONFIRM_NONE);
        // Both answers lie at y 215: yes at x 380, no at x 290.
        ClickAt(bYes ? 380 : 290, 215);
    }
};
} // namespace

TEST_F(NameEntryTest, WithoutProfilesANameIsTypedAndBecomesTheFirstProfile)
{
    Enter();
    EXPECT_TRUE(EditMode());
    // Without profiles there is no list object at all, so its fields may be read only once a
    // profile exists.
    EXPECT_EQ(pEntry->pList, nullptr);
    EXPECT_TRUE(pEntry->pForward->IsDisabled());
    EXPECT_TRUE(pEntry->pDelete->IsDisabled());
    EXPECT_EQ(pEntry->pHelp->GetVoice(BUTTON_VOICE_ACTIVATE), Voice("S_SI_Intro_01"));
    // Enter on an empty name keeps the box open.
    TypeKey(VK_RETURN);
    EXPECT_TRUE(EditMode());
    EXPECT_TRUE(Profiles().empty());
    // A character opens the way forward; a Backspace that empties the box closes it again.
    Type("a");
    EXPECT_FALSE(pEntry->pForward->IsDisabled());
    TypeKey(VK_BACK);
    EXPECT_TRUE(pEntry->pForward->IsDisabled());
    Type("ann");
    TypeKey(VK_RETURN);
    EXPECT_EQ(Profiles(), (std::vector<std::string>{"ann"}));
    EXPECT_FALSE(EditMode());
    // The first profile creates the list. This has to be an ASSERT, as the next line dereferences
    // the pointer.
    ASSERT_NE(pEntry->pList, nullptr);
    EXPECT_EQ(pEntry->pList->desc.segmentCount, 1);
    EXPECT_EQ(pEntry->selected, 0);
    EXPECT_FALSE(pEntry->pDelete->IsDisabled());
    EXPECT_TRUE(pEntry->pScrollUp->IsDisabled()); // one profile does not scroll
    EXPECT_EQ(pEntry->pHelp->GetVoice(BUTTON_VOICE_ACTIVATE), Voice("S_SI_Intro_02"));
}

TEST_F(NameEntryTest, TypedNamesSelectAProfileOfThatNameOrMakeANewOne)
{
    const struct
    {
        const char* typed;
        std::vector<std::string> profiles; // afterwards
        const char* selected;
    } cases[] = {
        {"BEA", {"cid", "bea", "ann"}, "bea"}, // another letter case finds the profile
        {"dee", {"dee", "cid", "bea", "ann"}, "dee"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        FreshProfiles();
        AddProfiles({"ann", "bea", "cid"});
        Enter();
        EXPECT_EQ(Text(), "cid"); // the current profile's name
        ClickAt(400, 40);         // into the edit box
        EXPECT_TRUE(EditMode());
        EXPECT_EQ(Text(), "");
        // While a name is being typed, the buttons that act on the list are disabled.
        for (Button* pButton : {pEntry->pScrollUp, pEntry->pScrollDown, pEntry->pDelete})
            EXPECT_TRUE(pButton->IsDisabled());
        Type(c.typed);
        TypeKey(VK_RETURN);
        EXPECT_FALSE(EditMode());
        EXPECT_EQ(Profiles(), c.profiles);
        // Checked before Leave, which reorders the list. With cid, bea, ann and bea chosen, the
        // index here is 1; once the screen has closed bea has moved to the front and the current
        // index is 0.
        EXPECT_EQ(GameData::GetPlayer(pEntry->selected)->name, std::string(c.selected));
        EXPECT_EQ(pEntry->pList->desc.segmentCount, (int32)c.profiles.size());
        // Leaving makes the selected profile current and first.
        Leave();
        EXPECT_EQ(CurrentName(), c.selected);
        EXPECT_EQ(GameData::GetCurrentPlayer(), 0);
    }
}

TEST_F(NameEntryTest, ForwardCommitsTheNameBeingTypedAndGoesToTheMainMenu)
{
    AddProfiles({"ann"});
    Enter();
    ClickAt(400, 40);
    Type("zoe");
    // No Enter key comes first: the click itself has to finish the edit and make the profile.
    Click(pEntry->pForward);
    EXPECT_STREQ(GameInterface::GetNextScreen(), "MainMenu");
    EXPECT_FALSE(GameInterface::IsCursorVisible());
    // Read with the screen still open, which shows that the click added the profile and not the
    // closing.
    EXPECT_EQ(Profiles(), (std::vector<std::string>{"zoe", "ann"}));
    Leave();
    EXPECT_EQ(CurrentName(), "zoe");
}

TEST_F(NameEntryTest, TenProfilesTakeNoNewName)
{
    // Ten names reach MAX_PLAYERS. p9 is made last, so it heads the list and its name stands in
    // the box.
    AddProfiles({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"});
    Enter();
    EXPECT_EQ(pEntry->pHelp->GetVoice(BUTTON_VOICE_ACTIVATE), Voice("S_SI_Intro_03"));
    ClickAt(400, 40);
    EXPECT_FALSE(EditMode());
    EXPECT_EQ(Text(), "p9");
    const int32 line = Voice("S_SI_Intro_03");
    // The line may still be waiting or may have started already, depending on the frames the click
    // took, so either counts.
    EXPECT_TRUE(GameInterface::GetQueuedVoice() == line || GameInterface::GetCurrentVoice() == line);
    // Zero stands for no voice, so a clip number of 0 would let the check above pass in silence.
    EXPECT_GT(Voice("S_SI_Intro_03"), 0);
    EXPECT_EQ(GameData::GetPlayerCount(), MAX_PLAYERS);
}

TEST_F(NameEntryTest, AClickedNameIsSelectedAndGlittersIntoTheBox)
{
    AddProfiles({"ann", "bea", "cid"});
    Enter();
    ASSERT_NE(pEntry->pList, nullptr);
    EXPECT_FALSE(pEntry->pScrollDown->IsDisabled());
    // The second segment of the window: the list's centre is at x 430, segments 48 pixels apart from y 165.
    WakeParticles();
    // 165 + 48 + 16 = 229, which is 16 pixels below the top of the second segment (213). The list
    // reads cid, bea, ann, so the click lands on index 1, bea.
    ClickAt(430, 165 + 48 + 16);
    EXPECT_EQ(pEntry->selected, 1);
    EXPECT_EQ(Text(), "bea");
    EXPECT_GT(pEntry->pEditBox->glitterTrail.emitter->nmbrOfParticles, 0);
    Leave();
    EXPECT_EQ(CurrentName(), "bea");
}

TEST_F(NameEntryTest, DeletingAProfileMakesItsNeighbourCurrent)
{
    // The new current profile is not always on the same side of the deleted one: taking index 1
    // from a, b, c gives c, while taking index 2 from a, b, c, d gives b.
    const struct
    {
        std::vector<const char*> profiles; // as made: the last is first in the list
        int32 deleted;                     // index in the list
        std::vector<std::string> after;
        const char* current; // "" none
    } cases[] = {
        {{"c", "b", "a"}, 1, {"a", "c"}, "c"},           // the middle of three: the last
        {{"d", "c", "b", "a"}, 2, {"a", "b", "d"}, "b"}, // the third of four: the second
        {{"c", "b", "a"}, 0, {"b", "c"}, "b"},
        {{"a"}, 0, {}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.deleted);
        FreshProfiles();
        AddProfiles(c.profiles);
        Enter();
        // The screen and its list each keep a selection of their own. Both are set, so that they
        // agree as after a click, without depending on which names are in view.
        pEntry->selected = c.deleted;
        pEntry->pList->Select(c.deleted);
        Answer(pEntry->pDelete, true);
        EXPECT_EQ(pEntry->confirmationKind, NAMEENTRY_CONFIRM_NONE);
        EXPECT_EQ(Profiles(), c.after);
        // Deleting changes the current profile at once, with the screen still open.
        EXPECT_EQ(CurrentName(), c.current);
        EXPECT_EQ(Text(), c.current);
        if (c.after.empty())
        {
            // Deleting the last profile brings back the state of a first visit: no list, nothing
            // selected, and the edit box open for a name.
            EXPECT_EQ(pEntry->pList, nullptr);
            EXPECT_EQ(pEntry->selected, -1);
            EXPECT_TRUE(EditMode());
        }
        else
        {
            EXPECT_EQ(pEntry->pList->desc.segmentCount, (int32)c.after.size());
            EXPECT_FALSE(EditMode());
        }
    }
}

TEST_F(NameEntryTest, TheQuestionHoldsTheScreenAndNoKeepsEverything)
{
    AddProfiles({"ann", "bea"});
    Enter();
    Answer(pEntry->pDelete, false);
    EXPECT_EQ(pEntry->confirmationKind, NAMEENTRY_CONFIRM_NONE);
    EXPECT_EQ(Profiles().size(), 2u);
    // Answering no must also release the buttons that the question had held.
    EXPECT_FALSE(pEntry->pDelete->inactive);
    // While the box is open the screen's buttons ignore the mouse and the box asks its question.
    Click(pEntry->pQuit);
    // An ASSERT, since the checks that follow mean nothing unless the question is open.
    ASSERT_EQ(pEntry->confirmationKind, NAMEENTRY_CONFIRM_QUIT);
    for (Button* pButton : {pEntry->pQuit, pEntry->pForward, pEntry->pHelp, pEntry->pDelete})
        EXPECT_TRUE(pButton->inactive);
    EndLine(); // the button's hover line
    // The question's own line is expected only once the hover line has ended and two frames have
    // passed.
    Frame();
    Frame();
    EXPECT_EQ(GameInterface::GetCurrentVoice(), Voice("S_EX_Back_00"));
    Click(pEntry->pForward);
    // The click on Forward had no effect: no next screen is set, and the question is still the one
    // about quitting.
    EXPECT_EQ(GameInterface::GetNextScreen(), nullptr);
    EXPECT_EQ(pEntry->confirmationKind, NAMEENTRY_CONFIRM_QUIT);
}

TEST_F(NameEntryTest, QuittingMakesTheSelectedProfileCurrentBeforeTheCredits)
{
    AddProfiles({"ann", "bea", "cid"});
    Enter();
    // Index 2 of cid, bea, ann is ann. Setting the field directly leaves cid the current profile,
    // so the final check shows that quitting carried the selection over.
    pEntry->selected = 2;
    Answer(pEntry->pQuit, true);
    EXPECT_STREQ(GameInterface::GetNextScreen(), "Credits");
    EXPECT_FALSE(GameInterface::IsCursorVisible());
    EXPECT_EQ(pEntry->confirmationKind, NAMEENTRY_CONFIRM_NONE);
    Leave();
    EXPECT_EQ(CurrentName(), "ann");
}

TEST_F(NameEntryTest, TheOpeningPromptFollowsTheNumberOfProfiles)
{
    const struct
    {
        int32 profiles;
        bool bLinePlaying; // a line of the screen before still plays when this one opens
        std::vector<const char*> heard;
    } cases[] = {
        {0, false, {"S_SI_Intro_00", "S_SI_Intro_01"}},
        {0, true, {"S_SI_Intro_00", "S_SI_Intro_01"}},
        {2, false, {"S_SI_Intro_02"}},
        {10, false, {"S_SI_Intro_03"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.profiles) + (c.bLinePlaying ? ", a line playing" : ""));
        FreshProfiles();
        for (int32 i = 0; i < c.profiles; i++)
            GameData::AddPlayer(("p" + std::to_string(i)).c_str());
        Enter();
        // Enter marks the opening prompt as already queued to keep other tests quiet; clearing the
        // mark lets the screen choose its prompt in the frames that follow.
        GameInterface::SetOpeningVoiceQueued(false);
        if (c.bLinePlaying)
        {
            // The line runs for five frames before it is ended, so the screen meets a busy voice
            // when it first wants to speak.
            StartLine();
            for (int32 n = 0; n < 5; n++)
                Frame();
            EndLine();
        }
        std::vector<int32> heard = HearPrompts();
        // The line started above can be the first one heard. It is not a prompt, so it is dropped
        // before comparing; the test for empty comes first because front() needs an element.
        if (c.bLinePlaying && !heard.empty() && heard.front() == clip)
            heard.erase(heard.begin());
        EXPECT_EQ(heard, Voices(c.heard));
    }
}

TEST_F(NameEntryTest, ThePromptsPointAtTheEditBoxTheListAndForward)
{
    // Each row gives the number of profiles, the clip, the second of the clip at which something
    // begins to flash, and the thing that flashes.
    const struct
    {
        int32 profiles;
        const char* clip;
        int32 second;
        const char* what;
    } cases[] = {
        {0, "S_SI_Intro_01", 2, "edit box"},        {0, "S_SI_Intro_01", 5, "forward picture"},
        {2, "S_SI_Intro_02", 2, "selection boxes"}, {2, "S_SI_Intro_02", 4, "forward"},
        {10, "S_SI_Intro_03", 8, "delete"},         {2, "S_SI_Idle_00", 2, "help"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.clip) + " " + c.what);
        FreshProfiles();
        for (int32 i = 0; i < c.profiles; i++)
            GameData::AddPlayer(("p" + std::to_string(i)).c_str());
        Enter();
        GameInterface::QueueVoice(Voice(c.clip));
        auto flashing = [&]()
        {
            // Made a string so that == compares the text; on two char pointers it would compare
            // addresses.
            const std::string what = c.what;
            if (what == "edit box")
                return pEntry->pEditBoxArt[0]->flashing && pEntry->pEditBoxArt[1]->flashing;
            // Without profiles Forward is disabled, so the flash is looked for on the picture of
            // its disabled state and not on the button.
            if (what == "forward picture")
                return pEntry->pForward->GetStateObject(BUTTON_STATE_DISABLED)->flashing != 0;
            // Here the mask has to be hidden as well as the box flashing.
            if (what == "selection boxes")
                return pEntry->pSelectionBoxes[3]->flashing && !pEntry->pMask->IsVisible();
            Button* pButton = what == "forward" ? pEntry->pForward : what == "delete" ? pEntry->pDelete : pEntry->pHelp;
            return pButton->flashing != 0;
        };
        // Stops just short of the moment: for second 2, frames run until the voice time reaches
        // 1.95.
        while (GameInterface::GetVoiceTime() < (float)c.second - 0.05f)
        {
            Frame();
            // If the clip ended early its time might never reach the target; failing here keeps
            // the loop from running on.
            ASSERT_TRUE(Sound_IsVoicePlaying(GameInterface::GetVoiceHandle()));
        }
        // Nothing may flash yet. Together with the check six frames later this pins the start of
        // the flash to the given second, so one that was on all along fails.
        EXPECT_FALSE(flashing());
        for (int32 n = 0; n < 6; n++)
            Frame();
        EXPECT_TRUE(flashing());
    }
}

namespace
{
using NameEntryPictureTest = FrontEndPictures<NameEntryTest>;

} // namespace

TEST_F(NameEntryPictureTest, TheSelectedNameShowsInTheListOverTheSelectionBoxes)
{
    AddProfiles({"ann", "bea"});
    Enter();
    pEntry->pMask->SetVisible(false); // as the prompt leaves it
    for (int32 n = 0; n < 10; n++)
        Frame();
    // Direct3D takes drawing calls only between BeginScene and EndScene, and the picture is saved
    // once the scene is complete.
    pd3dDevice->BeginScene();
    NameEntry::Draw();
    pd3dDevice->EndScene();
    RenderTest_SavePicture("nameentry_list");
    // The first segment holds the selected name in yellow; below the two names the list is empty.
    EXPECT_GT(FrontEnd_CountPixels(312, 165, 548, 197, 150, 210, 0), 20);
    // Segments start 48 pixels apart, so 165 + 2 x 48 = 261 is the top of the third one, which two
    // profiles leave unused.
    EXPECT_EQ(FrontEnd_CountPixels(312, 261, 548, 293, 150, 210, 0), 0);
}

TEST_F(NameEntryTest, TheScrollButtonsMoveTheListWindowWhileItCanMove)
{
    AddProfiles({"e", "d", "c", "b", "a"});
    Enter();
    Frame();
    EXPECT_TRUE(pEntry->pScrollUp->IsDisabled());
    EXPECT_FALSE(pEntry->pScrollDown->IsDisabled());
    for (int32 n = 0; n < 2; n++)
    {
        Click(pEntry->pScrollDown);
        // Gives the list time to finish moving by one name before the next click or check.
        for (int32 i = 0; i < 30; i++)
            Frame();
    }
    // Each click moved the window by one name. With five names the last index is 4, and from first
    // visible 2 it is already in view, so the window can go no further.
    EXPECT_EQ(pEntry->pList->GetFirstVisible(), 2);
    EXPECT_TRUE(pEntry->pScrollDown->IsDisabled()); // the last name is in the window
    EXPECT_FALSE(pEntry->pScrollUp->IsDisabled());
    Click(pEntry->pScrollUp);
    for (int32 i = 0; i < 30; i++)
        Frame();
    EXPECT_EQ(pEntry->pList->GetFirstVisible(), 1);
}

using NameEntryDeathTest = NameEntryTest;

// googletest runs suites whose names end in DeathTest before the others, which is why these checks
// use an alias of the fixture.
TEST_F(NameEntryDeathTest, AListWithoutProfilesAndAMissingPictureAreFatal)
{
    Enter();
    // EXPECT_EXIT runs the call in a child process, so the fatal exit ends only the child and the
    // test goes on. Entering without profiles sets up the zero count the message speaks of.
    EXPECT_EXIT(NameEntry::InitScroll(), ::testing::ExitedWithCode(1),
                "Failed Condition: \\(WARNING\\)\nCannot init scrolling when the player count is zero");
    // A picture the shell's files do not have: the manager names it.
    EXPECT_EXIT(GameInterface::AddPicture("nameentry_missing", 0, 0), ::testing::ExitedWithCode(1),
                "Object type 'nameentry_missing' does not exist");
}

TEST_F(NameEntryTest, AfterTheIdleTimeOneOfTheTwoIdleLinesIsDrawnFromTheGeneralSeed)
{
    AddProfiles({"ann"});
    Enter();
    GameInterface::SetMouseTrail(false); // its snowflakes draw from the same seed
    std::vector<int32> heard;
    // The seeds are fixed, so the lines drawn are the same on every run and the counts at the end
    // do not depend on luck.
    for (uint32 seed : {12345u, 777u, 31337u, 0xDEADBEEFu, 4000000000u, 0x1234567u})
    {
        gGeneralSeed = seed;
        // The same draw is made on a copy of the seed, which gives both the line to expect and the
        // seed the screen must leave behind.
        uint32 expected = seed;
        const int32 line = Random(&expected, 0, 2);
        // Leaves one frame's time on the idle timer, so the next Frame uses it up.
        GameInterface::SetIdleTimer(SHELLTEST_DT);
        Frame();
        EXPECT_EQ(GameInterface::GetQueuedVoice(), Voice(line == 0 ? "S_SI_Idle_00" : "S_SI_Idle_01")) << seed;
        // Equal seeds mean that the screen advanced the generator just as the single draw above
        // did; a further draw in that frame would show here.
        EXPECT_EQ(gGeneralSeed, expected);
        heard.push_back(line);
        // Empties the queue, so the next seed's check cannot pass on this seed's line.
        GameInterface::QueueVoice(0);
    }
    // Both lines come up.
    EXPECT_NE(std::count(heard.begin(), heard.end(), 0), 0);
    EXPECT_NE(std::count(heard.begin(), heard.end(), 1), 0);
}
