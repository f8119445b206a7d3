/*
 * Exercises the shell through its static interface: screen requests, the voice queue, fades,
 * music, the idle timer, the model cache, costumes, props, the front-end view and rendered
 * pictures. The tests drive it by updates of a fixed time step and compare what it reports with
 * counts worked out here by the same arithmetic. Profiles, level data and the adapter description
 * are shared state that the shell reads, so a test writes those fields first and then calls the
 * function that depends on them. Range errors end the process, so those calls run in a child
 * process and are checked by exit code and message. The last test draws the same scene with
 * different costumes and ice colours and compares pixels.
 */
#include "ShellTestEnv.h"

#include "ButtonManager.h"
#include "DirectLight.h"
#include "Material.h"
#include "MdlShapes.h"
#include "MdlWriter.h"
#include "Model.h"
#include "Object.h"
#include "ObjectManager.h"
#include "ParticleSystem.h"
#include "PlayerData.h"
#include "RenderTestEnv.h"
#include "Replay.h"
#include "System.h"
#include "Texture.h"
#include "View.h"

#include <D3D8Test.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Updates until a countdown from `start` seconds, less one step each update, reaches 0.
int32 StepsToRunDown(float start)
{
    // The count comes from repeated subtraction in float because the rounding of each step adds
    // up. Dividing the start by the step could be one update off from a timer that runs down this
    // way.
    float left = start;
    int32 steps = 0;
    while (left > 0.0f)
    {
        left -= SHELLTEST_DT;
        steps++;
    }
    return steps;
}

// One fade-out step of a voice: nine tenths, taken exactly and truncated.
int32 NineTenths(int32 volume)
{
    // The constant 0.9f widened to double is about 0.89999998, so 10 gives 8.9999998 and truncates
    // to 8. A product in float would round to 9.0 first and give 9, which is why both operands are
    // cast.
    return (int32)((double)volume * (double)0.9f);
}

// Truncation takes at least 1 off any positive volume, so the loop ends. From 255 the volumes run
// 229, 206, 185 and so on down to 3, 2, 1, 0, which makes 36 steps.
int32 FadeOutSteps(int32 volume)
{
    int32 steps = 0;
    while (volume > 0)
    {
        volume = NineTenths(volume);
        steps++;
    }
    return steps;
}

// Names which rule decides the update a screen request goes through on. The test below turns it
// into an update number.
enum Gate
{
    GATE_AT_ONCE,       // nothing plays: the first update carries the request out
    GATE_AFTER_WAIT,    // something plays: the request goes through after the wait
    GATE_AFTER_SILENCE, // "Credits" waits for every sound to end
    GATE_AFTER_FADE,    // a release fades the line out, and the change follows its silence
};
} // namespace

// Each case makes its sounds, files a request and counts updates until the request is taken. The
// update it happens on must be exactly the expected one, so a change that comes early fails as
// well as one that comes late.
TEST_F(ShellTest, ScreenChangesWaitForTheSoundsByTheirRules)
{
    const struct
    {
        const char* what;
        const char* screen;
        bool bLine, bApplause, bFadeSound, bRelease;
        Gate gate;
    } cases[] = {
        {"no sound", "SelectionMenu", false, false, false, false, GATE_AT_ONCE},
        {"no sound, Credits", "Credits", false, false, false, false, GATE_AT_ONCE},
        {"a voice line", "SelectionMenu", true, false, false, false, GATE_AFTER_WAIT},
        {"applause", "Ingame", false, true, false, false, GATE_AFTER_WAIT},
        {"a faded sound", "Ingame", false, false, true, false, GATE_AFTER_WAIT},
        {"a voice line, Credits", "Credits", true, false, false, false, GATE_AFTER_SILENCE},
        {"applause, credits in lower case", "credits", false, true, false, false, GATE_AFTER_SILENCE},
        {"a voice line and a release", "SelectionMenu", true, false, false, true, GATE_AFTER_FADE},
    };
    // Counted in updates, not seconds, so that it can be compared with the loop counter below.
    const int32 wait = StepsToRunDown(GAMEINTERFACE_SCREEN_CHANGE_WAIT);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The framework has already run SetUp once, so the loop starts by undoing it. Each case
        // thus gets a fresh shell with no sounds or request left from the previous one, and the
        // last SetUp is undone by the framework.
        TearDown();
        SetUp();
        // The mouse is put away from the origin so that the check for a cursor at (0, 0) after the
        // change shows a real move.
        MoveMouse(100, 100);
        Step(); // an update without a request sets the wait
        voiceCode line = c.bLine ? StartLine() : 0;
        if (c.bApplause)
            GameInterface::SetApplauseHandle(Sound_Play(clip));
        if (c.bFadeSound)
        {
            GameInterface::SetFadeSound(Sound_Play(clip)); // full volume: a slow fade down
            GameInterface::SetFadeMode(GAMEINTERFACE_FADE_OUT);
        }
        GameInterface::SetNextScreen(c.screen);
        const int32 releaseAt = 5;
        const int32 watch = 3 * wait; // updates watched while a sound plays
        // For the release the button comes up on update 5, the first fade step falls on update 6
        // and the 36th on update 41, hence 5 + 36. A 0 stands for no change within the watched
        // updates.
        int32 expected = c.gate == GATE_AT_ONCE      ? 1
                         : c.gate == GATE_AFTER_WAIT ? wait
                         : c.gate == GATE_AFTER_FADE ? releaseAt + FadeOutSteps(255)
                                                     : 0; // not while anything plays
        // An expected update beyond the watched ones could not be told from a request that is
        // never carried out.
        ASSERT_LT(expected, watch);
        int32 switchedAt = 0;
        for (int32 n = 1; n <= watch && !switchedAt; n++)
        {
            // The button goes down one update before it comes up, so the shell sees a press on
            // update 4 and a release on update 5.
            if (c.bRelease && n == releaseAt - 1)
                LeftButton(true, 100, 100);
            if (c.bRelease && n == releaseAt)
                LeftButton(false, 100, 100);
            // This looks at the volume before update n runs. At n = 6 no fade step has been taken
            // and the volume is still 255; at n = 7 one has, and it is 229.
            if (c.bRelease && n > releaseAt && n < expected)
            {
                int32 v = 255;
                for (int32 i = releaseAt; i < n - 1; i++)
                    v = NineTenths(v);
                EXPECT_EQ(Volume(line), v) << n;
            }
            GameInterface::Update(SHELLTEST_DT);
            if (!GameInterface::GetNextScreen())
                switchedAt = n;
        }
        // For the wait for silence this expects 0: the line or applause still plays after three
        // times the usual wait, and the request is still held.
        EXPECT_EQ(switchedAt, expected);
        if (c.gate == GATE_AFTER_SILENCE)
        {
            // Once the sounds stop, a single update is enough, because the ordinary wait has long
            // run out during the watched updates.
            EXPECT_EQ(PendingScreen(), nullptr);
            Sound_StopAll();
            GameInterface::Update(SHELLTEST_DT);
            EXPECT_EQ(GameInterface::GetNextScreen(), nullptr);
        }
        ASSERT_NE(PendingScreen(), nullptr);
        EXPECT_EQ(FileSys_CompareNames(PendingScreen(), c.screen), 0);
        // A carried-out request hides the cursor and puts it at the origin.
        EXPECT_FALSE(GameInterface::IsCursorVisible());
        EXPECT_EQ(GameInterface::Get()->cursorFlag, 1);
        EXPECT_EQ(GameInterface::GetMousePosition()[0], 0.0f);
        EXPECT_EQ(GameInterface::GetMousePosition()[1], 0.0f);
        if (c.bRelease)
        {
            EXPECT_FALSE(Sound_IsVoicePlaying(line));
        }
    }
}

// Three spellings of the active screen's name are held back alike, so the comparison ignores case.
// The request is neither dropped nor carried out, and the cursor stays visible.
TEST_F(ShellTest, ARequestForTheActiveScreenIsNeverCarriedOut)
{
    for (const char* name : {"MainMenu", "MAINMENU", "mainmenu"})
    {
        GameInterface::SetNextScreen(name);
        for (int32 n = 0; n < 200; n++)
            Step();
        // This compares pointers, not text: the shell hands back the very string it was given. A
        // caller has to keep that string alive while the request stands.
        EXPECT_EQ(GameInterface::GetNextScreen(), name);
        EXPECT_EQ(PendingScreen(), nullptr);
        EXPECT_TRUE(GameInterface::IsCursorVisible());
    }
    GameInterface::SetNextScreen(NULL); // withdrawn
    Step();
    EXPECT_EQ(GameInterface::GetNextScreen(), nullptr);
    // This name ends up as the quit flag of the screen manager, where the active screen's name had
    // no effect.
    GameInterface::SetNextScreen("quit");
    Step();
    EXPECT_TRUE(ScreenManager::GetQuit());
}

