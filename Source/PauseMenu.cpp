/*
 * Runs the pause overlay from Open through repeated Update and Draw to Close. Open records what
 * the sounds were doing before it silences them, and Close uses that record to bring them back.
 * Buttons, voices, fades and the pause result all live in GameInterface, so this code mostly
 * steers that shared state. Update stores the player's choice there and does not close anything
 * itself; Close reads it to decide between restoring and stopping the sounds.
 */
#include "PauseMenu.h"

#include "Assert.h"
#include "Button.h"
#include "ButtonManager.h"
#include "GameInterface.h"
#include "GameVoice.h"
#include "Object.h"
#include "ObjectManager.h"
#include "Vector.h"
#include "VNSound_FMod.h"

#define PAUSEMENU_PROMPT "S_EX_Pause_00"
#define PAUSEMENU_SPARKLE "sparkle_02"
#define PAUSEMENU_APPLAUSE_VOLUME 63 // each side, on resuming

struct PauseMenuButton
{
    const char* name; // type and button name
    float x, y;
    const char* hoverVoice;
};

// Open picks these rows by index, so their order is tied to the back, forward and restart
// pointers.
static const PauseMenuButton PAUSEMENU_BUTTONS[3] = {
    {"back", 162.0f, 191.0f, "S_EX_Pause_03"},
    {"forward", 349.0f, 191.0f, "S_EX_Pause_05"},
    {"restart", 288.0f, 191.0f, "S_EX_Pause_04"},
};

// Seconds of the prompt at which each button flashes.
#define PAUSEMENU_FLASH_BACK 1
// The prompt flashes restart before forward, unlike the order of the table above.
#define PAUSEMENU_FLASH_RESTART 4
#define PAUSEMENU_FLASH_FORWARD 7

static bool PauseMenu_IsLinePlaying()
{
    return Sound_IsVoicePlaying(GameInterface::GetVoiceHandle());
}

// Fades the playing line out and empties the queue; nothing when no line plays or it is being cut already.
static void PauseMenu_CutLine()
{
    // A line that is already being cut is left alone, so calling this again does not restart its
    // fade.
    const voiceCode line = GameInterface::GetVoiceHandle();
    if (!Sound_IsVoicePlaying(line) || line == GameInterface::GetVoiceCut())
        return;
    GameInterface::SetVoiceCut(line);
    GameInterface::QueueVoice(0);
}

// The name doubles as the type, so a button type of that name must exist. On failure the pointer
// stays NULL and the overlay runs on without that button.
static Button* PauseMenu_AddButton(const PauseMenuButton& desc)
{
    Button* pButton = GameInterface::GetButtonManager()->AddButton(desc.name, desc.name);
    WARNING(pButton != NULL, "Could not add button");
    if (!pButton)
        return NULL;
    const Vector position = {desc.x, desc.y, 0.0f, 0.0f};
    pButton->SetPosition(&position);
    pButton->SetVoice(BUTTON_VOICE_HOVER, GameVoice_FindClip(desc.hoverVoice));
    return pButton;
}

static Object* PauseMenu_AddPicture(const char* pName, float x, float y)
{
    Object* pObject = GameInterface::GetObjectManager()->AddObject(pName, pName);
    WARNING(pObject != NULL, "Could not add object");
    if (!pObject)
        return NULL;
    const Vector position = {x, y, 0.0f, 0.0f};
    pObject->SetSubObjectPosition(&position, 0);
    return pObject;
}

// Drops the pointers without removing what they point to; Close does the removing.
void PauseMenu::Reset()
{
    pBackButton = pForwardButton = pRestartButton = NULL;
    pScrollLeft = pScrollRight = NULL;
    bFadingOutAtOpen = bSparkleWasPlaying = 0;
    GameInterface::SetOpeningVoiceQueued(0);
}

void PauseMenu::Open()
{
    Reset();
    // Must be read before the sparkle is set fading below, or the overlay's own fade would look
    // like one from the show.
    if (GameInterface::GetFadeMode() == GAMEINTERFACE_FADE_OUT)
    {
        bFadingOutAtOpen = 1;
        Sound_GetVolume(GameInterface::GetFadeSound(), &savedLeftVolume, &savedRightVolume);
    }
    const voiceCode sparkle = GameInterface::GetSparkleSound();
    if (Sound_IsVoicePlaying(sparkle))
        bSparkleWasPlaying = 1;
    // The shell has one fade at a time, so a fade that is already running is left to finish.
    if (sparkle != 0 && GameInterface::GetFadeMode() != GAMEINTERFACE_FADE_OUT)
    {
        GameInterface::SetFadeSound(sparkle);
        GameInterface::SetFadeMode(GAMEINTERFACE_FADE_OUT);
    }
    // Muted rather than stopped, so that the applause is still there to be turned up on resuming.
    if (GameInterface::GetApplauseHandle() != 0)
        Sound_SetVolume(GameInterface::GetApplauseHandle(), 0, 0);
    PauseMenu_CutLine();

    pBackButton = PauseMenu_AddButton(PAUSEMENU_BUTTONS[0]);
    pForwardButton = PauseMenu_AddButton(PAUSEMENU_BUTTONS[1]);
    pRestartButton = PauseMenu_AddButton(PAUSEMENU_BUTTONS[2]);
    pScrollLeft = PauseMenu_AddPicture("large_scroll_00", 107.0f, 118.0f);
    pScrollRight = PauseMenu_AddPicture("large_scroll_01", 363.0f, 118.0f);

    GameInterface::SetPauseResult(PAUSERESULT_OPEN);
    GameInterface::SetCursorVisible(1);
    GameInterface::SetCursorFlag(0);
}

