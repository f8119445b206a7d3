/*
 * Drives a ButtonManager through simulated mouse input and checks focus, clicks, selection,
 * voices, the scale effect and flashing. The fixture writes button and object definitions to
 * scratch files, loads them, and then moves time forward one Step at a time: cursor and mouse
 * button first, then the input update, then the manager. Events are read from the manager's
 * getters and last for one update, so the number and order of steps matter in each test. Voice
 * requests go through GameInterface, where the tests read what was queued or cut. Misuse and
 * faulty definition files are checked as fatal exits in child processes.
 */
#include "Button.h"
#include "ButtonManager.h"
#include "Material.h"
#include "ObjectManager.h"
#include "ObjectTestScratch.h"
#include "StandIns.h"
#include "VNSound_FMod.h"

#include <D3D8Test.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const float DT = 1.0f / 60.0f;

// Gives each state its own picture, face_0 for state 0 and so on, so that the name of the material
// in use tells which state was drawn.
std::string StateObjectTypes()
{
    std::string text;
    for (int32 i = 0; i < BUTTON_NMBR_OF_STATES; i++)
        text += "[state_" + std::to_string(i) + "]\ndataType material\nfilename face_" + std::to_string(i) +
                "\nsettings screenspace collidable\n";
    return text;
}

// The types also exercise the parser: state names may be separated by spaces or by commas, "null"
// in either case leaves a state without an object, and "no" reads as false for selectable. The
// type "still" has the scale effect enabled with a time of 0.
const char* const BUTTON_TYPES = "[plain]\n"
                                 "stateObjectTypes state_0 state_1 state_2 state_3 state_4 state_5\n"
                                 "[radio]\n"
                                 "stateObjectTypes state_0, state_1, state_2, state_3, state_4, state_5\n"
                                 "selectable true\n"
                                 "group 3\n"
                                 "[pulse]\n"
                                 "stateObjectTypes state_0 state_1 state_2 state_3 state_4 state_5\n"
                                 "effectScaleEnabled true\n"
                                 "effectScaleSize 1.2\n"
                                 "effectScaleTime 0.5\n"
                                 "[still]\n"
                                 "stateObjectTypes state_0 state_1 state_2 state_3 state_4 state_5\n"
                                 "effectScaleEnabled true\n"
                                 "effectScaleSize 1.2\n"
                                 "effectScaleTime 0\n"
                                 "[bare]\n"
                                 "stateObjectTypes state_0 null state_2 NULL state_4 NULL\n"
                                 "selectable no\n";

// Buttons are 32 x 16 pictures; the test places them at (100 * n, 100).
class ButtonTest : public ::testing::Test
{
  protected:
    // Declared before the manager and so destroyed after it; TearDown shuts the manager down while
    // both still exist.
    ObjectTestScratch scratch;
    ButtonManager manager;
    // The mouse button state last sent, so that Step passes on changes only and not a repeated
    // press.
    bool bHeld = false;

    void SetUp() override
    {
        // The pictures, definitions and sounds must all be on disk before the bank is loaded and
        // the manager reads its files below.
        for (int32 i = 0; i < BUTTON_NMBR_OF_STATES; i++)
            scratch.WritePicture("face_" + std::to_string(i), 32, 16);
        scratch.Write("buttons.ini", BUTTON_TYPES);
        scratch.Write("objects.ini", StateObjectTypes());
        scratch.WriteBank("sounds", {BUTTON_PRESS_SOUND, "line"});
        ASSERT_TRUE(scratch.Start());
        ASSERT_EQ(1, Sound_LoadBank("sounds"));
        // The 8 is the most buttons the manager will hold; the misuse test fills it to reach the
        // limit.
        manager.Init("buttons.ini", "objects.ini", 8);
        StandIn_SetCursorPosition(0, 0);
        StandIn_SetCursorPosition(0, 0);
    }
    void TearDown() override { manager.Deinit(); }

