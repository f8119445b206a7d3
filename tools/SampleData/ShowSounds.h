// The sample data's in-game sound bank: every clip the commentator, the pause overlay and the try-again box play
// during a show, and the unprefixed effect sounds of the skater and the applause.
#pragma once

#include <string>
#include <vector>

extern const char* const SHOW_SOUND_BANK; // "EN_ig_sounds"

struct ShowSoundClip
{
    std::string name; // as the bank's section names it
    float seconds;
    bool bLoop;
};
const std::vector<ShowSoundClip>& ShowSounds_Clips();