// Ordered so that the prompt is queued before the shell's update and the released button is read
// after it. A frame without a release leaves the pause result as it was.
void PauseMenu::Update(float dt)
{
    // Once per opening, as soon as the line that was playing has faded.
    if (!PauseMenu_IsLinePlaying() && !GameInterface::IsOpeningVoiceQueued())
    {
        // The old line has ended, so the cut mark goes too; otherwise CutLine could take a later
        // line for one already being cut.
        GameInterface::SetVoiceCut(0);
        GameInterface::QueueVoice(GameVoice_FindClip(PAUSEMENU_PROMPT));
        GameInterface::SetOpeningVoiceQueued(1);
    }
    GameInterface::Update(dt);

    Button* pReleased = GameInterface::GetButtonManager()->GetReleasedButton();
    if (pReleased)
    {
        // Any released button silences the prompt, whichever choice it stands for.
        PauseMenu_CutLine();
        if (pReleased == pBackButton)
            GameInterface::SetPauseResult(PAUSERESULT_QUIT);
        else if (pReleased == pForwardButton)
            GameInterface::SetPauseResult(PAUSERESULT_RESUME);
        else if (pReleased == pRestartButton)
            GameInterface::SetPauseResult(PAUSERESULT_RESTART);
    }

    // Time runs only while the prompt itself is the current voice, so another line does not move
    // the flashes.
    if (PauseMenu_IsLinePlaying() && GameInterface::GetCurrentVoice() == GameVoice_FindClip(PAUSEMENU_PROMPT))
    {
        GameInterface::SetVoiceTime(GameInterface::GetVoiceTime() + dt);
        // Truncation makes each flash last a whole second: from 1.0 up to just under 2.0 the value
        // is 1 and the back button is told to flash on each frame. Seconds such as 0, 2 and 3
        // match no button.
        const int32 second = (int32)GameInterface::GetVoiceTime();
        Button* pFlash = second == PAUSEMENU_FLASH_BACK      ? pBackButton
                         : second == PAUSEMENU_FLASH_RESTART ? pRestartButton
                         : second == PAUSEMENU_FLASH_FORWARD ? pForwardButton
                                                             : NULL;
        if (pFlash)
            pFlash->SetFlashing(true);
    }
    // Back to the start once nothing plays, so a prompt heard again would flash from its
    // beginning.
    if (!PauseMenu_IsLinePlaying())
        GameInterface::SetVoiceTime(0.0f);
}

// Later calls paint over earlier ones: pictures, then buttons, then the cursor.
void PauseMenu::Draw()
{
    if (pScrollLeft)
        pScrollLeft->Draw();
    if (pScrollRight)
        pScrollRight->Draw();
    GameInterface::DrawButtons();
    GameInterface::DrawCursor();
}

// The sparkle again, at the given side volumes, if it ended during the pause; then faded in mode.
static void PauseMenu_RestartSparkle(int32 left, int32 right, int32 fadeMode)
{
    if (!Sound_IsVoicePlaying(GameInterface::GetSparkleSound()))
        GameInterface::SetSparkleSound(Sound_PlayV(Sound_FindSound(PAUSEMENU_SPARKLE), left, right));
    GameInterface::SetFadeSound(GameInterface::GetSparkleSound());
    GameInterface::SetFadeMode(fadeMode);
}

void PauseMenu::Close()
{
    const int32 result = GameInterface::GetPauseResult();
    // Both choices end the running show, so its sounds are stopped and the handles cleared to 0,
    // the value the other checks treat as no sound. Every other result, including a pause result
    // still open, counts as going on with the show.
    if (result == PAUSERESULT_RESTART || result == PAUSERESULT_QUIT)
    {
        Sound_Stop(GameInterface::GetApplauseHandle());
        Sound_Stop(GameInterface::GetSparkleSound());
        GameInterface::SetSparkleSound(0);
        GameInterface::SetApplauseHandle(0);
    }
    else
    {
        if (GameInterface::GetApplauseHandle() != 0)
            Sound_SetVolume(GameInterface::GetApplauseHandle(), PAUSEMENU_APPLAUSE_VOLUME, PAUSEMENU_APPLAUSE_VOLUME);
        // A sparkle that was silent when the overlay opened is not brought back.
        if (bSparkleWasPlaying && GameInterface::GetSparkleSound() != 0)
        {
            // If a fade out was under way, it goes on from the saved volumes; otherwise the sound
            // starts from zero and fades in.
            if (bFadingOutAtOpen)
                PauseMenu_RestartSparkle(savedLeftVolume, savedRightVolume, GAMEINTERFACE_FADE_OUT);
            else
                PauseMenu_RestartSparkle(0, 0, GAMEINTERFACE_FADE_IN);
        }
    }
    PauseMenu_CutLine();
    // Clears the whole button manager, while the pictures are removed one by one so that other
    // objects in the object manager stay.
    GameInterface::GetButtonManager()->RemoveAllButtons();
    if (pScrollLeft)
        GameInterface::GetObjectManager()->RemoveObject(pScrollLeft);
    if (pScrollRight)
        GameInterface::GetObjectManager()->RemoveObject(pScrollRight);
    pScrollLeft = pScrollRight = NULL;
}
