// The pause overlay of a show: three buttons ("back" quits to the main menu, "forward" resumes, "restart" starts
// the show again) on two scroll pictures, a spoken prompt that flashes the buttons in turn, and the show's sounds
// silenced while it is open and restored or stopped when it closes. The choice goes to the shell's pause result;
// the in-game screen acts on it and closes the overlay.
#pragma once

#include "Types.h"

class Button;
class Object;

class PauseMenu
{
  public:
    Button* pBackButton;
    Button* pForwardButton;
    Button* pRestartButton;
    Object* pScrollLeft;
    Object* pScrollRight;
    uint8 bFadingOutAtOpen;                  // an effect sound was fading out when the overlay opened
    uint8 bSparkleWasPlaying;                // the trick sparkle played when the overlay opened
    uint8 savedLeftVolume, savedRightVolume; // of the fading sound, kept only while bFadingOutAtOpen

    // No buttons or pictures, both flags clear; the shell's opening-voice flag clear (so the prompt plays).
    void Reset();
    // Silences the show, builds the buttons and pictures, pause result open, the cursor shown.
    void Open();
    // The prompt, the shell's update, the choice and the button flashes.
    void Update(float dt);
    void Draw();
    // Restores the show's sounds (resume, or Escape) or stops them (restart, quit); removes the buttons and
    // pictures. The pause result is the caller's to clear.
    void Close();
};