// Follows the queue through its states: replaced before it starts, started when no line plays,
// held while one does, and cleared when the line is over.
TEST_F(ShellTest, TheVoiceQueueHoldsOneLineAndStartsItWhenNoLinePlays)
{
    // Loading the bank again gives a different sound code, so the checks can tell which of two
    // identical clips was queued or started.
    int32 other = Sound_LoadBank(SHELLTEST_BANK); // a second sound of the same clip
    ASSERT_GT(other, clip);
    GameInterface::QueueVoice(clip);
    GameInterface::QueueVoice(other); // replaces the first
    EXPECT_EQ(GameInterface::GetQueuedVoice(), other);
    // A value other than 0 is set first so that the check after the step shows the start of a line
    // resetting it.
    GameInterface::SetVoiceTime(3.0f);
    Step();
    voiceCode first = GameInterface::GetVoiceHandle();
    EXPECT_TRUE(Sound_IsVoicePlaying(first));
    EXPECT_EQ(Volume(first), 255);
    EXPECT_EQ(GameInterface::GetCurrentVoice(), other);
    EXPECT_EQ(GameInterface::GetQueuedVoice(), 0);
    EXPECT_EQ(GameInterface::GetVoiceTime(), 0.0f);
    // One voice in use means the replaced line was dropped from the queue and not started beside
    // the other.
    EXPECT_EQ(Sound_GetVoicesInUse(), 1);

    // A line queued while one plays waits for it.
    GameInterface::QueueVoice(clip);
    GameInterface::SetVoiceTime(1.0f);
    for (int32 n = 0; n < 10; n++)
        Step();
    EXPECT_EQ(GameInterface::GetVoiceHandle(), first);
    EXPECT_EQ(GameInterface::GetQueuedVoice(), clip);
    EXPECT_EQ(GameInterface::GetVoiceTime(), 1.0f); // kept by the screens, not by the shell
    Sound_Stop(first);
    Step();
    EXPECT_NE(GameInterface::GetVoiceHandle(), first);
    EXPECT_TRUE(Sound_IsVoicePlaying(GameInterface::GetVoiceHandle()));
    EXPECT_EQ(GameInterface::GetCurrentVoice(), clip);
    EXPECT_EQ(GameInterface::GetVoiceTime(), 0.0f);

    // An ended line leaves nothing behind.
    Sound_StopAll();
    // The cut handle names a line that has already been stopped. One update clears it together
    // with the voice handle and the current voice, so no later fade works on a dead handle.
    GameInterface::SetVoiceCut(GameInterface::GetVoiceHandle());
    Step();
    EXPECT_EQ(GameInterface::GetVoiceHandle(), 0);
    EXPECT_EQ(GameInterface::GetVoiceCut(), 0);
    EXPECT_EQ(GameInterface::GetCurrentVoice(), 0);
    // Queueing 0 is the same as having nothing queued; no voice is started for it.
    GameInterface::QueueVoice(0);
    Step();
    EXPECT_EQ(GameInterface::GetVoiceHandle(), 0);
}

// The loop runs as long as the voice plays and keeps its own volume beside it, so both the size of
// each fade step and the moment of the stop are checked.
TEST_F(ShellTest, ACutLineFadesToSilenceAndIsStopped)
{
    voiceCode line = StartLine();
    GameInterface::SetVoiceCut(line);
    GameInterface::SetVoiceTime(2.0f);
    int32 expected = 255;
    int32 steps = 0;
    while (Sound_IsVoicePlaying(line))
    {
        Step();
        expected = NineTenths(expected);
        steps++;
        // At 0 the voice has been stopped and there is no volume left to read, so only the
        // positive steps are compared.
        if (expected > 0)
        {
            EXPECT_EQ(Volume(line), expected);
        }
        EXPECT_EQ(GameInterface::GetVoiceTime(), 0.0f);
        // Each step lowers the volume by at least 1, so 255 steps bound any correct fade. The
        // assertion keeps a fade that sticks from looping forever.
        ASSERT_LE(steps, 255);
    }
    EXPECT_EQ(steps, FadeOutSteps(255));
    EXPECT_EQ(GameInterface::GetVoiceCut(), 0);
    EXPECT_EQ(GameInterface::GetCurrentVoice(), 0);
    EXPECT_EQ(GameInterface::GetVoiceHandle(), 0);
}