    // With n = 1 the button covers x 100 to 132 and y 100 to 116, so (110, 105) lies on it, (210,
    // 105) lies on the button with n = 2, and (50, 50) lies on neither. The manager owns the
    // button, and the pointer must not be used after RemoveButton.
    Button* Add(const char* type, const char* name, int32 n)
    {
        Button* pButton = manager.AddButton(type, name);
        const Vector position = {100.0f * n, 100, 0, 0};
        pButton->SetPosition(&position);
        return pButton;
    }
    // One update with the cursor at (x, y) and the left button held or not (a release is read in the update in
    // which the button comes up).
    void Step(float x, float y, bool bHeldNow = false)
    {
        // The new input has to be in place before UpdateInput samples it, and the manager comes
        // last so that it acts on this step's input and not on the previous one's.
        StandIn_SetCursorPosition(x, y);
        if (bHeldNow != bHeld)
            scratch.SetLeftButton(bHeldNow);
        bHeld = bHeldNow;
        scratch.UpdateInput();
        manager.Update(DT);
    }
    // A line plays: the shell started the sound "line" as the line of the given sound id.
    int32 PlayLine(int32 soundId)
    {
        // Starts a real voice and then reports it as the line with the given id. The voice handle
        // and the sound id are different things: a cut is reported by handle, which is why the
        // handle is returned.
        const int32 voice = Sound_PlayV(Sound_FindSound("line"), 255, 255);
        StandIn_SetPlayingVoice(voice, soundId);
        return voice;
    }
    // A click at (x, y): press, then release, at a still cursor.
    void Click(float x, float y)
    {
        // Takes two updates. A plain button's release is not yet visible through GetReleasedButton
        // afterwards and needs one more Step, while a radio button's selection can be read at
        // once.
        Step(x, y, true);
        Step(x, y, false);
    }
};
} // namespace

TEST_F(ButtonTest, HoverPressAndReleaseAreReportedOneUpdateLater)
{
    Button* pButton = Add("plain", "ok", 1);
    Step(50, 50);
    EXPECT_EQ(BUTTON_STATE_NORMAL, pButton->GetState());
    Step(110, 105);
    EXPECT_EQ(pButton, manager.GetFocusedButton());
    EXPECT_EQ(BUTTON_STATE_FOCUSED, pButton->GetState());
    // The object of the current state is shown and that of the state just left is hidden.
    EXPECT_TRUE(pButton->GetStateObject(BUTTON_STATE_FOCUSED)->IsVisible());
    EXPECT_FALSE(pButton->GetStateObject(BUTTON_STATE_NORMAL)->IsVisible());
    Step(110, 105, true);
    EXPECT_EQ(BUTTON_STATE_PRESSED, pButton->GetState());
    Step(110, 105, true);
    EXPECT_EQ(BUTTON_STATE_PRESSED, pButton->GetState());
    Step(110, 105, false);
    EXPECT_EQ(BUTTON_STATE_FOCUSED, pButton->GetState());
    // The state has changed already, but the getter reports the release only after the next
    // update, and then for that one update.
    EXPECT_EQ(nullptr, manager.GetReleasedButton());
    Step(110, 105);
    EXPECT_EQ(pButton, manager.GetReleasedButton());
    Step(110, 105);
    EXPECT_EQ(nullptr, manager.GetReleasedButton());
    Step(50, 50);
    EXPECT_EQ(nullptr, manager.GetFocusedButton());
    EXPECT_EQ(BUTTON_STATE_NORMAL, pButton->GetState());
}

