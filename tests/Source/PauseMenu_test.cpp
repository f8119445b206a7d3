/*
 * Opens, updates and closes the pause overlay in a test window with a loaded sound bank, and
 * checks what it leaves in the shell: the pause result, the cut and current voices, the buttons
 * and pictures, and the sound fades. The fixture holds one PauseMenu, reset before each test, and
 * Frame feeds it the mouse and a time step. Results pass through GameInterface, which keeps them
 * after the overlay closes, so a test that opens it repeatedly has to clear them itself. The
 * prompt is looked for after an update, not straight after Open.
 */
#include "PauseMenu.h"

#include "Button.h"
#include "ButtonManager.h"
#include "GameVoice.h"
#include "Object.h"
#include "ObjectManager.h"
#include "ShellTestEnv.h"
#include "SoundWriter.h"

#include <vector>

namespace
{
class PauseMenuTest : public ShellTest
{
  protected:
    PauseMenu pause = {};
    bool bHeld = false;
    int32 sparkle = 0, applause = 0;

    void SetUp() override
    {
        ShellTest::SetUp();
        // Without a window nothing is loaded or reset, and the sound numbers stay 0.
        if (!hWnd)
            return;
        ASSERT_GT(Sound_LoadBank(SOUND_SAMPLE_INGAME_BANK), 0);
        sparkle = Sound_FindSound("sparkle_02");
        applause = Sound_FindSound("applause_short");
        ASSERT_GT(sparkle, 0);
        pause.Reset();
    }
    // One update of the open overlay, the mouse at (x, y).
    void Frame(int x = 10, int y = 10, bool bDown = false)
    {
        MoveMouse(x, y);
        // A button message goes out only when the state changes, as bHeld remembers the last one
        // across calls: two frames held down give one press. The default point (10, 10) lies clear
        // of the three buttons, so a plain Frame() hovers none of them.
        if (bDown != bHeld)
            LeftButton(bDown, x, y);
        bHeld = bDown;
        pause.Update(SHELLTEST_DT);
    }
    static int32 Prompt() { return GameVoice_FindClip("S_EX_Pause_00"); }
    static bool Playing(voiceCode code) { return Sound_IsVoicePlaying(code); }
};
} // namespace

TEST_F(PauseMenuTest, OpenCutsTheLineBuildsTheOverlayAndThePromptFollowsTheFade)
{
    // One line is playing and another clip is queued, so Open has two things to take away: the
    // playing voice becomes the cut one and the queue drops to 0.
    const voiceCode line = StartLine();
    GameInterface::QueueVoice(clip);
    pause.Open();
    EXPECT_EQ(PAUSERESULT_OPEN, GameInterface::GetPauseResult());
    EXPECT_TRUE(GameInterface::IsCursorVisible());
    EXPECT_EQ(line, GameInterface::GetVoiceCut());
    EXPECT_EQ(0, GameInterface::GetQueuedVoice());

    const struct
    {
        Button* pButton;
        const char* name;
        float x;
        const char* hover;
    } buttons[] = {{pause.pBackButton, "back", 162, "S_EX_Pause_03"},
                   {pause.pForwardButton, "forward", 349, "S_EX_Pause_05"},
                   {pause.pRestartButton, "restart", 288, "S_EX_Pause_04"}};
    for (const auto& b : buttons)
    {
        ASSERT_NE(nullptr, b.pButton) << b.name;
        EXPECT_EQ(b.pButton, GameInterface::GetButtonManager()->FindButton(b.name));
        EXPECT_EQ(b.x, b.pButton->GetPosition()->x);
        EXPECT_EQ(191.0f, b.pButton->GetPosition()->y);
        EXPECT_EQ(GameVoice_FindClip(b.hover), b.pButton->GetVoice(BUTTON_VOICE_HOVER));
    }
    ASSERT_NE(nullptr, pause.pScrollLeft);
    EXPECT_EQ(pause.pScrollLeft, GameInterface::GetObjectManager()->FindObject("large_scroll_00"));
    EXPECT_EQ(107.0f, pause.pScrollLeft->GetSubObjectPosition(0)->x);
    EXPECT_EQ(363.0f, pause.pScrollRight->GetSubObjectPosition(0)->x);
    EXPECT_EQ(118.0f, pause.pScrollRight->GetSubObjectPosition(0)->y);

    // The prompt waits for the cut line to fade out, then plays once.
    int32 updates = 0;
    // The cap of 200 ends the loop if the line never stops. More than ten updates have to pass,
    // which shows that the line fades instead of stopping at once.
    while (Playing(line) && updates < 200)
    {
        Frame();
        EXPECT_NE(Prompt(), GameInterface::GetCurrentVoice());
        updates++;
    }
    EXPECT_GT(updates, 10);
    Frame();
    EXPECT_EQ(Prompt(), GameInterface::GetCurrentVoice());
    EXPECT_TRUE(GameInterface::IsOpeningVoiceQueued());

    // Closing (Escape) cuts the prompt and takes the buttons and pictures away.
    pause.Close();
    // The prompt's handle is still the current one, so equal handles show that it was the prompt
    // that Close cut.
    EXPECT_EQ(GameInterface::GetVoiceHandle(), GameInterface::GetVoiceCut());
    EXPECT_EQ(0, GameInterface::GetButtonManager()->buttonCount);
    EXPECT_EQ(nullptr, GameInterface::GetObjectManager()->FindObject("large_scroll_00"));
    EXPECT_EQ(nullptr, pause.pScrollRight);
}