// Calls the two fade functions directly, without the update, so that one call is one step. Voices
// scale by a factor in both directions; effects climb by a factor up to 63 but fall by 1 a call.
TEST_F(ShellTest, VoiceAndEffectFadesStepByTheirRules)
{
    // Fading out takes nine tenths of each side, exactly, then truncates: 10 gives 8.
    {
        // The small start volume shows the truncation: 10 gives 8 and not 9. The same handle is
        // then set to 255 to check the first two steps of a full fade, 229 and 206.
        voiceCode code = Sound_PlayV(clip, 10, 10);
        GameInterface::VoiceFade(code, GAMEINTERFACE_FADE_OUT);
        EXPECT_EQ(Volume(code), 8);
        Sound_SetVolume(code, 255, 255);
        GameInterface::VoiceFade(code, GAMEINTERFACE_FADE_OUT);
        EXPECT_EQ(Volume(code), 229);
        GameInterface::VoiceFade(code, GAMEINTERFACE_FADE_OUT);
        EXPECT_EQ(Volume(code), 206);
        Sound_Stop(code);
    }
    const struct
    {
        const char* what;
        bool bVoice;                // VoiceFade, else FadeSound
        int32 mode;                 // any value but 2 fades out
        int32 start;                // both sides
        // Fading in triples the volume, with silence going to 3 first. A voice is capped at 255,
        // so 243 and 100 both go straight there; an effect is capped at 63, which is why 27 is
        // followed by 63 and not 81.
        std::vector<int32> volumes; // after each step, while it plays
        bool bStops;                // the sound is stopped at the end
    } cases[] = {
        {"voice in from silence", true, GAMEINTERFACE_FADE_IN, 0, {3, 9, 27, 81, 243, 255}, false},
        {"voice in from 100", true, GAMEINTERFACE_FADE_IN, 100, {255}, false},
        {"voice out from 3", true, 7, 3, {2, 1}, true},
        {"effect in from silence", false, GAMEINTERFACE_FADE_IN, 0, {3, 9, 27, 63}, false},
        {"effect out from 3", false, GAMEINTERFACE_FADE_OUT, 3, {2, 1}, true},
        {"effect out from 63, one step a call", false, 0, 63, {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<int32> volumes = c.volumes;
        // An empty list stands for a fall of 1 a call. From 63 it is filled with 62 down to 1, and
        // the 63rd call then stops the sound.
        if (volumes.empty())
            for (int32 v = c.start - 1; v > 0; v--)
                volumes.push_back(v);
        voiceCode code = Sound_PlayV(clip, c.start, c.start);
        ASSERT_TRUE(Sound_IsVoicePlaying(code));
        // The same handle is registered as the cut voice and as the fade sound, so either function
        // finds its own record to clear at the end.
        GameInterface::SetVoiceCut(code);
        GameInterface::SetCurrentVoice(clip);
        GameInterface::SetFadeSound(code);
        GameInterface::SetFadeMode(c.mode);
        // The loop runs one past the list because a fade out needs a further call after volume 1
        // to stop the sound. A fade in breaks off at its last listed volume instead.
        for (size_t i = 0; i <= volumes.size(); i++)
        {
            if (c.bVoice)
                GameInterface::VoiceFade(code, c.mode);
            else
                GameInterface::FadeSound(code, c.mode);
            // A completed fade in clears its handle on the call that reaches the top. A fade out
            // keeps the handle through volume 1 and loses it only on the call that stops the
            // sound.
            bool bLast = i + 1 >= volumes.size();
            if (i < volumes.size())
            {
                EXPECT_EQ(Volume(code), volumes[i]) << i;
                // The fade's bookkeeping ends with its last step.
                if (c.bVoice)
                    EXPECT_EQ(GameInterface::GetVoiceCut(), bLast && !c.bStops ? 0 : code) << i;
                else
                    EXPECT_EQ(GameInterface::GetFadeSound(), bLast && !c.bStops ? 0 : code) << i;
                if (bLast && !c.bStops)
                    break;
            }
            else
            {
                // The extra call has taken the volume to 0. The voice must be stopped and not left
                // playing silently.
                EXPECT_FALSE(Sound_IsVoicePlaying(code));
                if (c.bVoice)
                {
                    EXPECT_EQ(GameInterface::GetVoiceCut(), 0);
                    EXPECT_EQ(GameInterface::GetCurrentVoice(), 0);
                }
                else
                {
                    // Stopping an effect resets the mode as well as the handle, so a sound
                    // registered later does not inherit the old direction.
                    EXPECT_EQ(GameInterface::GetFadeSound(), 0);
                    EXPECT_EQ(GameInterface::GetFadeMode(), 0);
                }
            }
        }
        if (!c.bStops)
        {
            EXPECT_TRUE(Sound_IsVoicePlaying(code));
        }
        Sound_StopAll();
    }
}

// Here the update makes the fade calls: one step of the same 3, 9, 27, 63 series per update, in
// the mode that was set.
TEST_F(ShellTest, TheUpdateFadesTheFadeSoundInItsMode)
{
    voiceCode code = Sound_PlayV(clip, 0, 0);
    GameInterface::SetFadeSound(code);
    GameInterface::SetFadeMode(GAMEINTERFACE_FADE_IN);
    for (int32 expected : {3, 9, 27, 63})
    {
        Step();
        EXPECT_EQ(Volume(code), expected);
    }
    // Reaching 63 clears the handle, so the next update has nothing to fade and the volume stays
    // where it is.
    EXPECT_EQ(GameInterface::GetFadeSound(), 0);
    Step();
    EXPECT_EQ(Volume(code), 63); // no longer faded
}

// Calls the music update once per simulated frame and records volume and stream opens. This fixes
// the exact call on which a track starts, reaches full volume, falls silent and is replaced.
TEST_F(ShellTest, MusicStartsAndChangesThroughItsFades)
{
    // From silence the track starts on the third call and reaches full volume on the twentieth.
    Sound_SetStreamVolume(0);
    const char* first = SHELLTEST_TRACK;
    // The text is equal but the address is not, and the name checks below compare addresses. That
    // is how they tell which of the two requests is playing.
    std::string second = std::string(SHELLTEST_TRACK); // the same file under another string
    int32 opensBefore = FSoundTest_GetCounters().streamOpens;
    std::vector<int32> volumes;
    std::vector<int32> opens;
    for (int32 call = 1; call <= 25; call++)
    {
        // The last two arguments are the volume steps for fading out and fading in, 3 a call each
        // way.
        GameInterface::UpdateMusic(first, true, 0, -3, 3);
        volumes.push_back(GameInterface::GetMusicVolume());
        opens.push_back(FSoundTest_GetCounters().streamOpens - opensBefore);
    }
    // The vectors count from 0, so index 1 is the second call and index 2 the third, where the
    // stream is opened. The final count of 1 shows that later calls do not open it again.
    EXPECT_EQ(opens[1], 0);
    EXPECT_EQ(opens[2], 1);
    EXPECT_EQ(opens.back(), 1);
    // The rise begins on the call after the start, so call 19 is its 16th step with 48, and call
    // 20 its 17th, where 51 is cut to the top of 50.
    EXPECT_LT(volumes[18], GAMEINTERFACE_MUSIC_MAX_VOLUME);
    EXPECT_EQ(volumes[19], GAMEINTERFACE_MUSIC_MAX_VOLUME);
    EXPECT_EQ(volumes.back(), GAMEINTERFACE_MUSIC_MAX_VOLUME);
    for (size_t i = 4; i < 19; i++)
        EXPECT_EQ(volumes[i] - volumes[i - 1], 3) << i;
    EXPECT_EQ(GameInterface::GetMusicName(), first);
    EXPECT_TRUE(GameInterface::IsMusicPlaying());
    EXPECT_FALSE(GameInterface::IsMusicFadingIn());

    // With no fade asked for, a new name changes nothing.
    for (int32 call = 0; call < 30; call++)
        GameInterface::UpdateMusic(second.c_str(), true, 0, -3, 3);
    // A differing name alone is not enough to change tracks: after 30 calls there is no new
    // stream, no drop in volume, and the old name is still reported.
    EXPECT_EQ(FSoundTest_GetCounters().streamOpens - opensBefore, 1);
    EXPECT_EQ(GameInterface::GetMusicVolume(), GAMEINTERFACE_MUSIC_MAX_VOLUME);
    EXPECT_EQ(GameInterface::GetMusicName(), first);

    // A change: silent on the 17th call, the new track on the 20th, full volume on the 37th.
    GameInterface::SetMusicFadeOut(true);
    // Asking for the fade out also withdraws a pending start, so the new track cannot begin before
    // the old one has gone.
    EXPECT_FALSE(GameInterface::IsMusicStartPending());
    int32 silentAt = 0, startedAt = 0, fullAt = 0;
    for (int32 call = 1; call <= 40; call++)
    {
        GameInterface::UpdateMusic(second.c_str(), true, 0, -3, 3);
        int32 volume = GameInterface::GetMusicVolume();
        if (!silentAt && volume == 0)
            silentAt = call;
        // The counter stands at 1 from the first track, so 2 marks the moment the second is
        // opened.
        if (!startedAt && FSoundTest_GetCounters().streamOpens - opensBefore == 2)
            startedAt = call;
        if (startedAt && !fullAt && volume == GAMEINTERFACE_MUSIC_MAX_VOLUME)
            fullAt = call;
    }
    // From 50 at 3 a call, 16 calls leave 2 and the 17th is cut to 0. The new track opens on the
    // 20th call, and another 17 steps bring it to full volume on the 37th.
    EXPECT_EQ(silentAt, 17);
    EXPECT_EQ(startedAt, 20);
    EXPECT_EQ(fullAt, 37);
    EXPECT_EQ(GameInterface::GetMusicName(), second.c_str());
    GameInterface::StopMusic();
    EXPECT_FALSE(GameInterface::IsMusicPlaying());
}

// The three flags are written together by each setter, so a caller that sets one also changes the
// other two. The second half checks that reaching either end of the volume range ends the fade.
TEST_F(ShellTest, MusicStateSettersSetOneFlagAndClearTheOthers)
{
    const struct
    {
        void (*set)(bool);
        bool bOut, bIn, bPending; // after set(true)
    } cases[] = {
        {GameInterface::SetMusicFadeOut, true, false, false},
        {GameInterface::SetMusicFadeIn, false, true, false},
        {GameInterface::SetMusicStartPending, false, false, true},
    };
    for (const auto& c : cases)
    {
        // Passing false is the exact inverse and not merely a clear: SetMusicFadeOut(false) turns
        // the fade out off and turns both the fade in and the pending start on.
        for (bool b : {true, false})
        {
            c.set(b);
            EXPECT_EQ(GameInterface::IsMusicFadingOut(), b ? c.bOut : !c.bOut);
            EXPECT_EQ(GameInterface::IsMusicFadingIn(), b ? c.bIn : !c.bIn);
            EXPECT_EQ(GameInterface::IsMusicStartPending(), b ? c.bPending : !c.bPending);
        }
    }
    // At the top of the range the fade in ends; below 1 the fade out does.
    Sound_SetStreamVolume(49);
    // From 49 a step of 3 would give 52; it is cut to 50, and the flag goes off in the same call.
    GameInterface::SetMusicFadeIn(true);
    GameInterface::StepMusicVolume(3);
    EXPECT_EQ(GameInterface::GetMusicVolume(), 50);
    EXPECT_FALSE(GameInterface::IsMusicFadingIn());
    GameInterface::SetMusicFadeOut(true);
    // From 1 a step of -3 would give -2; it is held at 0, and the fade out ends with it.
    Sound_SetStreamVolume(1);
    GameInterface::StepMusicVolume(-3);
    EXPECT_EQ(GameInterface::GetMusicVolume(), 0);
    EXPECT_FALSE(GameInterface::IsMusicFadingOut());
}

// Measures the timer in updates: how often it runs out when nothing happens, and what starts it
// again.
TEST_F(ShellTest, TheIdleTimerRunsOutOnceEveryThirtySecondsOfQuiet)
{
    const int32 period = StepsToRunDown(GAMEINTERFACE_IDLE_TIME);
    // Accumulated rounding may move the count by a step, so the period is checked against the
    // nominal time with two steps of tolerance.
    EXPECT_NEAR(period * SHELLTEST_DT, GAMEINTERFACE_IDLE_TIME, 2 * SHELLTEST_DT);
    std::vector<int32> outAt;
    // The ten extra updates would show a timer that stays at or below 0 for more than one update,
    // as additional entries in the list.
    for (int32 n = 1; n <= 3 * period + 10; n++)
    {
        Step();
        if (GameInterface::GetIdleTimer() <= 0.0f)
            outAt.push_back(n);
    }
    // Equal gaps mean that the update after a run-out restarts the timer and already takes its own
    // step off, with no update lost between periods.
    EXPECT_EQ(outAt, (std::vector<int32>{period, 2 * period, 3 * period}));

    // Moving the mouse, and a playing line, start it again.
    for (int32 n = 0; n < 100; n++)
        Step();
    MoveMouse(300, 200);
    GameInterface::Update(SHELLTEST_DT);
    // The restart happens before the step is subtracted, so the movement's own update leaves the
    // full time less one step.
    EXPECT_EQ(GameInterface::GetIdleTimer(), GAMEINTERFACE_IDLE_TIME - SHELLTEST_DT);
    EXPECT_EQ(GameInterface::GetMousePosition()[0], 300.0f);
    EXPECT_EQ(GameInterface::GetMousePosition()[1], 200.0f);
    EXPECT_TRUE(GameInterface::HasMouseMoved());
    Step();
    EXPECT_FALSE(GameInterface::HasMouseMoved());
    StartLine();
    for (int32 n = 0; n < 100; n++)
        Step();
    // A playing line restarts the timer on each update, so after 100 of them it still stands only
    // one step below the full time.
    EXPECT_EQ(GameInterface::GetIdleTimer(), GAMEINTERFACE_IDLE_TIME - SHELLTEST_DT);

    // A hidden cursor does not follow the mouse.
    GameInterface::SetCursorVisible(false);
    MoveMouse(10, 20);
    GameInterface::Update(SHELLTEST_DT);
    EXPECT_EQ(GameInterface::GetMousePosition()[0], 300.0f);
}

// Checks which profile fields pick the track in each mode. Fields that a mode should ignore hold
// misleading values, such as song 1 in practice, where the first song is expected.
TEST_F(ShellTest, RoutineMusicFollowsTheProfilesMode)
{
    GameData::AddPlayer("Music");
    PlayerData* pPlayer = GameData::GetPlayer(GameData::GetCurrentPlayer());
    const struct
    {
        // The exhibition number counts through all levels at three songs each: 7 is level 7 / 3 =
        // 2 and song 7 % 3 = 1, named Scene_03 and Music_02 because the names count from 1.
        int32 mode, level, song, exhibitionSong;
        const char* track;
    } cases[] = {
        {PLAYERMODE_PRACTICE, 2, 1, 0, "Scene_03_Music_01"},
        {PLAYERMODE_SHOW, 0, 0, 7, "Scene_01_Music_01"},
        {PLAYERMODE_SHOW, 4, 2, 0, "Scene_05_Music_03"},
        {PLAYERMODE_REPLAY, 1, 1, 0, "Scene_02_Music_02"},
        {PLAYERMODE_EXHIBITION, 0, 0, 7, "Scene_03_Music_02"},
        {PLAYERMODE_EXHIBITION_COMPLETE, 3, 1, 14, "Scene_05_Music_03"},
    };
    for (const auto& c : cases)
    {
        pPlayer->mode = c.mode;
        pPlayer->level = c.level;
        pPlayer->song[c.level] = c.song;
        pPlayer->exhibitionSong = c.exhibitionSong;
        EXPECT_STREQ(GameInterface::GetRoutineMusic(), c.track) << c.mode << " " << c.level;
    }
}

// Masks are refused only when the description holds both "Intel" and "810", in either order. One
// of them alone, as with the 82815 or the other maker's 810, leaves them allowed.
TEST_F(ShellTest, TheMasksAreLeftOutOnlyOnTheIntel810)
{
    const struct
    {
        const char* description;
        bool bAllowed;
    } cases[] = {
        {"Intel(R) 82810E Graphics Controller 810", false},
        {"810 Intel", false},
        {"Intel(R) 82815 Graphics Controller", true},
        {"Other 810", true},
        {"", true},
    };
    for (const auto& c : cases)
    {
        std::snprintf(gAdapterIdentifier.Description, sizeof(gAdapterIdentifier.Description), "%s", c.description);
        // The shell takes its decision from the description while initialising, so it is taken
        // down and set up again after each change.
        GameInterface::Deinit();
        GameInterface::Init();
        EXPECT_EQ(GameInterface::AreMasksAllowed(), c.bAllowed) << c.description;
    }
    // The identifier is global and would outlive this test, so the last description is cleared.
    gAdapterIdentifier.Description[0] = 0;
}

using ShellDeathTest = ShellTest;

// Each row breaks one field of an existing profile and expects a report naming that field, its
// value and its range, followed by exit code 1.
TEST_F(ShellDeathTest, ProfileFieldsOutOfRangeAreReportedByName)
{
    GameData::AddPlayer("Broken");
    PlayerData* pPlayer = GameData::GetPlayer(GameData::GetCurrentPlayer());
    const struct
    {
        int32 mode, level, song, exhibitionSong;
        // These are regular expressions, so the parentheses of the message have to be escaped.
        const char* message;
    } cases[] = {
        {PLAYERMODE_SHOW, 0, 3, 0, "song \\(3\\) out of range \\(0-2\\)"},
        {PLAYERMODE_SHOW, 5, 0, 0, "level \\(5\\) out of range \\(0-4\\)"},
        {PLAYERMODE_EXHIBITION, 0, 0, 15, "exhibitionSong \\(15\\) out of range \\(0-14\\)"},
        {PLAYERMODE_EXHIBITION, 0, 0, -1, "exhibitionSong \\(-1\\) out of range"},
    };
    for (const auto& c : cases)
    {
        pPlayer->mode = c.mode;
        pPlayer->level = c.level;
        // A level of 5 has no entry in the song array, so nothing is stored for it. The row needs
        // only the level itself to be wrong.
        if (c.level < PLAYER_LEVELS)
            pPlayer->song[c.level] = c.song;
        pPlayer->exhibitionSong = c.exhibitionSong;
        // The statement runs in a child process, so the exit ends that child and the loop goes on
        // to the next row.
        EXPECT_EXIT(GameInterface::GetRoutineMusic(), ::testing::ExitedWithCode(1),
                    std::string("Failed Condition: \\(WARNING\\)\n") + c.message);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// The model cache

namespace
{
// The position in this list is the bit number in the accessory masks: the ponytail is bit 0, the
// bun bit 5. Reordering the names would change what the masks mean.
const char* const ACCESSORIES[] = {"a_ponytail", "a_flower", "a_hat", "a_beret", "a_tiara", "a_bun"};

// The accessory bits a skater model shows.
int32 ShownAccessories(Model* pModel)
{
    // A bit is set when the hidden flag is clear. With just the ponytail and the hat showing, the
    // result is 1 + 4 = 5.
    int32 bits = 0;
    for (int32 bit = 0; bit < 6; bit++)
        if (!(pModel->pSubObjectFlags[pModel->GetSubObjectIndex(ACCESSORIES[bit])] & MODEL_SUBOBJECT_HIDDEN))
            bits |= 1 << bit;
    return bits;
}

// A rink of two ice quads, each with a corner at one of the ice lights (0, 0, -30) and (0, 0, 30), and one quad
// of another material.
MdlWriterModel IceRink()
{
    MdlWriterModel model;
    MdlWriterSubObject sub;
    sub.name = "ice";
    // The order of the strips matters, since the lighting test looks vertices up by strip: 0 lies
    // at the light at z = -30, 1 at the one at z = 30, and 2 is the wood.
    sub.strips.push_back({"scene_02_ice", {MdlShape_Quad({0, 0, -30}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0})}});
    sub.strips.push_back({"scene_02_ice", {MdlShape_Quad({0, 0, 30}, {1, 0, 0}, {0, 0, -1}, {0, 1, 0})}});
    sub.strips.push_back({"shelltest_wood", {MdlShape_Quad({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0})}});
    model.subObjects.push_back(sub);
    return model;
}

// Finds a vertex by its position in the floor plane and gives null if the strip has none there.
// Exact comparison of floats works because the coordinates asked for are small whole numbers.
const ModelVertex* VertexAt(Model* pModel, int32 strip, float x, float z)
{
    ModelStripBuffers* pBuffers = pModel->GetSubObject(0)->pStrips[strip].pBuffers;
    for (int32 i = 0; i < pBuffers->nmbrOfVertices; i++)
        if (pBuffers->pVertices[i].x == x && pBuffers->pVertices[i].z == z)
            return &pBuffers->pVertices[i];
    return nullptr;
}
} // namespace

// Follows the instance count through loading, loading again and releasing. Repeated loads must
// neither create a second instance nor move the first one.
TEST_F(ShellTest, TheCacheCreatesEachModelOnce)
{
    // Later counts are relative to this one, so instances that exist already do not matter.
    int32 before = Model_GetNmbrOfInstances();
    GameInterface::LoadLevelModels(0);
    EXPECT_EQ(Model_GetNmbrOfInstances(), before + 3);
    Model* pRink = GameInterface::GetLevelModel(0, SHELL_SLOT_RINK);
    ASSERT_NE(pRink, nullptr);
    EXPECT_STREQ(pRink->pTemplate->name, GameData::GetLevel(0)->filenameRink);
    // Slot 1 stays empty for this level: the three instances are the rink, the barrier and the
    // sky.
    EXPECT_EQ(GameInterface::GetLevelModel(0, 1), nullptr);
    ASSERT_NE(GameInterface::GetLevelModel(0, SHELL_SLOT_BARRIER), nullptr);
    EXPECT_STREQ(GameInterface::GetLevelModel(0, SHELL_SLOT_SKY)->pTemplate->name, GameData::GetLevel(0)->filenameSky);
    GameInterface::LoadLevelModels(0);
    EXPECT_EQ(Model_GetNmbrOfInstances(), before + 3);
    EXPECT_EQ(GameInterface::GetLevelModel(0, SHELL_SLOT_RINK), pRink);

    // A level without a sky leaves its slot empty.
    GameData::GetLevel(1)->filenameSky[0] = 0;
    GameInterface::LoadLevelModels(1);
    // The emptied file name leaves level 1 with two models, hence 3 + 2 = 5.
    EXPECT_EQ(Model_GetNmbrOfInstances(), before + 5);
    EXPECT_EQ(GameInterface::GetLevelModel(1, SHELL_SLOT_SKY), nullptr);

    // Each skater has a model and a reflection, so the first round adds six instances and brings
    // the count to 11. The second round must add none.
    for (int32 round = 0; round < 2; round++)
        for (int32 skater = 0; skater < SHELL_SKATERS; skater++)
            GameInterface::LoadSkaterModel(skater);
    EXPECT_EQ(Model_GetNmbrOfInstances(), before + 11);
    const char* const names[SHELL_SKATERS][2] = {{"act_01_solvie", "act_01_reflection"},
                                                 {"act_02_kestine", "act_02_reflection"},
                                                 {"act_03_avrine", "act_03_reflection"}};
    for (int32 skater = 0; skater < SHELL_SKATERS; skater++)
    {
        for (int32 which = 0; which < 2; which++)
        {
            Model* pModel = GameInterface::GetSkaterModel(skater, which);
            ASSERT_NE(pModel, nullptr);
            EXPECT_STREQ(pModel->pTemplate->name, names[skater][which]);
            EXPECT_NE(pModel->pAnimation, nullptr);
        }
    }
    EXPECT_EQ(GameInterface::Get()->defaultCostumeMaterials[1], Material::Find("kestine_s0x_c0x"));

    // Unloading empties the slots; loading again makes new instances.
    GameInterface::UnloadLevelModels(0);
    EXPECT_EQ(GameInterface::GetLevelModel(0, SHELL_SLOT_RINK), nullptr);
    EXPECT_EQ(GameInterface::GetLevelModel(0, SHELL_SLOT_SKY), nullptr);
    GameInterface::LoadLevelModels(0);
    EXPECT_NE(GameInterface::GetLevelModel(0, SHELL_SLOT_RINK), nullptr);
    GameInterface::Deinit();
    // Destroyed models are flushed before counting. The count then returns to its start although
    // level 1 and the skaters were never unloaded one by one, because Deinit releases what is
    // still cached.
    for (int32 i = 0; i < 3; i++)
        Model_FlushDestroyed();
    EXPECT_EQ(Model_GetNmbrOfInstances(), before);
    EXPECT_EQ(Material::Find("kestine_s0x_c0x"), nullptr);
}

// Compares the accessories visible on one model with the table entry that the profile should
// select. The model belongs to skater 1 throughout; the choice of costume follows the skater
// number in the profile.
TEST_F(ShellTest, AccessoriesFollowTheCostumeOfTheMode)
{
    GameInterface::LoadSkaterModel(1);
    Model* pModel = GameInterface::GetSkaterModel(1, 0);
    // Without a profile: the ponytail alone.
    GameInterface::SetAccessory(pModel);
    EXPECT_EQ(ShownAccessories(pModel), 1);

    GameData::AddPlayer("Dress");
    PlayerData* pPlayer = GameData::GetPlayer(GameData::GetCurrentPlayer());
    // The replay header gets a copy of the whole profile, so only the fields changed in the loop
    // differ between the two.
    Replay::GetTemporaryHeader()->player = *pPlayer;
    PlayerData* pReplayed = &Replay::GetTemporaryHeader()->player;
    const struct
    {
        const char* what;
        int32 mode, skater, level, choice, exhibitionCostume, replayedCostume;
        // A tour show uses level * 5 + choice, so level 2 with choice 3 is entry 13. The
        // exhibition modes use the skater's exhibition costume, a replay uses the one in its own
        // header, and practice uses entry 0.
        int32 entry; // of the costume table
    } cases[] = {
        {"tour show, level 2, choice 3", PLAYERMODE_SHOW, 1, 2, 3, 0, 0, 13},
        {"tour show, level 0, choice 4", PLAYERMODE_SHOW, 2, 0, 4, 0, 0, 4},
        {"tour show, level 4, choice 0", PLAYERMODE_SHOW, 0, 4, 0, 9, 9, 20},
        {"exhibition", PLAYERMODE_EXHIBITION, 1, 0, 0, 21, 0, 21},
        {"exhibition after the tour", PLAYERMODE_EXHIBITION_COMPLETE, 0, 3, 2, 3, 0, 3},
        {"practice", PLAYERMODE_PRACTICE, 2, 1, 4, 16, 16, 0},
        {"a watched replay: the replay's profile", PLAYERMODE_REPLAY, 1, 0, 0, 2, 16, 16},
    };
    for (const auto& c : cases)
    {
        pPlayer->mode = c.mode;
        // Both profiles get the same skater, since the skater number selects which costume field
        // is read in either of them.
        pPlayer->skater = pReplayed->skater = c.skater;
        pPlayer->level = c.level;
        pPlayer->costume[c.level][c.skater] = c.choice;
        pPlayer->exhibitionCostume[c.skater] = c.exhibitionCostume;
        pReplayed->exhibitionCostume[c.skater] = c.replayedCostume;
        GameInterface::SetAccessory(pModel);
        EXPECT_EQ(ShownAccessories(pModel), COSTUME_ACCESSORIES[c.entry]) << c.what;
    }
    EXPECT_EQ(COSTUME_ACCESSORIES[13], 1); // the ponytail only
}

// Two things decide the colours: the mode of the current profile and the record passed in. The
// record's set is used only in a show or exhibition with a record present; the other cases fall
// back to the default blue.
TEST_F(ShellTest, IceLightsTakeTheColourSetOfTheShow)
{
    AddFile("shelltest_rink.mdl", MdlWriter_Write(IceRink()));
    float set5[2][4];
    GameData::GetIceColour(set5[0], 5, 0);
    GameData::GetIceColour(set5[1], 5, 1);
    const float blue[4] = {0.2f, 0.4f, 1.0f, 0.0f};
    const struct
    {
        const char* what;
        bool bProfile, bPlayer;
        int32 mode;
        const float* near; // the light at (0, 0, -30)
        const float* far;  // the one at (0, 0, 30)
    } cases[] = {
        {"no profile", false, true, 0, blue, blue},
        {"practice", true, true, PLAYERMODE_PRACTICE, blue, blue},
        {"tour show", true, true, PLAYERMODE_SHOW, set5[0], set5[1]},
        {"exhibition", true, true, PLAYERMODE_EXHIBITION, set5[0], set5[1]},
        {"no player record", true, false, PLAYERMODE_SHOW, blue, blue},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A profile added in one case would still be there in the next, so each case starts from a
        // fresh shell.
        TearDown();
        SetUp();
        PlayerData player = {};
        // The set is given in the record passed to LightIce, while the mode below is written to
        // the profile in the game data.
        player.iceColourSet = 5;
        if (c.bProfile)
        {
            GameData::AddPlayer("Ice");
            GameData::GetPlayer(0)->mode = c.mode;
        }
        Model* pRink = Model::Create("shelltest_rink", NULL);
        ASSERT_NE(pRink, nullptr);
        GameInterface::LightIce(c.bPlayer ? &player : NULL, pRink);
        // A vertex at one light gets the base grey and that light whole; the other light is out of its range.
        const ModelVertex* pAtNear = VertexAt(pRink, 0, 0, -30);
        const ModelVertex* pAtFar = VertexAt(pRink, 1, 0, 30);
        ASSERT_TRUE(pAtNear && pAtFar);
        // Red, green and blue are read as three consecutive bytes starting at the red one, in the
        // same order as the light's channels.
        const uint8* bytes[2] = {&pAtNear->r, &pAtFar->r};
        const float* lights[2] = {c.near, c.far};
        for (int32 end = 0; end < 2; end++)
            for (int32 channel = 0; channel < 3; channel++)
            {
                // For the default blue the sums are 0.8, 1.0 and 1.6, and the last is cut to 1.
                // The tolerance is one step of a colour byte.
                float expected = 0.6f + lights[end][channel];
                EXPECT_NEAR(bytes[end][channel] / 255.0f, expected > 1.0f ? 1.0f : expected, 1.0f / 255.0f)
                    << end << " " << channel;
            }
        // Halfway to the far light the near one gives half its colour.
        const ModelVertex* pInside = VertexAt(pRink, 0, 0, -29);
        // This vertex lies 1 unit from the near light and 59 from the far one. The light falls off
        // in a straight line to nothing at 60 units, so the weights are 59/60 and 1/60.
        ASSERT_NE(pInside, nullptr);
        float expected = 0.6f + c.near[0] * (1.0f - 1.0f / 60.0f) + c.far[0] * (1.0f / 60.0f);
        EXPECT_NEAR(pInside->r / 255.0f, expected > 1.0f ? 1.0f : expected, 1.0f / 255.0f);
        // Other materials keep their colours.
        const ModelVertex* pWood = VertexAt(pRink, 2, 0, 0);
        ASSERT_NE(pWood, nullptr);
        // An unlit strip shows the writer's default colour doubled and cut at 255.
        EXPECT_EQ(pWood->r, MdlShapeStyle().colour[0] * 2 > 255 ? 255 : MdlShapeStyle().colour[0] * 2);
        pRink->Destroy();
    }
}

// Covers the index checks of the cache, the accessories and the ice colours. Each one must report
// its own value before the bad index is used.
TEST_F(ShellDeathTest, CacheIndicesOutOfRangeAreReportedByName)
{
    GameData::AddPlayer("Broken");
    PlayerData* pPlayer = GameData::GetPlayer(0);
    const struct
    {
        // The function gets the profile and runs in the child process, so what one row does to it
        // cannot reach the next row.
        void (*run)(PlayerData*);
        const char* message;
    } cases[] = {
        {[](PlayerData*) { GameInterface::LoadSkaterModel(3); }, "skater \\(3\\) out of range \\(0-2\\)"},
        {[](PlayerData*) { GameInterface::GetSkaterModel(-1, 0); }, "skater \\(-1\\) out of range \\(0-2\\)"},
        {[](PlayerData*) { GameInterface::LoadLevelModels(5); }, "level \\(5\\) out of range \\(0-4\\)"},
        {[](PlayerData*) { GameInterface::GetLevelModel(0, 4); }, "slot \\(4\\) out of range \\(0-3\\)"},
        {[](PlayerData* p)
         {
             p->mode = PLAYERMODE_EXHIBITION;
             p->exhibitionCostume[0] = 25;
             // The model is NULL, yet the expected report is about the costume: the range check
             // has to come before the model is touched.
             GameInterface::SetAccessory(NULL);
         },
         "costume \\(25\\) out of range \\(0-24\\)"},
        {[](PlayerData* p)
         {
             p->mode = PLAYERMODE_SHOW;
             p->skater = 3;
             GameInterface::SetAccessory(NULL);
         },
         "skater \\(3\\) out of range"},
        {[](PlayerData* p)
         {
             p->mode = PLAYERMODE_SHOW;
             // Set 7 is used as a good one further down and 8 is the first to be refused. The
             // message gives the set and then the number of the light, here 0.
             p->iceColourSet = 8;
             GameInterface::LightIce(p, Model::Create(GameData::GetLevel(0)->filenameRink, NULL));
         },
         "Ice colour \\(8, 0\\) out of range"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(c.run(pPlayer), ::testing::ExitedWithCode(1),
                    std::string("Failed Condition: \\(WARNING\\)\n") + c.message);
}

// ---------------------------------------------------------------------------------------------------------------
// The shell's pictures, managers, costumes and props

namespace
{
// The pictures are placed through the position of their first sub-object, so that is where the
// tests read them.
const Vector* PositionOf(Object* pObject)
{
    return pObject->GetSubObjectPosition(0);
}
} // namespace

// Checks that each picture is created, registered under its name and put at its place by Init
// alone, before any update.
TEST_F(ShellTest, InitPlacesTheShellsPictures)
{
    GameInterface* pShell = GameInterface::Get();
    EXPECT_EQ(GameInterface::GetObjectManager()->maxObjects, GAMEINTERFACE_MAX_OBJECTS);
    EXPECT_EQ(GameInterface::GetButtonManager()->maxButtons, GAMEINTERFACE_MAX_BUTTONS);
    // The backdrop is a grid of three columns and two rows at 256 pixels spacing. Its numbering
    // takes the left four tiles row by row and then the right column, so tile 4 is at (512, 0).
    const struct
    {
        Object* pObject;
        const char* name;
        float x, y;
    } objects[] = {
        {pShell->cursor, "mouse_cursor_01", 0, 0},          {pShell->backdrops[0], "backdrop_01_00", 0, 0},
        {pShell->backdrops[1], "backdrop_01_01", 256, 0},   {pShell->backdrops[2], "backdrop_01_02", 0, 256},
        {pShell->backdrops[3], "backdrop_01_03", 256, 256}, {pShell->backdrops[4], "backdrop_01_04", 512, 0},
        {pShell->backdrops[5], "backdrop_01_05", 512, 256}, {pShell->borders[0], "border_01_00", 0, 0},
        {pShell->borders[1], "border_01_01", 0, 256},       {pShell->borders[2], "border_01_02", 256, 256},
        {pShell->borders[3], "border_01_03", 512, 384},     {pShell->loadingChecker, "loading_checker", 0, 0},
    };
    for (const auto& o : objects)
    {
        ASSERT_NE(o.pObject, nullptr) << o.name;
        EXPECT_STREQ(o.pObject->GetName(), o.name);
        EXPECT_STREQ(o.pObject->typeName, o.name);
        EXPECT_EQ(GameInterface::GetObjectManager()->FindObject(o.name), o.pObject);
        EXPECT_EQ(PositionOf(o.pObject)->x, o.x) << o.name;
        EXPECT_EQ(PositionOf(o.pObject)->y, o.y) << o.name;
    }
    ASSERT_NE(GameInterface::GetAnimScript()->pScript, nullptr);
    EXPECT_STREQ(GameInterface::GetAnimScript()->pScript->name, "act_01_solvie");

    // The cursor picture follows the mouse while it is shown.
    MoveMouse(123, 45);
    GameInterface::Update(SHELLTEST_DT);
    EXPECT_EQ(PositionOf(pShell->cursor)->x, 123.0f);
    EXPECT_EQ(PositionOf(pShell->cursor)->y, 45.0f);
}

// Covers the trail from creation to release: no flakes while it is off, one for an update with
// movement while it is on, and none after a reset.
TEST_F(ShellTest, TheCursorTrailRunsWhileSwitchedOnAndEndsWithTheShell)
{
    MouseTrail* pTrail = &GameInterface::Get()->mouseTrail;
    ASSERT_NE(pTrail->emitter, nullptr);
    // The mask includes bit 0 to prove that it is clear, while the other three bits of the mask
    // must be set.
    EXPECT_EQ(pTrail->emitter->pType->flags & 0x10bu, 0x10au); // always active, no box, outside the view too
    Material* pSnow = Material::Find(MOUSETRAIL_MATERIAL);
    ASSERT_NE(pSnow, nullptr);
    EXPECT_EQ(pSnow->flags & (MATERIAL_FLAG_NO_Z_READ | MATERIAL_FLAG_NO_Z_WRITE),
              (uint32)(MATERIAL_FLAG_NO_Z_READ | MATERIAL_FLAG_NO_Z_WRITE));
    // Off at the start: the mouse moves and no flake falls.
    MoveMouse(50, 60);
    Step();
    EXPECT_EQ(pTrail->emitter->nmbrOfParticles, 0);
    GameInterface::SetMouseTrail(true);
    // The repeated 90 is an update without movement. It adds no flake, so three updates leave two.
    for (int x : {70, 90, 90})
    {
        MoveMouse(x, 60);
        Step();
    }
    EXPECT_EQ(pTrail->emitter->nmbrOfParticles, 2); // one a moving update
    // The point ends 20 to the right of the mouse's last x of 90.
    EXPECT_EQ(pTrail->cursorPoint.x, 110.0f);
    GameInterface::ResetMouseTrail();
    EXPECT_EQ(pTrail->emitter->nmbrOfParticles, 0);
    EXPECT_FALSE(pTrail->moved);
    GameInterface::Deinit();
    EXPECT_EQ(Material::Find(MOUSETRAIL_MATERIAL), nullptr);
}

// Counts draw calls per function, with one call expected for each picture or tile.
TEST_F(ShellTest, TheShellDrawsItsPictures)
{
    GameInterface* pShell = GameInterface::Get();
    const struct
    {
        const char* what;
        void (*draw)();
        bool bCursorVisible;
        size_t draws;
    } cases[] = {
        {"backdrop", GameInterface::DrawBackdrop, true, GAMEINTERFACE_BACKDROPS},
        {"borders", GameInterface::DrawBorders, true, GAMEINTERFACE_BORDERS},
        {"checker", GameInterface::DrawCheckerOverlay, true, (640 / 32) * (480 / 32)},
        {"cursor", GameInterface::DrawCursor, true, 1},
        {"hidden cursor", GameInterface::DrawCursor, false, 0},
    };
    for (const auto& c : cases)
    {
        GameInterface::SetCursorVisible(c.bCursorVisible);
        // The log is emptied for each case, so the count holds only what that case drew.
        D3D8Test_ClearLogs();
        pd3dDevice->BeginScene();
        c.draw();
        pd3dDevice->EndScene();
        EXPECT_EQ(D3D8Test_GetDraws().size(), c.draws) << c.what;
    }
    // The checker went over the whole screen, ending at its last tile.
    EXPECT_EQ(PositionOf(pShell->loadingChecker)->x, 608.0f);
    EXPECT_EQ(PositionOf(pShell->loadingChecker)->y, 448.0f);
}

// A costume is shown by overriding the current texture of the skater's default material with the
// costume's texture. The model keeps its material, so the tests look at that override and not at
// the model.
TEST_F(ShellTest, CostumesShowTheirMaterialsTextureOnTheDefaultCostume)
{
    for (int32 skater = 0; skater < SHELL_SKATERS; skater++)
        GameInterface::LoadSkaterModel(skater);
    const struct
    {
        // The number splits into style and colour, each counted from 1 in the name: 12 gives 12 /
        // 5 = 2 and 12 % 5 = 2, hence s03_c03; 7 gives s02_c03.
        int32 skater, costume;
        const char* material; // NULL: the default's own texture
    } cases[] = {
        {1, 12, "kestine_s03_c03"},
        {0, 0, "solvie_s01_c01"},
        {2, 24, "avrine_s05_c05"},
        {0, 7, "solvie_s02_c03"},
        {0, -1, NULL},
        {1, 4, "kestine_s01_c05"},
    };
    for (const auto& c : cases)
    {
        GameInterface::SetCostume(c.skater, c.costume);
        Material* pDefault = GameInterface::Get()->defaultCostumeMaterials[c.skater];
        Material* pCostume = GameInterface::Get()->costumeMaterials[c.skater];
        ASSERT_NE(pDefault, nullptr);
        if (!c.material)
        {
            // Costume -1 is a valid request: it drops the costume's material and removes the
            // override, which brings the default's own texture back.
            EXPECT_EQ(pCostume, nullptr);
            EXPECT_EQ(pDefault->pCurrentTexture, nullptr);
            continue;
        }
        ASSERT_NE(pCostume, nullptr);
        EXPECT_STREQ(pCostume->name, c.material);
        ASSERT_NE(pCostume->pTexture, nullptr);
        EXPECT_EQ(pDefault->pCurrentTexture, pCostume->pTexture) << c.material;
    }
    // The costume shown before is given back.
    GameInterface::SetCostume(1, 3);
    EXPECT_EQ(Material::Find("kestine_s01_c05"), nullptr);
}

// Loads each prop twice, checks that the second load keeps the first object, and then removes one
// of them again.
TEST_F(ShellTest, UserPropsAreAddedOnceAndRemoved)
{
    ObjectManager* pObjects = GameInterface::GetObjectManager();
    const struct
    {
        // The number splits by eight: 9 gives group 9 / 8 = 1 and member 9 % 8 = 1, named 02_02
        // because both count from 1. The highest, 39, is 05_08.
        int32 id;
        const char* name;
    } cases[] = {{9, "userprop_02_02"}, {0, "userprop_01_01"}, {39, "userprop_05_08"}, {16, "userprop_03_01"}};
    for (const auto& c : cases)
    {
        GameInterface::LoadUserProp(c.id);
        UserProp* pProp = GameInterface::GetUserProp(c.id);
        ASSERT_NE(pProp->object, nullptr);
        EXPECT_STREQ(pProp->object->GetName(), c.name);
        Object* pFirst = pProp->object;
        GameInterface::LoadUserProp(c.id);
        EXPECT_EQ(pProp->object, pFirst);
        // The footprint is the x and z size of this bounding box, cut to whole units; the height
        // plays no part in it.
        const ModelSubObject* pBounds = pFirst->GetModel()->GetSubObject(-1);
        EXPECT_EQ(pProp->footprintX, (int32)pBounds->boxSize.x);
        EXPECT_EQ(pProp->footprintZ, (int32)pBounds->boxSize.z);
        EXPECT_EQ(pObjects->FindObject(c.name), pFirst);
    }
    GameInterface::UnloadUserProp(9);
    EXPECT_EQ(GameInterface::GetUserProp(9)->object, nullptr);
    EXPECT_EQ(pObjects->FindObject("userprop_02_02"), nullptr);
    GameInterface::UnloadUserProp(9); // not loaded: nothing
}

// The view is set up again for each row, and its clip planes and fog must be those of the level
// then current.
TEST_F(ShellTest, TheViewTakesTheProfilesLevel)
{
    const struct
    {
        bool bProfile;
        int32 level;
        // In radians: 45 degrees while there is no profile, 36 degrees once there is one.
        float fieldOfView;
    } cases[] = {{false, 0, 0.7853982f}, {true, 2, 0.6283185f}, {true, 0, 0.6283185f}};
    for (const auto& c : cases)
    {
        // The rows share one shell, so the profile is added for the first row that needs it and is
        // reused by the next.
        if (c.bProfile && GameData::GetPlayerCount() == 0)
            GameData::AddPlayer("View");
        if (c.bProfile)
            GameData::SetCurrentLevel(c.level);
        LevelData level = *GameData::GetLevel(c.level);
        // Level 2 gets a near plane 2 further out, so a view that kept using level 0 would be
        // noticed.
        level.planeNear += c.level; // the levels differ
        *GameData::GetLevel(c.level) = level;
        pd3dDevice->BeginScene();
        GameInterface::SetupView();
        pd3dDevice->EndScene();
        View* pView = GameInterface::GetView();
        EXPECT_EQ(View_GetCurrent(), pView);
        EXPECT_EQ(pView->fieldOfView, c.fieldOfView);
        EXPECT_EQ(pView->nearClip, level.planeNear);
        EXPECT_EQ(pView->farClip, level.planeFar);
        EXPECT_EQ(pView->fogStart, level.fogNear);
        EXPECT_EQ(pView->fogEnd, level.fogFar);
        DirectLight* pLight = pView->pLight;
        EXPECT_EQ(pLight->ambient.x, 0.8f);
        // The ambient value is also expected in the last row of the light's colour matrix, so the
        // two have to be kept in step.
        EXPECT_EQ(pLight->colourMatrix.m[3][0], 0.8f);
        for (const Vector& direction : pLight->directions)
            EXPECT_TRUE(direction.x == 1.0f && direction.y == 0.0f && direction.z == 0.0f);
    }
}

// The sky model has to be centred on the eye when it is drawn, so that it keeps its distance
// however the camera moves.
TEST_F(ShellTest, TheSkyIsDrawnAroundTheCamera)
{
    GameInterface::LoadLevelModels(0);
    const Vector eye = {3.0f, 2.0f, -7.0f, 1.0f}, target = {0, 1, 0, 1};
    GameInterface::GetView()->SetLookAt(&eye, &target);
    pd3dDevice->BeginScene();
    // DrawLevel is given only a level number, so the view has to be current before the call for
    // the sky to find the eye.
    GameInterface::GetView()->Use();
    GameInterface::DrawLevel(0);
    pd3dDevice->EndScene();
    // With row vectors the last row of the matrix is the translation, which must equal the eye's
    // position exactly.
    const Matrix* pSky = &GameInterface::GetLevelModel(0, SHELL_SLOT_SKY)->pMatrices[0];
    EXPECT_EQ(pSky->m[3][0], eye.x);
    EXPECT_EQ(pSky->m[3][1], eye.y);
    EXPECT_EQ(pSky->m[3][2], eye.z);
}

// The limits are tested just outside the valid values. Since -1 is a valid costume, the first bad
// one below it is -2; for a prop -1 is already refused.
TEST_F(ShellDeathTest, CostumesPropsAndLevelsOutOfRangeAreReported)
{
    GameInterface::LoadSkaterModel(0);
    const struct
    {
        // The last row draws a level that was not loaded: that is reported as an error and does
        // not pass as an empty scene.
        void (*run)();
        const char* message;
    } cases[] = {
        {[] { GameInterface::SetCostume(0, 25); }, "costume \\(25\\) out of range \\(0-24\\)"},
        {[] { GameInterface::SetCostume(0, -2); }, "costume \\(-2\\) out of range"},
        {[] { GameInterface::SetCostume(3, 0); }, "skater \\(3\\) out of range"},
        {[] { GameInterface::LoadUserProp(40); }, "prop \\(40\\) out of range \\(0-39\\)"},
        {[] { GameInterface::GetUserProp(-1); }, "prop \\(-1\\) out of range"},
        {[] { GameInterface::DrawLevel(1); }, "World model pointer is NULL"},
    };
    for (const auto& c : cases)
        EXPECT_EXIT(c.run(), ::testing::ExitedWithCode(1),
                    std::string("Failed Condition: \\(WARNING\\)\n") + c.message);
}

// ---------------------------------------------------------------------------------------------------------------
// The front-end view, read back

namespace
{
// Adds a fixed scene to the shell fixture, so that two pictures can differ only by what was
// changed between the calls.
class ShellPictureTest : public ShellTest
{
  protected:
    void SetUp() override
    {
        // The flag is set before the base class runs, because the environment is built there and a
        // later change would miss it.
        bPictures = true;
        ShellTest::SetUp();
    }
    // The selection screen's scene: level 0 with its ice lit, and the first skater in a costume.
    std::vector<DWORD> DrawScene(int32 costume, const char* pPictureName)
    {
        GameInterface::SetCostume(0, costume);
        pd3dDevice->BeginScene();
        // The shell's own setup gives the projection, clipping and fog. The camera is placed after
        // it, so the pictures do not depend on where the shell would look from.
        GameInterface::SetupView();
        const Vector eye = {0.35f, 1.45f, 9.0f, 0.0f}, target = {0.35f, 0.8f, 0.0f, 0.0f};
        GameInterface::GetView()->SetLookAt(&eye, &target);
        GameInterface::DrawLevel(0);
        GameInterface::GetSkaterModel(0, 0)->Draw(NULL);
        pd3dDevice->EndScene();
        return ReadPicture(pPictureName);
    }
};

// The pixel holds red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x204060 gives 0x20,
// 0x40 and 0x60.
int32 Red(DWORD pixel)
{
    return (pixel >> 16) & 0xFF;
}
int32 Green(DWORD pixel)
{
    return (pixel >> 8) & 0xFF;
}
int32 Blue(DWORD pixel)
{
    return pixel & 0xFF;
}
} // namespace

// Compares whole pictures instead of stored images. Two costumes in the same scene show where the
// costume is drawn, and two sets of ice colours show that the light reaches the screen.
TEST_F(ShellPictureTest, TheFrontEndViewShowsTheSkaterInHerCostumeOnTheLitIce)
{
    GameInterface::LoadLevelModels(0);
    GameInterface::LoadSkaterModel(0);
    GameInterface::SetAccessory(GameInterface::GetSkaterModel(0, 0));
    // The ice is lit on the model in the barrier slot, which is the one whose colours are changed
    // again below.
    GameInterface::LightIce(NULL, GameInterface::GetLevelModel(0, SHELL_SLOT_BARRIER));
    // Colour 3 of style 1 is green; colour 1 of style 1 red.
    const std::vector<DWORD> green = DrawScene(2, "shell_frontend_green");
    const std::vector<DWORD> red = DrawScene(0, "shell_frontend_red");
    // Where the costume is, the two pictures differ, each in its costume's colour.
    int32 changed = 0, greenWins = 0, redWins = 0;
    // The limits start inverted, so the first differing pixel sets all four of them.
    int32 minX = 640, maxX = 0, minY = 480, maxY = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
        {
            DWORD a = green[(size_t)(y * 640 + x)], b = red[(size_t)(y * 640 + x)];
            if (a == b)
                continue;
            changed++;
            // A differing pixel counts as a win only if the expected channel is the stronger one.
            // Nine tenths are asked for and not all, which leaves room for pixels where the
            // costume is not the only colour.
            greenWins += Green(a) > Red(a) ? 1 : 0;
            redWins += Red(b) > Green(b) ? 1 : 0;
            minX = std::min(minX, x), maxX = std::max(maxX, x);
            minY = std::min(minY, y), maxY = std::max(maxY, y);
        }
    EXPECT_GT(changed, 500);
    EXPECT_GT(greenWins, changed * 9 / 10);
    EXPECT_GT(redWins, changed * 9 / 10);
    // The costume is on the skater in the middle of the picture, above the ice.
    EXPECT_LT(minX, 320);
    // The box around the changed pixels must lie on both sides of the middle column 320 and
    // between rows 120 and 300, so a costume drawn on the ice or elsewhere would fail.
    EXPECT_GT(maxX, 320);
    EXPECT_GT(minY, 120);
    EXPECT_LT(maxY, 300);

    // The ice takes the lights' colours: a set with more red than the default blue makes it redder.
    GameData::AddPlayer("Ice");
    PlayerData* pPlayer = GameData::GetPlayer(0);
    pPlayer->mode = PLAYERMODE_SHOW;
    pPlayer->iceColourSet = 7;
    float light[4];
    // The comparison below means something only if this set is redder than the default blue, whose
    // red is 0.2.
    ASSERT_GT(GameData::GetIceColour(light, 7, 0)[0], 0.2f);
    // The profile is already in show mode here, so the missing record alone brings back the blue.
    // Lighting again also replaces the earlier colours, which lets the same model serve for both
    // pictures.
    GameInterface::LightIce(NULL, GameInterface::GetLevelModel(0, SHELL_SLOT_BARRIER)); // without a record: blue
    const std::vector<DWORD> blue = DrawScene(0, "shell_frontend_blue_ice");
    GameInterface::LightIce(pPlayer, GameInterface::GetLevelModel(0, SHELL_SLOT_BARRIER));
    const std::vector<DWORD> tinted = DrawScene(0, "shell_frontend_tinted_ice");
    // Row 440, column 320: well below the rows where the costume may appear, so her clothes cannot
    // affect the pixel.
    const size_t near = 440 * 640 + 320; // the ice in front of her
    EXPECT_GT(Red(tinted[near]), Red(blue[near])) << std::hex << tinted[near] << " " << blue[near];
    // More blue than red at this pixel confirms that it really shows ice under the default light,
    // which the comparison before it relies on.
    EXPECT_GT(Blue(blue[near]), Red(blue[near])) << std::hex << blue[near];
}
