/*
 * Drives a modal question box through its whole life inside the shell: a descriptor is filled,
 * Init opens the box, each frame steps the mouse, the shell and then the box, and Deinit closes
 * it. The tests read the result of each frame to pin down when a click is reported, and look into
 * the shell's button and object managers to see what the box adds and takes away. They also follow
 * the question voice as it waits for silence. The death tests cover calls in the wrong state and
 * an unknown button name.
 */
#include "Confirmation.h"

#include "Button.h"
#include "ButtonManager.h"
#include "Object.h"
#include "ObjectManager.h"
#include "ShellTestEnv.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
class ConfirmationTest : public ShellTest
{
  protected:
    Confirmation box;
    // The button state last posted. Frame sends a message only when the wanted state differs, so a
    // run of frames should end with the button up, or the next press posts nothing.
    bool bHeld = false;

    // The in-game screen's try-again box: "No" at (250, 200), "Yes" at (340, 200), 64 x 32 each.
    ConfirmationDesc NoYes(int32 question, int32 yesVoice)
    {
        ConfirmationDesc desc;
        // Alloc comes before the strcpy calls and the indexed writes, which go through the
        // descriptor's pointers.
        desc.Alloc(2);
        desc.boxPosition = {200, 175, 0, 0};
        std::strcpy(desc.buttonNames[0], "No");
        std::strcpy(desc.buttonNames[1], "Yes");
        desc.buttonPositions[0] = {250, 200, 0, 0};
        desc.buttonPositions[1] = {340, 200, 0, 0};
        desc.hoverVoices[1] = clip;
        desc.selectVoices[1] = yesVoice;
        desc.boxVoice = question;
        return desc;
    }
    // One update of the owner: the mouse, the shell, then the box; the box's result.
    int32 Frame(int x, int y, bool bDown)
    {
        MoveMouse(x, y);
        if (bDown != bHeld)
            LeftButton(bDown, x, y);
        bHeld = bDown;
        // The shell is stepped before the box, so a voice the box queues in one frame is not
        // picked up by the shell until the next.
        GameInterface::Update(SHELLTEST_DT);
        box.Update(SHELLTEST_DT);
        return box.GetResult();
    }
};
} // namespace

TEST_F(ConfirmationTest, TheResultIsTheButtonReleasedOneUpdateAfterTheClick)
{
    const struct
    {
        // Both points lie inside their buttons: Yes spans x 340 to 404 and y 200 to 232, No spans
        // x 250 to 314 over the same rows.
        int x, y;
        int32 result;
    } clicks[] = {{360, 210, 1}, {260, 215, 0}};
    for (const auto& click : clicks)
    {
        int32 yes = Sound_LoadBank(SHELLTEST_BANK);
        ConfirmationDesc desc = NoYes(0, yes);
        box.Init(&desc);
        EXPECT_EQ(Frame(10, 10, false), -1);
        std::vector<int32> results;
        // The five frames are hover, press, release and two idle ones. The result comes in the
        // fourth, one update after the release, and the fifth is -1 again, so an owner must read
        // it in that very update.
        for (bool bDown : {false, true, false, false, false})
            results.push_back(Frame(click.x, click.y, bDown));
        EXPECT_EQ(results, (std::vector<int32>{-1, -1, -1, click.result, -1})) << click.result;
        if (click.result == 1)
        {
            EXPECT_EQ(GameInterface::GetQueuedVoice(), yes); // the activation line came with the result
        }
        box.Deinit();
        Sound_StopAll();
        GameInterface::Update(SHELLTEST_DT);
    }
}

