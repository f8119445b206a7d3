// The commentator of a show: the opening lines for the chosen difficulty, coaching tips in practice, a
// compliment after each clean trick, the missed lines, the idle hint and the closing line with its applause. The
// in-game screen runs these rules each update on the shell's voice fields and the skater's per-update outputs;
// one line plays at a time, started from the shell's one-slot queue.
#pragma once

#include "Types.h"

class Skater;
struct PlayerData;

#define GAMEVOICE_IDLE_TIME 30.0f // seconds without speed or a line before the idle hint
#define GAMEVOICE_VOLUME_FULL 255
#define GAMEVOICE_APPLAUSE_VOLUME 127

// The sound id of a clip: the language code and the clip name joined by "_". 0 when the bank lacks it.
int32 GameVoice_FindClip(const char* pClip);
// "S", "K" or "A" for the profile's skater; "S" without a profile.
const char* GameVoice_SkaterLetter(const PlayerData* pProfile);

// The profile's opening line for its difficulty (heard once per profile), then the closing part of the opening
// ("S_IG_Intro_06" before "S_IG_Intro_04" in freeskate); while a replay is watched, a playback line and
// "S_PB_InGame_03". Does nothing once the opening is marked queued or without a profile.
void GameVoice_OpeningLines(PlayerData* pProfile, bool bReplayViewing);
// After the skater's update: the tip marks cleared away from a trick point, practice tips, the clean-trick
// compliment (spoken at its animation event), the early, late and missed lines. pProfile may be NULL (the demo
// show).
void GameVoice_TrickLines(Skater* pSkater, const PlayerData* pProfile, bool bReplayViewing);
// The closing line and the applause once the skater curtseys and no line plays; once per show (the shell's end
// line mark). Does nothing without a profile.
void GameVoice_ClosingLine(Skater* pSkater, const PlayerData* pProfile);
// Every update: the cut line's fade, the effect fade, starting the queued line, and the speed bar and guide blinks
// at seconds 1 and 5 of an opening line.
void GameVoice_UpdateQueue(Skater* pSkater, float dt);
// The idle hint after GAMEVOICE_IDLE_TIME seconds without speed or a line (not while a replay is watched); the
// speed bar's blink ends once no line plays.
void GameVoice_IdleHint(Skater* pSkater, const PlayerData* pProfile, bool bReplayViewing);