// A click counts only if the press begins on a button that already has the focus and the release
// happens there too. The rows break this in turn: a press on empty ground, a press carried onto
// the button, and a press dragged off it.
TEST_F(ButtonTest, PressesThatDoNotBothStartAndEndOnAFocusedButtonDoNothing)
{
    const struct
    {
        const char* what;
        std::vector<std::vector<float>> steps; // x, y, held
    } cases[] = {
        {"press away, release on the button", {{50, 50, 0}, {50, 50, 1}, {110, 105, 1}, {110, 105, 0}}},
        {"move on with the button held", {{50, 50, 1}, {110, 105, 1}, {112, 106, 1}, {112, 106, 0}}},
        {"press on, drag away, release away", {{110, 105, 0}, {110, 105, 1}, {50, 50, 1}, {50, 50, 0}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Button* pButton = Add("plain", "target", 1);
        StandIn_SetCursorPosition(0, 0);
        for (const auto& step : c.steps)
            Step(step[0], step[1], step[2] != 0);
        // One more update at the same place, because a release would only be reported now.
        Step(c.steps.back()[0], c.steps.back()[1]);
        EXPECT_EQ(nullptr, manager.GetReleasedButton());
        EXPECT_NE(BUTTON_STATE_PRESSED, pButton->GetState());
        EXPECT_EQ(0, ObjectTestScratch::PlayedSounds());
        // The next case adds the same name again, and two buttons with one name are fatal.
        manager.RemoveButton(pButton);
    }
}

// Focus follows mouse movement and not just position. A button that appears under a resting cursor
// takes no focus, no click and no hover line, so a menu opened by a click is not triggered by the
// next one. Moving a single pixel, from 110 to 111, is enough to focus it and queue its hover
// line.
TEST_F(ButtonTest, ButtonCreatedUnderAStillCursorWaitsForTheMouseToMove)
{
    Step(110, 105);
    Button* pButton = Add("plain", "late", 1);
    pButton->SetVoice(BUTTON_VOICE_HOVER, 7);
    Click(110, 105);
    Step(110, 105);
    EXPECT_EQ(nullptr, manager.GetFocusedButton());
    EXPECT_EQ(nullptr, manager.GetReleasedButton());
    EXPECT_EQ(0, GameInterface::GetQueuedVoice());
    Step(111, 105);
    EXPECT_EQ(pButton, manager.GetFocusedButton());
    EXPECT_EQ(7, GameInterface::GetQueuedVoice());
}

TEST_F(ButtonTest, RadioButtonsSelectDeselectAndClearTheirGroup)
{
    Button* pFirst = Add("radio", "first", 1);
    Button* pSecond = Add("radio", "second", 2);
    Step(110, 105);
    Click(110, 105);
    EXPECT_EQ(pFirst, manager.GetSelectedButton());
    EXPECT_TRUE(pFirst->IsSelected());
    EXPECT_EQ(BUTTON_STATE_FOCUSED_SELECTED, pFirst->GetState());
    EXPECT_TRUE(GameInterface::IsButtonPressed());
    Step(110, 105);
    // The selection event is gone after one update, although the button itself stays selected. A
    // radio button reports a selection here and no release.
    EXPECT_EQ(nullptr, manager.GetSelectedButton());
    EXPECT_EQ(nullptr, manager.GetReleasedButton());

    Step(210, 105);
    EXPECT_EQ(BUTTON_STATE_SELECTED, pFirst->GetState());
    Click(210, 105);
    EXPECT_EQ(pSecond, manager.GetSelectedButton());
    // Clears the selection in the group except for the button passed in, which is how the newly
    // chosen button survives.
    manager.DeselectGroup(pSecond->GetGroup(), pSecond);
    EXPECT_FALSE(pFirst->IsSelected());
    EXPECT_EQ(BUTTON_STATE_NORMAL, pFirst->GetState());
    EXPECT_TRUE(pSecond->IsSelected());

    const int32 sounds = ObjectTestScratch::PlayedSounds();
    pSecond->SetVoice(BUTTON_VOICE_ACTIVATE, 9);
    // Empties the queue, so the check for 0 below proves that deselecting queues nothing even
    // though an activation line is set. It plays no press sound either.
    GameInterface::QueueVoice(0);
    Click(210, 105);
    EXPECT_EQ(pSecond, manager.GetDeselectedButton());
    EXPECT_FALSE(pSecond->IsSelected());
    EXPECT_EQ(BUTTON_STATE_FOCUSED, pSecond->GetState());
    EXPECT_EQ(sounds, ObjectTestScratch::PlayedSounds());
    EXPECT_EQ(0, GameInterface::GetQueuedVoice());

    // While the group is inactive the focus stays as it was: the cursor moves onto the first
    // button, yet the second keeps the focus.
    manager.SetGroupInactive(3, true);
    Step(110, 105);
    EXPECT_EQ(pSecond, manager.GetFocusedButton());
}

TEST_F(ButtonTest, DisabledButtonTakesNoFocusAndNoClick)
{
    Button* pButton = Add("plain", "off", 1);
    pButton->SetDisabled(true);
    EXPECT_EQ(BUTTON_STATE_DISABLED, pButton->GetState());
    Step(110, 105);
    EXPECT_EQ(nullptr, manager.GetFocusedButton());
    Click(110, 105);
    Step(110, 105);
    EXPECT_EQ(nullptr, manager.GetReleasedButton());
    EXPECT_EQ(BUTTON_STATE_DISABLED, pButton->GetState());
    pButton->SetDisabled(false);
    // Enabling returns the button to the normal state at once, even with the cursor resting on it.
    EXPECT_EQ(BUTTON_STATE_NORMAL, pButton->GetState());
    pButton->SetVisible(false);
    // The cursor moves by two pixels, so the missing focus is due to the button being hidden and
    // not to a cursor at rest.
    Step(112, 105);
    EXPECT_EQ(nullptr, manager.GetFocusedButton());
    EXPECT_FALSE(pButton->GetStateObject(BUTTON_STATE_NORMAL)->IsVisible());
}

TEST_F(ButtonTest, ActivationVoicesQueueFirstThenLaterLinesAndCutOthers)
{
    // Each case: a line playing (its sound id, 0 none) at an activation, whether it is cut, and what is queued.
    const struct
    {
        const char* what;
        int32 firstVoice;
        bool bFirstPlayed;
        int32 playing;
        bool bCut;
        int32 queued;
    } cases[] = {
        {"first activation queues slot 0", 11, false, 0, false, 11},
        {"later activation queues slot 1", 11, true, 0, false, 12},
        {"no slot 0: slot 1 from the start", 0, false, 0, false, 12},
        {"first cuts another line", 11, false, 40, true, 11},
        {"first keeps its own first line", 11, false, 11, false, 11},
        {"first keeps its hover line", 11, false, 13, false, 11},
        {"later cuts its own first line", 11, true, 11, true, 12},
        {"later keeps its hover line", 11, true, 13, false, 12},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Button* pButton = Add("plain", "talk", 1);
        pButton->SetVoice(BUTTON_VOICE_FIRST, c.firstVoice);
        pButton->SetVoice(BUTTON_VOICE_ACTIVATE, 12);
        pButton->SetVoice(BUTTON_VOICE_HOVER, 13);
        pButton->SetFirstVoicePlayed(c.bFirstPlayed);
        StandIn_SetCursorPosition(0, 0);
        Step(110, 105);
        // Must follow the step onto the button, because gaining focus may queue the hover line.
        // The 99 is a marker that the click has to overwrite, and stopping all sounds gives the
        // voice count a known start.
        GameInterface::SetVoiceCut(0);
        GameInterface::QueueVoice(99);
        Sound_StopAll();
        const int32 voice = c.playing ? PlayLine(c.playing) : 0;
        if (!c.playing)
            StandIn_SetPlayingVoice(0, 0);
        const int32 sounds = ObjectTestScratch::PlayedSounds();
        const int32 voices = Sound_GetVoicesInUse();
        Click(110, 105);
        EXPECT_EQ(c.bCut ? voice : 0, GameInterface::GetVoiceCut());
        EXPECT_EQ(c.queued, GameInterface::GetQueuedVoice());
        // "buttonpress" plays.
        EXPECT_EQ(sounds + 1, ObjectTestScratch::PlayedSounds());
        // One more voice is in use even in the cases with a cut, so the click only asks for the
        // cut through GameInterface and does not stop the line itself.
        EXPECT_EQ(voices + 1, Sound_GetVoicesInUse());
        // An activation that queued the first line must mark it as played; the case without a
        // first line is let through.
        EXPECT_EQ(1, pButton->firstVoicePlayed || c.firstVoice == 0);
        manager.RemoveButton(pButton);
    }
}

TEST_F(ButtonTest, ActivationWithoutAPressSoundStillQueuesItsLine)
{
    // Bank 1 is the one loaded in SetUp, and it holds the press sound. Without it the click is
    // silent, but the line must still be queued.
    Sound_UnloadBank(1);
    Button* pButton = Add("plain", "talk", 1);
    pButton->SetVoice(BUTTON_VOICE_ACTIVATE, 12);
    Step(110, 105);
    Click(110, 105);
    EXPECT_EQ(0, ObjectTestScratch::PlayedSounds());
    EXPECT_EQ(12, GameInterface::GetQueuedVoice());
}

// A line already playing suppresses the hover line but not the focus. Once the line is stopped,
// the cursor has to leave and return so that the button gains focus again and the hover line is
// queued.
TEST_F(ButtonTest, HoverLineIsQueuedOnlyWhenNoLinePlays)
{
    Button* pButton = Add("plain", "hover", 1);
    pButton->SetVoice(BUTTON_VOICE_HOVER, 13);
    Step(50, 50);
    const int32 voice = PlayLine(40);
    Step(110, 105);
    EXPECT_EQ(0, GameInterface::GetQueuedVoice());
    EXPECT_EQ(pButton, manager.GetFocusedButton());
    Step(50, 50);
    Sound_Stop(voice);
    Step(110, 105);
    EXPECT_EQ(13, GameInterface::GetQueuedVoice());
}

TEST_F(ButtonTest, ReleasedButtonRemovedInTheSameUpdateLeavesNoEvent)
{
    Button* pButton = Add("plain", "gone", 1);
    Step(110, 105);
    Click(110, 105);
    // Reads the field directly: the release is recorded now but not yet handed out by the getter.
    // Removing the button at this point must clear it, or the next update would hand out a pointer
    // to a removed button.
    EXPECT_EQ(pButton, manager.released);
    manager.RemoveButton(pButton);
    Step(110, 105);
    EXPECT_EQ(nullptr, manager.GetReleasedButton());
    EXPECT_EQ(nullptr, manager.GetFocusedButton());
    Button* pNext = Add("plain", "next", 2);
    // The removed button's slot is free again, and the next button takes it.
    EXPECT_EQ(pNext, manager.buttons[0]);

    Button* pRadio = Add("radio", "radio", 1);
    // The new button was created under the resting cursor, so the mouse has to move before it can
    // take the focus.
    Step(111, 105);
    Click(110, 105);
    EXPECT_EQ(pRadio, manager.GetSelectedButton());
    manager.RemoveButton(pRadio);
    EXPECT_EQ(nullptr, manager.GetSelectedButton());
}

TEST_F(ButtonTest, FocusedButtonPulsesBetweenOneAndItsSize)
{
    Button* pButton = Add("pulse", "pulse", 1);
    // Sets the focus by hand, and with the cursor still the updates do not take it away.
    manager.SetFocus(pButton);
    // 0.5 s up to 1.2, 0.5 s back down, in steps of 1/8 s, the cursor still.
    std::vector<float> scales;
    // The scale moves 0.2 in 0.5 s, so each update of 0.125 s changes it by 0.05: four updates
    // reach 1.2 and four more return to 1.0.
    for (int32 i = 0; i < 8; i++)
    {
        manager.Update(0.125f);
        scales.push_back(pButton->scale);
    }
    const std::vector<float> expected = {1.05f, 1.1f, 1.15f, 1.2f, 1.15f, 1.1f, 1.05f, 1.0f};
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_NEAR(expected[i], scales[i], 1e-5f) << i;
    // The scale is applied to the objects of states that are not shown too, so a change of state
    // does not make the button jump in size.
    EXPECT_EQ(scales.back(), pButton->GetStateObject(BUTTON_STATE_DISABLED)->scales[0].y);
    // Unfocused, it shrinks back from where it was.
    manager.Update(0.125f);
    manager.Update(0.125f);
    manager.SetFocus(NULL);
    manager.Update(0.125f);
    // Two updates raised the scale to 1.1 and one without focus lowers it to 1.05. The formula
    // gives the same: 1.2 - 0.75 x 0.2 = 1.05.
    EXPECT_NEAR(1.2f - 0.375f / 0.5f * 0.2f, pButton->scale, 1e-5f);
    for (int32 i = 0; i < 4; i++)
        manager.Update(0.125f);
    // One more update reaches 1.0 and the remaining ones must not go below it, so the comparison
    // is exact.
    EXPECT_EQ(1.0f, pButton->scale);
    EXPECT_EQ(1.0f, pButton->GetStateObject(BUTTON_STATE_NORMAL)->scales[0].x);

    Button* pStill = Add("still", "still", 2);
    Step(210, 105);
    Step(211, 105);
    // With a scale time of 0 the button keeps its size even though the effect is enabled and it
    // has the focus.
    EXPECT_EQ(1.0f, pStill->scale);
    EXPECT_EQ(1.0f, pStill->GetStateObject(BUTTON_STATE_FOCUSED)->scales[0].x);
}

// A flashing button draws the object of its flash state in place of its own. The type "bare" has
// no object for that state, so it falls back to the picture of its normal state.
TEST_F(ButtonTest, FlashingDrawsItsFlashStateOrItsOwnWhereThatHasNoObject)
{
    Button* pPlain = Add("plain", "plain", 1);
    Button* pBare = Add("bare", "bare", 2);
    PlayLine(40);
    pPlain->SetFlashing(true);
    pBare->SetFlashing(true);
    Step(50, 50);
    EXPECT_EQ(BUTTON_STATE_FOCUSED, pPlain->flashState);
    D3D8Test_ClearLogs();
    pPlain->Draw();
    EXPECT_STREQ("face_1", Material_GetCurrent(0)->name);
    // The flashed picture is shown only for its draw.
    EXPECT_FALSE(pPlain->GetStateObject(BUTTON_STATE_FOCUSED)->IsVisible());
    pBare->Draw();
    EXPECT_STREQ("face_0", Material_GetCurrent(0)->name);
    // The x of the last draw is 200, which shows that it came from the second button.
    EXPECT_EQ(200.0f, ObjectTestScratch::LastDrawVertices()[0].x);
    EXPECT_EQ(2u, ObjectTestScratch::Draws());
    // These 80 updates cover 80 / 60 = 1.33 s, after which the flashing has ended without a call
    // to SetFlashing(false).
    for (int32 i = 0; i < 80; i++)
        Step(50, 50);
    EXPECT_EQ(0, pPlain->flashing);
}

// The name has 32 characters and the suffix "_State_4" adds 8, so the state objects need room for
// names of 40 characters. Nothing may be cut off, or the objects of different states would share a
// name.
TEST_F(ButtonTest, FullLengthButtonNamesKeepTheirStateSuffix)
{
    const std::string name(32, 'b');
    Button* pButton = manager.AddButton("bare", name.c_str());
    EXPECT_EQ(name, pButton->name);
    EXPECT_EQ(name + "_State_4", pButton->GetStateObject(4)->GetName());
    EXPECT_EQ(nullptr, pButton->GetStateObject(1));
    EXPECT_EQ(pButton, manager.FindButton(name.c_str()));
    EXPECT_FALSE(manager.GetButtonType("bare")->selectable);
}

// EXPECT_EXIT runs each call in a child process, so a case that disables or hides "one" does not
// affect the cases after it. The lambdas capture nothing and convert to plain function pointers,
// which is why the manager and the unowned button are passed in. The "ONE" case shows that names
// are compared without regard to case.
TEST_F(ButtonTest, MisuseOfButtonsAndTheManagerIsFatal)
{
    Button* pButton = Add("plain", "one", 1);
    Add("bare", "bare", 2);
    Button stranger;
    const struct
    {
        const char* what;
        void (*call)(ButtonManager* pManager, Button* pStranger);
        const char* message;
    } cases[] = {
        {"missing type", [](ButtonManager* p, Button*) { p->AddButton("ghost", "x"); }, "Button type does not exist"},
        {"same name", [](ButtonManager* p, Button*) { p->AddButton("plain", "ONE"); },
         "Cannot add two buttons with the same name"},
        {"remove NULL", [](ButtonManager* p, Button*) { p->RemoveButton(NULL); }, "Can not remove a NULL pointer"},
        {"remove stranger", [](ButtonManager* p, Button* s) { p->RemoveButton(s); },
         "Button pointer is not owned by this button manager"},
        {"focus stranger", [](ButtonManager* p, Button* s) { p->SetFocus(s); },
         "Button passed does not belong to the button manager"},
        {"NULL event", [](ButtonManager* p, Button*) { p->SetReleasedEvent(NULL); }, "Button is NULL"},
        {"focus disabled",
         [](ButtonManager* p, Button*)
         {
             p->FindButton("one")->SetDisabled(true);
             p->SetFocus(p->FindButton("one"));
         },
         "Cannot focus a disabled/hidden button"},
        {"disable hidden",
         [](ButtonManager* p, Button*)
         {
             p->FindButton("one")->SetVisible(false);
             p->FindButton("one")->SetDisabled(true);
         },
         "Cannot disable a hidden button"},
        {"select plain", [](ButtonManager* p, Button*) { p->FindButton("one")->SetSelected(true); },
         "Button is not a selectable type"},
        {"state without object", [](ButtonManager* p, Button*) { p->FindButton("bare")->SetState(1); },
         "Cannot change to requested button state as the object does not exist"},
        {"state out of range", [](ButtonManager* p, Button*) { p->FindButton("bare")->SetState(6); },
         "Cannot change to requested button state as the object does not exist"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(c.call(&manager, &stranger), ::testing::ExitedWithCode(1),
                    std::string("Failed Condition: \\(WARNING\\)\n") + c.message)
            << c.what;
    // Two buttons exist already and the names 2 to 7 add six, which fills the limit of 8, so the
    // next one must be refused.
    for (int32 i = 2; i < 8; i++)
        manager.AddButton("plain", std::to_string(i).c_str());
    EXPECT_EXIT(manager.AddButton("plain", "ninth"), ::testing::ExitedWithCode(1),
                "Maximum button count reached. Could not add button");
    (void)pButton;
}

TEST(ButtonDeathTest, ButtonPropertyFaultsNameTheirLine)
{
    // A valid first property, used where the fault under test is on the line after it.
    const std::string six = "stateObjectTypes state_0 state_1 state_2 state_3 state_4 state_5\n";
    const struct
    {
        const char* what;
        std::string text;
        const char* message;
    } cases[] = {
        {"five state types", "[a]\nstateObjectTypes a b c d e\n",
         "Field contains missing data. Must contain 6 variables. Line: 1"},
        {"scale word", "[a]\n" + six + "effectScaleEnabled yes\n",
         "Field contains incorrect or missing field data. Line: 2"},
        {"scale size", "[a]\neffectScaleSize big\n", "Field contains incorrect or missing field data. Line: 1"},
        {"group", "[a]\ngroup first\n", "Field contains incorrect or missing field data. Line: 1"},
        {"unknown key", "[a]\n\ncolour 3\n", "Invalid field. Line: 2"},
        {"repeated type", "[a]\n[B]\n[b]\n", "Button 'b' is already an button type"},
        {"long type", "[" + std::string(33, 't') + "]\n",
         "Section name is too long. Maximum of 32 characters. Line: 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                ObjectTestScratch scratch;
                scratch.Write("buttons.ini", c.text);
                scratch.Write("objects.ini", StateObjectTypes());
                scratch.Start();
                ButtonManager manager;
                manager.Init("buttons.ini", "objects.ini", 4);
            },
            ::testing::ExitedWithCode(1), std::string("Failed Condition: \\(WARNING\\)\n") + c.message);
    }
    // Leaving out the object definitions is fatal in itself, so no files need to be written for
    // this case.
    EXPECT_EXIT(
        {
            ButtonManager manager;
            manager.Init("buttons.ini", NULL, 4);
        },
        ::testing::ExitedWithCode(1), "Button and/or Object Properties equals NULL");
}