TEST_F(ConfirmationTest, TheBoxAndItsButtonsStandInTheShellsManagersWhileOpen)
{
    ButtonManager* pButtons = GameInterface::GetButtonManager();
    // The shell may hold buttons of its own, so the test compares against this count rather than
    // with a fixed number.
    int32 buttonsBefore = pButtons->buttonCount;
    ConfirmationDesc desc = NoYes(0, 0);
    box.Init(&desc);
    EXPECT_TRUE(box.initialised);
    EXPECT_EQ(pButtons->buttonCount, buttonsBefore + 2);
    Button* pYes = pButtons->FindButton("Yes");
    ASSERT_NE(pYes, nullptr);
    EXPECT_EQ(box.buttons[1], pYes);
    EXPECT_EQ(pYes->GetPosition()->x, 340.0f);
    EXPECT_EQ(pYes->GetVoice(BUTTON_VOICE_HOVER), clip);
    EXPECT_EQ(pButtons->FindButton("No")->GetVoice(BUTTON_VOICE_HOVER), 0);
    Object* pBox = GameInterface::GetObjectManager()->FindObject("confirmationbox");
    ASSERT_NE(pBox, nullptr);
    EXPECT_EQ(pBox->GetSubObjectPosition(0)->x, 200.0f);
    EXPECT_EQ(pBox->GetSubObjectPosition(0)->y, 175.0f);

    // Drawn over the darkened screen: the checker's tiles, the box and the two buttons.
    D3D8Test_ClearLogs();
    pd3dDevice->BeginScene();
    box.Draw();
    pd3dDevice->EndScene();
    EXPECT_EQ(D3D8Test_GetDraws().size(), (size_t)(300 + 1 + 2));

    box.Deinit();
    EXPECT_FALSE(box.initialised);
    EXPECT_EQ(pButtons->buttonCount, buttonsBefore);
    EXPECT_EQ(pButtons->FindButton("Yes"), nullptr);
    EXPECT_EQ(GameInterface::GetObjectManager()->FindObject("confirmationbox"), nullptr);
    // Closing also empties the box's own descriptor, not just the managers.
    EXPECT_EQ(box.desc.buttonNames, nullptr);
    // It opens again.
    desc = NoYes(0, 0);
    box.Init(&desc);
    box.Deinit();
}

TEST_F(ConfirmationTest, TheQuestionWaitsForThePlayingLineAndIsQueuedOnce)
{
    int32 question = Sound_LoadBank(SHELLTEST_BANK);
    voiceCode line = StartLine();
    // A cut that is not zero shows whether Init touches it: here it must survive, while in the
    // silent opening at the end it must become 0.
    GameInterface::SetVoiceCut(line);
    ConfirmationDesc desc = NoYes(question, 0);
    box.Init(&desc);
    EXPECT_EQ(GameInterface::GetVoiceCut(), line); // a line plays: its cut is kept
    GameInterface::SetVoiceCut(0);
    for (int32 n = 0; n < 10; n++)
        Frame(10, 10, false);
    EXPECT_FALSE(box.IsVoicePlayed());
    EXPECT_EQ(GameInterface::GetQueuedVoice(), 0);
    Sound_Stop(line);
    // The first frame after the silence queues the question; the frame after that makes it the
    // current voice, as the shell runs ahead of the box.
    Frame(10, 10, false);
    EXPECT_TRUE(box.IsVoicePlayed());
    EXPECT_EQ(GameInterface::GetQueuedVoice(), question);
    Frame(10, 10, false);
    EXPECT_EQ(GameInterface::GetCurrentVoice(), question);
    // Once it has played, it is not asked again.
    Sound_StopAll();
    for (int32 n = 0; n < 10; n++)
        Frame(10, 10, false);
    EXPECT_EQ(GameInterface::GetQueuedVoice(), 0);
    EXPECT_EQ(GameInterface::GetCurrentVoice(), 0);
    box.Deinit();

    // Opened in silence with applause playing: the cut is cleared and the applause fades out.
    GameInterface::SetVoiceCut(12345);
    GameInterface::SetApplauseHandle(Sound_Play(clip));
    desc = NoYes(question, 0);
    box.Init(&desc);
    EXPECT_EQ(GameInterface::GetVoiceCut(), 0);
    EXPECT_EQ(GameInterface::GetFadeMode(), GAMEINTERFACE_FADE_OUT);
    box.Deinit();
}

using ConfirmationDeathTest = ConfirmationTest;

TEST_F(ConfirmationDeathTest, ClosingAClosedBoxOrOpeningAnOpenOneIsFatal)
{
    // EXPECT_EXIT runs its statement in a child process, so what a case does to the box is lost
    // afterwards and each case starts from the same closed box. The brackets are escaped because
    // the expected message is a regular expression.
    EXPECT_EXIT(box.Deinit(), ::testing::ExitedWithCode(1),
                "Failed Condition: \\(initialised == true\\)\nConfirmation is not initialised!");
    EXPECT_EXIT(
        {
            ConfirmationDesc desc = NoYes(0, 0);
            box.Init(&desc);
            desc = NoYes(0, 0);
            box.Init(&desc);
        },
        ::testing::ExitedWithCode(1),
        "Failed Condition: \\(initialised == false\\)\nConfirmation is already initialised!");
    EXPECT_EXIT(
        {
            ConfirmationDesc desc = NoYes(0, 0);
            std::strcpy(desc.buttonNames[1], "Maybe");
            box.Init(&desc);
        },
        ::testing::ExitedWithCode(1), "Button type does not exist");
}