TEST_F(PauseMenuTest, PromptFlashesBackRestartForwardAndAPressCutsItBeforeTheResult)
{
    pause.Open();
    // No line was playing at Open, so there is no fade to wait for and the first update starts the
    // prompt.
    Frame();
    ASSERT_EQ(Prompt(), GameInterface::GetCurrentVoice());
    Button* pButtons[3] = {pause.pBackButton, pause.pRestartButton, pause.pForwardButton};
    // -1 marks a button not seen flashing yet. The cast below drops the fraction, so a flash that
    // begins at a voice time of 4.3 is recorded as 4.
    int32 firstFlash[3] = {-1, -1, -1};
    for (int32 step = 0; step < 8 * 60; step++)
    {
        Frame();
        for (int k = 0; k < 3; k++)
            if (firstFlash[k] < 0 && pButtons[k]->flashing)
                firstFlash[k] = (int32)GameInterface::GetVoiceTime();
    }
    EXPECT_EQ(1, firstFlash[0]);
    EXPECT_EQ(4, firstFlash[1]);
    EXPECT_EQ(7, firstFlash[2]);

    // Each button's release: the prompt is cut and the result set.
    const struct
    {
        // A point inside each button: back stands at (162, 191), so (170, 200) is 8 to the right
        // of that and 9 below it.
        int x, y;
        int32 result;
    } presses[] = {{170, 200, PAUSERESULT_QUIT}, {356, 200, PAUSERESULT_RESUME}, {296, 200, PAUSERESULT_RESTART}};
    for (const auto& press : presses)
    {
        SCOPED_TRACE(press.result);
        // Each round starts closed, silent and with cleared values; a cut voice or a result left
        // by the round before could otherwise pass for this one's.
        pause.Close();
        Sound_StopAll();
        GameInterface::SetVoiceCut(0);
        GameInterface::SetPauseResult(PAUSERESULT_CLOSED);
        pause.Open();
        Frame();
        const voiceCode prompt = GameInterface::GetVoiceHandle();
        ASSERT_TRUE(Playing(prompt));
        // Hover, press, release and one more update. Frame sends a button message only for the
        // second and the third.
        for (bool bDown : {false, true, false, false})
            Frame(press.x, press.y, bDown);
        EXPECT_EQ(press.result, GameInterface::GetPauseResult());
        EXPECT_EQ(prompt, GameInterface::GetVoiceCut());
    }
}

TEST_F(PauseMenuTest, SoundsFallSilentAndComeBackByTheChoice)
{
    const struct
    {
        const char* what;
        int32 fadeAtOpen;    // the shell's fade mode when the overlay opens
        int32 result;        // how it closes
        bool bSparkleEnds;   // the sparkle ends during the pause
        // -2 means that the sparkle plays on but its volume is not compared.
        int32 sparkleVolume; // after closing, -1 stopped
        int32 fadeAfter;     // the shell's fade mode after closing
    } cases[] = {
        {"resume", 0, PAUSERESULT_RESUME, true, 0, GAMEINTERFACE_FADE_IN},
        {"resume, still playing", 0, PAUSERESULT_CLOSED, false, -2, GAMEINTERFACE_FADE_IN},
        {"resume a fade-out", GAMEINTERFACE_FADE_OUT, PAUSERESULT_RESUME, true, 40, GAMEINTERFACE_FADE_OUT},
        {"restart", 0, PAUSERESULT_RESTART, false, -1, GAMEINTERFACE_FADE_OUT},
        {"quit", GAMEINTERFACE_FADE_OUT, PAUSERESULT_QUIT, false, -1, GAMEINTERFACE_FADE_OUT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Sound_StopAll();
        const voiceCode spark = Sound_PlayV(sparkle, 40, 40);
        const voiceCode clap = Sound_PlayV(applause, 127, 127);
        GameInterface::SetSparkleSound(spark);
        GameInterface::SetApplauseHandle(clap);
        GameInterface::SetFadeSound(c.fadeAtOpen ? spark : 0);
        GameInterface::SetFadeMode(c.fadeAtOpen);
        pause.Open();
        EXPECT_EQ(0, Volume(clap));
        // Open has the sparkle fading out even when no fade was running, so the mode alone no
        // longer tells the cases apart. bFadingOutAtOpen keeps the difference for closing.
        EXPECT_EQ(spark, GameInterface::GetFadeSound());
        EXPECT_EQ(GAMEINTERFACE_FADE_OUT, GameInterface::GetFadeMode());
        EXPECT_EQ(1, pause.bSparkleWasPlaying);
        EXPECT_EQ(c.fadeAtOpen ? 1 : 0, pause.bFadingOutAtOpen);
        // A voice that ended during the pause can't be faded any more, so closing has to start a
        // new one: at 0 for a fade-in, or at the 40 it had for a fade-out that goes on.
        if (c.bSparkleEnds)
            Sound_Stop(spark);
        GameInterface::SetPauseResult(c.result);
        pause.Close();
        const voiceCode now = GameInterface::GetSparkleSound();
        if (c.sparkleVolume == -1)
        {
            // Restart and quit stop both voices and clear their handles; the fade mode is not
            // compared for them.
            EXPECT_FALSE(Playing(spark));
            EXPECT_FALSE(Playing(clap));
            EXPECT_EQ(0, now);
            EXPECT_EQ(0, GameInterface::GetApplauseHandle());
            continue;
        }
        // The applause was started at 127 and silenced by Open; it returns at 63.
        EXPECT_EQ(63, Volume(clap));
        ASSERT_TRUE(Playing(now));
        EXPECT_EQ(c.bSparkleEnds, now != spark);
        if (c.sparkleVolume >= 0)
        {
            EXPECT_EQ(c.sparkleVolume, Volume(now));
        }
        EXPECT_EQ(now, GameInterface::GetFadeSound());
        EXPECT_EQ(c.fadeAfter, GameInterface::GetFadeMode());
    }
}
